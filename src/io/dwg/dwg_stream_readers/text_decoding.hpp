#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "io/dxf/code_page/legacy_encoding.hpp"

namespace drevanto::io::dwg {

// The code page of the byte texts (TV) of releases before 2007, the one seam between the DWG
// stream readers and the shared code-page module. Absent means UTF-8.
class TextEncoding {
 public:
  // windows-1252, what a reader uses until it is told the drawing's code page.
  TextEncoding() : legacy_(dxf::LegacyEncoding::windows_1252()) {}
  // The encoding of a DWG file-header code-page number. Code page 43 stores its texts as UTF-8:
  // read as windows-1252 they would come out encoded twice.
  explicit TextEncoding(std::uint16_t dwg_code_page)
      : legacy_(dwg_code_page == kUtf8CodePage ? std::nullopt
                                                : std::optional(dxf::encoding_from_dwg_code_page(dwg_code_page))) {}
  static constexpr std::uint16_t kUtf8CodePage = 43;
  explicit TextEncoding(std::optional<dxf::LegacyEncoding> legacy) : legacy_(legacy) {}

  static TextEncoding windows_1252() { return TextEncoding{}; }
  static TextEncoding utf8() { return TextEncoding(std::optional<dxf::LegacyEncoding>{}); }

  const std::optional<dxf::LegacyEncoding>& legacy() const { return legacy_; }

  friend bool operator==(const TextEncoding&, const TextEncoding&) = default;

 private:
  std::optional<dxf::LegacyEncoding> legacy_;
};

// Byte text in the encoding, as UTF-8 (malformed input becomes U+FFFD); escapes untouched, NULs kept.
std::string decode_code_page(const TextEncoding& encoding, std::span<const std::uint8_t> bytes);

// The `\M+` escapes and then the `\U+` escapes of an already decoded text.
std::string decode_text_escapes(std::string text);

// Little-endian UTF-16 units as UTF-8; an unpaired surrogate becomes U+FFFD and every NUL is dropped.
void append_utf16le_as_utf8(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace drevanto::io::dwg
