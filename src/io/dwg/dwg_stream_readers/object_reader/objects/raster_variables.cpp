/*
 * Reads a bit long and three bit shorts in stored order; nothing is range-checked or mapped, so
 * callers get the raw numbers.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/raster_variables.hpp"

namespace drevanto::io::dwg {

RasterVariablesData read_raster_variables(DwgMergedReader& reader) {
  RasterVariablesData out;
  out.class_version = reader.main().read_bit_long();
  out.display_frame = reader.read_bit_short();
  out.display_quality = reader.read_bit_short();
  out.units = reader.read_bit_short();
  return out;
}

}  // namespace drevanto::io::dwg
