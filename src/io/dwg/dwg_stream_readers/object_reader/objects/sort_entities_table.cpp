#include "io/dwg/dwg_stream_readers/object_reader/objects/sort_entities_table.hpp"

namespace drevanto::io::dwg {

SortEntitiesTableData read_sort_entities_table(DwgMergedReader& reader) {
  SortEntitiesTableData out;
  const std::int64_t count = reader.read_array_count();
  // The sort handles sit in the main stream; the entity handles follow the owner in the handle stream.
  out.entries.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count && !reader.any_error(); ++i) out.entries.push_back({kNoHandle, reader.read_main_handle()});
  out.block_owner = reader.read_handle();
  for (auto& e : out.entries) {
    if (reader.any_error()) break;
    e.entity = reader.read_handle();
  }
  return out;
}

}  // namespace drevanto::io::dwg
