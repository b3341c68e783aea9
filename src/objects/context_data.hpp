#pragma once
// Object context data: what an annotative entity looks like at one annotation scale.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "entities/hatch.hpp"
#include "entities/multileader.hpp"
#include "objects/object.hpp"
#include "types/geometry.hpp"
#include "types/heap_optional.hpp"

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

// The numbers are the kinds' written order; Generic is the record of no known kind.
enum class ContextDataKind : std::uint8_t {
  AnnotationScale = 0,
  BlockReference = 1,
  Text = 2,
  MText = 3,
  Dimension = 4,
  MultiLeader = 5,
  MTextAttribute = 6,
  Leader = 7,
  FeatureControlFrame = 8,
  HatchScale = 9,
  HatchView = 10,
  Generic = 11,
};

struct BlockReferenceContextData {
  double rotation = 0.0;           // 50, as stored
  Vector3 insertion_point;         // 10
  Vector3 scale{1.0, 1.0, 1.0};    // 41, 42, 43
};

struct TextContextData {
  std::int16_t horizontal_mode = 0;  // 70
  double rotation = 0.0;             // 50, as stored
  Vector2 insertion_point;           // 10
  Vector2 alignment_point;           // 11
};

enum class DimensionContextKind : std::uint8_t { Aligned = 0, Angular = 1, Diametric = 2, Radial = 3, RadialLarge = 4, Ordinate = 5 };

struct DimensionContextData {
  DimensionContextKind sub_kind = DimensionContextKind::Aligned;
  Handle block_handle = kNoHandle;  // 2, written as a handle
  Vector2 text_location;            // 10
  double value140 = 0.0;            // 140
  bool flag293 = false;
  bool flag294 = false;
  bool flag298 = false;
  bool flag291 = false;
  bool flag70 = false;
  bool flag292 = false;
  bool flag71 = false;
  bool flag295 = false;
  bool flag296 = false;
  bool flag297 = false;
  std::uint8_t byte280 = 0;
  Vector3 first_point;   // 11, or 12 for the large radial kind
  Vector3 second_point;  // 12, or 13 for the large radial kind
};

// The MTEXT context an attribute carries inside its own record.
struct EmbeddedMTextContext {
  std::int16_t class_version = 0;  // second 70
  bool is_default = false;         // second 290
  Handle scale_handle = kNoHandle;  // second 340
  MTextContextData mtext;
  // The attribute handles a DWG record ends with; DXF has no group for them.
  std::vector<Handle> attribute_handles;
};

struct MTextAttributeContextData {
  std::int16_t horizontal_mode = 0;  // 70
  double rotation = 0.0;             // 50, radians
  Vector2 insertion_point;           // 10
  Vector2 alignment_point;           // 11
  bool enabled = false;              // 290
  std::optional<EmbeddedMTextContext> embedded;
};

struct LeaderContextData {
  std::vector<Vector3> vertices;  // 70 count, 10 each
  Vector3 x_direction;            // 11
  bool flag290 = false;
  Vector3 in_plane_offset;  // 12
  Vector3 end_offset;       // 13
};

struct FeatureControlFrameContextData {
  Vector3 location;     // 10
  Vector3 x_direction;  // 11
};

// A loop without a path costs 3 bits: its edges sit behind one pointer, so such a loop costs 16 bytes.
struct HatchLoopContext {
  std::int32_t flags = 0;  // 90; the bit of value 2 marks a polyline loop
  bool flag290 = false;    // set: the loop carries no edges
  HeapOptional<std::vector<entities::BoundaryEdge>> edges;
};
static_assert(sizeof(HatchLoopContext) <= 16);

// The view part of the hatch view kind.
struct HatchViewPart {
  Handle viewport_handle = kNoHandle;  // 330
  Vector3 view_point;                  // 10
  double view_rotation = 0.0;          // 51, radians
  bool flag = false;                   // 290
};

struct HatchContextData {
  std::vector<entities::HatchPatternLine> pattern_lines;  // 78 count
  double scale = 0.0;              // 40
  Vector3 elevation_point;         // 10
  std::vector<HatchLoopContext> loops;  // 90 count
  HatchViewPart view;              // hatch view kind only
};

struct ObjectContextData final : ObjectKind<ObjectContextData, ObjectType::ObjectContextData> {
  std::int16_t class_version = 0;  // 70
  bool is_default = false;         // 290
  Handle scale_handle = kNoHandle;  // 340
  ContextDataKind context_kind = ContextDataKind::AnnotationScale;
  std::variant<std::monostate, MTextContextData, entities::MultiLeaderContext, BlockReferenceContextData,
               TextContextData, DimensionContextData, MTextAttributeContextData, LeaderContextData,
               FeatureControlFrameContextData, HatchContextData>
      data;
};

}  // namespace drevanto::objects
