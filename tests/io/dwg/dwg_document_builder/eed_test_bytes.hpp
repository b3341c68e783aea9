/*
 * Each builder returns the bytes of one extended-data item, starting with its type byte, and cat
 * joins items in the order given into the byte list a test record carries. Numbers are stored low
 * byte first, except the handles of layer and handle items, which go high byte first.
 */
#pragma once
// Builders of raw DWG extended-data items for the builder's tests.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "types/handle.hpp"

namespace drevanto::io::dwg::eed_bytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A string item of a release before 2007, code-page bytes as stored.
inline Bytes str(std::string_view text, std::uint8_t cp0 = 0x00, std::uint8_t cp1 = 0x1E) {
  // Sized at once: g++ 12 takes an insert after a four-byte list for an overflow.
  Bytes out(4 + text.size());
  // The length has one byte here, so text may hold at most 255 bytes. The type byte stays 0 from
  // the vector's zero fill: "AB" gives 0, 2, 0x00, 0x1E, 'A', 'B'.
  out[1] = static_cast<std::uint8_t>(text.size());
  out[2] = cp0;
  out[3] = cp1;
  std::copy(text.begin(), text.end(), out.begin() + 4);
  return out;
}

// A string item of release 2007 and later; ASCII text only.
inline Bytes wstr(std::string_view text) {
  // The two-byte length counts characters, not bytes: "AB" gives 0, 2, 0, 'A', 0, 'B', 0.
  Bytes out{0, static_cast<std::uint8_t>(text.size() & 0xFF), static_cast<std::uint8_t>(text.size() >> 8)};
  for (const char c : text) out.insert(out.end(), {static_cast<std::uint8_t>(c), 0});
  return out;
}

// Type 2 is a brace: 0 opens a group, 1 closes it, and the caller must pair them.
inline Bytes open() { return {2, 0}; }
inline Bytes close() { return {2, 1}; }

// Writes eight handle bytes from the top down: 0x10 becomes the type, seven zeros, then 0x10.
inline Bytes big_endian(std::uint8_t type, Handle h) {
  Bytes out{type};
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(h >> (8 * i)));
  return out;
}
inline Bytes layer(Handle h) { return big_endian(3, h); }
inline Bytes handle(Handle h) { return big_endian(5, h); }

// One length byte, so data may hold at most 255 bytes.
inline Bytes binary(const Bytes& data) {
  Bytes out{4, static_cast<std::uint8_t>(data.size())};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Low byte first: 1.0 gives six zeros, then 0xF0, 0x3F.
inline void put_double(Bytes& out, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

inline Bytes point(double x, double y, double z, std::uint8_t type = 10) {
  Bytes out{type};
  put_double(out, x);
  put_double(out, y);
  put_double(out, z);
  return out;
}

inline Bytes real(double v, std::uint8_t type = 40) {
  Bytes out{type};
  put_double(out, v);
  return out;
}

// Going through the unsigned type keeps the bit pattern of negative values: -2 is 0xFFFE and gives
// 70, 0xFE, 0xFF.
inline Bytes i16(std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  return {70, static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)};
}

inline Bytes i32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {71, static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}

}  // namespace drevanto::io::dwg::eed_bytes
