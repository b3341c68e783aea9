/*
 * Checks the groups written for multileader entities and for object context data records, mostly
 * by counting a group code or by reading the first value after a marker. sample() supplies a
 * leader with text, a block and one line; its context is also used for the context data record.
 * The two small search helpers serve both namespace blocks, so they have to stay above the second
 * one.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "entities/multileader.hpp"
#include "entity_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/multileader_entities.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::Pairs;
using testing::WriterHarness;

// Removes leading spaces only. A value made up of spaces becomes empty, since the search then
// returns npos and erase takes the whole string.
std::string trim(std::string v) {
  v.erase(0, v.find_first_not_of(' '));
  return v;
}

std::size_t count_code(const Pairs& p, const std::string& code) {
  return static_cast<std::size_t>(std::count_if(p.begin(), p.end(), [&](const auto& g) { return g.first == code; }));
}

// The value of the first group `code` after the group (after_code, after_value); empty when none.
std::string value_after(const Pairs& p, const std::string& after_code, const std::string& after_value,
                        const std::string& code) {
  // Set only after the current pair has been compared, so the marker itself is never the answer,
  // even when both codes are the same.
  bool seen = false;
  for (const auto& [c, v] : p) {
    if (seen && c == code) return trim(v);
    if (c == after_code && trim(v) == after_value) seen = true;
  }
  return {};
}

entities::MultiLeader sample() {
  entities::MultiLeader m;
  m.common.handle = 0x732;
  m.style_handle = 0xD8;
  m.arrowhead_handle = 0x14;
  m.context.has_text = true;
  m.context.text = "LEADER";
  m.context.has_block = true;
  entities::LeaderRoot root;
  entities::LeaderLine line;
  line.points = {{1, 2, 0}, {3, 4, 0}};
  // By layer is written as -1 in group 171, which the leader line test looks for.
  line.line_weight = LineWeight::by_layer();
  // Break records and point pairs are both filled, with different indexes, 7 and 9, so the written
  // group 90 shows which of them was used.
  line.extras = entities::LeaderLineExtras{.breaks = {{{{{0, 0, 0}, {1, 1, 0}}}, 7}},
                                           .point_pairs = {{{5, 5, 0}, {6, 6, 0}}},
                                           .point_pairs_index = 9};
  root.lines.push_back(line);
  m.context.leader_roots.push_back(root);
  return m;
}

TEST(MultiLeaderRecord, ReleaseGatedGroups) {
  struct Case {
    DxfVersion v;
    std::size_t n270, n271, n272, n273, n295;
  };
  // AC1018 has none of these groups, AC1024 adds 270 to 273 and AC1027 adds 295. The context data
  // test below finds one 271 and one 295 in the context alone; the second of each comes from the
  // entity's own groups.
  for (const Case c : {Case{DxfVersion::AC1018, 0, 0, 0, 0, 0}, Case{DxfVersion::AC1024, 1, 2, 2, 2, 0},
                       Case{DxfVersion::AC1027, 1, 2, 2, 2, 2}}) {
    SCOPED_TRACE(as_str(c.v));
    WriterHarness h(c.v);
    ASSERT_TRUE(write_multileader(h.s, sample(), 0x1F).has_value());
    const Pairs p = h.pairs();
    EXPECT_EQ(count_code(p, "270"), c.n270);
    EXPECT_EQ(count_code(p, "271"), c.n271);
    EXPECT_EQ(count_code(p, "272"), c.n272);
    EXPECT_EQ(count_code(p, "273"), c.n273);
    EXPECT_EQ(count_code(p, "295"), c.n295);  // word break and extend-to-text
    // The 4 by 4 block transform, one group per number. It is there in each release because the
    // sample has a block.
    EXPECT_EQ(count_code(p, "47"), 16u);
    // The closing brace in group 301 ends the context. Searching from there skips the 340 of the
    // leader line, which would otherwise be found first.
    EXPECT_EQ(value_after(p, "301", "}", "340"), "D8");
    EXPECT_EQ(value_after(p, "301", "}", "342"), "14");
  }
}

TEST(MultiLeaderRecord, LeaderLineHandlesAndBreaks) {
  WriterHarness h(DxfVersion::AC1032);
  ASSERT_TRUE(write_multileader(h.s, sample(), 0x1F).has_value());
  const Pairs p = h.pairs();
  // The entity writes absent line handles as 0; the break records win over the line's pairs.
  EXPECT_EQ(value_after(p, "304", "LEADER_LINE{", "340"), "0");
  EXPECT_EQ(value_after(p, "304", "LEADER_LINE{", "341"), "0");
  // 7 is the index of the break record; 9 would mean the point pairs had been written.
  EXPECT_EQ(value_after(p, "304", "LEADER_LINE{", "90"), "7");
  EXPECT_EQ(value_after(p, "304", "LEADER_LINE{", "171"), "-1");
  EXPECT_EQ(count_code(p, "305"), 1u);

  // Written on its own, the same context leaves absent line handles out instead of writing 0.
  WriterHarness ctx(DxfVersion::AC1032);
  ASSERT_TRUE(write_mleader_context(ctx.text, DxfVersion::AC1032, sample().context).has_value());
  const Pairs q = ctx.pairs();
  EXPECT_EQ(value_after(q, "304", "LEADER_LINE{", "340"), "");
  EXPECT_EQ(value_after(q, "304", "LEADER_LINE{", "341"), "");
}

TEST(MultiLeaderRecord, BreakPairsWhenNoBreakRecords) {
  entities::LeaderLine line;
  // breaks stays empty here, so the writer turns to the point pairs.
  line.extras = entities::LeaderLineExtras{.point_pairs = {{{5, 5, 0}, {6, 6, 0}}}, .point_pairs_index = 9};
  WriterHarness h;
  ASSERT_TRUE(write_leader_breaks(h.text, line).has_value());
  const Pairs p = h.pairs();
  // One index and two points of three coordinates: 1 + 3 + 3 = 7. The first point starts at
  // position 1 with code 11, the second at position 4 with code 12. A wrong size has to stop the
  // test before the positions are read.
  ASSERT_EQ(p.size(), 7u);
  EXPECT_EQ(trim(p[0].second), "9");
  EXPECT_EQ(p[1].first, "11");
  EXPECT_EQ(p[4].first, "12");
  // A line without extras writes nothing at all, not even an index.
  WriterHarness none;
  ASSERT_TRUE(write_leader_breaks(none.text, entities::LeaderLine{}).has_value());
  EXPECT_TRUE(none.out.empty());
}

// A held line type is written as held, ByBlock included; ByLayer stands in only for none.
TEST(MultiLeaderRecord, LineTypeKeepsByBlock) {
  struct Case {
    std::optional<Handle> held;
    Handle bylayer;
    std::string want;
  };
  // The first case holds the ByBlock handle itself. A held 0 counts as none and gives way to
  // ByLayer, 15. With nothing held and no ByLayer handle, the group is left out.
  for (const Case& c : {Case{0x14, 0x15, "14"}, Case{0x20, 0x15, "20"}, Case{std::nullopt, 0x15, "15"},
                        Case{std::nullopt, 0, ""}, Case{0, 0x15, "15"}}) {
    SCOPED_TRACE(c.want);
    WriterHarness h(DxfVersion::AC1032);
    h.s.byblock_linetype = 0x14;
    h.s.bylayer_linetype = c.bylayer;
    entities::MultiLeader m = sample();
    m.line_type_handle = c.held;
    ASSERT_TRUE(write_multileader(h.s, m, 0x1F).has_value());
    // The leader line inside the context has a 341 too, so the search starts after the closing
    // brace.
    EXPECT_EQ(value_after(h.pairs(), "301", "}", "341"), c.want);
  }
}

TEST(MultiLeaderRecord, WithoutTextOrBlock) {
  entities::MultiLeader m;
  WriterHarness h(DxfVersion::AC1032);
  ASSERT_TRUE(write_multileader(h.s, m, 0x1F).has_value());
  const Pairs p = h.pairs();
  // With neither text nor block, the text flag 290, the block flag 296 and the 110 group follow
  // one another directly; any text or block group written by mistake would come between them.
  const auto at = std::find_if(p.begin(), p.end(), [](const auto& g) { return g.first == "290"; });
  ASSERT_NE(at, p.end());
  EXPECT_EQ(trim(at->second), "0");
  EXPECT_EQ((at + 1)->first, "296");
  EXPECT_EQ((at + 2)->first, "110");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer

#include "io/dxf/writer/section_writer/context_data_objects.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

TEST(ContextDataRecord, KindsAndGates) {
  // Left at the default kind, the record ends with its scale handle.
  objects::ObjectContextData scale;
  scale.handle = 0x300;
  scale.owner = 0x2FF;
  scale.scale_handle = 0xB7;
  WriterHarness a;
  ASSERT_TRUE(write_object_context_data(a.s, scale).has_value());
  const Pairs pa = a.pairs();
  EXPECT_EQ(trim(pa.front().second), "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS");
  EXPECT_EQ(pa.back().first, "340");
  EXPECT_EQ(trim(pa.back().second), "B7");

  // Copied to keep the handle, owner and scale; only the kind and data change.
  objects::ObjectContextData mtext = scale;
  mtext.context_kind = objects::ContextDataKind::MText;
  objects::MTextContextData m;
  m.column_type = 2;
  // The same two heights are held for all three column types, so the checks below show that the
  // type decides what is written: no column groups for 0, a 72 for 1, and a 72 with one 46 per
  // height for 2.
  m.columns = objects::MTextColumnData{2, 1.0, 0.5, false, false, {3.0, 4.0}};
  for (const std::int32_t type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    m.column_type = type;
    mtext.data = m;
    WriterHarness h;
    ASSERT_TRUE(write_object_context_data(h.s, mtext).has_value());
    const Pairs p = h.pairs();
    EXPECT_EQ(count_code(p, "72"), type == 0 ? 0u : 1u);
    EXPECT_EQ(count_code(p, "46"), type == 2 ? 2u : 0u);
    if (type == 0) {
      // Without columns, the column type in group 71 closes the record.
      EXPECT_EQ(p.back().first, "71");
    }
  }

  objects::ObjectContextData ml = scale;
  ml.context_kind = objects::ContextDataKind::MultiLeader;
  ml.data = sample().context;
  struct Case {
    DxfVersion v;
    std::size_t n271, n295;
  };
  // Half the counts of the full entity, since only the context is written here.
  for (const Case c : {Case{DxfVersion::AC1018, 0, 0}, Case{DxfVersion::AC1024, 1, 0}, Case{DxfVersion::AC1027, 1, 1}}) {
    SCOPED_TRACE(as_str(c.v));
    WriterHarness h(c.v);
    ASSERT_TRUE(write_object_context_data(h.s, ml).has_value());
    const Pairs p = h.pairs();
    EXPECT_EQ(trim(p.front().second), "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS");
    EXPECT_EQ(count_code(p, "271"), c.n271);
    EXPECT_EQ(count_code(p, "295"), c.n295);
    EXPECT_EQ(value_after(p, "100", "AcDbMLeaderObjectContextData", "300"), "CONTEXT_DATA{");
    // The closing brace of the context is last; the style and arrowhead groups that follow it in
    // the entity have no place in this record.
    EXPECT_EQ(p.back().first, "301");
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
