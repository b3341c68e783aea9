#include "cli/streamed_output.hpp"

#include <algorithm>

namespace drevanto::cli {

StreamedOutput::~StreamedOutput() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void StreamedOutput::start_locked() {
  if (failed_ || thread_.joinable()) return;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    // No thread: the text is written when it is complete.
    failed_ = true;
    queue_.clear();
  }
}

void StreamedOutput::start() {
  std::lock_guard lock(mutex_);
  start_locked();
}

void StreamedOutput::take(std::string_view piece) {
  if (piece.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (failed_) return;
    queue_.push_back(piece);
    start_locked();
  }
  changed_.notify_all();
}

bool StreamedOutput::idle_locked() const {
  // A thread started ahead makes the file before it waits for pieces: until then it may still
  // touch the file.
  return queue_.empty() && !busy_ && (opened_ || !thread_.joinable());
}

void StreamedOutput::settle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return idle_locked(); });
}

void StreamedOutput::wait_until_held(std::uint64_t bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return written_.load(std::memory_order_relaxed) >= bytes || failed_ || idle_locked(); });
}

void StreamedOutput::run() {
  // The writer frees what the file holds only once the batch holding it is written: a batch of
  // all that was queued (up to 9 MB, written in 3 ms) kept it all waiting for the last byte.
  constexpr std::size_t kBatchBytes = std::size_t{2} << 20;
  std::vector<std::string_view> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !opened_ || !queue_.empty(); });
    // The writer settles before its pieces go: nothing is queued once the output is dropped.
    if (stopping_) return;
    std::size_t count = 0;
    for (std::size_t bytes = 0; count < queue_.size() && (count == 0 || bytes + queue_[count].size() <= kBatchBytes);)
      bytes += queue_[count++].size();
    batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    opened_ = true;
    busy_ = true;
    lock.unlock();
    std::error_code error;
    if (!file_) {
      auto created = platform::ReplacementFile::create(path_);
      if (created) file_.emplace(std::move(*created));
      else error = created.error();
    }
    if (!error && !batch.empty()) {
      if (auto r = file_->append(batch); r) written_.store(file_->size(), std::memory_order_release);
      else error = r.error();
    }
    batch.clear();
    lock.lock();
    busy_ = false;
    if (error) {
      // Writing ahead is given up; the pieces are written again, whole, at the end.
      failed_ = true;
      error_ = error;
      queue_.clear();
    }
    changed_.notify_all();
  }
}

bool StreamedOutput::read_back(std::uint64_t at, std::span<char> into) {
  settle();
  std::lock_guard lock(mutex_);
  return file_ && file_->read_at(at, into).has_value();
}

std::expected<void, std::error_code> StreamedOutput::finish(std::span<const std::string> text, std::uint64_t unchanged,
                                                            std::uint64_t from, platform::ReplacedFile* replaced) {
  settle();
  {
    // Nothing more comes: the thread ends while the rest is written, rather than keeping the
    // destructor waiting for it to wake (up to 2.7 ms on a busy machine).
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  std::vector<std::string_view> rest;
  rest.reserve(text.size());
  if (failed_ || !file_) {
    if (from != 0) return std::unexpected(error_ ? error_ : std::make_error_code(std::errc::io_error));
    file_.reset();
    for (const std::string& piece : text) rest.emplace_back(piece);
    return platform::replace_file(path_, rest, replaced);
  }
  unchanged = std::min(unchanged, file_->size());
  // The text freed ahead stands in the file as it was sent.
  if (from > unchanged) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::uint64_t at = from;
  for (const std::string& piece : text) {
    const std::uint64_t end = at + piece.size();
    if (end > unchanged) rest.push_back(std::string_view(piece).substr(at < unchanged ? unchanged - at : 0));
    at = end;
  }
  platform::ReplacementFile file = std::move(*file_);
  file_.reset();
  if (auto r = file.truncate(unchanged); !r) return r;
  if (auto r = file.append(rest); !r) return r;
  return file.commit(replaced);
}

}  // namespace drevanto::cli
