#include "io/dwg/dwg_stream_readers/object_reader/objects/sort_entities_table.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

SortEntitiesTableData read_sort_entities_table(DwgMergedReader& reader) {
  SortEntitiesTableData out;
  // Every entry is a main-stream sort handle and an entity handle in the handle stream.
  const std::int64_t count =
      validate_list_count(reader, reader.main().read_bit_long(), {.main = fields::least::kH, .handle = fields::least::kH});
  // The sort handles sit in the main stream; the entity handles follow the owner in the handle stream.
  reserve_list(reader, out.entries, count);
  for (std::int64_t i = 0; i < count && !reader.any_error(); ++i) out.entries.push_back({kNoHandle, reader.read_main_handle()});
  out.block_owner = reader.read_handle();
  for (auto& e : out.entries) {
    if (reader.any_error()) break;
    e.entity = reader.read_handle();
  }
  return out;
}

}  // namespace drevanto::io::dwg
