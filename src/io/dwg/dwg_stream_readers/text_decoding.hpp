#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/dxf/code_page/legacy_encoding.hpp"

namespace drevanto::io::dwg {

// The code page of the byte texts (TV) of releases before 2007, the one seam between the DWG
// stream readers and the shared code-page module. Absent means UTF-8.
class TextEncoding {
 public:
  // windows-1252, what a reader uses until it is told the drawing's code page.
  TextEncoding() : legacy_(dxf::LegacyEncoding::windows_1252()) {}
  // The encoding of a DWG code-page number. Code pages 43 (UTF-8) and 1 (ASCII) name no legacy
  // code page: their texts are UTF-8 (ASCII is a part of it); a text that is not valid UTF-8
  // reads as windows-1252, byte by byte. Read as windows-1252 throughout, UTF-8 texts would
  // come out encoded twice.
  explicit TextEncoding(std::uint16_t dwg_code_page)
      : legacy_(names_utf8(dwg_code_page) ? std::nullopt
                                          : std::optional(dxf::encoding_from_dwg_code_page(dwg_code_page))) {}
  static constexpr std::uint16_t kAsciiCodePage = 1;
  static constexpr std::uint16_t kUtf8CodePage = 43;
  static constexpr bool names_utf8(std::uint16_t dwg_code_page) {
    return dwg_code_page == kAsciiCodePage || dwg_code_page == kUtf8CodePage;
  }
  explicit TextEncoding(std::optional<dxf::LegacyEncoding> legacy) : legacy_(legacy) {}

  static TextEncoding windows_1252() { return TextEncoding{}; }
  static TextEncoding utf8() { return TextEncoding(std::optional<dxf::LegacyEncoding>{}); }

  const std::optional<dxf::LegacyEncoding>& legacy() const { return legacy_; }

  friend bool operator==(const TextEncoding&, const TextEncoding&) = default;

 private:
  std::optional<dxf::LegacyEncoding> legacy_;
};

// Byte text in the encoding, as UTF-8; escapes untouched, NULs kept. In a legacy code page
// malformed input becomes U+FFFD; without one, valid UTF-8 is kept and other text reads as
// windows-1252.
std::string decode_code_page(const TextEncoding& encoding, std::span<const std::uint8_t> bytes);

// Text of a drawing without a legacy code page: valid UTF-8 as it is, each byte that starts no
// well-formed sequence as its windows-1252 character.
std::string decode_utf8_or_windows_1252(std::string_view raw);

// The `\M+` escapes and then the `\U+` escapes of an already decoded text.
std::string decode_text_escapes(std::string text);

// Little-endian UTF-16 units as UTF-8; an unpaired surrogate becomes U+FFFD and every NUL is dropped.
void append_utf16le_as_utf8(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace drevanto::io::dwg
