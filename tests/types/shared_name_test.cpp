#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "types/shared_name.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

// Records hold their layer by copying the table's name: the copies must share one text, and the
// text must stay readable for as long as any copy lives, whichever goes first.
TEST(SharedNameTest, CopiesShareOneTextThatLivesWithTheLastCopy) {
  SharedName a = std::string("A-WALL-FULL-HEIGHT-EXTERIOR");
  SharedName b = a;
  EXPECT_EQ(a.data(), b.data());
  a = "S-GRID";
  EXPECT_EQ(b, "A-WALL-FULL-HEIGHT-EXTERIOR");
  EXPECT_EQ(a, "S-GRID");

  SharedName c = std::move(b);
  EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move): a moved-from name is empty
  c = c;
  EXPECT_EQ(c, "A-WALL-FULL-HEIGHT-EXTERIOR");
  c = std::move(c);
  EXPECT_EQ(c, "A-WALL-FULL-HEIGHT-EXTERIOR");
  b = c;
  c = SharedName();
  EXPECT_EQ(b.view(), "A-WALL-FULL-HEIGHT-EXTERIOR");
  EXPECT_EQ(b.data()[b.size()], '\0');

  // Held by a static, as every lasting name is: its text is never freed.
  static const SharedName fixed = SharedName::lasting("ByBlock");
  SharedName fixed_copy = fixed;
  EXPECT_EQ(fixed_copy.data(), fixed.data());
  fixed_copy = a;
  EXPECT_EQ(fixed, "ByBlock");
}

TEST(SharedNameTest, ReadsAndComparesAsItsText) {
  const SharedName none;
  const SharedName empty = std::string();
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(none, "");
  EXPECT_EQ(none, empty);
  EXPECT_STREQ(none.data(), "");

  const SharedName walls = "Walls";
  const SharedName other_walls = std::string_view("Walls");
  EXPECT_NE(walls.data(), other_walls.data());
  EXPECT_EQ(walls, other_walls);  // two texts, one name
  EXPECT_EQ(walls, std::string("Walls"));
  EXPECT_EQ(walls, std::string_view("Walls"));
  EXPECT_NE(walls, "walls");
  EXPECT_NE(walls, "Wall");
  EXPECT_LT(SharedName("Doors"), walls);
  EXPECT_EQ(std::hash<SharedName>{}(walls), std::hash<std::string_view>{}("Walls"));
  EXPECT_EQ(walls.str(), "Walls");
  EXPECT_EQ(::testing::PrintToString(walls), "Walls");
}

// Entities of one layer are built on many threads at once, each copying the table's name.
TEST(SharedNameTest, CopiesMadeAndDroppedOnManyThreadsKeepTheTextAlive) {
  SharedName table_name = "E-LIGHTING";
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&table_name] {
        std::vector<SharedName> held;
        for (int i = 0; i < 20000; ++i) {
          held.push_back(table_name);
          if (held.size() > 64) held.clear();
        }
      });
  }
  EXPECT_EQ(table_name, "E-LIGHTING");
  SharedName last = table_name;
  table_name = SharedName();
  EXPECT_EQ(last, "E-LIGHTING");
}

// A reader hands each record the name it read: a text met among the last few is their copy.
TEST(SharedNameTest, RecentNamesGiveATextReadAgainTheCopyMadeBefore) {
  RecentNames names;
  const SharedName walls = names.get("Walls");
  const SharedName doors = names.get("Doors");
  EXPECT_EQ(names.get("Walls").data(), walls.data());
  EXPECT_EQ(names.get("Doors").data(), doors.data());
  EXPECT_TRUE(names.get("").empty());
  // Past its few slots the oldest goes: the text is then made again, and reads the same.
  for (int i = 0; i < 16; ++i) (void)names.get("L" + std::to_string(i));
  const SharedName again = names.get("Walls");
  EXPECT_NE(again.data(), walls.data());
  EXPECT_EQ(again, walls);
}

}  // namespace
}  // namespace drevanto::DREVANTO_TEST_FILE_ID
