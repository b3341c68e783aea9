/*
 * Sends entities with the program's own type codes to their decoders and holds the arms for light,
 * helix and camera. Hatch, dimension, multileader and table records go to functions declared in
 * other headers. The local arms read the body in stream order, fill a new entity, move the common
 * data in and push the result. The spline conversion is open to other callers and is used here for
 * the curve inside a helix.
 */
#include <memory>
#include <utility>

#include "entities/extended_entity.hpp"
#include "entities/helix.hpp"
#include "entities/light.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_complex.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_dimension.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

// Takes the body by value so that its arrays can be moved. The common data stays at its default: a
// helix sets common on itself, and any other caller has to supply it for the spline.
entities::Spline spline_from_body(SplineBody b) {
  entities::Spline e;
  e.knots = std::move(b.knots);
  e.control_points = std::move(b.control_points);
  e.weights = std::move(b.weights);
  e.fit_points = std::move(b.fit_points);
  e.start_tangent = b.start_tangent;
  e.end_tangent = b.end_tangent;
  e.knot_tolerance = b.knot_tolerance;
  e.control_point_tolerance = b.control_tolerance;
  e.fit_tolerance = b.fit_tolerance;
  e.degree = b.degree;
  e.knot_parameterization = b.knot_parameter;
  // The whole flag word is kept, its bit 1 with it.
  e.spline_flags = b.spline_flags;
  e.scenario = static_cast<std::uint32_t>(b.scenario);
  e.rational = b.rational;
  e.closed = b.closed;
  e.periodic = b.periodic;
  return e;
}

namespace {

// The photometric values in stream order, the 3BD as three entries: 70, 40, 41, 71, 42, 72,
// 43/53/63, 73, 46, 47, 48, 74, 75, 76, 49 to 54, 77.
constexpr std::size_t kPhotometricValues = 23;

// Spreads one flat list of doubles over named fields by fixed position. The list mixes integers,
// reals and vectors, so adding or dropping one entry in the reader shifts all the indices after
// it.
entities::PhotometricLight photometric_from(const LightPhotometricData& p) {
  entities::PhotometricLight out;
  out.flag = p.flag;
  // A missing text becomes an empty file name, and it is set even when the value list is too
  // short.
  out.web_file = p.text.value_or(std::string());
  if (p.values.size() < kPhotometricValues) return out;  // a short block read past the data: the record fails
  // From here on the indices 0 to 22 are valid, because the size test above has passed.
  const auto& v = p.values;
  auto i16 = [](double x) { return static_cast<std::int16_t>(x); };
  out.ints[0] = i16(v[0]);
  out.reals[0] = v[1];
  out.reals[1] = v[2];
  out.ints[1] = i16(v[3]);
  out.reals[2] = v[4];
  out.ints[2] = i16(v[5]);
  out.web_rotation = {v[6], v[7], v[8]};
  out.ints[3] = i16(v[9]);
  out.web_flux = {v[10], v[11], v[12]};
  out.ints[4] = i16(v[13]);
  out.ints[5] = i16(v[14]);
  out.ints[6] = i16(v[15]);
  // Codes 49 to 54 sit at entries 16 to 21, so more_reals must hold six values; a seventh would
  // pick up entry 22, which belongs to code 77.
  for (std::size_t k = 0; k < out.more_reals.size(); ++k) out.more_reals[k] = v[16 + k];
  out.ints[7] = i16(v[22]);
  return out;
}

void decode_light_arm(EntityArmInput& in) {
  // The lighting units setting comes from the context and not from the record, so it has to be
  // known before a light can be read.
  LightBody b = read_light(in.stream, in.ctx.international_lighting_units);
  auto light = std::make_shared<entities::Light>();
  light->version = b.class_version;
  light->name = std::move(b.name);
  light->light_type = static_cast<std::uint16_t>(b.light_type);
  light->status = b.status;
  light->color = b.color;
  light->plot_glyph = b.plot_glyph;
  light->intensity = b.intensity;
  light->position = b.position;
  light->target = b.target;
  light->attenuation_type = static_cast<std::uint16_t>(b.attenuation_type);
  light->use_attenuation_limits = b.use_attenuation_limits;
  light->attenuation_start = b.attenuation_start_limit;
  light->attenuation_end = b.attenuation_end_limit;
  light->hotspot_angle = b.hotspot_angle;
  light->falloff_angle = b.falloff_angle;
  light->cast_shadows = b.cast_shadows;
  light->shadow_type = static_cast<std::uint16_t>(b.shadow_type);
  light->shadow_map_size = static_cast<std::uint16_t>(b.shadow_map_size);
  light->shadow_softness = b.shadow_map_softness;
  light->photometric_section = b.photometric_switch;
  // Two separate values are in play: the switch above is copied as read, while this one tells
  // whether a photometric block was read. Without it the entity's photometric member stays as
  // constructed.
  if (b.photometric) light->photometric = photometric_from(b.photometric_data);
  light->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(light));
}

void decode_helix_arm(EntityArmInput& in) {
  using namespace fields;
  DwgMergedReader& r = in.stream;
  auto helix = std::make_shared<entities::Helix>();
  // The spline body comes first in the stream and the helix fields follow directly. Every call
  // below advances the same reader, so these statements must keep their order.
  helix->spline = spline_from_body(read_spline(r, in.ctx.reader->dxf_version()));
  helix->major_release = bl(r);
  helix->maintenance_release = bl(r);
  helix->axis_base_point = bd3(r);
  helix->start_point = bd3(r);
  helix->axis_vector = bd3(r);
  helix->radius = bd(r);
  helix->turns = bd(r);
  helix->turn_height = bd(r);
  helix->handedness = b(r) ? 1 : 0;
  const std::uint8_t constraint = rc(r);
  // Only 1 and 2 are kept and any other byte becomes 0, so 2 stays 2 and 5 turns into 0.
  helix->constraint = constraint == 1 || constraint == 2 ? constraint : 0;
  helix->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(helix));
}

void decode_camera_arm(EntityArmInput& in) {
  auto camera = std::make_shared<entities::ExtendedEntity>();
  camera->extended_kind = entities::ExtendedEntityKind::Camera;
  // One handle is all that is read for a camera; the rest of the entity is its common data.
  camera->camera = entities::CameraData{in.stream.read_handle()};
  camera->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(camera));
}

}  // namespace

bool decode_own_code_entity_arm(EntityArmInput& in) {
  namespace codes = own_entity_codes;
  // The cast brings a negative type code into the unsigned range before it is compared, as in the
  // other arms that handle own codes.
  switch (static_cast<std::uint16_t>(in.type_code)) {
    case codes::kMPolygon: decode_hatch_arm(in, true); return true;
    case codes::kCamera: decode_camera_arm(in); return true;
    case codes::kLargeRadialDimension:
    // Passes on the result of the dimension decoder, which switches on the same type code again.
    // Both codes therefore need an arm there too, or the record is reported as not decoded.
    case codes::kArcDimension: return decode_dimension_entity_arm(in);
    case codes::kLight: decode_light_arm(in); return true;
    case codes::kHelix: decode_helix_arm(in); return true;
    case codes::kMultiLeader: decode_multileader_arm(in); return true;
    case codes::kTable: decode_table_entity_arm(in); return true;
    default: return false;
  }
}

}  // namespace drevanto::io::dwg
