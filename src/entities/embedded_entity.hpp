#pragma once
#include <cstdint>
#include <memory>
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
#include "types/boxed.hpp"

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
// Arc and circle centres are world coordinates here, whatever the document entity holds. The
// entities are boxed: in place, every embedded entity had the room of the largest (440 bytes),
// bits that did not decode too.
struct EmbeddedEntity {
  using Value = std::variant<Boxed<Point>, Boxed<Line>, Boxed<Arc>, Boxed<Circle>, Boxed<Ellipse>, Boxed<Spline>,
                             Boxed<LwPolyline>, Boxed<Region>, Boxed<Ray>, Boxed<XLine>, Boxed<EmbeddedAcis>,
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

  const EmbeddedAcis* acis() const { return get<EmbeddedAcis>(); }
  const EmbeddedUnknown* unknown_bits() const { return std::get_if<EmbeddedUnknown>(&value); }
  template <typename T>
  const T* get() const {
    if constexpr (std::is_same_v<T, EmbeddedUnknown>) {
      return std::get_if<EmbeddedUnknown>(&value);
    } else {
      const Boxed<T>* box = std::get_if<Boxed<T>>(&value);
      return box != nullptr ? box->get() : nullptr;
    }
  }
};

// An entity of a long list (the cross sections and guides of a loft in a history record): an
// immutable entity held by a pointer, so that an empty modeler body, eleven bits in a record, is
// one shared entity and a pointer, not an entity of its own (a list of them had cost 700 bytes an
// element).
class SharedEmbeddedEntity {
 public:
  SharedEmbeddedEntity(EmbeddedEntity entity);  // NOLINT(google-explicit-constructor)
  template <typename T>
    requires(std::is_constructible_v<EmbeddedEntity::Value, T &&> && !std::is_same_v<std::remove_cvref_t<T>, EmbeddedEntity>)
  SharedEmbeddedEntity(T&& v) : SharedEmbeddedEntity(EmbeddedEntity(std::forward<T>(v))) {}  // NOLINT

  // The modeler body of the type without a payload, shared by every list.
  static SharedEmbeddedEntity empty_acis(std::int32_t type_code);

  const EmbeddedEntity& operator*() const { return *entity_; }
  const EmbeddedEntity* operator->() const { return entity_.get(); }
  operator const EmbeddedEntity&() const { return *entity_; }  // NOLINT(google-explicit-constructor)
  const EmbeddedAcis* acis() const { return entity_->acis(); }
  const EmbeddedUnknown* unknown_bits() const { return entity_->unknown_bits(); }
  template <typename T>
  const T* get() const {
    return entity_->get<T>();
  }

 private:
  explicit SharedEmbeddedEntity(std::shared_ptr<const EmbeddedEntity> entity) : entity_(std::move(entity)) {}
  std::shared_ptr<const EmbeddedEntity> entity_;
};

// The embedded form of a document entity of one of the ten simple kinds; none for any other kind.
// Arc and circle centres go from object to world coordinates.
std::optional<EmbeddedEntity> embedded_from_entity(const Entity& entity);
// The same for a document made ready for writing, whose POINT angle the post-read fixes have put
// in degrees for its DXF group: the embedded bits hold it in radians, as a DWG record does.
std::optional<EmbeddedEntity> embedded_from_written_entity(const Entity& entity);

}  // namespace drevanto::entities
