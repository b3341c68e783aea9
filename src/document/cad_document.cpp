/*
 * Ties the entities, objects and block records of a drawing together by handles. Entities sit in
 * one vector; entity_index maps a handle to a position there, and block records list the handles
 * they hold. New handles come from next_handle and header.handseed, which the entity-adding
 * functions keep above the handles they meet. An entity that arrives with a taken handle is noted
 * and renumbered later by rehandle_clashing_entities. Several of the changing paths first report
 * an entity's earlier state to an EntityChangeRecorder, if the current thread has registered one
 * for the document.
 */
#include "document/cad_document.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "entities/seqend_handle.hpp"
#include "entities/sub_record_handles.hpp"
#include "objects/all.hpp"
#include "objects/color_book.hpp"
#include "parallel/pool.hpp"

namespace drevanto::document {

// ---- change recorder ---------------------------------------------------------------------------

void EntityChangeRecorder::record(Handle h, std::shared_ptr<const entities::Entity> prior) {
  std::lock_guard<std::mutex> guard(lock_);
  // Only the first report of a handle counts: it holds the state before the whole run of changes,
  // while later calls would hand over a state already changed.
  if (prior_.contains(h)) return;
  order_.push_back(h);
  prior_.emplace(h, std::move(prior));
}

std::vector<Handle> EntityChangeRecorder::order() const {
  // The list is copied under the lock, so a caller can walk the result while other threads go on
  // recording.
  std::lock_guard<std::mutex> guard(lock_);
  return order_;
}

std::optional<std::shared_ptr<const entities::Entity>> EntityChangeRecorder::prior(Handle h) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = prior_.find(h);
  // Two kinds of absence: nullopt means the handle was never recorded, while a null pointer inside
  // the result means it was recorded without an earlier state, as add_entity does.
  if (it == prior_.end()) return std::nullopt;
  return it->second;
}

namespace {

using Registry = std::unordered_map<const CadDocument*, std::shared_ptr<EntityChangeRecorder>>;

Registry& registry() {
  // One registry per thread: a recorder registered on one thread is not found by changes made on
  // another.
  thread_local Registry r;
  return r;
}

}  // namespace

std::shared_ptr<EntityChangeRecorder> change_recorder_for(const CadDocument& doc) {
  auto& r = registry();
  if (r.empty()) return nullptr;
  auto it = r.find(&doc);
  return it == r.end() ? nullptr : it->second;
}

std::shared_ptr<EntityChangeRecorder> register_change_recorder(const CadDocument& doc) {
  // Asking twice for one document gives the same recorder. The key is the document's address, so
  // unregister_change_recorder has to run before another document can take that address.
  auto& slot = registry()[&doc];
  if (!slot) slot = std::make_shared<EntityChangeRecorder>();
  return slot;
}

void unregister_change_recorder(const CadDocument& doc) { registry().erase(&doc); }

// ---- colour books ------------------------------------------------------------------------------

bool apply_color_book_match(const std::vector<ColorBookEntry>& entries, entities::EntityCommon& target) {
  const ColorBookEntry* found = nullptr;
  // The handle has the first say. If it matches no entry, the search goes on by name, so an
  // outdated handle can be mended from the name.
  if (const auto book_handle = target.style_refs().color_book_handle) {
    for (const auto& e : entries)
      if (e.handle == *book_handle) {
        found = &e;
        break;
      }
  }
  if (found == nullptr) {
    if (!target.color_name()) return false;
    const auto [book, color] = objects::split_color_book_name(*target.color_name());
    if (!book || !color) return false;
    for (const auto& e : entries)
      if (eq_ignore_ascii_case(e.book_name, *book) && eq_ignore_ascii_case(e.color_name, *color)) {
        found = &e;
        break;
      }
    if (found == nullptr) return false;
  }
  // Handle, colour and name are all rewritten from the entry found, so the three agree whichever
  // of them led to it. The paths that return false leave the target as it was.
  target.style_refs_mut().color_book_handle = found->handle;
  target.color = found->color;
  target.color_name_mut() = objects::join_color_book_name(found->book_name, found->color_name);
  return true;
}

// ---- document ----------------------------------------------------------------------------------

CadDocument::CadDocument() { create_defaults(); }

CadDocument CadDocument::bare() { return CadDocument(BareTag{}); }

Handle CadDocument::allocate_handle() {
  constexpr Handle kTop = std::numeric_limits<Handle>::max();
  // Once the top handle is gone, callers get kNoHandle and the record is counted; the counter
  // stops at its maximum instead of wrapping to 0.
  if (handles_exhausted) {
    if (unhandled_records < std::numeric_limits<std::uint64_t>::max()) ++unhandled_records;
    return kNoHandle;
  }
  // Either counter may be ahead. With next_handle 0x30 and handseed 0x50 the result is 0x50, and
  // both become 0x51.
  const Handle h = std::max(next_handle, header.handseed);
  // The top handle itself is still given out, once; the call after that is the first to fail.
  if (h == kTop) {
    handles_exhausted = true;
    next_handle = kTop;
    header.handseed = kTop;
    return h;
  }
  next_handle = h + 1;
  header.handseed = h + 1;
  return h;
}

namespace {

// The top handle has no successor: taking it is noted instead of wrapping round.
void raise_above(Handle& u, bool& exhausted, Handle h) {
  if (h == std::numeric_limits<Handle>::max()) exhausted = true;
  const Handle next = h == std::numeric_limits<Handle>::max() ? h : h + 1;
  if (next > u) u = next;
}

}  // namespace

void CadDocument::refresh_next_handle() {
  // Starts from the present value, so the result never goes down, even after records were removed.
  Handle u = next_handle;
  auto raise = [this](Handle& to, Handle h) { raise_above(to, handles_exhausted, h); };
  visit_tables([&](const auto& table) {
    raise(u, table.handle);
    for (const auto& [key, record] : table) raise(u, record.handle);
  });
  for (const auto& [key, br] : block_records) {
    raise(u, br.block_entity_handle);
    raise(u, br.block_end_handle);
    // Handles listed by a block record count as used even if no entity carries them.
    for (Handle h : br.entity_handles) raise(u, h);
  }
  // The entities in pieces on the pool: a walk over every record's memory, tens of thousands of
  // them in a large drawing. The maximum does not depend on how they are cut.
  constexpr std::size_t kPiece = 8192;
  struct Top {
    Handle u = 0;
    bool exhausted = false;
  };
  // One slot per piece, so the pieces share no counter and need no lock. The members next_handle
  // and handles_exhausted are left to the merge below.
  std::vector<Top> tops(parallel::piece_count(entities.size(), kPiece));
  parallel::for_each_piece(entities.size(), kPiece, [&](std::size_t piece, std::size_t first, std::size_t last) {
    // Kept here and stored once: the pieces' slots share cache lines.
    Top top;
    for (std::size_t i = first; i < last; ++i) {
      const entities::Entity& e = *entities[i];
      raise_above(top.u, top.exhausted, e.common().handle);
      // A SEQEND handle kept from the source is in use too, and so are the handles of the
      // vertices, faces and attributes written as records of their own.
      if (const std::optional<Handle> seqend = entities::kept_seqend_handle(e); seqend && *seqend != 0)
        raise_above(top.u, top.exhausted, *seqend);
      entities::for_each_sub_record_handle(e, [&](Handle h) { raise_above(top.u, top.exhausted, h); });
    }
    tops[piece] = top;
  });
  for (const Top& top : tops) {
    u = std::max(u, top.u);
    handles_exhausted = handles_exhausted || top.exhausted;
  }
  for (const auto& [h, obj] : objects) raise(u, h);
  next_handle = u;
  // The seed is only raised, so a higher one already in the header survives.
  header.handseed = std::max(header.handseed, u);
}

std::uint64_t CadDocument::drawn_entity_count() const {
  // Each kind is read from the record itself: in pieces on the pool for a large drawing.
  constexpr std::size_t kPiece = 8192;
  std::vector<std::uint64_t> counts(parallel::piece_count(entities.size(), kPiece), 0);
  parallel::for_each_piece(entities.size(), kPiece, [&](std::size_t piece, std::size_t first, std::size_t last) {
    // Counted here and stored once: the pieces' counts share cache lines.
    std::uint64_t n = 0;
    for (std::size_t i = first; i < last; ++i) {
      const auto& e = entities[i];
      if (e && e->kind() != entities::EntityType::Block && e->kind() != entities::EntityType::BlockEnd) ++n;
    }
    counts[piece] = n;
  });
  std::uint64_t n = 0;
  for (const std::uint64_t c : counts) n += c;
  return n;
}

std::size_t CadDocument::table_record_count() const {
  std::size_t n = 0;
  visit_tables([&](const auto& table) { n += table.size(); });
  return n;
}

bool CadDocument::has_stale_table_keys() const {
  // The first six tables must be keyed by the plain upper-cased name; the others also accept the
  // unique-add suffix.
  auto plain_stale = [](const auto& table) {
    // Catches a record renamed in place: the table still files it under the key made from its old
    // name.
    for (const auto& [key, record] : table)
      if (key != tables::table_key(record.name)) return true;
    return false;
  };
  return plain_stale(layers) || plain_stale(line_types) || plain_stale(text_styles) || plain_stale(dim_styles) ||
         plain_stale(app_ids) || plain_stale(views) || vports.has_stale_keys() || ucss.has_stale_keys() ||
         vx_table_records.has_stale_keys() || block_records.has_stale_keys();
}

void CadDocument::keep_handle_in_use(Handle h) {
  if (h == kNoHandle) return;
  // The same rule as in raise_above: the top handle sets the flag, and next_handle stays on it.
  if (h == std::numeric_limits<Handle>::max()) handles_exhausted = true;
  if (h >= next_handle) {
    const Handle next = h == std::numeric_limits<Handle>::max() ? h : h + 1;
    next_handle = next;
    header.handseed = std::max(header.handseed, next);
  }
}

Handle CadDocument::take_entity_handle(entities::Entity& e) {
  const Handle given = e.handle();
  // A handle the entity brings along is kept even if another entity already holds it; index_entity
  // notices the clash.
  if (given != kNoHandle) {
    keep_handle_in_use(given);
    return given;
  }
  const Handle h = allocate_handle();
  e.set_handle(h);
  return h;
}

// The stored position is the one the entity is about to take, so it is read from entities.size()
// before the push_back. kNoHandle is exempt from the clash test: entities without a handle share
// one slot, which leads to the last one added.
void CadDocument::index_entity(Handle h, EntityPtr entity) {
  // A handle an earlier entity holds keeps leading to that one: overwriting the slot would lose
  // the first and lead every mention of the handle to the second.
  if (h != kNoHandle && entity_index.contains(h))
    clashing_entities.push_back(entities.size());
  else
    entity_index[h] = entities.size();
  entities.push_back(std::move(entity));
}

std::vector<std::pair<Handle, Handle>> CadDocument::rehandle_clashing_entities() {
  std::vector<std::pair<Handle, Handle>> moved;
  if (clashing_entities.empty()) return moved;
  // Above every handle in use, read records included.
  refresh_next_handle();
  moved.reserve(clashing_entities.size());
  // The list is emptied as the loop starts, so a second call has nothing to do. The positions stay
  // valid because the loop neither adds nor removes entities.
  for (const std::size_t at : std::exchange(clashing_entities, {})) {
    if (at >= entities.size() || !entities[at]) continue;
    const Handle old = entities[at]->handle();
    const Handle fresh = allocate_handle();
    // The pair is reported even when no handle is left; its second half is then kNoHandle and the
    // entity keeps the old handle.
    moved.emplace_back(old, fresh);
    if (fresh == kNoHandle) continue;
    if (auto rec = change_recorder_for(*this)) rec->record(fresh, nullptr);
    entities::Entity& e = entities::make_writable(entities[at]);
    e.set_handle(fresh);
    entity_index[fresh] = at;
    tables::BlockRecord* owner = block_records.find_by_handle_mut(e.common().owner);
    if (owner == nullptr) continue;
    auto& list = owner->entity_handles;
    // add_entity lists a shared handle once for each entity, so the first mention is left to the
    // entity that keeps it. [A, B, A] becomes [A, B, F]. With a single mention, the fresh handle
    // goes right after it: [A, B] becomes [A, F, B].
    const auto first = std::find(list.begin(), list.end(), old);
    if (first == list.end()) continue;
    if (const auto second = std::find(first + 1, list.end(), old); second != list.end())
      *second = fresh;
    else
      list.insert(first + 1, fresh);
  }
  return moved;
}

Handle CadDocument::add_entity(EntityPtr entity) {
  if (!entity) return kNoHandle;
  entities::Entity& e = entities::make_writable(entity);
  entities::EntityCommon& c = e.common_mut();
  c.raw_record.reset();
  c.filed_bits.reset();
  const Handle h = take_entity_handle(e);
  // A null prior tells the recorder that the entity did not exist before.
  if (auto rec = change_recorder_for(*this)) rec->record(h, nullptr);

  // Paper space is chosen only if space_given is set and the header knows its block record;
  // otherwise the entity goes to model space. An owner the entity already names is not touched
  // here.
  if (c.owner == kNoHandle) {
    if (c.space_given != 0 && c.space == entities::kSpacePaper && header.paper_space_block_record_handle != 0)
      c.owner = header.paper_space_block_record_handle;
    else if (header.model_space_block_record_handle != 0)
      c.owner = header.model_space_block_record_handle;
  }

  // Block, BlockEnd and AttributeEntity records are not listed in entity_handles. For the others,
  // an owner handle that leads to no block record falls back to *Model_Space, and c.owner is
  // rewritten so that the entity and the list agree.
  const auto kind = e.kind();
  if (kind != entities::EntityType::Block && kind != entities::EntityType::BlockEnd &&
      kind != entities::EntityType::AttributeEntity) {
    tables::BlockRecord* owner = c.owner != kNoHandle ? block_records.find_by_handle_mut(c.owner) : nullptr;
    if (owner != nullptr) {
      owner->entity_handles.push_back(h);
    } else if (auto* model = block_records.get_mut("*Model_Space")) {
      model->entity_handles.push_back(h);
      c.owner = model->handle;
    }
  }
  index_entity(h, std::move(entity));
  return h;
}

void CadDocument::add_entity_unlinked(EntityPtr entity) {
  if (!entity) return;
  // Neither the owner lists nor the recorder hear of this entity, so a caller that wants it in a
  // block must add the handle to entity_handles itself.
  const Handle h = take_entity_handle(entities::make_writable(entity));
  index_entity(h, std::move(entity));
}

void CadDocument::add_sole_entity_unlinked(Handle h, EntityPtr entity) {
  // The entity is not opened here, so h must already be the handle it carries, and the pointer
  // must not be null.
  keep_handle_in_use(h);
  index_entity(h, std::move(entity));
}

const entities::Entity* CadDocument::get_entity(Handle h) const {
  auto it = entity_index.find(h);
  if (it == entity_index.end()) return nullptr;
  // at() throws std::out_of_range if the index points past the vector, for instance after entities
  // were erased through entities_mut.
  return entities.at(it->second).get();
}

entities::Entity* CadDocument::get_entity_mut(Handle h) {
  auto it = entity_index.find(h);
  if (it == entity_index.end()) return nullptr;
  EntityPtr& slot = entities.at(it->second);
  // Recorded before make_writable, so that the recorder receives the pointer as it was before the
  // change. The resets below follow because the caller may alter any field.
  if (auto rec = change_recorder_for(*this)) rec->record(h, slot);
  entities::Entity& e = entities::make_writable(slot);
  e.common_mut().raw_record.reset();
  e.common_mut().filed_bits.reset();
  return &e;
}

std::vector<EntityPtr>& CadDocument::entities_mut() {
  // The caller can reach every entity through the result, so all of them are recorded first.
  // entity_index and clashing_entities hold positions in this vector, so its elements must keep
  // their places.
  if (auto rec = change_recorder_for(*this))
    for (const auto& slot : entities) rec->record(slot->common().handle, slot);
  return entities;
}

const objects::Object* CadDocument::get_object(Handle h) const {
  const auto* box = objects.find(h);
  return box == nullptr ? nullptr : box->get();
}

objects::Object* CadDocument::get_object_mut(Handle h) {
  auto* box = objects.find(h);
  return box == nullptr ? nullptr : box->get();
}

void CadDocument::insert_object(objects::ObjectBox object) {
  if (!object) return;
  // Read before the move empties object. An object already filed under this handle is replaced.
  // next_handle is not raised here; refresh_next_handle takes the objects' handles into account.
  const Handle h = object->handle;
  objects.insert_or_assign(h, std::move(object));
}

std::optional<Handle> CadDocument::object_owner(Handle h) const {
  const objects::Object* o = get_object(h);
  // An UnderlayDefinition answers like a missing object, so a walk up the owners ends there.
  if (o == nullptr || o->kind() == objects::ObjectType::UnderlayDefinition) return std::nullopt;
  return o->owner;
}

bool CadDocument::owner_chain_reaches(Handle start, Handle target) const {
  if (start == target) return true;
  Handle current = start;
  // The limit makes a ring of owners, A owned by B and B by A, end with false instead of looping.
  // A target more than sixteen owners up is not found either.
  for (int step = 0; step < 16; ++step) {
    const auto owner = object_owner(current);
    if (!owner || *owner == kNoHandle || *owner == current) return false;
    if (*owner == target) return true;
    current = *owner;
  }
  return false;
}

namespace {

// The kinds that carry an extension-dictionary handle of their own.
bool has_own_xdictionary(objects::ObjectType t) {
  switch (t) {
    case objects::ObjectType::Dictionary:
    case objects::ObjectType::Layout:
    case objects::ObjectType::XRecord:
    case objects::ObjectType::PlotSettings:
    case objects::ObjectType::VisualStyle:
    case objects::ObjectType::Material:
    case objects::ObjectType::ProxyObject:
      return true;
    default:
      return false;
  }
}

}  // namespace

CadDocument::OwnedDictionaryIndex CadDocument::owned_dictionary_index() const {
  // Turns the owner field round, from owner to dictionary. try_emplace keeps the first dictionary
  // of each owner, the one the scan in extension_dictionary_handle also meets first, so both ways
  // agree. It is a snapshot: after dictionaries are added, removed or given another owner it must
  // be built again.
  OwnedDictionaryIndex index;
  for (const auto& [key, box] : objects)
    if (box->kind() == objects::ObjectType::Dictionary && box->handle != kNoHandle)
      index.try_emplace(box->owner, box->handle);
  return index;
}

std::optional<Handle> CadDocument::extension_dictionary_handle(Handle h, const OwnedDictionaryIndex* owned) const {
  if (const auto* e = get_entity(h)) {
    // A stored kNoHandle is a definite "none" and ends the search; an entity with no value at all
    // goes on to the later sources.
    if (const auto x = e->common().xdictionary_handle()) {
      if (*x == kNoHandle) return std::nullopt;
      return *x;
    }
  }
  if (const Handle* x = table_record_xdictionaries.find(h)) {
    if (*x == kNoHandle) return std::nullopt;
    return *x;
  }
  if (objects.empty()) return std::nullopt;
  const objects::Object* o = get_object(h);
  if (o != nullptr) {
    if (has_own_xdictionary(o->kind()) && o->xdictionary_handle && *o->xdictionary_handle != kNoHandle)
      return *o->xdictionary_handle;
    // A dictionary can own ordinary sub-dictionaries, which the search by owner below would take
    // for its extension dictionary.
    if (o->kind() == objects::ObjectType::Dictionary) return std::nullopt;
  }
  // With the index this is one lookup; without it each call walks the objects, which adds up when
  // many handles are asked for.
  if (owned != nullptr) {
    const auto it = owned->find(h);
    if (it == owned->end()) return std::nullopt;
    return it->second;
  }
  for (const auto& [key, box] : objects) {
    if (box->kind() == objects::ObjectType::Dictionary && box->owner == h && box->handle != kNoHandle)
      return box->handle;
  }
  return std::nullopt;
}

const objects::XRecord* CadDocument::xrecord(Handle h, std::string_view name) const {
  const auto d = extension_dictionary_handle(h);
  if (!d || objects.empty()) return nullptr;
  const auto* dict = get_object_as<objects::Dictionary>(*d);
  if (dict == nullptr) return nullptr;
  // The first entry with this name decides; a later one of the same name is not tried, even if the
  // first leads to no XRecord.
  for (const auto& entry : dict->entries)
    if (eq_ignore_ascii_case(entry.name, name)) return get_object_as<objects::XRecord>(entry.handle);
  return nullptr;
}

void CadDocument::ensure_model_layout() {
  // Built from the layouts' own references to their blocks. If two layouts name the same block,
  // the later one in the walk wins.
  std::unordered_map<Handle, Handle> layout_of_block;
  for (const auto& [h, box] : objects)
    if (const auto* l = box.as<objects::Layout>()) layout_of_block[l->block_record_handle] = l->handle;

  for (auto& [key, br] : block_records) {
    // A handle that leads to a layout is left alone; any other is replaced by the layout that
    // names this block, or cleared.
    if (get_object_as<objects::Layout>(br.layout_handle) != nullptr) continue;
    auto it = layout_of_block.find(br.handle);
    br.layout_handle = it == layout_of_block.end() ? kNoHandle : it->second;
  }

  Handle model_handle = kNoHandle;
  bool found = false;
  for (const auto& [key, br] : block_records)
    if (br.is_model_space()) {
      model_handle = br.handle;
      found = true;
      break;
    }
  if (!found) return;
  // The model block already has a layout, so a second call adds nothing.
  if (layout_of_block.contains(model_handle)) return;

  Handle dict_handle = header.layout_dictionary_handle;
  if (get_object_as<objects::Dictionary>(dict_handle) == nullptr) {
    dict_handle = allocate_handle();
    if (auto* root = get_object_as_mut<objects::Dictionary>(header.named_objects_dictionary_handle))
      root->add_entry("ACAD_LAYOUT", dict_handle);
    // Must come before the lookup of dict_handle below, which would otherwise find no dictionary
    // and leave the "Model" entry out.
    insert_object(objects::Dictionary::make(dict_handle, header.named_objects_dictionary_handle));
    header.layout_dictionary_handle = dict_handle;
  }
  const Handle layout_handle = allocate_handle();
  if (auto* dict = get_object_as_mut<objects::Dictionary>(dict_handle)) dict->add_entry("Model", layout_handle);
  // The new layout is tied in from three sides: the dictionary entry, the block record's
  // layout_handle, and the layout's own owner and block_record_handle. The last is what
  // layout_of_block is built from on the next call.
  if (auto* br = block_records.find_by_handle_mut(model_handle)) br->layout_handle = layout_handle;

  auto layout = objects::Layout::make("Model");
  layout.handle = layout_handle;
  layout.owner = dict_handle;
  layout.block_record_handle = model_handle;
  layout.layout_flags = 1;
  layout.tab_order = 0;
  insert_object(std::move(layout));
}

}  // namespace drevanto::document
