#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "types/handle.hpp"

namespace drevanto::io::dwg {

// Each record's handle to the byte offset of the record in the object data: one entry per
// handle, kept in ascending handle order in one array. The section lists its handles in that
// order, so reading it allocates once and every user after it (the record index, the
// builder's handle list) gets them sorted without sorting.
class HandleMap {
 public:
  using value_type = std::pair<Handle, std::int64_t>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  HandleMap() = default;
  // Of several entries for one handle, the last one holds.
  HandleMap(std::initializer_list<value_type> entries);
  static HandleMap from_entries(std::vector<value_type> entries);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  // Offsets may be changed through these; handles must not be.
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }

  const_iterator find(Handle handle) const;
  bool contains(Handle handle) const { return find(handle) != end(); }
  // Throws std::out_of_range for a handle the map lacks.
  std::int64_t at(Handle handle) const;
  // The handle's offset, added as 0 when the map lacks it.
  std::int64_t& operator[](Handle handle);
  void insert_or_assign(Handle handle, std::int64_t offset) { (*this)[handle] = offset; }

  friend bool operator==(const HandleMap&, const HandleMap&) = default;

 private:
  std::vector<value_type> entries_;
};

// Decodes the handle-map section: pages of big-endian size, delta-coded (handle, offset)
// pairs and a check value. Lenient: never fails, stops at the first page it does not
// accept and keeps what it read.
[[nodiscard]] HandleMap read_handles(std::span<const std::uint8_t> section);

}  // namespace drevanto::io::dwg
