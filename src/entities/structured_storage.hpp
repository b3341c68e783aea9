#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace drevanto::entities {

// A piece of binary payload data.
struct BinaryRecord {
  std::vector<std::uint8_t> bytes;

  static std::vector<std::uint8_t> join(const std::vector<BinaryRecord>& records);
  // Records of at most `max_size` bytes (the last shorter); `max_size` 0 is taken as 1.
  static std::vector<BinaryRecord> split(std::span<const std::uint8_t> bytes, std::size_t max_size);

  friend bool operator==(const BinaryRecord&, const BinaryRecord&) = default;
};

inline constexpr std::size_t kOleRecordSize = 4096;

// A payload that may embed an OLE2 compound file.
//
// The compound-file codec is not part of the library yet: this stand-in finds no readable
// compound file, so every payload is kept as leading records and encodes back byte for byte.
// `compound_file` holds the compound file's bytes once a reader can delimit one.
struct StructuredStoragePayload {
  std::vector<BinaryRecord> leading_records;
  std::vector<BinaryRecord> trailing_records;
  std::optional<std::vector<std::uint8_t>> compound_file;

  static StructuredStoragePayload decode(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> encode() const;

  friend bool operator==(const StructuredStoragePayload&, const StructuredStoragePayload&) = default;
};

}  // namespace drevanto::entities
