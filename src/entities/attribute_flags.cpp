/*
 * Estimates text width without a font, decoding UTF-8 one code point at a time and adding a width
 * for each. The decoder advances the index by at least one byte on every path, which is what ends
 * the loop in the estimate.
 */
#include "entities/attribute_flags.hpp"

#include <cstddef>

namespace drevanto::entities {

namespace {

bool is_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// Decodes one code point at `i`, advancing it; a malformed sequence yields U+FFFD for one byte.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text uses up its lead byte only.
  if (len > s.size() - i) {
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Six bits per continuation byte: E4 B8 AD gives 4, then 0x138, then 0x4E2D, a wide character.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace

double estimated_text_width(std::string_view text, double height, double width_factor) {
  double units = 0.0;
  for (std::size_t i = 0; i < text.size();) units += is_wide(next_code_point(text, i)) ? 1.0 : 0.6;
  return units * height * width_factor;
}

}  // namespace drevanto::entities
