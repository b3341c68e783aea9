#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/object.hpp"

namespace drevanto::objects {

struct DictionaryEntry {
  std::string name;
  Handle handle = kNoHandle;

  friend bool operator==(const DictionaryEntry&, const DictionaryEntry&) = default;
};

// What a dictionary and a dictionary with default share. Names compare ignoring ASCII case only.
struct DictionaryFields {
  std::vector<DictionaryEntry> entries;  // file order; names may repeat
  std::vector<std::string> hard_owner_keys;
  std::uint8_t merge_style = 0;  // 281, duplicate-record cloning
  std::uint8_t extra_byte = 0;
  bool hard_owner = false;  // 280

  // Whether an entry names `h`.
  bool holds(Handle h) const {
    for (const auto& e : entries)
      if (e.handle == h) return true;
    return false;
  }
  // The handle of the first entry whose name equals `key` ignoring ASCII case.
  std::optional<Handle> get(std::string_view key) const;
  bool is_entry_hard_owner(std::string_view name) const;
  // Drops every case variant of `name`, then appends it as spelled when `flag` is set.
  void set_entry_hard_owner(std::string_view name, bool flag);
  // "ACAD_FIELD" in any ASCII case.
  static bool is_canonical_hard_owner_key(std::string_view name);
  // Whether the writer gives the entry group 360 (hard owner) rather than 350.
  bool writes_as_hard_owner(std::string_view name) const {
    return hard_owner || is_entry_hard_owner(name) || is_canonical_hard_owner_key(name);
  }
  void add_entry(std::string name, Handle h) { entries.push_back({std::move(name), h}); }
};

struct Dictionary final : ObjectKind<Dictionary, ObjectType::Dictionary>, DictionaryFields {
  // A new dictionary as the document creates it: not hard owner, merge style 1.
  static Dictionary make(Handle handle, Handle owner);
};

struct DictionaryWithDefault final : ObjectKind<DictionaryWithDefault, ObjectType::DictionaryWithDefault>,
                                     DictionaryFields {
  Handle default_entry = kNoHandle;  // 340

  static DictionaryWithDefault make(Handle handle, Handle owner);
};

// The shared fields of either dictionary kind, or null for any other object.
const DictionaryFields* dictionary_fields(const Object* o);
DictionaryFields* dictionary_fields(Object* o);

}  // namespace drevanto::objects
