#include "io/dwg/dwg_stream_readers/text_decoding.hpp"

namespace drevanto::io::dwg {

std::string decode_code_page(const TextEncoding& /*encoding*/, std::span<const std::uint8_t> bytes) {
  // Raw bytes until the shared code-page decoder is wired in here.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string decode_text_escapes(std::string text) { return text; }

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
