#pragma once
#include <cstdint>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of a RASTERVARIABLES record.
struct RasterVariablesData {
  std::int32_t class_version = 0;
  std::int16_t display_frame = 0;
  std::int16_t display_quality = 0;
  std::int16_t units = 0;
};

RasterVariablesData read_raster_variables(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
