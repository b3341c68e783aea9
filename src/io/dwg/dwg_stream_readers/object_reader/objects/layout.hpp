/*
 * Holds a decoded LAYOUT body as plain values and declares the function that fills it. The numbers
 * beside the members are DXF group codes, not stream positions. Members that a family does not
 * store keep the defaults given here.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/objects/plot_settings.hpp"

namespace drevanto::io::dwg {

// The body of a LAYOUT record: its plot settings, then the layout's own fields.
struct LayoutRecord {
  PlotSettingsRecord plot_settings;
  std::string name;                 // 1
  std::int16_t tab_order = 0;       // 71
  std::int16_t layout_flags = 0;    // 70
  Vector3 ucs_origin;               // 13
  Vector2 limits_min;               // 10
  Vector2 limits_max;               // 11
  Vector3 insertion_base;           // 12
  Vector3 ucs_x_axis;               // 16
  Vector3 ucs_y_axis;               // 17
  double elevation = 0.0;           // 146
  std::int16_t ucs_ortho_type = 0;  // 76
  Vector3 extents_min;              // 14
  Vector3 extents_max;              // 15
  // Stays 0 for families before AC18. To walk the viewports use the size of viewport_handles,
  // whose length comes from a further check against the handle stream.
  std::int32_t viewport_count = 0;  // R2004 on, validated
  Handle block_record_handle = kNoHandle;          // 330
  Handle last_active_viewport_handle = kNoHandle;  // 331
  Handle base_ucs_handle = kNoHandle;              // 346
  Handle named_ucs_handle = kNoHandle;             // 345
  std::vector<Handle> viewport_handles;            // R2004 on
};

LayoutRecord read_layout(DwgMergedReader& reader, DwgVersion family);

}  // namespace drevanto::io::dwg
