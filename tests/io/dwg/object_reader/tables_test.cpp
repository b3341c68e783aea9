/*
 * These tests write table records field by field into the main, text and handle streams of a
 * Streams object, then parse them with the matching read function and compare the body. No stream
 * carries field names, so the write order in each test is the layout the reader must follow. The
 * readers return plain bodies, and a failed read shows only in check_error on the reader, which is
 * why most tests assert it before looking at values. Where main_remaining_bits is compared with 0,
 * the test also proves that no written field was skipped.
 */
#include <gtest/gtest.h>

#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::Streams;

// Writes the text into the string stream from R2007, else inline in the main stream.
void write_entry_flags(FieldWriter& m, bool dependent) {
  // Before R2007 the entry flags are a bit, a short and the dependent bit. From R2007 one short
  // replaces all three, and 256 in it means dependent. The caller must write the entry name first,
  // as each test here does.
  if (m.family() < DwgVersion::AC21) {
    m.b(false);
    m.bs(0);
    m.b(dependent);
  } else {
    m.bs(dependent ? 256 : 0);
  }
}

// One record is built for each release, with fields added or dropped by the same version gates the
// reader has to apply.
TEST(TableRecords, LayerInEveryRelease) {
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    s.texts().t("WALLS");
    write_entry_flags(s.main, true);
    if (s.family() <= DwgVersion::AC12) {
      // These four bits stand where later releases pack everything into one short. There is no
      // line weight among them, so the test expects 0 for it in this branch.
      for (bool f : {true, false, true, false}) s.main.b(f);
    } else {
      // The value is 224 + 17 = 241: bit 0 is frozen, bit 4 is plot, and the index starts at bit
      // 5. Index 7 must come out as a line weight of 25.
      s.main.bs(static_cast<std::int16_t>((7 << 5) | 0x11));  // index 7, frozen, plot
    }
    s.main.cmc_index(3);
    // Handles are told apart only by position. The plot style (0x0F) and material (0x44) handles
    // come before the linetype, so a wrong release gate on either would put another value where
    // 0x16 is expected.
    s.handles.h(0x0, 5);
    if (s.family() >= DwgVersion::AC15) s.handles.h(0x0F, 5);
    if (s.family() >= DwgVersion::AC21) s.handles.h(0x44, 5);
    s.handles.h(0x16, 5);
    if (v >= DxfVersion::AC1027) s.handles.h(0x99, 5);
    DwgMergedReader r = s.reader();
    const LayerBody layer = read_layer(r, s.family(), v);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(layer.name, "WALLS");
    EXPECT_TRUE(layer.xref_dependent);
    EXPECT_TRUE(layer.frozen);
    EXPECT_EQ(layer.color, Color::index(3));
    EXPECT_EQ(layer.linetype_handle, 0x16u);
    if (s.family() <= DwgVersion::AC12) {
      EXPECT_TRUE(layer.frozen_in_new_viewports);
      EXPECT_TRUE(layer.plot);
      EXPECT_EQ(layer.line_weight, 0);
      EXPECT_FALSE(layer.plot_style_handle.has_value());
    } else {
      EXPECT_TRUE(layer.plot);
      EXPECT_EQ(layer.line_weight, 25);
      EXPECT_EQ(layer.plot_style_handle, std::optional<Handle>(0x0F));
    }
    EXPECT_EQ(layer.material_handle.has_value(), s.family() >= DwgVersion::AC21);
    EXPECT_EQ(layer.extra_layer_handle.has_value(), v >= DxfVersion::AC1027);
  }
}

TEST(TableRecords, LayerLineWeightIndices) {
  // The index is not the weight but a place in a list: 7 gives 25 and 23 gives 211. Above that
  // come the negative special weights, where 28 and 29 share -1, and 24 gives the same -3 as 31.
  const std::vector<std::pair<unsigned, std::int16_t>> cases = {{0, 0},   {7, 25},  {23, 211}, {24, -3},
                                                                  {28, -1}, {29, -1}, {30, -2},  {31, -3}};
  for (const auto& [index, weight] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(layer_line_weight_from_index(index), weight);
  }
}

TEST(TableRecords, LinetypeTextAreas) {
  // Before R2007 the 256-byte area is always there; a text at byte 250 runs to the end.
  {
    Streams s(DxfVersion::AC1015);
    s.main.t("DASHED");
    write_entry_flags(s.main, false);
    s.main.t("__ __");
    s.main.bd(1.5);
    s.main.rc(65);
    // One segment follows, so one segment handle is expected after the first handle in the handle
    // stream.
    s.main.rc(1);
    s.main.bd(0.5);
    // The segment stores an offset into the text area, not the text. From 250 there are 256 - 250
    // = 6 bytes left, which hold A to F with no zero after them, so the end of the area has to end
    // the text.
    s.main.bs(250);
    s.main.rd(0);
    s.main.rd(0);
    s.main.bd(1);
    s.main.bd(0);
    s.main.bs(2);
    for (int i = 0; i < 256; ++i) s.main.rc(i >= 250 ? static_cast<std::uint8_t>('A' + (i - 250)) : 0);
    s.handles.h(0, 5);
    s.handles.h(0x33, 5);
    DwgMergedReader r = s.reader();
    const LinetypeBody lt = read_linetype(r, s.family());
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    ASSERT_EQ(lt.segments.size(), 1u);
    EXPECT_EQ(lt.segments[0].text, "ABCDEF");
    EXPECT_EQ(lt.segment_handles, std::vector<Handle>{0x33});
    // All 256 area bytes must be consumed although the text uses only six, or the reader would
    // stop short of the record's end.
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
  // Before R2007, a negative offset gives no text, not the text at byte 0; one past the area
  // starts at its last byte.
  for (const auto& [offset, want] : {std::pair<std::int16_t, const char*>{-1, ""}, {-250, ""}, {300, "X"}}) {
    SCOPED_TRACE(offset);
    Streams s(DxfVersion::AC1015);
    s.main.t("DASHED");
    write_entry_flags(s.main, false);
    s.main.t("");
    s.main.bd(1.5);
    s.main.rc(65);
    s.main.rc(1);
    s.main.bd(0.5);
    s.main.bs(offset);
    s.main.rd(0);
    s.main.rd(0);
    s.main.bd(1);
    s.main.bd(0);
    s.main.bs(2);
    // Both ends of the area hold three X bytes, so each wrong start shows. Offset -1 moved to 0
    // would give "XXX" and wrapped to 255 would give "X", where "" is wanted. Offset 300 must land
    // on byte 255 and give a single "X".
    for (int i = 0; i < 256; ++i) s.main.rc(i < 3 || i >= 253 ? static_cast<std::uint8_t>('X') : 0);
    s.handles.h(0, 5);
    s.handles.h(0x33, 5);
    DwgMergedReader r = s.reader();
    const LinetypeBody lt = read_linetype(r, s.family());
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    ASSERT_EQ(lt.segments.size(), 1u);
    EXPECT_EQ(lt.segments[0].text, want);
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
  // R2007: no segment with a text, no area.
  {
    Streams s(DxfVersion::AC1021);
    s.text.t("CONT");
    write_entry_flags(s.main, false);
    s.text.t("");
    s.main.bd(0);
    s.main.rc(65);
    // With a segment count of zero the main stream ends here. A reader that still expected the
    // 256-byte area would run past the data and fail the error check.
    s.main.rc(0);
    s.handles.h(0, 5);
    DwgMergedReader r = s.reader();
    const LinetypeBody lt = read_linetype(r, s.family());
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(lt.name, "CONT");
    EXPECT_TRUE(lt.segments.empty());
  }
}

// The nine handles have no counts of their own; the main stream decides how they are split: one
// leading handle, the block entity, 3 owned objects, the end block, 2 inserts and the layout. A
// miscount in any group shifts all that follow.
TEST(TableRecords, BlockHeaderOwnedAndInsertHandles) {
  Streams s(DxfVersion::AC1018);
  s.main.t("*U1");
  write_entry_flags(s.main, false);
  for (bool f : {true, false, false, false}) s.main.b(f);
  s.main.b(true);  // loaded
  s.main.bl(3);    // owned objects
  s.main.bd3({1, 2, 0});
  s.main.t("");
  // Insert counts are nonzero bytes closed by a zero. The number of bytes sets the number of
  // insert handles, so 5 and 7 lead to two handles, not twelve.
  s.main.rc(5);
  s.main.rc(7);
  s.main.rc(0);
  s.main.t("desc");
  // Size of the preview, which must match the two bytes written after it.
  s.main.bl(2);
  s.main.rc(0xAA);
  s.main.rc(0xBB);
  for (Handle h : {0x0, 0x20, 0x21, 0x22, 0x23, 0x24, 0x30, 0x31, 0x40}) s.handles.h(h, 5);
  DwgMergedReader r = s.reader();
  const BlockHeaderBody b = read_block_header(r, s.family());
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
  EXPECT_EQ(b.block_entity_handle, 0x20u);
  EXPECT_EQ(b.owned_entity_handles, (std::vector<Handle>{0x21, 0x22, 0x23}));
  EXPECT_EQ(b.endblk_handle, 0x24u);
  EXPECT_EQ(b.insert_count_bytes, (std::vector<std::uint8_t>{5, 7}));
  EXPECT_EQ(b.insert_handles, (std::vector<Handle>{0x30, 0x31}));
  EXPECT_EQ(b.layout_handle, std::optional<Handle>(0x40));
  EXPECT_EQ(b.preview, (std::vector<std::uint8_t>{0xAA, 0xBB}));
  // This release lists its owned entities one by one, so the first-entity handle stays unset.
  EXPECT_FALSE(b.first_entity_handle.has_value());
}

TEST(TableRecords, BlockControlRejectsAnImpossibleCount) {
  Streams s(DxfVersion::AC1015);
  // The count is 1073741824 and nothing follows it. The reader has to reject it against the data
  // it has before it reserves or loops, then return an empty body with entry_count 0 and leave the
  // error in the reader.
  s.main.bl(1 << 30);
  DwgMergedReader r = s.reader();
  const BlockControlBody c = read_block_control(r);
  EXPECT_TRUE(c.entries.empty());
  EXPECT_EQ(c.entry_count, 0);
  ASSERT_FALSE(r.check_error().has_value());
  EXPECT_NE(r.check_error().error().text().find("Invalid DWG array count 1073741824"), std::string::npos);
}

TEST(TableRecords, VxControlNegativeTwoByteCount) {
  Streams s(DxfVersion::AC1015);
  // The prefix 00 announces a raw two-byte number, low byte first, so 00 80 is 0x8000, or -32768
  // as a signed short. A negative count must give no entries rather than turn into a huge unsigned
  // one.
  s.main.bb(0);
  s.main.rc(0x00);
  s.main.rc(0x80);
  DwgMergedReader r = s.reader();
  EXPECT_TRUE(read_vx_control(r).entries.empty());
}

TEST(TableRecords, ViewDefaultsBefore2007) {
  Streams s(DxfVersion::AC1018);
  s.main.t("TOP");
  write_entry_flags(s.main, false);
  s.main.bd(10);
  s.main.bd(20);
  s.main.rd2({1, 2});
  s.main.bd3({0, 0, 0});
  s.main.bd3({0, 0, 1});
  for (int i = 0; i < 4; ++i) s.main.bd(0);
  for (int i = 0; i < 4; ++i) s.main.b(false);
  s.main.rc(3);
  // The record ends two bits after this point, so lighting, ambient color and UCS axes are not
  // stored at all.
  s.main.b(false);  // paper space
  s.main.b(false);  // no UCS
  s.handles.h(0, 5);
  DwgMergedReader r = s.reader();
  const ViewBody v = read_view(r, s.family());
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
  EXPECT_EQ(v.view.render_mode, std::optional<std::uint8_t>(3));
  // These values come from the reader's defaults, since the remaining-bits check below shows that
  // the record has no field left for them. The X axis is a unit vector, not zero, even without a
  // UCS.
  EXPECT_TRUE(v.view.use_default_lights);
  EXPECT_EQ(v.view.default_lighting_type, 1);
  EXPECT_EQ(v.view.ambient_color, Color::index(250));
  EXPECT_EQ(v.ucs_x_direction, (Vector3{1, 0, 0}));
  EXPECT_EQ(r.main_remaining_bits(), 0);
}

// DIMSTYLE in the two storage orders: every field written is consumed, and defaults stand for
// what the release lacks.
TEST(TableRecords, DimStyleConsumesItsRecord) {
  // One release for each layout: AC1014 has the old order, AC1018 the newer one, AC1021 adds the
  // R2007 fields, and AC1024 adds the two unit suffixes as well.
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    FieldWriter& m = s.main;
    s.texts().t("STANDARD");
    write_entry_flags(m, false);
    const DwgVersion f = s.family();
    if (f <= DwgVersion::AC12) {
      // Only the first bit is set, and it must arrive as dimtol. The same trick marks dimscale
      // below, the one double of 1.0 among values of 0.18.
      for (int i = 0; i < 11; ++i) m.b(i == 0);
      m.rc(2);
      m.rc(0);
      m.b(false);
      m.b(false);
      m.rc(1);
      m.rc(0);
      m.rc(0);
      m.b(false);
      for (int i = 0; i < 3; ++i) m.rc(0);
      m.rc(1);  // DIMTAD
      for (int i = 0; i < 6; ++i) m.bs(2);
      for (int i = 0; i < 17; ++i) m.bd(i == 0 ? 1.0 : 0.18);
      for (int i = 0; i < 5; ++i) s.texts().t("");
      for (int i = 0; i < 3; ++i) m.cmc_index(0);
    } else {
      s.texts().t("");
      s.texts().t("");
      for (int i = 0; i < 9; ++i) m.bd(i == 0 ? 1.0 : 0.18);
      if (f >= DwgVersion::AC21) {
        m.bd(1);
        m.bd(0.7);
        m.bs(1);
        m.cmc_index(0);
      }
      // In this order dimtol is the first of six bits and dimtad follows as a short, where the old
      // order keeps it in a byte.
      for (int i = 0; i < 6; ++i) m.b(i == 0);
      m.bs(1);
      m.bs(0);
      m.bs(0);
      if (f >= DwgVersion::AC21) m.bs(0);
      for (int i = 0; i < 9; ++i) m.bd(0.1);
      m.b(false);
      m.bs(2);
      for (int i = 0; i < 4; ++i) m.b(false);
      for (int i = 0; i < 3; ++i) m.cmc_index(0);
      // The ninth short is dimdsep. It alone holds 46, so a shift by one field would read 2
      // instead.
      for (int i = 0; i < 11; ++i) m.bs(i == 8 ? 46 : 2);
      m.b(false);
      m.b(false);
      for (int i = 0; i < 4; ++i) m.bs(1);
      m.b(false);
      m.bs(3);
      if (f >= DwgVersion::AC21) m.b(true);
      if (f >= DwgVersion::AC24) {
        m.b(false);
        m.bd(100);
        // Number and suffix alternate, but from R2007 the suffixes lie in the text stream. They
        // must be written in the order they are read, so that "mm" ends up in dimmzs and not "cm".
        s.texts().t("cm");
        m.bd(10);
        s.texts().t("mm");
      }
      m.bs(-2);
      m.bs(-2);
    }
    m.b(false);  // trailing bit
    // The old order has 2 handles, the newer one 6, and R2007 adds 3 more. Values run from 0x50
    // upward, so the expected value gives the position: 0x51 is the second handle and 0x55 the
    // sixth.
    const int handle_count = f <= DwgVersion::AC12 ? 2 : f < DwgVersion::AC21 ? 6 : 9;
    for (int i = 0; i < handle_count; ++i) s.handles.h(static_cast<Handle>(0x50 + i), 5);
    DwgMergedReader r = s.reader();
    const DimStyleBody d = read_dimstyle(r, f);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.name, "STANDARD");
    EXPECT_TRUE(d.dimtol);
    EXPECT_DOUBLE_EQ(d.dimscale, 1.0);
    EXPECT_EQ(d.dimtad, 1);
    EXPECT_EQ(d.text_style_handle, 0x51u);
    if (f <= DwgVersion::AC12) {
      // No 3 and no 46 is written in the old order, so dimatfit and dimdsep can only be defaults
      // here.
      EXPECT_EQ(d.dimatfit, 3);
      EXPECT_EQ(d.dimlunit, 2);
      EXPECT_EQ(d.dimdsep, 46);
      EXPECT_FALSE(d.block_handle.has_value());
    } else {
      EXPECT_EQ(d.dimdsep, 46);
      EXPECT_EQ(d.dimlwd, -2);
      EXPECT_EQ(d.block2_handle, std::optional<Handle>(0x55));
      EXPECT_EQ(d.dimfxlon, f >= DwgVersion::AC21);
      EXPECT_EQ(d.linetype_handle.has_value(), f >= DwgVersion::AC21);
      EXPECT_EQ(d.dimmzs, f >= DwgVersion::AC24 ? "mm" : "");
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
