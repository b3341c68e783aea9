#pragma once
#include <array>
#include <optional>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of a SPATIAL_FILTER record: the clip boundary in its own plane, the plane's placement,
// the optional clip distances and two 4 x 3 transforms as stored.
struct SpatialFilterData {
  std::vector<Vector2> boundary;
  Vector3 normal;
  Vector3 origin;
  bool display_boundary = false;
  std::optional<double> front_clip;
  std::optional<double> back_clip;
  std::array<double, 12> inverse_block_transform{};
  std::array<double, 12> clip_bound_transform{};
};

SpatialFilterData read_spatial_filter(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
