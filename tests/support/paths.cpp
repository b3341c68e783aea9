/*
 * Hands out two macros, defined outside this source, through ordinary functions.
 */
#include "support/paths.hpp"

namespace drevanto::testing {
const char* source_dir() { return DREVANTO_BUILD_SOURCE_DIR; }
const char* cli_path() { return DREVANTO_BUILD_CLI_PATH; }
}  // namespace drevanto::testing
