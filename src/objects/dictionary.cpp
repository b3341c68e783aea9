/*
 * Looks up dictionary entries and hard-owner keys by linear scan, and builds the two dictionary
 * kinds. The entries and the keys are separate lists: adding an entry leaves the keys alone, and a
 * key may name no entry.
 */
#include "objects/dictionary.hpp"

#include <algorithm>

#include "notification/notification.hpp"

namespace drevanto::objects {

std::optional<Handle> DictionaryFields::get(std::string_view key) const {
  // With "A" as 5 followed by "a" as 7, either spelling gives 5.
  for (const auto& e : entries)
    if (eq_ignore_ascii_case(e.name, key)) return e.handle;
  return std::nullopt;
}

bool DictionaryFields::is_entry_hard_owner(std::string_view name) const {
  return std::any_of(hard_owner_keys.begin(), hard_owner_keys.end(),
                     [&](const std::string& k) { return eq_ignore_ascii_case(k, name); });
}

void DictionaryFields::set_entry_hard_owner(std::string_view name, bool flag) {
  // Erasing first leaves one spelling: setting "Abc" over a stored "ABC" keeps just "Abc".
  std::erase_if(hard_owner_keys, [&](const std::string& k) { return eq_ignore_ascii_case(k, name); });
  if (flag) hard_owner_keys.emplace_back(name);
}

bool DictionaryFields::is_canonical_hard_owner_key(std::string_view name) {
  return eq_ignore_ascii_case(name, "ACAD_FIELD");
}

Dictionary Dictionary::make(Handle handle, Handle owner) {
  Dictionary d;
  d.handle = handle;
  d.owner = owner;
  d.merge_style = 1;
  return d;
}

DictionaryWithDefault DictionaryWithDefault::make(Handle handle, Handle owner) {
  // default_entry stays kNoHandle until the caller sets it.
  DictionaryWithDefault d;
  d.handle = handle;
  d.owner = owner;
  d.merge_style = 1;
  return d;
}

const DictionaryFields* dictionary_fields(const Object* o) {
  if (const auto* d = object_cast<Dictionary>(o)) return d;
  if (const auto* d = object_cast<DictionaryWithDefault>(o)) return d;
  return nullptr;
}

DictionaryFields* dictionary_fields(Object* o) {
  if (auto* d = object_cast<Dictionary>(o)) return d;
  if (auto* d = object_cast<DictionaryWithDefault>(o)) return d;
  return nullptr;
}

}  // namespace drevanto::objects
