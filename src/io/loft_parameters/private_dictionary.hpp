#pragma once
// Extension dictionaries that belong to one record only, so that the program's own xrecords can be
// stored in them without changing what other records carry: a shared dictionary is copied with
// the objects it owns before it is written into.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/cad_document.hpp"
#include "objects/dictionary.hpp"
#include "objects/xrecord.hpp"
#include "types/handle.hpp"

namespace drevanto::io::loft_parameters {

// Whether the dictionary under `dictionary` has an entry named `name` (ASCII case ignored).
bool dictionary_has_entry(const document::CadDocument& doc, std::optional<Handle> dictionary, std::string_view name);

// Source -> copy, filled while one dictionary is copied.
using CopiedHandles = std::map<Handle, Handle>;

// Copies the objects the dictionary copy owns (entries and its extension dictionary) and points
// the copy's entries at the copies; `source` is the handle of the dictionary it was copied from.
void copy_dictionary_children(document::CadDocument& doc, objects::Dictionary& copy, Handle source,
                              CopiedHandles& copied, std::uint32_t depth);
// The handle of the copy of the object under `h`, now owned by `owner`; none when it or an object
// below it is of a kind that is not copied, is missing, or lies deeper than 128 links.
std::optional<Handle> copy_owned_object(document::CadDocument& doc, Handle h, Handle owner, CopiedHandles& copied,
                                        std::uint32_t depth);
// Drops every entry named `key`; the xrecord it named goes too when nothing else names it.
void remove_dictionary_key(document::CadDocument& doc, objects::Dictionary& dictionary, std::string_view key);

// The passes' view of who uses which extension dictionary, built once per document and kept up to
// date by the operations below, so that a drawing of many surfaces is not scanned per record.
class PrivateDictionaries {
 public:
  explicit PrivateDictionaries(document::CadDocument& doc);

  // A dictionary only `owner` uses: its current one when that is so, else a new one or a copy.
  objects::Dictionary private_extension_dictionary(Handle owner, std::optional<Handle> current);
  // The private dictionary made the owner's extension dictionary (on the record and in the side
  // map); the caller stores it back.
  objects::Dictionary attach(Handle owner, std::optional<Handle> current);
  // Puts an xrecord named `key` with `entries` under `key` as the dictionary's last entry, and
  // stores both.
  void store_into(objects::Dictionary dictionary, std::string_view key, std::vector<objects::XRecordEntry> entries);

  void store_keyed_xrecord(Handle owner, std::optional<Handle> current, std::string_view key,
                           std::vector<objects::XRecordEntry> entries);
  void remove_keyed_xrecord(Handle owner, std::optional<Handle> current, std::string_view key);

 private:
  bool shared(Handle dictionary, Handle owner) const;
  void add_user(Handle dictionary, Handle user);
  void drop_user(Handle dictionary, Handle user);

  document::CadDocument& doc_;
  // Dictionary -> the records that name it as their extension dictionary (a record may repeat).
  std::unordered_map<Handle, std::vector<Handle>> users_;
};

}  // namespace drevanto::io::loft_parameters
