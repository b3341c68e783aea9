#pragma once
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::document {
class CadDocument;
}
namespace drevanto::entities {
class Entity;
}

namespace drevanto::io::dxf::writer {

// One BLOCK ... ENDBLK bracket per block record; the entities of ordinary blocks and of the
// further paper-space layouts go between them, model space and "*Paper_Space" go to ENTITIES.
[[nodiscard]] WriteResult write_blocks_section(DxfSectionWriter& s, const document::CadDocument& doc);
// Model space, then "*Paper_Space" with the paper-space flag set.
[[nodiscard]] WriteResult write_entities_section(DxfSectionWriter& s, const document::CadDocument& doc);
// One entity with its extended data.
[[nodiscard]] WriteResult write_entity_record(DxfSectionWriter& s, const entities::Entity& entity, Handle owner,
                                              const document::CadDocument& doc);

}  // namespace drevanto::io::dxf::writer
