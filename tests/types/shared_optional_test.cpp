#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "types/shared_optional.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

using Text = SharedOptional<std::string>;

// Copies share one block, but a change through one never shows in another: elements that share
// the values of their record stay values.
TEST(SharedOptionalTest, CopiesShareUntilOneIsChanged) {
  Text a = std::string("DOT");
  Text b = a;
  Text c = b;
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(&*a, &*b);
  b.value_or_emplace().append("SMALL");
  EXPECT_EQ(*a, "DOT");
  EXPECT_EQ(*b, "DOTSMALL");
  EXPECT_EQ(&*a, &*c);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == c);
  // The last holder changes its block in place.
  std::string* own = &b.value_or_emplace();
  EXPECT_EQ(own, &*b);

  a.reset();
  EXPECT_FALSE(a.has_value());
  EXPECT_EQ(*c, "DOT");
  c.emplace("ARCHTICK");
  EXPECT_EQ(*c, "ARCHTICK");

  Text none;
  EXPECT_EQ(none.value_or_empty(), "");
  EXPECT_TRUE(none == Text{});
  EXPECT_FALSE(none == Text(std::string()));  // empty is not an empty value
  EXPECT_TRUE(Text(std::string("A")) == Text(std::string("A")));
  none.value_or_emplace() = "OPEN";
  EXPECT_EQ(*none, "OPEN");
  Text moved = std::move(none);
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(*moved, "OPEN");
}

// Copies of one block made and dropped on several threads: the count stays right (the sanitizers
// see a block freed twice or kept).
TEST(SharedOptionalTest, CopiesOnSeveralThreads) {
  const Text shared = std::string("CLOSED");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared, t] {
      for (int i = 0; i < 10000; ++i) {
        Text copy = shared;
        if (i % 100 == t) copy.value_or_emplace().push_back('!');
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(*shared, "CLOSED");
}

}  // namespace
}  // namespace drevanto::DREVANTO_TEST_FILE_ID
