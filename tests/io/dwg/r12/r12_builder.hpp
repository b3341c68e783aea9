#pragma once
// Hand-built release-12 drawings for the decoder tests. The format is byte-aligned and
// little-endian, so records are assembled from plain byte fields; every CRC is computed here with
// the format's own parameters (reflected 0xA001, seed 0xC0C1), independently of the decoder.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace drevanto::testing::r12 {

using Bytes = std::vector<std::uint8_t>;

inline std::uint16_t test_crc(const std::uint8_t* p, std::size_t n) {
  std::uint16_t crc = 0xC0C1;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// Little-endian field appender.
struct Fields {
  Bytes b;
  Fields& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Fields& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
  Fields& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
  Fields& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }
  Fields& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Fields& f64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
  }
  Fields& raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Fields& raw(const Bytes& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Fields& fixed_text(std::string_view s, std::size_t width) {
    Bytes f(width, 0);
    std::memcpy(f.data(), s.data(), std::min(width, s.size()));
    return raw(f);
  }
  // An entity text: u16 length, then the bytes.
  Fields& text(std::string_view s) { return u16(static_cast<std::uint16_t>(s.size())).raw(s); }
};

inline void append_crc(Bytes& b) {
  const auto crc = test_crc(b.data(), b.size());
  b.push_back(static_cast<std::uint8_t>(crc));
  b.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// One entity record: type, flags, length, then `fields` (layer index, option word, ...), CRC.
inline Bytes entity_record(std::uint8_t type, std::uint8_t flags, const Bytes& fields) {
  Bytes b{type, flags, 0, 0};
  b.insert(b.end(), fields.begin(), fields.end());
  const auto len = static_cast<std::uint16_t>(b.size() + 2);
  b[2] = static_cast<std::uint8_t>(len);
  b[3] = static_cast<std::uint8_t>(len >> 8);
  append_crc(b);
  return b;
}

// One table record of `size` bytes: flags, 32-byte name, an unused i16, the fields, zero padding,
// CRC.
inline Bytes table_record(std::size_t size, std::uint8_t flags, std::string_view name, const Bytes& fields) {
  Fields f;
  f.u8(flags).fixed_text(name, 32).i16(0).raw(fields);
  f.b.resize(size - 2, 0);
  append_crc(f.b);
  return f.b;
}

// A layer record (colour, linetype index 0) and a plain linetype record with no dashes.
inline Bytes layer_record(std::string_view name, std::int16_t color) {
  return table_record(41, 0, name, Fields().i16(color).i16(0).b);
}
inline Bytes linetype_record(std::string_view name) {
  Fields f;
  f.fixed_text("", 48).u8(65).u8(0).f64(0);
  for (int i = 0; i < 12; ++i) f.f64(0);
  return table_record(191, 0, name, f.b);
}

inline constexpr std::array<std::size_t, 10> kDescriptorOffsets = {0x2C, 0x36, 0x40, 0x4A, 0x54,
                                                                   0x3EF, 0x500, 0x512, 0x522, 0x69F};
inline constexpr std::array<std::uint16_t, 10> kRecordSizes = {45, 41, 198, 191, 153, 109, 253, 37, 324, 43};
inline constexpr std::array<std::uint8_t, 16> kEntitySentinel = {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30,
                                                                  0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01};
inline constexpr std::array<std::uint8_t, 16> kBlockSentinel = {0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C,
                                                                 0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26};

inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, static_cast<std::uint16_t>(v));
  put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// A whole drawing: header (CRC and sentinel), entity region, block region, then the tables.
struct DrawingBuilder {
  std::uint16_t variable_count = 204;
  std::vector<Bytes> entities;
  std::vector<Bytes> blocks;
  std::array<std::vector<Bytes>, 10> tables;
  // Edits the header bytes (before the CRC is written).
  std::function<void(Bytes&)> edit_header;

  std::size_t crc_offset() const { return variable_count == 205 ? 1725 : 1723; }

  Bytes build() const {
    Bytes f(crc_offset(), 0);
    std::memcpy(f.data(), "AC1009", 6);
    put16(f, 0x11, variable_count);
    // Header texts and numbers stay zero; a zero code page means ANSI_1252.
    f.resize(crc_offset() + 2);
    f.insert(f.end(), kEntitySentinel.begin(), kEntitySentinel.end());
    const std::size_t entity_start = f.size();
    for (const auto& r : entities) f.insert(f.end(), r.begin(), r.end());
    const std::size_t entity_end = f.size();
    for (const auto s : kEntitySentinel) f.push_back(static_cast<std::uint8_t>(s ^ 0xFF));
    std::size_t block_start = 0, block_size = 0;
    if (!blocks.empty()) {
      f.insert(f.end(), kBlockSentinel.begin(), kBlockSentinel.end());
      block_start = f.size();
      for (const auto& r : blocks) f.insert(f.end(), r.begin(), r.end());
      block_size = f.size() - block_start;
      for (const auto s : kBlockSentinel) f.push_back(static_cast<std::uint8_t>(s ^ 0xFF));
    }
    std::array<std::size_t, 10> table_start{};
    for (std::size_t i = 0; i < 10; ++i) {
      table_start[i] = f.size();
      for (const auto& r : tables[i]) f.insert(f.end(), r.begin(), r.end());
    }
    put32(f, 0x14, static_cast<std::uint32_t>(entity_start));
    put32(f, 0x18, static_cast<std::uint32_t>(entity_end));
    put32(f, 0x1C, static_cast<std::uint32_t>(block_start));
    put32(f, 0x20, static_cast<std::uint32_t>(block_size) | 0x40000000u);
    for (std::size_t i = 0; i < 10; ++i) {
      const auto at = kDescriptorOffsets[i];
      put16(f, at, tables[i].empty() ? 0 : static_cast<std::uint16_t>(tables[i][0].size()));
      put16(f, at + 2, static_cast<std::uint16_t>(tables[i].size()));
      put32(f, at + 6, static_cast<std::uint32_t>(table_start[i]));
    }
    if (edit_header) edit_header(f);
    rewrite_header_crc(f);
    return f;
  }

  void rewrite_header_crc(Bytes& f) const {
    const auto crc = test_crc(f.data(), crc_offset());
    put16(f, crc_offset(), crc);
  }
};

}  // namespace drevanto::testing::r12
