// Johab, the combination code of Korean (Windows code page 1361).
#include <array>

#include "io/dxf/code_page/code_page_tables.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dxf {

namespace {

// U+3131..U+3163, the compatibility letters, in order.
constexpr std::array<std::uint16_t, 51> kLetters = {
    0x8841, 0x8C41, 0x8444, 0x9041, 0x8446, 0x8447, 0x9441, 0x9841, 0x9C41, 0x844A, 0x844B, 0x844C, 0x844D,
    0x844E, 0x844F, 0x8450, 0xA041, 0xA441, 0xA841, 0x8454, 0xAC41, 0xB041, 0xB441, 0xB841, 0xBC41, 0xC041,
    0xC441, 0xC841, 0xCC41, 0xD041, 0x8461, 0x8481, 0x84A1, 0x84C1, 0x84E1, 0x8541, 0x8561, 0x8581, 0x85A1,
    0x85C1, 0x85E1, 0x8641, 0x8661, 0x8681, 0x86A1, 0x86C1, 0x86E1, 0x8741, 0x8761, 0x8781, 0x87A1};

// Medial index 0..20 to its 5-bit Johab code.
constexpr std::array<std::uint8_t, 21> kVowelCode = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                                     18, 19, 20, 21, 22, 23, 26, 27, 28, 29};

// The inverse: 5-bit code to medial index, or -1.
constexpr std::array<std::int8_t, 32> kVowelIndex = [] {
  std::array<std::int8_t, 32> a{};
  for (auto& v : a) v = -1;
  for (std::size_t i = 0; i < kVowelCode.size(); ++i) a[kVowelCode[i]] = static_cast<std::int8_t>(i);
  return a;
}();

// Tries the letters, then the syllables by arithmetic, and last the symbols and Hanja. None means
// there is no code that decode_johab_pair would read back as c.
std::optional<std::uint16_t> encode_char(char32_t c) {
  if (c >= 0x3131 && c <= 0x3163) return kLetters[c - 0x3131];
  if (c >= 0xAC00 && c <= 0xD7A3) {
    const std::uint32_t s = c - 0xAC00;
    const std::uint32_t l = s / 588, v = (s / 28) % 21, t = s % 28;
    // Final code 18 is left out, so t = 16 gives 17 and t = 17 gives 19.
    const std::uint32_t tc = t < 17 ? t + 1 : t + 2;
    // The code is a set top bit and three 5-bit fields. U+AC00 has l, v and t all 0, which gives
    // 0x8000 + 2 * 1024 + 3 * 32 + 1 = 0x8861.
    return static_cast<std::uint16_t>(0x8000 + (l + 2) * 1024 + kVowelCode[v] * 32u + tc);
  }
  // Symbols and Hanja: through their EUC-KR pair.
  const auto euc = detail::euc_kr_encode_char(c);
  if (!euc) return std::nullopt;
  const unsigned h = *euc >> 8, m = *euc & 0xFF;
  // The EUC-KR index also holds pairs with leads from 0x81 and trails from 0x41; only these rows
  // have a place in the Johab symbol and Hanja area.
  if (!((h >= 0xA1 && h <= 0xAC) || (h >= 0xCA && h <= 0xFD)) || m < 0xA1 || m > 0xFE) return std::nullopt;
  // Two EUC-KR rows share one Johab lead. The pair 0xA1A1 gives a = 434, lead 0xD9 and trail 0xA1
  // - 112 = 0x31; row 0xA2 gives a = 435, the same lead, and keeps its trail.
  unsigned a = h + 246;
  if (h < 0xCA) a += 27;
  const unsigned lead = a / 2;
  const unsigned trail = (a % 2 == 0) ? (m < 0xEF ? m - 112 : m - 94) : m;
  if (lead > 0xFF) return std::nullopt;
  // The round trip refuses a pair that the decoder leaves out or reads as another character.
  const auto back = decode_johab_pair(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
  if (!back || *back != c) return std::nullopt;
  return static_cast<std::uint16_t>(lead << 8 | trail);
}

}  // namespace

std::optional<char32_t> decode_johab_pair(std::uint8_t b1, std::uint8_t b2) {
  if (b1 <= 0x83) return std::nullopt;
  if (b1 <= 0xD3) {
    if (!((b2 >= 0x41 && b2 <= 0x7E) || (b2 >= 0x81 && b2 <= 0xFE))) return std::nullopt;
    const std::uint16_t code = static_cast<std::uint16_t>(b1 << 8 | b2);
    // The letters must be looked up first: their codes have initial 1 or vowel code 2, which the
    // arithmetic below refuses.
    for (std::size_t i = 0; i < kLetters.size(); ++i)
      if (kLetters[i] == code) return static_cast<char32_t>(0x3131 + i);
    const unsigned initial = (code >> 10) & 0x1F, vowel = (code >> 5) & 0x1F, final = code & 0x1F;
    if (initial < 2 || initial > 20) return std::nullopt;
    const int v = kVowelIndex[vowel];
    if (v < 0) return std::nullopt;
    if (final < 1 || final == 18 || final > 29) return std::nullopt;
    // Closes the gap at 18 again: final 19 gives t = 17.
    const unsigned t = final - 1 - (final > 18 ? 1 : 0);
    return static_cast<char32_t>(0xAC00 + (initial - 2) * 588 + static_cast<unsigned>(v) * 28 + t);
  }
  if (!((b1 >= 0xD9 && b1 <= 0xDE) || (b1 >= 0xE0 && b1 <= 0xF9))) return std::nullopt;
  if (!((b2 >= 0x31 && b2 <= 0x7E) || (b2 >= 0x91 && b2 <= 0xFE))) return std::nullopt;
  // These 51 cells are EUC-KR 0xA4A1..0xA4D3, the letters that already have codes in kLetters.
  if (b1 == 0xDA && b2 >= 0xA1 && b2 <= 0xD3) return std::nullopt;
  // Joins both trail ranges into 0..187: 0x7E gives 77 and 0x91 gives 78. The first 94 belong to
  // one EUC-KR row, the rest to the next.
  const unsigned d = b2 <= 0x7E ? b2 - 0x31u : b2 - 0x43u;
  const unsigned e = d >= 94 ? 1 : 0;
  const unsigned first = (b1 < 0xE0 ? 2u * b1 - 0x111 : 2u * b1 - 0xF6) + e;
  const unsigned second = 0xA1 + (d - 94 * e);
  if (first > 0xFF || second > 0xFF) return std::nullopt;
  return detail::euc_kr_decode_pair(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
}

namespace detail {

bool decode_johab(std::string_view in, std::string& out) {
  bool errors = false;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // A lead byte at the very end has no partner and becomes one U+FFFD.
    if (i + 1 < in.size()) {
      if (const auto c = decode_johab_pair(b, static_cast<unsigned char>(in[i + 1]))) {
        utf8::append(out, *c);
        i += 2;
        continue;
      }
    }
    // Only the lead byte is consumed; the next byte starts a character again.
    errors = true;
    utf8::append(out, utf8::kReplacement);
    ++i;
  }
  return errors;
}

bool encode_johab(std::string_view text, std::string& out) {
  bool errors = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = utf8::next(text, pos);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (const auto code = encode_char(c)) {
      out.push_back(static_cast<char>(*code >> 8));
      out.push_back(static_cast<char>(*code & 0xFF));
    } else {
      errors = true;
      out.push_back('?');
    }
  }
  return errors;
}

}  // namespace detail

}  // namespace drevanto::io::dxf
