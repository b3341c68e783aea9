/*
 * Builds the texts the symbol table needs when names collide: the error for a taken key and the
 * alternative keys tried in its place. A NUL parts name from suffix, and the matcher relies on
 * that separator to recognise such keys.
 */
#include "tables/symbol_table.hpp"

#include <charconv>

namespace drevanto::tables {

namespace {

void append_number(std::string& out, std::uint64_t v, int base) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, base);
  // `to_chars` writes hex digits in lower case; subtracting 32 turns 'a' into 'A'.
  for (char* p = buf; p != end; ++p) out.push_back(base == 16 && *p >= 'a' && *p <= 'f' ? static_cast<char>(*p - 32) : *p);
}

}  // namespace

std::string entry_exists_message(std::string_view name) {
  std::string out = "Entry '";
  out.append(name);
  out.append("' already exists in table");
  return out;
}

std::string unique_key_first(const std::string& key, Handle handle, std::size_t record_count) {
  std::string out = key;
  out.push_back('\0');
  if (handle != 0)
    append_number(out, handle, 16);
  else
    append_number(out, record_count, 10);
  return out;
}

std::string unique_key_retry(const std::string& key, Handle handle, std::uint64_t n) {
  std::string out = key;
  out.push_back('\0');
  append_number(out, handle, 10);
  out.push_back('-');
  append_number(out, n, 10);
  return out;
}

bool key_matches_name(std::string_view key, std::string_view upper) {
  if (key.size() < upper.size() || key.substr(0, upper.size()) != upper) return false;
  // With "AB", the key "ABC" fails here, while "AB", NUL, "1F" matches.
  return key.size() == upper.size() || key[upper.size()] == '\0';
}

}  // namespace drevanto::tables
