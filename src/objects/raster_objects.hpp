/*
 * Plain data records for raster images and their settings, with no behaviour beyond what
 * ObjectKind supplies. The trailing number on a field is its DXF group code.
 */
#pragma once
#include <cstdint>
#include <string>

#include "objects/object.hpp"
#include "types/geometry.hpp"

namespace drevanto::objects {

// The file behind one or more raster images.
struct ImageDefinition final : ObjectKind<ImageDefinition, ObjectType::ImageDefinition> {
  std::string file_path;                  // 1
  std::uint32_t width_pixels = 0;         // 10
  std::uint32_t height_pixels = 0;        // 20
  // Each component has a code of its own: 11 carries x and 21 carries y. The sizes above count
  // pixels, while this is the extent of one pixel.
  Vector2 pixel_size{1.0, 1.0};           // 11, 21
  std::int32_t class_version = 0;         // 90
  bool loaded = true;                     // 280
  std::uint8_t resolution_units = 0;      // 281: 0 none, 2 centimetres, 5 inches
};

// Links one image to its definition.
struct ImageDefinitionReactor final : ObjectKind<ImageDefinitionReactor, ObjectType::ImageDefinitionReactor> {
  std::int32_t class_version = 2;  // 90
  // Names the image this reactor belongs to; kNoHandle means no image is linked.
  Handle image_handle = kNoHandle;  // 330
};

struct RasterVariables final : ObjectKind<RasterVariables, ObjectType::RasterVariables> {
  std::int32_t class_version = 0;    // 90
  std::int16_t display_frame = 0;    // 70
  std::int16_t display_quality = 0;  // 71
  std::int16_t units = 0;            // 72
};

struct WipeoutVariables final : ObjectKind<WipeoutVariables, ObjectType::WipeoutVariables> {
  std::int16_t display_frame = 0;  // 70
};

}  // namespace drevanto::objects
