#pragma once
#include "entities/mesh.hpp"
#include "entities/raster_image.hpp"
#include "entities/underlay.hpp"
#include "entities/wipeout.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// Complete records (0 line, head, kind groups) of the subdivision mesh, the raster image, the
// wipeout and the PDF, DWF and DGN underlays; the extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_mesh(DxfSectionWriter& s, const entities::Mesh& e, Handle owner);
[[nodiscard]] WriteResult write_raster_image(DxfSectionWriter& s, const entities::RasterImage& e, Handle owner);
// The clip mode (290) from AC1024 on.
[[nodiscard]] WriteResult write_wipeout(DxfSectionWriter& s, const entities::Wipeout& e, Handle owner);
// "PDFUNDERLAY", "DWFUNDERLAY" or "DGNUNDERLAY" by the underlay's kind.
[[nodiscard]] WriteResult write_underlay(DxfSectionWriter& s, const entities::Underlay& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
