/*
 * Decodes a MATERIAL body: colours, scalars and six texture maps in stored order, with more
 * illumination values from AC21 on. Each map names a source, which decides whether a file name, a
 * procedural texture or nothing follows. A procedural texture can hold a list of named textures,
 * so its reader calls itself with a growing depth. Each branch has to take exactly the bits its
 * tag calls for, because the next field starts right behind them.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/material.hpp"

#include <algorithm>
#include <string>

namespace drevanto::io::dwg {
namespace {

objects::MaterialColor read_material_color(DwgMergedReader& reader) {
  objects::MaterialColor c;
  c.method = reader.main().read_byte();
  c.factor = reader.read_bit_double();
  // Only method 1 is followed by a colour value; for other methods no bits are taken and the
  // default stays.
  if (c.method == 1) c.value = static_cast<std::uint32_t>(reader.main().read_bit_long());
  return c;
}

}  // namespace

// Types 0 and 1 carry two colours, type 2 carries one tagged value, and other types end after the
// type itself. depth counts the lists already entered, so a map starts at 0.
objects::MaterialTexture read_material_texture(DwgMergedReader& reader, unsigned depth) {
  objects::MaterialTexture t;
  t.texture_type = static_cast<std::uint16_t>(reader.read_bit_short());
  if (t.texture_type == 0 || t.texture_type == 1) {
    objects::MaterialTextureValues& v = t.more_mut();
    v.color_1 = read_material_color(reader);
    v.color_2 = read_material_color(reader);
    return t;
  }
  if (t.texture_type != 2) return t;
  // Stored tags 1 to 6 become value_kind 0 to 5: a stored 3 gives kind 2 and a real value. An
  // unknown tag reads nothing more and leaves value_kind at its default.
  switch (reader.read_bit_short()) {
    case 1:
      t.value_kind = 0;
      t.bool_value = reader.read_bit();
      break;
    case 2:
      t.value_kind = 1;
      t.int_value = reader.read_bit_short();
      break;
    case 3:
      t.value_kind = 2;
      t.more_mut().real_value = reader.read_bit_double();
      break;
    case 4:
      t.value_kind = 3;
      t.more_mut().color_value = reader.main().read_cm_color();
      break;
    case 5:
      t.value_kind = 4;
      t.more_mut().text_value = reader.read_variable_text();
      break;
    case 6: {
      // Nesting is bounded; a list met too deep cannot be stepped over, so the record is damaged
      // rather than read on from the list's own bits.
      if (depth >= kMaterialTextureDepth) {
        // With a limit of 8, lists at depths 0 to 7 are read and one at depth 8 ends here.
        reader.main().record_error("MATERIAL texture list nested deeper than " +
                                   std::to_string(kMaterialTextureDepth) + " levels");
        break;
      }
      t.value_kind = 5;
      const std::int64_t count = reader.validate_array_count(reader.read_bit_short());
      // An empty list leaves the values block unmade.
      if (count == 0) {
        // The flag is stored behind the entries, so an empty list has it too and it must still be
        // consumed.
        t.list_flag = reader.read_bit();
        break;
      }
      auto& entries = t.more_mut().entries;
      // Each entry takes at least a text length and a texture type (four bits).
      entries.reserve(static_cast<std::size_t>(std::min(count, reader.main_remaining_bits() / 4)));
      for (std::int64_t i = 0; i < count && !reader.any_error(); ++i) {
        // The name is read in a statement of its own because C++ does not fix the order in which
        // call arguments are evaluated; reading both inside emplace_back could take the texture
        // before its name.
        SharedName name(reader.read_variable_text());
        entries.emplace_back(std::move(name), read_material_texture(reader, depth + 1));
      }
      t.list_flag = reader.read_bit();
      break;
    }
    default: break;
  }
  return t;
}

objects::MaterialMap read_material_map(DwgMergedReader& reader) {
  objects::MaterialMap m;
  DwgBitReader& r = reader.main();
  m.blend_factor = r.read_bit_double();
  m.projection = r.read_byte();
  m.tiling = r.read_byte();
  m.auto_transform = r.read_byte();
  // No count is stored: the size of the transform array decides how many doubles are taken.
  for (double& v : m.transform) v = r.read_bit_double();
  m.source = r.read_byte();
  if (m.source == 1) {
    m.file_name = reader.read_variable_text();
  } else if (m.source == 2) {
    m.texture = read_material_texture(reader, 0);
  }
  return m;
}

objects::Material read_material(DwgMergedReader& reader, DwgVersion family) {
  objects::Material out;
  out.name = reader.read_variable_text();
  out.description = reader.read_variable_text();
  out.ambient = read_material_color(reader);
  out.diffuse = read_material_color(reader);
  out.diffuse_map = read_material_map(reader);
  out.specular = read_material_color(reader);
  out.specular_map = read_material_map(reader);
  out.specular_gloss = reader.read_bit_double();
  out.reflection_map = read_material_map(reader);
  out.opacity = reader.read_bit_double();
  out.opacity_map = read_material_map(reader);
  out.bump_map = read_material_map(reader);
  out.refraction_index = reader.read_bit_double();
  out.refraction_map = read_material_map(reader);
  // Older families end after the refraction map, so these members keep their defaults.
  if (family >= DwgVersion::AC21) {
    out.translucence = reader.read_bit_double();
    out.self_illumination = reader.read_bit_double();
    out.reflectivity = reader.read_bit_double();
    out.illumination_model = reader.main().read_bit_long();
    out.channel_flags = reader.main().read_bit_long();
    out.mode = reader.main().read_bit_long();
  }
  return out;
}

}  // namespace drevanto::io::dwg
