/*
 * Decodes entities whose type code is known only through the drawing's class table. The code is
 * mapped to a defining class name, the name is looked up in a fixed table, and the matching branch
 * reads a view border, a section symbol or an extended entity. Whatever finds no branch, or whose
 * extended branch declines, is kept as an unknown entity with its raw data. Two further helpers
 * classify records by DXF class name.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "entities/section_symbol.hpp"
#include "entities/unknown_entity.hpp"
#include "entities/view_border.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_document_builder/remaining_bits.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/section_symbol.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "notification/notification.hpp"

namespace drevanto::io::dwg {

namespace {

// Extended entries carry a second choice, the ClassEntityRoute, which is passed on to
// decode_class_route_extended_arm; the other two are decoded in this file.
enum class ClassRoute : std::uint8_t { ViewBorder, SectionSymbol, Extended };

struct ClassRouteEntry {
  std::string_view defining_name;
  ClassRoute route;
  // The default lets view border and section symbol rows leave the field out; it is read only when
  // `route` is Extended.
  ClassEntityRoute extended = ClassEntityRoute::Generic;
};

// Defining class names, matched byte for byte: "acdbviewborder" is not a view border.
constexpr std::array<ClassRouteEntry, 25> kClassRoutes = {{
    {"PtDbWall", ClassRoute::Extended, ClassEntityRoute::Generic},
    {"mcsDbObject", ClassRoute::Extended, ClassEntityRoute::Generic},
    {"AcDbViewBorder", ClassRoute::ViewBorder},
    {"mcsDbObjectFormat", ClassRoute::Extended, ClassEntityRoute::Format},
    {"AcDbSectionSymbol", ClassRoute::SectionSymbol},
    {"CAcLayoutPrintConfig", ClassRoute::Extended, ClassEntityRoute::LayoutPrintConfig},
    {"mcsDbObjectLevelMark", ClassRoute::Extended, ClassEntityRoute::Generic},
    {"AcDbProxyEntityWrapper", ClassRoute::Extended, ClassEntityRoute::Generic},
    {"mcsDbObjectNotePosition", ClassRoute::Extended, ClassEntityRoute::Generic},
    {"mcsDbObjectRelationMark", ClassRoute::Extended, ClassEntityRoute::Generic},
    {"AcDbBlockXYGripEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockFlipGripEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockPolarGripEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockLinearGripEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockXYParameterEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockRotationGripEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockFlipParameterEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockPointParameterEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockVisibilityGripEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockLinearParameterEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockRotationParameterEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockAlignmentParameterEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockBasepointParameterEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockVisibilityParameterEntity", ClassRoute::Extended, ClassEntityRoute::DynamicBlock},
    {"AcDbBlockAngularConstraintParameterEntity", ClassRoute::Extended,
     ClassEntityRoute::AngularConstraintParameter},
}};

// A linear, case-sensitive search. The returned pointer refers to the constant table, so it stays
// valid for the whole run; null means the name has no route.
const ClassRouteEntry* find_route(std::string_view defining_name) {
  for (const ClassRouteEntry& e : kClassRoutes)
    if (e.defining_name == defining_name) return &e;
  return nullptr;
}

// Returns a pointer into the map instead of a copy, so the result holds only as long as the map
// entry does. A missing code gives null, which the callers test for.
template <typename Map>
const typename Map::mapped_type* lookup(const Map& map, std::int16_t code) {
  const auto it = map.find(code);
  return it == map.end() ? nullptr : &it->second;
}

void decode_view_border(EntityArmInput& in) {
  using namespace fields;
  DwgMergedReader& r = in.stream;
  auto border = std::make_shared<entities::ViewBorder>();
  // The reads below follow the record's field order. Each one advances the stream, so moving or
  // dropping one would shift every later value read from the same part of the record.
  border->view_rep_handle = h(r);
  border->viewport_handle = h(r);
  border->flags = static_cast<std::uint16_t>(bs(r));
  border->first_corner.x = rd(r);
  border->first_corner.y = rd(r);
  border->second_corner.x = rd(r);
  border->second_corner.y = rd(r);
  border->first_value = rd(r);
  border->second_value = rd(r);
  border->point.x = rd(r);
  border->point.y = rd(r);
  border->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(border));
}

// Pushes an entity whether or not the record could be read: an empty result is noted in the
// chunk's failures, then replaced by a default symbol, so the common data such as layer and owner
// still reaches the drawing.
void decode_section_symbol(EntityArmInput& in) {
  std::optional<entities::SectionSymbol> read = read_section_symbol(in.stream);
  // A point count out of range keeps the default symbol: what the record held is said to be lost.
  if (!read)
    in.chunk.failures.push_back({"Section symbol at handle " + hex_upper(in.handle) +
                                     " states a point count out of range: kept as a default symbol",
                                 "section-symbol-defaulted", in.handle, 0, in.type_code, false});
  auto symbol = std::make_shared<entities::SectionSymbol>(std::move(read).value_or(entities::SectionSymbol{}));
  symbol->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(symbol));
}

}  // namespace

// The fallback that keeps a record with no decoder. It needs `ctx.classes` to be set, since the
// DXF name is looked up there without a null test.
void push_unknown_entity(EntityArmInput& in) {
  const SharedName* dxf_name = lookup(in.ctx.classes->class_dxf_names, in.type_code);
  // A missing or empty class name gives way to a name made from the code: type 512 becomes
  // "DWG_TYPE_512".
  auto unknown = std::make_shared<entities::UnknownEntity>(entities::UnknownEntity::make(
      dxf_name != nullptr && !dxf_name->empty() ? dxf_name->str() : "DWG_TYPE_" + std::to_string(in.type_code)));
  unknown->dwg_type_code = static_cast<std::uint16_t>(in.type_code);
  // A negative bit count is raised to 0 before the cast; otherwise -1 would turn into a huge
  // unsigned position.
  unknown->raw_bit_position = static_cast<std::uint64_t>(std::max<std::int64_t>(in.stream.declared_handle_bits(), 0));
  unknown->raw_data = in.stream.raw_merged_data();
  unknown->dwg_version = static_cast<std::uint8_t>(in.chunk.dxf_version);
  // Read on a copy: a fault in bits nothing decodes costs the proxy its last references, never the
  // record.
  DwgMergedReader rest = in.stream;
  unknown->proxy = proxy_body_of_rest(rest, in.handle, in.raw_type, in.chunk.dxf_version, in.ctx.maintenance_version);
  unknown->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(unknown));
}

// Several cases end in the unknown entity: the code has no defining name, the name is not in the
// table, or the extended arm returns false. The view border and section symbol branches return at
// once, so a record is never pushed a second time.
void decode_class_name_route(EntityArmInput& in) {
  const SharedName* defining = lookup(in.ctx.classes->class_defining_names, in.type_code);
  const ClassRouteEntry* entry = defining != nullptr ? find_route(*defining) : nullptr;
  if (entry != nullptr) {
    switch (entry->route) {
      case ClassRoute::ViewBorder: decode_view_border(in); return;
      case ClassRoute::SectionSymbol: decode_section_symbol(in); return;
      case ClassRoute::Extended:
        // False promises that nothing was built, which is what makes it correct to fall through to
        // the unknown entity.
        if (decode_class_route_extended_arm(in, entry->extended)) return;
        break;
    }
  }
  push_unknown_entity(in);
}

// Answers with the name itself instead of a bool, so a caller can test and use the result in one
// step. The view still points at the caller's characters and must not outlive them.
std::optional<std::string_view> is_block_reference_class(std::optional<std::string_view> dxf_name) {
  if (!dxf_name) return std::nullopt;
  // Letter case is ignored here, in contrast to the defining names in the route table:
  // "AcDbViewRepBlockReference" is accepted.
  if (eq_ignore_ascii_case(*dxf_name, "ACIDBLOCKREFERENCE") || eq_ignore_ascii_case(*dxf_name, "ACDBVIEWREPBLOCKREFERENCE"))
    return dxf_name;
  return std::nullopt;
}

bool is_object_context_data_class(std::string_view dxf_name) {
  // The substring test covers the whole family of names containing OBJECTCONTEXTDATA. The two
  // hatch classes have SCALE or VIEW where OBJECT would stand, so they are listed in full.
  return dxf_name.find("OBJECTCONTEXTDATA") != std::string_view::npos ||
         dxf_name == "ACDB_HATCHSCALECONTEXTDATA_CLASS" || dxf_name == "ACDB_HATCHVIEWCONTEXTDATA_CLASS";
}

}  // namespace drevanto::io::dwg
