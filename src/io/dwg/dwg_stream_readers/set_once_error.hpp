#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace drevanto::io::dwg {

// The error slot of a stream reader: empty until the first problem, then fixed for good.
// The emptiness test is an acquire load and the message is published with a release store, so a
// reader handed to another worker between records reports its first error there too. Copying a
// reader copies its slot (a reader is a value).
class SetOnceError {
 public:
  SetOnceError() = default;
  SetOnceError(const SetOnceError& o) : message_(o.published() ? o.message_ : std::string{}) {
    state_.store(o.published() ? kSet : kEmpty, std::memory_order_relaxed);
  }
  SetOnceError& operator=(const SetOnceError& o) {
    if (this != &o) {
      const bool set = o.published();
      message_ = set ? o.message_ : std::string{};
      state_.store(set ? kSet : kEmpty, std::memory_order_release);
    }
    return *this;
  }

  // Moving is how a record's readers are handed along: no copy of the (usually empty) message.
  SetOnceError(SetOnceError&& o) noexcept {
    if (o.published()) {
      message_ = std::move(o.message_);
      state_.store(kSet, std::memory_order_relaxed);
    }
  }
  SetOnceError& operator=(SetOnceError&& o) noexcept {
    if (this != &o) {
      const bool set = o.published();
      if (set) message_ = std::move(o.message_);
      else message_.clear();
      state_.store(set ? kSet : kEmpty, std::memory_order_release);
    }
    return *this;
  }

  bool is_set() const { return state_.load(std::memory_order_acquire) != kEmpty; }

  // Stores the message unless a message is already there; returns whether this call stored it.
  bool set(std::string_view message) {
    std::uint8_t expected = kEmpty;
    if (!state_.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) return false;
    message_.assign(message);
    state_.store(kSet, std::memory_order_release);
    return true;
  }

  // The stored message; empty while the slot is empty (or still being written by another thread).
  std::string_view message() const { return published() ? std::string_view(message_) : std::string_view{}; }

 private:
  static constexpr std::uint8_t kEmpty = 0;
  static constexpr std::uint8_t kWriting = 1;
  static constexpr std::uint8_t kSet = 2;

  bool published() const { return state_.load(std::memory_order_acquire) == kSet; }

  std::atomic<std::uint8_t> state_{kEmpty};
  std::string message_;
};

}  // namespace drevanto::io::dwg
