#pragma once
#include <span>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::document {
class CadDocument;
}

namespace drevanto::io::dxf::writer {

// The ENTITIES section: the model-space list, then the "*Paper_Space" list with 67 1.
[[nodiscard]] WriteResult write_entities_section(DxfSectionWriter& s, const document::CadDocument& doc);

// Each entity of a block record's list, in order, through write_entity_record with `owner`;
// handles the document does not know are skipped.
[[nodiscard]] WriteResult write_entity_list(DxfSectionWriter& s, const document::CadDocument& doc,
                                            std::span<const Handle> handles, Handle owner);

}  // namespace drevanto::io::dxf::writer
