#pragma once
// Internal tables and codecs behind LegacyEncoding.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/dxf/code_page/legacy_encoding.hpp"

namespace drevanto::io::dxf::detail {

// Bytes 0x80..0xFF of a DOS code page (0 = undefined), or null for an unknown number.
const std::array<char16_t, 128>* dos_table(std::uint16_t code_page);

// Decoders append to `out` and return true when some input could not be decoded; encoders the same
// for characters that could not be encoded. `bytes` holds no byte order mark here.
bool decode_single_byte(StandardEncoding e, std::string_view bytes, std::string& out);
bool encode_single_byte(StandardEncoding e, std::string_view text, std::string& out);
bool decode_multi_byte(StandardEncoding e, std::string_view bytes, std::string& out);
bool encode_multi_byte(StandardEncoding e, std::string_view text, std::string& out);

bool is_multi_byte(StandardEncoding e);

// One character through the EUC-KR index: the two bytes, or none.
std::optional<std::uint16_t> euc_kr_encode_char(char32_t c);
// The character of an EUC-KR byte pair, or none.
std::optional<char32_t> euc_kr_decode_pair(std::uint8_t lead, std::uint8_t trail);

// "&#" decimal ";"
void append_ncr(std::string& out, char32_t c);

}  // namespace drevanto::io::dxf::detail

namespace drevanto::io::dxf::detail {

bool decode_johab(std::string_view bytes, std::string& out);
bool encode_johab(std::string_view text, std::string& out);

}  // namespace drevanto::io::dxf::detail
