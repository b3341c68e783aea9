/*
 * Exercises DwgMergedReader, which presents a main, a text and a handle bit stream over one record
 * as a single reader. The helpers at the top turn raw bytes into readers, either with the main
 * stream alone or with a handle stream placed at a given bit. The tests feed them hand-made bytes
 * or DwgBitWriter output and compare values, bit positions and recorded errors. Errors stay in the
 * stream that met them, and check_error gathers them afterwards. Layouts with several streams need
 * their boundaries set before the first read, because those decide where main data stops and
 * handles begin.
 */
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/bit_test_encoder.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using namespace drevanto::io::dwg::testing;

DwgBitReader reader_over(std::vector<std::uint8_t> bytes, DxfVersion release) {
  return DwgBitReader::from_bytes(std::move(bytes), family_or(release, DwgVersion::AC15), release);
}

// A record with only a main stream (handles inline), as R13 framing starts one.
DwgMergedReader main_only(std::vector<std::uint8_t> bytes, DxfVersion release = DxfVersion::AC1015) {
  return DwgMergedReader(reader_over(std::move(bytes), release), std::nullopt, std::nullopt, release);
}

// Main stream over all bytes and a handle stream placed at `handle_bit`, as R2000 framing builds it.
DwgMergedReader with_handles(std::vector<std::uint8_t> bytes, std::int64_t handle_bit,
                             DxfVersion release = DxfVersion::AC1015) {
  // The handle view has to be taken while main still owns its contents, since main is moved into
  // the merged reader below.
  DwgBitReader main = reader_over(std::move(bytes), release);
  DwgBitReader handles = main.fresh_view();
  handles.set_position_in_bits(handle_bit);
  DwgMergedReader r(std::move(main), std::nullopt, std::move(handles), release);
  r.set_handle_start_bit(handle_bit);
  // A handle_bit of 0 leaves main unbounded, so tests passing 0 can let both streams cover the
  // same bytes.
  r.set_main_data_end(handle_bit);
  return r;
}

// The high nibble of the first byte is the code and the low nibble a byte count. With record
// handle 0x2A, code 6 gives 0x2B and code 8 gives 0x29, while codes 10 and 12 add or subtract the
// value that follows: 0xA1 0x05 gives 0x2F, 0xC1 0x05 gives 0x25. Subtracting 0x2B goes below zero
// and wraps to all ones without an error.
TEST(DwgMergedReaderTest, RelativeHandlesResolveAgainstTheRecordHandle) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    Handle want;
    std::int64_t consumed_bits;
  } cases[] = {
      {{0x61, 0xEE}, 0x2B, 8},  {{0x81, 0xEE}, 0x29, 8},        {{0xA1, 0x05}, 0x2F, 16},
      {{0xC1, 0x05}, 0x25, 16}, {{0x71, 0xEE}, 0, 8},           {{0x32, 0x12, 0x34}, 0x1234, 24},
      {{0x00}, 0, 8},           {{0xC1, 0x2B}, ~Handle{0}, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    DwgMergedReader r = main_only(c.bytes);
    r.set_record_handle(0x2A);
    EXPECT_EQ(r.read_handle(), c.want);
    // Codes 6, 7 and 8 take 8 bits even though their count nibble is 1, so the 0xEE after them
    // must stay unread. Consuming it would shift every later field.
    EXPECT_EQ(r.main().position_in_bits(), c.consumed_bits);
    EXPECT_TRUE(r.check_error().has_value());
  }
}

// Codes 2, 4 and 5 survive in the result, while code 1 and the relative codes come back as 0 with
// the handle already resolved. The base is the argument here, not the record handle: 0x61 against
// 0x100 gives 0x101.
TEST(DwgMergedReaderTest, HandleReferencesKeepOnlyTheOwnershipCodes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    Handle want;
    std::uint8_t code;
  } cases[] = {
      {{0x41, 0x10}, 0x10, 4}, {{0x11, 0x10}, 0x10, 0}, {{0x21, 0x10}, 0x10, 2},
      {{0x51, 0x10}, 0x10, 5}, {{0x61}, 0x101, 0},      {{0xA1, 0x02}, 0x102, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bytes[0]));
    DwgMergedReader r = with_handles(c.bytes, 0);
    EXPECT_EQ(r.read_handle_reference(0x100), (HandleReference{c.want, c.code}));
  }
}

TEST(DwgMergedReaderTest, HandlesComeFromTheHandleStreamAndMainHandlesInline) {
  DwgBitWriter w;
  w.write_handle(5, 0x77);  // inline, main stream
  w.write_bit_short(3);
  const auto handle_bit = static_cast<std::int64_t>(w.position_in_bits());
  w.write_handle(3, 0x1234);
  w.write_handle(6, 0);
  DwgMergedReader r = with_handles(w.to_bytes_snapshot(), handle_bit);
  r.set_record_handle(0x40);
  // Main reads must follow the order written, inline handle first and then the short. They do not
  // move the handle stream, which has its own position.
  EXPECT_EQ(r.read_main_handle(), 0x77u);
  EXPECT_EQ(r.read_bit_short(), 3);
  EXPECT_EQ(r.read_handle(), 0x1234u);
  // Code 6 was written with value 0 and resolves to the record handle 0x40 plus one.
  EXPECT_EQ(r.read_handle(), 0x41u);
  EXPECT_TRUE(r.check_error().has_value());
}

// Every code with every counter, the value bytes only where the code has them.
std::vector<std::uint8_t> mixed_handle_references(std::size_t count) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    // Codes repeat every 16 entries and counters every 9, so 144 consecutive entries cover each
    // pairing once. The counter stops at 8, which keeps each value within 64 bits.
    const auto code = static_cast<std::uint8_t>(i % 16);
    const auto counter = static_cast<std::uint8_t>((i * 7) % 9);
    bytes.push_back(static_cast<std::uint8_t>(code << 4 | counter));
    // The other codes still carry a counter in their low nibble but no value bytes, so a reader
    // that trusts the counter alone loses its place.
    if (code <= 5 || code == 10 || code == 12)
      for (std::uint8_t k = 0; k < counter; ++k) bytes.push_back(static_cast<std::uint8_t>(0x11 * (k + 1) + i));
  }
  return bytes;
}

// read_handles_into must match a loop of read_handle in values, final position and error state, on
// failing input as well as on good input.
TEST(DwgMergedReaderTest, AListOfHandlesReadsAsOneHandleAfterAnother) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::int64_t count;
    bool failed_before = false;
  };
  // The bad entry sits after 40 good ones with 260 more behind it, so the failure comes mid-list
  // with plenty of data left. That makes 301 entries in total.
  std::vector<std::uint8_t> too_wide = mixed_handle_references(40);
  too_wide.push_back(0x39);  // a value of nine bytes
  for (const std::uint8_t b : mixed_handle_references(260)) too_wide.push_back(b);
  const std::vector<std::uint8_t> sound = mixed_handle_references(300);
  // In the cut case the last entry, index 299, has code 11 and is a single byte. Dropping three
  // bytes therefore removes it and the last two of the seven value bytes of entry 298, so the read
  // fails inside that value.
  const Case cases[] = {
      {"all there", sound, 300},
      {"fewer asked for", sound, 120},
      {"the stream ends inside the list", sound, 400},
      {"cut inside a value", std::vector<std::uint8_t>(sound.begin(), sound.end() - 3), 300},
      {"a value wider than 64 bits", too_wide, 301},
      {"a stream already in error", sound, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgMergedReader one = with_handles(c.bytes, 0);
    DwgMergedReader list = with_handles(c.bytes, 0);
    for (DwgMergedReader* r : {&one, &list}) {
      r->set_record_handle(0x4000);
      // The error is put in main while the handle stream stays readable. No handle may then be
      // read, and the handle position must not move.
      if (c.failed_before) r->main().set_position_in_bits(-1);  // records a seek error
    }
    std::vector<Handle> want;
    // The error check comes before each read, so the result of the read that fails is also
    // appended. The list version has to append that same last element.
    for (std::int64_t i = 0; i < c.count && !one.any_error(); ++i) want.push_back(one.read_handle());
    std::vector<Handle> got;
    list.read_handles_into(got, c.count);
    EXPECT_EQ(got, want);
    EXPECT_EQ(list.handle_source().position_in_bits(), one.handle_source().position_in_bits());
    EXPECT_EQ(list.any_error(), one.any_error());
    EXPECT_EQ(list.any_error(), std::string_view(c.name) != "all there" && std::string_view(c.name) != "fewer asked for");
  }
}

// The guard allows at most one item per remaining bit, counting main and handle bits together. A
// refused count returns 0 and records a message in main.
TEST(DwgMergedReaderTest, ArrayCountGuard) {
  // 4 bytes of main data up to the handle stream at bit 32, 2 bytes of handle stream.
  const std::vector<std::uint8_t> bytes(6, 0);
  {
    DwgMergedReader r = with_handles(bytes, 32);
    EXPECT_EQ(r.validate_array_count(48), 48);  // 32 main + 16 handle bits
    EXPECT_TRUE(r.check_error().has_value());
  }
  {
    DwgMergedReader r = with_handles(bytes, 32);
    EXPECT_EQ(r.validate_array_count(49), 0);
    EXPECT_EQ(r.main().error_message(), "Invalid DWG array count 49: 48 record bits remain");
  }
  {
    DwgMergedReader r = with_handles(bytes, 32);
    EXPECT_EQ(r.validate_array_count(-1), 0);
    EXPECT_EQ(r.main().error_message(), "Invalid DWG array count -1: 48 record bits remain");
  }
  {
    DwgMergedReader r = with_handles({}, 0);
    // An empty record accepts a count of 0. Since refusal also returns 0, only the error state
    // tells the two apart.
    EXPECT_EQ(r.validate_array_count(0), 0);
    EXPECT_TRUE(r.check_error().has_value());
  }
}

TEST(DwgMergedReaderTest, HugeCountOnAShortRecordReservesNothing) {
  DwgBitWriter w;
  w.write_bit_long(0x7FFFFFFF);
  w.write_byte(0);
  DwgMergedReader r = main_only(w.to_bytes_snapshot());
  // Without a handle stream the budget is the main bits left plus the main bits to the data end.
  const std::int64_t n = r.read_array_count();
  // The long takes 2 prefix bits and 32 value bits, the byte 8 more, and padding brings the 42
  // bits to 48. After the long 14 bits are left, and counting them twice gives 28.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(r.main().error_message(), "Invalid DWG array count 2147483647: 28 record bits remain");
  std::vector<double> list;
  list.reserve(static_cast<std::size_t>(n));
  EXPECT_EQ(list.capacity(), 0u);
  // Every later guard yields 0 without a second message.
  EXPECT_EQ(r.validate_array_count(0), 0);
  // One item of one bit would fit in the 14 bits left, so this 0 comes from the earlier error,
  // whose message is kept.
  EXPECT_EQ(r.validate_item_count(1, 1), 0);
  EXPECT_EQ(r.main().error_message(), "Invalid DWG array count 2147483647: 28 record bits remain");
}

// Only main bits count here: 5 items of 8 bits need 40 and are refused at 32, although the record
// holds 64. Four items use the 32 bits exactly and pass. The size of -8 must be rejected by
// itself, because a product of -8 would pass a plain comparison with the bits left.
TEST(DwgMergedReaderTest, ItemCountGuard) {
  const std::vector<std::uint8_t> bytes(8, 0);
  struct Case {
    std::int64_t count, bits;
    std::int64_t want;
    const char* message;
  } cases[] = {
      {4, 8, 4, nullptr},
      {2, 16, 2, nullptr},
      {5, 8, 0, "Invalid DWG count 5: needs 8 main bits per item, 32 remain"},
      {0, 0, 0, "Invalid DWG count 0: needs 0 main bits per item, 32 remain"},
      {-1, 1, 0, "Invalid DWG count -1: needs 1 main bits per item, 32 remain"},
      {std::numeric_limits<std::int64_t>::max(), 1, 0,
       "Invalid DWG count 9223372036854775807: needs 1 main bits per item, 32 remain"},
      {1, -8, 0, "Invalid DWG count 1: needs -8 main bits per item, 32 remain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.bits));
    DwgMergedReader r = with_handles(bytes, 32);
    EXPECT_EQ(r.validate_item_count(c.count, c.bits), c.want);
    EXPECT_EQ(r.main().error_message(), c.message ? c.message : "");
  }
}

TEST(DwgMergedReaderTest, MainRemainingBitsStopsAtTheDataEnd) {
  DwgMergedReader r = with_handles(std::vector<std::uint8_t>(8, 0), 40);
  r.main().read_bits(10);
  EXPECT_EQ(r.main_remaining_bits(), 30);
  // Releases 13 and 14: no data end yet, then the handle stream is placed.
  DwgMergedReader early = with_handles(std::vector<std::uint8_t>(8, 0), 0);
  EXPECT_EQ(early.main_remaining_bits(), 64);
  // One call moves the handle stream, records its start and limits main to the same bit, so main
  // cannot run on into handle data.
  early.reposition_handle_reader(24);
  EXPECT_EQ(early.main_remaining_bits(), 24);
  EXPECT_EQ(early.main().limit_bits(), 24);
  EXPECT_EQ(early.handle_reader()->position_in_bits(), 24);
  EXPECT_EQ(early.handle_start_bit(), 24);
}

TEST(DwgMergedReaderTest, DataEndBeyondTheRecordIsAnError) {
  DwgMergedReader r = with_handles(std::vector<std::uint8_t>(4, 0), 16);
  // The record has 32 bits, so 33 is refused. The earlier limit of 16 stays in force, yet the
  // requested end is still stored and the remaining count drops to 0.
  r.set_main_data_end(33);
  EXPECT_EQ(r.main().limit_bits(), 16);
  EXPECT_EQ(r.main_data_end_bit(), 33);
  EXPECT_EQ(r.main().error_message(), "DWG stream boundary exceeds record data");
  EXPECT_EQ(r.main_remaining_bits(), 0);

  DwgMergedReader h = with_handles(std::vector<std::uint8_t>(4, 0), 0);
  // Both streams record their own error: the handle stream for the seek to bit 40, main for the
  // boundary.
  h.reposition_handle_reader(40);
  EXPECT_EQ(h.handle_reader()->error_message(), "DWG bit seek exceeds input data");
  EXPECT_EQ(h.main().error_message(), "DWG stream boundary exceeds record data");
}

TEST(DwgMergedReaderTest, CheckErrorReportsMainThenTextThenHandle) {
  DwgBitReader main = reader_over({0}, DxfVersion::AC1021);
  DwgBitReader text = main.fresh_view();
  DwgBitReader handle = main.fresh_view();
  DwgMergedReader r(std::move(main), std::move(text), std::move(handle), DxfVersion::AC1021);
  // Errors are recorded in the reverse of the reporting order, which shows that the stream decides
  // which one is reported, not the time it occurred.
  r.handle_reader()->record_error("handle problem");
  r.text_reader()->record_error("text problem");
  EXPECT_EQ(r.check_error().error().text(), "text problem");
  // An error in another stream makes the guard yield 0 without copying anything into main.
  EXPECT_EQ(r.validate_array_count(0), 0);
  EXPECT_FALSE(r.main().has_error());
  r.main().record_error("main problem");
  EXPECT_EQ(r.check_error().error().text(), "main problem");
  EXPECT_EQ(r.check_error().error().kind(), DxfError::Kind::Parse);
}

// The top byte picks the kind and the low bytes hold the value: 0xC3000005 is index 5 and
// 0xC2112233 the colour 11 22 33. Zero is special, as 0xC3000000 means by block and 0xC0000000 by
// layer, while 0xC0000001 is a true colour.
TEST(DwgMergedReaderTest, CmcColourValues) {
  struct Case {
    std::uint32_t raw;
    Color want;
  } cases[] = {
      {0xC3000000u, Color::by_block()},
      {0xC3000005u, Color::index(5)},
      {0xC2112233u, Color::true_color(0x11, 0x22, 0x33)},
      {0xC0000001u, Color::true_color(0, 0, 1)},
      {0xC0000000u, Color::by_layer()},
      {0xC8000000u, Color::no_color()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    // read_cm_true_color expects the long layout for AC1015 too, unlike read_cm_color_with_names,
    // which reads a lone number there.
    for (DxfVersion rel : {DxfVersion::AC1015, DxfVersion::AC1018}) {
      DwgBitWriter w;
      write_cmc_2004(w, c.raw, nullptr, nullptr, rel);
      DwgMergedReader r = main_only(w.to_bytes_snapshot(), rel);
      EXPECT_EQ(r.read_cm_true_color(), c.want);
    }
  }
}

// The sign is dropped, so -3 becomes index 3. Of the numbers outside the index range, 256 and 257
// have their own meanings, 300 falls back to 7 and -400 to 255.
TEST(DwgMergedReaderTest, CmcNumbersBeforeR2004) {
  struct Case {
    std::int16_t number;
    Color want;
  } cases[] = {{-3, Color::index(3)}, {300, Color::index(7)}, {-400, Color::index(255)}, {256, Color::by_layer()},
               {0, Color::by_block()}, {257, Color::no_color()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    DwgBitWriter w;
    w.write_bit_short(c.number);
    DwgMergedReader r = main_only(w.to_bytes_snapshot(), DxfVersion::AC1015);
    const CmColorWithNames got = r.read_cm_color_with_names();
    EXPECT_EQ(got, (CmColorWithNames{c.want, std::nullopt, std::nullopt}));
  }
}

TEST(DwgMergedReaderTest, CmcNamesFromTheStringStream) {
  // R2007 record: main data with the CMC, then the string stream with both names.
  DwgBitWriter rec;
  rec.write_bit_short(0);
  rec.write_bit_long(static_cast<std::int32_t>(0xC2010203u));
  rec.write_byte(3);
  const auto text_start = static_cast<std::int64_t>(rec.position_in_bits());
  write_text(rec, "Red", DxfVersion::AC1021);
  write_text(rec, "Book", DxfVersion::AC1021);
  // The size word holds the length of the strings in bits and is computed before the word itself
  // is written, so it does not count its own 16 bits.
  write_raw_short(rec, static_cast<std::uint16_t>(rec.position_in_bits() - static_cast<std::uint64_t>(text_start)));
  const auto flag = static_cast<std::int64_t>(rec.position_in_bits());
  rec.write_bit(true);
  DwgBitReader main = reader_over(rec.to_bytes_snapshot(), DxfVersion::AC1021);
  DwgBitReader text = main.fresh_view();
  // The string stream is found backwards from its flag. The two names take 58 and 74 bits, so the
  // flag at bit 192 less 16 for the size word and 132 for the text gives bit 44, where the main
  // data ended.
  const std::int64_t start = text.set_position_by_flag(flag);
  ASSERT_EQ(start, text_start);
  DwgMergedReader r(std::move(main), std::move(text), std::nullopt, DxfVersion::AC1021);
  r.set_main_data_end(start);
  r.set_uses_text_stream(true);
  const CmColorWithNames got = r.read_cm_color_with_names();
  EXPECT_EQ(got, (CmColorWithNames{Color::true_color(1, 2, 3), "Red", "Book"}));
  // Main stops right after the flags byte, which shows that both names came from the text stream.
  EXPECT_EQ(r.main().position_in_bits(), text_start);
  EXPECT_TRUE(r.check_error().has_value());
}

TEST(DwgMergedReaderTest, SectionSplitsIntoTextAndHandleStreams) {
  // Header-variables layout: data, strings, size word, flag, then the handle stream.
  DwgBitWriter w;
  w.write_bit_short(42);
  const auto text_start = static_cast<std::int64_t>(w.position_in_bits());
  write_text(w, "Standard", DxfVersion::AC1021);
  write_raw_short(w, static_cast<std::uint16_t>(w.position_in_bits() - static_cast<std::uint64_t>(text_start)));
  w.write_bit(true);
  const auto end_bit = static_cast<std::int64_t>(w.position_in_bits());
  w.write_handle(5, 0x1F);
  DwgMergedReader r = DwgMergedReader::for_section(reader_over(w.to_bytes_snapshot(), DxfVersion::AC1021));
  // The end bit lies just past the flag, so the strings are located from the bit before it and the
  // handle stream starts exactly on it.
  r.setup_text_and_handle(end_bit);
  EXPECT_EQ(r.main_data_end_bit(), text_start);
  EXPECT_EQ(r.handle_start_bit(), end_bit);
  EXPECT_EQ(r.read_bit_short(), 42);
  EXPECT_EQ(r.read_variable_text(), "Standard");
  EXPECT_EQ(r.read_handle(), 0x1Fu);
  EXPECT_TRUE(r.check_error().has_value());
  EXPECT_EQ(r.raw_merged_data(), w.to_bytes_snapshot());

  // A record reader has no section bytes: nothing changes.
  DwgMergedReader rec = main_only({0, 0}, DxfVersion::AC1021);
  rec.setup_text_and_handle(8);
  EXPECT_FALSE(rec.has_text_reader());
  EXPECT_FALSE(rec.has_handle_reader());
  EXPECT_EQ(rec.handle_start_bit(), 0);

  // A negative end bit fails in the new streams, never crashes.
  DwgMergedReader bad = DwgMergedReader::for_section(reader_over({0, 0}, DxfVersion::AC1021));
  // The smallest 64-bit value is the harshest negative input, since even stepping back one bit
  // from it would overflow.
  bad.setup_text_and_handle(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(bad.handle_reader()->error_message(), "DWG bit seek exceeds input data");
  EXPECT_FALSE(bad.check_error().has_value());
}

}  // namespace
}  // namespace drevanto::io::dwg
