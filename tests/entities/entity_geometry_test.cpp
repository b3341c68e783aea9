/*
 * Checks how entities answer to moves, turns, scales and mirrors, and which bounding box they
 * report. Broad tests walk the whole tag table with a sample of each kind and compare flat lists
 * of numbers from geometry_values before and after; worked tests pin down single results by hand.
 * Two paths run through the code: apply_transform maps the geometry, while apply_mirror and the
 * mirror calls also repair orientation, such as bulges, face order and arc direction. Some
 * positions are stored in a plane set by the entity's normal, so a world move can change them with
 * the opposite sign.
 */
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "entities/all_entities.hpp"
#include "entities/entity_visit.hpp"
#include "geometry_samples.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

using testing::geometry_sample;
using testing::geometry_values;
constexpr double kPi = std::numbers::pi;

// Compares the two value lists position by position. The size check must come first, as the loop
// indexes both lists; its ASSERT leaves this helper but not the calling test.
void expect_same_values(const Entity& before, const Entity& after, double tol) {
  const auto a = geometry_values(before);
  const auto b = geometry_values(after);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(std::string(a[i].name) + " #" + std::to_string(i));
    double d = b[i].value - a[i].value;
    // Angles are compared modulo a full turn, so 0 and 2pi count as equal.
    if (a[i].angle) d = std::remainder(d, 2.0 * kPi);
    EXPECT_LE(std::fabs(d), tol) << a[i].value << " became " << b[i].value;
  }
}

// Indexes the second list by the positions of the first, so pass an entity and its moved clone.
bool values_differ(const Entity& before, const Entity& after) {
  const auto a = geometry_values(before);
  const auto b = geometry_values(after);
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].value - b[i].value) > 1e-6) return true;
  return false;
}

bool has_no_geometry(EntityType t) {
  return t == EntityType::BlockEnd || t == EntityType::Seqend || t == EntityType::UnknownEntity;
}

// Applies a step, then its undoing step as often as `repeat` says, and expects the starting values
// again.
TEST(EntityGeometry, EveryKindRoundTrips) {
  struct Case {
    const char* name;
    std::function<void(Entity&)> once;
    std::function<void(Entity&)> back;
    int repeat;
  };
  const Vector3 d{1.5, -2.25, 3.0};
  // Here `repeat` counts the calls of `back`. The quarter turn needs three of them, since 1 + 3
  // turns make a full circle; the other cases undo themselves in one.
  const Case cases[] = {
      {"translate and back", [&](Entity& e) { e.translate(d); }, [&](Entity& e) { e.translate(-d); }, 1},
      {"rotate a quarter turn four times", [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); },
       [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); }, 3},
      {"mirror x twice", [](Entity& e) { e.mirror_x(); }, [](Entity& e) { e.mirror_x(); }, 1},
      {"mirror z twice", [](Entity& e) { e.mirror_z(); }, [](Entity& e) { e.mirror_z(); }, 1},
      {"mirror about a line twice", [](Entity& e) { e.mirror_about_line({1, 2, 0}, {3, -1, 0}); },
       [](Entity& e) { e.mirror_about_line({1, 2, 0}, {3, -1, 0}); }, 1},
      {"scale by 2 then 0.5", [](Entity& e) { e.scale(2.0); }, [](Entity& e) { e.scale(0.5); }, 1},
      {"scale about a point and back", [](Entity& e) { e.scale_xyz_about({2, 2, 2}, {1, 1, 1}); },
       [](Entity& e) { e.scale_xyz_about({0.5, 0.5, 0.5}, {1, 1, 1}); }, 1},
  };
  // Every dimension kind after the 48 entity kinds.
  for (std::uint8_t dk = 0; dk < 9; ++dk)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("dimension kind ") + std::to_string(dk) + ": " + c.name);
      const auto original = testing::dimension_sample(static_cast<DimensionKind>(dk));
      auto moved = original->clone();
      c.once(*moved);
      for (int i = 0; i < c.repeat; ++i) c.back(*moved);
      expect_same_values(*original, *moved, 1e-9);
    }
  for (std::uint8_t tag = 0; tag < kEntityTypeCount; ++tag) {
    const EntityType type = *entity_type_from_tag(tag);
    for (const auto& c : cases) {
      // The cases are picked out by their text, so renaming one in the table means renaming it
      // here too, or its exceptions stop applying. Wrapping one side in std::string compares the
      // characters and not the pointers.
      const bool off_origin = c.name == std::string("mirror about a line twice") ||
                              c.name == std::string("scale about a point and back");
      // Class entities follow only the image of the origin, so a matrix that moves the origin
      // does not undo itself; a drawing-view border stays axis-aligned, so a slanted mirror
      // grows it.
      if (off_origin && type == EntityType::ExtendedEntity) continue;
      // The border is excused from the slanted mirror alone; the scale about a point still runs
      // for it.
      if (c.name == std::string("mirror about a line twice") && type == EntityType::ViewBorder) continue;
      SCOPED_TRACE(std::string(entity_type_label(type)) + ": " + c.name);
      const auto original = geometry_sample(type);
      ASSERT_NE(original, nullptr);
      ASSERT_EQ(original->kind(), type);
      auto moved = original->clone();
      c.once(*moved);
      // Without this check a kind that ignored both steps would pass the round trip. Mirrors are
      // let off, as are the kinds without geometry and the extended entity.
      if (!has_no_geometry(type) && type != EntityType::ExtendedEntity) {
        EXPECT_TRUE(values_differ(*original, *moved) || std::string(c.name).starts_with("mirror"))
            << "the first step changed nothing";
      }
      for (int i = 0; i < c.repeat; ++i) c.back(*moved);
      expect_same_values(*original, *moved, 1e-9);
    }
  }
}

TEST(EntityGeometry, KindsWithoutGeometryIgnoreEveryMatrix) {
  for (const EntityType t : {EntityType::BlockEnd, EntityType::Seqend, EntityType::UnknownEntity}) {
    SCOPED_TRACE(entity_type_label(t));
    auto e = geometry_sample(t);
    e->translate({1, 2, 3});
    e->rotate({1, 1, 0}, 1.0);
    e->mirror_about_plane({0, 0, 5}, {0, 0, 1});
    // Even a scale by 0 must be accepted without effect, and the box stays the default one.
    e->scale(0.0);
    EXPECT_EQ(e->bounding_box(), BoundingBox3D{});
  }
}

// Every value stays a number under matrices that collapse the geometry.
TEST(EntityGeometry, DegenerateMatricesWriteNoNan) {
  Matrix4 projective = Matrix4::identity();
  projective.m[3] = {0, 0, 0, 0};  // weight 0 everywhere: divided by 1
  Matrix4 singular = Matrix4::identity();
  // Rows 0 and 1 are equal, so x and y both become x + y: (1, 2) lands on (3, 3) and the plane
  // collapses to a line.
  singular.m[0] = {1, 1, 0, 0};
  singular.m[1] = {1, 1, 0, 0};
  // Zero factors flatten all axes at once and then one axis at a time, which leaves normals, radii
  // and directions with zero length.
  const Matrix4 matrices[] = {Matrix4::scaling({0, 0, 0}), Matrix4::scaling({0, 1, 1}), Matrix4::scaling({1, 0, 1}),
                              Matrix4::scaling({1, 1, 0}), singular, projective};
  for (std::uint8_t tag = 0; tag < kEntityTypeCount; ++tag) {
    const EntityType type = *entity_type_from_tag(tag);
    for (std::size_t i = 0; i < std::size(matrices); ++i) {
      SCOPED_TRACE(std::string(entity_type_label(type)) + " matrix " + std::to_string(i));
      // Both entry points are run, because the mirror step does further work on geometry that has
      // already collapsed.
      for (const bool mirror : {false, true}) {
        auto e = geometry_sample(type);
        if (mirror)
          e->apply_mirror(matrices[i]);
        else
          e->apply_transform(matrices[i]);
        for (const auto& v : geometry_values(*e)) EXPECT_TRUE(std::isfinite(v.value)) << v.name;
        const auto box = e->bounding_box();
        // The box is held to a weaker rule than the values: NaN is refused, infinity is not.
        for (double x : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
          EXPECT_FALSE(std::isnan(x));
      }
    }
  }
  Insert ins;
  // Block scale factors stop at 1e-12 and do not reach 0. A line's normal has no such floor and
  // becomes the zero vector.
  ins.scale(0.0);
  EXPECT_EQ(ins.x_scale, 1e-12);
  EXPECT_EQ(ins.y_scale, 1e-12);
  EXPECT_EQ(ins.z_scale, 1e-12);
  Line line;
  line.scale(0.0);
  EXPECT_EQ(line.normal, (Vector3{0, 0, 0}));
}

// Compares axis by axis so that a failure names the axis. At the 1e10 reach of rays the tolerance
// of 1e-9 is finer than a double can resolve, so those values must match exactly.
void expect_box(const BoundingBox3D& got, const BoundingBox3D& want) {
  for (int i = 0; i < 3; ++i) {
    const double gmin[] = {got.min.x, got.min.y, got.min.z}, gmax[] = {got.max.x, got.max.y, got.max.z};
    const double wmin[] = {want.min.x, want.min.y, want.min.z}, wmax[] = {want.max.x, want.max.y, want.max.z};
    EXPECT_NEAR(gmin[i], wmin[i], 1e-9) << "min axis " << i;
    EXPECT_NEAR(gmax[i], wmax[i], 1e-9) << "max axis " << i;
  }
}

TEST(EntityGeometry, WorkedBoundingBoxes) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Entity>()> make;
    BoundingBox3D box;
  };
  // Several boxes are estimates by rule. The ellipse with major axis (3, 4) gets its length 5 on
  // both X and Y, although the curve is narrower. A Latin letter counts 0.6 of the height, so "AB"
  // at height 2 is 2 * 0.6 * 2 = 2.4 wide, while an ideograph counts the full height. A normal of
  // (0, 0, -1) turns the plane's X axis round, so the centre (1, 0, 0) lies at x = -1. Kinds
  // without points give the default box, even with an elevation set.
  const Case cases[] = {
      {"point", [] { Point p; p.location = {1, 2, 3}; return std::make_shared<Point>(p); }, {{1, 2, 3}, {1, 2, 3}}},
      {"circle", [] { Circle c; c.center = {0, 0, 5}; c.radius = 2; return std::make_shared<Circle>(c); },
       {{-2, -2, 5}, {2, 2, 5}}},
      {"circle with thickness",
       [] { Circle c; c.center = {0, 0, 5}; c.radius = 2; c.thickness = 3; return std::make_shared<Circle>(c); },
       {{-2, -2, 5}, {2, 2, 8}}},
      {"circle with the normal turned over",
       [] { Circle c; c.center = {1, 0, 0}; c.radius = 1; c.normal = {0, 0, -1}; return std::make_shared<Circle>(c); },
       {{-2, -1, 0}, {0, 1, 0}}},
      {"quarter arc", [] { Arc a; a.start_angle = 0; a.end_angle = kPi / 2; return std::make_shared<Arc>(a); },
       {{0, 0, 0}, {1, 1, 0}}},
      {"arc across angle 0",
       [] { Arc a; a.start_angle = 3 * kPi / 2; a.end_angle = kPi / 2; return std::make_shared<Arc>(a); },
       {{0, -1, 0}, {1, 1, 0}}},
      {"arc short of a full turn by less than the tolerance",
       [] { Arc a; a.start_angle = 0.25; a.end_angle = 0.25 + 2 * kPi - 1e-13; return std::make_shared<Arc>(a); },
       {{-1, -1, 0}, {1, 1, 0}}},
      {"ellipse", [] { Ellipse e; e.major_axis = {3, 4, 0}; e.ratio = 0.5; return std::make_shared<Ellipse>(e); },
       {{-5, -5, 0}, {5, 5, 0}}},
      {"empty lightweight polyline at an elevation",
       [] { LwPolyline p; p.elevation = 7; return std::make_shared<LwPolyline>(p); }, {}},
      {"spline by fit points",
       [] { Spline s; s.fit_points = {{0, 0, 0}, {2, 1, 0}, {1, 3, 1}}; return std::make_shared<Spline>(s); },
       {{0, 0, 0}, {2, 3, 1}}},
      {"spline without points", [] { return std::make_shared<Spline>(); }, {}},
      {"two Latin letters", [] { Text t; t.value = "AB"; t.height = 2; return std::make_shared<Text>(t); },
       {{0, 0, 0}, {2.4, 2, 0}}},
      {"two ideographs",
       [] { Text t; t.value = "\xE4\xB8\x80\xE4\xBA\x8C"; t.height = 2; return std::make_shared<Text>(t); },
       {{0, 0, 0}, {4, 2, 0}}},
      {"mtext without a rectangle height",
       [] { MText t; t.height = 2.5; t.rectangle_width = 10; return std::make_shared<MText>(t); },
       {{0, 0, 0}, {10, 5, 0}}},
      {"ray", [] { return std::make_shared<Ray>(Ray::make({0, 0, 0}, {1, 0, 0})); }, {{0, 0, 0}, {1e10, 0, 0}}},
      {"xline", [] { return std::make_shared<XLine>(XLine::make({0, 0, 0}, {1, 0, 0})); },
       {{-1e10, 0, 0}, {1e10, 0, 0}}},
      {"viewport",
       [] { Viewport v; v.center = {5, 5, 3}; v.width = 10; v.height = 4; return std::make_shared<Viewport>(v); },
       {{0, 3, 0}, {10, 7, 0}}},
      {"tolerance of two lines",
       [] { Tolerance t; t.text = "a^Jb"; t.text_height = 1; return std::make_shared<Tolerance>(t); },
       {{-0.24, -1, 0}, {2.4, 1, 0}}},
      {"table",
       [] {
         // Three rows of height 2 and two columns of width 10 give a box 20 wide and 6 tall; the
         // table grows downwards from its insertion point.
         Table t = Table::make({0, 0, 0}, 3, 2);
         for (auto& c : t.columns) c.width = 10;
         for (auto& r : t.rows) r.height = 2;
         return std::make_shared<Table>(t);
       },
       {{0, -6, 0}, {20, 0, 0}}},
      {"hatch with a quarter arc edge",
       [] {
         Hatch h;
         h.elevation = 2;
         BoundaryPath p;
         // The edge runs over a quarter of the circle, yet the box is that of the whole circle:
         // centre (1, 1) and radius 1 give 0 to 2 on both axes. The hatch's elevation supplies z.
         p.edges = {CircularArcEdge{{1, 1}, 1, 0, kPi / 2, true}};
         h.boundary_paths = {p};
         return std::make_shared<Hatch>(h);
       },
       {{0, 0, 2}, {2, 2, 2}}},
      {"region with empty wires",
       [] { Region r; r.acis.wires = {Wire{}, Wire{}}; return std::make_shared<Region>(r); }, {}},
      {"insert ignores its block",
       [] { return std::make_shared<Insert>(Insert::make("B", {1, 2, 3})); }, {{1, 2, 3}, {1, 2, 3}}},
      {"radius dimension",
       [] { return std::make_shared<DimensionRadius>(DimensionRadius::make({1, 1, 0}, {4, 5, 0})); },
       {{1, 1, 0}, {4, 5, 0}}},
      {"ordinate leaves out its definition point",
       [] {
         auto d = DimensionOrdinate::make({2, 3, 0}, {5, 7, 0}, true);
         // Placed far outside after construction, so the box would show at once if this point were
         // counted.
         d.definition_point = {-10, -10, 0};
         return std::make_shared<DimensionOrdinate>(d);
       },
       {{2, 3, 0}, {5, 7, 0}}},
      {"extended point cloud through its frame",
       [] {
         ExtendedEntity e;
         e.extended_kind = ExtendedEntityKind::PointCloudEx;
         e.point_cloud_ex.emplace();
         e.point_cloud_ex->extents_min = {0, 0, 0};
         e.point_cloud_ex->extents_max = {1, 2, 3};
         // The extents are local to this frame. X starts at 10 and its axis has length 2, so local
         // 0 to 1 becomes 10 to 12; y and z keep their ranges.
         e.point_cloud_ex->ucs_origin = {10, 0, 0};
         e.point_cloud_ex->ucs_x_axis = {2, 0, 0};
         return std::make_shared<ExtendedEntity>(e);
       },
       {{10, 0, 0}, {12, 2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_box(c.make()->bounding_box(), c.box);
  }
}

TEST(EntityGeometry, WorkedTranslations) {
  // The centre is stored in the circle's own plane, whose X axis points to world -X under this
  // normal. A world move by +1 therefore takes the stored x from 1 to 0.
  Circle c;
  c.center = {1, 0, 0};
  c.normal = {0, 0, -1};
  c.translate({1, 0, 0});
  EXPECT_NEAR(c.center.x, 0.0, 1e-12);

  Insert ins = Insert::make("B", {0, 0, 0});
  // Attributes belong to the insert and must travel with it, including their alignment points.
  ins.attributes = {AttributeEntity::make("T", "v")};
  ins.translate({1, 2, 3});
  EXPECT_EQ(ins.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(ins.attributes[0].insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(ins.attributes[0].alignment_point, (Vector3{1, 2, 3}));

  Hatch h;
  // Later lines dereference the stored origin, so a refusal here has to end the test.
  ASSERT_TRUE(h.record_pattern_origin(1, 1));
  HatchPatternLine line;
  line.base_point = {0.5, 0};
  h.pattern_lines = {line};
  h.translate({2, 0, 0});
  ASSERT_TRUE(h.stored_pattern_origin());
  EXPECT_EQ(*h.stored_pattern_origin(), (Vector2{3, 1}));
  EXPECT_EQ(h.pattern_lines[0].base_point, (Vector2{2.5, 0}));

  auto r = DimensionRadius::make({0, 0, 0}, {3, 4, 0});
  // The shared insertion point stays where it was, while base.definition_point is kept equal to
  // the chord point after the move.
  r.base.insertion_point = {7, 7, 7};
  r.translate({1, 1, 0});
  EXPECT_EQ(r.chord_point, (Vector3{4, 5, 0}));
  EXPECT_EQ(r.definition_point, (Vector3{1, 1, 0}));
  EXPECT_EQ(r.base.definition_point, r.chord_point);
  EXPECT_EQ(r.base.insertion_point, (Vector3{7, 7, 7}));
}

TEST(EntityTransform, WorkedExamples) {
  Arc arc;  // 0 to pi/2
  // The end angle pi/2 + pi = 3pi/2 comes back as -pi/2. The expectation pins that form, not just
  // an equivalent angle.
  arc.rotate({0, 0, 1}, kPi);
  EXPECT_NEAR(arc.start_angle, kPi, 1e-12);
  EXPECT_NEAR(arc.end_angle, -kPi / 2, 1e-12);

  Arc mirrored;
  // Mirroring x sends the angles 0 and pi/2 to pi and pi/2. They are swapped so that the arc still
  // runs counter-clockwise from start to end.
  mirrored.mirror_x();
  EXPECT_NEAR(mirrored.start_angle, kPi / 2, 1e-12);
  EXPECT_NEAR(mirrored.end_angle, kPi, 1e-12);

  Ellipse round;
  round.ratio = 1.0;
  // The X axis doubles while the other stays 1, so the ratio falls to 1 / 2.
  round.scale_xyz({2, 1, 1});
  EXPECT_NEAR(round.major_axis.x, 2, 1e-12);
  EXPECT_NEAR(round.ratio, 0.5, 1e-12);
  Ellipse half;
  half.ratio = 1.0;
  half.end_parameter = kPi;
  // Here the Y direction becomes the longer one and must take over as major axis. The parameters
  // drop by a quarter turn to keep the same half: 0 and pi become -pi/2 and pi/2, then a full turn
  // is added to both.
  half.scale_xyz({1, 2, 1});
  EXPECT_NEAR(std::fabs(half.major_axis.y), 2, 1e-12);
  EXPECT_NEAR(half.ratio, 0.5, 1e-12);
  EXPECT_NEAR(half.normal.z, 1, 1e-12);
  EXPECT_NEAR(half.start_parameter, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(half.end_parameter, 5 * kPi / 2, 1e-12);

  // The mirror step turns the normal back and reverses the parameters; a scale by -1 does not.
  Ellipse e;
  e.start_parameter = 0.5;
  e.end_parameter = 2.0;
  Ellipse t = e;
  // The same matrix as a mirror in x, but given as a plain transform: the normal turns over and
  // the parameters stay.
  t.apply_transform(Matrix4::scaling({-1, 1, 1}));
  EXPECT_NEAR(t.normal.z, -1, 1e-12);
  EXPECT_NEAR(t.start_parameter, 0.5, 1e-12);
  Ellipse m = e;
  // The parameter range 0.5 to 2.0 is read backwards from a full turn: the old end gives the new
  // start, 2pi - 2.0.
  m.mirror_x();
  EXPECT_NEAR(m.normal.z, 1, 1e-12);
  EXPECT_NEAR(m.start_parameter, 2 * kPi - 2.0, 1e-12);
  EXPECT_NEAR(m.end_parameter, 2 * kPi - 0.5, 1e-12);
  Ellipse z = e;
  z.mirror_z();
  EXPECT_NEAR(z.normal.z, -1, 1e-12);

  Insert ins;
  // The reflection is expressed as a half turn together with a y scale of -1: (x, y) goes to (x,
  // -y) and then to (-x, y).
  ins.mirror_x();
  EXPECT_NEAR(ins.rotation, kPi, 1e-12);
  EXPECT_NEAR(ins.x_scale, 1, 1e-12);
  EXPECT_NEAR(ins.y_scale, -1, 1e-12);
  EXPECT_NEAR(ins.z_scale, 1, 1e-12);
  EXPECT_NEAR(ins.normal.z, 1, 1e-12);

  Text text;
  text.oblique_angle = 0.2;
  Text transformed = text;
  // A plain transform keeps the slant; the mirror below negates it.
  transformed.apply_transform(Matrix4::scaling({-1, 1, 1}));
  EXPECT_EQ(transformed.oblique_angle, 0.2);
  text.mirror_x();
  EXPECT_NEAR(text.rotation, kPi, 1e-12);
  EXPECT_EQ(text.height, 1.0);
  EXPECT_EQ(text.oblique_angle, -0.2);

  // A degenerate line still goes through the mirror step.
  Face3D face = Face3D::make({1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0});
  // This line has no extent in the XY plane, so the corners stay in place. The second and fourth
  // still trade places, which turns the face's winding round.
  face.mirror_about_line({0, 0, 0}, {0, 0, 5});
  EXPECT_EQ(face.second_corner, (Vector3{4, 0, 0}));
  EXPECT_EQ(face.fourth_corner, (Vector3{2, 0, 0}));

  PolyfaceMesh pf;
  pf.faces.resize(3);
  // The reversal covers all four indices only when the fourth is positive. With 0 or a negative
  // fourth index, the first three are reversed and the last stays in its slot.
  pf.faces[0].vertex_indices = {1, 2, 3, 4};
  pf.faces[1].vertex_indices = {1, 2, 3, 0};
  pf.faces[2].vertex_indices = {1, 2, 3, -3};
  pf.mirror_y();
  EXPECT_EQ(pf.faces[0].vertex_indices, (std::array<std::int16_t, 4>{4, 3, 2, 1}));
  EXPECT_EQ(pf.faces[1].vertex_indices, (std::array<std::int16_t, 4>{3, 2, 1, 0}));
  EXPECT_EQ(pf.faces[2].vertex_indices, (std::array<std::int16_t, 4>{3, 2, 1, -3}));

  ViewBorder vb;
  vb.first_corner = {0, 0};
  vb.second_corner = {2, 1};
  // The turned corners are (0, 0) and (-1, 2). The border is then sorted again into lowest and
  // highest corner: (-1, 0) and (0, 2).
  vb.rotate({0, 0, 1}, kPi / 2);
  EXPECT_NEAR(vb.first_corner.x, -1, 1e-12);
  EXPECT_NEAR(vb.first_corner.y, 0, 1e-12);
  EXPECT_NEAR(vb.second_corner.x, 0, 1e-12);
  EXPECT_NEAR(vb.second_corner.y, 2, 1e-12);

  Spline sp;
  // The first two tolerances are lengths and grow with the scale; the knot tolerance belongs to
  // the parameter range and stays.
  sp.control_point_tolerance = 1;
  sp.fit_tolerance = 2;
  sp.knot_tolerance = 3;
  sp.scale(2);
  EXPECT_EQ(sp.control_point_tolerance, 2);
  EXPECT_EQ(sp.fit_tolerance, 4);
  EXPECT_EQ(sp.knot_tolerance, 3);
  Matrix4 shear = Matrix4::identity();
  shear.m[0][1] = 1;
  sp.apply_transform(shear);
  EXPECT_NEAR(sp.fit_tolerance, 4 * 2, 1e-12);  // sqrt(4 ones)

  Line l = [] { Line x; x.start = {1, 0, 0}; return x; }();
  // The axis need not have unit length: with (0, 0, 2) the point (1, 0, 0) still lands on (0, 1,
  // 0).
  l.rotate({0, 0, 2}, kPi / 2);
  EXPECT_NEAR(l.start.x, 0, 1e-12);
  EXPECT_NEAR(l.start.y, 1, 1e-12);
  Line flipped = [] { Line x; x.start = {1, 2, 3}; return x; }();
  // A zero axis does not make the rotation a no-op: z goes from 3 to -3.
  flipped.rotate({0, 0, 0}, kPi);
  EXPECT_NEAR(flipped.start.z, -3, 1e-12);
  Line plane = [] { Line x; x.start = {0, 0, 1}; return x; }();
  // The plane's normal is not of unit length either; z = 1 is mirrored at 5 to 9.
  plane.mirror_about_plane({0, 0, 5}, {0, 0, 2});
  EXPECT_NEAR(plane.start.z, 9, 1e-12);
  Line about = [] { Line x; x.start = {2, 1, 1}; return x; }();
  // Only the offset from the fixed point is scaled: x becomes 1 + (2 - 1) * 2 = 3, and y and z
  // have no offset.
  about.scale_xyz_about({2, 2, 2}, {1, 1, 1});
  EXPECT_EQ(about.start, (Vector3{3, 1, 1}));

  ExtendedEntity ext = *std::static_pointer_cast<ExtendedEntity>(geometry_sample(EntityType::ExtendedEntity));
  const auto before = ext.section_object->section_vertices;
  // Turning and scaling about the origin leave the origin in place, so the section's vertices do
  // not change. The mirror at z = 5 sends the origin to z = 10, and the vertices shift by that
  // amount.
  ext.rotate({0, 0, 1}, 1.0);
  ext.scale(3);
  EXPECT_EQ(ext.section_object->section_vertices, before);
  ext.mirror_about_plane({0, 0, 5}, {0, 0, 1});
  EXPECT_EQ(ext.section_object->section_vertices[0], (before[0] + Vector3{0, 0, 10}));
}

// What a single mirror adds beyond mapping the points.
TEST(EntityTransform, MirrorSteps) {
  LwPolyline lw;
  lw.vertices = {{{0, 0}, 0.5}, {{1, 0}, -0.25}};
  Polyline2D p2;
  p2.vertices.resize(1);
  p2.vertices[0].bulge = 0.5;
  LwPolyline turned = lw;
  // A turn keeps the bulge's sign; the mirrors below must flip it, or the arcs would curve to the
  // other side.
  turned.rotate({0, 0, 1}, 1.0);
  EXPECT_EQ(turned.vertices[0].bulge, 0.5);
  lw.mirror_x();
  p2.mirror_about_line({0, 0, 0}, {1, 1, 0});
  EXPECT_EQ(lw.vertices[0].bulge, -0.5);
  EXPECT_EQ(lw.vertices[1].bulge, 0.25);
  EXPECT_EQ(p2.vertices[0].bulge, -0.5);

  Mesh mesh;
  mesh.faces = {{{0, 1, 2, 3}}};
  // Reversing the index order keeps the face's outward side consistent after the reflection.
  mesh.mirror_z();
  EXPECT_EQ(mesh.faces[0].vertex_indices, (std::vector<std::uint64_t>{3, 2, 1, 0}));
  Mesh scaled;
  scaled.faces = {{{0, 1, 2, 3}}};
  scaled.scale(-1.0);  // a negative scale is no mirror operation
  EXPECT_EQ(scaled.faces[0].vertex_indices, (std::vector<std::uint64_t>{0, 1, 2, 3}));

  Shape shape;
  shape.mirror_y();
  EXPECT_EQ(shape.relative_x_scale, -1.0);

  Solid solid = Solid::make({1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0});
  // Both effects show in one value: the x values change sign and the second and fourth corners
  // trade places, so the second goes from 2 to -4.
  solid.mirror_x();
  EXPECT_EQ(solid.second_corner, (Vector3{-4, 0, 0}));
  EXPECT_EQ(solid.fourth_corner, (Vector3{-2, 0, 0}));

  Helix helix;
  // The start point alone is set, and the radius follows it to 2 in the mirror call.
  helix.start_point = {2, 0, 0};
  helix.mirror_x();
  EXPECT_EQ(helix.handedness, 0);
  EXPECT_NEAR(helix.radius, 2, 1e-12);

  MText mt;
  // An explicit direction is left as it was; the turn is recorded in rotation.
  mt.direction = Vector3{1, 0, 0};
  mt.rotate({0, 0, 1}, kPi / 2);
  EXPECT_NEAR(mt.rotation, kPi / 2, 1e-12);
  EXPECT_EQ(mt.direction, (Vector3{1, 0, 0}));

  Circle c;
  c.radius = 1;
  // A circle stays a circle under uneven factors, and its radius takes the x factor 2, not the
  // larger 3.
  c.scale_xyz({2, 3, 1});
  EXPECT_EQ(c.radius, 2);
}

// A payload the codec cannot decode stays byte for byte; the rest of the record still moves.
TEST(EntityTransform, AcisKindsKeepAnUndecodablePayload) {
  for (const EntityType t : {EntityType::Solid3D, EntityType::Region, EntityType::Body, EntityType::Surface}) {
    SCOPED_TRACE(entity_type_label(t));
    auto e = geometry_sample(t);
    AcisData* acis = nullptr;
    Vector3* point = nullptr;
    // The visitor must compile for every kind, so the constraint picks out those with both a
    // payload and a point. The pointers lead into the entity itself and show its later changes;
    // for other kinds they would stay null, which the ASSERT below catches.
    visit_entity_mut(*e, [&](auto& k) {
      if constexpr (requires { k.acis; k.point; }) {
        acis = &k.acis;
        point = &k.point;
      }
    });
    ASSERT_NE(acis, nullptr);
    // Both payload fields are spoilt, so the result does not depend on which encoding the sample
    // uses.
    acis->sat_text = "not a model\n";
    acis->sab_data = {1, 2, 3};
    const AcisData kept = *acis;
    e->rotate({0, 0, 1}, kPi / 2);
    e->translate({1, 0, 0});
    e->mirror_y();
    EXPECT_EQ(acis->sat_text, kept.sat_text);
    EXPECT_EQ(acis->sab_data, kept.sab_data);
    // (1, 2, 3) turned to (-2, 1, 3), moved to (-1, 1, 3), mirrored to (-1, -1, 3).
    EXPECT_NEAR(point->x, -1, 1e-12);
    EXPECT_NEAR(point->y, -1, 1e-12);
    EXPECT_NEAR(point->z, 3, 1e-12);
    const auto box = e->bounding_box();
    EXPECT_NEAR(box.max.z, 3, 1e-12);  // the wire points moved with the record
  }
}


// The loft matrix is held by rows (t[4 * row + col]): a translation of the identity lands in the
// last column, never in the projective row, and a rotation composes on the left.
TEST(EntityTransform, LoftMatrixIsTakenByRows) {
  Surface s;
  s.surface_kind = SurfaceKind::Lofted;
  s.parameters = LoftedSurfaceParameters{};
  s.apply_transform(Matrix4::translation({1, 2, 3}));
  const Matrix16 moved = std::get<LoftedSurfaceParameters>(s.parameters).transform;
  EXPECT_EQ(moved, (Matrix16{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}));
  s.rotate({0, 0, 1}, kPi / 2);
  const Matrix16& turned = std::get<LoftedSurfaceParameters>(s.parameters).transform;
  // The turn also acts on the stored translation: (1, 2, 3) becomes (-2, 1, 3) in the last column.
  const Matrix16 want{0, -1, 0, -2, 1, 0, 0, 1, 0, 0, 1, 3, 0, 0, 0, 1};
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(turned[i], want[i], 1e-12) << i;
}

// Moving a loft and transforming it by the same translation read the matrix alike: one way and
// back restores it, and a projective row other than (0, 0, 0, 1) scales the move per column.
TEST(EntityTransform, LoftMoveAgreesWithTransform) {
  // The last row (0.5, 0, 0, 1) is what sets this test apart: a move adds d times that row to the
  // others, so entry 0 becomes 2 + 1.5 * 0.5 = 2.75 and entry 3 becomes 5 + 1.5 = 6.5.
  const Matrix16 start{2, 0, 1, 5, 0, 3, 0, -4, 1, 0, 1, 7, 0.5, 0, 0, 1};
  const Vector3 d{1.5, -2, 4};
  auto loft = [&] {
    Surface s;
    s.surface_kind = SurfaceKind::Lofted;
    LoftedSurfaceParameters p;
    p.transform = start;
    s.parameters = p;
    return s;
  };
  auto matrix = [](const Surface& s) { return std::get<LoftedSurfaceParameters>(s.parameters).transform; };
  Surface moved = loft();
  moved.translate(d);
  Surface transformed = loft();
  transformed.apply_transform(Matrix4::translation(d));
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(matrix(moved)[i], matrix(transformed)[i], 1e-12) << i;
  // Each surface is moved back by the other path, so a mismatch between the two would leave a
  // remainder.
  moved.apply_transform(Matrix4::translation({-d.x, -d.y, -d.z}));
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(matrix(moved)[i], start[i], 1e-12) << i;
  transformed.translate({-d.x, -d.y, -d.z});
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(matrix(transformed)[i], start[i], 1e-12) << i;
}

// Builds a hatch with one boundary path that holds this single edge.
Hatch arc_hatch(BoundaryEdge edge) {
  Hatch h;
  BoundaryPath p;
  p.edges = {std::move(edge)};
  h.boundary_paths = {p};
  return h;
}

TEST(HatchTransform, ArcEdgesFollowTheMatrix) {
  const CircularArcEdge quarter{{1, 1}, 1, 0.25, 1.0, true};
  {
    Hatch h = arc_hatch(quarter);
    // An uneven scale cannot keep a circular edge, so the variant changes to an elliptic one.
    // get_if returns null if that did not happen.
    h.scale_xyz({2, 1, 1});
    const auto* e = std::get_if<EllipticArcEdge>(&h.boundary_paths[0].edges[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->major_axis.x, 2, 1e-12);
    EXPECT_NEAR(e->major_axis.y, 0, 1e-12);
    EXPECT_NEAR(e->minor_ratio, 0.5, 1e-12);
    EXPECT_NEAR(e->start_angle, 0.25, 1e-12);
    EXPECT_NEAR(e->end_angle, 1.0, 1e-12);
    EXPECT_EQ(e->center, (Vector2{2, 1}));
  }
  {
    Hatch h = arc_hatch(quarter);
    // The major axis now points along Y, so the angles are counted from there: 0.25 - pi/2 is
    // negative and gets a full turn added.
    h.scale_xyz({1, 2, 1});
    const auto* e = std::get_if<EllipticArcEdge>(&h.boundary_paths[0].edges[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->major_axis.x, 0, 1e-12);
    EXPECT_NEAR(e->major_axis.y, 2, 1e-12);
    EXPECT_NEAR(e->minor_ratio, 0.5, 1e-12);
    EXPECT_NEAR(e->start_angle, 0.25 - kPi / 2 + 2 * kPi, 1e-12);
  }
  {
    Hatch h = arc_hatch(quarter);
    // Under a turn the edge stays circular and both angles grow by the angle of the turn.
    h.rotate({0, 0, 1}, kPi / 2);
    const auto* e = std::get_if<CircularArcEdge>(&h.boundary_paths[0].edges[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->start_angle, 0.25 + kPi / 2, 1e-12);
    EXPECT_NEAR(e->end_angle, 1.0 + kPi / 2, 1e-12);
  }
  {
    Hatch h = arc_hatch(quarter);
    h.boundary_paths[0].edges.push_back(EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0, 1, true});
    h.boundary_paths[0].edges.push_back(PolylineEdge{{{0, 0, 0.5}, {1, 0, 0}}, false});
    // The hatch keeps its normal, so the direction is repaired in the edges: arcs flip their flag
    // and polyline vertices negate their bulge.
    h.mirror_x();
    const auto& edges = h.boundary_paths[0].edges;
    EXPECT_FALSE(std::get<CircularArcEdge>(edges[0]).counter_clockwise);
    EXPECT_FALSE(std::get<EllipticArcEdge>(edges[1]).counter_clockwise);
    EXPECT_EQ(std::get<PolylineEdge>(edges[2]).vertices[0].bulge, -0.5);
    EXPECT_EQ(h.normal, (Vector3{0, 0, 1}));
  }
  {
    // A major axis of length 0 leaves no ratio to compute, so the ratio is set to 1 in place of
    // 0.3.
    Hatch h = arc_hatch(EllipticArcEdge{{0, 0}, {0, 0}, 0.3, 0, 1, true});
    h.scale(3);
    const auto& e = std::get<EllipticArcEdge>(h.boundary_paths[0].edges[0]);
    EXPECT_EQ(e.major_axis, (Vector2{0, 0}));
    EXPECT_EQ(e.minor_ratio, 1.0);
  }
}

TEST(HatchTransform, PatternFollowsTheMatrix) {
  Hatch g;
  // No pattern origin is stored at first. The translation creates one at the image of (0, 0),
  // which is (3, 4).
  ASSERT_FALSE(g.stored_pattern_origin());
  HatchPatternLine line;
  line.dash_lengths = {1, -0.5};
  g.pattern_lines = {line};
  g.pattern_angle = 0.1;
  g.apply_transform(Matrix4::translation({3, 4, 0}));
  ASSERT_TRUE(g.stored_pattern_origin());
  EXPECT_EQ(*g.stored_pattern_origin(), (Vector2{3, 4}));
  // The scale reaches the pattern scale and the dash lengths alike, and gaps keep their negative
  // sign.
  g.scale(2);
  EXPECT_EQ(g.pattern_scale, 2);
  EXPECT_EQ(g.pattern_lines[0].dash_lengths, (std::vector<double>{2, -1}));
  g.rotate({0, 0, 1}, 0.5);
  EXPECT_NEAR(g.pattern_angle, 0.6, 1e-12);
}

// Elliptic-edge angles are radians as read and degrees after the driver's fix; a transform on
// either side lands on the same edge.
TEST(HatchTransform, EllipticAnglesInEitherUnit) {
  const EllipticArcEdge edge{{1, 2}, {2, 1}, 0.5, 0.4, 2.0, true};
  const auto transforms = {std::function<void(Hatch&)>([](Hatch& h) { h.scale_xyz({1, 3, 1}); }),
                           std::function<void(Hatch&)>([](Hatch& h) { h.mirror_y(); }),
                           std::function<void(Hatch&)>([](Hatch& h) { h.rotate({0, 0, 1}, 0.7); })};
  for (const auto& f : transforms) {
    // One hatch is transformed first and then converted, the other the reverse; both orders must
    // meet.
    Hatch radians = arc_hatch(edge);
    f(radians);
    radians.elliptic_edge_angles_to_degrees();
    Hatch degrees = arc_hatch(edge);
    degrees.elliptic_edge_angles_to_degrees();
    f(degrees);
    const auto& a = std::get<EllipticArcEdge>(radians.boundary_paths[0].edges[0]);
    const auto& b = std::get<EllipticArcEdge>(degrees.boundary_paths[0].edges[0]);
    EXPECT_NEAR(a.start_angle, b.start_angle, 1e-9);
    EXPECT_NEAR(a.end_angle, b.end_angle, 1e-9);
    EXPECT_NEAR(a.minor_ratio, b.minor_ratio, 1e-12);
    EXPECT_EQ(a.counter_clockwise, b.counter_clockwise);
  }
  // A circular edge that a non-uniform scale turns elliptic takes the hatch's unit as well.
  for (const bool in_degrees : {false, true}) {
    SCOPED_TRACE(in_degrees ? "degrees" : "radians");
    Hatch h = arc_hatch(CircularArcEdge{{1, 1}, 1, 0.25, 1.0, true});
    // The hatch remembers its unit even while it has no elliptic edge. The edge created by the
    // scale below then starts at 0.25 * 180 / pi, about 14.3 degrees.
    if (in_degrees) h.elliptic_edge_angles_to_degrees();
    h.scale_xyz({2, 1, 1});
    const auto& e = std::get<EllipticArcEdge>(h.boundary_paths[0].edges[0]);
    const double unit = in_degrees ? 180 / kPi : 1.0;
    EXPECT_NEAR(e.start_angle, 0.25 * unit, 1e-9);
    EXPECT_NEAR(e.end_angle, 1.0 * unit, 1e-9);
  }
  Hatch twice = arc_hatch(edge);
  twice.elliptic_edge_angles_to_degrees();
  // The second call must do nothing, or the end angle of about 114.6 degrees would be converted
  // again.
  twice.elliptic_edge_angles_to_degrees();
  EXPECT_NEAR(std::get<EllipticArcEdge>(twice.boundary_paths[0].edges[0]).end_angle, 2.0 * 180 / kPi, 1e-9);
}

TEST(DimensionTransform, WorkedExamples) {
  auto lin = DimensionLinear::make({0, 0, 0}, {4, 0, 0});
  lin.definition_point = {4, 2, 0};
  lin.rotation = 0.0;
  // The measuring direction turns along with the points, so the measured length stays 4. Without
  // that the projection of the turned points on X would be 0.
  lin.rotate({0, 0, 1}, kPi / 2);
  EXPECT_NEAR(lin.rotation, kPi / 2, 1e-12);
  EXPECT_NEAR(lin.first_point.x, 0, 1e-12);
  EXPECT_NEAR(lin.second_point.y, 4, 1e-12);
  EXPECT_NEAR(lin.base.measurement, 4, 1e-12);
  EXPECT_EQ(lin.base.definition_point, lin.definition_point);
  lin.scale(2);
  EXPECT_NEAR(lin.base.measurement, 8, 1e-12);

  auto ord = DimensionOrdinate::make({3, 5, 0}, {3, 8, 0}, true);
  const double m0 = ord.base.measurement;
  EXPECT_NEAR(m0, 3, 1e-12);
  // The ordinate is measured from its definition point, which moves along, so neither way of
  // translating changes the 3.
  ord.translate({10, 10, 0});
  ord.apply_transform(Matrix4::translation({1, 2, 0}));
  EXPECT_NEAR(ord.base.measurement, m0, 1e-12);
  auto turned = DimensionOrdinate::make({3, 5, 0}, {3, 8, 0}, true);
  turned.rotate({0, 0, 1}, kPi / 2);
  // The horizontal direction goes to -pi/2, and remainder accepts that angle in any equivalent
  // turn.
  EXPECT_NEAR(std::remainder(turned.base.horizontal_direction + kPi / 2, 2 * kPi), 0, 1e-12);
  EXPECT_NEAR(turned.base.measurement, 3, 1e-12);

  auto radius = DimensionRadius::make({0, 0, 0}, {1, 0, 0});
  radius.scale(3);
  // The shared definition point must still match the chord point after the transform, and the
  // stored measurement is renewed to 3.
  EXPECT_EQ(radius.base.definition_point, radius.chord_point);
  EXPECT_NEAR(radius.base.measurement, 3, 1e-12);
}

}  // namespace
}  // namespace drevanto::entities
