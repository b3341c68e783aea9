#pragma once
// Object context data: what an annotative entity looks like at one annotation scale.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "entities/multileader.hpp"
#include "objects/object.hpp"
#include "types/geometry.hpp"

namespace drevanto::objects {

struct MTextColumnData {
  std::int32_t count = 0;                // 72
  double width = 0.0;                    // 44
  double gutter = 0.0;                   // 45
  bool auto_height = false;              // 73
  bool flow_reversed = false;            // 74
  std::vector<double> heights;           // 46 each
};

struct MTextContextData {
  std::int32_t attachment = 0;           // 70
  Vector3 insertion_point;               // 10
  Vector3 x_direction;                   // 11
  std::array<double, 4> sizes{};         // 40 defined height, 41 defined width, 42/43 extents
  std::int32_t column_type = 0;          // 71
  std::optional<MTextColumnData> columns;
};

enum class ContextDataKind : std::uint8_t { AnnotationScale = 0, MText = 3, MultiLeader = 5 };

struct ObjectContextData final : ObjectKind<ObjectContextData, ObjectType::ObjectContextData> {
  std::int16_t class_version = 0;  // 70
  bool is_default = false;         // 290
  Handle scale_handle = kNoHandle;  // 340
  ContextDataKind context_kind = ContextDataKind::AnnotationScale;
  std::variant<std::monostate, MTextContextData, entities::MultiLeaderContext> data;
};

}  // namespace drevanto::objects
