/*
 * Reads five values in stored order, which is not the member order: the leading short comes before
 * the name.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/scale.hpp"

namespace drevanto::io::dwg {

ScaleData read_scale(DwgMergedReader& reader) {
  ScaleData out;
  out.scale_value = reader.read_bit_short();
  out.name = reader.read_variable_text();
  out.paper_units = reader.read_bit_double();
  out.drawing_units = reader.read_bit_double();
  out.unit_scale = reader.read_bit();
  return out;
}

}  // namespace drevanto::io::dwg
