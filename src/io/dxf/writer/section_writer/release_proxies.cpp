/*
 * Decides which objects and entities go out as proxies when the target is release 13 or 14, and
 * writes those proxies. release_proxy_class and release_proxy_entity_class come first: they return
 * a class number only when the record holds filed bits and its kind calls for a proxy. That number
 * then goes to write_release_proxy or write_release_proxy_entity, which dereference the filed bits
 * without a test of their own. No number means that the record keeps its own layout.
 */
#include "io/dxf/writer/section_writer/release_proxies.hpp"

#include <algorithm>

#include "document/cad_document.hpp"
#include "entities/entity.hpp"
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"
#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::writer {
namespace {

using objects::ObjectType;

// Releases 13 and 14 file records as drawing formats 19 and 21.
constexpr std::int32_t kLastRelease14Format = drawing_format_number(DxfVersion::AC1014);

// The group codes of release 14's DXF: the booleans (290-299) and every code from 370 on came
// with release 2000.
bool release_14_code(std::int32_t code) { return code < 290 || (code >= 300 && code < 370) || code >= 999; }

// Objects of the DataObject kind are told apart by DXF name alone, compared exactly and with case.
bool release_14_data_object(const objects::DataObject& d) {
  const std::string_view name = d.dxf_name();
  return name == "DUMMY" || name == "IDBUFFER" || name == "INDEX" || name == "LAYER_INDEX" ||
         name == "LONG_TRANSACTION" || name == "OBJECT_PTR";
}

}  // namespace

// Unknown is tested by itself, so that an unknown target counts as release 2000 or later wherever
// it stands in the enumeration.
bool before_2000(DxfVersion target) { return target != DxfVersion::Unknown && target < DxfVersion::AC1015; }

std::string_view proxy_object_marker(DxfVersion target) {
  return target == DxfVersion::AC1012 ? "AcDbZombieObject" : "AcDbProxyObject";
}

// A kind that is not listed counts as unknown to the release. That alone does not make it a proxy,
// since release_proxy_class also needs filed bits.
bool release_knows_object(DxfVersion target, const objects::Object& o) {
  if (!before_2000(target)) return true;
  switch (o.kind()) {
    // The objects of release 14, the proxies themselves, and the kinds the CAD program still
    // writes in their own layout for it (dictionary variables, materials, wipeout variables).
    case ObjectType::Dictionary:
    case ObjectType::DictionaryWithDefault:
    case ObjectType::DictionaryVariable:
    case ObjectType::Placeholder:
    case ObjectType::Group:
    case ObjectType::MLineStyle:
    case ObjectType::ImageDefinition:
    case ObjectType::ImageDefinitionReactor:
    case ObjectType::RasterVariables:
    case ObjectType::SpatialFilter:
    case ObjectType::SortEntitiesTable:
    case ObjectType::WipeoutVariables:
    case ObjectType::Material:
    case ObjectType::ProxyObject:
    case ObjectType::RegisteredClass:
    case ObjectType::StoredRecord:
    // The layouts, which the layout dictionary names and readers look up as layouts (the CAD
    // program leaves both out of files of these releases).
    case ObjectType::Layout:
    case ObjectType::PlotSettings:
      return true;
    case ObjectType::XRecord: {
      const auto& entries = static_cast<const objects::XRecord&>(o).entries;
      // One entry with a later code rules out the whole record: codes 1, 70 and 1071 pass, but a
      // single 290 or 370 among them gives false. An empty record passes, as all_of is true for an
      // empty range.
      return std::all_of(entries.begin(), entries.end(), [](const auto& e) { return release_14_code(e.code); });
    }
    case ObjectType::DataObject:
      return release_14_data_object(static_cast<const objects::DataObject&>(o));
    default:
      return false;
  }
}

namespace {

// The output's class list is the drawing's, numbered from 500 in its order.
std::optional<std::int32_t> output_class_number(const document::CadDocument& doc, const objects::ProxyBody& filed) {
  // Bits filed in a later drawing format than release 14's get no class number, so their record is
  // not written as a proxy.
  if (filed.drawing_format > kLastRelease14Format) return std::nullopt;
  const auto& items = doc.classes.items();
  const auto it =
      std::find_if(items.begin(), items.end(), [&](const auto& c) { return c.class_number == filed.class_number; });
  if (it == items.end()) return std::nullopt;
  // The result comes from the position in the list, not from the number the drawing gave the
  // class: a match at index 3 gives 503.
  return classes::kFirstClassNumber + static_cast<std::int32_t>(it - items.begin());
}

// The default is the reverse of release_knows_object: a kind missing here keeps its own layout
// even when it holds filed bits.
bool release_14_writes_entity_as_proxy(entities::EntityType kind) {
  using entities::EntityType;
  switch (kind) {
    case EntityType::Helix:
    case EntityType::MultiLeader:
    case EntityType::Mesh:
    case EntityType::Surface:
    case EntityType::Underlay:
    case EntityType::SectionSymbol:
    case EntityType::ViewBorder:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::int32_t> release_proxy_class(const DxfSectionWriter& s, const document::CadDocument& doc,
                                                const objects::Object& o) {
  // The null test also guards the dereference below.
  if (o.filed_bits == nullptr || release_knows_object(s.version, o)) return std::nullopt;
  return output_class_number(doc, *o.filed_bits);
}

std::optional<std::int32_t> release_proxy_entity_class(const DxfSectionWriter& s, const document::CadDocument& doc,
                                                       const entities::Entity& e) {
  const auto& filed = e.common().filed_bits;
  if (filed == nullptr || !before_2000(s.version) || !release_14_writes_entity_as_proxy(e.kind())) return std::nullopt;
  return output_class_number(doc, *filed);
}

WriteResult write_release_proxy_entity(DxfSectionWriter& s, const entities::Entity& e, Handle owner,
                                       std::int32_t class_number) {
  const entities::EntityCommon& common = e.common();
  ProxyPayloadGroups g = proxy_body_groups(*common.filed_bits, kProxyEntityClassId);
  // Sets the class number found for the output's class list, in place of whatever
  // proxy_body_groups left in this field.
  g.application_class_id = static_cast<std::uint32_t>(class_number);
  // The span views the graphics bytes without copying them, so they must stay alive until the
  // record is written. An entity without graphics leaves the field as proxy_body_groups set it.
  if (common.proxy_graphics()) g.graphics = std::span<const std::uint8_t>(*common.proxy_graphics());
  return write_proxy_entity_record(s, common, owner, g);
}

WriteResult write_release_proxy(DxfSectionWriter& s, const objects::Object& o, std::int32_t class_number) {
  DXF_TRY(write_own_object_head(s.w, "ACAD_PROXY_OBJECT", o));
  DXF_TRY(s.w.write_string(100, proxy_object_marker(s.version)));
  ProxyPayloadGroups g = proxy_body_groups(*o.filed_bits, kProxyObjectClassId);
  g.application_class_id = static_cast<std::uint32_t>(class_number);
  return write_proxy_payload(s.w, s.version, g);
}

}  // namespace drevanto::io::dxf::writer
