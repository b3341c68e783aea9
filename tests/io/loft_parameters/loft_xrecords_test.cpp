/*
 * Encodes loft options, curves, references and the surface history link as xrecord entries, and
 * decodes them again. The tests fix the exact order of the group codes first, then check that the
 * values survive the round trip. After that they damage a valid list or build a broken one by
 * hand, and expect the decoder to return nothing instead of a partial result. The encoded order
 * matters within the tests as well, because several of them pick entries by position.
 */
#include "io/loft_parameters/loft_xrecords.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace drevanto::io::loft_parameters::DREVANTO_TEST_FILE_ID {
namespace {

using objects::XRecordEntry;
using objects::XRecordValueKind;

// Keeps order and repeats, so a comparison with it catches an entry that moved as well as one that
// is missing.
std::vector<std::int32_t> codes_of(const objects::XRecord& x) {
  std::vector<std::int32_t> out;
  for (const auto& e : x.entries) out.push_back(e.code);
  return out;
}

XRecordEntry i32(std::int32_t code, std::int64_t v) { return XRecordEntry::make_int(code, XRecordValueKind::Int32, v); }

// The length is passed twice, as bytes in the vector and as a count in bits: 254 bytes go with
// 2032 bits.
entities::EmbeddedEntity bits_of_bytes(std::size_t n) {
  return entities::EmbeddedEntity::unknown(std::vector<std::uint8_t>(n, 0x5A), n * 8, 42);
}

TEST(LoftXRecords, OptionsEntriesAndReadBack) {
  objects::LoftOptions o;
  o.mode = 3;
  o.start_draft_angle = 0.5;
  o.end_draft_magnitude = 2;
  o.option_72 = 0;
  o.factor_45 = 0.75;
  // Flags are held in the order 290, 293, 291, 292 but written in rising code order. Here 290 and
  // 291 come out as 1, 292 and 293 as 0, so a mix-up of the second and third flag would show.
  o.flags = {true, false, true, false};  // 290, 293, 291, 292
  o.indexes = {4, 7};
  entities::Line l;
  l.end = {1, 2, 3};
  o.path = l;
  const objects::XRecord x = loft_options_xrecord_entries(o);
  EXPECT_EQ(x.name, kLoftOptionsKey);
  // Code 91 appears twice because each of the two indexes gets its own entry. The path closes the
  // list with 92, 93 and its bytes under 310.
  EXPECT_EQ(codes_of(x), (std::vector<std::int32_t>{90, 70, 40, 41, 42, 43, 71, 72, 44, 45, 290, 291, 292, 293, 91,
                                                    91, 92, 93, 310}));
  EXPECT_EQ(x.entries[11].integer, 1);  // 291 is the third flag
  EXPECT_EQ(x.entries[13].integer, 0);  // 293 the second
  const auto back = decode_loft_options_xrecord(x.entries);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->mode, 3);
  EXPECT_EQ(back->option_72, 0);
  EXPECT_EQ(back->factor_45, 0.75);
  EXPECT_EQ(back->flags, o.flags);
  EXPECT_EQ(back->indexes, o.indexes);
  ASSERT_TRUE(back->path && back->path->get<entities::Line>());
  EXPECT_EQ(back->path->get<entities::Line>()->end, (Vector3{1, 2, 3}));

  SCOPED_TRACE("absent optional entries restore their defaults");
  // What is left is 90, 70, 40 to 43 and 290 to 292. The dropped 72, 45 and 293 held 0, 0.75 and
  // false, so the defaults checked below cannot be leftovers of the written values.
  std::vector<XRecordEntry> minimal;
  for (const auto& e : x.entries)
    if (e.code != 71 && e.code != 72 && e.code != 44 && e.code != 45 && e.code != 293 && (e.code < 91 || e.code > 93) &&
        e.code != 310)
      minimal.push_back(e);
  const auto d = decode_loft_options_xrecord(minimal);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->option_71, 1);
  EXPECT_EQ(d->option_72, 1);
  EXPECT_EQ(d->factor_44, 0.5);
  EXPECT_EQ(d->factor_45, 0.5);
  EXPECT_TRUE(d->flags[1]);
  EXPECT_FALSE(d->path);

  struct Bad {
    const char* name;
    std::function<void(std::vector<XRecordEntry>&)> change;
  };
  // Entries are addressed by their position in the list checked above, such as 1 for the mode, 10
  // for flag 290, 14 for the first index and 17 for the path's bit count. A change in the encoded
  // order means that these numbers must change too.
  const Bad bad[] = {
      {"mode 7", [](auto& e) { e[1].integer = 7; }},
      {"negative start magnitude", [](auto& e) { e[4].real = -0.1; }},
      {"infinite angle", [](auto& e) { e[2].real = INFINITY; }},
      {"option 2", [](auto& e) { e[6].integer = 2; }},
      {"flag written as the integer 2", [](auto& e) { e[10] = XRecordEntry::make_int(290, XRecordValueKind::Int16, 2); }},
      {"index 0", [](auto& e) { e[14].integer = 0; }},
      {"index 100001", [](auto& e) { e[14].integer = 100001; }},
      {"format 2", [](auto& e) { e[0].integer = 2; }},
      {"no 290", [](auto& e) { e.erase(e.begin() + 10); }},
      {"path bytes one short",
       [](auto& e) {
         // The bit count under 93 is left as it was, so the bytes no longer cover it.
         auto bytes = e.back().bytes();
         bytes.pop_back();
         e.back() = XRecordEntry::make_binary(e.back().code, std::move(bytes));
       }},
      {"path without bits", [](auto& e) { e[17].integer = 0; }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Every case starts from a fresh copy of the valid entries, so one change is at work at a
    // time.
    auto entries = x.entries;
    b.change(entries);
    EXPECT_FALSE(decode_loft_options_xrecord(entries));
  }
}

// Curve bytes are cut into 310 entries of at most 127 bytes. 254 bytes give two full chunks and no
// empty third, 255 give three, and each curve starts a new group with 70, 91 and 92.
TEST(LoftXRecords, CurvesEntriesChunkAndReadBack) {
  LoftCurves c;
  c.cross_sections = {bits_of_bytes(254), bits_of_bytes(1)};
  c.guides = {bits_of_bytes(255)};
  c.path = bits_of_bytes(3);
  const objects::XRecord x = loft_curves_xrecord_entries(c);
  EXPECT_EQ(codes_of(x), (std::vector<std::int32_t>{90, 70, 91, 92, 310, 310, 70, 91, 92, 310, 70, 91, 92, 310, 310,
                                                    310, 70, 91, 92, 310}));
  EXPECT_EQ(x.entries[15].bytes().size(), 1u);  // 255 bytes: 127, 127, 1
  const auto back = decode_loft_curves_xrecord(x.entries);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->cross_sections.size(), 2u);
  EXPECT_EQ(back->guides.size(), 1u);
  ASSERT_TRUE(back->path);
  // The three chunks of the guide have to be joined again into one run of 255 bytes.
  EXPECT_EQ(back->guides[0].unknown_bits()->data.size(), 255u);

  // The format entry alone is valid and means no curves, unlike the list without any entry among
  // the bad cases below.
  const std::vector<XRecordEntry> only_format = {i32(90, 1)};
  const auto empty = decode_loft_curves_xrecord(only_format);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->cross_sections.empty() && !empty->path);

  struct Bad {
    const char* name;
    std::vector<XRecordEntry> entries;
  };
  const auto chunk = [](std::size_t n) { return XRecordEntry::make_binary(310, std::vector<std::uint8_t>(n, 1)); };
  // The byte count must match the bit count exactly: 64 bits need 8 bytes, so both 9 and 7 are
  // refused. Role 2 is the path and may occur once, while sections and guides can repeat.
  const Bad bad[] = {
      {"empty", {}},
      {"format 2", {i32(90, 2)}},
      {"two paths", {i32(90, 1), i32(70, 2), i32(91, 42), i32(92, 8), chunk(1), i32(70, 2), i32(91, 42), i32(92, 8), chunk(1)}},
      {"role 3", {i32(90, 1), i32(70, 3), i32(91, 42), i32(92, 8), chunk(1)}},
      {"nine bytes behind 64 bits", {i32(90, 1), i32(70, 0), i32(91, 42), i32(92, 64), chunk(9)}},
      {"too few bytes", {i32(90, 1), i32(70, 0), i32(91, 42), i32(92, 64), chunk(7)}},
      {"zero bits", {i32(90, 1), i32(70, 0), i32(91, 42), i32(92, 0)}},
      {"too many bits", {i32(90, 1), i32(70, 0), i32(91, 42), i32(92, 0x4000001)}},
      {"group cut short", {i32(90, 1), i32(70, 0), i32(91, 42)}},
      {"a chunk of another kind", {i32(90, 1), i32(70, 0), i32(91, 42), i32(92, 8), i32(310, 1)}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(decode_loft_curves_xrecord(b.entries));
  }
}

// The counts under 91, 92 and 93 come first, here 2, 1 and 1, followed by one flat run of 330
// handles. Those counts alone tell the decoder where the sections end and the guides and the path
// begin.
TEST(LoftXRecords, ReferencesHistoryAndFlags) {
  LoftReferences r;
  r.cross_sections = {0x10, 0x11};
  r.guides = {0x12};
  r.path = 0x13;
  const objects::XRecord x = loft_references_xrecord_entries(r);
  EXPECT_EQ(codes_of(x), (std::vector<std::int32_t>{90, 91, 92, 93, 330, 330, 330, 330}));
  EXPECT_EQ(x.get_references(), (std::vector<Handle>{0x10, 0x11, 0x12, 0x13}));
  const auto back = decode_loft_references_xrecord(x.entries);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->cross_sections, r.cross_sections);
  EXPECT_EQ(back->path, r.path);
  auto short_list = x.entries;
  short_list.pop_back();  // 2 + 1 + 1 need four handles
  EXPECT_FALSE(decode_loft_references_xrecord(short_list));

  const objects::XRecord h = surface_history_xrecord_entries(0x2A);
  EXPECT_EQ(decode_surface_history_xrecord(h.entries), Handle{0x2A});
  // Handle 0 names no object, so a link that holds it decodes to nothing and not to a history of
  // 0.
  EXPECT_FALSE(decode_surface_history_xrecord(surface_history_xrecord_entries(0).entries));

  struct Case {
    XRecordEntry entry;
    std::optional<bool> want;
  };
  // An entry reads as a bool if it is of an integer or bool kind and holds 0 or 1. Other integers
  // such as -1 and 2 give no value, and neither does the real 1.0, although it equals 1.
  const Case cases[] = {
      {XRecordEntry::make_int(1, XRecordValueKind::Int16, 1), true},
      {XRecordEntry::make_int(1, XRecordValueKind::Int32, 0), false},
      {XRecordEntry::make_int(1, XRecordValueKind::Int32, -1), std::nullopt},
      {XRecordEntry::make_int(1, XRecordValueKind::Byte, 2), std::nullopt},
      {XRecordEntry::make_int(1, XRecordValueKind::Bool, 1), true},
      {XRecordEntry::make_double(1, 1.0), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.entry.kind));
    EXPECT_EQ(xrecord_entry_as_bool(c.entry), c.want);
  }
}

}  // namespace
}  // namespace drevanto::io::loft_parameters::DREVANTO_TEST_FILE_ID
