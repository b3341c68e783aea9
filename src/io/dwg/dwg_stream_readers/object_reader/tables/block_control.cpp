/*
 * Reads the block control record: a count, that many block handles, then the model-space and
 * paper-space handles.
 */
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg {

BlockControlBody read_block_control(DwgMergedReader& r) {
  using namespace fields;
  BlockControlBody out;
  const std::int64_t count = list_count(r, bl(r), {.handle = least::kH});
  out.entry_count = static_cast<std::int32_t>(count);
  reserve_list(r, out.entries, count);
  // An error stops the loop, so entries may be shorter than entry_count.
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) out.entries.push_back(h(r));
  out.model_space_handle = h(r);
  out.paper_space_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
