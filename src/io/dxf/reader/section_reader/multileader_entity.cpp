// MULTILEADER (also MLEADER) records: the entity's own style and override groups, its block
// attributes and arrowhead overrides, and the CONTEXT_DATA{ block read by the context reader.
// Codes 92, 160 and 310 are the entity graphics under "AcDbEntity" and fields elsewhere.
#include <string_view>

#include "entities/multileader.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"
#include "io/dxf/reader/section_reader/mleader_context_reader.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using entities::MultiLeader;

// The rule maps the number read to one the field accepts; a pair without a 16-bit reading leaves
// the field unchanged.
void mlent_short(const DxfCodePair& p, std::int16_t& out, std::int16_t (*rule)(std::int32_t)) {
  if (const auto v = p.as_int16()) out = rule(*v);
}

// 290..295 are boolean pairs; any other parse leaves the flag.
void mlent_flag(const DxfCodePair& p, bool& out) {
  if (p.is_bool()) out = p.boolean;
}

void mlent_color(const DxfCodePair& p, Color& out) {
  if (const auto c = mleader_color_of_pair(p)) out = *c;
}

// The rule for fields stored unchanged. mlent_short passes it a value that already fitted 16 bits,
// so the cast loses nothing.
std::int16_t mlent_as_is(std::int32_t v) { return static_cast<std::int16_t>(v); }

// The block attribute being gathered: opened by 330, closed by 302 or the next 330.
struct MlentAttributes {
  std::vector<entities::BlockAttribute>& out;
  // While this holds a value, codes 44, 177 and 302 belong to the attribute; without one, 44 goes
  // to the entity and the other two are declined.
  std::optional<entities::BlockAttribute> pending;

  void flush() {
    if (pending) out.push_back(std::move(*pending));
    pending.reset();
  }
};

}  // namespace

// Walks the entity's pairs through one callback, which answers Yes for a pair it used and No for
// one it leaves to read_own_pairs. The last subclass marker and the pending attribute decide the
// codes with more than one meaning. Scale and the last attribute are completed after the walk.
EntityReadResult read_multileader_entity(SectionReader& sr, const EntityReadInput&) {
  MultiLeader e;
  std::string marker;
  MlentAttributes attributes{e.block_attributes, std::nullopt};
  PointAccumulator block_scale;
  auto ok = read_own_pairs(sr, e.common, [&](DxfCodePair& p) -> Result<PairTaken> {
    // Taken from the marker before this pair, so a 100 pair affects the pairs after it.
    const bool entity_part = marker == "AcDbEntity";
    switch (p.code) {
      case 100:
        marker = std::string(trim_unicode(p.value));
        return PairTaken::No;  // the graphics reading follows the marker too
      case 160:
      case 310: return PairTaken::No;
      case 92:
        // Under the entity marker, 92 is not a colour and must stay with the graphics reading.
        if (entity_part) return PairTaken::No;
        mlent_color(p, e.text_color);
        return PairTaken::Yes;
      case 300:
        if (p.value.size() < 12 || !std::string_view(p.value).starts_with("CONTEXT_DATA")) return PairTaken::No;
        // The whole block is consumed in this call. Its inner codes, such as 40, 90 or 340,
        // overlap with the entity's own and would overwrite entity fields if they came back to
        // this switch.
        if (auto r = read_mleader_context(sr, e.context); !r) return Unexpected(r.error());
        return PairTaken::Yes;
      case 10:
      case 20:
      case 30: block_scale.take(p); return PairTaken::Yes;
      case 41: take_real(p, e.dogleg_length); return PairTaken::Yes;
      case 42: take_real(p, e.arrowhead_size); return PairTaken::Yes;
      case 43: take_real(p, e.block_rotation); return PairTaken::Yes;
      case 45: take_real(p, e.scale_factor); return PairTaken::Yes;
      case 44:
        // The pairs 330=2F, 177=0, 44=2.5, 302=X give one attribute with width 2.5. A 44 after
        // that 302 sets unattached_width, because the attribute is closed.
        take_real(p, attributes.pending ? attributes.pending->width : e.unattached_width);
        return PairTaken::Yes;
      case 90:
        if (const auto v = p.as_int32()) e.property_override_flags = *v;
        return PairTaken::Yes;
      case 91: mlent_color(p, e.line_color); return PairTaken::Yes;
      case 93: mlent_color(p, e.block_color); return PairTaken::Yes;
      // A 94 opens an override with no handle yet, and the next 345 fills it in.
      case 94:
        // Index 0 is the style's own arrowhead.
        if (const auto v = p.as_int32()) e.arrowhead_overrides.push_back({std::nullopt, *v, *v == 0});
        return PairTaken::Yes;
      case 345:
        // The handle goes to the latest override. With no 94 before it, or with handle 0, the pair
        // is consumed without effect.
        if (const auto h = common_handle_text(p.value); h && *h != 0 && !e.arrowhead_overrides.empty())
          e.arrowhead_overrides.back().arrowhead_handle = *h;
        return PairTaken::Yes;
      case 95: mlent_short(p, e.text_right_attachment, entities::normalize_mleader_text_attachment); return PairTaken::Yes;
      case 173: mlent_short(p, e.text_left_attachment, entities::normalize_mleader_text_attachment); return PairTaken::Yes;
      case 272: mlent_short(p, e.text_bottom_attachment, entities::normalize_mleader_text_attachment); return PairTaken::Yes;
      case 273: mlent_short(p, e.text_top_attachment, entities::normalize_mleader_text_attachment); return PairTaken::Yes;
      case 170: mlent_short(p, e.line_type, entities::normalize_mleader_zero_or_two_else_one); return PairTaken::Yes;
      case 171: take_line_weight(p, e.line_weight); return PairTaken::Yes;
      case 172: mlent_short(p, e.content_type, entities::normalize_mleader_content_type); return PairTaken::Yes;
      case 174: mlent_short(p, e.text_angle_type, entities::normalize_mleader_zero_or_two_else_one); return PairTaken::Yes;
      case 175: mlent_short(p, e.text_alignment, entities::normalize_mleader_text_alignment); return PairTaken::Yes;
      case 176: mlent_short(p, e.block_connection, entities::normalize_mleader_one_else_zero); return PairTaken::Yes;
      case 177:
        // Outside an attribute the pair is declined, not silently dropped.
        if (!attributes.pending) return PairTaken::No;
        mlent_short(p, attributes.pending->index, mlent_as_is);
        return PairTaken::Yes;
      case 178: mlent_short(p, e.text_align_in_ipe, mlent_as_is); return PairTaken::Yes;
      case 179: mlent_short(p, e.text_attachment_point, entities::normalize_mleader_text_attachment_point); return PairTaken::Yes;
      case 270: mlent_short(p, e.version, mlent_as_is); return PairTaken::Yes;
      case 271: mlent_short(p, e.text_attachment_direction, entities::normalize_mleader_one_else_zero); return PairTaken::Yes;
      case 290: mlent_flag(p, e.enable_landing); return PairTaken::Yes;
      case 291: mlent_flag(p, e.enable_dogleg); return PairTaken::Yes;
      case 292: mlent_flag(p, e.enable_frame_text); return PairTaken::Yes;
      case 293: mlent_flag(p, e.enable_annotation_scale); return PairTaken::Yes;
      case 294: mlent_flag(p, e.text_direction_negative); return PairTaken::Yes;
      case 295: mlent_flag(p, e.extend_leader_to_text); return PairTaken::Yes;
      case 302:
        if (!attributes.pending) return PairTaken::No;
        attributes.pending->text = std::move(p.value);
        // The text ends the attribute, so this must come after the assignment above.
        attributes.flush();
        return PairTaken::Yes;
      case 330: {
        // Under other markers a 330 is no attribute reference and is left to the common reading.
        if (marker != "AcDbMLeader") return PairTaken::No;
        // An attribute that got no 302 is still kept when the next one starts.
        attributes.flush();
        entities::BlockAttribute a;
        // A zero or unreadable handle leaves the definition unset, but the attribute is opened all
        // the same, so the 177, 44 and 302 behind it still have a place to go.
        if (const auto h = common_handle_text(p.value); h && *h != 0) a.attribute_definition = *h;
        attributes.pending = std::move(a);
        return PairTaken::Yes;
      }
      case 340:
      case 341:
      case 343:
      case 344: {
        // Indexed by the code minus 340. Entry 2 would be 342, which has its own case below, so
        // the null pointer is not dereferenced. A handle of 0 is stored through these slots, while
        // 342 ignores it.
        std::optional<Handle>* const slots[] = {&e.style_handle, &e.line_type_handle, nullptr, &e.text_style_handle,
                                                &e.block_content_handle};
        if (const auto h = common_handle_text(p.value)) *slots[p.code - 340] = *h;
        return PairTaken::Yes;
      }
      case 342:
        if (const auto h = common_handle_text(p.value); h && *h != 0) e.arrowhead_handle = *h;
        return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // Applied after the walk, so the three coordinates may arrive in any order.
  block_scale.apply_to(e.block_scale);
  // Stores an attribute left open at the end of the record. It writes into the entity's vector and
  // so has to run before the entity is moved into its box.
  attributes.flush();
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
