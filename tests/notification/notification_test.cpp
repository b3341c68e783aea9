#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "notification/notification.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

std::string repeat(std::string_view unit, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.append(unit);
  return s;
}

TEST(NotificationTest, MessageCutCountsCharactersNotBytes) {
  const std::string marker(NotificationCollection::kTruncationMarker);
  ASSERT_EQ(marker.size(), 23u);
  struct Case {
    const char* name;
    std::string message;
    std::string want;
  } cases[] = {
      {"2000 ASCII stored whole", repeat("a", 2000), repeat("a", 2000)},
      {"2001 ASCII cut", repeat("a", 2001), repeat("a", 2000) + marker},
      {"2000 three-byte chars stored whole", repeat("\xED\x95\x9C", 2000), repeat("\xED\x95\x9C", 2000)},
      {"2001 three-byte chars cut on a boundary", repeat("\xED\x95\x9C", 2001), repeat("\xED\x95\x9C", 2000) + marker},
      {"four-byte char after 1999 ASCII kept whole", repeat("a", 1999) + "\xF0\x9F\x98\x80" + "b",
       repeat("a", 1999) + "\xF0\x9F\x98\x80" + marker},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NotificationCollection col;
    col.push(NotificationKind::Info, c.message);
    ASSERT_EQ(col.size(), 1u);
    EXPECT_EQ(col.notifications()[0].message, c.want);
    EXPECT_EQ(col.notifications()[0].kind, 2);
  }
  // 2001 characters come out as 2000 plus the 21 characters of the marker.
  NotificationCollection col;
  col.push(NotificationKind::Error, repeat("x", 5000));
  EXPECT_EQ(col.notifications()[0].message.size(), 2000u + 23u);
}

// A message built around the prefix of a long text is stored exactly as one built around all of it.
TEST(NotificationTest, MessagePrefixStoresTheSameMessage) {
  const std::string texts[] = {repeat("a", 10), repeat("a", 2000), repeat("a", 2001), repeat("\xED\x95\x9C", 70000),
                               repeat("b", 1999) + "\xF0\x9F\x98\x80" + repeat("c", 50)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    const std::string_view prefix = NotificationCollection::message_prefix(text);
    EXPECT_LE(prefix.size(), std::min<std::size_t>(text.size(), 4 * NotificationCollection::kMaxMessageChars));
    NotificationCollection whole;
    NotificationCollection cut;
    whole.push(NotificationKind::Info, "  Section '" + text + "' page 7");
    cut.push(NotificationKind::Info, "  Section '" + std::string(prefix) + "' page 7");
    EXPECT_EQ(cut.notifications()[0].message, whole.notifications()[0].message);
  }
}

TEST(NotificationTest, FullListCountsDroppedAndErrors) {
  NotificationCollection col;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_FALSE(col.full());
    col.push(i % 2 ? NotificationKind::Error : NotificationKind::Info, std::to_string(i));
  }
  ASSERT_EQ(col.size(), 1000u);
  EXPECT_TRUE(col.full());
  EXPECT_EQ(col.dropped(), 0u);

  col.push(NotificationKind::Error, "one too many");
  EXPECT_EQ(col.size(), 1000u);
  EXPECT_EQ(col.dropped(), 1u);
  EXPECT_EQ(col.dropped_errors(), 1u);

  col.push(NotificationKind::Info, "and another");
  EXPECT_EQ(col.dropped(), 2u);
  EXPECT_EQ(col.dropped_errors(), 1u);
  EXPECT_EQ(col.notifications().back().message, "999");
  // 500 stored error entries plus the one dropped.
  EXPECT_EQ(col.error_count(), 501u);
}

TEST(NotificationTest, ExtendKeepsOrderAndAddsCountersSaturating) {
  NotificationCollection reader;
  reader.push(NotificationKind::Error, "first");
  reader.push(std::uint8_t{0}, "second");
  NotificationCollection doc;
  doc.push(NotificationKind::Info, "doc");
  doc.extend(std::move(reader));
  ASSERT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc.notifications()[1], (Notification{"first", 3}));
  EXPECT_EQ(doc.notifications()[2], (Notification{"second", 0}));

  // Extending a full collection leaves its list unchanged: every refused entry and every dropped
  // count of the other collection is added to its counters.
  NotificationCollection full;
  for (int i = 0; i < 1000; ++i) full.push(NotificationKind::Info, "x");
  NotificationCollection five;
  for (int i = 0; i < 5; ++i) five.push(NotificationKind::Error, "e");
  NotificationCollection other;  // 1000 entries and dropped 7 (two of them errors)
  for (int i = 0; i < 1000; ++i) other.push(NotificationKind::Info, "y");
  for (int i = 0; i < 5; ++i) other.push(NotificationKind::Info, "z");
  for (int i = 0; i < 2; ++i) other.push(NotificationKind::Error, "z");
  ASSERT_EQ(other.dropped(), 7u);
  const std::vector<Notification> before = full.notifications();
  full.extend(std::move(five));
  EXPECT_EQ(full.dropped(), 5u);
  EXPECT_EQ(full.dropped_errors(), 5u);
  full.extend(std::move(other));
  EXPECT_EQ(full.notifications(), before);
  EXPECT_EQ(full.dropped(), 5u + 1000u + 7u);
  EXPECT_EQ(full.dropped_errors(), 5u + 2u);
}

TEST(NotificationTest, DroppedCountersSaturate) {
  // Many extends of a full collection whose counter is at the top stay at the top.
  NotificationCollection a;
  for (int i = 0; i < 1001; ++i) a.push(NotificationKind::Error, "e");
  EXPECT_EQ(a.dropped(), 1u);
  // Saturation is checked through repeated extends of collections holding only counters.
  NotificationCollection b = a;
  for (int round = 0; round < 70; ++round) {
    NotificationCollection copy = b;
    b.extend(std::move(copy));  // doubles the counters (entries refused once b is full)
  }
  EXPECT_EQ(b.dropped(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(b.dropped_errors(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(b.error_count(), std::numeric_limits<std::uint64_t>::max());
  b.push(NotificationKind::Error, "more");
  EXPECT_EQ(b.dropped(), std::numeric_limits<std::uint64_t>::max());
}

TEST(NotificationTest, EqIgnoreAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    bool want;
  } cases[] = {
      {"ACAD_GROUP", "acad_group", true},
      {"AcAd_GrOuP", "aCaD_gRoUp", true},
      {"ACAD_GROUP", "ACAD_GROUPS", false},
      {"\xC3\x9F", "SS", false},            // sharp s: different lengths
      {"\xC3\x89", "\xC3\xA9", false},      // É and é differ outside A-Z
      {"[", "{", false},                    // 0x5B and 0x7B are not letters
      {"", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(eq_ignore_ascii_case(c.a, c.b), c.want);
  }
  EXPECT_EQ(to_ascii_lower("ANSI_1252\xC3\x89"), "ansi_1252\xC3\x89");
}

}  // namespace
}  // namespace drevanto
