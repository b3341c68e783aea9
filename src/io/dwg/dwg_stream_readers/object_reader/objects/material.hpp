#pragma once
#include <cstdint>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/render_objects.hpp"

namespace drevanto::io::dwg {

// Lists of procedural values nest at most this deep below a map's texture.
inline constexpr unsigned kMaterialTextureDepth = 8;

// The body of a MATERIAL record; release 2007 and later add the illumination values.
objects::Material read_material(DwgMergedReader& reader, DwgVersion family);
objects::MaterialMap read_material_map(DwgMergedReader& reader);
objects::MaterialTexture read_material_texture(DwgMergedReader& reader, unsigned depth);

}  // namespace drevanto::io::dwg
