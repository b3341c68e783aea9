#include "io/dwg/reed_solomon/reed_solomon.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "io/dwg/decompressor_ac21/decompressor_ac21.hpp"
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
  // A stored buffer cut short reads zeros for the missing positions.
  const Bytes cut(stored.begin(), stored.begin() + 100);
  const Bytes got = rs_deinterleave(cut, 300, 2, 251);
  ASSERT_EQ(got.size(), 300u);
  EXPECT_EQ(got[0], data[0]);
  EXPECT_EQ(got[250], 0);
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

  // A huge uncompressed size on a small page: bounded by what the data describes.
  const auto bounded = decode_ac21_page(stored, layout->total_size, layout->block_count, 251, packed.size(),
                                        std::uint64_t{1} << 40);
  ASSERT_TRUE(bounded.has_value());
  EXPECT_LE(bounded->size(), packed.size() * 16 + 4096);
  EXPECT_TRUE(std::equal(text.begin(), text.end(), bounded->begin()));
  EXPECT_FALSE(decode_ac21_page(stored, 8, 1, 251, 5, std::uint64_t{1} << 63).has_value());
}

TEST(DecodeAc21Page, PageCutShortCostsItsStoredBytes) {
  // A size field claiming 20 MB over 240 stored bytes (fewer than its 87,000 blocks): the page
  // decodes from what is stored, the same as the first bytes of a full decode would be.
  const auto layout = ac21_page_layout(6'947'536, 3, 239);
  ASSERT_TRUE(layout.has_value());
  ASSERT_GT(layout->block_count, 80'000u);
  Bytes stored(240);
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(i * 37 + 1);
  const auto page = decode_ac21_page(stored, layout->total_size, layout->block_count, 239, 6'947'536, 720);
  ASSERT_TRUE(page.has_value());
  EXPECT_LE(page->size(), 720u);
  const Bytes backed = rs_deinterleave(stored, 240 * 239, layout->block_count, 239);
  Bytes expected(720);
  (void)decompress_ac21(backed, 0, backed.size(), expected);
  EXPECT_EQ(*page, expected);
}

}  // namespace
}  // namespace drevanto::io::dwg
