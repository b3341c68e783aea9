#pragma once
#include <cstdint>
#include <string>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of a SCALE record.
struct ScaleData {
  std::string name;
  double paper_units = 0.0;
  double drawing_units = 0.0;
  std::int16_t scale_value = 0;  // the leading stored value
  bool unit_scale = false;
};

ScaleData read_scale(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
