#pragma once
#include "entities/section_symbol.hpp"
#include "entities/view_border.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// The drawing-view annotations: SECTIONLINE and DRAWINGVIEW, one record each.
[[nodiscard]] WriteResult write_section_symbol(DxfSectionWriter& s, const entities::SectionSymbol& e, Handle owner);
[[nodiscard]] WriteResult write_view_border(DxfSectionWriter& s, const entities::ViewBorder& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
