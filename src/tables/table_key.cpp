/*
 * Turns record names into lookup keys, taking a short path for ASCII and going through ICU's
 * UTF-16 for the rest. Each ICU step runs twice, first to measure and then to fill, and a failure
 * at any step falls back to ASCII folding.
 */
#include "tables/table_key.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <vector>

namespace drevanto::tables {

namespace {

bool is_ascii(std::string_view s) {
  // Unsigned, since a signed `char` would make bytes from 0x80 up negative and pass them as ASCII.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper_char(c);
  return out;
}

std::string table_key(std::string_view name) {
  // Most names are ASCII, where the full mapping and A-Z folding agree.
  if (is_ascii(name)) return ascii_upper(name);
  if (name.size() > static_cast<std::size_t>(INT32_MAX / 4)) return ascii_upper(name);

  UErrorCode status = U_ZERO_ERROR;
  int32_t utf16_len = 0;
  u_strFromUTF8(nullptr, 0, &utf16_len, name.data(), static_cast<int32_t>(name.size()), &status);
  // Measuring into no buffer reports overflow as its normal result, so only other failures count,
  // such as malformed UTF-8.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return ascii_upper(name);
  std::vector<UChar> utf16(static_cast<std::size_t>(utf16_len) + 1);
  // ICU calls do nothing when handed a failed status, so the overflow must be cleared first.
  status = U_ZERO_ERROR;
  u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16_len, name.data(),
                static_cast<int32_t>(name.size()), &status);
  if (U_FAILURE(status)) return ascii_upper(name);

  // Full case mapping may lengthen the text (ß -> SS); ask ICU for the size first.
  status = U_ZERO_ERROR;
  // "" selects the root locale; null would make keys depend on the process default.
  const int32_t upper_len = u_strToUpper(nullptr, 0, utf16.data(), utf16_len, "", &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return ascii_upper(name);
  std::vector<UChar> upper(static_cast<std::size_t>(upper_len) + 1);
  status = U_ZERO_ERROR;
  u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), utf16.data(), utf16_len, "", &status);
  if (U_FAILURE(status)) return ascii_upper(name);

  int32_t utf8_len = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &utf8_len, upper.data(), upper_len, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return ascii_upper(name);
  std::string out(static_cast<std::size_t>(utf8_len), '\0');
  status = U_ZERO_ERROR;
  // The exact fit leaves no terminator, which ICU reports as a warning, not a failure.
  u_strToUTF8(out.data(), utf8_len, &utf8_len, upper.data(), upper_len, &status);
  if (U_FAILURE(status)) return ascii_upper(name);
  return out;
}

}  // namespace drevanto::tables
