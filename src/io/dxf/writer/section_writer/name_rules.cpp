/*
 * Decides which record names, symbol names and line weights the section writers may put in a file.
 * Comparison folds only A to Z, so it does not depend on the locale, and UTF-8 bytes above 0x7F
 * must match exactly. Symbol names are cleaned by dropping characters and not by replacing them,
 * so two different names can come out equal.
 */
#include "io/dxf/writer/section_writer/name_rules.hpp"

#include <algorithm>
#include <array>

namespace drevanto::io::dxf::writer {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equals_ascii_ci(std::string_view name, std::string_view lower) {
  return name.size() == lower.size() && starts_with_ascii_ci(name, lower);
}

bool starts_with_ascii_ci(std::string_view name, std::string_view lower) {
  if (name.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (ascii_lower(name[i]) != ascii_lower(lower[i])) return false;
  return true;
}

bool is_unrestorable_assoc_object(std::string_view name) {
  static constexpr std::string_view kPrefix = "ACDBDYNAMICBLOCKPURGEPREVENTER";
  std::size_t matched = 0;
  for (const char c : name) {
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    if (!digit && !upper && !lower) continue;
    const char u = lower ? static_cast<char>(c - 'a' + 'A') : c;
    // Indexing is in range because the function returns as soon as the whole prefix has matched.
    // Separators were skipped above, so "AcDb_Dynamic" is compared as ACDBDYNAMIC.
    if (u != kPrefix[matched]) return false;
    if (++matched == kPrefix.size()) return true;
  }
  return false;
}

std::string sanitize_symbol_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // Lead byte and follower go together, or a stray byte would be left behind. C2 A0 (U+00A0)
    // lies outside the range and is kept.
    if (c == 0xC2 && i + 1 < name.size()) {
      // U+0080..U+009F are C2 80..C2 9F in UTF-8.
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    switch (c) {
      case '"': case '*': case ',': case '/': case ':': case ';': case '<': case '=':
      case '>': case '?': case '\\': case '`': case '|':
        continue;
      default:
        out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool is_valid_line_weight(std::int16_t value) {
  // Every weight of the DWG line-weight table is among them: 106 (1.06 mm) too.
  static constexpr std::array<std::int16_t, 55> kWeights = {
      0,   5,   9,   13,  14,  15,  16,  18,  20,  23,  25,  30,  35,  40,  45,  50,  53,  55,  60,
      65,  70,  75,  78,  80,  85,  90,  95,  100, 103, 105, 106, 109, 112, 118, 120, 125, 130, 135,
      140, 145, 150, 155, 158, 160, 165, 170, 175, 180, 185, 190, 195, 200, 205, 209, 211};
  if (value == -1 || value == -2 || value == -3) return true;
  // The binary search needs the table in ascending order, so a new weight goes in at its sorted
  // place.
  return std::binary_search(kWeights.begin(), kWeights.end(), value);
}

}  // namespace drevanto::io::dxf::writer
