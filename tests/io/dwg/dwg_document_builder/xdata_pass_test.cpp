/*
 * Checks how raw extended data becomes typed values, first for a single byte chunk and then across
 * a whole document. The chunk tests build their input with the eed_bytes helpers and compare the
 * decoded list, where a nullopt-like empty result means failure. The document tests attach raw
 * chunks, each paired with an application handle, to entities or to the raw_xdata_chunks map, run
 * decode_extended_data and inspect the records it leaves. Applications, layers and chunks must all
 * be in the document before that call, because the handles in the chunks are resolved against its
 * tables. The viewport tests go one step further and look at the settings taken from the decoded
 * values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entities/line.hpp"
#include "entities/viewport.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/eed_decoding.hpp"
#include "io/dwg/dwg_document_builder/eed_test_bytes.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using namespace eed_bytes;
using xdata::XDataKind;
using xdata::XDataValue;

TEST(EedChunkDecoding, EveryItemKindDecodes) {
  // Both string layouts run over the same items, since only the text item is built differently for
  // the two; the other items must decode alike under either flag.
  const Bytes data{9, 8, 7};
  for (const bool r2007 : {false, true}) {
    SCOPED_TRACE(r2007 ? "r2007" : "r2000");
    const Bytes chunk =
        cat({r2007 ? wstr("Hello") : str("Hello"), open(), close(), layer(0x20), binary(data), handle(0xABCDEF),
             point(1, 2, 3, 10), point(4, 5, 6, 11), point(7, 8, 9, 12), point(0, 0, 1, 13), real(1.5, 40),
             real(2.5, 41), real(3.5, 42), i16(-2), i32(-70000)});
    // The map holds the one handle the chunk's layer item carries, so 0x20 comes out as WALLS.
    const HandleNameMap layers{{0x20, "WALLS"}};
    const auto values = decode_eed_items(chunk, r2007, &layers);
    ASSERT_TRUE(values.has_value());
    const std::vector<XDataValue> expected{
        XDataValue::string("Hello"),
        XDataValue::control("{"),
        XDataValue::control("}"),
        XDataValue::layer_name("WALLS"),
        XDataValue::binary(data),
        XDataValue::handle(0xABCDEF),
        XDataValue::point({1, 2, 3}, XDataKind::Point),
        XDataValue::point({4, 5, 6}, XDataKind::WorldPosition),
        XDataValue::point({7, 8, 9}, XDataKind::WorldDisplacement),
        XDataValue::point({0, 0, 1}, XDataKind::WorldDirection),
        XDataValue::real(1.5, XDataKind::Real),
        XDataValue::real(2.5, XDataKind::Distance),
        XDataValue::real(3.5, XDataKind::ScaleFactor),
        XDataValue::int16(-2),
        XDataValue::int32(-70000),
    };
    // Order and kind count as well as the numbers: the four points and the three reals differ in
    // kind through the type code given as the helper's last argument.
    EXPECT_EQ(*values, expected);
    // Without a layer map every layer item is the empty text.
    const auto plain = decode_eed_chunk(chunk, r2007);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ((*plain)[3], XDataValue::layer_name(""));
  }
}

// One bad item rejects the whole chunk. The first two cases put a good int16 in front of the
// damage to show that values already decoded are not handed back as a partial list.
TEST(EedChunkDecoding, DamagedChunksFailWhole) {
  struct Case {
    const char* name;
    Bytes chunk;
    bool r2007;
  };
  // A full point item less its last byte, so the third coordinate has seven of its eight bytes.
  Bytes short_point = point(1, 2, 3);
  short_point.pop_back();
  // The length cases claim more than follows: the narrow string announces 10 characters and has 2,
  // the wide one 0xFFFF units and has one, the binary item 200 bytes and has 2.
  const Case cases[] = {
      {"71 with three of its four bytes", cat({i16(1), Bytes{71, 1, 2, 3}}), false},
      {"unknown type byte", cat({i16(1), Bytes{99}}), false},
      {"string longer than the chunk", Bytes{0, 10, 0, 30, 'a', 'b'}, false},
      {"string without its code page", Bytes{0, 1, 0}, false},
      {"wide string longer than the chunk", Bytes{0, 0xFF, 0xFF, 'a', 0}, true},
      {"binary longer than the chunk", Bytes{4, 200, 1, 2}, false},
      {"binary without its length", Bytes{4}, false},
      {"point cut short", short_point, false},
      {"control without its byte", Bytes{2}, false},
      {"handle cut short", Bytes{5, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decode_eed_chunk(c.chunk, c.r2007).has_value());
  }
  // No bytes at all is a valid chunk with no items, which callers must be able to tell from a
  // failed decode.
  const auto empty = decode_eed_chunk(Bytes{}, false);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(EedChunkDecoding, StringCodePageReadEitherWayAndControlBytes) {
  // 0xC0 is a Cyrillic capital A in code page 29 (ANSI_1251), A with grave in 30 (ANSI_1252).
  struct Case {
    std::uint8_t cp0, cp1;
    const char* expected;
  };
  // Each code page is given in both byte orders: 0x1D is 29, so 00 1D and 1D 00 must select the
  // same page. The expected texts are UTF-8, D0 90 for U+0410 and C3 80 for U+00C0.
  const Case cases[] = {{0x00, 0x1D, "\xD0\x90"}, {0x1D, 0x00, "\xD0\x90"}, {0x00, 0x1E, "\xC3\x80"},
                        {0x1E, 0x00, "\xC3\x80"}};
  for (const auto& c : cases) {
    // The casts to int make the trace print a number; 00 1D shows as 29 and 1D 00 as 7424, so the
    // two orders stay distinct in a failure message.
    SCOPED_TRACE(int(c.cp0) * 256 + c.cp1);
    const auto values = decode_eed_chunk(str("\xC0", c.cp0, c.cp1), false);
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ((*values)[0].text(), c.expected);
  }
  // Escapes are replaced before release 2007 only.
  EXPECT_EQ((*decode_eed_chunk(str("\\U+0041"), false))[0].text(), "A");
  // Wide text already holds Unicode, so the seven characters of the escape come through as they
  // are.
  EXPECT_EQ((*decode_eed_chunk(wstr("\\U+0041"), true))[0].text(), "\\U+0041");
  // An empty wide string takes three bytes.
  const auto wide = decode_eed_chunk(cat({Bytes{0, 0, 0}, i16(7)}), true);
  ASSERT_TRUE(wide.has_value());
  // The int16 after the empty string proves the reader stopped at the right byte; taking one byte
  // more or less would misread its type code.
  EXPECT_EQ(*wide, (std::vector<XDataValue>{XDataValue::string(""), XDataValue::int16(7)}));
  // Three control items of two bytes each. Byte 1 closes and 0 opens, and the stray value 5 is
  // read as an opening brace instead of failing the chunk.
  const auto braces = decode_eed_chunk(Bytes{2, 1, 2, 0, 2, 5}, false);
  ASSERT_TRUE(braces.has_value());
  EXPECT_EQ(*braces, (std::vector<XDataValue>{XDataValue::control("}"), XDataValue::control("{"),
                                              XDataValue::control("{")}));
}

// The list counts only when it is exactly one string item whose whole text is "noload" in any
// letter case. A second value, a longer word, a layer name with the same text or an empty list
// does not.
TEST(EedChunkDecoding, NoloadValueList) {
  EXPECT_TRUE(is_noload_value_list(std::vector{XDataValue::string("NoLoad")}));
  EXPECT_TRUE(is_noload_value_list(std::vector{XDataValue::string("noload")}));
  EXPECT_FALSE(is_noload_value_list(std::vector{XDataValue::string("noload"), XDataValue::int16(1)}));
  EXPECT_FALSE(is_noload_value_list(std::vector{XDataValue::string("noloads")}));
  EXPECT_FALSE(is_noload_value_list(std::vector{XDataValue::layer_name("noload")}));
  EXPECT_FALSE(is_noload_value_list(std::vector<XDataValue>{}));
}

// A bare document with the applications ACAD (0x12) and MYAPP (0x13) and the layers 0 and WALLS.
document::CadDocument xdata_document() {
  auto doc = document::CadDocument::bare();
  (void)doc.app_ids.add(tables::AppId{"ACAD", 0x12, 0});
  (void)doc.app_ids.add(tables::AppId{"MYAPP", 0x13, 0});
  tables::Layer zero;
  zero.name = "0";
  zero.handle = 0x10;
  (void)doc.layers.add(zero);
  tables::Layer walls;
  walls.name = "WALLS";
  walls.handle = 0x20;
  (void)doc.layers.add(walls);
  return doc;
}

// Builds a line as it stands before the pass: raw chunks present, typed records still empty. In
// each chunk the first member is the application's handle and the second its bytes.
entities::Line line_with(Handle h, std::vector<xdata::RawXDataChunk> chunks) {
  entities::Line line;
  line.common.handle = h;
  line.common.xdata_mut().raw_chunks = std::move(chunks);
  return line;
}

TEST(ExtendedDataPass, EntitiesAndObjectsGetTypedRecords) {
  // The result must not depend on the thread count, so the same checks run with one thread and
  // with four. The document is rebuilt each time because the pass changes it.
  for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
    SCOPED_TRACE(threads);
    auto doc = xdata_document();
    // Entity 0x100: an ACAD chunk, a chunk of an unknown application, a damaged MYAPP chunk and a
    // good MYAPP chunk.
    doc.add_entity_unlinked(line_with(0x100, {{0x12, str("first")},
                                              {0x77, str("unknown")},
                                              {0x13, cat({i16(1), Bytes{71, 1, 2, 3}})},
                                              {0x13, cat({layer(0x20), i16(5)})}}));
    // Entity 0x101 already holds an ACAD record: its raw ACAD chunk is passed over.
    auto held = line_with(0x101, {{0x12, str("raw")}, {0x13, i16(2)}});
    // This record is in place before the pass, which must keep it and add only the MYAPP chunk.
    held.common.xdata_mut().records.push_back({"ACAD", {XDataValue::string("kept")}});
    doc.add_entity_unlinked(held);
    // Entity 0x102 has nothing that decodes and stays shared.
    doc.add_entity_unlinked(line_with(0x102, {{0x77, str("x")}}));
    // A second holder of the pointer, so the later comparison can tell an entity left alone from
    // one replaced by a copy.
    const document::EntityPtr untouched = doc.entities[2];

    // Of these four map entries only 0x200 should yield records: 0x201 names an unknown
    // application, 0x100 is the handle of an entity and 0x300 that of a field.
    doc.raw_xdata_chunks.insert_or_assign(0x200, document::RawXDataChunks{{0x12, str("a")}, {0x12, str("b")}});
    doc.raw_xdata_chunks.insert_or_assign(0x201, document::RawXDataChunks{{0x77, str("gone")}});
    doc.raw_xdata_chunks.insert_or_assign(0x100, document::RawXDataChunks{{0x12, str("entity")}});
    doc.raw_xdata_chunks.insert_or_assign(0x300, document::RawXDataChunks{{0x12, str("field")}});
    doc.field_defs.insert_or_assign(0x300, objects::FieldDef{});
    // A leftover entry with no raw chunks behind it, which shows that the pass replaces the map
    // and does not merge into it.
    doc.extended_data.insert_or_assign(0x999, xdata::ExtendedData{});

    decode_extended_data(doc, DwgVersion::AC18, threads);

    const auto& first = doc.get_entity(0x100)->common().xdata();
    // Four chunks give two records: the unknown application and the damaged chunk drop out, and
    // the failure of the first MYAPP chunk does not block the good one after it.
    ASSERT_EQ(first.records.size(), 2u);
    EXPECT_EQ(first.records[0], (xdata::ExtendedDataRecord{"ACAD", {XDataValue::string("first")}}));
    EXPECT_EQ(first.records[1],
              (xdata::ExtendedDataRecord{"MYAPP", {XDataValue::layer_name("WALLS"), XDataValue::int16(5)}}));
    EXPECT_EQ(first.raw_chunks.size(), 4u);  // the raw chunks stay

    const auto& second = doc.get_entity(0x101)->common().xdata();
    ASSERT_EQ(second.records.size(), 2u);
    EXPECT_EQ(second.records[0].values[0].text(), "kept");
    EXPECT_EQ(second.records[1].application_name, "MYAPP");

    EXPECT_EQ(doc.entities[2], untouched);
    EXPECT_TRUE(doc.entities[2]->common().xdata().records.empty());

    // Objects: two ACAD chunks give two records; entities, fields and undecodable records get none,
    // and what the map held before is gone.
    ASSERT_EQ(doc.extended_data.size(), 1u);
    const auto* object = doc.extended_data.find(0x200);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->records.size(), 2u);
    EXPECT_EQ(object->records[1], (xdata::ExtendedDataRecord{"ACAD", {XDataValue::string("b")}}));
    // The raw map is only read, so all four entries remain, including those that gave no record.
    EXPECT_EQ(doc.raw_xdata_chunks.size(), 4u);
  }
}

// Entities are held through shared pointers, so decoding must put a changed copy in the document
// and leave the object seen by other holders without records.
TEST(ExtendedDataPass, SharedEntityIsCopiedBeforeItChanges) {
  auto doc = xdata_document();
  doc.add_entity_unlinked(line_with(0x100, {{0x12, str("x")}}));
  const document::EntityPtr other_holder = doc.entities[0];
  decode_extended_data(doc, DwgVersion::AC15, 1);
  EXPECT_NE(doc.entities[0], other_holder);
  EXPECT_TRUE(other_holder->common().xdata().records.empty());
  EXPECT_EQ(doc.entities[0]->common().xdata().records.size(), 1u);
}

TEST(ExtendedDataPass, WithoutApplicationsNothingIsDecoded) {
  auto doc = xdata_document();
  // With no application to resolve handles against, the pass leaves everything alone: even the old
  // 0x999 entry survives, whereas a normal run would have cleared it.
  doc.app_ids.entries.clear();
  doc.add_entity_unlinked(line_with(0x100, {{0x12, str("x")}}));
  doc.raw_xdata_chunks.insert_or_assign(0x200, document::RawXDataChunks{{0x12, str("a")}});
  doc.extended_data.insert_or_assign(0x999, xdata::ExtendedData{});
  decode_extended_data(doc, DwgVersion::AC18, 1);
  EXPECT_TRUE(doc.entities[0]->common().xdata().records.empty());
  ASSERT_EQ(doc.extended_data.size(), 1u);
  EXPECT_TRUE(doc.extended_data.contains(0x999));
}

TEST(ExtendedDataPass, ReleaseFlagSelectsTheStringLayout) {
  auto doc = xdata_document();
  doc.add_entity_unlinked(line_with(0x100, {{0x12, wstr("wide")}}));
  decode_extended_data(doc, DwgVersion::AC21, 1);
  const auto& records = doc.entities[0]->common().xdata().records;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].values, std::vector{XDataValue::string("wide")});
}

// The ACAD "MVIEW" group of a release 13/14 viewport, with `frozen` layer items in its inner group.
Bytes mview_chunk(std::int16_t version, const std::vector<Handle>& frozen) {
  // The values are positional, so their order is the layout under test: version, target,
  // direction, twist, height, center x and y, lens, the two clips, then mode, zoom and flag
  // integers, snap angle, base and spacings, and the hide-plot flag. Adding or moving one shifts
  // each setting after it.
  Bytes out = cat({str("MVIEW"), open(), i16(version), point(1, 2, 3), point(0, 0, 1), real(90.0), real(50.0),
                   real(10.0), real(20.0), real(35.0), real(1.0), real(2.0), i16(1), i16(500), i16(1), i16(3),
                   i16(1), i16(0), i16(1), i16(2), real(45.0), real(0.5), real(0.25), real(5.0), real(6.0), real(7.0),
                   real(8.0), i16(1), open()});
  for (const Handle h : frozen) out = cat({out, layer(h)});
  // The first brace closes the inner layer group and the second the MVIEW group itself; without
  // both, the group would count as unclosed.
  return cat({out, close(), close()});
}

entities::Viewport viewport_with(Handle h, Bytes chunk) {
  entities::Viewport vp;
  vp.common.handle = h;
  // 0x12 is ACAD in xdata_document, the application whose chunk carries the MVIEW group.
  vp.common.xdata_mut().raw_chunks = {{0x12, std::move(chunk)}};
  return vp;
}

TEST(ExtendedDataPass, LegacyViewportTakesItsMviewSettings) {
  auto doc = xdata_document();
  doc.add_entity_unlinked(viewport_with(0x100, mview_chunk(16, {0x20, 0x55})));
  doc.add_entity_unlinked(viewport_with(0x101, mview_chunk(16, {})));
  doc.add_entity_unlinked(viewport_with(0x102, mview_chunk(15, {0x20})));
  decode_extended_data(doc, DwgVersion::AC12, 1);

  // The cast is unchecked and relies on 0x100 having been added by viewport_with.
  const auto& vp = static_cast<const entities::Viewport&>(*doc.get_entity(0x100));
  EXPECT_EQ(vp.view_target, (Vector3{1, 2, 3}));
  EXPECT_EQ(vp.view_direction, (Vector3{0, 0, 1}));
  // The chunk holds the twist in degrees and the viewport in radians, so 90 becomes about 1.5708;
  // the snap angle is converted the same way.
  EXPECT_DOUBLE_EQ(vp.twist_angle, 90.0 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(vp.view_height, 50.0);
  // The center arrives as two separate reals, 10 and 20, and z is filled with 0. Snap base and
  // both spacings are put together likewise.
  EXPECT_EQ(vp.view_center, (Vector3{10, 20, 0}));
  EXPECT_DOUBLE_EQ(vp.lens_length, 35.0);
  EXPECT_DOUBLE_EQ(vp.front_clip, 1.0);
  EXPECT_DOUBLE_EQ(vp.back_clip, 2.0);
  EXPECT_TRUE(vp.status.perspective);   // view mode 1
  EXPECT_TRUE(vp.status.always_enabled);
  EXPECT_EQ(vp.circle_zoom_percent, 500);
  EXPECT_TRUE(vp.status.fast_zoom);
  EXPECT_TRUE(vp.status.ucs_icon_visible);  // icon value 3
  EXPECT_TRUE(vp.status.ucs_icon_at_origin);
  EXPECT_TRUE(vp.status.snap);
  EXPECT_FALSE(vp.status.grid);
  EXPECT_TRUE(vp.status.isometric_snap);
  EXPECT_FALSE(vp.status.iso_pair_top);
  EXPECT_TRUE(vp.status.iso_pair_right);  // pair value 2
  EXPECT_DOUBLE_EQ(vp.snap_angle, 45.0 * 0.017453292519943295);
  EXPECT_EQ(vp.snap_base, (Vector3{0.5, 0.25, 0}));
  EXPECT_EQ(vp.snap_spacing, (Vector3{5, 6, 0}));
  EXPECT_EQ(vp.grid_spacing, (Vector3{7, 8, 0}));
  EXPECT_TRUE(vp.status.hide_plot);
  // 0x55 names no layer and is passed over.
  EXPECT_EQ(vp.frozen_layers, std::vector<Handle>{0x20});

  // An empty frozen group is the shortest layout that still counts.
  const auto& empty = static_cast<const entities::Viewport&>(*doc.get_entity(0x101));
  EXPECT_DOUBLE_EQ(empty.view_height, 50.0);
  EXPECT_TRUE(empty.frozen_layers.empty());

  // A version other than 16 leaves the viewport as it was.
  const auto& other = static_cast<const entities::Viewport&>(*doc.get_entity(0x102));
  const entities::Viewport defaults;
  EXPECT_EQ(other.view_height, defaults.view_height);
  EXPECT_EQ(other.status, defaults.status);
  EXPECT_TRUE(other.frozen_layers.empty());
  // Only the settings are refused for version 15; the chunk itself still decodes into its ACAD
  // record.
  EXPECT_EQ(other.common.xdata().records.size(), 1u);
}

TEST(ExtendedDataPass, LegacyViewportNumberAndOnFlagComeFromTheVxTable) {
  auto doc = xdata_document();
  doc.add_entity_unlinked(viewport_with(0x100, str("none")));
  doc.add_entity_unlinked(viewport_with(0x101, str("none")));
  (void)doc.vx_table_records.add(tables::VxTableRecord{"*A", 0x50, 0x100, false, 0, 0});
  (void)doc.vx_table_records.add(tables::VxTableRecord{"*B", 0x51, 0x101, true, 0, 0});
  // The first entry names no record and still counts.
  doc.vx_control_entries = {0x4F, 0x50, 0x51};
  for (const auto version : {DwgVersion::AC12, DwgVersion::AC15}) {
    // Each version starts from its own copy, so numbers set by the AC12 run cannot show up in the
    // AC15 run.
    auto copy = doc;
    decode_extended_data(copy, version, 1);
    const auto& a = static_cast<const entities::Viewport&>(*copy.get_entity(0x100));
    const auto& b = static_cast<const entities::Viewport&>(*copy.get_entity(0x101));
    if (version == DwgVersion::AC12) {
      EXPECT_EQ(a.id, 1);
      EXPECT_FALSE(a.status.always_enabled);
      EXPECT_EQ(b.id, 2);
      EXPECT_TRUE(b.status.always_enabled);
    } else {
      // From AC15 the table is not consulted: the number stays 0 and the flag stays on although
      // the record of 0x100 says off.
      EXPECT_EQ(a.id, 0);
      EXPECT_TRUE(a.status.always_enabled);
    }
  }
}

TEST(MviewGroup, FindsTheClosedGroupAfterTheFirstMviewString) {
  const std::vector<XDataValue> values{XDataValue::string("MVIEW"), XDataValue::int16(1),
                                       XDataValue::string("MVIEW"), XDataValue::control("{"),
                                       XDataValue::control("{"),     XDataValue::control("}"),
                                       XDataValue::control("}"),     XDataValue::int16(2)};
  const auto group = find_mview_group(values);
  ASSERT_TRUE(group.has_value());
  // The pair is a half-open range. The string at 0 is skipped because an int16 follows it, the one
  // at 2 opens a group, and the brace at 6 brings the depth back to zero, so the end is 7.
  EXPECT_EQ(group->first, 2u);
  EXPECT_EQ(group->second, 7u);
  // Two opening braces and one closing leave the depth at 1 when the values run out, so there is
  // no group.
  const std::vector<XDataValue> open_group{XDataValue::string("MVIEW"), XDataValue::control("{"),
                                           XDataValue::control("{"), XDataValue::control("}")};
  EXPECT_FALSE(find_mview_group(open_group).has_value());
  // A group that never closes is passed over for a later whole one.
  std::vector<XDataValue> later = open_group;
  for (const XDataValue& v : {XDataValue::string("MVIEW"), XDataValue::control("{"), XDataValue::control("}")})
    later.push_back(v);
  const auto after_open = find_mview_group(later);
  ASSERT_TRUE(after_open.has_value());
  // The open group fills 0 to 3 and the whole one 4 to 6, which gives 4 and 7. The search must
  // therefore resume after a failed start and not give up at the end of the list.
  EXPECT_EQ(after_open->first, 4u);
  EXPECT_EQ(after_open->second, 7u);
  // Unlike the noload check, the name is matched with its letter case.
  EXPECT_FALSE(find_mview_group(std::vector{XDataValue::string("mview"), XDataValue::control("{"),
                                            XDataValue::control("}")})
                   .has_value());
}

}  // namespace
}  // namespace drevanto::io::dwg
