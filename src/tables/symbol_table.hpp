#pragma once
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "types/handle.hpp"
#include "types/ordered_map.hpp"
#include "tables/table_key.hpp"

namespace drevanto::tables {

// The error text of `SymbolTable::add` for a taken key, filled with the record's own name.
std::string entry_exists_message(std::string_view name);

// Alternative keys of `add_unique`: the upper-cased name, a NUL, then the handle in upper-case
// hexadecimal (the record count in decimal when the handle is 0), or for the n-th retry the handle
// in decimal, "-" and n.
std::string unique_key_first(const std::string& key, Handle handle, std::size_t record_count);
std::string unique_key_retry(const std::string& key, Handle handle, std::uint64_t n);

// True when `key` is `upper` itself or `upper` followed by a NUL and a suffix.
bool key_matches_name(std::string_view key, std::string_view upper);

// One symbol table: records in insertion order (the order they are written out), each under the
// key `table_key(name)`, plus the table's control handle. T needs `name` (std::string) and `handle`.
// Operations upper-case the name themselves and never change a record's name or handle.
template <typename T>
class SymbolTable {
 public:
  using Entries = OrderedMap<std::string, T>;

  // The table object's own control handle.
  Handle handle = kNoHandle;
  // Key to record, in insertion order. Passes that re-key records may rebuild it.
  Entries entries;

  // Plain key lookups: a record stored under an alternative key is not found by name.
  const T* get(std::string_view name) const { return entries.find(table_key(name)); }
  T* get_mut(std::string_view name) { return entries.find(table_key(name)); }
  bool contains(std::string_view name) const { return entries.contains(table_key(name)); }

  // Appends under the upper-cased name; a taken key leaves the table unchanged, drops the record
  // and fails with "Entry '{}' already exists in table".
  [[nodiscard]] std::expected<void, std::string> add(T record) {
    std::string key = table_key(record.name);
    if (entries.contains(key)) return std::unexpected(entry_exists_message(record.name));
    entries.insert(std::move(key), std::move(record));
    return {};
  }

  // Replaces the record under the same key in place (position kept), else appends.
  void insert_or_replace(T record) {
    std::string key = table_key(record.name);
    entries.insert_or_assign(std::move(key), std::move(record));
  }

  // Appends under the first free key of the unique-add rule; never fails, never replaces.
  void add_unique(T record) {
    const std::string key = table_key(record.name);
    if (!entries.contains(key)) {
      entries.insert(key, std::move(record));
      return;
    }
    std::string candidate = unique_key_first(key, record.handle, entries.size());
    for (std::uint64_t n = 1; entries.contains(candidate); ++n) candidate = unique_key_retry(key, record.handle, n);
    entries.insert(std::move(candidate), std::move(record));
  }

  // Removes the record under the plain key; the others keep their order.
  std::optional<T> remove(std::string_view name) { return entries.erase(table_key(name)); }

  // True when some record's key is neither its upper-cased name nor that name, a NUL and a suffix.
  bool has_stale_keys() const {
    for (const auto& [key, record] : entries)
      if (!key_matches_name(key, table_key(record.name))) return true;
    return false;
  }

  // The first record whose own handle is `h`, in table order.
  const T* find_by_handle(Handle h) const {
    for (const auto& [key, record] : entries)
      if (record.handle == h) return &record;
    return nullptr;
  }
  T* find_by_handle_mut(Handle h) {
    for (auto& [key, record] : entries)
      if (record.handle == h) return &record;
    return nullptr;
  }

  std::size_t len() const { return entries.size(); }
  std::size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }

  // (key, record) pairs in insertion order. Do not change a key through these.
  auto begin() { return entries.begin(); }
  auto end() { return entries.end(); }
  auto begin() const { return entries.begin(); }
  auto end() const { return entries.end(); }
};

}  // namespace drevanto::tables
