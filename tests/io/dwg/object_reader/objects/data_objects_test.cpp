// The bodies of the data objects and the DGN line-style objects, built field by field.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/objects/data_objects.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dgn_linestyle.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;
namespace data = objects::data;

// Builds record bodies field by field with BodyBuilder, decodes them through read_data_object_data
// or read_dgn_line_style_data, and compares the result with the numbers written. Both readers take
// a class name and return an optional, which is empty when the name or stored type selects no
// record. Damaged input is reported apart from that: the call still returns a record, and the
// failure is read afterwards from check_error on the stream reader. The fields carry no markers,
// so one read too many or too few shifts what follows; many bodies therefore end with kSentinel,
// which comes back intact only after a body of the right length.
constexpr std::int16_t kSentinel = 0x5A5;  // read after the body: proves the body ended in step

// Each kind number is the index of an alternative in the returned variant, so reordering those
// alternatives breaks this table even when the decoding itself is right.
TEST(DataObjectReader, NamesChooseTheKindInAnyCaseAndOthersReadNothing) {
  struct Case {
    const char* name;
    int kind;  // -1: none
  };
  const Case cases[] = {{"INDEX", 7},          {"idbuffer", 6},          {"BreakData", 1},
                        {"ACDSRECORD", 3},     {"ACDSSCHEMA", 4},        {"LAYER_INDEX", 8},
                        {"CELLSTYLEMAP", 2},   {"BREAKPOINTREF", 0},     {"TABLEGEOMETRY", 12},
                        {"LONG_TRANSACTION", 9}, {"PARTIAL_VIEWING_FILTER", 11},
                        {"SPATIAL_INDEX", -1}, {"INDEX_", -1},           {"LAYER_INDEX ", -1},
                        {"DUMMY", -1},         {"", -1},
                        // Upper-cased with the Unicode mapping: a dotless i and a long s reach I and S.
                        {"\u0131dbuffer", 6},   {"LONG_TRAN\u017FACTION", 9}, {"\u0130NDEX", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyBuilder b(DxfVersion::AC1018);
    b.bs(kSentinel);
    auto r = b.reader();
    const auto d = read_data_object_data(r, c.name);
    ASSERT_EQ(d.has_value(), c.kind >= 0);
    if (!d) {
      EXPECT_EQ(r.read_bit_short(), kSentinel);  // nothing consumed
      continue;
    }
    EXPECT_EQ(static_cast<int>(d->index()), c.kind);
    // These kinds consume no bits, so the sentinel is still the next value. The other kinds take
    // the sentinel's bits for fields of their own, which is why only their index is checked here.
    const bool bodiless = c.kind == 0 || c.kind == 3 || c.kind == 4 || c.kind == 9 || c.kind == 11;
    if (bodiless) {
      EXPECT_EQ(r.read_bit_short(), kSentinel);
    }
  }
}

TEST(DataObjectReader, IdBufferIndexAndLayerIndexBodies) {
  {
    BodyBuilder b(DxfVersion::AC1018);
    // One byte, then a handle count of 0: no handle may be read, and the sentinel follows the
    // count directly.
    b.rc(3).bl(0).bs(kSentinel);
    auto r = b.reader();
    const auto d = read_data_object_data(r, "IDBUFFER");
    ASSERT_TRUE(d);
    EXPECT_EQ(std::get<data::IdBuffer>(*d), (data::IdBuffer{3, {}}));
    EXPECT_EQ(r.read_bit_short(), kSentinel);
  }
  {
    BodyBuilder b(DxfVersion::AC1018);
    b.rc(0).bl(2).h(0x51).h(0x52);
    auto r = b.reader();
    EXPECT_EQ(std::get<data::IdBuffer>(*read_data_object_data(r, "IDBUFFER")).handles, (std::vector<Handle>{0x51, 0x52}));
    // check_error returns an expected-like result, so has_value() being true means that no error
    // was recorded. Tests that want a failure assert false and then look at error().
    EXPECT_TRUE(r.check_error().has_value());
  }
  {
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(2451545).bl(43200000).bs(kSentinel);
    auto r = b.reader();
    EXPECT_EQ(std::get<data::Index>(*read_data_object_data(r, "INDEX")), (data::Index{2451545, 43200000}));
    EXPECT_EQ(r.read_bit_short(), kSentinel);
  }
  // The two releases lie on either side of the change in text storage: from AC1021 on, text is
  // UTF-16 and kept in a stream of its own instead of between the numbers. The same entries must
  // come out both ways.
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(v));
    BodyBuilder b(v);
    // Two numbers and the entry count 2 come first, then number, name and handle for each entry:
    // 7, "0", 0x61 and 8, "Walls", 0x62.
    b.bl(10).bl(20).bl(2).bl(7).text("0").h(0x61).bl(8).text("Walls").h(0x62).bs(kSentinel);
    auto r = b.reader();
    const auto li = std::get<data::LayerIndex>(*read_data_object_data(r, "LAYER_INDEX"));
    EXPECT_EQ(li.julian_day, 10);
    EXPECT_EQ(li.milliseconds, 20);
    EXPECT_EQ(li.entries, (std::vector<objects::LayerIndexEntry>{{7, "0", 0x61}, {8, "Walls", 0x62}}));
    EXPECT_EQ(r.read_bit_short(), kSentinel);
  }
}

TEST(DataObjectReader, BreakDataWithARejectedCountStillReadsItsHandles) {
  {
    BodyBuilder b(DxfVersion::AC1018);
    b.bs(4).bl(1);
    // One reference in stored order. The distinct numbers make a swap of two fields show up in the
    // comparison below, which lists the members in the same order.
    b.bs(1).bit(true).bl(2).bs(3).bl(4).bd3({1, 2, 3}).bd3({4, 5, 6}).bs(9);
    b.h(0x71).h(0x72);
    b.bs(kSentinel);
    auto r = b.reader();
    const auto d = std::get<data::BreakData>(*read_data_object_data(r, "BREAKDATA"));
    EXPECT_EQ(d.short_value, 4);
    ASSERT_EQ(d.references.size(), 1u);
    EXPECT_EQ(d.references[0], (objects::BreakPointReference{1, true, 2, 3, 4, {1, 2, 3}, {4, 5, 6}, 9}));
    EXPECT_EQ(d.first_handle, 0x71u);
    EXPECT_EQ(d.second_handle, 0x72u);
    EXPECT_EQ(r.read_bit_short(), kSentinel);
  }
  {
    BodyBuilder b(DxfVersion::AC1018);
    // A million references cannot fit in this short record, so the count is refused and no
    // reference is read. Reading then goes on with the next fields, which here are the two
    // handles; trying to read even one reference would misread what follows the count.
    b.bs(4).bl(1000000).h(0x71).h(0x72);
    auto r = b.reader();
    const auto d = std::get<data::BreakData>(*read_data_object_data(r, "BREAKDATA"));
    EXPECT_TRUE(d.references.empty());
    EXPECT_EQ(d.first_handle, 0x71u);
    EXPECT_EQ(d.second_handle, 0x72u);
    ASSERT_FALSE(r.check_error().has_value());
    EXPECT_NE(r.check_error().error().message().find("Invalid DWG array count 1000000"), std::string::npos);
  }
}

TEST(DataObjectReader, TableGeometryCellsAndTheirContents) {
  BodyBuilder b(DxfVersion::AC1018);
  // The number of cells is a field of its own and not the product of the first two: 2 and 3 would
  // give 6, but the third number says 2 and two cells are read.
  b.bl(2).bl(3).bl(2);
  b.bl(5).bd(1.5).bd(2.5).h(0x81).bl(1);
  // The ten reals 1 to 10 split in order into two points and four single reals: (1, 2, 3), (4, 5,
  // 6) and 7, 8, 9, 10. The integer 7 written after the loop closes the content.
  for (int i = 0; i < 10; ++i) b.bd(i + 1.0);
  b.bl(7);
  b.bl(6).bd(3.0).bd(4.0).h(0x82).bl(0);  // a cell without contents: the next field is its flags
  b.bs(kSentinel);
  auto r = b.reader();
  const auto g = std::get<data::TableGeometry>(*read_data_object_data(r, "TABLEGEOMETRY"));
  EXPECT_EQ(g.first_count, 2u);
  EXPECT_EQ(g.second_count, 3u);
  ASSERT_EQ(g.cells.size(), 2u);
  EXPECT_EQ(g.cells[0].flags, 5u);
  EXPECT_EQ(g.cells[0].width, 1.5);
  EXPECT_EQ(g.cells[0].height, 2.5);
  EXPECT_EQ(g.cells[0].handle, 0x81u);
  ASSERT_EQ(g.cells[0].contents.size(), 1u);
  EXPECT_EQ(g.cells[0].contents[0],
            (objects::CellContentGeometry{{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}, 7}));
  EXPECT_EQ(g.cells[1].flags, 6u);
  EXPECT_TRUE(g.cells[1].contents.empty());
  EXPECT_EQ(g.cells[1].handle, 0x82u);
  EXPECT_EQ(r.read_bit_short(), kSentinel);
}

TEST(DataObjectReader, TableGeometryCutInsideAContentRecordsTheTruncation) {
  BodyBuilder b(DxfVersion::AC1018);
  // One cell announces one content, but only the first of its ten reals is written before the data
  // stops.
  b.bl(1).bl(1).bl(1).bl(0).bd(0).bd(0).h(0x81).bl(1).bd(1.0);
  const auto bytes = b.main_bytes();
  auto r = b.reader_over(bytes);
  const auto g = std::get<data::TableGeometry>(*read_data_object_data(r, "TABLEGEOMETRY"));
  // The cell whose content was cut stays in the result, so a caller has to ask check_error before
  // relying on what the cell holds.
  ASSERT_EQ(g.cells.size(), 1u);
  const auto e = r.check_error();
  ASSERT_FALSE(e.has_value());
  // The two searches fix which failure is reported: the wording for a truncated stream has to
  // appear, and the other wording for an overrun must not.
  EXPECT_NE(e.error().message().find("Truncated DWG stream at bit"), std::string::npos) << e.error().message();
  EXPECT_EQ(e.error().message().find("Read past the end"), std::string::npos) << e.error().message();
}

TEST(DataObjectReader, CellStyleMapReadsEachNamedStyle) {
  BodyBuilder b(DxfVersion::AC1024);
  b.bl(2);
  // A style with its format: type, data flags, overrides, merge, background, layout, content format.
  b.bl(1).bs(1).bl(2).bl(3).cmc_raw(0xC3000005u).bl(4);
  b.bl(5).bl(6).bl(512).bl(0).text("%").bd(0.5).bd(1.0).bl(5).cmc_raw(0xC1000000u).h(0x11).bd(0.18);
  // The short 1 precedes six margins, 0.1 to 0.6.
  b.bs(1);
  for (int i = 0; i < 6; ++i) b.bd(0.1 * (i + 1));
  // Two borders. The first has edge flags 1 and all its fields, among them line weight -2, which
  // means by block, and a 0 after the linetype handle, which means visible. The second has edge
  // flags 0 and ends there, so the next number, 101, is already the style's id.
  b.bl(2).bl(1).bl(0).bl(2).cmc_raw(0xC3000001u).bl(-2).h(0x12).bl(0).bd(0.25).bl(0);
  b.bl(101).bl(1).text("_TITLE");
  // A style without format data.
  b.bl(2).bs(0).bl(102).bl(2).text("_DATA");
  b.bs(kSentinel);
  auto r = b.reader();
  const auto m = std::get<data::CellStyleMap>(*read_data_object_data(r, "CELLSTYLEMAP"));
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
  ASSERT_EQ(m.entries.size(), 2u);
  const auto& t = m.entries[0];
  EXPECT_EQ(t.name, "_TITLE");
  EXPECT_EQ(t.id, 101u);
  // In the raw value 0xC3000005 the high byte 0xC3 marks an indexed colour and the low byte holds
  // the index, 5.
  EXPECT_EQ(t.background_color, Color::from_index(5));
  EXPECT_EQ(t.value_format, "%");
  EXPECT_EQ(t.text_style_handle, 0x11u);
  // 0.1 * 6 gives 0.6000000000000001 in binary floating point, so an exact comparison with 0.6
  // would fail here.
  EXPECT_DOUBLE_EQ(t.margins[5], 0.6);
  ASSERT_EQ(t.borders.size(), 2u);
  EXPECT_EQ(t.borders[0].edge_flags, 1u);
  EXPECT_EQ(t.borders[0].border_type, 2);
  EXPECT_EQ(t.borders[0].line_weight, LineWeight::by_block());
  EXPECT_EQ(t.borders[0].linetype_handle, 0x12u);
  EXPECT_TRUE(t.borders[0].visible);
  EXPECT_EQ(t.borders[1].edge_flags, 0u);
  EXPECT_EQ(m.entries[1].name, "_DATA");
  // With data flags 0 the whole format block is left out of the stream, and the id 102 follows at
  // once. Reading a format anyway would swallow the id and the name.
  EXPECT_EQ(m.entries[1].data_flags, 0);
  EXPECT_EQ(r.read_bit_short(), kSentinel);
}

TEST(DataObjectReader, AHugeCountCostsNothing) {
  for (const char* name : {"IDBUFFER", "CELLSTYLEMAP", "TABLEGEOMETRY", "LAYER_INDEX"}) {
    SCOPED_TRACE(name);
    BodyBuilder b(DxfVersion::AC1018);
    // Puts the fields that come before the count in each layout, so that 0x7FFFFFFF lands exactly
    // on the count. CELLSTYLEMAP needs none because its count comes first.
    if (std::string(name) == "IDBUFFER") b.rc(0);
    if (std::string(name) == "TABLEGEOMETRY") b.bl(0).bl(0);
    if (std::string(name) == "LAYER_INDEX") b.bl(0).bl(0);
    b.bl(0x7FFFFFFF);
    auto r = b.reader();
    const auto d = read_data_object_data(r, name);
    // A refused count still yields a record. Reserving room for 2147483647 entries before checking
    // the count could exhaust memory.
    ASSERT_TRUE(d);
    EXPECT_FALSE(r.check_error().has_value());
  }
}

// --- DGN line styles ------------------------------------------------------------------------------

void head(BodyBuilder& b, const std::string& text, std::int32_t value, std::int32_t type, bool identifier = true) {
  // The fields shared by definitions and components. The sixteen identifier bytes run from 0xA0 to
  // 0xAF, so checking the first and the last one also shows that none was skipped; passing false
  // for identifier ends the head early.
  b.text(text).bl(value).bl(type);
  if (identifier)
    for (int i = 0; i < 16; ++i) b.rc(static_cast<std::uint8_t>(0xA0 + i));
}

void stroke_pattern(BodyBuilder& b, int strokes) {
  // The stroke count closes the fixed part, and each stroke then takes five bits, three reals and
  // two integers. Type 3 and type 6 components both embed this layout, so a change here affects
  // both cases.
  b.bit(true).bit(false).bl(9).bd(1.5).bd(2.5).bit(true).bit(false).bl(strokes);
  for (int i = 0; i < strokes; ++i) b.bit(true).bit(false).bit(true).bit(false).bit(true).bd(1).bd(2).bd(3).bl(4).bl(5);
}

TEST(DgnLineStyleReader, DefinitionInAnyCaseWhateverItsType) {
  for (const char* name : {"LSDEFINITION", "lsdefinition", "LsDefinition"}) {
    SCOPED_TRACE(name);
    BodyBuilder b(DxfVersion::AC1027);
    // Type 5 selects nothing in the component test below, yet this record is decoded: for
    // LSDEFINITION the class name decides and the stored type is merely kept as second_value.
    head(b, "Dash", 7, 5);
    b.bit(true).bd(1.25).bd(2.5).bl(3).bit(false).bit(true).bit(false).bit(true).h(0x91).bs(kSentinel);
    auto r = b.reader();
    const auto rec = read_dgn_line_style_data(r, name);
    ASSERT_TRUE(rec);
    const auto& d = std::get<objects::DgnLsDefinition>(*rec);
    EXPECT_EQ(d.name, "Dash");
    EXPECT_EQ(d.first_value, 7u);
    EXPECT_EQ(d.second_value, 5u);
    EXPECT_EQ(d.identifier[0], 0xA0);
    EXPECT_EQ(d.identifier[15], 0xAF);
    EXPECT_TRUE(d.flag);
    EXPECT_EQ(d.second_real, 2.5);
    EXPECT_EQ(d.third_value, 3u);
    EXPECT_EQ(d.flags, (std::array<bool, 4>{false, true, false, true}));
    EXPECT_EQ(d.root_component, 0x91u);
    EXPECT_EQ(r.read_bit_short(), kSentinel);
  }
}

TEST(DgnLineStyleReader, ComponentsFollowTheirStoredTypeNotTheirClassName) {
  struct Case {
    std::int32_t type;
    int kind;  // -1: none
  };
  // The kind is the index of the component shape, and it does not equal the stored type: 4 gives
  // 3, and 6 gives 4 because 5 is not a component type.
  const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {6, 4}, {0, -1}, {5, -1}, {7, -1}, {-1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BodyBuilder b(DxfVersion::AC1027);
    head(b, "C", 1, c.type);
    b.bd(0.5).rc(0x2A);
    switch (c.type) {
      case 1: b.bd(1).bd(2).bit(true).bit(true).h(0x31); break;
      // The three reals are written together and the handles after them; the reader pairs them by
      // position, so the second handle 0x42 belongs to the second real 20.
      case 2: b.bl(3).bd(10).bd(20).bd(30).h(0x41).h(0x42).h(0x43); break;
      case 3: stroke_pattern(b, 2); break;
      case 4:
        b.bl(2);
        for (int i = 0; i < 2; ++i)
          b.bit(true).bit(false).bit(false).bit(false).bit(false).bit(true).bl(1).bl(2).bl(3).bd(4).bd(5).bd(6).bl(7);
        // The stroke pattern's handle comes before those of the symbols. Taken in the wrong order,
        // 0x50 would end up as the first symbol.
        b.h(0x50).h(0x51).h(0x52);
        break;
      case 6: stroke_pattern(b, 1); b.bl(11).bl(12).bit(true).bl(13); break;
      default: break;
    }
    b.bs(kSentinel);
    auto r = b.reader();
    // The class name is the same for every case and fits only type 1, which shows that the name
    // does not choose the shape.
    const auto rec = read_dgn_line_style_data(r, "LSSYMBOLCOMPONENT");
    ASSERT_EQ(rec.has_value(), c.kind >= 0);
    // The type becomes known only from the head of the record, so unlike an unknown class name
    // this case makes no promise about the stream position.
    if (!rec) continue;
    const auto& comp = std::get<objects::DgnLsComponent>(*rec);
    EXPECT_EQ(comp.component_kind(), c.kind);
    EXPECT_EQ(comp.real, 0.5);
    EXPECT_EQ(comp.byte, 0x2A);
    const auto& shape = comp.data.shape;
    if (const auto* s = std::get_if<objects::DgnLsSymbolComponent>(&shape)) {
      EXPECT_EQ(s->symbol, 0x31u);
    }
    if (const auto* k = std::get_if<objects::DgnLsCompoundComponent>(&shape)) {
      EXPECT_EQ(k->entries, (std::vector<objects::DgnLsCompoundEntry>{{0x41, 10}, {0x42, 20}, {0x43, 30}}));
    }
    if (const auto* s = std::get_if<objects::DgnLsStrokePatternComponent>(&shape)) {
      EXPECT_EQ(s->pattern.stroke_flags, 2);
      EXPECT_EQ(s->pattern.strokes.size(), 2u);
    }
    if (const auto* p = std::get_if<objects::DgnLsPointComponent>(&shape)) {
      EXPECT_EQ(p->stroke_pattern, 0x50u);
      ASSERT_EQ(p->symbols.size(), 2u);
      EXPECT_EQ(p->symbols[0].symbol, 0x51u);
      EXPECT_EQ(p->symbols[1].symbol, 0x52u);
      EXPECT_EQ(p->symbols[1].last_value, 7u);
    }
    if (const auto* i = std::get_if<objects::DgnLsInternalComponent>(&shape)) {
      EXPECT_EQ(i->pattern.strokes.size(), 1u);
      EXPECT_EQ(i->third_value, 13u);
    }
    EXPECT_EQ(r.read_bit_short(), kSentinel);
  }
}

// The 16 bytes are requested in one piece, 16 * 8 = 128 bits, as the message shows. When they are
// missing, the identifier is all zero and the definition is returned along with the error.
TEST(DgnLineStyleReader, ARecordEndingAfterItsHeadHasAZeroIdentifier) {
  BodyBuilder b(DxfVersion::AC1018);
  head(b, "", 1, 5, false);
  auto r = b.reader();
  const auto rec = read_dgn_line_style_data(r, "LSDEFINITION");
  ASSERT_TRUE(rec);
  EXPECT_EQ(std::get<objects::DgnLsDefinition>(*rec).identifier, objects::DgnLsIdentifier{});
  const auto e = r.check_error();
  ASSERT_FALSE(e.has_value());
  EXPECT_NE(e.error().message().find("requested 128 bits"), std::string::npos) << e.error().message();
}

}  // namespace
}  // namespace drevanto::io::dwg
