#pragma once
#include <array>
#include <atomic>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace drevanto {

// A name that many records carry (an entity's layer or linetype): one pointer in place of a
// string's 32 bytes, and one copy of the text for every record that took it from the same name.
// The text never changes; copies share it through a count, and the empty name holds nothing.
// Reads as a std::string_view.
class SharedName {
 public:
  SharedName() noexcept = default;
  SharedName(std::string_view text) : text_(make(text)) {}
  SharedName(const std::string& text) : SharedName(std::string_view(text)) {}
  SharedName(const char* text) : SharedName(std::string_view(text)) {}
  SharedName(const SharedName& other) noexcept : text_(other.text_) { retain(text_); }
  SharedName(SharedName&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  ~SharedName() { release(text_); }

  SharedName& operator=(const SharedName& other) noexcept {
    retain(other.text_);
    release(std::exchange(text_, other.text_));
    return *this;
  }
  SharedName& operator=(SharedName&& other) noexcept {
    if (this != &other) release(std::exchange(text_, std::exchange(other.text_, nullptr)));
    return *this;
  }
  SharedName& operator=(std::string_view text) { return *this = SharedName(text); }
  SharedName& operator=(const std::string& text) { return *this = SharedName(text); }
  SharedName& operator=(const char* text) { return *this = SharedName(text); }

  // A name whose text is never freed and whose copies are not counted: for the few fixed names
  // ("0", "ByBlock") that every thread copies into records, each held by a static.
  static SharedName lasting(std::string_view text);

  std::string_view view() const noexcept {
    return text_ == nullptr ? std::string_view() : std::string_view(text_->chars(), text_->size);
  }
  operator std::string_view() const noexcept { return view(); }
  bool empty() const noexcept { return text_ == nullptr; }
  std::size_t size() const noexcept { return text_ == nullptr ? 0 : text_->size; }
  const char* data() const noexcept { return text_ == nullptr ? "" : text_->chars(); }
  std::string str() const { return std::string(view()); }

  friend bool operator==(const SharedName& a, const SharedName& b) noexcept {
    return a.text_ == b.text_ || a.view() == b.view();
  }
  template <typename S>
    requires(!std::is_same_v<std::remove_cvref_t<S>, SharedName>) && std::is_convertible_v<const S&, std::string_view>
  friend bool operator==(const SharedName& a, const S& b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const SharedName& a, const SharedName& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::ostream& operator<<(std::ostream& out, const SharedName& name);

 private:
  struct Text {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    // `size` bytes and a closing zero follow the header in the same block.
    const char* chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  };
  static constexpr std::uint32_t kLasting = 0x80000000u;

  static Text* make(std::string_view text);
  static void retain(Text* t) noexcept {
    if (t != nullptr && (t->refs.load(std::memory_order_relaxed) & kLasting) == 0)
      t->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Text* t) noexcept {
    if (t != nullptr && (t->refs.load(std::memory_order_relaxed) & kLasting) == 0 &&
        t->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
      free(t);
  }
  static void free(Text* t) noexcept;

  Text* text_ = nullptr;
};

// The last few names made, for a reader whose records repeat a handful of names: a text read
// again is a copy of the name made for it before, not a text of its own.
class RecentNames {
 public:
  SharedName get(std::string_view text);

 private:
  std::array<SharedName, 8> names_;
  std::uint8_t next_ = 0;
};

}  // namespace drevanto

template <>
struct std::hash<drevanto::SharedName> {
  std::size_t operator()(const drevanto::SharedName& name) const noexcept {
    return std::hash<std::string_view>{}(name.view());
  }
};
