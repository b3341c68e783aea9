#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/heap_optional.hpp"

namespace drevanto::entities {

// One material assignment of a modeler body.
struct AcisMaterial {
  std::int32_t array_index = 0;
  std::int32_t material_id = 0;
  // 0 = none.
  std::uint64_t material_handle = 0;
  friend bool operator==(const AcisMaterial&, const AcisMaterial&) = default;
};

// One modeler wire of the display data kept beside the model.
// A wire's own transform, stored only with its flag set.
struct WireTransform {
  Vector3 x_axis{1.0, 0.0, 0.0};
  Vector3 y_axis{0.0, 1.0, 0.0};
  Vector3 z_axis = Vector3::unit_z();
  Vector3 translation;
  Vector3 scale{1.0, 1.0, 1.0};
  bool has_rotation = false;
  bool has_reflection = false;
  bool has_shear = false;
  friend bool operator==(const WireTransform&, const WireTransform&) = default;
};

struct Wire {
  std::uint8_t wire_type = 0;
  std::int32_t selection_marker = 0;
  Color color;
  std::int32_t acis_index = 0;
  std::vector<Vector3> points;
  bool transform_present = false;
  // Empty holds the defaults; a wire of a few bits must not pay for five vectors in place.
  HeapOptional<WireTransform> transform;
  friend bool operator==(const Wire&, const Wire&) = default;
};
// A wire of no points and no transform is 17 bits of a DWG record: 64 times that is 136 bytes.
static_assert(sizeof(Wire) <= 136);

// The wires of one viewport's silhouette.
struct Silhouette {
  std::int64_t viewport_id = 0;
  // The direction from the target towards the viewer.
  Vector3 view_direction = Vector3::unit_z();
  Vector3 up_direction{0.0, 1.0, 0.0};
  Vector3 target;
  bool perspective = false;
  bool has_wires = false;
  std::vector<Wire> wires;
  friend bool operator==(const Silhouette&, const Silhouette&) = default;
};

// A second ACIS payload that DWG modeler data may carry behind the wireframe.
struct AcisSecondPayload {
  std::string sat_text;
  std::vector<std::uint8_t> sab_data;
  bool is_sab = false;
  friend bool operator==(const AcisSecondPayload&, const AcisSecondPayload&) = default;
};

// The revision record of R2013+ DWG modeler data, kept as stored.
struct AcisRevision {
  bool has_guid = false;
  std::int32_t major = 0;
  std::uint16_t minor1 = 0;
  std::uint16_t minor2 = 0;
  std::array<std::uint8_t, 8> bytes{};
  std::int32_t end_marker = 0;
  friend bool operator==(const AcisRevision&, const AcisRevision&) = default;

  // The revision GUID as DXF writes it: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, from
  // the 32-bit, the two 16-bit values and the eight bytes in that order.
  std::string guid_text() const;
  // The same fields from such a text (case-insensitive); false, and nothing changed, when it is
  // not one.
  bool set_guid_text(std::string_view text);
};

// An ACIS model as SAT text or SAB bytes, with the DWG display data.
//
// The operations that decode the model answer as for an empty one when it cannot be read:
// absent, or the payload unchanged.
struct AcisData {
  // Without the terminator line.
  std::string sat_text;
  std::vector<std::uint8_t> sab_data;
  std::vector<AcisMaterial> materials;
  std::vector<Wire> wires;
  std::vector<Silhouette> silhouettes;
  // 1 SAT text, 2 SAB.
  std::uint8_t version = 1;
  bool is_sab = false;
  // Further DWG modeler values, kept: the wireframe point, the isoline count, the flags
  // wireframe present (1), point present (2), isolines present (3) and no second payload (4).
  Vector3 dwg_point;
  std::int32_t dwg_value = 0;
  bool dwg_flag_1 = false;
  bool dwg_flag_2 = false;
  bool dwg_flag_3 = false;
  bool dwg_flag_4 = false;
  std::optional<AcisSecondPayload> second_payload;
  AcisRevision revision;
  friend bool operator==(const AcisData&, const AcisData&) = default;

  // The stored SAB, or this library's own SAB written again by the current writer.
  std::vector<std::uint8_t> sab_for_save() const;
  std::optional<Vector3> geometry_centre() const;
  std::optional<Vector3> placement_origin() const;
  void apply_transform(const Matrix4& m);

  // The lines before the first "End-of-ACIS-data"/"End-of-ASM-data" line, each ended by LF.
  static std::string strip_sat_terminator(std::string_view text);
};

}  // namespace drevanto::entities
