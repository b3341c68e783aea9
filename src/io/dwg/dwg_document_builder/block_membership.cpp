// Ownership: every entity's owner and every block record's entity list, rebuilt from the
// owner handles, the block records' stored lists and (before release 2004) the entity chains.
#include <algorithm>
#include <functional>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "objects/dictionary.hpp"
#include "parallel/pool.hpp"
#include "types/handle_table.hpp"

namespace drevanto::io::dwg {

namespace {

constexpr std::size_t kOwnerGrain = 2048;

bool keeps_own_owner(entities::EntityType kind) {
  return kind == entities::EntityType::Block || kind == entities::EntityType::BlockEnd ||
         kind == entities::EntityType::AttributeEntity;
}

// An entity a dictionary holds as one of its entries (a layout's print configuration): it lives
// among the objects, not in a block.
bool held_by_dictionary(const document::CadDocument& doc, Handle owner, Handle entity) {
  const objects::ObjectBox* box = doc.objects.find(owner);
  const objects::DictionaryFields* d = box != nullptr ? objects::dictionary_fields(box->get()) : nullptr;
  return d != nullptr && d->holds(entity);
}

// Stable sort of `list` by a key; handles without a key go after all others in their order.
template <typename KeyOf>
void sort_by_key(std::vector<Handle>& list, KeyOf key_of) {
  std::vector<std::pair<std::pair<bool, std::uint64_t>, Handle>> keyed;
  keyed.reserve(list.size());
  for (Handle h : list) {
    const std::optional<std::uint64_t> key = key_of(h);
    keyed.push_back({{!key.has_value(), key.value_or(0)}, h});
  }
  const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  // A block's list mostly comes in key order already.
  if (std::is_sorted(keyed.begin(), keyed.end(), by_key)) return;
  std::stable_sort(keyed.begin(), keyed.end(), by_key);
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

}  // namespace

void DwgDocumentBuilder::rebuild_block_membership(document::CadDocument& doc,
                                                   const HandleTable<Handle>* owner_links,
                                                   const HandleTable<std::uint64_t>* positions,
                                                   std::size_t threads) {
  HandleSet blocks;
  blocks.reserve(doc.block_records.size());
  for (const auto& [key, br] : doc.block_records) blocks.insert(br.handle);
  const Handle model = doc.header.model_space_block_record_handle;
  const Handle paper = doc.header.paper_space_block_record_handle;
  const bool has_model = blocks.contains(model);
  const bool has_paper = blocks.contains(paper);
  const bool use_links = owner_links != nullptr && !owner_links->empty();

  // The owner decision per entity: each index writes only its own entity and slots. The entity's
  // handle is noted with it, so that the grouping below reads two arrays instead of every record.
  const std::size_t n = doc.entities.size();
  std::vector<Handle> owner_of(n, kNoHandle);
  std::vector<Handle> handle_of(n, kNoHandle);
  std::vector<std::uint8_t> listed(n, 0);
  // Each entity costs two misses, its record and its link's slot: the record is asked for two
  // steps ahead, the slot (whose key the record holds) one step ahead.
  constexpr std::size_t kAhead = entities::kEntityFetchAhead;
  auto decide = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      if (i + 2 * kAhead < last) entities::prefetch_entity(doc.entities[i + 2 * kAhead].get());
      if (use_links && i + kAhead < last)
        if (const entities::Entity* ahead = doc.entities[i + kAhead].get()) owner_links->prefetch(ahead->handle());
      document::EntityPtr& slot = doc.entities[i];
      if (!slot || keeps_own_owner(slot->kind())) continue;
      const entities::EntityCommon& c = slot->common();
      Handle o = c.owner;
      if (use_links) {
        const auto it = owner_links->find(c.handle);
        if (it != owner_links->end()) o = it->second;
      }
      if (o == kNoHandle) o = (c.space_given != 0 && c.space == entities::kSpacePaper && has_paper) ? paper : model;
      if (!blocks.contains(o) && has_model && !held_by_dictionary(doc, o, c.handle)) o = model;
      if (c.owner != o) entities::make_writable(slot).common_mut().owner = o;
      if (blocks.contains(o)) {
        owner_of[i] = o;
        handle_of[i] = c.handle;
        listed[i] = 1;
      }
    }
  };
  const std::size_t workers = threads > 0 ? threads : parallel::thread_count();
  if (workers <= 1 || n <= kOwnerGrain)
    decide(0, n);
  else
    parallel::parallel_for(0, n, kOwnerGrain, [&](std::size_t first, std::size_t last) { decide(first, last); });

  HandleTable<std::vector<Handle>> groups;
  groups.reserve(doc.block_records.size());
  // Entities come in runs of one owner: the run's list is looked up once. Only a lookup inserts,
  // so the list held is never one a later insertion moved.
  Handle run_owner = kNoHandle;
  std::vector<Handle>* run_list = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    if (listed[i] == 0) continue;
    if (run_list == nullptr || owner_of[i] != run_owner) {
      run_owner = owner_of[i];
      run_list = &groups[run_owner];
    }
    run_list->push_back(handle_of[i]);
  }

  for (auto& [key, br] : doc.block_records) {
    std::vector<Handle> list;
    if (const auto it = groups.find(br.handle); it != groups.end()) {
      list = std::move(it->second);
      groups.erase(it);
    }
    if (list.size() >= 2) {
      const std::vector<Handle>* stored =
          doc.block_owned_handles.empty() ? nullptr : doc.block_owned_handles.find(br.handle);
      // A list that is the stored one, each handle once (the stored list ascending), is in order
      // already: no index of the stored list (a model space's tens of thousands) is needed.
      const auto ascending = [](const std::vector<Handle>& v) {
        return std::adjacent_find(v.begin(), v.end(), std::greater_equal<Handle>()) == v.end();
      };
      if (stored != nullptr && !stored->empty()) {
        if (*stored != list || !ascending(*stored)) {
          HandleTable<std::uint64_t> index;
          index.reserve(stored->size());
          for (std::size_t k = 0; k < stored->size(); ++k) index[(*stored)[k]] = k;
          sort_by_key(list, [&](Handle h) -> std::optional<std::uint64_t> {
            const auto it = index.find(h);
            if (it == index.end()) return std::nullopt;
            return it->second;
          });
        }
      } else if (positions != nullptr) {
        sort_by_key(list, [&](Handle h) -> std::optional<std::uint64_t> {
          const auto it = positions->find(h);
          if (it == positions->end()) return std::nullopt;
          return it->second;
        });
      }
    }
    br.entity_handles = std::move(list);
  }
}

void BuildRun::wait_for_owner_links() {
  if (owner_links_task) {
    owner_links_task->wait(0);
    owner_links_task.reset();
  }
  owner_links_fill = {};
}

void BuildRun::run_ownership() {
  const auto start = std::chrono::steady_clock::now();
  wait_for_owner_links();
  const bool before_2004 = static_cast<std::uint8_t>(builder.reader_.dwg_version()) < 3;
  HandleTable<std::uint64_t> positions;
  if (before_2004) {
    // Releases 13 to 2000 store only a block's first and last entity and chain the rest.
    for (const ParsedEntry& pe : parsed_entries) {
      const auto* block = std::get_if<Parsed<BlockHeaderBody>>(&pe);
      if (block == nullptr) continue;
      const Handle b = block->handle;
      const Handle first = block->body.first_entity_handle.value_or(0);
      const Handle last = block->body.last_entity_handle.value_or(0);
      std::vector<Handle> chain;
      if (first != 0 && last != 0 && !next_entity_links.empty()) {
        HandleSet visited;
        Handle h = first;
        while (visited.insert(h)) {
          const auto it = next_entity_links.find(h);
          if (it == next_entity_links.end()) break;
          chain.push_back(h);
          if (h == last || it->second == 0) break;
          h = it->second;
        }
      }
      for (Handle h : chain) owner_links[h] = b;
      doc.block_owned_handles.insert_or_assign(b, std::move(chain));
    }
    positions.reserve(catalogue.size());
    for (const CatalogEntry& e : catalogue) positions[e.handle] = e.offset;
  }
  DwgDocumentBuilder::rebuild_block_membership(doc, &owner_links, before_2004 ? &positions : nullptr, threads());
  perf_line([&] {
    return "[perf] dwg-build ownership=" + millis_text(std::chrono::steady_clock::now() - start) +
           "ms entities=" + decimal_u(doc.entities.size()) + " blocks=" + decimal_u(doc.block_records.size());
  });
  tail_start = std::chrono::steady_clock::now();
}

}  // namespace drevanto::io::dwg
