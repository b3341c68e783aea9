#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drevanto {

// Kind bytes in use; 1 is never produced.
enum class NotificationKind : std::uint8_t {
  NotSupported = 0,  // a record kind kept in a generic form
  Info = 2,          // progress, summary and warning lines
  Error = 3,         // a failure after which reading went on
};

struct Notification {
  std::string message;
  std::uint8_t kind = 0;

  friend bool operator==(const Notification&, const Notification&) = default;
};

// An ordered, capped list of notifications: a damaged drawing cannot make it grow without bound.
class NotificationCollection {
 public:
  static constexpr std::size_t kMaxEntries = 1000;
  static constexpr std::size_t kMaxMessageChars = 2000;
  // U+2026, a space and the words in brackets (23 bytes).
  static constexpr std::string_view kTruncationMarker = "\xE2\x80\xA6 [message truncated]";

  // Stores the message (cut at kMaxMessageChars scalar values plus the marker) unless the list is full,
  // in which case only the dropped counters move.
  void push(std::uint8_t kind, std::string message);
  void push(NotificationKind kind, std::string message) { push(static_cast<std::uint8_t>(kind), std::move(message)); }
  // Whether the next push is refused (only counted).
  bool full() const { return notifications_.size() >= kMaxEntries; }
  // The part of `text` a stored message can hold (kMaxMessageChars scalar values): a message
  // built from this instead of all of `text` is stored the same.
  static std::string_view message_prefix(std::string_view text);

  // Pushes every notification of `other` in its order, then adds its dropped counters (saturating).
  void extend(NotificationCollection&& other);

  const std::vector<Notification>& notifications() const { return notifications_; }
  std::size_t size() const { return notifications_.size(); }
  bool empty() const { return notifications_.empty(); }
  // Refused because the list was full, of any kind / of kind Error; both saturate.
  std::uint64_t dropped() const { return dropped_; }
  std::uint64_t dropped_errors() const { return dropped_errors_; }
  // Error notifications ever added: those stored plus those dropped (saturating).
  std::uint64_t error_count() const;

  auto begin() const { return notifications_.begin(); }
  auto end() const { return notifications_.end(); }

 private:
  std::vector<Notification> notifications_;
  std::uint64_t dropped_ = 0;
  std::uint64_t dropped_errors_ = 0;
};

// Equality after folding only the letters A-Z to a-z; every other byte (UTF-8 included) must match.
bool eq_ignore_ascii_case(std::string_view a, std::string_view b);

// The text with A-Z folded to a-z and every other byte kept.
std::string to_ascii_lower(std::string_view text);

}  // namespace drevanto
