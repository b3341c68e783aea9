/*
 * Makes a drawing's internal references consistent before writing. A pass first inspects the
 * drawing through the const view and calls owned() only when it has found something to change, so
 * a drawing that needs nothing is not copied. The reference pass has two halves: collecting walks
 * the entities on the pool and notes handles and names, then applying makes the changes one after
 * another. The passes share no state but the PreparedDrawing, and a later one sees an earlier
 * one's changes because get() returns the copy once it exists.
 */
#include "cli/preparation.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "entities/hatch.hpp"
#include "entities/mline.hpp"
#include "entities/table.hpp"
#include "entities/underlay.hpp"
#include "objects/dictionary.hpp"
#include "objects/layout.hpp"
#include "objects/small_objects.hpp"
#include "objects/styles.hpp"
#include "parallel/pool.hpp"
#include "tables/table_key.hpp"

namespace drevanto::cli {

// The first call may copy the whole document, so a pass calls this only when it knows it has a
// change to make; later calls reuse the copy. An in-place document takes precedence, but get()
// does not look at it and keeps reading through `fixed`, so `fixed` must point at the same
// document for later passes to see the changes. A reference taken from get() before the copy was
// made still names the fixed document.
document::CadDocument& owned(PreparedDrawing& prepared) {
  if (prepared.in_place != nullptr) return *prepared.in_place;
  if (!prepared.copy) prepared.copy.emplace(*prepared.fixed);
  return *prepared.copy;
}

namespace {

using document::CadDocument;

bool lists(const std::vector<Handle>& handles, Handle h) { return std::ranges::find(handles, h) != handles.end(); }

// Keeps a reactor list free of repeats even when the same pair was collected twice, as happens for
// a boundary entity named by two paths of one hatch.
void append_once(std::vector<Handle>& handles, Handle h) {
  if (!lists(handles, h)) handles.push_back(h);
}

// What the references pass found, collected before anything changes.
struct ReferenceRepairs {
  std::vector<std::pair<Handle, Handle>> table_styles;    // table, style
  std::vector<std::pair<Handle, Handle>> underlay_reactors;  // definition, underlay
  std::vector<std::pair<Handle, Handle>> mline_styles;    // multiline, style
  std::vector<std::pair<Handle, std::string>> table_blocks;  // table, block name
  std::vector<std::pair<Handle, Handle>> boundary_reactors;  // boundary entity, hatch
  std::vector<Handle> dissociate;                           // hatches
  bool layout_dictionary_out_of_step = false;
  Handle layout_dictionary = kNoHandle;

  // The dictionary handle is not tested: it is filled in whenever a layout dictionary is found, in
  // step or not.
  bool empty() const {
    return table_styles.empty() && underlay_reactors.empty() && mline_styles.empty() && table_blocks.empty() &&
           boundary_reactors.empty() && dissociate.empty() && !layout_dictionary_out_of_step;
  }
};

const objects::Dictionary* root_dictionary(const CadDocument& doc) {
  return doc.get_object_as<objects::Dictionary>(doc.header.named_objects_dictionary_handle);
}

// One source handle that leads nowhere dissociates the whole hatch, and so does having no source
// handles at all. With sources 2A, 2B and 2C of which 2B is gone, the hatch goes to `dissociate`,
// and 2A and 2C get no reactor for it.
void collect_hatch(const CadDocument& doc, const entities::Hatch& hatch, ReferenceRepairs& out) {
  if (!hatch.associative) return;
  std::vector<Handle> boundary;
  for (const auto& path : hatch.boundary_paths) boundary.insert(boundary.end(), path.source_handles.begin(), path.source_handles.end());
  const bool gone = std::ranges::any_of(boundary, [&](Handle h) { return doc.get_entity(h) == nullptr; });
  if (boundary.empty() || gone) {
    out.dissociate.push_back(hatch.handle());
    return;
  }
  // The lookup can be dereferenced without a test because `gone` has already ruled out null for
  // these handles.
  for (const Handle h : boundary)
    if (!lists(doc.get_entity(h)->common().reactors(), hatch.handle())) out.boundary_reactors.emplace_back(h, hatch.handle());
}

// The first multiline style of each name (in any case), in the objects' order: built when the
// first multiline without a style asks, once for them all (a walk over the objects per multiline
// made a drawing of many of them quadratic).
class MLineStylesByName {
 public:
  explicit MLineStylesByName(const CadDocument& doc) : doc_(doc) {}
  std::optional<Handle> find(std::string_view name) const {
    // The pieces of the walk share this object across pool threads: one caller builds the map
    // while the others wait, and afterwards it is only read. emplace leaves an existing key alone,
    // which is what lets the first style of a name win.
    std::call_once(built_, [&] {
      for (const auto& [h, box] : doc_.objects)
        if (const auto* s = objects::object_cast<objects::MLineStyle>(box.get()))
          by_name_.emplace(tables::ascii_upper(s->name), h);
    });
    const auto it = by_name_.find(tables::ascii_upper(name));
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
  }

 private:
  const CadDocument& doc_;
  mutable std::once_flag built_;
  mutable std::unordered_map<std::string, Handle> by_name_;
};

void collect_mline(const CadDocument& doc, const MLineStylesByName& styles, const entities::MLine& mline,
                   ReferenceRepairs& out) {
  // A missing handle and a null one count alike; a handle that is set is kept without being looked
  // up.
  if (mline.style_handle.value_or(kNoHandle) != kNoHandle) return;
  // An unknown style name falls back to the header's style. If that is null too, nothing is
  // recorded and the multiline stays as it is.
  const Handle style = styles.find(mline.style_name).value_or(doc.header.cmlstyle_handle);
  if (style != kNoHandle) out.mline_styles.emplace_back(mline.handle(), style);
}

std::optional<Handle> table_style_for(const CadDocument& doc) {
  const objects::Dictionary* root = root_dictionary(doc);
  if (root == nullptr) return std::nullopt;
  const auto styles_handle = root->get("ACAD_TABLESTYLE");
  const auto* styles = styles_handle ? doc.get_object_as<objects::Dictionary>(*styles_handle) : nullptr;
  if (styles == nullptr) return std::nullopt;
  auto entry = styles->get(doc.header.ctablestyle);
  // "Standard" is tried only when the current style's name has no entry, not when its entry leads
  // to something other than a table style; that case yields no style.
  if (!entry) entry = styles->get("Standard");
  if (!entry || doc.get_object_as<objects::TableStyle>(*entry) == nullptr) return std::nullopt;
  return entry;
}

void collect_table(const CadDocument& doc, const entities::Table& table, ReferenceRepairs& out) {
  if (table.style_handle.value_or(kNoHandle) == kNoHandle)
    if (const auto style = table_style_for(doc)) out.table_styles.emplace_back(table.handle(), *style);

  const tables::BlockRecord* candidate = nullptr;
  if (table.block_record_handle) candidate = doc.block_records.find_by_handle(*table.block_record_handle);
  // The name decides only when the handle finds no record. A table whose handle leads to "*T3" but
  // whose block name says "*T1" is therefore recorded for repair under "*T3".
  if (candidate == nullptr) candidate = doc.block_records.get(table.block_name);
  // Correct references are not enough: a table is also recorded when its block lacks a begin or
  // end handle, so that table_block can supply it.
  const bool in_order = candidate != nullptr && table.block_record_handle.value_or(kNoHandle) != kNoHandle &&
                        *table.block_record_handle == candidate->handle && table.block_name == candidate->name &&
                        candidate->block_entity_handle != kNoHandle && candidate->block_end_handle != kNoHandle;
  // With no record found, the table's own name is passed on, possibly empty; table_block then
  // creates the record and picks a name if there is none.
  if (!in_order) out.table_blocks.emplace_back(table.handle(), candidate != nullptr ? candidate->name : table.block_name);
}

void collect_underlay(const CadDocument& doc, const entities::Underlay& underlay, ReferenceRepairs& out) {
  const auto* def = doc.get_object_as<objects::UnderlayDefinition>(underlay.definition_handle);
  if (def != nullptr && !lists(def->reactors, underlay.handle()))
    out.underlay_reactors.emplace_back(underlay.definition_handle, underlay.handle());
}

void collect_layout_dictionary(const CadDocument& doc, ReferenceRepairs& out) {
  Handle dict_handle = doc.header.layout_dictionary_handle;
  // The root dictionary's entry overrides the header's handle.
  if (const objects::Dictionary* root = root_dictionary(doc))
    if (const auto entry = root->get("ACAD_LAYOUT")) dict_handle = *entry;
  const auto* dict = doc.get_object_as<objects::Dictionary>(dict_handle);
  if (dict == nullptr) return;
  std::size_t layouts = 0;
  for (const auto& [h, box] : doc.objects)
    if (objects::object_cast<objects::Layout>(box.get()) != nullptr) ++layouts;
  std::unordered_set<Handle> matched;
  for (const auto& entry : dict->entries) {
    const auto* layout = doc.get_object_as<objects::Layout>(entry.handle);
    if (layout != nullptr && layout->name == entry.name) matched.insert(entry.handle);
  }
  out.layout_dictionary = dict_handle;
  // In step means that entries, distinct matching layouts and layouts in the drawing are equal in
  // number. Three layouts and three entries, one under an outdated name, give 3 entries but 2
  // matches, so the dictionary is rebuilt. Two entries for the same layout also fail, since the
  // set counts its handle once.
  out.layout_dictionary_out_of_step = dict->entries.size() != matched.size() || matched.size() != layouts;
}

template <typename T>
void append(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

ReferenceRepairs collect_reference_repairs(const CadDocument& doc) {
  // Pieces of a fraction of a millisecond on the pool, joined in entity order: the walk reads
  // every entity, most of them only for their kind.
  constexpr std::size_t kPiece = 8192;
  const auto& list = doc.entities;
  std::vector<ReferenceRepairs> parts(parallel::piece_count(list.size(), kPiece));
  const MLineStylesByName styles(doc);
  parallel::for_each_piece(list.size(), kPiece, [&](std::size_t piece, std::size_t first, std::size_t last) {
    // A piece writes to its own slot alone, so the threads need no lock.
    ReferenceRepairs& out = parts[piece];
    for (std::size_t i = first; i < last; ++i) {
      const auto& slot = list[i];
      if (slot == nullptr) continue;
      switch (slot->kind()) {
        case entities::EntityType::Hatch: collect_hatch(doc, static_cast<const entities::Hatch&>(*slot), out); break;
        case entities::EntityType::MLine:
          collect_mline(doc, styles, static_cast<const entities::MLine&>(*slot), out);
          break;
        case entities::EntityType::Table: collect_table(doc, static_cast<const entities::Table&>(*slot), out); break;
        case entities::EntityType::Underlay:
          collect_underlay(doc, static_cast<const entities::Underlay&>(*slot), out);
          break;
        default: break;
      }
    }
  });
  // Joining in piece order makes the result independent of which thread finished first. That
  // matters for table_blocks, whose order decides which table gets which new handle and "*T" name.
  ReferenceRepairs out = std::move(parts[0]);
  for (std::size_t piece = 1; piece < parts.size(); ++piece) {
    ReferenceRepairs& p = parts[piece];
    append(out.table_styles, p.table_styles);
    append(out.underlay_reactors, p.underlay_reactors);
    append(out.mline_styles, p.mline_styles);
    append(out.table_blocks, p.table_blocks);
    append(out.boundary_reactors, p.boundary_reactors);
    append(out.dissociate, p.dissociate);
  }
  collect_layout_dictionary(doc, out);
  return out;
}

// Null when the handle leads nowhere or to another kind; the kind test has to precede the cast,
// which checks nothing itself.
template <typename T>
T* entity_as_mut(CadDocument& doc, Handle h) {
  const entities::Entity* e = doc.get_entity(h);
  if (e == nullptr || e->kind() != T::kKind) return nullptr;
  return static_cast<T*>(doc.get_entity_mut(h));
}

// The record the table's graphics live in: an existing one made whole, or a new anonymous one.
const tables::BlockRecord& table_block(CadDocument& doc, const std::string& name) {
  if (!name.empty())
    if (tables::BlockRecord* record = doc.block_records.get_mut(name)) {
      if (record->name.size() > 1 && record->name.starts_with("*T")) record->flags |= 1;
      // Handles already present are kept, so existing references to the record and its begin and
      // end stay valid.
      if (record->handle == kNoHandle) record->handle = doc.allocate_handle();
      if (record->block_entity_handle == kNoHandle) record->block_entity_handle = doc.allocate_handle();
      if (record->block_end_handle == kNoHandle) record->block_end_handle = doc.allocate_handle();
      return *record;
    }
  std::string chosen = name;
  // Skipped when a name was given. Otherwise the first free number is taken: with "*T1" and "*T2"
  // present, the result is "*T3". The record is inserted before returning, so the next nameless
  // table finds "*T3" in use and gets "*T4".
  for (std::uint64_t n = 1; chosen.empty(); ++n) {
    std::string candidate = "*T" + std::to_string(n);
    if (!doc.block_records.contains(candidate)) chosen = std::move(candidate);
  }
  tables::BlockRecord record = tables::BlockRecord::named(chosen);
  record.handle = doc.allocate_handle();
  record.block_entity_handle = doc.allocate_handle();
  record.block_end_handle = doc.allocate_handle();
  record.flags = chosen.starts_with('*') ? 1 : 0;
  record.explodable = true;
  record.scale_uniformly = false;
  doc.block_records.insert_or_replace(std::move(record));
  return *doc.block_records.get(chosen);
}

void apply_reference_repairs(CadDocument& doc, const ReferenceRepairs& r) {
  for (const auto& [table, style] : r.table_styles)
    if (auto* t = entity_as_mut<entities::Table>(doc, table)) t->style_handle = style;
  for (const auto& [def, underlay] : r.underlay_reactors)
    if (auto* d = doc.get_object_as_mut<objects::UnderlayDefinition>(def)) append_once(d->reactors, underlay);
  for (const auto& [mline, style] : r.mline_styles)
    if (auto* m = entity_as_mut<entities::MLine>(doc, mline)) m->style_handle = style;
  if (!r.table_blocks.empty()) {
    // Comes before the loop because table_block draws new handles from the document.
    doc.refresh_next_handle();
    for (const auto& [table, name] : r.table_blocks) {
      const tables::BlockRecord& record = table_block(doc, name);
      const Handle record_handle = record.handle;
      std::string record_name = record.name;
      if (auto* t = entity_as_mut<entities::Table>(doc, table)) {
        t->block_record_handle = record_handle;
        t->block_name = std::move(record_name);
      }
    }
  }
  for (const auto& [boundary, hatch] : r.boundary_reactors)
    if (entities::Entity* e = doc.get_entity_mut(boundary)) append_once(e->common_mut().reactors_mut(), hatch);
  for (const Handle hatch : r.dissociate)
    if (auto* h = entity_as_mut<entities::Hatch>(doc, hatch)) {
      h->associative = false;
      for (auto& path : h->boundary_paths) path.source_handles.clear();
    }
  if (r.layout_dictionary_out_of_step) {
    // Ordered by handle, so the rebuilt dictionary does not depend on the order of the objects.
    // The names are copied before any object is changed.
    std::map<Handle, std::string> layouts;
    for (const auto& [h, box] : doc.objects)
      if (const auto* layout = objects::object_cast<objects::Layout>(box.get())) layouts.emplace(h, layout->name);
    if (auto* dict = doc.get_object_as_mut<objects::Dictionary>(r.layout_dictionary)) {
      dict->entries.clear();
      std::unordered_set<std::string> added;
      // Of several layouts with one name, the lowest handle gets the entry; the others get none,
      // though the loop below still sets their owner.
      for (const auto& [h, name] : layouts)
        if (added.insert(name).second) dict->add_entry(name, h);
    }
    for (const auto& [h, name] : layouts)
      if (auto* layout = doc.get_object_as_mut<objects::Layout>(h)) layout->owner = r.layout_dictionary;
  }
}

// An elevation other than zero counts as deliberately set and is left alone.
bool is_active_at_ground(const tables::VPort& vport) {
  return vport.name.size() == 7 && eq_ignore_ascii_case(vport.name, "*Active") && vport.elevation == 0.0;
}

}  // namespace

void prepare_database_references(PreparedDrawing& prepared) {
  // The repairs hold handles and strings, not pointers into the document, so they still apply
  // after owned() has replaced the fixed document by its copy.
  const ReferenceRepairs repairs = collect_reference_repairs(prepared.get());
  if (repairs.empty()) return;
  apply_reference_repairs(owned(prepared), repairs);
}

void prepare_table_keys(PreparedDrawing& prepared) {
  if (!prepared.get().has_stale_table_keys()) return;
  owned(prepared).resync_table_keys();
}

void prepare_active_viewport_elevation(PreparedDrawing& prepared) {
  const double elevation = prepared.get().header.elevation;
  if (elevation == 0.0) return;
  // This refers to the document as it was before owned(), so it serves the test only; the loop
  // below fetches the viewports again from the document it may change. With a drawing elevation of
  // 2.5, active viewports at 0 and 1 end at 2.5 and 1.
  const auto& vports = prepared.get().vports;
  if (std::ranges::none_of(vports, [](const auto& entry) { return is_active_at_ground(entry.second); })) return;
  for (auto& [key, vport] : owned(prepared).vports)
    if (is_active_at_ground(vport)) vport.elevation = elevation;
}

}  // namespace drevanto::cli
