/*
 * Checks the default values, type names and shared accessors of the drawing entity kinds, using
 * tables of cases built by helper functions. Each row in the main table pairs an expected kind and
 * name with a factory and a check on that kind's own fields, and two tests walk it: one for
 * defaults, dispatch and cloning, the other for the setters. Row order matters, because a row's
 * position is compared with the numeric tag of its kind. Further tests cover the dimension family,
 * hidden attributes, names that depend on an entity's state, and copy-on-write, where changing a
 * shared entity must leave its other holders untouched.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity_visit.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

// One row of the table. The factory is called anew by each test, so changes made to an entity in
// one test cannot leak into another.
struct KindCase {
  EntityType type;
  // Not unique across rows: five different kinds report "POLYLINE", so a kind can't be recovered
  // from its name alone. The view points at a string literal, which outlives the table.
  std::string_view type_name;
  std::function<std::shared_ptr<Entity>()> make;
  // The kind's own defaults that the DXF writer emits.
  std::function<void(const Entity&)> check;
};

// Factory for kinds whose default constructor already yields the state to test. Kinds that need
// arguments, such as a block name or a direction, use their own lambda around a static make
// function instead.
template <class T>
std::function<std::shared_ptr<Entity>()> def() {
  return [] { return std::make_shared<T>(); };
}
// Adapts a check on a concrete type to the common Entity signature. T can't be deduced and must be
// named; it has to be the type the row's factory creates or a base of it, as with Dimension for a
// DimensionAligned.
template <class T, class F>
std::function<void(const Entity&)> expect(F f) {
  // The downcast is unchecked, so a row that names the wrong T gives undefined behaviour rather
  // than a failed expectation. The callable is captured by value because the returned function
  // outlives this call.
  return [f](const Entity& e) { f(static_cast<const T&>(e)); };
}
// Used for kinds with no field checks of their own. A real callable is needed because the test
// calls check on every row, and calling an empty std::function throws std::bad_function_call.
const auto no_check = [](const Entity&) {};

const Vector3 kZ{0, 0, 1};

// Rows must follow the numeric order of EntityType with no gaps or repeats. When a kind is added,
// insert its row at the matching position; appending it elsewhere shifts the index comparison for
// the rows after it.
std::vector<KindCase> all_kinds() {
  using std::numbers::pi;
  // Two rows carry a worked direction. Ray::make gets {0, 3, 4}, whose length is 5, and must store
  // {0, 0.6, 0.8}. XLine::make gets a zero vector, which has no length to divide by, and must keep
  // it as zero instead of producing NaN.
  return {
      {EntityType::Point, "POINT", def<Point>(), expect<Point>([](const Point& p) {
         EXPECT_EQ(p.normal, kZ);
         EXPECT_EQ(p.thickness, 0.0);
         EXPECT_EQ(p.x_axis_angle, 0.0);
       })},
      {EntityType::Line, "LINE", def<Line>(), expect<Line>([](const Line& l) { EXPECT_EQ(l.normal, kZ); })},
      {EntityType::Circle, "CIRCLE", def<Circle>(), expect<Circle>([](const Circle& c) { EXPECT_EQ(c.radius, 1.0); })},
      {EntityType::Arc, "ARC", def<Arc>(), expect<Arc>([](const Arc& a) {
         EXPECT_EQ(a.radius, 1.0);
         EXPECT_EQ(a.start_angle, 0.0);
         // A quarter turn in radians. EXPECT_EQ compares doubles without tolerance, so the default
         // has to be exactly this value; a rounded constant such as 1.5708 would fail.
         EXPECT_EQ(a.end_angle, 1.5707963267948966);
       })},
      {EntityType::Ellipse, "ELLIPSE", def<Ellipse>(), expect<Ellipse>([](const Ellipse& e) {
         EXPECT_EQ(e.major_axis, (Vector3{1, 0, 0}));
         EXPECT_EQ(e.ratio, 0.5);
         // A full turn in radians, so the default ellipse is closed and not an arc.
         EXPECT_EQ(e.end_parameter, 6.283185307179586);
       })},
      {EntityType::Polyline, "POLYLINE", def<Polyline>(), expect<Polyline>([](const Polyline& p) {
         EXPECT_FALSE(p.closed);
       })},
      {EntityType::Polyline2D, "POLYLINE", def<Polyline2D>(), expect<Polyline2D>([](const Polyline2D& p) {
         EXPECT_EQ(p.flags, 0);
         EXPECT_EQ(p.smooth_type, 0);
         EXPECT_EQ(p.normal, kZ);
       })},
      {EntityType::Polyline3D, "POLYLINE", def<Polyline3D>(), expect<Polyline3D>([](const Polyline3D& p) {
         EXPECT_TRUE(p.is_3d);
         // The packed value is computed from the struct's state: with is_3d set and everything
         // else at its default, the result is 8.
         EXPECT_EQ(p.packed_flags(), 8);
       })},
      {EntityType::LwPolyline, "LWPOLYLINE", def<LwPolyline>(), expect<LwPolyline>([](const LwPolyline& p) {
         EXPECT_EQ(p.constant_width, 0.0);
         EXPECT_FALSE(p.closed);
       })},
      {EntityType::Text, "TEXT", def<Text>(), expect<Text>([](const Text& t) {
         EXPECT_EQ(t.style, "Standard");
         EXPECT_EQ(t.height, 1.0);
         EXPECT_EQ(t.width_factor, 1.0);
         EXPECT_FALSE(t.alignment_point.has_value());
       })},
      {EntityType::MText, "MTEXT", def<MText>(), expect<MText>([](const MText& t) {
         EXPECT_EQ(t.attachment_point, 1);
         EXPECT_EQ(t.drawing_direction, 1);
         EXPECT_EQ(t.line_spacing_style, 1);
         EXPECT_EQ(t.line_spacing_factor, 1.0);
         EXPECT_EQ(t.rectangle_width, 10.0);
         EXPECT_EQ(t.background_scale, 1.5);
         EXPECT_FALSE(t.direction.has_value());
       })},
      {EntityType::Spline, "SPLINE", def<Spline>(), expect<Spline>([](const Spline& s) {
         EXPECT_EQ(s.degree, 3);
         EXPECT_EQ(s.dxf_flags(), 0);
         EXPECT_FALSE(s.scenario.has_value());
       })},
      {EntityType::Helix, "HELIX", def<Helix>(), expect<Helix>([](const Helix& h) {
         EXPECT_EQ(h.turns, 3.0);
         EXPECT_EQ(h.turn_height, 1.0);
         EXPECT_EQ(h.radius, 1.0);
         EXPECT_EQ(h.axis_vector, kZ);
         EXPECT_EQ(h.handedness, 1);
         EXPECT_EQ(h.major_release, 29);
         EXPECT_TRUE(h.spline.control_points.empty());
       })},
      {EntityType::Dimension, "DIMENSION_ALIGNED", def<DimensionAligned>(),
       expect<Dimension>([](const Dimension& d) {
         // The fields shared by the dimension kinds live in the base member, which is why this
         // check can work through Dimension and needs no concrete type.
         EXPECT_EQ(d.base.style_name, "Standard");
         EXPECT_EQ(d.base.attachment_point, 5);
         EXPECT_EQ(d.base.line_spacing_style, 1);
         EXPECT_EQ(d.base.dimension_type, 1);
         EXPECT_EQ(d.base.normal, kZ);
       })},
      {EntityType::Hatch, "HATCH", def<Hatch>(), expect<Hatch>([](const Hatch& h) {
         EXPECT_EQ(h.pattern_name, "SOLID");
         EXPECT_TRUE(h.solid_fill);
         EXPECT_EQ(h.pattern_type, 1);
         EXPECT_EQ(h.pattern_scale, 1.0);
         EXPECT_EQ(h.normal, kZ);
         EXPECT_EQ(h.fill_color, Color::by_layer());
       })},
      {EntityType::Solid, "SOLID", def<Solid>(), expect<Solid>([](const Solid& s) { EXPECT_FALSE(s.is_trace); })},
      {EntityType::Face3D, "3DFACE", def<Face3D>(), expect<Face3D>([](const Face3D& f) {
         EXPECT_EQ(f.invisible_edges, 0);
       })},
      {EntityType::Insert, "INSERT", [] { return std::make_shared<Insert>(Insert::make("B", {1, 2, 3})); },
       expect<Insert>([](const Insert& i) {
         EXPECT_EQ(i.block_name, "B");
         EXPECT_EQ(i.x_scale, 1.0);
         EXPECT_EQ(i.column_count, 1);
         EXPECT_EQ(i.row_count, 1);
         EXPECT_FALSE(i.view_rep_handle.has_value());
       })},
      {EntityType::Block, "BLOCK", [] { return std::make_shared<Block>(Block::make("B")); },
       expect<Block>([](const Block& b) { EXPECT_EQ(b.name, "B"); })},
      {EntityType::BlockEnd, "ENDBLK", def<BlockEnd>(), no_check},
      {EntityType::Ray, "RAY", [] { return std::make_shared<Ray>(Ray::make({1, 1, 1}, {0, 3, 4})); },
       expect<Ray>([](const Ray& r) { EXPECT_EQ(r.direction, (Vector3{0, 0.6, 0.8})); })},
      {EntityType::XLine, "XLINE", [] { return std::make_shared<XLine>(XLine::make({}, {0, 0, 0})); },
       expect<XLine>([](const XLine& x) { EXPECT_EQ(x.direction, (Vector3{0, 0, 0})); })},
      {EntityType::Viewport, "VIEWPORT", def<Viewport>(), expect<Viewport>([](const Viewport& v) {
         EXPECT_EQ(v.width, 297.0);
         EXPECT_EQ(v.height, 210.0);
         EXPECT_EQ(v.view_height, 210.0);
         EXPECT_EQ(v.lens_length, 50.0);
         EXPECT_EQ(v.circle_zoom_percent, 1000);
         EXPECT_EQ(v.major_grid_lines, 5);
         // 32768 is 2 to the power 15, so exactly one status bit, bit 15, is on by default.
         EXPECT_EQ(v.status.bits(), 32768u);
         EXPECT_EQ(v.ambient_light_color, Color::by_block());
         EXPECT_TRUE(v.ucs_icon_on);
         EXPECT_TRUE(v.default_lighting);
       })},
      {EntityType::AttributeDefinition, "ATTDEF",
       [] { return std::make_shared<AttributeDefinition>(AttributeDefinition::make("T", "P", "D")); },
       expect<AttributeDefinition>([](const AttributeDefinition& a) {
         EXPECT_EQ(a.prompt, "P");
         EXPECT_EQ(a.height, 2.5);
         EXPECT_EQ(a.line_count, 1);
         EXPECT_EQ(a.style, "Standard");
         EXPECT_EQ(a.flags.bits(), 0);
       })},
      {EntityType::AttributeEntity, "ATTRIB",
       [] { return std::make_shared<AttributeEntity>(AttributeEntity::make("T", "V")); },
       expect<AttributeEntity>([](const AttributeEntity& a) {
         EXPECT_EQ(a.value, "V");
         EXPECT_EQ(a.height, 2.5);
         EXPECT_FALSE(a.multiline_text.has_value());
       })},
      {EntityType::Leader, "LEADER", def<Leader>(), expect<Leader>([](const Leader& l) {
         EXPECT_EQ(l.dimstyle_name, "Standard");
         EXPECT_EQ(l.text_height, 2.5);
         EXPECT_TRUE(l.arrowhead_enabled);
         EXPECT_EQ(l.byline_color, Color::by_layer());
       })},
      {EntityType::MultiLeader, "MULTILEADER", def<MultiLeader>(), expect<MultiLeader>([](const MultiLeader& m) {
         EXPECT_EQ(m.content_type, 2);
         EXPECT_FALSE(m.context.has_text);
         EXPECT_EQ(m.context.text_height, 0.18);
         EXPECT_EQ(m.context.arrowhead_size, 0.18);
         EXPECT_EQ(m.arrowhead_size, 0.18);
         EXPECT_EQ(m.unattached_width, 0.18);
         EXPECT_EQ(m.dogleg_length, 0.36);
         EXPECT_EQ(m.context.landing_gap, 0.09);
         EXPECT_EQ(m.context.background_scale_factor, 1.5);
         EXPECT_EQ(m.version, 2);
         // Three flags are folded into one expectation, so a failure here does not say which of
         // them is off.
         EXPECT_TRUE(m.enable_landing && m.enable_dogleg && m.context.word_break);
         EXPECT_EQ(m.line_color, Color::by_block());
         EXPECT_EQ(m.context.text_color, Color::by_block());
         EXPECT_EQ(m.line_weight, LineWeight::by_layer());
         EXPECT_EQ(m.context.block_transform, kIdentityMatrix16);
       })},
      {EntityType::MLine, "MLINE", def<MLine>(), expect<MLine>([](const MLine& m) {
         EXPECT_EQ(m.style_name, "Standard");
         EXPECT_EQ(m.flags, 1);
         // The stored and the written flags differ on purpose in this check: flags holds 1, yet
         // written_flags() gives 0 for a default MLine. Don't use one in place of the other.
         EXPECT_EQ(m.written_flags(), 0);
         EXPECT_EQ(m.justification, 1);
         EXPECT_EQ(m.style_element_count, 2);
       })},
      {EntityType::Mesh, "MESH", def<Mesh>(), expect<Mesh>([](const Mesh& m) {
         EXPECT_EQ(m.version, 2);
         EXPECT_TRUE(m.blend_crease);
         EXPECT_EQ(m.subdivision_level, 0);
       })},
      {EntityType::RasterImage, "IMAGE",
       [] { return std::make_shared<RasterImage>(RasterImage::make("a.png", {}, 640, 480)); },
       expect<RasterImage>([](const RasterImage& r) {
         // A fatal assertion, because the next line indexes the vector. It leaves only this
         // lambda, so the calling test carries on with its remaining checks.
         ASSERT_EQ(r.clip_boundary.size(), 2u);
         // The far corner lies half a pixel inside the image size: 640 - 0.5 = 639.5 and 479.5 for
         // a height of 480.
         EXPECT_EQ(r.clip_boundary[1], (Vector2{639.5, 479.5}));
         EXPECT_EQ(r.display_flags, 5);
         EXPECT_EQ(r.brightness, 50);
         EXPECT_EQ(r.contrast, 50);
         EXPECT_EQ(r.fade, 0);
       })},
      {EntityType::Solid3D, "3DSOLID", def<Solid3D>(), expect<Solid3D>([](const Solid3D& s) {
         EXPECT_EQ(s.acis.version, 1);
         EXPECT_FALSE(s.acis.is_sab);
       })},
      {EntityType::Region, "REGION", def<Region>(), no_check},
      {EntityType::Body, "BODY", def<Body>(), no_check},
      {EntityType::Surface, "SURFACE", [] { return std::make_shared<Surface>(Surface::make(SurfaceKind::Lofted)); },
       expect<Surface>([](const Surface& s) {
         EXPECT_EQ(s.u_isolines, 4);
         EXPECT_EQ(s.v_isolines, 4);
         EXPECT_TRUE(std::holds_alternative<LoftedSurfaceParameters>(s.parameters));
       })},
      {EntityType::Table, "ACAD_TABLE", [] { return std::make_shared<Table>(Table::make({}, 2, 3)); },
       expect<Table>([](const Table& t) {
         // Table::make takes rows before columns, so 2 and 3 must give two rows of three cells.
         // Both sizes are asserted before the indexing below, where rows[1].cells[2] is the last
         // cell.
         ASSERT_EQ(t.rows.size(), 2u);
         ASSERT_EQ(t.rows[0].cells.size(), 3u);
         EXPECT_EQ(t.rows[0].height, 0.25);
         EXPECT_EQ(t.columns[2].width, 2.5);
         EXPECT_EQ(t.rows[1].cells[2].cell_type, 1);
         EXPECT_EQ(t.rows[1].cells[2].row_span, 1);
         EXPECT_FALSE(t.table_style_override.has_value());
       })},
      {EntityType::Tolerance, "TOLERANCE", def<Tolerance>(), expect<Tolerance>([](const Tolerance& t) {
         EXPECT_EQ(t.dimension_style_name, "Standard");
         EXPECT_EQ(t.direction, (Vector3{1, 0, 0}));
         EXPECT_EQ(t.normal, kZ);
       })},
      {EntityType::PolyfaceMesh, "POLYLINE", def<PolyfaceMesh>(),
       expect<PolyfaceMesh>([](const PolyfaceMesh& p) { EXPECT_EQ(p.flags, 64); })},
      {EntityType::Wipeout, "WIPEOUT", def<Wipeout>(), expect<Wipeout>([](const Wipeout& w) {
         ASSERT_EQ(w.clip_boundary.size(), 2u);
         // Unlike the raster image, a default wipeout has a unit square centred on the origin as
         // its boundary, running from -0.5 to 0.5 on both axes.
         EXPECT_EQ(w.clip_boundary[0], (Vector2{-0.5, -0.5}));
         EXPECT_EQ(w.clip_boundary[1], (Vector2{0.5, 0.5}));
         EXPECT_EQ(w.display_flags, 7);
         EXPECT_EQ(w.clipping_state, 1);
       })},
      {EntityType::Shape, "SHAPE", def<Shape>(), expect<Shape>([](const Shape& s) {
         EXPECT_EQ(s.size, 1.0);
         EXPECT_EQ(s.relative_x_scale, 1.0);
       })},
      {EntityType::Underlay, "DGNUNDERLAY", [] { return std::make_shared<Underlay>(Underlay::make(kUnderlayDgn)); },
       expect<Underlay>([](const Underlay& u) {
         EXPECT_EQ(u.flags, 2);
         EXPECT_EQ(u.contrast, 100);
         EXPECT_EQ(u.scale, (Vector3{1, 1, 1}));
       })},
      {EntityType::Seqend, "SEQEND", def<Seqend>(), no_check},
      {EntityType::Ole2Frame, "OLE2FRAME", def<Ole2Frame>(), expect<Ole2Frame>([](const Ole2Frame& o) {
         EXPECT_EQ(o.object_type, 2);
         EXPECT_EQ(o.version, 2);
         EXPECT_EQ(o.upper_left, (Vector3{1, 1, 0}));
         EXPECT_TRUE(std::holds_alternative<std::monostate>(o.data));
       })},
      {EntityType::PolygonMesh, "POLYLINE", def<PolygonMesh>(),
       expect<PolygonMesh>([](const PolygonMesh& p) { EXPECT_EQ(p.flags, 16); })},
      {EntityType::Light, "LIGHT", def<Light>(), expect<Light>([](const Light& l) {
         EXPECT_EQ(l.light_type, 2);
         EXPECT_EQ(l.color, Color::index(7));
         EXPECT_EQ(l.intensity, 1.0);
         EXPECT_TRUE(l.status);
         EXPECT_EQ(l.version, 1);
       })},
      {EntityType::SectionSymbol, "SECTIONLINE", def<SectionSymbol>(),
       expect<SectionSymbol>([](const SectionSymbol& s) { EXPECT_EQ(s.scale, 1.0); })},
      {EntityType::ViewBorder, "DRAWINGVIEW", def<ViewBorder>(), expect<ViewBorder>([](const ViewBorder& v) {
         EXPECT_EQ(v.first_value, 1.0);
         EXPECT_EQ(v.second_value, 0.0);
       })},
      {EntityType::ExtendedEntity, "EXTENDED_ENTITY", def<ExtendedEntity>(), no_check},
      {EntityType::UnknownEntity, "UNKNOWN",
       [] { return std::make_shared<UnknownEntity>(UnknownEntity::make("DWG_TYPE_600")); },
       expect<UnknownEntity>([](const UnknownEntity& u) {
         EXPECT_EQ(u.dxf_name, "DWG_TYPE_600");
         EXPECT_EQ(u.dwg_version, 255);
         EXPECT_FALSE(u.raw_pairs.has_value());
       })},
  };
}

// Holds for a newly made entity of any kind in the table, including those built through a make
// function. A factory that assigned a layer, handle or colour would fail here.
void expect_default_common(const EntityCommon& c) {
  EXPECT_EQ(c.layer, "0");
  EXPECT_EQ(c.linetype_scale, 1.0);
  // Zero stands for a handle that has not been assigned; the same goes for the owner below.
  EXPECT_EQ(c.handle, 0u);
  EXPECT_EQ(c.owner, 0u);
  EXPECT_TRUE(c.linetype.empty());
  EXPECT_EQ(c.color, Color::by_layer());
  EXPECT_EQ(c.line_weight, LineWeight::by_layer());
  EXPECT_EQ(c.transparency, Transparency::by_layer());
  EXPECT_FALSE(c.color_name().has_value());
  EXPECT_FALSE(c.proxy_graphics().has_value());
  EXPECT_FALSE(c.style_references().has_value());
  EXPECT_TRUE(c.style_refs().empty());
  // Fails if either handle is set, since the layer and linetype start out known by name only.
  EXPECT_FALSE(c.layer_handle() || c.linetype_handle());
  EXPECT_FALSE(c.xdictionary_handle().has_value());
  EXPECT_EQ(c.space_given, 0);
  EXPECT_FALSE(c.invisible);
  EXPECT_TRUE(c.xdata().empty());
  EXPECT_TRUE(c.reactors().empty());
  EXPECT_EQ(c.raw_record, nullptr);
}

TEST(EntityKinds, EveryKindHasItsTagNameAndDefaults) {
  const auto cases = all_kinds();
  // Stops the test at once if a kind lacks a row or has a surplus one; the index comparison in the
  // loop would otherwise report many misleading mismatches.
  ASSERT_EQ(cases.size(), kEntityTypeCount);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // Adds the kind's label to any failure inside this iteration, including failures raised in the
    // helper and in the row's lambda, whose own line numbers would not tell which row was running.
    SCOPED_TRACE(entity_type_label(c.type));
    const auto e = c.make();
    // Ties the row position to the enum value. Together with the size check this shows that each
    // tag from 0 to the count minus one is covered exactly once.
    EXPECT_EQ(tag_of(e->kind()), i);
    EXPECT_EQ(e->kind(), c.type);
    EXPECT_EQ(e->type_name(), c.type_name);
    expect_default_common(e->common());
    EXPECT_EQ(e->layer(), "0");
    EXPECT_FALSE(e->is_invisible());
    c.check(*e);
    // The dispatch reaches the same struct.
    EXPECT_EQ(visit_entity(*e, [](const auto& k) { return k.type_name(); }), c.type_name);
    // A clone is an equal, separate record of the same kind.
    const auto copy = e->clone();
    EXPECT_NE(copy.get(), e.get());
    EXPECT_EQ(copy->kind(), c.type);
    EXPECT_EQ(copy->type_name(), c.type_name);
  }
}

// Writes through the Entity interface and reads back through a getter or through common(), so a
// kind that kept its own separate copy of a shared field would be caught.
TEST(EntityKinds, AccessorsStoreThroughTheCommonData) {
  for (const auto& c : all_kinds()) {
    SCOPED_TRACE(entity_type_label(c.type));
    auto e = c.make();
    e->set_handle(0x2A);
    EXPECT_EQ(e->handle(), 0x2Au);
    // Zero must be accepted again after a real handle, so a handle can be cleared.
    e->set_handle(0);
    EXPECT_EQ(e->handle(), 0u);
    // An empty layer name is stored as given and is not replaced by the default "0".
    e->set_layer("");
    EXPECT_EQ(e->layer(), "");
    e->set_color(Color::index(3));
    EXPECT_EQ(e->common().color, Color::index(3));
    e->set_line_weight(LineWeight::by_block());
    EXPECT_EQ(e->line_weight(), LineWeight::by_block());
    e->set_transparency(Transparency::value(40));
    EXPECT_EQ(e->transparency(), Transparency::value(40));
    e->set_invisible(true);
    EXPECT_TRUE(e->is_invisible());
    EXPECT_TRUE(e->common().invisible);
  }
}

// One instance of every dimension kind.
std::vector<std::shared_ptr<Dimension>> all_dimension_kinds() {
  // The order must match both the dimension kind enum and the expected table in the test below,
  // which are all indexed by the same position.
  return {std::make_shared<DimensionAligned>(),    std::make_shared<DimensionLinear>(),
          std::make_shared<DimensionRadius>(),     std::make_shared<DimensionDiameter>(),
          std::make_shared<DimensionAngular2Ln>(), std::make_shared<DimensionAngular3Pt>(),
          std::make_shared<DimensionOrdinate>(),   std::make_shared<DimensionArcLength>(),
          std::make_shared<DimensionLargeRadial>()};
}

TEST(EntityKinds, DimensionKindsAnswerTheirNamesTypesAndBaseCommon) {
  // The second value is the expected dimension_type, which is not the position in the list: the
  // linear kind sits at index 1 but has type 0, and the aligned kind sits at index 0 but has type
  // 1.
  const std::vector<std::pair<std::string_view, int>> expected = {
      {"DIMENSION_ALIGNED", 1},       {"DIMENSION_LINEAR", 0},         {"DIMENSION_RADIUS", 4},
      {"DIMENSION_DIAMETER", 3},      {"DIMENSION_ANGULAR_2LINE", 2},  {"DIMENSION_ANGULAR_3POINT", 5},
      {"DIMENSION_ORDINATE", 6},      {"ARC_DIMENSION", 8},            {"LARGE_RADIAL_DIMENSION", 9}};
  const auto dims = all_dimension_kinds();
  for (std::size_t i = 0; i < dims.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    Entity& e = *dims[i];
    EXPECT_EQ(static_cast<std::size_t>(dims[i]->dimension_kind()), i);
    EXPECT_EQ(e.kind(), EntityType::Dimension);
    EXPECT_EQ(e.type_name(), expected[i].first);
    EXPECT_EQ(dims[i]->base.dimension_type, expected[i].second);
    // Writes through the mutable common data and reads through the accessor; the colour below goes
    // the other way, from the setter to base.common. Both must reach the same record.
    e.common_mut().handle = 0x77;
    EXPECT_EQ(e.handle(), 0x77u);
    e.set_color(Color::index(5));
    EXPECT_EQ(dims[i]->base.common.color, Color::index(5));
    const auto copy = e.clone();
    // Every dimension reports the same EntityType, so only dimension_kind() can show that the
    // clone kept its concrete kind.
    EXPECT_EQ(static_cast<const Dimension&>(*copy).dimension_kind(), dims[i]->dimension_kind());
    EXPECT_EQ(copy->handle(), 0x77u);
  }
}

// An attribute is invisible when its hidden flag or the common invisible field is set. The steps
// switch on one source at a time, then neither.
TEST(EntityKinds, AttributesCountTheirHiddenFlag) {
  auto a = AttributeDefinition::make("T", "P", "D");
  a.flags.hidden = true;
  // Clears only the common field; the hidden flag set above must survive and keep the attribute
  // invisible.
  a.set_invisible(false);
  EXPECT_TRUE(a.is_invisible());
  a.flags.hidden = false;
  a.set_invisible(true);
  EXPECT_TRUE(a.is_invisible());
  a.set_invisible(false);
  EXPECT_FALSE(a.is_invisible());
  auto b = AttributeEntity::make("T", "V");
  // 9 is 8 + 1, and decoding these bits must turn on the hidden flag. The common field stays
  // false, so visibility read from it alone would give the wrong answer.
  b.flags = attribute_flags_from_bits(9);
  EXPECT_TRUE(b.is_invisible());
  EXPECT_FALSE(b.common.invisible);
}

// The name is worked out from the current fields at each call, so changing the counts after make
// is enough to change it.
TEST(EntityKinds, InsertIsMinsertForArraysOrTheMultipleFlag) {
  struct Case {
    std::uint16_t columns, rows;
    bool multiple;
    std::string_view name;
  };
  // A count above one in either direction makes an array. The 0 by 0 case must remain "INSERT", so
  // the condition can't be written as "not equal to one". The last case has a single cell and gets
  // its name from the flag alone.
  for (const auto& c : {Case{1, 1, false, "INSERT"}, Case{2, 1, false, "MINSERT"}, Case{1, 3, false, "MINSERT"},
                        Case{0, 0, false, "INSERT"}, Case{1, 1, true, "MINSERT"}}) {
    // Packs both counts into one number for the trace, for example 2 columns and 1 row give 201.
    // The two 1 by 1 cases both show 101 and differ only in the flag.
    SCOPED_TRACE(c.columns * 100 + c.rows);
    auto i = Insert::make("B", {});
    i.column_count = c.columns;
    i.row_count = c.rows;
    i.is_multiple = c.multiple;
    EXPECT_EQ(i.type_name(), c.name);
  }
}

TEST(EntityKinds, UnderlayNamesFollowTheirKind) {
  EXPECT_EQ(Underlay::make(kUnderlayPdf).type_name(), "PDFUNDERLAY");
  EXPECT_EQ(Underlay::make(kUnderlayDwf).type_name(), "DWFUNDERLAY");
  EXPECT_EQ(Underlay::make(kUnderlayDgn).type_name(), "DGNUNDERLAY");
  // Surfaces behave the opposite way from underlays: all seven kind values, 0 to 6, share one type
  // name.
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(Surface::make(static_cast<SurfaceKind>(k)).type_name(), "SURFACE");
}

// Uses three sorts of nested data: an optional, a vector of paths holding variant edges, and cells
// within rows. A copy that shared any of these would let a write through one pointer show up in
// another.
TEST(CopyOnWrite, OwnedSubRecordsAreNeverAliased) {
  auto attdef = std::make_shared<AttributeDefinition>();
  attdef->multiline_text.emplace().value = "line";
  auto hatch = std::make_shared<Hatch>();
  hatch->boundary_paths.push_back({{LineEdge{{0, 0}, {1, 0}}}, {0x10}, 1});
  auto table = std::make_shared<Table>(Table::make({}, 1, 1));

  std::shared_ptr<Entity> a = attdef, h = hatch, t = table;
  // Each entity now has three holders, so make_writable can't hand out the existing object and has
  // to copy it first.
  const auto ka = a, kh = h, kt = t;  // other holders
  // make_writable points the pointer passed to it at the private copy, so a, h and t now differ
  // from the originals that attdef, hatch and table still hold. The casts are valid because the
  // copy keeps the concrete type.
  static_cast<AttributeDefinition&>(make_writable(a)).multiline_text->value = "changed";
  std::get<LineEdge>(static_cast<Hatch&>(make_writable(h)).boundary_paths[0].edges[0]).end.x = 9;
  static_cast<Table&>(make_writable(t)).rows[0].cells[0].contents.push_back({});

  // The originals keep their values: the text is still "line", the edge still ends at x = 1 rather
  // than 9, and the cell is still empty.
  EXPECT_EQ(attdef->multiline_text->value, "line");
  EXPECT_EQ(std::get<LineEdge>(hatch->boundary_paths[0].edges[0]).end.x, 1);
  EXPECT_TRUE(table->rows[0].cells[0].contents.empty());
  // Confirms that the write did land in the copy, since the checks above would also pass if the
  // change had been lost.
  EXPECT_EQ(static_cast<const Table&>(*t).rows[0].cells[0].contents.size(), 1u);
}

}  // namespace
}  // namespace drevanto::entities
