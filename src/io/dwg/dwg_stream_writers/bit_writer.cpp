/*
 * Packs values into buffer_ as a bit stream, using a short form where the encoding has one and
 * announcing it in a prefix or count written first. Whatever is not byte-aligned goes through
 * write_bits, which collects bits in pending_ and moves it to buffer_ at the eighth. Between calls
 * bit_index_ is 0 to 7, and 0 means nothing is pending, which the byte-aligned shortcuts rely on.
 */
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

#include <bit>

namespace drevanto::io::dwg {

namespace {

// Number of bytes needed for v: 0 for 0, else the smallest n with v < 2^(8n).
unsigned significant_bytes(std::uint64_t v) { return static_cast<unsigned>((std::bit_width(v) + 7) / 8); }

}  // namespace

void DwgBitWriter::write_bits(std::uint32_t value, unsigned n) {
  while (n > 0) {
    const unsigned room = 8u - bit_index_;
    const unsigned take = n < room ? n : room;
    // With six bits pending, the byte 0xA5 is split: the first pass puts its top bits 10 into the
    // two free places, the second puts 100101 at the top of the next byte.
    const std::uint32_t chunk = (value >> (n - take)) & ((1u << take) - 1u);
    pending_ = static_cast<std::uint8_t>(pending_ | (chunk << (room - take)));
    bit_index_ = static_cast<std::uint8_t>(bit_index_ + take);
    n -= take;
    if (bit_index_ == 8) {
      buffer_.push_back(pending_);
      pending_ = 0;
      bit_index_ = 0;
    }
  }
}

void DwgBitWriter::write_bit(bool value) { write_bits(value ? 1u : 0u, 1); }
void DwgBitWriter::write_2bits(std::uint8_t value) { write_bits(value & 3u, 2); }

void DwgBitWriter::write_byte(std::uint8_t value) {
  if (bit_index_ == 0) {
    buffer_.push_back(value);
    return;
  }
  write_bits(value, 8);
}

void DwgBitWriter::write_bytes(std::span<const std::uint8_t> bytes) {
  if (bit_index_ == 0) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return;
  }
  for (const std::uint8_t b : bytes) write_bits(b, 8);
}

void DwgBitWriter::write_bit_short(std::int16_t value) {
  if (value == 0) {
    write_2bits(2);
  } else if (value == 256) {
    // 256 does not fit the one-byte form, so its own prefix saves the full sixteen bits.
    write_2bits(3);
  } else if (value > 0 && value < 256) {
    write_2bits(1);
    write_byte(static_cast<std::uint8_t>(value));
  } else {
    // Negative values and those above 256 go out whole, low byte first: -2 gives FE FF.
    const auto u = static_cast<std::uint16_t>(value);
    write_2bits(0);
    write_byte(static_cast<std::uint8_t>(u));
    write_byte(static_cast<std::uint8_t>(u >> 8));
  }
}

void DwgBitWriter::write_bit_long(std::int32_t value) {
  if (value == 0) {
    write_2bits(2);
  } else if (value > 0 && value < 256) {
    write_2bits(1);
    write_byte(static_cast<std::uint8_t>(value));
  } else {
    const auto u = static_cast<std::uint32_t>(value);
    write_2bits(0);
    for (unsigned i = 0; i < 4; ++i) write_byte(static_cast<std::uint8_t>(u >> (8 * i)));
  }
}

void DwgBitWriter::write_bit_long_long(std::uint64_t value) {
  constexpr std::uint64_t kLargest = 0x00FFFFFFFFFFFFFFull;
  if (value > kLargest) value = kLargest;
  // 0x1234 gives a count of 2 and the bytes 34 12; zero is the three count bits alone.
  const unsigned n = significant_bytes(value);
  write_bits(n, 3);
  for (unsigned i = 0; i < n; ++i) write_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void DwgBitWriter::write_bit_double(double value) {
  if (value == 0.0) {  // negative zero too
    write_2bits(2);
  } else if (value == 1.0) {
    write_2bits(1);
  } else {
    // NaN equals neither 0 nor 1, so it is written here with its exact bits.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    write_2bits(0);
    for (unsigned i = 0; i < 8; ++i) write_byte(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
}

void DwgBitWriter::write_3bit_double(const Vector3& value) {
  write_bit_double(value.x);
  write_bit_double(value.y);
  write_bit_double(value.z);
}

void DwgBitWriter::write_handle(std::uint8_t code, Handle value) {
  const unsigned n = significant_bytes(value);
  // Code 5 with handle 0x1A2 gives 52 01 A2; a zero handle is the code byte alone.
  write_byte(static_cast<std::uint8_t>(((code & 0x0Fu) << 4) | n));
  for (unsigned i = n; i > 0; --i) write_byte(static_cast<std::uint8_t>(value >> (8 * (i - 1))));
}

// Take position_in_bits before this call when the exact length matters, as the padding counts
// afterwards.
void DwgBitWriter::flush() {
  if (bit_index_ == 0) return;
  buffer_.push_back(pending_);
  pending_ = 0;
  bit_index_ = 0;
}

std::vector<std::uint8_t> DwgBitWriter::to_bytes_snapshot() const {
  std::vector<std::uint8_t> out;
  out.reserve(buffer_.size() + 1);
  out = buffer_;
  if (bit_index_ != 0) out.push_back(pending_);
  return out;
}

}  // namespace drevanto::io::dwg
