#pragma once
// Encodings the bit writer does not offer itself, composed from its primitives, so the reader's
// whole table can be round-tripped.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg::testing {

inline void write_raw_short(DwgBitWriter& w, std::uint16_t v) {
  w.write_byte(static_cast<std::uint8_t>(v));
  w.write_byte(static_cast<std::uint8_t>(v >> 8));
}
inline void write_raw_long(DwgBitWriter& w, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) w.write_byte(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void write_raw_double(DwgBitWriter& w, double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  for (int i = 0; i < 8; ++i) w.write_byte(static_cast<std::uint8_t>(bits >> (8 * i)));
}
// DD against a default: the shortest form that reproduces the value bit for bit.
inline void write_dd(DwgBitWriter& w, double value, double default_value) {
  const auto v = std::bit_cast<std::uint64_t>(value);
  const auto d = std::bit_cast<std::uint64_t>(default_value);
  if (v == d) {
    w.write_2bits(0);
  } else if ((v >> 32) == (d >> 32)) {
    w.write_2bits(1);
    write_raw_long(w, static_cast<std::uint32_t>(v));
  } else if ((v >> 48) == (d >> 48)) {
    w.write_2bits(2);
    w.write_byte(static_cast<std::uint8_t>(v >> 32));
    w.write_byte(static_cast<std::uint8_t>(v >> 40));
    write_raw_long(w, static_cast<std::uint32_t>(v));
  } else {
    w.write_2bits(3);
    write_raw_double(w, value);
  }
}
inline void write_ot(DwgBitWriter& w, std::uint16_t type, DxfVersion release) {
  if (release < DxfVersion::AC1024) {
    w.write_bit_short(static_cast<std::int16_t>(type));
  } else if (type < 256) {
    w.write_2bits(0);
    w.write_byte(static_cast<std::uint8_t>(type));
  } else if (type >= 0x1F0 && type < 0x1F0 + 256) {
    w.write_2bits(1);
    w.write_byte(static_cast<std::uint8_t>(type - 0x1F0));
  } else {
    w.write_2bits(2);
    write_raw_short(w, type);
  }
}
// TV before R2007 (bytes as given), TU from R2007 on (ASCII widened to UTF-16LE).
inline void write_text(DwgBitWriter& w, const std::string& text, DxfVersion release) {
  w.write_bit_short(static_cast<std::int16_t>(text.size()));
  for (const char c : text) {
    w.write_byte(static_cast<std::uint8_t>(c));
    if (release >= DxfVersion::AC1021) w.write_byte(0);
  }
}
inline void write_be(DwgBitWriter& w, const Vector3& v, DxfVersion release) {
  if (release >= DxfVersion::AC1015) {
    if (v == Vector3::unit_z()) {
      w.write_bit(true);
      return;
    }
    w.write_bit(false);
  }
  w.write_3bit_double(v);
}
inline void write_bt(DwgBitWriter& w, double t, DxfVersion release) {
  if (release >= DxfVersion::AC1015) {
    if (t == 0.0) {
      w.write_bit(true);
      return;
    }
    w.write_bit(false);
  }
  w.write_bit_double(t);
}
// CMC from R2004 on: index, colour value, flags and the names.
inline void write_cmc_2004(DwgBitWriter& w, std::uint32_t raw, const std::string* name, const std::string* book,
                           DxfVersion release) {
  w.write_bit_short(0);
  w.write_bit_long(static_cast<std::int32_t>(raw));
  w.write_byte(static_cast<std::uint8_t>((name ? 1 : 0) | (book ? 2 : 0)));
  if (name) write_text(w, *name, release);
  if (book) write_text(w, *book, release);
}

}  // namespace drevanto::io::dwg::testing
