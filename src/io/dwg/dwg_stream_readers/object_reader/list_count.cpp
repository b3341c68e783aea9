#include "io/dwg/dwg_stream_readers/object_reader/list_count.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include "types/numbers.hpp"

namespace drevanto::io::dwg {

namespace {

// Bits left in a text stream that exists: a placed string window is read at its own cursor, not
// at the reader's position.
std::int64_t text_bits_left(const DwgBitReader& text) {
  if (text.text_position_bits() >= 0 && text.text_end_bits() >= 0)
    return std::max<std::int64_t>(0, text.text_end_bits() - text.text_position_bits());
  return text.remaining_bits();
}

}  // namespace

std::string list_count_messages::invalid_list_count(std::int64_t count, std::int64_t bits_per_item,
                                                    std::string_view stream, std::int64_t remaining) {
  std::string m = "Invalid DWG count ";
  append_decimal(m, count);
  m += ": needs ";
  append_decimal(m, bits_per_item);
  m += ' ';
  m += stream;
  m += " bits per item, ";
  append_decimal(m, remaining);
  m += " remain";
  return m;
}

std::int64_t text_remaining_bits(const DwgMergedReader& r) {
  if (r.any_error()) return 0;
  const DwgBitReader* text = r.text_reader();
  return text == nullptr ? r.main_remaining_bits() : text_bits_left(*text);
}

std::int64_t handle_remaining_bits(const DwgMergedReader& r) {
  if (r.any_error()) return 0;
  const DwgBitReader* handles = r.handle_reader();
  return handles != nullptr ? handles->remaining_bits() : r.main_remaining_bits();
}

std::int64_t items_that_fit(const DwgMergedReader& r, ItemBits least) {
  const bool has_text = r.text_reader() != nullptr;
  const bool has_handles = r.handle_reader() != nullptr;
  std::int64_t main_bits = std::max<std::int64_t>(least.main, 0);
  if (!has_text) main_bits = saturating_add_i64(main_bits, std::max<std::int64_t>(least.text, 0));
  if (!has_handles) main_bits = saturating_add_i64(main_bits, std::max<std::int64_t>(least.handle, 0));
  const std::int64_t bits[] = {main_bits, has_text ? least.text : 0, has_handles ? least.handle : 0};
  const std::int64_t remaining[] = {r.main_remaining_bits(), text_remaining_bits(r), handle_remaining_bits(r)};
  std::int64_t fit = std::numeric_limits<std::int64_t>::max();
  bool sized = false;
  for (int i = 0; i < 3; ++i) {
    if (bits[i] <= 0) continue;
    sized = true;
    fit = std::min(fit, remaining[i] / bits[i]);
  }
  return sized ? fit : 0;
}

std::int64_t validate_list_count(DwgMergedReader& r, std::int64_t count, ItemBits least) {
  // An empty list passes, whatever the streams hold (most entities list no reactors).
  if (count == 0) return 0;
  // Most lists are short ones of the main stream: such a list that the main stream holds passes
  // every test below (the array bound counts the main stream's bits too).
  constexpr std::int64_t kShort = std::int64_t{1} << 20;
  const bool main_only = least.text == 0 && least.handle == 0 && least.main > 0 && least.main <= kShort;
  if (main_only && count >= 0 && count <= kShort && !r.any_error() && count * least.main <= r.main_bits_left())
    return count;
  if (r.any_error()) return 0;
  // The array bound counts the main stream's bits too: a count those alone could hold passes it.
  if ((count < 0 || count > r.main_bits_left()) && r.validate_array_count(count) != count) return 0;
  const DwgBitReader* text = r.text_reader();
  const DwgBitReader* handles = r.handle_reader();
  // Streams that fall back to the main one add their items' bits to it.
  std::int64_t main_bits = std::max<std::int64_t>(least.main, 0);
  if (text == nullptr) main_bits = saturating_add_i64(main_bits, std::max<std::int64_t>(least.text, 0));
  if (handles == nullptr) main_bits = saturating_add_i64(main_bits, std::max<std::int64_t>(least.handle, 0));
  // No stream is in error here, so each stream's bits left are taken without asking again, and
  // only for a stream the items use.
  bool sized = false;
  const auto fits = [&](std::int64_t bits, std::string_view stream, std::int64_t (*left)(const DwgMergedReader&)) {
    if (bits <= 0) return true;
    sized = true;
    const std::int64_t remaining = left(r);
    if (count <= remaining / bits) return true;
    r.main().record_error(list_count_messages::invalid_list_count(count, bits, stream, remaining));
    return false;
  };
  if (!fits(main_bits, "main", [](const DwgMergedReader& m) { return m.main_bits_left(); })) return 0;
  if (text != nullptr &&
      !fits(least.text, "text", [](const DwgMergedReader& m) { return text_bits_left(*m.text_reader()); }))
    return 0;
  if (handles != nullptr &&
      !fits(least.handle, "handle", [](const DwgMergedReader& m) { return m.handle_reader()->remaining_bits(); }))
    return 0;
  // Items of no size could be counted without end; no list is made of them.
  if (!sized) {
    r.main().record_error(list_count_messages::invalid_list_count(count, 0, "main", r.main_remaining_bits()));
    return 0;
  }
  return count;
}

std::size_t reservable_items(const DwgMergedReader& r, std::int64_t count, std::size_t item_bytes) {
  if (count <= 0 || r.any_error()) return 0;
  const std::int64_t bytes = std::max<std::int64_t>(r.stream_budget() / 8, 1);
  const std::int64_t fit = std::max<std::int64_t>(bytes / static_cast<std::int64_t>(std::max<std::size_t>(item_bytes, 1)), 1);
  return static_cast<std::size_t>(std::min(count, fit));
}

}  // namespace drevanto::io::dwg
