#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace drevanto::objects {

// The binary data of a proxy entity or object, or of a registered-class envelope: the bytes as
// stored, in one block, and how many of their bits count. A drawing holds thousands of short
// payloads: a block each, rather than one per 127-byte line of the DXF text, which the writer
// cuts itself.
// A payload's bytes and bit count, wherever they are held.
struct ProxyPayloadView {
  std::span<const std::uint8_t> bytes;
  std::uint32_t bit_count = 0;
  bool bit_count_given = false;

  // The ceil(bit_count / 8) bytes (never more than are held), unused low bits of the last byte
  // cleared.
  std::vector<std::uint8_t> data() const;
};

struct ProxyPayload {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bit_count = 0;
  // True when the bit count was stated apart from the byte count (it may end inside a byte).
  bool bit_count_given = false;

  static ProxyPayload from_bytes(std::span<const std::uint8_t> bytes, std::uint32_t bits, bool bit_count_given);
  // Eight bits per byte, clamped to the 32-bit range.
  static ProxyPayload from_whole_bytes(std::span<const std::uint8_t> bytes);
  // The ceil(bit_count / 8) bytes (never more than are held), unused low bits of the last byte
  // cleared.
  std::vector<std::uint8_t> data() const { return view().data(); }
  ProxyPayloadView view() const { return {bytes, bit_count, bit_count_given}; }

  friend bool operator==(const ProxyPayload&, const ProxyPayload&) = default;
};

}  // namespace drevanto::objects
