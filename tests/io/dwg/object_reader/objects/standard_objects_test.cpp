/*
 * Feeds hand-written record bodies to decode_standard_object by type code and checks the document
 * objects that come out. A test writes its fields with BodyBuilder in stored order, takes a
 * context with handles, release and name tables from Fixture, and hands both to decode, which also
 * checks that the reader ended without an error. as<T> then gives typed access to the object. The
 * proxy tests call decode_standard_object directly, because the end of the main data must be set
 * on the reader first. One field too many or too few in a body shifts the bits of whatever follows
 * it.
 */
#include "io/dwg/dwg_document_builder/standard_objects.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "objects/all.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;
namespace codes = standard_object_codes;

// Names and handles that the decoder can look up. Tests use handles missing from these tables,
// such as linetype 0x99 or text style 0x31, to reach the fallback names, so adding entries here
// can change what a test proves.
struct Fixture {
  std::unordered_map<Handle, std::string> views{{0x61, "Front"}};
  std::unordered_map<Handle, SharedName> linetypes{{0x16, "DASHED"}};
  std::unordered_map<Handle, std::string> text_styles{{0x30, "Notes"}};
  std::vector<std::string> custom{"CENTER", "HIDDEN"};
  std::vector<Handle> reactors{0x0C, 0x0D};

  // The context receives the addresses of the three maps, not copies, so the fixture has to
  // outlive each context made from it. That is why tests keep it in a local declared first.
  StandardObjectContext context(DxfVersion release) const {
    StandardObjectContext c;
    c.handle = 0x40;
    c.owner = 0x0C;
    c.xdictionary = 0x41;
    c.reactors = reactors;
    c.release = release;
    c.family = family_or(release, DwgVersion::AC15);
    c.view_names = &views;
    c.linetype_names = &linetypes;
    c.text_style_names = &text_styles;
    c.custom_linetype_names = custom;
    return c;
  }
};

// Decodes a body that is expected to succeed. The checks are EXPECT and not ASSERT because ASSERT
// needs a function returning void; on failure an empty result is returned and the test goes on.
StandardObjectResult decode(std::int16_t code, const BodyBuilder& b, const StandardObjectContext& c) {
  auto reader = b.reader(c.handle);
  auto r = decode_standard_object(code, reader, c);
  // check_error gives an expected-like value: has_value() being true means that no error was
  // recorded.
  EXPECT_TRUE(reader.check_error().has_value());
  EXPECT_TRUE(r.has_value());
  return r ? std::move(*r) : StandardObjectResult{};
}

// Returns a reference into the result, so the result must stay alive as long as the reference is
// used. Callers therefore keep it in a named local, or use the reference within the same full
// expression.
template <typename T>
const T& as(const StandardObjectResult& r) {
  const T* p = r.object.as<T>();
  if (p == nullptr) {
    ADD_FAILURE() << "wrong object kind";
    // Static, so that the returned reference stays valid after the function ends. The failure is
    // already recorded by then, and the caller's checks simply run against default values.
    static const T empty{};
    return empty;
  }
  return *p;
}

// A code the decoder does not handle gives a result without a value, and is_standard_object_code
// must agree with that, since a caller can ask it beforehand.
TEST(StandardObjects, CodesWithoutAnArmAreLeftToTheCaller) {
  Fixture f;
  BodyBuilder b(DxfVersion::AC1018);
  for (const std::int16_t code : {42, 120, 121, 500}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(is_standard_object_code(code));
    auto reader = b.reader();
    EXPECT_FALSE(decode_standard_object(code, reader, f.context(DxfVersion::AC1018)).has_value());
  }
  EXPECT_TRUE(is_standard_object_code(codes::kXRecord));
  EXPECT_TRUE(is_standard_object_code(codes::kProxyObject));
  EXPECT_TRUE(is_standard_object_code(codes::kTableContent));
  EXPECT_TRUE(is_standard_object_code(codes::kField));
}

TEST(StandardObjects, CommonDataOnlyWhereTheKindKeepsIt) {
  Fixture f;
  const auto c = f.context(DxfVersion::AC1018);
  // The context always offers a dictionary handle and two reactors; with_common tells whether the
  // decoded kind keeps them. Handle and owner are expected on all six kinds.
  struct Case {
    std::int16_t code;
    bool with_common;
    objects::ObjectType kind;
  } cases[] = {
      {codes::kDummy, true, objects::ObjectType::DataObject},
      {codes::kLongTransaction, true, objects::ObjectType::DataObject},
      {codes::kObjectPtr, true, objects::ObjectType::DataObject},
      {codes::kPlaceholder, false, objects::ObjectType::Placeholder},
      {codes::kImageDefinitionReactor, false, objects::ObjectType::ImageDefinitionReactor},
      {codes::kWipeoutVariables, false, objects::ObjectType::WipeoutVariables},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(2);  // the reactor's class version; the wipeout's display frame reads its first bits
    const auto r = decode(k.code, b, c);
    ASSERT_TRUE(r.object);
    EXPECT_EQ(r.object->kind(), k.kind);
    EXPECT_EQ(r.object->handle, 0x40u);
    EXPECT_EQ(r.object->owner, 0x0Cu);
    EXPECT_EQ(r.object->xdictionary_handle.has_value(), k.with_common);
    EXPECT_EQ(r.object->reactors.size(), k.with_common ? 2u : 0u);
  }
  // An empty body is enough for this kind: its name comes from the type code, not from the record.
  BodyBuilder none(DxfVersion::AC1018);
  EXPECT_EQ(as<objects::DataObject>(decode(codes::kObjectPtr, none, c)).dxf_name(), "OBJECT_PTR");
}

TEST(StandardObjects, MLineStyleFlagsAndLinetypeNames) {
  Fixture f;
  // Before handles are used, an element names its linetype by index. The index counts from zero
  // into the custom names, so 1 gives HIDDEN, while 0x7FFF, 0x7FFE and the negative -1 all give
  // BYLAYER.
  struct Element {
    std::int16_t index;
    const char* expected;
  } elements[] = {{0x7FFF, "BYLAYER"}, {0x7FFE, "BYLAYER"}, {1, "HIDDEN"}, {-1, "BYLAYER"}};
  BodyBuilder b(DxfVersion::AC1015);
  // The flag word 0x0713 sets 0x01, 0x02, 0x10, 0x100, 0x200 and 0x400, one bit for each of the
  // six flags expected true below. The extra 0x0080 must not survive into flags_word(). The
  // closing byte is the element count and has to match the loop that follows.
  b.text("WALL").text("d").bs(0x0713 | 0x0080).cmc_index(2).bd(0.5).bd(1.0).rc(4);
  for (const auto& e : elements) b.bd(0.1).cmc_index(1).bs(e.index);
  const auto r = decode(codes::kMLineStyle, b, f.context(DxfVersion::AC1015));
  const auto& s = as<objects::MLineStyle>(r);
  EXPECT_EQ(s.name, "WALL");
  EXPECT_TRUE(s.fill_on);
  EXPECT_TRUE(s.show_miters);
  EXPECT_TRUE(s.start_square_cap);
  EXPECT_FALSE(s.start_inner_arcs);
  EXPECT_FALSE(s.start_round_cap);
  EXPECT_TRUE(s.end_square_cap);
  EXPECT_TRUE(s.end_inner_arcs);
  EXPECT_TRUE(s.end_round_cap);
  EXPECT_EQ(s.flags_word() & 0x0080, 0);  // bits without a meaning are dropped
  EXPECT_EQ(s.start_angle, 0.5);
  EXPECT_FALSE(s.xdictionary_handle.has_value());
  ASSERT_EQ(s.elements.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.elements[i].line_type, elements[i].expected);
  }

  // In this release an element carries a linetype handle in place of the index. 0x16 is in the
  // fixture and resolves to DASHED; 0x99 is not and falls back to BYLAYER.
  BodyBuilder b32(DxfVersion::AC1032);
  b32.text("S").text("").bs(0).cmc_raw(0xC0000000u).bd(0).bd(0).rc(2);
  b32.bd(0.5).cmc_raw(0xC0000000u).h(0x16);
  b32.bd(-0.5).cmc_raw(0xC0000000u).h(0x99);
  const auto r32 = decode(codes::kMLineStyle, b32, f.context(DxfVersion::AC1032));
  const auto& s32 = as<objects::MLineStyle>(r32);
  ASSERT_EQ(s32.elements.size(), 2u);
  EXPECT_EQ(s32.elements[0].line_type, "DASHED");
  EXPECT_EQ(s32.elements[0].line_type_handle, 0x16u);
  EXPECT_EQ(s32.elements[1].line_type, "BYLAYER");
}

void write_plot_settings(BodyBuilder& b, double x0, double y0, double x1, double y1, std::int16_t scale_type,
                         std::int16_t units, std::int16_t rotation, std::int16_t plot_type) {
  // Writes the plot fields shared by the plot settings and layout bodies. The window corners go
  // out in the order given, so a caller can store them reversed, and the layout test appends its
  // own fields after these.
  b.text("Setup").text("printer").bs(0x0181).bd(1).bd(2).bd(3).bd(4).bd(210).bd(297).text("A4");
  b.bd2(0, 0).bs(units).bs(rotation).bs(plot_type).bd2(x0, y0).bd2(x1, y1);
  b.bd(1).bd(1).text("").bs(scale_type).bd(1).bd2(0, 0);
  b.bs(7).bs(9).bs(300).h(0x61);  // family 3: shade plot values, plot-view handle
}

TEST(StandardObjects, PlotSettingsClampsEnumerationsAndOrdersTheWindow) {
  Fixture f;
  const auto c = f.context(DxfVersion::AC1018);
  // Of the scale types tried, 0 and those from 16 to 31 are kept, and the others become 1. The
  // fallback is a fixed value rather than the nearest bound: 40 gives 1, not 31.
  struct Case {
    std::int16_t scale_type, expected_scale;
  } cases[] = {{0, 0}, {7, 1}, {15, 1}, {16, 16}, {20, 20}, {31, 31}, {40, 1}, {-2, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.scale_type);
    BodyBuilder b(DxfVersion::AC1018);
    // Each setting here is out of range and lands on its own default: units 9 and rotation 4
    // become 0, plot type 6 becomes 4, shade mode 7 becomes 0 and resolution level 9 becomes 2.
    // The corners (30,40) and (10,20) are stored reversed and come back ordered.
    write_plot_settings(b, 30, 40, 10, 20, k.scale_type, 9, 4, 6);
    const auto r = decode(codes::kPlotSettings, b, c);
    const auto& ps = as<objects::PlotSettings>(r);
    EXPECT_EQ(ps.plot.standard_scale_type, k.expected_scale);
    EXPECT_EQ(ps.plot.window_lower_left, (Vector2{10, 20}));
    EXPECT_EQ(ps.plot.window_upper_right, (Vector2{30, 40}));
    EXPECT_EQ(ps.plot.paper_units, 0);
    EXPECT_EQ(ps.plot.rotation, 0);
    EXPECT_EQ(ps.plot.plot_type, 4);
    EXPECT_EQ(ps.plot.shade_plot_mode, 0);
    EXPECT_EQ(ps.plot.shade_plot_resolution_level, 2);
    EXPECT_EQ(ps.plot.shade_plot_custom_dpi, 300);
    EXPECT_EQ(ps.plot.flags, 0x0181);
    EXPECT_EQ(ps.plot.page_setup_name, "Setup");
    EXPECT_EQ(ps.plot.plot_view_name, "Front");  // from the plot-view handle
    EXPECT_EQ(ps.xdictionary_handle, std::optional<Handle>(0x41));
  }
}

TEST(StandardObjects, LayoutKeepsEveryValueAsStored) {
  Fixture f;
  BodyBuilder b(DxfVersion::AC1018);
  // The same values as in the plot settings test, but a layout must return them unchanged: scale
  // type 7 stays 7, and the window keeps (30,40) as its first corner.
  write_plot_settings(b, 30, 40, 10, 20, 7, 9, 4, 6);
  b.text("Layout1").bs(1).bs(0).bd3({0, 0, 0}).rd(0).rd(0).rd(12).rd(9);
  b.bd3({0, 0, 0}).bd3({1, 0, 0}).bd3({0, 1, 0}).bd(0).bs(0).bd3({0, 0, 0}).bd3({5, 5, 0});
  // The count 2 covers only the last two handles. The four before it are the block record, the
  // viewport, the base UCS and the UCS, in that order, so swapping two of them would swap the
  // fields checked below.
  b.bl(2).h(0x1E).h(0x90).h(0x91).h(0x92).h(0xA0).h(0xA1);
  const auto r = decode(codes::kLayout, b, f.context(DxfVersion::AC1018));
  const auto& l = as<objects::Layout>(r);
  EXPECT_EQ(l.name, "Layout1");
  EXPECT_EQ(l.tab_order, 1);
  EXPECT_EQ(l.plot.standard_scale_type, 7);
  EXPECT_EQ(l.plot.window_lower_left, (Vector2{30, 40}));
  EXPECT_EQ(l.plot.paper_units, 9);
  EXPECT_EQ(l.plot.plot_type, 6);
  EXPECT_EQ(l.plot.plot_view_name, "Front");
  EXPECT_EQ(l.limits_max, (Vector2{12, 9}));
  EXPECT_EQ(l.extents_max, (Vector3{5, 5, 0}));
  EXPECT_EQ(l.block_record_handle, 0x1Eu);
  EXPECT_EQ(l.viewport_handle, 0x90u);
  EXPECT_EQ(l.base_ucs_handle, 0x91u);
  EXPECT_EQ(l.ucs_handle, 0x92u);
  EXPECT_EQ(l.viewport_handles, (std::vector<Handle>{0xA0, 0xA1}));
  EXPECT_EQ(l.reactors, f.reactors);
}

TEST(StandardObjects, XRecordKeepsRawCopyAndCloningFlag) {
  Fixture f;
  // One value on each side of the limit: 3 is kept, 6 is replaced by 0.
  for (const std::int16_t cloning : {3, 6}) {
    SCOPED_TRACE(cloning);
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(5).rc(70).rc(0).rc(1).rc(0).rc(9).bs(cloning);  // code 70 = 1, then a stray byte
    const auto r = decode(codes::kXRecord, b, f.context(DxfVersion::AC1018));
    const auto& x = as<objects::XRecord>(r);
    ASSERT_EQ(x.entries.size(), 1u);
    // The block is not kept beside the record: it is cut out of it, where it began mid-byte.
    EXPECT_EQ(x.data_size, 5u);
    // The count 5 is a bit long of ten bits, a two-bit prefix and one byte, so the block starts
    // two bits into a byte and xrecord_data_block has to shift it back into whole bytes.
    EXPECT_NE(x.data_bit % 8, 0u);
    EXPECT_EQ(xrecord_data_block(x), (std::vector<std::uint8_t>{70, 0, 1, 0, 9}));
    EXPECT_EQ(x.cloning_flags, cloning < 6 ? cloning : 0);
    // The last byte, 9, is too short for a two-byte group code, so decoding ends incomplete yet
    // keeps the pair before it.
    EXPECT_FALSE(x.complete);
    EXPECT_EQ(x.xdictionary_handle, std::optional<Handle>(0x41));
    ASSERT_TRUE(x.raw_record);
    EXPECT_EQ(x.raw_record->data, b.main_bytes());
    EXPECT_EQ(x.raw_record->version, DxfVersion::AC1018);
  }
}

TEST(StandardObjects, GroupScaleAndSortTable) {
  Fixture f;
  const auto c = f.context(DxfVersion::AC1018);
  BodyBuilder g(DxfVersion::AC1018);
  // The record gives a description but no name, so the name stays empty. The reactors from the
  // context are not kept for a group either.
  g.text("desc").bs(1).bs(0).bl(1).h(0x70);
  const auto rg = decode(codes::kGroup, g, c);
  const auto& group = as<objects::Group>(rg);
  EXPECT_TRUE(group.name.empty());
  EXPECT_TRUE(group.unnamed);
  EXPECT_FALSE(group.selectable);
  EXPECT_EQ(group.entity_handles, (std::vector<Handle>{0x70}));
  EXPECT_TRUE(group.reactors.empty());

  BodyBuilder s(DxfVersion::AC1018);
  // The units 1 and 2 do not make a unit scale, yet the flag says so; the mismatch shows that the
  // flag is not recomputed from them.
  s.bs(0).text("1:2").bd(1.0).bd(2.0).bit(true);
  const auto rs = decode(codes::kScale, s, c);
  EXPECT_TRUE(as<objects::Scale>(rs).is_unit_scale);  // stored flag wins
  EXPECT_EQ(as<objects::Scale>(rs).drawing_units, 2.0);

  BodyBuilder t(DxfVersion::AC1018);
  t.bl(3);
  // The sort handles lie in the main data while the owner and the entities come from the handle
  // stream, and the two lists are paired by position: 0x70 with 0x81, 0x71 with 0x82, 0x70 with
  // 0x83. The later pair for 0x70 replaces the earlier one, which leaves two entries.
  t.main().write_handle(0, 0x81);
  t.main().write_handle(0, 0x82);
  t.main().write_handle(0, 0x83);
  t.h(0x1F, 4).h(0x70, 4).h(0x71, 4).h(0x70, 4);
  const auto rt = decode(codes::kSortEntitiesTable, t, c);
  const auto& table = as<objects::SortEntitiesTable>(rt);
  EXPECT_EQ(table.block_owner_handle, 0x1Fu);
  EXPECT_EQ(table.entries(), (std::vector<objects::SortEntsEntry>{{0x70, 0x83}, {0x71, 0x82}}));
}

TEST(StandardObjects, ImageDefinitionSizesAndUnits) {
  Fixture f;
  // Sizes are stored as doubles and become unsigned pixel counts: a negative width gives 0, 1023.9
  // loses its fraction, and 1e12 stops at the largest 32-bit value. Units 2 and 5 are kept, and 3
  // becomes 0.
  struct Case {
    double width;
    std::uint32_t expected;
    std::uint8_t units, expected_units;
  } cases[] = {{-3.5, 0, 2, 2}, {1023.9, 1023, 5, 5}, {1e12, 4294967295u, 3, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.width);
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(0).rd(k.width).rd(10.0).text("a.png").bit(true).rc(k.units).rd(1).rd(1);
    const auto r = decode(codes::kImageDefinition, b, f.context(DxfVersion::AC1018));
    const auto& d = as<objects::ImageDefinition>(r);
    EXPECT_EQ(d.width_pixels, k.expected);
    EXPECT_EQ(d.height_pixels, 10u);
    EXPECT_EQ(d.resolution_units, k.expected_units);
    EXPECT_EQ(d.file_path, "a.png");
  }
}

TEST(StandardObjects, UnderlayKindFromTheTypeCode) {
  Fixture f;
  const std::pair<std::int16_t, objects::UnderlayDefinition::Format> cases[] = {
      {codes::kPdfDefinition, objects::UnderlayDefinition::Format::Pdf},
      {codes::kDwfDefinition, objects::UnderlayDefinition::Format::Dwf},
      {codes::kDgnDefinition, objects::UnderlayDefinition::Format::Dgn}};
  for (const auto& [code, format] : cases) {
    SCOPED_TRACE(code);
    BodyBuilder b(DxfVersion::AC1024);
    // The body is identical for all three codes, file extension included, so only the type code
    // can decide the format.
    b.text("f.pdf").text("2");
    const auto r = decode(code, b, f.context(DxfVersion::AC1024));
    const auto& u = as<objects::UnderlayDefinition>(r);
    EXPECT_EQ(u.format, format);
    EXPECT_EQ(u.file_name, "f.pdf");
    EXPECT_EQ(u.name, "2");
  }
}

TEST(StandardObjects, BookColorAndRasterVariables) {
  Fixture f;
  BodyBuilder b(DxfVersion::AC1018);
  // The low three bytes of the colour word are red, green and blue: FF, 80 and 00 give 255, 128
  // and 0.
  b.bs(0).bl(static_cast<std::int32_t>(0xC2FF8000u)).rc(3).text("ORANGE").text("BOOK");
  const auto r = decode(codes::kBookColor, b, f.context(DxfVersion::AC1018));
  const auto& bc = as<objects::BookColor>(r);
  EXPECT_EQ(bc.color, Color::true_color(255, 128, 0));
  EXPECT_EQ(bc.color_name, "ORANGE");
  EXPECT_EQ(bc.book_name, "BOOK");

  BodyBuilder v(DxfVersion::AC1018);
  // Only the last field differs from 1, so reading units one field too early would show.
  v.bl(1).bs(1).bs(1).bs(2);
  const auto rv = decode(codes::kRasterVariables, v, f.context(DxfVersion::AC1018));
  EXPECT_EQ(as<objects::RasterVariables>(rv).units, 2);
}

TEST(StandardObjects, ProxyObjectKeepsItsBits) {
  Fixture f;
  BodyBuilder b(DxfVersion::AC1018);
  // The version word holds two 16-bit halves: the low one, 0x0019, is the version, and the high
  // one, 0xFFFF, reads as the signed maintenance version -1.
  b.bl(501).text("MyClass").bl(static_cast<std::int32_t>(0xFFFF0019u)).bit(true);
  // 13 more bits of payload: 1010101010101
  for (int i = 0; i < 13; ++i) b.bit(i % 2 == 0);
  b.h(0x77, 3).h(0x78, 5);
  const auto bytes = b.main_bytes();
  // The record's main stream ends exactly after the payload.
  auto reader = b.reader_over(bytes);
  // The payload stores no length of its own; it runs up to this limit. It must be set before
  // decoding, or the count of 13 bits could not be known.
  reader.set_main_data_end(b.main().position_in_bits());
  auto r = decode_standard_object(codes::kProxyObject, reader, f.context(DxfVersion::AC1018));
  ASSERT_TRUE(reader.check_error().has_value());
  ASSERT_TRUE(r.has_value());
  const auto& p = as<objects::ProxyObject>(*r);
  EXPECT_EQ(p.class_id, 501);
  EXPECT_EQ(p.class_text, "MyClass");
  EXPECT_EQ(p.dwg_version, 0x19);
  EXPECT_EQ(p.maintenance_version, -1);
  EXPECT_EQ(p.version_word, 0xFFFF0019u);
  EXPECT_TRUE(p.original_data_is_dxf);
  EXPECT_EQ(p.data.bit_count, 13u);
  // Bits are packed from the top: the first eight, 10101010, make 0xAA, and the remaining 10101 is
  // padded with three zero bits to 0xA8.
  EXPECT_EQ(p.data.data(), (std::vector<std::uint8_t>{0xAA, 0xA8}));
  ASSERT_GE(p.references.size(), 2u);
  EXPECT_EQ(p.references[0], (objects::ObjectReference{0x77, objects::ReferenceKind::HardOwner}));
  EXPECT_EQ(p.references[1], (objects::ObjectReference{0x78, objects::ReferenceKind::HardPointer}));
  EXPECT_EQ(p.reactors, f.reactors);
}

TEST(StandardObjects, TableStyleRowsNameTheTextStylesTheDrawingHolds) {
  Fixture f;
  BodyBuilder b(DxfVersion::AC1018);
  b.text("").bs(0).bs(0).bd(0.06).bd(0.06).bit(false).bit(false);
  // read_table_style alone leaves the name at Standard; the lookup through the context is what
  // turns 0x30 into Notes. The unknown 0x31 keeps its handle even though its name falls back.
  for (const Handle style : {Handle{0x30}, Handle{0}, Handle{0x31}}) {
    b.h(style).bd(0.18).bs(5).cmc_raw(0xC1000000u).cmc_raw(0xC3000007u).bit(false);
    for (int k = 0; k < 6; ++k) b.bs(-2).bit(true).cmc_raw(0xC1000000u);
  }
  const auto r = decode(codes::kTableStyle, b, f.context(DxfVersion::AC1018));
  const auto& t = as<objects::TableStyle>(r);
  EXPECT_EQ(t.row_styles[0].text_style_name, "Notes");
  EXPECT_EQ(t.row_styles[1].text_style_name, "Standard");  // no handle
  EXPECT_EQ(t.row_styles[2].text_style_name, "Standard");  // a handle the drawing does not hold
  EXPECT_EQ(t.row_styles[2].text_style_handle, Handle{0x31});
}

TEST(StandardObjects, ProxyObjectVersionWordFromR2018) {
  Fixture f;
  BodyBuilder b(DxfVersion::AC1032);
  // Here the version word comes as two separate values and is joined as 3 shifted left by 16, plus
  // 0x21. Nothing is written after the format bit, so the payload is empty.
  b.bl(500).text("").bl(0x21).bl(3).bit(false);
  auto reader = b.reader();
  reader.set_main_data_end(b.main().position_in_bits());
  auto r = decode_standard_object(codes::kProxyObject, reader, f.context(DxfVersion::AC1032));
  ASSERT_TRUE(r.has_value());
  const auto& p = as<objects::ProxyObject>(*r);
  EXPECT_EQ(p.version_word, 0x00030021u);
  EXPECT_EQ(p.data.bit_count, 0u);
}

}  // namespace
}  // namespace drevanto::io::dwg
