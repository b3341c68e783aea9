/*
 * Converts drawing text between bytes and UTF-8, and maps code-page names and numbers to the
 * encoding that does it. A name is folded to lower case and looked up in a table; a DWG number is
 * first turned into a name and then takes the same path. The resulting LegacyEncoding picks one of
 * three codec families by its kind, after a shortcut that copies pure ASCII. The tables of names,
 * DOS pages and numbers must agree with each other, since positions in some of them carry meaning.
 */
#include "io/dxf/code_page/legacy_encoding.hpp"

#include <array>

#include "io/dxf/code_page/code_page_tables.hpp"
#include "notification/notification.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dxf {

namespace {

// Indexed by the value of StandardEncoding, so the order must follow the enum.
constexpr std::array<std::string_view, kStandardEncodingCount> kStandardNames = {
    "windows-874",  "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "ISO-8859-2",   "ISO-8859-3",
    "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-10",
    "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-15",  "KOI8-R",       "KOI8-U",       "IBM866",
    "macintosh",    "Shift_JIS",    "GBK",          "Big5",         "EUC-KR",
};

// DWG code-page numbers 0..44; 0 and everything above 44 stand for ANSI_1252.
constexpr std::array<std::string_view, 45> kDwgCodePageNames = {
    "ANSI_1252", "ASCII",     "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5", "ISO8859-6",
    "ISO8859-7", "ISO8859-8", "ISO8859-9", "DOS437",    "DOS850",    "DOS852",    "DOS855",    "DOS857",
    "DOS860",    "DOS861",    "DOS863",    "DOS864",    "DOS865",    "DOS869",    "ANSI_932",  "MAC-ROMAN",
    "BIG5",      "KOREAN",    "JOHAB",     "DOS866",    "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",
    "ANSI_1253", "ANSI_1254", "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "GB2312",
    "KOREAN",    "BIG5",      "JOHAB",     "UTF-8",     "ANSI_1258",
};

// The order carries meaning: dwg_code_page_index adds the position to 11, so 437 gives 11 and 869
// gives 21, the places of these pages in kDwgCodePageNames.
constexpr std::array<std::uint16_t, 11> kOemPages = {437, 850, 852, 855, 857, 860, 861, 863, 864, 865, 869};

using SE = StandardEncoding;

// One name and what it leads to. The tag decides which of the other two fields is read: oem for
// Oem, standard for Standard, neither for Utf8 and Johab.
struct NameEntry {
  std::string_view name;  // lower case
  enum class Tag { Utf8, Johab, Oem, Standard } tag;
  std::uint16_t oem;
  SE standard;
};

using T = NameEntry::Tag;

// Names that encoding_from_code_page resolves to something other than windows-1252.
constexpr NameEntry kNames[] = {
    {"utf8", T::Utf8, 0, SE::Windows1252},        {"utf-8", T::Utf8, 0, SE::Windows1252},
    {"ascii", T::Utf8, 0, SE::Windows1252},       {"unicode", T::Utf8, 0, SE::Windows1252},
    {"johab", T::Johab, 0, SE::Windows1252},      {"ansi_1361", T::Johab, 0, SE::Windows1252},
    {"dos437", T::Oem, 437, SE::Windows1252},
    {"dos850", T::Oem, 850, SE::Windows1252},     {"dos852", T::Oem, 852, SE::Windows1252},
    {"dos855", T::Oem, 855, SE::Windows1252},     {"dos857", T::Oem, 857, SE::Windows1252},
    {"dos860", T::Oem, 860, SE::Windows1252},     {"dos861", T::Oem, 861, SE::Windows1252},
    {"dos863", T::Oem, 863, SE::Windows1252},     {"dos864", T::Oem, 864, SE::Windows1252},
    {"dos865", T::Oem, 865, SE::Windows1252},     {"dos869", T::Oem, 869, SE::Windows1252},
    {"dos866", T::Standard, 0, SE::Ibm866},       {"dos932", T::Standard, 0, SE::ShiftJis},
    {"ansi_932", T::Standard, 0, SE::ShiftJis},   {"dos950", T::Standard, 0, SE::Big5},
    {"ansi_950", T::Standard, 0, SE::Big5},       {"big5", T::Standard, 0, SE::Big5},
    {"gb2312", T::Standard, 0, SE::Gbk},          {"ansi_936", T::Standard, 0, SE::Gbk},
    {"korean", T::Standard, 0, SE::EucKr},        {"ansi_949", T::Standard, 0, SE::EucKr},
    {"koi8-r", T::Standard, 0, SE::Koi8R},        {"koi8-u", T::Standard, 0, SE::Koi8U},
    {"ansi_874", T::Standard, 0, SE::Windows874}, {"ansi_1250", T::Standard, 0, SE::Windows1250},
    {"ansi_1251", T::Standard, 0, SE::Windows1251}, {"ansi_1252", T::Standard, 0, SE::Windows1252},
    {"ansi_1253", T::Standard, 0, SE::Windows1253}, {"ansi_1254", T::Standard, 0, SE::Windows1254},
    {"ansi_1255", T::Standard, 0, SE::Windows1255}, {"ansi_1256", T::Standard, 0, SE::Windows1256},
    {"ansi_1257", T::Standard, 0, SE::Windows1257}, {"ansi_1258", T::Standard, 0, SE::Windows1258},
    {"mac-roman", T::Standard, 0, SE::Macintosh},
};

// ISO 8859 part number to its encoding (parts 1 and 9 are read as their Windows supersets).
std::optional<SE> iso_part(std::string_view digits) {
  if (digits == "1") return SE::Windows1252;
  if (digits == "2") return SE::Iso8859_2;
  if (digits == "3") return SE::Iso8859_3;
  if (digits == "4") return SE::Iso8859_4;
  if (digits == "5") return SE::Iso8859_5;
  if (digits == "6") return SE::Iso8859_6;
  if (digits == "7") return SE::Iso8859_7;
  if (digits == "8") return SE::Iso8859_8;
  if (digits == "9") return SE::Windows1254;
  if (digits == "10") return SE::Iso8859_10;
  if (digits == "13") return SE::Iso8859_13;
  if (digits == "14") return SE::Iso8859_14;
  if (digits == "15") return SE::Iso8859_15;
  return std::nullopt;
}

// "iso8859-N" or "iso_8859-N" to N.
std::optional<std::string_view> iso_digits(std::string_view lower) {
  // A prefix with nothing after it does not count. The result points into the argument's
  // characters, which must outlive it.
  for (std::string_view prefix : {std::string_view("iso8859-"), std::string_view("iso_8859-")})
    if (lower.size() > prefix.size() && lower.substr(0, prefix.size()) == prefix) return lower.substr(prefix.size());
  return std::nullopt;
}

bool is_ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool decode_oem(std::uint16_t code_page, std::string_view bytes, std::string& out) {
  const auto* table = detail::dos_table(code_page);
  bool errors = false;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      if (code_page == 864 && b == 0x25)
        utf8::append(out, 0x066A);
      else
        out.push_back(ch);
      continue;
    }
    // A page without a table has no characters above 0x7F, so each such byte becomes U+FFFD.
    const char16_t c = table ? (*table)[b - 0x80u] : u'\0';
    if (c == 0) {
      errors = true;
      utf8::append(out, utf8::kReplacement);
    } else {
      utf8::append(out, c);
    }
  }
  return errors;
}

bool encode_oem(std::uint16_t code_page, std::string_view text, std::string& out) {
  const auto* table = detail::dos_table(code_page);
  bool errors = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = utf8::next(text, pos);
    // In DOS 864 byte 0x25 is U+066A, so a real '%' has no byte there: it falls through to the
    // search, which skips ASCII, and comes out as '?'.
    if (c < 0x80 && !(code_page == 864 && c == 0x25)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (code_page == 864 && c == 0x066A) {
      out.push_back('\x25');
      continue;
    }
    int found = -1;
    // Undefined slots hold 0, which c cannot equal here. The first match wins; slot 2 stands for
    // byte 0x82.
    if (table && c >= 0x80 && c < 0x10000)
      for (int i = 0; i < 128; ++i)
        if ((*table)[static_cast<std::size_t>(i)] == c) {
          found = i;
          break;
        }
    if (found >= 0) {
      out.push_back(static_cast<char>(0x80 + found));
    } else {
      errors = true;
      out.push_back('?');
    }
  }
  return errors;
}

}  // namespace

std::string_view standard_name(StandardEncoding e) { return kStandardNames[static_cast<std::size_t>(e)]; }

std::optional<LegacyEncoding> LegacyEncoding::oem(std::uint16_t code_page) {
  // 866 is not in the list, as it is served by StandardEncoding::Ibm866. The standard_ field gets
  // the same value for every DOS page because operator== compares it as well.
  for (const std::uint16_t p : kOemPages)
    if (p == code_page) return LegacyEncoding(Kind::Oem, StandardEncoding::Windows1252, code_page);
  return std::nullopt;
}

DecodeResult LegacyEncoding::decode(std::string_view bytes) const {
  DecodeResult r;
  // Pure ASCII is copied without touching any table or index. DOS 864 must not take this way, as
  // its byte 0x25 changes.
  if (keeps_ascii() && is_ascii(bytes)) {
    r.text.assign(bytes);
    return r;
  }
  r.text.reserve(bytes.size());
  switch (kind_) {
    case Kind::Standard:
      // The code page alone decides: a text value holds no byte-order mark, and bytes that look
      // like one are characters of the code page (FF FE is "ÿþ" in windows-1252).
      r.had_errors = detail::is_multi_byte(standard_) ? detail::decode_multi_byte(standard_, bytes, r.text)
                                                      : detail::decode_single_byte(standard_, bytes, r.text);
      break;
    case Kind::Oem: r.had_errors = decode_oem(oem_, bytes, r.text); break;
    case Kind::Johab: r.had_errors = detail::decode_johab(bytes, r.text); break;
  }
  return r;
}

EncodeResult LegacyEncoding::encode(std::string_view text) const {
  EncodeResult r;
  // The same shortcut for the other direction; DOS 864 is kept out so that '%' is not written as
  // byte 0x25, which would read back as U+066A.
  if (keeps_ascii() && is_ascii(text)) {
    r.bytes.assign(text);
    return r;
  }
  r.bytes.reserve(text.size());
  switch (kind_) {
    case Kind::Standard:
      r.had_errors = detail::is_multi_byte(standard_) ? detail::encode_multi_byte(standard_, text, r.bytes)
                                                      : detail::encode_single_byte(standard_, text, r.bytes);
      break;
    case Kind::Oem: r.had_errors = encode_oem(oem_, text, r.bytes); break;
    case Kind::Johab: r.had_errors = detail::encode_johab(text, r.bytes); break;
  }
  return r;
}

// Tries the empty name, the table and the ISO 8859 pattern, and then settles for windows-1252. An
// absent result therefore means UTF-8 and not an unknown name.
std::optional<LegacyEncoding> encoding_from_code_page(std::string_view name) {
  const std::string lower = to_ascii_lower(name);
  if (lower.empty()) return LegacyEncoding::windows_1252();
  for (const NameEntry& e : kNames) {
    if (e.name != lower) continue;
    switch (e.tag) {
      case T::Utf8: return std::nullopt;
      case T::Johab: return LegacyEncoding::johab();
      // oem() returns none for a page missing from kOemPages, and that would be taken for UTF-8.
      // Each DOS number in kNames must therefore also be in that list.
      case T::Oem: return LegacyEncoding::oem(e.oem);
      case T::Standard: return LegacyEncoding::standard(e.standard);
    }
  }
  // The name iso8859-5 gives Iso8859_5; a part that iso_part does not list, such as 11, goes on to
  // windows-1252.
  if (const auto digits = iso_digits(lower))
    if (const auto e = iso_part(*digits)) return LegacyEncoding::standard(*e);
  return LegacyEncoding::windows_1252();
}

std::string_view dwg_code_page_name(std::uint16_t number) {
  // Number 0 is itself named ANSI_1252, so numbers from 45 up get the default name.
  return number < kDwgCodePageNames.size() ? kDwgCodePageNames[number] : kDwgCodePageNames[0];
}

LegacyEncoding encoding_from_dwg_code_page(std::uint16_t number) {
  // Numbers 1 (ASCII) and 43 (UTF-8) give none by name, and value_or turns that into windows-1252.
  return encoding_from_code_page(dwg_code_page_name(number)).value_or(LegacyEncoding::windows_1252());
}

// Several numbers share a name, so a number need not survive the way to its name and back: 38 is
// ANSI_932, which gives 22.
std::uint16_t dwg_code_page_index(std::string_view name) {
  const std::string lower = to_ascii_lower(name);
  if (lower.empty()) return kDefaultDwgCodePage;
  if (lower == "ascii") return 1;
  // Only parts 1 to 9 have numbers: iso8859-5 gives 2 + 4 = 6. Longer part numbers go on to the
  // default.
  if (const auto digits = iso_digits(lower))
    if (digits->size() == 1 && (*digits)[0] >= '1' && (*digits)[0] <= '9')
      return static_cast<std::uint16_t>(2 + ((*digits)[0] - '1'));
  // The name dos437 is at position 0 and gives 11. Names such as dos932 and dos866 have the same
  // shape but are not in kOemPages, so they pass on to kEntries.
  for (std::size_t i = 0; i < kOemPages.size(); ++i)
    if (lower.size() == 6 && lower.substr(0, 3) == "dos" && lower.substr(3) == std::to_string(kOemPages[i]))
      return static_cast<std::uint16_t>(11 + i);
  struct Entry {
    std::string_view name;
    std::uint16_t number;
  };
  static constexpr Entry kEntries[] = {
      {"dos932", 22},    {"ansi_932", 22},  {"mac-roman", 23}, {"big5", 24},      {"dos950", 24},
      {"ansi_950", 24},  {"korean", 25},    {"ansi_949", 25},  {"johab", 26},     {"dos866", 27},
      {"gb2312", 31},    {"ansi_936", 31},  {"ansi_874", 37},  {"utf8", 43},      {"utf-8", 43},
      {"unicode", 43},
  };
  for (const Entry& e : kEntries)
    if (e.name == lower) return e.number;
  // ANSI_125x with or without the underscore.
  std::string_view rest;
  if (lower.size() == 9 && lower.substr(0, 5) == "ansi_") rest = std::string_view(lower).substr(5);
  else if (lower.size() == 8 && lower.substr(0, 4) == "ansi") rest = std::string_view(lower).substr(4);
  if (rest.size() == 4 && rest.substr(0, 3) == "125" && rest[3] >= '0' && rest[3] <= '8') {
    // The numbers are not one run: 31 is GB2312, and 1258 sits at 44. The last digit is the index,
    // so ansi_1253 gives 32.
    static constexpr std::uint16_t kAnsi[] = {28, 29, 30, 32, 33, 34, 35, 36, 44};
    return kAnsi[rest[3] - '0'];
  }
  return kDefaultDwgCodePage;
}

}  // namespace drevanto::io::dxf
