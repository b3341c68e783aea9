// The byte-level sections: handle map, preview, template, summary information, classes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "io/dwg/preview/preview.hpp"
#include "io/dwg/sections/classes_reader.hpp"
#include "io/dwg/sections/handle_map.hpp"
#include "io/dwg/sections/header_reader.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends rather than overwrites, so the tests build a section strictly front to back and patch
// single bytes by index afterwards, as with neg[19] in the classes test. The low byte goes first:
// 1000 becomes E8 03.
void put_le16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_le32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST(HandleMap, Pages) {
  struct Case {
    const char* name;
    Bytes bytes;
    HandleMap want;
  };
  // Each page opens with a big-endian size that counts its own two bytes but not the two bytes
  // that follow the entries. In "signed deltas" the size 6 leaves 4 bytes, read as two pairs:
  // handle 0+1=1 at offset 0+2=2, then handle 1+1=2 at 2-4=-2. A size of 2 holds no pairs and ends
  // the map. In the two-byte delta, 0x81 gives 1 and a continuation, 0x01 adds 1<<7, so 129. In
  // the cut page the missing offset delta counts as 0, so handle 3 repeats offset 3.
  const std::vector<Case> cases = {
      {"end page only", {0x00, 0x02}, {}},
      {"too short", {0x00}, {}},
      // handle +1 offset +2, handle +1 offset -4 (0x44: six bits 4, sign bit)
      {"signed deltas", {0x00, 0x06, 0x01, 0x02, 0x01, 0x44, 0x00, 0x00, 0x00, 0x02}, {{1, 2}, {2, -2}}},
      {"second page restarts the running values",
       {0x00, 0x04, 0x05, 0x10, 0xAA, 0xBB, 0x00, 0x04, 0x03, 0x01, 0xCC, 0xDD, 0x00, 0x02},
       {{5, 0x10}, {3, 1}}},
      {"two-byte handle delta", {0x00, 0x05, 0x81, 0x01, 0x07, 0x00, 0x00, 0x00, 0x02}, {{129, 7}}},
      {"later entry for the same handle wins", {0x00, 0x06, 0x04, 0x01, 0x00, 0x05, 0x00, 0x00}, {{4, 6}}},
      // Pages out of handle order: the later page's entry for handle 5 still wins.
      {"later page wins for a handle of an earlier one",
       {0x00, 0x04, 0x05, 0x10, 0xAA, 0xBB, 0x00, 0x06, 0x03, 0x01, 0x02, 0x02, 0xCC, 0xDD, 0x00, 0x02},
       {{3, 1}, {5, 3}}},
      {"page size 2049 stops before the page", {0x08, 0x01, 0x01, 0x01}, {}},
      {"cut inside a page keeps what was read", {0x00, 0x40, 0x02, 0x03, 0x01}, {{2, 3}, {3, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_handles(c.bytes), c.want);
  }
  // 2048 is still a valid page size.
  Bytes big = {0x08, 0x00};
  // 0x0800 is 2048, and less the two size bytes that leaves 2046, exactly 1023 one-byte pairs.
  // Each handle delta is 1, so the handles run from 1 to 1023 without a duplicate that would lower
  // the count.
  for (int i = 0; i < 1023; ++i) {
    big.push_back(0x01);
    big.push_back(0x01);
  }
  // Two bytes to close the full page, then an end page of size 2.
  big.insert(big.end(), {0x00, 0x00, 0x00, 0x02});
  EXPECT_EQ(read_handles(big).size(), 1023u);
}

TEST(HandleMap, KeepsOneEntryPerHandleInAscendingOrder) {
  // The input is unsorted and repeats 9 and 2. The entry later in the list wins, so 9 keeps 91 and
  // 2 keeps 21, whatever their offsets.
  HandleMap map = HandleMap::from_entries({{9, 90}, {2, 20}, {9, 91}, {5, 50}, {2, 21}});
  const std::vector<HandleMap::value_type> want = {{2, 21}, {5, 50}, {9, 91}};
  EXPECT_EQ(std::vector<HandleMap::value_type>(map.begin(), map.end()), want);
  EXPECT_EQ(map.at(5), 50);
  EXPECT_TRUE(map.find(4) == map.end());
  EXPECT_THROW((void)map.at(4), std::out_of_range);
  // Handle 4 is absent, as the failed lookups above show, so this write has to create the entry
  // between 2 and 5 to keep the order that iteration relies on. The next call meets an existing
  // handle and must replace 91 instead of adding a second 9.
  map[4] = 40;  // inserted in its place
  map.insert_or_assign(9, 92);
  const std::vector<HandleMap::value_type> after = {{2, 21}, {4, 40}, {5, 50}, {9, 92}};
  EXPECT_EQ(std::vector<HandleMap::value_type>(map.begin(), map.end()), after);
}

// The entry starts are given relative to the block but stored with block_offset added, so
// parse_preview must get the same offset to find them again. After the sentinel come the size, a
// one-byte entry count and nine bytes per entry: code, start, size. Bytes after the entries hold
// their own index, so a slice taken from the wrong place shows up in a comparison. Entries that
// already reach past total are not cut.
Bytes preview_block(std::uint64_t block_offset, const std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>>& entries,
                    std::size_t total) {
  Bytes b(std::begin(kPreviewSentinel), std::end(kPreviewSentinel));
  put_le32(b, static_cast<std::uint32_t>(total));
  b.push_back(static_cast<std::uint8_t>(entries.size()));
  for (const auto& [code, start, size] : entries) {
    b.push_back(code);
    put_le32(b, static_cast<std::uint32_t>(block_offset + start));
    put_le32(b, size);
  }
  while (b.size() < total) b.push_back(static_cast<std::uint8_t>(b.size()));
  return b;
}

TEST(Preview, FirstAcceptableEntryWins) {
  const std::uint64_t at = 0x1000;
  // Header data (code 1) passed over, then a WMF image before a PNG one.
  const Bytes block = preview_block(at, {{1, 60, 4}, {3, 70, 5}, {6, 80, 6}}, 120);
  // The start of the code 3 entry is stored as 0x1046. Taking 0x1000 off gives 70, and its size of
  // 5 makes the expected data bytes 70 to 74 of the block.
  const auto image = parse_preview(block, at);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->kind, document::PreviewKind::Wmf);
  EXPECT_EQ(image->data, Bytes(block.begin() + 70, block.begin() + 75));
  // An entry before the block ends the search, even with a valid one after it.
  Bytes before = preview_block(at, {{2, 0, 4}, {6, 80, 6}}, 120);
  // The sentinel takes 16 bytes, the size 4, the count 1 and the first code 1, so the first
  // entry's start lies at 22 to 25. Setting the low two bytes turns 0x1000 into 0x0F00.
  before[22] = 0x00;  // start 0x1000 - 0x1000 ... now below the block offset
  before[23] = 0x0F;
  EXPECT_FALSE(parse_preview(before, at).has_value());
  // An image running past the block, or of size 0, is passed over.
  const auto png = parse_preview(preview_block(at, {{2, 100, 50}, {2, 90, 0}, {6, 80, 6}}, 120), at);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->kind, document::PreviewKind::Png);
  EXPECT_FALSE(parse_preview(Bytes(20, 0), at).has_value());
}

TEST(Template, Measurement) {
  struct Case {
    const char* name;
    Bytes bytes;
    DxfVersion version;
    // Empty marks a case that must fail, and only then is the error text compared. A wanted value
    // of 0 still counts as present, because the test below asks whether the optional is set, not
    // what it holds.
    std::optional<std::uint16_t> want;
    const char* error;
  };
  // The layout is a signed 16-bit length, the description and a 16-bit measurement. The length
  // counts characters, so 3 covers six bytes for AC1021 but three for AC1015. Both numbers are
  // read as signed, hence 0xFFFF as a negative length and as the value -1. The truncated payload
  // has its whole description but just one of the two measurement bytes.
  const std::vector<Case> cases = {
      {"R2007 description of 3 units", {3, 0, 'a', 0, 'b', 0, 'c', 0, 1, 0}, DxfVersion::AC1021, 1, nullptr},
      {"R2000 description of 3 bytes", {3, 0, 'a', 'b', 'c', 1, 0}, DxfVersion::AC1015, 1, nullptr},
      {"empty description", {0, 0, 0, 0}, DxfVersion::AC1018, 0, nullptr},
      {"one byte", {3}, DxfVersion::AC1015, std::nullopt, "Invalid file format: Truncated Template length"},
      {"negative length", {0xFF, 0xFF, 0, 0}, DxfVersion::AC1015, std::nullopt,
       "Invalid file format: Negative Template description length"},
      {"truncated payload", {3, 0, 'a', 'b', 'c', 1}, DxfVersion::AC1015, std::nullopt,
       "Invalid file format: Truncated Template payload"},
      {"measurement 2", {0, 0, 2, 0}, DxfVersion::AC1015, std::nullopt, "Invalid file format: Invalid MEASUREMENT value: 2"},
      {"measurement 0xFFFF", {0, 0, 0xFF, 0xFF}, DxfVersion::AC1015, std::nullopt,
       "Invalid file format: Invalid MEASUREMENT value: -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = parse_template(c.bytes, c.version);
    if (c.want) {
      ASSERT_TRUE(r.has_value()) << r.error().message();
      EXPECT_EQ(*r, *c.want);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message(), c.error);
    }
  }
}

// The length prefix counts characters in both forms, so "Me" is 02 00 4D 65 or, as UTF-16, 02 00
// 4D 00 65 00. Widening with a zero byte is right only for ASCII, so UTF-16 callers must keep to
// that.
Bytes summary_texts(const std::vector<std::string>& texts, bool utf16) {
  Bytes b;
  for (const auto& t : texts) {
    put_le16(b, static_cast<std::uint16_t>(t.size()));
    for (const char c : t) {
      b.push_back(static_cast<std::uint8_t>(c));
      if (utf16) b.push_back(0);
    }
  }
  return b;
}

TEST(SummaryInfo, TextsAndProperties) {
  const std::vector<std::string> eight = {"Title", "Subj", "Me", "k", "c", "saver", "7", "http://x"};
  for (const bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16 ? "utf-16" : "code page");
    Bytes b = summary_texts(eight, utf16);
    // These 24 bytes separate the eighth text from the property count and have to be there before
    // the count is appended.
    b.resize(b.size() + 24, 0);
    put_le16(b, 3);
    // The count above promises three pairs, but the second has an empty name and value. The third
    // is there to show that reading stops at the empty pair and not at the count.
    const Bytes pairs = summary_texts({"Client", "ACME", "", "", "Never", "read"}, utf16);
    b.insert(b.end(), pairs.begin(), pairs.end());
    const auto info = parse_summary_info(b, utf16, TextEncoding{});
    EXPECT_EQ(info.title, "Title");
    EXPECT_EQ(info.hyperlink_base, "http://x");
    ASSERT_EQ(info.custom_properties.size(), 1u);  // the empty pair ends the list
    EXPECT_EQ(info.custom_properties[0], (std::pair<std::string, std::string>{"Client", "ACME"}));
  }
  // Trailing NULs go, escapes are decoded; a section ending after the texts has no properties.
  Bytes b = summary_texts({std::string("ABC\0\0", 5), "caf\\U+00E9", "", "", "", "", "", ""}, false);
  // The title is stored with length 5, because its string is built with an explicit size that
  // keeps both NULs. A plain literal would stop at "ABC" and leave nothing to trim.
  const auto info = parse_summary_info(b, false, TextEncoding{});
  EXPECT_EQ(info.title, "ABC");
  EXPECT_EQ(info.subject, decode_text_escapes("caf\\U+00E9"));  // through the shared escape decoder
  EXPECT_TRUE(info.custom_properties.empty());
  // Fewer than 24 bytes after the texts: the count follows the texts directly.
  Bytes shortb = summary_texts(eight, false);
  // The count and the one pair after it take 2+3+3=8 bytes, well below the 24 that would otherwise
  // be passed over.
  put_le16(shortb, 1);
  const Bytes p = summary_texts({"n", "v"}, false);
  shortb.insert(shortb.end(), p.begin(), p.end());
  EXPECT_EQ(parse_summary_info(shortb, false, TextEncoding{}).custom_properties.size(), 1u);
  // A count of 1000 reads at most 256 pairs.
  Bytes many = summary_texts(eight, false);
  many.resize(many.size() + 24, 0);
  put_le16(many, 1000);
  // 300 pairs are really present, so it is the limit of 256 that ends the list and not the end of
  // the data.
  for (int i = 0; i < 300; ++i) {
    const Bytes q = summary_texts({"n", "v"}, false);
    many.insert(many.end(), q.begin(), q.end());
  }
  EXPECT_EQ(parse_summary_info(many, false, TextEncoding{}).custom_properties.size(), 256u);
  // Truncated anywhere: clamped, never out of range.
  for (std::size_t n = 0; n < many.size(); n += 7) (void)parse_summary_info(Bytes(many.begin(), many.begin() + n), false, {});
}

// Builds sentinel, size, an optional second 32-bit word, then size zero bytes of data and 18 more
// behind them. With size 0 and the short header that is 16+4+18=38 bytes. The size field is
// written as given and also drives the allocation, so tests for absurd sizes patch the bytes
// afterwards.
Bytes classes_section(std::uint32_t size, bool long_header) {
  Bytes b(std::begin(kClassesSentinel), std::end(kClassesSentinel));
  put_le32(b, size);
  if (long_header) put_le32(b, 0);
  b.resize(b.size() + size + 18, 0);
  return b;
}

TEST(ClassesSection, FramingErrors) {
  const TextEncoding enc{};
  Bytes s33 = classes_section(0, false);
  s33.resize(33);
  EXPECT_EQ(read_classes(s33, DxfVersion::AC1015, 0, enc).error().message(), "Parse error: Classes section too short");
  const auto empty = read_classes(classes_section(0, false), DxfVersion::AC1015, 0, enc);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  Bytes bad = classes_section(0, false);
  // Flipping one bit changes the byte whatever the sentinel holds there, while the length stays
  // valid, so the sentinel check is what fails.
  bad[0] ^= 1;
  EXPECT_EQ(read_classes(bad, DxfVersion::AC1015, 0, enc).error().message(),
            "Invalid sentinel: Classes section start sentinel mismatch");
  // 2010 with maintenance 3 uses the 20-byte header; with 4 the 24-byte header.
  EXPECT_TRUE(read_classes(classes_section(4, false), DxfVersion::AC1024, 3, enc).has_value());
  // The block is 16+4+4+18=42 bytes. Read with a 24-byte header, 4 bytes of data leave 14 behind
  // them instead of 18, so the section counts as truncated. The extra word in the next case
  // restores the 18.
  EXPECT_EQ(read_classes(classes_section(4, false), DxfVersion::AC1024, 4, enc).error().message(),
            "Parse error: Classes section data truncated");
  EXPECT_TRUE(read_classes(classes_section(4, true), DxfVersion::AC1024, 4, enc).has_value());
  // A negative size is refused rather than read outside the section.
  Bytes neg = classes_section(0, false);
  // Byte 19 is the high byte of the little-endian size at 16 to 19, so the size becomes
  // 0x80000000, the lowest signed 32-bit value.
  neg[19] = 0x80;
  EXPECT_EQ(read_classes(neg, DxfVersion::AC1015, 0, enc).error().message(),
            "Parse error: Classes section data truncated");
  // The same bytes are accepted for AC1015 above, so the version alone causes this failure.
  EXPECT_FALSE(read_classes(classes_section(0, false), DxfVersion::Unknown, 0, enc).has_value());
}

TEST(HeaderSection, FramingErrors) {
  const TextEncoding enc{};
  // The size field and the real length are set independently, so a test can make them disagree.
  // The total must be at least 20, or the resize would cut into the sentinel or the size.
  auto section = [](std::uint32_t size, std::size_t total) {
    Bytes b(std::begin(kHeaderSentinel), std::end(kHeaderSentinel));
    put_le32(b, size);
    b.resize(total, 0);
    return b;
  };
  EXPECT_EQ(read_header_section(section(0, 35), DxfVersion::AC1015, 0, enc).error().message(),
            "Parse error: Header section too short");
  Bytes bad = section(0, 40);
  // This spoils the sentinel only because its byte 3 is not zero already.
  bad[3] = 0;
  EXPECT_EQ(read_header_section(bad, DxfVersion::AC1015, 0, enc).error().kind(), DxfError::Kind::InvalidSentinel);
  EXPECT_EQ(read_header_section(section(0x80000000u, 40), DxfVersion::AC1015, 0, enc).error().message(),
            "Parse error: Header section has a negative size");
  // For AC1032 the data starts at 24, not 20, so it would end at 24+100=124 in a section of 40
  // bytes.
  EXPECT_EQ(read_header_section(section(100, 40), DxfVersion::AC1032, 0, enc).error().message(),
            "Parse error: Header section extends past input: offset=24, size=100, data_len=40");
  // Zero data: the bit reader runs dry and the whole section fails.
  const auto dry = read_header_section(section(8, 40), DxfVersion::AC1015, 0, enc);
  ASSERT_FALSE(dry.has_value());
  EXPECT_EQ(dry.error().kind(), DxfError::Kind::Parse);
  // An unknown version is refused when the reader is created, before any data is read, so empty
  // input does not change the error.
  EXPECT_EQ(header_reader::SectionReader::with_encoding({}, DxfVersion::Unknown, enc).error(),
            DxfError::unsupported_version("Unknown"));
}

}  // namespace
}  // namespace drevanto::io::dwg
