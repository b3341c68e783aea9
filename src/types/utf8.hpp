#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace drevanto::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the scalar value at `pos` and advances past it. A malformed sequence yields U+FFFD and
// advances over its maximal valid prefix (at least one byte), as the Encoding Standard's decoder does.
char32_t next(std::string_view s, std::size_t& pos);

// Appends the UTF-8 form of `c`; surrogates and values above U+10FFFF become U+FFFD.
void append(std::string& out, char32_t c);

// True when every byte sequence of `s` is well-formed UTF-8.
bool is_valid(std::string_view s);

}  // namespace drevanto::utf8
