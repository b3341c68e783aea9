#pragma once
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg::detail {

// Name, entry flags and the first number of VIEW and VPORT; the second number (view width or
// aspect ratio) follows, which the caller reads.
inline void read_view_head(DwgMergedReader& r, DwgVersion version, ViewCommon& v) {
  using namespace fields;
  v.name = t(r);
  v.flags = read_table_entry_flags(r, version);
  v.view_height = bd(r);
}

// From the view centre up to the ambient colour, the same rows in both records.
inline void read_view_body(DwgMergedReader& r, DwgVersion version, ViewCommon& v) {
  using namespace fields;
  v.view_center = rd2(r);
  v.view_target = bd3(r);
  v.view_direction = bd3(r);
  v.twist_angle = bd(r);
  v.lens_length = bd(r);
  v.front_clip = bd(r);
  v.back_clip = bd(r);
  for (bool& m : v.view_mode) m = b(r);
  if (version >= DwgVersion::AC15) v.render_mode = rc(r);
  if (version >= DwgVersion::AC21) {
    v.use_default_lights = b(r);
    v.default_lighting_type = rc(r);
    v.brightness = bd(r);
    v.contrast = bd(r);
    v.ambient_color = cmc(r);
  }
}

// xref block, then the R2007 background, visual style and sun.
inline void read_view_handles(DwgMergedReader& r, DwgVersion version, ViewCommon& v) {
  using namespace fields;
  v.xref_block_handle = h(r);
  if (version >= DwgVersion::AC21) {
    v.background_handle = h(r);
    v.visual_style_handle = h(r);
    v.sun_handle = h(r);
  }
}

}  // namespace drevanto::io::dwg::detail
