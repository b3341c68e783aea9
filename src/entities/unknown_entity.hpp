#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entities/entity.hpp"
#include "objects/proxy_object.hpp"

namespace drevanto::entities {

// A record of a kind no reader takes, kept in raw form.
struct UnknownEntity final : EntityKind<UnknownEntity, EntityType::UnknownEntity> {
  static constexpr std::uint8_t kNotFromDwg = 255;

  EntityCommon common;
  std::string dxf_name;
  // The DXF pairs (group code, value text); without them the entity is not written.
  std::optional<std::vector<std::pair<std::int32_t, std::string>>> raw_pairs;
  std::optional<std::vector<std::uint8_t>> raw_data;
  std::uint64_t raw_bit_position = 0;
  std::uint16_t dwg_type_code = 0;
  std::uint8_t dwg_version = kNotFromDwg;
  // From DWG: the record's bits past its common data, which the writer carries as an
  // ACAD_PROXY_ENTITY drawn by the common data's graphics.
  std::optional<objects::ProxyBody> proxy;

  static UnknownEntity make(std::string dxf_name) {
    UnknownEntity u;
    u.dxf_name = std::move(dxf_name);
    return u;
  }

  std::string_view type_name() const override { return "UNKNOWN"; }
};

}  // namespace drevanto::entities
