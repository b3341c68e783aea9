#include "io/dwg/reed_solomon/reed_solomon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "io/dwg/support/dwg_compressors.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Interleaves `data` into blocks of k data bytes each (parity left zero).
Bytes interleave(const Bytes& data, std::uint32_t n, std::uint32_t k) {
  Bytes stored(static_cast<std::size_t>(n) * 255, 0);
  for (std::size_t m = 0; m < data.size(); ++m) {
    const std::size_t i = m / k, j = m % k;
    stored[i + j * n] = data[m];
  }
  return stored;
}

TEST(Ac21PageLayout, Sizes) {
  struct Case {
    std::uint64_t c, f;
    std::uint32_t k;
    std::uint64_t total;
    std::uint32_t blocks;
  };
  const Case ok[] = {{1, 1, 239, 8, 1}, {300, 1, 251, 304, 2}, {0x7400, 1, 251, 0x7400, 119}, {100, 3, 239, 312, 2}};
  for (const auto& c : ok) {
    SCOPED_TRACE(c.c);
    const auto l = ac21_page_layout(c.c, c.f, c.k);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->total_size, c.total);
    EXPECT_EQ(l->block_count, c.blocks);
    EXPECT_EQ(l->stored_size, c.blocks * 255u);
  }
  const auto zero = ac21_page_layout(0, 1, 239);
  ASSERT_FALSE(zero.has_value());
  EXPECT_EQ(zero.error().message(),
            "Invalid file format: Invalid page buffer size: 0 (compressed=0, factor=1, aligned=0)");
  EXPECT_FALSE(ac21_page_layout(100'000'008, 1, 251).has_value());
  EXPECT_TRUE(ac21_page_layout(100'000'000, 1, 251).has_value());
  EXPECT_FALSE(ac21_page_layout(8, UINT64_MAX, 251).has_value());  // product overflows
}

TEST(RsDeinterleave, TakesDataBytesInBlockOrder) {
  // 300 data bytes with k = 251: 251 from block 0 (even positions), 49 from block 1 (odd).
  Bytes data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 3 + 1);
  const Bytes stored = interleave(data, 2, 251);
  EXPECT_EQ(stored[0], data[0]);
  EXPECT_EQ(stored[2], data[1]);
  EXPECT_EQ(stored[1], data[251]);
  EXPECT_EQ(rs_deinterleave(stored, 300, 2, 251), data);
}

TEST(RsDeinterleave, CutShortKeepsWhatTheFileHolds) {
  // Three blocks of 239 (717 data bytes): byte j of block i sits at i + 3 * j, so a cut takes
  // the last rows of every block. The contiguous form stops at the first byte lacking; the
  // held form keeps every byte held at its place, zeros between.
  Bytes data(717);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const Bytes stored = interleave(data, 3, 239);
  struct Case {
    const char* name;
    std::size_t stored_size;
    std::uint64_t total;
    std::size_t contiguous;
    std::size_t extent;  // of the held form
  };
  const Case cases[] = {
      {"whole", 765, 717, 717, 717},
      {"only parity lost", 717, 717, 717, 717},
      {"last data byte of block 2 lost", 716, 717, 716, 716},
      {"last data row lost", 714, 717, 238, 716},
      {"one row left", 3, 717, 1, 479},
      {"two bytes stored", 2, 717, 1, 240},
      {"nothing stored", 0, 717, 0, 0},
      {"8 bytes of block 0, held", 22, 8, 8, 8},  // the 8th sits at 7 * 3
      {"8 bytes of block 0, the 8th lost", 21, 8, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes cut(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(c.stored_size));
    EXPECT_EQ(rs_held_size(cut.size(), c.total, 3, 239), c.contiguous);
    const Bytes got = rs_deinterleave(cut, c.total, 3, 239);
    ASSERT_EQ(got.size(), c.contiguous);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    const Bytes held = rs_deinterleave_held(cut, c.total, 3, 239);
    ASSERT_EQ(held.size(), c.extent);
    for (std::size_t d = 0; d < held.size(); ++d) {
      const bool in_file = d / 239 + (d % 239) * 3 < cut.size();
      ASSERT_EQ(held[d], in_file ? data[d] : 0) << d;
    }
  }
}

TEST(DecodeAc21Page, StoredAndCompressedPages) {
  Bytes text;
  for (int i = 0; i < 4000; ++i) text.push_back(static_cast<std::uint8_t>("AcDbBlockReference"[i % 18]));
  const Bytes packed = testing::compress_ac21(text);
  const auto layout = ac21_page_layout(packed.size(), 1, 251);
  ASSERT_TRUE(layout.has_value());
  const Bytes stored = interleave(packed, layout->block_count, 251);
  const auto page = decode_ac21_page(stored, layout->total_size, layout->block_count, 251, packed.size(), text.size());
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, text);

  // Equal sizes: stored as is, cut to the compressed size.
  const auto raw_layout = ac21_page_layout(10, 1, 251);
  const Bytes raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const auto plain = decode_ac21_page(interleave(raw, 1, 251), raw_layout->total_size, 1, 251, 10, 10);
  EXPECT_EQ(*plain, raw);
  // The same page cut 9 bytes short of its 255 keeps all its data; cut inside it, what it holds.
  const Bytes whole = interleave(raw, 1, 251);
  EXPECT_EQ(*decode_ac21_page(Bytes(whole.begin(), whole.end() - 9), raw_layout->total_size, 1, 251, 10, 10), raw);
  EXPECT_EQ(*decode_ac21_page(Bytes(whole.begin(), whole.begin() + 4), raw_layout->total_size, 1, 251, 10, 10),
            (Bytes{1, 2, 3, 4}));

  // A huge uncompressed size on a small page: bounded by what the data describes.
  const auto bounded = decode_ac21_page(stored, layout->total_size, layout->block_count, 251, packed.size(),
                                        std::uint64_t{1} << 40);
  ASSERT_TRUE(bounded.has_value());
  EXPECT_LE(bounded->size(), packed.size() * 16 + 4096);
  EXPECT_TRUE(std::equal(text.begin(), text.end(), bounded->begin()));
  EXPECT_FALSE(decode_ac21_page(stored, 8, 1, 251, 5, std::uint64_t{1} << 63).has_value());
}

TEST(DecodeAc21Page, PageCutShortCostsItsStoredBytes) {
  // Sizes claiming 20 MB of data and 1 GiB of output over a few stored bytes: the work and the
  // buffers follow the bytes stored, whether fewer than the 87,000 blocks or a few more.
  const auto layout = ac21_page_layout(6'947'536, 3, 239);
  ASSERT_TRUE(layout.has_value());
  ASSERT_GT(layout->block_count, 80'000u);
  for (const std::size_t size : {std::size_t{240}, std::size_t{100'000}}) {
    SCOPED_TRACE(size);
    Bytes stored(size);
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(i * 37 + 1);
    EXPECT_LE(rs_deinterleave(stored, layout->total_size, layout->block_count, 239).size(), size);
    const auto page =
        decode_ac21_page(stored, layout->total_size, layout->block_count, 239, 6'947'536, std::uint64_t{1} << 30);
    ASSERT_TRUE(page.has_value());
    EXPECT_LE(page->size(), size * 16 + 4096);
  }
}

TEST(DecodeAc21Page, LiteralCountPastTheDataCostsNothing) {
  // A literal count of a hundred 0xFFFF words (6.5 MB) over 200 stored bytes and a 16 MiB size:
  // the page is sized by the bytes it holds.
  Bytes packed = {0x0F, 0xFF};
  for (int i = 0; i < 100; ++i) packed.insert(packed.end(), {0xFF, 0xFF});
  packed.insert(packed.end(), {0x00, 0x00, 7, 7, 7});
  const auto layout = ac21_page_layout(packed.size(), 1, 251);
  ASSERT_TRUE(layout.has_value());
  const auto page = decode_ac21_page(interleave(packed, layout->block_count, 251), layout->total_size,
                                     layout->block_count, 251, packed.size(), 16u << 20);
  ASSERT_TRUE(page.has_value());
  EXPECT_LE(page->size(), packed.size() * 16 + 4096);
}

TEST(DecodeAc21Page, PageMissingOnlyParityDecodesWhole) {
  Bytes text;  // incompressible, so that the page spans several blocks
  std::uint32_t x = 12345;
  for (int i = 0; i < 1500; ++i) text.push_back(static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24));
  const Bytes packed = testing::compress_ac21(text);
  const auto layout = ac21_page_layout(packed.size(), 1, 251);
  ASSERT_TRUE(layout.has_value());
  ASSERT_GT(layout->block_count, 1u);
  const Bytes whole = interleave(packed, layout->block_count, 251);
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(layout->block_count) * 251);
  const auto page = decode_ac21_page(cut, layout->total_size, layout->block_count, 251, packed.size(), text.size());
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, text);
}

}  // namespace
}  // namespace drevanto::io::dwg
