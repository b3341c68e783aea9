/*
 * Feeds generated input to two separate parts: symbol table keys and proxy payload lengths. Each
 * test seeds its generator with a constant, so with the same standard library a failure can be
 * repeated.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "objects/proxy_payload.hpp"
#include "tables/symbol_table.hpp"

namespace drevanto::tables::DREVANTO_TEST_FILE_ID {
namespace {

// Arbitrary bytes never break the key rule: a record is always found under its own name and the
// table never reports its own keys as stale.
TEST(TableKeyFuzzTest, ArbitraryNamesKeepTheKeyInvariant) {
  struct Rec {
    std::string name;
    Handle handle = 0;
  };
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> len(0, 12);
  std::uniform_int_distribution<int> byte(0, 255);
  const char* pieces[] = {"ß", "ǅ", "İ", "ﬃ", "a", "Z", "\xff", "\xc3", "\xe2\x82"};
  std::uniform_int_distribution<int> piece(0, 8);
  SymbolTable<Rec> t;
  for (int i = 0; i < 2000; ++i) {
    std::string name;
    for (int n = len(rng); n > 0; --n) {
      // About half of the steps append a piece, mixing letters with unusual case mappings and
      // broken UTF-8; the others append one random byte.
      if (byte(rng) < 128)
        name += pieces[piece(rng)];
      else
        name.push_back(static_cast<char>(byte(rng)));
    }
    t.add_unique({name, static_cast<Handle>(i)});
  }
  EXPECT_EQ(t.size(), 2000u);
  EXPECT_FALSE(t.has_stale_keys());
  for (const auto& [key, r] : t) {
    // Names can repeat, and get then returns the record holding the plain key, so the keys are
    // compared and not the records.
    const auto* found = t.get(r.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(table_key(r.name), table_key(found->name));
  }
}

TEST(ProxyPayloadFuzzTest, DataAlwaysHasTheStatedLength) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> size(0, 700);
  std::uniform_int_distribution<std::uint32_t> bits(0, 8000);
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size(rng)), 0xA5);
    // Every seventh round states far more bits than the at most 700 bytes can hold, so the length
    // must be capped at the input size.
    const std::uint32_t b = i % 7 == 0 ? 0xFFFFFFF0u : bits(rng);
    auto p = objects::ProxyPayload::from_bytes(bytes, b, true);
    const auto out = p.data();
    ASSERT_EQ(out.size(), std::min<std::uint64_t>((std::uint64_t{b} + 7) / 8, bytes.size()));
    // The last byte is left out because the bit count may end inside it.
    for (std::size_t k = 0; k + 1 < out.size(); ++k) ASSERT_EQ(out[k], 0xA5);
  }
}

}  // namespace
}  // namespace drevanto::tables
