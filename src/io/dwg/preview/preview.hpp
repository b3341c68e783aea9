#pragma once
// Three small byte-level sections: the preview image, the template's measurement
// system and the summary information. All little-endian, no bit reader.
#include <cstdint>
#include <optional>
#include <span>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

inline constexpr std::uint8_t kPreviewSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                      0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

// The first BMP, WMF or PNG entry of a preview block that lies wholly inside it;
// `block_offset` is the block's file offset (entry starts are file offsets).
[[nodiscard]] std::optional<document::PreviewImage> parse_preview(std::span<const std::uint8_t> block,
                                                                  std::uint64_t block_offset);

// The template's measurement value (0 or 1).
[[nodiscard]] Result<std::uint16_t> parse_template(std::span<const std::uint8_t> section, DxfVersion version);

// Eight texts and the custom properties; every read clamped to the bytes present.
[[nodiscard]] document::SummaryInfo parse_summary_info(std::span<const std::uint8_t> section, bool utf16,
                                                       const TextEncoding& encoding);

}  // namespace drevanto::io::dwg
