/*
 * Decodes an IMAGEDEF body in stored order, which differs from the member order of the struct, so
 * the reads must not be rearranged to match it.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/image_definition.hpp"

namespace drevanto::io::dwg {

ImageDefinitionData read_image_definition(DwgMergedReader& reader) {
  ImageDefinitionData out;
  DwgBitReader& main = reader.main();
  out.class_version = main.read_bit_long();
  out.image_size = main.read_2raw_double();
  out.file_path = reader.read_variable_text();
  out.loaded = main.read_bit();
  out.resolution_units = main.read_byte();
  out.pixel_size = main.read_2raw_double();
  return out;
}

}  // namespace drevanto::io::dwg
