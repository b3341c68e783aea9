#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace drevanto::compound_file {

// One chunk of a longer byte sequence kept as it was read.
struct BinaryRecord {
  std::vector<std::uint8_t> data;
  std::uint32_t index = 0;  // position of the chunk in the sequence

  // Consecutive chunks of max(max_size, 1) bytes, the last one shorter; none for no bytes.
  static std::vector<BinaryRecord> split(std::span<const std::uint8_t> bytes, std::size_t max_size);
  // The chunks' data in index order (equal indexes keep their list order).
  static std::vector<std::uint8_t> join(const std::vector<BinaryRecord>& records);

  friend bool operator==(const BinaryRecord&, const BinaryRecord&) = default;
};

// The chunk size used for every kept-raw byte sequence of the compound-file codecs.
inline constexpr std::size_t kRecordChunk = 4096;

inline std::vector<BinaryRecord> split_records(std::span<const std::uint8_t> bytes) {
  return BinaryRecord::split(bytes, kRecordChunk);
}

}  // namespace drevanto::compound_file
