#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "types/handle_table.hpp"

namespace drevanto {

// A hash map that iterates in insertion order.
//
// Entries live in a vector in the order they were first inserted; a hash index maps each key to
// its position. Replacing the value of a present key keeps its position; removing an entry closes
// the gap and keeps the relative order of the rest (O(n), since later positions shift). Lookups
// compare keys exactly (operator==). Iteration yields std::pair<K, V>; never change a key through
// an iterator, as the index would no longer match.
template <typename K, typename V, typename Hash = std::hash<K>>
class OrderedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(std::size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
  }
  void clear() {
    entries_.clear();
    index_.clear();
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  bool contains(const K& key) const { return index_.find(key) != index_.end(); }

  V* find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }

  std::optional<std::size_t> position_of(const K& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }

  // Positional access; `i` must be below size().
  value_type& entry_at(std::size_t i) { return entries_[i]; }
  const value_type& entry_at(std::size_t i) const { return entries_[i]; }

  // Appends when the key is free; otherwise leaves the map unchanged. Returns the stored value
  // and whether it was inserted.
  std::pair<V*, bool> insert(K key, V value) {
    const auto [it, fresh] = index_.emplace(key, entries_.size());
    if (!fresh) return {&entries_[it->second].second, false};
    entries_.emplace_back(std::move(key), std::move(value));
    return {&entries_.back().second, true};
  }

  // Replaces the value in place (position kept) when the key is present, else appends.
  V& insert_or_assign(K key, V value) {
    const auto [it, fresh] = index_.emplace(key, entries_.size());
    if (!fresh) {
      V& slot = entries_[it->second].second;
      slot = std::move(value);
      return slot;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    return entries_.back().second;
  }

  // The value under `key`, appending a default-constructed one when absent.
  V& operator[](const K& key) {
    const auto [it, fresh] = index_.emplace(key, entries_.size());
    if (!fresh) return entries_[it->second].second;
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }

  // Removes the entry under `key` and returns its value; the others keep their order.
  std::optional<V> erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    const std::size_t pos = it->second;
    index_.erase(it);
    std::optional<V> out(std::move(entries_[pos].second));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (std::size_t i = pos; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return out;
  }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

 private:
  // Handle keys, the common case, use the flat table.
  using Index = std::conditional_t<std::is_same_v<K, Handle> && std::is_same_v<Hash, std::hash<K>>,
                                   HandleTable<std::size_t>, std::unordered_map<K, std::size_t, Hash>>;
  std::vector<value_type> entries_;
  Index index_;
};

}  // namespace drevanto
