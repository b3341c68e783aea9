// DIMENSION, ARC_DIMENSION, LARGE_RADIAL_DIMENSION, VIEWPORT and MESH records.
#include <cmath>

#include "entities/dimension.hpp"
#include "entities/mesh.hpp"
#include "entities/viewport.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Collectors for the points 10 to 17 of a dimension record.
struct DimensionPoints {
  // The slot number is the last digit of the code: slot 3 gathers 13, 23 and 33.
  PointAccumulator at[8];
  // False means that the pair is not one of these points and the caller still has to handle it.
  bool take(const DxfCodePair& p) {
    // The array has eight slots, so a higher index has to be refused before it is used.
    const auto slot = point_index_of_code(p.code);
    if (!slot || *slot > 7) return false;
    at[*slot].take(p);
    return true;
  }
  // An incomplete point reads as the origin, which looks the same as a point really written there;
  // has() tells the two apart.
  Vector3 get(int i) const { return at[i].complete() ? at[i].value() : Vector3{}; }
  bool has(int i) const { return at[i].complete(); }
};

// Creates the concrete entity, gives its ownership to `out` and returns a reference that stays
// valid as long as `out` keeps the entity. This lets each kind fill its own members while the
// caller holds only the general pointer.
template <class T>
T& emplace(document::EntityPtr& out) {
  auto p = std::make_shared<T>();
  // Must be bound before the move, after which `p` is null.
  T& ref = *p;
  out = std::move(p);
  return ref;
}

}  // namespace

// The kind comes from code 70, which may follow the points and reals it governs. Everything is
// therefore gathered in kind-neutral locals first, and the concrete entity is built only after the
// whole record has been read.
EntityReadResult read_dimension_entity(SectionReader& sr, const EntityReadInput&) {
  entities::DimensionBase b;
  DimensionPoints pts;
  PointAccumulator normal;
  std::string layer = "0";
  std::optional<Color> aci;
  LineWeight weight = LineWeight::by_layer();
  double leader_length = 0.0, rotation = 0.0, oblique = 0.0;
  std::optional<double> measurement;
  std::uint8_t type = 0;
  bool x_datum = false;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // Points are tried before the switch; a code in this range that is not one of the eight points
    // falls through to it.
    if (p.code >= 10 && p.code <= 37 && pts.take(p)) return {};
    switch (p.code) {
      case 1: b.text = std::move(p.value); return {};
      case 2: b.block_name = std::move(p.value); return {};
      case 3: b.style_name = std::move(p.value); return {};
      case 8: layer = std::move(p.value); return {};
      case 40: take_real(p, leader_length); return {};
      case 41: take_real(p, b.line_spacing_factor); return {};
      case 42:
        // Kept apart from the base so that a written 0.0 differs from a missing value, for which a
        // computed length steps in.
        if (p.is_real()) measurement = p.real;
        return {};
      case 50: take_angle(p, rotation); return {};
      case 51: take_angle(p, b.horizontal_direction); return {};
      case 52: take_angle(p, oblique); return {};
      case 53: take_angle(p, b.text_rotation); return {};
      case 62:
        if (const auto v = p.as_int16()) aci = Color::from_index(*v);
        return {};
      case 70:
        if (const auto v = p.as_int16()) {
          // The low four bits are the kind and the higher bits are flags. For 166 = 128 + 32 + 6
          // the kind is 6, both the user position and the single-use flags are set, and the 64 bit
          // is clear. Kinds 7 to 15 fall back to 0.
          const int t = *v & 15;
          type = static_cast<std::uint8_t>(t < 7 ? t : 0);
          b.user_text_position = (*v & 128) ? 1 : 0;
          b.single_use_block = (*v & 32) ? 1 : 0;
          x_datum = (*v & 64) != 0;
        }
        return {};
      // A value that does not convert counts as 5 before it is normalized.
      case 71: b.attachment_point = entities::normalize_attachment_point(p.as_int16().value_or(5)); return {};
      case 72: b.line_spacing_style = static_cast<std::uint16_t>(p.as_int16().value_or(1)); return {};
      case 210: case 220: case 230: normal.take(p); return {};
      case 370: take_line_weight(p, weight); return {};
      default: return apply_common_entity_pair(sr, p, b.common);
    }
  });
  if (!ok) return Unexpected(ok.error());

  // Layer and line weight were held back in locals and are written after the common pairs, so they
  // overwrite whatever those left. Without an 8 the layer is "0".
  b.common.layer = std::move(layer);
  // A true color wins over the index whichever of the two came first in the record.
  if (aci && !b.common.color.is_true_color()) b.common.color = *aci;
  b.common.line_weight = weight;
  if (pts.has(1)) b.text_middle_point = pts.get(1);
  if (pts.has(2)) b.insertion_point = pts.get(2);
  normal.apply_to(b.normal);
  // Each kind copies this value, so a missing point 10 gives the origin there, while the base
  // keeps its own initial point in that case.
  const Vector3 def = pts.get(0);
  if (pts.has(0)) b.definition_point = def;

  document::EntityPtr out;
  // Points into the entity owned by `out`, so the steps shared by all kinds can run after the
  // switch.
  entities::Dimension* dim = nullptr;
  double computed = 0.0;
  switch (type) {
    case entities::kDimTypeAligned: {
      auto& d = emplace<entities::DimensionAligned>(out);
      d.first_point = pts.get(3);
      d.second_point = pts.get(4);
      d.definition_point = def;
      d.extension_line_rotation = oblique;
      // A straight distance between the two points, used only when the record carries no usable
      // 42.
      computed = (d.second_point - d.first_point).length();
      dim = &d;
      break;
    }
    case entities::kDimTypeAngular2Ln: {
      // The four line points come from slots 3, 4, 5 and 0, in that order, and slot 6 places the
      // arc. The angular kinds compute no length of their own.
      auto& d = emplace<entities::DimensionAngular2Ln>(out);
      d.arc_point = pts.get(6);
      d.first_line_start = pts.get(3);
      d.first_line_end = pts.get(4);
      d.second_line_start = pts.get(5);
      d.definition_point = def;
      dim = &d;
      break;
    }
    case entities::kDimTypeDiameter: {
      auto& d = emplace<entities::DimensionDiameter>(out);
      d.definition_point = def;
      d.chord_point = pts.get(5);
      // Slots 0 and 5 are the two ends of the measured line, so their distance is the fallback
      // value.
      computed = (def - d.chord_point).length();
      dim = &d;
      break;
    }
    case entities::kDimTypeRadius: {
      auto& d = emplace<entities::DimensionRadius>(out);
      d.chord_point = pts.get(5);
      d.definition_point = def;
      d.leader_length = leader_length;
      computed = (def - d.chord_point).length();
      dim = &d;
      break;
    }
    case entities::kDimTypeAngular3Pt: {
      auto& d = emplace<entities::DimensionAngular3Pt>(out);
      d.definition_point = def;
      d.first_point = pts.get(3);
      d.second_point = pts.get(4);
      d.vertex = pts.get(5);
      dim = &d;
      break;
    }
    case entities::kDimTypeOrdinate: {
      auto& d = emplace<entities::DimensionOrdinate>(out);
      d.definition_point = def;
      d.feature_location = pts.get(3);
      d.leader_endpoint = pts.get(4);
      // The flag from bit 64 matters for this kind only and selects the axis measured after the
      // switch.
      d.is_x_type = x_datum;
      dim = &d;
      break;
    }
    // Also takes the kinds that were folded to 0 while reading.
    default: {
      auto& d = emplace<entities::DimensionLinear>(out);
      d.first_point = pts.get(3);
      d.second_point = pts.get(4);
      d.definition_point = def;
      d.rotation = rotation;
      d.extension_line_rotation = oblique;
      computed = (d.second_point - d.first_point).length();
      dim = &d;
      break;
    }
  }
  // The new entity already carries its own kind number. Assigning the shared base would overwrite
  // it with that of a plain base, so it is saved here and put back afterwards.
  const std::uint8_t kind_type = dim->base.dimension_type;
  dim->base = std::move(b);
  dim->base.dimension_type = kind_type;
  // The radius kind keeps the definition point only as its centre.
  if (type == entities::kDimTypeRadius) dim->base.definition_point = Vector3{};
  // The written value wins over the computed one, even if it is 0.
  dim->base.measurement = measurement.value_or(computed);
  // For this kind the measurement is always derived from the points, replacing even a written 42.
  // It needs the normal and the horizontal direction, so it has to run after the base was moved
  // in.
  if (type == entities::kDimTypeOrdinate) {
    auto& d = static_cast<entities::DimensionOrdinate&>(*dim);
    const Vector3 delta = d.feature_location - d.definition_point;
    // Builds the plane axes from the normal; for a normal along +Z they are the world X and Y
    // axes.
    const Matrix3 frame = Matrix3::arbitrary_axis(d.base.normal);
    const double u = delta.dot(frame.column(0));
    const double v = delta.dot(frame.column(1));
    const double h = d.base.horizontal_direction;
    // With an offset of u = 3, v = 4 and a direction of 0, the X type measures 3 and the other 4.
    // With a direction of 90 degrees, held in radians, the X type gives |3 * 0 - 4 * 1| = 4 and
    // the other 3.
    d.base.measurement = d.is_x_type ? std::fabs(u * std::cos(h) - v * std::sin(h))
                                     : std::fabs(u * std::sin(h) + v * std::cos(h));
  }
  return out;
}

// Reads two record types with one loop. A group code can mean different things in their
// subclasses, so the latest subclass marker decides how it is taken. Every name other than
// ARC_DIMENSION, compared without regard to ASCII case, is built as the large radial kind.
EntityReadResult read_arc_dimension_entity(SectionReader& sr, const EntityReadInput& in) {
  // The length test runs first, so the name is copied and upper-cased only when it could match.
  const bool arc = in.type_name.size() == 13 && [&] {
    std::string upper(in.type_name);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return upper == "ARC_DIMENSION";
  }();
  entities::DimensionBase b;
  DimensionPoints pts;
  std::string marker;
  double first_real = 0.0, second_real = 0.0;
  bool flag1 = false, flag2 = false;
  // Gives the fallback when the pair holds no real, so such a pair resets the member instead of
  // leaving it unchanged.
  auto real_or = [](const DxfCodePair& p, double fallback) { return p.is_real() ? p.real : fallback; };
  EntityGraphicsReading graphics;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // Graphics pairs are held back here and applied to the common data by finish() after the loop.
    if (graphics.take(p)) return {};
    const bool dim = marker == "AcDbDimension";
    const bool arcdim = marker == "AcDbArcDimension";
    // Codes 12, 22 and 32 are kept away from the points and go on to the common handling, so slot
    // 2 stays empty in this reader.
    if (p.code != 12 && p.code != 22 && p.code != 32 && p.code >= 10 && p.code <= 37 && pts.take(p)) return {};
    switch (p.code) {
      case 1:
        // Outside its own subclass a code is not consumed: the break leads to the common handling
        // after the switch. The guarded cases below work the same way.
        if (!dim) break;
        b.text = std::move(p.value);
        return {};
      case 2: b.block_name = std::move(p.value); return {};
      case 3: b.style_name = std::move(p.value); return {};
      case 8: b.common.layer = std::move(p.value); return {};
      case 40:
        // Holds the start angle for one record and the jog angle for the other; which one is
        // decided when the entity is built.
        if (!arcdim && marker != "AcDbRadialDimensionLarge") break;
        first_real = real_or(p, 0.0);
        return {};
      case 41:
        if (!arcdim) break;
        second_real = real_or(p, 0.0);
        return {};
      case 42:
        if (!dim) break;
        b.measurement = real_or(p, 0.0);
        return {};
      case 44:
        if (!dim) break;
        b.line_spacing_factor = real_or(p, 1.0);
        return {};
      case 53:
        if (!dim) break;
        b.text_rotation = real_or(p, 0.0) * kDegreesToRadians;
        return {};
      case 70:
        // The kind bits are not looked at here because the record name already fixes the kind.
        // Under the arc subclass the same code is a plain flag.
        if (dim) {
          const int v = p.as_int16().value_or(0);
          b.user_text_position = (v & 128) ? 1 : 0;
          b.single_use_block = (v & 32) ? 1 : 0;
          return {};
        }
        if (arcdim) {
          flag1 = p.as_int16().value_or(0) != 0;
          return {};
        }
        break;
      case 71:
        if (dim) {
          b.attachment_point = entities::normalize_attachment_point(p.as_int16().value_or(5));
          return {};
        }
        if (arcdim) {
          flag2 = p.as_int16().value_or(0) != 0;
          return {};
        }
        break;
      case 72:
        if (!dim) break;
        b.line_spacing_style = static_cast<std::uint16_t>(p.as_int16().value_or(1));
        return {};
      // The marker holds for the pairs that follow until the next 100 replaces it.
      case 100: marker = std::move(p.value); return {};
      case 210: b.normal.x = real_or(p, 0.0); return {};
      case 220: b.normal.y = real_or(p, 0.0); return {};
      case 230: b.normal.z = real_or(p, 1.0); return {};
      default: break;
    }
    return apply_common_entity_pair(sr, p, b.common);
  });
  if (!ok) return Unexpected(ok.error());
  if (pts.has(0)) b.definition_point = pts.get(0);
  if (pts.has(1)) b.text_middle_point = pts.get(1);
  // Has to come before the base is moved into the entity, or the graphics data would miss it.
  graphics.finish(b.common);

  document::EntityPtr out;
  if (arc) {
    auto& d = emplace<entities::DimensionArcLength>(out);
    // Copied while `b` still holds its value; the base is moved away a few steps further down.
    d.definition_point = b.definition_point;
    d.first_point = pts.get(3);
    d.second_point = pts.get(4);
    d.arc_center = pts.get(5);
    d.start_angle = first_real;
    d.end_angle = second_real;
    d.first_leader_point = pts.get(6);
    d.second_leader_point = pts.get(7);
    d.is_partial = flag1;
    d.has_leader = flag2;
    // Saved and restored around the move, because `b` carries no kind of its own.
    const std::uint8_t t = d.base.dimension_type;
    d.base = std::move(b);
    d.base.dimension_type = t;
  } else {
    auto& d = emplace<entities::DimensionLargeRadial>(out);
    d.definition_point = b.definition_point;
    // This kind reuses the shared slots with its own meaning: 5 is the chord point, 4 the jog and
    // 3 the overriding center.
    d.chord_point = pts.get(5);
    d.jog_angle = first_real;
    d.jog_point = pts.get(4);
    d.override_center = pts.get(3);
    const std::uint8_t t = d.base.dimension_type;
    d.base = std::move(b);
    d.base.dimension_type = t;
  }
  return out;
}

// Most groups go straight into the entity. Values that need a partner or a default, such as the
// two halves of a 2D point or the status and the id, wait in locals and are settled after the
// loop, so the order of the pairs does not matter for them.
EntityReadResult read_viewport_entity(SectionReader& sr, const EntityReadInput&) {
  entities::Viewport e;
  PointAccumulator center, direction, target, ucs_origin, ucs_x, ucs_y;
  // Each half is optional by itself, so a missing one can be told from a written zero.
  std::optional<double> view_x, view_y, snap_bx, snap_by, snap_sx, snap_sy, grid_x, grid_y;
  std::optional<std::int16_t> status;
  std::int16_t id = 0;
  // The head's visual styles (348) come before the subclass marker, the viewport's own after it.
  bool own_groups = false;
  auto opt_real = [](const DxfCodePair& p, std::optional<double>& out) {
    if (p.is_real()) out = p.real;
  };
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    switch (p.code) {
      case 10: case 20: case 30: center.take(p); return {};
      case 12: opt_real(p, view_x); return {};
      case 22: opt_real(p, view_y); return {};
      case 13: opt_real(p, snap_bx); return {};
      case 23: opt_real(p, snap_by); return {};
      case 14: opt_real(p, snap_sx); return {};
      case 24: opt_real(p, snap_sy); return {};
      case 15: opt_real(p, grid_x); return {};
      case 25: opt_real(p, grid_y); return {};
      case 16: case 26: case 36: direction.take(p); return {};
      case 17: case 27: case 37: target.take(p); return {};
      case 40: take_real(p, e.width); return {};
      case 41: take_real(p, e.height); return {};
      case 42: take_real(p, e.lens_length); return {};
      case 43: take_real(p, e.front_clip); return {};
      case 44: take_real(p, e.back_clip); return {};
      case 45: take_real(p, e.view_height); return {};
      case 50: take_angle(p, e.snap_angle); return {};
      case 51: take_angle(p, e.twist_angle); return {};
      case 61: if (const auto v = p.as_int16()) e.major_grid_lines = static_cast<std::uint16_t>(*v); return {};
      case 68:
        if (const auto v = p.as_int16()) {
          status = *v;
          // Only -1 turns the viewport off; other values, 0 included, clear the flag.
          e.off = *v == -1;
        }
        return {};
      case 69: if (const auto v = p.as_int16()) id = *v; return {};
      case 71: if (const auto v = p.as_int16()) e.ucs_per_viewport = *v != 0; return {};
      case 72: if (const auto v = p.as_int16()) e.circle_zoom_percent = static_cast<std::uint16_t>(*v); return {};
      case 74: if (const auto v = p.as_int16()) e.ucs_at_origin = *v != 0; return {};
      case 79: if (const auto v = p.as_int16()) e.ucs_ortho_type = static_cast<std::uint16_t>(*v); return {};
      case 170: if (const auto v = p.as_int16()) e.shade_plot_mode = static_cast<std::uint16_t>(*v); return {};
      case 1: e.style_sheet = p.value; return {};
      case 90:
        if (const auto v = p.as_int32(); v && (p.is_integer() || p.is_bool()))
          e.status = entities::viewport_status_from_bits(static_cast<std::uint32_t>(*v));
        return {};
      case 110: case 120: case 130: ucs_origin.take(p); return {};
      case 111: case 121: case 131: ucs_x.take(p); return {};
      case 112: case 122: case 132: ucs_y.take(p); return {};
      case 141: take_real(p, e.brightness); return {};
      case 142: take_real(p, e.contrast); return {};
      case 146: take_real(p, e.elevation); return {};
      case 281:
        // Modes run from 0 to 6, and anything outside becomes 0, so 7 is stored as 0.
        if (const auto v = p.as_int16()) e.render_mode = static_cast<std::uint8_t>(*v > 6 || *v < 0 ? 0 : *v);
        return {};
      case 282: if (const auto v = p.as_int16()) e.default_lighting_type = static_cast<std::uint16_t>(*v); return {};
      case 292: if (p.is_bool()) e.default_lighting = p.boolean; return {};
      case 331:
        // A handle that does not parse is skipped, so the list holds only readable ones.
        if (const auto h = common_handle_text(p.value)) e.frozen_layers.push_back(*h);
        return {};
      case 340: e.clip_boundary_handle = p.as_handle().value_or(0); return {};
      case 100:
        // Stays set once the marker has been seen, so a later marker does not switch back to the
        // head.
        own_groups = own_groups || trim_unicode(p.value) == "AcDbViewport";
        return {};
      case 348:
        if (!own_groups) return apply_common_entity_pair(sr, p, e.common);
        e.visual_style_handle = common_handle_text(p.value).value_or(0);
        return {};
      case 63: take_color_index(p, e.ambient_light_color); return {};
      case 421:
        // Only the low 24 bits are passed on: 0x12345678 becomes 0x345678. This writes the same
        // member as 63, so the later of the two pairs wins.
        if (const auto v = p.as_int32(); v && p.is_integer())
          e.ambient_light_color = Color::from_true_color_value(static_cast<std::uint32_t>(*v) & 0xFFFFFFu);
        return {};
      default: return apply_common_entity_pair(sr, p, e.common);
    }
  });
  if (!ok) return Unexpected(ok.error());
  center.apply_to(e.center);
  direction.apply_to(e.view_direction);
  target.apply_to(e.view_target);
  ucs_origin.apply_to(e.ucs_origin);
  ucs_x.apply_to(e.ucs_x_axis);
  ucs_y.apply_to(e.ucs_y_axis);
  // Set only when both halves were read; with one alone the entity keeps its initial view center.
  if (view_x && view_y) e.view_center = {*view_x, *view_y, 0.0};
  // Here the halves default separately: 0 for the snap base, and 10 for the snap and grid spacings
  // below.
  e.snap_base = {snap_bx.value_or(0.0), snap_by.value_or(0.0), 0.0};
  e.snap_spacing = {snap_sx.value_or(10.0), snap_sy.value_or(10.0), 0.0};
  e.grid_spacing = {grid_x.value_or(10.0), grid_y.value_or(10.0), 0.0};
  // Kept only when the status differs from the id: status 2 with id 3 is stored, status 2 with id
  // 2 is not. The check waits until both codes could have been read, and a missing id counts as 0.
  if (status && *status != id) e.status_value = *status;
  return document::EntityPtr(std::make_shared<entities::Viewport>(std::move(e)));
}

// Codes 92 to 95 open the sections of the record, and the current section decides what a 10, 90 or
// 140 means. The sections carry no end mark: one lasts until the next begins. Creases are matched
// to edges after the loop.
EntityReadResult read_mesh_entity(SectionReader& sr, const EntityReadInput&) {
  enum class State { Header, Vertices, Faces, Edges, Creases } state = State::Header;
  entities::Mesh e;
  std::optional<double> vx, vy;
  std::optional<std::int64_t> face_count;
  entities::MeshFace face;
  std::optional<std::uint64_t> edge_start;
  std::vector<double> creases;
  EntityGraphicsReading graphics;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    if (graphics.take(p)) return {};
    switch (p.code) {
      case 71: if (const auto v = p.as_int16()) e.version = static_cast<std::uint16_t>(*v); return {};
      case 72: if (const auto v = p.as_int16()) e.blend_crease = *v != 0; return {};
      case 91:
        // Read only before the first section opens; later 91 pairs are consumed without effect.
        if (state == State::Header)
          if (const auto v = p.as_int32()) e.subdivision_level = *v;
        return {};
      case 92: case 93: case 94: case 95:
        // Only the presence of a count matters. Its value is not used to size or to end a section,
        // so the lists grow with the data actually read.
        if (!p.as_int32()) return {};
        state = p.code == 92 ? State::Vertices : p.code == 93 ? State::Faces : p.code == 94 ? State::Edges : State::Creases;
        return {};
      case 10: case 20: case 30:
        if (state != State::Vertices) return {};
        if (p.code == 10 && p.is_real()) vx = p.real;
        if (p.code == 20 && p.is_real()) vy = p.real;
        // The 30 closes a vertex. Without both X and Y the vertex is dropped, while an unreadable
        // Z becomes 0.0. The halves are cleared either way, so they cannot leak into the next
        // vertex.
        if (p.code == 30) {
          if (vx && vy) e.vertices.push_back({*vx, *vy, p.is_real() ? p.real : 0.0});
          vx.reset();
          vy.reset();
        }
        return {};
      case 90: {
        const auto v = p.as_int32();
        if (!v) return {};
        if (state == State::Faces) {
          // In this section a 90 is first the size of a face and then, that many times, a vertex
          // index: 4, 0, 1, 2, 3 gives one face with the indices 0 to 3.
          if (!face_count) {
            face_count = *v;
          } else {
            face.vertex_indices.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(*v)));
          }
          if (face_count && static_cast<std::int64_t>(face.vertex_indices.size()) == *face_count && *face_count > 0) {
            e.faces.push_back(std::move(face));
            // Clearing the face and the size makes the next 90 count as the size of a new face.
            face = {};
            face_count.reset();
          }
        } else if (state == State::Edges) {
          // Goes through the 32-bit unsigned type to avoid sign extension: -1 becomes 4294967295
          // and not a 64-bit value with all bits set.
          const auto idx = static_cast<std::uint64_t>(static_cast<std::uint32_t>(*v));
          // Indices alternate between start and end, so 0, 1, 1, 2 gives two edges. A start
          // without a partner at the end adds no edge.
          if (!edge_start) {
            edge_start = idx;
          } else {
            e.edges.push_back({std::nullopt, *edge_start, idx});
            edge_start.reset();
          }
        }
        return {};
      }
      case 140:
        // Gathered separately, so that edges and creases can be paired by position once both lists
        // are complete.
        if (state == State::Creases && p.is_real()) creases.push_back(p.real);
        return {};
      default: return apply_common_entity_pair(sr, p, e.common);
    }
  });
  if (!ok) return Unexpected(ok.error());
  // The shorter list ends the pairing, and a 0 leaves the edge without a crease. For the creases 0
  // and 2.5 the first edge stays empty and the second gets 2.5.
  for (std::size_t i = 0; i < creases.size() && i < e.edges.size(); ++i)
    if (creases[i] != 0.0) e.edges[i].crease = creases[i];
  graphics.finish(e.common);
  return document::EntityPtr(std::make_shared<entities::Mesh>(std::move(e)));
}

}  // namespace drevanto::io::dxf::reader
