#include "io/dwg/dwg_stream_readers/object_reader/entities/multileader.hpp"

#include <bit>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;

// The least bits of a leader line (three counts) and of a leader root (two flags, two points,
// three counts and a distance); the lists of both are reserved whole from a count that fits.
constexpr std::int64_t kLeastLineBits = 3 * least::kBL;
constexpr std::int64_t kLeastRootBits = 2 * least::kB + 2 * least::kBD3 + 3 * least::kBL + least::kBD;
static_assert(sizeof(entities::LeaderLine) <= 8 * kLeastLineBits);
static_assert(sizeof(entities::LeaderRoot) <= 8 * kLeastRootBits);
// A block label: a handle, a text, a number and a real.
constexpr ItemBits kLeastLabel{.main = least::kBS + least::kBD, .text = least::kT, .handle = least::kH};
static_assert(sizeof(entities::BlockAttribute) <= 8 * (kLeastLabel.main + kLeastLabel.text + kLeastLabel.handle));

std::optional<Handle> handle_or_none(Handle h) { return h != 0 ? std::optional<Handle>(h) : std::nullopt; }

// Attachment codes and leader line types take the rules the multileader's own fields take,
// whichever reader fills them (the BS shortcut for 256 included, an attachment out of 0..10).
std::int16_t attachment_code(std::int16_t raw) { return entities::normalize_mleader_text_attachment(raw); }
std::int16_t leader_type_code(std::int16_t raw) { return entities::normalize_mleader_zero_or_two_else_one(raw); }

std::vector<entities::StartEndPointPair> read_pairs(DwgMergedReader& r) {
  const std::int64_t n = list_count(r, bl(r), {.main = 2 * least::kBD3});
  std::vector<entities::StartEndPointPair> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
    entities::StartEndPointPair p;
    p.start = bd3(r);
    p.end = bd3(r);
    out.push_back(p);
  }
  return out;
}

// A double that is not +0.0, the value an empty line holds (a -0.0 read is kept as read).
bool set_double(double v) { return std::bit_cast<std::uint64_t>(v) != 0; }

entities::LeaderLine read_leader_line(DwgMergedReader& r, DwgVersion version) {
  entities::LeaderLine line;
  const std::int64_t points = list_count(r, bl(r), {.main = least::kBD3});
  reserve_list(r, line.points, points);
  for (std::int64_t i = 0; i < points && !r.any_error(); ++i) line.points.push_back(bd3(r));
  const std::int64_t infos = list_count(r, bl(r), {.main = 2 * least::kBL});
  if (infos > 0) {
    entities::LeaderLineExtras& x = line.extras.value_or_emplace();
    x.break_count = static_cast<std::int32_t>(infos);
    reserve_list(r, x.breaks, infos);
    for (std::int64_t i = 0; i < infos && !r.any_error(); ++i) {
      entities::LeaderLineBreakInfo info;
      info.index = bl(r);
      info.pairs = read_pairs(r);
      x.breaks.push_back(std::move(info));
    }
    if (!x.breaks.empty()) {
      x.point_pairs_index = x.breaks.front().index;
      x.point_pairs = x.breaks.front().pairs;
    }
  }
  line.index = bl(r);
  if (version >= DwgVersion::AC24) {
    line.line_type = leader_type_code(bs(r));
    line.color = cmc(r);
    const std::optional<Handle> line_type_handle = handle_or_none(h(r));
    line.line_weight = multileader_line_weight(bl(r));
    const double arrowhead_size = bd(r);
    const std::optional<Handle> arrowhead_handle = handle_or_none(h(r));
    const std::int32_t override_flags = bl(r);
    if (line.extras || line_type_handle || arrowhead_handle || set_double(arrowhead_size) || override_flags != 0) {
      entities::LeaderLineExtras& x = line.extras.value_or_emplace();
      x.line_type_handle = line_type_handle;
      x.arrowhead_size = arrowhead_size;
      x.arrowhead_handle = arrowhead_handle;
      x.override_flags = override_flags;
    }
  } else {
    // Overwritten from the entity-level values by the entity reader; the extras keep their
    // defaults (no handles, arrowhead size 0, flags 0).
    line.line_type = 1;
    line.color = Color::by_block();
    line.line_weight = LineWeight::by_block();
  }
  return line;
}

void read_text_content(DwgMergedReader& r, entities::MultiLeaderContext& c) {
  c.text = t(r);
  c.text_normal = bd3(r);
  c.text_style_handle = handle_or_none(h(r));
  c.text_location = bd3(r);
  c.text_direction = bd3(r);
  c.text_rotation = bd(r);
  c.text_width = bd(r);
  c.text_boundary_height = bd(r);
  c.line_spacing_factor = bd(r);
  const std::int16_t spacing = bs(r);
  c.line_spacing_style = spacing == 2 ? spacing : std::int16_t{1};
  c.text_color = cmc(r);
  const std::int16_t alignment = bs(r);
  c.text_attachment = alignment == 1 || alignment == 3 ? alignment : std::int16_t{2};
  const std::int16_t flow = bs(r);
  c.flow_direction = flow == 3 || flow == 5 ? flow : std::int16_t{1};
  c.background_color = cmc(r);
  c.background_scale_factor = bd(r);
  c.background_transparency = bl(r);
  c.background_fill = b(r);
  c.background_mask_fill = b(r);
  c.column_type = bs(r);
  c.text_height_automatic = b(r);
  c.column_width = bd(r);
  c.column_gutter = bd(r);
  c.column_flow_reversed = b(r);
  const std::int64_t columns = list_count(r, bl(r), {.main = least::kBD});
  reserve_list(r, c.column_sizes, columns);
  for (std::int64_t i = 0; i < columns && !r.any_error(); ++i) c.column_sizes.push_back(bd(r));
  c.word_break = b(r);
  (void)b(r);  // a further text flag the model does not keep
}

void read_block_content(DwgMergedReader& r, entities::MultiLeaderContext& c) {
  c.block_handle = handle_or_none(h(r));
  c.block_normal = bd3(r);
  c.block_location = bd3(r);
  c.block_scale = bd3(r);
  c.block_rotation = bd(r);
  c.block_color = cmc(r);
  for (double& v : c.block_transform) v = bd(r);
}

}  // namespace

LineWeight multileader_line_weight(std::int32_t raw) {
  switch (static_cast<std::uint16_t>(raw & 0xFFFF)) {
    case 0xFFFF: return LineWeight::by_layer();
    case 0xFFFE: return LineWeight::by_block();
    case 0xFFFD: return LineWeight::default_weight();
    default: return LineWeight::value(static_cast<std::int16_t>(raw & 0xFFFF));
  }
}

entities::LeaderRoot read_leader_root(DwgMergedReader& r, DwgVersion version) {
  entities::LeaderRoot root;
  root.has_last_line_point = b(r);
  root.has_dogleg_vector = b(r);
  root.last_line_point = bd3(r);
  root.dogleg_vector = bd3(r);
  root.breaks = read_pairs(r);
  root.index = bl(r);
  root.dogleg_length = bd(r);
  const std::int64_t lines = list_count(r, bl(r), {.main = kLeastLineBits});
  // A line costs at most 64 times its least bits, so the whole count is reserved: a list grown
  // by doubling would hold up to twice its room while it moves.
  root.lines.reserve(static_cast<std::size_t>(lines));
  for (std::int64_t i = 0; i < lines && !r.any_error(); ++i) root.lines.push_back(read_leader_line(r, version));
  root.attachment_direction = version >= DwgVersion::AC24 ? (bs(r) == 1 ? std::int16_t{1} : std::int16_t{0}) : 0;
  return root;
}

entities::MultiLeaderContext read_multileader_context(DwgMergedReader& r, DwgVersion version, bool probing,
                                                      MultiLeaderContextFlags* flags) {
  entities::MultiLeaderContext c;
  // Values a block without text or block content keeps.
  c.text_normal = Vector3{};
  c.text_color = Color::by_layer();
  c.background_color = Color::by_layer();
  c.text_attachment = 2;
  c.word_break = false;

  std::int64_t roots = array_count(r, bl(r));
  if (probing && roots == 0 && !r.any_error()) {
    std::uint8_t leading = 0;
    for (int bit = 0; bit < 5; ++bit)
      if (b(r)) leading = static_cast<std::uint8_t>(leading | (1u << bit));
    const bool a = b(r);
    const bool second = b(r);
    roots = a ? 2 : (second ? 1 : 0);
    if (flags != nullptr) *flags = {leading, true};
  }
  // A root holds at least its two flags, two points, four counts and a distance.
  roots = list_count(r, roots, {.main = kLeastRootBits});
  // As for the lines of a root: a root costs at most 64 times its least bits.
  c.leader_roots.reserve(static_cast<std::size_t>(roots));
  for (std::int64_t i = 0; i < roots && !r.any_error(); ++i) c.leader_roots.push_back(read_leader_root(r, version));

  c.scale = bd(r);
  c.base_point = bd3(r);
  c.text_height = bd(r);
  c.arrowhead_size = bd(r);
  c.landing_gap = bd(r);
  c.text_left_attachment = attachment_code(bs(r));
  c.text_right_attachment = attachment_code(bs(r));
  const std::int16_t align = bs(r);
  c.text_alignment = align == 1 || align == 2 ? align : std::int16_t{0};
  c.block_connection = bs(r) == 1 ? 1 : 0;
  c.has_text = b(r);
  if (c.has_text) {
    read_text_content(r, c);
    c.has_block = false;
  } else {
    c.has_block = b(r);
    if (c.has_block) read_block_content(r, c);
  }
  c.plane_origin = bd3(r);
  c.plane_x_axis = bd3(r);
  c.plane_y_axis = bd3(r);
  c.normal_reversed = b(r);
  if (version >= DwgVersion::AC24) {
    c.text_top_attachment = attachment_code(bs(r));
    c.text_bottom_attachment = attachment_code(bs(r));
  } else {
    c.text_top_attachment = 9;
    c.text_bottom_attachment = 9;
  }
  return c;
}

MultiLeaderData read_multileader(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version) {
  MultiLeaderData d;
  const bool r2010 = version >= DwgVersion::AC24;
  d.class_version = r2010 ? bs(r) : std::int16_t{2};
  d.context = read_multileader_context(r, version, false);
  d.style_handle = handle_or_none(h(r));
  d.property_override_flags = bl(r);
  d.leader_line_type = bs(r);
  d.leader_line_color = cmc(r);
  d.leader_line_type_handle = handle_or_none(h(r));
  d.leader_line_weight = bl(r);
  d.enable_landing = b(r);
  d.enable_dogleg = b(r);
  d.landing_distance = bd(r);
  d.arrowhead_handle = handle_or_none(h(r));
  d.arrowhead_size = bd(r);
  d.content_type = bs(r);
  d.text_style_handle = handle_or_none(h(r));
  d.text_left_attachment = bs(r);
  d.text_right_attachment = bs(r);
  d.text_angle_type = bs(r);
  d.text_alignment = bs(r);
  d.text_color = cmc(r);
  d.enable_frame_text = b(r);
  d.block_content_handle = handle_or_none(h(r));
  d.block_content_color = cmc(r);
  d.block_content_scale = bd3(r);
  d.block_content_rotation = bd(r);
  d.block_content_connection = bs(r);
  d.enable_annotation_scale = b(r);

  if (!r2010) {
    // These files keep the line properties on the entity only.
    const LineWeight weight = multileader_line_weight(d.leader_line_weight);
    // Lines without breaks of their own share one block of these values.
    SharedOptional<entities::LeaderLineExtras> shared;
    if (d.leader_line_type_handle || d.arrowhead_handle || set_double(d.arrowhead_size))
      shared = entities::LeaderLineExtras{.line_type_handle = d.leader_line_type_handle,
                                          .arrowhead_handle = d.arrowhead_handle,
                                          .arrowhead_size = d.arrowhead_size};
    for (entities::LeaderRoot& root : d.context.leader_roots)
      for (entities::LeaderLine& line : root.lines) {
        line.line_type = leader_type_code(d.leader_line_type);
        line.color = d.leader_line_color;
        line.line_weight = weight;
        if (line.extras) {
          entities::LeaderLineExtras& x = line.extras.value_or_emplace();
          x.line_type_handle = d.leader_line_type_handle;
          x.arrowhead_handle = d.arrowhead_handle;
          x.arrowhead_size = d.arrowhead_size;
        } else {
          line.extras = shared;
        }
      }
    const std::int64_t overrides = list_count(r, bl(r), {.main = least::kB, .handle = least::kH});
    reserve_list(r, d.arrowhead_overrides, overrides);
    for (std::int64_t i = 0; i < overrides && !r.any_error(); ++i) {
      entities::MultiLeaderArrowheadOverride o;
      o.is_default = b(r);
      o.arrowhead_handle = handle_or_none(h(r));
      o.index = static_cast<std::int32_t>(i);
      d.arrowhead_overrides.push_back(o);
    }
  }
  const std::int64_t labels = list_count(r, bl(r), kLeastLabel);
  // As for the leader lines: a label costs at most 64 times its least bits.
  d.block_attributes.reserve(static_cast<std::size_t>(labels));
  for (std::int64_t i = 0; i < labels && !r.any_error(); ++i) {
    entities::BlockAttribute a;
    a.attribute_definition = handle_or_none(h(r));
    a.text = t(r);
    a.index = bs(r);
    a.width = bd(r);
    d.block_attributes.push_back(std::move(a));
  }
  d.text_direction_negative = b(r);
  d.text_align_in_ipe = bs(r);
  d.text_attachment_point = bs(r);
  d.scale_factor = bd(r);
  if (r2010) {
    d.text_attachment_direction = bs(r);
    d.text_bottom_attachment = bs(r);
    d.text_top_attachment = bs(r);
  } else {
    d.text_attachment_direction = 0;
    d.text_bottom_attachment = 9;
    d.text_top_attachment = 9;
  }
  d.extend_leader_to_text = dxf_version > DxfVersion::AC1024 ? b(r) : false;
  return d;
}

}  // namespace drevanto::io::dwg
