// Single-byte encodings: the upper half of each table is read once from ICU and corrected where
// ICU's data differs from the Encoding Standard's index.
#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "io/dxf/code_page/code_page_tables.hpp"
#include "io/dxf/code_page/icu_table.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dxf::detail {

namespace {

// One encoding's upper half in both directions: high is indexed by byte minus 0x80 for decoding,
// and reverse is the same mapping turned round for binary search when encoding. Bytes below 0x80
// are in neither, as both directions pass them through unchanged.
struct SingleByteTable {
  std::array<char16_t, 128> high{};                       // bytes 0x80..0xFF, 0 = unmapped
  std::vector<std::pair<char16_t, std::uint8_t>> reverse;  // sorted by character, first byte wins
};

struct Patch {
  std::uint8_t byte;
  char16_t character;  // 0 = unmapped in the Standard
};

// Where ICU 72's converters differ from the Standard's indexes.
std::vector<Patch> patches_for(StandardEncoding e) {
  switch (e) {
    case StandardEncoding::Windows874:
      // ICU maps these to private-use characters; the Standard leaves them unmapped.
      return {{0xDB, 0}, {0xDC, 0}, {0xDD, 0}, {0xDE, 0}, {0xFC, 0}, {0xFD, 0}, {0xFE, 0}, {0xFF, 0}};
    case StandardEncoding::Windows1255:
      return {{0xCA, 0x05BA}};  // HEBREW POINT HOLAM HASER FOR VAV
    case StandardEncoding::Koi8U:
      // The Standard's KOI8-U carries the Belarusian short u.
      return {{0xAE, 0x045E}, {0xBE, 0x040E}};
    default:
      return {};
  }
}

SingleByteTable build_table(StandardEncoding e) {
  SingleByteTable t;
  const std::string name(standard_name(e));
  IcuConverter conv(name.c_str());
  for (int b = 0x80; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    const auto c = conv.decode_one(std::string_view(&byte, 1));
    // A failed decode and a character above 0xFFFF, which char16_t cannot hold, both count as
    // unmapped.
    t.high[static_cast<std::size_t>(b - 0x80)] = (c && *c < 0x10000) ? static_cast<char16_t>(*c) : u'\0';
  }
  // The patches go in before reverse is built, so encoding follows them too: with the Koi8U rows
  // 0x045E encodes to 0xAE, and a byte patched to 0 gets no reverse entry.
  for (const Patch& p : patches_for(e)) t.high[p.byte - 0x80u] = p.character;
  for (int i = 0; i < 128; ++i)
    if (t.high[static_cast<std::size_t>(i)] != 0)
      t.reverse.emplace_back(t.high[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(0x80 + i));
  // Entries arrive in byte order, so a stable sort keeps the lower byte first when two share a
  // character, and lower_bound in encode_single_byte finds that one.
  std::stable_sort(t.reverse.begin(), t.reverse.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return t;
}

// Builds an encoding's table on first use, once even under concurrent calls. The enumerator's
// value is the index, so it must stay below kStandardEncodingCount.
const SingleByteTable& table(StandardEncoding e) {
  static std::array<std::once_flag, kStandardEncodingCount> once;
  static std::array<SingleByteTable, kStandardEncodingCount> tables;
  const auto i = static_cast<std::size_t>(e);
  std::call_once(once[i], [&] { tables[i] = build_table(e); });
  return tables[i];
}

}  // namespace

bool decode_single_byte(StandardEncoding e, std::string_view bytes, std::string& out) {
  const SingleByteTable& t = table(e);
  bool errors = false;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
      continue;
    }
    const char16_t c = t.high[b - 0x80u];
    if (c == 0) {
      errors = true;
      utf8::append(out, utf8::kReplacement);
    } else {
      utf8::append(out, c);
    }
  }
  return errors;
}

bool encode_single_byte(StandardEncoding e, std::string_view text, std::string& out) {
  const SingleByteTable& t = table(e);
  bool errors = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++pos;
      continue;
    }
    const char32_t c = utf8::next(text, pos);
    // The range test comes before the cast: without it 0x100E9 would be cut to 0x00E9 and could
    // match a different character.
    const auto it = c < 0x10000 ? std::lower_bound(t.reverse.begin(), t.reverse.end(), static_cast<char16_t>(c),
                                                   [](const auto& entry, char16_t v) { return entry.first < v; })
                                : t.reverse.end();
    if (it != t.reverse.end() && it->first == c) {
      out.push_back(static_cast<char>(it->second));
    } else {
      errors = true;
      append_ncr(out, c);
    }
  }
  return errors;
}

// Writes c in decimal, 0x20AC as 8364. The digits come out lowest first, so they are buffered and
// copied backwards; a 32-bit value needs at most ten.
void append_ncr(std::string& out, char32_t c) {
  char digits[12];
  int n = 0;
  std::uint32_t v = c;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  out += "&#";
  while (n > 0) out.push_back(digits[--n]);
  out.push_back(';');
}

}  // namespace drevanto::io::dxf::detail
