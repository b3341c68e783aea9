#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace drevanto::objects {

// One chunk of a proxy payload: at most 127 bytes with the bits of the payload it holds.
struct ProxyPayloadRecord {
  std::vector<std::uint8_t> bytes;
  std::uint32_t index = 0;
  std::uint32_t bit_offset = 0;
  std::uint32_t bit_count = 0;

  friend bool operator==(const ProxyPayloadRecord&, const ProxyPayloadRecord&) = default;
};

// The binary data of a proxy entity or object, or of a registered-class envelope.
struct ProxyPayload {
  static constexpr std::size_t kChunkBytes = 127;

  std::vector<ProxyPayloadRecord> records;
  std::uint32_t bit_count = 0;
  // True when the bit count was stated apart from the byte count (it may end inside a byte).
  bool bit_count_given = false;

  // Cuts `bytes` into chunks; each chunk holds min(8 x its bytes, the bits still unassigned).
  static ProxyPayload from_bytes(std::span<const std::uint8_t> bytes, std::uint32_t bits, bool bit_count_given);
  // Eight bits per byte, clamped to the 32-bit range.
  static ProxyPayload from_whole_bytes(std::span<const std::uint8_t> bytes);
  // The reassembled ceil(bit_count / 8) bytes (never more than the chunks hold), chunks placed by
  // index, unused low bits of the last byte cleared.
  std::vector<std::uint8_t> data() const;

  friend bool operator==(const ProxyPayload&, const ProxyPayload&) = default;
};

}  // namespace drevanto::objects
