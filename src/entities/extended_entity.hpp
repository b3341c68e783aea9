#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "entities/entity.hpp"
#include "entities/mtext.hpp"
#include "entities/proxy_entity_data.hpp"
#include "entities/structured_storage.hpp"
#include "objects/dynamic_block.hpp"
#include "objects/proxy_payload.hpp"
#include "objects/xrecord.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "objects/registered_class_envelope.hpp"
#include "objects/semantic_property.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/text_list.hpp"

namespace drevanto::entities {

enum class ExtendedEntityKind : std::uint8_t {
  Camera,
  SectionObject,
  ArcAlignedText,
  RText,
  PositionMarker,
  CoordinationModel,
  PointCloud,
  PointCloudEx,
  ProxyEntity,
  OleFrame,
  LayoutPrintConfig,
  Format,
  // `sub_kind` 0..3: REPEAT, ENDREP, LOAD, JUMP.
  LegacyRecord,
  // `sub_kind` selects the dynamic-block entity name.
  DynamicBlockEntity,
  // The class name is `stored_class_name`.
  Named,
};

// The data of an OLEFRAME record: its two header words and the decoded OLE data.
struct OleFrameContent {
  std::int16_t flags = 0;
  std::int16_t mode = 0;
  StructuredStoragePayload payload;

  friend bool operator==(const OleFrameContent&, const OleFrameContent&) = default;
};

// CAMERA: only the view it belongs to.
struct CameraData {
  Handle view_handle = 0;  // 340
  friend bool operator==(const CameraData&, const CameraData&) = default;
};

// SECTIONOBJECT: a section plane with its boundary and back-line vertices.
struct SectionObjectData {
  std::int32_t section_state = 0;  // 90
  std::int32_t section_flags = 0;  // 91
  std::string name;                // 1
  Vector3 vertical_direction = Vector3::unit_z();  // 10
  double top_height = 0.0;                         // 40
  double bottom_height = 0.0;                      // 41
  std::int16_t indicator_transparency = 0;         // 70
  Color indicator_color = Color::by_layer();       // 62
  std::vector<Vector3> section_vertices;           // 92, 11
  std::vector<Vector3> back_line_vertices;         // 93, 12
  Handle settings_handle = 0;                      // 360, the section settings object
  friend bool operator==(const SectionObjectData&, const SectionObjectData&) = default;
};

// ARCALIGNEDTEXT: text laid along an arc; angles in radians.
struct ArcAlignedTextData {
  std::string text;           // 1
  std::string font_name;      // 2
  std::string big_font_name;  // 3
  std::string style_name;     // 7
  Vector3 center;             // 10
  double radius = 0.0;        // 40
  double width_factor = 1.0;  // 41
  double text_height = 0.0;   // 42
  double character_spacing = 0.0;  // 43
  double offset = 0.0;             // 44
  double right_offset = 0.0;       // 45
  double left_offset = 0.0;        // 46
  double start_angle = 0.0;        // 50
  double end_angle = 0.0;          // 51
  // The option words under 71, 72, 73, 77 and 78.
  std::array<std::int16_t, 5> options{};
  // The option flags under 70, 74, 75, 76, 79 and 280.
  std::array<bool, 6> option_flags{};
  std::int32_t color_value = 0;          // 90
  Vector3 normal = Vector3::unit_z();    // 210
  Handle arc_handle = 0;                 // 330
  friend bool operator==(const ArcAlignedTextData&, const ArcAlignedTextData&) = default;
};

// RTEXT: text whose contents another source supplies; rotation in radians.
struct RTextData {
  Vector3 insertion_point;             // 10
  Vector3 normal = Vector3::unit_z();  // 210
  double rotation = 0.0;               // 50
  double height = 0.0;                 // 40
  std::int16_t flags = 0;              // 70
  std::string contents;                // 1
  Handle style_handle = 0;
  std::string style_name = "Standard";  // 7
  friend bool operator==(const RTextData&, const RTextData&) = default;
};

// POSITIONMARKER: a geographic marker with its optional label text.
struct GeoPositionMarkerData {
  std::int32_t type_value = 0;  // 90
  Vector3 position;             // 10
  double first_value = 0.0;     // the first 40, the radius
  std::string text;             // 1
  double second_value = 0.0;    // the second 40, the landing gap
  bool first_flag = false;      // the first 290
  std::uint8_t byte_value = 0;  // 280, the text alignment
  bool second_flag = false;     // the second 290: a label text follows
  std::optional<MText> embedded_mtext;
};

// COORDINATION_MODEL: a linked external model placed by a 4 x 4 transform.
struct CoordinationModelData {
  std::int16_t model_flags = 0;  // 70
  Handle definition_handle = 0;  // 340
  // Kept in stored order, not transposed.
  std::array<double, 16> transform{};
  double unit_factor = 1.0;
  friend bool operator==(const CoordinationModelData&, const CoordinationModelData&) = default;
};

// One clip boundary of a point cloud: type 3 is a polygon, every other type a pair of corners.
struct PointCloudClip {
  bool inverted = false;
  std::int16_t clip_type = 0;
  std::vector<Vector2> vertices;
  double z_min = 0.0;  // type 1 only
  double z_max = 0.0;
  friend bool operator==(const PointCloudClip&, const PointCloudClip&) = default;
};

struct PointCloudData {
  std::int16_t class_version = 0;    // 70
  Vector3 origin;                    // 10
  std::string saved_file_name;       // 1
  TextList source_files;  // 90, 2
  Vector3 extents_min;               // 11
  Vector3 extents_max;               // 12
  std::uint64_t point_count = 0;     // 92
  std::string ucs_name;              // 3
  Vector3 ucs_origin;                // 13
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};  // 210
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};  // 211
  Vector3 ucs_z_axis{0.0, 0.0, 1.0};  // 212
  Handle definition_handle = 0;      // 360
  Handle reactor_handle = 0;         // 330
  bool show_intensity = false;       // 290
  std::int16_t intensity_scheme = 0;  // 71
  double min_intensity = 0.0;         // 40
  double max_intensity = 0.0;         // 41
  double intensity_low_threshold = 0.0;   // 42
  double intensity_high_threshold = 0.0;  // 43
  bool show_clipping = false;
  std::vector<PointCloudClip> clippings;
  friend bool operator==(const PointCloudData&, const PointCloudData&) = default;
};

// One crop of an extended point cloud: its plane, two directions and a boundary.
struct PointCloudExCrop {
  std::uint8_t crop_type = 0;  // 280
  bool inside = false;         // the first 290
  bool inverted = false;       // the second 290
  Vector3 crop_plane;          // 13
  Vector3 crop_x_direction;    // the first 213
  Vector3 crop_y_direction;    // the second 213
  std::vector<Vector3> points;  // 93, 13
  friend bool operator==(const PointCloudExCrop&, const PointCloudExCrop&) = default;
};

struct PointCloudExData {
  std::int16_t class_version = 0;  // 70
  Vector3 extents_min;             // 10
  Vector3 extents_max;             // 11
  Vector3 ucs_origin;              // 12
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};  // 210
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};  // 211
  Vector3 ucs_z_axis{0.0, 0.0, 1.0};  // 212
  bool locked = false;                // 290
  Handle definition_handle = 0;       // 340
  Handle reactor_handle = 0;          // 360
  std::string name;                   // 1
  bool show_intensity = false;        // 291
  bool show_cropping = false;         // 292
  std::vector<PointCloudExCrop> croppings;  // 92
  TextList extra_texts;                     // 93, 1
  std::vector<std::int32_t> extra_values;   // 93, 93
  std::int16_t stylization_type = 0;        // the first 71
  std::string intensity_color_scheme;       // the three further 1 groups
  std::string current_color_scheme;
  std::string classification_color_scheme;
  double elevation_min = 0.0;               // 40
  double elevation_max = 0.0;               // 41
  std::int32_t intensity_min = 0;           // 90
  std::int32_t intensity_max = 0;           // 91
  std::int16_t intensity_out_of_range = 0;  // the second 71
  std::int16_t elevation_out_of_range = 0;  // 72
  bool elevation_apply_to_fixed_range = false;  // 293
  bool intensity_as_gradient = false;           // 294
  bool elevation_as_gradient = false;           // 295
  friend bool operator==(const PointCloudExData&, const PointCloudExData&) = default;
};

// LAYOUTPRINTCONFIG: two words; the DWG record itself is kept raw in `data`.
struct LayoutPrintConfigData {
  std::int16_t config_word1 = 0;
  std::int16_t config_word2 = 0;  // 93
  friend bool operator==(const LayoutPrintConfigData&, const LayoutPrintConfigData&) = default;
};

// The values of the program-flow records REPEAT, ENDREP, LOAD and JUMP; each uses its own.
struct SequenceData {
  std::uint32_t count = 0;       // 90 of REPEAT and JUMP
  std::int16_t value_70 = 0;     // ENDREP
  std::uint16_t value_71 = 0;    // ENDREP
  double value_40 = 0.0;         // ENDREP
  double value_41 = 0.0;         // ENDREP
  std::string text;              // 1 of LOAD
  friend bool operator==(const SequenceData&, const SequenceData&) = default;
};

// One kept group of a class entity: a value carried from the source without a modelled field.
using KeptGroup = objects::SemanticProperty;

// An entity of a registered class without a model of its own: its names, kept groups and, from
// DWG, the bits its common data left undecoded with the handles that follow them.
struct ClassEntityData {
  std::string defining_class_name;
  std::vector<KeptGroup> kept_groups;
  objects::ProxyPayload payload;
  std::vector<objects::ObjectReference> references;
  friend bool operator==(const ClassEntityData&, const ClassEntityData&) = default;
};

// The dynamic-block parameter and grip entities that carry no data of their own.
struct DynamicBlockData {
  // The `sub_kind` of the upper-cased name (ASCII letters only) among the fourteen names without
  // data; none for any other name, the angular constraint parameter entity among them.
  static std::optional<std::uint8_t> empty_entity_from_dxf_name(std::string_view name);
};

// A class-based entity kept with its class and data.
struct ExtendedEntity final : EntityKind<ExtendedEntity, EntityType::ExtendedEntity> {
  EntityCommon common;
  ExtendedEntityKind extended_kind = ExtendedEntityKind::Named;
  std::uint8_t sub_kind = 0;
  std::string stored_class_name;
  // Set for the OLEFRAME kind.
  std::optional<OleFrameContent> ole_frame;
  // Set for the ACAD_PROXY_ENTITY kind.
  std::optional<ProxyEntityData> proxy;
  // Set for a registered-class record (kind Named, `stored_class_name` its DXF name) rebuilt
  // from a proxy that carried this library's envelope.
  std::optional<objects::RegisteredClassRecord> registered_class;
  // The kind's values as the readers keep them: DXF pairs and raw DWG data.
  std::vector<std::pair<std::int32_t, std::string>> dxf_pairs;
  std::vector<std::uint8_t> data;
  std::uint64_t data_bit_size = 0;
  // Beside `data` of a DWG record kept raw: the handle-stream size in bits (0 before R2010),
  // the release it was read from and, for the Format kind, the all-ones marker word.
  std::uint64_t data_handle_stream_bits = 0;
  DxfVersion data_version = DxfVersion::Unknown;
  std::uint64_t format_word = 0;

  // The kind's data; set for the kind that names it.
  std::optional<CameraData> camera;
  std::optional<SectionObjectData> section_object;
  std::optional<ArcAlignedTextData> arc_aligned_text;
  std::optional<RTextData> rtext;
  std::optional<GeoPositionMarkerData> position_marker;
  std::optional<CoordinationModelData> coordination_model;
  std::optional<PointCloudData> point_cloud;
  std::optional<PointCloudExData> point_cloud_ex;
  std::optional<LayoutPrintConfigData> layout_print_config;
  std::optional<SequenceData> sequence;
  std::optional<ClassEntityData> class_entity;
  // The parameter data of the angular constraint parameter entity (the dynamic-block sub-kind
  // that carries data of its own).
  std::optional<objects::DynamicBlockPayload> dynamic_block;

  std::string_view class_name() const;

  std::string_view type_name() const override { return "EXTENDED_ENTITY"; }
};

}  // namespace drevanto::entities
