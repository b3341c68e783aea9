/*
 * Reads two variable texts in stored order, file first and item second; swapping the calls swaps
 * the values.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/underlay_definition.hpp"

namespace drevanto::io::dwg {

UnderlayDefinitionData read_underlay_definition(DwgMergedReader& reader) {
  UnderlayDefinitionData out;
  out.file_name = reader.read_variable_text();
  out.item_name = reader.read_variable_text();
  return out;
}

}  // namespace drevanto::io::dwg
