#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "entities/entity.hpp"
#include "io/dxf/reader/code_pair.hpp"
#include "io/dxf/reader/reader_messages.hpp"
#include "io/dxf/reader/section_reader/associative_records.hpp"
#include "io/dxf/reader/section_reader/context_data_records.hpp"
#include "io/dxf/reader/section_reader/class_object_records.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/reader/section_reader/style_object_records.hpp"
#include "io/dxf/reader/section_reader/table_records.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::reader {

namespace {

constexpr ObjectReaderRow kObjectReaderRows[] = {
#define DXF_OBJECT_READER(name, reader, match) {name, reader, ObjectRowMatch::match},
#include "io/dxf/reader/section_reader/object_kinds.def"
#undef DXF_OBJECT_READER
};

std::uint64_t objects_saturating_add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// Layouts get the VIEWPORT entities of their block record, in the record's order.
void repair_layout_viewports(document::CadDocument& doc) {
  if (doc.block_records.entries.empty()) return;
  std::unordered_map<Handle, std::vector<Handle>> viewports;
  for (const auto& [key, record] : doc.block_records.entries) {
    std::vector<Handle> list;
    for (const Handle h : record.entity_handles) {
      const auto it = doc.entity_index.find(h);
      if (it == doc.entity_index.end() || it->second >= doc.entities.size()) continue;
      const auto& e = doc.entities[it->second];
      if (e && e->kind() == entities::EntityType::Viewport) list.push_back(h);
    }
    viewports.insert_or_assign(record.handle, std::move(list));
  }
  for (auto& [handle, box] : doc.objects) {
    auto* layout = box.as<objects::Layout>();
    if (layout == nullptr) continue;
    if (const auto it = viewports.find(layout->block_record_handle); it != viewports.end())
      layout->viewport_handles = it->second;
  }
}

// An entity read among the objects stays there when its owner is a dictionary holding it as an
// entry; any other goes to model space, as an entity of the ENTITIES section would.
void list_entities_no_dictionary_holds(document::CadDocument& doc, const std::vector<Handle>& held) {
  for (const Handle h : held) {
    entities::Entity* e = doc.get_entity_mut(h);
    if (e == nullptr) continue;
    const Handle owner = e->common().owner;
    const objects::DictionaryFields* d = objects::dictionary_fields(doc.get_object(owner));
    if (d != nullptr && d->holds(h)) continue;
    tables::BlockRecord* model = doc.block_records.get_mut("*Model_Space");
    doc.notifications.push(NotificationKind::Error, msg::entity_among_objects_unheld(e->type_name(), h, model != nullptr));
    if (model == nullptr) continue;
    model->entity_handles.push_back(h);
    e->common_mut().owner = model->handle;
  }
}

// The header's root dictionary must be an owner-less dictionary of the section; else the largest
// such dictionary (the larger handle among equals) takes its place.
void repair_root_dictionary(document::CadDocument& doc) {
  if (doc.objects.empty()) return;
  const Handle named = doc.header.named_objects_dictionary_handle;
  if (const auto* d = doc.get_object_as<objects::Dictionary>(named); d != nullptr && d->owner == 0) return;
  Handle best = 0;
  std::size_t best_count = 0;
  for (const auto& [handle, box] : doc.objects) {
    const auto* d = box.as<objects::Dictionary>();
    if (d == nullptr || d->owner != 0) continue;
    const std::size_t n = d->entries.size();
    if (best == 0 || n > best_count || (n == best_count && handle > best)) {
      best = handle;
      best_count = n;
    }
  }
  if (best != 0) doc.header.named_objects_dictionary_handle = best;
}

// Kinds whose record keeps its extended data among its own pairs.
bool keeps_own_xdata(const objects::ObjectBox& box) {
  if (!box) return false;
  // A field holds its own extended data; a table style keeps it among its pairs.
  switch (box->kind()) {
    case objects::ObjectType::StoredRecord:
    case objects::ObjectType::XRecord:
    case objects::ObjectType::UnderlayDefinition:
    case objects::ObjectType::Field:
    case objects::ObjectType::TableStyle: return true;
    default: break;
  }
  // Other applications' records read raw hold it among their values; enveloped ones do not.
  if (const auto* r = box.as<objects::RegisteredClassObject>())
    return std::any_of(r->properties.begin(), r->properties.end(),
                       [](const objects::SemanticProperty& v) { return v.code == 1001; });
  return false;
}

Result<void> skip_rest_of_object_record(SectionReader& sr) {
  return for_each_record_pair(sr, [](DxfCodePair&) -> Result<void> { return {}; });
}

}  // namespace

std::span<const ObjectReaderRow> object_reader_rows() { return kObjectReaderRows; }

ObjectReaderFn find_object_reader(std::string_view name) {
  for (const ObjectReaderRow& row : kObjectReaderRows)
    if (row.match == ObjectRowMatch::Exact && row.name == name) return row.read;
  if (objects::is_associative_object_name(name)) return read_associative_object;
  for (const ObjectReaderRow& row : kObjectReaderRows)
    if (row.match == ObjectRowMatch::ClassName && row.name == name) return row.read;
  for (const ObjectReaderRow& row : kObjectReaderRows)
    if (row.match == ObjectRowMatch::AnyCase && ascii_iequals(row.name, name)) return row.read;
  return read_unsupported_object;
}

ObjectReadResult read_unknown_object(SectionReader& sr, const ObjectReadInput& in) {
  objects::StoredRecordObject o;
  o.dxf_name = std::string(in.record_name);
  o.dxf_version = static_cast<DxfVersion>(in.dxf_version);
  std::vector<std::pair<std::int32_t, std::string>> raw;
  bool in_group = false;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    switch (p.code) {
      case 5:
        if (const auto h = parse_hex_u64(p.value)) o.handle = *h;
        return {};
      case 330:
        // A reactor inside its group is not the owner.
        if (o.owner == 0 && !in_group) {
          if (const auto h = parse_hex_u64(p.value)) o.owner = *h;
          return {};
        }
        break;
      case 102:
        if (!p.value.empty() && p.value.front() == '{') in_group = true;
        else if (p.value == "}") in_group = false;
        break;
      default: break;
    }
    raw.emplace_back(p.code, std::move(p.value));
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  // Kept even when empty: an absent list means "raw DWG bytes" to the writer, which leaves it out.
  o.pairs = std::move(raw);
  return boxed_object(std::move(o));
}

ObjectReadResult read_unsupported_object(SectionReader& sr, const ObjectReadInput& in) {
  in.doc.notifications.push(NotificationKind::NotSupported, msg::object_not_supported(in.record_name));
  return read_unknown_object(sr, in);
}

Result<void> read_objects_section(SectionReader& sr, document::CadDocument& doc) {
  doc.objects.clear();
  // Entities filed among the objects (a layout's print configuration, held by a dictionary).
  std::vector<Handle> held;
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    if (p.code != 0) continue;
    if (p.value == "ENDSEC") break;
    if (p.value == "EOF") {
      // A section closed by the end-of-file marker: the marker is the file's, not an object.
      sr.stream.push_back(std::move(p));
      break;
    }
    const std::string name = std::move(p.value);
    const std::size_t before = doc.objects.size();
    const ObjectReaderFn reader = find_object_reader(name);
    if (reader == read_unsupported_object) {
      if (const EntityReaderRow* row = find_entity_reader(name); row && row->scope == EntityRowScope::Everywhere) {
        // Written here without the entity marker (readers would take the record for a misplaced
        // entity): its groups up to the next marker are the entity part all the same.
        sr.stream.push_back(DxfCodePair::make(100, "AcDbEntity"));
        auto read = row->read(sr, EntityReadInput{name, doc});
        if (!read) return Unexpected(read.error());
        if (*read) {
          doc.add_entity_unlinked(std::move(*read));
          held.push_back(doc.entities.back()->handle());
        }
        continue;
      }
    }
    sr.stream.record_xdata(true);
    const ObjectReadInput in{name, doc, static_cast<std::uint8_t>(doc.version)};
    ObjectReadResult read = reader(sr, in);
    if (!read) {
      // A stream error ends the section; a record its reader refuses costs that record only: it
      // is kept under its name and handle (without its pairs), said so, and the section goes on.
      if (read.error().kind() != DxfError::Kind::InvalidFormat) return Unexpected(read.error());
      const RecordedPairs recorded = sr.stream.take_recorded_pairs();
      sr.stream.record_xdata(false);
      doc.notifications.push(NotificationKind::Error, msg::object_not_read(name, read.error().message()));
      if (auto skipped = skip_rest_of_object_record(sr); !skipped) return Unexpected(skipped.error());
      objects::StoredRecordObject kept;
      kept.dxf_name = name;
      kept.dxf_version = doc.version;
      if (recorded.handle_text) kept.handle = parse_handle(*recorded.handle_text);
      doc.insert_object(objects::ObjectBox(std::move(kept)));
      sr.records_read = objects_saturating_add(sr.records_read, doc.objects.size() - before);
      continue;
    }
    const bool own_xdata = keeps_own_xdata(*read);
    const Handle keyed = *read ? read->get()->handle : kNoHandle;
    if (*read) doc.insert_object(std::move(*read));
    sr.records_read = objects_saturating_add(sr.records_read, doc.objects.size() - before);
    if (own_xdata) {
      (void)sr.stream.take_recorded_pairs();
      sr.stream.record_xdata(false);
    } else if (auto x = sr.read_record_xdata(doc, keyed); !x) {
      return Unexpected(x.error());
    }
  }
  list_entities_no_dictionary_holds(doc, held);
  repair_layout_viewports(doc);
  repair_root_dictionary(doc);
  return {};
}

}  // namespace drevanto::io::dxf::reader
