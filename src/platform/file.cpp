#include "platform/file.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/process.hpp"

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

// The file of the replacement in the making, for a run cut short to remove (one at a time: the
// program writes one output). Plain storage, so that removing it is safe from anywhere.
std::atomic<bool> g_pending_noted{false};
char g_pending_path[PATH_MAX];

void note_pending(const std::string& temp) noexcept {
  if (temp.size() >= sizeof g_pending_path || g_pending_noted.load()) return;
  // The path is whole before it is published.
  std::memcpy(g_pending_path, temp.c_str(), temp.size() + 1);
  g_pending_noted.store(true);
}

void forget_pending(const std::string& temp) noexcept {
  if (g_pending_noted.load() && temp == g_pending_path) g_pending_noted.store(false);
}

}  // namespace

void remove_pending_replacement() noexcept {
  if (g_pending_noted.exchange(false)) ::unlink(g_pending_path);
}

std::expected<std::uint64_t, std::error_code> file_size(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(last_error());
  return static_cast<std::uint64_t>(st.st_size < 0 ? 0 : st.st_size);
}

namespace {

// What read_file_prefix reads, from an open file; `st` is its metadata when the system gave it.
std::expected<std::vector<std::uint8_t>, std::error_code> read_open_file(int fd, const struct stat* st,
                                                                        std::uint64_t max_bytes) {
  // Size the buffer from the metadata (plus one byte to see the end), grow only if the file
  // turns out longer, never past max_bytes.
  std::uint64_t guess = 64 * 1024;
  if (st != nullptr && S_ISREG(st->st_mode) && st->st_size >= 0) guess = static_cast<std::uint64_t>(st->st_size) + 1;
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
    const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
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

}  // namespace

std::expected<std::vector<std::uint8_t>, std::error_code> read_file_prefix(const std::string& path,
                                                                          std::uint64_t max_bytes) {
  Fd fd(open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(last_error());
  struct stat st{};
  return read_open_file(fd.get(), ::fstat(fd.get(), &st) == 0 ? &st : nullptr, max_bytes);
}

namespace {

// The mapped input, for the SIGBUS handler: where it lies and what to print when it is lost.
// Plain storage and lock-free atomics, so the handler may read them.
std::atomic<bool> g_mapping_held{false};  // claimed before a mapping is made, so one is made at a time
std::atomic<std::uintptr_t> g_mapped_base{0};
std::atomic<std::size_t> g_mapped_size{0};
char g_lost_line[1024];
std::size_t g_lost_line_size = 0;
struct sigaction g_previous_bus_action{};
bool g_bus_handler_installed = false;

void on_bus_error(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t base = g_mapped_base.load(std::memory_order_acquire);
  if (base != 0 && at - base < g_mapped_size.load(std::memory_order_acquire)) {
    remove_pending_replacement();
    (void)write_stdout_all(std::string_view(g_lost_line, g_lost_line_size));
    exit_immediately(1);
  }
  // Not the input's: a handler from before takes it; the system's own action is put back for the
  // fault, which comes back once this returns.
  const struct sigaction& before = g_previous_bus_action;
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    if (before.sa_sigaction != nullptr) return before.sa_sigaction(signal, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    return before.sa_handler(signal);
  }
  ::sigaction(SIGBUS, &before, nullptr);
}

bool install_bus_handler() noexcept {
  if (g_bus_handler_installed) return true;
  struct sigaction action{};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGBUS, &action, &g_previous_bus_action) != 0) return false;
  g_bus_handler_installed = true;
  return true;
}

// The file mapped whole, or null when it is not a regular file of the size to map, when one input
// is mapped already, or when the system refuses.
const std::uint8_t* map_input(int fd, const struct stat& st, std::uint64_t max_bytes, std::string_view lost_line,
                              std::size_t& size) {
  if (!S_ISREG(st.st_mode) || st.st_size < 0) return nullptr;
  const std::uint64_t wanted = std::min(static_cast<std::uint64_t>(st.st_size), max_bytes);
  if (wanted < kMapInputFrom || wanted > SIZE_MAX || lost_line.size() > sizeof g_lost_line) return nullptr;
  if (g_mapping_held.exchange(true)) return nullptr;
  if (!install_bus_handler()) {
    g_mapping_held.store(false);
    return nullptr;
  }
  // Populated at once: the pages are in the cache, and one call maps them all.
  void* at = ::mmap(nullptr, static_cast<std::size_t>(wanted), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (at == MAP_FAILED) {
    g_mapping_held.store(false);
    return nullptr;
  }
  std::memcpy(g_lost_line, lost_line.data(), lost_line.size());
  g_lost_line_size = lost_line.size();
  g_mapped_size.store(static_cast<std::size_t>(wanted), std::memory_order_release);
  g_mapped_base.store(reinterpret_cast<std::uintptr_t>(at), std::memory_order_release);
  size = static_cast<std::size_t>(wanted);
  return static_cast<const std::uint8_t*>(at);
}

}  // namespace

InputFile::InputFile(InputFile&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)), map_size_(std::exchange(other.map_size_, 0)),
      buffer_(std::move(other.buffer_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    release();
    map_ = std::exchange(other.map_, nullptr);
    map_size_ = std::exchange(other.map_size_, 0);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

void InputFile::release() noexcept {
  if (map_ != nullptr) {
    // Forgotten first: a fault in the range from now on is not the input's.
    g_mapped_base.store(0, std::memory_order_release);
    g_mapped_size.store(0, std::memory_order_release);
    ::munmap(const_cast<std::uint8_t*>(map_), map_size_);
    map_ = nullptr;
    map_size_ = 0;
    g_mapping_held.store(false);
  }
  std::vector<std::uint8_t>().swap(buffer_);
}

std::expected<InputFile, std::error_code> read_input_file(const std::string& path, std::uint64_t max_bytes,
                                                          std::string_view lost_line) {
  InputFile file;
  Fd fd(open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(last_error());
  struct stat st{};
  const bool known = ::fstat(fd.get(), &st) == 0;
  if (known) file.map_ = map_input(fd.get(), st, max_bytes, lost_line, file.map_size_);
  if (file.map_ != nullptr) return file;
  // Not mapped: read from the same opening (a mapping leaves the file's position at its start).
  auto read = read_open_file(fd.get(), known ? &st : nullptr, max_bytes);
  if (!read) return std::unexpected(read.error());
  file.buffer_ = std::move(*read);
  return file;
}

std::expected<void, std::error_code> replace_file(const std::string& path, std::string_view bytes) {
  return replace_file(path, std::span<const std::string_view>(&bytes, 1));
}

std::expected<void, std::error_code> replace_file(const std::string& path, std::span<const std::string_view> pieces,
                                                  ReplacedFile* replaced) {
  auto file = ReplacementFile::create(path);
  if (!file) return std::unexpected(file.error());
  if (auto r = file->append(pieces); !r) return r;
  return file->commit(replaced);
}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

ReplacedFile::~ReplacedFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// The thread sanitizer follows every task that shares the memory, and valgrind runs no such
// task: both get a forked child.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define DREVANTO_SHARED_CHILD 1
#endif

#if defined(__x86_64__)
// System calls without the C library: a child that shares this process's memory shares its
// thread pointer too, and the library's wrappers set errno, which is another thread's.
long raw_syscall(long number, long a = 0, long b = 0, long c = 0) noexcept {
  long result;
  asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return result;
}
bool close_files(unsigned first, unsigned last) noexcept { return raw_syscall(SYS_close_range, first, last, 0) == 0; }
void close_file(int fd) noexcept { raw_syscall(SYS_close, fd); }
#else
bool close_files(unsigned first, unsigned last) noexcept { return ::close_range(first, last, 0) == 0; }
void close_file(int fd) noexcept { ::close(fd); }
#endif

// The child's work: everything but the replaced file goes first, as a pipe the parent writes to
// would otherwise stay open until the blocks are freed. Each child then ends itself, without a
// call the address sanitizer marks as not returning (it warns on a stack it does not know).
void let_go_in_child(int fd) noexcept {
  const auto keep = static_cast<unsigned>(fd);
  if ((keep > 0 && !close_files(0, keep - 1)) || !close_files(keep + 1, ~0u)) {
    for (int other = 0; other < 1024; ++other)
      if (other != fd) close_file(other);
  }
  close_file(fd);
}

#if defined(DREVANTO_SHARED_CHILD)
int let_go_shared(void* arg) noexcept {
  let_go_in_child(static_cast<int>(reinterpret_cast<std::intptr_t>(arg)));
  raw_syscall(SYS_exit, 0);
  return 0;
}

bool under_valgrind() noexcept {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}
#endif

}  // namespace

int ReplacedFile::release_in_background() noexcept {
  if (fd_ < 0) return -1;
  const int fd = fd_;
  fd_ = -1;
  pid_t child = -1;
#if defined(DREVANTO_SHARED_CHILD)
  // A child that shares the memory, made as cheaply as a thread: a fork copied page tables (0.2
  // ms for a small drawing, 0.6 ms for tika_testDWG2017). And a process that ends before the
  // child leaves its memory for the child to free. The child's small stack stays mapped, as it
  // may outlive this call.
  if (!under_valgrind()) {
    constexpr std::size_t kStack = std::size_t{64} << 10;
    void* stack = ::mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack != MAP_FAILED) {
      child = ::clone(let_go_shared, static_cast<char*>(stack) + kStack, CLONE_VM | SIGCHLD,
                      reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
      if (child < 0) ::munmap(stack, kStack);
    }
  }
#endif
  if (child < 0) {
    // Only calls that are safe after a fork of a threaded process.
    child = ::_Fork();
    if (child == 0) {
      let_go_in_child(fd);
      ::_exit(0);
    }
  }
  // With a child holding it, this close frees nothing; without one, it frees the blocks here.
  ::close(fd);
  return child > 0 ? child : -1;
}

std::expected<ReplacementFile, std::error_code> ReplacementFile::create(const std::string& path) {
  ReplacementFile file;
  file.target_ = resolve_link(path);
  const std::size_t slash = file.target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : file.target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? file.target_ : file.target_.substr(slash + 1);
  for (int attempt = 0; attempt < 100 && file.fd_ < 0; ++attempt) {
    file.temp_ = folder + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
                 std::to_string(g_temp_serial.fetch_add(1, std::memory_order_relaxed));
    // 0666 under the umask, as a plain create would give.
    // Read as well: a writer that freed text it sent ahead reads it back from here.
    file.fd_ = open_retrying(file.temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd_ < 0 && errno != EEXIST) return std::unexpected(last_error());
  }
  if (file.fd_ < 0) return std::unexpected(std::make_error_code(std::errc::file_exists));
  note_pending(file.temp_);
  struct stat existing{};
  if (::stat(file.target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::fchmod(file.fd_, existing.st_mode & 07777);
  }
  return file;
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_), size_(other.size_) {
  other.fd_ = -1;
  other.temp_.clear();
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
    other.temp_.clear();
  }
  return *this;
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    forget_pending(temp_);
  }
  temp_.clear();
}

std::expected<void, std::error_code> ReplacementFile::append(std::span<const std::string_view> pieces) {
  if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  // The blocks are taken before the text is written: a file whose blocks are still to be
  // allocated when it is renamed over another is flushed by ext4 inside the rename (about a
  // millisecond a MB here). A system without the call, or without room, leaves it to the writes.
  std::size_t total = 0;
  for (const std::string_view piece : pieces) total += piece.size();
  if (total != 0) (void)::fallocate(fd_, 0, static_cast<off_t>(size_), static_cast<off_t>(total));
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
    const ssize_t n = ::pwritev(fd_, batch.data(), static_cast<int>(count), static_cast<off_t>(size_));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    auto left = static_cast<std::size_t>(n);
    size_ += left;
    while (next < pieces.size() && left >= pieces[next].size() - written) {
      left -= pieces[next].size() - written;
      written = 0;
      ++next;
    }
    written += left;
  }
  return {};
}

std::expected<void, std::error_code> ReplacementFile::read_at(std::uint64_t at, std::span<char> into) const {
  if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  if (at > size_ || into.size() > size_ - at) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(at + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<void, std::error_code> ReplacementFile::truncate(std::uint64_t size) {
  if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  if (size >= size_) return {};
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  if (r != 0) return std::unexpected(last_error());
  size_ = size;
  return {};
}

std::expected<void, std::error_code> ReplacementFile::commit(ReplacedFile* replaced) {
  if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  // Held open across the rename, the file it replaces is freed when the holder lets go. A file
  // of several names loses only one to the rename and frees nothing.
  ReplacedFile old;
  struct stat named{};
  if (replaced != nullptr && ::stat(target_.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_nlink == 1 &&
      named.st_size > 0) {
    const int held = open_retrying(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat opened{};
    if (held >= 0 && ::fstat(held, &opened) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
      old.fd_ = held;
    else if (held >= 0) ::close(held);
  }
  const int fd = fd_;
  fd_ = -1;
  // A failing close is a deferred write error.
  if (::close(fd) != 0) {
    const std::error_code ec = last_error();
    discard();
    return std::unexpected(ec);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const std::error_code ec = last_error();
    discard();
    return std::unexpected(ec);
  }
  forget_pending(temp_);
  temp_.clear();
  if (replaced != nullptr) *replaced = std::move(old);
  return {};
}

}  // namespace drevanto::platform
