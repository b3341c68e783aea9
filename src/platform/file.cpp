#include "platform/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace drevanto::platform {

namespace {

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that a failing close (a deferred write error) can be reported.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The link's target when the path names a link to something that exists, else the path.
std::string resolve_link(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return std::string(resolved);
}

std::atomic<std::uint32_t> g_temp_serial{0};

}  // namespace

std::expected<std::uint64_t, std::error_code> file_size(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(last_error());
  return static_cast<std::uint64_t>(st.st_size < 0 ? 0 : st.st_size);
}

std::expected<std::vector<std::uint8_t>, std::error_code> read_file_prefix(const std::string& path,
                                                                          std::uint64_t max_bytes) {
  Fd fd(open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(last_error());
  // Size the buffer from the metadata (plus one byte to see the end), grow only if the file
  // turns out longer, never past max_bytes.
  struct stat st{};
  std::uint64_t guess = 64 * 1024;
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
    guess = static_cast<std::uint64_t>(st.st_size) + 1;
  }
  if (guess > max_bytes) guess = max_bytes;
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(guess));
  std::size_t got = 0;
  for (;;) {
    if (got == buf.size()) {
      if (buf.size() >= max_bytes) break;
      std::uint64_t grown = static_cast<std::uint64_t>(buf.size()) * 2;
      if (grown < 64 * 1024) grown = 64 * 1024;
      if (grown > max_bytes) grown = max_bytes;
      buf.resize(static_cast<std::size_t>(grown));
    }
    const ssize_t n = ::read(fd.get(), buf.data() + got, buf.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buf.resize(got);
  return buf;
}

std::expected<void, std::error_code> replace_file(const std::string& path, std::string_view bytes) {
  return replace_file(path, std::span<const std::string_view>(&bytes, 1));
}

std::expected<void, std::error_code> replace_file(const std::string& path, std::span<const std::string_view> pieces) {
  const std::string target = resolve_link(path);
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = folder + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(g_temp_serial.fetch_add(1, std::memory_order_relaxed));
    // 0666 under the umask, as a plain create would give.
    raw = open_retrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) return std::unexpected(last_error());
  }
  if (raw < 0) return std::unexpected(std::make_error_code(std::errc::file_exists));
  Fd fd(raw);

  auto fail = [&](std::error_code ec) -> std::expected<void, std::error_code> {
    ::unlink(temp.c_str());
    return std::unexpected(ec);
  };

  struct stat existing{};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::fchmod(fd.get(), existing.st_mode & 07777);
  }
  // The blocks are taken before the text is written: a file whose blocks are still to be
  // allocated when it is renamed over another is flushed by ext4 inside the rename (about a
  // millisecond a MB here). A system without the call, or without room, leaves it to the writes.
  std::size_t total = 0;
  for (const std::string_view piece : pieces) total += piece.size();
  if (total != 0) (void)::fallocate(fd.get(), 0, 0, static_cast<off_t>(total));
  // The pieces in batches of one system call each; a short write resumes inside its piece.
  constexpr std::size_t kBatch = 512;  // within every system's IOV_MAX
  std::array<iovec, kBatch> batch{};
  std::size_t next = 0;     // first piece not wholly written
  std::size_t written = 0;  // bytes of it already written
  while (next < pieces.size()) {
    std::size_t count = 0;
    for (std::size_t i = next; i < pieces.size() && count < kBatch; ++i) {
      const std::size_t skip = i == next ? written : 0;
      if (pieces[i].size() == skip) continue;
      batch[count].iov_base = const_cast<char*>(pieces[i].data() + skip);
      batch[count].iov_len = pieces[i].size() - skip;
      ++count;
    }
    if (count == 0) break;
    const ssize_t n = ::writev(fd.get(), batch.data(), static_cast<int>(count));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_error());
    }
    if (n == 0) return fail(std::make_error_code(std::errc::io_error));
    auto left = static_cast<std::size_t>(n);
    while (next < pieces.size() && left >= pieces[next].size() - written) {
      left -= pieces[next].size() - written;
      written = 0;
      ++next;
    }
    written += left;
  }
  if (!fd.close()) return fail(last_error());
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(last_error());
  return {};
}

}  // namespace drevanto::platform
