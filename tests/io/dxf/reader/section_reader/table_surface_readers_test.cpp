// ACAD_TABLE and the surface kinds read from small hand-written records.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "../dxf_builders.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "support/embedded.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::read_dxf;


// Wraps body in an ENTITIES section closed by ENDSEC and EOF, reads the result and returns a copy
// of the first model space entity as T. Any failure is recorded as a test failure and yields a
// default T, so the caller carries on and its own checks may fail as well. The body may hold more
// than one record; count then tells how many entities arrived.
template <class T>
T read_single_entity(const TextPairs& body, std::size_t* count = nullptr) {
  TextPairs all = {{0, "SECTION"}, {2, "ENTITIES"}};
  all.insert(all.end(), body.begin(), body.end());
  all.push_back({0, "ENDSEC"});
  all.push_back({0, "EOF"});
  const std::string text = dxf_text(all);
  auto r = read_dxf(as_bytes(text));
  // EXPECT_TRUE rather than ASSERT_TRUE, because the ASSERT macros return without a value and this
  // function must return a T.
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  if (!r) return T{};
  const auto& handles = r->document.model_space()->entity_handles;
  // Set before the kind check, so the caller gets the number even when the first entity is of the
  // wrong kind. It stays untouched when the read itself fails.
  if (count != nullptr) *count = handles.size();
  // The empty test must come first, since front() on an empty list is undefined. The kind test is
  // what makes the static_cast below valid.
  if (handles.empty() || r->document.get_entity(handles.front())->kind() != T::kKind) {
    ADD_FAILURE() << "expected an entity of the kind first";
    return T{};
  }
  // Returned by value because the document dies with r at the end of this function; a reference or
  // pointer would dangle.
  return static_cast<const T&>(*r->document.get_entity(handles.front()));
}

// Puts the shared entity and block reference pairs in front of table_part. The AcDbTable marker
// has to come last, so that the codes a test adds are read as table codes and not as block
// reference codes.
TextPairs table_head(const TextPairs& table_part) {
  TextPairs out = {{0, "ACAD_TABLE"}, {5, "A1"}, {100, "AcDbEntity"}, {8, "T"}, {100, "AcDbBlockReference"},
                   {2, "*T1"}, {10, "1"}, {20, "2"}, {100, "AcDbTable"}};
  out.insert(out.end(), table_part.begin(), table_part.end());
  return out;
}

// Appends n one-line text cells, "c0", "c1" and so on. Each 171 opens a new cell, so the number of
// 171 pairs is the number of cells offered to the layout. head is taken by value, which leaves the
// caller's pairs unchanged.
TextPairs with_cells(TextPairs head, int n) {
  for (int i = 0; i < n; ++i) {
    head.push_back({171, "1"});
    head.push_back({1, "c" + std::to_string(i)});
  }
  return head;
}

// Rows come from the 141 heights and columns from the 142 widths, while 92 sets how many cells go
// in a row. The three can disagree, so each case gives the cells per row apart from the column
// count.
TEST(TableEntityReader, RowsColumnsAndCellLayoutFollowWhatTheRecordHolds) {
  struct Case {
    const char* what;
    TextPairs table_part;
    int cells;
    std::vector<std::size_t> cells_per_row;
    std::size_t columns;
  };
  // Worked example: three heights and 92 = 2 give 3 * 2 = 6 places, so the seventh cell has none.
  // With 92 = 2 but a single width, four cells still fall two to a row while columns holds one
  // entry.
  const std::vector<Case> cases = {
      // The declared count never pads: only the heights read make rows.
      {"91 = 3 with two heights", {{91, "3"}, {92, "1"}, {141, "0.5"}, {141, "0.6"}, {142, "2"}}, 2, {1, 1}, 1},
      {"92 = 2 with one width lays out two per row",
       {{91, "2"}, {92, "2"}, {141, "1"}, {141, "1"}, {142, "3"}},
       4,
       {2, 2},
       1},
      {"seven cells over three rows of two: the seventh is dropped",
       {{92, "2"}, {141, "1"}, {141, "1"}, {141, "1"}, {142, "1"}, {142, "1"}},
       7,
       {2, 2, 2},
       2},
      {"no 92 and no widths: every cell in the first row", {{141, "1"}, {141, "1"}}, 3, {3, 0}, 0},
      {"no rows: every cell dropped", {{92, "2"}, {142, "1"}}, 3, {}, 1},
      {"a huge declared count keeps nothing extra", {{91, "2147483647"}, {92, "2147483647"}, {141, "1"}}, 2, {2}, 0},
  };
  for (const Case& c : cases) {
    // Adds the case text to any failure in this pass, since the checks below are the same for all
    // cases.
    SCOPED_TRACE(c.what);
    const auto t = read_single_entity<entities::Table>(with_cells(table_head(c.table_part), c.cells));
    // Must be an ASSERT: the loop indexes cells_per_row with the row number and would run past its
    // end if more rows were read than expected.
    ASSERT_EQ(t.rows.size(), c.cells_per_row.size());
    for (std::size_t r = 0; r < t.rows.size(); ++r) EXPECT_EQ(t.rows[r].cells.size(), c.cells_per_row[r]) << r;
    EXPECT_EQ(t.columns.size(), c.columns);
  }
  // A table without any cell pairs still gets its rows. The heights keep record order, so the
  // second 141 belongs to row 1, and the values set ahead of the AcDbTable marker survive as well.
  const auto t = read_single_entity<entities::Table>(table_head({{91, "3"}, {141, "0.5"}, {141, "0.6"}}));
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(t.rows[1].height, 0.6);
  EXPECT_EQ(t.block_name, "*T1");
  EXPECT_EQ(t.common.layer, "T");
  EXPECT_DOUBLE_EQ(t.insertion_point.y, 2.0);
}

// Several codes change meaning at the first 171. Before it, 91 and 92 are the table's row and
// column counts; inside a cell they are the override and edge flags, here 9 and 5. Moving a pair
// across a 171 therefore changes what it sets.
TEST(TableEntityReader, CellContentsValuesAndAttributes) {
  const auto t = read_single_entity<entities::Table>(table_head({
      {342, "7F"}, {343, "80"}, {280, "3"}, {11, "0"}, {21, "1"}, {90, "22"}, {91, "1"}, {92, "3"},
      {141, "1"}, {142, "1"}, {142, "1"}, {142, "1"},
      // Text in two pieces.
      {171, "1"}, {172, "4"}, {173, "0"}, {174, "1"}, {175, "2"}, {176, "1"}, {91, "9"}, {92, "5"}, {178, "3"},
      {145, "0.5"}, {2, "ab"}, {1, "cd"},
      // A value block: the locked format word keeps later values out.
      {171, "1"}, {173, "1"}, {301, "CELL_VALUE"}, {93, "0"}, {90, "2"}, {140, "2.5"}, {94, "8"}, {300, "%lu2"},
      {302, "2.50"}, {304, "ACVALUE_END"}, {179, "1"}, {331, "1F"}, {300, "attr"}, {300, "fmt"},
      // A block cell.
      {171, "2"}, {144, "1.5"}, {340, "2A"},
  }));
  // One height and 92 = 3 put all three cells in row 0. The checks below index cells 0 to 2, so
  // both sizes are asserted first.
  ASSERT_EQ(t.rows.size(), 1u);
  ASSERT_EQ(t.rows[0].cells.size(), 3u);
  EXPECT_EQ(t.style_handle, std::optional<Handle>(0x7F));
  EXPECT_EQ(t.block_record_handle, std::optional<Handle>(0x80));
  EXPECT_EQ(t.data_version, 3);
  EXPECT_EQ(t.value_flags, 22);
  EXPECT_DOUBLE_EQ(t.horizontal_direction.y, 1.0);

  const auto& text = t.rows[0].cells[0];
  EXPECT_EQ(text.flags, 4);
  EXPECT_EQ(text.autofit, 1);
  EXPECT_EQ(text.column_span, 2);
  EXPECT_EQ(text.override_flags, 9);
  EXPECT_EQ(text.edge_flags, 5);
  EXPECT_EQ(text.virtual_edge, 3);
  EXPECT_DOUBLE_EQ(text.rotation, 0.5);
  ASSERT_EQ(text.contents.size(), 1u);
  // The group 2 piece and the group 1 piece that follows it are joined in record order: "ab" +
  // "cd".
  EXPECT_EQ(text.contents[0].rare().text, "abcd");
  // This cell has no CELL_VALUE block, yet its value still gets a type; 4 is the type for plain
  // text here.
  EXPECT_EQ(text.contents[0].rare().value.value_type, 4u);
  // The span of the first cell makes the merged range.
  ASSERT_EQ(t.merged_ranges.size(), 1u);
  // Column span 2 starting at column 0 ends at column 0 + 2 - 1 = 1, within row 0.
  EXPECT_EQ(t.merged_ranges[0], (entities::CellRange{0, 0, 0, 1}));

  // Between CELL_VALUE and ACVALUE_END the codes fill the value: 90 its type, 140 the number, 94
  // the unit and 302 the formatted string. After the end marker the same codes belong to the cell
  // again.
  const auto& value = t.rows[0].cells[1];
  ASSERT_EQ(value.contents.size(), 1u);
  EXPECT_TRUE(value.contents[0].has_value);
  const auto& v = value.contents[0].rare();
  EXPECT_EQ(v.value.raw_data_type, 2u);
  EXPECT_EQ(v.value.value_type, 2u);
  EXPECT_DOUBLE_EQ(v.value.number, 2.5);
  EXPECT_EQ(v.value.unit_type, 8u);
  EXPECT_EQ(v.value.value_string, "2.50");
  // 179 declares one attribute, so the first 300 after its 331 handle is the attribute's text.
  ASSERT_EQ(v.attributes.size(), 1u);
  EXPECT_EQ(v.attributes[0].handle, 0x1Fu);
  EXPECT_EQ(v.attributes[0].text, "attr");
  // The attribute has used up the first 300 after the value block, so the next one is the format
  // string. The result is "fmt" and not the "%lu2" given inside the block.
  EXPECT_EQ(v.value.rare().format_string, "fmt");

  // 171 = 2 makes a block cell. Its single content entry carries the block handle from 340, read
  // as hexadecimal.
  const auto& block = t.rows[0].cells[2];
  EXPECT_EQ(block.cell_type, 2);
  EXPECT_DOUBLE_EQ(block.block_scale, 1.5);
  ASSERT_EQ(block.contents.size(), 1u);
  EXPECT_EQ(block.contents[0].rare().block_handle, std::optional<Handle>(0x2A));
}

// With 93 = 1 the text, point and binary pairs up to ACVALUE_END are skipped and the value keeps
// its defaults. The pairs after the end marker are not affected by the lock and set the cell's
// style.
TEST(TableEntityReader, LockedValueBlockAndStyleOverrides) {
  const auto t = read_single_entity<entities::Table>(table_head({
      {141, "1"},
      {171, "1"}, {301, "CELL_VALUE"}, {93, "1"}, {90, "4"}, {1, "ignored"}, {91, "7"}, {11, "3"}, {310, "AB"},
      {304, "ACVALUE_END"},
      {275, "13"}, {285, "0"}, {63, "3"}, {140, "0.3"}, {7, "Mono"},
  }));
  ASSERT_EQ(t.rows.size(), 1u);
  ASSERT_EQ(t.rows[0].cells.size(), 1u);
  const auto& cell = t.rows[0].cells[0];
  // at(0) throws if the cell got no content, which fails the test instead of reading past the end.
  const auto& v = cell.contents.at(0).rare().value;
  EXPECT_EQ(v.text, "");
  // The 140 of this record stands after ACVALUE_END, so it sets the text height checked below and
  // must leave the number at zero.
  EXPECT_DOUBLE_EQ(v.number, 0.0);
  EXPECT_DOUBLE_EQ(v.rare().point.x, 0.0);
  EXPECT_TRUE(v.rare().data.empty());
  ASSERT_TRUE(cell.style_override.has_value());
  const auto& o = *cell.style_override;
  // The bits add up to 2048 + 4 + 32 + 16 = 2100 and come from the style pairs themselves. The 91
  // = 7 inside the locked block must not leak in; it would also set bits 1 and 2.
  EXPECT_EQ(o.flags, 0x800 | 0x4 | 0x20 | 0x10);
  // 285 tells whether the border is visible, so its 0 is stored inverted as hidden.
  EXPECT_TRUE(o.right_border.hidden);
  EXPECT_EQ(o.right_border.line_weight, LineWeight::from_dxf_value(13));
  EXPECT_EQ(o.fill_color, Color::from_index(3));
  EXPECT_DOUBLE_EQ(o.text_height, 0.3);
  EXPECT_EQ(o.text_style, "Mono");
}

// The order of the pairs decides their meaning. The first 280 is the data version, the one after
// 93 suppresses the title. The first 64 is taken as the text colour that the flags announce, the
// second as a border colour.
TEST(TableEntityReader, TableWideOverrides) {
  const auto t = read_single_entity<entities::Table>(table_head({
      {280, "0"}, {93, "2080"}, {94, "3"}, {95, "1"}, {96, "0"}, {280, "1"}, {64, "5"}, {63, "2"},
      {64, "6"}, {65, "7"}, {274, "25"},
  }));
  ASSERT_TRUE(t.table_style_override.has_value());
  const auto& o = *t.table_style_override;
  EXPECT_EQ(o.flags, 2080);  // bits 5 and 11: one text colour, one background colour
  EXPECT_TRUE(o.title_suppressed);
  EXPECT_EQ(o.text_colors, std::vector<Color>{Color::from_index(5)});
  EXPECT_EQ(o.background_colors, std::vector<Color>{Color::from_index(2)});
  ASSERT_TRUE(t.border_color_overrides.has_value());
  // 94 = 3 has two bits set, and two border colours follow, 64 and then 65, kept in that order.
  EXPECT_EQ(t.border_color_overrides->values, (std::vector<Color>{Color::from_index(6), Color::from_index(7)}));
  ASSERT_TRUE(t.border_line_weight_overrides.has_value());
  EXPECT_EQ(t.border_line_weight_overrides->values.size(), 1u);
  // 96 = 0 announces nothing, so the optional stays empty rather than holding an empty list.
  EXPECT_FALSE(t.border_visibility_overrides.has_value());
}

// Both functions pass a known single bit through and turn everything else here into 0. 12 is 8 +
// 4, two bits, and gives 0; 6 is 4 + 2 and does the same.
TEST(TableEntityReader, BitWordsGiveTheSingleSetBit) {
  using io::dxf::reader::unit_type_from_bits;
  using io::dxf::reader::value_type_from_bits;
  EXPECT_EQ(unit_type_from_bits(8), 8);
  EXPECT_EQ(unit_type_from_bits(12), 0);
  // A single bit is not enough, it must also be in range: 64 is too high for a unit type, and 1024
  // for a value type, where 512 is still accepted.
  EXPECT_EQ(unit_type_from_bits(64), 0);
  EXPECT_EQ(value_type_from_bits(0), 0);
  EXPECT_EQ(value_type_from_bits(6), 0);
  EXPECT_EQ(value_type_from_bits(512), 512);
  EXPECT_EQ(value_type_from_bits(1024), 0);
}

// Builds a surface record whose shared parts are filled in, with own appended last. own has to
// open with its kind's subclass marker when it holds kind-specific codes, as 70 and 71 already
// have meanings in the parts before it.
TextPairs surface_record(const char* name, const TextPairs& own) {
  TextPairs out = {{0, name},  {5, "B1"},  {100, "AcDbEntity"}, {8, "S"}, {100, "AcDbModelerGeometry"},
                   {70, "2"},  {1, "abc"}, {3, "def"},          {1, "ghi"}, {100, "AcDbSurface"},
                   {71, "6"},  {72, "7"}};
  out.insert(out.end(), own.begin(), own.end());
  return out;
}

TEST(SurfaceEntityReader, CommonPartsOfEveryKind) {
  struct Case {
    const char* name;
    entities::SurfaceKind kind;
  };
  for (const Case c : {Case{"SURFACE", entities::SurfaceKind::Generic}, Case{"PLANESURFACE", entities::SurfaceKind::Planar},
                       Case{"EXTRUDEDSURFACE", entities::SurfaceKind::Extruded},
                       Case{"REVOLVEDSURFACE", entities::SurfaceKind::Revolved},
                       Case{"SWEPTSURFACE", entities::SurfaceKind::Swept},
                       Case{"LOFTEDSURFACE", entities::SurfaceKind::Lofted},
                       Case{"NURBSURFACE", entities::SurfaceKind::Nurbs}}) {
    SCOPED_TRACE(c.name);
    // own is empty, so there is no subclass part for the kind. The kind must follow from the
    // record name alone.
    const auto s = read_single_entity<entities::Surface>(surface_record(c.name, {}));
    EXPECT_EQ(s.surface_kind, c.kind);
    EXPECT_EQ(s.common.layer, "S");
    EXPECT_EQ(s.u_isolines, 6);
    EXPECT_EQ(s.v_isolines, 7);
    // Format 2 leaves the text as written; a group 3 continues its line.
    EXPECT_EQ(s.acis.sat_text, "abcdef\nghi\n");
    EXPECT_EQ(s.acis.version, 2);
  }
}

// 310 gives ten bytes while 92 declares four, so the first four remain.
TEST(SurfaceEntityReader, ProxyGraphicsAreCutToTheirDeclaredSize) {
  auto s = read_single_entity<entities::Surface>(
      {{0, "PLANESURFACE"}, {100, "AcDbEntity"}, {92, "4"}, {310, "00112233445566778899"}});
  ASSERT_TRUE(s.common.proxy_graphics().has_value());
  EXPECT_EQ(s.common.proxy_graphics()->size(), 4u);
  // Without a 92 the declared size counts as zero: the two bytes are cut away, but the optional is
  // still set. Present and empty differs from absent here.
  s = read_single_entity<entities::Surface>({{0, "PLANESURFACE"}, {100, "AcDbEntity"}, {310, "0011"}});
  ASSERT_TRUE(s.common.proxy_graphics().has_value());
  EXPECT_TRUE(s.common.proxy_graphics()->empty());
}

// The embedded profile is a run of 90 code, 90 bit count and 310 bytes. 16 bits match the two
// bytes AB CD, so the profile is kept.
TEST(SurfaceEntityReader, ExtrudedAndRevolvedParameters) {
  const auto e = read_single_entity<entities::Surface>(surface_record(
      "EXTRUDEDSURFACE", {{100, "AcDbExtrudedSurface"}, {90, "35"}, {90, "16"}, {310, "ABCD"}, {10, "0"}, {20, "0"},
                          {30, "5"}, {40, "1"}, {40, "2"}, {40, "3"}, {40, "4"}, {48, "oops"}, {70, "3"}, {71, "2"},
                          {292, "1"}, {11, "0"}, {31, "1"}}));
  const auto& x = std::get<entities::ExtrudedSurfaceParameters>(e.parameters);
  ASSERT_TRUE(x.profile.has_value());
  EXPECT_EQ(::drevanto::testing::embedded_code(*x.profile), 35);
  EXPECT_EQ(::drevanto::testing::embedded_bits(*x.profile), 16u);
  EXPECT_EQ(::drevanto::testing::embedded_bytes(*x.profile), (std::vector<std::uint8_t>{0xAB, 0xCD}));
  EXPECT_DOUBLE_EQ(x.sweep_vector.z, 5.0);
  // Four values fill the first column.
  EXPECT_DOUBLE_EQ(x.transform[0], 1.0);
  // Value i of the 40 run goes to index 4 * i, so 1, 2, 3, 4 land at 0, 4, 8 and 12. Index 5 keeps
  // the 1 of the identity matrix the transform starts from.
  EXPECT_DOUBLE_EQ(x.transform[4], 2.0);
  EXPECT_DOUBLE_EQ(x.transform[8], 3.0);
  EXPECT_DOUBLE_EQ(x.transform[12], 4.0);
  EXPECT_DOUBLE_EQ(x.transform[5], 1.0);
  // "oops" is not a number, so the scale keeps its default of 1 and does not become 0.
  EXPECT_DOUBLE_EQ(x.sweep_options.scale_factor, 1.0);
  EXPECT_EQ(x.sweep_options.alignment_option, 3);
  EXPECT_EQ(x.sweep_options.second_option, 2);
  EXPECT_TRUE(x.sweep_options.align_start);
  // No 21: the reference vector falls back to +Z.
  EXPECT_EQ(x.sweep_options.twist_reference_vector, Vector3::unit_z());

  const auto r = read_single_entity<entities::Surface>(surface_record(
      "REVOLVEDSURFACE", {{100, "AcDbRevolvedSurface"}, {90, "3"}, {90, "9"}, {10, "1"}, {20, "2"}, {11, "1"},
                          {31, "0"}, {40, "0.5"}, {46, "0.25"}, {291, "1"}}));
  const auto& v = std::get<entities::RevolvedSurfaceParameters>(r.parameters);
  // The two 90 values have no 310 bytes after them. No profile is built, and the numbers are kept
  // as plain values instead.
  EXPECT_FALSE(v.profile.has_value());
  EXPECT_EQ(v.profile_value_1, 3);
  EXPECT_EQ(v.profile_value_2, 9);
  EXPECT_EQ(v.axis_point, (Vector3{1, 2, 0}));
  // 11 = 1 and 31 = 0 without a 21 do not make (1, 0, 0); an axis lacking its Y is dropped whole
  // in favour of +Z. A missing Z is milder: the axis point above just gets 0.
  EXPECT_EQ(v.axis_vector, Vector3::unit_z());
  EXPECT_DOUBLE_EQ(v.revolve_angle, 0.5);
  EXPECT_DOUBLE_EQ(v.twist_angle, 0.25);
  EXPECT_TRUE(v.close_to_axis);
}

// The leading 90 = 7 is not part of the profile. The code and bit count are the two 90 values next
// to the 310, here 1 and 16, while the path starts with a 91 in place of the first 90.
TEST(SurfaceEntityReader, SweptEntitiesAsBitsOrText) {
  auto s = read_single_entity<entities::Surface>(surface_record(
      "SWEPTSURFACE", {{100, "AcDbSweptSurface"}, {90, "7"}, {90, "1"}, {90, "16"}, {310, "0102"}, {91, "19"},
                       {90, "8"}, {310, "03"}, {41, "4"}}));
  // w points into s, so it has to be fetched again after s is assigned the second record.
  auto* w = &std::get<entities::SweptSurfaceParameters>(s.parameters);
  ASSERT_TRUE(w->profile.has_value());
  EXPECT_EQ(::drevanto::testing::embedded_code(*w->profile), 1);
  EXPECT_EQ(::drevanto::testing::embedded_bits(*w->profile), 16u);
  ASSERT_TRUE(w->path.has_value());
  EXPECT_EQ(::drevanto::testing::embedded_code(*w->path), 19);
  EXPECT_EQ(::drevanto::testing::embedded_bytes(*w->path), std::vector<std::uint8_t>{3});
  EXPECT_DOUBLE_EQ(w->path_transform[0], 4.0);

  s = read_single_entity<entities::Surface>(surface_record(
      "SWEPTSURFACE", {{100, "AcDbSweptSurface"}, {90, "1"}, {70, "1"}, {1, "x y"}, {1, "End-of-ACIS-data"}, {91, "0"},
                       {90, "0"}}));
  w = &std::get<entities::SweptSurfaceParameters>(s.parameters);
  ASSERT_TRUE(w->profile.has_value());
  EXPECT_EQ(::drevanto::testing::embedded_code(*w->profile), 1);
  // The second record has text lines under group 1 instead of 310 bytes, and the profile then
  // holds ACIS data.
  ASSERT_TRUE(w->profile->acis() != nullptr);
  EXPECT_FALSE(w->path.has_value());  // no bytes: the slot stays empty
}

// A 91 starts a guide and a 90 starts a cross section, in whatever order they come. The section
// with code 6 claims 64 bits, which is 8 bytes, but has only one, so the section list holds just
// code 7.
TEST(SurfaceEntityReader, LoftedRecordsAndReferences) {
  const auto s = read_single_entity<entities::Surface>(surface_record(
      "LOFTEDSURFACE", {{100, "AcDbLoftedSurface"},
                        {91, "5"}, {90, "8"}, {310, "AA"},       // a guide before any cross section
                        {90, "6"}, {90, "64"}, {310, "BB"},      // too few bytes for its bits: dropped
                        {90, "7"}, {90, "8"}, {310, "CC"},
                        {70, "2"}, {41, "0.5"}, {297, "1"},
                        {1001, "TALVERIN_LOFT_REFERENCES"}, {1070, "1"}, {1071, "2"}, {1071, "1"}, {1071, "1"},
                        {1005, "A"}, {1005, "B"}, {1005, "C"}, {1005, "D"}}));
  const auto& l = std::get<entities::LoftedSurfaceParameters>(s.parameters);
  ASSERT_EQ(l.guides.size(), 1u);
  EXPECT_EQ(::drevanto::testing::embedded_code(l.guides[0]), 5);
  ASSERT_EQ(l.cross_sections.size(), 1u);
  EXPECT_EQ(::drevanto::testing::embedded_code(l.cross_sections[0]), 7);
  EXPECT_EQ(l.plane_normal_option, 2);
  EXPECT_DOUBLE_EQ(l.start_draft_angle, 0.5);
  EXPECT_TRUE(l.virtual_guide);
  // The three 1071 counts 2, 1, 1 split the 1005 handles in order: A and B are cross sections, C
  // is the guide and D the path.
  EXPECT_EQ(l.cross_section_handles, (std::vector<Handle>{0xA, 0xB}));
  EXPECT_EQ(l.guide_handles, std::vector<Handle>{0xC});
  EXPECT_EQ(l.path_handle, std::optional<Handle>(0xD));

  // One handle short: the references are not taken.
  const auto t = read_single_entity<entities::Surface>(surface_record(
      "LOFTEDSURFACE", {{100, "AcDbLoftedSurface"}, {1001, "TALVERIN_LOFT_REFERENCES"}, {1070, "1"}, {1071, "2"},
                        {1071, "1"}, {1071, "1"}, {1005, "A"}, {1005, "B"}, {1005, "C"}}));
  const auto& m = std::get<entities::LoftedSurfaceParameters>(t.parameters);
  EXPECT_TRUE(m.cross_section_handles.empty());
  EXPECT_FALSE(m.path_handle.has_value());
}

// Group 1 is taken as SAT text only inside the modeler geometry part; here it stands before the
// first marker and is ignored. The body also holds a POINT record, which the helper passes over
// but includes in count.
TEST(SurfaceEntityReader, NurbsPointsAndSatOutsideTheModelerPart) {
  std::size_t count = 0;
  const auto s = read_single_entity<entities::Surface>(
      {{0, "NURBSURFACE"}, {1, "not sat"}, {100, "AcDbNurbSurface"}, {170, "3"}, {290, "1"}, {12, "1"}, {22, "2"},
       {32, "3"}, {13, "4"}, {0, "POINT"}, {10, "1"}, {20, "1"}},
      &count);
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(s.acis.sat_text.empty());
  const auto& n = std::get<entities::NurbsSurfaceParameters>(s.parameters);
  EXPECT_EQ(n.cv_hull_display, 3);
  EXPECT_TRUE(n.flag);
  EXPECT_EQ(n.point_12, (Vector3{1, 2, 3}));
  // The 13 has no 23 beside it, so the point is not set and stays at the origin.
  EXPECT_EQ(n.point_13, Vector3{});
}

// Repeated codes fill slots by position. The third 10/20 pair has no slot and must not overwrite
// the second corner. The 330 ahead of the subclass marker does not count as the view's handle; the
// one after it does.
TEST(DrawingViewReaders, ViewBorderGroupsByPart) {
  const auto v = read_single_entity<entities::ViewBorder>(
      {{0, "DRAWINGVIEW"}, {330, "1F"}, {100, "AcDbViewBorder"}, {70, "3"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"},
       {10, "5"}, {20, "6"}, {330, "2A"}, {40, "x"}, {40, "0.5"}, {40, "7"}, {40, "8"}, {40, "9"}, {30, "1"}, {340, "2B"}});
  EXPECT_EQ(v.flags, 3);
  EXPECT_DOUBLE_EQ(v.first_corner.x, 1.0);
  EXPECT_DOUBLE_EQ(v.first_corner.y, 2.0);
  EXPECT_DOUBLE_EQ(v.second_corner.x, 3.0);
  EXPECT_DOUBLE_EQ(v.second_corner.y, 4.0);
  EXPECT_EQ(v.view_rep_handle, 0x2Au);
  EXPECT_EQ(v.viewport_handle, 0x2Bu);
  // The unreadable 40 still uses up the first slot. If it were skipped, 0.5 would move into
  // first_value and the later values would shift with it.
  EXPECT_DOUBLE_EQ(v.first_value, 0.0);  // not a number
  EXPECT_DOUBLE_EQ(v.second_value, 0.5);
  EXPECT_DOUBLE_EQ(v.point.y, 8.0);     // the fifth 40 is ignored
}

// The same code is read by subclass part: 40 = 2 is the symbol's scale, while the later 40 = 3
// belongs to a point and must not replace it. The 20 = 99 comes before any 10, so it has no point
// to go to.
TEST(DrawingViewReaders, SectionLinePointsGrowOnlyWithTheRecord) {
  const auto s = read_single_entity<entities::SectionSymbol>(
      {{0, "SECTIONLINE"}, {100, "AcDbViewSymbol"}, {70, "1"}, {340, "5"}, {40, "2"}, {330, "6"}, {70, "2"},
       {100, "AcDbSectionSymbol"}, {70, "4"}, {20, "99"}, {90, "1"}, {90, "2"}, {90, "2147483647"},
       {10, "1"}, {20, "2"}, {40, "3"}, {1, ""}, {11, "0"}, {21, "7"}, {280, "300"},
       {10, "4"}, {20, "5"}, {1, "B"}, {21, "8"}});
  EXPECT_EQ(s.view_symbol_value_1, 1);
  EXPECT_EQ(s.view_symbol_value_2, 2);
  EXPECT_EQ(s.style_handle, 5u);
  EXPECT_EQ(s.owner_view_handle, 6u);
  EXPECT_DOUBLE_EQ(s.scale, 2.0);
  EXPECT_EQ(s.section_symbol_value, 4);
  // The declared count is the third 90 and is stored as read, though the record holds just two
  // points.
  EXPECT_EQ(s.point_count, 2147483647);
  ASSERT_EQ(s.points.size(), 2u);
  // Guards against reserving space from the declared count, which would ask for over two thousand
  // million points.
  EXPECT_LT(s.points.capacity(), 16u);
  EXPECT_EQ(s.points[0].flag, 44);  // 300 cut to 8 bits
  EXPECT_EQ(s.label, "B");
  EXPECT_DOUBLE_EQ(s.first_position.x, 1.0);
  EXPECT_DOUBLE_EQ(s.last_position.y, 5.0);
  EXPECT_DOUBLE_EQ(s.first_offset_y, 7.0);
  // The second point has a 21 without an 11, and its offset is still taken.
  EXPECT_DOUBLE_EQ(s.last_offset_y, 8.0);

  // With no points to take them from, the label stays empty and the read still succeeds.
  const auto none = read_single_entity<entities::SectionSymbol>({{0, "SECTIONLINE"}, {100, "AcDbSectionSymbol"}});
  EXPECT_TRUE(none.points.empty());
  EXPECT_TRUE(none.label.empty());
}

// Binary ACIS data sits in its own section and is joined to entities by the 320 handle. Records
// without an effect are mixed in: the FF in the schema is not a record, and A3 is a line.
TEST(AcdsDataSection, AsmRecordsReachTheirEntities) {
  const TextPairs pairs = {
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "3DSOLID"}, {5, "A1"}, {100, "AcDbModelerGeometry"}, {290, "0"},
      {0, "PLANESURFACE"}, {5, "A2"}, {0, "LINE"}, {5, "A3"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
      {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ACDSDATA"}, {70, "2"}, {0, "ACDSSCHEMA"}, {90, "1"}, {2, "ASM_Data"}, {310, "FF"},
      // The handle after the data still counts; the second record for A1 wins.
      {0, "ACDSRECORD"}, {90, "1"}, {2, "ASM_Data"}, {310, "0102"}, {320, "A1"},
      {0, "ACDSRECORD"}, {2, "AcDbDs::ID"}, {320, "A1"}, {2, "ASM_Data"}, {94, "3"}, {310, "0A0B0"},
      {0, "ACDSRECORD"}, {320, "A2"}, {2, "ASM_Data"}, {310, "0C"},
      {0, "ACDSRECORD"}, {320, "A3"}, {2, "ASM_Data"}, {310, "0D"},
      {0, "ACDSRECORD"}, {320, "A2"}, {2, "asm_data"}, {310, "0E"},
      {0, "ENDSEC"}, {0, "EOF"}};
  const std::string text = dxf_text(pairs);
  auto r = read_dxf(as_bytes(text));
  // The message is evaluated only when the check fails, so error() is not called on a good result.
  ASSERT_TRUE(r) << r.error().message();
  const auto& doc = r->document;
  // The cast gives null both for a missing entity and for one of another type, so the null check
  // below covers the two.
  const auto* solid = dynamic_cast<const entities::Solid3D*>(doc.get_entity(0xA1));
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->acis.sab_data, (std::vector<std::uint8_t>{0x0A, 0x0B}));  // the odd last digit is lost
  EXPECT_TRUE(solid->acis.is_sab);
  EXPECT_EQ(solid->acis.version, 2);
  const auto* surface = dynamic_cast<const entities::Surface*>(doc.get_entity(0xA2));
  ASSERT_NE(surface, nullptr);
  // The later A2 record is named "asm_data" in lower case and is not matched, otherwise 0E would
  // have replaced 0C.
  EXPECT_EQ(surface->acis.sab_data, std::vector<std::uint8_t>{0x0C});

  // A record cut off by the end of the stream is not applied.
  const TextPairs cut = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "BODY"}, {5, "B1"}, {0, "ENDSEC"},
                         {0, "SECTION"}, {2, "ACDSDATA"}, {0, "ACDSRECORD"}, {320, "B1"}, {2, "ASM_Data"},
                         {310, "01"}};
  const std::string cut_text = dxf_text(cut);
  // Neither ENDSEC nor EOF closes this stream, and with true passed the read must still succeed.
  auto c = read_dxf(as_bytes(cut_text), true);
  ASSERT_TRUE(c) << c.error().message();
  const auto* body = dynamic_cast<const entities::Body*>(c->document.get_entity(0xB1));
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->acis.sab_data.empty());
}

// 62 before the AcDbSection marker is the entity's colour, after it the indicator's. The vertex
// count of 2147483647 adds nothing: two 11/21 pairs make two vertices, and the first, without a
// 31, gets Z = 0.
TEST(ExtendedEntityReaders, SectionObjectAndCamera) {
  const auto s = read_single_entity<entities::ExtendedEntity>(
      {{0, "SECTIONOBJECT"}, {100, "AcDbEntity"}, {62, "2"}, {100, "AcDbSection"}, {90, "1"}, {91, "2"}, {1, "S1"},
       {10, "0"}, {20, "1"}, {40, "3"}, {41, "-3"}, {70, "50"}, {62, "9"}, {92, "2147483647"}, {11, "1"}, {21, "2"},
       {11, "3"}, {21, "4"}, {31, "5"}, {93, "7"}, {12, "6"}, {360, "2F"}});
  ASSERT_EQ(s.extended_kind, entities::ExtendedEntityKind::SectionObject);
  ASSERT_TRUE(s.section_object.has_value());
  const auto& d = *s.section_object;
  EXPECT_EQ(s.common.color, Color::from_index(2));
  EXPECT_EQ(d.indicator_color, Color::from_index(9));
  EXPECT_EQ(d.section_state, 1);
  EXPECT_EQ(d.section_flags, 2);
  EXPECT_EQ(d.name, "S1");
  EXPECT_EQ(d.vertical_direction, (Vector3{0, 1, 0}));
  EXPECT_EQ(d.indicator_transparency, 50);
  ASSERT_EQ(d.section_vertices.size(), 2u);
  EXPECT_EQ(d.section_vertices[0], (Vector3{1, 2, 0}));
  EXPECT_EQ(d.section_vertices[1], (Vector3{3, 4, 5}));
  EXPECT_TRUE(d.back_line_vertices.empty());  // a point without its Y is not kept
  EXPECT_EQ(d.settings_handle, 0x2Fu);

  // The 340 ahead of the AcDbCamera marker is not the view handle; the one inside the part is.
  const auto c = read_single_entity<entities::ExtendedEntity>(
      {{0, "CAMERA"}, {340, "1"}, {100, "AcDbCamera"}, {340, "3A"}});
  ASSERT_TRUE(c.camera.has_value());
  EXPECT_EQ(c.camera->view_handle, 0x3Au);
}

}  // namespace
}  // namespace drevanto::testing
