#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "types/handle_table.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

// Every key of the reference is found with its value, and nothing else is there.
template <typename V>
void expect_same(const HandleTable<V>& table, const std::unordered_map<Handle, V>& want) {
  ASSERT_EQ(table.size(), want.size());
  for (const auto& [key, value] : want) {
    const auto it = table.find(key);
    ASSERT_NE(it, table.end()) << "key " << key;
    EXPECT_EQ(it->second, value) << "key " << key;
  }
  std::size_t seen = 0;
  for (const auto& slot : table) {
    ++seen;
    EXPECT_TRUE(want.contains(slot.first)) << "stray key " << slot.first;
  }
  EXPECT_EQ(seen, want.size());
}

TEST(HandleTableTest, ZeroAndTheLargestHandleAreKeysLikeAnyOther) {
  HandleTable<std::string> t;
  EXPECT_FALSE(t.contains(0));
  EXPECT_EQ(t.find(0), t.end());
  t[0] = "zero";
  t.emplace(std::numeric_limits<Handle>::max(), "max");
  EXPECT_FALSE(t.emplace(0, "again").second);
  EXPECT_EQ(t.at(0), "zero");
  EXPECT_EQ(t.at(std::numeric_limits<Handle>::max()), "max");
  EXPECT_THROW((void)t.at(1), std::out_of_range);
  EXPECT_EQ(t.erase(0), 1u);
  EXPECT_EQ(t.erase(0), 0u);
  EXPECT_FALSE(t.contains(0));
  EXPECT_EQ(t.size(), 1u);
}

// Random inserts, overwrites and erases against the standard map, over keys dense enough that
// runs of neighbouring slots form and erasing from their middle must shift the rest back.
TEST(HandleTableTest, AgreesWithTheStandardMapThroughGrowthAndErasure) {
  for (const Handle key_range : {Handle{64}, Handle{5000}, Handle{1} << 40}) {
    SCOPED_TRACE(key_range);
    std::mt19937_64 random(key_range);
    HandleTable<std::uint64_t> table;
    std::unordered_map<Handle, std::uint64_t> want;
    for (int step = 0; step < 20000; ++step) {
      const Handle key = random() % key_range;
      switch (random() % 4) {
        case 0:
          EXPECT_EQ(table.erase(key), want.erase(key));
          break;
        case 1:
          table.insert_or_assign(key, step);
          want.insert_or_assign(key, step);
          break;
        default:
          EXPECT_EQ(table.emplace(key, step).second, want.emplace(key, step).second);
          break;
      }
    }
    expect_same(table, want);
    // Erasing through a found position, every other entry.
    std::vector<Handle> keys;
    for (const auto& [key, value] : want) keys.push_back(key);
    for (std::size_t i = 0; i < keys.size(); i += 2) {
      table.erase(table.find(keys[i]));
      want.erase(keys[i]);
    }
    expect_same(table, want);
  }
}

TEST(HandleTableTest, CopiesCompareAndClearIndependently) {
  HandleTable<int> a{{1, 10}, {2, 20}, {0x7FFF, 30}};
  HandleTable<int> b = a;
  EXPECT_TRUE(a == b);
  b[2] = 21;
  EXPECT_FALSE(a == b);
  b.clear();
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.find(1), b.end());
  EXPECT_EQ(a.at(2), 20);
  b.reserve(1000);
  b[5] = 50;
  EXPECT_EQ(b.at(5), 50);
}

TEST(HandleSetTest, InsertReportsWhetherTheHandleIsNew) {
  HandleSet s;
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(s.insert(0));
  EXPECT_TRUE(s.insert(0x1F));
  EXPECT_FALSE(s.insert(0x1F));
  EXPECT_TRUE(s.contains(0));
  EXPECT_EQ(s.count(0x1F), 1u);
  EXPECT_FALSE(s.contains(0x20));
  EXPECT_EQ(s.size(), 2u);
}

// Handles kept as bits below the bound and in the table above it answer as one set, including
// the handles the set held before it was given the bound.
TEST(HandleSetTest, ABoundKeepsTheSameSetInBitsAndTable) {
  std::mt19937_64 random(7);
  HandleSet s;
  std::unordered_map<Handle, int> want;
  const auto step = [&](Handle key) {
    if (random() % 3 == 0) {
      EXPECT_EQ(s.erase(key), want.erase(key)) << key;
    } else {
      EXPECT_EQ(s.insert(key), want.emplace(key, 0).second) << key;
    }
  };
  for (int i = 0; i < 300; ++i) step(random() % 2000);
  s.keep_dense_below(1000);
  for (int i = 0; i < 5000; ++i) step(i % 5 == 0 ? std::numeric_limits<Handle>::max() - random() % 8 : random() % 2000);
  EXPECT_EQ(s.size(), want.size());
  for (Handle h = 0; h < 2100; ++h) EXPECT_EQ(s.contains(h), want.contains(h)) << h;
  for (Handle h = std::numeric_limits<Handle>::max() - 9; h != 0; ++h) EXPECT_EQ(s.contains(h), want.contains(h)) << h;
  s.clear();
  EXPECT_TRUE(s.empty());
  EXPECT_FALSE(s.contains(5));
  EXPECT_TRUE(s.insert(5));
  EXPECT_EQ(s.size(), 1u);
}

}  // namespace
}  // namespace drevanto::DREVANTO_TEST_FILE_ID
