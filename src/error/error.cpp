/*
 * Turns error values into display text. message() picks a prefix by kind and adds the payload that
 * kind carries: text, a decimal code, or handles and checksums written by hex_upper. Only the
 * version text passes through quoted(); the other texts are added as they stand, and a Custom
 * error has no prefix at all.
 */
#include "error/error.hpp"

#include "types/utf8.hpp"

namespace drevanto {

std::string hex_upper(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Sixteen digits hold 64 bits at four bits each. They are stored lowest first and read back in
  // reverse.
  char buf[16];
  int n = 0;
  // The body runs once even for 0, which gives 0x0; 0x2F stores F, then 2, and comes out as 0x2F.
  do {
    buf[n++] = kDigits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  std::string out = "0x";
  while (n > 0) out.push_back(buf[--n]);
  return out;
}

namespace {

// The text as a string literal: quotes and backslashes escaped, controls spelled out.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  std::size_t i = 0;
  // There is no increment here: utf8::next moves i past what it has read.
  while (i < text.size()) {
    // Malformed UTF-8 shows as U+FFFD, so a stray lead byte cannot swallow a quote.
    const std::uint32_t cp = utf8::next(text, i);
    // Controls and the invisible format characters are spelled out.
    const bool non_printable = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0xAD ||
                               (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
                               (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF;
    // Both characters are ASCII, so the cast to char below loses nothing.
    if (cp == '"' || cp == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(cp));
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == 0) {
      out += "\\0";
    } else if (non_printable) {
      static constexpr char kHex[] = "0123456789abcdef";
      std::string digits;
      std::uint32_t v = cp;
      do {
        digits.insert(digits.begin(), kHex[v & 0xF]);
        v >>= 4;
      } while (v != 0);
      out += "\\u{" + digits + "}";
    } else {
      utf8::append(out, cp);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string DxfError::message() const {
  switch (kind_) {
    case Kind::Io: return "IO error: " + text_;
    case Kind::UnsupportedVersion: return "Unsupported CAD version: " + quoted(text_);
    case Kind::Compression: return "Compression error: " + text_;
    case Kind::Parse: return "Parse error: " + text_;
    case Kind::InvalidDxfCode: return "Invalid DXF code: " + std::to_string(code_);
    case Kind::InvalidHandle: return "Invalid handle: " + hex_upper(handle_);
    case Kind::ObjectNotFound: return "Object not found: handle " + hex_upper(handle_);
    case Kind::InvalidEntityType: return "Invalid entity type: " + text_;
    case Kind::ChecksumMismatch:
      return "CRC checksum mismatch: expected " + hex_upper(expected_) + ", got " + hex_upper(actual_);
    case Kind::InvalidHeader: return "Invalid file header: " + text_;
    case Kind::InvalidFormat: return "Invalid file format: " + text_;
    case Kind::InvalidSentinel: return "Invalid sentinel: " + text_;
    case Kind::Decompression: return "Decompression error: " + text_;
    case Kind::Decryption: return "Decryption error: " + text_;
    case Kind::Encoding: return "Encoding error: " + text_;
    case Kind::NotImplemented: return "Not implemented: " + text_;
    case Kind::Custom: return text_;
  }
  // Every enumerator returns above, so this is reached only if kind_ holds some other value.
  return text_;
}

}  // namespace drevanto
