#pragma once
#include <string_view>

namespace drevanto::platform {

[[nodiscard]] int process_id() noexcept;

// Ends the process at once with the status: no unwinding, destructors, exit handlers or
// flushing of buffered streams.
[[noreturn]] void exit_immediately(int status) noexcept;

// One unbuffered write to standard error; the result is ignored (there is nobody to tell).
void write_stderr_raw(std::string_view text) noexcept;

// Writes the whole text to standard output, unbuffered, resuming after partial writes and
// interruptions; false when the system refuses.
[[nodiscard]] bool write_stdout_all(std::string_view text) noexcept;

}  // namespace drevanto::platform
