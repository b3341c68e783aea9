#include "io/dwg/dwg_stream_readers/text_decoding.hpp"

#include <string_view>

#include "io/dxf/code_page/text_escapes.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dwg {

std::string decode_code_page(const TextEncoding& encoding, std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (encoding.legacy()) return encoding.legacy()->decode(raw).text;
  if (utf8::is_valid(raw)) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  for (std::size_t pos = 0; pos < raw.size();) utf8::append(out, utf8::next(raw, pos));
  return out;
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
  // Most texts are ASCII without NUL: one byte a unit, written in place.
  bool ascii = true;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = bytes[2 * i] | (std::uint32_t{bytes[2 * i + 1]} << 8);
    ascii &= u - 1 < 0x7F;
  }
  if (ascii) {
    const std::size_t at = out.size();
    out.resize(at + units);
    for (std::size_t i = 0; i < units; ++i) out[at + i] = static_cast<char>(bytes[2 * i]);
    return;
  }
  out.reserve(out.size() + units);
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = bytes[2 * i] | (std::uint32_t{bytes[2 * i + 1]} << 8);
    if (u == 0) continue;
    if (u >= 0xD800 && u < 0xDC00) {
      if (i + 1 < units) {
        const std::uint32_t v = bytes[2 * i + 2] | (std::uint32_t{bytes[2 * i + 3]} << 8);
        if (v >= 0xDC00 && v < 0xE000) {
          append_code_point(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), out);
          ++i;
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
