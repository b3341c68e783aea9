/*
 * A viewport record is written with the fields each release has, read back with read_viewport, and
 * checked both for the stored values and for the defaults that replace absent ones. The three
 * releases fall on different sides of the AC15, AC18 and AC21 gates.
 */
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;

TEST(ViewportData, ReleaseGates) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1021}) {
    SCOPED_TRACE(as_str(v));
    FieldWriter m(v), text(v), h(v);
    const DwgVersion f = m.family();
    // From R2007 the style sheet name goes to its own stream; before that it sits inline between
    // the main fields, so its place in the order matters.
    FieldWriter& tx = f >= DwgVersion::AC21 ? text : m;
    m.bd3({10, 10, 0});
    m.bd(20);
    m.bd(15);
    if (f >= DwgVersion::AC15) {
      m.bd3({0, 0, 0});
      m.bd3({0, 0, 1});
      // Only the second double is nonzero, which pins view_height to that position.
      for (int i = 0; i < 6; ++i) m.bd(i == 1 ? 50.0 : 0.0);
      for (int i = 0; i < 4; ++i) m.rd2({1, 1});
      m.bs(100);
      if (f >= DwgVersion::AC21) m.bs(5);
      // The frozen layer count. The handle stream stays empty, so read_viewport must record this
      // number without fetching handles.
      m.bl(2);
      m.bl(0x8000);
      tx.t("mono.ctb");
      m.rc(0);
      m.b(true);
      m.b(true);
      m.bd3({0, 0, 0});
      m.bd3({1, 0, 0});
      m.bd3({0, 1, 0});
      m.bd(0);
      m.bs(0);
      if (f >= DwgVersion::AC18) m.bs(3);
      if (f >= DwgVersion::AC21) {
        m.b(true);
        m.rc(1);
        m.bd(0);
        m.bd(0);
        m.cmc_index(250);
      }
    }
    DwgMergedReader r = test::streams_reader(m, f >= DwgVersion::AC21 ? &text : nullptr, h, v);
    const ViewportData vp = read_viewport(r, f);
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_DOUBLE_EQ(vp.height, 15);
    EXPECT_DOUBLE_EQ(vp.view_height, f >= DwgVersion::AC15 ? 50.0 : 0.0);
    EXPECT_EQ(vp.snap_spacing, (f >= DwgVersion::AC15 ? Vector2{1, 1} : Vector2{0, 0}));
    EXPECT_EQ(vp.style_sheet, f >= DwgVersion::AC15 ? "mono.ctb" : "");
    EXPECT_EQ(vp.frozen_layer_count, f >= DwgVersion::AC15 ? 2 : 0);
    EXPECT_EQ(vp.grid_major, f >= DwgVersion::AC21 ? 5 : 0);
    EXPECT_EQ(vp.shade_plot_mode, f >= DwgVersion::AC18 ? 3 : 0);
    EXPECT_EQ(vp.ambient_color, f >= DwgVersion::AC21 ? Color::index(250) : Color::by_block());
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
