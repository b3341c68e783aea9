#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "platform/file.hpp"

namespace drevanto::cli {

// The output file written while the text is still being formatted: the pieces the writer keeps
// apart go to the file on a thread of their own, in order, so that writing a large file costs
// little after the last piece. The file is a replacement that only `finish` renames over the
// path, once the whole text is known; dropped before, it is removed and the path left as it was.
// A drawing whose text stays below the writer's floor for sending never starts the thread,
// unless it was started ahead.
class StreamedOutput final : public io::dxf::writer::PieceSink {
 public:
  explicit StreamedOutput(std::string path) : path_(std::move(path)) {}
  StreamedOutput(const StreamedOutput&) = delete;
  StreamedOutput& operator=(const StreamedOutput&) = delete;
  ~StreamedOutput() override;

  // Starts the file's thread, which makes the file, before the first piece comes: for a text
  // known to be large. A thread started by the first piece took 1-4 ms to run on a machine
  // whose processors were all formatting, while the text piled up for it.
  void start();
  void take(std::string_view piece) override;
  void settle() override;
  std::uint64_t held_for_good() const override { return written_.load(std::memory_order_acquire); }
  void wait_until_held(std::uint64_t bytes) override;
  bool read_back(std::uint64_t at, std::span<char> into) override;

  // Makes the file the whole text, of which the first `unchanged` bytes are those sent so far
  // (the rest of what was written goes), and renames it over the path. `text` is the text from
  // byte `from` on: what comes before it, the writer freed once it was written here, and it
  // must lie within `unchanged`. When writing ahead failed or never began, the whole text is
  // written the ordinary way, so any error is that of writing the file now; text freed before
  // such a failure is lost, and the error is the failure's. With `replaced`, the file the path
  // named before is left open in it (`platform::ReplacementFile::commit`).
  [[nodiscard]] std::expected<void, std::error_code> finish(std::span<const std::string> text, std::uint64_t unchanged,
                                                            std::uint64_t from = 0,
                                                            platform::ReplacedFile* replaced = nullptr);

 private:
  void run();
  // With `mutex_` held.
  void start_locked();
  bool idle_locked() const;

  std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string_view> queue_;
  bool busy_ = false;
  bool opened_ = false;  // the file was made, or making it failed
  bool stopping_ = false;
  bool failed_ = false;
  std::error_code error_;  // why writing ahead failed
  // Bytes of the file written for good, so far.
  std::atomic<std::uint64_t> written_{0};
  std::optional<platform::ReplacementFile> file_;
  std::thread thread_;
};

}  // namespace drevanto::cli
