#include "io/dwg/dwg_stream_readers/object_reader/objects/block_visibility.hpp"

#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/dynamic_block.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

using namespace fields;

namespace {

std::vector<Handle> handle_list(DwgMergedReader& r) {
  const std::int64_t n = list_count(r, bl(r), ItemBits{0, 0, least::kH});
  std::vector<Handle> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n; ++i) out.push_back(h(r));
  return out;
}

}  // namespace

objects::BlockVisibilityParameter read_block_visibility_parameter(DwgMergedReader& r) {
  objects::BlockVisibilityParameter p;
  // The same bits as any one-point parameter.
  p.one_point = read_block_1pt_parameter(r);
  p.initialized = b(r);
  p.visibility_name = t(r);
  p.visibility_description = t(r);
  p.flag_91 = b(r);
  p.entity_handles = handle_list(r);
  // A state is at least its name and two empty counts.
  const std::int64_t n = list_count(r, bl(r), ItemBits{2 * least::kBL, least::kT, 0});
  // Reserved whole: the count is one the record holds at the least size, a state costs a few
  // tens of times that, and growing by doubling would hold up to three times the list.
  p.states.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    objects::BlockVisibilityState& s = p.states.emplace_back();
    s.name = t(r);
    std::vector<Handle> entities = handle_list(r);
    s.set_lists(std::move(entities), handle_list(r));
  }
  return p;
}

}  // namespace drevanto::io::dwg
