#include "objects/proxy_payload.hpp"

#include <algorithm>
#include <limits>

namespace drevanto::objects {

ProxyPayload ProxyPayload::from_bytes(std::span<const std::uint8_t> bytes, std::uint32_t bits, bool given) {
  ProxyPayload p;
  p.bytes.assign(bytes.begin(), bytes.end());
  p.bit_count = bits;
  p.bit_count_given = given;
  return p;
}

ProxyPayload ProxyPayload::from_whole_bytes(std::span<const std::uint8_t> bytes) {
  const std::uint64_t bits = std::uint64_t{bytes.size()} * 8;
  return from_bytes(bytes, bits > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                            : static_cast<std::uint32_t>(bits),
                    false);
}

std::vector<std::uint8_t> ProxyPayloadView::data() const {
  // A stated bit count beyond the bytes would only add zeros; bound the output by the data held,
  // so a hostile count cannot force a large allocation.
  const std::uint64_t stated = (std::uint64_t{bit_count} + 7) / 8;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(stated, bytes.size()));
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  if (const unsigned rem = bit_count % 8; rem != 0 && !out.empty() && out.size() == stated)
    out.back() &= static_cast<std::uint8_t>(0xFFu << (8 - rem));
  return out;
}

}  // namespace drevanto::objects
