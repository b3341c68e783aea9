#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of a GROUP record (type code 72).
struct GroupData {
  std::string description;
  std::int16_t unnamed = 0;  // as stored
  bool selectable = false;
  std::vector<Handle> entity_handles;  // stream order
};

GroupData read_group(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
