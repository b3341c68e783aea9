/*
 * Reads a counted list of boundary points, then the plane, the clip settings and two matrices of
 * twelve doubles, all in stored order.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/spatial_filter.hpp"

#include <algorithm>

namespace drevanto::io::dwg {

SpatialFilterData read_spatial_filter(DwgMergedReader& reader) {
  SpatialFilterData out;
  const std::int64_t count = reader.validate_array_count(reader.read_bit_short());
  // Each point is two raw doubles: never reserve more than the record can hold.
  out.boundary.reserve(static_cast<std::size_t>(std::min(count, reader.main_remaining_bits() / 128)));
  for (std::int64_t i = 0; i < count && !reader.any_error(); ++i) out.boundary.push_back(reader.read_2raw_double());
  out.normal = reader.main().read_3bit_double();
  out.origin = reader.main().read_3bit_double();
  out.display_boundary = reader.read_bit_short() != 0;
  // The short tells whether a distance follows. When it is zero nothing more is read and the
  // optional stays empty, which differs from a stored distance of 0.0.
  if (reader.read_bit_short() != 0) out.front_clip = reader.read_bit_double();
  if (reader.read_bit_short() != 0) out.back_clip = reader.read_bit_double();
  for (double& v : out.inverse_block_transform) v = reader.read_bit_double();
  for (double& v : out.clip_bound_transform) v = reader.read_bit_double();
  return out;
}

}  // namespace drevanto::io::dwg
