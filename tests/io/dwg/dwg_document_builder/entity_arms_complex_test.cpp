/*
 * Feeds hand-written record bodies to the decoder of the complex entity arms and checks the
 * dimensions, viewports, leaders, multilines and hatches that come out. Body collects the fields
 * of one record in separate main, text and handle streams, its reader joins them, and Arm supplies
 * the context, runs the decoder and keeps the resulting chunk. The streams carry no field names,
 * so the write helpers must put the fields down in the order the decoder takes them, release by
 * release. expect_consumed then checks that the streams were used up. The last test sends a framed
 * record through the whole decoder instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entities/dimension.hpp"
#include "entities/hatch.hpp"
#include "entities/leader.hpp"
#include "entities/mline.hpp"
#include "entities/viewport.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_complex.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_dimension.hpp"
#include "io/dwg/object_reader/record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
constexpr Handle kOwnHandle = 0x99;
constexpr Handle kDimStyle = 0x30;
// 0x40 is 64 in decimal, the number seen in the fallback name *U64 when the name table has no
// entry for this block.
constexpr Handle kDimBlock = 0x40;

// The three streams of one record body, written field by field.
struct Body {
  explicit Body(DxfVersion v) : v(v), m(v), tx(v), h(v) {}
  DxfVersion v;
  FieldWriter m, tx, h;
  DwgVersion family() const { return m.family(); }
  // Texts go to the string stream from R2007 on.
  FieldWriter& text() { return family() >= DwgVersion::AC21 ? tx : m; }
  // Before AC21 a text sits inline in the main stream, so the place of a text() call among the m
  // calls is part of the layout.
  DwgMergedReader reader() const {
    return test::streams_reader(m, family() >= DwgVersion::AC21 ? &tx : nullptr, h, v);
  }
};

// A decode context over an empty object stream of one release, with a few table names.
struct Arm {
  // ctx points at the sibling members reader, names and classes, so an Arm has to stay where it
  // was built; the ctx of a copy would still point into the first object. The object reader can be
  // empty because the arm takes its fields from the merged reader passed to run.
  explicit Arm(DxfVersion v) : reader(make_shared_bytes({}), {}, v) {
    names.dimstyle_names[kDimStyle] = "ISO-25";
    names.block_names[kDimBlock] = "*D7";
    ctx.reader = &reader;
    ctx.names = &names;
    ctx.classes = &classes;
    ctx.dxf_version = v;
  }
  bool run(std::int16_t code, DwgMergedReader& r) {
    // These bodies start after the common part of a record, so data stays at its defaults and
    // handle and layer are set by hand below. The result tells whether the code belongs to these
    // arms, not whether the reads went well; read errors stay in r.
    EntityArmInput in{ctx, r, data, {}, kOwnHandle, code, static_cast<std::uint16_t>(code), chunk};
    in.common.handle = kOwnHandle;
    in.common.layer = "Walls";
    return decode_complex_entity_arm(in);
  }
  template <typename T>
  const T& only() const {
    // This check does not end the test, so at(0) throws on an empty chunk and a wrong kind throws
    // below, rather than a null pointer being followed. The returned reference points into chunk
    // and must not outlive the Arm.
    EXPECT_EQ(chunk.entities.size(), 1u);
    const auto* e = dynamic_cast<const T*>(chunk.entities.at(0).get());
    if (e == nullptr) throw std::runtime_error("unexpected entity kind");
    return *e;
  }

  DwgObjectReader reader;
  TableNames names;
  ClassMaps classes;
  DecodeContext ctx;
  DecodedChunk chunk;
  DwgEntityCommonData data;
};

// Every stream read to its end, without an error.
void expect_consumed(const DwgMergedReader& r) {
  // ASSERT leaves just this helper; the calling test goes on after a failure here.
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
  EXPECT_EQ(r.main_remaining_bits(), 0);
  ASSERT_NE(r.handle_reader(), nullptr);
  // A handle takes at least one byte, so even an unread null handle leaves 8 bits or more and is
  // noticed, while a shorter rest can be padding.
  EXPECT_LT(r.handle_reader()->remaining_bits(), 8);
}

// The three components differ, so swapped axes show: pt(10) is (10, 10.5, 10.25). The fractions
// are exact in binary, which lets the tests compare points with EXPECT_EQ.
Vector3 pt(double i) { return {i, i + 0.5, i + 0.25}; }

// The common dimension data with fixed, recognisable values; measurement 99, attachment 12.
void write_dimension_common(Body& b) {
  FieldWriter& m = b.m;
  const DwgVersion f = b.family();
  if (f >= DwgVersion::AC24) m.rc(3);
  m.bd3({0, 0, 1});
  // Just x and y of the text middle point are stored here; the elevation that follows becomes its
  // z, which gives (1.5, 2.5, 7).
  m.rd2({1.5, 2.5});
  m.bd(7.0);  // elevation
  m.rc(0x81);
  b.text().t("<>mm");
  m.bd(0.25);  // text rotation
  m.bd(0.0);   // horizontal direction
  m.bd3({2, 2, 2});
  m.bd(0.125);
  // Older releases store none of these four values, so the checks expect defaults there: spacing
  // style 1 and measurement 0.
  if (f >= DwgVersion::AC15) {
    m.bs(12);
    m.bs(2);
    m.bd(1.5);
    m.bd(99.0);
  }
  if (f >= DwgVersion::AC21) {
    // The three bits end up in dwg_flag, flip_arrow1 and flip_arrow2. Their alternating values
    // make a shift by one bit visible.
    m.b(true);
    m.b(false);
    m.b(true);
  }
  m.rd2({8, 9});
  b.h.h(kDimStyle);
  b.h.h(kDimBlock);
}

void expect_dimension_common(const entities::DimensionBase& d, DwgVersion f) {
  EXPECT_EQ(d.common.handle, kOwnHandle);
  EXPECT_EQ(d.common.layer, "Walls");
  EXPECT_EQ(d.version, f >= DwgVersion::AC24 ? 3 : 0);
  EXPECT_EQ(d.dimension_flags, 0x81);
  // Bit 0 set: the text stands at its default place; bit 1 clear: the block is not its alone.
  EXPECT_EQ(d.user_text_position, 0);
  EXPECT_EQ(d.single_use_block, 0);
  EXPECT_EQ(d.text, "<>mm");
  EXPECT_EQ(d.text_middle_point, (Vector3{1.5, 2.5, 7.0}));
  // The insertion point has z 0; the elevation of 7 goes to the text middle point alone.
  EXPECT_EQ(d.insertion_point, (Vector3{8, 9, 0}));
  EXPECT_EQ(d.insertion_scale, (Vector3{2, 2, 2}));
  EXPECT_DOUBLE_EQ(d.text_rotation, 0.25);
  EXPECT_DOUBLE_EQ(d.insertion_rotation, 0.125);
  // The stored 12 lies outside 1 to 9 and becomes 5. Before AC15 nothing is stored and the default
  // is 5 too, so one value fits all releases.
  EXPECT_EQ(d.attachment_point, 5);
  EXPECT_EQ(d.line_spacing_style, f >= DwgVersion::AC15 ? 2 : 1);
  EXPECT_EQ(d.dwg_flag, f >= DwgVersion::AC21 ? 1 : 0);
  EXPECT_EQ(d.flip_arrow1, 0);
  EXPECT_EQ(d.flip_arrow2, f >= DwgVersion::AC21 ? 1 : 0);
  EXPECT_EQ(d.style_name, "ISO-25");
  EXPECT_EQ(d.block_name, "*D7");
}

TEST(DimensionArms, EachKindTakesItsPointsAndType) {
  using namespace entities;
  // write adds the fields of one kind behind the common data. check casts to the class that
  // belongs to kind, so these members of a row have to be changed together.
  struct Case {
    std::int16_t code;
    DimensionKind kind;
    // The expected base.dimension_type. The flag byte is 0x81 in all rows, so the differing
    // numbers have to follow from the type code, not from that byte.
    std::uint8_t type;
    std::function<void(Body&)> write;
    std::function<void(const Dimension&)> check;
  };
  const std::vector<Case> cases = {
      {20, DimensionKind::Ordinate, 6,
       [](Body& b) {
         b.m.bd3(pt(10));
         b.m.bd3(pt(13));
         b.m.bd3(pt(14));
         b.m.rc(1);
       },
       [](const Dimension& d) {
         const auto& o = static_cast<const DimensionOrdinate&>(d);
         EXPECT_EQ(o.definition_point, pt(10));
         EXPECT_EQ(o.base.definition_point, pt(10));
         EXPECT_EQ(o.feature_location, pt(13));
         EXPECT_EQ(o.leader_endpoint, pt(14));
         EXPECT_TRUE(o.is_x_type);
         // Recomputed from the points: the x distance of the feature from the origin point.
         EXPECT_DOUBLE_EQ(o.base.measurement, 3.0);
       }},
      {21, DimensionKind::Linear, 0,
       [](Body& b) {
         // Linear and aligned dimensions store the two extension points first and the definition
         // point last, unlike the ordinate, radius and three-point angular kinds, where pt(10)
         // leads.
         b.m.bd3(pt(13));
         b.m.bd3(pt(14));
         b.m.bd3(pt(10));
         b.m.bd(0.3);
         b.m.bd(0.7);
       },
       [](const Dimension& d) {
         const auto& l = static_cast<const DimensionLinear&>(d);
         EXPECT_EQ(l.first_point, pt(13));
         EXPECT_EQ(l.second_point, pt(14));
         EXPECT_EQ(l.definition_point, pt(10));
         EXPECT_EQ(l.base.definition_point, pt(10));
         EXPECT_DOUBLE_EQ(l.extension_line_rotation, 0.3);
         EXPECT_DOUBLE_EQ(l.rotation, 0.7);
       }},
      {22, DimensionKind::Aligned, 1,
       [](Body& b) {
         b.m.bd3(pt(13));
         b.m.bd3(pt(14));
         b.m.bd3(pt(10));
         b.m.bd(0.3);
       },
       [](const Dimension& d) {
         const auto& a = static_cast<const DimensionAligned&>(d);
         EXPECT_EQ(a.first_point, pt(13));
         EXPECT_EQ(a.second_point, pt(14));
         EXPECT_EQ(a.definition_point, pt(10));
         EXPECT_EQ(a.base.definition_point, pt(10));
         EXPECT_DOUBLE_EQ(a.extension_line_rotation, 0.3);
       }},
      {23, DimensionKind::Angular3Pt, 5,
       [](Body& b) {
         for (double i : {10, 13, 14, 15}) b.m.bd3(pt(i));
       },
       [](const Dimension& d) {
         const auto& a = static_cast<const DimensionAngular3Pt&>(d);
         EXPECT_EQ(a.definition_point, pt(10));
         EXPECT_EQ(a.first_point, pt(13));
         EXPECT_EQ(a.second_point, pt(14));
         EXPECT_EQ(a.vertex, pt(15));
         EXPECT_EQ(a.base.definition_point, pt(10));
       }},
      {24, DimensionKind::Angular2Ln, 2,
       [](Body& b) {
         // The arc point is a raw pair without z ahead of the full points, so it comes out with z
         // 0. The definition point closes the list.
         b.m.rd2({16, 16.5});
         for (double i : {13, 14, 15, 10}) b.m.bd3(pt(i));
       },
       [](const Dimension& d) {
         const auto& a = static_cast<const DimensionAngular2Ln&>(d);
         EXPECT_EQ(a.arc_point, (Vector3{16, 16.5, 0}));
         EXPECT_EQ(a.first_line_start, pt(13));
         EXPECT_EQ(a.first_line_end, pt(14));
         EXPECT_EQ(a.second_line_start, pt(15));
         EXPECT_EQ(a.definition_point, pt(10));
         EXPECT_EQ(a.base.definition_point, pt(10));
       }},
      {25, DimensionKind::Radius, 4,
       [](Body& b) {
         b.m.bd3(pt(10));
         b.m.bd3(pt(15));
         b.m.bd(4.5);
       },
       [](const Dimension& d) {
         const auto& r = static_cast<const DimensionRadius&>(d);
         EXPECT_EQ(r.definition_point, pt(10));
         EXPECT_EQ(r.chord_point, pt(15));
         EXPECT_EQ(r.base.definition_point, pt(10));
         EXPECT_DOUBLE_EQ(r.leader_length, 4.5);
       }},
      {26, DimensionKind::Diameter, 3,
       [](Body& b) {
         b.m.bd3(pt(10));
         b.m.bd3(pt(15));
         b.m.bd(4.5);
       },
       [](const Dimension& d) {
         // The diameter holds its far chord point first.
         const auto& r = static_cast<const DimensionDiameter&>(d);
         // The order is turned round compared with the radius: pt(15), written second, becomes the
         // definition point, and pt(10), written first, the chord point.
         EXPECT_EQ(r.definition_point, pt(15));
         EXPECT_EQ(r.chord_point, pt(10));
         EXPECT_EQ(r.base.definition_point, pt(15));
         EXPECT_DOUBLE_EQ(r.leader_length, 4.5);
       }},
  };
  for (const DxfVersion v : test::all_releases()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(as_str(v)) + " code " + std::to_string(c.code));
      Body b(v);
      // The common data comes before the fields of the kind in the main stream, so these two calls
      // cannot be swapped.
      write_dimension_common(b);
      c.write(b);
      DwgMergedReader r = b.reader();
      Arm arm(v);
      ASSERT_TRUE(arm.run(c.code, r));
      expect_consumed(r);
      const auto& d = arm.only<Dimension>();
      EXPECT_EQ(d.dimension_kind(), c.kind);
      EXPECT_EQ(d.base.dimension_type, c.type);
      expect_dimension_common(d.base, b.family());
      // Every kind but the ordinate keeps the stored measurement.
      if (c.kind != DimensionKind::Ordinate) {
        // Before AC15 no measurement is stored, and the field stays at 0.
        EXPECT_DOUBLE_EQ(d.base.measurement, b.family() >= DwgVersion::AC15 ? 99.0 : 0.0);
      }
      c.check(d);
    }
  }
}

TEST(DimensionArms, CommonDataClampsAttachmentAndFallsBackOnUnknownNames) {
  TableNames names;
  names.dimstyle_names[0] = "Zero";
  // Each pair is the value read and the value kept. 1 and 9 are the ends of the accepted range; 0,
  // 10 and -1 fall just outside or below it and turn into 5, the same as 12.
  for (const auto& [read, kept] : std::vector<std::pair<std::int16_t, std::uint8_t>>{
           {0, 5}, {1, 1}, {9, 9}, {10, 5}, {12, 5}, {-1, 5}}) {
    SCOPED_TRACE(read);
    DimensionCommonBody data;
    data.attachment_point = read;
    entities::DimensionBase base = entities::DimensionBase::make(0);
    apply_common_dimension_data(base, data, &names);
    EXPECT_EQ(base.attachment_point, kept);
  }
  DimensionCommonBody data;
  data.style_handle = 0x1F;
  data.block_handle = 0x1F;
  data.user_text = "";
  entities::DimensionBase base = entities::DimensionBase::make(0);
  apply_common_dimension_data(base, data, &names);
  // 0x1F is in neither name table. The style then falls back to a fixed name, while the block name
  // is built from the handle in decimal: 0x1F is 31, hence *U31.
  EXPECT_EQ(base.style_name, "Standard");
  EXPECT_EQ(base.block_name, "*U31");
  // A flag byte of 0: the text was moved by the user.
  EXPECT_EQ(base.user_text_position, 1);
  // A handle of 0 is looked up like any other.
  data.style_handle = 0;
  // The same base is filled a second time, so the new style name has to overwrite the fallback
  // from the first call.
  apply_common_dimension_data(base, data, &names);
  EXPECT_EQ(base.style_name, "Zero");
}

// The VIEWPORT body as the reader reads it, with the given frozen-layer count and render mode.
void write_viewport_body(Body& b, std::int32_t frozen, std::uint8_t render_mode) {
  FieldWriter& m = b.m;
  const DwgVersion f = b.family();
  m.bd3({10, 20, 0});
  m.bd(40);
  m.bd(30);
  // These releases store nothing but centre, width and height in the body; writing more would
  // leave unread bits and fail expect_consumed.
  if (f <= DwgVersion::AC12) return;
  m.bd3({1, 2, 3});     // target
  m.bd3({0, 0, 1});     // direction
  m.bd(0.5);            // twist
  m.bd(123.0);          // view height
  m.bd(35.0);           // lens
  m.bd(1.0);            // front
  m.bd(2.0);            // back
  m.bd(0.25);           // snap angle
  m.rd2({5, 6});        // view centre
  m.rd2({0.5, 0.5});    // snap base
  m.rd2({2, 2});        // snap spacing
  m.rd2({4, 4});        // grid spacing
  m.bs(500);
  if (f >= DwgVersion::AC21) m.bs(8);
  // This is just the count. The caller writes the layer handles to the handle stream itself, which
  // lets a test make count and handles disagree.
  m.bl(frozen);
  // Two bits are set, the lowest and 0x8000. The test expects perspective and always_enabled to be
  // true and front_clipping, whose bit is clear, to be false.
  m.bl(0x8001);
  b.text().t("mono.ctb");
  m.rc(render_mode);
  m.b(true);
  m.b(false);
  m.bd3({1, 1, 0});
  m.bd3({1, 0, 0});
  m.bd3({0, 1, 0});
  m.bd(3.5);
  m.bs(2);
  if (f >= DwgVersion::AC18) m.bs(3);
  if (f >= DwgVersion::AC21) {
    // This block exists from AC21 on. Its first bit, the default lighting, is false while the
    // field defaults to true, so a skipped read would show.
    m.b(false);
    m.rc(2);
    m.bd(0.4);
    m.bd(0.6);
    m.cmc_index(250);
  }
}

TEST(ViewportArm, FrozenLayersSkipZeroHandlesAndLaterHandlesFollowTheRelease) {
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    Body b(v);
    const DwgVersion f = b.family();
    write_viewport_body(b, 3, 6);
    // The null handle counts as one of the three layers: it must be read but not kept. If it were
    // not read, 0x7 would move into the clip boundary and shift the handles after it.
    if (f >= DwgVersion::AC15)
      for (Handle h : {0x5, 0x0, 0x7}) b.h.h(h);
    if (f <= DwgVersion::AC12) {
      b.h.h(0x52);  // viewport entity header
    } else {
      b.h.h(0x51);
      // This handle is present in the AC15 family but in no later one. Left unread it would land
      // in named_ucs_handle, which has to be 0x53.
      if (f == DwgVersion::AC15) b.h.h(0x52);
      b.h.h(0x53);
      b.h.h(0);
      if (f >= DwgVersion::AC21)
        for (Handle h : {0x55, 0x56, 0x57, 0x58}) b.h.h(h);
    }
    DwgMergedReader r = b.reader();
    Arm arm(v);
    ASSERT_TRUE(arm.run(34, r));
    expect_consumed(r);
    const auto& vp = arm.only<entities::Viewport>();
    EXPECT_EQ(vp.common.handle, kOwnHandle);
    EXPECT_EQ(vp.center, (Vector3{10, 20, 0}));
    EXPECT_DOUBLE_EQ(vp.height, 30.0);
    if (f <= DwgVersion::AC12) {
      // The view lives in the extended data; the defaults stay.
      EXPECT_TRUE(vp.frozen_layers.empty());
      EXPECT_DOUBLE_EQ(vp.view_height, 210.0);
      EXPECT_DOUBLE_EQ(vp.lens_length, 50.0);
      EXPECT_TRUE(vp.status.always_enabled);
      EXPECT_EQ(vp.clip_boundary_handle, 0u);
      continue;
    }
    EXPECT_EQ(vp.frozen_layers, (std::vector<Handle>{5, 7}));
    EXPECT_EQ(vp.clip_boundary_handle, 0x51u);
    EXPECT_EQ(vp.named_ucs_handle, 0x53u);
    EXPECT_EQ(vp.base_ucs_handle, 0u);
    const bool r2007 = f >= DwgVersion::AC21;
    // Older releases have no handles for these four fields, so the fields stay 0.
    EXPECT_EQ(vp.background_handle, r2007 ? 0x55u : 0u);
    EXPECT_EQ(vp.visual_style_handle, r2007 ? 0x56u : 0u);
    EXPECT_EQ(vp.shade_plot_handle, r2007 ? 0x57u : 0u);
    EXPECT_EQ(vp.sun_handle, r2007 ? 0x58u : 0u);
    EXPECT_EQ(vp.view_center, (Vector3{5, 6, 0}));
    EXPECT_EQ(vp.grid_spacing, (Vector3{4, 4, 0}));
    EXPECT_DOUBLE_EQ(vp.view_height, 123.0);
    EXPECT_EQ(vp.circle_zoom_percent, 500);
    EXPECT_TRUE(vp.status.always_enabled);
    EXPECT_TRUE(vp.status.perspective);
    EXPECT_FALSE(vp.status.front_clipping);
    EXPECT_EQ(vp.render_mode, 6);
    EXPECT_EQ(vp.style_sheet, "mono.ctb");
    EXPECT_DOUBLE_EQ(vp.elevation, 3.5);
    EXPECT_EQ(vp.ucs_ortho_type, 2);
    // Fields a release does not store keep the defaults.
    EXPECT_EQ(vp.shade_plot_mode, f >= DwgVersion::AC18 ? 3 : 0);
    EXPECT_EQ(vp.major_grid_lines, r2007 ? 8 : 5);
    EXPECT_EQ(vp.default_lighting, !r2007);
    EXPECT_EQ(vp.default_lighting_type, r2007 ? 2 : 1);
    EXPECT_EQ(vp.ambient_light_color, r2007 ? Color::index(250) : Color::by_block());
  }
}

TEST(ViewportArm, RenderModeAboveSixBecomesZero) {
  Body b(DxfVersion::AC1018);
  write_viewport_body(b, 0, 7);
  // With no frozen layers, an AC18 viewport still reads three handles: the clip boundary, the
  // named UCS and the base UCS.
  for (int i = 0; i < 3; ++i) b.h.h(0);
  DwgMergedReader r = b.reader();
  Arm arm(DxfVersion::AC1018);
  ASSERT_TRUE(arm.run(34, r));
  expect_consumed(r);
  // 7 is the first value past the accepted range; the test above shows that 6 is kept.
  EXPECT_EQ(arm.only<entities::Viewport>().render_mode, 0);
}

TEST(ViewportArm, FrozenLayerCountBeyondTheRecordFailsTheStreamQuickly) {
  // A huge count must end at the first failed read, not after two billion rounds, and a negative
  // count must not turn into a large unsigned one.
  for (const std::int32_t count : {0x7FFFFFFF, -3}) {
    SCOPED_TRACE(count);
    Body b(DxfVersion::AC1018);
    write_viewport_body(b, count, 0);
    b.h.h(0x5);
    b.h.h(0x6);
    DwgMergedReader r = b.reader();
    Arm arm(DxfVersion::AC1018);
    // The arm still reports the code as handled and adds a viewport; the damage shows in the error
    // state of the reader.
    ASSERT_TRUE(arm.run(34, r));
    const auto& vp = arm.only<entities::Viewport>();
    if (count < 0) {
      // Nothing is read for the layers; the two handles serve the clip boundary and the UCS.
      EXPECT_TRUE(vp.frozen_layers.empty());
      EXPECT_EQ(vp.clip_boundary_handle, 0x5u);
      EXPECT_TRUE(r.any_error());  // the base UCS handle is missing
    } else {
      EXPECT_TRUE(r.any_error());
      // The handle stream holds two handles, so at most 0x5 and 0x6 can have been taken as layers
      // before the reads failed.
      EXPECT_LE(vp.frozen_layers.size(), 2u);
    }
  }
}

// shared_bs goes to one place in the stream, but the field it ends up in depends on the release:
// dwg_int_2 for R14, dwg_int_common later.
void write_leader(Body& b, std::int16_t annotation_type, std::int16_t path_type, std::int16_t shared_bs) {
  FieldWriter& m = b.m;
  const DwgVersion f = b.family();
  m.b(true);
  m.bs(annotation_type);
  m.bs(path_type);
  m.bl(2);
  m.bd3({0, 0, 0});
  m.bd3({5, 5, 0});
  m.bd3({1, 1, 0});  // origin
  m.bd3({0, 0, 1});
  m.bd3({1, 0, 0});
  m.bd3({0.5, 0, 0});  // block offset
  // The exact version is compared because AC1014 lies in the family range tested as AC12 or lower,
  // so the family alone cannot express this lower bound.
  if (b.v >= DxfVersion::AC1014) m.bd3({9, 9, 0});
  if (f <= DwgVersion::AC12) m.bd(0.09);
  // The annotation height 2 and width 4 differ from the defaults 2.5 and 0, which tells a stored
  // box from a missing one.
  if (b.v <= DxfVersion::AC1021) {
    m.bd(2);
    m.bd(4);
  }
  m.b(true);
  m.b(false);
  m.bs(shared_bs);
  // R14 has more fields here, among them 11 for dwg_int_common and 12 for dwg_int_3. They sit
  // before the last two bits, so skipping them would shift those bits.
  if (f <= DwgVersion::AC12) {
    m.bd(0.18);
    m.b(true);
    m.b(false);
    m.bs(11);
    m.bs(12);
  }
  m.b(false);
  m.b(true);
  b.h.h(0x70);
  b.h.h(kDimStyle);
}

TEST(LeaderArm, ClampsAndReleaseDependentFields) {
  struct Case {
    DxfVersion v;
    std::int16_t annotation_type, path_type, shared_bs;
    std::uint8_t annotation_kept, path_kept;
    bool hookline;
  };
  // Annotation types 0 to 3 are kept and others become 0; a path type other than 0 or 1 becomes 0.
  // In the first row 5 gives 0, path 1 stays, and the short 9 is binary 1001, which has bit 3 set.
  const std::vector<Case> cases = {
      {DxfVersion::AC1014, 5, 1, 9, 0, 1, false},  // bit 3 of the R14 short is no hook line
      {DxfVersion::AC1014, 2, 3, 1, 2, 0, false},
      {DxfVersion::AC1015, 3, 1, 8, 3, 1, false},  // later releases never set it
      {DxfVersion::AC1021, 4, 0, 8, 0, 0, false},
      {DxfVersion::AC1024, 1, 2, 8, 1, 0, false},
      {DxfVersion::AC1032, 1, 1, 8, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(as_str(c.v)) + " annotation " + std::to_string(c.annotation_type));
    Body b(c.v);
    write_leader(b, c.annotation_type, c.path_type, c.shared_bs);
    DwgMergedReader r = b.reader();
    Arm arm(c.v);
    ASSERT_TRUE(arm.run(45, r));
    expect_consumed(r);
    const auto& l = arm.only<entities::Leader>();
    const bool r14 = b.family() <= DwgVersion::AC12;
    EXPECT_EQ(l.common.handle, kOwnHandle);
    EXPECT_EQ(l.annotation_type, c.annotation_kept);
    EXPECT_EQ(l.path_type, c.path_kept);
    EXPECT_EQ(l.has_hookline, c.hookline);
    EXPECT_EQ(l.dimstyle_name, "ISO-25");
    EXPECT_EQ(l.annotation_handle, 0x70u);
    EXPECT_EQ(l.vertices, (std::vector<Vector3>{{0, 0, 0}, {5, 5, 0}}));
    EXPECT_EQ(l.block_offset, (Vector3{0.5, 0, 0}));
    EXPECT_EQ(l.annotation_offset, (c.v >= DxfVersion::AC1014 ? Vector3{9, 9, 0} : Vector3{0, 0, 0}));
    EXPECT_TRUE(l.hookline_direction);
    EXPECT_FALSE(l.arrowhead_enabled);
    // Up to R2007 the annotation box is stored; later releases keep the defaults.
    EXPECT_DOUBLE_EQ(l.text_height, c.v <= DxfVersion::AC1021 ? 2.0 : 2.5);
    EXPECT_DOUBLE_EQ(l.text_width, c.v <= DxfVersion::AC1021 ? 4.0 : 0.0);
    EXPECT_EQ(l.dwg_int_2, r14 ? c.shared_bs : 0);
    EXPECT_EQ(l.dwg_int_common, r14 ? 11 : c.shared_bs);
    EXPECT_EQ(l.dwg_int_3, r14 ? 12 : 0);
    EXPECT_TRUE(l.dwg_leading_bit);
    EXPECT_EQ(l.dwg_bit_2, r14);
    EXPECT_TRUE(l.dwg_bit_5);
  }
}

TEST(MLineArm, JustificationFlagsAndStyleHandle) {
  struct Case {
    std::uint8_t justification;
    std::uint16_t flags;
    Handle style;
    std::uint16_t justification_kept, flags_kept;
  };
  // A justification above 2 becomes 1, so 5 and 255 both give 1. Of the flags the low four bits
  // are kept: 0xFF gives 0xF and 0x10 gives 0.
  const std::vector<Case> cases = {
      {0, 0x3, 0x42, 0, 0x3}, {1, 0xFF, 0x42, 1, 0xF}, {2, 0x10, 0, 2, 0}, {5, 0x7, 0x42, 1, 0x7}, {255, 1, 0, 1, 1}};
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1021}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(as_str(v)) + " justification " + std::to_string(c.justification));
      Body b(v);
      FieldWriter& m = b.m;
      m.bd(2.0);
      m.rc(c.justification);
      m.bd3({1, 2, 0});
      m.bd3({0, 0, 1});
      m.bs(static_cast<std::int16_t>(c.flags));
      // The line count is stored once, ahead of the vertices, and each vertex must then carry that
      // many segments. It is not repeated per vertex.
      m.rc(2);  // lines in the style
      m.bs(1);  // one vertex
      m.bd3({1, 2, 0});
      m.bd3({1, 0, 0});
      m.bd3({0, 1, 0});
      for (int line = 0; line < 2; ++line) {
        m.bs(2);
        m.bd(line);
        m.bd(line + 0.5);
        m.bs(line);  // area fill parameters
        for (int k = 0; k < line; ++k) m.bd(7.0);
      }
      b.h.h(c.style);
      DwgMergedReader r = b.reader();
      Arm arm(v);
      ASSERT_TRUE(arm.run(47, r));
      expect_consumed(r);
      const auto& ml = arm.only<entities::MLine>();
      EXPECT_EQ(ml.common.layer, "Walls");
      EXPECT_EQ(ml.justification, c.justification_kept);
      EXPECT_EQ(ml.flags, c.flags_kept);
      // A null style handle is kept as no value at all rather than as handle 0.
      EXPECT_EQ(ml.style_handle, c.style ? std::optional<Handle>(c.style) : std::nullopt);
      // Arm registers no name for 0x42, and the name is the same with and without a style handle.
      EXPECT_EQ(ml.style_name, "Standard");
      EXPECT_DOUBLE_EQ(ml.scale, 2.0);
      EXPECT_EQ(ml.start_point, (Vector3{1, 2, 0}));
      EXPECT_EQ(ml.style_element_count, 2);
      ASSERT_EQ(ml.vertices.size(), 1u);
      const auto& vx = ml.vertices[0];
      EXPECT_EQ(vx.miter, (Vector3{0, 1, 0}));
      ASSERT_EQ(vx.segments.size(), 2u);
      EXPECT_EQ(vx.segments[1].parameters, (std::vector<double>{1.0, 1.5}));
      EXPECT_EQ(vx.segments[1].area_fill_parameters, (std::vector<double>{7.0}));
      EXPECT_TRUE(vx.segments[0].area_fill_parameters.empty());
    }
  }
}

// A patterned HATCH with a polyline loop of two source objects (one of them null) and an edge loop
// of one.
void write_hatch(Body& b, std::int16_t style, std::int16_t pattern_type) {
  FieldWriter& m = b.m;
  // The gradient block stands before all other hatch fields and exists from AC18 on. It is written
  // even though the hatch is patterned, and its first value switches gradient_enabled on.
  if (b.family() >= DwgVersion::AC18) {
    m.bl(1);
    m.bl(0);
    m.bd(0.5);
    m.bd(0.0);
    m.bl(0);
    m.bd(0.0);
    m.bl(0);  // no colours
    b.text().t("LINEAR");
  }
  m.bd(2.0);  // elevation
  m.bd3({0, 0, 1});
  b.text().t("ANSI31");
  m.b(false);  // patterned
  m.b(true);   // associative
  // The number of loops. The flags that open each loop decide its layout: 2 is a polyline with
  // vertices, while 1 is a list of typed edges.
  m.bl(2);
  m.bl(2);  // polyline loop
  // With the first flag off, the vertices are plain pairs with no bulge behind them; the second
  // flag closes the loop.
  m.b(false);
  m.b(true);
  m.bl(3);
  for (const Vector2 p : {Vector2{0, 0}, Vector2{4, 0}, Vector2{4, 3}}) m.rd2(p);
  // The main stream holds just the number of source objects of this loop. The handles themselves
  // come from the handle stream.
  m.bl(2);
  m.bl(1);  // edge loop
  m.bl(2);
  // The type byte tells the fields that follow: 1 is a line with two end points, 2 an arc with
  // centre, radius, start angle, end angle and direction.
  m.rc(1);
  m.rd2({0, 0});
  m.rd2({1, 0});
  m.rc(2);
  m.rd2({1, 1});
  m.bd(1.0);
  m.bd(0.0);
  m.bd(1.5);
  m.b(true);
  m.bl(1);
  m.bs(style);
  m.bs(pattern_type);
  m.bd(0.25);  // pattern angle
  m.bd(3.0);   // pattern scale
  m.b(false);
  // The line carries its own dash count further down, here 1, so its length varies and a wrong
  // count would shift the seed points.
  m.bs(1);  // one pattern line
  m.bd(0.75);
  m.bd2({0, 0});
  m.bd2({0, 0.125});
  m.bs(1);
  m.bd(0.5);
  m.bl(1);  // seed points
  m.rd2({2, 1});
  // The handles of both loops follow one another without a separator and are shared out by the
  // counts: two for the first loop, 0x21 and null, then 0x23 for the second.
  for (Handle h : {0x21, 0x0, 0x23}) b.h.h(h);
}

TEST(HatchArm, StyleAndPatternTypeClampsAndSourceBoundaryHandles) {
  struct Case {
    std::int16_t style, pattern_type;
    std::uint8_t style_kept, pattern_type_kept;
  };
  // Out-of-range values settle as the DXF reader settles them: style 0, pattern type 1.
  const std::vector<Case> cases = {{0, 1, 0, 1}, {1, 2, 1, 2}, {2, 0, 2, 0}, {3, 7, 0, 1}, {-1, 3, 0, 1}};
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1024}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(as_str(v)) + " style " + std::to_string(c.style));
      Body b(v);
      write_hatch(b, c.style, c.pattern_type);
      DwgMergedReader r = b.reader();
      Arm arm(v);
      ASSERT_TRUE(arm.run(78, r));
      expect_consumed(r);
      const auto& hatch = arm.only<entities::Hatch>();
      EXPECT_EQ(hatch.common.handle, kOwnHandle);
      EXPECT_FALSE(hatch.is_mpolygon);
      // Styles 0 to 2 are kept, so 3 and -1 both become 0. Pattern types 0 to 2 are kept as well,
      // but there 7 and 3 become 1.
      EXPECT_EQ(hatch.style, c.style_kept);
      EXPECT_EQ(hatch.pattern_type, c.pattern_type_kept);
      EXPECT_EQ(hatch.pattern_name, "ANSI31");
      EXPECT_FALSE(hatch.solid_fill);
      EXPECT_TRUE(hatch.associative);
      EXPECT_DOUBLE_EQ(hatch.elevation, 2.0);
      EXPECT_DOUBLE_EQ(hatch.pattern_scale, 3.0);
      EXPECT_EQ(hatch.gradient_enabled, v >= DxfVersion::AC1018);
      EXPECT_EQ(hatch.gradient_name, v >= DxfVersion::AC1018 ? "LINEAR" : "");
      ASSERT_EQ(hatch.pattern_lines.size(), 1u);
      EXPECT_EQ(hatch.pattern_lines[0].dash_lengths, (std::vector<double>{0.5}));
      EXPECT_EQ(hatch.seed_points, (std::vector<Vector2>{{2, 1}}));
      ASSERT_EQ(hatch.boundary_paths.size(), 2u);
      const auto& poly = hatch.boundary_paths[0];
      EXPECT_EQ(poly.flags, 2);
      // The null handle used up its place in the count but is not stored. Had it been left unread,
      // the second loop would not get 0x23.
      EXPECT_EQ(poly.source_handles, (std::vector<Handle>{0x21}));
      ASSERT_EQ(poly.edges.size(), 1u);
      const auto* pe = std::get_if<entities::PolylineEdge>(&poly.edges[0]);
      ASSERT_NE(pe, nullptr);
      EXPECT_TRUE(pe->closed);
      ASSERT_EQ(pe->vertices.size(), 3u);
      EXPECT_DOUBLE_EQ(pe->vertices[2].y, 3.0);
      const auto& edges = hatch.boundary_paths[1];
      EXPECT_EQ(edges.flags, 1);
      EXPECT_EQ(edges.source_handles, (std::vector<Handle>{0x23}));
      ASSERT_EQ(edges.edges.size(), 2u);
      EXPECT_TRUE(std::holds_alternative<entities::LineEdge>(edges.edges[0]));
      const auto* arc = std::get_if<entities::CircularArcEdge>(&edges.edges[1]);
      ASSERT_NE(arc, nullptr);
      EXPECT_DOUBLE_EQ(arc->end_angle, 1.5);
    }
  }
}

TEST(ComplexArms, OtherTypeCodesAreLeftAlone) {
  // Most of these codes are direct neighbours of handled ones, such as 19 and 27 around the
  // dimension codes 20 to 26, so a range that is off by one is caught.
  for (const std::int16_t code : {1, 19, 27, 33, 35, 44, 46, 77, 498}) {
    SCOPED_TRACE(code);
    Body b(DxfVersion::AC1018);
    b.m.bd(1.0);
    DwgMergedReader r = b.reader();
    Arm arm(DxfVersion::AC1018);
    EXPECT_FALSE(arm.run(code, r));
    EXPECT_TRUE(arm.chunk.entities.empty());
    // The refusal has to come before any read, so that the reader can still be handed on and read
    // from its first bit.
    EXPECT_EQ(r.main().position_in_bits(), 0);
  }
}

// A whole record through the decoder: framing, common data, then the arm.
TEST(ComplexArms, DimensionRecordReachesTheChunkThroughTheDecoder) {
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1024}) {
    SCOPED_TRACE(as_str(v));
    test::RecordSpec spec;
    spec.version = v;
    spec.type_code = 22;
    spec.main = [&](FieldWriter& m, std::int64_t handle_start) {
      // The common entity data opens the main stream and carries the handle that the bodies above
      // receive through Arm::run. The dimension fields start right after it.
      test::write_common_entity(m, handle_start, kOwnHandle, v);
      if (m.family() >= DwgVersion::AC24) m.rc(3);
      m.bd3({0, 0, 1});
      m.rd2({1.5, 2.5});
      m.bd(7.0);
      m.rc(0);
      // From AC21 on the empty text goes to the string stream through spec.text below. Writing it
      // here as well would shift the fields after it.
      if (m.family() < DwgVersion::AC21) m.t("");
      for (int i = 0; i < 2; ++i) m.bd(0.0);
      m.bd3({1, 1, 1});
      m.bd(0.0);
      m.bs(1);
      m.bs(1);
      m.bd(1.0);
      // The stored measurement agrees with the geometry: from (0, 0, 0) to (3, 4, 0) the distance
      // is 5.
      m.bd(5.0);
      if (m.family() >= DwgVersion::AC21)
        for (int i = 0; i < 3; ++i) m.b(false);
      m.rd2({0, 0});
      m.bd3({0, 0, 0});
      m.bd3({3, 4, 0});
      m.bd3({3, 6, 0});
      m.bd(0.0);
    };
    if (v >= DxfVersion::AC1021) spec.text = [](FieldWriter& t) { t.t(""); };
    spec.handles = [&](FieldWriter& h) {
      // The handles of the common data come first in the stream; the style and block handles of
      // the dimension follow them.
      test::write_common_entity_handles(h, 0x10);
      h.h(kDimStyle);
      h.h(kDimBlock);
    };
    const auto bytes = test::build_record(spec);
    // The handle map places the record at offset 0, the same offset read_record_at is given.
    DwgObjectReader reader(make_shared_bytes(bytes), {{kOwnHandle, 0}}, v);
    auto framed = reader.read_record_at(0);
    ASSERT_TRUE(framed.has_value()) << framed.error().message();
    // This is a reference into framed, so framed has to live until the last check on the stream.
    DwgMergedReader& stream = framed->second;
    TableNames names;
    names.dimstyle_names[kDimStyle] = "ISO-25";
    ClassMaps classes;
    DecodeContext ctx;
    ctx.reader = &reader;
    ctx.names = &names;
    ctx.classes = &classes;
    ctx.dxf_version = v;
    DecodedChunk chunk;
    decode_record(ctx, kOwnHandle, 22, 22, stream, chunk);
    ASSERT_TRUE(stream.check_error().has_value()) << stream.check_error().error().text();
    ASSERT_EQ(chunk.entities.size(), 1u);
    // A cast to a reference throws std::bad_cast when the entity is of another kind, so a wrong
    // kind cannot reach the checks below.
    const auto& d = dynamic_cast<const entities::DimensionAligned&>(*chunk.entities[0]);
    EXPECT_EQ(d.handle(), kOwnHandle);
    EXPECT_EQ(d.second_point, (Vector3{3, 4, 0}));
    EXPECT_EQ(d.definition_point, (Vector3{3, 6, 0}));
    EXPECT_DOUBLE_EQ(d.base.measurement, 5.0);
    EXPECT_EQ(d.base.style_name, "ISO-25");
    // Unlike Arm, this test registers no block name, so the fallback built from handle 0x40
    // appears, while the registered style name is found.
    EXPECT_EQ(d.base.block_name, "*U64");
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
