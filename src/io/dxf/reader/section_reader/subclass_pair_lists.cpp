/*
 * Appends the values of a record to one text buffer and keeps, per subclass marker, a list of
 * code, offset and length entries in arrival order. Lookups walk the marker's list and return
 * views into that buffer or values parsed from them, so reading consumes nothing and the same
 * question gives the same answer until the next add. The numeric last_ readers turn a missing or
 * unreadable value into zero, while the free pair_text parsers report unreadable text as nothing
 * and leave the fallback to their caller.
 */
#include "io/dxf/reader/section_reader/subclass_pair_lists.hpp"

#include <charconv>
#include <limits>

#include "io/dxf/reader/code_pair.hpp"
#include "io/dxf/reader/section_reader.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// entries() returns a reference, so an unknown marker needs an empty vector that outlives the
// call.
const std::vector<SubclassPairLists::Entry> kNoPairEntries;

// Texts and unknown codes keep their blanks: a name may begin or end with a space.
bool pair_code_keeps_blanks(std::int32_t code) {
  const GroupCodeValueType t = value_type_of_code(code);
  return t == GroupCodeValueType::String || t == GroupCodeValueType::Unknown;
}

}  // namespace

namespace {

// Optional sign and decimal digits only, in the 64-bit range.
std::optional<std::int64_t> pair_text_signed(std::string_view text) {
  std::string_view t = trim_unicode(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // A lone sign has become empty text by now and is refused.
  if (t.empty()) return std::nullopt;
  for (const char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
  constexpr std::uint64_t kMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further: 9223372036854775808 passes with a minus sign and fails
  // without one.
  if (v > kMagnitude + (negative ? 1 : 0)) return std::nullopt;
  // That one extra magnitude does not fit the signed type, so it maps straight to the minimum
  // instead of being cast and negated.
  if (negative) return v == kMagnitude + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
  return static_cast<std::int64_t>(v);
}

}  // namespace

std::optional<std::int32_t> pair_text_i32(std::string_view text) {
  const auto v = pair_text_signed(text);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<std::int16_t> pair_text_i16(std::string_view text) {
  const auto v = pair_text_signed(text);
  if (!v || *v < std::numeric_limits<std::int16_t>::min() || *v > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<std::int16_t>(*v);
}

std::optional<std::uint64_t> pair_text_count(std::string_view text) {
  std::string_view t = trim_unicode(text);
  // A minus sign is left in place and fails the digit check, so even "-0" is refused.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  for (const char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<double> pair_text_f64(std::string_view text) { return parse_real(trim_unicode(text)); }

void SubclassPairLists::add(std::string_view subclass, std::int32_t code, std::string_view value) {
  // A record larger than the offsets can address keeps what fits; no record comes near.
  if (value.size() > std::numeric_limits<std::uint32_t>::max() - text_.size()) return;
  // The lookup uses the view as it is; a string is built for a marker just the first time it
  // appears.
  auto it = lists_.find(subclass);
  if (it == lists_.end()) it = lists_.emplace(std::string(subclass), std::vector<Entry>{}).first;
  // An offset stays valid when the append below moves the buffer. A view handed out earlier does
  // not, so views must not be kept across an add.
  it->second.push_back(Entry{code, static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(value.size())});
  text_.append(value);
}

const std::vector<SubclassPairLists::Entry>& SubclassPairLists::entries(std::string_view subclass) const {
  const auto it = lists_.find(subclass);
  return it == lists_.end() ? kNoPairEntries : it->second;
}

std::vector<std::string_view> SubclassPairLists::values(std::string_view subclass, std::int32_t code) const {
  std::vector<std::string_view> out;
  const bool keep_blanks = pair_code_keeps_blanks(code);
  for (const Entry& e : entries(subclass))
    if (e.code == code) out.push_back(keep_blanks ? text(e) : trim_unicode(text(e)));
  return out;
}

bool SubclassPairLists::has(std::string_view subclass, std::int32_t code) const {
  for (const Entry& e : entries(subclass))
    if (e.code == code) return true;
  return false;
}

std::string_view SubclassPairLists::last_value(std::string_view subclass, std::int32_t code) const {
  const std::vector<Entry>& list = entries(subclass);
  // Searched from the back, so a repeated code gives its latest value.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->code == code) return pair_code_keeps_blanks(code) ? text(*it) : trim_unicode(text(*it));
  return {};
}

std::string SubclassPairLists::last_string(std::string_view subclass, std::int32_t code) const {
  return std::string(last_value(subclass, code));
}

double SubclassPairLists::last_f64(std::string_view subclass, std::int32_t code) const {
  return pair_text_f64(last_value(subclass, code)).value_or(0.0);
}

std::int32_t SubclassPairLists::last_i32(std::string_view subclass, std::int32_t code) const {
  return pair_text_i32(last_value(subclass, code)).value_or(0);
}

Handle SubclassPairLists::last_handle(std::string_view subclass, std::int32_t code) const {
  return parse_handle(last_value(subclass, code));
}

Vector3 SubclassPairLists::last_point3(std::string_view subclass, std::int32_t code) const {
  // Each coordinate is looked up on its own. After the codes 10, 20, 30, 10 the result has the
  // second x with the first y and z.
  return {last_f64(subclass, code), last_f64(subclass, code + 10), last_f64(subclass, code + 20)};
}

Vector3 SubclassPairLists::last_vec3_with_fallback(std::string_view subclass) const {
  // Presence decides, not readability: a 141 with unreadable text gives 0 and 150 is not
  // consulted.
  return {last_f64(subclass, 140), last_f64(subclass, has(subclass, 141) ? 141 : 150),
          last_f64(subclass, has(subclass, 142) ? 142 : 160)};
}

}  // namespace drevanto::io::dxf::reader
