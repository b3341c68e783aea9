#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

struct MLineStyleElementData {
  double offset = 0.0;
  Color color = Color::by_block();
  // Before R2018 the stored linetype index (sign-extended); from R2018 zero, the handle instead.
  std::int16_t linetype_index = 0;
  Handle linetype_handle = kNoHandle;  // R2018 on
};

// The body of an MLINESTYLE record (type code 73).
struct MLineStyleData {
  std::string name;
  std::string description;
  std::int16_t flags = 0;
  Color fill_color = Color::by_block();
  double start_angle = 0.0;  // radians as stored
  double end_angle = 0.0;
  std::vector<MLineStyleElementData> elements;
};

MLineStyleData read_mlinestyle(DwgMergedReader& reader, DxfVersion release);

}  // namespace drevanto::io::dwg
