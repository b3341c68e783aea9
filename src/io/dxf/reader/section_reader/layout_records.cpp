// Page setups (PLOTSETTINGS) and layout tabs (LAYOUT, a plot-settings part and a layout part).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using objects::PlotSettingsData;

// The real field of a plot-settings group, or null.
double* plot_real_slot(PlotSettingsData& p, std::int32_t code) {
  // The slot functions hold the code-to-field mapping once, for pairs read directly and for those
  // replayed from text, so both routes fill the same fields. The pointer leads into p and lasts
  // only as long as p does.
  switch (code) {
    case 40: return &p.margin_left;
    case 41: return &p.margin_bottom;
    case 42: return &p.margin_right;
    case 43: return &p.margin_top;
    case 44: return &p.paper_width;
    case 45: return &p.paper_height;
    case 46: return &p.plot_origin.x;
    case 47: return &p.plot_origin.y;
    case 48: return &p.window_lower_left.x;
    case 49: return &p.window_lower_left.y;
    case 140: return &p.window_upper_right.x;
    case 141: return &p.window_upper_right.y;
    case 142: return &p.scale_numerator;
    case 143: return &p.scale_denominator;
    case 147: return &p.scale_factor;
    case 148: return &p.paper_image_origin.x;
    case 149: return &p.paper_image_origin.y;
    default: return nullptr;
  }
}

std::string* plot_text_slot(PlotSettingsData& p, std::int32_t code) {
  switch (code) {
    case 1: return &p.page_setup_name;
    case 2: return &p.printer_config_name;
    case 4: return &p.paper_size_name;
    case 6: return &p.plot_view_name;
    case 7: return &p.current_style_sheet;
    default: return nullptr;
  }
}

// Codes 70 and 333 are in none of the three slot functions, because their values need converting
// first; the two callers handle them separately.
std::int16_t* plot_short_slot(PlotSettingsData& p, std::int32_t code) {
  switch (code) {
    case 72: return &p.paper_units;
    case 73: return &p.rotation;
    case 74: return &p.plot_type;
    case 75: return &p.standard_scale_type;
    case 76: return &p.shade_plot_mode;
    case 77: return &p.shade_plot_resolution_level;
    case 78: return &p.shade_plot_custom_dpi;
    default: return nullptr;
  }
}

// The flags word keeps its low sixteen bits: the fourteen flags and the two raw bits.
std::int16_t plot_flags_word(std::int64_t v) {
  // Going through unsigned keeps the bit pattern: 65535 is stored as -1 and 32768 as -32768.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

// A page setup's small enumerations: values outside their range become the kind's default.
std::int16_t plot_enum_value(std::int32_t code, std::int16_t raw) {
  // As unsigned, a negative value becomes a large one and fails the upper bounds below, so -1
  // (65535) gets the default without a test of its own.
  const auto v = static_cast<std::uint16_t>(raw);
  switch (code) {
    case 72: return v == 1 || v == 2 ? static_cast<std::int16_t>(v) : 0;
    case 73: return v <= 3 ? static_cast<std::int16_t>(v) : 0;
    case 74: return v <= 5 ? static_cast<std::int16_t>(v) : 4;
    // Two separate ranges are valid: 0 and 16 to 31 stay, while 5 or 32 becomes 1.
    case 75: return v == 0 || (v >= 16 && v <= 31) ? static_cast<std::int16_t>(v) : 1;
    case 76: return v <= 3 ? static_cast<std::int16_t>(v) : 0;
    case 77: return v <= 5 ? static_cast<std::int16_t>(v) : 2;
    default: return raw;
  }
}

// A pair holding a real or text gives nothing, and the callers then leave the field as it was.
std::optional<std::int16_t> plot_pair_int16(const DxfCodePair& p) {
  if (!(p.is_integer() || p.is_bool())) return std::nullopt;
  return p.as_int16();
}

// A plain hexadecimal handle text, untrimmed.
std::optional<Handle> plot_handle(std::string_view text) { return parse_hex_u64(text); }

// One pair of the parsed plot-settings groups; true when it was one of them.
bool take_plot_settings_pair(PlotSettingsData& p, DxfCodePair& pair, bool page_setup) {
  // The result tells whether the code belongs to the plot settings, not whether its value was
  // usable. A bad value leaves the field alone and still returns true, so the pair is not offered
  // to the frame reader.
  const std::int32_t c = pair.code;
  if (std::string* t = plot_text_slot(p, c)) {
    *t = pair.value;
    return true;
  }
  if (double* r = plot_real_slot(p, c)) {
    take_real(pair, *r);
    return true;
  }
  if (c == 70) {
    // A boolean gives 1 or 0. An integer must fit 32 bits, signed, before it is cut to its low
    // sixteen; one outside that range leaves the flags unchanged.
    if (pair.is_bool()) p.flags = pair.boolean ? 1 : 0;
    else if (pair.is_integer() && pair.integer >= INT32_MIN && pair.integer <= INT32_MAX) p.flags = plot_flags_word(pair.integer);
    return true;
  }
  if (std::int16_t* s = plot_short_slot(p, c)) {
    // For a page setup the small enumerations are brought into range: 9 under code 74 is stored as
    // 4. Code 78 is a plain number and keeps its value.
    if (const auto v = plot_pair_int16(pair)) *s = page_setup && c != 78 ? plot_enum_value(c, *v) : *v;
    return true;
  }
  if (c == 333) {
    if (const auto h = plot_handle(trim_unicode(pair.value))) p.shade_plot_handle = *h;
    return true;
  }
  return false;
}

// A gathered plot-settings pair parsed from its text.
void replay_plot_settings_pair(PlotSettingsData& p, std::int32_t c, const std::string& text) {
  // Numbers and handles are parsed from the trimmed text, while names keep the text as it stands.
  // Short values do not pass through plot_enum_value, so a layout's code 74 of 9 stays 9, where a
  // page setup would get 4.
  const std::string_view t = trim_unicode(text);
  if (std::string* s = plot_text_slot(p, c)) {
    *s = text;
  } else if (double* r = plot_real_slot(p, c)) {
    if (const auto v = parse_real(t)) *r = *v;
  } else if (c == 70) {
    if (const auto v = parse_decimal_i64(t); v && *v >= INT32_MIN && *v <= INT32_MAX) p.flags = plot_flags_word(*v);
  } else if (std::int16_t* s16 = plot_short_slot(p, c)) {
    // The range is tested before the cast, so 70000 leaves the field as it was instead of wrapping
    // to 4464.
    if (const auto v = parse_decimal_i64(t); v && *v >= INT16_MIN && *v <= INT16_MAX) *s16 = static_cast<std::int16_t>(*v);
  } else if (c == 333 && !t.empty()) {
    if (const auto h = plot_handle(t)) p.shade_plot_handle = *h;
  }
}

}  // namespace

// The plot settings get each pair first and the frame reader takes the rest, so a code known to
// both belongs to the plot settings. read_layout_object asks in the opposite order.
ObjectReadResult read_plot_settings_object(SectionReader& sr, const ObjectReadInput&) {
  objects::PlotSettings ps = objects::PlotSettings::make("");
  ObjectFrameReader frame(ObjectFrameReader::HandleText::Exact);
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    if (take_plot_settings_pair(ps.plot, p, true)) return {};
    auto framed = frame.take(sr, p, ps);
    if (!framed) return Unexpected(framed.error());
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(ps));
}

// Subclass markers divide the record, since codes such as 1, 70 and 76 mean one thing in the
// plot-settings part and another in the layout part. Plot-settings pairs are set aside as text and
// parsed once the record has ended; layout pairs are applied at once.
ObjectReadResult read_layout_object(SectionReader& sr, const ObjectReadInput&) {
  objects::Layout l = objects::Layout::make("");
  // In the Frame part, before either marker, pairs the frame reader does not claim are dropped.
  enum class Part : std::uint8_t { Frame, PlotSettings, Layout } part = Part::Frame;
  ObjectFrameReader frame(ObjectFrameReader::HandleText::Exact);
  std::vector<std::pair<std::int32_t, std::string>> gathered;
  PointAccumulator points[8];
  // The position in this list ties a code to points[i] and to the field filled from it below, so
  // the two must change together. Code 13 stands at index 5, out of numeric order, and feeds
  // ucs_origin. The first two are the plane limits.
  static constexpr std::int32_t kPointCodes[8] = {10, 11, 12, 14, 15, 13, 16, 17};
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, l);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    // A marker with another name leaves the current part as it is.
    if (p.code == 100) {
      if (p.value == "AcDbPlotSettings") part = Part::PlotSettings;
      else if (p.value == "AcDbLayout") part = Part::Layout;
      return {};
    }
    // Dropped before the switch, so that group braces do not end up among the gathered plot pairs.
    if (p.code == 102) return {};
    switch (part) {
      case Part::Frame: return {};
      case Part::PlotSettings: gathered.emplace_back(p.code, p.value); return {};
      case Part::Layout: break;
    }
    switch (p.code) {
      case 1: l.name = p.value; return {};
      case 146: take_real(p, l.elevation); return {};
      case 70:
        if (const auto v = plot_pair_int16(p)) l.layout_flags = *v;
        return {};
      case 71:
        if (const auto v = plot_pair_int16(p)) l.tab_order = *v;
        return {};
      case 76:
        if (const auto v = plot_pair_int16(p)) l.ucs_ortho_type = *v;
        return {};
      case 330:
        // The text goes in untrimmed; if it does not parse, the handle keeps its start value.
        if (const auto h = plot_handle(p.value)) l.block_record_handle = *h;
        return {};
      case 331:
        if (const auto h = plot_handle(p.value)) l.viewport_handle = *h;
        return {};
      case 345:
        if (const auto h = plot_handle(p.value)) l.ucs_handle = *h;
        return {};
      case 346:
        if (const auto h = plot_handle(p.value)) l.base_ucs_handle = *h;
        return {};
      default: break;
    }
    // The codes of one point's axes share an index, so 21 is matched to the entry for 11. Codes
    // that match no entry fall through and are ignored.
    if (const auto slot = point_index_of_code(p.code)) {
      for (int i = 0; i < 8; ++i)
        if (point_index_of_code(kPointCodes[i]) == slot) {
          // The limits are plane points: their Z codes are not theirs.
          if (i < 2 && point_axis_of_code(p.code) == PointAxis::Z) return {};
          points[i].take(p);
        }
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  // Each coordinate counts on its own: a missing one keeps the start value.
  auto apply3 = [](const PointAccumulator& a, Vector3& out) {
    if (a.seen[0]) out.x = a.v[0];
    if (a.seen[1]) out.y = a.v[1];
    if (a.seen[2]) out.z = a.v[2];
  };
  auto apply2 = [](const PointAccumulator& a, Vector2& out) {
    if (a.seen[0]) out.x = a.v[0];
    if (a.seen[1]) out.y = a.v[1];
  };
  apply2(points[0], l.limits_min);
  apply2(points[1], l.limits_max);
  apply3(points[2], l.insertion_base);
  apply3(points[3], l.extents_min);
  apply3(points[4], l.extents_max);
  apply3(points[5], l.ucs_origin);
  apply3(points[6], l.ucs_x_axis);
  apply3(points[7], l.ucs_y_axis);
  // Replay runs in file order, so the last of several equal codes wins, and it must come before
  // the move that hands the same pairs to raw_plot_pairs. A layout without such pairs keeps the
  // start values of its plot settings.
  if (!gathered.empty()) {
    for (const auto& [code, text] : gathered) replay_plot_settings_pair(l.plot, code, text);
    l.raw_plot_pairs = std::move(gathered);
  }
  return boxed_object(std::move(l));
}

}  // namespace drevanto::io::dxf::reader
