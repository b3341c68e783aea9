/*
 * Parses a multileader context block with its nested leader and leader-line groups into a
 * MultiLeaderContext, and decodes 32-bit colour words. Each level runs its own loop over the
 * shared stream because codes change meaning with the level: 90 is the text colour in the context,
 * the leader's index in a leader, and the start of a break group in a line. The levels close on
 * 301, 303 and 305. An inner reader that returns true has met a 0 pair or the end of the stream,
 * and its parent then stops as well, leaving the 0 pair for the caller.
 */
#include "io/dxf/reader/section_reader/mleader_context_reader.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "entities/multileader.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

std::optional<Handle> mlctx_handle(const DxfCodePair& p) { return common_handle_text(p.value); }

std::int16_t mlctx_short(const DxfCodePair& p, std::int16_t fallback) { return p.as_int16().value_or(fallback); }

// One start/end pair gathered from its two point codes.
struct MlctxBreakPair {
  PointAccumulator start;
  PointAccumulator end;
  // Stays false while one of the two points is missing, which lets the readers tell a finished
  // pair from one still being gathered.
  bool complete() const { return start.complete() && end.complete(); }
  // The complete pair, appended and cleared; nothing when either point is not complete.
  void flush(std::vector<entities::StartEndPointPair>& out) {
    if (complete()) out.push_back({start.value(), end.value()});
    start = {};
    end = {};
  }
};

// One LEADER_LINE{ group, after its opening pair. True when the group ended at a group-0 pair or
// the end of the stream (every level ends then).
Result<bool> mlctx_read_line(SectionReader& sr, entities::LeaderRoot& root) {
  entities::LeaderLine line;
  // The position in the root serves as index until a 91 pair overrides it; a third line without a
  // 91 gets 2.
  line.index = static_cast<std::int32_t>(root.lines.size());
  line.line_type = 1;
  line.color = Color::by_block();
  line.line_weight = LineWeight::by_layer();
  entities::LeaderLineExtras x;
  // The starting size, kept when the group has no usable 40 pair.
  x.arrowhead_size = 0.18;
  // Empty until a 90 or an 11 opens a break group, so a line without breaks stores none.
  std::optional<entities::LeaderLineBreakInfo> group;
  MlctxBreakPair pending;
  bool outer_end = false;
  for (bool done = false; !done;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) {
      outer_end = true;
      break;
    }
    DxfCodePair& p = **next;
    switch (p.code) {
      case 0:
        // The 0 pair starts the next record, so it is given back, and the true result makes the
        // leader and context loops stop without reading past it.
        sr.stream.push_back(std::move(p));
        outer_end = true;
        done = true;
        break;
      case 305: done = true; break;
      case 10:
        // An X opens a new vertex with Y and Z at 0, and the 20 and 30 pairs then fill in the last
        // vertex. A 20 or 30 ahead of the first vertex is ignored.
        if (p.is_real()) line.points.push_back({p.real, 0.0, 0.0});
        break;
      case 20:
        if (!line.points.empty() && p.is_real()) line.points.back().y = p.real;
        break;
      case 30:
        if (!line.points.empty() && p.is_real()) line.points.back().z = p.real;
        break;
      case 11:
        // Break points may come without a 90 in front; they then go into a group with the default
        // index.
        if (!group) group = entities::LeaderLineBreakInfo{};
        // A finished pair is stored when the next start arrives, not when it becomes complete, so
        // its coordinates may come in any order. Flushing has to precede take, or the new X would
        // overwrite the old start point.
        if (pending.complete()) pending.flush(group->pairs);
        pending.start.take(p);
        break;
      case 21:
      case 31: pending.start.take(p); break;
      case 12:
      case 22:
      case 32: pending.end.take(p); break;
      case 90: {
        // A 90 closes the running group and opens the next. The pairs 90=0, two start/end pairs,
        // 90=1, one start/end pair give two groups, with two pairs and one pair.
        if (group) {
          pending.flush(group->pairs);
          x.breaks.push_back(std::move(*group));
        }
        group = entities::LeaderLineBreakInfo{};
        if (const auto v = p.as_int32()) group->index = *v;
        break;
      }
      case 91:
        if (const auto v = p.as_int32()) line.index = *v;
        break;
      case 92:
        if (const auto c = mleader_color_of_pair(p)) line.color = *c;
        break;
      case 93:
        if (const auto v = p.as_int32()) x.override_flags = *v;
        break;
      case 40: take_real(p, x.arrowhead_size); break;
      case 170:
        if (const auto v = p.as_int16()) line.line_type = entities::normalize_mleader_zero_or_two_else_one(*v);
        break;
      case 171: take_line_weight(p, line.line_weight); break;
      case 340:
        // A zero handle is treated as absent and leaves the field as it was.
        if (const auto h = mlctx_handle(p); h && *h != 0) x.line_type_handle = *h;
        break;
      case 341:
        if (const auto h = mlctx_handle(p); h && *h != 0) x.arrowhead_handle = *h;
        break;
      default: break;
    }
  }
  // The last group has no following 90 to close it, so it is closed here; a half-gathered pair is
  // dropped by flush.
  if (group) {
    pending.flush(group->pairs);
    x.breaks.push_back(std::move(*group));
  }
  x.break_count = static_cast<std::int32_t>(x.breaks.size());
  // The first break group is copied into the single-group fields as well, so both views of it
  // agree.
  if (!x.breaks.empty()) {
    x.point_pairs_index = x.breaks.front().index;
    x.point_pairs = x.breaks.front().pairs;
  }
  line.extras = std::move(x);
  // The line is stored even when the record ended inside it, with whatever was read up to then; a
  // stream error returns earlier and stores nothing.
  root.lines.push_back(std::move(line));
  return outer_end;
}

// One LEADER{ group, after its opening pair; true when every level ends.
Result<bool> mlctx_read_root(SectionReader& sr, entities::MultiLeaderContext& c) {
  entities::LeaderRoot root;
  // These values stand in for pairs the group may leave out: a dogleg along X with length 0.36,
  // and both presence flags set.
  root.dogleg_vector = {1.0, 0.0, 0.0};
  root.dogleg_length = 0.36;
  root.has_last_line_point = true;
  root.has_dogleg_vector = true;
  PointAccumulator connection;
  PointAccumulator dogleg;
  MlctxBreakPair pending;
  bool outer_end = false;
  for (bool done = false; !done;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) {
      outer_end = true;
      break;
    }
    DxfCodePair& p = **next;
    switch (p.code) {
      case 0:
        sr.stream.push_back(std::move(p));
        outer_end = true;
        done = true;
        break;
      case 303: done = true; break;
      case 10:
      case 20:
      case 30: connection.take(p); break;
      case 11:
      case 21:
      case 31: dogleg.take(p); break;
      case 12:
        // Same rule as for the breaks of a line: a new start stores the finished pair first.
        if (pending.complete()) pending.flush(root.breaks);
        pending.start.take(p);
        break;
      case 22:
      case 32: pending.start.take(p); break;
      case 13:
      case 23:
      case 33: pending.end.take(p); break;
      case 40: take_real(p, root.dogleg_length); break;
      case 90:
        if (const auto v = p.as_int32()) root.index = *v;
        break;
      case 271:
        if (const auto v = p.as_int16()) root.attachment_direction = *v == 1 ? 1 : 0;
        break;
      case 290:
        if (const auto v = p.as_int16()) root.has_last_line_point = *v != 0;
        break;
      case 291:
        if (const auto v = p.as_int16()) root.has_dogleg_vector = *v != 0;
        break;
      case 304:
        // At this level 304 opens a line group, while in the context loop the same code carries
        // the text. The match is on the prefix, so what follows LEADER_LINE does not matter.
        if (p.value.size() >= 11 && std::string_view(p.value).starts_with("LEADER_LINE")) {
          auto ended = mlctx_read_line(sr, root);
          if (!ended) return Unexpected(ended.error());
          // True means that the line met the end of the record, so this leader ends too and passes
          // the result up.
          if (*ended) {
            outer_end = true;
            done = true;
          }
        }
        break;
      default: break;
    }
  }
  // Stores the last pair, which had no later start to push it out.
  pending.flush(root.breaks);
  connection.apply_to(root.last_line_point);
  dogleg.apply_to(root.dogleg_vector);
  c.leader_roots.push_back(std::move(root));
  return outer_end;
}

}  // namespace

std::optional<Color> raw_color_of_pair(const DxfCodePair& p) {
  const auto v = p.as_int32();
  if (!v) return std::nullopt;
  const auto raw = static_cast<std::uint32_t>(*v);
  // The top byte selects the reading: 0xC3000005 keeps the whole word, while 7 has top byte 0 and
  // becomes colour number 7.
  switch (raw >> 24) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC8: return Color::from_raw_value(raw);
    default: return Color::from_index(static_cast<std::int16_t>(raw & 0xFFFF));
  }
}

// Unlike raw_color_of_pair, this resolves the word into a by-layer, by-block, indexed or true
// colour. Both -1023475712 and 3271491584 are 0xC2FF0000 and give the true colour FF0000;
// 0xC3000005 gives index 5.
std::optional<Color> mleader_color_of_pair(const DxfCodePair& p) {
  // Writers give the word signed or unsigned; both spell the same 32 bits.
  std::int64_t v = 0;
  if (p.is_bool()) v = p.boolean ? 1 : 0;
  else if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= static_cast<std::int64_t>(UINT32_MAX)) v = p.integer;
  else return std::nullopt;
  const auto raw = static_cast<std::uint32_t>(v);
  switch (raw >> 24) {
    case 0xC0: return Color::by_layer();
    case 0xC1: return Color::by_block();
    case 0xC2: return Color::from_true_color_value(raw);
    case 0xC3: {
      const auto index = static_cast<std::uint8_t>(raw & 0xFF);
      // Palette index 0 stands for by block, so it is not passed on as an index.
      return index == 0 ? Color::by_block() : Color::index(index);
    }
    case 0xC8: return Color::no_color();
    default:
      if (raw == 0) return Color::by_block();
      if (raw == 256) return Color::by_layer();
      if (raw <= 255) return Color::index(static_cast<std::uint8_t>(raw));
      return Color::from_true_color_value(raw);
  }
}

// Fills c in place: roots and column sizes are appended to what it already holds, and fields
// without a usable pair keep their value. On a stream error c is left partly filled.
Result<void> read_mleader_context(SectionReader& sr, entities::MultiLeaderContext& c) {
  // The ten points, stored by the point rule at the end: 10-16, then 110-112.
  constexpr std::array<std::int32_t, 10> kPointCodes{10, 11, 12, 13, 14, 15, 16, 110, 111, 112};
  std::array<PointAccumulator, 10> points{};
  std::size_t matrix_at = 0;
  // Finds the point a coordinate code belongs to, the Y and Z codes being the X code plus 10 and
  // 20: 23 gives slot 3 through 13, and 130 gives slot 7 through 110.
  const auto point_slot = [&](std::int32_t code) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < kPointCodes.size(); ++i)
      if (code == kPointCodes[i] || code == kPointCodes[i] + 10 || code == kPointCodes[i] + 20) return i;
    return std::nullopt;
  };
  const auto range_or_two = [](const DxfCodePair& p, std::int16_t& out) {
    if (const auto v = p.as_int16()) out = entities::normalize_mleader_text_attachment(*v);
  };
  for (bool done = false; !done;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    const std::int32_t code = p.code;
    if (code == 0) {
      // Giving the pair back lets the caller see the start of the next record.
      sr.stream.push_back(std::move(p));
      break;
    }
    // 120-132 are the plane points' Y and Z; 20-36 those of the other points.
    if ((code >= 10 && code <= 36) || (code >= 110 && code <= 132)) {
      // Codes inside the ranges but without a slot, such as 17, go on to the switch.
      if (const auto slot = point_slot(code)) {
        points[*slot].take(p);
        continue;
      }
    }
    switch (code) {
      case 301: done = true; break;
      case 40: take_real(p, c.scale); break;
      case 41: take_real(p, c.text_height); break;
      case 42: take_real(p, c.text_rotation); break;
      case 43: take_real(p, c.text_width); break;
      case 44: take_real(p, c.text_boundary_height); break;
      case 45: take_real(p, c.line_spacing_factor); break;
      case 46: take_real(p, c.block_rotation); break;
      case 140: take_real(p, c.arrowhead_size); break;
      case 141: take_real(p, c.background_scale_factor); break;
      case 142: take_real(p, c.column_width); break;
      case 143: take_real(p, c.column_gutter); break;
      case 145: take_real(p, c.landing_gap); break;
      case 144:
        if (p.is_real()) c.column_sizes.push_back(p.real);
        break;
      case 47:
        // The transform is filled in arrival order, and surplus values are ignored.
        if (p.is_real() && matrix_at < c.block_transform.size()) c.block_transform[matrix_at++] = p.real;
        break;
      case 90:
        if (const auto col = mleader_color_of_pair(p)) c.text_color = *col;
        break;
      case 91:
        if (const auto col = mleader_color_of_pair(p)) c.background_color = *col;
        break;
      case 93:
        if (const auto col = mleader_color_of_pair(p)) c.block_color = *col;
        break;
      case 92:
        if (const auto v = p.as_int32()) c.background_transparency = *v;
        break;
      case 170:
        if (const auto v = p.as_int16()) c.line_spacing_style = *v == 2 ? 2 : 1;
        break;
      case 171:
        if (const auto v = p.as_int16()) c.text_attachment = (*v == 1 || *v == 3) ? *v : std::int16_t{2};
        break;
      case 172:
        if (const auto v = p.as_int16()) c.flow_direction = (*v == 3 || *v == 5) ? *v : std::int16_t{1};
        break;
      case 173: c.column_type = mlctx_short(p, c.column_type); break;
      case 174: range_or_two(p, c.text_left_attachment); break;
      case 175: range_or_two(p, c.text_right_attachment); break;
      case 272: range_or_two(p, c.text_bottom_attachment); break;
      case 273: range_or_two(p, c.text_top_attachment); break;
      case 176:
        if (const auto v = p.as_int16()) c.text_alignment = (*v == 1 || *v == 2) ? *v : std::int16_t{0};
        break;
      case 177:
        if (const auto v = p.as_int16()) c.block_connection = *v == 1 ? 1 : 0;
        break;
      case 290:
      case 291:
      case 292:
      case 293:
      case 294:
      case 295:
      case 296:
      case 297: {
        const auto v = p.as_int16();
        if (!v) break;
        const bool on = *v != 0;
        // The order follows the codes from 290 to 297, so 296 picks entry 6, has_block. A new flag
        // code needs its entry at the matching position.
        bool* const flags[] = {&c.has_text,          &c.background_fill,      &c.background_mask_fill,
                               &c.text_height_automatic, &c.column_flow_reversed, &c.word_break,
                               &c.has_block,         &c.normal_reversed};
        *flags[code - 290] = on;
        break;
      }
      case 302:
        // The closing 303 is consumed by mlctx_read_root, so after a normal end this loop
        // continues with the next leader or context field.
        if (p.value.size() >= 6 && std::string_view(p.value).starts_with("LEADER")) {
          auto ended = mlctx_read_root(sr, c);
          if (!ended) return Unexpected(ended.error());
          if (*ended) done = true;
        }
        break;
      case 304: c.text = std::move(p.value); break;
      case 340:
        // A zero handle is stored here, unlike in the leader lines.
        if (const auto h = mlctx_handle(p)) c.text_style_handle = *h;
        break;
      case 341:
        if (const auto h = mlctx_handle(p)) c.block_handle = *h;
        break;
      default: break;
    }
  }
  // Must stay in the order of kPointCodes, since the slot number links a code to its target.
  Vector3* const targets[] = {&c.base_point,    &c.text_normal,  &c.text_location,  &c.text_direction,
                              &c.block_normal,  &c.block_location, &c.block_scale, &c.plane_origin,
                              &c.plane_x_axis,  &c.plane_y_axis};
  for (std::size_t i = 0; i < points.size(); ++i) points[i].apply_to(*targets[i]);
  return {};
}

}  // namespace drevanto::io::dxf::reader
