// MTEXT, LEADER and TOLERANCE records.
#include <cmath>

#include "entities/leader.hpp"
#include "entities/mtext.hpp"
#include "entities/tolerance.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using entities::Leader;
using entities::MText;
using entities::Tolerance;

// Each row ties a group code to the member it fills, and a point is listed under the code of its X
// coordinate only. The array size has to follow the rows: too small does not compile, too large
// leaves a blank row at the end.
constexpr std::array<FieldRow<Tolerance>, 5> kToleranceFields{{
    {1, FieldKind::Text, &Tolerance::text},
    {3, FieldKind::Text, &Tolerance::dimension_style_name},
    {10, FieldKind::Point, &Tolerance::insertion_point},
    {11, FieldKind::Point, &Tolerance::direction},
    {210, FieldKind::Point, &Tolerance::normal},
}};

// The vertices (10) and groups 72, 73 and 74 are missing here because read_leader_entity takes
// them itself, to collect or normalise them.
constexpr std::array<FieldRow<Leader>, 11> kLeaderFields{{
    {3, FieldKind::Text, &Leader::dimstyle_name},
    {40, FieldKind::Real, &Leader::text_height},
    {41, FieldKind::Real, &Leader::text_width},
    {71, FieldKind::Flag, &Leader::arrowhead_enabled},
    {75, FieldKind::Flag, &Leader::has_hookline},
    {77, FieldKind::ColorIndex, &Leader::byline_color},
    {210, FieldKind::Point, &Leader::normal},
    {211, FieldKind::Point, &Leader::horizontal_direction},
    {212, FieldKind::Point, &Leader::block_offset},
    {213, FieldKind::Point, &Leader::annotation_offset},
    {340, FieldKind::Handle, &Leader::annotation_handle},
}};

// Groups 1 and 3 append to the same member, so the text joins up in the order read. Codes 44 and
// 45 mean line spacing and background scale here, but column width and gutter in
// read_mtext_columns. Groups whose meaning depends on the column state, or that need checking, are
// handled in read_mtext_entity.
constexpr std::array<FieldRow<MText>, 13> kMTextFields{{
    {1, FieldKind::AppendText, &MText::value},
    {3, FieldKind::AppendText, &MText::value},
    {7, FieldKind::Text, &MText::style},
    {10, FieldKind::Point, &MText::insertion_point},
    {210, FieldKind::Point, &MText::normal},
    {40, FieldKind::Real, &MText::height},
    {41, FieldKind::Real, &MText::rectangle_width},
    {42, FieldKind::Real, &MText::horizontal_width},
    {43, FieldKind::Real, &MText::vertical_height},
    {44, FieldKind::Real, &MText::line_spacing_factor},
    {45, FieldKind::Real, &MText::background_scale},
    {90, FieldKind::Integer, &MText::background_fill_flags},
    {441, FieldKind::Integer, &MText::background_transparency},
}};

// The short of a pair as a value of `low`..`high`, else `other`.
std::uint8_t short_in(const DxfCodePair& p, int low, int high, std::uint8_t other, std::uint8_t fallback) {
  const auto v = p.as_int16();
  // `fallback` answers a pair without a short, `other` a short out of range. With 1 to 9 and
  // `other` 1, a 9 stays 9 and a 12 becomes 1. The bounds must lie within 0 to 255 for the cast to
  // keep the value.
  if (!v) return fallback;
  return *v >= low && *v <= high ? static_cast<std::uint8_t>(*v) : other;
}

// The columns of a release-2018 MTEXT, after its 101 pair: the whole column data is replaced.
Result<void> read_mtext_columns(SectionReader& sr, MText& e) {
  // Everything starts at zero or empty, so a group that is absent here also replaces what the
  // entity's own column groups had set.
  std::vector<double> heights;
  double width = 0.0, gutter = 0.0;
  std::int32_t count = 0;
  std::uint16_t type = 0;
  std::uint8_t auto_height = 0, reversed = 0;
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    // The next record or the extended data begins here; that pair goes back for the caller to
    // read.
    if (p.code == 0 || p.code >= 1000) {
      sr.stream.push_back(std::move(p));
      break;
    }
    switch (p.code) {
      case 44: take_real(p, width); break;
      case 45: take_real(p, gutter); break;
      case 46:
        if (p.is_real()) heights.push_back(p.real);
        break;
      case 71:
        if (const auto v = p.as_int16()) type = static_cast<std::uint16_t>(*v);
        break;
      case 72:
        if (const auto v = p.as_int16()) count = *v;
        break;
      case 73:
        if (const auto v = p.as_int16()) auto_height = *v != 0;
        break;
      case 74:
        if (const auto v = p.as_int16()) reversed = *v != 0;
        break;
      default: break;
    }
  }
  // The entity is written only after the loop, so a stream error leaves its earlier column data
  // untouched.
  e.column_heights = std::move(heights);
  e.column_width = width;
  e.column_gutter = gutter;
  e.column_count = count;
  e.column_type = type;
  e.column_auto_height = auto_height;
  e.column_flow_reversed = reversed;
  return {};
}

}  // namespace

EntityReadResult read_tolerance_entity(SectionReader& sr, const EntityReadInput&) {
  Tolerance e;
  if (auto ok = read_entity_fields(sr, e, kToleranceFields); !ok) return Unexpected(ok.error());
  return boxed_entity(std::move(e));
}

EntityReadResult read_leader_entity(SectionReader& sr, const EntityReadInput&) {
  Leader e;
  // Stands when the record has no readable group 73.
  e.annotation_type = 3;
  // The count of group 76 is not used.
  PointListReading vertices{10, e.vertices};
  auto ok = read_entity_fields(sr, e, kLeaderFields, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (vertices.take(p)) return PairTaken::Yes;
    // Groups 72 to 74 count as taken even when they hold no short; the member then keeps its
    // value.
    const auto v = p.as_int16();
    switch (p.code) {
      case 72:
        // Anything but 1 becomes 0, so a 2 is stored as 0.
        if (v) e.path_type = *v == 1 ? 1 : 0;
        return PairTaken::Yes;
      case 73:
        if (v) e.annotation_type = entities::normalize_leader_annotation_type(*v);
        return PairTaken::Yes;
      case 74:
        if (v) e.hookline_direction = *v == 1;
        return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // The list writes into e.vertices, so it has to be closed before `e` is moved into the result.
  vertices.close();
  return boxed_entity(std::move(e));
}

namespace {

// The direction from 11/21/31 when it is not null, else from the angle of 50 in the plane of
// the normal; neither leaves the default rotation.
void settle_mtext_direction(MText& e, const PointAccumulator& direction, std::optional<double> angle) {
  // A complete direction goes before the angle, whichever of them the record gave first. The
  // rotation is measured in the XY plane, so a direction with x and y both zero yields none and
  // changes nothing.
  if (direction.complete()) {
    const Vector3 d = direction.value();
    if (d.x != 0.0 || d.y != 0.0) {
      e.direction = d;
      e.rotation = std::atan2(d.y, d.x);
    }
  } else if (angle) {
    // The normal must have its final value by now, since the angle is measured in the plane it
    // defines. With normal (0, 0, 1) the axes are (1, 0, 0) and (0, 1, 0), so 90 degrees gives
    // direction (0, 1, 0) and rotation pi/2. With a tilted normal the rotation can differ from the
    // angle read.
    const Matrix3 axes = Matrix3::arbitrary_axis(e.normal);
    const Vector3 d = axes.column(0) * std::cos(*angle) + axes.column(1) * std::sin(*angle);
    e.direction = d;
    e.rotation = std::atan2(d.y, d.x);
  }
}

}  // namespace

// Reads the text's groups straight from the stream, without the field table, up to the next
// record, the extended data or the end of the stream. Points and angle are only collected in the
// loop, because their groups may come in any order.
Result<MText> read_embedded_mtext(SectionReader& sr) {
  MText e;
  PointAccumulator at, normal, direction;
  std::optional<double> angle;
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    // Negative codes end the text too, unlike in read_mtext_columns, which stops only at 0 and
    // from 1000 on.
    if (p.code <= 0 || p.code >= 1000) {
      sr.stream.push_back(std::move(p));
      break;
    }
    switch (p.code) {
      case 1: case 3: e.value += p.value; break;
      case 7: e.style = std::move(p.value); break;
      case 10: case 20: case 30: at.take(p); break;
      case 11: case 21: case 31: direction.take(p); break;
      case 210: case 220: case 230: normal.take(p); break;
      case 40: take_real(p, e.height); break;
      case 44: take_real(p, e.line_spacing_factor); break;
      case 41: e.rectangle_width = p.is_real() ? p.real : 0.0; break;
      case 42: e.horizontal_width = p.is_real() ? p.real : 0.0; break;
      case 43: e.vertical_height = p.is_real() ? p.real : 0.0; break;
      case 46:
        // A zero is ignored and an earlier height stays, whereas read_mtext_entity clears the
        // height on zero.
        if (p.is_real() && p.real != 0.0) e.rectangle_height = p.real;
        break;
      case 50:
        if (p.is_real()) angle = p.real * kDegreesToRadians;
        break;
      case 71: {
        const auto v = p.is_integer() ? p.as_int16() : std::nullopt;
        // 2 to 9 are kept and everything else, a missing integer included, becomes 1; so 0 and 12
        // both give 1.
        e.attachment_point = v && *v >= 2 && *v <= 9 ? static_cast<std::uint8_t>(*v) : 1;
        break;
      }
      case 72: {
        const auto v = p.as_int16();
        e.drawing_direction = v && (*v == 3 || *v == 5) ? static_cast<std::uint8_t>(*v) : 1;
        break;
      }
      case 73: {
        const auto v = p.as_int16();
        e.line_spacing_style = v && *v == 2 ? 2 : 1;
        break;
      }
      default: break;
    }
  }
  at.apply_to(e.insertion_point);
  // The normal is applied first because settle_mtext_direction builds its axes from it.
  normal.apply_to(e.normal);
  settle_mtext_direction(e, direction, angle);
  return e;
}

EntityReadResult read_mtext_entity(SectionReader& sr, const EntityReadInput&) {
  MText e;
  PointAccumulator direction;
  std::optional<double> angle;
  // True from a nonzero group 75 until a zero one or a 101 block. While it is false, groups 48,
  // 49, 76, 78 and 79 are not taken as column data, and 50 is the rotation angle.
  bool columns = false;
  auto ok = read_entity_fields(sr, e, kMTextFields, [&](DxfCodePair& p) -> Result<PairTaken> {
    switch (p.code) {
      case 11: case 21: case 31: direction.take(p); return PairTaken::Yes;
      case 46:
        // A zero clears the height, so the last real value read decides whether there is one.
        if (p.is_real()) e.rectangle_height = p.real != 0.0 ? std::optional<double>(p.real) : std::nullopt;
        return PairTaken::Yes;
      case 48:
        if (!columns) return PairTaken::No;
        take_real(p, e.column_width);
        return PairTaken::Yes;
      case 49:
        if (!columns) return PairTaken::No;
        take_real(p, e.column_gutter);
        return PairTaken::Yes;
      case 50:
        if (!columns) {
          // Outside the columns this is the text angle, converted from degrees: 180 becomes about
          // 3.1416.
          if (p.is_real()) angle = p.real * kDegreesToRadians;
        } else if (p.is_real() && e.column_type == 2 && e.column_auto_height == 0 &&
                   e.column_heights.size() < static_cast<std::size_t>(std::max(e.column_count, 0))) {
          // Heights are kept only up to the declared count, so it never drives more than one per pair.
          e.column_heights.push_back(p.real);
        }
        return PairTaken::Yes;
      case 63:
        // Group 421 writes the same member, so the later of the two in the record wins.
        if (const auto v = p.as_int16()) e.background_color = Color::from_index(*v);
        return PairTaken::Yes;
      case 71: e.attachment_point = short_in(p, 1, 9, 1, 1); return PairTaken::Yes;
      case 72: {
        const auto v = p.as_int16();
        e.drawing_direction = v && (*v == 3 || *v == 5) ? static_cast<std::uint8_t>(*v) : 1;
        return PairTaken::Yes;
      }
      case 73: {
        const auto v = p.as_int16();
        e.line_spacing_style = v && *v == 2 ? 2 : 1;
        return PairTaken::Yes;
      }
      case 75:
        if (const auto v = p.as_int16()) {
          e.column_type = static_cast<std::uint16_t>(*v);
          // The type is stored even when it is 0, which also switches the column meaning of the
          // later groups off again.
          columns = *v != 0;
        }
        return PairTaken::Yes;
      case 76:
        if (!columns) return PairTaken::No;
        if (const auto v = p.as_int16()) e.column_count = *v;
        return PairTaken::Yes;
      case 78:
        if (!columns) return PairTaken::No;
        if (const auto v = p.as_int16()) e.column_flow_reversed = *v != 0;
        return PairTaken::Yes;
      case 79:
        if (!columns) return PairTaken::No;
        if (const auto v = p.as_int16()) e.column_auto_height = *v != 0;
        return PairTaken::Yes;
      case 101: {
        auto r = read_mtext_columns(sr, e);
        if (!r) return Unexpected(r.error());
        // The block has replaced the column data, so later groups must not add to it, and a 50
        // after it is an angle again.
        columns = false;
        return PairTaken::Yes;
      }
      case 421:
        // The text as a 32-bit pattern: values from 2^31 on (an alpha byte set) count too.
        if (const auto v = parse_i32(p.value))
          e.background_color = Color::from_true_color_value(static_cast<std::uint32_t>(*v) & 0xFFFFFFu);
        return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // Waits until the whole record is read, because the normal of group 210 may follow the angle or
  // the direction.
  settle_mtext_direction(e, direction, angle);
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
