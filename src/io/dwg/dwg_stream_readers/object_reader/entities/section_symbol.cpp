#include "io/dwg/dwg_stream_readers/object_reader/entities/section_symbol.hpp"

#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {
// The least main-stream bits of one point: two 3BD, a BD and an RC (the label may sit in the
// text stream).
constexpr std::int64_t kMinPointBits = 6 + 2 + 6 + 8;
}  // namespace

std::optional<entities::SectionSymbol> read_section_symbol(DwgMergedReader& r) {
  using namespace fields;
  entities::SectionSymbol s;
  s.view_symbol_value_1 = static_cast<std::uint16_t>(bs(r));
  s.style_handle = h(r);
  s.scale = bd(r);
  s.owner_view_handle = h(r);
  s.view_symbol_value_2 = static_cast<std::uint16_t>(bs(r));
  s.section_symbol_value = static_cast<std::uint16_t>(bs(r));
  s.value_1 = bl(r);
  s.value_2 = bl(r);
  const std::int32_t count = bl(r);
  if (count < 0 || count > entities::SectionSymbol::kMaxPoints) return std::nullopt;
  s.point_count = count;
  // A count the record cannot hold fails the record instead of reading a million empty points.
  const std::int64_t accepted = count == 0 ? 0 : r.validate_item_count(count, kMinPointBits);
  reserve_list(r, s.points, accepted);
  for (std::int64_t i = 0; i < accepted && !r.any_error(); ++i) {
    entities::SectionSymbolPoint p;
    p.position = bd3(r);
    p.value = bd(r);
    p.label = t(r);
    p.end_point = bd3(r);
    p.flag = rc(r);
    s.points.push_back(std::move(p));
  }
  s.derive_from_points();
  return s;
}

}  // namespace drevanto::io::dwg
