#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace drevanto::cli {

inline constexpr std::uint64_t kInputSizeLimit = 536'870'912;    // 512 MiB, refused when greater
inline constexpr std::uint64_t kOutputSizeLimit = 1'073'741'824;  // 1 GiB, refused when greater

// One conversion over the arguments (without the program name): prints exactly one JSON line
// and returns the exit status, 0 on success and 1 on every reported failure.
[[nodiscard]] int run(std::span<const std::string> args);

// The process entry: the memory probe and guard first, then run over argv.
// The program's run: as `run`, but the drawing and its text are kept until the process ends,
// which may then skip freeing them (the program's main ends with std::_Exit).
[[nodiscard]] int run_cli(int argc, char** argv);

}  // namespace drevanto::cli
