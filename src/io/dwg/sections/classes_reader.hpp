#pragma once
#include <cstdint>
#include <span>

#include "classes/dxf_class.hpp"
#include "error/error.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

inline constexpr std::uint8_t kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                      0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// Decodes the AcDb:Classes section into a new class list, keeping the class numbers as
// read. Truncated class data ends the list early without an error.
[[nodiscard]] Result<classes::DxfClassCollection> read_classes(std::span<const std::uint8_t> section,
                                                               DxfVersion version, std::uint8_t maintenance_version,
                                                               const TextEncoding& encoding);

}  // namespace drevanto::io::dwg
