#include "document/reference_resolution.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/object_reference_remap.hpp"
#include "error/error.hpp"

namespace drevanto::document {

namespace {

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

}  // namespace

void resolve_references(CadDocument& doc) {
  auto& hv = doc.header;
  // Step 1 and 2: the counter above every handle in use.
  doc.refresh_next_handle();
  auto raise = [&](Handle h) {
    if (h != 0 && h >= doc.next_handle) doc.next_handle = h + 1;
  };
  for (const auto& e : doc.entities)
    if (e) raise(e->handle());
  for (const auto& [h, obj] : doc.objects) raise(h);
  doc.visit_tables([&](const auto& table) {
    for (const auto& [k, rec] : table) raise(rec.handle);
  });
  for (const auto& [k, br] : doc.block_records)
    for (const Handle h : br.entity_handles) raise(h);
  auto counter = [&] { return doc.next_handle++; };

  // Steps 3 and 4: table records without a handle, in table order.
  doc.visit_tables_mut([&](auto& table) {
    for (auto& [k, rec] : table)
      if (rec.handle == 0) rec.handle = doc.allocate_handle();
  });

  // Step 5: objects without a handle.
  if (doc.objects.contains(0)) {
    const Handle h = doc.allocate_handle();
    if (auto obj = doc.objects.erase(0)) {
      (*obj)->handle = h;
      doc.objects.insert_or_assign(h, std::move(*obj));
    }
  }
  for (auto& [k, obj] : doc.objects)
    if (obj && obj->handle == 0) obj->handle = k;

  // Step 6: the ACAD application first.
  if (!doc.app_ids.empty() && !is_acad(doc.app_ids.begin()->second.name)) {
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
  const std::unordered_set<Handle> records_and_entities = used;
  for (const auto& [h, obj] : doc.objects)
    if (h != 0) used.insert(h);

  // Step 8: table control handles that clash.
  auto control = [&](auto& table, Handle& header_copy) {
    if (used.contains(table.handle)) table.handle = header_copy = counter();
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
  {
    // The viewport-entity table has no symbol table of its own here but shares the rule.
    Handle vx = hv.vx_control_handle;
    if (used.contains(vx)) hv.vx_control_handle = counter();
  }
  doc.visit_tables([&](const auto& table) {
    if (table.handle != 0) used.insert(table.handle);
  });
  if (hv.vx_control_handle != 0) used.insert(hv.vx_control_handle);

  // Step 9: block begin and end handles.
  for (auto& [k, br] : doc.block_records)
    for (Handle* f : {&br.block_entity_handle, &br.block_end_handle}) {
      if (*f == 0 || used.contains(*f)) *f = counter();
      used.insert(*f);
    }

  // Step 10 and 11: objects that share a handle with a table record or an entity move.
  std::vector<Handle> keys;
  for (const auto& [h, obj] : doc.objects) keys.push_back(h);
  std::sort(keys.begin(), keys.end());
  std::unordered_map<Handle, Handle> moved;
  std::vector<std::pair<Handle, Handle>> moved_order;
  for (const Handle k : keys)
    if (records_and_entities.contains(k)) {
      const Handle n = counter();
      moved.emplace(k, n);
      moved_order.emplace_back(k, n);
    }
  if (!moved.empty()) {
    auto remap = [&](Handle& h) {
      if (const auto it = moved.find(h); it != moved.end()) h = it->second;
    };
    auto remap_opt = [&](std::optional<Handle>& h) {
      if (h) remap(*h);
    };
    for (const auto& [old_h, new_h] : moved_order) {
      if (auto obj = doc.objects.erase(old_h)) {
        (*obj)->handle = new_h;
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
    for (auto& [k, list] : doc.reactors)
      for (Handle& h : list) remap(h);
    // Step 15: the header's dictionaries.
    for (Handle* f : {&hv.named_objects_dictionary_handle, &hv.group_dictionary_handle,
                      &hv.mlinestyle_dictionary_handle, &hv.layout_dictionary_handle,
                      &hv.plotsettings_dictionary_handle, &hv.plotstylename_dictionary_handle,
                      &hv.material_dictionary_handle, &hv.color_dictionary_handle,
                      &hv.visualstyle_dictionary_handle, &hv.cmlstyle_handle})
      remap(*f);
    // Step 16: table records.
    for (auto& [k, br] : doc.block_records) remap(br.layout_handle);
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
    // Step 17: the entities' common references to objects.
    for (auto& slot : doc.entities_mut()) {
      if (!slot) continue;
      auto& c = entities::make_writable(slot).common_mut();
      if (!c.rare) continue;
      if (c.style_references()) remap_opt(c.style_references_mut()->color_book_handle);
      if (c.rare->links) remap_opt(c.links_mut().xdictionary_handle);
    }
  }

  // Steps 18 to 20: owners and space values.
  std::unordered_set<Handle> paper_space;
  for (const auto& [k, br] : doc.block_records)
    if (is_paper_space_name(br.name)) paper_space.insert(br.handle);
  for (const auto& [k, br] : doc.block_records)
    for (const Handle h : br.entity_handles) {
      const auto it = doc.entity_index.find(h);
      if (it == doc.entity_index.end() || it->second >= doc.entities.size() || !doc.entities[it->second]) continue;
      auto& c = entities::make_writable(doc.entities[it->second]).common_mut();
      if (c.owner == 0) c.owner = br.handle;
    }
  for (auto& slot : doc.entities_mut()) {
    if (!slot) continue;
    auto& c = entities::make_writable(slot).common_mut();
    if (c.owner == 0)
      c.owner = (c.space_given != 0 && c.space == entities::kSpacePaper) ? hv.paper_space_block_record_handle
                                                                          : hv.model_space_block_record_handle;
    c.space = c.owner == hv.model_space_block_record_handle ? entities::kSpaceModel
              : paper_space.contains(c.owner)               ? entities::kSpacePaper
                                                            : entities::kSpaceBlock;
    c.space_given = 1;
  }

  // Step 23.
  hv.handseed = std::max(hv.handseed, doc.next_handle);
}

}  // namespace drevanto::document
