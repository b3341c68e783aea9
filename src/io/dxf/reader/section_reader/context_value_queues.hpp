#pragma once
// The values of one context-data record by subclass marker and group code, first in first out,
// taken by typed reads with defaults once the record has been collected. Lists built from it
// share one item budget per record, so nested counts cost at most what the record holds.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "io/dxf/reader/code_pair.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dxf::reader {

class ContextValueQueues {
 public:
  void push(std::string_view marker, std::int32_t code, std::string value) {
    auto it = by_marker_.find(marker);
    if (it == by_marker_.end()) it = by_marker_.emplace(std::string(marker), CodeQueues{}).first;
    it->second[code].push_back(std::move(value));
    ++pushed_;
  }

  bool has_value(std::string_view marker, std::int32_t code) const {
    const std::deque<std::string>* q = queue(marker, code);
    return q != nullptr && !q->empty();
  }

  // The front text, removed; empty when nothing is left.
  std::string take_value(std::string_view marker, std::int32_t code) {
    std::deque<std::string>* q = queue(marker, code);
    if (q == nullptr || q->empty()) return {};
    std::string v = std::move(q->front());
    q->pop_front();
    return v;
  }

  double take_f64(std::string_view marker, std::int32_t code) {
    const std::string v = take_value(marker, code);
    return parse_real(trim_unicode(v)).value_or(0.0);
  }
  std::int16_t take_i16(std::string_view marker, std::int32_t code) { return take_integer<std::int16_t>(marker, code); }
  std::int32_t take_i32(std::string_view marker, std::int32_t code) { return take_integer<std::int32_t>(marker, code); }
  Handle take_handle(std::string_view marker, std::int32_t code) { return parse_handle(take_value(marker, code)); }
  Vector3 take_point3(std::string_view marker, std::int32_t code) {
    const double x = take_f64(marker, code);
    const double y = take_f64(marker, code + 10);
    const double z = take_f64(marker, code + 20);
    return {x, y, z};
  }

  // Values pushed over the record's life (taking does not lower it).
  std::uint64_t pushed() const { return pushed_; }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using CodeQueues = std::unordered_map<std::int32_t, std::deque<std::string>>;

  const std::deque<std::string>* queue(std::string_view marker, std::int32_t code) const {
    const auto it = by_marker_.find(marker);
    if (it == by_marker_.end()) return nullptr;
    const auto q = it->second.find(code);
    return q == it->second.end() ? nullptr : &q->second;
  }
  std::deque<std::string>* queue(std::string_view marker, std::int32_t code) {
    const auto it = by_marker_.find(marker);
    if (it == by_marker_.end()) return nullptr;
    const auto q = it->second.find(code);
    return q == it->second.end() ? nullptr : &q->second;
  }

  template <class I>
  I take_integer(std::string_view marker, std::int32_t code) {
    const std::string v = take_value(marker, code);
    const auto n = parse_decimal_i64(trim_unicode(v));
    if (!n || *n < std::numeric_limits<I>::min() || *n > std::numeric_limits<I>::max()) return 0;
    return static_cast<I>(*n);
  }

  std::unordered_map<std::string, CodeQueues, TextHash, std::equal_to<>> by_marker_;
  std::uint64_t pushed_ = 0;
};

// The items one record may still build, over all its lists: what it holds plus a small margin
// for the default-filled items a short list is padded with.
class ContextItemBudget {
 public:
  explicit ContextItemBudget(std::uint64_t values) : left_(values + kMargin) {}
  // The number of items a list declaring `count` (capped at `cap`) may build; below 1 none.
  std::uint64_t items(std::int64_t count, std::uint64_t cap) const {
    if (count < 1) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), cap);
    return std::min(n, left_);
  }
  // Spends one item; false when the budget is gone.
  bool spend() {
    if (left_ == 0) return false;
    --left_;
    return true;
  }

 private:
  static constexpr std::uint64_t kMargin = 64;
  std::uint64_t left_;
};

}  // namespace drevanto::io::dxf::reader
