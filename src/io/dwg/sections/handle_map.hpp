#pragma once
#include <cstdint>
#include <span>
#include <unordered_map>

#include "types/handle.hpp"

namespace drevanto::io::dwg {

// Each record's handle to the byte offset of the record in the object data.
using HandleMap = std::unordered_map<Handle, std::int64_t>;

// Decodes the handle-map section: pages of big-endian size, delta-coded (handle, offset)
// pairs and a check value. Lenient: never fails, stops at the first page it does not
// accept and keeps what it read.
[[nodiscard]] HandleMap read_handles(std::span<const std::uint8_t> section);

}  // namespace drevanto::io::dwg
