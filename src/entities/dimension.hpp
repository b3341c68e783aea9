#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// The nine dimension kinds, in their fixed order.
enum class DimensionKind : std::uint8_t {
  Aligned = 0,
  Linear = 1,
  Radius = 2,
  Diameter = 3,
  Angular2Ln = 4,
  Angular3Pt = 5,
  Ordinate = 6,
  ArcLength = 7,
  LargeRadial = 8,
};

// DXF dimension types (group 70, low bits). Arc-length and large radial dimensions have their own
// record names; these values are what their constructors store.
inline constexpr std::uint8_t kDimTypeLinear = 0;
inline constexpr std::uint8_t kDimTypeAligned = 1;
inline constexpr std::uint8_t kDimTypeAngular2Ln = 2;
inline constexpr std::uint8_t kDimTypeDiameter = 3;
inline constexpr std::uint8_t kDimTypeRadius = 4;
inline constexpr std::uint8_t kDimTypeAngular3Pt = 5;
inline constexpr std::uint8_t kDimTypeOrdinate = 6;
inline constexpr std::uint8_t kDimTypeArcLength = 8;
inline constexpr std::uint8_t kDimTypeLargeRadial = 9;

// The data every dimension kind carries (subclass AcDbDimension).
struct DimensionBase {
  EntityCommon common;
  std::string text;
  std::string style_name = "Standard";
  std::string block_name;
  // Written in place of `text` when present.
  std::optional<std::string> text_override;
  Vector3 definition_point;
  Vector3 text_middle_point;
  Vector3 insertion_point;
  Vector3 normal = Vector3::unit_z();
  double text_rotation = 0.0;
  double horizontal_direction = 0.0;
  // Drawing units; degrees for the angular kinds.
  double measurement = 0.0;
  double line_spacing_factor = 1.0;
  Vector3 insertion_scale{1.0, 1.0, 1.0};
  double insertion_rotation = 0.0;
  std::uint16_t line_spacing_style = 1;
  std::uint8_t dwg_flag = 0;
  std::uint8_t flip_arrow1 = 0;
  std::uint8_t flip_arrow2 = 0;
  // Bit 128 of group 70.
  std::uint8_t user_text_position = 0;
  // Bit 32 of group 70: the block draws this dimension only.
  std::uint8_t single_use_block = 0;
  std::uint8_t attachment_point = 5;
  std::uint8_t dimension_type = 0;
  std::uint8_t version = 0;
  std::uint8_t dimension_flags = 0;

  static DimensionBase make(std::uint8_t dimension_type) {
    DimensionBase b;
    b.dimension_type = dimension_type;
    return b;
  }
};

// A DWG attachment point outside 1..9 becomes 5.
constexpr std::uint8_t normalize_attachment_point(std::int32_t value) {
  return (value >= 1 && value <= 9) ? static_cast<std::uint8_t>(value) : 5;
}

// The dimension entity: one of the nine kinds below, reached by `dimension_kind()`.
class Dimension : public Entity {
 public:
  static constexpr EntityType kKind = EntityType::Dimension;

  DimensionBase base;

  EntityType kind() const final { return EntityType::Dimension; }
  const EntityCommon& common() const final { return base.common; }
  virtual DimensionKind dimension_kind() const = 0;

  // The value the held kind shows (degrees for the angular kinds); not stored.
  double measurement() const;

 protected:
  explicit Dimension(std::uint8_t dimension_type) : base(DimensionBase::make(dimension_type)) {}
  Dimension(const Dimension&) = default;
  Dimension& operator=(const Dimension&) = default;
};

template <class Derived, DimensionKind K, std::uint8_t Type>
class DimensionKindOf : public Dimension {
 public:
  static constexpr DimensionKind kDimensionKind = K;

  DimensionKind dimension_kind() const final { return K; }
  std::shared_ptr<Entity> clone() const final {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  DimensionKindOf() : Dimension(Type) {}
};

struct DimensionAligned final : DimensionKindOf<DimensionAligned, DimensionKind::Aligned, kDimTypeAligned> {
  Vector3 first_point;
  Vector3 second_point;
  Vector3 definition_point;
  double extension_line_rotation = 0.0;

  // Measures the distance between the two points.
  static DimensionAligned make(const Vector3& first_point, const Vector3& second_point);
  std::string_view type_name() const override { return "DIMENSION_ALIGNED"; }
};

struct DimensionLinear final : DimensionKindOf<DimensionLinear, DimensionKind::Linear, kDimTypeLinear> {
  Vector3 first_point;
  Vector3 second_point;
  Vector3 definition_point;
  double rotation = 0.0;
  double extension_line_rotation = 0.0;

  // Stores the distance between the two points, not the projected length.
  static DimensionLinear make(const Vector3& first_point, const Vector3& second_point);
  // The length projected on the direction of `rotation` in the OCS of the base's normal.
  double projected_length() const;
  std::string_view type_name() const override { return "DIMENSION_LINEAR"; }
};

struct DimensionRadius final : DimensionKindOf<DimensionRadius, DimensionKind::Radius, kDimTypeRadius> {
  Vector3 chord_point;
  // The centre.
  Vector3 definition_point;
  double leader_length = 0.0;

  static DimensionRadius make(const Vector3& center, const Vector3& chord_point);
  std::string_view type_name() const override { return "DIMENSION_RADIUS"; }
};

struct DimensionDiameter final : DimensionKindOf<DimensionDiameter, DimensionKind::Diameter, kDimTypeDiameter> {
  Vector3 definition_point;
  // The opposite end of the diameter.
  Vector3 chord_point;
  double leader_length = 0.0;

  static DimensionDiameter make(const Vector3& chord_point, const Vector3& definition_point);
  std::string_view type_name() const override { return "DIMENSION_DIAMETER"; }
};

struct DimensionAngular2Ln final
    : DimensionKindOf<DimensionAngular2Ln, DimensionKind::Angular2Ln, kDimTypeAngular2Ln> {
  // A point on the dimension arc.
  Vector3 arc_point;
  Vector3 first_line_start;
  Vector3 first_line_end;
  Vector3 second_line_start;
  // The second line's end.
  Vector3 definition_point;

  // In [0, pi].
  double measurement_radians() const;
  std::string_view type_name() const override { return "DIMENSION_ANGULAR_2LINE"; }
};

struct DimensionAngular3Pt final
    : DimensionKindOf<DimensionAngular3Pt, DimensionKind::Angular3Pt, kDimTypeAngular3Pt> {
  // A point on the dimension arc.
  Vector3 definition_point;
  Vector3 first_point;
  Vector3 second_point;
  Vector3 vertex;

  // In [0, pi].
  double measurement_radians() const;
  std::string_view type_name() const override { return "DIMENSION_ANGULAR_3POINT"; }
};

struct DimensionOrdinate final : DimensionKindOf<DimensionOrdinate, DimensionKind::Ordinate, kDimTypeOrdinate> {
  Vector3 definition_point;
  Vector3 feature_location;
  Vector3 leader_endpoint;
  // Bit 64 of group 70.
  bool is_x_type = false;

  static DimensionOrdinate make(const Vector3& feature_location, const Vector3& leader_endpoint, bool is_x_type);
  // The ordinate value.
  double measurement() const;
  // Stores `measurement()` into the base.
  void refresh_measurement() { base.measurement = measurement(); }
  std::string_view type_name() const override { return "DIMENSION_ORDINATE"; }
};

struct DimensionArcLength final
    : DimensionKindOf<DimensionArcLength, DimensionKind::ArcLength, kDimTypeArcLength> {
  Vector3 definition_point;
  Vector3 first_point;
  Vector3 second_point;
  Vector3 arc_center;
  double start_angle = 0.0;
  double end_angle = 0.0;
  Vector3 first_leader_point;
  Vector3 second_leader_point;
  bool is_partial = false;
  bool has_leader = false;

  double arc_length() const;
  std::string_view type_name() const override { return "ARC_DIMENSION"; }
};

struct DimensionLargeRadial final
    : DimensionKindOf<DimensionLargeRadial, DimensionKind::LargeRadial, kDimTypeLargeRadial> {
  Vector3 definition_point;
  Vector3 chord_point;
  double jog_angle = 0.0;
  Vector3 jog_point;
  Vector3 override_center;

  std::string_view type_name() const override { return "LARGE_RADIAL_DIMENSION"; }
};

// The opening of the sector, among the four that two lines through `vertex` form, that holds
// `arc_point`; absent for degenerate legs or NaN input.
std::optional<double> angular_sector_width(const Vector3& vertex, const Vector3& first_leg, const Vector3& second_leg,
                                           const Vector3& arc_point, const Vector3& normal);

}  // namespace drevanto::entities
