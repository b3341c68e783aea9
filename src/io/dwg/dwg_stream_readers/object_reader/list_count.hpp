#pragma once
// The one guard every record reader runs on a list count before it reserves the list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

namespace list_count_messages {
// "Invalid DWG count {}: needs {} {} bits per item, {} remain" (count, bits, stream, bits left)
std::string invalid_list_count(std::int64_t count, std::int64_t bits_per_item, std::string_view stream,
                               std::int64_t remaining);
}  // namespace list_count_messages

// The least size in bits of one list item in each stream it spans. Text bits count against the main
// stream when the record has no text stream, handle bits when it has no handle stream.
struct ItemBits {
  std::int64_t main = 0;
  std::int64_t text = 0;
  std::int64_t handle = 0;
};

// Bits left in the text stream (its string window when placed; the main stream's when the record
// has none) and in the handle stream (the main stream's when the record has none); 0 once any
// stream failed.
std::int64_t text_remaining_bits(const DwgMergedReader& r);
std::int64_t handle_remaining_bits(const DwgMergedReader& r);

// The count of a list about to be read: it must pass `validate_array_count`, then every stream the
// items span must have bits left for that many items at their least size; else 0, with
// "Invalid DWG count {}: needs {} {} bits per item, {} remain" naming the first stream too short.
// Called where the list starts, so the fields between count and list are already spent; a list
// sized by it costs at most what the record holds, and nested lists add up rather than multiply.
std::int64_t validate_list_count(DwgMergedReader& r, std::int64_t count, ItemBits least);

// How many items of `least` size the streams still hold, for readers that keep a count the record
// may not hold and stop at the first error: they reserve no more than this. 0 for items of no size.
std::int64_t items_that_fit(const DwgMergedReader& r, ItemBits least);

// How many of `count` items of `item_bytes` each to reserve: never more bytes than the record's
// streams still hold. A count that fits at its items' least size can still claim many times the
// record in memory (a text of 2 bits is a string of 32 bytes), so the list grows past this only
// as its items are really read; 0 once any stream failed.
std::size_t reservable_items(const DwgMergedReader& r, std::int64_t count, std::size_t item_bytes);

// Reserves a list through `reservable_items`.
template <class T>
void reserve_list(const DwgMergedReader& r, std::vector<T>& list, std::int64_t count) {
  list.reserve(list.size() + reservable_items(r, count, sizeof(T)));
}

// Room for the next item of a list of `count` items reserved through `reserve_list`: it doubles as
// the list grows, as a vector does, but never past the count, so a long list of large items does
// not end with up to twice its size reserved (a constraint group's nodes: 4.4 MB held for 2.2).
template <class T>
void grow_list(std::vector<T>& list, std::int64_t count) {
  if (list.size() < list.capacity() || count <= 0) return;
  const auto most = static_cast<std::size_t>(count);
  if (list.size() < most) list.reserve(std::min(most, std::max<std::size_t>(2 * list.size(), 1)));
}

}  // namespace drevanto::io::dwg
