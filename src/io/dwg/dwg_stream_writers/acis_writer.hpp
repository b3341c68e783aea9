#pragma once
// The DWG layout of modeler (ACIS) data, as REGION, 3DSOLID and BODY records and embedded regions
// keep it: the payload as SAT blocks or SAB bytes (chosen by release), the wireframe with its wires
// and silhouettes, a second payload, the material list (R2007+) and the revision record (R2013+).
// Appends to the writer's main stream; never fails: a payload that cannot be converted is written
// in the form it has.
#include <span>

#include "entities/acis_data.hpp"
#include "io/dwg/dwg_stream_writers/object_writer.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dwg {

void write_acis_data(DwgObjectWriter& w, const Vector3& point, const entities::AcisData& payload,
                     std::span<const entities::Wire> wires, std::span<const entities::Silhouette> silhouettes);

void write_acis_wireframe(DwgObjectWriter& w, const Vector3& point, const entities::AcisData& payload,
                          std::span<const entities::Wire> wires, std::span<const entities::Silhouette> silhouettes);
void write_acis_wire(DwgObjectWriter& w, const entities::Wire& wire);
void write_acis_payload_block(DwgObjectWriter& w, const entities::AcisSecondPayload& payload);
void write_acis_revision(DwgObjectWriter& w, const entities::AcisRevision& revision);

// SAT text as DWG modeler blocks store it: terminator lines dropped, each LF as CR LF, and every
// printable byte b (33 to 126) as 159 - b.
std::vector<std::uint8_t> encode_modeler_sat_text(std::string_view text);

}  // namespace drevanto::io::dwg
