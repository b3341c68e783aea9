#pragma once
#include <cstdint>

namespace drevanto {

// Identifier of every table record, entity and object; 0 means "none" in every handle field.
using Handle = std::uint64_t;

inline constexpr Handle kNoHandle = 0;

}  // namespace drevanto
