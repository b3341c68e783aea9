/*
 * Settles the handles, owners and spaces of a document after reading. A counter is first raised
 * above the handles in use, and records or objects without a handle are given one. Where handles
 * clash, table records and entities keep theirs, while table controls, block begin and end handles
 * and objects take new ones. The object moves are gathered in one map, which is then applied to
 * the objects, side maps, header, tables and entities. Owners, spaces and image file names come
 * afterwards, since they look things up by the final handles, and the header's seed is raised
 * last.
 */
#include "document/reference_resolution.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/closing_passes.hpp"
#include "document/object_reference_remap.hpp"
#include "entities/extended_entity.hpp"
#include "entities/insert.hpp"
#include "entities/raster_image.hpp"
#include "entities/section_symbol.hpp"
#include "entities/underlay.hpp"
#include "entities/view_border.hpp"
#include "objects/raster_objects.hpp"
#include "objects/small_objects.hpp"
#include "error/error.hpp"

namespace drevanto::document {

namespace {

// Takes the bare name and the name followed by digits alone, in any ASCII case: "*Paper_Space" and
// "*PAPER_SPACE12" match, "*Paper_Space_1" does not.
bool is_paper_space_name(std::string_view name) {
  constexpr std::string_view kPrefix = "*paper_space";
  if (name.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPrefix[i]) return false;
  }
  return std::all_of(name.begin() + kPrefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_acad(std::string_view name) {
  if (name.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != "ACAD"[i]) return false;
  }
  return true;
}

// The pairs a draw-order table kept do not name the handle it is given: it is written from its
// fields instead.
void forget_preserved_pairs(objects::ObjectBox& box) {
  if (auto* sort = box.as<objects::SortEntitiesTable>()) sort->preserved_pairs.reset();
}

// The handles every entity may keep to objects, which may have moved: reactors, extension
// dictionary, colour book, visual styles, material and plot style. The layer and linetype name
// table records, which never move.
template <typename Remap>
void remap_entity_frame_references(entities::EntityCommon& c, const Remap& remap) {
  if (!c.rare) return;
  const auto remap_opt = [&](std::optional<Handle>& h) {
    if (h) remap(*h);
  };
  if (c.rare->links) {
    entities::EntityLinks& links = c.links_mut();
    for (Handle& h : links.reactors) remap(h);
    remap_opt(links.xdictionary_handle);
  }
  if (c.style_references()) {
    entities::EntityStyleRefs& s = *c.style_references_mut();
    for (std::optional<Handle>* h : {&s.color_book_handle, &s.full_visual_style_handle, &s.face_visual_style_handle,
                                     &s.edge_visual_style_handle, &s.material_handle, &s.plot_style_handle})
      remap_opt(*h);
  }
}

// The handles an entity kind keeps to objects that may have moved.
template <typename Remap>
void remap_entity_kind_references(entities::Entity& e, const Remap& remap) {
  using entities::EntityType;
  const auto remap_opt = [&](std::optional<Handle>& h) {
    if (h) remap(*h);
  };
  switch (e.kind()) {
    case EntityType::Insert: remap_opt(static_cast<entities::Insert&>(e).view_rep_handle); break;
    case EntityType::RasterImage: remap_opt(static_cast<entities::RasterImage&>(e).image_def_handle); break;
    case EntityType::Underlay: remap(static_cast<entities::Underlay&>(e).definition_handle); break;
    case EntityType::SectionSymbol: {
      auto& s = static_cast<entities::SectionSymbol&>(e);
      remap(s.style_handle);
      remap(s.owner_view_handle);
      break;
    }
    case EntityType::ViewBorder: {
      auto& v = static_cast<entities::ViewBorder&>(e);
      remap(v.view_rep_handle);
      remap(v.viewport_handle);
      break;
    }
    case EntityType::ExtendedEntity: {
      auto& x = static_cast<entities::ExtendedEntity&>(e);
      const auto remap_properties = [&](std::vector<objects::SemanticProperty>& list) {
        for (auto& p : list)
          if (Handle* h = std::get_if<Handle>(&p.value)) remap(*h);
      };
      const auto remap_references = [&](std::vector<objects::ObjectReference>& list) {
        for (auto& r : list) remap(r.handle);
      };
      // The three bodies are independent of each other: each one present is walked, and none is
      // created.
      if (x.proxy) remap_references(x.proxy->object_references);
      if (x.class_entity) {
        remap_properties(x.class_entity->kept_groups);
        remap_references(x.class_entity->references);
      }
      if (x.registered_class) {
        remap_properties(x.registered_class->properties);
        remap_references(x.registered_class->references);
      }
      break;
    }
    default: break;
  }
}

}  // namespace

void resolve_references(CadDocument& doc) {
  auto& hv = doc.header;
  // Step 1 and 2: the counter above every handle in use.
  doc.refresh_next_handle();
  constexpr Handle kTop = std::numeric_limits<Handle>::max();
  // The top handle has no successor: once it is in use the counter stays on it, exhausted.
  auto raise = [&](Handle h) {
    // Only ever raises: with the counter at 0x10, 0x2A sets it to 0x2B and 0x08 changes nothing.
    // For the top handle h + 1 would wrap to 0, so the exhausted flag is set instead.
    if (h == 0 || h < doc.next_handle) return;
    if (h == kTop) doc.handles_exhausted = true;
    doc.next_handle = h == kTop ? kTop : h + 1;
  };
  for (const auto& e : doc.entities)
    if (e) raise(e->handle());
  for (const auto& [h, obj] : doc.objects) raise(h);
  doc.visit_tables([&](const auto& table) {
    for (const auto& [k, rec] : table) raise(rec.handle);
  });
  // A block may list a handle that no entity carries. It counts as used too, or a fresh handle
  // could equal it and its holder would be taken for a member of that block.
  for (const auto& [k, br] : doc.block_records)
    for (const Handle h : br.entity_handles) raise(h);
  // A fresh handle from the counter alone, none once the handles are exhausted: the record then
  // keeps the handle it has (wrapping round would hand out handles in use) and the refusal is
  // counted for the reader to report.
  auto counter = [&]() -> std::optional<Handle> {
    if (doc.handles_exhausted) {
      if (doc.clashing_records < std::numeric_limits<std::uint64_t>::max()) ++doc.clashing_records;
      return std::nullopt;
    }
    const Handle h = doc.next_handle;
    // The top handle itself is still handed out, once; the flag refuses the calls after it.
    if (h == kTop) doc.handles_exhausted = true;
    else doc.next_handle = h + 1;
    return h;
  };

  // Steps 3 and 4: table records without a handle, in table order. Extended data read with such
  // a record follows it to its new handle.
  std::size_t table_index = 0;
  // table_index must advance for each table, even one where no record lacks a handle, since
  // pending.table is compared with this position.
  doc.visit_tables_mut([&](auto& table) {
    for (auto& [k, rec] : table) {
      if (rec.handle != 0) continue;
      rec.handle = doc.allocate_handle();
      // Table position and key together identify the record. The exchange leaves the pending data
      // empty, which marks it as delivered: a later match passes it by, and the loop after this
      // one reports only what is left.
      for (auto& pending : doc.unhandled_record_xdata)
        if (pending.table == table_index && pending.key == k && !pending.data.records.empty())
          doc.extended_data.insert_or_assign(rec.handle, std::exchange(pending.data, {}));
    }
    ++table_index;
  });
  for (const auto& pending : doc.unhandled_record_xdata)
    if (!pending.data.records.empty())
      doc.notifications.push(NotificationKind::Error, "Extended data of a table record read without a handle is "
                                                      "dropped: no record of that name is left to hold it");
  doc.unhandled_record_xdata.clear();

  // Step 5: objects without a handle.
  if (doc.objects.contains(0)) {
    // The map has one entry per key, so a single object at most sits under 0. Its handle is set
    // before it goes back in under the same value, which keeps key and field equal.
    const Handle h = doc.allocate_handle();
    if (auto obj = doc.objects.erase(0)) {
      (*obj)->handle = h;
      forget_preserved_pairs(*obj);
      doc.objects.insert_or_assign(h, std::move(*obj));
    }
  }
  for (auto& [k, obj] : doc.objects)
    if (obj && obj->handle == 0) obj->handle = k;

  // Step 6: the ACAD application first.
  if (!doc.app_ids.empty() && !is_acad(doc.app_ids.begin()->second.name)) {
    // With A, B, ACAD, C the table becomes ACAD, A, B, C: the record is taken out, the other
    // entries are set aside, and all are added again in their former order. Without an ACAD record
    // nothing changes.
    if (auto acad = doc.app_ids.remove("ACAD")) {
      auto rest = std::move(doc.app_ids.entries);
      doc.app_ids.entries = {};
      doc.app_ids.add_unique(std::move(*acad));
      for (auto& [k, rec] : rest) doc.app_ids.add_unique(std::move(rec));
    }
  }

  // Step 7.
  std::unordered_set<Handle> used;
  doc.visit_tables([&](const auto& table) {
    for (const auto& [k, rec] : table)
      if (rec.handle != 0) used.insert(rec.handle);
  });
  for (const auto& e : doc.entities)
    if (e && e->handle() != 0) used.insert(e->handle());
  // Copied before the objects join the set: an object whose handle is in this copy has to move,
  // while the full set is what controls and block handles must avoid.
  const std::unordered_set<Handle> records_and_entities = used;
  for (const auto& [h, obj] : doc.objects)
    if (h != 0) used.insert(h);

  // Step 8: table control handles that clash.
  auto control = [&](auto& table, Handle& header_copy) {
    // The set never holds 0, so a control handle of 0 counts as no clash and stays 0.
    if (!used.contains(table.handle)) return;
    // The table and the header's copy change together, or the two would name different controls.
    if (const auto h = counter()) table.handle = header_copy = *h;
  };
  control(doc.vports, hv.vport_control_handle);
  control(doc.line_types, hv.linetype_control_handle);
  control(doc.layers, hv.layer_control_handle);
  control(doc.text_styles, hv.style_control_handle);
  control(doc.views, hv.view_control_handle);
  control(doc.ucss, hv.ucs_control_handle);
  control(doc.app_ids, hv.appid_control_handle);
  control(doc.dim_styles, hv.dimstyle_control_handle);
  control(doc.block_records, hv.block_control_handle);
  control(doc.vx_table_records, hv.vx_control_handle);
  doc.visit_tables([&](const auto& table) {
    if (table.handle != 0) used.insert(table.handle);
  });

  // Step 9: block begin and end handles.
  for (auto& [k, br] : doc.block_records)
    for (Handle* f : {&br.block_entity_handle, &br.block_end_handle}) {
      // Unlike a control, a block handle of 0 is replaced too. Each handle enters the set at once:
      // if begin and end are both 0x1F and nothing else uses it, begin keeps it and end takes a
      // fresh one.
      if (*f == 0 || used.contains(*f))
        if (const auto h = counter()) *f = *h;
      if (*f != 0) used.insert(*f);
    }

  // Step 10 and 11: objects that share a handle with a table record or an entity move.
  std::vector<Handle> keys;
  for (const auto& [h, obj] : doc.objects) keys.push_back(h);
  // Sorted so that new handles are given in ascending order of the former ones, whatever the order
  // in the map.
  std::sort(keys.begin(), keys.end());
  std::unordered_map<Handle, Handle> moved;
  // Same pairs as in moved, kept in order because an unordered_map has none; the notifications and
  // the rekeying follow it.
  std::vector<std::pair<Handle, Handle>> moved_order;
  for (const Handle k : keys)
    if (records_and_entities.contains(k)) {
      const auto n = counter();
      if (!n) continue;  // exhausted: the object keeps its handle, counted as left without one
      // The counter lies above the handles in use, so a new handle is never also a former one, as
      // MovedHandleMap demands; that lets a field be settled in one lookup.
      moved.emplace(k, *n);
      moved_order.emplace_back(k, *n);
    }
  if (!moved.empty()) {
    auto remap = [&](Handle& h) {
      if (const auto it = moved.find(h); it != moved.end()) h = it->second;
    };
    for (const auto& [old_h, new_h] : moved_order) {
      // The object leaves the old key, gets its new handle, then goes in under the new key, which
      // is free because the counter has just given it.
      if (auto obj = doc.objects.erase(old_h)) {
        (*obj)->handle = new_h;
        forget_preserved_pairs(*obj);
        doc.objects.insert_or_assign(new_h, std::move(*obj));
      }
      doc.notifications.push(NotificationKind::Info,
                             "object " + hex_upper(old_h) + " moved to " + hex_upper(new_h) +
                                 ": it shared its handle with a table record or an entity");
    }
    // Step 12: the references held inside the objects.
    remap_object_references(doc.objects, moved);
    // Step 13: side maps follow their key.
    auto rekey = [&](auto& map, Handle from, Handle to) {
      if (auto v = map.erase(from)) map.insert_or_assign(to, std::move(*v));
    };
    for (const auto& [old_h, new_h] : moved_order) {
      rekey(doc.block_visibility_parameters, old_h, new_h);
      rekey(doc.field_defs, old_h, new_h);
      rekey(doc.object_owner_links, old_h, new_h);
      rekey(doc.builder_handle_links, old_h, new_h);
      rekey(doc.raw_xdata_chunks, old_h, new_h);
      rekey(doc.extended_data, old_h, new_h);
      rekey(doc.table_record_xdictionaries, old_h, new_h);
      rekey(doc.reactors, old_h, new_h);
      rekey(doc.object_xdictionaries, old_h, new_h);
      rekey(doc.context_data_scales, old_h, new_h);
      rekey(doc.binary_data_handles, old_h, new_h);
      rekey(doc.object_handle_lists, old_h, new_h);
    }
    // Step 14: every value of the side maps.
    for (auto& [k, p] : doc.block_visibility_parameters) remap_handles(p, moved);
    for (auto& [k, f] : doc.field_defs) {
      remap(f.handle);
      remap(f.second_handle);
      for (Handle& h : f.child_handles) remap(h);
    }
    for (auto& [k, v] : doc.object_owner_links) remap(v);
    for (auto& [k, v] : doc.builder_handle_links) remap(v);
    for (auto& [k, v] : doc.table_record_xdictionaries) remap(v);
    for (auto& [k, v] : doc.object_xdictionaries) remap(v);
    for (auto& [k, v] : doc.context_data_scales) remap(v);
    for (auto& [k, list] : doc.reactors)
      for (Handle& h : list) remap(h);
    // Step 15: the header's dictionaries.
    for (Handle* f : {&hv.named_objects_dictionary_handle, &hv.group_dictionary_handle,
                      &hv.mlinestyle_dictionary_handle, &hv.layout_dictionary_handle,
                      &hv.plotsettings_dictionary_handle, &hv.plotstylename_dictionary_handle,
                      &hv.material_dictionary_handle, &hv.color_dictionary_handle,
                      &hv.visualstyle_dictionary_handle, &hv.cmlstyle_handle, &hv.cmaterial_handle})
      remap(*f);
    // Step 16: table records.
    for (auto& [k, br] : doc.block_records) remap(br.layout_handle);
    // Only handles to objects are treated; the records keep their own, since in a clash they stay
    // and the object moves.
    for (auto& [k, layer] : doc.layers) {
      remap(layer.plot_style_handle);
      remap(layer.material_handle);
    }
    for (auto& [k, v] : doc.views) {
      remap(v.background_handle);
      remap(v.live_section_handle);
      remap(v.visual_style_handle);
      remap(v.sun_handle);
    }
    for (auto& [k, v] : doc.vports) {
      remap(v.background_handle);
      remap(v.visual_style_handle);
      remap(v.sun_handle);
    }
    // Step 17: the entities' references to objects, common and of their kind.
    for (auto& slot : doc.entities_mut()) {
      if (!slot) continue;
      entities::Entity& e = entities::make_writable(slot);
      remap_entity_frame_references(e.common_mut(), remap);
      remap_entity_kind_references(e, remap);
    }
  }

  // Steps 18 to 20: owners and space values.
  std::unordered_set<Handle> paper_space;
  for (const auto& [k, br] : doc.block_records)
    if (is_paper_space_name(br.name)) paper_space.insert(br.handle);
  // The first block that lists an entity without an owner becomes its owner; a later one finds the
  // owner set and leaves it.
  for (const auto& [k, br] : doc.block_records)
    for (const Handle h : br.entity_handles) {
      const auto it = doc.entity_index.find(h);
      // A listed handle may be unknown to the index, or the index may point past the entities or
      // to an empty slot; such a handle is skipped.
      if (it == doc.entity_index.end() || it->second >= doc.entities.size() || !doc.entities[it->second]) continue;
      auto& c = entities::make_writable(doc.entities[it->second]).common_mut();
      if (c.owner == 0) c.owner = br.handle;
    }
  for (auto& slot : doc.entities_mut()) {
    if (!slot) continue;
    auto& c = entities::make_writable(slot).common_mut();
    // Still without an owner, so no block claimed it: the entity goes to paper space only if that
    // was given with it, and otherwise to model space.
    if (c.owner == 0)
      c.owner = (c.space_given != 0 && c.space == entities::kSpacePaper) ? hv.paper_space_block_record_handle
                                                                          : hv.model_space_block_record_handle;
    // The space follows from the owner and overrides a value that was read. An entity owned by
    // "*Paper_Space3" becomes paper space even if it was read as model; one inside an ordinary
    // block gets the block value.
    c.space = c.owner == hv.model_space_block_record_handle ? entities::kSpaceModel
              : paper_space.contains(c.owner)               ? entities::kSpacePaper
                                                            : entities::kSpaceBlock;
    c.space_given = 1;
  }

  // Step 21: raster images without a file name take their definition's.
  std::unordered_map<Handle, const std::string*> image_files;
  // The pointers refer to strings inside doc.objects, which must not change until the entities are
  // done. The keys are final here, after the moves, so they match the remapped image_def_handle.
  for (const auto& [h, box] : doc.objects)
    if (const auto* def = box.as<objects::ImageDefinition>(); def && !def->file_path.empty())
      image_files.emplace(h, &def->file_path);
  if (!image_files.empty())
    for (auto& slot : doc.entities_mut()) {
      if (!slot || slot->kind() != entities::EntityType::RasterImage) continue;
      // Tested through a const view; the entity is made writable only when a name is really
      // copied.
      const auto& image = static_cast<const entities::RasterImage&>(*slot);
      if (!image.file_path.empty() || !image.image_def_handle) continue;
      const auto it = image_files.find(*image.image_def_handle);
      if (it == image_files.end()) continue;
      static_cast<entities::RasterImage&>(entities::make_writable(slot)).file_path = *it->second;
    }

  // Step 22, the closing passes, runs in `finish_read`, after every reader's repair.

  // Step 23.
  hv.handseed = std::max(hv.handseed, doc.next_handle);
}

}  // namespace drevanto::document
