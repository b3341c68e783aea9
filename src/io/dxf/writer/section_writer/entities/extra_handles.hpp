#pragma once
#include <cstddef>

namespace drevanto::document {
class CadDocument;
}
namespace drevanto::entities {
class Entity;
}

namespace drevanto::io::dxf::writer {

// The handles the entity writers invent for VERTEX, SEQEND and ATTRIB sub-records that hold
// none, the same for every release (Block and BlockEnd records invent nothing). The handle seed
// must cover them.
std::size_t count_entity_extra_handles(const document::CadDocument& doc);
// The same for one entity.
std::size_t entity_extra_handles(const entities::Entity& e);

}  // namespace drevanto::io::dxf::writer
