// File headers built byte by byte: release-2000 locators, the release-2004 inner header,
// page map and section map, and the release-2007 header block and maps.
#include "io/dwg/dwg_reader/file_header.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes ac15_header(std::int32_t count, const std::vector<std::tuple<std::uint8_t, std::int32_t, std::int32_t>>& records) {
  Bytes b(25 + 9 * records.size(), 0);
  std::memcpy(b.data(), "AC1015", 6);
  put32(b, 21, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& [n, off, size] = records[i];
    b[25 + 9 * i] = n;
    put32(b, 26 + 9 * i, static_cast<std::uint32_t>(off));
    put32(b, 30 + 9 * i, static_cast<std::uint32_t>(size));
  }
  return b;
}

void put64(Bytes& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A release-2007 file: its header block (stored metadata) names a page map of `records`
// (size, id) at 0x480 and a section map page `map_id`; the section map lists one section of
// one page, id 3. Each system page is one block of 255 bytes with k = 239.
Bytes ac21_file(const std::vector<std::pair<std::uint64_t, std::int64_t>>& records, std::uint64_t map_id) {
  Bytes f(0x480 + 255 * records.size(), 0);
  std::memcpy(f.data(), "AC1021", 6);
  Bytes data(717, 0);  // the header block's data, three blocks of 239 interleaved
  put32(data, 24, static_cast<std::uint32_t>(-272));
  const std::size_t m = 32;
  const std::uint64_t page_map_size = 16 * records.size(), section_map_size = 64 + 18 + 56;
  put64(data, m + 0x18, 1);
  put64(data, m + 0x38, 0);
  put64(data, m + 0x50, page_map_size);
  put64(data, m + 0x58, page_map_size);
  put64(data, m + 0xB0, section_map_size);
  put64(data, m + 0xC0, map_id);
  put64(data, m + 0xC8, section_map_size);
  put64(data, m + 0xD8, 1);
  for (std::size_t d = 0; d < data.size(); ++d) f[0x80 + d / 239 + (d % 239) * 3] = data[d];
  for (std::size_t r = 0; r < records.size(); ++r) {
    put64(f, 0x480 + 16 * r, records[r].first);
    put64(f, 0x480 + 16 * r + 8, static_cast<std::uint64_t>(records[r].second));
  }
  // The section map, the second page.
  const std::size_t s = 0x480 + 255;
  put64(f, s + 32, 18);
  put64(f, s + 56, 1);
  const char* name = "AcDb:Test";
  for (int i = 0; i < 9; ++i) f[s + 64 + 2 * i] = static_cast<std::uint8_t>(name[i]);
  put64(f, s + 64 + 18 + 16, 3);
  return f;
}

// Page numbers are 64 bits wide: ones that differ only above the low 32 bits stay apart, and
// the section map's page is looked up by its whole number.
TEST(Ac21FileHeader, PageNumbersKeepAllTheirBits) {
  const std::uint64_t high = std::uint64_t{1} << 32;
  const std::vector<std::pair<std::uint64_t, std::int64_t>> records = {
      {255, 1}, {255, 2}, {255, 3}, {255, static_cast<std::int64_t>(high + 3)}, {255, -static_cast<std::int64_t>(high + 5)}};
  {
    DwgFileHeader h;
    NotificationCollection notes;
    const auto r = read_ac21_container(ac21_file(records, 2), h, notes);
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(h.page_map.size(), 5u);
    EXPECT_EQ(h.page_map.at(3).address, 510u);
    EXPECT_EQ(h.page_map.at(static_cast<std::int64_t>(high + 3)).address, 765u);
    EXPECT_EQ(h.page_map.at(static_cast<std::int64_t>(high + 5)).address, 1020u);
    EXPECT_FALSE(h.page_map.contains(5));
    ASSERT_EQ(h.sections.size(), 1u);
    EXPECT_EQ(h.sections[0].name, "AcDb:Test");
    ASSERT_EQ(h.sections[0].pages.size(), 1u);
    EXPECT_EQ(h.sections[0].pages[0].page_id, 3);
  }
  {
    DwgFileHeader h;
    NotificationCollection notes;
    const auto r = read_ac21_container(ac21_file(records, high + 2), h, notes);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "Invalid file format: Section map page ID 4294967298 not found in page records");
  }
}

TEST(Ac15FileHeader, LocatorsAndObjectPlacement) {
  {
    DwgFileHeader h;
    NotificationCollection notes;
    ASSERT_TRUE(read_ac15_file_header(ac15_header(0, {}), h, notes).has_value());
    EXPECT_TRUE(h.locators.empty());
    EXPECT_EQ(notes.notifications().back().message, "AC15 file header: 0 locator records, objects at offset 97, size -97");
  }
  {
    // Nine announced, six read; 7 and 8 both land under "Unknown", the later one kept.
    std::vector<std::tuple<std::uint8_t, std::int32_t, std::int32_t>> recs = {
        {0, 100, 50}, {1, 150, 50}, {2, 900, 20}, {7, 1, 1}, {8, 2, 2}, {4, 300, 10}, {5, 400, 10}};
    DwgFileHeader h;
    NotificationCollection notes;
    ASSERT_TRUE(read_ac15_file_header(ac15_header(9, recs), h, notes).has_value());
    EXPECT_EQ(h.locators.size(), 6u);  // Header, Classes, Handles, Unknown, Template, AcDbObjects
    EXPECT_EQ(h.locators.at("Unknown").offset, 2);
    EXPECT_FALSE(h.locators.contains("AcDb:AuxHeader"));  // the seventh record is not read
    EXPECT_EQ(h.locators.at("AcDb:AcDbObjects").offset, 200);  // classes end, below the handles
    EXPECT_EQ(h.locators.at("AcDb:AcDbObjects").size, 700);
    EXPECT_EQ(h.objects_start, 200);
  }
  {
    // The classes end exactly at the handles: the end of the aux header is the start.
    DwgFileHeader h;
    NotificationCollection notes;
    ASSERT_TRUE(read_ac15_file_header(ac15_header(4, {{0, 100, 50}, {1, 150, 50}, {2, 200, 20}, {5, 120, 30}}), h, notes));
    EXPECT_EQ(h.objects_start, 150);
  }
  Bytes cut = ac15_header(2, {{0, 1, 1}, {1, 2, 2}});
  cut.resize(cut.size() - 1);
  DwgFileHeader h;
  NotificationCollection notes;
  EXPECT_EQ(read_ac15_file_header(cut, h, notes).error().message(), "IO error: failed to fill whole buffer");
}

TEST(Ac18FileHeader, SectionNameField) {
  Bytes field(64, 0);
  std::memcpy(field.data(), "AcDb:Header", 11);
  EXPECT_EQ(section_name_from_field(field), "AcDb:Header");
  EXPECT_EQ(section_name_from_field(Bytes(64, 'A')), std::string(64, 'A'));
  Bytes bad(64, 0);
  bad[0] = 0xFF;
  EXPECT_EQ(section_name_from_field(bad), "\xEF\xBF\xBD");
}

// A container whose page map holds (3, 0x7400), (-1, 0x200), (5, 0) and (4, 0x100): the
// negative record takes room without an entry; the zero-size one takes neither.
Bytes ac18_file() {
  Bytes f(0x7700 + 0x400, 0);
  std::memcpy(f.data(), "AC1018", 6);
  Bytes inner(0x6C, 0);
  std::memcpy(inner.data(), "AcFssFcAJMB", 12);
  put32(inner, 0x54, 0x7600);                  // stored relative to 0x100: the map is at 0x7700
  put32(inner, 0x5C, 4);
  apply_magic_sequence(inner, inner.size());
  std::memcpy(f.data() + 0x80, inner.data(), inner.size());
  // Page map system page at 0x7700, stored (compression 1): header then 4 records.
  const std::size_t pm = 0x7700;
  put32(f, pm + 4, 32);
  put32(f, pm + 8, 32);
  put32(f, pm + 12, 1);
  const std::int32_t recs[4][2] = {{3, 0x7400}, {-1, 0x200}, {5, 0}, {4, 0x100}};
  for (int i = 0; i < 4; ++i) {
    put32(f, pm + 20 + 8 * i, static_cast<std::uint32_t>(recs[i][0]));
    put32(f, pm + 24 + 8 * i, static_cast<std::uint32_t>(recs[i][1]));
  }
  return f;
}

TEST(Ac18FileHeader, PageMapAndMissingSectionMap) {
  Bytes f = ac18_file();
  DwgFileHeader h;
  NotificationCollection notes;
  // Page 4 lies at 0x100 + 0x7400 + 0x200 = 0x7700, which is the page map itself: read as a
  // section map its first word (3) is the description count and the data runs out.
  const auto r = read_ac18_container(f, h, notes);
  ASSERT_TRUE(h.is_ac18);
  EXPECT_EQ(h.page_map.at(3).address, 0x100u);
  EXPECT_EQ(h.page_map.at(4).address, 0x7700u);
  EXPECT_FALSE(h.page_map.contains(-1));
  EXPECT_FALSE(h.page_map.contains(5));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "IO error: failed to fill whole buffer");
  EXPECT_EQ(notes.notifications()[0].message, "AC18 inner header: page_map_address=0x7700, section_map_id=4");
  EXPECT_EQ(notes.notifications()[1].message, "AC18: Read 2 page records from page map");

  // Section map id 9 is not in the page map.
  Bytes inner(f.begin() + 0x80, f.begin() + 0x80 + 0x6C);
  apply_magic_sequence(inner, inner.size());
  put32(inner, 0x5C, 9);
  apply_magic_sequence(inner, inner.size());
  std::memcpy(f.data() + 0x80, inner.data(), inner.size());
  DwgFileHeader h2;
  EXPECT_EQ(read_ac18_container(f, h2, notes).error().message(),
            "Invalid file format: AC18 section map page 9 not found in page records");

  // Identifier without its closing NUL.
  inner[11] ^= 0xFF;
  std::memcpy(f.data() + 0x80, inner.data(), inner.size());
  DwgFileHeader h3;
  EXPECT_EQ(read_ac18_container(f, h3, notes).error().message(),
            "Invalid file format: Invalid AC18 inner file header identifier");
  // Short files fail in the fixed header or for lack of the inner header.
  for (std::size_t n : {127u, 128u, 235u}) {
    DwgFileHeader hs;
    EXPECT_EQ(read_ac18_container(Bytes(f.begin(), f.begin() + n), hs, notes).error().message(),
              "IO error: failed to fill whole buffer");
  }
}

TEST(Ac18FileHeader, PageMapCompressedSizeBounds) {
  for (const auto& [size, ok] : std::vector<std::pair<std::uint32_t, bool>>{{0, false}, {10'000'001, false}}) {
    Bytes f = ac18_file();
    put32(f, 0x7700 + 8, size);
    DwgFileHeader h;
    NotificationCollection notes;
    const auto r = read_ac18_container(f, h, notes);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "Invalid file format: Invalid AC18 page map compressed size: " + std::to_string(size));
    (void)ok;
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
