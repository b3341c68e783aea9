/*
 * Checks that table styles and visual styles get back the properties stored beside them in their
 * extension dictionary. with_style builds a document of a style, a dictionary owned by it and an
 * xrecord owned by the dictionary; a restore function then runs over the whole document, and the
 * style is looked up again by its handle. Table styles read groups of three entries after a marker
 * and may also take cell styles from a map object. Visual styles read pairs, a key text and the
 * value behind it. Many cases expect no change, so they compare with the defaults or with the
 * style as it was built.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/style_roundtrip.hpp"
#include "objects/all.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

using namespace objects;
using K = XRecordValueKind;

constexpr Handle kStyle = 0x9000;
constexpr Handle kDict = 0x9001;
constexpr Handle kXrec = 0x9002;
constexpr Handle kMap = 0x9003;

XRecordEntry text(std::int32_t code, std::string s) { return XRecordEntry::make_text(code, std::move(s)); }
XRecordEntry i32(std::int32_t code, std::int64_t v) { return XRecordEntry::make_int(code, K::Int32, v); }
XRecordEntry i16(std::int32_t code, std::int64_t v) { return XRecordEntry::make_int(code, K::Int16, v); }
XRecordEntry real(std::int32_t code, double v) { return XRecordEntry::make_double(code, v); }

// A style under kStyle whose extension dictionary (owned by it) holds `entries` as named.
template <typename Style>
CadDocument with_style(Style style, const std::vector<std::pair<std::string, Handle>>& names,
                       std::vector<XRecordEntry> entries) {
  CadDocument doc;
  style.handle = kStyle;
  doc.insert_object(std::move(style));
  // The owner handle is the tie between dictionary and style here; no handle to the dictionary is
  // set on the style.
  Dictionary dict = Dictionary::make(kDict, kStyle);
  for (const auto& [name, h] : names) dict.add_entry(name, h);
  doc.insert_object(std::move(dict));
  XRecord x;
  x.handle = kXrec;
  x.owner = kDict;
  // The xrecord is inserted whatever the dictionary calls it, so a case with another key tests the
  // lookup by name and not an absent object.
  x.entries = std::move(entries);
  doc.insert_object(std::move(x));
  return doc;
}

std::vector<XRecordEntry> marker_then(std::vector<XRecordEntry> rest) {
  std::vector<XRecordEntry> out{text(102, "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE")};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

struct RowExpect {
  std::int32_t data_type;
  std::int32_t unit_type;
  std::string format;
};
// What a row of a new table style holds, and so what a row without a group of its own must still
// show.
const RowExpect kUntouched{512, 0, ""};

TEST(StyleRoundTripTest, TableStyleRowGroups) {
  struct Case {
    const char* name;
    std::vector<XRecordEntry> entries;
    std::string key;
    std::array<RowExpect, 3> rows;
  };
  // A group is three entries in a row: data type, unit type, format. They are taken by position,
  // and the n-th group belongs to row n. A group that opens with a 16-bit integer still uses up
  // its place, so the following 3, 4, "B" lands in row 1 and not in row 0. A third entry that is
  // no text is consumed as an empty format, but two entries at the end of the list make no group.
  // The key ignores case yet must match in full: a trailing S is enough to miss it.
  const Case cases[] = {
      {"three groups in the writer's row order",
       marker_then({i32(90, 1), i32(91, 2), text(1, "A"), i32(92, 3), i32(93, 4), text(2, "B"), i32(94, 5),
                    i32(95, 6), text(3, "C")}),
       "ACAD_XREC_ROUNDTRIP",
       {{{1, 2, "A"}, {3, 4, "B"}, {5, 6, "C"}}}},
      {"an entry with code 102 ends the groups",
       marker_then({i32(90, 1), i32(91, 2), text(1, "A"), text(102, "}"), i32(92, 3), i32(93, 4), text(2, "B")}),
       "ACAD_XREC_ROUNDTRIP",
       {{{1, 2, "A"}, kUntouched, kUntouched}}},
      {"a group opening with a 16-bit integer is passed over, the next one still read",
       marker_then({i16(70, 1), i32(91, 2), text(1, "A"), i32(92, 3), i32(93, 4), text(2, "B")}),
       "ACAD_XREC_ROUNDTRIP",
       {{kUntouched, {3, 4, "B"}, kUntouched}}},
      {"a third entry that is not text gives an empty format",
       marker_then({i32(90, 7), i32(91, 8), i32(92, 9)}),
       "ACAD_XREC_ROUNDTRIP",
       {{{7, 8, ""}, kUntouched, kUntouched}}},
      {"a group cut short by the end of the list",
       marker_then({i32(90, 1), i32(91, 2)}),
       "ACAD_XREC_ROUNDTRIP",
       {{kUntouched, kUntouched, kUntouched}}},
      {"without the marker no group is read",
       {i32(90, 1), i32(91, 2), text(1, "A")},
       "ACAD_XREC_ROUNDTRIP",
       {{kUntouched, kUntouched, kUntouched}}},
      {"entries before the marker are skipped",
       {i32(90, 9), text(1, "X"), text(102, "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE"), i32(90, 1), i32(91, 2),
        text(1, "A")},
       "ACAD_XREC_ROUNDTRIP",
       {{{1, 2, "A"}, kUntouched, kUntouched}}},
      {"the dictionary key is found whatever its case",
       marker_then({i32(90, 1), i32(91, 2), text(1, "A")}),
       "acad_xrec_roundtrip",
       {{{1, 2, "A"}, kUntouched, kUntouched}}},
      {"another key is not looked at",
       marker_then({i32(90, 1), i32(91, 2), text(1, "A")}),
       "ACAD_XREC_ROUNDTRIPS",
       {{kUntouched, kUntouched, kUntouched}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = with_style(TableStyle::make("T"), {{c.key, kXrec}}, c.entries);
    restore_table_style_roundtrip(doc);
    const auto* t = doc.get_object_as<TableStyle>(kStyle);
    ASSERT_NE(t, nullptr);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(t->row_styles[i].data_type, c.rows[i].data_type);
      EXPECT_EQ(t->row_styles[i].unit_type, c.rows[i].unit_type);
      EXPECT_EQ(t->row_styles[i].format_string, c.rows[i].format);
    }
  }
}

TEST(StyleRoundTripTest, TableStyleTakesTheCellStyleMapOnlyWhenItHasNoCellStyles) {
  NamedTableCellStyle a;
  a.id = 1;
  a.name = "_TITLE";
  // Set on one style alone, so the comparison below covers more than id and name.
  a.text_height = 0.4;
  NamedTableCellStyle b;
  b.id = 2;
  b.name = "_DATA";
  DataObject map;
  map.handle = kMap;
  map.owner = kDict;
  map.data = data::CellStyleMap{{a, b}};
  const std::vector<std::pair<std::string, Handle>> names{
      {"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP", kMap}, {"ACAD_XREC_ROUNDTRIP", kXrec}};
  const auto rows = marker_then({i32(90, 1), i32(91, 2), text(1, "A")});

  CadDocument doc = with_style(TableStyle::make("T"), names, rows);
  // Passed by name and not moved, because the second document below takes the same map.
  doc.insert_object(map);
  restore_table_style_roundtrip(doc);
  const auto* t = doc.get_object_as<TableStyle>(kStyle);
  ASSERT_EQ(t->cell_styles.size(), 2u);
  // The id inside each style becomes the key beside it, and the order of the map is kept.
  EXPECT_EQ(t->cell_styles[0], (std::pair<std::uint32_t, NamedTableCellStyle>{1, a}));
  EXPECT_EQ(t->cell_styles[1], (std::pair<std::uint32_t, NamedTableCellStyle>{2, b}));
  // The row groups are applied in the same run as the map; one source does not shut out the other.
  EXPECT_EQ(t->row_styles[0].data_type, 1);
  // The round-trip objects stay in the document.
  EXPECT_NE(doc.get_object_as<DataObject>(kMap), nullptr);
  EXPECT_NE(doc.get_object_as<XRecord>(kXrec), nullptr);

  // A table style that has cell styles of its own is not looked at.
  TableStyle own = TableStyle::make("T");
  // Key 9 is not an id in the map, so replacing this list or adding to it would show in the checks
  // below.
  own.cell_styles.emplace_back(9, b);
  CadDocument kept = with_style(own, names, rows);
  kept.insert_object(map);
  restore_table_style_roundtrip(kept);
  const auto* k = kept.get_object_as<TableStyle>(kStyle);
  ASSERT_EQ(k->cell_styles.size(), 1u);
  EXPECT_EQ(k->cell_styles[0].first, 9u);
  // The row groups are skipped too, which leaves the default 512 in place of the 1 from the
  // xrecord.
  EXPECT_EQ(k->row_styles[0].data_type, 512);
}

// The number of records is what matters: 24 is the count the restore accepts, and the tests below
// try 23 and 25 as well.
VisualStyle visual_style_with(std::size_t records) {
  VisualStyle v;
  v.properties.assign(records, VisualStyleProperty::int32(0));
  return v;
}

// Property n of the restored list as the restore builds it: core records, then the extended ones.
struct VisualCase {
  const char* name;
  std::vector<XRecordEntry> entries;
  std::size_t property;
  VisualStyleProperty expect;
};

TEST(StyleRoundTripTest, VisualStyleKeys) {
  const VisualStyle base = visual_style_with(24);
  // Puts the list together in the order the restore uses, core before extended, so that an index
  // here names the same property as the number in a key.
  std::vector<VisualStyleProperty> list = base.core_properties();
  const auto more = base.extended_properties();
  list.insert(list.end(), more.begin(), more.end());
  // The cases rely on these positions and kinds. If the property layout moved, they would test
  // other properties than their names say, so the test stops here first.
  ASSERT_EQ(list.size(), 58u);
  ASSERT_EQ(list[37].kind(), VisualStyleProperty::Kind::Int32);
  ASSERT_EQ(list[38].kind(), VisualStyleProperty::Kind::Real);
  ASSERT_EQ(list[28].kind(), VisualStyleProperty::Kind::Bool);
  ASSERT_EQ(list[54].kind(), VisualStyleProperty::Kind::Text);
  // An operation key changes the flag and leaves the value; a property key does the reverse, which
  // is why with_value copies the flag from the unrestored property.
  const auto with_flag = [&](std::size_t n, std::uint16_t f) {
    VisualStyleProperty p = list[n];
    p.flag = f;
    return p;
  };
  const auto with_value = [&](std::size_t n, VisualStyleProperty v) {
    v.flag = list[n].flag;
    return v;
  };
  // The number at the end of a key is the property index. A colour needs both keys: 0x00FF8000
  // gives 255, 128, 0, but when the top byte is set, as in 0x01000000, the palette index stands
  // instead. An index of 256 or an absent one gives by layer, and 70000 is cut to 32767. Numbers
  // are converted to the kind of the property, so 12.9 becomes 12 and a 16-bit 3 becomes 3.0,
  // while a number is refused for a text. Operations accept a 16-bit value but not a 32-bit one.
  const VisualCase cases[] = {
      {"true colour after a palette index",
       {text(102, "RTVSPost2010Prop7ColorIndex"), i32(90, 5), text(102, "RTVSPost2010Prop7ColorRGB"),
        i32(90, 0x00FF8000)},
       7,
       with_value(7, VisualStyleProperty::colour(Color::true_color(255, 128, 0)))},
      {"high RGB bits give the palette index",
       {text(102, "RTVSPost2010Prop7ColorIndex"), i32(90, 5), text(102, "RTVSPost2010Prop7ColorRGB"),
        i32(90, 0x01000000)},
       7,
       with_value(7, VisualStyleProperty::colour(Color::index(5)))},
      {"an RGB key without an index gives by layer",
       {text(102, "RTVSPost2010Prop7ColorRGB"), i32(90, 0x00FF8000)},
       7,
       with_value(7, VisualStyleProperty::colour(Color::by_layer()))},
      {"a palette index of 256 gives by layer however the RGB reads",
       {text(102, "RTVSPost2010Prop7ColorIndex"), i32(90, 256), text(102, "RTVSPost2010Prop7ColorRGB"),
        i32(90, 0x00FF8000)},
       7,
       with_value(7, VisualStyleProperty::colour(Color::by_layer()))},
      {"an index of 70000 is kept as 32767, which names no palette colour",
       {text(102, "RTVSPost2010Prop7ColorIndex"), i32(90, 70000), text(102, "RTVSPost2010Prop7ColorRGB"),
        i32(90, 0x01000000)},
       7,
       with_value(7, VisualStyleProperty::colour(Color::from_index(32767)))},
      {"operation with a plus sign",
       {text(102, "RTVSPropertyOp+3"), i16(70, 9)},
       3,
       with_flag(3, 9)},
      {"operation with a minus sign changes nothing", {text(102, "RTVSPropertyOp-3"), i16(70, 9)}, 3, list[3]},
      {"operation without a number changes nothing", {text(102, "RTVSPropertyOp"), i16(70, 9)}, 3, list[3]},
      {"operation given as a 32-bit integer changes nothing", {text(102, "RTVSPropertyOp3"), i32(90, 9)}, 3, list[3]},
      {"post-2010 operation", {text(102, "RTVSPost2010PropOp37"), i16(70, 4)}, 37, with_flag(37, 4)},
      {"integer property truncates a real", {text(102, "RTVSPost2010Prop37"), real(140, 12.9)}, 37,
       with_value(37, VisualStyleProperty::int32(12))},
      {"real property", {text(102, "RTVSPost2010Prop38"), i16(70, 3)}, 38,
       with_value(38, VisualStyleProperty::real(3.0))},
      {"boolean property", {text(102, "RTVSPost2010Prop28"), XRecordEntry::make_int(280, K::Byte, 1)}, 28,
       with_value(28, VisualStyleProperty::boolean(true))},
      {"text property", {text(102, "RTVSPost2010Prop54"), text(1, "x.tif")}, 54,
       with_value(54, VisualStyleProperty::text("x.tif"))},
      {"a numeric value for a text property changes nothing", {text(102, "RTVSPost2010Prop54"), i32(90, 1)}, 54,
       list[54]},
  };
  for (const VisualCase& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = with_style(base, {{"ACAD_XREC_ROUNDTRIP", kXrec}}, c.entries);
    restore_visual_style_roundtrip(doc);
    const auto* v = doc.get_object_as<VisualStyle>(kStyle);
    ASSERT_NE(v, nullptr);
    // A restored list has 58 properties, so 24 means that nothing was applied. A case whose
    // expected property differs from the unrestored one then fails at the comparison instead of
    // being passed over.
    if (v->properties.size() == 24) {
      // Nothing changed: the list is the one read.
      EXPECT_EQ(c.expect, list[c.property]);
      continue;
    }
    ASSERT_EQ(v->properties.size(), 58u);
    EXPECT_EQ(v->properties[c.property], c.expect);
  }
}

TEST(StyleRoundTripTest, VisualStylesThatAreLeftAlone) {
  // The same pair as in the operation case above that works, without the plus sign, so that the
  // record count or the dictionary key is what stops it.
  const std::vector<XRecordEntry> op{text(102, "RTVSPropertyOp3"), i16(70, 9)};
  struct Case {
    const char* name;
    std::size_t records;
    std::string key;
    std::vector<XRecordEntry> entries;
  };
  // Unlike the table style key, this one is matched with its case. A single entry is a key with no
  // value behind it. The list has indexes 0 to 57, so 58 is the first number out of range, and the
  // long number has more digits than a 64-bit integer can hold; neither may touch a property.
  const Case cases[] = {
      {"23 records", 23, "ACAD_XREC_ROUNDTRIP", op},
      {"25 records", 25, "ACAD_XREC_ROUNDTRIP", op},
      {"the key in lower case", 24, "acad_xrec_roundtrip", op},
      {"a single entry", 24, "ACAD_XREC_ROUNDTRIP", {text(102, "RTVSPropertyOp3")}},
      {"a property number equal to the list length", 24, "ACAD_XREC_ROUNDTRIP",
       {text(102, "RTVSPropertyOp58"), i16(70, 9)}},
      {"an overflowing property number", 24, "ACAD_XREC_ROUNDTRIP",
       {text(102, "RTVSPost2010Prop99999999999999999999999"), i32(90, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VisualStyle base = visual_style_with(c.records);
    CadDocument doc = with_style(base, {{c.key, kXrec}}, c.entries);
    restore_visual_style_roundtrip(doc);
    // Compares the whole list, so growing from 24 to 58 records would fail as well, even if no
    // single value had changed.
    EXPECT_EQ(doc.get_object_as<VisualStyle>(kStyle)->properties, base.properties);
  }
}

}  // namespace
}  // namespace drevanto::document::DREVANTO_TEST_FILE_ID
