/*
 * Takes the group codes that entities have in common, one pair per call, into an EntityCommon. The
 * result is true once the pair is consumed, false for a code not handled here, and an error only
 * when a nested 102 group or the extended data fails to read. A handle that does not parse still
 * counts as consumed and leaves its field as it was. Codes 102 and 1001 read on in the stream
 * beyond the pair given.
 */
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

// Blank text or a lone sign gives no handle, so the caller keeps what it had. One leading plus is
// dropped: "+1F" gives 31.
std::optional<Handle> common_handle_text(std::string_view value) {
  std::string_view t = trim_unicode(value);
  if (t.empty() || t == "+" || t == "-") return std::nullopt;
  if (t.front() == '+') t.remove_prefix(1);
  return parse_hex_u64(t);
}

namespace {

// The range admits both the signed and the unsigned spelling of a 32-bit value; the mask then
// drops the top byte, so -1 becomes 0xFFFFFF.
void take_true_color(const DxfCodePair& p, Color& out) {
  if (!p.is_integer() || p.integer < INT32_MIN || p.integer > static_cast<std::int64_t>(UINT32_MAX)) return;
  out = Color::from_true_color_value(static_cast<std::uint32_t>(p.integer) & 0xFFFFFFu);
}

// The top byte picks the kind and, for 2 and 3, the low byte is inverted: 33554559 is 0x0200007F,
// which gives 255 - 127 = 128.
void take_transparency(const DxfCodePair& p, Transparency& out) {
  const auto v = p.as_int32();
  if (!v || !(p.is_integer() || p.is_bool())) return;
  const auto raw = static_cast<std::uint32_t>(*v);
  const std::uint32_t top = raw >> 24;
  if (top == 2 || top == 3)
    out = Transparency::value(static_cast<std::uint8_t>(255 - (raw & 0xFF)));
  else if (top == 1)
    out = Transparency::by_block(1);
  else
    out = Transparency::by_layer(static_cast<std::uint8_t>(top));
}

}  // namespace

Result<bool> read_common_entity_pair(SectionReader& sr, DxfCodePair& p, entities::EntityCommon& c) {
  switch (p.code) {
    case 5:
      if (const auto h = common_handle_text(p.value)) c.handle = *h;
      return true;
    case 6: c.linetype = sr.shared_name(p.value); return true;
    case 8: c.layer = sr.shared_name(p.value); return true;
    case 48: take_real(p, c.linetype_scale); return true;
    case 60:
      if (const auto v = p.as_int16()) c.invisible = *v != 0;
      return true;
    case 62: take_color_index(p, c.color); return true;
    case 67:
      if (const auto v = p.as_int16(); v && *v == 1) c.apply_paper_space_group(1);
      return true;
    case 102: {
      const std::string_view t = trim_unicode(p.value);
      if (t == "{ACAD_REACTORS") {
        auto r = sr.read_reactors_group();
        if (!r) return Unexpected(r.error());
        c.set_reactors(std::move(*r));
      } else if (t == "{ACAD_XDICTIONARY") {
        auto r = sr.read_xdictionary_group();
        if (!r) return Unexpected(r.error());
        c.set_xdictionary_handle(*r);
      } else if (!t.empty() && t.front() == '{') {
        // The group is skipped whole, otherwise a 330 inside it would be taken for the entity's
        // owner.
        if (auto r = sr.skip_brace_group(); !r) return Unexpected(r.error());
      }
      return true;
    }
    case 330:
      if (const auto h = common_handle_text(p.value)) c.owner = *h;
      return true;
    case 347:
      if (const auto h = common_handle_text(p.value); h && *h != 0) {
        c.material_flags = 3;
        c.style_refs_mut().material_handle = *h;
      }
      return true;
    case 348:
      if (const auto h = common_handle_text(p.value)) (void)c.push_visual_style_handle(*h);
      return true;
    case 380:
      // The range is checked before narrowing, since 256 would otherwise wrap to 0.
      if (const auto v = p.as_int16(); v && *v >= 0 && *v <= 3) c.plot_style_flags = static_cast<std::uint8_t>(*v);
      return true;
    case 390:
      // A file that names the style without its type means a named one.
      if (const auto h = common_handle_text(p.value); h && *h != 0) {
        c.style_refs_mut().plot_style_handle = *h;
        // A type already read from a 380 stays; only the zero state is filled in.
        if (c.plot_style_flags == 0) c.plot_style_flags = 3;
      }
      return true;
    case 370: take_line_weight(p, c.line_weight); return true;
    case 420: take_true_color(p, c.color); return true;
    case 430: c.color_name_mut() = std::move(p.value); return true;
    case 440: take_transparency(p, c.transparency); return true;
    case 1001: {
      // The pair goes back because read_xdata reads from the stream; p is moved from and must not
      // be used afterwards.
      sr.stream.push_back(std::move(p));
      auto x = sr.read_xdata();
      if (!x) return Unexpected(x.error());
      c.extended_data_mut() = std::move(x->data);
      // The pair that ended the extended data is returned to the stream for the next read.
      if (x->ending) sr.stream.push_back(std::move(*x->ending));
      return true;
    }
    default: return false;
  }
}

}  // namespace drevanto::io::dxf::reader
