#pragma once
// The style and rendering objects of the OBJECTS section: multiline and multileader styles, visual
// styles and materials. Each reader starts after the record's name pair and stops before the next
// group-0 pair (given back) or at the end of the stream.
#include <cstdint>
#include <optional>

#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/object.hpp"
#include "objects/render_objects.hpp"

namespace drevanto::io::dxf::reader {

[[nodiscard]] Result<objects::ObjectBox> read_mline_style_record(SectionReader& sr);
[[nodiscard]] Result<objects::ObjectBox> read_mleader_style_record(SectionReader& sr);
[[nodiscard]] Result<objects::ObjectBox> read_visual_style_record(SectionReader& sr);
[[nodiscard]] Result<objects::ObjectBox> read_material_record(SectionReader& sr);

// The same as rows of the OBJECTS dispatch.
ObjectReadResult read_mline_style_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_mleader_style_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_visual_style_object(SectionReader& sr, const ObjectReadInput& in);
ObjectReadResult read_material_object(SectionReader& sr, const ObjectReadInput& in);

// A procedural texture block opened by group 277; none when the next pair is not a 277 or the
// depth passes 32. The pair that ends it is given back.
[[nodiscard]] Result<std::optional<objects::MaterialTexture>> read_material_texture(SectionReader& sr, int depth);

}  // namespace drevanto::io::dxf::reader
