/*
 * Reads /proc/self/statm into a stack buffer and turns its second field, a page count, into bytes.
 * Both fields go through one helper that moves the view past what it took, so the order of the
 * calls decides which field is read. A failed step ends in an empty optional.
 */
#include "platform/resident_memory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace drevanto::platform {

namespace {

// Reads one unsigned decimal field after optional spaces; false when there is none.
bool take_field(std::string_view& text, std::uint64_t& out) noexcept {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;
  std::uint64_t v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before multiplying, so v cannot wrap: at v = 1844674407370955161 a digit 5 still
    // fits, a digit 6 is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
    ++i;
  }
  if (i == start) return false;
  if (i < text.size() && text[i] != ' ' && text[i] != '\n') return false;
  text.remove_prefix(i);
  out = v;
  return true;
}

}  // namespace

std::optional<std::uint64_t> parse_statm_resident(std::string_view statm, std::uint64_t page_size) noexcept {
  std::uint64_t total = 0;
  std::uint64_t resident = 0;
  if (!take_field(statm, total) || !take_field(statm, resident)) return std::nullopt;
  // Zero is ruled out first because the next test divides by it. With 4096-byte pages, "500 120"
  // gives 120 * 4096 = 491520.
  if (page_size == 0 || resident > UINT64_MAX / page_size) return std::nullopt;
  return resident * page_size;
}

std::optional<std::uint64_t> resident_size_bytes() noexcept {
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return std::nullopt;
  int fd;
  do {
    fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  char buf[256];
  std::size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return parse_statm_resident(std::string_view(buf, got), static_cast<std::uint64_t>(page));
}

}  // namespace drevanto::platform
