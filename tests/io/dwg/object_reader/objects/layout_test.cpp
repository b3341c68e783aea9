/*
 * Builds plot-settings and layout bodies field by field, reads them back with
 * read_plot_settings_data and read_layout, and compares the records with the values written. A
 * layout body starts with a whole plot-settings body, so write_layout calls write_plot_settings
 * first, and expect_plot_settings checks that shared part for both readers. The release loops
 * cross the points where fields appear or vanish, so writers and expectations branch on the same
 * family and must change together. The last two tests store viewport counts with no viewport
 * handles behind them and expect an error and an empty list.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/objects/layout.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/plot_settings.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;

// A plot-settings body with distinct values; the plot-view handle 0x61, the visual style 0x62.
void write_plot_settings(BodyBuilder& b) {
  b.text("Setup1").text("DWG To PDF.pc3").bs(688);
  // The six values differ so that a swapped field shows: the first is left_margin (1), the fourth
  // top_margin (4) and the last paper_height (297).
  b.bd(1).bd(2).bd(3).bd(4).bd(210).bd(297);
  b.text("ISO_A4");
  b.bd2(5, 6).bs(1).bs(2).bs(3);
  b.bd2(10, 20).bd2(30, 40);
  // Up to AC15 the plot view is stored by name; from AC18 the handle 0x61 further down takes its
  // place. Writing the text for a later family would put the following reads out of step.
  if (b.family() <= DwgVersion::AC15) b.text("View1");
  b.bd(7).bd(8).text("acad.ctb").bs(16).bd(0.5).bd2(9, 11);
  if (b.family() >= DwgVersion::AC18) {
    b.bs(3).bs(5).bs(600).h(0x61);
    if (b.family() >= DwgVersion::AC21) b.h(0x62);
  }
}

// Fields that a family does not store are expected at their empty or zero defaults, so a reader
// that touches them too early fails here.
void expect_plot_settings(const PlotSettingsRecord& p, DwgVersion family) {
  EXPECT_EQ(p.page_setup_name, "Setup1");
  EXPECT_EQ(p.printer_config_name, "DWG To PDF.pc3");
  EXPECT_EQ(p.plot_layout_flags, 688);
  EXPECT_EQ(p.left_margin, 1.0);
  EXPECT_EQ(p.top_margin, 4.0);
  EXPECT_EQ(p.paper_height, 297.0);
  EXPECT_EQ(p.paper_size, "ISO_A4");
  EXPECT_EQ(p.plot_origin, (Vector2{5, 6}));
  // Three shorts, 1, 2 and 3, stand in front of the window corners; the plot type is the last of
  // them.
  EXPECT_EQ(p.plot_type, 3);
  EXPECT_EQ(p.window_min, (Vector2{10, 20}));
  EXPECT_EQ(p.window_max, (Vector2{30, 40}));
  EXPECT_EQ(p.plot_view_name, family <= DwgVersion::AC15 ? "View1" : "");
  EXPECT_EQ(p.real_world_units, 7.0);
  EXPECT_EQ(p.drawing_units, 8.0);
  EXPECT_EQ(p.style_sheet, "acad.ctb");
  EXPECT_EQ(p.scale_type, 16);
  EXPECT_EQ(p.paper_image_origin, (Vector2{9, 11}));
  const bool shade = family >= DwgVersion::AC18;
  EXPECT_EQ(p.shade_plot_mode, shade ? 3 : 0);
  EXPECT_EQ(p.shade_plot_resolution, shade ? 5 : 0);
  EXPECT_EQ(p.shade_plot_custom_dpi, shade ? 600 : 0);
  EXPECT_EQ(p.plot_view_handle, shade ? 0x61u : 0u);
  EXPECT_EQ(p.visual_style_handle, family >= DwgVersion::AC21 ? 0x62u : 0u);
}

constexpr DxfVersion kReleases[] = {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                                    DxfVersion::AC1021, DxfVersion::AC1032};

TEST(PlotSettingsReader, LayoutPerReleaseFamily) {
  for (const DxfVersion release : kReleases) {
    SCOPED_TRACE(static_cast<int>(release));
    BodyBuilder b(release);
    write_plot_settings(b);
    auto reader = b.reader();
    const PlotSettingsRecord p = read_plot_settings_data(reader, b.family());
    ASSERT_TRUE(reader.check_error().has_value());
    expect_plot_settings(p, b.family());
    // The body is padded to whole bytes, so only the padding may be left over. If 1001 bits were
    // written into 126 bytes, 1008 - 1001 = 7 bits must remain, which shows the reader took
    // neither too few nor too many.
    EXPECT_EQ(reader.main().remaining_bits(), static_cast<std::int64_t>(b.main_bytes().size() * 8) -
                                                  static_cast<std::int64_t>(b.main().position_in_bits()));
  }
}

// The fields after left_margin have no data behind them, so only the two compressed values are
// compared and the reader's error state is not checked.
TEST(PlotSettingsReader, ShortAndDoubleShortForms) {
  BodyBuilder b(DxfVersion::AC1015);
  b.text("").text("");
  b.main().write_2bits(3);  // BS 256
  b.main().write_2bits(1);  // BD 1.0
  auto reader = b.reader();
  const PlotSettingsRecord p = read_plot_settings_data(reader, DwgVersion::AC15);
  EXPECT_EQ(p.plot_layout_flags, 256);
  EXPECT_EQ(p.left_margin, 1.0);
}

// The count is stored only from AC18 on, but the handle loop follows the argument in any family,
// so callers pass 0 for older ones. With write_viewport_handles false the body promises viewports
// it does not hold.
void write_layout(BodyBuilder& b, std::int32_t viewports, bool write_viewport_handles = true) {
  write_plot_settings(b);
  b.text("Layout1").bs(2).bs(1);
  // The limits are four raw doubles between bit-double points; the second pair is limits_max (420,
  // 297).
  b.bd3({1, 2, 3}).rd(0).rd(0).rd(420).rd(297);
  b.bd3({4, 5, 6}).bd3({1, 0, 0}).bd3({0, 1, 0}).bd(2.5).bs(1);
  b.bd3({-1, -2, 0}).bd3({100, 200, 0});
  if (b.family() >= DwgVersion::AC18) b.bl(viewports);
  // These go to the handle stream behind 0x61 and 0x62 of the plot settings, so the reader must
  // take the plot-settings handles first. The order is block record, last active viewport, base
  // UCS, named UCS, then the viewports.
  b.h(0x1E).h(0x90).h(0x91).h(0x92);
  if (write_viewport_handles)
    for (std::int32_t i = 0; i < viewports; ++i) b.h(0xA0 + static_cast<Handle>(i));
}

TEST(LayoutReader, LayoutPerReleaseFamily) {
  for (const DxfVersion release : kReleases) {
    SCOPED_TRACE(static_cast<int>(release));
    BodyBuilder b(release);
    write_layout(b, b.family() >= DwgVersion::AC18 ? 2 : 0);
    auto reader = b.reader();
    const LayoutRecord l = read_layout(reader, b.family());
    ASSERT_TRUE(reader.check_error().has_value());
    expect_plot_settings(l.plot_settings, b.family());
    EXPECT_EQ(l.name, "Layout1");
    EXPECT_EQ(l.tab_order, 2);
    EXPECT_EQ(l.layout_flags, 1);
    EXPECT_EQ(l.ucs_origin, (Vector3{1, 2, 3}));
    EXPECT_EQ(l.limits_max, (Vector2{420, 297}));
    EXPECT_EQ(l.insertion_base, (Vector3{4, 5, 6}));
    EXPECT_EQ(l.elevation, 2.5);
    EXPECT_EQ(l.ucs_ortho_type, 1);
    EXPECT_EQ(l.extents_max, (Vector3{100, 200, 0}));
    EXPECT_EQ(l.block_record_handle, 0x1Eu);
    EXPECT_EQ(l.last_active_viewport_handle, 0x90u);
    EXPECT_EQ(l.base_ucs_handle, 0x91u);
    EXPECT_EQ(l.named_ucs_handle, 0x92u);
    if (b.family() >= DwgVersion::AC18) {
      EXPECT_EQ(l.viewport_count, 2);
      EXPECT_EQ(l.viewport_handles, (std::vector<Handle>{0xA0, 0xA1}));
    } else {
      EXPECT_TRUE(l.viewport_handles.empty());
    }
  }
}

TEST(LayoutReader, ViewportCountBeyondTheRecordReadsNoViewports) {
  BodyBuilder b(DxfVersion::AC1018);
  write_layout(b, 1'000'000, false);
  auto reader = b.reader();
  const LayoutRecord l = read_layout(reader, DwgVersion::AC18);
  // The impossible count is not passed on: callers see 0 viewports, and the stored number survives
  // only in the error message.
  EXPECT_EQ(l.viewport_count, 0);
  EXPECT_TRUE(l.viewport_handles.empty());
  const auto err = reader.check_error();
  ASSERT_FALSE(err.has_value());
  EXPECT_NE(err.error().message().find("Invalid DWG array count 1000000:"), std::string::npos);
}

// A count the record holds at one bit per viewport, but with no handle for each: refused before the
// list is reserved.
TEST(LayoutReader, ViewportCountBeyondTheHandleStreamReadsNoViewports) {
  BodyBuilder b(DxfVersion::AC1018);
  write_layout(b, 40, false);
  // These bytes add 800 bits to the main stream, plenty for 40 items at one bit each. Only the
  // check against the handle stream can refuse the count: 40 handles need at least 40 * 8 = 320
  // bits and none are left.
  for (int i = 0; i < 100; ++i) b.rc(0);
  auto reader = b.reader();
  const LayoutRecord l = read_layout(reader, DwgVersion::AC18);
  EXPECT_TRUE(l.viewport_handles.empty());
  EXPECT_EQ(l.viewport_handles.capacity(), 0u);
  const auto err = reader.check_error();
  ASSERT_FALSE(err.has_value());
  EXPECT_NE(err.error().message().find("Invalid DWG count 40: needs 8 handle bits per item, 0 remain"),
            std::string::npos);
}

}  // namespace
}  // namespace drevanto::io::dwg
