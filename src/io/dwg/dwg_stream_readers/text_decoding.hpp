#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace drevanto::io::dwg {

// The one seam between the DWG stream readers and the drawing's legacy code page.
//
// Until the shared code-page module is in the tree, an encoding only names the DWG code-page
// number and byte texts are passed through as their raw bytes, so every caller already goes
// through `decode_code_page` and nothing else needs to change when the real decoder lands.
struct TextEncoding {
  // DWG code-page index of the file header; 30 is ANSI_1252, the default of a new reader.
  std::uint16_t dwg_code_page = 30;

  static TextEncoding windows_1252() { return TextEncoding{}; }
  friend bool operator==(const TextEncoding&, const TextEncoding&) = default;
};

// Byte text in the encoding, as UTF-8; no escape is touched and NULs are kept.
std::string decode_code_page(const TextEncoding& encoding, std::span<const std::uint8_t> bytes);

// The `\M+` escapes and then the `\U+` escapes of an already decoded text.
std::string decode_text_escapes(std::string text);

// Little-endian UTF-16 units as UTF-8; an unpaired surrogate becomes U+FFFD and every NUL is dropped.
void append_utf16le_as_utf8(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace drevanto::io::dwg
