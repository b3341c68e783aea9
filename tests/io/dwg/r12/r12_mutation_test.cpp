// Damaged release-12 drawings: truncated, with flipped bytes, with hostile sizes and counts (CRCs
// recomputed so the damage reaches the readers behind them). Every run ends with a drawing or an
// error value; the sanitizers catch what a plain assertion cannot.
#include <gtest/gtest.h>

#include "io/dwg/r12/r12_decoder.hpp"
#include "io/dwg/r12/r12_document.hpp"
#include "r12_builder.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::r12::DREVANTO_TEST_FILE_ID {
namespace {

using testing::r12::Bytes;
using testing::r12::put16;
using testing::r12::put32;
using testing::r12::test_crc;

void expect_contained(const Bytes& file) {
  const auto d = decode_drawing(file);
  if (d) {
    EXPECT_FALSE(synthesize_dxf(*d).empty());
    // The whole read, DXF pass included, ends with a document or an error value.
    const auto doc = read_decoded(*d);
    if (!doc) {
      EXPECT_FALSE(doc.error().message().empty());
    }
  } else {
    EXPECT_EQ(d.error().kind(), DxfError::Kind::InvalidFormat);
    EXPECT_FALSE(d.error().text().empty());
  }
}

std::size_t crc_offset(const Bytes& f) { return (f[0x11] | (f[0x12] << 8)) == 205 ? 1725 : 1723; }
void fix_header_crc(Bytes& f) { put16(f, crc_offset(f), test_crc(f.data(), crc_offset(f))); }

// The records of the entity region as (offset, length), walked by their length fields.
std::vector<std::pair<std::size_t, std::size_t>> entity_records(const Bytes& f) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::size_t start = f[0x14] | (f[0x15] << 8) | (f[0x16] << 16);
  const std::size_t end = f[0x18] | (f[0x19] << 8) | (f[0x1A] << 16);
  for (std::size_t o = start; o + 4 <= end;) {
    const std::size_t len = f[o + 2] | (f[o + 3] << 8);
    if (len < 6 || o + len > end) break;
    out.emplace_back(o, len);
    o += len;
  }
  return out;
}

class R12Mutation : public ::testing::TestWithParam<std::string> {};

TEST_P(R12Mutation, DamageStaysContained) {
  const auto path = drevanto::testing::fixtures_dir() / "r12" / GetParam();
  if (drevanto::testing::fixtures_dir().empty() || !std::filesystem::exists(path)) GTEST_SKIP() << "fixture absent";
  const Bytes good = drevanto::testing::file_bytes(path);
  ASSERT_TRUE(decode_drawing(good).has_value());

  // Truncations at many points, the header's end and every region boundary included.
  for (std::size_t i = 0; i <= 64; ++i) {
    const std::size_t n = good.size() * i / 64;
    SCOPED_TRACE("truncated to " + std::to_string(n));
    expect_contained(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
  }
  // Flipped bytes, CRCs left as they are.
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 200; ++i) {
    auto f = good;
    const std::size_t at = next() % f.size();
    f[at] ^= static_cast<std::uint8_t>(1u << (next() % 8));
    SCOPED_TRACE("flip at " + std::to_string(at));
    expect_contained(f);
  }
  // Hostile sizes and counts in the header, its CRC recomputed.
  const std::size_t u32_fields[] = {0x14, 0x18, 0x1C, 0x20, 0x24, 0x28};
  for (const auto at : u32_fields)
    for (const std::uint32_t v : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x3FFFFFFFu, 0u, 16u}) {
      auto f = good;
      put32(f, at, v);
      fix_header_crc(f);
      SCOPED_TRACE("header field " + std::to_string(at) + " = " + std::to_string(v));
      expect_contained(f);
    }
  for (const auto at : testing::r12::kDescriptorOffsets)
    for (const int field : {0, 2, 6}) {
      auto f = good;
      if (field == 6) {
        put32(f, at + 6, 0xFFFFFFFF);
      } else {
        put16(f, at + field, 0xFFFF);
      }
      fix_header_crc(f);
      SCOPED_TRACE("descriptor " + std::to_string(at) + " field " + std::to_string(field));
      expect_contained(f);
    }
  // Entity records with a damaged field behind a valid CRC: lengths, counts and indexes set to
  // all ones reach the body and extended-data readers.
  const auto records = entity_records(good);
  for (std::size_t r = 0; r < records.size(); r += 1 + records.size() / 40) {
    const auto [off, len] = records[r];
    for (std::size_t k = 4; k + 2 < len; k += 1 + len / 8) {
      auto f = good;
      f[off + k] = 0xFF;
      if (k + 3 < len) f[off + k + 1] = 0xFF;
      put16(f, off + len - 2, test_crc(f.data() + off, len - 2));
      SCOPED_TRACE("record at " + std::to_string(off) + " byte " + std::to_string(k));
      expect_contained(f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, R12Mutation,
                         ::testing::Values("ACEB10.dwg", "entities-2d.dwg", "entities-3d.dwg", "perl_ac1009_DIM1.dwg",
                                           "perl_ac1009_INSERT2.dwg"),
                         [](const auto& info) {
                           std::string n = info.param.substr(0, info.param.find('.'));
                           for (auto& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
}  // namespace drevanto::io::dwg::r12
