#include "io/dwg/decompressor_ac18/decompressor_ac18.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <string>
#include <vector>

#include "io/dwg/support/dwg_compressors.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes seq(std::size_t n, std::uint8_t first = 1) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i * 7);
  return b;
}

struct Case {
  const char* name;
  Bytes input;
  std::size_t expected;
  Bytes want;
};

TEST(DecompressAc18, OpcodeFamilies) {
  const Bytes six = {1, 2, 3, 4, 5, 6};
  const Bytes lit278 = seq(278);
  // A run of 0x4010 literals reached through a long count: 0x4010 - 18 = 64 * 255 + 62.
  Bytes far_run = {0x00};
  far_run.insert(far_run.end(), 64, 0x00);
  far_run.push_back(62);
  const Bytes far_data = seq(0x4010, 3);
  far_run.insert(far_run.end(), far_data.begin(), far_data.end());
  auto far_copy = [&](std::size_t dist, std::size_t len) {
    Bytes w = far_data;
    for (std::size_t i = 0; i < len; ++i) w.push_back(w[w.size() - dist]);
    return w;
  };

  const std::vector<Case> cases = {
      {"end marker alone", {0x11}, 100, {}},
      {"leading literal run then end", concat({{0x03}, six, {0x11}}), 100, six},
      {"literal run with long count", concat({{0x00, 0x00, 0x05}, lit278}), 1000, lit278},
      // 0x42 after ...A B: three bytes from distance 1 (B B B), then two trailing literals.
      {"short copy with trailing literals", {0x01, 'x', 'y', 'A', 'B', 0x42, 0x00, 'C', 'D', 0x11}, 100,
       {'x', 'y', 'A', 'B', 'B', 'B', 'B', 'C', 'D'}},
      // 0x22: length 4, distance ((b2 << 6) | (b1 >> 2)) + 1 = 4, trailing b1 & 3 = 1.
      {"medium copy", {0x01, 'a', 'b', 'c', 'd', 0x22, (3 << 2) | 1, 0x00, 'e', 0x11}, 100,
       {'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'e'}},
      // 0x20 with long count 2: length 35 from distance 4.
      {"medium copy with long count", {0x01, 'a', 'b', 'c', 'd', 0x20, 0x02, 3 << 2, 0x00, 0x11}, 100, [] {
         Bytes w = {'a', 'b', 'c', 'd'};
         for (int i = 0; i < 35; ++i) w.push_back(w[w.size() - 4]);
         return w;
       }()},
      // 0x12: length 4, distance 0x4000 + 0x10 = 0x4010 (the first byte).
      {"far copy", concat({far_run, {0x12, 0x10 << 2, 0x00, 0x11}}), 0x10000, far_copy(0x4010, 4)},
      // 0x10 with long count 1: length 10, distance 0x4000 + 0x08.
      {"far copy with long count", concat({far_run, {0x10, 0x01, 0x08 << 2, 0x00, 0x11}}), 0x10000,
       far_copy(0x4008, 10)},
      // 0x18 adds 0x4000 to the distance, beyond the output: the copy starts at index 0.
      {"far copy past the start", concat({far_run, {0x1A, 0x00, 0x00, 0x11}}), 0x10000, [&] {
         Bytes w = far_data;
         for (std::size_t i = 0; i < 4; ++i) w.push_back(w[i]);
         return w;
       }()},
      {"distance beyond output copies from the start", {0x01, 'p', 'q', 'r', 's', 0x5C, 0x10, 0x11}, 100,
       {'p', 'q', 'r', 's', 'p', 'q', 'r', 's'}},
      {"expected size reached inside a copy", {0x01, 'a', 'b', 'c', 'd', 0xF0, 0x00, 0x11}, 6,
       {'a', 'b', 'c', 'd', 'd', 'd'}},
      {"input ends before the expected size", {0x02, 1, 2, 3, 4, 5}, 100, {1, 2, 3, 4, 5}},
      {"truncated operand ends decoding", {0x01, 1, 2, 3, 4, 0x22, 0x04}, 100, {1, 2, 3, 4}},
      {"long count cut by the end", {0x01, 1, 2, 3, 4, 0x20, 0x00, 0x00}, 100, {1, 2, 3, 4}},
      {"copy before any output writes zeros", {0x44, 0x00, 0x11}, 100, {0, 0, 0}},
      {"literal run past the end of the input", {0x0F, 1, 2}, 100, {1, 2}},
      {"zero expected size", {0x03, 1, 2, 3, 4, 5, 6}, 0, {}},
      {"empty input", {}, 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decompress_ac18(c.input, c.expected), c.want);
  }
}

TEST(DecompressAc18, RoundTripsRealisticData) {
  std::mt19937 rng(7);
  Bytes data;
  const std::string words[] = {"AcDbEntity", "AcDbLine", "LAYER", "0", "Continuous", "ByLayer"};
  while (data.size() < 200000) {
    const auto& w = words[rng() % 6];
    data.insert(data.end(), w.begin(), w.end());
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(rng() % 7 == 0 ? rng() : 0));
  }
  const Bytes packed = testing::compress_ac18(data);
  ASSERT_LT(packed.size(), data.size());
  EXPECT_EQ(decompress_ac18(packed, data.size()), data);
}

// A corrupt expected size does not allocate more than the input can produce, and random
// input never reads or writes out of range (checked by the sanitizers).
TEST(DecompressAc18, HostileInputStaysBounded) {
  const Bytes tiny = {0x01, 1, 2, 3, 4, 0x11};
  EXPECT_EQ(decompress_ac18(tiny, std::size_t{1} << 40).size(), 4u);
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    Bytes in(rng() % 600);
    for (auto& b : in) b = static_cast<std::uint8_t>(rng());
    const std::size_t expected = rng() % 70000;
    const Bytes out = decompress_ac18(in, expected);
    EXPECT_LE(out.size(), expected);
    EXPECT_LE(out.size(), max_ac18_output(in.size()));
    // Into a buffer that was never cleared: the same bytes, so nothing unwritten was read.
    Bytes place(std::min<std::uint64_t>(expected, max_ac18_output(in.size())), 0xA5);
    ASSERT_EQ(decompress_ac18_into(in, place), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), place.begin()));
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
