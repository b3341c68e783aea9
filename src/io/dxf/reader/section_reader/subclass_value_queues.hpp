#pragma once
// The values of one object record, filed by subclass marker and group code in arrival order, and
// taken back one at a time by the kind readers. A record costs at most its own size: every list
// item a reader builds draws on one budget, the values filed plus a fixed pad, so nested
// counts never multiply.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dxf::reader {

class SubclassValueQueues {
 public:
  // The cap of a counted list, and the items a record may build beyond the values it holds: a
  // few, so that a file of many small records announcing long lists costs its own size, not
  // thousands of built items a record.
  static constexpr std::int64_t kListCap = 100000;
  static constexpr std::int64_t kPadItems = 64;

  void push(std::string_view subclass, std::int32_t code, std::string value);

  [[nodiscard]] bool has_value(std::string_view subclass, std::int32_t code) const;
  // The front value, removed; empty when none is left.
  std::string take_value(std::string_view subclass, std::int32_t code);
  double take_f64(std::string_view subclass, std::int32_t code);
  std::int16_t take_i16(std::string_view subclass, std::int32_t code);
  std::int32_t take_i32(std::string_view subclass, std::int32_t code);
  std::int64_t take_i64(std::string_view subclass, std::int32_t code);
  bool take_bool(std::string_view subclass, std::int32_t code) { return take_i32(subclass, code) != 0; }
  Handle take_handle(std::string_view subclass, std::int32_t code);
  Vector2 take_point2(std::string_view subclass, std::int32_t code);
  Vector3 take_point3(std::string_view subclass, std::int32_t code);
  // Every code-310 text of the subclass, removing its queue.
  std::vector<std::string> take_binary_chunks(std::string_view subclass);

  // How many items a list announced as `count` may hold: 0 below 1, at most `cap`, and at most
  // what is left of the record's item budget, which the items then use up.
  std::size_t list_length(std::int64_t count, std::int64_t cap = kListCap);
  std::uint64_t values_filed() const { return filed_; }

 private:
  struct Queue {
    std::vector<std::string> items;
    std::size_t head = 0;
  };
  using Codes = std::unordered_map<std::int32_t, Queue>;
  // Looked up by a view of the marker: no text is built per lookup.
  struct MarkerHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  Queue* find(std::string_view subclass, std::int32_t code);
  const Queue* find(std::string_view subclass, std::int32_t code) const;

  std::unordered_map<std::string, Codes, MarkerHash, std::equal_to<>> by_subclass_;
  std::uint64_t filed_ = 0;
  std::uint64_t items_built_ = 0;
};

// Text as a real, an integer of the given width, or zero when it does not read.
double queue_text_f64(std::string_view text);
std::int64_t queue_text_integer(std::string_view text, std::int64_t lo, std::int64_t hi);
// A real to a 32-bit integer, saturating; NaN gives 0.
std::int32_t saturate_to_i32(double v);

}  // namespace drevanto::io::dxf::reader
