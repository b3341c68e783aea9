#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace drevanto {

// A list of texts sized like its data: the texts one after another in one string and where each
// ends, four bytes a text beside its characters (a vector of strings costs 32 bytes an empty text,
// which a record stores in two bits).
class TextList {
 public:
  TextList() = default;
  TextList(std::initializer_list<std::string_view> texts) {
    for (const std::string_view t : texts) push_back(t);
  }

  [[nodiscard]] std::size_t size() const noexcept { return ends_.size(); }
  [[nodiscard]] bool empty() const noexcept { return ends_.empty(); }
  void reserve(std::size_t n) { ends_.reserve(n); }
  void push_back(std::string_view text) {
    chars_ += text;
    ends_.push_back(static_cast<std::uint32_t>(chars_.size()));
  }
  [[nodiscard]] std::string_view operator[](std::size_t i) const {
    const std::uint32_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(chars_).substr(start, ends_[i] - start);
  }
  // Empty texts up to n, or the first n.
  void resize(std::size_t n) {
    if (n < ends_.size()) chars_.resize(n == 0 ? 0 : ends_[n - 1]);
    ends_.resize(n, static_cast<std::uint32_t>(chars_.size()));
  }

  friend bool operator==(const TextList&, const TextList&) = default;
  friend bool operator==(const TextList& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

 private:
  std::string chars_;
  std::vector<std::uint32_t> ends_;
};

}  // namespace drevanto
