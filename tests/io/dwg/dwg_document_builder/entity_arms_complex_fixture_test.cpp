/*
 * Reads the fixture drawings outside the r12 folder and compares the number of dimensions,
 * leaders, multilines, hatches and viewports built from each with the records in its reference
 * DXF. read_reference counts the group-0 records of the reference text, and built_counts maps the
 * built entities to the same record names so that the two maps can be compared key by key.
 * Diagnostics are searched as well, because a failsafe read can succeed although single records
 * failed.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "entities/dimension.hpp"
#include "entities/hatch.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The record names compared with the reference drawings.
constexpr std::array<const char*, 5> kNames = {"DIMENSION", "LEADER", "MLINE", "HATCH", "VIEWPORT"};
// The type codes of the arms these records go through.
const std::set<int> kArmCodes = {20, 21, 22, 23, 24, 25, 26, 34, 45, 47, 78};

// Leading spaces go too, since DXF may pad its group codes: "  0" has to compare equal to "0".
std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

struct Reference {
  // Group-0 records of the ENTITIES and BLOCKS sections, by record name.
  std::map<std::string, int> counts;
  // The names of the BLOCK records, upper-cased.
  std::set<std::string> blocks;
};

// A DXF text is a run of line pairs, group code then value, so both lines are read in each round;
// losing one line would swap codes and values from there on.
Reference read_reference(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  Reference out;
  std::string code, value, section;
  bool expect_name = false, in_block = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    code = trim(code);
    value = trim(value);
    if (code == "0") {
      in_block = false;
      // The section name is not in this pair but in the code 2 pair that follows, so expect_name
      // carries the request over to a later round.
      if (value == "SECTION") expect_name = true;
      else if (value == "ENDSEC") section.clear();
      else if (section == "ENTITIES" || section == "BLOCKS") ++out.counts[value];
      // Set after the reset above, so just the first code 2 of a BLOCK record is taken as its
      // name, and a BLOCK without one leaves nothing pending for the next record.
      in_block = section == "BLOCKS" && value == "BLOCK";
    } else if (code == "2" && expect_name) {
      section = value;
      expect_name = false;
    } else if (code == "2" && in_block) {
      out.blocks.insert(upper(value));
      in_block = false;
    }
  }
  return out;
}

// Entity counts by record name; with `reference_blocks`, entities owned by a block record that the
// reference does not write (R13 and R14 drawings keep an unused *PAPER_SPACE0) are left out.
std::map<std::string, int> built_counts(const document::CadDocument& doc,
                                        const std::set<std::string>* reference_blocks = nullptr) {
  using entities::EntityType;
  std::set<Handle> unwritten;
  if (reference_blocks != nullptr)
    for (const auto& [key, record] : doc.block_records)
      if (const std::string name = upper(record.name);
          name != "*MODEL_SPACE" && name != "*PAPER_SPACE" && !reference_blocks->contains(name))
        unwritten.insert(record.handle);
  std::map<std::string, int> out;
  for (const auto& e : doc.entities) {
    // Entities of unwritten blocks would raise the built count above the reference count.
    if (unwritten.contains(e->common().owner)) continue;
    switch (e->kind()) {
      case EntityType::Dimension: {
        const auto k = static_cast<const entities::Dimension&>(*e).dimension_kind();
        // These two kinds have record names of their own in DXF, so the reference does not count
        // them as DIMENSION. The same holds for an MPOLYGON, which is built as a Hatch.
        if (k != entities::DimensionKind::ArcLength && k != entities::DimensionKind::LargeRadial) ++out["DIMENSION"];
        break;
      }
      case EntityType::Leader: ++out["LEADER"]; break;
      case EntityType::MLine: ++out["MLINE"]; break;
      case EntityType::Hatch:
        if (!static_cast<const entities::Hatch&>(*e).is_mpolygon) ++out["HATCH"];
        break;
      case EntityType::Viewport: ++out["VIEWPORT"]; break;
      default: break;
    }
  }
  return out;
}

// The type code named in a record-failure message ("..., type_code=21: ..."), -1 when none.
int failed_type_code(const std::string& message) {
  const auto at = message.find("type_code=");
  if (at == std::string::npos) return -1;
  // The key "type_code=" is 10 characters long. For "type_code=21: ..." the loop goes 2, then 2 *
  // 10 + 1 = 21, and stops at the colon.
  std::size_t i = at + 10;
  int v = 0;
  bool any = false;
  while (i < message.size() && message[i] >= '0' && message[i] <= '9') {
    v = v * 10 + (message[i++] - '0');
    any = true;
  }
  return any ? v : -1;
}

TEST(ComplexArmFixtures, DrawingsBuildTheirDimensionsLeadersMultilinesHatchesAndViewports) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0;
  std::map<std::string, int> total;
  for (const auto& path : drevanto::testing::fixture_drawings()) {
    if (path.parent_path().filename() == "r12") continue;
    SCOPED_TRACE(path.string());
    const Bytes bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    ASSERT_TRUE(out.has_value()) << out.error().message();
    for (const auto& d : out->stats.diagnostics) {
      EXPECT_FALSE(kArmCodes.contains(failed_type_code(d.message))) << d.message;
    }
    // The totals take all blocks in, without the reference filter, and also cover drawings that
    // have no reference.
    for (const auto& [name, n] : built_counts(out->document)) total[name] += n;
    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    ++compared;
    const Reference reference = read_reference(ref_path);
    const auto& ref = reference.counts;
    const auto built = built_counts(out->document, &reference.blocks);
    for (const char* name : kNames) {
      SCOPED_TRACE(name);
      const auto r = ref.find(name);
      const auto b = built.find(name);
      EXPECT_EQ(b == built.end() ? 0 : b->second, r == ref.end() ? 0 : r->second);
    }
  }
  // Without a single reference found, the comparisons above would be skipped and the test would
  // pass unnoticed.
  EXPECT_GT(compared, 0u);
  // The fixtures hold every one of these kinds somewhere.
  for (const char* name : kNames) EXPECT_GT(total[name], 0) << name;
}

}  // namespace
}  // namespace drevanto::io::dwg
