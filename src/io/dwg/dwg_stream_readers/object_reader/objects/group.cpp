/*
 * Decodes a GROUP body in stored order: the description, two shorts, then a count that is checked
 * against the handle stream before it sizes the vector and drives the handle reads.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/group.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

GroupData read_group(DwgMergedReader& reader) {
  GroupData out;
  out.description = reader.read_variable_text();
  out.unnamed = reader.read_bit_short();
  out.selectable = reader.read_bit_short() != 0;
  const std::int64_t count = validate_list_count(reader, reader.main().read_bit_long(), {.handle = fields::least::kH});
  out.entity_handles.reserve(static_cast<std::size_t>(count));
  reader.read_handles_into(out.entity_handles, count);
  return out;
}

}  // namespace drevanto::io::dwg
