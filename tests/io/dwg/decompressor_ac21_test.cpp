#include "io/dwg/decompressor_ac21/decompressor_ac21.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "io/dwg/support/dwg_compressors.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Decodes the whole of `in` into a destination of `size` bytes.
Bytes run(const Bytes& in, std::size_t size) {
  Bytes out(size);
  decompress_ac21(in, 0, in.size(), out);
  return out;
}

void copy_back(Bytes& w, std::size_t dist, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) w.push_back(w[w.size() - dist]);
}

TEST(DecompressAc21, InstructionChainCoversEveryKind) {
  const Bytes in = {
      0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',  // literal run of 8 (op + 8)
      0x37, 0x00,                                     // kind 3: length 3, distance 8
      0x12, 0x07, 0x02,                               // kind 1: length 5, distance 8; two literals follow
      'y', 'x',                                       // stored reversed
      0x05, 0x07, 0x00,                               // after literals always an instruction: kind 0, length 24
      0xF0, 0x0F, 0x80,                               // 0xF0..0xFF in a chain: kind 0, length 0x13 + 0x10, distance 16
      0x20, 0x01, 0x00, 0x00,                         // kind 2 short with length 0: copies nothing
      0x28, 0x07, 0x00, 0x00, 0x00,                   // kind 2 long: length 0x100, distance 8
      0x01, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'a',  // below 0x10 ends the chain: 9 literals
  };
  Bytes want = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  copy_back(want, 8, 3);
  copy_back(want, 8, 5);
  want.push_back('x');
  want.push_back('y');
  copy_back(want, 8, 24);
  copy_back(want, 16, 35);
  copy_back(want, 8, 0x100);
  for (char c : std::string("abcdefghi")) want.push_back(static_cast<std::uint8_t>(c));
  Bytes got = run(in, want.size() + 10);
  Bytes padded = want;
  padded.resize(want.size() + 10, 0);
  EXPECT_EQ(got, padded);
  EXPECT_EQ(decompress_ac21(in, 0, in.size(), got), want.size());
}

TEST(DecompressAc21, LiteralRunsAndTheirOrder) {
  struct Case {
    const char* name;
    Bytes in;
    Bytes want_prefix;
    std::uint64_t described;
  };
  Bytes block40 = {0x0F, 0x11};  // 0x0F then c: c + 0x17 = 40 literals
  for (int i = 0; i < 40; ++i) block40.push_back(static_cast<std::uint8_t>(i));
  Bytes want40;
  for (int q = 0; q < 32; ++q) want40.push_back(static_cast<std::uint8_t>(24 - (q / 8) * 8 + q % 8));
  for (int i = 32; i < 40; ++i) want40.push_back(static_cast<std::uint8_t>(i));

  const std::vector<Case> cases = {
      {"first byte 0x20..0x2F takes its count from the fourth", {0x20, 0xAA, 0xBB, 0x03, 'z', 'y', 'x'},
       {'x', 'y', 'z'}, 3},
      {"forty literals: one shuffled block, then eight in order", block40, want40, 40},
      {"first byte 0x05 is a run of 13", Bytes(1 + 13, 0x05), Bytes(13, 0x05), 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(64);
    EXPECT_EQ(decompress_ac21(c.in, 0, c.in.size(), out), c.described);
    EXPECT_TRUE(std::equal(c.want_prefix.begin(), c.want_prefix.end(), out.begin()));
  }
  // A run of five can only follow an instruction: stored A B C D E it comes out E A B C D.
  const Bytes five = {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x37, 0x05, 'A', 'B', 'C', 'D', 'E'};
  Bytes out = run(five, 16);
  EXPECT_EQ(Bytes(out.begin() + 11, out.begin() + 16), (Bytes{'E', 'A', 'B', 'C', 'D'}));
}

TEST(DecompressAc21, LongLiteralCounts) {
  // 0x0F 0x02: 0x17 + 2 = 25 bytes.
  Bytes in = {0x0F, 0x02};
  in.resize(2 + 25, 9);
  Bytes out(40);
  EXPECT_EQ(decompress_ac21(in, 0, in.size(), out), 25u);
  // 0x0F 0xFF, words 0xFFFF and 0x0003: 0x17 + 0xFF + 0xFFFF + 3 bytes.
  Bytes big = {0x0F, 0xFF, 0xFF, 0xFF, 0x03, 0x00};
  const std::size_t n = 0x17 + 0xFF + 0xFFFF + 3;
  big.resize(big.size() + n, 0x5A);
  Bytes dst(n);
  EXPECT_EQ(decompress_ac21(big, 0, big.size(), dst), n);
  EXPECT_EQ(dst, Bytes(n, 0x5A));
}

TEST(DecompressAc21, DistanceBeyondOutputCopiesNothingButAdvances) {
  const Bytes in = {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0x08, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22};
  // 0x3F 0x08: length 3, distance ((0xF) | (0x10 & 0x1F0)) + 1 = 32 > 8.
  Bytes out(40, 0x77);  // 32 or more: decoded in place
  decompress_ac21(in, 0, in.size(), out);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 11), (Bytes{0x77, 0x77, 0x77}));  // untouched
  EXPECT_EQ(out[11], 0xAA);  // the eight literals of op 0x00 follow at output 11 (eight keep their order)
}

TEST(DecompressAc21, ShortDestinationUsesScratch) {
  Bytes in = {0x0F, 0x09};  // 32 literals
  for (int i = 0; i < 32; ++i) in.push_back(static_cast<std::uint8_t>(i));
  Bytes full(32);
  decompress_ac21(in, 0, in.size(), full);
  Bytes small(20);
  decompress_ac21(in, 0, in.size(), small);
  EXPECT_EQ(small, Bytes(full.begin(), full.begin() + 20));
}

TEST(DecompressAc21, ReadsAndWritesStayInsideTheBuffers) {
  // A literal run far longer than both buffers: nothing is touched out of range.
  const Bytes in = {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00, 1, 2, 3};
  Bytes out(100, 0xEE);
  // Only the three literals the source holds are described (a run of three comes out 3 2 1).
  EXPECT_EQ(decompress_ac21(in, 0, in.size(), out), 3u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{3, 2, 1, 0xEE}));
  // A length that claims more than the source holds ends at the source's end.
  Bytes out2(64);
  decompress_ac21(in, 0, 1u << 30, out2);
  // A start beyond the source writes nothing.
  Bytes out3(64, 0x42);
  EXPECT_EQ(decompress_ac21(in, 1000, 10, out3), 0u);
  EXPECT_EQ(out3, Bytes(64, 0x42));

  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    Bytes src(rng() % 300);
    for (auto& b : src) b = static_cast<std::uint8_t>(rng());
    Bytes dst(rng() % 5000);
    decompress_ac21(src, rng() % 4, rng() % 400, dst);
  }
}

TEST(DecompressAc21, RoundTripsRealisticData) {
  std::mt19937 rng(3);
  Bytes data;
  const std::string words[] = {"AcDbEntity", "AcDbCircle", "DIMSTYLE", "Standard", "*Model_Space"};
  while (data.size() < 150000) {
    const auto& w = words[rng() % 5];
    data.insert(data.end(), w.begin(), w.end());
    for (int i = 0; i < 6; ++i) data.push_back(static_cast<std::uint8_t>(rng() % 5 == 0 ? rng() : 0));
    if (rng() % 50 == 0) data.insert(data.end(), 700, 0x20);  // long runs reach the long copy form
  }
  const Bytes packed = testing::compress_ac21(data);
  ASSERT_LT(packed.size(), data.size());
  Bytes out(data.size());
  EXPECT_EQ(decompress_ac21(packed, 0, packed.size(), out), data.size());
  EXPECT_EQ(out, data);
}

}  // namespace
}  // namespace drevanto::io::dwg
