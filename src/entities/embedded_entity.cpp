/*
 * Turns document entities into the form held inside another record's data, and hands out modeler
 * bodies without a payload. A conversion copies the entity, so the document keeps its own, and
 * brings arc and circle centres to world coordinates on the way. The variant for written documents
 * differs for points alone and leaves the rest to the general one.
 */
#include "entities/embedded_entity.hpp"

namespace drevanto::entities {

SharedEmbeddedEntity::SharedEmbeddedEntity(EmbeddedEntity entity)
    : entity_(std::make_shared<const EmbeddedEntity>(std::move(entity))) {}

SharedEmbeddedEntity SharedEmbeddedEntity::empty_acis(std::int32_t type_code) {
  // The common types once each, made on first use and never freed (a static of the library).
  static const auto* const shared_15 = new std::shared_ptr<const EmbeddedEntity>(
      std::make_shared<const EmbeddedEntity>(EmbeddedEntity::of_acis(AcisData{}, 15)));
  static const auto* const shared_16 = new std::shared_ptr<const EmbeddedEntity>(
      std::make_shared<const EmbeddedEntity>(EmbeddedEntity::of_acis(AcisData{}, 16)));
  // Copies the pointer, not the entity: every call with 15 refers to the same immutable object,
  // and likewise for 16. Other codes get an entity of their own on each call.
  if (type_code == 15) return SharedEmbeddedEntity(*shared_15);
  if (type_code == 16) return SharedEmbeddedEntity(*shared_16);
  return SharedEmbeddedEntity(EmbeddedEntity::of_acis(AcisData{}, type_code));
}

std::optional<EmbeddedEntity> embedded_from_entity(const Entity& entity) {
  switch (entity.kind()) {
    case EntityType::Point: return EmbeddedEntity(static_cast<const Point&>(entity));
    case EntityType::Line: return EmbeddedEntity(static_cast<const Line&>(entity));
    case EntityType::Arc: {
      // A local copy, so the document's arc keeps its object coordinates. With normal (0, 0, -1) a
      // centre of (2, 3, 4) becomes (-2, 3, -4).
      Arc a = static_cast<const Arc&>(entity);
      a.center = Matrix3::arbitrary_axis(a.normal).ocs_to_wcs(a.center);
      return EmbeddedEntity(std::move(a));
    }
    case EntityType::Circle: {
      Circle c = static_cast<const Circle&>(entity);
      c.center = Matrix3::arbitrary_axis(c.normal).ocs_to_wcs(c.center);
      return EmbeddedEntity(std::move(c));
    }
    case EntityType::Ellipse: return EmbeddedEntity(static_cast<const Ellipse&>(entity));
    case EntityType::Spline: return EmbeddedEntity(static_cast<const Spline&>(entity));
    case EntityType::LwPolyline: return EmbeddedEntity(static_cast<const LwPolyline&>(entity));
    case EntityType::Region: return EmbeddedEntity(static_cast<const Region&>(entity));
    case EntityType::Ray: return EmbeddedEntity(static_cast<const Ray&>(entity));
    case EntityType::XLine: return EmbeddedEntity(static_cast<const XLine&>(entity));
    // No value, rather than an entity of unknown bits: the caller must test the result.
    default: return std::nullopt;
  }
}

std::optional<EmbeddedEntity> embedded_from_written_entity(const Entity& entity) {
  if (entity.kind() != EntityType::Point) return embedded_from_entity(entity);
  constexpr double kDegreesToRadians = 0.017453292519943295;
  Point p = static_cast<const Point&>(entity);
  // An angle of 90 becomes about 1.5708.
  p.x_axis_angle *= kDegreesToRadians;
  return EmbeddedEntity(std::move(p));
}

}  // namespace drevanto::entities
