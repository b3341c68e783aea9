#include "objects/proxy_payload.hpp"

#include <algorithm>
#include <limits>

namespace drevanto::objects {

ProxyPayload ProxyPayload::from_bytes(std::span<const std::uint8_t> bytes, std::uint32_t bits, bool given) {
  ProxyPayload p;
  p.bit_count = bits;
  p.bit_count_given = given;
  p.records.reserve((bytes.size() + kChunkBytes - 1) / kChunkBytes);
  std::uint32_t index = 0;
  std::uint32_t offset = 0;
  for (std::size_t pos = 0; pos < bytes.size(); pos += kChunkBytes) {
    const std::size_t n = std::min(kChunkBytes, bytes.size() - pos);
    const std::uint64_t left = offset >= bits ? 0 : bits - offset;
    const auto chunk_bits = static_cast<std::uint32_t>(std::min<std::uint64_t>(8 * n, left));
    ProxyPayloadRecord r;
    r.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
    r.index = index++;
    r.bit_offset = offset;
    r.bit_count = chunk_bits;
    const std::uint64_t next = std::uint64_t{offset} + chunk_bits;
    offset = next > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                               : static_cast<std::uint32_t>(next);
    p.records.push_back(std::move(r));
  }
  return p;
}

ProxyPayload ProxyPayload::from_whole_bytes(std::span<const std::uint8_t> bytes) {
  const std::uint64_t bits = std::uint64_t{bytes.size()} * 8;
  return from_bytes(bytes, bits > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                            : static_cast<std::uint32_t>(bits),
                    false);
}

std::vector<std::uint8_t> ProxyPayload::data() const {
  std::vector<const ProxyPayloadRecord*> order;
  order.reserve(records.size());
  for (const auto& r : records) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(),
                   [](const ProxyPayloadRecord* a, const ProxyPayloadRecord* b) { return a->index < b->index; });
  // A stated bit count beyond the chunks' bytes would only add zeros; bound the output by the data
  // held, so a hostile count cannot force a large allocation.
  std::uint64_t held = 0;
  for (const auto& r : records) held += r.bytes.size();
  const std::uint64_t stated = (std::uint64_t{bit_count} + 7) / 8;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::min(stated, held)), 0);
  for (const auto* r : order) {
    const std::size_t p = r->bit_offset / 8;
    if (p >= out.size()) continue;
    const std::size_t n = std::min({r->bytes.size(), (std::size_t{r->bit_count} + 7) / 8, out.size() - p});
    std::copy_n(r->bytes.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(p));
  }
  if (const unsigned rem = bit_count % 8; rem != 0 && !out.empty() && out.size() == stated)
    out.back() &= static_cast<std::uint8_t>(0xFFu << (8 - rem));
  return out;
}

}  // namespace drevanto::objects
