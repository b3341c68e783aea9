#include "io/dwg/sections/handle_map.hpp"

#include <algorithm>
#include <stdexcept>

namespace drevanto::io::dwg {
namespace {

// Bits beyond the 64th are dropped: a corrupt run of continuation bytes cannot shift
// past the width.
std::uint64_t read_modular_unsigned(std::span<const std::uint8_t> s, std::size_t& pos) {
  std::uint64_t v = 0;
  unsigned shift = 0;
  while (pos < s.size()) {
    const std::uint8_t b = s[pos++];
    if (shift < 64) v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    shift += 7;
    if (!(b & 0x80)) break;
  }
  return v;
}

std::int64_t read_modular_signed(std::span<const std::uint8_t> s, std::size_t& pos) {
  std::uint64_t v = 0;
  unsigned shift = 0;
  bool negative = false;
  while (pos < s.size()) {
    const std::uint8_t b = s[pos++];
    const bool last = !(b & 0x80);
    // The final byte gives six bits and the sign; one cut short by the end of the section
    // gives its seven bits, and its 0x40 bit still decides the sign.
    const bool cut = !last && pos == s.size();
    const std::uint64_t bits = (last ? (b & 0x3F) : (b & 0x7F));
    if (shift < 64) v |= bits << shift;
    shift += 7;
    if (last || cut) {
      negative = (b & 0x40) != 0;
      break;
    }
  }
  const auto magnitude = static_cast<std::int64_t>(v & 0x7FFFFFFFFFFFFFFFull);
  return negative ? -magnitude : magnitude;
}

bool handle_less(const HandleMap::value_type& a, const HandleMap::value_type& b) { return a.first < b.first; }

}  // namespace

HandleMap::HandleMap(std::initializer_list<value_type> entries)
    : HandleMap(from_entries(std::vector<value_type>(entries))) {}

HandleMap HandleMap::from_entries(std::vector<value_type> entries) {
  HandleMap map;
  // A sound section lists its handles in ascending order, each once.
  if (!std::is_sorted(entries.begin(), entries.end(), handle_less)) {
    std::stable_sort(entries.begin(), entries.end(), handle_less);
  }
  // Of equal handles (adjacent now, in their first order), the last one holds.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (kept > 0 && entries[kept - 1].first == entries[i].first) {
      entries[kept - 1].second = entries[i].second;
    } else {
      entries[kept++] = entries[i];
    }
  }
  entries.resize(kept);
  map.entries_ = std::move(entries);
  return map;
}

HandleMap::const_iterator HandleMap::find(Handle handle) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), value_type{handle, 0}, handle_less);
  return it != entries_.end() && it->first == handle ? it : entries_.end();
}

std::int64_t HandleMap::at(Handle handle) const {
  const auto it = find(handle);
  if (it == end()) throw std::out_of_range("HandleMap::at: no such handle");
  return it->second;
}

std::int64_t& HandleMap::operator[](Handle handle) {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), value_type{handle, 0}, handle_less);
  if (it != entries_.end() && it->first == handle) return it->second;
  return entries_.insert(it, value_type{handle, 0})->second;
}

HandleMap read_handles(std::span<const std::uint8_t> section) {
  std::vector<HandleMap::value_type> entries;
  if (section.size() < 2) return {};
  // One entry takes at least two bytes.
  entries.reserve(section.size() / 2);
  std::size_t p = 0;
  while (section.size() - p >= 2) {
    const std::size_t size = (static_cast<std::size_t>(section[p]) << 8) | section[p + 1];
    if (size < 3 || size > 2048) break;
    const std::size_t page_end = std::min(p + size, section.size());
    std::size_t pos = p + 2;
    std::uint64_t handle = 0;
    std::uint64_t offset = 0;
    while (pos < page_end) {
      handle += read_modular_unsigned(section, pos);
      offset += static_cast<std::uint64_t>(read_modular_signed(section, pos));
      entries.emplace_back(handle, static_cast<std::int64_t>(offset));
    }
    pos = std::min(pos + 2, section.size());  // the check value, never verified
    if (section.size() - pos < 2) break;
    p = pos;
  }
  return HandleMap::from_entries(std::move(entries));
}

}  // namespace drevanto::io::dwg
