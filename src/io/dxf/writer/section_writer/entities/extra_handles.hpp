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
// none, for the target release (Block and BlockEnd records invent nothing). The handle seed
// must cover them.
std::size_t count_entity_extra_handles(const document::CadDocument& doc, DxfVersion target);
// The same for one entity.
std::size_t entity_extra_handles(const entities::Entity& e, DxfVersion target);

}  // namespace drevanto::io::dxf::writer
