/*
 * Files the values of a record in one queue per subclass marker and group code, then hands them
 * back front first. A take moves the queue's head forward instead of erasing, so repeated takes of
 * one code step through its values in the order they were pushed. An absent or drained queue gives
 * empty text, which the real and integer takes turn into 0 just as they do unreadable text. The
 * list budget grows with each push, so list lengths belong after the whole record has been filed.
 */
#include "io/dxf/reader/section_reader/subclass_value_queues.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "io/dxf/reader/code_pair.hpp"
#include "io/dxf/reader/section_reader.hpp"

namespace drevanto::io::dxf::reader {

double queue_text_f64(std::string_view text) {
  const auto v = parse_real(trim_unicode(text));
  return v ? *v : 0.0;
}

std::int64_t queue_text_integer(std::string_view text, std::int64_t lo, std::int64_t hi) {
  std::string_view t = trim_unicode(text);
  // One sign at most, then digits only.
  if (t.size() >= 2 && (t[0] == '+' || t[0] == '-') && (t[1] == '+' || t[1] == '-')) return 0;
  const auto v = parse_decimal_i64(t);
  // Out of range gives 0 and is not clamped: 40000 asked for as 16 bits reads as 0, not 32767.
  if (!v || *v < lo || *v > hi) return 0;
  return *v;
}

std::int32_t saturate_to_i32(double v) {
  // Casting NaN or an out-of-range real to an integer is undefined, so those cases are settled
  // before the cast. The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

void SubclassValueQueues::push(std::string_view subclass, std::int32_t code, std::string value) {
  auto it = by_subclass_.find(subclass);
  if (it == by_subclass_.end()) it = by_subclass_.emplace(std::string(subclass), Codes{}).first;
  it->second[code].items.push_back(std::move(value));
  // Takes do not lower this count, so the item budget does not shrink as values are consumed.
  ++filed_;
}

SubclassValueQueues::Queue* SubclassValueQueues::find(std::string_view subclass, std::int32_t code) {
  const auto it = by_subclass_.find(subclass);
  if (it == by_subclass_.end()) return nullptr;
  const auto q = it->second.find(code);
  return q == it->second.end() ? nullptr : &q->second;
}

const SubclassValueQueues::Queue* SubclassValueQueues::find(std::string_view subclass, std::int32_t code) const {
  const auto it = by_subclass_.find(subclass);
  if (it == by_subclass_.end()) return nullptr;
  const auto q = it->second.find(code);
  return q == it->second.end() ? nullptr : &q->second;
}

bool SubclassValueQueues::has_value(std::string_view subclass, std::int32_t code) const {
  const Queue* q = find(subclass, code);
  // A drained queue stays in the map with its head at the end, so finding the queue is not enough.
  return q != nullptr && q->head < q->items.size();
}

std::string SubclassValueQueues::take_value(std::string_view subclass, std::int32_t code) {
  Queue* q = find(subclass, code);
  if (q == nullptr || q->head >= q->items.size()) return {};
  // The moved-from string keeps its slot, so the positions of the later values hold.
  return std::move(q->items[q->head++]);
}

double SubclassValueQueues::take_f64(std::string_view subclass, std::int32_t code) {
  return queue_text_f64(take_value(subclass, code));
}

std::int16_t SubclassValueQueues::take_i16(std::string_view subclass, std::int32_t code) {
  return static_cast<std::int16_t>(queue_text_integer(take_value(subclass, code), INT16_MIN, INT16_MAX));
}

std::int32_t SubclassValueQueues::take_i32(std::string_view subclass, std::int32_t code) {
  return static_cast<std::int32_t>(queue_text_integer(take_value(subclass, code), INT32_MIN, INT32_MAX));
}

std::int64_t SubclassValueQueues::take_i64(std::string_view subclass, std::int32_t code) {
  return queue_text_integer(take_value(subclass, code), INT64_MIN, INT64_MAX);
}

Handle SubclassValueQueues::take_handle(std::string_view subclass, std::int32_t code) {
  return parse_handle(take_value(subclass, code));
}

Vector2 SubclassValueQueues::take_point2(std::string_view subclass, std::int32_t code) {
  // Each axis has its own queue. With x values 1 and 2 but a single y of 5, the first point gets y
  // 5 and the second y 0, whichever point the 5 stood in.
  const double x = take_f64(subclass, code);
  const double y = take_f64(subclass, code + 10);
  return {x, y};
}

Vector3 SubclassValueQueues::take_point3(std::string_view subclass, std::int32_t code) {
  const double x = take_f64(subclass, code);
  const double y = take_f64(subclass, code + 10);
  const double z = take_f64(subclass, code + 20);
  return {x, y, z};
}

std::vector<std::string> SubclassValueQueues::take_binary_chunks(std::string_view subclass) {
  const auto it = by_subclass_.find(subclass);
  if (it == by_subclass_.end()) return {};
  const auto q = it->second.find(310);
  if (q == it->second.end()) return {};
  // Starts at the head, so chunks already taken do not come back as moved-out strings.
  std::vector<std::string> out(std::make_move_iterator(q->second.items.begin() +
                                                       static_cast<std::ptrdiff_t>(q->second.head)),
                               std::make_move_iterator(q->second.items.end()));
  it->second.erase(q);
  return out;
}

std::size_t SubclassValueQueues::list_length(std::int64_t count, std::int64_t cap) {
  // Must precede the unsigned cast below, where a negative count would become huge.
  if (count < 1) return 0;
  const auto budget = filed_ + static_cast<std::uint64_t>(kPadItems);
  const std::uint64_t left = items_built_ >= budget ? 0 : budget - items_built_;
  // With 10 values filed the budget is 74: a first list announced as 100 gets 74 items and the
  // next one gets 0.
  const auto n = std::min<std::uint64_t>({static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(cap), left});
  items_built_ += n;
  return static_cast<std::size_t>(n);
}

}  // namespace drevanto::io::dxf::reader
