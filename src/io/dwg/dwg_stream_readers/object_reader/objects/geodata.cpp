/*
 * Decodes a GEODATA body, picking one of two field orders by the class version before going on to
 * the shared tags and mesh lists. Both layouts fill the same object, so a field that one of them
 * lacks keeps its default. Numbers come straight from the main bit reader, while the handle and
 * the texts go through the merged reader. Reading is sequential, and a mesh list above the cap
 * ends it early with mesh_capped set and the later fields untouched.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/geodata.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drevanto::io::dwg {
namespace {

// Both mesh counts pass this check before they bound a loop or a reservation.
std::int64_t mesh_count(DwgMergedReader& reader) { return reader.validate_array_count(reader.main().read_bit_long()); }

// Room for no more items than the record can still hold at `least_bits` each.
std::size_t reservation(const DwgMergedReader& reader, std::int64_t count, std::int64_t least_bits) {
  // With 2560 bits left and 256 bits a point, a count of 50000 reserves only 10 places. This
  // limits the allocation alone; the loops still run by count and error state.
  return static_cast<std::size_t>(std::min(count, reader.main_remaining_bits() / least_bits));
}

}  // namespace

GeoLocationData read_geodata(DwgMergedReader& reader) {
  GeoLocationData g;
  DwgBitReader& m = reader.main();
  g.class_version = m.read_bit_long();
  g.host_block = reader.read_handle();
  g.coordinate_type = m.read_bit_short();
  if (g.class_version == 1) {
    g.reference_point = m.read_3bit_double();
    // One stored unit code serves both directions in this layout, as does the one unit scale
    // further down; the second layout stores them apart.
    g.horizontal_units = g.vertical_units = m.read_bit_long();
    g.design_point = m.read_3bit_double();
    g.legacy_point = m.read_3bit_double();
    g.up_direction = m.read_3bit_double();
    // The stored angle runs clockwise from the y axis. A stored 0 gives a = pi/2 and the direction
    // (0, 1); a stored pi/2 gives a = 0 and (1, 0).
    const double a = std::numbers::pi / 2 - m.read_bit_double();
    g.north_direction = {std::cos(a), std::sin(a)};
    g.legacy_scale = m.read_3bit_double();
    g.coordinate_system_definition = reader.read_variable_text();
    g.geo_rss_tag = reader.read_variable_text();
    g.horizontal_unit_scale = g.vertical_unit_scale = m.read_bit_double();
    g.legacy_text_a = reader.read_variable_text();
    g.legacy_text_b = reader.read_variable_text();
  } else {
    // The design point comes before the reference point here, the reverse of version 1. Both are
    // read the same way, so swapping them would raise no stream error.
    g.design_point = m.read_3bit_double();
    g.reference_point = m.read_3bit_double();
    g.horizontal_unit_scale = m.read_bit_double();
    g.horizontal_units = m.read_bit_long();
    g.vertical_unit_scale = m.read_bit_double();
    g.vertical_units = m.read_bit_long();
    g.up_direction = m.read_3bit_double();
    g.north_direction = m.read_2raw_double();
    g.scale_estimation_method = m.read_bit_long();
    g.user_scale_factor = m.read_bit_double();
    g.sea_level_correction = m.read_bit();
    g.sea_level_elevation = m.read_bit_double();
    g.coordinate_projection_radius = m.read_bit_double();
    g.coordinate_system_definition = reader.read_variable_text();
    g.geo_rss_tag = reader.read_variable_text();
  }
  g.observation_from_tag = reader.read_variable_text();
  g.observation_to_tag = reader.read_variable_text();
  g.observation_coverage_tag = reader.read_variable_text();
  // The reservation is bounded by the cap and by what the record can hold (four raw doubles a
  // point, three bit longs of at least two bits a face).
  const std::int64_t points = mesh_count(reader);
  g.mesh_points.reserve(reservation(reader, std::min(points, kGeoDataMeshCap), 256));
  for (std::int64_t i = 0; i < std::min(points, kGeoDataMeshCap) && !reader.any_error(); ++i) {
    objects::GeoDataMeshPoint p;
    p.source = m.read_2raw_double();
    p.destination = m.read_2raw_double();
    g.mesh_points.push_back(p);
  }
  // Past the cap the rest of the record would be read out of step: the record stops here.
  if (points > kGeoDataMeshCap) {
    g.mesh_capped = true;
    return g;
  }
  const std::int64_t faces = mesh_count(reader);
  g.mesh_faces.reserve(reservation(reader, std::min(faces, kGeoDataMeshCap), 6));
  for (std::int64_t i = 0; i < std::min(faces, kGeoDataMeshCap) && !reader.any_error(); ++i) {
    objects::GeoDataMeshFace f;
    f.index_1 = m.read_bit_long();
    f.index_2 = m.read_bit_long();
    f.index_3 = m.read_bit_long();
    g.mesh_faces.push_back(f);
  }
  if (faces > kGeoDataMeshCap) {
    g.mesh_capped = true;
    return g;
  }
  // Version 1 keeps its scale estimation and sea level values here, behind the mesh, where the
  // second layout has them before its texts. A version 1 record with a capped mesh therefore
  // returns without them.
  if (g.class_version == 1) {
    g.civil_flag_1 = m.read_bit();
    g.civil_flag_2 = m.read_bit();
    g.civil_point_1 = m.read_2raw_double();
    g.civil_point_2 = m.read_2raw_double();
    g.civil_int_1 = m.read_bit_long();
    g.civil_int_2 = m.read_bit_long();
    g.civil_flag_3 = m.read_bit();
    g.civil_point_3 = m.read_2raw_double();
    g.civil_point_4 = m.read_2raw_double();
    g.civil_flag_4 = m.read_bit();
    g.civil_double_1 = m.read_bit_double();
    g.civil_double_2 = m.read_bit_double();
    g.scale_estimation_method = m.read_bit_long();
    g.user_scale_factor = m.read_bit_double();
    g.sea_level_correction = m.read_bit();
    g.sea_level_elevation = m.read_bit_double();
    g.coordinate_projection_radius = m.read_bit_double();
  }
  return g;
}

}  // namespace drevanto::io::dwg
