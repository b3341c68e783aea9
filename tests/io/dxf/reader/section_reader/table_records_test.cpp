// The table data and field records of the OBJECTS section over small hand-written texts: the
// nested blocks, TABLECONTENT, TABLESTYLE, FIELD and FIELDLIST, and the writers they must meet.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "../dxf_builders.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/reader/section_reader/table_records.hpp"
#include "io/dxf/writer/section_writer/table_content_objects.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::DxfCodePair;
using io::dxf::reader::SectionReader;

struct TableObjectsRead {
  document::CadDocument doc = document::CadDocument::bare();
  // Stays false with an empty error text when the stream itself cannot be opened.
  bool ok = false;
  std::string error;
  std::optional<DxfCodePair> after;
};

// The section body read by the OBJECTS reader, the document at release `version`.
TableObjectsRead read_table_objects(const TextPairs& body, DxfVersion version = DxfVersion::AC1018) {
  TableObjectsRead out;
  // The release is set before reading, because the layout of a field's value depends on it.
  out.doc.version = version;
  const std::string text = dxf_text(body);
  auto stream = io::dxf::reader::open_dxf_stream(as_bytes(text));
  if (!stream) return out;
  SectionReader sr(**stream);
  const auto r = io::dxf::reader::read_objects_section(sr, out.doc);
  out.ok = r.has_value();
  if (!r) out.error = r.error().message();
  // Two things are tested: that the read did not fail, and that there was a pair left to read.
  if (auto next = (*stream)->read_pair(); next && *next) out.after = std::move(**next);
  return out;
}

// One block reader over a text, with the pair it left behind.
template <typename F>
auto read_block(const TextPairs& pairs, F&& reader, std::optional<DxfCodePair>* after = nullptr) {
  const std::string text = dxf_text(pairs);
  auto stream = io::dxf::reader::open_dxf_stream(as_bytes(text));
  EXPECT_TRUE(stream.has_value());
  // The text and the stream are local, so what the callable returns must own its data.
  auto result = reader(**stream);
  // Reading the next pair consumes it, so this is done only for a caller that asks. It shows where
  // the block reader stopped.
  if (after != nullptr)
    if (auto next = (*stream)->read_pair(); next && *next) *after = std::move(**next);
  return result;
}

TEST(DxfTableBlocks, CellValuesFollowTheirPairRules) {
  struct Case {
    const char* name;
    TextPairs pairs;
    std::uint32_t raw_type, type;
    double number;
    std::string text, value_text;
    std::vector<std::uint8_t> bytes;
  };
  // The raw type keeps the 90 as it came, while the type is kept for a single bit up to 512: 3 is
  // 1 + 2 and gives 0, and so does 1024. Of the hex text "0A1B2" the odd last digit falls away,
  // and in "ZZ0A" the unreadable pair is passed over, which leaves 0A 1B 0A. Unit 12 drops a value
  // text that comes after it, not one already taken.
  const Case cases[] = {
      {"text pieces join", {{90, "4"}, {1, "abc"}, {2, "def"}, {304, "ACVALUE_END"}}, 4, 4, 0, "abcdef", "", {}},
      {"not a single bit", {{90, "3"}, {91, "7"}, {304, "x"}}, 3, 0, 7, "", "", {}},
      {"above 512", {{90, "1024"}, {304, "x"}}, 1024, 0, 0, "", "", {}},
      {"140 after 91 wins", {{90, "2"}, {91, "7"}, {140, "2.5"}, {304, "x"}}, 2, 2, 2.5, "", "", {}},
      {"unit 12 hides value text", {{94, "12"}, {302, "v"}, {304, "x"}}, 0, 0, 0, "", "", {}},
      {"value text before unit 12 stays", {{302, "v"}, {94, "12"}, {304, "x"}}, 0, 0, 0, "", "v", {}},
      {"hex pairs", {{90, "8"}, {310, "0A1B2"}, {311, "ZZ0A"}, {304, "x"}}, 8, 8, 0, "", "", {0x0A, 0x1B, 0x0A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = read_block(c.pairs, [](auto& s) { return io::dxf::reader::read_cell_value(s); });
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->raw_data_type, c.raw_type);
    EXPECT_EQ(v->value_type, c.type);
    // The number is kept even where the type came out as 0, as with the 7 of the second case.
    EXPECT_DOUBLE_EQ(v->number, c.number);
    EXPECT_EQ(v->text, c.text);
    EXPECT_EQ(v->value_string, c.value_text);
    EXPECT_EQ(v->rare().data, c.bytes);
  }
}

TEST(DxfTableBlocks, TableFormatsNeedTheirPresentFlagAndPlaceTheirBorders) {
  {
    // 170 = 1 then 170 = 0: no format, whatever else it held.
    auto f = read_block({{90, "4"}, {170, "1"}, {170, "0"}, {301, "MARGIN"}, {40, "1"}, {309, "CELLMARGIN_END"},
                         {309, "TABLEFORMAT_END"}},
                        [](auto& s) { return io::dxf::reader::read_table_format(s); });
    // There are two layers: the outer one says the read succeeded, the inner one whether a format
    // is present. An absent format is a normal result, not an error.
    ASSERT_TRUE(f.has_value());
    EXPECT_FALSE(f->has_value());
  }
  // The grid selector 95 stays in force until another 95 replaces it, unlike in a CELLSTYLEMAP,
  // where the end of a grid format clears it. So both of the first two blocks describe edge 4, and
  // the 25 of the second replaces the -2 of the first.
  auto f = read_block({{90, "3"}, {170, "1"}, {62, "-300"}, {301, "MARGIN"}, {1, "CELLMARGIN_BEGIN"}, {40, "1"},
                       {40, "2"}, {40, "3"}, {40, "4"}, {309, "CELLMARGIN_END"},
                       {95, "4"}, {302, "GRIDFORMAT"}, {92, "-2"}, {91, "65538"}, {93, "1"}, {309, "GRIDFORMAT_END"},
                       {302, "GRIDFORMAT"}, {92, "25"}, {309, "GRIDFORMAT_END"},
                       {95, "16"}, {302, "GRIDFORMAT"}, {62, "3"}, {309, "GRIDFORMAT_END"},
                       {309, "TABLEFORMAT_END"}},
                      [](auto& s) { return io::dxf::reader::read_table_format(s); });
  ASSERT_TRUE(f.has_value());
  ASSERT_TRUE(f->has_value());
  const objects::TableFormat& t = **f;
  EXPECT_EQ(t.style_type, 3);
  // The colour number -300 is out of range and ends up at the limit, 255, rather than being
  // dropped.
  EXPECT_EQ(t.background_color, Color::index(255));
  // Written top, left, bottom, right: stored left, top, right, bottom.
  EXPECT_DOUBLE_EQ(t.margins[0], 2.0);
  // The file gives 1, 2, 3, 4 and the slots hold 2, 1, 4, 3: each neighbouring pair changes
  // places.
  EXPECT_DOUBLE_EQ(t.margins[1], 1.0);
  EXPECT_DOUBLE_EQ(t.margins[2], 4.0);
  EXPECT_DOUBLE_EQ(t.margins[3], 3.0);
  // Four margins were given, so the fifth slot keeps its 0.
  EXPECT_DOUBLE_EQ(t.margins[4], 0.0);
  // Two grid formats after one 95 = 4: the second stays in slot 4.
  EXPECT_EQ(t.borders[2].line_weight, LineWeight::value(25));
  // Edge 4 is bit 2 and so has the slot borders[2]. Edge 16 has no slot of its own: it is kept in
  // extra_borders next to its selector, though its bit is set here like the other.
  EXPECT_EQ(t.border_edges, 4u | 16u);
  ASSERT_EQ(t.extra_borders.size(), 1u);
  EXPECT_EQ(t.extra_borders[0].first, 16u);
  EXPECT_EQ(t.extra_borders[0].second.color, Color::index(3));
}

TEST(DxfTableBlocks, AnOpenBlockEndsAtTheNextRecord) {
  // A code-0 pair inside a grid format ends the whole table format and stays for the record loop.
  std::optional<DxfCodePair> after;
  auto f = read_block({{170, "1"}, {95, "1"}, {302, "GRIDFORMAT"}, {92, "-1"}, {0, "FIELD"}, {5, "1"}},
                      [](auto& s) { return io::dxf::reader::read_table_format(s); }, &after);
  ASSERT_TRUE(f.has_value());
  ASSERT_TRUE(f->has_value());
  // The grid format had no end marker, yet its edge 1 is recorded.
  EXPECT_EQ((*f)->border_edges, 1u);
  ASSERT_TRUE(after.has_value());
  // The 0 pair must still be in the stream. Had the block reader consumed it, the record loop
  // would miss the start of the FIELD.
  EXPECT_TRUE(after->is(0, "FIELD"));
}

TextPairs table_content_record(const TextPairs& linked, const TextPairs& formatted) {
  // The reactor group puts a 330 before the real owner, so a reader that took the first 330 would
  // report 30 instead of 1F.
  TextPairs out = {{0, "TABLECONTENT"}, {5, "2A"}, {102, "{ACAD_REACTORS"}, {330, "30"}, {102, "}"}, {330, "1F"},
                   {100, "AcDbLinkedData"}, {1, "T"}, {300, "desc"}, {100, "AcDbLinkedTableData"}};
  // The codes 90 to 92 occur in both parts with different meanings: grid counts in the linked
  // part, merged ranges in the formatted one. The subclass marker between them tells the reader
  // which is meant.
  out.insert(out.end(), linked.begin(), linked.end());
  out.push_back({100, "AcDbFormattedTableData"});
  out.insert(out.end(), formatted.begin(), formatted.end());
  out.insert(out.end(), {{100, "AcDbTableContent"}, {340, "40"}, {0, "ENDSEC"}});
  return out;
}

TextPairs two_by_two_grid() {
  // The column count comes first and the row count, 91, after the last column; the reader relies
  // on that order.
  TextPairs out = {{90, "2"}};
  // Code 300 serves twice: "COLUMN" announces a column, and the 300 inside the linked block is its
  // name. The width and the style come in a second block for the same column.
  for (int c = 0; c < 2; ++c)
    out.insert(out.end(), {{300, "COLUMN"}, {1, "LINKEDTABLEDATACOLUMN_BEGIN"}, {300, "c" + std::to_string(c)},
                           {309, "LINKEDTABLEDATACOLUMN_END"}, {1, "TABLECOLUMN_BEGIN"}, {90, "3"}, {40, "4.5"},
                           {309, "TABLECOLUMN_END"}});
  out.push_back({91, "2"});
  for (int r = 0; r < 2; ++r) {
    // The 90 is the number of cells in this row, and it precedes them.
    out.insert(out.end(), {{301, "ROW"}, {1, "LINKEDTABLEDATAROW_BEGIN"}, {90, "2"}});
    // Every cell holds one text that names its own place, such as r1c0, so swapped rows and
    // columns would be noticed. The 170 = 0 says that the content has no format.
    for (int c = 0; c < 2; ++c)
      out.insert(out.end(), {{300, "CELL"}, {1, "LINKEDTABLEDATACELL_BEGIN"}, {95, "1"}, {302, "CONTENT"},
                             {1, "CELLCONTENT_BEGIN"}, {90, "1"}, {300, "VALUE"}, {90, "4"}, {1, "r" + std::to_string(r) + "c" + std::to_string(c)},
                             {304, "ACVALUE_END"}, {309, "CELLCONTENT_END"}, {1, "FORMATTEDCELLCONTENT_BEGIN"},
                             {170, "0"}, {309, "FORMATTEDCELLCONTENT_END"}, {309, "LINKEDTABLEDATACELL_END"},
                             {1, "TABLECELL_BEGIN"}, {309, "TABLECELL_END"}});
    out.insert(out.end(), {{309, "LINKEDTABLEDATAROW_END"}, {1, "TABLEROW_BEGIN"}, {40, "0.75"}, {309, "TABLEROW_END"}});
  }
  // 92 announces two handles, the first of them zero.
  out.insert(out.end(), {{92, "2"}, {360, "0"}, {360, "51"}});
  return out;
}

TEST(DxfTableContent, ReadsGridCellsRangesAndStyle) {
  // The corners come as 91 row, 92 column, 93 last row, 94 last column. The first range is 0,0 to
  // 1,1. The next, 1,1 to 1,1, covers a single cell and merges nothing. The last reaches row 9 of
  // a grid with two rows and is cut to row 1, which gives 0,0 to 1,0.
  const auto r = read_table_objects(table_content_record(
      two_by_two_grid(), {{90, "3"}, {91, "0"}, {92, "0"}, {93, "1"}, {94, "1"}, {94, "5"},
                          {91, "1"}, {92, "1"}, {93, "1"}, {94, "1"}, {91, "0"}, {92, "0"}, {93, "9"}, {94, "0"}}));
  ASSERT_TRUE(r.ok) << r.error;
  const auto* t = r.doc.get_object_as<objects::TableContent>(0x2A);
  ASSERT_NE(t, nullptr);
  // The 1F outside the reactor group is the owner; the 30 inside it goes to the reactors.
  EXPECT_EQ(t->owner, 0x1Fu);
  EXPECT_EQ(t->reactors, std::vector<Handle>{0x30});
  EXPECT_EQ(t->data.name, "T");
  EXPECT_EQ(t->data.description, "desc");
  EXPECT_EQ(t->data.table_style, 0x40u);
  ASSERT_EQ(t->data.columns.size(), 2u);
  EXPECT_EQ(t->data.columns[1].name, "c1");
  EXPECT_DOUBLE_EQ(t->data.columns[1].width, 4.5);
  // The 90 inside the second column block is a style id, not another column count.
  EXPECT_EQ(t->data.columns[1].style_id, 3u);
  ASSERT_EQ(t->data.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(t->data.rows[0].height, 0.75);
  ASSERT_EQ(t->data.rows[1].cells.size(), 2u);
  ASSERT_EQ(t->data.rows[1].cells[0].contents.size(), 1u);
  EXPECT_EQ(t->data.rows[1].cells[0].contents[0].rare().value.text, "r1c0");
  // Zero handles take a place in the count and are dropped.
  EXPECT_EQ(t->data.owned_handles, std::vector<Handle>{0x51});
  // The second 94 closes nothing; the one-cell range goes; the range past the grid is cut.
  const std::vector<entities::CellRange> ranges = {{0, 0, 1, 1}, {0, 0, 1, 0}};
  EXPECT_EQ(t->data.merged_ranges, ranges);
}

TEST(DxfTableContent, RowCountBeforeTheColumnsAndOpenRecordsCostNothingElse) {
  // 91 before the announced columns: the row count stays unset and with it the handle count.
  const auto r = read_table_objects({{0, "TABLECONTENT"}, {5, "2B"}, {100, "AcDbLinkedTableData"}, {90, "1"},
                                     {91, "5"}, {92, "1"}, {360, "77"}, {0, "TABLECONTENT"}, {5, "2C"},
                                     {0, "ENDSEC"}});
  ASSERT_TRUE(r.ok) << r.error;
  const auto* t = r.doc.get_object_as<objects::TableContent>(0x2B);
  ASSERT_NE(t, nullptr);
  // One column was announced and none had been read when the 91 came, so the later 92 = 1 is not
  // taken as a handle count and the 360 = 77 finds no place.
  EXPECT_TRUE(t->data.owned_handles.empty());
  // The first record stops in the middle of its grid without closing markers, and the record after
  // it is still found and stored.
  EXPECT_NE(r.doc.get_object_as<objects::TableContent>(0x2C), nullptr);
}

TEST(DxfTableContent, CellGeometryAndContentsReadAsWritten) {
  // The column and the row leave out some of their begin markers, and the end markers alone must
  // close them. Within the cell, the 340 = 9 is the data link, whereas a 340 inside CELLCONTENT is
  // a block.
  TextPairs linked = {{90, "1"}, {300, "COLUMN"}, {309, "TABLECOLUMN_END"}, {91, "1"}, {301, "ROW"},
                      {1, "LINKEDTABLEDATAROW_BEGIN"}, {300, "CELL"}, {1, "LINKEDTABLEDATACELL_BEGIN"},
                      {92, "1"}, {340, "9"}, {93, "2"}, {302, "CONTENT"}, {1, "CELLCONTENT_BEGIN"},
                      {340, "A1"}, {90, "4"}, {340, "A2"}, {330, "B1"}, {301, "val"}, {92, "7"}, {330, "B2"},
                      {309, "CELLCONTENT_END"}, {1, "FORMATTEDCELLCONTENT_BEGIN"}, {170, "1"},
                      {300, "CONTENTFORMAT"}, {144, "0.2"}, {7, "Mono"}, {309, "CONTENTFORMAT_END"},
                      {309, "FORMATTEDCELLCONTENT_END"}, {309, "LINKEDTABLEDATACELL_END"},
                      {1, "TABLECELL_BEGIN"}, {90, "6"}, {91, "1"}, {91, "7"}, {20, "9"}, {92, "4294967295"},
                      {10, "1"}, {20, "2"}, {46, "3"}, {95, "8"}, {10, "4"}, {309, "TABLECELL_END"},
                      {309, "LINKEDTABLEDATAROW_END"}, {309, "TABLEROW_END"}};
  // The cell announces 4294967295 geometries. A loop or an allocation that followed that number
  // would run far past the second allowed here.
  const auto started = std::chrono::steady_clock::now();
  const auto r = read_table_objects(table_content_record(linked, {}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  ASSERT_TRUE(r.ok) << r.error;
  const auto* t = r.doc.get_object_as<objects::TableContent>(0x2A);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->data.rows.size(), 1u);
  ASSERT_EQ(t->data.rows[0].cells.size(), 1u);
  const auto& cell = t->data.rows[0].cells[0];
  EXPECT_TRUE(cell.rare().has_linked_data);
  EXPECT_EQ(cell.rare().data_link, Handle{9});
  EXPECT_EQ(cell.rare().linked_row_count, 2u);
  EXPECT_EQ(cell.style_id, 6u);
  EXPECT_EQ(cell.rare().geometry_flags, 7u);  // the first 91 only arms the field
  // Each 10 opens a geometry, so there are two of them; the 20 = 9 that came before the first 10
  // has nothing to go to.
  ASSERT_EQ(cell.rare().geometries.size(), 2u);
  // The y is the 2 that follows the 10, not the stray 9.
  EXPECT_DOUBLE_EQ(cell.rare().geometries[0].first_point.y, 2.0);
  EXPECT_DOUBLE_EQ(cell.rare().geometries[0].extents[3], 3.0);
  EXPECT_EQ(cell.rare().geometries[0].flags, 8u);
  // The count the file gives is no allocation: it is bounded by the text left.
  EXPECT_LT(cell.rare().geometry_count, 100u);
  ASSERT_TRUE(cell.rare().geometry.has_value());
  ASSERT_EQ(cell.contents.size(), 1u);
  const auto& content = cell.contents[0].rare();
  EXPECT_EQ(cell.contents[0].kind, 4);
  EXPECT_EQ(content.block, Handle{0xA2});  // a 340 before the type is dropped
  // Each 330 inside the content starts an attribute; the 301 and 92 after it belong to that one.
  ASSERT_EQ(content.attributes.size(), 2u);
  EXPECT_EQ(content.attributes[0].text, "val");
  EXPECT_EQ(content.attributes[0].number, 7u);
  // The second attribute has no 92 of its own and gets 1, not the 7 of the attribute before it.
  EXPECT_EQ(content.attributes[1].number, 1u);
  EXPECT_DOUBLE_EQ(content.text_height, 0.2);
  // The text style is kept by name, as code 7 gives it.
  EXPECT_EQ(content.text_style_name, "Mono");
}

TEST(DxfTableContent, WrittenRecordReadsBackToTheSameBytes) {
  objects::TableContent c;
  c.handle = 0x2A;
  c.owner = 0x1F;
  c.data.name = "Table";
  c.data.table_style = 0x40;
  c.data.columns.resize(2);
  c.data.columns[0].width = 3.0;
  c.data.columns[0].format = objects::TableFormat{};
  c.data.columns[0].format->style_type = 3;
  c.data.columns[0].format->margin_override_flags = 1;
  // Six different values, because the file order of the margins is not the stored one: if the
  // reader and the writer disagreed on the exchange, the second output would differ.
  c.data.columns[0].format->margins = {1, 2, 3, 4, 5, 6};
  c.data.columns[0].format->border_edges = 4;
  // Edge 4 goes through a fixed slot and edge 16 through the extra list, so both ways of keeping a
  // border are written and read.
  c.data.columns[0].format->extra_borders.emplace_back(16, objects::TableBorder{});
  c.data.rows.resize(1);
  c.data.rows[0].cells.resize(2);
  // This reference stays valid because the cell vector is not resized again. The first cell keeps
  // its defaults, so an empty cell takes part in the round trip as well.
  auto& cell = c.data.rows[0].cells[1];
  cell.tooltip = "tip";
  cell.rare_mut().custom_data_items.push_back({"key", {}});
  cell.rare_mut().custom_data_items[0].value.raw_data_type = 2;
  cell.rare_mut().custom_data_items[0].value.number = 1.5;
  cell.contents.resize(2);
  // The first content carries a value and a text height, the second nothing beyond its kind.
  cell.contents[0].kind = 1;
  cell.contents[0].rare_mut().value.raw_data_type = 4;
  cell.contents[0].rare_mut().value.text = "hello";
  cell.contents[0].rare_mut().text_height = 0.2;
  cell.contents[1].kind = 2;
  cell.rare_mut().geometries.resize(1);
  cell.rare_mut().geometries[0].first_point = {1, 2, 3};
  cell.rare_mut().width = 2.0;
  // The range covers both cells of the single row. One that held a single cell or left the grid
  // would be dropped or cut on reading, and the bytes would not match.
  c.data.merged_ranges = {{0, 0, 0, 1}};
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    std::string first;
    {
      // Both writers live in a block of their own, so they are gone before their output is used.
      io::dxf::writer::DxfTextWriter w(first);
      io::dxf::writer::DxfSectionWriter s(w, v);
      ASSERT_TRUE(io::dxf::writer::write_table_content(s, c));
    }
    // Back through the reader and out again.
    std::string body = first;
    // The record writer does not end the section, and the section reader needs that end.
    body += "  0\r\nENDSEC\r\n";
    document::CadDocument doc = document::CadDocument::bare();
    // The reader must assume the release the text was written for.
    doc.version = v;
    auto stream = io::dxf::reader::open_dxf_stream(as_bytes(body));
    ASSERT_TRUE(stream.has_value());
    SectionReader sr(**stream);
    ASSERT_TRUE(io::dxf::reader::read_objects_section(sr, doc));
    const auto* back = doc.get_object_as<objects::TableContent>(0x2A);
    ASSERT_NE(back, nullptr);
    std::string second;
    {
      io::dxf::writer::DxfTextWriter w(second);
      io::dxf::writer::DxfSectionWriter s(w, v);
      ASSERT_TRUE(io::dxf::writer::write_table_content(s, *back));
    }
    // Two written texts are compared, with one read between them, so the order of the pairs and
    // the form of the numbers count too.
    EXPECT_EQ(first, second);
  }
}

TEST(DxfFields, FieldPairsAreWalkedInTheirOrder) {
  struct Case {
    const char* name;
    TextPairs pairs;
    DxfVersion version;
    std::string evaluator, code, error_message;
    std::size_t children, objects;
    std::int32_t state;
    std::string value_text;
  };
  // In the second case 2, 3 and 3 join to "abcdef", the 90 = 2 admits the children 5 and 6 but not
  // 7, and the 97 = 1 admits one object. The 94 = 3 is the state, and the value follows its
  // ACFD_FIELD_VALUE key. The last case is the 2007 layout, where the value comes straight after
  // the 93 without a key.
  const Case cases[] = {
      {"no evaluator: nothing", {{2, "x"}, {90, "1"}, {360, "5"}}, DxfVersion::AC1018, "", "", "", 0, 0, 0, ""},
      {"code pieces and capped children",
       {{1, "Ev"}, {2, "ab"}, {3, "cd"}, {3, "ef"}, {90, "2"}, {360, "5"}, {360, "6"}, {360, "7"}, {97, "1"},
        {331, "8"}, {91, "1"}, {92, "2"}, {94, "3"}, {95, "4"}, {96, "5"}, {300, "err"}, {93, "0"}, {7, "ACFD_FIELD_VALUE"},
        {90, "4"}, {1, "cached"}},
       DxfVersion::AC1018, "Ev", "abcdef", "err", 2, 1, 3, "cached"},
      {"no 92: the rest stays empty",
       {{1, "Ev"}, {91, "1"}, {94, "3"}, {300, "err"}}, DxfVersion::AC1018, "Ev", "", "", 0, 0, 0, ""},
      {"release 2007 value after 93",
       {{1, "Ev"}, {90, "0"}, {97, "0"}, {91, "0"}, {92, "0"}, {94, "9"}, {95, "0"}, {96, "0"}, {300, ""},
        {93, "0"}, {90, "4"}, {1, "v7"}, {94, "0"}},
       DxfVersion::AC1021, "Ev", "", "", 0, 0, 9, "v7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextPairs body = {{0, "FIELD"}, {5, "3A"}, {102, "{ACAD_REACTORS"}, {330, "99"}, {102, "}"}, {330, "3B"},
                      {100, "AcDbField"}};
    body.insert(body.end(), c.pairs.begin(), c.pairs.end());
    // Extended data follows the field's own pairs in every case, also where the walk stops early,
    // and it must still be found.
    body.insert(body.end(), {{1001, "ACAD"}, {1000, "x"}, {0, "ENDSEC"}});
    const auto r = read_table_objects(body, c.version);
    ASSERT_TRUE(r.ok) << r.error;
    const auto* f = r.doc.get_object_as<objects::Field>(0x3A);
    ASSERT_NE(f, nullptr);
    // The reactor group's 330 is neither the owner nor a field handle.
    EXPECT_EQ(f->owner, 0x3Bu);
    EXPECT_EQ(f->evaluator_id, c.evaluator);
    EXPECT_EQ(f->field_code, c.code);
    EXPECT_EQ(f->evaluation_error_message, c.error_message);
    EXPECT_EQ(f->child_fields.size(), c.children);
    EXPECT_EQ(f->object_handles.size(), c.objects);
    EXPECT_EQ(f->field_state_flags, c.state);
    EXPECT_EQ(f->value.text, c.value_text);
    ASSERT_EQ(f->xdata.records.size(), 1u);
    EXPECT_EQ(r.doc.extended_data.find(0x3A), nullptr);  // read once, by the field
    // Reading a field also leaves a definition under the same handle in the document; its second
    // handle is the owner, 3B.
    const auto* def = r.doc.field_defs.find(0x3A);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->evaluator_id, c.evaluator);
    EXPECT_EQ(def->second_handle, 0x3Bu);
  }
}

TEST(DxfFields, ListedValuesAndCountCaps) {
  using io::dxf::reader::ListedPair;
  {
    // New layout, value flag bit 0 set: no typed value, and 94 only when right at the cursor.
    const std::vector<ListedPair> pairs = {{93, "1"}, {90, "2"}, {140, "3.5"}, {94, "0"}};
    // The cursor is passed by reference and moves past the pairs that were used, so the caller can
    // go on from there.
    std::size_t at = 0;
    const auto v = io::dxf::reader::read_cell_value_from_pairs(pairs, at, 6);
    EXPECT_EQ(v.format_flags, 1u);
    EXPECT_EQ(v.value_type, 2u);
    EXPECT_DOUBLE_EQ(v.number, 0.0);
    // The 93 and the 90 were used. The cursor rests on the 140, and because of that pair the 94
    // behind it is not looked at.
    EXPECT_EQ(at, 2u);
  }
  {
    const std::vector<ListedPair> pairs = {{90, "-1"}, {300, "x"}, {91, "7"}};
    std::size_t at = 0;
    const auto v = io::dxf::reader::read_cell_value_from_pairs(pairs, at, 5);
    // A negative type is read as 0. That does not end the value: the 300 is stepped over and the
    // 91 still gives the number.
    EXPECT_EQ(v.raw_data_type, 0u);
    EXPECT_DOUBLE_EQ(v.number, 7.0);
    EXPECT_EQ(at, 3u);
  }
  // A count of 2^32-1 is capped at 20,000 and costs only the handles that are there.
  TextPairs body = {{0, "FIELD"}, {5, "3A"}, {1, "Ev"}, {90, "4294967295"}};
  // The three handles are the same on purpose: repeated children are kept, so three are expected
  // below.
  for (int i = 0; i < 3; ++i) body.push_back({360, "10"});
  body.push_back({0, "ENDSEC"});
  const auto r = read_table_objects(body);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.doc.get_object_as<objects::Field>(0x3A)->child_fields.size(), 3u);
}

TEST(DxfFields, FieldListsTakeTheirOwnerAndHandlesUpToTheCount) {
  // The first list meets four owner candidates: 99 sits in the reactor group, "zz" is no handle,
  // 4B is taken, and the 330 pairs after the 90 are fields. With a count of 2 the third of them,
  // 53, is left out.
  const auto r = read_table_objects({{0, "FIELDLIST"}, {5, "4A"}, {102, "{ACAD_REACTORS"}, {330, "99"},
                                     {102, "}"}, {330, "zz"}, {330, "4B"}, {100, "AcDbIdSet"}, {90, "2"},
                                     {290, "1"}, {330, "51"}, {330, "52"}, {330, "53"}, {100, "AcDbFieldList"},
                                     {0, "FIELDLIST"}, {5, "4C"}, {330, "1"}, {330, "51"}, {0, "ENDSEC"}});
  ASSERT_TRUE(r.ok) << r.error;
  const auto* l = r.doc.get_object_as<objects::FieldList>(0x4A);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->owner, 0x4Bu);  // an unreadable first owner lets the next one in
  EXPECT_TRUE(l->flag);
  EXPECT_EQ(l->fields, (std::vector<Handle>{0x51, 0x52}));
  ASSERT_NE(r.doc.get_object_as<objects::FieldList>(0x4C), nullptr);
  EXPECT_TRUE(r.doc.get_object_as<objects::FieldList>(0x4C)->fields.empty());  // no 90: no handles
}

TEST(DxfFields, WrittenFieldsReadBackToTheSameBytes) {
  objects::Field f;
  f.handle = 0x3A;
  f.owner = 0x3B;
  f.evaluator_id = "AcVar";
  // A long code, so that any split into 2 and 3 pieces on writing has to be joined again on
  // reading.
  f.field_code = std::string(300, 'c');
  f.child_fields = {0x40, 0x41};
  f.object_handles = {0x50};
  f.field_state_flags = 2;
  f.evaluation_error_message = "none";
  // An entry in the data set comes ahead of the field's own value, so the reader has to get past
  // one typed value to find the other.
  f.data_set.push_back({"key", {}});
  f.data_set[0].value.raw_data_type = 1;
  f.data_set[0].value.number = 3;
  f.value.raw_data_type = 4;
  f.value.text = "cached";
  f.value.rare_mut().format_string = "%tc1";
  f.value_string = "cached";
  // This is the length of the text set just above, so the two agree.
  f.value_string_length = 6;
  f.xdata.records.push_back({"ACAD", {xdata::XDataValue::string("x")}});
  objects::FieldList l;
  l.handle = 0x4A;
  l.owner = 0x4B;
  l.flag = true;
  l.fields = {0x3A};
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    // One lambda makes both outputs, so the two records stand in the same order on either side of
    // the comparison. It checks with EXPECT because it returns the text.
    const auto write_both = [v](const objects::Field& field, const objects::FieldList& list) {
      std::string out;
      io::dxf::writer::DxfTextWriter w(out);
      io::dxf::writer::DxfSectionWriter s(w, v);
      EXPECT_TRUE(io::dxf::writer::write_field(s, field));
      EXPECT_TRUE(io::dxf::writer::write_field_list(s, list));
      return out;
    };
    const std::string first = write_both(f, l);
    // The end marker of a value belongs to the layout from AC1021 on: it must be missing at AC1018
    // and present at AC1032.
    EXPECT_EQ(first.find("ACVALUE_END") != std::string::npos, v >= DxfVersion::AC1021);
    std::string body = first + "  0\r\nENDSEC\r\n";
    document::CadDocument doc = document::CadDocument::bare();
    doc.version = v;
    auto stream = io::dxf::reader::open_dxf_stream(as_bytes(body));
    ASSERT_TRUE(stream.has_value());
    SectionReader sr(**stream);
    ASSERT_TRUE(io::dxf::reader::read_objects_section(sr, doc));
    const auto* field = doc.get_object_as<objects::Field>(0x3A);
    const auto* list = doc.get_object_as<objects::FieldList>(0x4A);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(write_both(*field, *list), first);
  }
}

TEST(DxfTableStyles, FlagsMarginsAndCellStyles) {
  // The order matters here. The first 280 is the version and the second suppresses the title, and
  // the 140 = 9 comes before any 7, so it belongs to no row style.
  const auto r = read_table_objects({{0, "TABLESTYLE"}, {5, "5A"}, {330, "5B"}, {100, "AcDbTableStyle"},
                                     {280, "3"}, {3, "desc"}, {70, "1"}, {71, "2"}, {40, "0.1"}, {280, "1"},
                                     {140, "9"}, {7, "A"}, {170, "12"}, {62, "257"}, {420, "16711680"},
                                     {274, "-2"}, {279, "25"}, {284, "0"}, {7, "B"}, {7, "C"}, {7, "D"},
                                     {140, "0.5"}, {1001, "AcadAnnotative"}, {1000, "AnnotativeData"},
                                     {1002, "{"}, {1070, "1"}, {1070, "1"}, {1002, "}"}, {1001, "MYAPP"},
                                     {1000, "kept"}, {0, "ENDSEC"}});
  ASSERT_TRUE(r.ok) << r.error;
  const auto* t = r.doc.get_object_as<objects::TableStyle>(0x5A);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->owner, 0x5Bu);
  EXPECT_EQ(t->version, 3);
  EXPECT_EQ(t->flow_direction, 1);
  // The 2 from code 71 is joined by the 1 of the suppressed title, which gives 3.
  EXPECT_EQ(t->flags, 3);
  EXPECT_TRUE(t->title_suppressed);
  EXPECT_TRUE(t->header_suppressed);
  EXPECT_TRUE(t->annotative);
  EXPECT_EQ(t->row_styles[0].text_style_name, "A");
  // An alignment of 12 is not stored as it came; the result is 5.
  EXPECT_EQ(t->row_styles[0].alignment, 5);
  // The 420 takes the place of the 62 before it: 16711680 is 0xFF0000, pure red.
  EXPECT_EQ(t->row_styles[0].text_color, Color::true_color(255, 0, 0));
  EXPECT_EQ(t->row_styles[0].borders[0].line_weight, LineWeight::by_block());
  // Codes 274 to 279 are the line weights of the six borders, so 279 is index 5. The visibility
  // code 284 likewise belongs to index 0, and there 0 means hidden.
  EXPECT_EQ(t->row_styles[0].borders[5].line_weight, LineWeight::value(25));
  EXPECT_FALSE(t->row_styles[0].borders[0].visible);
  EXPECT_DOUBLE_EQ(t->row_styles[2].text_height, 0.5);  // a fourth 7 goes on with the third style
  ASSERT_TRUE(t->raw_pairs.has_value());
  // Every pair of the record, its extended data of every application too (written back, they
  // give the annotative flag on a second read); the end of the record is not among them.
  ASSERT_GE(t->raw_pairs->size(), 8u);
  // The size assertion above must hold first, since stepping back eight from the end of a shorter
  // vector is undefined.
  const std::vector<std::pair<std::int32_t, std::string>> tail(t->raw_pairs->end() - 8, t->raw_pairs->end());
  EXPECT_EQ(tail, (std::vector<std::pair<std::int32_t, std::string>>{{1001, "AcadAnnotative"},
                                                                     {1000, "AnnotativeData"},
                                                                     {1002, "{"},
                                                                     {1070, "1"},
                                                                     {1070, "1"},
                                                                     {1002, "}"},
                                                                     {1001, "MYAPP"},
                                                                     {1000, "kept"}}));
  // The extended data stays with the style's own pairs and is not stored a second time in the
  // document.
  EXPECT_EQ(r.doc.extended_data.find(0x5A), nullptr);
}

}  // namespace
}  // namespace drevanto::testing
