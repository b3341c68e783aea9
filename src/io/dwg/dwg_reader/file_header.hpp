#pragma once
// The container state of one DWG read: what the file header says about where the
// sections are. Created empty once the signature is recognised, filled by the reader of
// the release family's file header, read by get_section_buffer.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "error/error.hpp"
#include "io/dwg/dwg21_metadata/dwg21_metadata.hpp"
#include "notification/notification.hpp"

namespace drevanto::io::dwg {

// One page of a section as the section map lists it.
struct DwgPageCrcInfo {
  std::uint64_t offset = 0;  // release 2007: offset in the section (not consulted)
  std::uint64_t size = 0;
  std::int64_t page_id = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t checksum = 0;
  std::uint64_t crc = 0;
};

struct DwgSectionInfo {
  std::string name;
  std::vector<DwgPageCrcInfo> pages;
  std::uint64_t data_size = 0;
  std::int64_t max_page_size = 0;
  std::uint64_t encryption = 0;
  std::uint64_t hash_code = 0;
  std::uint64_t encoding = 0;  // release 2004: 2 compressed; release 2007: 1 stored
  std::uint64_t page_count = 0;
};

struct SectionLocator {
  std::int64_t offset = 0;
  std::int64_t size = 0;
};

struct PageLocation {
  std::uint64_t address = 0;
  std::uint64_t size = 0;
};

struct DwgFileHeader {
  std::string version_text;
  std::uint8_t dwg_version = 255;  // the family byte; 255 none
  std::uint8_t maintenance_version = 0;
  std::int32_t preview_address = 0;
  std::uint8_t app_dwg_version = 0;
  std::uint8_t app_maintenance_version = 0;
  std::uint16_t code_page = 0;
  std::uint32_t security_type = 0;
  std::uint32_t summary_info_address = 0;
  std::uint32_t vba_project_address = 0;
  // Releases 13 to 2000.
  std::map<std::string, SectionLocator> locators;
  std::int64_t objects_start = 0;
  // Releases 2004 and later.
  // Keyed by page number: 32 bits wide in release 2004, 64 in release 2007.
  std::unordered_map<std::int64_t, PageLocation> page_map;
  std::vector<DwgSectionInfo> sections;
  bool is_ac18 = false;
  std::optional<Dwg21CompressedMetadata> metadata;
};

// Releases 13, 14 and 2000: fixed fields and section locators.
[[nodiscard]] Result<void> read_ac15_file_header(std::span<const std::uint8_t> file, DwgFileHeader& header,
                                                 NotificationCollection& notes);

// The 128-byte fixed header shared by releases 2004 to 2018.
[[nodiscard]] Result<void> read_fixed_file_header(std::span<const std::uint8_t> file, DwgFileHeader& header);

// Unscrambles the first `count` bytes of the release-2004 inner header in place.
void apply_magic_sequence(std::span<std::uint8_t> bytes, std::size_t count);

// The bytes of a 64-byte section-name field up to its first NUL, as UTF-8 (invalid
// sequences replaced).
std::string section_name_from_field(std::span<const std::uint8_t> field);

// Releases 2004, 2010, 2013, 2018: inner header, page map and section map.
[[nodiscard]] Result<void> read_ac18_container(std::span<const std::uint8_t> file, DwgFileHeader& header,
                                               NotificationCollection& notes);

// Release 2007: Reed-Solomon header block, metadata, page map and section map.
[[nodiscard]] Result<void> read_ac21_container(std::span<const std::uint8_t> file, DwgFileHeader& header,
                                               NotificationCollection& notes);

// The largest system or data page the readers accept, compressed.
inline constexpr std::int64_t kMaxAc18CompressedPage = 10'000'000;

// AC1021 page addresses count from this file offset.
inline constexpr std::uint64_t kAc21PagesBase = 0x480;

}  // namespace drevanto::io::dwg
