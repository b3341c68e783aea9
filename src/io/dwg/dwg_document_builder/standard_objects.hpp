#pragma once
// The standard non-graphical objects of a DWG drawing, turned from one framed record into the
// document's object: groups, multiline styles, xrecords, layouts and plot settings, scales,
// multileader styles, draw-order tables, image and underlay definitions, raster and wipeout variables, colour-book
// colours, table content, fields, the bodiless objects and the proxy object. Dictionaries are the record decoder's own.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "entities/entity.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/object.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

// The type codes of these arms (fixed DWG codes and the program's own object codes).
namespace standard_object_codes {
inline constexpr std::int16_t kGroup = 72;
inline constexpr std::int16_t kMLineStyle = 73;
inline constexpr std::int16_t kDummy = 75;
inline constexpr std::int16_t kLongTransaction = 76;
inline constexpr std::int16_t kXRecord = 79;
inline constexpr std::int16_t kPlaceholder = 80;
inline constexpr std::int16_t kVbaProject = 81;
inline constexpr std::int16_t kLayout = 82;
inline constexpr std::int16_t kPlotSettings = 122;
inline constexpr std::int16_t kMLeaderStyle = 123;
inline constexpr std::int16_t kImageDefinition = 124;
inline constexpr std::int16_t kImageDefinitionReactor = 125;
inline constexpr std::int16_t kScale = 126;
inline constexpr std::int16_t kSortEntitiesTable = 127;
inline constexpr std::int16_t kRasterVariables = 128;
inline constexpr std::int16_t kBookColor = 129;
inline constexpr std::int16_t kWipeoutVariables = 130;
inline constexpr std::int16_t kGeoData = 131;
inline constexpr std::int16_t kSpatialFilter = 134;
inline constexpr std::int16_t kPdfDefinition = 135;
inline constexpr std::int16_t kDwfDefinition = 136;
inline constexpr std::int16_t kDgnDefinition = 137;
inline constexpr std::int16_t kVisualStyle = 140;
inline constexpr std::int16_t kMaterial = 141;
inline constexpr std::int16_t kObjectPtr = 142;
inline constexpr std::int16_t kTableContent = 105;  // own codes of the TABLECONTENT, TABLESTYLE,
inline constexpr std::int16_t kTableStyle = 106;    // FIELD and FIELDLIST classes
inline constexpr std::int16_t kField = 138;
inline constexpr std::int16_t kFieldList = 139;
inline constexpr std::int16_t kProxyObject = 499;
// The program's own object codes, which the class list gives class numbers of known names.
inline constexpr std::int16_t kFirstOwnCode = 105;
inline constexpr std::int16_t kLastOwnCode = 142;
}  // namespace standard_object_codes

// What the record decoder knows of the record besides its body.
struct StandardObjectContext {
  Handle handle = kNoHandle;  // from the object map
  Handle owner = kNoHandle;   // from the common object data
  std::optional<Handle> xdictionary;  // the common data's extension dictionary, when it names one
  std::span<const Handle> reactors;   // the common data's reactors
  DwgVersion family = DwgVersion::AC15;
  DxfVersion release = DxfVersion::AC1015;
  // The table pass's names; null maps count as empty.
  const std::unordered_map<Handle, std::string>* view_names = nullptr;
  const std::unordered_map<Handle, SharedName>* linetype_names = nullptr;
  const std::unordered_map<Handle, std::string>* text_style_names = nullptr;
  std::span<const std::string> custom_linetype_names;
};

struct StandardObjectResult {
  // The object to insert under the record's handle.
  objects::ObjectBox object;
  // What of the record the object leaves out (a list stopped at its cap), for a diagnostic.
  std::optional<std::string> note;
};

// Whether `decode_standard_object` has an arm for the type code.
bool is_standard_object_code(std::int16_t type_code);

// Reads the body of one record of a standard-object type code from `reader` (positioned after the
// common object data) and builds its object. None when the code has no arm here. Never fails by
// itself: a stream fault stays in the reader's error slots, which the caller checks afterwards
// (and then drops the result). Touches nothing but the reader; safe on any worker thread.
std::optional<StandardObjectResult> decode_standard_object(std::int16_t type_code, DwgMergedReader& reader,
                                                           const StandardObjectContext& context);

}  // namespace drevanto::io::dwg
