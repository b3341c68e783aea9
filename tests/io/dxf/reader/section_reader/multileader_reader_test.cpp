// MULTILEADER records read from DXF: the entity's own groups, the annotation context with its
// leaders and leader lines, damaged records, and the round trip through our writer on the
// Leader drawings of every release.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../../../../cli/conversion_support.hpp"
#include "../../../../support/dxf_scan.hpp"
#include "../dxf_builders.hpp"
#include "cli/pipeline.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "io/dxf/reader/stream_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using entities::MultiLeader;
using io::dxf::reader::read_dxf;

// Nothing here starts a record, so the body has to bring its own group 0 for each entity. The
// closing ENDSEC and EOF make it a complete file, and the last entity is ended by the ENDSEC group
// 0.
TextPairs mleader_file(const TextPairs& body) {
  TextPairs out = {{0, "SECTION"}, {2, "ENTITIES"}};
  out.insert(out.end(), body.begin(), body.end());
  out.push_back({0, "ENDSEC"});
  out.push_back({0, "EOF"});
  return out;
}

// The returned pointers refer to entities held by keep, so the caller's document has to outlive
// the list. A failed read is recorded as a test failure and gives an empty list, which is why
// callers assert the size before they index it.
std::vector<const entities::Entity*> mleader_read(const std::string& text, document::CadDocument& keep) {
  auto r = read_dxf(as_bytes(text));
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  std::vector<const entities::Entity*> out;
  if (!r) return out;
  // The document is moved out of the local result first and the handles are looked up in keep
  // afterwards, so no pointer depends on r, which is gone on return.
  keep = std::move(r->document);
  for (const Handle h : keep.model_space()->entity_handles) out.push_back(keep.get_entity(h));
  return out;
}

// Failures are non-fatal and are reported at the lines of this helper, so the scoped trace in the
// calling test is what tells which table case broke.
void expect_xyz(const Vector3& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
  EXPECT_DOUBLE_EQ(v.z, z);
}

struct MleaderCase {
  const char* name;
  TextPairs body;  // after 0/MULTILEADER
  std::function<void(const MultiLeader&)> check;
};

// Table-driven: each body is turned into a file holding a single MULTILEADER, read through the
// full reader, and handed to its check. Fields that a body leaves out are as much under test as
// those it sets, since several checks look at defaults.
TEST(DxfMultiLeaderReader, EntityAndContextGroups) {
  const std::vector<MleaderCase> cases = {
      {"entity groups and value mappings",
       {{100, "AcDbEntity"}, {8, "L1"}, {100, "AcDbMLeader"}, {270, "2"}, {340, "0"}, {342, "0"}, {341, "1F"},
        {92, "-1056964608"}, {170, "7"}, {172, "9"}, {174, "0"}, {175, "2"}, {176, "1"}, {179, "3"},
        {95, "11"}, {173, "4"}, {272, "12"}, {273, "1"}, {271, "1"}, {290, "0"}, {295, "1"},
        {10, "2"}, {20, "3"}, {41, "0.5"}, {42, "0.25"}, {45, "2"}, {44, "0.7"}, {90, "1234"}},
       [](const MultiLeader& m) {
         EXPECT_EQ(m.common.layer, "L1");
         // A zero handle is treated differently by field: 340 with 0 is kept as a handle of value
         // 0, while 342 with 0 leaves the arrowhead empty.
         EXPECT_EQ(m.style_handle, std::optional<Handle>(0));
         EXPECT_FALSE(m.arrowhead_handle.has_value());
         EXPECT_EQ(m.line_type_handle, std::optional<Handle>(0x1F));
         EXPECT_EQ(m.text_color, Color::by_block());  // 0xC1000000 under AcDbMLeader: a colour word
         // Enumerated groups with values out of range are mapped, not stored raw: 170 comes in as
         // 7 and is expected as 1, and 172 comes in as 9 and is expected as 0.
         EXPECT_EQ(m.line_type, 1);
         EXPECT_EQ(m.content_type, 0);
         EXPECT_EQ(m.text_angle_type, 0);
         EXPECT_EQ(m.text_alignment, 2);
         EXPECT_EQ(m.block_connection, 1);
         EXPECT_EQ(m.text_attachment_point, 3);
         // The record gives 95 as 11 and 272 as 12, and both are expected as 2, while 173 with 4
         // and 273 with 1 come through unchanged.
         EXPECT_EQ(m.text_right_attachment, 2);
         EXPECT_EQ(m.text_left_attachment, 4);
         EXPECT_EQ(m.text_bottom_attachment, 2);
         EXPECT_EQ(m.text_top_attachment, 1);
         EXPECT_EQ(m.text_attachment_direction, 1);
         EXPECT_FALSE(m.enable_landing);
         EXPECT_TRUE(m.extend_leader_to_text);
         // The body has 10 and 20 but no 30, so the missing z has to read as 0.
         expect_xyz(m.block_scale, 2, 3, 0);
         EXPECT_DOUBLE_EQ(m.dogleg_length, 0.5);
         EXPECT_DOUBLE_EQ(m.arrowhead_size, 0.25);
         EXPECT_DOUBLE_EQ(m.scale_factor, 2);
         EXPECT_DOUBLE_EQ(m.unattached_width, 0.7);
         EXPECT_EQ(m.property_override_flags, 1234);
       }},
      {"block attributes and arrowhead overrides",
       {{100, "AcDbMLeader"}, {345, "AB"}, {94, "0"}, {345, "2A"}, {94, "3"}, {345, "0"},
        {330, "1C"}, {177, "3"}, {44, "2.5"}, {302, "ABC"}, {330, "1D"}, {177, "4"}, {330, "zz"}},
       [](const MultiLeader& m) {
         // A 94 opens an override and the 345 after it fills in the handle. The leading 345 with
         // AB has no 94 before it and is dropped, leaving index 0 with 2A and index 3 with no
         // handle.
         ASSERT_EQ(m.arrowhead_overrides.size(), 2u);
         EXPECT_EQ(m.arrowhead_overrides[0].index, 0);
         EXPECT_EQ(m.arrowhead_overrides[0].arrowhead_handle, std::optional<Handle>(0x2A));
         EXPECT_EQ(m.arrowhead_overrides[1].index, 3);
         EXPECT_FALSE(m.arrowhead_overrides[1].arrowhead_handle.has_value());
         // Each 330 under AcDbMLeader opens a new attribute, and the 177, 44 and 302 that follow
         // belong to it. The value zz is not hexadecimal, yet it still opens the third entry, only
         // without a definition handle.
         ASSERT_EQ(m.block_attributes.size(), 3u);
         EXPECT_EQ(m.block_attributes[0].attribute_definition, std::optional<Handle>(0x1C));
         EXPECT_EQ(m.block_attributes[0].index, 3);
         EXPECT_DOUBLE_EQ(m.block_attributes[0].width, 2.5);
         EXPECT_EQ(m.block_attributes[0].text, "ABC");
         EXPECT_EQ(m.block_attributes[1].index, 4);
         EXPECT_EQ(m.block_attributes[1].text, "");
         EXPECT_FALSE(m.block_attributes[2].attribute_definition.has_value());
         // The 44 with 2.5 came after a 330, so it went to that attribute's width. The entity's
         // own field, which the first case fills from the same code, must keep its default.
         EXPECT_DOUBLE_EQ(m.unattached_width, 0.18);
       }},
      {"330 outside AcDbMLeader is the owner; graphics under AcDbEntity",
       {{330, "1F"}, {100, "AcDbEntity"}, {92, "2"}, {310, "A1B2C3"}, {100, "AcDbMLeader"}, {92, "5"}},
       [](const MultiLeader& m) {
         EXPECT_TRUE(m.block_attributes.empty());
         ASSERT_TRUE(m.common.proxy_graphics().has_value());
         // Group 92 under AcDbEntity gives the graphics length. It says 2, so the third byte of
         // A1B2C3 is cut off.
         EXPECT_EQ(*m.common.proxy_graphics(), (std::vector<std::uint8_t>{0xA1, 0xB2}));
         // The same code 92 after the AcDbMLeader marker is a colour, so its meaning depends on
         // the subclass being read.
         EXPECT_EQ(m.text_color, Color::index(5));
       }},
      {"context fields, colours and matrix",
       [] {
         // The colours arrive as 32-bit words, written signed or unsigned. 3271524352 is
         // 0xC2FF8000, true colour 255, 128, 0; -1023410176 is 0xC3000000, index 0, which is by
         // block; and a plain 256 is by layer.
         TextPairs b = {{100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "2"}, {10, "1"}, {20, "2"},
                        {90, "3271524352"}, {91, "-1023410176"}, {93, "256"}, {92, "7"}, {170, "5"},
                        {304, "\\Ptext{\\C1;x}"}, {340, "0"}, {144, "1"}, {144, "2"}, {110, "4"}, {120, "5"}, {130, "6"}};
         // Twenty values are sent for a matrix of sixteen. Element 15 must still hold 15 at the
         // end, so the four extra values may not wrap round or overwrite earlier ones.
         for (int i = 0; i < 20; ++i) b.push_back({47, std::to_string(i)});
         // Group 301 closes the context whatever its text says. Were the block still open, the 40
         // with 3 that follows could replace the context scale of 2.
         b.push_back({301, "anything"});
         b.push_back({40, "3"});  // the entity's own code again after the block
         return b;
       }(),
       [](const MultiLeader& m) {
         const auto& c = m.context;
         EXPECT_DOUBLE_EQ(c.scale, 2);
         expect_xyz(c.base_point, 1, 2, 0);
         EXPECT_EQ(c.text_color, Color::true_color(255, 128, 0));
         EXPECT_EQ(c.background_color, Color::by_block());
         EXPECT_EQ(c.block_color, Color::by_layer());
         EXPECT_EQ(c.background_transparency, 7);
         EXPECT_EQ(c.line_spacing_style, 1);
         // Here 304 is the text content, though inside a leader the same code opens a leader line.
         // Its braces and backslashes are data and must come through untouched.
         EXPECT_EQ(c.text, "\\Ptext{\\C1;x}");
         EXPECT_EQ(c.text_style_handle, std::optional<Handle>(0));
         EXPECT_EQ(c.column_sizes, (std::vector<double>{1, 2}));
         expect_xyz(c.plane_origin, 4, 5, 6);
         EXPECT_DOUBLE_EQ(c.block_transform[0], 0);
         EXPECT_DOUBLE_EQ(c.block_transform[15], 15);
       }},
      {"leader breaks and leader-line break groups",
       {{300, "CONTEXT_DATA"}, {302, "LEADER{"}, {10, "7"}, {20, "8"}, {12, "1"}, {22, "1"}, {13, "2"}, {23, "2"},
        {12, "3"}, {22, "3"}, {13, "4"}, {23, "4"}, {12, "9"}, {22, "9"}, {304, "LEADER_LINE"}, {10, "1"},
        {20, "2"}, {10, "3"}, {90, "1"}, {11, "0"}, {21, "0"}, {12, "1"}, {22, "1"}, {90, "2"}, {11, "5"},
        {21, "5"}, {12, "6"}, {22, "6"}, {341, "0"}, {340, "2B"}, {305, "}"}, {304, "LEADER_LINE{"}, {305, "}"},
        {303, "}"}, {301, "}"}},
       [](const MultiLeader& m) {
         ASSERT_EQ(m.context.leader_roots.size(), 1u);
         const auto& r = m.context.leader_roots[0];
         expect_xyz(r.last_line_point, 7, 8, 0);
         // The leader gives neither a dogleg vector nor a length, so this and the next check are
         // on the defaults.
         expect_xyz(r.dogleg_vector, 1, 0, 0);
         EXPECT_DOUBLE_EQ(r.dogleg_length, 0.36);
         // A break is complete only when a 13 follows its 12. The last 12, at 9, 9, has no partner
         // and must not be counted.
         ASSERT_EQ(r.breaks.size(), 2u);
         expect_xyz(r.breaks[1].end, 4, 4, 0);
         ASSERT_EQ(r.lines.size(), 2u);
         const auto& l = r.lines[0];
         const entities::LeaderLineExtras& x = l.extras.value_or_empty();
         ASSERT_EQ(l.points.size(), 2u);
         expect_xyz(l.points[0], 1, 2, 0);
         // A second 10 starts a new vertex even though this one has no 20, so y falls back to 0
         // and does not take over the 2 of the vertex before.
         expect_xyz(l.points[1], 3, 0, 0);
         ASSERT_EQ(x.breaks.size(), 2u);
         EXPECT_EQ(x.breaks[0].index, 1);
         EXPECT_EQ(x.breaks[1].index, 2);
         ASSERT_EQ(x.breaks[1].pairs.size(), 1u);
         expect_xyz(x.breaks[1].pairs[0].start, 5, 5, 0);
         // Besides the full list of groups, the line keeps one group's index and pairs directly.
         // With groups 1 and 2 read, the expected index 1 shows that this is the first.
         EXPECT_EQ(x.point_pairs_index, 1);
         EXPECT_EQ(x.point_pairs.size(), 1u);
         EXPECT_EQ(x.break_count, 2);
         EXPECT_FALSE(x.arrowhead_handle.has_value());
         EXPECT_EQ(x.line_type_handle, std::optional<Handle>(0x2B));
         // The second line is opened and closed with no groups of its own, so its index comes from
         // its position in the leader and the rest from defaults.
         EXPECT_EQ(r.lines[1].index, 1);
         EXPECT_EQ(r.lines[1].line_type, 1);
         EXPECT_DOUBLE_EQ(r.lines[1].extras.value_or_empty().arrowhead_size, 0.18);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextPairs body = {{0, "MULTILEADER"}};
    body.insert(body.end(), c.body.begin(), c.body.end());
    document::CadDocument doc;
    const auto list = mleader_read(dxf_text(mleader_file(body)), doc);
    ASSERT_EQ(list.size(), 1u);
    // The kind is asserted before the unchecked static_cast in the next statement.
    ASSERT_EQ(list[0]->kind(), entities::EntityType::MultiLeader);
    c.check(static_cast<const MultiLeader&>(*list[0]));
  }
}

TEST(DxfMultiLeaderReader, GroupZeroOrEndInsideALeaderLineClosesEveryLevel) {
  // A group 0 inside a leader line is the next record; MLEADER is the other spelling.
  document::CadDocument doc;
  const auto list = mleader_read(
      dxf_text(mleader_file({{0, "MLEADER"}, {300, "CONTEXT_DATA{"}, {302, "LEADER{"}, {304, "LEADER_LINE{"},
                             {10, "1"}, {20, "1"}, {0, "POINT"}, {10, "5"}, {20, "6"}})),
      doc);
  ASSERT_EQ(list.size(), 2u);
  ASSERT_EQ(list[0]->kind(), entities::EntityType::MultiLeader);
  const auto& m = static_cast<const MultiLeader&>(*list[0]);
  ASSERT_EQ(m.context.leader_roots.size(), 1u);
  ASSERT_EQ(m.context.leader_roots[0].lines.size(), 1u);
  // The POINT's own 10 and 20 must not be taken as a second vertex of the line left open.
  EXPECT_EQ(m.context.leader_roots[0].lines[0].points.size(), 1u);
  EXPECT_EQ(list[1]->kind(), entities::EntityType::Point);

  // The stream ending inside a leader line keeps what was read.
  const std::string cut = dxf_text({{300, "CONTEXT_DATA{"}, {302, "LEADER{"}, {304, "LEADER_LINE{"}, {10, "3"},
                                    {20, "4"}});
  // The entity reader is called directly here, so the text starts after the record's group 0 and
  // has no section around it. The input simply runs out with three blocks open.
  auto stream = std::move(*io::dxf::reader::open_dxf_stream(as_bytes(cut)));
  io::dxf::reader::SectionReader sr(*stream);
  document::CadDocument scratch;
  auto read = io::dxf::reader::read_multileader_entity(sr, {"MULTILEADER", scratch});
  ASSERT_TRUE(read.has_value()) << read.error().message();
  const auto* ml = dynamic_cast<const MultiLeader*>(read->get());
  ASSERT_NE(ml, nullptr);
  ASSERT_EQ(ml->context.leader_roots.size(), 1u);
  ASSERT_EQ(ml->context.leader_roots[0].lines.size(), 1u);
  ASSERT_EQ(ml->context.leader_roots[0].lines[0].points.size(), 1u);
  expect_xyz(ml->context.leader_roots[0].lines[0].points[0], 3, 4, 0);
}

// Every count or length is the largest signed 32-bit value, with almost no data behind it. The
// reader has to go by the groups that are present, not loop or allocate by the declared number.
TEST(DxfMultiLeaderReader, HugeCountsWithNoDataFinishAtOnce) {
  const std::string big = "2147483647";
  const TextPairs body = {{0, "MULTILEADER"}, {100, "AcDbEntity"}, {92, big}, {160, big}, {310, "00FF"},
                          {100, "AcDbMLeader"}, {94, big}, {90, big}, {300, "CONTEXT_DATA{"}, {92, big},
                          {302, "LEADER{"}, {90, big}, {304, "LEADER_LINE{"}, {90, big}, {91, big}, {93, big},
                          {305, "}"}, {303, "}"}, {301, "}"}, {0, "POINT"}, {10, "5"}, {20, "6"}};
  const auto started = std::chrono::steady_clock::now();
  document::CadDocument doc;
  const auto list = mleader_read(dxf_text(mleader_file(body)), doc);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  ASSERT_EQ(list.size(), 2u);
  const auto& m = static_cast<const MultiLeader&>(*list[0]);
  ASSERT_TRUE(m.common.proxy_graphics().has_value());
  EXPECT_EQ(m.common.proxy_graphics()->size(), 2u);  // never padded up to the declared size
  // The 94 is an override's index and not a count, so a huge value still opens just one entry.
  EXPECT_EQ(m.arrowhead_overrides.size(), 1u);
  ASSERT_EQ(m.context.leader_roots.size(), 1u);
  ASSERT_EQ(m.context.leader_roots[0].lines.size(), 1u);
  const auto& l = m.context.leader_roots[0].lines[0];
  const entities::LeaderLineExtras& x = l.extras.value_or_empty();
  EXPECT_EQ(x.breaks.size(), 1u);
  EXPECT_TRUE(x.breaks[0].pairs.empty());
  EXPECT_EQ(list[1]->kind(), entities::EntityType::Point);
}

// The MULTILEADER records of a DXF text, each as its lines, in file order.
std::vector<std::string> mleader_records(const std::string& text) {
  const std::vector<std::string_view> lines = drevanto::testing::dxf_lines(text);
  // Group codes may be padded with leading spaces, so "  0" has to match as well as "0". A blank
  // line has no first character to find and counts as no match.
  const auto is_zero = [](std::string_view l) { return l.find_first_not_of(' ') != std::string_view::npos && l.substr(l.find_first_not_of(' ')) == "0"; };
  std::vector<std::string> out;
  // Steps by code and value pairs, so a value of 0 is never mistaken for a group code.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (!is_zero(lines[i]) || lines[i + 1] != "MULTILEADER") continue;
    std::string rec;
    std::size_t j = i;
    do {
      rec.append(lines[j]).append("\n").append(lines[j + 1]).append("\n");
      j += 2;
    } while (j + 1 < lines.size() && !is_zero(lines[j]));
    out.push_back(std::move(rec));
    // The loop adds 2 again, so this lands on the group 0 that ended the record. With the next
    // record at 20, i becomes 18 and then 20, and a MULTILEADER directly after this one is not
    // skipped.
    i = j - 2;
  }
  return out;
}

TEST(DxfMultiLeaderReader, LeaderDrawingsRoundTripToTheSameRecords) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t drawings = 0;
  for (const auto& folder : converted_release_folders()) {
    const auto dwg = fixtures_dir() / folder / "Leader.dwg";
    if (!std::filesystem::exists(dwg)) continue;
    SCOPED_TRACE(dwg.string());
    auto outcome = cli::read_drawing(file_bytes(dwg));
    ASSERT_TRUE(outcome.has_value());
    // Both passes go through the same fix and prepare steps, so a difference between the two texts
    // comes from reading the DXF back and not from a different write path.
    auto write = [](document::CadDocument& doc) {
      const cli::FixResult fixes = cli::fix_drawing(doc, std::nullopt);
      return cli::write_drawing(cli::prepare_drawing(doc), fixes);
    };
    auto first = write(outcome->document);
    ASSERT_TRUE(first.has_value());
    auto again = read_dxf(as_bytes(*first));
    ASSERT_TRUE(again.has_value()) << again.error().message();
    std::size_t read_count = 0;
    // Counts over all the document's entities, not just model space, because the record scan it is
    // compared with also covers the whole text.
    for (const auto& e : again->document.entities) read_count += e->kind() == entities::EntityType::MultiLeader;
    auto second = write(again->document);
    ASSERT_TRUE(second.has_value());
    const auto a = mleader_records(*first), b = mleader_records(*second);
    EXPECT_EQ(read_count, a.size());
    EXPECT_EQ(a, b);
    // Releases 13 and 14 carry a multileader as a proxy of its bits, as the CAD program's files do.
    EXPECT_EQ(a.empty(), folder == "r13" || folder == "r14");
    if (folder == "r2018" && dxf_checker_available()) {
      // What the reader gave the writer is still a strictly valid drawing.
      const ScratchDir scratch("mleader-read");
      const auto run = check_dxf_text(*second, scratch.path(), "leader_again", true);
      EXPECT_EQ(run.status, 0) << run.report;
    }
    // Drawings without a reference file give an empty path and skip this part.
    const auto ref = reference_dxf(dwg);
    if (!ref.empty() && folder != "r13" && folder != "r14") {
      // The reference file's MULTILEADER records all read as multileaders.
      const std::string text = read_text_file(ref);
      auto r = read_dxf(as_bytes(text));
      ASSERT_TRUE(r.has_value());
      std::size_t n = 0;
      for (const auto& e : r->document.entities) n += e->kind() == entities::EntityType::MultiLeader;
      EXPECT_EQ(n, mleader_records(text).size());
      // Without this, a reference with no such records would pass the comparison above as 0
      // against 0.
      EXPECT_GT(n, 0u);
    }
    ++drawings;
  }
  // A run that found no drawing is reported as skipped, so it can't be taken for a passed round
  // trip.
  if (drawings == 0) GTEST_SKIP() << "no Leader drawings beside the source tree";
}

}  // namespace
}  // namespace drevanto::testing
