#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace drevanto::io::dxf {

// The encodings served with the Encoding Standard's semantics, by their Standard names.
enum class StandardEncoding : std::uint8_t {
  Windows874,
  Windows1250,
  Windows1251,
  Windows1252,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_10,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Koi8R,
  Koi8U,
  Ibm866,
  Macintosh,
  ShiftJis,
  Gbk,
  Big5,
  EucKr,
};
inline constexpr int kStandardEncodingCount = 29;

// "windows-1252", "Shift_JIS", ...
std::string_view standard_name(StandardEncoding e);

struct DecodeResult {
  std::string text;  // UTF-8
  bool had_errors = false;
};

struct EncodeResult {
  std::string bytes;
  bool had_errors = false;
};

// The text encoding of a drawing; an absent optional<LegacyEncoding> means UTF-8.
// Values are cheap; decode and encode are safe to call from any thread.
class LegacyEncoding {
 public:
  enum class Kind : std::int16_t {
    Standard = 0,
    Oem = 1,
    Johab = 2,
  };

  // windows-1252, the encoding of a drawing that names none.
  constexpr LegacyEncoding() : LegacyEncoding(Kind::Standard, StandardEncoding::Windows1252, 0) {}

  static constexpr LegacyEncoding standard(StandardEncoding e) { return LegacyEncoding(Kind::Standard, e, 0); }
  // A DOS code page: 437, 850, 852, 855, 857, 860, 861, 863, 864, 865 or 869.
  static std::optional<LegacyEncoding> oem(std::uint16_t code_page);
  static constexpr LegacyEncoding johab() { return LegacyEncoding(Kind::Johab, StandardEncoding::Windows1252, 0); }
  static constexpr LegacyEncoding windows_1252() { return standard(StandardEncoding::Windows1252); }

  constexpr Kind kind() const { return kind_; }
  constexpr StandardEncoding standard_encoding() const { return standard_; }
  constexpr std::uint16_t oem_code_page() const { return oem_; }
  // ASCII is the same in every code page except DOS 864, which puts the Arabic percent sign at '%'.
  constexpr bool keeps_ascii() const { return kind_ != Kind::Oem || oem_ != 864; }

  // Malformed or unmapped input becomes U+FFFD and sets the flag. No byte-order mark is sniffed:
  // a single-byte code page decodes byte by byte.
  DecodeResult decode(std::string_view bytes) const;
  // Unencodable characters become a decimal numeric character reference (Standard) or "?" (Oem,
  // Johab) and set the flag.
  EncodeResult encode(std::string_view utf8_text) const;

  friend constexpr bool operator==(const LegacyEncoding&, const LegacyEncoding&) = default;

 private:
  constexpr LegacyEncoding(Kind k, StandardEncoding s, std::uint16_t oem) : kind_(k), standard_(s), oem_(oem) {}

  Kind kind_;
  StandardEncoding standard_;
  std::uint16_t oem_;
};

// A $DWGCODEPAGE name (ASCII letters folded) to its encoding; absent for the UTF-8 names.
std::optional<LegacyEncoding> encoding_from_code_page(std::string_view name);
// A DWG code-page number to its encoding; never absent (UTF-8 and ASCII give windows-1252).
LegacyEncoding encoding_from_dwg_code_page(std::uint16_t number);
// A $DWGCODEPAGE name to its DWG code-page number; unknown names give 30.
std::uint16_t dwg_code_page_index(std::string_view name);
// The upper-case name of a DWG code-page number; out of range gives "ANSI_1252".
std::string_view dwg_code_page_name(std::uint16_t number);

inline constexpr std::uint16_t kDefaultDwgCodePage = 30;

// The character of a Johab lead and trail byte, or none.
std::optional<char32_t> decode_johab_pair(std::uint8_t lead, std::uint8_t trail);

}  // namespace drevanto::io::dxf
