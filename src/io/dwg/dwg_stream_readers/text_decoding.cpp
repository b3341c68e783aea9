#include "io/dwg/dwg_stream_readers/text_decoding.hpp"

#include <bit>
#include <cstring>
#include <string_view>

#include "io/dxf/code_page/text_escapes.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dwg {

std::string decode_utf8_or_windows_1252(std::string_view raw) {
  if (utf8::is_valid(raw)) return std::string(raw);
  // Each well-formed sequence is kept; a byte that starts none is a windows-1252 character, so
  // a stray byte in a UTF-8 text costs nothing around it and is not lost.
  std::string out;
  out.reserve(raw.size() + raw.size() / 2);
  const dxf::LegacyEncoding single = dxf::LegacyEncoding::windows_1252();
  for (std::size_t pos = 0; pos < raw.size();) {
    const std::size_t start = pos;
    const char32_t c = utf8::next(raw, pos);
    if (c != utf8::kReplacement || raw.substr(start, pos - start) == "\xEF\xBF\xBD") {
      out.append(raw.substr(start, pos - start));
      continue;
    }
    out += single.decode(raw.substr(start, 1)).text;
    pos = start + 1;
  }
  return out;
}

std::string decode_code_page(const TextEncoding& encoding, std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (encoding.legacy()) return encoding.legacy()->decode(raw).text;
  return decode_utf8_or_windows_1252(raw);
}

std::string decode_text_escapes(std::string text) {
  if (text.find("\\M+") != std::string::npos) text = dxf::decode_mif_escapes(text);
  if (text.find("\\U+") != std::string::npos) text = dxf::decode_cif_escapes(text);
  return text;
}

namespace {

void append_code_point(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

void append_utf16le_as_utf8(std::span<const std::uint8_t> bytes, std::string& out) {
  const std::size_t units = bytes.size() / 2;  // an odd trailing byte is dropped
  // Most texts are ASCII without NUL: one byte a unit, written in place, four units at a time.
  const std::size_t at = out.size();
  out.resize(at + units);
  char* const to = out.data() + at;
  std::size_t i = 0;
  constexpr std::uint64_t kHigh = 0xFF80FF80FF80FF80ull;  // bits a unit below 0x80 leaves clear
  constexpr std::uint64_t kOnes = 0x0001000100010001ull;
  for (; i + 4 <= units; i += 4) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + 2 * i, 8);
    if constexpr (std::endian::native != std::endian::little) w = std::byteswap(w);
    // Each unit below 0x80 and none zero (a unit of 0 less 1 sets its top bit).
    if ((w & kHigh) != 0 || ((w - kOnes) & ~w & 0x8000800080008000ull) != 0) break;
    to[i] = static_cast<char>(w);
    to[i + 1] = static_cast<char>(w >> 16);
    to[i + 2] = static_cast<char>(w >> 32);
    to[i + 3] = static_cast<char>(w >> 48);
  }
  for (; i < units; ++i) {
    const std::uint32_t u = bytes[2 * i] | (std::uint32_t{bytes[2 * i + 1]} << 8);
    if (u - 1 >= 0x7F) break;
    to[i] = static_cast<char>(u);
  }
  if (i == units) return;
  // The rest unit by unit, from the first that is not plain ASCII.
  out.resize(at + i);
  bytes = bytes.subspan(2 * i);
  const std::size_t rest = units - i;
  out.reserve(out.size() + rest);
  for (std::size_t k = 0; k < rest; ++k) {
    const std::uint32_t u = bytes[2 * k] | (std::uint32_t{bytes[2 * k + 1]} << 8);
    if (u == 0) continue;
    if (u >= 0xD800 && u < 0xDC00) {
      if (k + 1 < rest) {
        const std::uint32_t v = bytes[2 * k + 2] | (std::uint32_t{bytes[2 * k + 3]} << 8);
        if (v >= 0xDC00 && v < 0xE000) {
          append_code_point(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), out);
          ++k;
          continue;
        }
      }
      append_code_point(0xFFFD, out);
    } else if (u >= 0xDC00 && u < 0xE000) {
      append_code_point(0xFFFD, out);
    } else {
      append_code_point(u, out);
    }
  }
}

}  // namespace drevanto::io::dwg
