/*
 * Dictionary bodies are written field by field with the bit writer and read back through the
 * dictionary readers, so each test sets exactly the fields the reader must expect. A body is the
 * entry count, the flag fields its release has, then a name and a handle for each entry. The
 * readers return their data even when the input is bad; the error stays in the merged reader, and
 * check_error must be asked after the read.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// Text is a bit-short length and then one byte per character, with no terminator. The length is
// cast to 16 signed bits, so a text may have at most 32767 bytes.
void write_text(DwgBitWriter& w, std::string_view s) {
  w.write_bit_short(static_cast<std::int16_t>(s.size()));
  for (char c : s) w.write_byte(static_cast<std::uint8_t>(c));
}

// No separate second or third stream is given, so names and handles come from the same bits as the
// other fields and must be written in the order they are read.
DwgMergedReader reader_over(const DwgBitWriter& w, DwgVersion v, DxfVersion dxf) {
  auto bytes = w.to_bytes_snapshot();
  return DwgMergedReader(DwgBitReader::from_bytes(std::move(bytes), v, dxf), std::nullopt, std::nullopt, dxf);
}

TEST(DictionaryReader, FlagFieldsFollowTheRelease) {
  struct Case {
    const char* name;
    DwgVersion version;
    DxfVersion dxf;
    bool write_cloning;
    bool write_owner;
    std::uint16_t cloning;
    bool hard_owner;
  };
  // The first two cases share a DwgVersion, so only the DxfVersion held by the reader tells them
  // apart. A flag field read where none was written, or passed over where one was, would shift
  // every name and handle after it.
  const Case cases[] = {
      {"R13 has no flag fields", DwgVersion::AC12, DxfVersion::AC1012, false, false, 0, false},
      {"R14 has only the hard-owner byte", DwgVersion::AC12, DxfVersion::AC1014, false, true, 0, true},
      {"R2000 has cloning and hard owner", DwgVersion::AC15, DxfVersion::AC1015, true, true, 1, true},
      {"R2004 likewise", DwgVersion::AC18, DxfVersion::AC1018, true, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgBitWriter w;
    w.write_bit_long(2);
    if (c.write_cloning) w.write_bit_short(1);
    if (c.write_owner) w.write_byte(7);  // any non-zero byte is true
    write_text(w, "ACAD_GROUP");
    w.write_handle(2, 0x0D);
    write_text(w, "ACAD_GROUP");
    w.write_handle(2, 0x0E);
    auto r = reader_over(w, c.version, c.dxf);
    const auto d = read_dictionary(r, c.version);
    EXPECT_TRUE(r.check_error().has_value());
    EXPECT_EQ(d.cloning_flag, c.cloning);
    EXPECT_EQ(d.hard_owner, c.hard_owner);
    ASSERT_EQ(d.entries.size(), 2u);  // duplicates are both kept, in order
    EXPECT_EQ(d.entries[0], (DictionaryEntryData{"ACAD_GROUP", 0x0D}));
    EXPECT_EQ(d.entries[1], (DictionaryEntryData{"ACAD_GROUP", 0x0E}));
  }
}

TEST(DictionaryReader, EntryNamesAreCutAtTheFirstControlCharacter) {
  // The length 15 is needed: built from the literal alone, the string would end at the NUL and
  // there would be nothing to cut.
  EXPECT_EQ(truncate_entry_name(std::string("ACAD_GROUP\0junk", 15)), "ACAD_GROUP");
  EXPECT_EQ(truncate_entry_name(std::string("\0", 1)), "");
  EXPECT_EQ(truncate_entry_name("A\tB"), "A");
  // UTF-8 bytes from 0x80 up are negative where char is signed; a plain signed comparison with the
  // space character would wrongly cut the name after "Gr".
  EXPECT_EQ(truncate_entry_name("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");

  DwgBitWriter w;
  w.write_bit_long(1);
  w.write_bit_short(0);
  w.write_byte(0);
  write_text(w, "NAME\x01tail");  // the text reader itself drops NULs
  w.write_handle(3, 0x42);
  auto r = reader_over(w, DwgVersion::AC15, DxfVersion::AC1015);
  const auto d = read_dictionary(r, DwgVersion::AC15);
  ASSERT_EQ(d.entries.size(), 1u);
  EXPECT_EQ(d.entries[0].name, "NAME");
  EXPECT_EQ(d.entries[0].handle, 0x42u);
}

TEST(DictionaryReader, CountBeyondTheRecordYieldsNoEntriesAndAnError) {
  DwgBitWriter w;
  // The count promises a million entries, but only the two flag fields follow it.
  w.write_bit_long(1'000'000);
  w.write_bit_short(0);
  w.write_byte(0);
  auto r = reader_over(w, DwgVersion::AC15, DxfVersion::AC1015);
  const auto d = read_dictionary(r, DwgVersion::AC15);
  EXPECT_TRUE(d.entries.empty());
  const auto err = r.check_error();
  ASSERT_FALSE(err.has_value());
  EXPECT_NE(err.error().message().find("Invalid DWG array count 1000000"), std::string::npos);
}

// The body promises two entries but ends after the first name, before its handle. Only the error
// is tested, not which entries come back.
TEST(DictionaryReader, TruncatedBodyRecordsReadPastTheEnd) {
  DwgBitWriter w;
  w.write_bit_long(2);
  w.write_bit_short(0);
  w.write_byte(0);
  write_text(w, "ONLY");
  auto r = reader_over(w, DwgVersion::AC15, DxfVersion::AC1015);
  (void)read_dictionary(r, DwgVersion::AC15);
  EXPECT_FALSE(r.check_error().has_value());
}

TEST(DictionaryReader, WithDefaultReadsTheDefaultHandleLast) {
  DwgBitWriter w;
  w.write_bit_long(3);
  w.write_bit_short(1);
  w.write_byte(1);
  for (int i = 0; i < 3; ++i) {
    write_text(w, std::string(1, static_cast<char>('A' + i)));
    w.write_handle(2, static_cast<Handle>(0x20 + i));
  }
  // The default handle follows the last entry, so the reader must take all three name and handle
  // pairs first: A to C with 0x20 to 0x22, then 0x99.
  w.write_handle(5, 0x99);
  auto r = reader_over(w, DwgVersion::AC15, DxfVersion::AC1015);
  const auto d = read_dictionary_with_default(r);
  EXPECT_TRUE(r.check_error().has_value());
  ASSERT_EQ(d.entries.size(), 3u);
  EXPECT_EQ(d.entries[2], (DictionaryEntryData{"C", 0x22}));
  EXPECT_EQ(d.default_handle, 0x99u);
  EXPECT_EQ(d.cloning_flag, 1);
  EXPECT_TRUE(d.hard_owner);
}

// A variable's value is free text, so the cut made for entry names must not be applied: it would
// leave only "a" here.
TEST(DictionaryReader, VariableKeepsControlCharactersInItsValue) {
  DwgBitWriter w;
  w.write_byte(3);
  write_text(w, "a\nb");
  auto r = reader_over(w, DwgVersion::AC15, DxfVersion::AC1015);
  const auto v = read_dictionary_variable(r);
  EXPECT_TRUE(r.check_error().has_value());
  EXPECT_EQ(v.schema, 3);
  EXPECT_EQ(v.value, "a\nb");
}

}  // namespace
}  // namespace drevanto::io::dwg
