#pragma once
// Text of compound-file streams: UTF-16LE names and values, and code-page texts decoded with the
// Encoding Standard's semantics (malformed input becomes U+FFFD, unencodable characters become
// decimal numeric character references).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drevanto::compound_file {

// UTF-16LE units up to the first NUL unit (or the end) as UTF-8; unpaired surrogates give U+FFFD.
std::string decode_utf16le(std::span<const std::uint8_t> bytes);
// Every UTF-16LE unit, NULs included.
std::string decode_utf16le_all(std::span<const std::uint8_t> bytes);
// UTF-8 with malformed sequences replaced by U+FFFD.
std::string decode_utf8(std::span<const std::uint8_t> bytes);
// The UTF-16 units of a UTF-8 text (malformed input as U+FFFD).
std::u16string utf16_units(std::string_view utf8);
std::vector<std::uint8_t> encode_utf16le(std::string_view utf8);

// A byte-order mark decides first (EF BB BF, FF FE, FE FF); otherwise the code page: 65001 UTF-8,
// 1200 UTF-16LE when `utf16_page` is set, the Windows and East Asian pages, anything else
// windows-1252.
std::string decode_code_page_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page, bool utf16_page);
// The same table without the byte-order-mark rules.
std::vector<std::uint8_t> encode_code_page_text(std::string_view text, std::uint16_t code_page, bool utf16_page);

}  // namespace drevanto::compound_file
