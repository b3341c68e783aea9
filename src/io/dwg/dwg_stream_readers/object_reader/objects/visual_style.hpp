#pragma once
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/render_objects.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

// The body of a VISUALSTYLE record: a fixed set of values up to release 2007, property records
// (value and flag word) from release 2010, thirty more from release 2013.
objects::VisualStyle read_visual_style(DwgMergedReader& reader, DwgVersion family, DxfVersion release);
objects::VisualStyleProperty read_visual_style_bool(DwgMergedReader& reader);
objects::VisualStyleProperty read_visual_style_double(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
