#pragma once
#include <string>
#include <string_view>

namespace drevanto::tables {

// The symbol-table key of a record name: the name upper-cased with the Unicode default full case
// mapping (root locale, so "straße" and "STRASSE" share a key). Text that is not valid UTF-8 is
// upper-cased in its ASCII letters only, so distinct byte strings keep distinct keys.
std::string table_key(std::string_view name);

// A-Z folding only; every other byte is left as it is.
constexpr char ascii_upper_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string ascii_upper(std::string_view text);

// Equal when only the letter case of ASCII letters differs.
constexpr bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper_char(a[i]) != ascii_upper_char(b[i])) return false;
  return true;
}

}  // namespace drevanto::tables
