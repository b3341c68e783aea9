// A drawing holding a section plane: the SECTIONOBJECT is built from its DWG record, written to
// DXF with the values of the reference file, and the output passes the strict checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cli/conversion_support.hpp"
#include "entities/extended_entity.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

// Both tests read this one drawing: the first checks the values in memory, the second the text
// written from them.
constexpr const char* kLiveSection = "r2018/LiveSection1.dwg";

// The (code, value) pairs of the first record named `name`, up to the next record.
std::vector<std::pair<std::string, std::string>> first_record(const std::string& dxf, const std::string& name) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t pos = 0;
  bool inside = false;
  // Lines are split at '\n' alone, so a CRLF file leaves a '\r' on each. Blanks go too, so a
  // padded code such as "  0" compares equal to "0". A line of blanks alone becomes empty, since
  // erase then runs to npos.
  auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
    return s;
  };
  // Each pass takes two lines, a group code and its value, so `dxf` must begin on a code line.
  // Starting one line off would read values as codes all the way down.
  while (pos < dxf.size()) {
    const std::size_t a = dxf.find('\n', pos);
    if (a == std::string::npos) break;
    const std::size_t b = dxf.find('\n', a + 1);
    const std::string code = trim(dxf.substr(pos, a - pos));
    // A last value with no newline after it runs to the end of the text.
    const std::string value = trim(dxf.substr(a + 1, (b == std::string::npos ? dxf.size() : b) - a - 1));
    pos = b == std::string::npos ? dxf.size() : b + 1;
    if (code == "0") {
      // This must come before `inside` is set again, or a second record of the same name would be
      // appended to the first.
      if (inside) break;
      inside = value == name;
    }
    // The 0 pair that opens the record is left out, so the result begins with the pair after it.
    if (inside && code != "0") out.emplace_back(code, value);
  }
  return out;
}

TEST(ExtendedEntityFixture, SectionObjectIsBuiltFromItsRecord) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto path = fixtures_dir() / kLiveSection;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << kLiveSection << " not in the fixture folder";
  const std::vector<std::uint8_t> bytes = file_bytes(path);
  io::dwg::DwgReader reader(bytes);
  reader.failsafe = true;
  auto read = reader.read();
  ASSERT_TRUE(read) << read.error().message();
  std::vector<const entities::ExtendedEntity*> sections;
  for (const auto& e : read->document.entities)
    if (e && e->kind() == entities::EntityType::ExtendedEntity) {
      // The cast relies on the kind test above. `sections` keeps plain pointers into the document,
      // so `read` has to outlive them.
      const auto& x = static_cast<const entities::ExtendedEntity&>(*e);
      if (x.extended_kind == entities::ExtendedEntityKind::SectionObject) sections.push_back(&x);
    }
  ASSERT_EQ(sections.size(), 1u);
  // What the drawing still skips are objects without a reader, never its entities.
  for (const auto& d : read->stats.diagnostics) {
    // A diagnostic without a handle differs from 0x228 and passes here; the search of its message
    // for the type name covers that case.
    EXPECT_NE(d.handle, std::optional<std::uint64_t>(0x228u)) << d.message;
    EXPECT_EQ(d.message.find("SECTIONOBJECT"), std::string::npos) << d.message;
  }
  ASSERT_TRUE(sections[0]->section_object);
  const entities::SectionObjectData& d = *sections[0]->section_object;
  // The values of the reference file's record.
  EXPECT_EQ(sections[0]->common.handle, 0x228u);
  EXPECT_EQ(d.section_state, 1);
  EXPECT_EQ(d.section_flags, 5);
  EXPECT_EQ(d.name, "Section Plane (1)");
  EXPECT_EQ(d.vertical_direction, (Vector3{0, 0, 1}));
  EXPECT_EQ(d.top_height, 5.0);
  EXPECT_EQ(d.bottom_height, 15.0);
  EXPECT_EQ(d.indicator_transparency, 70);
  EXPECT_EQ(d.indicator_color.approximate_index(), 9);
  ASSERT_EQ(d.section_vertices.size(), 2u);
  // The vertex coordinate gets a tolerance, while the heights above, 5.0 and 15.0, are exact in
  // binary and are compared as such.
  EXPECT_NEAR(d.section_vertices[1].x, 23.42940697423184, 1e-12);
  EXPECT_TRUE(d.back_line_vertices.empty());
  EXPECT_EQ(d.settings_handle, 0x22Au);
}

TEST(ExtendedEntityFixture, SectionObjectConvertsAndPassesTheStrictChecker) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto path = fixtures_dir() / kLiveSection;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << kLiveSection << " not in the fixture folder";
  ScratchDir scratch("extended");
  const std::string out = scratch.file("live.dxf");
  const ProgramRun run = convert(path, out, scratch.path().string());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find("SECTIONOBJECT"), std::string::npos) << run.err;
  // Binary mode keeps the "\r\n" line ends that the search below depends on.
  std::ifstream in(out, std::ios::binary);
  const std::string dxf((std::istreambuf_iterator<char>(in)), {});
  const std::string section_start = "ENTITIES\r\n";
  const auto entities_at = dxf.find(section_start);
  ASSERT_NE(entities_at, std::string::npos);
  // Skipping the section name puts the text on a code line, as `first_record` needs.
  const auto record = first_record(dxf.substr(entities_at + section_start.size()), "SECTIONOBJECT");
  // Values are compared as text, so "0.0" would not match "0". The list stops at the vertex count,
  // 92 with 2; the coordinates are not compared here.
  const std::vector<std::pair<std::string, std::string>> expected_tail = {
      {"100", "AcDbSection"}, {"90", "1"},    {"91", "5"},    {"1", "Section Plane (1)"},
      {"10", "0.0"},          {"20", "0.0"},  {"30", "1.0"},  {"40", "5.0"},
      {"41", "15.0"},         {"70", "70"},   {"62", "9"},    {"92", "2"}};
  // The whole pair is matched, so another 100 marker ahead of "AcDbSection" is passed over along
  // with the pairs around it.
  auto at = std::find(record.begin(), record.end(), expected_tail.front());
  ASSERT_NE(at, record.end());
  // Guards the range built from `at` on the next line against running past the end of a short
  // record.
  ASSERT_GE(static_cast<std::size_t>(record.end() - at), expected_tail.size());
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>(at, at + expected_tail.size())), expected_tail);
  // The skip comes last, so the text comparisons above still count where the checker is missing.
  if (!dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf is missing";
  std::vector<std::string> args{dxf_check_tool().string(), "--strict", out};
  const ProgramRun check = run_program("/usr/bin/python3", args, scratch.path().string());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
}  // namespace drevanto::testing
