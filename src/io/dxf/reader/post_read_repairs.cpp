/*
 * Mends handles and links once all sections are in the document. Two passes deal with handles used
 * more than once: those kept for vertices, attributes and SEQENDs are given up, and records the
 * document created itself move to new ones. Two more fill in missing links, from dimension styles
 * to text styles and between layouts and block records. Handle 0 means no handle throughout, and
 * new handles come from the document's counter, which release_colliding_vertex_handles pushes past
 * those it leaves in place.
 */
#include "io/dxf/reader/post_read_repairs.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "entities/all_entities.hpp"
#include "entities/seqend_handle.hpp"
#include "entities/sub_record_handles.hpp"
#include "objects/layout.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using document::CadDocument;

// The retarget branches in rehandle_colliding_defaults compare against these same words, so a
// changed key has to change there too.
constexpr std::string_view kTableKeys[] = {"layers", "line_types", "text_styles", "dim_styles", "app_ids",
                                           "views",  "vports",     "ucss",        "vx_table",   "block_records"};

// Calls f(key, table) for the ten tables in the order of the default-record map.
template <typename Doc, typename F>
void for_each_table(Doc& doc, F&& f) {
  // Doc may be const or not, so the same list serves the counting passes and the passes that
  // write.
  f(kTableKeys[0], doc.layers), f(kTableKeys[1], doc.line_types), f(kTableKeys[2], doc.text_styles),
      f(kTableKeys[3], doc.dim_styles), f(kTableKeys[4], doc.app_ids), f(kTableKeys[5], doc.views),
      f(kTableKeys[6], doc.vports), f(kTableKeys[7], doc.ucss), f(kTableKeys[8], doc.vx_table_records),
      f(kTableKeys[9], doc.block_records);
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  // Only A to Z change; the bytes of multi-byte characters stay as they are.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void retarget(Handle& field, Handle from, Handle to) {
  // A field that points elsewhere is left alone.
  if (field == from) field = to;
}

}  // namespace

DefaultRecordMap default_record_map(const CadDocument& doc) {
  DefaultRecordMap out;
  for_each_table(doc, [&](std::string_view key, const auto& table) {
    for (const auto& [k, rec] : table)
      if (rec.handle != 0) out.push_back({key, rec.name, rec.handle});
  });
  return out;
}

void rehandle_colliding_defaults(CadDocument& doc, const DefaultRecordMap& defaults) {
  if (defaults.empty()) return;
  std::unordered_map<Handle, std::uint32_t> uses;
  auto use = [&](Handle h) {
    if (h != 0) ++uses[h];
  };
  for_each_table(doc, [&](std::string_view, const auto& table) {
    for (const auto& [k, rec] : table) use(rec.handle);
  });
  for (const auto& [k, br] : doc.block_records) use(br.block_entity_handle), use(br.block_end_handle);
  // Block and BlockEnd entities are left out because their handles were counted from the block
  // records just above; counting them again would make each look like a collision.
  for (const auto& e : doc.entities)
    if (e && e->kind() != entities::EntityType::Block && e->kind() != entities::EntityType::BlockEnd) use(e->handle());
  for (const auto& [h, obj] : doc.objects) use(h);

  auto is_colliding = [&](std::string_view key, const std::string& name, Handle h) {
    if (h == 0) return false;
    const auto it = uses.find(h);
    if (it == uses.end() || it->second < 2) return false;
    // Table, name and handle must all match the snapshot. A record to which the file gave another
    // handle no longer matches and is not moved.
    return std::any_of(defaults.begin(), defaults.end(),
                       [&](const DefaultRecord& d) { return d.table == key && d.name == name && d.handle == h; });
  };
  auto& hv = doc.header;
  for_each_table(doc, [&](std::string_view key, auto& table) {
    for (auto& [k, rec] : table) {
      if (!is_colliding(key, rec.name, rec.handle)) continue;
      const Handle old = rec.handle;
      const Handle fresh = doc.allocate_handle();
      // The use counts are not lowered, so if two default records share a handle, both move. As an
      // example, a default layer and an entity of the file both at 0x10 count two uses; the layer
      // gets a new handle and the entity keeps 0x10.
      rec.handle = fresh;
      // Header variables and dimension styles store these handles as plain numbers, so those that
      // held the old one must follow.
      if (key == "layers") {
        retarget(hv.clayer_handle, old, fresh);
      } else if (key == "line_types") {
        for (Handle* f : {&hv.celtype_handle, &hv.dimltype_handle, &hv.dimltex1_handle, &hv.dimltex2_handle,
                          &hv.bylayer_linetype_handle, &hv.byblock_linetype_handle, &hv.continuous_linetype_handle})
          retarget(*f, old, fresh);
      } else if (key == "text_styles") {
        retarget(hv.textstyle_handle, old, fresh);
        retarget(hv.dimtxsty_handle, old, fresh);
        for (auto& [dk, ds] : doc.dim_styles) retarget(ds.dimtxsty, old, fresh);
      } else if (key == "dim_styles") {
        retarget(hv.dimstyle_handle, old, fresh);
      } else if (key == "block_records") {
        retarget(hv.model_space_block_record_handle, old, fresh);
        retarget(hv.paper_space_block_record_handle, old, fresh);
      }
    }
  });
}

void release_colliding_vertex_handles(CadDocument& doc) {
  // Most drawings keep none: the map holds only the handles of the vertices and faces of every
  // polyline kind, of the inserts' attributes and of the SEQENDs that end them, with how often
  // they are used.
  std::unordered_map<Handle, std::uint32_t> kept;
  for (const auto& e : doc.entities)
    if (e) {
      // Two sub-records with the same handle already reach a count of 2 here, without any use
      // elsewhere.
      entities::for_each_sub_record_handle(std::as_const(*e), [&](Handle h) {
        if (h != 0) ++kept[h];
      });
      if (const auto s = entities::kept_seqend_handle(*e); s && *s != 0) ++kept[*s];
    }
  if (kept.empty()) return;
  auto taken = [&](Handle h) {
    // Any use outside the sub-records settles the collision, so the count is set and not raised.
    // Calling this twice for one handle does no harm, and handles not in the map are ignored.
    if (const auto it = kept.find(h); it != kept.end()) it->second = 2;
  };
  for_each_table(doc, [&](std::string_view, const auto& table) {
    taken(table.handle);
    for (const auto& [k, rec] : table) taken(rec.handle);
  });
  for (const auto& [k, br] : doc.block_records) {
    taken(br.handle);
    taken(br.block_entity_handle);
    taken(br.block_end_handle);
  }
  for (const auto& e : doc.entities)
    if (e) {
      taken(e->handle());
    }
  for (const auto& [h, obj] : doc.objects) taken(h);
  // A handle used twice is given up by every vertex or attribute that holds it: the writer gives
  // each a fresh one.
  const auto colliding = [&](Handle h) { return h != 0 && kept[h] > 1; };
  for (auto& e : doc.entities_mut()) {
    if (!e) continue;
    bool any = false;
    // A read-only pass comes first, so that writable access is requested only for entities that
    // really change.
    entities::for_each_sub_record_handle(std::as_const(*e), [&](Handle h) { any = any || colliding(h); });
    const std::optional<Handle> seqend = entities::kept_seqend_handle(*e);
    const bool seqend_colliding = seqend && colliding(*seqend);
    if (!any && !seqend_colliding) continue;
    entities::Entity& writable = entities::make_writable(e);
    entities::for_each_sub_record_handle(writable, [&](Handle& h) {
      if (colliding(h)) h = 0;
    });
    // A SEQEND handle is given up by emptying its optional, where the other sub-records use 0.
    if (seqend_colliding) *entities::seqend_handle_field(writable) = std::nullopt;
  }
  // Handles that stay must lie below the counter, or a later allocation could hand them out again:
  // 0x500 kept with the counter at 0x400 moves it to 0x501. At the largest handle the counter
  // stays there and does not wrap to 0.
  for (const auto& [h, uses] : kept)
    if (uses == 1 && h >= doc.next_handle) doc.next_handle = h == std::numeric_limits<Handle>::max() ? h : h + 1;
}

void repair_dim_style_text_styles(CadDocument& doc) {
  for (auto& [k, ds] : doc.dim_styles) {
    // A missing handle is left at 0. One that leads to no text style is replaced by the style
    // bearing the dimension style's own name, if there is one; otherwise it stays.
    if (ds.dimtxsty == 0 || doc.text_styles.find_by_handle(ds.dimtxsty) != nullptr) continue;
    if (const auto* ts = doc.text_styles.get(ds.name)) ds.dimtxsty = ts->handle;
  }
}

void link_layouts(CadDocument& doc) {
  std::unordered_map<Handle, std::string> records;
  for (const auto& [k, br] : doc.block_records)
    if (br.handle != 0) records.emplace(br.handle, ascii_lower(br.name));
  std::unordered_set<Handle> used;
  struct Pending {
    std::int16_t tab_order;
    Handle handle;
    bool is_model;
  };
  std::vector<Pending> pending;
  for (const auto& [h, box] : doc.objects) {
    const auto* layout = box.as<objects::Layout>();
    if (layout == nullptr) continue;
    // A layout that names an existing record claims it before any guess is made, so the pending
    // layouts below cannot take it.
    if (records.contains(layout->block_record_handle)) used.insert(layout->block_record_handle);
    else pending.push_back({layout->tab_order, h, ascii_lower(layout->name) == "model"});
  }
  if (pending.empty()) return;
  // Sorting by tab order, then handle, makes the pairing independent of the order in which the
  // objects are stored.
  std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    return std::tie(a.tab_order, a.handle, a.is_model) < std::tie(b.tab_order, b.handle, b.is_model);
  });

  // Unused "*paper_space" records, optionally numbered: none first, then by number, then by handle.
  std::vector<std::pair<std::optional<std::uint64_t>, Handle>> candidates;
  constexpr std::string_view kPrefix = "*paper_space";
  for (const auto& [h, name] : records) {
    if (used.contains(h) || !name.starts_with(kPrefix)) continue;
    const std::string_view rest = std::string_view(name).substr(kPrefix.size());
    if (rest.empty()) {
      candidates.emplace_back(std::nullopt, h);
    } else if (std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
               rest.size() <= 19) {
      // At most 19 digits get here, and the largest such number is below the unsigned 64-bit
      // limit, so stoull does not throw.
      candidates.emplace_back(std::stoull(std::string(rest)), h);
    }
  }
  // An empty optional sorts before any number, and numbers compare by value: the plain name comes
  // first, then 0, 2 and 10.
  std::sort(candidates.begin(), candidates.end());
  std::size_t next_candidate = 0;

  for (const Pending& p : pending) {
    Handle chosen = 0;
    if (p.is_model) {
      const Handle ms = doc.header.model_space_block_record_handle;
      // The model layout may only take the header's model space record; if that is absent or
      // claimed, the layout stays unlinked.
      if (records.contains(ms) && !used.contains(ms)) chosen = ms;
    } else {
      while (next_candidate < candidates.size() && used.contains(candidates[next_candidate].second)) ++next_candidate;
      // Moving the index on means each candidate is handed out once. When none is left, the
      // remaining layouts are skipped.
      if (next_candidate < candidates.size()) chosen = candidates[next_candidate++].second;
    }
    if (chosen == 0) continue;
    used.insert(chosen);
    // Both ends of the link are written, so that the layout and its block record point at each
    // other.
    if (auto* layout = doc.get_object_as_mut<objects::Layout>(p.handle)) layout->block_record_handle = chosen;
    if (auto* br = doc.block_records.find_by_handle_mut(chosen)) br->layout_handle = p.handle;
  }
}

}  // namespace drevanto::io::dxf::reader
