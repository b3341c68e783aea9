#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "error/error.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"

namespace drevanto::io::dwg {

// One page of a section in a paged container (R2004 and later).
struct DwgPageCrcInfo {
  std::uint64_t offset = 0;  // start of the page's data in the assembled section
  std::uint64_t size = 0;
  std::int64_t page_id = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t checksum = 0;
  std::uint64_t crc = 0;
  friend bool operator==(const DwgPageCrcInfo&, const DwgPageCrcInfo&) = default;
};

// One section description of the section map (R2004 and later), pages in map order.
struct DwgSectionInfo {
  std::string name;
  std::vector<DwgPageCrcInfo> pages;
  std::uint64_t data_size = 0;
  std::int64_t max_page_size = 0;
  std::int64_t encryption = 0;
  std::uint64_t hash_code = 0;
  std::int64_t encoding = 0;  // R2004: 2 compressed; R2007: 1 stored, else compressed
  std::int64_t page_count = 0;
  friend bool operator==(const DwgSectionInfo&, const DwgSectionInfo&) = default;
};

// The R2007 metadata block: 34 little-endian 64-bit words (0x110 bytes).
struct Dwg21CompressedMetadata {
  static constexpr std::size_t kSize = 0x110;
  std::array<std::uint64_t, 34> words{};

  // Fails with InvalidFormat when fewer than 0x110 bytes are given; copies the first 0x110.
  [[nodiscard]] static Result<Dwg21CompressedMetadata> from_bytes(std::span<const std::uint8_t> bytes);

  std::uint64_t pages_map_crc_compressed() const { return words[2]; }
  std::uint64_t pages_map_correction_factor() const { return words[3]; }
  std::uint64_t pages_map_crc_seed() const { return words[4]; }
  std::uint64_t pages_map_offset() const { return words[7]; }  // relative to 0x480
  std::uint64_t pages_map_size_compressed() const { return words[10]; }
  std::uint64_t pages_map_size_uncompressed() const { return words[11]; }
  std::uint64_t pages_map_crc_uncompressed() const { return words[16]; }
  std::uint64_t sections_map_crc_uncompressed() const { return words[21]; }
  std::uint64_t sections_map_size_compressed() const { return words[22]; }
  std::uint64_t sections_map_id() const { return words[24]; }
  std::uint64_t sections_map_size_uncompressed() const { return words[25]; }
  std::uint64_t sections_map_crc_compressed() const { return words[26]; }
  std::uint64_t sections_map_correction_factor() const { return words[27]; }
  std::uint64_t sections_map_crc_seed() const { return words[28]; }
  std::uint64_t crc_seed() const { return words[30]; }
  std::uint64_t crc_seed_encoded() const { return words[31]; }
  std::uint64_t random_seed() const { return words[32]; }
  std::uint64_t header_crc64() const { return words[33]; }

  friend bool operator==(const Dwg21CompressedMetadata&, const Dwg21CompressedMetadata&) = default;
};

// What the file header of one DWG file says about its container. Created empty once the
// signature is known, filled by the file-header readers, read when sections are fetched.
struct DwgFileHeader {
  std::string version_text;  // the six signature bytes (invalid UTF-8 replaced by U+FFFD)
  DwgVersion dwg_version = DwgVersion::AC9;

  std::uint8_t maintenance_version = 0;
  std::int32_t preview_address = 0;
  std::uint8_t app_dwg_version = 0;
  std::uint8_t app_maintenance_version = 0;
  std::uint16_t code_page = 0;
  std::uint32_t security_type = 0;
  std::uint32_t summary_info_address = 0;
  std::uint32_t vba_project_address = 0;

  // Releases 13 to 2000: section name -> (file offset, size).
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> locators;
  // Releases 13 to 2000: file offset of the object data; 0 for later releases.
  std::int64_t objects_start = 0;

  // Releases 2004 and later: page number -> (address, size).
  std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>> page_map;
  std::vector<DwgSectionInfo> sections;  // map order
  bool is_ac18 = false;                  // the R2004 inner header was recognised
  std::optional<Dwg21CompressedMetadata> metadata;  // R2007 and later

  DwgFileHeader() = default;
  DwgFileHeader(std::string version, DwgVersion family) : version_text(std::move(version)), dwg_version(family) {}
};

}  // namespace drevanto::io::dwg
