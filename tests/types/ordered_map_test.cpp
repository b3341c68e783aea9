/*
 * Checks that a map walks its keys in the order of their first insertion, and that lookups by key
 * stay right while entries are replaced, refused or removed. keys_of turns one walk into a list,
 * so that the whole order can be compared at once.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "types/ordered_map.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

std::vector<std::string> keys_of(const OrderedMap<std::string, int>& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m) out.push_back(k);
  return out;
}

TEST(OrderedMapTest, KeepsInsertionOrderThroughReplaceAndRemove) {
  OrderedMap<std::string, int> m;
  EXPECT_TRUE(m.insert("c", 1).second);
  EXPECT_TRUE(m.insert("a", 2).second);
  EXPECT_TRUE(m.insert("b", 3).second);
  // A duplicate insert changes nothing: it returns false and a pointer to the stored 2, not 99.
  auto [v, inserted] = m.insert("a", 99);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(*v, 2);

  m.insert_or_assign("c", 10);
  EXPECT_EQ(keys_of(m), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(*m.find("c"), 10);

  auto removed = m.erase("a");
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(*removed, 2);
  EXPECT_FALSE(m.erase("a").has_value());
  EXPECT_EQ(keys_of(m), (std::vector<std::string>{"c", "b"}));
  // The index follows the shifted positions.
  EXPECT_EQ(m.position_of("b"), 1u);
  EXPECT_EQ(*m.find("b"), 3);
  EXPECT_EQ(m.entry_at(1).first, "b");

  m["z"] = 5;
  EXPECT_EQ(keys_of(m), (std::vector<std::string>{"c", "b", "z"}));
  EXPECT_EQ(m.find("missing"), nullptr);
}

TEST(OrderedMapTest, RemovingFromTheMiddleOfManyKeepsEveryLookup) {
  OrderedMap<int, int> m;
  for (int i = 0; i < 100; ++i) m.insert(i, i * 2);
  // Removes 0, 3, ..., 99, which is 34 keys, so 66 stay. The walk below would expose an index that
  // missed a shift.
  for (int i = 0; i < 100; i += 3) m.erase(i);
  int prev = -1;
  for (const auto& [k, v] : m) {
    EXPECT_GT(k, prev);
    EXPECT_NE(k % 3, 0);
    EXPECT_EQ(*m.find(k), v);
    prev = k;
  }
  EXPECT_EQ(m.size(), 66u);
}

}  // namespace
}  // namespace drevanto
