// The object context data reader over small hand-written records, and written records read back.
#include <gtest/gtest.h>

#include <chrono>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "../../writer/entities/entity_test_support.hpp"
#include "io/dxf/reader/section_reader/context_data_records.hpp"
#include "io/dxf/writer/section_writer/context_data_objects.hpp"
#include "context_data_samples.hpp"
#include "object_record_support.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::read_object_context_data;
using objects::ContextDataKind;
using objects::ObjectContextData;
constexpr double kPi = std::numbers::pi;

// The document travels with the object because the reader files scale handles in it, so a test can
// check both the record and what reading it left behind.
struct ContextRead {
  document::CadDocument doc;
  ObjectContextData o;
};

// Runs the reader over one record body. The object is copied out because the read result and the
// run end with this function. A failed read or an object of another type adds a test failure and
// returns a default object, so the caller's checks still run. With with_next set, it also checks
// that the reader stopped in front of the following record.
ContextRead read_context(std::string_view name, const TextPairs& body, bool with_next = true) {
  ContextRead out;
  ObjectRecordRun run(body, with_next);
  auto r = read_object_context_data(*run.sr, out.doc, name);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  if (with_next) run.expect_next_record();
  if (r && r->as<ObjectContextData>() != nullptr) out.o = *r->as<ObjectContextData>();
  else ADD_FAILURE() << "no context data object";
  return out;
}

// Returns a copy, not a pointer, since several callers pass the object of a temporary ContextRead.
// If the variant holds another type, the test is marked as failed and a default T comes back, so
// the caller needs no null check.
template <class T>
T data_of(const ObjectContextData& o) {
  const T* d = std::get_if<T>(&o.data);
  if (d == nullptr) {
    ADD_FAILURE() << "the record holds other data";
    return T{};
  }
  return *d;
}

// The head every context record opens with.
TextPairs head(std::string_view scale = "A0") {
  // The head ends under the scale marker. Pairs appended without a 100 of their own therefore
  // still belong to AcDbAnnotScaleObjectContextData, which the fallback cases below rely on.
  return {{5, "2B"}, {330, "1F"}, {100, "AcDbObjectContextData"}, {70, "3"}, {290, "1"},
          {100, "AcDbAnnotScaleObjectContextData"}, {340, std::string(scale)}};
}
TextPairs with_head(TextPairs body, std::string_view scale = "A0") {
  TextPairs out = head(scale);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(DxfContextDataRecords, FrameTakesHandleOwnerReactorsAndScale) {
  // The body offers more than one candidate for several fields. Of the three 5 groups, the 0 is
  // passed over and 77 does not replace 2A. The 360 of 99 lies outside the dictionary group, so 52
  // is the dictionary. Of the two 330 groups outside the reactors, the first, 1F, is the owner.
  auto r = read_context("ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS",
                        {{5, "0"}, {5, "2A"}, {5, "77"}, {102, "{ACAD_REACTORS"}, {330, "51"}, {330, "zz"}, {102, "}"},
                         {360, "99"}, {102, "{ACAD_XDICTIONARY"}, {360, "52"}, {102, "}"}, {330, "1F"}, {330, "44"},
                         {100, "AcDbObjectContextData"}, {70, "4"}, {290, "1"}, {100, "AcDbAnnotScaleObjectContextData"},
                         {340, "A0"}});
  EXPECT_EQ(r.o.context_kind, ContextDataKind::AnnotationScale);
  EXPECT_EQ(r.o.handle, 0x2Au);
  EXPECT_EQ(r.o.owner, 0x1Fu);
  // A reactor that does not read is passed over, as in every object's frame.
  EXPECT_EQ(r.o.reactors, (std::vector<Handle>{0x51}));
  EXPECT_EQ(r.o.xdictionary_handle, Handle{0x52});
  EXPECT_EQ(r.o.class_version, 4);
  EXPECT_TRUE(r.o.is_default);
  EXPECT_EQ(r.o.scale_handle, 0xA0u);
  // The map is keyed by the handle of the context object, 2A, and holds the scale's handle, A0.
  ASSERT_NE(r.doc.context_data_scales.find(0x2A), nullptr);
  EXPECT_EQ(*r.doc.context_data_scales.find(0x2A), 0xA0u);

  // A scale handle of 0 leaves the map alone; the end of the stream ends the record.
  auto z = read_context("ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", head("0"), false);
  EXPECT_TRUE(z.doc.context_data_scales.empty());
  EXPECT_EQ(z.o.handle, 0x2Bu);
}

TEST(DxfContextDataRecords, SmallKindsByRecordName) {
  // The record name selects the kind, while the marker in the body selects the pairs its data is
  // read from. Both have to fit for a case to pass.
  const auto b = read_context("ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
                              with_head({{100, "AcDbBlkRefObjectContextData"}, {50, "90"}, {10, "1"}, {20, "2"},
                                         {30, "3"}, {41, "2"}, {42, "3"}, {43, "4"}}));
  EXPECT_EQ(b.o.context_kind, ContextDataKind::BlockReference);
  const auto bd = data_of<objects::BlockReferenceContextData>(b.o);
  // This kind keeps the angle as the number in the record, 90, as the text kind below does. The
  // attribute and hatch cases further down expect radians instead.
  EXPECT_EQ(bd.rotation, 90.0);
  EXPECT_EQ(bd.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(bd.scale, (Vector3{2, 3, 4}));

  const auto t = read_context("ACDB_TEXTOBJECTCONTEXTDATA_CLASS",
                              with_head({{100, "AcDbTextObjectContextData"}, {70, "2"}, {50, "90"}, {10, "1"},
                                         {20, "2"}, {11, "3"}, {21, "4"}}));
  const auto td = data_of<objects::TextContextData>(t.o);
  EXPECT_EQ(td.horizontal_mode, 2);
  EXPECT_EQ(td.rotation, 90.0);
  // Groups 11 and 21 give the alignment point. The 10 and 20 before them hold 1 and 2, so a mix-up
  // of the two points would show here.
  EXPECT_EQ(td.alignment_point, (Vector2{3, 4}));

  const auto f = read_context("ACDB_FCFOBJECTCONTEXTDATA_CLASS",
                              with_head({{100, "AcDbFcfObjectContextData"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "0"},
                                         {21, "1"}, {31, "0"}}));
  EXPECT_EQ(data_of<objects::FeatureControlFrameContextData>(f.o).x_direction, (Vector3{0, 1, 0}));

  // Leader data under the scale marker when the leader marker has no 70.
  const auto l = read_context("ACDB_LEADEROBJECTCONTEXTDATA_CLASS",
                              with_head({{70, "2"}, {10, "1"}, {20, "1"}, {30, "0"}, {10, "2"}, {20, "2"}, {30, "0"},
                                         {11, "1"}, {21, "0"}, {31, "0"}, {290, "1"}, {12, "5"}, {22, "5"}, {32, "5"}}));
  const auto ld = data_of<objects::LeaderContextData>(l.o);
  // The 70 of 2 under the scale marker counts the vertices, and each 10 starts a new one. The
  // later 11 and 12 groups are separate vectors and do not lengthen the list.
  ASSERT_EQ(ld.vertices.size(), 2u);
  EXPECT_EQ(ld.vertices[1], (Vector3{2, 2, 0}));
  EXPECT_TRUE(ld.flag290);
  EXPECT_EQ(ld.in_plane_offset, (Vector3{5, 5, 5}));
  // A negative count means no vertices: with 70 at -4, the 10 that follows is not taken as a
  // point.
  const auto none = read_context("ACDB_LEADEROBJECTCONTEXTDATA_CLASS",
                                 with_head({{100, "AcDbLeaderObjectContextData"}, {70, "-4"}, {10, "1"}}));
  EXPECT_TRUE(data_of<objects::LeaderContextData>(none.o).vertices.empty());

  // Names of no kind; a multileader record without its block keeps the default context.
  EXPECT_EQ(read_context("ACDB_OBJECTCONTEXTDATA_CLASS", head()).o.context_kind, ContextDataKind::Generic);
  const auto m = read_context("ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", head());
  EXPECT_EQ(m.o.context_kind, ContextDataKind::MultiLeader);
  EXPECT_TRUE(std::holds_alternative<entities::MultiLeaderContext>(m.o.data));
}

TEST(DxfContextDataRecords, MultileaderContextBlock) {
  // The levels open with 300, 302 and 304 and close with 305, 303 and 301. Group 304 depends on
  // the level: directly in the context block it carries the text, inside a leader it opens a
  // leader line. Groups such as 10, 12 and 90 likewise change meaning with the level, so the
  // reader has to know at which depth it stands.
  const TextPairs body{{100, "AcDbMLeaderObjectContextData"}, {300, "CONTEXT_DATA{"}, {40, "2"}, {10, "1"}, {20, "2"},
                       {30, "0"}, {290, "1"}, {304, "Text"}, {340, "0"}, {171, "4"}, {174, "12"}, {90, "-1023410174"},
                       {302, "LEADER{"}, {10, "3"}, {20, "4"}, {12, "1"}, {22, "1"}, {13, "2"}, {23, "2"},
                       {304, "LEADER_LINE{"}, {10, "0"}, {20, "0"}, {10, "3"}, {20, "4"}, {30, "5"}, {11, "0.5"},
                       {21, "0.5"}, {12, "0.7"}, {22, "0.7"}, {90, "3"}, {11, "1"}, {21, "1"}, {12, "2"}, {22, "2"},
                       {170, "7"}, {340, "0"}, {341, "1F"}, {305, "}"}, {271, "1"}, {303, "}"}, {301, "}"},
                       // Groups after the block belong to the record again.
                       {100, "AcDbOther"}, {40, "9"}};
  const auto r = read_context("ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", with_head(body));
  const auto c = data_of<entities::MultiLeaderContext>(r.o);
  // The block holds 40 as 2, and a 40 of 9 follows its closing 301. A reader that went on
  // collecting past the end of the block would report 9.
  EXPECT_EQ(c.scale, 2.0);
  EXPECT_EQ(c.base_point, (Vector3{1, 2, 0}));
  EXPECT_TRUE(c.has_text);
  EXPECT_EQ(c.text, "Text");
  EXPECT_EQ(c.text_style_handle, Handle{0});  // present even when 0
  EXPECT_EQ(c.text_attachment, 2);
  EXPECT_EQ(c.text_left_attachment, 2);
  // As a 32-bit pattern, -1023410174 is 0xC3000002. Its low byte is the 2 expected as the colour
  // index.
  EXPECT_EQ(c.text_color, Color::index(2));
  ASSERT_EQ(c.leader_roots.size(), 1u);
  const auto& root = c.leader_roots[0];
  EXPECT_EQ(root.last_line_point, (Vector3{3, 4, 0}));
  // The leader gives no 11 and no 40 of its own, so the vector and the length of 0.36 are the
  // values that stand when the record is silent. The 11 groups inside the leader line must not
  // leak into the root.
  EXPECT_EQ(root.dogleg_vector, (Vector3{1, 0, 0}));
  EXPECT_EQ(root.dogleg_length, 0.36);
  EXPECT_EQ(root.attachment_direction, 1);
  ASSERT_EQ(root.breaks.size(), 1u);
  ASSERT_EQ(root.lines.size(), 1u);
  const auto& line = root.lines[0];
  const entities::LeaderLineExtras& x = line.extras.value_or_empty();
  // Each 10 starts a point. The first has no 30, so its z is 0, and the 30 of 5 goes to the second
  // point only.
  EXPECT_EQ(line.points, (std::vector<Vector3>{{0, 0, 0}, {3, 4, 5}}));
  // The 90 of 3 starts a new break. The 11/12 pair before it falls into a break of index 0, and
  // the pair after it into one of index 3.
  ASSERT_EQ(x.breaks.size(), 2u);
  EXPECT_EQ(x.breaks[0].index, 0);
  EXPECT_EQ(x.breaks[1].index, 3);
  EXPECT_EQ(x.breaks[1].pairs.size(), 1u);
  EXPECT_EQ(x.break_count, 2);
  EXPECT_EQ(x.point_pairs.size(), 1u);
  // The leader line's 170 holds 7, yet the line type expected is 1, so the number is not passed on
  // as it stands.
  EXPECT_EQ(line.line_type, 1);
  // A 340 of 0 leaves this handle unset, whereas the same group at context level gives a present
  // handle of 0 for the text style. The two cases have to stay apart.
  EXPECT_FALSE(x.line_type_handle.has_value());
  EXPECT_EQ(x.arrowhead_handle, Handle{0x1F});
  EXPECT_EQ(x.arrowhead_size, 0.18);

  // A group-0 pair inside a leader line ends every level and is left for the section.
  const auto cut = read_context("ACDB_MLEADEROBJECTCONTEXTDATA_CLASS",
                                with_head({{300, "CONTEXT_DATA{"}, {302, "LEADER{"}, {304, "LEADER_LINE{"}, {10, "1"},
                                           {20, "1"}}));
  const auto cc = data_of<entities::MultiLeaderContext>(cut.o);
  ASSERT_EQ(cc.leader_roots.size(), 1u);
  ASSERT_EQ(cc.leader_roots[0].lines.size(), 1u);
  // The closing 305, 303 and 301 never came, but the unfinished line is kept in its leader with
  // the one point read so far.
  EXPECT_EQ(cc.leader_roots[0].lines[0].points.size(), 1u);
}

TEST(DxfContextDataRecords, DimensionKinds) {
  // These pairs are common to the kinds below, and two of them need conversion. The 2 is a block
  // handle in hexadecimal text, and the 280 of 300 does not fit in a byte.
  const TextPairs shared{{100, "AcDbDimensionObjectContextData"}, {2, "1A3"}, {10, "4"}, {20, "5"}, {30, "9"},
                         {70, "2"}, {71, "0"}, {280, "300"}, {140, "2.5"}};
  // The field own holds the pairs that follow the shared ones, normally under the kind's own
  // marker. The fields first and second are the points expected from them, with zero for a point
  // the kind does not take.
  struct Case {
    const char* name;
    TextPairs own;
    objects::DimensionContextKind kind;
    Vector3 first;
    Vector3 second;
  };
  // The points come from different groups by kind. Aligned and ordinate take 11, 21 and 31 as the
  // first point. The large radial takes 12 as its first and 13 as its second, so its 11 of 9 must
  // not appear. Missing coordinates are 0.
  const Case cases[] = {
      {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", {{100, "AcDbAlignedDimensionObjectContextData"}, {11, "1"}, {21, "2"}, {31, "3"}},
       objects::DimensionContextKind::Aligned, {1, 2, 3}, {}},
      {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS",
       {{100, "AcDbRadialDimensionLargeObjectContextData"}, {11, "9"}, {12, "1"}, {22, "2"}, {13, "3"}},
       objects::DimensionContextKind::RadialLarge, {1, 2, 0}, {3, 0, 0}},
      {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", {{100, "AcDbOrdinateDimensionObjectContextData"}, {11, "1"}, {21, "2"}},
       objects::DimensionContextKind::Ordinate, {1, 2, 0}, {}},
      // Points under the shared marker are not the diametric kind's.
      {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", {{11, "1"}, {12, "2"}}, objects::DimensionContextKind::Diametric, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextPairs body = shared;
    body.insert(body.end(), c.own.begin(), c.own.end());
    const auto r = read_context(c.name, with_head(body));
    EXPECT_EQ(r.o.context_kind, ContextDataKind::Dimension);
    const auto d = data_of<objects::DimensionContextData>(r.o);
    EXPECT_EQ(d.sub_kind, c.kind);
    EXPECT_EQ(d.block_handle, 0x1A3u);
    EXPECT_EQ(d.text_location, (Vector2{4, 5}));
    EXPECT_TRUE(d.flag70);
    EXPECT_FALSE(d.flag71);
    // Only the low 8 bits are kept: 300 - 256 = 44.
    EXPECT_EQ(d.byte280, 44);
    EXPECT_EQ(d.value140, 2.5);
    EXPECT_EQ(d.first_point, c.first);
    EXPECT_EQ(d.second_point, c.second);
  }
  // Here group 2 holds a block name instead of a handle. It does not read as hexadecimal, so the
  // block handle stays 0 and the record is still accepted.
  const auto named = read_context("ACDB_RADIMOBJECTCONTEXTDATA_CLASS",
                                  with_head({{100, "AcDbDimensionObjectContextData"}, {2, "*D12"}}));
  EXPECT_EQ(data_of<objects::DimensionContextData>(named.o).block_handle, 0u);
}

TEST(DxfContextDataRecords, MTextAndAttributeContexts) {
  // Own marker first, the scale marker as fallback.
  const auto own = read_context("ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
                                with_head({{70, "9"}, {100, "AcDbMTextObjectContextData"}, {70, "5"}, {10, "1"},
                                           {20, "2"}, {11, "1"}, {40, "2.5"}, {71, "2"}, {72, "3"}, {44, "4"},
                                           {45, "0.5"}, {73, "0"}, {74, "1"}, {46, "1"}, {46, "2"}, {46, "3"}}));
  const auto m = data_of<objects::MTextContextData>(own.o);
  // The 70 of 9 stands under the scale marker and the 70 of 5 under the MText marker. Once the own
  // marker is present, the scale marker is not consulted.
  EXPECT_EQ(m.attachment, 5);
  EXPECT_EQ(m.insertion_point, (Vector3{1, 2, 0}));
  EXPECT_EQ(m.sizes[0], 2.5);
  ASSERT_TRUE(m.columns.has_value());
  // A 71 of 2 makes the columns present and 72 gives their count. With 73 at 0, the three 46
  // groups are taken as heights.
  EXPECT_EQ(m.columns->count, 3);
  EXPECT_TRUE(m.columns->flow_reversed);
  EXPECT_EQ(m.columns->heights, (std::vector<double>{1, 2, 3}));

  const auto fallback = read_context("ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
                                     with_head({{70, "9"}, {71, "2"}, {72, "3"}, {73, "1"}, {46, "1"}}));
  const auto fm = data_of<objects::MTextContextData>(fallback.o);
  EXPECT_EQ(fm.attachment, 9);
  ASSERT_TRUE(fm.columns.has_value());
  // With 73 at 1 the heights stay empty, although the record holds a 46.
  EXPECT_TRUE(fm.columns->heights.empty());
  // A column type of 0 in group 71 means no column data at all, even though a count of 3 follows
  // in 72.
  EXPECT_FALSE(data_of<objects::MTextContextData>(
                   read_context("ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", with_head({{70, "1"}, {71, "0"}, {72, "3"}})).o)
                   .columns.has_value());

  // The attribute's text part, then the embedded context from the second 70, 290 and 340.
  const TextPairs attribute{{100, "AcDbTextObjectContextData"}, {70, "1"}, {50, "90"}, {10, "1"}, {20, "2"},
                            {100, "AcDbMTextAttributeObjectContextData"}, {290, "1"}, {101, "Embedded Object"},
                            {100, "AcDbObjectContextData"}, {70, "4"}, {290, "0"},
                            {100, "AcDbAnnotScaleObjectContextData"}, {340, "B1"}, {70, "6"}, {10, "7"}, {71, "0"}};
  const auto a = data_of<objects::MTextAttributeContextData>(
      read_context("ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", with_head(attribute)).o);
  EXPECT_EQ(a.horizontal_mode, 1);
  // The 90 degrees of the record become radians here, unlike in the plain text kind, which keeps
  // 90 for the same group.
  EXPECT_DOUBLE_EQ(a.rotation, kPi / 2);
  EXPECT_TRUE(a.enabled);
  ASSERT_TRUE(a.embedded.has_value());
  // The outer head has version 3, default true and scale A0. The embedded values differ from it in
  // all three, so reading the first occurrence instead of the second would fail here.
  EXPECT_EQ(a.embedded->class_version, 4);
  EXPECT_FALSE(a.embedded->is_default);
  EXPECT_EQ(a.embedded->scale_handle, 0xB1u);
  EXPECT_EQ(a.embedded->mtext.attachment, 6);
  EXPECT_EQ(a.embedded->mtext.insertion_point.x, 7.0);

  // Without a second frame there is nothing to embed. The optional stays empty, while the
  // attribute's own flag is still read.
  const auto no_second = data_of<objects::MTextAttributeContextData>(
      read_context("ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS",
                   with_head({{100, "AcDbMTextAttributeObjectContextData"}, {290, "1"}}))
          .o);
  EXPECT_TRUE(no_second.enabled);
  EXPECT_FALSE(no_second.embedded.has_value());
}

TEST(DxfContextDataRecords, HatchPatternLoopsAndView) {
  // The counts steer this body. 78 announces one pattern line and its 79 three dashes, of which
  // only two are there. The 90 of 4 after the elevation point announces four loops. From there on
  // each loop starts with its own 90 and 290, so taking one pair too many or too few in a loop
  // shifts the loops after it.
  const TextPairs body{
      {100, "AcDbHatchObjectContextData"}, {78, "1"}, {53, "90"}, {43, "1"}, {44, "2"}, {45, "3"}, {46, "4"},
      {79, "3"}, {49, "0.5"}, {49, "-0.25"}, {40, "2"}, {10, "0"}, {20, "0"}, {30, "7"}, {90, "4"},
      // A loop of its own flag: its edges are left to the next loop.
      {90, "1"}, {290, "1"},
      {90, "1"}, {290, "0"}, {93, "4"}, {72, "2 "}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "90"}, {51, "180"},
      {73, "1"}, {72, "+3"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}, {50, "90"}, {51, "180"},
      {73, "0"}, {72, "1.5"}, {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "2"}, {96, "2"}, {40, "0"},
      {40, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {97, "0"}, {12, "5"}, {22, "5"},
      // A polyline loop although group 72 is 0: no bulges taken.
      {90, "2"}, {290, "0"}, {72, "0"}, {73, "1"}, {93, "2"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {42, "0.7"},
      {100, "AcDbHatchViewContextData"}, {330, "C5"}, {10, "1"}, {20, "2"}, {30, "3"}, {51, "45"}, {290, "1"}};
  const auto r = read_context("ACDB_HATCHVIEWCONTEXTDATA_CLASS", with_head(body));
  EXPECT_EQ(r.o.context_kind, ContextDataKind::HatchView);
  const auto h = data_of<objects::HatchContextData>(r.o);
  ASSERT_EQ(h.pattern_lines.size(), 1u);
  EXPECT_EQ(h.pattern_lines[0].angle, 1.5707963267948966);
  // The declared count of 3 sets the length, and the dash without a 49 is filled with 0.
  EXPECT_EQ(h.pattern_lines[0].dash_lengths, (std::vector<double>{0.5, -0.25, 0.0}));
  EXPECT_EQ(h.scale, 2.0);
  EXPECT_EQ(h.elevation_point.z, 7.0);
  ASSERT_EQ(h.loops.size(), 4u);
  EXPECT_TRUE(h.loops[0].flag290);
  EXPECT_FALSE(h.loops[0].edges.has_value());
  ASSERT_TRUE(h.loops[1].edges.has_value());
  const auto& edges = *h.loops[1].edges;
  // The loop declares four edges in 93. The edge types "2 " and "+3" still read as integers
  // despite the blank and the sign, and 4 is the spline. The four steps give three edges.
  ASSERT_EQ(edges.size(), 3u);  // the 1.5 step adds none
  const auto& arc = std::get<entities::CircularArcEdge>(edges[0]);
  EXPECT_EQ(arc.start_angle, 1.5707963267948966);
  EXPECT_EQ(arc.end_angle, 3.141592653589793);
  const auto& ellipse = std::get<entities::EllipticArcEdge>(edges[1]);
  // The ellipse keeps its angles as the record gives them, 90 and 180, while the circular arc
  // above converts the same groups to radians.
  EXPECT_EQ(ellipse.start_angle, 90.0);
  EXPECT_EQ(ellipse.end_angle, 180.0);
  const auto& spline = std::get<entities::SplineEdge>(edges[2]);
  EXPECT_EQ(spline.knots, (std::vector<double>{0, 1}));
  ASSERT_EQ(spline.control_points.size(), 2u);
  // The spline's 73 is 0 and it carries no weights, so each control point gets a weight of 1.
  EXPECT_EQ(spline.control_points[1].weight, 1.0);
  // With 97 at 0, the 12/22 pair of 5 and 5 is not taken as the start tangent.
  EXPECT_EQ(spline.start_tangent, (Vector2{0, 0}));
  ASSERT_TRUE(h.loops[2].edges.has_value());
  const auto& poly = std::get<entities::PolylineEdge>(h.loops[2].edges->front());
  EXPECT_TRUE(poly.closed);
  ASSERT_EQ(poly.vertices.size(), 2u);
  // The 42 of 0.7 in the body is left unread because the loop's 72 is 0. The loop is a polyline
  // because its 90 is 2.
  EXPECT_EQ(poly.vertices[1].bulge, 0.0);
  // The fourth loop finds nothing left and is a present, empty edge list.
  ASSERT_TRUE(h.loops[3].edges.has_value());
  EXPECT_TRUE(h.loops[3].edges->empty());
  EXPECT_EQ(h.view.viewport_handle, 0xC5u);
  EXPECT_EQ(h.view.view_point, (Vector3{1, 2, 3}));
  // The view's 51 is converted to radians: 45 degrees is a quarter of pi.
  EXPECT_EQ(h.view.view_rotation, 0.7853981633974483);
  EXPECT_TRUE(h.view.flag);
}

// Every loop declaring the largest vertex count would build 100,000 x 100,000 vertices; the record
// builds no more items than it holds values, plus a small margin.
TEST(DxfContextDataRecords, NestedCountsCostAtMostTheRecord) {
  // The field start holds the outer count, and per_item is repeated to give 2000 inner items, each
  // declaring a huge count of its own while bringing hardly any data.
  struct Case {
    const char* what;
    TextPairs start;
    TextPairs per_item;
  };
  const Case cases[] = {
      {"polyline loops", {{90, "100000"}}, {{90, "2"}, {93, "100000"}}},
      {"edge loops", {{90, "100000"}}, {{90, "0"}, {93, "100000"}}},
      {"pattern lines", {{78, "10000"}}, {{79, "10000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextPairs body = with_head({{100, "AcDbHatchObjectContextData"}});
    body.insert(body.end(), c.start.begin(), c.start.end());
    for (int i = 0; i < 2000; ++i) body.insert(body.end(), c.per_item.begin(), c.per_item.end());
    const auto start = std::chrono::steady_clock::now();
    const auto r = read_context("ACDB_HATCHSCALECONTEXTDATA_CLASS", body);
    const auto spent = std::chrono::steady_clock::now() - start;
    const auto h = data_of<objects::HatchContextData>(r.o);
    // Counts what was really built: lines and loops, then the dashes and polyline vertices nested
    // in them.
    std::size_t items = h.pattern_lines.size() + h.loops.size();
    for (const auto& line : h.pattern_lines) items += line.dash_lengths.size();
    for (const auto& loop : h.loops)
      if (loop.edges)
        for (const auto& e : *loop.edges)
          if (const auto* p = std::get_if<entities::PolylineEdge>(&e)) items += p->vertices.size();
    // Without this lower bound, a reader that rejected the whole body would pass the limit below.
    EXPECT_GT(items, 0u);
    // For the polyline loops the body has 9 + 2 x 2000 = 4009 pairs, so at most 4073 items are
    // allowed. A limit on each count alone would not hold this, since the counts multiply.
    EXPECT_LE(items, body.size() + 64);
    EXPECT_LT(std::chrono::duration<double>(spent).count(), 1.0);
  }
}

// What the writer writes for each kind reads back to the same record.
TEST(DxfContextDataRecords, WrittenRecordsReadBackToTheSameText) {
  using io::dxf::writer::testing::WriterHarness;
  const std::vector<ObjectContextData> objects = context_data_of_every_kind(0x100, 0x20);
  for (const DxfVersion release : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    for (const ObjectContextData& o : objects) {
      SCOPED_TRACE(static_cast<int>(o.context_kind));
      WriterHarness first(release);
      ASSERT_TRUE(io::dxf::writer::write_object_context_data(first.s, o));
      // The record without its name pair, as the section loop hands it over.
      const std::size_t name_start = first.out.find('\n') + 1;
      const std::size_t name_end = first.out.find('\n', name_start);
      std::string name = first.out.substr(name_start, name_end - name_start);
      // The search above stops at the line feed, so a carriage return would stay at the end of the
      // name and keep it from matching a record name.
      if (!name.empty() && name.back() == '\r') name.pop_back();
      const std::string body_text = first.out.substr(name_end + 1);
      auto stream = std::move(*io::dxf::reader::open_dxf_stream(as_bytes(body_text)));
      io::dxf::reader::SectionReader sr(*stream);
      // A fresh document for each record keeps the scale entries of one from reaching the next.
      document::CadDocument doc;
      auto read = read_object_context_data(sr, doc, name);
      ASSERT_TRUE(read.has_value());
      WriterHarness second(release);
      ASSERT_TRUE(io::dxf::writer::write_object_context_data(second.s, *read->as<ObjectContextData>()));
      // Comparing the two texts covers the fields the writer puts out without naming them one by
      // one. A field the writer does not write would go unnoticed here.
      EXPECT_EQ(second.out, first.out);
    }
  }
}

}  // namespace
}  // namespace drevanto::testing
