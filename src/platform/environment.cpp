#include "platform/environment.hpp"

#include <cstdlib>

namespace drevanto::platform {

// The program never changes its environment, so reading it from any thread is safe.
bool env_present(const char* name) noexcept { return std::getenv(name) != nullptr; }

std::optional<std::string> env_value(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

}  // namespace drevanto::platform
