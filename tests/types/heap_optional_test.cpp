#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity.hpp"
#include "types/heap_optional.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

using Text = HeapOptional<std::string>;

// Records are cloned and compared member by member: a copy must own its value, and equality must
// be that of the values, empty equal to empty, as with std::optional.
TEST(HeapOptionalTest, CopiesOwnTheirValueAndCompareByValue) {
  Text a = std::string("PANTONE$Red 032");
  Text b = a;
  ASSERT_TRUE(b.has_value());
  EXPECT_NE(&*a, &*b);
  b->append("!");
  EXPECT_EQ(*a, "PANTONE$Red 032");
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);

  Text none;
  EXPECT_TRUE(none == std::nullopt);
  EXPECT_TRUE(none == Text{});
  EXPECT_FALSE(none == a);
  EXPECT_FALSE(none == std::string());  // empty is not an empty value
  EXPECT_TRUE(none == std::optional<std::string>{});
  EXPECT_FALSE(a == std::optional<std::string>{});
  EXPECT_TRUE(a == std::optional<std::string>("PANTONE$Red 032"));

  a = std::optional<std::string>{};
  EXPECT_FALSE(a.has_value());
  a = std::optional<std::string>("RAL$3020");
  EXPECT_EQ(a.value_or("none"), "RAL$3020");
  Text moved = std::move(a);
  EXPECT_EQ(*moved, "RAL$3020");
  moved.reset();
  EXPECT_EQ(moved.value_or("none"), "none");
  EXPECT_THROW((void)moved.value(), std::bad_optional_access);
  EXPECT_EQ(moved.emplace(3, 'x'), "xxx");
}

// Readers of an empty member see an empty value without one being made; a writer makes it once
// and then changes the same value.
TEST(HeapOptionalTest, EmptyReadsAsEmptyAndIsMadeOnFirstChange) {
  Text none;
  EXPECT_EQ(none.value_or_empty(), "");
  EXPECT_FALSE(none.has_value());
  none.value_or_emplace().append("ab");
  none.value_or_emplace().append("c");
  EXPECT_EQ(*none, "abc");
  EXPECT_EQ(none.value_or_empty(), "abc");
  EXPECT_EQ(Text{}.value_or_empty(), "");  // the shared empty value was not changed
}

// The point of the type: the records that leave these members empty do not pay their room.
TEST(HeapOptionalTest, RareMembersOfARecordTakeOnePointer) {
  static_assert(sizeof(HeapOptional<std::vector<std::uint8_t>>) == sizeof(void*));
  entities::EntityCommon c;
  c.proxy_graphics_mut() = std::vector<std::uint8_t>{1, 2};
  entities::EntityCommon copy = c;
  copy.proxy_graphics_mut()->push_back(3);
  EXPECT_EQ(c.proxy_graphics()->size(), 2u);
  EXPECT_EQ(copy.proxy_graphics()->size(), 3u);
}

}  // namespace
}  // namespace drevanto::DREVANTO_TEST_FILE_ID
