// Section extraction on hand-built containers: locators, release-2004 pages with masked
// headers, release-2007 stored pages with fail-safe skipping.
#include "io/dwg/dwg_reader/section_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/dwg/decompressor_ac18/decompressor_ac18.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_le32_at(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(SectionBuffer, LocatorSlices) {
  Bytes file(64);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i);
  DwgFileHeader h;
  h.locators["AcDb:Header"] = {10, 5};
  h.locators["AcDb:Template"] = {10, 0};
  h.locators["AcDb:Handles"] = {60, 10};
  NotificationCollection notes;
  const SectionSource src{file, notes, true};
  EXPECT_EQ(*get_section_buffer(src, "AcDb:Header", h), (Bytes{10, 11, 12, 13, 14}));
  EXPECT_EQ(get_section_buffer(src, "AcDb:Template", h).error().message(), "Parse error: Section 'AcDb:Template' has zero size");
  EXPECT_EQ(get_section_buffer(src, "AcDb:Handles", h).error().message(), "IO error: failed to fill whole buffer");
  EXPECT_EQ(get_section_buffer(src, "AcDb:AcDsPrototype_1b", h).error().message(),
            "Parse error: Section 'AcDb:AcDsPrototype_1b' not found in AC15 locator records");
}

// Three stored (uncompressed) release-2004 pages; the second one's compressed size is 0.
TEST(SectionBuffer, Ac18PageWithImplausibleSizeIsSkipped) {
  Bytes file(0x400, 0);
  DwgFileHeader h;
  h.is_ac18 = true;
  DwgSectionInfo sec;
  sec.name = "AcDb:Test";
  sec.encoding = 1;
  sec.data_size = 30;
  sec.max_page_size = 10;
  const std::uint64_t addresses[3] = {0x100, 0x200, 0x300};
  const std::uint32_t sizes[3] = {10, 0, 10};
  for (int i = 0; i < 3; ++i) {
    const std::uint64_t at = addresses[i];
    const std::uint32_t mask = static_cast<std::uint32_t>(at) ^ 0x4164536Bu;
    for (int w = 0; w < 8; ++w) put_le32_at(file, at + 4 * w, mask);  // every word masked: zeros
    put_le32_at(file, at + 8, sizes[i] ^ mask);
    put_le32_at(file, at + 16, static_cast<std::uint32_t>(10 * i) ^ mask);
    for (int k = 0; k < 10; ++k) file[at + 32 + k] = static_cast<std::uint8_t>(0x10 * (i + 1) + k);
    h.page_map[i + 1] = {at, 0x100};
    DwgPageCrcInfo p;
    p.page_id = i + 1;
    sec.pages.push_back(p);
  }
  h.sections.push_back(sec);
  NotificationCollection notes;
  const SectionSource src{file, notes, false};
  const auto out = get_section_buffer(src, "AcDb:Test", h);
  ASSERT_TRUE(out.has_value()) << out.error().message();
  ASSERT_EQ(out->size(), 30u);
  EXPECT_EQ((*out)[0], 0x10);
  EXPECT_EQ((*out)[15], 0);  // the skipped page leaves zeros
  EXPECT_EQ((*out)[20], 0x30);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes.notifications()[0].message, "AC18: Invalid compressed size 0 for page 2 in section 'AcDb:Test'");

  // Pages whose places overlap (a damaged map) still land in file order: the third page,
  // moved to start at 5, overwrites the first one's second half.
  put_le32_at(file, 0x300 + 16, 5u ^ (0x300u ^ 0x4164536Bu));
  const auto overlapping = get_section_buffer(src, "AcDb:Test", h);
  ASSERT_TRUE(overlapping.has_value());
  EXPECT_EQ((*overlapping)[4], 0x14);
  EXPECT_EQ((*overlapping)[5], 0x30);
  EXPECT_EQ((*overlapping)[14], 0x39);
  EXPECT_EQ((*overlapping)[15], 0);

  // A page starting at or beyond the data size contributes nothing.
  put_le32_at(file, 0x300 + 16, 30u ^ (0x300u ^ 0x4164536Bu));
  const auto cut = get_section_buffer(src, "AcDb:Test", h);
  EXPECT_EQ((*cut)[20], 0);
  // A page missing from the page map fails the call.
  h.page_map.erase(3);
  EXPECT_EQ(get_section_buffer(src, "AcDb:Test", h).error().message(),
            "Parse error: AC18 page 3 not found in page records for section 'AcDb:Test'");
  EXPECT_EQ(get_section_buffer(src, "AcDb:Other", h).error().message(),
            "Parse error: Section 'AcDb:Other' not found in AC18 file");
}

// A release-2004 section of pages, each at `starts[i]` in the section with its bytes stored
// after a masked header.
struct Ac18Container {
  Bytes file = Bytes(0x100 * 8, 0);
  DwgFileHeader header;

  Ac18Container(std::uint64_t encoding, std::uint64_t data_size, std::int64_t page_size,
                const std::vector<std::pair<std::uint32_t, Bytes>>& pages) {
    header.is_ac18 = true;
    DwgSectionInfo sec;
    sec.name = "AcDb:AcDbObjects";
    sec.encoding = encoding;
    sec.data_size = data_size;
    sec.max_page_size = page_size;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::size_t at = 0x100 * (i + 1);
      const std::uint32_t mask = static_cast<std::uint32_t>(at) ^ 0x4164536Bu;
      for (int w = 0; w < 8; ++w) put_le32_at(file, at + 4 * w, mask);
      put_le32_at(file, at + 8, static_cast<std::uint32_t>(pages[i].second.size()) ^ mask);
      put_le32_at(file, at + 16, pages[i].first ^ mask);
      std::copy(pages[i].second.begin(), pages[i].second.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 32));
      header.page_map[static_cast<std::int32_t>(i + 1)] = {at, 0x100};
      DwgPageCrcInfo p;
      p.page_id = static_cast<std::int64_t>(i + 1);
      sec.pages.push_back(p);
    }
    header.sections.push_back(sec);
  }
};

// The objects section is decoded into a buffer that is not cleared first: what no page writes
// (between pages, past the last, what a compressed page does not produce, all of it when the
// pages overlap) must still read as zeros, as in the cleared buffer of the other sections. Under
// the address sanitizer fresh blocks are filled with a non-zero byte, which shows a missed clear.
TEST(SectionBuffer, Ac18SectionDecodedInPlaceReadsZerosWhereNoPageWrote) {
  const Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Bytes garbage = {0xFF, 0x00, 0x13, 0x99, 0x42, 0x07, 0xE0, 0x01};
  struct Case {
    const char* name;
    Ac18Container container;
    std::vector<std::size_t> zeros;  // offsets that no page writes
  };
  const std::vector<Case> cases = {
      {"a gap between pages and after the last", Ac18Container(1, 60, 10, {{0, ten}, {20, ten}, {40, ten}}),
       {10, 19, 30, 39, 50, 59}},
      {"pages out of file order, the section longer than its pages", Ac18Container(1, 40, 10, {{10, ten}, {0, ten}}),
       {20, 39}},
      {"overlapping places, written in file order", Ac18Container(1, 30, 10, {{0, ten}, {5, ten}}), {15, 29}},
      {"a compressed page that produces less than its place", Ac18Container(2, 64, 32, {{0, garbage}, {32, garbage}}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A freed block of the same size, dirty, for the allocator to hand out again.
    { Bytes dirty(c.container.header.sections[0].data_size, 0xAB); }
    NotificationCollection notes;
    const SectionSource src{c.container.file, notes, false};
    const auto in_place = get_section_bytes(src, "AcDb:AcDbObjects", c.container.header);
    const auto cleared = get_section_buffer(src, "AcDb:AcDbObjects", c.container.header);
    ASSERT_TRUE(cleared.has_value()) << cleared.error().message();
    ASSERT_TRUE(in_place.has_value()) << in_place.error().message();
    const auto view = in_place->view();
    EXPECT_EQ(Bytes(view.begin(), view.end()), *cleared);
    for (const std::size_t at : c.zeros) {
      ASSERT_LT(at, view.size());
      EXPECT_EQ(view[at], 0) << at;
    }
  }
  // What the compressed pages produce is theirs, the rest of each place zeros.
  const Case& compressed = cases.back();
  NotificationCollection notes;
  const auto in_place = get_section_bytes({compressed.container.file, notes, false}, "AcDb:AcDbObjects",
                                          compressed.container.header);
  ASSERT_TRUE(in_place.has_value());
  const Bytes produced = decompress_ac18(garbage, 32);
  ASSERT_LT(produced.size(), 32u);
  for (std::size_t page = 0; page < 2; ++page)
    for (std::size_t i = 0; i < 32 && 32 * page + i < in_place->view().size(); ++i)
      EXPECT_EQ(in_place->view()[32 * page + i], i < produced.size() ? produced[i] : 0) << page << " " << i;
}

// A huge data size with a small page: the output is bounded by what the page can produce.
TEST(SectionBuffer, Ac18CorruptDataSizeDoesNotAllocate) {
  Bytes file(0x200, 0);
  DwgFileHeader h;
  h.is_ac18 = true;
  const std::uint32_t mask = 0x100u ^ 0x4164536Bu;
  put_le32_at(file, 0x100 + 8, 4u ^ mask);
  put_le32_at(file, 0x100 + 16, 0u ^ mask);
  put_le32_at(file, 0x100 + 20, 0u ^ mask);
  h.page_map[1] = {0x100, 0x100};
  DwgSectionInfo sec;
  sec.name = "AcDb:Big";
  sec.encoding = 2;
  sec.data_size = std::uint64_t{1} << 40;
  sec.max_page_size = 0x7FFFFFFF;
  DwgPageCrcInfo p;
  p.page_id = 1;
  sec.pages.push_back(p);
  h.sections.push_back(sec);
  NotificationCollection notes;
  const auto out = get_section_buffer({file, notes, false}, "AcDb:Big", h);
  ASSERT_TRUE(out.has_value());
  EXPECT_LT(out->size(), 1u << 20);
}

// Release 2007, stored pages: the second page is not in the page map.
TEST(SectionBuffer, Ac21MissingPageIsSkippedInFailsafe) {
  Bytes file(0x480 + 30, 0);
  for (int i = 0; i < 30; ++i) file[0x480 + i] = static_cast<std::uint8_t>(i + 1);
  DwgFileHeader h;
  h.page_map[1] = {0, 10};
  h.page_map[3] = {20, 10};
  DwgSectionInfo sec;
  sec.name = "AcDb:Test";
  sec.encoding = 1;
  sec.data_size = 30;
  for (int id : {1, 2, 3}) {
    DwgPageCrcInfo p;
    p.page_id = id;
    p.uncompressed_size = 10;
    p.compressed_size = 10;
    sec.pages.push_back(p);
  }
  h.sections.push_back(sec);
  NotificationCollection notes;
  const auto out = get_section_buffer({file, notes, true}, "AcDb:Test", h);
  ASSERT_TRUE(out.has_value()) << out.error().message();
  Bytes want;
  for (int i = 0; i < 10; ++i) want.push_back(static_cast<std::uint8_t>(i + 1));
  want.resize(20, 0);
  for (int i = 20; i < 30; ++i) want.push_back(static_cast<std::uint8_t>(i + 1));
  EXPECT_EQ(*out, want);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes.notifications()[0].kind, 3);
  EXPECT_EQ(notes.notifications()[0].message,
            "Failsafe: skipped corrupt page 2 in section 'AcDb:Test': page 2 not found in page map");
  EXPECT_EQ(notes.notifications()[1].message, "Failsafe: 1 of 3 pages skipped in section 'AcDb:Test'");

  NotificationCollection strict_notes;
  EXPECT_EQ(get_section_buffer({file, strict_notes, false}, "AcDb:Test", h).error().message(),
            "Parse error: Page 2 not found in page map");
  EXPECT_EQ(get_section_buffer({file, strict_notes, false}, "AcDb:Nope", h).error().message(),
            "Parse error: Section 'AcDb:Nope' not found in file");
}

// Release 2007, coded pages: the first page in the list lies last in the file and the file
// ends inside its only block. The bytes held are read and the rest of the page reads as zeros
// up to its size, so the next page still starts at its own offset; a warning (not an error:
// the read recovered) names the cut page.
TEST(SectionBuffer, Ac21CodedPageCutByTheFileEndKeepsTheBytesHeld) {
  constexpr std::size_t kHeld = 10;
  Bytes file(0x480 + 255 + kHeld, 0);
  // Page 2 at address 0: one block, its 16 data bytes first. Page 1 at address 255, cut.
  for (int i = 0; i < 16; ++i) file[0x480 + i] = static_cast<std::uint8_t>(0xA0 + i);
  for (std::size_t i = 0; i < kHeld; ++i) file[0x480 + 255 + i] = static_cast<std::uint8_t>(i + 1);
  DwgFileHeader h;
  h.page_map[1] = {255, 255};
  h.page_map[2] = {0, 255};
  DwgSectionInfo sec;
  sec.name = "AcDb:Test";
  sec.encoding = 4;
  sec.data_size = 32;
  for (int id : {1, 2}) {
    DwgPageCrcInfo p;
    p.page_id = id;
    p.uncompressed_size = 16;
    p.compressed_size = 16;  // coded, not compressed
    sec.pages.push_back(p);
  }
  h.sections.push_back(sec);
  Bytes want;
  for (std::size_t i = 0; i < kHeld; ++i) want.push_back(static_cast<std::uint8_t>(i + 1));
  want.resize(16, 0);
  for (int i = 0; i < 16; ++i) want.push_back(static_cast<std::uint8_t>(0xA0 + i));
  for (const bool failsafe : {true, false}) {
    SCOPED_TRACE(failsafe ? "fail-safe" : "strict");
    NotificationCollection notes;
    const auto out = get_section_buffer({file, notes, failsafe}, "AcDb:Test", h);
    ASSERT_TRUE(out.has_value()) << out.error().message();
    EXPECT_EQ(*out, want);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.notifications()[0].kind, 2);
    EXPECT_EQ(notes.error_count(), 0u);
    EXPECT_EQ(notes.notifications()[0].message,
              "Page 1 in section 'AcDb:Test' is cut short by the end of the file (10 of its 255 stored "
              "bytes): the data it holds is read, the rest taken as zeros");
  }
}

// Page numbers past 32 bits are looked up whole: page 2^32 + 1 is not page 1.
TEST(SectionBuffer, Ac21PageNumbersAreNotCutTo32Bits) {
  Bytes file(0x480 + 255, 0);
  for (int i = 0; i < 8; ++i) file[0x480 + i] = static_cast<std::uint8_t>(0x50 + i);
  DwgFileHeader h;
  h.page_map[1] = {0, 255};
  DwgSectionInfo sec;
  sec.name = "AcDb:Test";
  sec.encoding = 4;
  sec.data_size = 8;
  DwgPageCrcInfo p;
  p.page_id = (std::int64_t{1} << 32) + 1;
  p.uncompressed_size = 8;
  p.compressed_size = 8;
  sec.pages.push_back(p);
  h.sections.push_back(sec);
  NotificationCollection notes;
  EXPECT_EQ(get_section_buffer({file, notes, false}, "AcDb:Test", h).error().message(),
            "Parse error: Page 4294967297 not found in page map");
}

Bytes read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DwgReaderHeader, CodePageNameAndQuietStderr) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto path = testing::fixtures_dir() / "r2000" / "entities-2d.dwg";
  if (!std::filesystem::exists(path)) GTEST_SKIP();
  const Bytes original = read_file(path);
  struct Case {
    std::uint16_t code_page;
    const char* name;
  };
  for (const Case c : {Case{0, "ANSI_1252"}, Case{30, "ANSI_1252"}, Case{43, "UTF-8"}, Case{45, "ANSI_1252"}}) {
    SCOPED_TRACE(c.code_page);
    Bytes file = original;
    file[19] = static_cast<std::uint8_t>(c.code_page);
    file[20] = static_cast<std::uint8_t>(c.code_page >> 8);
    DwgReader r(file);
    r.failsafe = true;
    ::testing::internal::CaptureStderr();
    const auto out = r.read();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->document.header.dwgcodepage, c.name);
    if (std::getenv("PERF") == nullptr) {
      EXPECT_EQ(err, "");
    }
  }
}

TEST(DwgReaderHeader, PerfLinesGoToStderr) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* name : {"r2000/entities-2d.dwg", "r2004/Arc.dwg", "r2007/Arc.dwg"}) {
    const auto path = testing::fixtures_dir() / name;
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(name);
    const Bytes file = read_file(path);
    const char* old = std::getenv("PERF");
    const std::string saved = old ? old : "";
    ::setenv("PERF", "", 1);  // present with any value, also empty
    ::testing::internal::CaptureStderr();
    DwgReader r(file);
    r.failsafe = true;
    const auto out = r.read();
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (old) ::setenv("PERF", saved.c_str(), 1); else ::unsetenv("PERF");
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(err.starts_with("[perf] dwg-read header=")) << err;
    EXPECT_NE(err.find("[perf] dwg-section name=AcDb:Header format="), std::string::npos) << err;
    EXPECT_NE(err.find("[perf] dwg-read objects="), std::string::npos);
    EXPECT_NE(err.find("[perf] dwg-read total="), std::string::npos);
    EXPECT_TRUE(err.ends_with("\n"));
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
