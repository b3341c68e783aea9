#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "entities/attribute_flags.hpp"
#include "entities/mtext.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// The text placement and flags that an attribute and its definition both carry.
struct AttributeText {
  std::string tag;
  std::string style = "Standard";
  // Object coordinates.
  Vector3 insertion_point;
  Vector3 alignment_point;
  double height = 2.5;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  Vector3 normal = Vector3::unit_z();
  // The text of a multi-line attribute.
  std::optional<MText> multiline_text;
  AttributeFlags flags;
  std::uint16_t generation_flags = 0;
  std::uint16_t field_length = 0;
  // One more than the number of line breaks of a multi-line text.
  std::uint16_t line_count = 1;
  std::uint8_t multiline = 0;
  std::uint8_t lock_position = 0;
  std::uint8_t vertical_alignment = 0;
  // Kept only as 2 or 4.
  std::uint8_t attribute_type = 0;
  std::uint8_t horizontal_alignment = 0;
};

}  // namespace drevanto::entities
