/*
 * Writes entities and objects without a layout of their own as proxy records, or as the raw groups
 * kept for them. Each entry point fills a ProxyPayloadGroups from its source, and
 * write_proxy_payload alone turns that into groups for the target release. The struct partly holds
 * views instead of copies, so the data behind it must stay alive until the write returns.
 */
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "io/dwg/proxy_dxf_form/proxy_dxf_form.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/entities/kept_groups.hpp"
#include "io/dxf/writer/section_writer/objects_section.hpp"
#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "io/dxf/writer/section_writer/release_proxies.hpp"
#include "objects/registered_class_envelope.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// Drawing-format versions above this one carry the object data's own bit count.
constexpr std::int32_t kLastFormatWithoutObjectBits = 26;

// An Unknown target is below every release and so gets the oldest payload layout.
bool at_least(DxfVersion target, DxfVersion v) { return target != DxfVersion::Unknown && target >= v; }

// The kind's numeric value indexes the table: 1 gives 350, 4 gives 340. A value beyond the table
// falls back to 330, the code of an undefined reference.
std::int32_t reference_code(objects::ReferenceKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  return k < kReferenceCodes.size() ? kReferenceCodes[k] : kReferenceCodes[0];
}

}  // namespace

namespace {

// The head with the common data's graphics taken out: a proxy writes its graphics itself.
WriteResult write_head_without_graphics(DxfSectionWriter& s, const entities::EntityCommon& common, Handle owner) {
  if (!common.proxy_graphics()) return write_entity_head(s, common, owner);
  // The graphics are removed from a copy, as the caller's data are const and still supply the
  // payload's graphics. Left in the head, they would be written twice.
  entities::EntityCommon head = common;
  head.proxy_graphics_mut().reset();
  return write_entity_head(s, head, owner);
}

// Without graphics the span is empty; otherwise it views bytes held elsewhere and must not outlive
// them.
std::span<const std::uint8_t> common_graphics(const entities::EntityCommon& common) {
  if (!common.proxy_graphics()) return {};
  return *common.proxy_graphics();
}

}  // namespace

// The graphics in common are dropped from the head and not picked up here, so a caller that wants
// them written must have put them into g.graphics.
WriteResult write_proxy_entity_record(DxfSectionWriter& s, const entities::EntityCommon& common, Handle owner,
                                      const ProxyPayloadGroups& g) {
  DXF_TRY(s.w.write_string(0, "ACAD_PROXY_ENTITY"));
  DXF_TRY(write_head_without_graphics(s, common, owner));
  DXF_TRY(s.w.write_string(100, "AcDbProxyEntity"));
  return write_proxy_payload(s.w, s.version, g);
}

WriteResult write_proxy_payload(DxfTextWriter& w, DxfVersion target, const ProxyPayloadGroups& g) {
  const objects::ProxyPayloadView& entity_data = g.entity_data;
  const objects::ProxyPayloadView& object_data = g.object_data;
  const bool from_2007 = at_least(target, DxfVersion::AC1021);
  const bool from_2010 = at_least(target, DxfVersion::AC1024);

  // Releases 13 and 14 know neither the format word nor the data-format flag.
  const bool from_2000 = at_least(target, DxfVersion::AC1015);

  DXF_TRY(w.write_i32(90, g.class_id));
  DXF_TRY(w.write_i32(91, static_cast<std::int32_t>(g.application_class_id)));
  if (at_least(target, DxfVersion::AC1032)) {
    DXF_TRY(w.write_i32(71, static_cast<std::int32_t>(g.drawing_version)));
    DXF_TRY(w.write_i32(97, static_cast<std::int32_t>(g.maintenance_version)));
  } else if (from_2000) {
    // Below AC1032 both versions share one group, maintenance in the high half and the drawing
    // version in the low 16 bits: maintenance 3 with drawing version 27 gives 196608 + 27 =
    // 196635.
    DXF_TRY(w.write_i32(95, static_cast<std::int32_t>((g.maintenance_version << 16) | (g.drawing_version & 0xFFFF))));
  }
  if (from_2000) DXF_TRY(w.write_bool(70, g.data_format));
  // Unset and empty differ: an empty span still writes a count of 0, an unset one writes nothing.
  // The entity writers set it in every case, write_proxy_object does not.
  if (g.graphics) {
    if (from_2010) {
      // The graphics are counted in bytes, the data further down in bits.
      DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(g.graphics->size())));
    } else {
      DXF_TRY(w.write_i32(92, static_cast<std::int32_t>(g.graphics->size())));
    }
    DXF_TRY(write_binary_pieces(w, 310, *g.graphics));
  }
  // Decoded groups replace the binary data and the references altogether, and the return also
  // skips the closing 94.
  if (g.data_groups != nullptr && from_2000) {
    for (const objects::XRecordEntry& e : *g.data_groups) DXF_TRY(write_xrecord_entry(w, e));
    return {};
  }
  // A record that keeps its strings in a stream of their own gives that stream its count (96/162)
  // and its own binary run (311) ahead of the data's; the CAD program reads them so.
  const bool own_string_run = static_cast<std::int32_t>(g.drawing_version) > kLastFormatWithoutObjectBits && from_2007;
  // Taken as a local vector because the string bytes may be appended to it below.
  std::vector<std::uint8_t> data = entity_data.data();
  // Both the record's format and the target decide. Format 27 for AC1021 or later gets a string
  // run of its own; format 26, or an older target, gets the strings joined to the data.
  if (own_string_run) {
    if (from_2010) {
      DXF_TRY(w.write_i64(162, object_data.bit_count));
    } else {
      DXF_TRY(w.write_i32(96, static_cast<std::int32_t>(object_data.bit_count)));
    }
    DXF_TRY(write_binary_pieces(w, 311, object_data.data()));
  } else {
    // Without a count of its own the string stream, if any, stays behind the data.
    const std::vector<std::uint8_t> object_bytes = object_data.data();
    data.insert(data.end(), object_bytes.begin(), object_bytes.end());
  }
  if (from_2010) {
    DXF_TRY(w.write_i64(161, entity_data.bit_count));
  } else {
    DXF_TRY(w.write_i32(93, static_cast<std::int32_t>(entity_data.bit_count)));
  }
  DXF_TRY(write_binary_pieces(w, 310, data));
  // Both lists go out as one sequence, in this order, under a single terminator; a caller may fill
  // either.
  for (const objects::ObjectReference& r : g.references) DXF_TRY(w.write_handle(reference_code(r.kind), r.handle));
  for (const objects::ObjectReference& r : g.packed_references)
    DXF_TRY(w.write_handle(reference_code(r.kind), r.handle));
  // The CAD program's files of releases 13 and 14 close a reference list only where there is one.
  if (!from_2000 && g.references.empty() && g.packed_references.empty()) return {};
  // From AC1015 on, the terminator is written for an empty list as well.
  return w.write_i32(94, 0);
}

// The class id is a parameter because the body does not say whether it stands for an entity or an
// object. Graphics stay unset; write_unknown_entity adds them afterwards.
ProxyPayloadGroups proxy_body_groups(const objects::ProxyBody& body, std::int32_t class_id) {
  ProxyPayloadGroups g;
  g.class_id = class_id;
  g.application_class_id = static_cast<std::uint32_t>(body.class_number);
  g.drawing_version = static_cast<std::uint32_t>(body.drawing_format);
  g.maintenance_version = static_cast<std::uint32_t>(body.maintenance_version);
  g.entity_data = body.data();
  g.object_data = body.string_data();
  g.packed_references = body.references();
  return g;
}

WriteResult write_proxy_entity(DxfSectionWriter& s, const entities::EntityCommon& common,
                               const entities::ProxyEntityData& proxy, Handle owner) {
  // The proxy's own graphics win; the common data's stand in when it has none.
  const std::vector<std::uint8_t> own = proxy.graphics_payload.data();
  ProxyPayloadGroups g;
  g.class_id = kProxyEntityClassId;
  g.application_class_id = static_cast<std::uint32_t>(proxy.class_id);
  g.drawing_version = static_cast<std::uint32_t>(proxy.drawing_version);
  g.maintenance_version = static_cast<std::uint32_t>(proxy.maintenance_version);
  g.data_format = proxy.source_data_format;
  // The span may point into own, so that vector has to live until the record is written.
  g.graphics = own.empty() ? common_graphics(common) : std::span<const std::uint8_t>(own);
  g.entity_data = proxy.data_payload.view();
  g.object_data = proxy.string_payload.view();
  g.references = proxy.object_references;
  return write_proxy_entity_record(s, common, owner, g);
}

WriteResult write_registered_class_entity(DxfSectionWriter& s, const entities::EntityCommon& common,
                                          std::string_view record_name, std::string_view class_name,
                                          const objects::ProxyPayload& raw_data,
                                          std::span<const objects::SemanticProperty> properties,
                                          std::span<const objects::ObjectReference> references, Handle owner) {
  // The names, properties and raw data are packed into one payload. It needs a named local,
  // because g.entity_data is only a view of it.
  const objects::ProxyPayload envelope =
      objects::encode_registered_class_envelope(record_name, class_name, properties, raw_data);
  ProxyPayloadGroups g;
  g.class_id = kProxyEntityClassId;
  g.application_class_id = kProxyObjectClassId;
  g.graphics = common_graphics(common);
  g.entity_data = envelope.view();
  g.references = references;
  return write_proxy_entity_record(s, common, owner, g);
}

// Writes no handle, owner or marker itself: the groups must bring everything that follows the
// record name. Numeric values go out as the text they are held in.
WriteResult write_raw_group_record(DxfTextWriter& w, std::string_view record_name,
                                   std::span<const std::pair<std::int32_t, std::string>> groups) {
  DXF_TRY(w.write_string(0, record_name));
  for (const auto& [code, text] : groups) DXF_TRY(w.write_string(code, text));
  return {};
}

WriteResult write_unknown_entity(DxfSectionWriter& s, const entities::UnknownEntity& e, Handle owner) {
  // Raw groups take precedence: a proxy body is used only when there are none.
  if (!e.raw_pairs) {
    // A record of a class no reader knows goes out as the proxy the CAD program itself makes of
    // it, drawn by the graphics its common data holds.
    if (e.proxy) {
      ProxyPayloadGroups g = proxy_body_groups(*e.proxy, kProxyEntityClassId);
      g.graphics = common_graphics(e.common);
      return write_proxy_entity_record(s, e.common, owner, g);
    }
    // Nothing has been written at this point, so the error leaves no half record behind.
    return Unexpected(DxfError::not_implemented("DXF output of entity kind " + e.dxf_name + " kept as raw DWG data"));
  }
  DXF_TRY(s.w.write_string(0, e.dxf_name));
  DXF_TRY(write_entity_head(s, e.common, owner));
  for (const auto& [code, text] : *e.raw_pairs) DXF_TRY(s.w.write_string(code, text));
  return {};
}

WriteResult write_proxy_object(DxfSectionWriter& s, const objects::ProxyObject& o) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "ACAD_PROXY_OBJECT"));
  DXF_TRY(w.write_handle(5, o.handle));
  DXF_TRY(write_admitted_reactors(s, o.reactors, false));
  // The three groups go out together or not at all. A handle that is missing, 0 or not admitted by
  // the section writer leaves out the braces too.
  if (o.xdictionary_handle && *o.xdictionary_handle != 0 && s.admits(*o.xdictionary_handle)) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *o.xdictionary_handle));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(w.write_handle(330, o.owner));
  DXF_TRY(w.write_string(100, proxy_object_marker(s.version)));
  ProxyPayloadGroups g;
  g.class_id = kProxyObjectClassId;
  g.application_class_id = static_cast<std::uint32_t>(o.class_id);
  g.drawing_version = static_cast<std::uint32_t>(o.dwg_version);
  g.maintenance_version = static_cast<std::uint32_t>(o.maintenance_version);
  g.data_format = o.original_data_is_dxf;
  g.entity_data = o.data.view();
  g.object_data = o.string_data.view();
  g.references = o.references;
  // The CAD program writes data in DXF form as the groups it holds.
  std::optional<std::vector<objects::XRecordEntry>> groups;
  // The vector is declared outside this test because g.data_groups points into it until the
  // payload is written.
  if (o.original_data_is_dxf) groups = dwg::decode_proxy_dxf_form(o);
  // If decoding yields nothing, the binary payload set above goes out instead. It also serves
  // targets before AC1015, for which write_proxy_payload passes over data_groups.
  if (groups) g.data_groups = &*groups;
  return write_proxy_payload(w, s.version, g);
}

}  // namespace drevanto::io::dxf::writer
