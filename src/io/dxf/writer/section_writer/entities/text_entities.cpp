/*
 * Writes text entities and block attributes as sequences of DXF groups, in which the same code can
 * recur with another meaning, so the order of the writes matters as much as their values. TEXT and
 * MTEXT have a function each, while ATTRIB and ATTDEF share helpers for their common groups and
 * add their own tag, prompt and closing steps. MTEXT contents get their line breaks converted
 * first and are then cut into pieces. The release held by the DxfSectionWriter decides which
 * groups appear and where, and a failed write ends the record early through DXF_TRY.
 */
#include "io/dxf/writer/section_writer/entities/text_entities.hpp"

#include <algorithm>
#include <cmath>

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// Longest piece of MTEXT contents in one group.
constexpr std::size_t kMTextPiece = 250;
// Upper bound for counts that go out in 16-bit groups; a larger value would turn negative in the
// cast.
constexpr std::int32_t kMaxI16 = 32767;

// Multi-line attributes exist in the output only from AC1032 on.
template <class Attribute>
bool writes_multiline(const DxfSectionWriter& s, const Attribute& a) {
  // A stored MText is enough, even with the multiline field at 0. Before AC1032 the result is
  // false, so the callers write the plain value and no embedded block.
  return s.at_least(DxfVersion::AC1032) && (a.multiline != 0 || a.multiline_text.has_value());
}

// Unit vector in the XY plane for an angle in radians: 0 gives (1, 0, 0), and half of pi gives (0,
// 1, 0) up to rounding.
Vector3 direction_of(double rotation) { return {std::cos(rotation), std::sin(rotation), 0.0}; }

// 63 (or 421 alone for a true colour) of an MTEXT background.
WriteResult write_background_color(DxfTextWriter& w, const Color& c) {
  // The kinds without a palette entry go out as reserved numbers in group 63: ByBlock as 0,
  // ByLayer as 256, NoColor as 257.
  switch (c.kind()) {
    case Color::Kind::ByLayer: return w.write_i16(63, 256);
    case Color::Kind::NoColor: return w.write_i16(63, 257);
    case Color::Kind::ByBlock: return w.write_i16(63, 0);
    case Color::Kind::Index: return w.write_i16(63, c.palette_index());
    case Color::Kind::TrueColor: return w.write_i32(421, static_cast<std::int32_t>(c.true_color_value()));
  }
  return {};
}

// The column count written for an MTEXT: dynamic columns without auto height count their stored
// heights, every other layout its column count; both kept within i16.
std::int16_t mtext_column_count(const entities::MText& e) {
  // With column_type 2, no auto height, three stored heights and a column_count of 5, the result
  // is 3, so the count agrees with the heights written after it. With any other layout the stored
  // 5 is used, and a negative count becomes 0.
  if (e.column_auto_height != 0 || e.column_type != 2) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(e.column_count, 0, kMaxI16));
  }
  return static_cast<std::int16_t>(std::min<std::size_t>(e.column_heights.size(), kMaxI16));
}

// Dynamic columns without auto height carry one height per column.
bool writes_column_heights(const entities::MText& e) { return e.column_auto_height == 0 && e.column_type == 2; }

// The caller picks the group code, 50 among the plain MTEXT groups and 46 inside the embedded
// block. The count must not be negative, since it is cast to an unsigned size; taking the smaller
// of it and the list size keeps the index within the list.
WriteResult write_column_heights(DxfTextWriter& w, std::int32_t code, const entities::MText& e, std::int16_t count) {
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(count), e.column_heights.size());
  for (std::size_t i = 0; i < n; ++i) DXF_TRY(w.write_double(code, e.column_heights[i]));
  return {};
}

// The groups ATTRIB and ATTDEF share up to and including their second subclass marker.
WriteResult write_attribute_text_groups(DxfSectionWriter& s, const entities::AttributeText& a, bool multiline,
                                        std::string_view value, std::string_view marker) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(100, "AcDbText"));
  DXF_TRY(w.write_point3(10, a.insertion_point));
  DXF_TRY(w.write_double(40, a.height));
  // The contents depend on the multi-line decision the caller made once for the whole record, so
  // this group and the embedded block at the end of the record agree.
  DXF_TRY(write_attribute_value(w, multiline, value, a.multiline_text));
  DXF_TRY(w.write_double(50, a.rotation * kRadToDeg));
  DXF_TRY(w.write_double(41, a.width_factor));
  DXF_TRY(w.write_double(51, a.oblique_angle * kRadToDeg));
  DXF_TRY(w.write_string(7, a.style));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(a.generation_flags)));
  DXF_TRY(w.write_i16(72, a.horizontal_alignment));
  DXF_TRY(w.write_point3(11, a.alignment_point));
  DXF_TRY(w.write_point3(210, a.normal));
  DXF_TRY(w.write_string(100, marker));
  // This 280 comes directly after the marker, and write_attribute_flag_groups writes a second one
  // for the lock position. AC1024 and later get both, AC1021 gets only the lock position, and
  // older releases get neither, so position is what tells the two apart.
  if (s.at_least(DxfVersion::AC1024)) DXF_TRY(w.write_byte(280, 0));
  return {};
}

// 70 flags, 73 field length, 74 vertical alignment and, from AC1021 on, the lock-position flag.
WriteResult write_attribute_flag_groups(DxfSectionWriter& s, const entities::AttributeText& a) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i16(70, a.flags.bits()));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(a.field_length)));
  DXF_TRY(w.write_i16(74, a.vertical_alignment));
  if (s.at_least(DxfVersion::AC1021)) DXF_TRY(w.write_byte(280, a.lock_position));
  return {};
}

// First ends the attribute's own groups with 71, 72 and 11, then opens the embedded object with
// group 101. After that marker 71, 72 and 11 appear again with MTEXT meanings (attachment, drawing
// direction, text direction), so nothing may be moved across it.
WriteResult write_embedded_source(DxfTextWriter& w, std::int16_t flag_value, const Vector3& alignment_point,
                                  const entities::MText& m) {
  DXF_TRY(w.write_i16(71, flag_value));
  DXF_TRY(w.write_i16(72, 0));
  DXF_TRY(w.write_point3(11, alignment_point));
  DXF_TRY(w.write_string(101, "Embedded Object"));
  DXF_TRY(w.write_point3(10, m.insertion_point));
  DXF_TRY(w.write_double(40, m.height));
  DXF_TRY(w.write_double(41, m.rectangle_width));
  // An unset rectangle height is written as 0 here, whereas write_mtext leaves its 46 group out.
  DXF_TRY(w.write_double(46, m.rectangle_height.value_or(0.0)));
  DXF_TRY(w.write_i16(71, m.attachment_point));
  DXF_TRY(w.write_i16(72, m.drawing_direction));
  DXF_TRY(write_mtext_text(w, m.value));
  DXF_TRY(w.write_string(7, m.style));
  DXF_TRY(write_extrusion(w, m.normal));
  const double r = m.rotation;
  if (r != 0.0) {
    // The stored direction is used only if its angle equals the rotation exactly; otherwise a
    // vector is made from the rotation, so that groups 11 and 50 describe the same angle. A
    // direction of (0, 2, 0) with a rotation of atan2(2, 0) goes out unchanged, length included.
    // If the rotation is then set to 0.5, about (0.878, 0.479, 0) is written instead. Because
    // atan2 stays between minus pi and pi, a rotation beyond that range also takes the computed
    // vector.
    const bool stored = m.direction && std::atan2(m.direction->y, m.direction->x) == r;
    DXF_TRY(w.write_point3(11, stored ? *m.direction : direction_of(r)));
  }
  if (m.horizontal_width > 0.0) DXF_TRY(w.write_double(42, m.horizontal_width));
  if (m.vertical_height > 0.0) DXF_TRY(w.write_double(43, m.vertical_height));
  if (r != 0.0) DXF_TRY(w.write_double(50, r * kRadToDeg));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(m.line_spacing_style)));
  return w.write_double(44, m.line_spacing_factor);
}

}  // namespace

// Turns "a\r\nb\nc" into "a\Pb\Pc". A CR LF pair keeps its length, while a lone CR or LF grows by
// one byte; the 8 spare bytes in the reservation absorb a few of those before the string has to
// grow.
std::string with_paragraph_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a pair, which would otherwise give a second paragraph break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.append("\\P");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Converts line breaks first and splits afterwards, so the 250-byte limit applies to the text with
// its "\P" codes in place. A text of 600 bytes without multi-byte characters becomes two 3 groups
// of 250 bytes and a 1 group of 100.
WriteResult write_mtext_text(DxfTextWriter& w, std::string_view text) {
  // Declared outside the condition because the view is pointed at it and is read until the end of
  // the function.
  std::string converted;
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    converted = with_paragraph_breaks(text);
    text = converted;
  }
  // A tab goes out as "^I", as the CAD program writes it; a raw tab on the line is not a
  // character of MTEXT code and trips readers' layout of tab stops. The paragraph breaks are
  // already "\P", so the caret form changes nothing else but a caret's space.
  const bool caret = text.find('\t') != std::string_view::npos;
  // The caret form is chosen once from the whole text, so a piece without a tab is encoded in the
  // same way as its neighbours.
  const auto put = [&](std::int32_t code, std::string_view piece) {
    return caret ? w.write_string_caret(code, piece) : w.write_string(code, piece);
  };
  // Each pass looks at the first byte after the cut, which exists because the text is longer than
  // the limit. While that byte continues a character the cut moves back: with a three-byte
  // character at offsets 249 to 251, the piece ends after 249 bytes and the character opens the
  // next one.
  while (text.size() > kMTextPiece) {
    std::size_t n = kMTextPiece;
    while (n > 0 && is_utf8_continuation(text[n])) --n;
    // Malformed text made of continuation bytes only is cut at the full length.
    if (n == 0) n = kMTextPiece;
    DXF_TRY(put(3, text.substr(0, n)));
    text.remove_prefix(n);
  }
  // Runs for short and empty text as well, so the contents end with a 1 group in each case.
  // Exactly 250 bytes need no 3 group.
  return put(1, text);
}

// Unlike write_mtext_text this never splits the text. A multi-line attribute without a stored
// MText falls back to the plain value, and the converted copy is made only if the text holds a CR
// or LF.
WriteResult write_attribute_value(DxfTextWriter& w, bool multiline, std::string_view value,
                                  const std::optional<entities::MText>& embedded) {
  const std::string_view text = multiline && embedded ? std::string_view(embedded->value) : value;
  if (text.find_first_of("\r\n") == std::string_view::npos) return w.write_string(1, text);
  return w.write_string(1, with_paragraph_breaks(text));
}

// Both paths end in write_embedded_source, so a stored and a made-up MText get the same group
// order. The temporary one receives only placement, style and value; its other fields, such as
// attachment point and line spacing, go out with the defaults of the MText type.
WriteResult write_embedded_mtext(DxfTextWriter& w, std::int16_t flag_value, const Vector3& alignment_point,
                                 const std::optional<entities::MText>& embedded, std::string_view value,
                                 const Vector3& insertion_point, double rotation, double height,
                                 const Vector3& normal, std::string_view style) {
  if (embedded) return write_embedded_source(w, flag_value, alignment_point, *embedded);
  entities::MText m;
  m.insertion_point = insertion_point;
  m.height = height;
  m.rotation = rotation;
  m.normal = normal;
  m.style = std::string(style);
  m.value = std::string(value);
  return write_embedded_source(w, flag_value, alignment_point, m);
}

// Rotation, width factor, oblique angle and generation flags are left out at their neutral values
// (0, or 1 for the width factor), while height, style and both alignments are written whatever
// their value.
WriteResult write_text(DxfSectionWriter& s, const entities::Text& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "TEXT"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbText"));
  DXF_TRY(write_thickness(w, e.thickness));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  DXF_TRY(w.write_double(40, e.height));
  DXF_TRY(w.write_string(1, e.value));
  if (e.rotation != 0.0) DXF_TRY(w.write_double(50, e.rotation * kRadToDeg));
  if (e.width_factor != 1.0) DXF_TRY(w.write_double(41, e.width_factor));
  if (e.oblique_angle != 0.0) DXF_TRY(w.write_double(51, e.oblique_angle * kRadToDeg));
  DXF_TRY(w.write_string(7, e.style));
  if (e.generation_flags != 0) DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.generation_flags)));
  DXF_TRY(w.write_i16(72, e.horizontal_alignment));
  if (e.alignment_point) DXF_TRY(w.write_point3(11, *e.alignment_point));
  DXF_TRY(write_extrusion(w, e.normal));
  // The marker is repeated on purpose: the vertical alignment belongs to the second AcDbText part
  // and has to follow it.
  DXF_TRY(w.write_string(100, "AcDbText"));
  return w.write_i16(73, e.vertical_alignment);
}

// Common groups come first, then background and columns. Column data has two possible places:
// before the extrusion up to the releases ahead of AC1032, and in a closing embedded block from
// AC1032 on.
WriteResult write_mtext(DxfSectionWriter& s, const entities::MText& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "MTEXT"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbMText"));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  DXF_TRY(w.write_double(40, e.height));
  DXF_TRY(w.write_double(41, e.rectangle_width));
  DXF_TRY(w.write_i16(71, e.attachment_point));
  DXF_TRY(w.write_i16(72, e.drawing_direction));
  DXF_TRY(write_mtext_text(w, e.value));
  DXF_TRY(w.write_string(7, e.style));
  // A stored direction takes precedence over the rotation here, and no separate angle group is
  // written.
  DXF_TRY(w.write_point3(11, e.direction ? *e.direction : direction_of(e.rotation)));
  if (e.horizontal_width > 0.0) DXF_TRY(w.write_double(42, e.horizontal_width));
  if (e.vertical_height > 0.0) DXF_TRY(w.write_double(43, e.vertical_height));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(e.line_spacing_style)));
  DXF_TRY(w.write_double(44, e.line_spacing_factor));
  if (e.rectangle_height) DXF_TRY(w.write_double(46, *e.rectangle_height));

  // Flags of 0 drop the whole background, so a stored scale, colour or transparency is then not
  // written.
  if (e.background_fill_flags != 0) {
    DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(e.background_fill_flags)));
    DXF_TRY(w.write_double(45, e.background_scale));
    DXF_TRY(write_background_color(w, e.background_color));
    if (e.background_transparency != 0) {
      DXF_TRY(w.write_i32(441, static_cast<std::int32_t>(e.background_transparency)));
    }
  }

  const auto type = static_cast<std::int16_t>(e.column_type);
  const std::int16_t count = mtext_column_count(e);
  const bool embedded_columns = s.at_least(DxfVersion::AC1032);
  // A column type of 0 means that neither this branch nor the embedded one writes anything.
  if (type != 0 && !embedded_columns) {
    DXF_TRY(w.write_i16(75, type));
    DXF_TRY(w.write_i16(76, count));
    DXF_TRY(w.write_i16(78, e.column_flow_reversed));
    DXF_TRY(w.write_i16(79, e.column_auto_height));
    DXF_TRY(w.write_double(48, e.column_width));
    DXF_TRY(w.write_double(49, e.column_gutter));
    if (writes_column_heights(e) && count > 0) DXF_TRY(write_column_heights(w, 50, e, count));
  }
  DXF_TRY(write_extrusion(w, e.normal));

  // This block has to stay last, because the codes after the 101 marker take new meanings. Groups
  // 10 and 11 trade places compared with the main record: 10 now holds the direction and 11 the
  // insertion point. Groups 71 and 72 hold column type and count instead of attachment and drawing
  // direction.
  if (type != 0 && embedded_columns) {
    DXF_TRY(w.write_string(101, "Embedded Object"));
    DXF_TRY(w.write_i16(70, e.attachment_point));
    DXF_TRY(w.write_point3(10, direction_of(e.rotation)));
    DXF_TRY(w.write_point3(11, e.insertion_point));
    DXF_TRY(w.write_double(40, e.rectangle_width));
    DXF_TRY(w.write_double(41, e.rectangle_height.value_or(0.0)));
    DXF_TRY(w.write_double(42, e.horizontal_width));
    DXF_TRY(w.write_double(43, e.vertical_height));
    DXF_TRY(w.write_i16(71, type));
    DXF_TRY(w.write_i16(72, count));
    DXF_TRY(w.write_double(44, e.column_width));
    DXF_TRY(w.write_double(45, e.column_gutter));
    DXF_TRY(w.write_i16(73, e.column_auto_height));
    DXF_TRY(w.write_i16(74, e.column_flow_reversed));
    if (writes_column_heights(e)) DXF_TRY(write_column_heights(w, 46, e, count));
  }
  return {};
}

// Prompt and tag go between the shared text groups and the shared flag groups. No extended data is
// written here, in contrast to write_attrib.
WriteResult write_attdef(DxfSectionWriter& s, const entities::AttributeDefinition& e, Handle owner) {
  DxfTextWriter& w = s.w;
  const bool multiline = writes_multiline(s, e);
  DXF_TRY(w.write_string(0, "ATTDEF"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(write_attribute_text_groups(s, e, multiline, e.default_value, "AcDbAttributeDefinition"));
  DXF_TRY(w.write_string(3, e.prompt));
  DXF_TRY(w.write_string(2, e.tag));
  DXF_TRY(write_attribute_flag_groups(s, e));
  if (multiline) {
    DXF_TRY(write_embedded_mtext(w, 4, e.alignment_point, e.multiline_text, e.default_value, e.insertion_point,
                                 e.rotation, e.height, e.normal, e.style));
  }
  return {};
}

WriteResult write_attrib(DxfSectionWriter& s, const entities::AttributeEntity& e, Handle owner) {
  DxfTextWriter& w = s.w;
  const bool multiline = writes_multiline(s, e);
  DXF_TRY(w.write_string(0, "ATTRIB"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(write_attribute_text_groups(s, e, multiline, e.value, "AcDbAttribute"));
  DXF_TRY(w.write_string(2, e.tag));
  DXF_TRY(write_attribute_flag_groups(s, e));
  // The embedded block comes after the flag groups and before the extended data, which closes the
  // record.
  if (multiline) {
    DXF_TRY(write_embedded_mtext(w, 2, e.alignment_point, e.multiline_text, e.value, e.insertion_point,
                                 e.rotation, e.height, e.normal, e.style));
  }
  return write_xdata(w, e.common.xdata().records);
}

}  // namespace drevanto::io::dxf::writer
