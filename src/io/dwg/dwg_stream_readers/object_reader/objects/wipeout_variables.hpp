#pragma once
#include <cstdint>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of a WIPEOUTVARIABLES record: its display-frame value (one BS).
inline std::int16_t read_wipeout_variables(DwgMergedReader& reader) { return reader.read_bit_short(); }

}  // namespace drevanto::io::dwg
