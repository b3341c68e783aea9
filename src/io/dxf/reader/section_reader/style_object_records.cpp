/*
 * Builds multiline and multileader styles from the pairs of one record and adapts these and two
 * further record readers to the signature for object readers. Each pair is first offered to the
 * object frame, and only those it does not take reach the switch over the style's own codes.
 * Unknown codes are ignored and most unreadable values leave the field at its default, while an
 * error from the frame or the pair loop ends the reading. Multiline styles depend on pair order,
 * since an element's colour and line type follow its offset; multileader choices are settled once
 * all pairs are in.
 */
#include "io/dxf/reader/section_reader/style_object_records.hpp"

#include <array>
#include <limits>
#include <string_view>
#include <utility>

#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "io/dxf/reader/section_reader/mleader_context_reader.hpp"
#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "objects/styles.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// The untrimmed text as hexadecimal (optional "+"); none for anything else.
std::optional<Handle> style_raw_hex(std::string_view text) { return parse_hex_u64(text); }

// Text that does not parse leaves the handle unchanged, so the style's default survives a bad
// pair.
void style_take_handle(const DxfCodePair& p, Handle& out) {
  if (const auto h = style_raw_hex(p.value)) out = *h;
}

// The writer's raw colour words, or a colour number in the low 16 bits.
void style_take_raw_color(const DxfCodePair& p, Color& out) {
  if (const auto c = raw_color_of_pair(p)) out = *c;
}

// Only a pair already typed as a boolean counts; a number under the same code does not change the
// flag.
void style_take_flag(const DxfCodePair& p, bool& out) {
  if (p.is_bool()) out = p.boolean;
}

void style_take_i16(const DxfCodePair& p, std::int16_t& out) {
  if (const auto v = p.as_int16()) out = *v;
}

}  // namespace

Result<objects::ObjectBox> read_mline_style_record(SectionReader& sr) {
  objects::MLineStyle s;
  ObjectFrameReader frame(ObjectFrameReader::HandleText::Exact);
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // The frame must see the pair before the switch does, because the cases move the text out of
    // p.value and would leave nothing usable behind.
    auto framed = frame.take(sr, p, s);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 2: s.name = std::move(p.value); break;
      case 3: s.description = std::move(p.value); break;
      case 51: take_angle(p, s.start_angle); break;
      case 52: take_angle(p, s.end_angle); break;
      case 49:
        // An offset opens a new element, and later 62 and 6 pairs apply to it. If the offset is no
        // real, no element is added and those pairs go to the element before it.
        if (p.is_real()) {
          objects::MLineStyleElement e;
          e.offset = p.real;
          s.elements.push_back(std::move(e));
        }
        break;
      case 62:
        // The same code has two targets, chosen by position. With 62 = 5, 49 = 0.5, 62 = 1 the
        // fill colour gets index 5 and the first element gets index 1.
        if (const auto v = p.as_int16()) (s.elements.empty() ? s.fill_color : s.elements.back().color) = Color::from_index(*v);
        break;
      case 6:
        // A line type before the first offset has no element to go to and is dropped; the test
        // also keeps back() from being called on an empty list.
        if (!s.elements.empty()) s.elements.back().line_type = std::move(p.value);
        break;
      case 70:
        // The writer packs the eight switches here; unpacking keeps them through a round trip.
        if (const auto v = p.as_int16()) {
          // The value is made unsigned so that the masks work on plain bits. For example 273 is
          // 256 + 16 + 1 and turns on the fill, the square start cap and the square end cap, while
          // the other five switches become false.
          const auto f = static_cast<std::uint16_t>(*v);
          s.fill_on = (f & 1) != 0;
          s.show_miters = (f & 2) != 0;
          s.start_square_cap = (f & 16) != 0;
          s.start_inner_arcs = (f & 32) != 0;
          s.start_round_cap = (f & 64) != 0;
          s.end_square_cap = (f & 256) != 0;
          s.end_inner_arcs = (f & 512) != 0;
          s.end_round_cap = (f & 1024) != 0;
        }
        break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return objects::ObjectBox(std::move(s));
}

Result<objects::ObjectBox> read_mleader_style_record(SectionReader& sr) {
  objects::MLeaderStyle s;
  ObjectFrameReader frame(ObjectFrameReader::HandleText::Exact);
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, s);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 3: s.description = std::move(p.value); break;
      case 300: s.default_text = std::move(p.value); break;
      case 304: s.group_304_text = std::move(p.value); break;
      case 340: style_take_handle(p, s.leader_line_type_handle); break;
      case 341: style_take_handle(p, s.arrowhead_handle); break;
      case 342: style_take_handle(p, s.text_style_handle); break;
      case 343: style_take_handle(p, s.block_handle); break;
      case 42: take_real(p, s.landing_gap); break;
      case 43: take_real(p, s.dogleg_length); break;
      case 44: take_real(p, s.arrowhead_size); break;
      case 45: take_real(p, s.text_height); break;
      case 142: take_real(p, s.overall_scale); break;
      case 91: style_take_raw_color(p, s.leader_line_color); break;
      case 93: style_take_raw_color(p, s.text_color); break;
      case 92:
        // The weight is a signed 16-bit number in the low half of the value. Masking as unsigned
        // and narrowing again keeps the sign: -1 becomes 0xFFFF and then -1 again, and 25 stays
        // 25.
        if (const auto v = p.as_int32())
          s.leader_line_weight = LineWeight::from_dxf_value(static_cast<std::int16_t>(static_cast<std::uint32_t>(*v) & 0xFFFF));
        break;
      // The coded choices are settled after the record, by the rule the DWG reader uses too.
      case 170: style_take_i16(p, s.content_type); break;
      case 173: style_take_i16(p, s.leader_line_type); break;
      case 174: style_take_i16(p, s.text_left_attachment); break;
      case 175: style_take_i16(p, s.text_angle_type); break;
      case 176: style_take_i16(p, s.text_alignment); break;
      case 178: style_take_i16(p, s.text_right_attachment); break;
      case 290: style_take_flag(p, s.landing_enabled); break;
      case 291: style_take_flag(p, s.dogleg_enabled); break;
      case 292: style_take_flag(p, s.text_frame); break;
      case 296: style_take_flag(p, s.annotative); break;
      case 171: style_take_i16(p, s.draw_mleader_order); break;
      case 172: style_take_i16(p, s.draw_leader_order); break;
      case 177: style_take_i16(p, s.block_connection_type); break;
      case 90:
        if (const auto v = p.as_int32()) s.max_leader_points = *v;
        break;
      case 40: take_real(p, s.first_segment_angle); break;
      case 41: take_real(p, s.second_segment_angle); break;
      case 46: take_real(p, s.align_space); break;
      // The three scale axes come under separate codes, 47, 49 and 140, so an axis that is missing
      // keeps its default on its own.
      case 47: take_real(p, s.block_scale.x); break;
      case 49: take_real(p, s.block_scale.y); break;
      case 140: take_real(p, s.block_scale.z); break;
      case 141: take_real(p, s.block_rotation); break;
      case 143: take_real(p, s.break_gap); break;
      case 94: style_take_raw_color(p, s.block_color); break;
      case 293: style_take_flag(p, s.block_scale_enabled); break;
      case 294: style_take_flag(p, s.block_rotation_enabled); break;
      case 295: style_take_flag(p, s.property_overridden); break;
      case 297: style_take_flag(p, s.always_align_text_left); break;
      case 298: style_take_flag(p, s.text_extended); break;
      case 179: style_take_i16(p, s.style_version); break;
      case 271: style_take_i16(p, s.text_attachment_direction); break;
      case 272: style_take_i16(p, s.text_bottom_attachment); break;
      case 273: style_take_i16(p, s.text_top_attachment); break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  // Has to wait for the last pair, since pairs may come in any order and a later one could
  // overwrite a settled value, and it must precede the move into the box.
  s.settle_choices();
  return objects::ObjectBox(std::move(s));
}

// This adapter and the three after it ignore the read input and pass on the record reader's
// result, errors included.
ObjectReadResult read_mline_style_object(SectionReader& sr, const ObjectReadInput&) { return read_mline_style_record(sr); }
ObjectReadResult read_mleader_style_object(SectionReader& sr, const ObjectReadInput&) {
  return read_mleader_style_record(sr);
}
ObjectReadResult read_visual_style_object(SectionReader& sr, const ObjectReadInput&) {
  return read_visual_style_record(sr);
}
ObjectReadResult read_material_object(SectionReader& sr, const ObjectReadInput&) { return read_material_record(sr); }

}  // namespace drevanto::io::dxf::reader
