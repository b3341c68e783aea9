#pragma once
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "types/compact_array.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// Most style lines carry no parameters: an empty segment costs 16 bytes (its count costs 4 bits).
struct MLineSegment {
  CompactArray<double> parameters;
  CompactArray<double> area_fill_parameters;
};
static_assert(sizeof(MLineSegment) <= 16);

struct MLineVertex {
  // One per style line.
  std::vector<MLineSegment> segments;
  Vector3 position;
  Vector3 direction;
  Vector3 miter;
};

struct MLine final : EntityKind<MLine, EntityType::MLine> {
  static constexpr std::uint16_t kHasVerticesFlag = 1;
  static constexpr std::uint16_t kClosedFlag = 2;
  static constexpr std::uint16_t kSuppressStartCapsFlag = 4;
  static constexpr std::uint16_t kSuppressEndCapsFlag = 8;

  EntityCommon common;
  std::optional<Handle> style_handle;
  std::string style_name = "Standard";
  std::vector<MLineVertex> vertices;
  Vector3 normal = Vector3::unit_z();
  double scale = 1.0;
  Vector3 start_point;
  std::uint16_t style_element_count = 2;
  // 0 top, 1 zero, 2 bottom.
  std::uint16_t justification = 1;
  std::uint16_t flags = 1;

  // The group-71 value: bit 1 from the vertex list, bits 2, 4 and 8 as stored, higher bits dropped.
  std::uint16_t written_flags() const {
    return static_cast<std::uint16_t>((vertices.empty() ? 0 : kHasVerticesFlag) |
                                      (flags & (kClosedFlag | kSuppressStartCapsFlag | kSuppressEndCapsFlag)));
  }

  std::string_view type_name() const override { return "MLINE"; }
};

}  // namespace drevanto::entities
