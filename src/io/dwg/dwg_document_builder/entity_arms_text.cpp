/*
 * Decodes text, attribute, attribute definition and multiline text records into entities. Codes
 * outside the ranges accepted here are replaced by defaults, and style handles are turned into
 * style names on the way. Attributes and their definitions share one fill step, which also
 * converts an embedded multiline text. Finished entities go to the chunk's list, except
 * attributes, which wait under their owner's handle.
 */
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "entities/attribute_definition.hpp"
#include "entities/attribute_entity.hpp"
#include "entities/attribute_flags.hpp"
#include "entities/mtext.hpp"
#include "entities/text.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"

namespace drevanto::io::dwg {

// Copies from the body, which stays usable, but takes over the common data. It serves both
// stand-alone records and the text embedded in an attribute.
entities::MText mtext_from_decoded(const MTextBody& body, entities::EntityCommon common, const TableNames* names) {
  entities::MText m;
  m.common = std::move(common);
  m.value = body.text;
  m.insertion_point = body.insertion_point;
  m.normal = body.normal;
  m.height = body.text_height;
  m.rectangle_width = body.rect_width;
  m.horizontal_width = body.extents_width;
  m.vertical_height = body.extents_height;
  m.line_spacing_factor = body.line_spacing_factor;
  m.background_scale = body.background_scale;
  m.background_color = body.background_color;
  m.background_fill_flags = static_cast<std::uint32_t>(body.background_flags);
  m.background_transparency = static_cast<std::uint32_t>(body.background_transparency);
  m.column_type = body.column_type;
  m.column_count = body.column_count;
  m.column_width = body.column_width;
  m.column_gutter = body.column_gutter;
  m.column_auto_height = body.column_auto_height ? 1 : 0;
  m.column_flow_reversed = body.column_flow_reversed ? 1 : 0;
  m.column_heights = body.column_heights;
  // A height of 0 counts as not given and leaves rectangle_height at its default.
  if (body.rect_height != 0.0) m.rectangle_height = body.rect_height;
  m.direction = body.x_axis_direction;
  // The angle, in radians, comes from x and y alone: a direction of (0, 1, 0) gives pi/2. The full
  // vector is kept in direction.
  m.rotation = std::atan2(body.x_axis_direction.y, body.x_axis_direction.x);
  // Only 1 to 9 are accepted; 0, 10 or a negative value becomes 1. The range is tested before the
  // cast, which could otherwise wrap a large value into it.
  m.attachment_point =
      body.attachment >= 1 && body.attachment <= 9 ? static_cast<std::uint8_t>(body.attachment) : std::uint8_t{1};
  m.drawing_direction =
      body.drawing_direction == 3 || body.drawing_direction == 5 ? static_cast<std::uint8_t>(body.drawing_direction)
                                                                 : std::uint8_t{1};
  m.line_spacing_style = body.line_spacing_style == 2 ? 2 : 1;
  m.style = text_style_name_or_standard(names, body.style_handle);
  return m;
}

// Used for text that has no entity record of its own, so the common data is a default one.
entities::MText mtext_with_default_common(const MTextBody& body, const TableNames* names) {
  return mtext_from_decoded(body, entities::EntityCommon{}, names);
}

std::unique_ptr<entities::MText> boxed_mtext_with_default_common(const MTextBody& body, const TableNames* names) {
  return std::make_unique<entities::MText>(mtext_with_default_common(body, names));
}

namespace {

// Accepts 0 to 5; -1 or 6 becomes 0.
std::uint8_t horizontal_code(std::int16_t raw) { return raw >= 0 && raw < 6 ? static_cast<std::uint8_t>(raw) : 0; }
std::uint8_t vertical_code(std::int16_t raw) { return raw >= 1 && raw <= 3 ? static_cast<std::uint8_t>(raw) : 0; }

// One more than the number of non-overlapping "\P" in the text.
std::uint16_t line_count_of(std::string_view value) {
  std::uint32_t n = 1;
  // Each search starts just past the last match, so the loop always advances. In "a\Pb\Pc" it
  // matches at 1 and 4 and returns 3; an empty text returns 1.
  for (std::size_t i = 0; (i = value.find("\\P", i)) != std::string_view::npos; i += 2) ++n;
  // Capped at 65535, since the plain cast would wrap 65536 to 0.
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(n, 0xFFFF));
}

// The text placement shared by ATTRIB and ATTDEF.
void fill_attribute_text(entities::AttributeText& a, const AttributeBody& body, const TableNames* names) {
  const TextEntityData& t = body.text;
  a.horizontal_alignment = horizontal_code(t.horizontal_alignment);
  a.vertical_alignment = vertical_code(t.vertical_alignment);
  // With both stored codes 0 the alignment point is reset to the origin, whatever the record held.
  // The test looks at the stored codes, not at the two normalised members above.
  a.alignment_point = t.horizontal_alignment == 0 && t.vertical_alignment == 0 ? Vector3{} : t.alignment_point;
  a.style = text_style_name_or_standard(names, t.style_handle);
  a.height = t.height;
  a.rotation = t.rotation;
  a.width_factor = t.width_factor;
  a.oblique_angle = t.oblique_angle;
  a.normal = t.normal;
  a.insertion_point = t.insertion_point;
  a.generation_flags = static_cast<std::uint16_t>(t.generation);
  a.flags = entities::attribute_flags_from_bits(body.flags);
  a.field_length = static_cast<std::uint16_t>(body.field_length);
  a.lock_position = body.lock_position ? 1 : 0;
  a.attribute_type = entities::normalize_attribute_type(body.attribute_type);
  // Decided by the stored type, not the normalised one: 0 and 1 are single-line, 2 and up
  // multiline.
  a.multiline = body.attribute_type > 1 ? 1 : 0;
  a.line_count = line_count_of(t.value);
  if (body.embedded_mtext) a.multiline_text = mtext_with_default_common(*body.embedded_mtext, names);
}

}  // namespace

bool decode_text_entity_arm(EntityArmInput& in) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  const DxfVersion release = in.ctx.reader->dxf_version();
  const TableNames* names = in.ctx.names;
  switch (in.type_code) {
    case 1: {
      TextEntityData t = read_text(in.stream, family);
      entities::Text e;
      e.common = std::move(in.common);
      e.horizontal_alignment = horizontal_code(t.horizontal_alignment);
      e.vertical_alignment = vertical_code(t.vertical_alignment);
      // Left unset for default alignment, so a reader of the entity can tell that no alignment
      // point applies.
      if (t.horizontal_alignment != 0 || t.vertical_alignment != 0) e.alignment_point = t.alignment_point;
      e.style = text_style_name_or_standard(names, t.style_handle);
      e.value = std::move(t.value);
      e.height = t.height;
      e.rotation = t.rotation;
      e.width_factor = t.width_factor;
      e.oblique_angle = t.oblique_angle;
      e.thickness = t.thickness;
      e.normal = t.normal;
      e.insertion_point = t.insertion_point;
      e.generation_flags = static_cast<std::uint16_t>(t.generation);
      push_shared_entity(in.chunk.entities, std::make_shared<entities::Text>(std::move(e)));
      return true;
    }
    case 2: {
      AttributeBody body = read_attribute_entity(in.stream, family, release);
      // The tag can be moved because nothing reads it again, but the value is copied:
      // fill_attribute_text still counts its lines.
      entities::AttributeEntity a = entities::AttributeEntity::make(std::move(body.tag), body.text.value);
      fill_attribute_text(a, body, names);
      a.common = std::move(in.common);
      // Read from the attribute, as in.common has been moved from, and saved before the attribute
      // itself is moved into the list.
      const Handle owner = a.common.owner;
      in.chunk.attribute_state.pending_attributes[owner].push_back(std::move(a));
      return true;
    }
    case 3: {
      AttributeBody body = read_attribute_definition(in.stream, family, release);
      entities::AttributeDefinition a =
          entities::AttributeDefinition::make(std::move(body.tag), std::move(body.prompt), body.text.value);
      fill_attribute_text(a, body, names);
      a.common = std::move(in.common);
      push_shared_entity(in.chunk.entities, std::make_shared<entities::AttributeDefinition>(std::move(a)));
      return true;
    }
    case 44: {
      const MTextBody body = read_mtext(in.stream, family, release);
      push_shared_entity(in.chunk.entities,
                         std::make_shared<entities::MText>(mtext_from_decoded(body, std::move(in.common), names)));
      return true;
    }
    default: return false;
  }
}

}  // namespace drevanto::io::dwg
