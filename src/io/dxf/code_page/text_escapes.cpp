/*
 * Turns the escapes in stored text values into UTF-8 characters, and writes characters a code page
 * lacks as escapes. decode_text_value first brings the bytes to UTF-8, then runs the two escape
 * decoders over the result. Each decoder returns the text as it is when its marker does not occur,
 * and otherwise walks a vector of code points, where the parts of an escape sit at fixed offsets.
 * In the other direction encode_with_cif_escapes tries the whole text first and goes character by
 * character only after an error. Nothing is kept between calls.
 */
#include "io/dxf/code_page/text_escapes.hpp"

#include <optional>
#include <vector>

#include "types/utf8.hpp"

namespace drevanto::io::dxf {

namespace {

std::vector<char32_t> to_chars(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(utf8::next(text, pos));
  return out;
}

int hex_digit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Four characters as an unsigned 16-bit number; one leading '+' is allowed.
std::optional<std::uint16_t> read_hex4(const char32_t* p) {
  // The sign takes one of the four places, so "+041" reads as 0x41 and an escape has the same
  // length with or without it.
  int start = p[0] == '+' ? 1 : 0;
  if (start == 1 && p[1] == '+') return std::nullopt;
  unsigned v = 0;
  for (int k = start; k < 4; ++k) {
    const int d = hex_digit(p[k]);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return static_cast<std::uint16_t>(v);
}

// Reads up to s[i + 2] without a size check: the caller must first make sure that the whole escape
// fits, 7 characters for \U+ and 8 for \M+.
bool is_marker(const std::vector<char32_t>& s, std::size_t i, char32_t letter) {
  return s[i] == '\\' && s[i + 1] == letter && s[i + 2] == '+';
}

void append_raw(std::string& out, const std::vector<char32_t>& s, std::size_t i) { utf8::append(out, s[i]); }

}  // namespace

std::string decode_cif_escapes(std::string_view text) {
  if (text.find("\\U+") == std::string_view::npos) return std::string(text);
  const std::vector<char32_t> s = to_chars(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (n - i >= 7 && is_marker(s, i, 'U')) {
      if (const auto h = read_hex4(&s[i + 3])) {
        if (*h >= 0xD800 && *h <= 0xDBFF) {
          if (n - i >= 14 && is_marker(s, i + 7, 'U')) {
            const auto l = read_hex4(&s[i + 10]);
            if (l && *l >= 0xDC00 && *l <= 0xDFFF) {
              // Each surrogate carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200
              // = 0x1F600.
              utf8::append(out, 0x10000 + ((*h - 0xD800u) << 10) + (*l - 0xDC00u));
              i += 14;
              continue;
            }
          }
          // Only these seven characters are skipped; an escape right behind them is examined on
          // its own in the next round.
          i += 7;  // a lone high surrogate is dropped
          continue;
        }
        if (*h >= 0xDC00 && *h <= 0xDFFF) {
          i += 7;
          continue;
        }
        // U+0000 would end the text in every consumer of a C string: the escape stays as written.
        if (*h == 0) {
          // Stepping over the marker alone is enough: the next rounds copy the four digits as
          // ordinary characters.
          out.append("\\U+");
          i += 3;
          continue;
        }
        utf8::append(out, *h);
        i += 7;
        continue;
      }
    }
    append_raw(out, s, i);
    ++i;
  }
  return out;
}

std::string decode_mif_escapes(std::string_view text) {
  if (text.find("\\M+") == std::string_view::npos) return std::string(text);
  const std::vector<char32_t> s = to_chars(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (n - i >= 8 && is_marker(s, i, 'M') && s[i + 3] >= '1' && s[i + 3] <= '5') {
      if (const auto v = read_hex4(&s[i + 4])) {
        // The digit selects the page by position, so the order of the entries matters: '1' is
        // ShiftJis and '5' is Gbk.
        static constexpr LegacyEncoding kPages[] = {
            LegacyEncoding::standard(StandardEncoding::ShiftJis), LegacyEncoding::standard(StandardEncoding::Big5),
            LegacyEncoding::standard(StandardEncoding::EucKr), LegacyEncoding::johab(),
            LegacyEncoding::standard(StandardEncoding::Gbk)};
        // The high byte goes first, so 82A0 becomes the bytes 0x82 0xA0. If the page cannot decode
        // the pair, the escape is copied through unchanged.
        const char bytes[2] = {static_cast<char>(*v >> 8), static_cast<char>(*v & 0xFF)};
        DecodeResult d = kPages[s[i + 3] - '1'].decode(std::string_view(bytes, 2));
        if (!d.had_errors) {
          out += d.text;
          i += 8;
          continue;
        }
      }
    }
    append_raw(out, s, i);
    ++i;
  }
  return out;
}

std::string decode_text_value(const std::optional<LegacyEncoding>& encoding, std::string_view bytes) {
  std::string text;
  if (encoding) {
    text = encoding->decode(bytes).text;
  } else if (utf8::is_valid(bytes)) {
    text.assign(bytes);
  } else {
    std::size_t pos = 0;
    while (pos < bytes.size()) utf8::append(text, utf8::next(bytes, pos));
  }
  // The \M+ pass runs first, so a \M+ marker that only appears once \U+ escapes are decoded stays
  // as text.
  return decode_cif_escapes(decode_mif_escapes(text));
}

void append_cif_escape(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto unit = [&](unsigned u) {
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 0xF]);
  };
  if (c >= 0x10000 && c <= 0x10FFFF) {
    // For 0x1F600, v is 0xF600: the upper ten bits give D83D, the lower ten DE00.
    const unsigned v = c - 0x10000;
    unit(0xD800 + (v >> 10));
    unit(0xDC00 + (v & 0x3FF));
  } else {
    unit(static_cast<unsigned>(c));
  }
}

std::string encode_with_cif_escapes(const LegacyEncoding& encoding, std::string_view text) {
  EncodeResult whole = encoding.encode(text);
  // The move is needed because a member of a local object is not moved implicitly on return;
  // without it the bytes would be copied.
  if (!whole.had_errors) return std::move(whole.bytes);
  // Some character cannot be held: encode character by character.
  std::string out;
  out.reserve(whole.bytes.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = utf8::next(text, pos);
    if (c < 0x80) {
      const EncodeResult e = encoding.encode(text.substr(start, 1));
      if (!e.had_errors) {
        out += e.bytes;
        continue;
      }
      append_cif_escape(out, c);
      continue;
    }
    const EncodeResult e = encoding.encode(text.substr(start, pos - start));
    if (e.had_errors)
      append_cif_escape(out, c);
    else
      out += e.bytes;
  }
  return out;
}

}  // namespace drevanto::io::dxf
