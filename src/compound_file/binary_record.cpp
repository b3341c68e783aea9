/*
 * Cuts a byte sequence into numbered chunks and puts such chunks back together, so that joining
 * what was split gives the same bytes, even if the list was reordered in between.
 */
#include "compound_file/binary_record.hpp"

#include <algorithm>

namespace drevanto::compound_file {

std::vector<BinaryRecord> BinaryRecord::split(std::span<const std::uint8_t> bytes, std::size_t max_size) {
  // A step of zero would keep the loop from advancing. Ten bytes with a step of 4 give chunks of
  // 4, 4 and 2 bytes, numbered 0, 1 and 2.
  const std::size_t step = std::max<std::size_t>(max_size, 1);
  std::vector<BinaryRecord> out;
  out.reserve(bytes.size() / step + 1);
  std::uint32_t index = 0;
  for (std::size_t pos = 0; pos < bytes.size(); pos += step) {
    const auto piece = bytes.subspan(pos, std::min(step, bytes.size() - pos));
    out.push_back({std::vector<std::uint8_t>(piece.begin(), piece.end()), index++});
  }
  return out;
}

std::vector<std::uint8_t> BinaryRecord::join(const std::vector<BinaryRecord>& records) {
  std::size_t total = 0;
  bool ordered = true;
  for (std::size_t i = 0; i < records.size(); ++i) {
    total += records[i].data.size();
    if (i > 0 && records[i].index < records[i - 1].index) ordered = false;
  }
  std::vector<std::uint8_t> out;
  out.reserve(total);
  if (ordered) {
    for (const auto& r : records) out.insert(out.end(), r.data.begin(), r.data.end());
    return out;
  }
  // Pointers are sorted, which leaves the caller's list untouched and moves no chunk data.
  std::vector<const BinaryRecord*> order;
  order.reserve(records.size());
  for (const auto& r : records) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->index < b->index; });
  for (const auto* r : order) out.insert(out.end(), r->data.begin(), r->data.end());
  return out;
}

}  // namespace drevanto::compound_file
