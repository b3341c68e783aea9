#pragma once
#include <cstdint>
#include <string>

#include "types/geometry.hpp"

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of an IMAGEDEF record.
struct ImageDefinitionData {
  std::string file_path;
  Vector2 image_size;  // width, height in pixels, as stored
  Vector2 pixel_size;
  std::int32_t class_version = 0;
  bool loaded = false;
  std::uint8_t resolution_units = 0;
};

ImageDefinitionData read_image_definition(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
