#pragma once
// Where the source tree and the built program are. Only paths.cpp knows them, so that every other
// test source compiles to the same object in any checkout and the compiler cache can share it.
namespace drevanto::testing {
const char* source_dir();
const char* cli_path();
}  // namespace drevanto::testing

#define DREVANTO_SOURCE_DIR (::drevanto::testing::source_dir())
#define DREVANTO_CLI_PATH (::drevanto::testing::cli_path())
