#pragma once
#include "entities/mline.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// One MLINE record with its vertices and their per-element parameter lists.
[[nodiscard]] WriteResult write_mline(DxfSectionWriter& s, const entities::MLine& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
