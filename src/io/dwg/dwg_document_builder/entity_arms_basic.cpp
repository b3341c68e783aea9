/*
 * Decodes the simple drawing entities and routes the rest of the basic group to the text, insert
 * and polyline arms. The dispatcher sorts type codes into groups; each group switch reads a body
 * struct from the stream, copies its fields into a new entity and hands that to a shared push
 * helper. The helper attaches the common data and appends to the chunk, so an arm must call it
 * once, as its last step. A code without a case returns false before anything is read.
 */
#include <memory>
#include <type_traits>
#include <utility>

#include "entities/arc.hpp"
#include "entities/circle.hpp"
#include "entities/ellipse.hpp"
#include "entities/face_3d.hpp"
#include "entities/line.hpp"
#include "entities/lw_polyline.hpp"
#include "entities/point.hpp"
#include "entities/ray.hpp"
#include "entities/shape.hpp"
#include "entities/solid.hpp"
#include "entities/spline.hpp"
#include "entities/xline.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"

namespace drevanto::io::dwg {

// Takes the vertices out of `b`, so the body is spent afterwards. Two bits of the flags are kept
// as booleans: 512 for closed and 256 for linetype generation, so a value of 768 sets both and 0
// sets neither.
entities::LwPolyline lwpolyline_from_body(LwPolylineBody&& b) {
  entities::LwPolyline e;
  e.vertices = std::move(b.vertices);
  e.constant_width = b.constant_width;
  e.elevation = b.elevation;
  e.thickness = b.thickness;
  e.normal = b.normal;
  e.closed = (b.flags & 512) != 0;
  e.linetype_generation = (b.flags & 256) != 0;
  return e;
}

namespace {

// Taken by reference: the arm's entity moves once, into its shared block.
template <typename T>
bool push(EntityArmInput& in, T&& entity) {
  // `T&&` also binds to a named variable, in which case T is deduced as a reference. The assertion
  // turns a forgotten std::move into a clear compile error.
  static_assert(!std::is_lvalue_reference_v<T>, "an arm hands its entity over");
  entity.common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::make_shared<T>(std::move(entity)));
  return true;
}

// The codes here must stay in step with the list in decode_basic_entity_arm: a case added only
// here is never reached, and one added only there ends in this switch's default.
bool decode_curve_arm(EntityArmInput& in) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  DwgMergedReader& r = in.stream;
  switch (in.type_code) {
    case 17: {
      const ArcBody b = read_arc(r);
      entities::Arc e;
      e.center = b.center;
      e.radius = b.radius;
      e.thickness = b.thickness;
      e.normal = b.normal;
      e.start_angle = b.start_angle;
      e.end_angle = b.end_angle;
      return push(in, std::move(e));
    }
    case 18: {
      const CircleBody b = read_circle(r);
      entities::Circle e;
      e.center = b.center;
      e.radius = b.radius;
      e.thickness = b.thickness;
      e.normal = b.normal;
      return push(in, std::move(e));
    }
    case 19: {
      // The line reader needs the version family, unlike the arc and circle readers, because the
      // record layout of a line depends on it.
      const LineBody b = read_line(r, family);
      entities::Line e;
      e.start = b.start;
      e.end = b.end;
      e.thickness = b.thickness;
      e.normal = b.normal;
      return push(in, std::move(e));
    }
    case 27: {
      const PointBody b = read_point(r);
      entities::Point e;
      e.location = b.point;
      e.thickness = b.thickness;
      e.normal = b.normal;
      e.x_axis_angle = b.x_axis_angle;
      return push(in, std::move(e));
    }
    case 35: {
      const EllipseBody b = read_ellipse(r);
      entities::Ellipse e;
      e.center = b.center;
      e.major_axis = b.major_axis;
      e.normal = b.normal;
      e.ratio = b.axis_ratio;
      // The body calls these angles, but an ellipse is bounded by curve parameters; the values are
      // carried over without conversion.
      e.start_parameter = b.start_angle;
      e.end_parameter = b.end_angle;
      return push(in, std::move(e));
    }
    // The spline reader is given the DXF version, not the coarser version family that the other
    // readers here take.
    case 36: return push(in, spline_from_body(read_spline(r, in.ctx.reader->dxf_version())));
    case 40:
    case 41: {
      // Rays and construction lines share one layout, point first and direction second. Both reads
      // stay in separate statements because the order of evaluation of function arguments is not
      // fixed in C++.
      const Vector3 point = r.main().read_3bit_double();
      const Vector3 direction = r.main().read_3bit_double();
      if (in.type_code == 40) return push(in, entities::Ray::make(point, direction));
      return push(in, entities::XLine::make(point, direction));
    }
    default: return false;
  }
}

bool decode_area_arm(EntityArmInput& in) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  DwgMergedReader& r = in.stream;
  switch (in.type_code) {
    case 28: {
      const Face3dBody b = read_face3d(r, family);
      entities::Face3D e = entities::Face3D::make(b.corners[0], b.corners[1], b.corners[2], b.corners[3]);
      // Only the low eight bits survive the narrowing; 0x105 would be kept as 0x05.
      e.invisible_edges = static_cast<std::uint8_t>(b.invisible_edges & 0xFF);
      return push(in, std::move(e));
    }
    case 31:
    case 32: {
      const SolidBody b = read_solid(r);
      // The record holds flat corners and a single elevation, so each corner takes its z from that
      // shared value: corner (2, 3) at elevation 5 becomes (2, 3, 5).
      auto corner = [&](int i) { return Vector3{b.corners[i].x, b.corners[i].y, b.elevation}; };
      entities::Solid e = entities::Solid::make(corner(0), corner(1), corner(2), corner(3));
      e.thickness = b.thickness;
      e.normal = b.normal;
      // Codes 31 and 32 read the same body; this flag is all that tells a trace from a solid later
      // on.
      e.is_trace = in.type_code == 32;
      return push(in, std::move(e));
    }
    case 33: {
      const ShapeBody b = read_shape(r);
      entities::Shape e;
      e.insertion_point = b.insert_point;
      e.size = b.scale;
      e.rotation = b.rotation;
      e.relative_x_scale = b.width_factor;
      e.oblique_angle = b.oblique_angle;
      e.thickness = b.thickness;
      e.shape_number = b.shape_number;
      e.normal = b.normal;
      e.style_handle = b.style_handle;
      return push(in, std::move(e));
    }
    case 77: {
      // The body is a temporary, which lets lwpolyline_from_body move the vertices instead of
      // copying them.
      return push(in, lwpolyline_from_body(read_lwpolyline_body(r, family, false)));
    }
    default: return false;
  }
}

}  // namespace

// Selects the group only; the group's arm switches on the same code again. False means that no
// entity was pushed and the caller may try another group.
bool decode_basic_entity_arm(EntityArmInput& in) {
  switch (in.type_code) {
    case 1:
    case 2:
    case 3:
    case 44: return decode_text_entity_arm(in);
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: return decode_insert_entity_arm(in);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 29:
    case 30: return decode_polyline_entity_arm(in);
    case 17:
    case 18:
    case 19:
    case 27:
    case 35:
    case 36:
    case 40:
    case 41: return decode_curve_arm(in);
    case 28:
    case 31:
    case 32:
    case 33:
    case 77: return decode_area_arm(in);
    default: return false;
  }
}

}  // namespace drevanto::io::dwg
