/*
 * Keeps a bounded list of messages, counting what no longer fits, and offers two text helpers that
 * fold ASCII letters only. Merging lists goes through the same push as single messages, so both
 * caps hold there too.
 */
#include "notification/notification.hpp"

#include <limits>

#include "types/utf8.hpp"

namespace drevanto {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Compares against the room left, because a + b itself could wrap: kMax - 1 plus 2 gives kMax.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > kMax - a ? kMax : a + b; }

constexpr std::uint8_t kErrorKind = static_cast<std::uint8_t>(NotificationKind::Error);

// Byte length of the first `limit` scalar values, or npos when the text has no more than that.
std::size_t cut_position(std::string_view text, std::size_t limit) {
  // Every scalar value takes at least one byte.
  if (text.size() <= limit) return std::string_view::npos;
  // With limit 2, a four-byte text of one ASCII letter, a two-byte character and another letter
  // moves pos to 1, then 3, and is cut at 3, never inside the character.
  std::size_t pos = 0;
  for (std::size_t n = 0; n < limit; ++n) {
    if (pos >= text.size()) return std::string_view::npos;
    if (static_cast<unsigned char>(text[pos]) < 0x80)
      ++pos;
    else
      utf8::next(text, pos);
  }
  return pos < text.size() ? pos : std::string_view::npos;
}

}  // namespace

std::string_view NotificationCollection::message_prefix(std::string_view text) {
  const std::size_t cut = cut_position(text, kMaxMessageChars);
  return cut == std::string_view::npos ? text : text.substr(0, cut);
}

void NotificationCollection::push(std::uint8_t kind, std::string message) {
  // The first messages are kept and later ones refused; 990 stored plus 20 pushed gives 1000
  // stored and 10 dropped.
  if (notifications_.size() >= kMaxEntries) {
    dropped_ = saturating_add(dropped_, 1);
    if (kind == kErrorKind) dropped_errors_ = saturating_add(dropped_errors_, 1);
    return;
  }
  const std::size_t cut = cut_position(message, kMaxMessageChars);
  if (cut != std::string_view::npos) {
    message.resize(cut);
    message.append(kTruncationMarker);
  }
  notifications_.push_back(Notification{std::move(message), kind});
}

void NotificationCollection::extend(NotificationCollection&& other) {
  // A message already cut is cut again at the same place and gets its marker back, so it is stored
  // unchanged.
  for (Notification& n : other.notifications_) push(n.kind, std::move(n.message));
  dropped_ = saturating_add(dropped_, other.dropped_);
  dropped_errors_ = saturating_add(dropped_errors_, other.dropped_errors_);
  other.notifications_.clear();
  other.dropped_ = 0;
  other.dropped_errors_ = 0;
}

std::uint64_t NotificationCollection::error_count() const {
  std::uint64_t stored = 0;
  for (const Notification& n : notifications_)
    if (n.kind == kErrorKind) ++stored;
  return saturating_add(stored, dropped_errors_);
}

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Unsigned, so bytes from 0x80 up lie above the letter range and are compared as they are.
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string to_ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

}  // namespace drevanto
