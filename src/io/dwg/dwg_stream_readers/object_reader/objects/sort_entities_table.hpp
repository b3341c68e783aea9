#pragma once
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

struct SortEntitiesEntry {
  Handle entity = kNoHandle;
  Handle sort = kNoHandle;
  friend bool operator==(const SortEntitiesEntry&, const SortEntitiesEntry&) = default;
};

// The body of a SORTENTSTABLE record (draw order of one block).
struct SortEntitiesTableData {
  Handle block_owner = kNoHandle;
  std::vector<SortEntitiesEntry> entries;  // stream order
};

SortEntitiesTableData read_sort_entities_table(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
