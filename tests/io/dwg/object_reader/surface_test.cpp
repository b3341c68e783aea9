/*
 * Checks `read_surface` and `read_surface_profile` against records written bit by bit for several
 * releases. `read` puts an empty modeler body and the two isoline counts in front of what a test
 * writes, so most bodies hold just the parameters of one surface kind. The parameters come back as
 * a variant, and each test picks out the alternative it expects. An empty error and zero bits left
 * show that the reader stopped exactly at the end of the record. Curves are written after the
 * scalar fields and matrices, as a type code, a bit count and raw bits.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface.hpp"
#include "support/embedded.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
namespace ent = entities;

// An empty modeler body as the release stores it, without a trailing payload.
void empty_modeler(FieldWriter& m, DxfVersion v) {
  const bool r2013 = v >= DxfVersion::AC1027;
  if (!r2013) m.b(true);  // empty
  m.b(false);             // no wireframe
  if (!r2013) m.b(true);  // trailing flag: nothing follows
  if (v >= DxfVersion::AC1021) m.bl(0);
  if (r2013) {
    m.b(false);
    m.bl(0);
    m.bs(0);
    m.bs(0);
    for (int i = 0; i < 8; ++i) m.rc(0);
    m.bl(0);
  }
}

// Two different values, so that swapped U and V counts are noticed.
void isolines(FieldWriter& m) {
  m.bs(6);
  m.bs(7);
}

// A curve kept as its DWG bits: type code, bit count, bits.
void bit_curve(FieldWriter& m, std::int32_t type, std::uint32_t pattern, int bits) {
  m.bl(type);
  m.bl(bits);
  for (int i = bits - 1; i >= 0; --i) m.b((pattern >> i) & 1u);
}

// Each element is its stream position plus `first`, so a value found in the result tells where in
// the stream it came from.
void matrix(FieldWriter& m, double first) {
  for (int k = 0; k < 16; ++k) m.bd(first + k);
}

struct Read {
  SurfaceData data;
  std::string error;
  std::int64_t left = 0;
};

// The body must start with the field after the isolines, since the modeler part and the counts are
// already written. The handle stream stays empty, so this helper suits records without handles.
Read read(DxfVersion v, ent::SurfaceKind kind, const std::function<void(FieldWriter&)>& body) {
  FieldWriter m(v), h(v);
  empty_modeler(m, v);
  isolines(m);
  body(m);
  DwgMergedReader r = test::streams_reader(m, nullptr, h, v);
  Read out;
  out.data = read_surface(r, m.family(), v, false, kind);
  out.error = test::error_of(r);
  out.left = r.main_remaining_bits();
  return out;
}

TEST(SurfaceReader, KindsWithoutDataEndAfterTheIsolines) {
  struct Case {
    DxfVersion v;
    ent::SurfaceKind kind;
  };
  // A NURBS surface is among these for AC1024 but not for AC1027, where the same kind carries data
  // of its own, as the next test shows.
  for (const Case c : {Case{DxfVersion::AC1018, ent::SurfaceKind::Planar}, Case{DxfVersion::AC1018, ent::SurfaceKind::Generic},
                       Case{DxfVersion::AC1024, ent::SurfaceKind::Nurbs}, Case{DxfVersion::AC1027, ent::SurfaceKind::Planar}}) {
    SCOPED_TRACE(std::string(as_str(c.v)) + " kind " + std::to_string(static_cast<int>(c.kind)));
    const Read r = read(c.v, c.kind, [](FieldWriter&) {});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.data.u_isolines, 6);
    EXPECT_EQ(r.data.v_isolines, 7);
    // No class version is written here, so the 1 does not come from the stream.
    EXPECT_EQ(r.data.class_version, 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r.data.parameters));
  }
}

TEST(SurfaceReader, NurbsDataFromR2013) {
  const Read r = read(DxfVersion::AC1027, ent::SurfaceKind::Nurbs, [](FieldWriter& m) {
    m.bs(3);
    m.b(true);
    // The x coordinate is the index of the point, which makes the order of the four points
    // visible: the first has 0 and the last 3.
    for (int i = 0; i < 4; ++i) m.bd3({double(i), 1, 2});
  });
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.left, 0);
  const auto* n = std::get_if<ent::NurbsSurfaceParameters>(&r.data.parameters);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->cv_hull_display, 3);
  EXPECT_TRUE(n->flag);
  EXPECT_EQ(n->point_10, (Vector3{0, 1, 2}));
  EXPECT_EQ(n->point_13, (Vector3{3, 1, 2}));
}

// A trailing payload behind a clear trailing flag belongs to the surface's modeler data; the
// fields after it must not be read from inside it.
TEST(SurfaceReader, TrailingModelerPayloadIsSteppedOver) {
  const DxfVersion v = DxfVersion::AC1018;
  // Written out in full instead of through `read`, whose modeler body sets the trailing flag and
  // so has no payload.
  FieldWriter m(v), h(v);
  m.b(true);   // empty body
  m.b(false);  // no wireframe
  m.b(false);  // trailing flag clear: a payload follows
  m.b(false);
  m.bs(1);
  // The payload is a run of sized blocks: a length of 3, three bytes, then a length of 0 that ends
  // the run. A reader that stopped early would take some of these bits for the isoline counts.
  m.bl(3);
  m.rc('a');
  m.rc('b');
  m.rc('c');
  m.bl(0);
  isolines(m);
  DwgMergedReader r = test::streams_reader(m, nullptr, h, v);
  const SurfaceData d = read_surface(r, m.family(), v, false, ent::SurfaceKind::Planar);
  EXPECT_EQ(test::error_of(r), "");
  EXPECT_EQ(r.main_remaining_bits(), 0);
  EXPECT_EQ(d.u_isolines, 6);
  EXPECT_EQ(d.v_isolines, 7);
  EXPECT_TRUE(d.modeler.trailing_acis.has_value());
}

TEST(SurfaceReader, LoftedListsAndPath) {
  struct Case {
    std::string name;
    std::int16_t sections, guides;
    bool has_path;
    std::size_t want_sections, want_guides;
    bool want_path;
  };
  const Case cases[] = {
      {"two sections, no path", 2, 0, false, 2, 0, false},
      {"one of each and a path", 1, 1, true, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = read(DxfVersion::AC1018, ent::SurfaceKind::Lofted, [&](FieldWriter& m) {
      matrix(m, 1);
      m.bs(c.sections);
      m.bs(c.guides);
      m.b(c.has_path);
      m.bd(0.5);
      m.bd(0.25);
      m.bd(2);
      m.bd(3);
      // The flags alternate, starting clear, so reading one position too early or too late flips
      // the ones checked below.
      for (int i = 0; i < 8; ++i) m.b(i % 2 == 1);
      m.bl(4);
      // All curves stand in one run after the scalars and are divided by the counts alone:
      // sections, guides and path together give two curves in the first case and three in the
      // second. Each has its own pattern, starting at 0x5A5.
      for (int i = 0; i < c.sections + c.guides + (c.has_path ? 1 : 0); ++i) bit_curve(m, 42, 0x5A5u + i, 11);
    });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.left, 0);
    const auto* l = std::get_if<ent::LoftedSurfaceParameters>(&r.data.parameters);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->cross_sections.size(), c.want_sections);
    EXPECT_EQ(l->guides.size(), c.want_guides);
    EXPECT_EQ(l->path.has_value(), c.want_path);
    EXPECT_EQ(l->start_draft_angle, 0.5);
    EXPECT_EQ(l->end_draft_magnitude, 3);
    EXPECT_FALSE(l->arc_length_parameterization);
    EXPECT_TRUE(l->no_twist);
    EXPECT_TRUE(l->virtual_guide);
    EXPECT_EQ(l->plane_normal_option, 4);
    // Stream value k is row k mod 4, column k div 4 of the row-major matrix.
    EXPECT_EQ(l->transform[0], 1);
    // Value 2 is k = 1, row 1 and column 0, index 4. Value 5 is k = 4, row 0 and column 1, index
    // 1. The first and last elements stay in place under a transpose, so these two checks are the
    // ones that prove the order.
    EXPECT_EQ(l->transform[4], 2);
    EXPECT_EQ(l->transform[1], 5);
    EXPECT_EQ(l->transform[15], 16);
    ASSERT_FALSE(l->cross_sections.empty());
    const ent::EmbeddedEntity& first = l->cross_sections[0];
    EXPECT_EQ(::drevanto::testing::embedded_code(first), 42);
    EXPECT_EQ(::drevanto::testing::embedded_bits(first), 11u);
    // Type 42 is no simple entity, so its bits stay as read: 0x5A5 in 11 bits, most significant
    // first: 1011 0100 101(0 0000).
    EXPECT_EQ(::drevanto::testing::embedded_bytes(first), (std::vector<std::uint8_t>{0xB4, 0xA0}));
  }
}

TEST(SurfaceReader, ProfileForms) {
  const DxfVersion v = DxfVersion::AC1018;
  struct Case {
    std::string name;
    std::function<void(FieldWriter&)> write;
    bool present;
    bool modeler;
    bool error;
  };
  const Case cases[] = {
      {"modeler body flagged empty reads no payload",
       [](FieldWriter& m) {
         // Codes 15 and 16 lead to a modeler body instead of a bit count. With the empty flag set
         // nothing else follows, yet the profile still counts as present.
         m.bl(15);
         m.b(true);
       },
       true, true, false},
      {"modeler body with SAT blocks",
       [](FieldWriter& m) {
         m.bl(16);
         m.b(false);
         m.b(false);
         m.bs(1);
         m.bl(2);
         // SAT text is stored as 159 minus the character code: 'x' (120) becomes 39 and 'y' (121)
         // becomes 38. The zero length after the two bytes ends the blocks.
         m.rc(159 - 'x');
         m.rc(159 - 'y');
         m.bl(0);
       },
       true, true, false},
      {"zero bits make no curve",
       [](FieldWriter& m) {
         // A curve of no bits is a valid way to say there is none: no profile and no error. The
         // next case also gives no profile, but there the error must be set.
         m.bl(19);
         m.bl(0);
       },
       false, false, false},
      {"more bits than the record holds",
       [](FieldWriter& m) {
         m.bl(19);
         m.bl(100000);
       },
       false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldWriter m(v), h(v);
    c.write(m);
    DwgMergedReader r = test::streams_reader(m, nullptr, h, v);
    const auto p = read_surface_profile(r, m.family(), v);
    EXPECT_EQ(p.has_value(), c.present);
    EXPECT_EQ(!test::error_of(r).empty(), c.error) << test::error_of(r);
    // Without a profile there is nothing to look into, and the checks below dereference it.
    if (!p) continue;
    EXPECT_EQ(p->acis() != nullptr, c.modeler);
    if (c.modeler) {
      EXPECT_EQ(r.main_remaining_bits(), 0);
    }
  }
}

TEST(SurfaceReader, HostileLoftedCountReadsNoProfiles) {
  const Read r = read(DxfVersion::AC1018, ent::SurfaceKind::Lofted, [](FieldWriter& m) {
    matrix(m, 0);
    // 30000 fits a signed 16-bit count, so it arrives as a positive number and not as a negative
    // one. The parameters must still hold the lofted alternative, with no section stored.
    m.bs(30000);
    m.bs(0);
    m.b(false);
  });
  EXPECT_NE(r.error, "");
  const auto* l = std::get_if<ent::LoftedSurfaceParameters>(&r.data.parameters);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->cross_sections.empty());
}

TEST(SurfaceReader, RevolvedAndSweptFieldOrder) {
  const Read rev = read(DxfVersion::AC1018, ent::SurfaceKind::Revolved, [](FieldWriter& m) {
    m.bd(0.1);
    m.bd(0.2);
    m.bd(0.3);
    // The twist angle is the fourth of the leading doubles, so 0.4 shows that three others come
    // before it.
    m.bd(0.4);
    m.b(true);
    m.b(false);
    m.bd3({1, 2, 3});
    m.bd3({0, 0, 1});
    m.bd(6.0);
    m.bd(0.5);
    matrix(m, 0);
    bit_curve(m, 19, 1, 3);
  });
  EXPECT_EQ(rev.error, "");
  EXPECT_EQ(rev.left, 0);
  const auto* p = std::get_if<ent::RevolvedSurfaceParameters>(&rev.data.parameters);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->twist_angle, 0.4);
  EXPECT_TRUE(p->solid);
  EXPECT_EQ(p->axis_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(p->revolve_angle, 6.0);
  EXPECT_EQ(p->start_angle, 0.5);
  ASSERT_TRUE(p->profile.has_value());
  EXPECT_EQ(::drevanto::testing::embedded_code(*p->profile), 19);

  const Read swept = read(DxfVersion::AC1018, ent::SurfaceKind::Swept, [](FieldWriter& m) {
    // Values 1 to 6 equal their position, so the scale factor is the fifth double and the align
    // angle the sixth.
    for (int i = 0; i < 6; ++i) m.bd(i + 1);
    m.b(true);    // solid
    m.bs(2);      // alignment
    m.bs(3);      // path flags
    m.b(false);   // align start
    m.b(true);    // bank
    m.b(false);   // base point set
    m.b(true);    // sweep transform computed
    m.b(false);   // path transform computed
    m.bd3({7, 8, 9});
    // The matrices start 100 apart and span 16 values each, so one element is enough to tell which
    // is which: the two that belong to the sweep options come first, then those of the profile and
    // the path. Element 0 is the same in row and column order, so the order within a matrix is not
    // covered here.
    matrix(m, 100);
    matrix(m, 200);
    matrix(m, 300);
    matrix(m, 400);
    bit_curve(m, 77, 3, 2);
    bit_curve(m, 19, 1, 1);
  });
  EXPECT_EQ(swept.error, "");
  EXPECT_EQ(swept.left, 0);
  const auto* s = std::get_if<ent::SweptSurfaceParameters>(&swept.data.parameters);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->sweep_options.scale_factor, 5);
  EXPECT_EQ(s->sweep_options.align_angle, 6);
  EXPECT_TRUE(s->sweep_options.solid);
  EXPECT_EQ(s->sweep_options.alignment_option, 2);
  EXPECT_EQ(s->sweep_options.second_option, 3);
  EXPECT_TRUE(s->sweep_options.bank);
  EXPECT_TRUE(s->sweep_options.sweep_entity_transform_computed);
  EXPECT_FALSE(s->sweep_options.path_entity_transform_computed);
  EXPECT_EQ(s->sweep_options.twist_reference_vector, (Vector3{7, 8, 9}));
  EXPECT_EQ(s->sweep_options.sweep_entity_transform[0], 100);
  EXPECT_EQ(s->sweep_options.path_entity_transform[0], 200);
  EXPECT_EQ(s->profile_transform[0], 300);
  EXPECT_EQ(s->path_transform[0], 400);
  ASSERT_TRUE(s->profile && s->path);
  EXPECT_EQ(::drevanto::testing::embedded_code(*s->profile), 77);
  EXPECT_EQ(::drevanto::testing::embedded_code(*s->path), 19);
}

}  // namespace
}  // namespace drevanto::io::dwg
