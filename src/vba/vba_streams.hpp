#pragma once
// The "dir" and module streams of a VBA project storage. Both keep the bytes they were decoded
// from, and write them back unchanged unless something was modified; a modified stream is
// written with uncompressed chunks.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "compound_file/binary_record.hpp"

namespace drevanto::vba {

using compound_file::BinaryRecord;

struct DirectoryText {
  std::string text;
  std::string decoded_text;
  std::vector<BinaryRecord> raw_records;  // the record data as read (terminating NUL included)
  std::uint16_t code_page = 1252;
  friend bool operator==(const DirectoryText&, const DirectoryText&) = default;
};

struct DirectoryUnicodeText {
  std::string text;
  std::string decoded_text;
  std::vector<BinaryRecord> raw_records;
  friend bool operator==(const DirectoryUnicodeText&, const DirectoryUnicodeText&) = default;
};

struct DirectoryVersion {
  std::uint32_t major = 0;
  std::uint16_t minor = 0;
  friend bool operator==(const DirectoryVersion&, const DirectoryVersion&) = default;
};

struct DirectoryBytes {
  std::vector<BinaryRecord> raw_records;
  friend bool operator==(const DirectoryBytes&, const DirectoryBytes&) = default;
};

using RawDirectoryValue = std::variant<std::monostate, std::uint16_t, std::uint32_t, DirectoryVersion, DirectoryText,
                                       DirectoryUnicodeText, DirectoryBytes>;

struct RawDirectoryRecord {
  std::uint16_t id = 0;
  RawDirectoryValue value;
  friend bool operator==(const RawDirectoryRecord&, const RawDirectoryRecord&) = default;
};

struct VbaModuleDescriptor {
  std::string name;
  std::string stream_name;
  std::uint32_t text_offset = 0;
  std::uint16_t code_page = 1252;
  friend bool operator==(const VbaModuleDescriptor&, const VbaModuleDescriptor&) = default;
};

// Caps the output of one decompression; a stream that would exceed it does not decode.
inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

struct VbaDirectoryStream {
  std::vector<RawDirectoryRecord> records;
  std::vector<RawDirectoryRecord> read_records;
  std::vector<BinaryRecord> raw_records;  // the compressed stream as read
  std::uint16_t code_page = 1252;
  std::uint16_t decoded_code_page = 1252;

  static std::optional<VbaDirectoryStream> decode(std::span<const std::uint8_t> bytes, std::size_t limit = kNoLimit);
  std::vector<std::uint8_t> encode() const;
  std::vector<VbaModuleDescriptor> module_descriptors() const;

  friend bool operator==(const VbaDirectoryStream&, const VbaDirectoryStream&) = default;
};

struct VbaModuleStream {
  std::vector<BinaryRecord> performance_cache;
  std::string text;
  std::string decoded_text;
  std::vector<BinaryRecord> compressed_records;
  std::uint32_t text_offset = 0;
  std::uint32_t decoded_text_offset = 0;
  std::uint16_t code_page = 1252;
  std::uint16_t decoded_code_page = 1252;

  static std::optional<VbaModuleStream> decode(std::span<const std::uint8_t> bytes, std::uint32_t text_offset,
                                               std::uint16_t code_page, std::size_t limit = kNoLimit);
  std::vector<std::uint8_t> encode() const;

  friend bool operator==(const VbaModuleStream&, const VbaModuleStream&) = default;
};

// The compressed container: nothing on a malformed input or when the output would pass `limit`.
std::optional<std::vector<std::uint8_t>> decompress_vba(std::span<const std::uint8_t> bytes,
                                                        std::size_t limit = kNoLimit);
// Uncompressed chunks only.
std::vector<std::uint8_t> compress_vba(std::span<const std::uint8_t> bytes);

std::string decode_vba_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page);
std::vector<std::uint8_t> encode_vba_text(std::string_view text, std::uint16_t code_page);

}  // namespace drevanto::vba
