#pragma once
#include <optional>
#include <string>

namespace drevanto::platform {

// Whether the variable is set at all; an empty value counts as set.
[[nodiscard]] bool env_present(const char* name) noexcept;

// The variable's value, or none when it is not set.
[[nodiscard]] std::optional<std::string> env_value(const char* name);

}  // namespace drevanto::platform
