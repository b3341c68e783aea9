#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

// Writes DWG bit data most significant bit first, the encodings mirroring DwgBitReader's reads.
// A byte is appended to the buffer as soon as its eighth bit is written. Never fails.
class DwgBitWriter {
 public:
  DwgBitWriter() = default;
  explicit DwgBitWriter(std::size_t reserve_bytes) { buffer_.reserve(reserve_bytes); }

  void write_bit(bool value);                  // B
  void write_2bits(std::uint8_t value);        // BB: the two low bits, higher first
  void write_byte(std::uint8_t value);         // RC
  void write_bytes(std::span<const std::uint8_t> bytes);  // RC each
  void write_bit_short(std::int16_t value);    // BS
  void write_bit_long(std::int32_t value);     // BL
  // BLL: byte count in three bits, then the low bytes least significant first. The count field
  // holds at most 7, so a value needing eight bytes is written as 0x00FFFFFFFFFFFFFF, the largest
  // it can carry: a size or count stays huge rather than wrapping to something small.
  void write_bit_long_long(std::uint64_t value);
  void write_bit_double(double value);         // BD
  void write_3bit_double(const Vector3& value);  // 3BD
  // H: reference code in the high nibble, the number of significant value bytes in the low
  // nibble, then those bytes most significant first.
  void write_handle(std::uint8_t code, Handle value);

  // Completes the pending byte with zero bits.
  void flush();
  // The bytes so far, the pending byte included, without changing the writer.
  std::vector<std::uint8_t> to_bytes_snapshot() const;

  // Bits written so far.
  std::uint64_t position_in_bits() const { return buffer_.size() * 8 + bit_index_; }
  std::uint8_t bit_index() const { return bit_index_; }
  const std::vector<std::uint8_t>& completed_bytes() const { return buffer_; }

 private:
  // The low n bits of value, n from 1 to 32, higher first.
  void write_bits(std::uint32_t value, unsigned n);

  std::vector<std::uint8_t> buffer_;
  std::uint8_t bit_index_ = 0;
  std::uint8_t pending_ = 0;
};

}  // namespace drevanto::io::dwg
