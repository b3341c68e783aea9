#pragma once
#include <span>

#include "entities/body.hpp"
#include "entities/region.hpp"
#include "entities/solid_3d.hpp"
#include "entities/surface.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// 3DSOLID, REGION and BODY: the model as SAT text groups up to AC1024, from AC1027 a placeholder
// in the entity and the SAB bytes in the ACDSDATA section.
[[nodiscard]] WriteResult write_solid_3d(DxfSectionWriter& s, const entities::Solid3D& e, Handle owner);
[[nodiscard]] WriteResult write_region(DxfSectionWriter& s, const entities::Region& e, Handle owner);
[[nodiscard]] WriteResult write_body(DxfSectionWriter& s, const entities::Body& e, Handle owner);

// The model as groups 1 (and 3 for the rest of an overlong line) of transformed SAT text, ended
// by the terminator line; one empty group 1 when there is no readable model. `unreadable`, when
// given, is set when there was a model but its binary form did not read. Reused by the surface
// and solid-history writers.
[[nodiscard]] WriteResult write_acis_text(DxfTextWriter& w, const entities::AcisData& acis,
                                          bool* unreadable = nullptr);
// write_acis_text for a modeler entity: a model that does not read is noted in `s` under the
// entity's handle and record name, so that its loss is reported.
[[nodiscard]] WriteResult write_entity_acis_text(DxfSectionWriter& s, const entities::AcisData& acis, Handle handle,
                                                 std::string_view record);
// write_acis_text for a model an object holds: a model that does not read is noted under the
// object being written (`s.object_in_writing`), once per object.
[[nodiscard]] WriteResult write_object_acis_text(DxfSectionWriter& s, const entities::AcisData& acis);
// Cuts a SAT line of 256 bytes or more at blanks into pieces of at least 240 bytes; counted
// strings are never cut. The pieces cover the line exactly.
std::vector<std::string_view> wrap_sat_line(std::string_view line);
// Appends the model's SAB form to the ACDS records under the entity's handle; nothing when there
// is no model, an InvalidFormat error when its SAT text cannot become SAB bytes.
[[nodiscard]] WriteResult acis_data_for_save(DxfSectionWriter& s, const entities::AcisData& acis, Handle handle);
// A curve or region kept inside another record: its type code under `code`, its size in bits of
// whole bytes and its DWG bit data in 310 groups, padded as the CAD program pads them; a
// model-carrying one as its record value, 70 1 and its SAT text groups.
// The bits are encoded for `version`.
[[nodiscard]] WriteResult write_embedded_entity(DxfTextWriter& w, DxfVersion version, std::int32_t code,
                                                const entities::EmbeddedEntity& e);
// The ACDSDATA section of the collected records; nothing when there are none. Empties the list.
[[nodiscard]] WriteResult write_acdsdata_section(DxfSectionWriter& s);

}  // namespace drevanto::io::dxf::writer
