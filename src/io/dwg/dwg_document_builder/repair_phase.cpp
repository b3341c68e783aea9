// Repair: settles what the drawing left inconsistent with the defaults of a new document before
// the document is written. Reports nothing.
#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "entities/all_entities.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/document_resolve.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dwg {

namespace {

using HandleSet = std::unordered_set<Handle>;

using DecodedNames = std::unordered_map<Handle, std::string>;

// The handles of the catalogue, for the few questions of the table records: searched where they
// stand when the catalogue is in handle order (it follows the handle map), else in a sorted copy.
class CataloguedHandles {
 public:
  explicit CataloguedHandles(const std::vector<CatalogEntry>& catalogue)
      : catalogue_(catalogue),
        in_order_(std::is_sorted(catalogue.begin(), catalogue.end(),
                                 [](const CatalogEntry& a, const CatalogEntry& b) { return a.handle < b.handle; })) {
    if (in_order_) return;
    sorted_.reserve(catalogue.size());
    for (const CatalogEntry& e : catalogue) sorted_.push_back(e.handle);
    std::sort(sorted_.begin(), sorted_.end());
  }
  bool empty() const { return catalogue_.empty(); }
  bool contains(Handle h) const {
    if (!in_order_) return std::binary_search(sorted_.begin(), sorted_.end(), h);
    const auto it = std::lower_bound(catalogue_.begin(), catalogue_.end(), h,
                                     [](const CatalogEntry& e, Handle x) { return e.handle < x; });
    return it != catalogue_.end() && it->handle == h;
  }

 private:
  const std::vector<CatalogEntry>& catalogue_;
  bool in_order_;
  std::vector<Handle> sorted_;  // only for a catalogue out of handle order
};

template <typename Body, typename NameOf>
DecodedNames parsed_names(const std::vector<ParsedEntry>& entries, NameOf name_of) {
  DecodedNames out;
  for (const ParsedEntry& pe : entries)
    if (const auto* p = std::get_if<Parsed<Body>>(&pe)) out[p->handle] = name_of(p->body);
  return out;
}

// Gives a fresh handle to every record of `table` under handle h, for each collected h, and lets
// the header fields that named h follow it.
template <typename T>
void renumber(document::CadDocument& doc, tables::SymbolTable<T>& table, const std::vector<Handle>& taken,
              std::initializer_list<Handle*> header_fields) {
  for (const Handle h : taken) {
    const Handle fresh = doc.allocate_handle();
    for (auto& [key, record] : table)
      if (record.handle == h) record.handle = fresh;
    for (Handle* field : header_fields)
      if (*field == h) *field = fresh;
  }
}

// Default records of a new document on handles the drawing uses. A handle the drawing uses for a
// record of another kind moves with its header fields. A default record that shares its handle
// with one of the drawing's own records of the same table (another name under the decoded handle)
// moves alone: the header fields name the drawing's record.
template <typename T, typename Names, typename NameKey>
void move_default_records(document::CadDocument& doc, tables::SymbolTable<T>& table, const CataloguedHandles& catalogued,
                          const Names& decoded, std::initializer_list<Handle*> header_fields,
                          NameKey name_key) {
  if (catalogued.empty()) return;
  std::vector<Handle> taken;
  std::vector<T*> sharing;
  for (auto& [key, record] : table) {
    if (record.handle == kNoHandle || !catalogued.contains(record.handle)) continue;
    const auto it = decoded.find(record.handle);
    if (it == decoded.end())
      taken.push_back(record.handle);
    else if (it->second != name_key(record.name))
      sharing.push_back(&record);
  }
  for (T* record : sharing) record->handle = doc.allocate_handle();
  renumber(doc, table, taken, header_fields);
}

std::string same_name(const std::string& name) { return name; }

bool is_blank(std::string_view text) {
  // Unicode white space: ASCII, NEL, NBSP and the spaces of the general punctuation block.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
      ++i;
      continue;
    }
    const auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    if (b == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) {
      i += 2;
      continue;
    }
    if (b == 0xE1 && at(1) == 0x9A && at(2) == 0x80) {  // U+1680
      i += 3;
      continue;
    }
    if (b == 0xE2 && at(1) == 0x80 && (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF) &&
        at(2) >= 0x80) {
      i += 3;
      continue;
    }
    if (b == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) {  // U+205F
      i += 3;
      continue;
    }
    if (b == 0xE3 && at(1) == 0x80 && at(2) == 0x80) {  // U+3000
      i += 3;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

void BuildRun::run_repair() {
  const auto start = std::chrono::steady_clock::now();
  auto& hv = doc.header;

  // 1. Default records on handles the drawing uses for something else.
  const CataloguedHandles catalogued(catalogue);
  move_default_records(doc, doc.layers, catalogued, names.layer_names, {&hv.clayer_handle}, same_name);
  move_default_records(doc, doc.line_types, catalogued, names.linetype_names,
                       {&hv.celtype_handle, &hv.continuous_linetype_handle, &hv.bylayer_linetype_handle,
                        &hv.byblock_linetype_handle, &hv.dimltype_handle, &hv.dimltex1_handle, &hv.dimltex2_handle},
                       same_name);
  move_default_records(doc, doc.text_styles, catalogued, names.text_style_names,
                       {&hv.textstyle_handle, &hv.dimtxsty_handle}, same_name);
  move_default_records(doc, doc.dim_styles, catalogued, names.dimstyle_names, {&hv.dimstyle_handle}, same_name);
  move_default_records(doc, doc.views, catalogued,
                       parsed_names<ViewBody>(parsed_entries, [](const ViewBody& b) { return b.view.name; }), {},
                       same_name);
  move_default_records(doc, doc.ucss, catalogued,
                       parsed_names<UcsBody>(parsed_entries, [](const UcsBody& b) { return b.name; }), {}, same_name);
  move_default_records(doc, doc.vports, catalogued,
                       parsed_names<VPortBody>(parsed_entries, [](const VPortBody& b) { return b.view.name; }), {},
                       same_name);
  move_default_records(doc, doc.app_ids, catalogued,
                       parsed_names<AppIdBody>(parsed_entries, [](const AppIdBody& b) { return b.name; }), {},
                       same_name);

  // 2. Dimension styles on block-record handles.
  if (!doc.block_records.empty()) {
    HandleSet blocks;
    for (const auto& [key, br] : doc.block_records) blocks.insert(br.handle);
    std::vector<Handle> taken;
    for (const auto& [key, style] : doc.dim_styles)
      if (blocks.contains(style.handle)) taken.push_back(style.handle);
    renumber(doc, doc.dim_styles, taken, {&hv.dimstyle_handle});
  }

  // Layer "0" must exist (entities without a resolvable layer are put on it); the drawing's own
  // can be lost to a damaged record after the table pass dropped the default one.
  if (doc.layers.get("0") == nullptr) {
    auto layer0 = tables::Layer::layer_0();
    layer0.handle = doc.allocate_handle();
    (void)doc.layers.add(std::move(layer0));
  }

  // 3. The current layer's name follows its handle.
  hv.clayer.clear();
  if (const tables::Layer* layer = doc.layers.find_by_handle(hv.clayer_handle)) hv.clayer = layer->name;
  if (hv.clayer.empty()) {
    // A current layer the table does not hold (or one without a name) would be written as an
    // empty name, which no reader accepts: the drawing falls back to layer "0".
    hv.clayer = "0";
    auto diag = read_result::ReadDiagnostic::make(
        "current-layer-missing", read_result::ReadStage::ObjectRecords,
        "$CLAYER names no layer (handle " + hex_upper(hv.clayer_handle) + "); layer \"0\" is written instead");
    diag.handle = hv.clayer_handle;
    read_result::push_read_diagnostic(diagnostics, std::move(diag));
  }
  // The current linetype, styles and multiline style are held as handles too; their names are
  // those of the records named (as stored: "STANDARD", "BYLAYER" in older drawings). A handle
  // naming no record keeps the name the header has.
  const auto name_current = [&](std::string_view variable, std::string_view kind, Handle h,
                                const std::string* found, std::string& name) {
    if (found != nullptr && !found->empty()) {
      name = *found;
      return;
    }
    auto diag = read_result::ReadDiagnostic::make(
        "current-record-missing", read_result::ReadStage::ObjectRecords,
        std::string(variable) + " names no " + std::string(kind) + " (handle " + hex_upper(h) + "); \"" + name +
            "\" is written instead");
    diag.handle = h;
    read_result::push_read_diagnostic(diagnostics, std::move(diag));
  };
  const auto name_of = [](const auto* record) -> const std::string* { return record ? &record->name : nullptr; };
  name_current("$CELTYPE", "linetype", hv.celtype_handle, name_of(doc.line_types.find_by_handle(hv.celtype_handle)),
               hv.celtype);
  name_current("$TEXTSTYLE", "text style", hv.textstyle_handle,
               name_of(doc.text_styles.find_by_handle(hv.textstyle_handle)), hv.textstyle);
  name_current("$DIMSTYLE", "dimension style", hv.dimstyle_handle,
               name_of(doc.dim_styles.find_by_handle(hv.dimstyle_handle)), hv.dimstyle);
  // A multiline style goes by its entry in the styles' dictionary ("Standard" for a style the
  // record names "STANDARD"), else by its own name.
  const std::string* mline_style = nullptr;
  if (const auto* style = doc.get_object_as<objects::MLineStyle>(hv.cmlstyle_handle)) {
    mline_style = &style->name;
    if (const auto* styles = doc.get_object_as<objects::Dictionary>(hv.mlinestyle_dictionary_handle))
      for (const auto& entry : styles->entries)
        if (entry.handle == hv.cmlstyle_handle && !entry.name.empty()) {
          mline_style = &entry.name;
          break;
        }
  }
  name_current("$CMLSTYLE", "multiline style", hv.cmlstyle_handle, mline_style, hv.cmlstyle);

  // Any table and any record counts: with the drawing's own records damaged, the defaults of a
  // new document (an application id, say) can sit on a handle the header or a layout names.
  auto handle_taken = [&](Handle h) {
    bool taken = doc.objects.contains(h) || doc.entity_index.contains(h);
    doc.visit_tables([&](const auto& table) {
      if (!taken) taken = h == table.handle || table.find_by_handle(h) != nullptr;
    });
    return taken;
  };

  // 4. Model-space and paper-space block records the header names but the drawing lacks.
  bool created = false;
  for (const auto& [field, name] : {std::pair{&hv.model_space_block_record_handle, "*Model_Space"},
                                    std::pair{&hv.paper_space_block_record_handle, "*Paper_Space"}}) {
    const Handle h = *field;
    if (h == kNoHandle || doc.block_records.find_by_handle(h) != nullptr) continue;
    const bool taken = handle_taken(h);
    Handle t = h;
    if (taken) {
      t = doc.allocate_handle();
      *field = t;
      for (auto& [oh, box] : doc.objects)
        if (auto* layout = box.as<objects::Layout>(); layout != nullptr && layout->block_record_handle == h)
          layout->block_record_handle = t;
      for (document::EntityPtr& slot : doc.entities) {
        if (!slot || slot->common().owner != h) continue;
        entities::EntityCommon& c = entities::make_writable(slot).common_mut();
        c.owner = t;
        c.raw_record.reset();
      }
    }
    tables::BlockRecord record = tables::BlockRecord::named(name);
    record.handle = t;
    record.block_entity_handle = doc.allocate_handle();
    record.block_end_handle = doc.allocate_handle();
    for (const auto& [oh, box] : doc.objects)
      if (const auto* layout = box.as<objects::Layout>(); layout != nullptr && layout->block_record_handle == t) {
        record.layout_handle = oh;
        break;
      }
    // A record of the same name already there keeps its place; the new one is dropped.
    (void)doc.block_records.add(std::move(record));
    created = true;
  }

  // A layout whose block record the drawing lists but lost (a damaged record) gets an empty
  // paper-space block record of its own: a layout naming no block record does not load. The
  // model layout follows the model-space record instead.
  for (auto& [oh, box] : doc.objects) {
    auto* layout = box.as<objects::Layout>();
    if (layout == nullptr || doc.block_records.find_by_handle(layout->block_record_handle) != nullptr ||
        !std::binary_search(handles.begin(), handles.end(), layout->block_record_handle))
      continue;
    if (layout->name.size() == 5 && eq_ignore_ascii_case(layout->name, "Model")) {
      if (const tables::BlockRecord* ms = doc.block_records.find_by_handle(hv.model_space_block_record_handle)) {
        layout->block_record_handle = ms->handle;
        continue;
      }
    }
    const Handle h = layout->block_record_handle;
    const Handle t = handle_taken(h) ? doc.allocate_handle() : h;
    std::string name;
    for (std::uint64_t n = 0;; ++n) {
      name = "*Paper_Space" + decimal_u(n);
      if (doc.block_records.get(name) == nullptr) break;
    }
    tables::BlockRecord record = tables::BlockRecord::named(name);
    record.handle = t;
    record.block_entity_handle = doc.allocate_handle();
    record.block_end_handle = doc.allocate_handle();
    record.layout_handle = oh;
    layout->block_record_handle = t;
    (void)doc.block_records.add(std::move(record));
    created = true;
  }
  if (created) DwgDocumentBuilder::rebuild_block_membership(doc, nullptr, nullptr, threads());

  // A table the header gives no control handle (a damaged header) gets a fresh one: a record
  // with handle 0 does not load. The viewport-entity table is not written and keeps its value.
  doc.visit_tables_mut([&](auto& table) {
    if (table.handle == kNoHandle && static_cast<const void*>(&table) != &doc.vx_table_records)
      table.handle = doc.allocate_handle();
  });

  // 5. Colour-book colours: a closing pass, run by `finish_read`.

  // 6. The current annotation scale from the CANNOSCALE dictionary variable.
  const objects::DictionaryVariable* cannoscale = nullptr;
  bool seen = false;
  for (const auto& [h, box] : doc.objects) {
    const auto* d = box.as<objects::Dictionary>();
    if (d == nullptr) continue;
    for (const auto& entry : d->entries)
      if (entry.name.size() == 10 && eq_ignore_ascii_case(entry.name, "CANNOSCALE")) {
        cannoscale = doc.get_object_as<objects::DictionaryVariable>(entry.handle);
        seen = true;
        break;
      }
    if (seen) break;
  }
  if (cannoscale != nullptr && !is_blank(cannoscale->value)) {
    const std::string value = cannoscale->value;
    for (const auto& [h, box] : doc.objects)
      if (const auto* scale = box.as<objects::Scale>(); scale != nullptr && scale->name.size() == value.size() &&
                                                         eq_ignore_ascii_case(scale->name, value) &&
                                                         scale->drawing_units != 0.0) {
        hv.cannoscalevalue = scale->paper_units / scale->drawing_units;
        break;
      }
    hv.cannoscale = value;
  }

  // 7. BLOCK entities take the names and base points of their block records.
  struct BlockNote {
    std::string name;
    Handle entity = kNoHandle;
    Vector3 base_point;
  };
  std::vector<BlockNote> notes;
  for (const auto& [key, br] : doc.block_records)
    if (br.block_entity_handle != kNoHandle) notes.push_back({br.name, br.block_entity_handle, br.base_point});
  for (BlockNote& note : notes) {
    entities::Entity* e = doc.get_entity_mut(note.entity);
    if (e == nullptr || e->kind() != entities::EntityType::Block) continue;
    auto& block = static_cast<entities::Block&>(*e);
    block.name = std::move(note.name);
    block.base_point = note.base_point;
  }

  // 8. Paper-space viewports without an ID get the lowest free ones, per layout block.
  if (!doc.entities.empty()) {
    std::vector<std::vector<Handle>> lists;
    for (const auto& [key, br] : doc.block_records)
      if (br.is_paper_space() && !br.entity_handles.empty()) lists.push_back(br.entity_handles);
    constexpr int kMaxId = 32767;
    for (const std::vector<Handle>& list : lists) {
      std::unordered_set<int> used;
      for (Handle h : list)
        if (const auto* e = doc.get_entity(h); e != nullptr && e->kind() == entities::EntityType::Viewport) {
          const int id = static_cast<std::int16_t>(static_cast<const entities::Viewport&>(*e).id);
          if (id >= 1) used.insert(id);
        }
      int candidate = 1;
      bool spent = false;
      for (Handle h : list) {
        entities::Entity* e = doc.get_entity_mut(h);
        if (e == nullptr || e->kind() != entities::EntityType::Viewport) continue;
        auto& viewport = static_cast<entities::Viewport&>(*e);
        if (viewport.id != 0 || spent) continue;
        int v = candidate;
        while (v <= kMaxId && used.contains(v)) ++v;
        if (v > kMaxId) {
          spent = true;
          continue;
        }
        viewport.id = static_cast<std::uint16_t>(v);
        candidate = v + 1;
        if (v == kMaxId) spent = true;
      }
    }
  }

  // 9. The model space has a layout.
  doc.ensure_model_layout();

  // 10. Dimensions without a geometry block get an empty one; a block-end reference that names
  // no ENDBLK of its record takes the record's own.
  give_dimensions_their_blocks(doc);
  give_blocks_their_block_ends(doc);

  // 10b. A 3D solid whose record holds no history handle (from release 2013 the binary-data
  // records store none) takes the solid history it owns; the lowest handle when several claim it.
  {
    std::vector<std::pair<Handle, Handle>> owned;  // solid, history
    for (const auto& [h, box] : doc.objects) {
      const auto* d = box.as<objects::DynamicBlockData>();
      if (d == nullptr || d->data.kind != objects::DynamicBlockKind::SolidHistory || d->owner == kNoHandle) continue;
      owned.emplace_back(d->owner, h);
    }
    std::ranges::sort(owned);
    for (std::size_t i = 0; i < owned.size(); ++i) {
      if (i > 0 && owned[i - 1].first == owned[i].first) continue;
      const entities::Entity* e = doc.get_entity(owned[i].first);
      if (e == nullptr || e->kind() != entities::EntityType::Solid3D ||
          static_cast<const entities::Solid3D&>(*e).history_handle.value_or(kNoHandle) != kNoHandle)
        continue;
      static_cast<entities::Solid3D&>(*doc.get_entity_mut(owned[i].first)).history_handle = owned[i].second;
    }
  }

  // 11. Draw-order entries naming no entity of the drawing order nothing: the output could only
  // point them at handle 0, where a reader of the file folds them into one entry. They go, and the
  // table is named with how many.
  for (auto& [h, box] : doc.objects) {
    auto* sort = box.as<objects::SortEntitiesTable>();
    if (sort == nullptr) continue;
    const std::size_t dropped =
        sort->erase_entries_if([&](Handle entity) { return !doc.entity_index.contains(entity); });
    if (dropped == 0) continue;
    auto diag = read_result::ReadDiagnostic::make(
        "sort-entries-dropped", read_result::ReadStage::ObjectRecords,
        "SORTENTSTABLE " + hex_upper(h) + ": " + decimal_u(dropped) +
            (dropped == 1 ? " entry names no entity of the drawing and is" : " entries name no entity of the drawing and are") +
            " left out");
    diag.handle = h;
    read_result::push_read_diagnostic(diagnostics, std::move(diag));
  }

  // 12. Copies of the objects whose raw records are kept (DREVANTO_RAW_ALL), as decoded.
  doc.raw_objects = {};
  if (!doc.raw_records.empty())
    for (const auto& [h, box] : doc.objects)
      if (doc.raw_records.contains(h)) doc.raw_objects.insert_or_assign(h, box);

  perf_line([&] {
    return "[perf] dwg-build repair=" + millis_text(std::chrono::steady_clock::now() - start) + "ms";
  });
}

}  // namespace drevanto::io::dwg
