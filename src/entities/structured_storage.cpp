/*
 * Cuts raw bytes into size-limited records and joins them back into one byte string. Decoding
 * fills only the leading records; encoding concatenates the leading records, the compound file if
 * there is one, and the trailing records, in that order.
 */
#include "entities/structured_storage.hpp"

#include <algorithm>

namespace drevanto::entities {

std::vector<std::uint8_t> BinaryRecord::join(const std::vector<BinaryRecord>& records) {
  std::size_t total = 0;
  for (const auto& r : records) total += r.bytes.size();
  std::vector<std::uint8_t> out;
  out.reserve(total);
  for (const auto& r : records) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  return out;
}

std::vector<BinaryRecord> BinaryRecord::split(std::span<const std::uint8_t> bytes, std::size_t max_size) {
  // A size of 0 becomes 1, since it would otherwise divide by zero below and never advance the
  // loop.
  const std::size_t step = std::max<std::size_t>(max_size, 1);
  std::vector<BinaryRecord> out;
  out.reserve(bytes.size() / step + 1);
  for (std::size_t pos = 0; pos < bytes.size(); pos += step) {
    // The last record takes what is left: 5 bytes at size 2 give records of 2, 2 and 1, and empty
    // input gives no records.
    const auto n = std::min(step, bytes.size() - pos);
    out.push_back({std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(pos + n))});
  }
  return out;
}

StructuredStoragePayload StructuredStoragePayload::decode(std::span<const std::uint8_t> bytes) {
  StructuredStoragePayload p;
  p.leading_records = BinaryRecord::split(bytes, kOleRecordSize);
  return p;
}

std::vector<std::uint8_t> StructuredStoragePayload::encode() const {
  auto out = BinaryRecord::join(leading_records);
  if (compound_file) out.insert(out.end(), compound_file->begin(), compound_file->end());
  const auto tail = BinaryRecord::join(trailing_records);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace drevanto::entities
