// The surface records of the fixture drawings against their reference DXF: the count of every
// surface kind, and the construction-data groups of each record value by value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/pipeline.hpp"
#include "io/dwg/embedded_entity/embedded_entity.hpp"
#include "support/embedded.hpp"
#include "support/fixtures.hpp"
#include "support/scratch.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

struct Pair {
  int code = 0;
  std::string value;
};

// One entity record of DXF text: its name, handle and every group after the 0 group.
struct EntityRecord {
  std::string name;
  std::string handle;
  std::vector<Pair> groups;
};

bool is_surface_name(const std::string& n) {
  return n == "SURFACE" || n == "PLANESURFACE" || n == "EXTRUDEDSURFACE" || n == "LOFTEDSURFACE" ||
         n == "REVOLVEDSURFACE" || n == "SWEPTSURFACE" || n == "NURBSURFACE";
}

std::vector<EntityRecord> surface_records(const std::string& text) {
  std::vector<EntityRecord> out;
  std::istringstream in(text);
  std::string code, value, section;
  bool name_next = false;
  EntityRecord* open = nullptr;
  const auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    const int c = std::atoi(code.c_str());
    if (c == 0) {
      open = nullptr;
      if (value == "ENDSEC") section.clear();
      if ((section == "ENTITIES" || section == "BLOCKS") && is_surface_name(value)) {
        out.push_back({value, {}, {}});
        open = &out.back();
      }
      name_next = value == "SECTION";
      continue;
    }
    if (name_next && c == 2) section = value;
    name_next = false;
    if (open == nullptr) continue;
    if (c == 5 && open->handle.empty()) open->handle = value;
    open->groups.push_back({c, value});
  }
  return out;
}

// The groups from the "AcDbSurface" marker up to the extended data: the part the surface data fills.
std::vector<Pair> construction_groups(const EntityRecord& r) {
  std::vector<Pair> out;
  bool in_surface = false;
  for (const Pair& p : r.groups) {
    if (p.code == 100 && p.value == "AcDbSurface") in_surface = true;
    if (!in_surface) continue;
    if (p.code >= 1000) break;
    // A run of binary chunks compares as one blob: chunking is the writer's choice.
    if (p.code == 310 && !out.empty() && out.back().code == 310) out.back().value += p.value;
    else out.push_back(p);
  }
  return out;
}

std::vector<std::uint8_t> hex_bytes(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

// A curve compares by what it decodes to, both sides encoded again in one layout. The reference
// keeps the bits its drawing stored (a byte of 0xCC fill past the count, fill bits inside the last
// byte, counts rounded to whole bytes); we write the curve encoded afresh for the target release.
bool same_curve(const Pair& type, const Pair& ref_bits, const Pair& ref_bytes, DxfVersion ref_release,
                const Pair& our_bits, const Pair& our_bytes, DxfVersion our_release) {
  const auto code = static_cast<std::int32_t>(std::atol(type.value.c_str()));
  auto normal = [&](const Pair& bits, const Pair& bytes, DxfVersion release) {
    auto e = io::dwg::decode_embedded_entity(code, std::strtoull(bits.value.c_str(), nullptr, 10),
                                             hex_bytes(bytes.value), io::dwg::embedded_family_for(release), release);
    return e ? drevanto::testing::stored_form(*e) : io::dwg::EncodedEmbeddedEntity{};
  };
  const auto a = normal(ref_bits, ref_bytes, ref_release), b = normal(our_bits, our_bytes, our_release);
  return a.type_code == b.type_code && a.bit_count == b.bit_count && a.bytes == b.bytes && a.bit_count > 0 &&
         a.type_code != 37;
}

// Values where this drawing's DWG record and its reference DXF disagree: the record stores the
// path transform of the swept surface as not computed, the reference writes it as computed.
struct KnownDivergence {
  std::string_view record;
  std::string_view handle;
  int code;
};
constexpr KnownDivergence kKnownDivergences[] = {{"SWEPTSURFACE", "411", 296}};

bool known_divergence(const std::string& record, const std::string& handle, int code) {
  for (const KnownDivergence& d : kKnownDivergences)
    if (d.record == record && d.handle == handle && d.code == code) return true;
  return false;
}

bool is_real_code(int c) { return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 1010 && c <= 1059); }

bool same_value(const Pair& a, const Pair& b) {
  if (is_real_code(a.code)) {
    const double x = std::strtod(a.value.c_str(), nullptr), y = std::strtod(b.value.c_str(), nullptr);
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
  }
  if (a.code >= 290 && a.code <= 299) return std::atoi(a.value.c_str()) == std::atoi(b.value.c_str());
  if (a.code >= 60 && a.code <= 99) return std::atol(a.value.c_str()) == std::atol(b.value.c_str());
  if (a.code >= 170 && a.code <= 179) return std::atol(a.value.c_str()) == std::atol(b.value.c_str());
  std::string x = a.value, y = b.value;
  for (char& ch : x) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (char& ch : y) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return x == y;
}

std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The converter's own road from the read document to the DXF text of release `v`.
std::string convert_document(const document::CadDocument& read, DxfVersion v) {
  document::CadDocument doc = read;
  const cli::FixResult fixes = cli::fix_drawing(doc, v);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  auto text = cli::write_drawing(prepared, fixes);
  EXPECT_TRUE(text) << (text ? "" : text.error().message());
  return text ? std::move(*text) : std::string();
}

// Every drawing whose reference DXF holds surface records.
std::vector<std::filesystem::path> drawings_with_surfaces() {
  std::vector<std::filesystem::path> out;
  for (const auto& dwg : drevanto::testing::r13_to_2018_drawings()) {
    const auto ref = drevanto::testing::reference_dxf(dwg);
    if (!ref.empty() && !surface_records(read_text(ref)).empty()) out.push_back(dwg);
  }
  return out;
}

std::map<std::string, int> counts_by_name(const std::vector<EntityRecord>& records) {
  std::map<std::string, int> out;
  for (const EntityRecord& r : records) ++out[r.name];
  return out;
}

void expect_same_construction(const std::vector<EntityRecord>& ref, DxfVersion ref_release,
                              const std::vector<EntityRecord>& ours, DxfVersion our_release) {
  for (const EntityRecord& want : ref) {
    SCOPED_TRACE(want.name + " " + want.handle);
    const EntityRecord* got = nullptr;
    for (const EntityRecord& r : ours)
      if (r.handle == want.handle) got = &r;
    ASSERT_NE(got, nullptr) << "record missing from the output";
    EXPECT_EQ(got->name, want.name);
    const auto a = construction_groups(want), b = construction_groups(*got);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(b[i].code, a[i].code) << "group " << i;
      if (known_divergence(want.name, want.handle, a[i].code)) continue;
      // A curve's bit count is checked with its bytes.
      if (a[i].code == 90 && i + 1 < a.size() && a[i + 1].code == 310) continue;
      if (a[i].code == 310 && i >= 2) {
        EXPECT_TRUE(same_curve(a[i - 2], a[i - 1], a[i], ref_release, b[i - 1], b[i], our_release))
            << "group " << i << ": reference " << a[i - 2].value << "/" << a[i - 1].value << " '" << a[i].value
            << "', ours " << b[i - 2].value << "/" << b[i - 1].value << " '" << b[i].value << "'";
        continue;
      }
      EXPECT_TRUE(same_value(a[i], b[i])) << "group " << i << " code " << a[i].code << ": reference '" << a[i].value
                                          << "', ours '" << b[i].value << "'";
    }
  }
}

TEST(SurfaceFixtures, KindsAndConstructionGroupsMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto drawings = drawings_with_surfaces();
  if (drawings.empty()) GTEST_SKIP() << "no fixture drawing with surfaces in its reference DXF";
  for (const auto& dwg : drawings) {
    SCOPED_TRACE(dwg.string());
    const auto bytes = drevanto::testing::file_bytes(dwg);
    auto read = cli::read_drawing(bytes);
    ASSERT_TRUE(read);
    const auto& doc = read->document;
    const auto ref = surface_records(read_text(drevanto::testing::reference_dxf(dwg)));
    // The source release and both ends of the release range carry the same construction data.
    for (const DxfVersion v : {doc.version, DxfVersion::AC1015, DxfVersion::AC1032}) {
      SCOPED_TRACE(std::string(as_str(v)));
      const std::string text = convert_document(doc, v);
      const auto ours = surface_records(text);
      EXPECT_EQ(counts_by_name(ours), counts_by_name(ref));
      expect_same_construction(ref, doc.version, ours, v);
      if (drevanto::testing::dxf_checker_available()) {
        const drevanto::testing::ScratchDir scratch("surface-fixtures");
        const auto run = drevanto::testing::check_dxf_text(text, scratch.path(),
                                                           dwg.stem().string() + "-" + std::string(as_str(v)), true);
        EXPECT_EQ(run.status, 0) << run.report;
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
