#include "io/dxf/writer/section_writer/document_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "io/dxf/writer/section_writer/entities/extra_handles.hpp"

#include "document/cad_document.hpp"
#include "entities/entity.hpp"
#include "entities/embedded_entity.hpp"
#include "entities/insert.hpp"
#include "entities/polyline_2d.hpp"
#include "entities/polyline_3d.hpp"
#include "entities/sub_record_handles.hpp"
#include "entities/surface.hpp"
#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/data_objects.hpp"
#include "io/dxf/writer/section_writer/header_section.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"
#include "io/dxf/writer/section_writer/entities/polyline_entities.hpp"
#include "io/dxf/writer/section_writer/objects_section.hpp"
#include "io/dxf/writer/section_writer/tables_section.hpp"
#include "objects/all.hpp"
#include "parallel/pool.hpp"
#include "tables/table_key.hpp"
#include "platform/clock.hpp"
#include "platform/environment.hpp"
#include "platform/phase_times.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// The top handle has no successor: the running value stays there instead of wrapping to 0.
void raise_above(Handle& running, Handle h) {
  if (h >= running) running = h == std::numeric_limits<Handle>::max() ? h : h + 1;
}

bool is_block_bracket(const entities::Entity& e) {
  return e.kind() == entities::EntityType::Block || e.kind() == entities::EntityType::BlockEnd;
}

const entities::Insert* as_insert(const entities::Entity& e) {
  return e.kind() == entities::EntityType::Insert ? static_cast<const entities::Insert*>(&e) : nullptr;
}

// The OBJECTS section leaves these out, so nothing may refer to them.
bool object_left_out(const objects::ObjectBox& box) {
  if (const auto* a = box.as<objects::AssociativeObject>()) return is_unrestorable_assoc_object(a->dxf_name);
  if (const auto* d = box.as<objects::DynamicBlockData>()) return is_unrestorable_assoc_object(d->dxf_name);
  if (const auto* r = box.as<objects::StoredRecordObject>()) return !stored_record_is_writable(*r);
  return false;
}

// The entities a dictionary holds as entries and owns: no block lists them, the OBJECTS section
// writes them. Found from the entries, which are few, rather than from every entity.
std::unordered_map<Handle, std::vector<Handle>> entities_held_by_dictionaries(const document::CadDocument& doc) {
  std::unordered_map<Handle, std::vector<Handle>> out;
  for (const auto& [handle, box] : doc.objects) {
    const objects::DictionaryFields* d = objects::dictionary_fields(box.get());
    if (d == nullptr) continue;
    for (const auto& entry : d->entries) {
      if (doc.objects.contains(entry.handle)) continue;
      const entities::Entity* e = doc.get_entity(entry.handle);
      if (e == nullptr || e->common().owner != handle) continue;
      auto& list = out[handle];
      if (std::find(list.begin(), list.end(), entry.handle) == list.end()) list.push_back(entry.handle);
    }
  }
  return out;
}

template <typename Table>
void add_record_handles(DxfSectionWriter& s, const Table& table) {
  for (const auto& [key, record] : table) s.written_handles.insert(record.handle);
}

}  // namespace

std::optional<LegacyEncoding> output_encoding(std::string_view dwg_code_page, DxfVersion version) {
  const DxfVersion target = version == DxfVersion::AC1009 ? DxfVersion::AC1012 : version;
  if (target >= DxfVersion::AC1021) return std::nullopt;
  return encoding_from_code_page(dwg_code_page);
}

Handle sort_handle_seed(const document::CadDocument& doc) { return std::max(doc.next_handle, doc.header.handseed); }

namespace {

// What the write state takes from every entity. The entity list is walked once, in pieces on
// the pool: each walk of a large drawing's records is memory-bound, and there used to be four.
struct EntityScan {
  // Above every entity handle, attribute handle and kept SEQEND handle (as raise_above leaves it
  // from 0; block brackets aside).
  Handle running = 0;
  // Handles the entity writers invent for sub-records that have none.
  std::size_t extra = 0;
  // Attribute and SEQEND handles the output writes as records of their own, in list order.
  std::vector<Handle> defined;
  bool has_surface = false;

  DxfVersion target = DxfVersion::Unknown;  // the writer's: it decides the polyline forms

  void add(const entities::Entity& e) {
    extra += entity_extra_handles(e, target);
    const auto* insert = as_insert(e);
    const Handle seqend = kept_seqend_handle(e, target);
    if (!is_block_bracket(e)) {
      raise_above(running, e.handle());
      if (insert != nullptr)
        for (const auto& a : insert->attributes) raise_above(running, a.common.handle);
      // Kept SEQEND handles stay apart from the invented ones.
      raise_above(running, seqend);
    }
    if (insert != nullptr)
      for (const auto& a : insert->attributes)
        if (a.common.handle != 0) defined.push_back(a.common.handle);
    if (seqend != 0) defined.push_back(seqend);
    // Vertices and faces that keep their own handles are records of their own too, unless the
    // polyline goes out in the light-weight form, which writes none.
    const bool light_weight = e.kind() == entities::EntityType::Polyline2D &&
                              polyline2d_as_lw(static_cast<const entities::Polyline2D&>(e), target);
    if (!light_weight)
      entities::for_each_vertex_handle(e, [&](Handle h) {
        if (h == 0) return;
        raise_above(running, h);
        defined.push_back(h);
      });
    has_surface = has_surface || e.kind() == entities::EntityType::Surface;
  }
};

// `alongside` is other work of the caller that reads neither the scan nor what it changes: on a
// drawing walked in pieces it is the first piece, so one thread does it while the others walk.
EntityScan scan_entities(const document::CadDocument& doc, DxfVersion target,
                         parallel::FunctionRef<void()> alongside = [] {}) {
  // A piece of this many records takes a fraction of a millisecond; a smaller drawing is walked
  // on the calling thread.
  constexpr std::size_t kPiece = 8192;
  const auto& list = doc.entities;
  const std::size_t pieces = list.size() / kPiece + 1;
  std::vector<EntityScan> parts(pieces);
  for (EntityScan& part : parts) part.target = target;
  const auto scan_piece = [&](std::size_t piece) {
    const std::size_t end = std::min(list.size(), (piece + 1) * kPiece);
    for (std::size_t i = piece * kPiece; i < end; ++i) {
      if (i + entities::kEntityFetchAhead < end) entities::prefetch_entity(list[i + entities::kEntityFetchAhead].get());
      if (list[i]) parts[piece].add(*list[i]);
    }
  };
  if (pieces == 1) {
    alongside();
    scan_piece(0);
  } else {
    parallel::parallel_for(0, pieces + 1, 1, [&](std::size_t first, std::size_t last) {
      for (std::size_t piece = first; piece < last; ++piece) piece == 0 ? alongside() : scan_piece(piece - 1);
    });
  }
  EntityScan all = std::move(parts[0]);
  for (std::size_t piece = 1; piece < pieces; ++piece) {
    all.running = std::max(all.running, parts[piece].running);
    all.extra += parts[piece].extra;
    all.defined.insert(all.defined.end(), parts[piece].defined.begin(), parts[piece].defined.end());
    all.has_surface = all.has_surface || parts[piece].has_surface;
  }
  return all;
}

// compute_max_handle, given the entities' part of it.
Handle max_handle_from(const document::CadDocument& doc, Handle entities_running) {
  Handle running = std::max(doc.next_handle, entities_running);
  for (const auto& [handle, box] : doc.objects) raise_above(running, handle);
  // Sort handles below the drawing's declared seed may be written as stored; invented handles
  // start above them so the two never meet.
  const Handle declared_seed = sort_handle_seed(doc);
  for (const auto& [handle, box] : doc.objects)
    if (const auto* sort = box.as<objects::SortEntitiesTable>())
      for (const auto& e : sort->entries())
        if (e.sort != 0 && e.sort < declared_seed) raise_above(running, e.sort);
  for (const auto& [key, b] : doc.block_records) {
    raise_above(running, b.handle);
    for (const Handle h : b.entity_handles) raise_above(running, h);
    raise_above(running, b.block_entity_handle);
    raise_above(running, b.block_end_handle);
  }
  const auto tables = [&running](const auto& table) {
    for (const auto& [key, record] : table) raise_above(running, record.handle);
  };
  tables(doc.layers);
  tables(doc.line_types);
  tables(doc.text_styles);
  tables(doc.dim_styles);
  tables(doc.app_ids);
  tables(doc.views);
  tables(doc.vports);
  tables(doc.ucss);
  return running;
}

// The number of handles the writers may invent for sub-records that have none, given the
// entities' part of it.
std::size_t extra_handles_from(const document::CadDocument& doc, std::size_t entity_extra) {
  // The polyline, insert and mesh sub-records the entity writers invent.
  std::size_t n = entity_extra;
  for (const auto& [handle, box] : doc.objects)
    if (const auto* sort = box.as<objects::SortEntitiesTable>()) n += sort->entries().size();
  for (const auto& [key, layer] : doc.layers)
    if (layer.handle == 0) ++n;
  return n;
}

}  // namespace

Handle compute_max_handle(const document::CadDocument& doc) {
  return max_handle_from(doc, scan_entities(doc, DxfVersion::Unknown).running);
}

// Lofted surfaces that refer to their curves by handle: the curves the drawing holds go into the
// curve map, and an APPID record for the references gets a handle when the drawing lacks one.
void collect_loft_curves_of_document(DxfSectionWriter& s, const document::CadDocument& doc) {
  for (const auto& e : doc.entities) {
    if (!e || e->kind() != entities::EntityType::Surface) continue;
    const auto& surface = static_cast<const entities::Surface&>(*e);
    const auto* loft = std::get_if<entities::LoftedSurfaceParameters>(&surface.parameters);
    if (surface.surface_kind != entities::SurfaceKind::Lofted || loft == nullptr) continue;
    if (loft->cross_section_handles.empty() && loft->guide_handles.empty() && !loft->path_handle) continue;
    if (!s.loft_references_request && doc.app_ids.get("TALVERIN_LOFT_REFERENCES") == nullptr) {
      s.loft_references_request = s.next_invented_handle;
      s.written_handles.insert(s.next_invented_handle);
      ++s.next_invented_handle;
      ++s.handle_seed;
    }
    auto take = [&](Handle h) {
      const entities::Entity* curve = doc.get_entity(h);
      if (curve == nullptr) return;
      if (auto embedded = entities::embedded_from_written_entity(*curve)) s.loft_curves.insert_or_assign(h, std::move(*embedded));
    };
    for (const Handle h : loft->cross_section_handles) take(h);
    for (const Handle h : loft->guide_handles) take(h);
    if (loft->path_handle) take(*loft->path_handle);
  }
}

namespace {

// The handles the file holds once the mend has run: the written ones less the objects it leaves
// out for their owners (an object other than a dictionary whose owner the file lacks, then those
// it owns in turn). References to those are mended as they are written, as references to records
// the file never had are; a guess the mend does not bear out has the text written again.
std::shared_ptr<const HandleSet> handles_the_mend_keeps(const DxfSectionWriter& s, const document::CadDocument& doc) {
  const HandleSet& written = s.written_handles.get();
  const auto owned_object = [&](const objects::ObjectBox& box) {
    return !object_left_out(box) && box->kind() != objects::ObjectType::Dictionary && box->owner != 0;
  };
  std::vector<Handle> dropped;
  for (const auto& [handle, box] : doc.objects)
    if (owned_object(box) && !written.contains(box->owner)) dropped.push_back(handle);
  if (dropped.empty()) return s.written_handles.share();
  std::unordered_map<Handle, std::vector<Handle>> owned;
  for (const auto& [handle, box] : doc.objects)
    if (owned_object(box) && written.contains(box->owner)) owned[box->owner].push_back(handle);
  auto kept = std::make_shared<HandleSet>(written);
  while (!dropped.empty()) {
    const Handle h = dropped.back();
    dropped.pop_back();
    if (kept->erase(h) == 0) continue;
    if (const auto it = owned.find(h); it != owned.end()) dropped.insert(dropped.end(), it->second.begin(), it->second.end());
  }
  return kept;
}

}  // namespace

DxfSectionWriter build_section_writer(DxfTextWriter& w, const document::CadDocument& doc, DxfVersion version) {
  DxfSectionWriter s(w, version == DxfVersion::AC1009 ? DxfVersion::AC1012 : version);
  // The handles of the records the file holds, gathered from the document's own lists while the
  // entities are scanned (the set is only asked, never walked, so the order of insertion is free).
  const auto index_written = [&] {
    // The set holds about one entry per record, most of them bits (handles past the bound go to
    // its table).
    s.written_handles.get_mut().keep_dense_for(doc.objects.size() + doc.entity_index.size() +
                                               2 * doc.block_records.size() + 64);
    for (const auto& [handle, box] : doc.objects)
      if (!object_left_out(box)) s.written_handles.insert(handle);
    for (const auto& [key, b] : doc.block_records) {
      s.written_handles.insert(b.handle);
      for (const Handle h : b.entity_handles) s.written_handles.insert(h);
      s.block_record_names.insert_or_assign(b.handle, b.name);
      if (b.is_model_space()) s.model_space_record = b.handle;
    }
    for (const auto& [handle, pos] : doc.entity_index) s.written_handles.insert(handle);
    add_record_handles(s, doc.layers);
    add_record_handles(s, doc.line_types);
    add_record_handles(s, doc.dim_styles);
    add_record_handles(s, doc.app_ids);
    add_record_handles(s, doc.views);
    add_record_handles(s, doc.vports);
    add_record_handles(s, doc.ucss);
    for (const auto& [key, style] : doc.text_styles) {
      s.written_handles.insert(style.handle);
      s.text_style_names.insert_or_assign(style.handle, style.name);
    }
    for (const Handle control : {doc.layers.handle, doc.line_types.handle, doc.text_styles.handle,
                                 doc.block_records.handle, doc.dim_styles.handle, doc.app_ids.handle,
                                 doc.views.handle, doc.vports.handle, doc.ucss.handle})
      s.written_handles.insert(control);
  };
  const EntityScan scan = scan_entities(doc, s.version, index_written);
  const Handle max = max_handle_from(doc, scan.running);
  s.next_invented_handle = max;
  s.handle_seed = max + extra_handles_from(doc, scan.extra) + 1;
  // Attributes are written as records of their own, under their stored handles.
  for (const Handle h : scan.defined) s.written_handles.insert(h);

  if (scan.has_surface) collect_loft_curves_of_document(s, doc);

  if (const auto* lt = doc.line_types.get("ByLayer")) s.bylayer_linetype = lt->handle;
  if (const auto* lt = doc.line_types.get("ByBlock")) s.byblock_linetype = lt->handle;
  s.entities_among_objects = entities_held_by_dictionaries(doc);
  s.owned_dictionaries = doc.owned_dictionary_index();
  s.has_owned_dictionaries = true;
  s.root_dictionary = largest_ownerless_dictionary(doc);
  for (const auto& [handle, box] : doc.objects) {
    const auto* m = box.as<objects::Material>();
    if (m == nullptr) continue;
    if (s.byblock_material == 0 && tables::ascii_iequals(m->name, "ByBlock")) s.byblock_material = handle;
    if (s.global_material == 0 && tables::ascii_iequals(m->name, "Global")) s.global_material = handle;
  }
  for (const auto& [handle, box] : doc.objects) {
    const auto* d = box.as<objects::DictionaryWithDefault>();
    if (d == nullptr) continue;
    bool has_normal = false;
    for (const auto& e : d->entries) has_normal = has_normal || e.name == "Normal";
    if (has_normal) {
      s.default_plot_style = d->default_entry;
      break;
    }
  }
  return s;
}

WriteResult write_classes_section(DxfSectionWriter& s, const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "CLASSES"));
  for (const auto& c : doc.classes) {
    DXF_TRY(w.write_string(0, "CLASS"));
    DXF_TRY(w.write_string(1, c.dxf_name));
    DXF_TRY(w.write_string(2, c.cpp_class_name));
    DXF_TRY(w.write_string(3, c.application_name));
    DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(c.proxy_flags)));
    if (s.at_least(DxfVersion::AC1018)) DXF_TRY(w.write_i32(91, static_cast<std::int32_t>(c.instance_count)));
    DXF_TRY(w.write_byte(280, c.was_a_proxy ? 1 : 0));
    DXF_TRY(w.write_byte(281, c.is_an_entity ? 1 : 0));
  }
  return w.write_string(0, "ENDSEC");
}

WriteResult write_dxf_document(DxfTextWriter& w, const document::CadDocument& doc, DxfVersion version,
                               DocumentWriteReport* report) {
  platform::PhaseTimes times("dxf-write");
  DxfSectionWriter s = build_section_writer(w, doc, version);
  // The handles the file will hold are known before it is written: references to others are
  // mended as they are written, and the caller checks once it is complete.
  if (w.mending_ahead_allowed() && w.tracking()) w.mend_ahead(handles_the_mend_keeps(s, doc));
  times.lap("state");
  DXF_TRY(write_header_variables(w, doc.header, s.version, s.handle_seed));
  DXF_TRY(write_classes_section(s, doc));
  DXF_TRY(write_tables_section(s, doc));
  times.lap("header-tables");
  DXF_TRY(write_blocks_section(s, doc));
  times.lap("blocks");
  DXF_TRY(write_entities_section(s, doc));
  times.lap("entities");
  DXF_TRY(write_objects_section(s, doc));
  times.lap("objects");
  DXF_TRY(write_acdsdata_section(s));
  times.lap("acds");
  times.print();
  if (report != nullptr) {
    report->unwritten_entities.clear();
    for (const auto& [kind, n] : s.unwritten_entities)
      report->unwritten_entities.emplace_back(static_cast<entities::EntityType>(kind), n);
    std::sort(report->unwritten_entities.begin(), report->unwritten_entities.end());
    report->left_out_entities.clear();
    for (auto& left : s.left_out_entities)
      report->left_out_entities.push_back({left.handle, static_cast<entities::EntityType>(left.kind), std::move(left.reason)});
    report->left_out_objects = std::move(s.left_out_objects);
    report->cut_connection_lists = s.cut_connection_lists;
    report->models_left_empty = std::move(s.models_left_empty);
  }
  return w.write_string(0, "EOF");
}

}  // namespace drevanto::io::dxf::writer
