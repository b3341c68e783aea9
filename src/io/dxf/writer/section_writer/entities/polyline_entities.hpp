#pragma once
#include "entities/lw_polyline.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// One LWPOLYLINE record; the extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_lw_polyline(DxfSectionWriter& s, const entities::LwPolyline& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
