/*
 * Turns text bytes into UTF-8 strings and back, in UTF-16, UTF-8 and legacy code pages. Two loops
 * do the shared work: utf16_to_utf8 reads units through a callable, so one body serves both byte
 * orders, and walk_utf8 hands each decoded code point to a sink. The code-page functions choose
 * between these loops and LegacyEncoding, with standard_for as the page table in both directions.
 * No state is kept between calls.
 */
#include "compound_file/text_codec.hpp"

#include "io/dxf/code_page/legacy_encoding.hpp"
#include "types/utf8.hpp"

namespace drevanto::compound_file {

namespace {

using io::dxf::StandardEncoding;

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

using utf8::kReplacement;

// UTF-16 units to UTF-8, up to the first NUL unit when `stop_at_nul` is set.
template <typename Unit>
std::string utf16_to_utf8(std::size_t count, Unit unit, bool stop_at_nul) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t u = unit(i);
    if (u == 0 && stop_at_nul) break;
    // A pair needs a unit after the high surrogate, so a high surrogate at the very end falls
    // through to the replacement below.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
      const char16_t v = unit(i + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra ++i skips the low
        // half.
        append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    // Only the lone surrogate is replaced: the unit after it is read on the next round and keeps
    // its own meaning.
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : static_cast<char32_t>(u));
  }
  return out;
}

// Decodes UTF-8 with the Encoding Standard's replacement of maximal malformed subparts.
template <typename Sink>
void walk_utf8(std::span<const std::uint8_t> b, Sink sink) {
  std::size_t i = 0;
  while (i < b.size()) {
    const std::uint8_t c = b[i];
    if (c < 0x80) {
      sink(c);
      ++i;
      continue;
    }
    std::size_t need = 0;
    char32_t cp = 0;
    // Bounds for the next continuation byte. Only the second byte of a sequence is ever narrowed:
    // after E0 and F0 to refuse overlong forms, after ED to refuse surrogates, after F4 to stay at
    // or below U+10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      // Bytes 80 to C1 and F5 to FF cannot start a sequence, so each one gives its own U+FFFD.
      sink(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (std::size_t k = 0; k < need; ++k, ++j) {
      if (j >= b.size() || b[j] < lo || b[j] > hi) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b[j] & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    sink(ok ? cp : kReplacement);
    // On failure j rests on the byte that did not fit, which is then read as a new start: E2 82 41
    // gives one U+FFFD and then 'A'.
    i = j;
  }
}

// A page of 1200 without utf16_page also lands here and takes the default.
StandardEncoding standard_for(std::uint16_t code_page) {
  switch (code_page) {
    case 866: return StandardEncoding::Ibm866;
    case 874: return StandardEncoding::Windows874;
    case 932: return StandardEncoding::ShiftJis;
    case 936: return StandardEncoding::Gbk;
    case 949: return StandardEncoding::EucKr;
    case 950: return StandardEncoding::Big5;
    case 1250: return StandardEncoding::Windows1250;
    case 1251: return StandardEncoding::Windows1251;
    case 1253: return StandardEncoding::Windows1253;
    case 1254: return StandardEncoding::Windows1254;
    case 1255: return StandardEncoding::Windows1255;
    case 1256: return StandardEncoding::Windows1256;
    case 1257: return StandardEncoding::Windows1257;
    case 1258: return StandardEncoding::Windows1258;
    default: return StandardEncoding::Windows1252;
  }
}

std::string_view as_chars(std::span<const std::uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace

// Halving the size drops an odd last byte, so the lambda never reads past the span.
std::string decode_utf16le(std::span<const std::uint8_t> bytes) {
  return utf16_to_utf8(
      bytes.size() / 2, [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); },
      true);
}

std::string decode_utf16le_all(std::span<const std::uint8_t> bytes) {
  return utf16_to_utf8(
      bytes.size() / 2, [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); },
      false);
}

std::string decode_utf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  walk_utf8(bytes, [&](char32_t c) { append_utf8(out, c); });
  return out;
}

std::u16string utf16_units(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  walk_utf8(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()), [&](char32_t c) {
    if (c >= 0x10000) {
      // 0x1F600 less 0x10000 is 0xF600: the top ten bits, 0x3D, give D83D and the low ten bits,
      // 0x200, give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  });
  return out;
}

std::vector<std::uint8_t> encode_utf16le(std::string_view utf8) {
  const auto units = utf16_units(utf8);
  std::vector<std::uint8_t> out;
  out.reserve(units.size() * 2);
  for (const char16_t u : units) {
    out.push_back(static_cast<std::uint8_t>(u));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

std::string decode_code_page_text(std::span<const std::uint8_t> b, std::uint16_t code_page, bool utf16_page) {
  const auto le = [](std::span<const std::uint8_t> s) {
    return utf16_to_utf8(
        s.size() / 2, [&](std::size_t i) { return static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8)); }, false);
  };
  // The mark is cut off so that it does not appear as U+FEFF in the result.
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return decode_utf8(b.subspan(3));
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) return le(b.subspan(2));
  if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    const auto s = b.subspan(2);
    return utf16_to_utf8(
        s.size() / 2, [&](std::size_t i) { return static_cast<char16_t>((s[2 * i] << 8) | s[2 * i + 1]); }, false);
  }
  if (code_page == 65001) return decode_utf8(b);
  if (code_page == 1200 && utf16_page) return le(b);
  return io::dxf::LegacyEncoding::standard(standard_for(code_page)).decode(as_chars(b)).text;
}

std::vector<std::uint8_t> encode_code_page_text(std::string_view text, std::uint16_t code_page, bool utf16_page) {
  if (code_page == 65001) {
    // Decoding UTF-8 to UTF-8 looks idle but replaces malformed sequences, so the bytes written
    // are valid UTF-8 whatever the caller passed.
    const std::string clean = decode_utf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return {clean.begin(), clean.end()};
  }
  if (code_page == 1200 && utf16_page) return encode_utf16le(text);
  const auto r = io::dxf::LegacyEncoding::standard(standard_for(code_page)).encode(text);
  return {r.bytes.begin(), r.bytes.end()};
}

}  // namespace drevanto::compound_file
