#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace drevanto::platform {

// Size in bytes from the file's metadata, following links. Any kind of file has one (a
// directory too); reading it is what fails for those.
[[nodiscard]] std::expected<std::uint64_t, std::error_code> file_size(const std::string& path);

// Reads the file from its start up to its end or up to max_bytes, whichever comes first, so a
// file that grows while it is read or a pipe cannot make the buffer larger than max_bytes.
// A caller that wants to notice "too long" asks for one byte more than it accepts.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::error_code> read_file_prefix(const std::string& path,
                                                                                        std::uint64_t max_bytes);

// The whole of an input file in memory. A regular file of some size is mapped from the system's
// cache, so its pages are neither cleared nor copied: reading 4 MB into fresh memory took 3-4 ms
// of one thread here, nearly all of it the system clearing the pages. Anything else, or a file
// the system will not map, is read into a buffer as `read_file_prefix` reads it, from the same
// opening. At most `max_bytes` are taken either way.
//
// A mapped file that shrinks while it is mapped takes pages from under the reader, and touching
// one raises SIGBUS. The process then ends as a failed read ends a run: `lost_line` written to
// standard output, the replacement in the making removed (`remove_pending_replacement`), status
// 1. A SIGBUS anywhere else is left to the action installed before.
class InputFile {
 public:
  InputFile() = default;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { release(); }

  [[nodiscard]] std::span<const std::uint8_t> bytes() const {
    return map_ != nullptr ? std::span<const std::uint8_t>(map_, map_size_) : std::span<const std::uint8_t>(buffer_);
  }
  [[nodiscard]] std::size_t size() const { return bytes().size(); }
  [[nodiscard]] bool mapped() const { return map_ != nullptr; }
  // Lets go of the bytes; `bytes` is empty afterwards.
  void release() noexcept;

 private:
  friend std::expected<InputFile, std::error_code> read_input_file(const std::string&, std::uint64_t,
                                                                     std::string_view);
  const std::uint8_t* map_ = nullptr;
  std::size_t map_size_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// Files from this size on are mapped.
inline constexpr std::uint64_t kMapInputFrom = 128 * 1024;

// One input file at a time is mapped: a second mapping while one is held is read instead.
[[nodiscard]] std::expected<InputFile, std::error_code> read_input_file(const std::string& path, std::uint64_t max_bytes,
                                                                        std::string_view lost_line);

// The file a replacement took the place of, still open: the system frees its blocks when the
// last holder lets go (on ext4 here, about 0.8 ms for a small file and 0.5 ms more a megabyte),
// which is otherwise paid inside the rename. Closed by the destructor, or by
// `release_in_background`.
class ReplacedFile {
 public:
  ReplacedFile() = default;
  ReplacedFile(ReplacedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ReplacedFile& operator=(ReplacedFile&& other) noexcept;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile();

  [[nodiscard]] bool held() const { return fd_ >= 0; }
  // Lets go of the file in a short-lived child process, which holds no other file (so a reader
  // of this process's output sees it end as before) and so frees the blocks while this process
  // goes on or ends. The child may share this process's memory, and then frees it if this
  // process ends first. The child's id, for a caller that outlives it to reap (a process that ends
  // first leaves it to the system); -1 when no child could be made and the file was let go here.
  // Either way nothing is held afterwards.
  int release_in_background() noexcept;

 private:
  friend class ReplacementFile;
  int fd_ = -1;
};

// Replaces the file's content with the bytes, all or nothing: the bytes go to a new file in
// the same folder, which is then renamed over the path. On failure the path is left as it was
// and no temporary file remains. An existing file keeps its permission bits; a link to an
// existing file is followed, so the link stays and its target gets the content.
[[nodiscard]] std::expected<void, std::error_code> replace_file(const std::string& path, std::string_view bytes);
// The same for bytes given in pieces, written in order.
[[nodiscard]] std::expected<void, std::error_code> replace_file(const std::string& path,
                                                                std::span<const std::string_view> pieces,
                                                                ReplacedFile* replaced = nullptr);

// The same replacement made in steps, for bytes that are still being made when the first ones
// are ready: they go to a new file in the same folder, renamed over the path by `commit`. Until
// then the path is left as it was, and a replacement dropped uncommitted removes its file.
// A run cut short (the memory cap) removes the file of the replacement it was making.
void remove_pending_replacement() noexcept;

class ReplacementFile {
 public:
  [[nodiscard]] static std::expected<ReplacementFile, std::error_code> create(const std::string& path);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  // Writes the pieces in order after the bytes written so far.
  [[nodiscard]] std::expected<void, std::error_code> append(std::span<const std::string_view> pieces);
  // Drops the bytes written from `size` on (none when fewer were written); appends go on there.
  [[nodiscard]] std::expected<void, std::error_code> truncate(std::uint64_t size);
  std::uint64_t size() const { return size_; }
  // The bytes written from `at` on, into `into`; an error when fewer were written.
  [[nodiscard]] std::expected<void, std::error_code> read_at(std::uint64_t at, std::span<char> into) const;
  // Renames the file over the path. On failure the path is left as it was and the file removed.
  // With `replaced`, the file the path named before (a plain file of one name) is kept open in it
  // instead of being freed inside the rename.
  [[nodiscard]] std::expected<void, std::error_code> commit(ReplacedFile* replaced = nullptr);

 private:
  ReplacementFile() = default;
  void discard() noexcept;

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace drevanto::platform
