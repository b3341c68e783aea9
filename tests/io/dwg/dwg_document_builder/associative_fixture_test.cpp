// The associative records of the real drawings: each is built (or kept raw), written, and agrees
// with the reference DXF where the drawing has one.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "objects/associative.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg {
namespace {

struct Pair {
  std::string code;
  std::string value;
};

std::vector<Pair> pairs_of(const std::string& text) {
  std::vector<Pair> out;
  std::istringstream in(text);
  std::string code, value;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    out.push_back({code, value});
  }
  return out;
}

// The OBJECTS records of the associative framework, by record name.
std::map<std::string, std::size_t> associative_counts(const std::vector<Pair>& pairs) {
  std::map<std::string, std::size_t> out;
  bool objects = false;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i].code == "2" && i > 0 && pairs[i - 1].value == "SECTION") objects = pairs[i].value == "OBJECTS";
    if (!objects || pairs[i].code != "0") continue;
    if (objects::is_associative_object_name(pairs[i].value)) ++out[pairs[i].value];
  }
  return out;
}

struct DimAssocRef {
  Handle dimension = 0;
  std::vector<Vector3> points;
};

// DIMASSOC records by handle: the dimension handle and the snap points in order.
std::map<Handle, DimAssocRef> dim_assocs(const std::vector<Pair>& pairs) {
  std::map<Handle, DimAssocRef> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != "0" || pairs[i].value != "DIMASSOC") continue;
    Handle handle = 0;
    DimAssocRef ref;
    bool body = false;
    for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != "0"; ++k) {
      const auto& p = pairs[k];
      if (p.code == "5") handle = std::stoull(p.value, nullptr, 16);
      if (p.code == "100" && p.value == "AcDbDimAssoc") body = true;
      if (body && p.code == "330" && ref.dimension == 0) ref.dimension = std::stoull(p.value, nullptr, 16);
      if (body && p.code == "10" && k + 2 < pairs.size())
        ref.points.push_back({std::stod(p.value), std::stod(pairs[k + 1].value), std::stod(pairs[k + 2].value)});
    }
    out[handle] = ref;
  }
  return out;
}

TEST(AssociativeFixtures, EveryRecordIsBuiltWrittenAndCountedAsTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t associative = 0;
  std::size_t compared_dim_assocs = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    if (!out) continue;  // drawings that do not open are other tests' business
    for (const auto& d : out->stats.diagnostics) {
      if (d.code != "kind-not-built") continue;
      for (const char* name : {"ASSOC", "DIMASSOC", "PERSSUBENTMANAGER"})
        EXPECT_EQ(d.message.find(name), std::string::npos) << d.message;
    }
    std::map<Handle, const objects::AssociativeObject*> built;
    for (const auto& [h, box] : out->document.objects)
      if (const auto* o = box.as<objects::AssociativeObject>()) built[h] = o;
    associative += built.size();
    if (built.empty()) continue;

    std::string text;
    dxf::writer::DxfTextWriter w(text);
    ASSERT_TRUE(dxf::writer::write_dxf_document(w, out->document, out->document.version));
    const auto written = associative_counts(pairs_of(text));
    std::size_t written_total = 0;
    for (const auto& [name, n] : written) written_total += n;
    EXPECT_EQ(written_total, built.size());

    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    const auto ref_pairs = pairs_of(drevanto::testing::read_text_file(ref_path));
    // A class the drawing itself does not list cannot be in it, whatever the reference says.
    std::set<std::string> listed;
    for (const auto& cls : out->document.classes) listed.insert(objects::associative_canonical_name(cls.dxf_name));
    for (const auto& [name, n] : associative_counts(ref_pairs)) {
      SCOPED_TRACE(name);
      if (!listed.contains(objects::associative_canonical_name(name))) continue;
      const auto it = written.find(name);
      EXPECT_EQ(it == written.end() ? 0u : it->second, n);
    }
    for (const auto& [handle, ref] : dim_assocs(ref_pairs)) {
      const auto it = built.find(handle);
      if (it == built.end()) continue;
      const auto* d = std::get_if<objects::DimAssocData>(&it->second->data);
      ASSERT_NE(d, nullptr);
      ++compared_dim_assocs;
      EXPECT_EQ(d->dimension_handle, ref.dimension);
      std::vector<Vector3> points;
      for (std::size_t i = 0; i < 4; ++i)
        if (d->associativity_flags & (1u << i)) {
          if (d->point_references[i].empty()) points.push_back({});
          for (const auto& r : d->point_references[i]) points.push_back(r.osnap_point);
        }
      ASSERT_EQ(points.size(), ref.points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, ref.points[i].x, 1e-9);
        EXPECT_NEAR(points[i].y, ref.points[i].y, 1e-9);
        EXPECT_NEAR(points[i].z, ref.points[i].z, 1e-9);
      }
    }
  }
  EXPECT_GT(associative, 0u);
  EXPECT_GT(compared_dim_assocs, 0u);
}

TEST(AssociativeFixtures, DrawingsWithConstraintsAndSurfacesPassTheStrictCheck) {
  DREVANTO_REQUIRE_FIXTURES();
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not installed";
  std::size_t checked = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const std::string stem = path.stem().string();
    if (stem != "Constraints" && stem != "Surface" && stem != "example_r14") continue;
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    ASSERT_TRUE(out.has_value());
    std::string text;
    dxf::writer::DxfTextWriter w(text);
    ASSERT_TRUE(dxf::writer::write_dxf_document(w, out->document, out->document.version));
    const auto run = drevanto::testing::check_dxf_text(
        text, std::filesystem::temp_directory_path() / "drevanto-assoc-check",
        path.parent_path().filename().string() + "-" + stem, true);
    EXPECT_EQ(run.status, 0) << run.report;
    ++checked;
  }
  EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace drevanto::io::dwg
