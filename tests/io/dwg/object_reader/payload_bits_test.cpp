// Texts filed anew for a proxy: each loses the NUL that ends it in the drawing, its length is
// written in the shortest BS form, and every other bit stays where the record had it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// A BS length, then the text's bytes: how releases 13 to 2004 file a text.
void write_text(DwgBitWriter& w, const std::string& bytes) {
  w.write_bit_short(static_cast<std::int16_t>(bytes.size()));
  for (const char c : bytes) w.write_byte(static_cast<std::uint8_t>(c));
}

struct Filed {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
};

Filed finish(DwgBitWriter& w) {
  Filed f;
  f.bits = static_cast<std::uint32_t>(w.position_in_bits());
  w.flush();
  f.bytes = w.completed_bytes();
  return f;
}

TEST(DropTextTerminators, EachTextLosesItsNulAndTakesTheShortestLength) {
  struct Case {
    const char* name;
    std::string text;  // as the drawing files it
    std::string kept;  // as the proxy files it
  };
  const std::vector<Case> cases = {
      {"a short name", std::string("1:1\0", 4), "1:1"},
      {"only the NUL: length 0 in two bits", std::string(1, '\0'), ""},
      {"257 bytes with the NUL: length 256 in two bits", std::string(256, 'a') + '\0', std::string(256, 'a')},
      {"a length above 256 keeps the 16-bit form", std::string(300, 'b') + '\0', std::string(300, 'b')},
      {"no NUL: unchanged", "abc", "abc"},
      {"empty: unchanged", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A bit before, a double and a bit after: the text sits at an odd offset among other data.
    DwgBitWriter record;
    record.write_bit(true);
    const std::uint64_t at = record.position_in_bits();
    write_text(record, c.text);
    record.write_bit_double(2.5);
    record.write_bit(true);
    Filed got = finish(record);

    DwgBitWriter expected_writer;
    expected_writer.write_bit(true);
    write_text(expected_writer, c.kept);
    expected_writer.write_bit_double(2.5);
    expected_writer.write_bit(true);
    const Filed want = finish(expected_writer);

    // The position repeated, as a reader that reads a text twice (a probe, then the read) logs it.
    ASSERT_TRUE(drop_text_terminators(got.bytes, got.bits, {at, at}));
    EXPECT_EQ(got.bits, want.bits);
    EXPECT_EQ(got.bytes, want.bytes);
  }
}

TEST(DropTextTerminators, TwoTextsInEitherOrderAndBadOffsetsLeaveTheBits) {
  DwgBitWriter w;
  const std::uint64_t first = w.position_in_bits();
  write_text(w, std::string("ab\0", 3));
  w.write_bit_short(7);
  const std::uint64_t second = w.position_in_bits();
  write_text(w, std::string("xyz\0", 4));
  const Filed record = finish(w);

  DwgBitWriter e;
  write_text(e, "ab");
  e.write_bit_short(7);
  write_text(e, "xyz");
  const Filed want = finish(e);

  Filed got = record;
  ASSERT_TRUE(drop_text_terminators(got.bytes, got.bits, {second, first}));
  EXPECT_EQ(got.bits, want.bits);
  EXPECT_EQ(got.bytes, want.bytes);

  // An offset at or past the end of the bits: nothing is changed.
  for (const std::uint64_t bad : {std::uint64_t{record.bits}, std::uint64_t{record.bits} + 100}) {
    SCOPED_TRACE(bad);
    Filed same = record;
    EXPECT_FALSE(drop_text_terminators(same.bytes, same.bits, {first, bad}));
    EXPECT_EQ(same.bits, record.bits);
    EXPECT_EQ(same.bytes, record.bytes);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
