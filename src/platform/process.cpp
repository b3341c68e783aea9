/*
 * Thin POSIX wrappers that bypass the stdio buffers, so text still pending there can come out
 * after these writes.
 */
#include "platform/process.hpp"

#include <unistd.h>

#include <cerrno>

namespace drevanto::platform {

int process_id() noexcept { return static_cast<int>(::getpid()); }

void exit_immediately(int status) noexcept { ::_exit(status); }

void write_stderr_raw(std::string_view text) noexcept {
  const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

bool write_stdout_all(std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      // Interrupted before any byte was written, so the same text is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // If 3 of 10 bytes went out, the last 7 remain for the next pass.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace drevanto::platform
