/*
 * Decodes, encodes and checks UTF-8 one scalar value at a time, with U+FFFD standing in for
 * whatever cannot be represented. Validation runs on the decoder itself, so the two agree on what
 * is malformed.
 */
#include "types/utf8.hpp"

namespace drevanto::utf8 {

// `pos` must be below s.size(), since the first byte is read without a check.
char32_t next(std::string_view s, std::size_t& pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = at(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    // After E0, a second byte below A0 would be an overlong form of a value under 0x800; after ED,
    // one above 9F would give a surrogate.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    // After F0, a second byte below 90 is overlong; after F4, one above 8F passes U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++pos;
    return kReplacement;
  }
  std::size_t i = pos + 1;
  for (std::size_t k = 0; k < need; ++k, ++i) {
    if (i >= s.size()) {
      pos = i;
      return kReplacement;
    }
    const unsigned char b = at(i);
    if (b < lo || b > hi) {
      pos = i;  // the offending byte starts the next character
      return kReplacement;
    }
    // Only the second byte has narrowed bounds; later ones take the full continuation range.
    lo = 0x80;
    hi = 0xBF;
    // E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  return cp;
}

void append(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_valid(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    // A malformed sequence led by EF advances two bytes at most, so three bytes with that lead are
    // a real U+FFFD.
    const char32_t c = next(s, pos);
    // A genuine U+FFFD is three bytes EF BF BD; anything else reporting it was malformed.
    if (c == kReplacement && !(pos - start == 3 && b == 0xEF)) return false;
  }
  return true;
}

}  // namespace drevanto::utf8
