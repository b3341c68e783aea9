#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace drevanto::io::dxf::writer {

// Records whose name, reduced to upper-cased ASCII letters and digits, begins with
// ACDBDYNAMICBLOCKPURGEPREVENTER cannot be read back and are left out of the output.
bool is_unrestorable_assoc_object(std::string_view name);

// The name without control characters (U+0000..U+001F, U+007F..U+009F) and without
// " * , / : ; < = > ? \ ` |; every other character, spaces and non-ASCII letters included, stays.
std::string sanitize_symbol_name(std::string_view name);

// True for -1, -2, -3 and the 54 standard line weights (hundredths of a millimetre).
bool is_valid_line_weight(std::int16_t value);

// True when `name` has exactly the given length and equals `lower` under ASCII case folding.
bool equals_ascii_ci(std::string_view name, std::string_view lower);
// True when `name` begins with `lower` under ASCII case folding.
bool starts_with_ascii_ci(std::string_view name, std::string_view lower);

}  // namespace drevanto::io::dxf::writer
