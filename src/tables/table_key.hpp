#pragma once
#include <string>
#include <string_view>

namespace drevanto::tables {

// The symbol-table key of a record name: the name upper-cased with the Unicode default full case
// mapping (root locale, so "straße" and "STRASSE" share a key). Text that is not valid UTF-8 is
// upper-cased in its ASCII letters only, so distinct byte strings keep distinct keys.
std::string table_key(std::string_view name);

// A-Z folding only; every other byte is left as it is.
std::string ascii_upper(std::string_view text);

}  // namespace drevanto::tables
