#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "types/chunked_list.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

// The items in index order.
std::vector<int> items(const ChunkedList<int, 8>& list) {
  std::vector<int> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
  return out;
}

// The writer's notes are pushed, read by index, cut back to a mark and joined part after part:
// the list must read as the vector it stands for across its chunk boundaries.
TEST(ChunkedListTest, ReadsAsTheVectorItStandsFor) {
  ChunkedList<int, 8> list;
  std::vector<int> expected;
  for (int i = 0; i < 37; ++i) {
    list.push_back(i * 3);
    expected.push_back(i * 3);
  }
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list[i], expected[i]) << i;
  EXPECT_EQ(list.back(), 108);
  list[9] = -1;
  expected[9] = -1;

  // Cut inside a chunk, on a chunk's end, and to nothing; each time it grows on as before.
  for (const std::size_t mark : {std::size_t{21}, std::size_t{16}, std::size_t{0}}) {
    SCOPED_TRACE(mark);
    list.shrink_to(mark);
    expected.resize(mark);
    list.shrink_to(mark + 5);  // a longer size leaves it as it is
    for (int i = 0; i < 11; ++i) {
      list.push_back(1000 + i);
      expected.push_back(1000 + i);
    }
    EXPECT_EQ(items(list), expected);
    ASSERT_EQ(list.size(), expected.size());
    EXPECT_EQ(list.back(), expected.back());
  }

  // Past the first chunk an item keeps its place as the list grows.
  const int* ninth = &list[9];
  for (int i = 0; i < 100; ++i) list.push_back(i);
  EXPECT_EQ(&list[9], ninth);

  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back(7);
  EXPECT_EQ(list[0], 7);
}

// A part's notes join the writer's list after whatever it holds: the items read in order, each
// changed once, whichever chunk boundaries the two lists stand at.
TEST(ChunkedListTest, AppendsAnotherListChangingEachItemOnce) {
  for (const int held : {0, 3, 8, 13, 16}) {
    for (const int added : {0, 1, 5, 8, 9, 30}) {
      SCOPED_TRACE(testing::Message() << held << " then " << added);
      ChunkedList<int, 8> list;
      ChunkedList<int, 8> other;
      std::vector<int> expected;
      for (int i = 0; i < held; ++i) {
        list.push_back(i);
        expected.push_back(i);
      }
      for (int i = 0; i < added; ++i) {
        other.push_back(100 + i);
        expected.push_back(1100 + i);
      }
      list.append_from(other, [](int& v) { v += 1000; });
      ASSERT_EQ(list.size(), expected.size());
      EXPECT_EQ(items(list), expected);
      for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list[i], expected[i]) << i;
      // It grows on as before, and is cut back as before.
      list.push_back(-5);
      EXPECT_EQ(list.back(), -5);
      EXPECT_EQ(list[expected.size()], -5);
      EXPECT_EQ(other.size(), static_cast<std::size_t>(added));  // left as it was
      list.shrink_to(expected.size());
      if (!expected.empty()) {
        EXPECT_EQ(list.back(), expected.back());
      }
      list.append_from(other, [](int& v) { v -= 1; });
      for (int i = 0; i < added; ++i) expected.push_back(99 + i);
      EXPECT_EQ(items(list), expected);
    }
  }
}

}  // namespace
}  // namespace drevanto::DREVANTO_TEST_FILE_ID
