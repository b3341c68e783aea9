#pragma once
#include <cstddef>

#include "types/dxf_version.hpp"

namespace drevanto::document {
class CadDocument;
}
namespace drevanto::entities {
class Entity;
}

namespace drevanto::io::dxf::writer {

// The handles the entity writers invent for VERTEX, SEQEND and ATTRIB sub-records that hold
// none when writing for `target` (a 2D polyline in the light-weight form invents none; an
// unknown target counts the POLYLINE form). Block and BlockEnd records invent nothing. The handle
// seed must cover them, and the parts formatted apart count exactly what they take.
std::size_t count_entity_extra_handles(const document::CadDocument& doc, DxfVersion target = DxfVersion::Unknown);
// The same for one entity.
std::size_t entity_extra_handles(const entities::Entity& e, DxfVersion target = DxfVersion::Unknown);

}  // namespace drevanto::io::dxf::writer
