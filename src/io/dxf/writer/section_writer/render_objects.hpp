#pragma once
// OBJECTS layouts of the visual styles, materials, geodata, spatial filters and groups. Each writes
// from its 0 line to its last group; the OBJECTS writer appends the extended data.
#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::writer {

[[nodiscard]] WriteResult write_visual_style(DxfSectionWriter& s, const objects::VisualStyle& v);
// One property on `code` when `use_code` is set, else on its kind's default code; then its
// operation (176) when `with_operation` is set.
[[nodiscard]] WriteResult write_visual_style_props(DxfTextWriter& w, const objects::VisualStyleProperty& p,
                                                   bool use_code, std::int32_t code, bool with_operation);
[[nodiscard]] WriteResult write_material(DxfSectionWriter& s, const objects::Material& m);
[[nodiscard]] WriteResult write_property_tree(DxfSectionWriter& s, const objects::MaterialTexture& t);
[[nodiscard]] WriteResult write_geodata(DxfSectionWriter& s, const objects::GeoData& g);
[[nodiscard]] WriteResult write_spatial_filter(DxfSectionWriter& s, const objects::SpatialFilter& f,
                                               const document::CadDocument& doc);
[[nodiscard]] WriteResult write_group(DxfSectionWriter& s, const objects::Group& g);

}  // namespace drevanto::io::dxf::writer
