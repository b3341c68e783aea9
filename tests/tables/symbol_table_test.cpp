/*
 * Checks a name-keyed table that keeps its records in insertion order. Keys come from table_key,
 * which upper-cases the name, so lookups ignore case. A name whose key is taken is refused by add,
 * overwrites through insert_or_replace, or gets a longer alternative key through add_unique. Some
 * tests write to the entries map directly, to set up keys that the normal calls would not give at
 * that point.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tables/symbol_table.hpp"

namespace drevanto::tables::DREVANTO_TEST_FILE_ID {
namespace {

// The table works on name and handle; tag only lets a test see which of two records with the same
// key was kept.
struct Rec {
  std::string name;
  Handle handle = 0;
  int tag = 0;
};

std::vector<std::string> names(const SymbolTable<Rec>& t) {
  std::vector<std::string> out;
  for (const auto& [k, r] : t) out.push_back(r.name);
  return out;
}

// The NUL is built by count because a "\0" literal passed as a C string would add nothing. It
// separates the upper-cased name from the suffix in an alternative key.
std::string nul(std::string a, std::string b) { return a + std::string(1, '\0') + b; }

// Folding follows Unicode and not just ASCII: one letter may become two, as ß does, and the
// digraph goes to its full upper case, not its title case.
TEST(TableKeyTest, FullUnicodeUpperCase) {
  EXPECT_EQ(table_key("straße"), "STRASSE");
  EXPECT_EQ(table_key("layer1"), "LAYER1");
  EXPECT_EQ(table_key("ébène"), "ÉBÈNE");
  EXPECT_EQ(table_key("ǆ"), "Ǆ");
  EXPECT_EQ(table_key(""), "");
  // Not UTF-8: only ASCII letters fold, the stray byte stays.
  EXPECT_EQ(table_key(std::string("a\xff" "b")), std::string("A\xff" "B"));
}

// The error quotes the name as the caller spelt it, not the folded key, and the first record stays
// in place.
TEST(SymbolTableTest, AddRefusesATakenKeyWithTheRecordsOwnName) {
  SymbolTable<Rec> t;
  ASSERT_TRUE(t.add({"LAYER1", 0x10, 1}).has_value());
  auto r = t.add({"layer1", 0x11, 2});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Entry 'layer1' already exists in table");
  EXPECT_EQ(t.len(), 1u);
  EXPECT_EQ(t.get("Layer1")->tag, 1);
}

TEST(SymbolTableTest, SharpSIsKeyedLikeSS) {
  SymbolTable<Rec> t;
  ASSERT_TRUE(t.add({"straße", 1}).has_value());
  EXPECT_TRUE(t.contains("STRASSE"));
  EXPECT_FALSE(t.add({"STRASSE", 2}).has_value());
  EXPECT_EQ(t.get("Strasse")->handle, 1u);
  EXPECT_FALSE(t.has_stale_keys());
}

// A replaced record takes over the old slot, here the second, but brings its own spelling and
// fields. A key not yet present is appended at the end.
TEST(SymbolTableTest, InsertOrReplaceKeepsThePosition) {
  SymbolTable<Rec> t;
  (void)t.add({"A", 1});
  (void)t.add({"Standard", 2});
  (void)t.add({"B", 3});
  t.insert_or_replace({"standard", 9, 7});
  EXPECT_EQ(names(t), (std::vector<std::string>{"A", "standard", "B"}));
  EXPECT_EQ(t.get("STANDARD")->tag, 7);
  t.insert_or_replace({"C", 4});
  EXPECT_EQ(t.len(), 4u);
}

TEST(SymbolTableTest, AddUniqueKeys) {
  {
    SCOPED_TRACE("handle in hex, then decimal with a counter");
    SymbolTable<Rec> t;
    (void)t.add({"STANDARD", 1});
    // Occupies the hex form beforehand: 0x3E is 62, so the next call has to fall back to "62-1".
    t.entries.insert(nul("STANDARD", "3E"), Rec{"x", 2});
    t.add_unique({"Standard", 0x3E});
    EXPECT_EQ(t.entries.entry_at(2).first, nul("STANDARD", "62-1"));
    t.add_unique({"Standard", 0x1F});
    EXPECT_EQ(t.entries.entry_at(3).first, nul("STANDARD", "1F"));
    t.add_unique({"Other", 0x1F});
    EXPECT_EQ(t.entries.entry_at(4).first, "OTHER");
  }
  {
    SCOPED_TRACE("handle 0 takes the record count, then 0-n");
    SymbolTable<Rec> t;
    for (const char* n : {"A", "B", "C", "D", "E"}) (void)t.add({n, 0});
    t.add_unique({"a", 0});
    EXPECT_EQ(t.entries.entry_at(5).first, nul("A", "5"));
    t.add_unique({"A", 0});
    // The count is now 6, so "A\0" "6" is free.
    EXPECT_EQ(t.entries.entry_at(6).first, nul("A", "6"));
    SymbolTable<Rec> u;
    for (const char* n : {"A", "B", "C"}) (void)u.add({n, 0});
    // With these two there are five records, so the suffix "5" is tried and found taken; "0-1" is
    // taken too, which leaves "0-2".
    u.entries.insert(nul("A", "5"), Rec{"A", 0});
    u.entries.insert(nul("A", "0-1"), Rec{"A", 0});
    u.add_unique({"A", 0});
    EXPECT_EQ(u.entries.entry_at(5).first, nul("A", "0-2"));
  }
}

// Lookup by name tries the plain key alone. A record stored just under "ABC", NUL, "1F" is
// therefore reached by walking the table or by its handle, and remove cannot take it out by name.
TEST(SymbolTableTest, AlternativeKeysAreOnlyMetByIteration) {
  SymbolTable<Rec> t;
  t.entries.insert(nul("ABC", "1F"), Rec{"Abc", 0x1F});
  EXPECT_EQ(t.get("Abc"), nullptr);
  EXPECT_EQ(t.get_mut("abc"), nullptr);
  EXPECT_FALSE(t.contains("ABC"));
  EXPECT_FALSE(t.remove("abc").has_value());
  EXPECT_EQ(names(t), std::vector<std::string>{"Abc"});
  EXPECT_EQ(t.find_by_handle(0x1F)->name, "Abc");
}

// A key is in order when it equals the folded name or continues it with a NUL. "ABCD" shows that
// merely starting with the folded name is not enough.
TEST(SymbolTableTest, StaleKeys) {
  struct Case {
    const char* name;
    std::string key;
    bool stale;
  } cases[] = {
      {"abc", "ABC", false},
      {"Abc", nul("ABC", "1F"), false},
      {"abc", "ABCD", true},
      {"abc", "AB", true},
      {"abc", "XBC", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    SymbolTable<Rec> t;
    t.entries.insert(c.key, Rec{c.name, 0});
    EXPECT_EQ(t.has_stale_keys(), c.stale);
  }
  EXPECT_FALSE(SymbolTable<Rec>{}.has_stale_keys());
}

TEST(SymbolTableTest, RemoveKeepsTheOrderOfTheRest) {
  SymbolTable<Rec> t;
  for (const char* n : {"one", "two", "three"}) (void)t.add({n, 0});
  auto removed = t.remove("TWO");
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->name, "two");
  EXPECT_EQ(names(t), (std::vector<std::string>{"one", "three"}));
  // "three" moved up one place, so its key must still lead to it after the removal.
  EXPECT_NE(t.get("three"), nullptr);
}

}  // namespace
}  // namespace drevanto::tables
