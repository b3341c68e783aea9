/*
 * Writes leader and multiline bodies field by field into a main and a handle stream, joins the two
 * in one reader and checks what the body readers decode. The order of the writes is the record
 * layout, so a write added, dropped or moved shifts the fields after it. The tests check the
 * recorded error state too and, for leaders, that no main bits are left over.
 */
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;

DwgMergedReader reader_of(const FieldWriter& m, const FieldWriter& h, DxfVersion v) {
  return test::streams_reader(m, nullptr, h, v);
}

TEST(LeaderBody, ReleaseGates) {
  // AC1012 lacks the projection point, AC1014 adds it, and AC1024 drops the two box values, so
  // these gates are met from both sides.
  for (const DxfVersion v : {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1024}) {
    SCOPED_TRACE(as_str(v));
    FieldWriter m(v), h(v);
    const DwgVersion f = m.family();
    m.b(false);
    m.bs(3);
    m.bs(0);
    m.bl(2);
    m.bd3({0, 0, 0});
    m.bd3({5, 5, 0});
    for (int i = 0; i < 4; ++i) m.bd3({1, 0, 0});
    if (v >= DxfVersion::AC1014) m.bd3({9, 9, 0});
    if (f <= DwgVersion::AC12) m.bd(0.09);
    if (v <= DxfVersion::AC1021) {
      m.bd(2);
      m.bd(4);
    }
    m.b(true);
    m.b(true);
    // In the old family this 7 is the arrowhead type and the 1 written further on is the trailing
    // short; in newer releases the 7 itself is the trailing short.
    m.bs(7);
    if (f <= DwgVersion::AC12) {
      m.bd(0.18);
      m.b(false);
      m.b(false);
      m.bs(1);
      m.bs(2);
    }
    m.b(false);
    m.b(true);
    h.h(0x70, 5);
    h.h(0x71, 5);
    DwgMergedReader r = reader_of(m, h, v);
    const LeaderBody l = read_leader(r, f, v);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(r.main_remaining_bits(), 0);
    ASSERT_EQ(l.points.size(), 2u);
    EXPECT_EQ(l.end_point_projection, (v >= DxfVersion::AC1014 ? Vector3{9, 9, 0} : Vector3{0, 0, 0}));
    EXPECT_EQ(l.arrowhead_type, f <= DwgVersion::AC12 ? 7 : 0);
    EXPECT_EQ(l.trailing_short, f <= DwgVersion::AC12 ? 1 : 7);
    EXPECT_DOUBLE_EQ(l.box_width, v <= DxfVersion::AC1021 ? 4.0 : 0.0);
    EXPECT_TRUE(l.trailing_bits[1]);
    EXPECT_EQ(l.dimstyle_handle, 0x71u);
  }
}

TEST(MLineBody, SegmentsAndRefusedCounts) {
  {
    FieldWriter m, h;
    m.bd(1);
    m.rc(0);
    m.bd3({0, 0, 0});
    m.bd3({0, 0, 1});
    m.bs(1);
    // This count stands once, ahead of the vertices, and tells the reader how many segments to
    // take from each vertex.
    m.rc(1);  // one style line
    m.bs(2);
    for (int v = 0; v < 2; ++v) {
      m.bd3({double(v), 0, 0});
      m.bd3({1, 0, 0});
      m.bd3({0, 1, 0});
      m.bs(0);
      m.bs(2);
      m.bd(0.5);
      m.bd(0.75);
    }
    h.h(0x90, 5);
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    const MLineBody ml = read_mline(r);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    ASSERT_EQ(ml.vertices.size(), 2u);
    ASSERT_EQ(ml.vertices[1].segments.size(), 1u);
    EXPECT_TRUE(ml.vertices[1].segments[0].parameters.empty());
    EXPECT_EQ(ml.vertices[1].segments[0].area_fill_parameters, (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(ml.style_handle, 0x90u);
  }
  {
    FieldWriter m, h;
    m.bd(1);
    m.rc(0);
    m.bd3({0, 0, 0});
    m.bd3({0, 0, 1});
    m.bs(0);
    m.rc(2);
    // Spells a bit short by hand: two zero bits announce a full 16-bit value, and 0x8001 is 32769,
    // less 65536 gives -32767.
    m.bb(0);
    m.rs(0x8001);  // negative as a signed 16-bit count
    DwgMergedReader r = reader_of(m, h, DxfVersion::AC1015);
    const MLineBody ml = read_mline(r);
    EXPECT_EQ(ml.vertex_count, 0);
    EXPECT_TRUE(ml.vertices.empty());
    ASSERT_FALSE(r.check_error().has_value());
    EXPECT_EQ(r.check_error().error().text().rfind("Invalid DWG array count -32767", 0), 0u);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
