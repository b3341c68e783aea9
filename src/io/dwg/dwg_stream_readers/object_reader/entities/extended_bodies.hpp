#pragma once
// Bodies of the class-based entities kept as ExtendedEntity: remote and arc-aligned text,
// position markers, point clouds, section planes, coordination models and layout print
// configurations. Like the other body readers they never fail on their own; problems stay in the
// record's error slots, and a count the record cannot hold gives an empty list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "entities/extended_entity.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

struct RemoteTextBody {
  Vector3 insertion_point;
  Vector3 normal;
  double rotation = 0.0;
  double height = 0.0;
  std::int16_t flags = 0;
  std::string contents;
  Handle style_handle = 0;
};

struct ArcAlignedTextBody {
  // The six numbers the record stores as texts, in stream order (three before the four texts,
  // three after).
  std::array<double, 6> number_texts{};
  std::array<std::string, 4> texts;
  Vector3 center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  Vector3 normal;
  std::int32_t color_value = 0;
  // The words at positions 1, 2, 7, 10 and 11 of the eleven BS.
  std::array<std::int16_t, 5> shorts{};
  // The words at positions 3, 4, 5, 6, 8 and 9, each true when not 0.
  std::array<bool, 6> short_flags{};
  Handle handle = 0;
};

struct GeoPositionMarkerBody {
  std::int32_t type_value = 0;
  Vector3 position;
  double first_value = 0.0;
  std::string text;
  double second_value = 0.0;
  bool first_flag = false;
  std::uint8_t byte_value = 0;
  bool has_mtext = false;
  std::optional<MTextBody> embedded_mtext;
};

RemoteTextBody read_remote_text(DwgMergedReader& reader);
ArcAlignedTextBody read_arc_aligned_text(DwgMergedReader& reader);
// The release goes to the embedded MTEXT only.
GeoPositionMarkerBody read_geo_position_marker(DwgMergedReader& reader, DxfVersion dxf_version);

// A number stored as text, parsed whole (no blanks trimmed) in decimal or exponent notation; any
// other text, the empty one included, gives 0.0.
double parse_number_text(std::string_view text);

// The R2013+ part is gated by the drawing release; `dwg_version` is not consulted.
entities::PointCloudData read_point_cloud(DwgMergedReader& reader, DwgVersion dwg_version, DxfVersion dxf_version);
entities::PointCloudExData read_point_cloud_ex(DwgMergedReader& reader);

entities::SectionObjectData read_section_object(DwgMergedReader& reader);
entities::CoordinationModelData read_coordination_model(DwgMergedReader& reader);
entities::LayoutPrintConfigData read_layout_print_config(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
