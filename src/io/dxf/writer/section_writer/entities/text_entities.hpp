#pragma once
#include "entities/text.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// One TEXT record; angles in degrees. The extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_text(DxfSectionWriter& s, const entities::Text& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
