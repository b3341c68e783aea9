// The cell-style maps and table geometry read from hand-written records: the block markers place
// each pair, and what our writer writes reads back to the same model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dxf_builders.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/writer/entities/entity_test_support.hpp"
#include "io/dxf/writer/section_writer/data_objects.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

namespace data = objects::data;

// One record read as the whole OBJECTS section: its data object.
objects::DataObject read_table_data_text(const std::string& text) {
  // The document starts bare, so the size check below counts nothing but what the text brought in.
  document::CadDocument doc = document::CadDocument::bare();
  auto stream = io::dxf::reader::open_dxf_stream(as_bytes(text));
  EXPECT_TRUE(stream);
  // The ASSERT macros of gtest need a void function, so a helper that returns a value checks with
  // EXPECT and then leaves by hand before the stream is dereferenced.
  if (!stream) return {};
  io::dxf::reader::SectionReader sr(**stream);
  const auto r = io::dxf::reader::read_objects_section(sr, doc);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  // The size is tested first: with no object stored, the short circuit keeps entry_at(0) from
  // being reached. A null from as<> means the one object is of another type.
  if (doc.objects.size() != 1 || doc.objects.entry_at(0).second.as<objects::DataObject>() == nullptr) {
    ADD_FAILURE() << "not a single data object";
    return {};
  }
  // Returned by value, because the document that owns the object ends with this function.
  return *doc.objects.entry_at(0).second.as<objects::DataObject>();
}

objects::DataObject read_table_data_record(const std::string& name, const TextPairs& pairs) {
  // Each record gets handle 2A and owner C ahead of its own pairs. The text starts inside the
  // section, so it needs the closing ENDSEC but no SECTION header.
  TextPairs body = {{0, name}, {5, "2A"}, {330, "C"}};
  body.insert(body.end(), pairs.begin(), pairs.end());
  body.push_back({0, "ENDSEC"});
  return read_table_data_text(dxf_text(body));
}

std::vector<objects::NamedTableCellStyle> cell_styles_of(const TextPairs& pairs) {
  const auto o = read_table_data_record("CELLSTYLEMAP", pairs);
  // Another kind of data gives null here and an empty list to the caller. Tests therefore assert
  // the size or use at(0), which throws, before they index.
  const auto* m = std::get_if<data::CellStyleMap>(&o.data);
  return m != nullptr ? m->entries : std::vector<objects::NamedTableCellStyle>{};
}

// A style as the reference files lay it out, one grid format drawn and one without a format.
const TextPairs kTableDataStyle = {
    {300, "CELLSTYLE"},   {1, "TABLEFORMAT_BEGIN"},   {90, "5"},     {170, "1"},      {91, "7"},
    {92, "32768"},        {62, "257"},                {93, "1"},     {300, "CONTENTFORMAT"},
    {1, "CONTENTFORMAT_BEGIN"}, {90, "3"},            {91, "4"},     {92, "512"},     {93, "6"},
    {300, "%lu2"},        {40, "0.5"},                {140, "2.0"},  {94, "5"},       {62, "0"},
    {340, "11"},          {144, "0.25"},              {309, "CONTENTFORMAT_END"},     {171, "1"},
    {301, "MARGIN"},      {1, "CELLMARGIN_BEGIN"},    {40, "0.1"},   {40, "0.2"},     {40, "0.3"},
    {40, "0.4"},          {40, "0.5"},                {40, "0.6"},   {309, "CELLMARGIN_END"},
    {94, "2"},            {95, "4"},                  {302, "GRIDFORMAT"},            {1, "GRIDFORMAT_BEGIN"},
    {90, "9"},            {91, "2"},                  {62, "3"},     {92, "25"},      {340, "1F"},
    {93, "0"},            {40, "0.045"},              {309, "GRIDFORMAT_END"},        {309, "GRIDFORMAT_END"},
    {309, "TABLEFORMAT_END"}, {1, "CELLSTYLE_BEGIN"}, {90, "3"},     {91, "2"},       {300, "_DATA"},
    {309, "CELLSTYLE_END"}};

TEST(TableDataRecords, CellStyleMapFillsEveryBlockOfAStyle) {
  TextPairs pairs = {{100, "AcDbCellStyleMap"}, {90, "2"}};
  // The same style goes in twice to show that one style leaves nothing behind for the next. A
  // margin position kept from the first, for example, would put all six margins of the second on
  // its last slot.
  pairs.insert(pairs.end(), kTableDataStyle.begin(), kTableDataStyle.end());
  pairs.insert(pairs.end(), kTableDataStyle.begin(), kTableDataStyle.end());
  const auto styles = cell_styles_of(pairs);
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0], styles[1]);
  const objects::NamedTableCellStyle& c = styles[0];
  // The innermost open block decides what a code means. In this one style 90 is 5 in the table
  // format, 3 in the content format, 9 in the grid format and 3 again in the cell style block, and
  // each must reach a field of its own.
  EXPECT_EQ(c.cell_style_type, 5u);
  EXPECT_EQ(c.data_flags, 1);
  EXPECT_EQ(c.property_overrides, 7u);
  EXPECT_EQ(c.merge_flags, 32768u);
  EXPECT_EQ(c.background_color, Color::no_color());
  EXPECT_EQ(c.content_layout, 1u);
  EXPECT_EQ(c.format_overrides, 3u);
  EXPECT_EQ(c.format_flags, 4u);
  EXPECT_EQ(c.value_data_type, 512u);
  EXPECT_EQ(c.value_unit_type, 6u);
  EXPECT_EQ(c.value_format, "%lu2");
  // Code 40 has three homes here: the rotation in the content format, the six margins in the
  // margin block, and the double line spacing in the grid format.
  EXPECT_EQ(c.rotation, 0.5);
  EXPECT_EQ(c.block_scale, 2.0);
  EXPECT_EQ(c.alignment, 5u);
  EXPECT_EQ(c.content_color, Color::by_block());
  // Handles are hexadecimal text, so "11" is 0x11 and not eleven.
  EXPECT_EQ(c.text_style_handle, 0x11u);
  EXPECT_EQ(c.text_height, 0.25);
  EXPECT_EQ(c.margin_overrides, 1);
  EXPECT_EQ(c.margins, (std::array<double, 6>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
  // One begin and two end markers give two borders.
  ASSERT_EQ(c.borders.size(), 2u);
  const objects::CellStyleBorder& b = c.borders[0];
  // The edge comes from the 95 = 4 that stands before the grid block, not from a pair inside it.
  EXPECT_EQ(b.edge_flags, 4u);
  EXPECT_EQ(b.overrides, 9u);
  EXPECT_EQ(b.border_type, 2);
  EXPECT_EQ(b.color, Color::index(3));
  EXPECT_EQ(b.line_weight, LineWeight::value(25));
  EXPECT_EQ(b.linetype_handle, 0x1Fu);
  EXPECT_TRUE(b.visible);  // 93 = 0
  EXPECT_EQ(b.double_line_spacing, 0.045);
  EXPECT_EQ(c.borders[1], objects::CellStyleBorder{});  // the closing marker alone, selector 0
  EXPECT_EQ(c.id, 3u);
  EXPECT_EQ(c.style_kind, 2u);
  EXPECT_EQ(c.name, "_DATA");
}

TEST(TableDataRecords, CellStyleMapMarkersDecideWhereAPairGoes) {
  struct Case {
    const char* what;
    TextPairs pairs;
    // A plain function pointer is enough, since the generic lambdas below capture nothing and
    // convert to it.
    void (*check)(const std::vector<objects::NamedTableCellStyle>&);
  };
  const std::vector<Case> cases = {
      {"CELLSTYLE under an open marker starts no style",
       {{300, "CELLSTYLE"}, {1, "TABLEFORMAT_BEGIN"}, {300, "CELLSTYLE"}},
       [](const auto& s) { EXPECT_EQ(s.size(), 1u); }},
      {"pairs before the first style go nowhere",
       {{1, "CELLSTYLE_BEGIN"}, {90, "4"}, {300, "x"}, {309, "CELLSTYLE_END"}, {300, "CELLSTYLE"}},
       [](const auto& s) {
         // The id 4 and the name "x" came while no style was open, so the style opened afterwards
         // still has its starting values.
         ASSERT_EQ(s.size(), 1u);
         EXPECT_EQ(s[0].id, 0u);
         EXPECT_EQ(s[0].name, "");
         EXPECT_EQ(s[0].background_color, Color::by_layer());
       }},
      {"seven margins: five in order, the seventh on the sixth",
       {{300, "CELLSTYLE"}, {1, "CELLMARGIN_BEGIN"}, {40, "1"}, {40, "2"}, {40, "3"}, {40, "4"}, {40, "5"},
        {40, "6"}, {40, "7"}},
       [](const auto& s) { EXPECT_EQ(s.at(0).margins, (std::array<double, 6>{1, 2, 3, 4, 5, 7})); }},
      {"the selector goes to the next grid format and back to 0 after its end",
       {{300, "CELLSTYLE"}, {1, "TABLEFORMAT_BEGIN"}, {95, "4"}, {1, "GRIDFORMAT_BEGIN"}, {309, "GRIDFORMAT_END"},
        {1, "GRIDFORMAT_BEGIN"}, {309, "GRIDFORMAT_END"}},
       [](const auto& s) {
         // The 95 = 4 is used up by the first grid format: its end marker sets the selector back
         // to 0, which is what the second one takes.
         ASSERT_EQ(s.at(0).borders.size(), 2u);
         EXPECT_EQ(s[0].borders[0].edge_flags, 4u);
         EXPECT_EQ(s[0].borders[1].edge_flags, 0u);
       }},
      {"a grid end without a begin adds a default grid format",
       {{300, "CELLSTYLE"}, {1, "TABLEFORMAT_BEGIN"}, {95, "8"}, {309, "GRIDFORMAT_END"}},
       [](const auto& s) { EXPECT_EQ(s.at(0).borders, std::vector<objects::CellStyleBorder>(1)); }},
      {"a real 62 is by layer; 420 = 255 is blue",
       {{300, "CELLSTYLE"}, {1, "TABLEFORMAT_BEGIN"}, {62, "1.5"}, {1, "CONTENTFORMAT_BEGIN"}, {420, "255"}},
       [](const auto& s) {
         // "1.5" is no whole colour number and falls back to by layer. 420 packs red, green and
         // blue into one number, so 255 is 0x0000FF: no red, no green, full blue.
         EXPECT_EQ(s.at(0).background_color, Color::by_layer());
         EXPECT_EQ(s[0].content_color, Color::true_color(0, 0, 255));
       }},
      {"93 = 1 is an invisible edge, 93 = 0 a drawn one",
       {{300, "CELLSTYLE"}, {1, "GRIDFORMAT_BEGIN"}, {93, "1"}, {309, "GRIDFORMAT_END"}, {1, "GRIDFORMAT_BEGIN"},
        {93, "0"}},
       [](const auto& s) {
         // The second grid format is still open when the record ends, and it counts all the same.
         ASSERT_EQ(s.at(0).borders.size(), 2u);
         EXPECT_FALSE(s[0].borders[0].visible);
         EXPECT_TRUE(s[0].borders[1].visible);
       }},
      {"after CONTENTFORMAT_END a 62 is the format colour",
       {{300, "CELLSTYLE"}, {1, "CONTENTFORMAT_BEGIN"}, {309, "CONTENTFORMAT_END"}, {62, "5"}},
       [](const auto& s) {
         // The content block is closed again before the 62 arrives, so the 5 goes to the
         // background and the content colour keeps its by-block start.
         EXPECT_EQ(s.at(0).background_color, Color::index(5));
         EXPECT_EQ(s[0].content_color, Color::by_block());
       }},
      {"block openers and a 94 under the table format change nothing",
       {{300, "CELLSTYLE"}, {1, "TABLEFORMAT_BEGIN"}, {300, "CONTENTFORMAT"}, {301, "MARGIN"}, {302, "GRIDFORMAT"},
        {94, "6"}},
       [](const auto& s) {
         // The whole style is compared, so a 94 = 6 that strayed into the alignment, its place
         // inside a content format, would show.
         objects::NamedTableCellStyle want;
         want.background_color = Color::by_layer();
         EXPECT_EQ(s.at(0), want);
       }},
      {"line weights by their numbers; a marker in another case is none of ours",
       {{300, "CELLSTYLE"}, {1, "GRIDFORMAT_BEGIN"}, {92, "-1"}, {309, "GRIDFORMAT_END"}, {1, "GRIDFORMAT_BEGIN"},
        {92, "-3"}, {1, "gridformat_begin"}, {92, "25"}},
       [](const auto& s) {
         // The -1 and -3 are named weights, not widths. The 25 after the lower-case marker neither
         // adds a border nor replaces what -3 gave the second one.
         ASSERT_EQ(s.at(0).borders.size(), 2u);
         EXPECT_EQ(s[0].borders[0].line_weight, LineWeight::by_layer());
         EXPECT_EQ(s[0].borders[1].line_weight, LineWeight::default_weight());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed ASSERT inside a check leaves that lambda alone, so the remaining cases still run.
    c.check(cell_styles_of(c.pairs));
  }
}

TEST(TableDataRecords, TableGeometryCellsAndContents) {
  // The counts 92 and 94 are far larger than the data, and the 10 and 40 before the first 93
  // belong to no cell.
  const auto o = read_table_data_record(
      "TABLEGEOMETRY", {{100, "AcDbTableGeometry"}, {90, "2"}, {91, "3"}, {92, "99999999"}, {10, "5"}, {40, "9"},
                        {93, "1"}, {40, "2.5"}, {41, "1.5"}, {330, "61"}, {94, "99999999"}, {20, "7"}, {10, "1"},
                        {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}, {43, "7"}, {44, "8"}, {45, "9"},
                        {46, "10"}, {95, "11"}, {93, "2"}, {10, "12"}});
  const auto& g = std::get<data::TableGeometry>(o.data);
  // The 330 ahead of the subclass marker is the owner; the 330 = 61 inside a cell is that cell's
  // handle and must not replace it.
  EXPECT_EQ(o.owner, 0xCu);
  EXPECT_EQ(g.first_count, 2u);
  EXPECT_EQ(g.second_count, 3u);
  // Two 93 pairs make two cells, whatever the 92 announced.
  ASSERT_EQ(g.cells.size(), 2u);
  EXPECT_EQ(g.cells[0].flags, 1u);
  EXPECT_EQ(g.cells[0].width, 2.5);
  EXPECT_EQ(g.cells[0].height, 1.5);
  EXPECT_EQ(g.cells[0].handle, 0x61u);
  ASSERT_EQ(g.cells[0].contents.size(), 1u);  // the 20 before any 10 is passed over
  // A 10 opens a content; 20 and 30 complete its first point, 11 to 31 its second, 43 to 46 its
  // four extents, and 95 its flags.
  EXPECT_EQ(g.cells[0].contents[0], (objects::CellContentGeometry{{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}, 11}));
  ASSERT_EQ(g.cells[1].contents.size(), 1u);
  // The 10 = 12 follows the second 93, so it opens a content in the second cell; y and z, never
  // given, stay 0.
  EXPECT_EQ(g.cells[1].contents[0].first_point, (Vector3{12, 0, 0}));
}

// What the writer writes of a model the drawing reader would build reads back to that model.
TEST(TableDataRecords, WrittenRecordsReadBackToTheirModel) {
  objects::NamedTableCellStyle full;
  full.cell_style_type = 1;
  full.data_flags = 1;
  full.property_overrides = 0x40;
  full.merge_flags = 0x8000;
  full.background_color = Color::from_true_color_value(0x102030);
  full.content_layout = 1;
  full.format_overrides = 2;
  full.format_flags = 3;
  full.value_unit_type = 4;
  full.value_format = "%au0";
  full.rotation = 0.25;
  full.block_scale = 3.0;
  full.alignment = 2;
  full.content_color = Color::index(7);
  full.text_style_handle = 0x11;
  full.text_height = 0.3;
  full.margin_overrides = 1;
  full.margins = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06};
  // Borders 0 and 3 are filled and the other four keep their defaults, so empty grid formats
  // between full ones must hold their places.
  full.borders.resize(6);
  full.borders[0] = {1, 0x7, 2, Color::index(1), LineWeight::value(50), 0x1F, true, 0.1};
  // An invisible edge is in the set because code 93 runs opposite to the field: 1 means not drawn.
  full.borders[3] = {8, 0, 1, Color::by_layer(), LineWeight::by_block(), 0, false, 0.0};
  full.id = 1;
  full.style_kind = 1;
  full.name = "_TITLE";
  // This style has no format, so its background must be the by-layer value that the reader gives
  // when no 62 arrives.
  objects::NamedTableCellStyle bare;
  bare.background_color = Color::by_layer();  // not written without a format
  bare.id = 3;
  bare.style_kind = 2;
  bare.name = "_DATA";
  // The second cell is all zeros without contents, and must still come back as a cell.
  data::TableGeometry tg{2, 1, {{4, 1.5, 2.5, 0x61, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}, 11}}}, {0, 0, 0, 0, {}}}};

  for (const objects::DataObjectData& body : {objects::DataObjectData{data::CellStyleMap{{full, bare}}},
                                              objects::DataObjectData{tg}}) {
    objects::DataObject o;
    o.handle = 0x2A;
    o.owner = 0x0C;
    o.data = body;
    io::dxf::writer::testing::WriterHarness h;
    ASSERT_TRUE(io::dxf::writer::write_data_object(h.s, o));
    // The harness holds the record alone, so the section end that the reader stops at is added
    // here.
    const auto back = read_table_data_text(h.out + "  0\nENDSEC\n");
    // Both sides are variants, so equality covers the kind of data as well as its content.
    EXPECT_EQ(back.data, o.data);
    EXPECT_EQ(back.owner, o.owner);
  }
}

}  // namespace
}  // namespace drevanto::testing
