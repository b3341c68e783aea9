#pragma once
#include <string>
#include <string_view>

#include "io/dxf/code_page/legacy_encoding.hpp"

namespace drevanto::io::dxf {

// Replaces every valid "\U+XXXX" escape (one UTF-16 unit; surrogate pairs as two escapes) by its
// character. Invalid escapes stay as they are; lone surrogates are dropped.
std::string decode_cif_escapes(std::string_view text);

// Replaces every valid "\M+NXXXX" escape (code-page digit 1..5, two bytes in hexadecimal) by the
// character those bytes decode to. Invalid escapes stay as they are.
std::string decode_mif_escapes(std::string_view text);

// The full decode of a stored text value: bytes with the encoding (UTF-8 when absent), then the
// \M+ and then the \U+ escapes.
std::string decode_text_value(const std::optional<LegacyEncoding>& encoding, std::string_view bytes);

// Appends c as "\U+XXXX" escapes (upper-case digits; two escapes above U+FFFF, high surrogate first).
void append_cif_escape(std::string& out, char32_t c);

// Encodes text for a legacy code page, writing every character the code page cannot hold as \U+
// escapes instead.
std::string encode_with_cif_escapes(const LegacyEncoding& encoding, std::string_view text);

}  // namespace drevanto::io::dxf
