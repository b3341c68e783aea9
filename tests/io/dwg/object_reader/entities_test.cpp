/*
 * Writes DWG entity bodies field by field and checks what the body readers make of them, along
 * with the lookup from class names to type codes. A test fills the main, text and handle streams
 * of a Streams object, turns it into a DwgMergedReader and hands that to a reader function. The
 * fields carry no tags, so a release condition on a write must match the reader's own, or later
 * fields shift. An empty error string means success, and zero remaining main bits means the whole
 * body was consumed. The random-bits test checks only that the readers return.
 */
#include <gtest/gtest.h>

#include <random>

#include "io/dwg/dwg_stream_readers/object_reader/common.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::Streams;
using test::error_of;

TEST(ClassTypeCodes, NamesAndAliases) {
  // A default ClassTypeCode is the answer for a name without a match, and LINE and DICTIONARY get
  // it too. Case does not matter, so mesh and Mesh both give 0xFFFE, but the whole name has to
  // match, which is why MESHX gives nothing. The last literal is split in two because C and A are
  // hex digits and would otherwise be taken into the escape before them.
  const std::vector<std::pair<std::string, ClassTypeCode>> cases = {
      {"mesh", {true, 0xFFFE}},         {"Mesh", {true, 0xFFFE}},        {"MESHX", {}},
      {"GEODATA", {true, 131}},         {"AcDbGeoData", {true, 131}},    {"NAVISWORKSMODEL", {true, 0xFFE7}},
      {"COORDINATION_MODEL", {true, 0xFFE7}}, {"AcIdBlockReference", {true, 7}}, {"LINE", {}},
      {"DICTIONARY", {}},               {"", {}},                        {"\xC5\xBF" "CALE", {true, 126}},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dxf_name_to_type_code(name), expected);
  }
}

TEST(EntityBodies, LwPolylineCompressedAndRawPoints) {
  // The same three points go through both layouts: raw stores each one as two full doubles, the
  // other does so for the first point only.
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw);
    Streams s(DxfVersion::AC1018);
    FieldWriter& m = s.main;
    // Bit 0x10 announces a bulge count and 0x8 an elevation. The normal is not announced, so the
    // reader has to supply (0, 0, 1) itself.
    m.bs(0x10 | 0x8);
    m.bd(2.5);  // elevation
    m.bl(3);
    m.bl(2);  // bulges
    const Vector2 pts[3] = {{1, 2}, {1, 5}, {7, 5}};
    for (int i = 0; i < 3; ++i) {
      if (raw || i == 0) {
        m.rd2(pts[i]);
      } else {
        // A DD is coded against a default, here the same coordinate of the previous point. From
        // (1, 2) to (1, 5) the x equals its default and the y does not, so both outcomes are
        // covered.
        m.dd(pts[i].x, pts[i - 1].x);
        m.dd(pts[i].y, pts[i - 1].y);
      }
    }
    m.bd(0.5);
    m.bd(-1.0);
    DwgMergedReader r = s.reader();
    const LwPolylineBody body = read_lwpolyline_body(r, s.family(), raw);
    ASSERT_EQ(error_of(r), "");
    EXPECT_DOUBLE_EQ(body.elevation, 2.5);
    EXPECT_EQ(body.normal, (Vector3{0, 0, 1}));
    ASSERT_EQ(body.vertices.size(), 3u);
    // Two bulges for three points: they go to the vertices in order, so vertex 1 gets -1 and
    // vertex 2 keeps 0.
    EXPECT_EQ(body.vertices[1], (entities::LwVertex{{1, 5}, -1.0, 0, 0, 0}));
    EXPECT_EQ(body.vertices[2], (entities::LwVertex{{7, 5}, 0.0, 0, 0, 0}));
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
}

TEST(EntityBodies, LwPolylineCountGuards) {
  struct Case {
    const char* name;
    std::int32_t points;
    std::int32_t bulges;
    std::string error_prefix;
  };
  // The point count is weighed against the bits that are left: 1048576 points at two 2-bit DD
  // codes each need 4194304 bits, while the sixteen doubles below supply 1024. Three points do
  // fit, so the first case fails on its four bulges alone.
  const std::vector<Case> cases = {
      {"bulges exceed points", 3, 4, "LWPOLYLINE optional array exceeds vertex count"},
      {"points exceed bits", 1 << 20, 0, "Invalid DWG count 1048576: needs 4 main bits per item"},
      {"negative points", -5, 0, "Invalid DWG count -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Streams s(DxfVersion::AC1015);
    s.main.bs(0x10 | 0x4);
    s.main.bd(0.25);
    s.main.bl(c.points);
    s.main.bl(c.bulges);
    for (int i = 0; i < 16; ++i) s.main.rd(1.0);
    DwgMergedReader r = s.reader();
    const LwPolylineBody body = read_lwpolyline_body(r, s.family(), false);
    EXPECT_TRUE(body.vertices.empty());
    // The width is stored ahead of the counts, so it must survive the failure even though the
    // vertices are dropped.
    EXPECT_DOUBLE_EQ(body.constant_width, 0.25);
    // With start position 0, rfind can match only at index 0, which makes this a starts-with test.
    EXPECT_EQ(error_of(r).rfind(c.error_prefix, 0), 0u) << error_of(r);
  }
}

TEST(EntityBodies, TextDataFlags) {
  // All fields left out but the insertion point, normal, thickness, height and value.
  {
    Streams s(DxfVersion::AC1015);
    // A set bit in this byte means that a field is absent. With all eight set the reader has to
    // supply the defaults, among them a width factor of 1 and an elevation of 0.
    s.main.rc(0xFF);
    s.main.rd2({3, 4});
    s.main.be({0, 0, 1});
    s.main.bt(0);
    s.main.rd(2.5);
    s.main.t("Hi");
    s.handles.h(0x11, 5);
    DwgMergedReader r = s.reader();
    const TextEntityData t = read_text(r, s.family());
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(t.value, "Hi");
    EXPECT_EQ(t.insertion_point, (Vector3{3, 4, 0}));
    EXPECT_EQ(t.alignment_point, (Vector3{0, 0, 0}));
    EXPECT_DOUBLE_EQ(t.width_factor, 1.0);
    EXPECT_DOUBLE_EQ(t.height, 2.5);
    EXPECT_EQ(t.style_handle, 0x11u);
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
  // R14: every field in order, the elevation as z of both points.
  {
    Streams s(DxfVersion::AC1014);
    s.main.bd(7);
    s.main.rd2({1, 2});
    s.main.rd2({3, 4});
    s.main.bd3({0, 0, 1});
    // Thickness, oblique angle, rotation, height and width factor, in stream order; R14 has no
    // flag byte that could drop one of them.
    for (double d : {0.0, 0.1, 0.2, 3.0, 0.9}) s.main.bd(d);
    s.main.t("R14");
    // Generation, horizontal alignment and vertical alignment, so the 3 is the value checked
    // below.
    for (std::int16_t v : {2, 1, 3}) s.main.bs(v);
    s.handles.h(0x12, 5);
    DwgMergedReader r = s.reader();
    const TextEntityData t = read_text(r, s.family());
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(t.alignment_point, (Vector3{3, 4, 7}));
    EXPECT_EQ(t.vertical_alignment, 3);
    EXPECT_DOUBLE_EQ(t.width_factor, 0.9);
  }
}

TEST(EntityBodies, AttributeDefinitionByRelease) {
  // These releases fall on different sides of the layout changes: texts leave the main stream with
  // AC1021, the AC24 family adds version bytes, and AC1032 adds one more byte before the tag.
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    s.main.rc(0xFF);
    s.main.rd2({0, 0});
    s.main.be({0, 0, 1});
    s.main.bt(0);
    s.main.rd(1);
    s.texts().t("value");
    s.handles.h(0x11, 5);
    if (s.family() >= DwgVersion::AC24) s.main.rc(0);
    // With the value 1 no embedded MTEXT follows, so the tag comes next.
    if (v >= DxfVersion::AC1032) s.main.rc(1);
    s.texts().t("TAG");
    s.main.bs(0);
    s.main.rc(8);
    if (s.family() >= DwgVersion::AC21) s.main.b(true);
    // The prompt part has a version byte of its own, apart from the one ahead of the tag.
    if (s.family() >= DwgVersion::AC24) s.main.rc(0);
    s.texts().t("Prompt?");
    DwgMergedReader r = s.reader();
    const AttributeBody a = read_attribute_definition(r, s.family(), v);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(a.tag, "TAG");
    EXPECT_EQ(a.prompt, "Prompt?");
    EXPECT_EQ(a.flags, 8);
    // Older families do not store the lock bit, and the field must then stay false.
    EXPECT_EQ(a.lock_position, s.family() >= DwgVersion::AC21);
    EXPECT_FALSE(a.embedded_mtext.has_value());
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
}

TEST(EntityBodies, InsertScaleFlagsAndFace3dDefaults) {
  struct Case {
    std::uint8_t flags;
    Vector3 scale;
  };
  // The two flag bits say how much of the scale is stored: 3 stores nothing and means 1 on every
  // axis, 2 stores one value for all axes, 1 fixes x at 1, and 0 stores x in full. For the last
  // two, y and z are DD values with x as default, so flags 0 with 2, 2, 5 gives (2, 2, 5).
  for (const Case& c : {Case{3, {1, 1, 1}}, Case{2, {2, 2, 2}}, Case{1, {1, 3, 4}}, Case{0, {2, 2, 5}}}) {
    SCOPED_TRACE(int(c.flags));
    Streams s(DxfVersion::AC1015);
    s.main.bd3({1, 1, 0});
    s.main.bb(c.flags);
    if (c.flags == 2) s.main.rd(2);
    if (c.flags == 1) {
      s.main.dd(3, 1);
      s.main.dd(4, 1);
    }
    if (c.flags == 0) {
      s.main.rd(2);
      s.main.dd(2, 2);
      s.main.dd(5, 2);
    }
    s.main.bd(0);
    s.main.bd3({0, 0, 1});
    s.main.b(false);
    s.handles.h(0x77, 5);
    DwgMergedReader r = s.reader();
    const InsertBody ins = read_insert(r, s.family());
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(ins.scale, c.scale);
    EXPECT_EQ(ins.block_handle, 0x77u);
  }
  Streams s(DxfVersion::AC1015);
  // The two set bits say that the edge flags and the z of the first corner are not stored, so both
  // have to come back as 0.
  s.main.b(true);
  s.main.b(true);
  s.main.rd(1);
  s.main.rd(2);
  for (int corner = 1; corner < 4; ++corner) {
    // DD code 0 stands for the default, here the same coordinate of the corner before, so nine
    // such codes repeat corner 0 three times.
    for (int k = 0; k < 3; ++k) s.main.bb(0);
  }
  DwgMergedReader r = s.reader();
  const Face3dBody face = read_face3d(r, s.family());
  ASSERT_EQ(error_of(r), "");
  for (const Vector3& c : face.corners) EXPECT_EQ(c, (Vector3{1, 2, 0}));
  EXPECT_EQ(face.invisible_edges, 0);
}

TEST(EntityBodies, SplineForms) {
  // R2013: flags 0x8 with knot parameter 15 is the control-point form whatever the stored scenario.
  Streams s(DxfVersion::AC1027);
  // The stored scenario is 2, yet the result must be 1. Fields of the control-point form are
  // written below, so following the stored value would misread them.
  s.main.bl(2);
  s.main.bl(0x8);
  s.main.bl(15);
  s.main.bl(3);
  s.main.b(false);
  s.main.b(false);
  s.main.b(false);
  s.main.bd(1e-10);
  s.main.bd(1e-10);
  s.main.bl(2);
  s.main.bl(1);
  // This bit says that a weight follows each control point; without it the 0.5 at the end would
  // stay unread.
  s.main.b(true);
  s.main.bd(0);
  s.main.bd(1);
  s.main.bd3({1, 2, 3});
  s.main.bd(0.5);
  DwgMergedReader r = s.reader();
  const SplineBody sp = read_spline(r, DxfVersion::AC1027);
  ASSERT_EQ(error_of(r), "");
  EXPECT_EQ(sp.scenario, 1);
  EXPECT_EQ(sp.knots, (std::vector<double>{0, 1}));
  EXPECT_EQ(sp.weights, (std::vector<double>{0.5}));

  Streams bad(DxfVersion::AC1015);
  bad.main.bl(1);
  bad.main.bl(3);
  for (int i = 0; i < 3; ++i) bad.main.b(false);
  bad.main.bd(0);
  bad.main.bd(0);
  // The record stops right after a knot count of 16777216. The message has to start with that
  // count, and no knots may be returned.
  bad.main.bl(1 << 24);
  DwgMergedReader rb = bad.reader();
  const SplineBody broken = read_spline(rb, DxfVersion::AC1015);
  EXPECT_TRUE(broken.knots.empty());
  EXPECT_EQ(error_of(rb).rfind("Invalid DWG array count 16777216", 0), 0u) << error_of(rb);
}

TEST(EntityBodies, VertexNegativeStartWidth) {
  Streams s(DxfVersion::AC1015);
  s.main.rc(0);
  s.main.bd3({1, 1, 0});
  // A negative start width means one width for both ends, stored once: -2.5 gives 2.5 and 2.5. A
  // reader that still expected an end width would take the bulge for it.
  s.main.bd(-2.5);
  s.main.bd(0.25);  // bulge
  s.main.bd(0);
  DwgMergedReader r = s.reader();
  const Vertex2dBody v = read_vertex2d(r, s.family());
  ASSERT_EQ(error_of(r), "");
  EXPECT_DOUBLE_EQ(v.start_width, 2.5);
  EXPECT_DOUBLE_EQ(v.end_width, 2.5);
  EXPECT_DOUBLE_EQ(v.bulge, 0.25);
}

TEST(EntityBodies, DimensionCommonDefaultsAndOrdinateFlag) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1024}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    FieldWriter& m = s.main;
    if (s.family() >= DwgVersion::AC24) m.rc(0);
    m.bd3({0, 0, 1});
    m.rd2({5, 5});
    m.bd(0);
    m.rc(6);
    s.texts().t("<>");
    m.bd(0);
    m.bd(0);
    m.bd3({1, 1, 1});
    m.bd(0);
    // Attachment, line spacing style, line spacing factor and measurement do not exist in R14, so
    // the reader falls back to style 1 and factor 1 there.
    if (s.family() >= DwgVersion::AC15) {
      m.bs(5);
      m.bs(2);
      m.bd(1.5);
      m.bd(12.0);
    }
    if (s.family() >= DwgVersion::AC21) {
      m.b(false);
      m.b(true);
      m.b(false);
    }
    m.rd2({0, 0});
    s.handles.h(0x60, 5);
    // The block handle is the second on the handle stream; swapping the two would give 0x60.
    s.handles.h(0x61, 5);
    m.bd3({1, 0, 0});
    m.bd3({2, 0, 0});
    m.bd3({3, 0, 0});
    // The value is non-zero but its lowest bit is clear, so a test of the whole byte instead of
    // that bit would wrongly report an x ordinate.
    m.rc(2);
    DwgMergedReader r = s.reader();
    const DimensionOrdinateBody d = read_dimension_ordinate(r, s.family());
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_FALSE(d.is_ordinate_type_x);
    EXPECT_EQ(d.common.user_text, "<>");
    EXPECT_EQ(d.common.block_handle, 0x61u);
    EXPECT_EQ(d.point_14, (Vector3{3, 0, 0}));
    if (s.family() <= DwgVersion::AC12) {
      EXPECT_EQ(d.common.line_spacing_style, 1);
      EXPECT_DOUBLE_EQ(d.common.line_spacing_factor, 1.0);
    } else {
      EXPECT_EQ(d.common.line_spacing_style, 2);
      EXPECT_DOUBLE_EQ(d.common.actual_measurement, 12.0);
    }
  }
}

TEST(EntityBodies, MTextByRelease) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    FieldWriter& m = s.main;
    m.bd3({1, 2, 0});
    m.bd3({0, 0, 1});
    m.bd3({1, 0, 0});
    m.bd(10);
    // The rectangle height sits between the width and the text height, and is stored from the AC21
    // family on.
    if (s.family() >= DwgVersion::AC21) m.bd(4);
    m.bd(2.5);
    m.bs(1);
    m.bs(1);
    m.bd(3);
    m.bd(9);
    s.texts().t("line\\Pnext");
    s.handles.h(0x11, 5);
    if (s.family() >= DwgVersion::AC15) {
      m.bs(2);
      m.bd(1.25);
      m.b(false);
    }
    // The flag 0x10 brings background fields only in AC1032. AC1018 gets the same value with
    // nothing after it and has to keep the default scale of 1.5.
    if (s.family() >= DwgVersion::AC18) m.bl(0x10);
    if (v >= DxfVersion::AC1032) {
      m.bd(2.0);
      m.cmc_index(2);
      m.bl(0);
      // The bit is stored negated: false means annotative, hence the true expected below for
      // AC1032.
      m.b(false);  // no column block
    }
    DwgMergedReader r = s.reader();
    const MTextBody t = read_mtext(r, s.family(), v);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(t.text, "line\\Pnext");
    EXPECT_DOUBLE_EQ(t.extents_width, 9);
    EXPECT_EQ(t.line_spacing_style, s.family() >= DwgVersion::AC15 ? 2 : 1);
    EXPECT_DOUBLE_EQ(t.background_scale, v >= DxfVersion::AC1032 ? 2.0 : 1.5);
    EXPECT_EQ(t.annotative, v >= DxfVersion::AC1032);
  }
}

// Every entity reader on random bits: whatever it returns, it returns.
TEST(EntityBodies, RandomBitsNeverFault) {
  // A fixed seed makes each run use the same bytes, so a failure can be repeated.
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    // Lengths run from 0 to 63 bytes, which includes the empty record.
    std::vector<std::uint8_t> bytes(rng() % 64);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1032}) {
      const DwgVersion f = family_or(v, DwgVersion::AC15);
      // Each call starts over at bit 0, since a reader is used up by the function that consumes
      // it. No text or handle stream is given, so those reads meet a missing stream as well.
      auto fresh = [&] {
        DwgMergedReader r(DwgBitReader(test::shared(bytes), f, v), std::nullopt, std::nullopt, v);
        // No record header supplies an end here, so the end of the main data is set by hand to the
        // last bit of the buffer.
        r.set_main_data_end(static_cast<std::int64_t>(bytes.size() * 8));
        return r;
      };
      { auto r = fresh(); (void)read_lwpolyline_body(r, f, false); }
      { auto r = fresh(); (void)read_spline(r, v); }
      { auto r = fresh(); (void)read_mtext(r, f, v); }
      { auto r = fresh(); (void)read_embedded_mtext(r, v); }
      { auto r = fresh(); (void)read_attribute_definition(r, f, v); }
      { auto r = fresh(); (void)read_dimension_arc(r, f); }
      { auto r = fresh(); (void)read_light(r, true); }
      { auto r = fresh(); (void)read_minsert(r, f); }
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
