// The associative records of the real drawings: each is built (or kept raw), written, and agrees
// with the reference DXF where the drawing has one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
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
#include "support/paths.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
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
  std::vector<Handle> main_objects;  // the 331 handles, in order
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
      if (body && p.code == "331") ref.main_objects.push_back(std::stoull(p.value, nullptr, 16));
      if (body && p.code == "10" && k + 2 < pairs.size())
        ref.points.push_back({std::stod(p.value), std::stod(pairs[k + 1].value), std::stod(pairs[k + 2].value)});
    }
    out[handle] = ref;
  }
  return out;
}

TEST(AssociativeFixtures, EveryRecordIsBuiltOrKeptRawAndWrittenAsTheReferenceCountsThem) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t associative = 0;
  std::size_t compared_types = 0;
  std::size_t compared_dim_assocs = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    if (!out) continue;  // drawings that do not open are other tests' business
    // Neither unbuilt nor failed: every associative record is built or kept raw.
    // A record kept raw is named by its note; it is written back as a proxy.
    for (const auto& d : out->stats.diagnostics)
      for (const char* name : {"ASSOC", "PERSSUBENTMANAGER"})
        if (d.code != "associative-object-kept-raw") {
          EXPECT_EQ(d.message.find(name), std::string::npos) << d.code << ": " << d.message;
        }
    std::map<Handle, const objects::AssociativeObject*> built;
    std::set<std::string> kept_raw;  // canonical names with at least one raw record
    for (const auto& [h, box] : out->document.objects) {
      if (const auto* o = box.as<objects::AssociativeObject>()) built[h] = o;
      if (const auto* r = box.as<objects::StoredRecordObject>(); r && objects::is_associative_object_name(r->dxf_name))
        kept_raw.insert(objects::associative_canonical_name(r->dxf_name));
    }
    associative += built.size();
    if (built.empty()) continue;

    std::string text;
    dxf::writer::DxfTextWriter w(text);
    ASSERT_TRUE(dxf::writer::write_dxf_document(w, out->document, out->document.version));
    const auto written = associative_counts(pairs_of(text));

    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    const auto ref_pairs = pairs_of(drevanto::testing::read_text_file(ref_path));
    std::map<std::string, std::size_t> built_by_name;
    for (const auto& [h, o] : built) ++built_by_name[o->dxf_name.str()];
    // A kind all of whose records were built and written (none kept raw, none left out with a
    // raw owner) is written as often as the reference has it.
    for (const auto& [name, n] : written) {
      SCOPED_TRACE(name);
      if (kept_raw.contains(objects::associative_canonical_name(name)) || built_by_name[name] != n) continue;
      const auto ref = associative_counts(ref_pairs);
      const auto it = ref.find(name);
      if (it == ref.end()) continue;  // a reference written without the framework's objects
      EXPECT_EQ(n, it->second);
      ++compared_types;
    }
    for (const auto& [handle, ref] : dim_assocs(ref_pairs)) {
      const auto it = built.find(handle);
      if (it == built.end()) continue;
      const auto* d = std::get_if<objects::DimAssocData>(&it->second->data);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->dimension_handle, ref.dimension);
      std::vector<Vector3> points;
      std::vector<Handle> main_objects;
      for (std::size_t i = 0; i < 4; ++i)
        if (d->associativity_flags & (1u << i)) {
          if (d->point_references[i].empty()) points.push_back({});
          for (const auto& r : d->point_references[i]) {
            points.push_back(r.osnap_point);
            main_objects.insert(main_objects.end(), r.main_handles.begin(), r.main_handles.end());
          }
        }
      EXPECT_EQ(main_objects, ref.main_objects);
      ++compared_dim_assocs;
      ASSERT_EQ(points.size(), ref.points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, ref.points[i].x, 1e-9);
        EXPECT_NEAR(points[i].y, ref.points[i].y, 1e-9);
        EXPECT_NEAR(points[i].z, ref.points[i].z, 1e-9);
      }
    }
  }
  EXPECT_GT(associative, 0u);
  EXPECT_GT(compared_types, 0u);
  EXPECT_GT(compared_dim_assocs, 0u) << "no reference DIMASSOC met a built one";
}

TEST(AssociativeFixtures, DrawingsWithConstraintsAndSurfacesPassTheStrictCheck) {
  DREVANTO_REQUIRE_FIXTURES();
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not installed";
  std::size_t checked = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const std::string stem = path.stem().string();
    if (stem != "Constraints" && stem != "Surface" && stem != "example_r14") continue;
    SCOPED_TRACE(path.string());
    // Through the converter: its preparation passes and the writer's mend run as in use.
    const auto dir = std::filesystem::temp_directory_path() / ("drevanto-assoc-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = path.parent_path().filename().string() + "-" + stem;
    const auto converted = dir / (name + "-converted.dxf");
    const std::string cmd = std::string(DREVANTO_CLI_PATH) + " -o " + converted.string() + " " + path.string() +
                            " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto run = drevanto::testing::check_dxf_text(drevanto::testing::read_text_file(converted), dir, name, true);
    EXPECT_EQ(run.status, 0) << run.report;
    ++checked;
  }
  std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                              ("drevanto-assoc-check-" + std::to_string(::getpid())));
  EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace drevanto::io::dwg
