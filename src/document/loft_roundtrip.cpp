/*
 * Puts loft data kept in xrecords back into the lofted surfaces and history nodes it belongs to. A
 * scan of dictionary entry names first decides whether there is anything to do. Four passes then
 * follow, and each collects decoded values by handle while it walks the document and writes them
 * only after the walk. The three surface passes leave alone a surface that already holds the data
 * in question.
 */
#include "document/loft_roundtrip.hpp"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "entities/surface.hpp"
#include "io/loft_parameters/loft_xrecords.hpp"
#include "notification/notification.hpp"
#include "objects/dictionary.hpp"
#include "objects/dynamic_block.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::document {

namespace {

namespace lp = io::loft_parameters;
using objects::DynamicBlockData;
using objects::DynamicBlockKind;

bool names_loft_key(std::string_view name) {
  // The whole name has to match, in any letter case; a longer name that merely starts with a key
  // does not count.
  for (const std::string_view key : {lp::kLoftOptionsKey, lp::kLoftCurvesKey, lp::kLoftReferencesKey, lp::kSurfaceHistoryKey})
    if (name.size() == key.size() && eq_ignore_ascii_case(name, key)) return true;
  return false;
}

// A drawing without any of the keys costs one look at the dictionaries' entries.
bool any_loft_record(const CadDocument& doc) {
  // Only names are compared here. A match just lets the passes run, and they check the objects
  // behind the entries themselves.
  for (const auto& [h, box] : doc.objects)
    if (const auto* d = box.as<objects::Dictionary>())
      if (std::ranges::any_of(d->entries, [](const auto& e) { return names_loft_key(e.name); })) return true;
  return false;
}

entities::LoftedSurfaceParameters* lofted_mut(entities::Entity* e) {
  if (e == nullptr || e->kind() != entities::EntityType::Surface) return nullptr;
  auto& s = static_cast<entities::Surface&>(*e);
  if (s.surface_kind != entities::SurfaceKind::Lofted) return nullptr;
  // Yields null when the surface is marked as lofted but its variant holds other parameters, so
  // callers need only the one null test.
  return std::get_if<entities::LoftedSurfaceParameters>(&s.parameters);
}

const entities::LoftedSurfaceParameters* lofted_of(const entities::Entity& e) {
  // The cast is sound because lofted_mut only reads the entity, and the result is const again.
  return lofted_mut(const_cast<entities::Entity*>(&e));
}

bool is_loft_node(const objects::Object* o) {
  const auto* d = objects::object_cast<DynamicBlockData>(o);
  if (d == nullptr || d->data.kind != DynamicBlockKind::SolidHistoryNode) return false;
  const auto* n = d->data.as<objects::SolidHistoryNode>();
  // Testing the variant here is what lets restore_loft_options call std::get for ShLoft without a
  // throw.
  return n != nullptr && n->kind == objects::SolidHistoryNodeKind::Loft && std::holds_alternative<objects::ShLoft>(n->data);
}

// The xrecord under `key` in the extension dictionary of `h`.
const objects::XRecord* loft_xrecord(const CadDocument& doc, Handle h, std::string_view key,
                                     const CadDocument::OwnedDictionaryIndex& owned) {
  // Each step of the lookup may come up empty, and the result is then null; callers treat that as
  // nothing to restore.
  const auto d = doc.extension_dictionary_handle(h, &owned);
  const auto* dict = d ? doc.get_object_as<objects::Dictionary>(*d) : nullptr;
  if (dict == nullptr) return nullptr;
  const auto entry = dict->get(key);
  return entry ? doc.get_object_as<objects::XRecord>(*entry) : nullptr;
}

void restore_loft_references(CadDocument& doc, const CadDocument::OwnedDictionaryIndex& owned) {
  std::vector<std::pair<Handle, lp::LoftReferences>> found;
  for (const auto& slot : doc.entities) {
    if (slot == nullptr) continue;
    const auto* p = lofted_of(*slot);
    // The three kinds of reference are restored as a set. A single guide handle already present is
    // enough to skip the surface, so stored and present references are never mixed.
    if (p == nullptr || !p->cross_section_handles.empty() || !p->guide_handles.empty() || p->path_handle) continue;
    const auto* x = loft_xrecord(doc, slot->common().handle, lp::kLoftReferencesKey, owned);
    if (x == nullptr || x->entries.empty()) continue;
    if (auto refs = lp::decode_loft_references_xrecord(x->entries)) found.emplace_back(slot->common().handle, std::move(*refs));
  }
  // Mutable access waits until the scan has ended, so the entities are not changed while the loop
  // above walks them. The entity is looked up and checked again by handle.
  for (auto& [h, refs] : found)
    if (auto* p = lofted_mut(doc.get_entity_mut(h))) {
      p->cross_section_handles = std::move(refs.cross_sections);
      p->guide_handles = std::move(refs.guides);
      p->path_handle = refs.path;
    }
}

void restore_loft_curves(CadDocument& doc) {
  std::vector<std::pair<Handle, lp::LoftCurves>> found;
  for (const auto& slot : doc.entities) {
    if (slot == nullptr) continue;
    const auto* p = lofted_of(*slot);
    const auto xdict = slot->common().xdictionary_handle();
    // This pass concerns the curves themselves, not handles to them, and again any one present
    // skips the surface. It uses only the extension dictionary the entity names itself, without
    // the ownership index.
    if (p == nullptr || !p->cross_sections.empty() || !p->guides.empty() || p->path || !xdict) continue;
    const auto* dict = doc.get_object_as<objects::Dictionary>(*xdict);
    const auto entry = dict != nullptr ? dict->get(lp::kLoftCurvesKey) : std::nullopt;
    const auto* x = entry ? doc.get_object_as<objects::XRecord>(*entry) : nullptr;
    if (x == nullptr) continue;
    if (auto curves = lp::decode_loft_curves_xrecord(x->entries)) found.emplace_back(slot->common().handle, std::move(*curves));
  }
  for (auto& [h, curves] : found)
    if (auto* p = lofted_mut(doc.get_entity_mut(h))) {
      p->cross_sections = std::move(curves.cross_sections);
      p->guides = std::move(curves.guides);
      p->path = std::move(curves.path);
    }
}

void restore_surface_history(CadDocument& doc, const CadDocument::OwnedDictionaryIndex& owned) {
  std::vector<std::pair<Handle, Handle>> found;
  for (const auto& slot : doc.entities) {
    if (slot == nullptr || slot->kind() != entities::EntityType::Surface) continue;
    const auto& s = static_cast<const entities::Surface&>(*slot);
    // A missing handle and a zero handle both count as having no history.
    if (s.history_handle.value_or(kNoHandle) != kNoHandle) continue;
    const auto* x = loft_xrecord(doc, s.common.handle, lp::kSurfaceHistoryKey, owned);
    if (x == nullptr || x->entries.empty()) continue;
    const auto history = lp::decode_surface_history_xrecord(x->entries);
    if (!history) continue;
    const auto* d = doc.get_object_as<DynamicBlockData>(*history);
    // The stored handle is accepted only if it leads to a solid history owned by this very
    // surface. If surface 0x50 stores 0x51 but that object's owner is 0x60, the link is not
    // restored.
    if (d == nullptr || d->data.kind != DynamicBlockKind::SolidHistory || d->owner != s.common.handle) continue;
    found.emplace_back(s.common.handle, *history);
  }
  for (const auto& [h, history] : found) {
    entities::Entity* e = doc.get_entity_mut(h);
    if (e != nullptr && e->kind() == entities::EntityType::Surface) static_cast<entities::Surface*>(e)->history_handle = history;
  }
}

void restore_loft_options(CadDocument& doc) {
  std::vector<std::pair<Handle, objects::LoftOptions>> found;
  for (const auto& [h, box] : doc.objects) {
    if (!is_loft_node(box.get()) || !box->xdictionary_handle) continue;
    const auto* dict = doc.get_object_as<objects::Dictionary>(*box->xdictionary_handle);
    if (dict == nullptr || dict->entries.empty()) continue;
    // If several entries differ only in letter case, the first one wins.
    const auto entry = std::ranges::find_if(dict->entries, [](const objects::DictionaryEntry& e) {
      return e.name.size() == lp::kLoftOptionsKey.size() && eq_ignore_ascii_case(e.name, lp::kLoftOptionsKey);
    });
    if (entry == dict->entries.end()) continue;
    const auto* x = doc.get_object_as<objects::XRecord>(entry->handle);
    if (x == nullptr || x->entries.empty()) continue;
    if (auto options = lp::decode_loft_options_xrecord(x->entries)) found.emplace_back(h, std::move(*options));
  }
  for (auto& [h, options] : found) {
    objects::Object* o = doc.get_object_mut(h);
    // The same test as in the scan guards the std::get calls below, which would throw on another
    // kind of node.
    if (!is_loft_node(o)) continue;
    auto& node = std::get<objects::SolidHistoryNode>(static_cast<DynamicBlockData*>(o)->data.body);
    // Decoded options replace whatever the node holds; unlike the surface passes, this one does
    // not look for existing values.
    std::get<objects::ShLoft>(node.data).loft_options = std::move(options);
  }
}

}  // namespace

void restore_loft_roundtrip(CadDocument& doc) {
  // The cheap scan comes before the index is built, so a drawing without these keys does not pay
  // for it.
  if (doc.objects.empty() || !any_loft_record(doc)) return;
  // Built once and shared by two passes. It stays valid between them because the passes change
  // surfaces and history nodes, not dictionaries or their owners.
  const CadDocument::OwnedDictionaryIndex owned = doc.owned_dictionary_index();
  restore_loft_references(doc, owned);
  restore_loft_curves(doc);
  restore_surface_history(doc, owned);
  restore_loft_options(doc);
}

}  // namespace drevanto::document
