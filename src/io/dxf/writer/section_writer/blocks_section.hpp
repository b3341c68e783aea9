#pragma once
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::document {
class CadDocument;
}

namespace drevanto::io::dxf::writer {

// The BLOCKS section: one BLOCK ... ENDBLK bracket per block record in table order, with the
// entities of every block except model space and the first paper space (those go to ENTITIES).
[[nodiscard]] WriteResult write_blocks_section(DxfSectionWriter& s, const document::CadDocument& doc);

}  // namespace drevanto::io::dxf::writer
