// DRAWINGVIEW and SECTIONLINE: what a group means depends on the subclass part it is in. The
// section line's declared point count is kept as written but never sizes its list: the points are
// the 10 groups the record holds.
#include <cstdint>
#include <string>

#include "entities/section_symbol.hpp"
#include "entities/view_border.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// A value that is not real gives the fallback instead of an error, so a group of the wrong type
// never fails the entity.
double view_real(const DxfCodePair& p, double fallback = 0.0) { return p.is_real() ? p.real : fallback; }
std::int16_t view_short(const DxfCodePair& p) { return field_detail::integer_of<std::int16_t>(p).value_or(0); }
std::int32_t view_int(const DxfCodePair& p) { return field_detail::integer_of<std::int32_t>(p).value_or(0); }
Handle view_handle(const DxfCodePair& p) { return common_handle_text(p.value).value_or(0); }

}  // namespace

EntityReadResult read_drawing_view_entity(SectionReader& sr, const EntityReadInput&) {
  entities::ViewBorder e;
  std::string marker;
  // ys counts the 20 groups and so picks the corner that the next 10 or 20 belongs to; reals
  // counts the 40 groups already stored.
  int ys = 0, reals = 0;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      marker = p.value;
      return PairTaken::No;
    }
    // Pairs outside this subclass are handed back as not taken, and so is the marker itself, which
    // is only noted on the way past.
    if (marker != "AcDbViewBorder") return PairTaken::No;
    switch (p.code) {
      case 10:
        if (ys == 0) e.first_corner.x = view_real(p);
        else if (ys == 1) e.second_corner.x = view_real(p);
        break;
      case 20:
        if (ys == 0) e.first_corner.y = view_real(p);
        else if (ys == 1) e.second_corner.y = view_real(p);
        // Only a 20 moves on to the next corner, so each 10 has to come before its 20. For 10, 20,
        // 10, 20 the first two go to first_corner and the next two to second_corner; a third
        // corner finds ys at 2 and is dropped.
        if (ys < 2) ++ys;
        break;
      case 40: {
        // All four reals share code 40, so their order alone tells them apart; a fifth is ignored.
        double* slots[4] = {&e.first_value, &e.second_value, &e.point.x, &e.point.y};
        if (reals < 4) *slots[reals++] = view_real(p);
        break;
      }
      case 70: e.flags = static_cast<std::uint16_t>(view_short(p)); break;
      case 330: e.view_rep_handle = view_handle(p); break;
      case 340: e.viewport_handle = view_handle(p); break;
      default: break;  // nothing of this part goes to the common groups
    }
    return PairTaken::Yes;
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_entity(std::move(e));
}

EntityReadResult read_section_line_entity(SectionReader& sr, const EntityReadInput&) {
  entities::SectionSymbol e;
  std::string marker;
  int view_shorts = 0, section_ints = 0;
  // Points into e.points, which may move its elements when it grows, so it is set again after each
  // emplace_back.
  entities::SectionSymbolPoint* open = nullptr;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      marker = p.value;
      return PairTaken::No;
    }
    if (marker == "AcDbViewSymbol") {
      switch (p.code) {
        // A scale that is not real becomes 1.0, not the 0.0 used for the other reals.
        case 40: e.scale = view_real(p, 1.0); break;
        case 70:
          if (view_shorts == 0) e.view_symbol_value_1 = static_cast<std::uint16_t>(view_short(p));
          else if (view_shorts == 1) e.view_symbol_value_2 = static_cast<std::uint16_t>(view_short(p));
          if (view_shorts < 2) ++view_shorts;
          break;
        case 330: e.owner_view_handle = view_handle(p); break;
        case 340: e.style_handle = view_handle(p); break;
        default: break;
      }
      return PairTaken::Yes;
    }
    if (marker != "AcDbSectionSymbol") return PairTaken::No;
    switch (p.code) {
      case 70: e.section_symbol_value = static_cast<std::uint16_t>(view_short(p)); return PairTaken::Yes;
      case 90: {
        // The 90 groups fill these slots in order of arrival, and a fourth is taken but dropped.
        std::int32_t* slots[3] = {&e.value_1, &e.value_2, &e.point_count};
        if (section_ints < 3) *slots[section_ints++] = view_int(p);
        return PairTaken::Yes;
      }
      case 10:
        // A 10 starts a new point, and the groups after it belong to that point until the next 10.
        e.points.emplace_back();
        open = &e.points.back();
        open->position.x = view_real(p);
        return PairTaken::Yes;
      default: break;
    }
    // Before the first 10 there is no point to fill, so such groups are taken and dropped; this
    // also keeps the switch below from using a null pointer.
    if (open == nullptr) return PairTaken::Yes;
    switch (p.code) {
      case 20: open->position.y = view_real(p); break;
      case 30: open->position.z = view_real(p); break;
      case 40: open->value = view_real(p); break;
      case 11: open->end_point.x = view_real(p); break;
      case 21: open->end_point.y = view_real(p); break;
      case 31: open->end_point.z = view_real(p); break;
      case 1: open->label = p.value; break;
      // Only the low byte is kept, so 257 is stored as 1.
      case 280: open->flag = static_cast<std::uint8_t>(view_short(p) & 0xFF); break;
      default: break;
    }
    return PairTaken::Yes;
  });
  if (!ok) return Unexpected(ok.error());
  // These summary fields come from the finished list. A single point serves as both first and
  // last; with no points they keep their defaults.
  if (!e.points.empty()) {
    const auto& a = e.points.front();
    const auto& b = e.points.back();
    e.first_position = {a.position.x, a.position.y};
    e.last_position = {b.position.x, b.position.y};
    e.first_offset_y = a.end_point.y;
    e.last_offset_y = b.end_point.y;
    // The first label that is not empty, in point order, stands for the whole symbol.
    for (const auto& pt : e.points)
      if (!pt.label.empty()) {
        e.label = pt.label;
        break;
      }
  }
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
