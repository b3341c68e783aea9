#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "types/handle.hpp"

namespace drevanto {

// A hash table keyed by handle, stored flat (open addressing, linear probing, backward-shift
// erase). A drawing indexes tens of thousands of handles: a node-based map allocated one block per
// entry and followed a pointer per lookup; this one allocates only when it grows and finds most
// keys in the first slot it looks at. Any handle value is a key, 0 included.
//
// The API is the subset of std::unordered_map the program uses. Iteration runs in slot order,
// which depends on the table's history: it must never decide what is written. Inserting may move
// every entry, erasing may move the entries after it; neither keeps iterators.
template <typename V>
class HandleTable {
 public:
  struct Slot {
    Handle first = 0;
    V second{};
  };
  using key_type = Handle;
  using mapped_type = V;
  using value_type = Slot;

  template <bool Const>
  class Iter {
   public:
    using Table = std::conditional_t<Const, const HandleTable, HandleTable>;
    using Ref = std::conditional_t<Const, const Slot&, Slot&>;
    using Ptr = std::conditional_t<Const, const Slot*, Slot*>;
    Iter() = default;
    Iter(Table* t, std::size_t i) : t_(t), i_(i) { skip(); }
    operator Iter<true>() const
      requires(!Const)
    {
      return Iter<true>(t_, i_);
    }
    Ref operator*() const { return t_->slots_[i_]; }
    Ptr operator->() const { return &t_->slots_[i_]; }
    Iter& operator++() {
      ++i_;
      skip();
      return *this;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
    std::size_t slot() const { return i_; }

   private:
    void skip() {
      while (i_ < t_->used_.size() && t_->used_[i_] == 0) ++i_;
    }
    Table* t_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  HandleTable() = default;
  HandleTable(std::initializer_list<std::pair<Handle, V>> entries) {
    reserve(entries.size());
    for (const auto& [key, value] : entries) emplace(key, value);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    slots_.clear();
    used_.clear();
    size_ = 0;
    mask_ = 0;
    shift_ = 64;
  }
  // Room for `n` entries without growing.
  void reserve(std::size_t n) {
    if (n > capacity_for(used_.size())) rehash(slots_for(n));
  }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, used_.size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, used_.size()); }

  // A hint that `key` is soon looked up or inserted: its home slot is fetched into the cache.
  void prefetch(Handle key) const {
    if (used_.empty()) return;
    const std::size_t i = home(key);
    __builtin_prefetch(&slots_[i], 1);
    __builtin_prefetch(&used_[i], 1);
  }

  iterator find(Handle key) { return iterator(this, locate(key)); }
  const_iterator find(Handle key) const { return const_iterator(this, locate(key)); }
  bool contains(Handle key) const { return locate(key) != used_.size(); }
  std::size_t count(Handle key) const { return contains(key) ? 1 : 0; }

  V& at(Handle key) {
    const std::size_t i = locate(key);
    if (i == used_.size()) throw std::out_of_range("HandleTable::at");
    return slots_[i].second;
  }
  const V& at(Handle key) const {
    const std::size_t i = locate(key);
    if (i == used_.size()) throw std::out_of_range("HandleTable::at");
    return slots_[i].second;
  }

  V& operator[](Handle key) { return slots_[place(key, V{}).first].second; }

  std::pair<iterator, bool> emplace(Handle key, V value) {
    const auto [i, inserted] = place(key, std::move(value));
    return {iterator(this, i), inserted};
  }
  std::pair<iterator, bool> insert(std::pair<Handle, V> entry) { return emplace(entry.first, std::move(entry.second)); }
  std::pair<iterator, bool> insert_or_assign(Handle key, V value) {
    // `place` takes the value only when it inserts.
    const auto [i, inserted] = place(key, std::move(value));
    if (!inserted) slots_[i].second = std::move(value);
    return {iterator(this, i), inserted};
  }

  std::size_t erase(Handle key) {
    const std::size_t i = locate(key);
    if (i == used_.size()) return 0;
    remove_at(i);
    return 1;
  }
  void erase(const_iterator it) {
    if (it.slot() < used_.size()) remove_at(it.slot());
  }

  friend bool operator==(const HandleTable& a, const HandleTable& b) {
    if (a.size_ != b.size_) return false;
    for (const Slot& s : a) {
      const auto it = b.find(s.first);
      if (it == b.end() || !(it->second == s.second)) return false;
    }
    return true;
  }

 private:
  // Filled to at most three quarters: linear probing stays short.
  static std::size_t capacity_for(std::size_t slots) { return slots / 4 * 3; }
  static std::size_t slots_for(std::size_t n) {
    std::size_t slots = 16;
    while (capacity_for(slots) < n) slots *= 2;
    return slots;
  }
  // Fibonacci hashing: consecutive handles, the common case, spread over the whole table.
  std::size_t home(Handle key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  std::size_t locate(Handle key) const {
    if (size_ == 0) return used_.size();
    for (std::size_t i = home(key);; i = (i + 1) & mask_) {
      if (used_[i] == 0) return used_.size();
      if (slots_[i].first == key) return i;
    }
  }

  std::pair<std::size_t, bool> place(Handle key, V&& value) {
    if (size_ + 1 > capacity_for(used_.size())) rehash(slots_for(size_ + 1));
    std::size_t i = home(key);
    for (; used_[i] != 0; i = (i + 1) & mask_)
      if (slots_[i].first == key) return {i, false};
    slots_[i].first = key;
    slots_[i].second = std::move(value);
    used_[i] = 1;
    ++size_;
    return {i, true};
  }

  void rehash(std::size_t slots) {
    std::vector<Slot> old_slots(slots);
    std::vector<std::uint8_t> old_used(slots, 0);
    old_slots.swap(slots_);
    old_used.swap(used_);
    mask_ = slots - 1;
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(slots));
    for (std::size_t j = 0; j < old_used.size(); ++j) {
      if (old_used[j] == 0) continue;
      std::size_t i = home(old_slots[j].first);
      while (used_[i] != 0) i = (i + 1) & mask_;
      slots_[i] = std::move(old_slots[j]);
      used_[i] = 1;
    }
  }

  // Backward-shift deletion: each later entry of the run moves into the hole when its home slot
  // does not lie between the hole and itself, so no lookup ever meets a gap inside its run.
  void remove_at(std::size_t hole) {
    used_[hole] = 0;
    slots_[hole] = Slot{};
    --size_;
    for (std::size_t j = (hole + 1) & mask_; used_[j] != 0; j = (j + 1) & mask_) {
      const std::size_t ideal = home(slots_[j].first);
      if (((j - ideal) & mask_) < ((j - hole) & mask_)) continue;
      slots_[hole] = std::move(slots_[j]);
      used_[hole] = 1;
      used_[j] = 0;
      slots_[j] = Slot{};
      hole = j;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::uint8_t> used_;
  std::size_t size_ = 0;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
};

// A set of handles on the same table. A set told that most of its handles lie below a bound keeps
// those as bits of one array instead: a drawing's handles run from 1 to little more than its
// count of records, and a bit costs a hundred and twenty-eighth of a slot and no probing.
class HandleSet {
 public:
  HandleSet() = default;
  HandleSet(std::initializer_list<Handle> handles) { insert(handles.begin(), handles.end()); }

  std::size_t size() const { return table_.size() + dense_count_; }
  bool empty() const { return size() == 0; }
  void clear() {
    table_.clear();
    std::fill(bits_.begin(), bits_.end(), std::uint64_t{0});
    dense_count_ = 0;
  }
  void reserve(std::size_t n) { table_.reserve(n); }
  // The bound for a drawing of `records` records: its handles run from 1 to little more than
  // its count of records.
  void keep_dense_for(std::size_t records) {
    keep_dense_below(std::max<Handle>(Handle{1} << 16, 16 * static_cast<Handle>(records)));
  }
  // Handles below `bound` (rounded up to a multiple of 64) are kept as bits from now on; those
  // the set holds already move there.
  void keep_dense_below(Handle bound) {
    const std::size_t words = static_cast<std::size_t>((bound + 63) / 64);
    if (words <= bits_.size()) return;
    bits_.resize(words, 0);
    std::vector<Handle> moving;
    for (const auto& slot : table_)
      if (slot.first < dense_bound()) moving.push_back(slot.first);
    for (const Handle h : moving) {
      table_.erase(h);
      set_bit(h);
    }
  }
  // Handles below this are kept as bits.
  Handle dense_bound() const { return static_cast<Handle>(bits_.size()) * 64; }
  bool contains(Handle h) const {
    if (h < dense_bound()) return (bits_[static_cast<std::size_t>(h / 64)] >> (h % 64) & 1) != 0;
    return table_.contains(h);
  }
  std::size_t count(Handle h) const { return contains(h) ? 1 : 0; }
  // True when `h` was not there yet.
  bool insert(Handle h) {
    if (h < dense_bound()) return set_bit(h);
    return table_.emplace(h, Empty{}).second;
  }
  template <typename It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(static_cast<Handle>(*first));
  }
  std::size_t erase(Handle h) {
    if (h >= dense_bound()) return table_.erase(h);
    std::uint64_t& word = bits_[static_cast<std::size_t>(h / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (h % 64);
    if ((word & bit) == 0) return 0;
    word &= ~bit;
    --dense_count_;
    return 1;
  }

 private:
  struct Empty {
    friend bool operator==(Empty, Empty) { return true; }
  };
  bool set_bit(Handle h) {
    std::uint64_t& word = bits_[static_cast<std::size_t>(h / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (h % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
    ++dense_count_;
    return true;
  }
  HandleTable<Empty> table_;
  std::vector<std::uint64_t> bits_;
  std::size_t dense_count_ = 0;
};

}  // namespace drevanto
