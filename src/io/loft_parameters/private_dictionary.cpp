/*
 * Gives a record an extension dictionary of its own and stores or removes keyed xrecords in it.
 * The constructor indexes which records name each dictionary, and that index helps decide whether
 * the current dictionary can be written into or must be copied. Copying has two stages: owned
 * objects are duplicated while a source-to-copy map fills, then handles inside the copies are
 * redirected through the finished map. Dictionaries travel by value, so an owner is pointed at one
 * before it is in the document; storing or removing a key inserts it as the last step.
 */
#include "io/loft_parameters/private_dictionary.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "entities/entity.hpp"
#include "objects/dynamic_block.hpp"
#include "objects/field.hpp"
#include "io/loft_parameters/loft_xrecords.hpp"
#include "notification/notification.hpp"

namespace drevanto::io::loft_parameters {

namespace {

using document::CadDocument;
using objects::Dictionary;
using objects::XRecord;

// Deeper chains of owned objects are not copied: a damaged file may nest without end.
constexpr std::uint32_t kPrivateCopyDepth = 128;

bool private_dict_name_is(std::string_view a, std::string_view b) {
  return a.size() == b.size() && eq_ignore_ascii_case(a, b);
}

// Handle 0 counts as absent, so callers need a single test.
std::optional<Handle> present_handle(const std::optional<Handle>& h) {
  if (!h || *h == kNoHandle) return std::nullopt;
  return h;
}

// A handle without a map entry comes back unchanged, so a link to something that was not copied
// still names the original.
Handle private_redirect(const CopiedHandles& copied, Handle h) {
  const auto it = copied.find(h);
  return it == copied.end() ? h : it->second;
}

void private_redirect_all(const CopiedHandles& copied, std::vector<Handle>& handles) {
  for (Handle& h : handles) h = private_redirect(copied, h);
}

void private_redirect_xdictionary(const CopiedHandles& copied, objects::Object& o) {
  if (o.xdictionary_handle) o.xdictionary_handle = private_redirect(copied, *o.xdictionary_handle);
}

// The objects an object owns below it, as the copy follows them (its extension dictionary aside).
std::vector<Handle> private_owned_links(const CadDocument& doc, const objects::Object& o) {
  // Stays empty for a dictionary: its entries are judged one at a time in
  // copy_dictionary_children, so one uncopyable entry does not block the others.
  std::vector<Handle> out;
  const auto owned_by_o = [&](Handle h) {
    const auto owner = doc.object_owner(h);
    return owner && *owner == o.handle;
  };
  if (const auto* x = objects::object_cast<XRecord>(&o)) {
    for (const auto& e : x->entries)
      if (e.kind == objects::XRecordValueKind::Handle && e.handle != kNoHandle && owned_by_o(e.handle))
        out.push_back(e.handle);
  } else if (const auto* f = objects::object_cast<objects::Field>(&o)) {
    // Child fields are followed without the owner test that xrecord entries and field lists get.
    out = f->child_fields;
  } else if (const auto* l = objects::object_cast<objects::FieldList>(&o)) {
    for (const Handle h : l->fields)
      if (owned_by_o(h)) out.push_back(h);
  }
  return out;
}

bool private_copyable(const objects::Object& o) {
  switch (o.kind()) {
    case objects::ObjectType::Dictionary:
    case objects::ObjectType::DictionaryVariable:
    case objects::ObjectType::Field:
    case objects::ObjectType::FieldList: return true;
    // An xrecord with a foreign name makes every object that leads to it through owned links
    // uncopyable too.
    case objects::ObjectType::XRecord: return is_private_xrecord(static_cast<const XRecord&>(o));
    default: return false;
  }
}

// Whether everything reachable below `start` can be copied: kinds, presence and depth.
bool private_walk_copyable(const CadDocument& doc, Handle start, std::uint32_t depth) {
  std::vector<std::pair<Handle, std::uint32_t>> pending{{start, depth}};
  // Objects can refer to each other in a circle; queueing each handle once makes the walk end.
  std::unordered_set<Handle> seen{start};
  while (!pending.empty()) {
    const auto [h, d] = pending.back();
    pending.pop_back();
    const objects::Object* o = doc.get_object(h);
    // Depth 128 still passes and 129 fails. One failure refuses the whole start object, not just
    // the branch.
    if (d > kPrivateCopyDepth || o == nullptr || !private_copyable(*o)) return false;
    std::vector<Handle> next = private_owned_links(doc, *o);
    if (const auto x = present_handle(o->xdictionary_handle)) next.push_back(*x);
    for (const Handle n : next)
      if (seen.insert(n).second) pending.emplace_back(n, d + 1);
  }
  return true;
}

// The copy's handles, redirected to the copies made beside it.
void private_redirect_copy(const CopiedHandles& copied, objects::Object& o) {
  private_redirect_all(copied, o.reactors);
  private_redirect_xdictionary(copied, o);
  if (auto* d = objects::object_cast<Dictionary>(&o)) {
    for (auto& e : d->entries) e.handle = private_redirect(copied, e.handle);
  } else if (auto* x = objects::object_cast<XRecord>(&o)) {
    for (auto& e : x->entries)
      if (e.kind == objects::XRecordValueKind::Handle) e.handle = private_redirect(copied, e.handle);
    for (auto& r : x->object_references) r.handle = private_redirect(copied, r.handle);
    // The raw record would write the source's handles back.
    x->raw_record.reset();
    x->data_size = 0;
  } else if (auto* f = objects::object_cast<objects::Field>(&o)) {
    private_redirect_all(copied, f->child_fields);
  } else if (auto* l = objects::object_cast<objects::FieldList>(&o)) {
    private_redirect_all(copied, l->fields);
  }
}

}  // namespace

bool dictionary_has_entry(const CadDocument& doc, std::optional<Handle> dictionary, std::string_view name) {
  if (!dictionary || doc.objects.empty()) return false;
  const auto* d = doc.get_object_as<Dictionary>(*dictionary);
  if (d == nullptr) return false;
  return std::ranges::any_of(d->entries, [&](const auto& e) { return private_dict_name_is(e.name, name); });
}

// Expects `copied` to hold what this run has copied so far; an object reached by two paths gets
// one copy, owned by whichever path came first.
std::optional<Handle> copy_owned_object(CadDocument& doc, Handle h, Handle owner, CopiedHandles& copied,
                                        std::uint32_t depth) {
  if (const auto it = copied.find(h); it != copied.end()) return it->second;
  // Checked before a handle is allocated or anything is inserted, so a refusal leaves the document
  // as it was. It also proves that `h` exists for the lookup below.
  if (!private_walk_copyable(doc, h, depth)) return std::nullopt;
  const Handle fresh = doc.allocate_handle();
  if (fresh == kNoHandle) return std::nullopt;
  objects::ObjectBox copy = *doc.objects.find(h);
  // Recorded before descending, so a link that leads back to `h` finds this copy instead of
  // recursing again.
  copied.emplace(h, fresh);
  copy->handle = fresh;
  copy->owner = owner;
  if (auto* d = copy.as<Dictionary>()) {
    copy_dictionary_children(doc, *d, h, copied, depth + 1);
  } else {
    // Links are read from the source because ownership is tested against its handle, which the
    // copy no longer has. The results are not needed: a child without a copy has no map entry, and
    // redirection then leaves its handle alone.
    for (const Handle child : private_owned_links(doc, *doc.get_object(h)))
      copy_owned_object(doc, child, fresh, copied, depth + 1);
    if (const auto x = present_handle(copy->xdictionary_handle)) copy_owned_object(doc, *x, fresh, copied, depth + 1);
  }
  doc.insert_object(std::move(copy));
  return fresh;
}

// Each nested dictionary uses two depth steps: with 0 at the top, entries are copied at depth 1,
// and the entries of a dictionary found there at depth 3.
void copy_dictionary_children(CadDocument& doc, Dictionary& copy, Handle source, CopiedHandles& copied,
                              std::uint32_t depth) {
  const bool owned_all = copy.hard_owner;
  // One flag for the whole dictionary cannot describe a mix of copied and still shared entries, so
  // ownership is set per entry below.
  copy.hard_owner = false;
  // The loop rewrites handles in `copy.entries`; the snapshot keeps the source handles and names
  // it works from.
  const std::vector<objects::DictionaryEntry> snapshot = copy.entries;
  for (const auto& entry : snapshot) {
    const auto owner = doc.object_owner(entry.handle);
    const bool take = owned_all || copy.is_entry_hard_owner(entry.name) || (owner && *owner == source);
    std::optional<Handle> made;
    if (take) made = copy_owned_object(doc, entry.handle, copy.handle, copied, depth + 1);
    if (made)
      for (auto& e : copy.entries)
        if (e.name == entry.name) e.handle = *made;
    // An entry that got no copy keeps the source's handle and is marked as not owned, since the
    // object still belongs elsewhere.
    copy.set_entry_hard_owner(entry.name, made.has_value());
  }
  if (const auto x = present_handle(copy.xdictionary_handle))
    if (const auto made = copy_owned_object(doc, *x, copy.handle, copied, depth + 1)) copy.xdictionary_handle = *made;
}

// Changes the caller's dictionary value, which the caller must store afterwards; the xrecord is
// erased from the document here.
void remove_dictionary_key(CadDocument& doc, Dictionary& dictionary, std::string_view key) {
  std::optional<Handle> removed;
  std::erase_if(dictionary.entries, [&](const objects::DictionaryEntry& e) {
    if (!private_dict_name_is(e.name, key)) return false;
    if (!removed) removed = e.handle;
    return true;
  });
  dictionary.set_entry_hard_owner(key, false);
  if (!removed) return;
  // The object survives if an entry under another key names it, if it is not an xrecord, or if its
  // owner is a different dictionary.
  if (std::ranges::any_of(dictionary.entries, [&](const auto& e) { return e.handle == *removed; })) return;
  const auto* x = doc.get_object_as<XRecord>(*removed);
  if (x == nullptr || x->owner != dictionary.handle) return;
  for (const auto& [h, box] : doc.objects) {
    // The stored version of this dictionary may still hold the erased entry, so it must not count
    // as a user.
    if (h == dictionary.handle) continue;
    const auto* fields = objects::dictionary_fields(box.get());
    if (fields != nullptr && std::ranges::any_of(fields->entries, [&](const auto& e) { return e.handle == *removed; }))
      return;
  }
  doc.objects.erase(*removed);
}

PrivateDictionaries::PrivateDictionaries(CadDocument& doc) : doc_(doc) {
  for (const auto& slot : doc.entities) {
    if (slot == nullptr) continue;
    const auto kind = slot->kind();
    if (kind == entities::EntityType::Block || kind == entities::EntityType::BlockEnd) continue;
    if (const auto x = present_handle(slot->common().xdictionary_handle())) add_user(*x, slot->common().handle);
  }
  // Built once and handed to each lookup in the loop below.
  const CadDocument::OwnedDictionaryIndex owned = doc.owned_dictionary_index();
  for (const auto& [h, box] : doc.objects) {
    if (box->kind() == objects::ObjectType::DynamicBlock)
      if (const auto x = present_handle(box->xdictionary_handle)) add_user(*x, h);
    // May list the same record twice. That does no harm: sharing is decided by comparing handles,
    // and dropping a user erases all its repeats.
    if (const auto x = doc.extension_dictionary_handle(h, &owned)) add_user(*x, h);
  }
  for (const auto& [owner, x] : doc.table_record_xdictionaries)
    if (x != kNoHandle) add_user(x, owner);
}

void PrivateDictionaries::add_user(Handle dictionary, Handle user) { users_[dictionary].push_back(user); }

void PrivateDictionaries::drop_user(Handle dictionary, Handle user) {
  const auto it = users_.find(dictionary);
  if (it != users_.end()) std::erase(it->second, user);
}

bool PrivateDictionaries::shared(Handle dictionary, Handle owner) const {
  const auto it = users_.find(dictionary);
  return it != users_.end() && std::ranges::any_of(it->second, [&](Handle u) { return u != owner; });
}

// The result is not yet in the document when it is new or a copy, and its handle is 0 when none
// could be allocated.
Dictionary PrivateDictionaries::private_extension_dictionary(Handle owner, std::optional<Handle> current) {
  const Dictionary* found = nullptr;
  if (current && !doc_.objects.empty()) found = doc_.get_object_as<Dictionary>(*current);
  if (found == nullptr) {
    return Dictionary::make(doc_.allocate_handle(), owner);
  }
  Dictionary source = *found;
  // Being the sole user is not enough: a dictionary whose owner field names another record is
  // copied as well.
  if (!shared(source.handle, owner) && source.owner == owner && source.handle != kNoHandle) return source;

  const Handle source_handle = source.handle;
  Dictionary copy = std::move(source);
  // Asks the document rather than trusting the field alone, so that the copying below starts from
  // the handle it reports.
  copy.xdictionary_handle = doc_.extension_dictionary_handle(source_handle);
  copy.handle = doc_.allocate_handle();
  copy.owner = owner;
  if (copy.handle == kNoHandle) return copy;
  // Seeded with the dictionary itself, so links from the copied objects back to the source
  // dictionary end at the copy.
  CopiedHandles copied{{source_handle, copy.handle}};
  copy_dictionary_children(doc_, copy, source_handle, copied, 0);
  // Runs after all copying because an object may refer to one that was copied later than itself.
  for (const auto& [from, to] : copied) {
    if (to == copy.handle) continue;
    if (objects::Object* o = doc_.get_object_mut(to)) {
      private_redirect_copy(copied, *o);
      if (const auto x = present_handle(o->xdictionary_handle)) add_user(*x, to);
    }
  }
  // Gives each copy, the new dictionary included, its own side map entry when its source's
  // extension dictionary was copied too.
  for (const auto& [from, to] : copied) {
    const objects::Object* o = doc_.get_object(from);
    if (o == nullptr) continue;
    const auto x = present_handle(o->xdictionary_handle);
    if (!x) continue;
    if (const auto it = copied.find(*x); it != copied.end()) {
      doc_.table_record_xdictionaries.insert_or_assign(to, it->second);
      add_user(it->second, to);
    }
  }
  // Catches entries that were not taken themselves but whose object was copied through another
  // link.
  for (auto& e : copy.entries) e.handle = private_redirect(copied, e.handle);
  private_redirect_all(copied, copy.reactors);
  return copy;
}

// The owner already names the returned dictionary, so the caller has to insert it. With handle 0
// the owner is left untouched.
Dictionary PrivateDictionaries::attach(Handle owner, std::optional<Handle> current) {
  Dictionary d = private_extension_dictionary(owner, current);
  if (d.handle == kNoHandle) return d;
  if (doc_.get_entity(owner) != nullptr) {
    if (entities::Entity* e = doc_.get_entity_mut(owner)) e->common_mut().set_xdictionary_handle(d.handle);
  } else if (objects::Object* o = doc_.get_object_mut(owner)) {
    o->xdictionary_handle = d.handle;
  }
  // Dropping before adding leaves the owner listed once even when the current dictionary is kept.
  if (current) drop_user(*current, owner);
  add_user(d.handle, owner);
  doc_.table_record_xdictionaries.insert_or_assign(owner, d.handle);
  return d;
}

void PrivateDictionaries::store_into(Dictionary d, std::string_view key, std::vector<objects::XRecordEntry> entries) {
  if (d.handle == kNoHandle) return;
  Handle h = kNoHandle;
  if (const auto entry = d.get(key)) {
    const auto* x = doc_.get_object_as<XRecord>(*entry);
    // The handle is reused only for an xrecord this dictionary owns; an object owned elsewhere
    // stays as it is and the key moves to a new handle.
    if (x != nullptr && x->owner == d.handle) h = *entry;
  }
  if (h == kNoHandle) h = doc_.allocate_handle();
  if (h == kNoHandle) return;
  XRecord x;
  x.name = std::string(key);
  x.handle = h;
  x.owner = d.handle;
  x.cloning_flags = 0;
  x.entries = std::move(entries);
  if (std::ranges::any_of(x.entries, [](const auto& e) { return e.kind == objects::XRecordValueKind::Handle; }))
    x.synchronize_object_references();
  // Names differing only in case are removed too, so one entry remains for the key.
  std::erase_if(d.entries, [&](const objects::DictionaryEntry& e) { return private_dict_name_is(e.name, key); });
  d.add_entry(std::string(key), h);
  d.set_entry_hard_owner(key, true);
  doc_.insert_object(std::move(x));
  doc_.insert_object(std::move(d));
}

void PrivateDictionaries::store_keyed_xrecord(Handle owner, std::optional<Handle> current, std::string_view key,
                                              std::vector<objects::XRecordEntry> entries) {
  store_into(attach(owner, current), key, std::move(entries));
}

void PrivateDictionaries::remove_keyed_xrecord(Handle owner, std::optional<Handle> current, std::string_view key) {
  // Attaching first means a shared dictionary is copied and the key goes from the copy, while the
  // other users keep theirs.
  Dictionary d = attach(owner, current);
  if (d.handle == kNoHandle) return;
  remove_dictionary_key(doc_, d, key);
  doc_.insert_object(std::move(d));
}

}  // namespace drevanto::io::loft_parameters
