#pragma once
#include <cstdint>
#include <optional>

namespace drevanto {

// Identifier of every table record, entity and object; 0 means "none" in every handle field.
using Handle = std::uint64_t;

inline constexpr Handle kNoHandle = 0;

// The handle of an optional reference field: none for 0.
constexpr std::optional<Handle> handle_if_set(Handle h) { return h != kNoHandle ? std::optional<Handle>(h) : std::nullopt; }

}  // namespace drevanto
