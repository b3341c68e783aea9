/*
 * Builds a filled-in sample entity for a given entity type or dimension kind, and flattens an
 * entity's geometry into a list of labelled numbers, each flagged as an angle or a plain value.
 * The samples come from two switches, which share small helpers for attributes, wires, solid data
 * and the common part of dimensions. The flattening dispatches on the concrete entity type and
 * appends through a collector in a fixed order. Two entities of one type with the same element
 * counts and optional parts therefore give lists that line up index by index. A field set in a
 * sample shows up in the list only if the matching branch reads it, so the two sides need to be
 * changed together.
 */
#include "geometry_samples.hpp"

#include <numbers>
#include <variant>

#include "entities/entity_visit.hpp"

namespace drevanto::entities::testing {
namespace {

// The raw components have a length of about 0.99998, and normalize() brings it to 1. All three
// components are nonzero and differ, so this normal can't be mistaken for a coordinate axis.
const Vector3 kTilted = Vector3{0.3, -0.4, 0.866}.normalize();

// Appends to a vector owned by the caller, in call order. It holds only a reference, so it must
// not outlive that vector.
struct Collector {
  std::vector<GeometryValue>& out;
  void v(const char* n, double x) { out.push_back({x, false, n}); }
  // Same as v, but with the flag set that marks the number as an angle.
  void a(const char* n, double x) { out.push_back({x, true, n}); }
  // A point becomes three entries under one label, in x, y, z order; the Vector2 overload adds
  // two, so the argument's type decides how many entries a call makes.
  void p(const char* n, const Vector3& q) {
    v(n, q.x);
    v(n, q.y);
    v(n, q.z);
  }
  void p(const char* n, const Vector2& q) {
    v(n, q.x);
    v(n, q.y);
  }
  // Points are written without any marker between wires. An empty wire leaves no trace, and two
  // wires of one point each give the same entries as one wire of two.
  void wires(const std::vector<Wire>& ws) {
    for (const auto& w : ws)
      for (const auto& q : w.points) p("wire", q);
  }
  // The body's own wires come first, then each silhouette's three vectors followed by that
  // silhouette's wires.
  void acis(const AcisData& d) {
    wires(d.wires);
    for (const auto& s : d.silhouettes) {
      p("silhouette target", s.target);
      p("silhouette view", s.view_direction);
      p("silhouette up", s.up_direction);
      wires(s.wires);
    }
  }
  template <class T>
  void text(const T& t) {
    // These nine entries are shared by Text and both attribute types. The alignment point is left
    // to the callers, because it is optional in Text and a plain member in the attributes.
    p("insertion", t.insertion_point);
    p("normal", t.normal);
    v("height", t.height);
    a("rotation", t.rotation);
    a("oblique", t.oblique_angle);
  }
};

// Sets the points and leaves the rest of the Wire at its defaults.
Wire wire(std::vector<Vector3> pts) {
  Wire w;
  w.points = std::move(pts);
  return w;
}

// Works for any type with point and acis members; Solid3D, Region, Body and Surface use it. The
// second wire is empty on purpose of coverage for zero-length lists. Flattened, this data gives 21
// values: 3 for the point, 6 for the wires, 9 for the silhouette's vectors and 3 for its wire.
template <class K>
void fill_acis(K& k) {
  k.point = {1, 2, 3};
  k.acis.wires = {wire({{0, 0, 0}, {1, 2, 3}}), wire({})};
  Silhouette s;
  s.target = {4, 5, 6};
  s.wires = {wire({{-1, 0, 2}})};
  k.acis.silhouettes = {s};
}

AttributeEntity attribute(const Vector3& at) {
  AttributeEntity a = AttributeEntity::make("TAG", "value");
  a.insertion_point = at;
  // The alignment point sits one unit along X from the insertion point, so {1, 2, 3} gives {2, 2,
  // 3} and the two can be told apart.
  a.alignment_point = at + Vector3{1, 0, 0};
  a.normal = kTilted;
  a.rotation = 0.4;
  a.oblique_angle = 0.1;
  return a;
}

// Fills the part common to all dimension kinds and moves the result to the heap. The kind's own
// points must be set before the call, because the definition point and the measurement in the base
// are derived from them here.
template <class D>
std::shared_ptr<Entity> dim(D d) {
  d.base.text_middle_point = {2, 3, 0};
  d.base.insertion_point = {1, 1, 0};
  d.base.text_rotation = 0.3;
  d.base.horizontal_direction = 0.2;
  d.base.definition_point = d.definition_point;
  // The measurement is taken from d while it is still intact; the move below comes last for that
  // reason.
  d.base.measurement = d.measurement();
  return std::make_shared<D>(std::move(d));
}

}  // namespace

// Returns a new dimension of the requested kind, with the kind's own points and the common base
// both filled. A kind without a case falls through to the null at the end.
std::shared_ptr<Entity> dimension_sample(DimensionKind kind) {
  switch (kind) {
    case DimensionKind::Aligned: {
      auto d = DimensionAligned::make({0, 0, 0}, {4, 1, 0});
      d.definition_point = {4, 3, 0};
      return dim(d);
    }
    case DimensionKind::Linear: {
      DimensionLinear d = DimensionLinear::make({0, 0, 0}, {4, 1, 0});
      d.definition_point = {4, 3, 0};
      // Set before dim runs, so that measurement() sees the rotated dimension.
      d.rotation = 0.1;
      return dim(d);
    }
    case DimensionKind::Radius: {
      auto d = DimensionRadius::make({1, 1, 0}, {3, 2, 0});
      // dim takes its argument by value, so d keeps its chord point and can still be read after
      // the call. The base is patched afterwards because dim has just written the definition point
      // into it.
      auto r = dim(d);
      // The radius kind copies its chord point into the base.
      static_cast<Dimension&>(*r).base.definition_point = d.chord_point;
      return r;
    }
    case DimensionKind::Diameter:
      return dim(DimensionDiameter::make({3, 2, 0}, {-1, 0, 0}));
    case DimensionKind::Angular2Ln: {
      DimensionAngular2Ln d;
      // Both lines start at the origin, so the angle's vertex is there.
      d.first_line_start = {0, 0, 0};
      d.first_line_end = {4, 0, 0};
      d.second_line_start = {0, 0, 0};
      d.definition_point = {3, 3, 0};
      d.arc_point = {2, 1, 0};
      return dim(d);
    }
    case DimensionKind::Angular3Pt: {
      DimensionAngular3Pt d;
      // Seen from the vertex, the first point lies 3 along X and the second 3 along Y, which makes
      // a right angle with equal arms.
      d.vertex = {1, 1, 0};
      d.first_point = {4, 1, 0};
      d.second_point = {1, 4, 0};
      d.definition_point = {3, 3, 0};
      return dim(d);
    }
    case DimensionKind::Ordinate: {
      auto d = DimensionOrdinate::make({3, 5, 0}, {3, 8, 0}, true);
      d.definition_point = {1, 1, 0};
      return dim(d);
    }
    case DimensionKind::ArcLength: {
      DimensionArcLength d;
      // The fields agree with each other: (2, 0) and (0, 2) lie on a circle of radius 2 about the
      // center, at the start angle 0 and the end angle pi/2. The leader points lie on the same two
      // rays at radius 3. Change one and the others need to follow.
      d.arc_center = {0, 0, 0};
      d.first_point = {2, 0, 0};
      d.second_point = {0, 2, 0};
      d.definition_point = {2, 2, 0};
      d.start_angle = 0;
      d.end_angle = std::numbers::pi / 2;
      d.first_leader_point = {3, 0, 0};
      d.second_leader_point = {0, 3, 0};
      return dim(d);
    }
    case DimensionKind::LargeRadial: {
      DimensionLargeRadial d;
      d.definition_point = {0, 0, 0};
      // The chord point is 5 units from the definition point, while the jog and the override
      // center lie off that line, so all four points differ.
      d.chord_point = {5, 0, 0};
      d.jog_point = {3, 1, 0};
      d.override_center = {2, 2, 0};
      return dim(d);
    }
  }
  // Reached only when kind matches none of the cases.
  return nullptr;
}

// Returns a freshly allocated sample on every call, so a caller may alter it without affecting
// later ones. Most cases fill a local value and copy it into the shared pointer, so fields must be
// set before that return. Members not mentioned keep their defaults, and geometry_values may still
// record them.
std::shared_ptr<Entity> geometry_sample(EntityType type) {
  switch (type) {
    case EntityType::Point: {
      Point e;
      e.location = {1, 2, 3};
      e.normal = kTilted;
      return std::make_shared<Point>(e);
    }
    case EntityType::Line: {
      Line e;
      // The two ends differ on every axis, so a swapped or dropped coordinate changes the
      // flattened values.
      e.start = {1, 2, 3};
      e.end = {-4, 5, 0.5};
      e.normal = kTilted;
      return std::make_shared<Line>(e);
    }
    case EntityType::Circle: {
      Circle e;
      e.center = {1, 2, 3};
      e.radius = 2.5;
      e.normal = kTilted;
      return std::make_shared<Circle>(e);
    }
    case EntityType::Arc: {
      Arc e;
      e.center = {1, 2, 3};
      e.radius = 2.5;
      e.start_angle = 0.3;
      e.end_angle = 2.0;
      e.normal = kTilted;
      return std::make_shared<Arc>(e);
    }
    case EntityType::Ellipse: {
      Ellipse e;
      e.center = {1, 2, 3};
      // The major axis has length sqrt(10), about 3.16, and with the ratio 0.4 the minor one is
      // about 1.26. The normal stays at its default but is still recorded.
      e.major_axis = {3, 1, 0};
      e.ratio = 0.4;
      e.start_parameter = 0.5;
      e.end_parameter = 2.5;
      return std::make_shared<Ellipse>(e);
    }
    case EntityType::Polyline: {
      Polyline e;
      // Each vertex is initialised from its location alone; its other members keep their defaults.
      e.vertices = {{{0, 0, 0}}, {{1, 2, 3}}, {{-2, 1, 4}}};
      return std::make_shared<Polyline>(e);
    }
    case EntityType::Polyline2D: {
      Polyline2D e;
      e.normal = kTilted;
      Vertex2D a, b;
      a.location = {0, 0, 2};
      // A bulge is the tangent of a quarter of the arc's included angle: 0.5 is an arc of about
      // 127 degrees, and -0.25 one of about 56 degrees turning the other way. Both vertices share
      // z = 2, as the curve lies in a single plane.
      a.bulge = 0.5;
      b.location = {3, 1, 2};
      b.bulge = -0.25;
      e.vertices = {a, b};
      return std::make_shared<Polyline2D>(e);
    }
    case EntityType::Polyline3D: {
      Polyline3D e;
      Vertex3D a, b;
      a.location = {1, 2, 3};
      b.location = {-1, 0, 5};
      e.vertices = {a, b};
      return std::make_shared<Polyline3D>(e);
    }
    case EntityType::LwPolyline: {
      LwPolyline e;
      e.normal = kTilted;
      e.elevation = 1.5;
      // These vertices are 2D with one elevation for them all, unlike Polyline2D, where z is in
      // each location. The last bulge of 0 stands for a straight segment.
      e.vertices = {{{0, 0}, 0.5}, {{3, 1}, -0.2}, {{2, 4}, 0.0}};
      return std::make_shared<LwPolyline>(e);
    }
    case EntityType::Text: {
      Text e;
      e.value = "AB";
      e.insertion_point = {1, 2, 3};
      // The alignment point is optional; setting it adds three entries to the flattened list.
      e.alignment_point = Vector3{2, 2, 3};
      e.height = 2;
      e.rotation = 0.25;
      e.oblique_angle = 0.2;
      e.normal = kTilted;
      return std::make_shared<Text>(e);
    }
    case EntityType::MText: {
      MText e;
      e.insertion_point = {1, 2, 3};
      e.height = 2.5;
      e.rectangle_width = 12;
      // Set explicitly, because geometry_values records an absent height as 0.
      e.rectangle_height = 4.0;
      e.rotation = 0.3;
      return std::make_shared<MText>(e);
    }
    case EntityType::Spline: {
      Spline e;
      // Control points and fit points are both given, so both loops in geometry_values have
      // something to read. The fit points repeat the first and last control points.
      e.control_points = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 0, 0}};
      e.fit_points = {{0, 0, 0}, {4, 0, 0}};
      e.start_tangent = {1, 1, 0};
      e.end_tangent = {1, -1, 0};
      e.control_point_tolerance = 1e-6;
      e.fit_tolerance = 1e-5;
      return std::make_shared<Spline>(e);
    }
    case EntityType::Helix: {
      Helix e;
      // The control points make half a turn about the Z axis while rising by 1, which agrees with
      // the turn height of 2, and the first equals start_point.
      e.spline.control_points = {{1, 0, 0}, {0, 1, 0.5}, {-1, 0, 1}};
      e.axis_base_point = {0, 0, 0};
      e.start_point = {1, 0, 0};
      e.axis_vector = {0, 0, 1};
      e.radius = 1;
      e.turn_height = 2;
      return std::make_shared<Helix>(e);
    }
    case EntityType::Dimension:
      // The entity type alone doesn't choose a dimension kind, so Linear stands in here; the
      // others are had by calling dimension_sample directly.
      return dimension_sample(DimensionKind::Linear);
    case EntityType::Hatch: {
      Hatch e;
      e.normal = kTilted;
      e.elevation = 1;
      BoundaryPath path;
      // The path holds one edge of every type that geometry_values tells apart: line, circular
      // arc, elliptic arc, spline and polyline. It needn't be a closed outline.
      path.edges = {LineEdge{{0, 0}, {4, 0}}, CircularArcEdge{{4, 2}, 2, -1.5, 1.5, true},
                    EllipticArcEdge{{2, 4}, {2, 0}, 0.5, 0.0, 3.0, true}};
      SplineEdge s;
      s.control_points = {{0, 4, 1}, {-1, 2, 1}, {0, 0, 1}};
      s.fit_points = {{0, 4}};
      s.start_tangent = {1, 0};
      path.edges.push_back(s);
      PolylineEdge pl;
      // The third number of each vertex is its bulge, and one is positive, one zero and one
      // negative.
      pl.vertices = {{5, 5, 0.3}, {6, 5, 0}, {6, 6, -0.4}};
      path.edges.push_back(pl);
      e.boundary_paths = {path};
      e.seed_points = {{1, 1}};
      HatchPatternLine line;
      line.angle = 0.7;
      line.base_point = {0.5, 0.5};
      line.offset = {0.1, 0.2};
      // In a pattern line a positive length is a dash and a negative one a gap, so the sign has to
      // survive.
      line.dash_lengths = {0.5, -0.25};
      e.pattern_lines = {line};
      e.pattern_angle = 0.7;
      // Stores the origin that stored_pattern_origin() is later asked for; it equals the pattern
      // line's base point above.
      e.record_pattern_origin(0.5, 0.5);
      return std::make_shared<Hatch>(e);
    }
    case EntityType::Solid: {
      // The corners of a SOLID are stored crosswise: the third lies across from the second, and
      // the outline runs first, second, fourth, third. Listing them in ring order would describe a
      // bow tie.
      Solid e = Solid::make({0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1});
      e.normal = kTilted;
      return std::make_shared<Solid>(e);
    }
    case EntityType::Face3D:
      // Face corners do run around the outline, unlike those of Solid. The heights 0, 1, 2 and 3
      // make the face non-planar.
      return std::make_shared<Face3D>(Face3D::make({0, 0, 0}, {2, 0, 1}, {2, 2, 2}, {0, 2, 3}));
    case EntityType::Insert: {
      Insert e = Insert::make("B", {1, 2, 3});
      e.normal = kTilted;
      e.rotation = 0.5;
      // Three unequal scales, so that mixing up two axes changes the values.
      e.x_scale = 2;
      e.y_scale = 3;
      e.z_scale = 1.5;
      e.attributes = {attribute({1, 2, 3})};
      return std::make_shared<Insert>(e);
    }
    case EntityType::Block: {
      Block e = Block::make("B");
      e.base_point = {1, 2, 3};
      return std::make_shared<Block>(e);
    }
    case EntityType::BlockEnd:
      // Has no branch in geometry_values, so its list is empty; Seqend and UnknownEntity behave
      // the same way.
      return std::make_shared<BlockEnd>();
    case EntityType::Ray:
      return std::make_shared<Ray>(Ray::make({1, 2, 3}, {1, 0, 0}));
    case EntityType::XLine:
      return std::make_shared<XLine>(XLine::make({1, 2, 3}, {0, 1, 0}));
    case EntityType::Viewport: {
      Viewport e;
      e.center = {5, 5, 0};
      // Width and height differ, so swapping them would show.
      e.width = 10;
      e.height = 4;
      e.view_target = {1, 1, 0};
      return std::make_shared<Viewport>(e);
    }
    case EntityType::AttributeDefinition: {
      AttributeDefinition e = AttributeDefinition::make("T", "P", "dv");
      e.insertion_point = {1, 2, 3};
      e.alignment_point = {2, 2, 3};
      e.normal = kTilted;
      e.rotation = 0.4;
      return std::make_shared<AttributeDefinition>(e);
    }
    case EntityType::AttributeEntity:
      return std::make_shared<AttributeEntity>(attribute({1, 2, 3}));
    case EntityType::Leader: {
      Leader e;
      e.vertices = {{0, 0, 0}, {2, 2, 0}, {4, 2, 0}};
      e.block_offset = {1, 0, 0};
      e.annotation_offset = {0, 1, 0};
      return std::make_shared<Leader>(e);
    }
    case EntityType::MultiLeader: {
      MultiLeader e;
      e.context.base_point = {1, 2, 0};
      e.context.text_location = {5, 5, 0};
      // Built from the inside out: the braces copy line into root and root into the context, so a
      // change made to either after its copy would not reach the entity.
      LeaderRoot root;
      root.last_line_point = {4, 4, 0};
      LeaderLine line;
      line.points = {{0, 0, 0}, {2, 3, 0}};
      root.lines = {line};
      e.context.leader_roots = {root};
      return std::make_shared<MultiLeader>(e);
    }
    case EntityType::MLine: {
      MLine e;
      e.start_point = {0, 0, 0};
      MLineVertex a, b;
      a.position = {0, 0, 0};
      a.direction = {1, 0, 0};
      // Each miter is perpendicular to its direction and has unit length.
      a.miter = {0, 1, 0};
      b.position = {4, 0, 0};
      b.direction = {1, 0, 0};
      b.miter = {0, 1, 0};
      e.vertices = {a, b};
      return std::make_shared<MLine>(e);
    }
    case EntityType::Mesh: {
      Mesh e;
      e.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
      // Mesh faces count vertices from 0, so 0 to 3 covers the four vertices above. PolyfaceMesh
      // below counts from 1.
      e.faces = {{{0, 1, 2, 3}}};
      return std::make_shared<Mesh>(e);
    }
    case EntityType::RasterImage:
      return std::make_shared<RasterImage>(RasterImage::make("a.png", {1, 2, 0}, 640, 480));
    case EntityType::Solid3D: {
      Solid3D e;
      fill_acis(e);
      return std::make_shared<Solid3D>(e);
    }
    case EntityType::Region: {
      Region e;
      fill_acis(e);
      return std::make_shared<Region>(e);
    }
    case EntityType::Body: {
      Body e;
      fill_acis(e);
      return std::make_shared<Body>(e);
    }
    case EntityType::Surface: {
      Surface e = Surface::make(SurfaceKind::Lofted);
      fill_acis(e);
      // Selects the lofted alternative of the variant, which is what makes geometry_values add the
      // loft transform.
      e.parameters = LoftedSurfaceParameters{};
      return std::make_shared<Surface>(e);
    }
    case EntityType::Table:
      return std::make_shared<Table>(Table::make({1, 2, 0}, 3, 2));
    case EntityType::Tolerance: {
      Tolerance e;
      e.text = "ab^Jc";
      e.insertion_point = {1, 2, 3};
      return std::make_shared<Tolerance>(e);
    }
    case EntityType::PolyfaceMesh: {
      PolyfaceMesh e;
      e.vertices.resize(4);
      e.vertices[0].location = {0, 0, 0};
      e.vertices[1].location = {1, 0, 0};
      e.vertices[2].location = {1, 1, 0};
      e.vertices[3].location = {0, 1, 1};
      e.faces.resize(2);
      // Indices count from 1, so this face uses all four vertices.
      e.faces[0].vertex_indices = {1, 2, 3, 4};
      // A negative index names the same vertex but hides the edge that starts there, and 0 marks
      // an unused slot: this is a triangle of vertices 1, 2 and 3.
      e.faces[1].vertex_indices = {1, 2, -3, 0};
      return std::make_shared<PolyfaceMesh>(e);
    }
    case EntityType::Wipeout: {
      Wipeout e;
      e.insertion_point = {1, 2, 0};
      // geometry_values reads the insertion point and the u and v vectors of a wipeout, not this
      // size.
      e.size = {3, 2};
      return std::make_shared<Wipeout>(e);
    }
    case EntityType::Shape: {
      Shape e;
      e.insertion_point = {1, 2, 3};
      e.size = 2;
      e.rotation = 0.3;
      e.oblique_angle = 0.1;
      e.normal = kTilted;
      return std::make_shared<Shape>(e);
    }
    case EntityType::Underlay: {
      Underlay e = Underlay::make(kUnderlayPdf);
      e.insertion_point = {1, 2, 0};
      // The clip boundary isn't part of the flattened values either.
      e.clip_boundary = {{0, 0}, {2, 1}};
      return std::make_shared<Underlay>(e);
    }
    case EntityType::Seqend:
      return std::make_shared<Seqend>();
    case EntityType::Ole2Frame: {
      Ole2Frame e;
      // The upper left corner has the larger y: the frame spans x from 0 to 4 and y from 1 to 5.
      e.upper_left = {0, 5, 0};
      e.lower_right = {4, 1, 0};
      return std::make_shared<Ole2Frame>(e);
    }
    case EntityType::PolygonMesh: {
      PolygonMesh e;
      e.vertices.resize(2);
      e.vertices[0].location = {1, 2, 3};
      e.vertices[1].location = {3, 2, 1};
      return std::make_shared<PolygonMesh>(e);
    }
    case EntityType::Light: {
      Light e;
      e.position = {1, 2, 3};
      e.target = {0, 0, 0};
      return std::make_shared<Light>(e);
    }
    case EntityType::SectionSymbol: {
      SectionSymbol e;
      SectionSymbolPoint a;
      a.position = {1, 2, 0};
      a.end_point = {0, 1, 0};
      e.points = {a};
      e.first_position = {1, 2};
      e.last_position = {5, 2};
      return std::make_shared<SectionSymbol>(e);
    }
    case EntityType::ViewBorder: {
      ViewBorder e;
      e.first_corner = {-1, -2};
      e.second_corner = {2, 1};
      e.point = {0.5, 0.5};
      return std::make_shared<ViewBorder>(e);
    }
    case EntityType::ExtendedEntity: {
      ExtendedEntity e;
      e.extended_kind = ExtendedEntityKind::SectionObject;
      // The section object must be created before its members are filled, since reaching through
      // an empty optional is undefined.
      e.section_object.emplace();
      e.section_object->section_vertices = {{0, 0, 0}, {3, 1, 2}};
      e.section_object->back_line_vertices = {{1, 1, 1}};
      return std::make_shared<ExtendedEntity>(e);
    }
    case EntityType::UnknownEntity:
      return std::make_shared<UnknownEntity>(UnknownEntity::make("X"));
  }
  return nullptr;
}

// Returns the entity's numbers in a fixed order for its type. Only the branch for the visited type
// is compiled, so each branch may use members other types lack. The match is on the exact type,
// and a type with no branch gives an empty list rather than an error, so a new entity type needs
// its own branch here.
std::vector<GeometryValue> geometry_values(const Entity& entity) {
  std::vector<GeometryValue> out;
  Collector c{out};
  visit_entity(entity, [&](const auto& e) {
    using K = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<K, Point>) {
      c.p("location", e.location);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Line>) {
      c.p("start", e.start);
      c.p("end", e.end);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Circle>) {
      c.p("center", e.center);
      c.v("radius", e.radius);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Arc>) {
      c.p("center", e.center);
      c.v("radius", e.radius);
      c.a("start", e.start_angle);
      c.a("end", e.end_angle);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Ellipse>) {
      c.p("center", e.center);
      c.p("major", e.major_axis);
      c.v("ratio", e.ratio);
      c.a("start", e.start_parameter);
      c.a("end", e.end_parameter);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Polyline> || std::is_same_v<K, Polyline3D> ||
                         std::is_same_v<K, PolygonMesh>) {
      // The vertex types differ, but each has a location, which is the one thing recorded here.
      for (const auto& v : e.vertices) c.p("vertex", v.location);
    } else if constexpr (std::is_same_v<K, Polyline2D>) {
      // Location and bulge alternate, four entries a vertex. The sample's two vertices and its
      // normal give 11 values.
      for (const auto& v : e.vertices) {
        c.p("vertex", v.location);
        c.v("bulge", v.bulge);
      }
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, LwPolyline>) {
      for (const auto& v : e.vertices) {
        c.p("vertex", v.location);
        c.v("bulge", v.bulge);
      }
      c.v("elevation", e.elevation);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Text>) {
      c.text(e);
      // An absent alignment point adds nothing, so the list gets shorter instead of holding a
      // placeholder.
      if (e.alignment_point) c.p("alignment", *e.alignment_point);
    } else if constexpr (std::is_same_v<K, AttributeDefinition> || std::is_same_v<K, AttributeEntity>) {
      c.text(e);
      c.p("alignment", e.alignment_point);
    } else if constexpr (std::is_same_v<K, MText>) {
      c.p("insertion", e.insertion_point);
      c.v("height", e.height);
      c.v("width", e.rectangle_width);
      // Here an absent height is written as 0, which keeps the list's length but makes it look the
      // same as a stored height of 0.
      c.v("rect height", e.rectangle_height.value_or(0));
      c.a("rotation", e.rotation);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Spline> || std::is_same_v<K, Helix>) {
      // The pointer lets a spline and the spline inside a helix share the code below. A helix
      // first adds 12 entries of its own.
      const Spline* s = nullptr;
      if constexpr (std::is_same_v<K, Spline>) {
        s = &e;
      } else {
        s = &e.spline;
        c.p("axis base", e.axis_base_point);
        c.p("start", e.start_point);
        c.p("axis", e.axis_vector);
        c.v("radius", e.radius);
        c.v("turn height", e.turn_height);
        c.v("handedness", e.handedness);
      }
      for (const auto& q : s->control_points) c.p("control", q);
      for (const auto& q : s->fit_points) c.p("fit", q);
      c.p("start tangent", s->start_tangent);
      c.p("end tangent", s->end_tangent);
      c.v("control tolerance", s->control_point_tolerance);
      c.v("fit tolerance", s->fit_tolerance);
      c.p("normal", s->normal);
    } else if constexpr (std::is_same_v<K, Dimension>) {
      // The 15 values of the common base come first for every kind, followed by the kind's own
      // points.
      const auto& b = e.base;
      c.p("definition", b.definition_point);
      c.p("text middle", b.text_middle_point);
      c.p("insertion", b.insertion_point);
      c.p("normal", b.normal);
      c.a("text rotation", b.text_rotation);
      c.a("horizontal", b.horizontal_direction);
      c.v("measurement", b.measurement);
      // The casts below are unchecked, so they rely on dimension_kind() agreeing with the object's
      // real type.
      switch (e.dimension_kind()) {
        case DimensionKind::Aligned: {
          const auto& k = static_cast<const DimensionAligned&>(e);
          // Looping over addresses avoids copying the points. The order in the braces is the order
          // of the entries, and all share one label, so only position tells them apart.
          for (const auto* q : {&k.first_point, &k.second_point, &k.definition_point}) c.p("point", *q);
          break;
        }
        case DimensionKind::Linear: {
          const auto& k = static_cast<const DimensionLinear&>(e);
          for (const auto* q : {&k.first_point, &k.second_point, &k.definition_point}) c.p("point", *q);
          c.a("rotation", k.rotation);
          c.a("extension rotation", k.extension_line_rotation);
          break;
        }
        case DimensionKind::Radius: {
          const auto& k = static_cast<const DimensionRadius&>(e);
          // The definition point recorded here is the kind's own; in the sample it differs from
          // the one in the base, which holds the chord point.
          for (const auto* q : {&k.chord_point, &k.definition_point}) c.p("point", *q);
          break;
        }
        case DimensionKind::Diameter: {
          const auto& k = static_cast<const DimensionDiameter&>(e);
          for (const auto* q : {&k.chord_point, &k.definition_point}) c.p("point", *q);
          break;
        }
        case DimensionKind::Angular2Ln: {
          const auto& k = static_cast<const DimensionAngular2Ln&>(e);
          for (const auto* q : {&k.arc_point, &k.first_line_start, &k.first_line_end, &k.second_line_start,
                                &k.definition_point})
            c.p("point", *q);
          break;
        }
        case DimensionKind::Angular3Pt: {
          const auto& k = static_cast<const DimensionAngular3Pt&>(e);
          for (const auto* q : {&k.definition_point, &k.first_point, &k.second_point, &k.vertex}) c.p("point", *q);
          break;
        }
        case DimensionKind::Ordinate: {
          const auto& k = static_cast<const DimensionOrdinate&>(e);
          for (const auto* q : {&k.definition_point, &k.feature_location, &k.leader_endpoint}) c.p("point", *q);
          break;
        }
        case DimensionKind::ArcLength: {
          const auto& k = static_cast<const DimensionArcLength&>(e);
          for (const auto* q : {&k.definition_point, &k.first_point, &k.second_point, &k.arc_center,
                                &k.first_leader_point, &k.second_leader_point})
            c.p("point", *q);
          break;
        }
        case DimensionKind::LargeRadial: {
          const auto& k = static_cast<const DimensionLargeRadial&>(e);
          for (const auto* q : {&k.definition_point, &k.chord_point, &k.jog_point, &k.override_center})
            c.p("point", *q);
          break;
        }
      }
    } else if constexpr (std::is_same_v<K, Hatch>) {
      // Edges of all paths run together without a separator; the labels tell the edge types apart,
      // but not where one path ends.
      for (const auto& path : e.boundary_paths)
        for (const auto& edge : path.edges)
          std::visit(
              [&](const auto& g) {
                using E = std::decay_t<decltype(g)>;
                if constexpr (std::is_same_v<E, LineEdge>) {
                  c.p("line", g.start);
                  c.p("line", g.end);
                } else if constexpr (std::is_same_v<E, CircularArcEdge>) {
                  c.p("arc center", g.center);
                  c.v("arc radius", g.radius);
                  c.a("arc start", g.start_angle);
                  c.a("arc end", g.end_angle);
                  // The flag becomes 1.0 or 0.0, so a reversed direction shows up as a number.
                  c.v("arc ccw", g.counter_clockwise);
                } else if constexpr (std::is_same_v<E, EllipticArcEdge>) {
                  c.p("ellipse center", g.center);
                  c.p("ellipse major", g.major_axis);
                  c.v("ellipse ratio", g.minor_ratio);
                  c.a("ellipse start", g.start_angle);
                  c.a("ellipse end", g.end_angle);
                  c.v("ellipse ccw", g.counter_clockwise);
                } else if constexpr (std::is_same_v<E, SplineEdge>) {
                  // Only x and y are recorded; a change in a control point's third component isn't
                  // seen here.
                  for (const auto& q : g.control_points) c.p("spline control", Vector2{q.x, q.y});
                  for (const auto& q : g.fit_points) c.p("spline fit", q);
                  c.p("spline tangent", g.start_tangent);
                } else {
                  // Takes whatever edge type the tests above leave over, which is PolylineEdge. A
                  // new edge type needs its own test before this one.
                  for (const auto& q : g.vertices) {
                    c.p("polyline", Vector2{q.x, q.y});
                    c.v("polyline bulge", q.bulge);
                  }
                }
              },
              edge);
      for (const auto& q : e.seed_points) c.p("seed", q);
      for (const auto& l : e.pattern_lines) {
        c.a("pattern line angle", l.angle);
        c.p("pattern base", l.base_point);
        c.p("pattern offset", l.offset);
        for (double d : l.dash_lengths) c.v("dash", d);
      }
      c.a("pattern angle", e.pattern_angle);
      c.v("pattern scale", e.pattern_scale);
      // The pair -999, -999 stands for a hatch without a stored origin. It keeps the list's length
      // the same and stays distinct from a real origin at 0, 0.
      c.p("origin", e.stored_pattern_origin().value_or(Vector2{-999, -999}));
      c.v("elevation", e.elevation);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Solid> || std::is_same_v<K, Face3D>) {
      c.p("first", e.first_corner);
      c.p("second", e.second_corner);
      c.p("third", e.third_corner);
      c.p("fourth", e.fourth_corner);
      // Only Solid adds its normal, giving 15 entries against 12 for Face3D.
      if constexpr (std::is_same_v<K, Solid>) c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Insert>) {
      c.p("insertion", e.insertion_point);
      c.v("x scale", e.x_scale);
      c.v("y scale", e.y_scale);
      c.v("z scale", e.z_scale);
      c.a("rotation", e.rotation);
      c.p("normal", e.normal);
      // Each attribute adds 12 entries after the insert's own 10, so the sample yields 22.
      for (const auto& a : e.attributes) {
        c.text(a);
        c.p("alignment", a.alignment_point);
      }
    } else if constexpr (std::is_same_v<K, Block>) {
      c.p("base", e.base_point);
    } else if constexpr (std::is_same_v<K, Ray> || std::is_same_v<K, XLine>) {
      c.p("base", e.base_point);
      c.p("direction", e.direction);
    } else if constexpr (std::is_same_v<K, Viewport>) {
      c.p("center", e.center);
      c.v("width", e.width);
      c.v("height", e.height);
      c.p("view direction", e.view_direction);
      c.p("view target", e.view_target);
      c.p("ucs origin", e.ucs_origin);
      c.p("ucs x", e.ucs_x_axis);
      c.p("ucs y", e.ucs_y_axis);
    } else if constexpr (std::is_same_v<K, Leader>) {
      for (const auto& q : e.vertices) c.p("vertex", q);
      c.p("block offset", e.block_offset);
      c.p("annotation offset", e.annotation_offset);
      c.p("normal", e.normal);
      c.p("horizontal", e.horizontal_direction);
    } else if constexpr (std::is_same_v<K, MultiLeader>) {
      c.p("base", e.context.base_point);
      c.p("text location", e.context.text_location);
      c.p("text direction", e.context.text_direction);
      c.v("text height", e.context.text_height);
      // Roots, lines and points are flattened in nested order, with no entry marking where a root
      // or a line ends.
      for (const auto& r : e.context.leader_roots) {
        c.p("last line point", r.last_line_point);
        for (const auto& l : r.lines)
          for (const auto& q : l.points) c.p("line point", q);
      }
      c.v("dogleg", e.dogleg_length);
    } else if constexpr (std::is_same_v<K, MLine>) {
      c.p("start", e.start_point);
      for (const auto& v : e.vertices) {
        c.p("position", v.position);
        c.p("direction", v.direction);
        c.p("miter", v.miter);
      }
    } else if constexpr (std::is_same_v<K, Mesh>) {
      for (const auto& q : e.vertices) c.p("vertex", q);
      for (const auto& f : e.faces)
        for (auto i : f.vertex_indices) c.v("face", static_cast<double>(i));
    } else if constexpr (std::is_same_v<K, RasterImage> || std::is_same_v<K, Wipeout>) {
      c.p("insertion", e.insertion_point);
      c.p("u", e.u_vector);
      c.p("v", e.v_vector);
    } else if constexpr (std::is_same_v<K, Solid3D> || std::is_same_v<K, Region> || std::is_same_v<K, Body>) {
      c.p("point", e.point);
      c.acis(e.acis);
    } else if constexpr (std::is_same_v<K, Surface>) {
      c.p("point", e.point);
      c.acis(e.acis);
      // get_if returns null when the variant holds another alternative, so other surfaces end
      // after their solid data.
      if (const auto* loft = std::get_if<LoftedSurfaceParameters>(&e.parameters))
        for (double t : loft->transform) c.v("loft transform", t);
    } else if constexpr (std::is_same_v<K, Table>) {
      c.p("insertion", e.insertion_point);
      c.p("direction", e.horizontal_direction);
      c.p("normal", e.normal);
      // All row heights come before the column widths, so a changed row count shifts the entries
      // after it.
      for (const auto& r : e.rows) c.v("row", r.height);
      for (const auto& col : e.columns) c.v("column", col.width);
    } else if constexpr (std::is_same_v<K, Tolerance>) {
      c.p("insertion", e.insertion_point);
      c.p("direction", e.direction);
      c.v("text height", e.text_height);
      c.v("gap", e.dimension_gap);
    } else if constexpr (std::is_same_v<K, PolyfaceMesh>) {
      for (const auto& v : e.vertices) c.p("vertex", v.location);
      // Indices keep their sign and their zeros: the sample's second face gives 1, 2, -3, 0.
      for (const auto& f : e.faces)
        for (auto i : f.vertex_indices) c.v("face", i);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Shape>) {
      c.p("insertion", e.insertion_point);
      c.v("size", e.size);
      c.a("rotation", e.rotation);
      c.v("x scale", e.relative_x_scale);
      c.a("oblique", e.oblique_angle);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Underlay>) {
      c.p("insertion", e.insertion_point);
      c.p("scale", e.scale);
      c.p("normal", e.normal);
    } else if constexpr (std::is_same_v<K, Ole2Frame>) {
      c.p("upper left", e.upper_left);
      c.p("lower right", e.lower_right);
    } else if constexpr (std::is_same_v<K, Light>) {
      c.p("position", e.position);
      c.p("target", e.target);
    } else if constexpr (std::is_same_v<K, SectionSymbol>) {
      for (const auto& q : e.points) {
        c.p("position", q.position);
        c.p("end", q.end_point);
      }
      c.p("first", e.first_position);
      c.p("last", e.last_position);
    } else if constexpr (std::is_same_v<K, ViewBorder>) {
      c.p("first", e.first_corner);
      c.p("second", e.second_corner);
      c.p("point", e.point);
    } else if constexpr (std::is_same_v<K, ExtendedEntity>) {
      // Without a section object the list stays empty. The sample holds two section vertices and
      // one back line vertex, which makes 9 values.
      if (e.section_object) {
        for (const auto& q : e.section_object->section_vertices) c.p("vertex", q);
        for (const auto& q : e.section_object->back_line_vertices) c.p("back", q);
      }
    }
  });
  return out;
}

}  // namespace drevanto::entities::testing
