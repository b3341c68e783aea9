#pragma once
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "entities/acis_data.hpp"
#include "entities/arc.hpp"
#include "entities/circle.hpp"
#include "entities/ellipse.hpp"
#include "entities/line.hpp"
#include "entities/lw_polyline.hpp"
#include "entities/point.hpp"
#include "entities/ray.hpp"
#include "entities/region.hpp"
#include "entities/spline.hpp"
#include "entities/xline.hpp"

namespace drevanto::entities {

// A modeler body kept in place of a curve: the payload and the type value it was stored under.
struct EmbeddedAcis {
  AcisData acis;
  std::int32_t type_code = 0;
};

// Bits that did not decode (or whose kind is not one of the simple entities), kept to be written
// back unchanged.
struct EmbeddedUnknown {
  std::vector<std::uint8_t> data;
  std::uint64_t bit_count = 0;
  std::int32_t type_code = 0;
};

// An entity kept inside another record's data (surface profiles, loft curves, history nodes).
// Arc and circle centres are world coordinates here, whatever the document entity holds.
struct EmbeddedEntity {
  using Value = std::variant<Point, Line, Arc, Circle, Ellipse, Spline, LwPolyline, Region, Ray, XLine, EmbeddedAcis,
                             EmbeddedUnknown>;
  Value value = EmbeddedUnknown{};

  EmbeddedEntity() = default;
  template <typename T>
    requires std::is_constructible_v<Value, T&&>
  EmbeddedEntity(T&& v) : value(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)

  static EmbeddedEntity of_acis(AcisData acis, std::int32_t type_code) {
    return EmbeddedEntity(EmbeddedAcis{std::move(acis), type_code});
  }
  static EmbeddedEntity unknown(std::vector<std::uint8_t> data, std::uint64_t bit_count, std::int32_t type_code) {
    return EmbeddedEntity(EmbeddedUnknown{std::move(data), bit_count, type_code});
  }

  const EmbeddedAcis* acis() const { return std::get_if<EmbeddedAcis>(&value); }
  const EmbeddedUnknown* unknown_bits() const { return std::get_if<EmbeddedUnknown>(&value); }
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
};

// The embedded form of a document entity of one of the ten simple kinds; none for any other kind.
// Arc and circle centres go from object to world coordinates.
std::optional<EmbeddedEntity> embedded_from_entity(const Entity& entity);
// The same for a document made ready for writing, whose POINT angle the post-read fixes have put
// in degrees for its DXF group: the embedded bits hold it in radians, as a DWG record does.
std::optional<EmbeddedEntity> embedded_from_written_entity(const Entity& entity);

}  // namespace drevanto::entities
