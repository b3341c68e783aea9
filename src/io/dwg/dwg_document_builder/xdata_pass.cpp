// Raw extended-data chunks become typed extended data: entities on the worker pool, objects and
// table records on the builder's thread; release 13/14 viewports get their MVIEW settings back.
#include <type_traits>

#include "entities/insert.hpp"
#include "entities/polyface_mesh.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/eed_decoding.hpp"
#include "parallel/pool.hpp"

namespace drevanto::io::dwg {
namespace {

// `To` with the constness of `From`.
template <class From, class To>
using Like = std::conditional_t<std::is_const_v<From>, const To, To>;

// Calls `f` with the common data of each record the entity holds inside it.
template <class Entity, class F>
void for_each_nested_common(Entity& e, F&& f) {
  using entities::EntityType;
  switch (e.kind()) {
    case EntityType::Insert:
      for (auto& a : static_cast<Like<Entity, entities::Insert>&>(e).attributes) f(a.common);
      break;
    case EntityType::PolyfaceMesh: {
      auto& mesh = static_cast<Like<Entity, entities::PolyfaceMesh>&>(e);
      for (auto& v : mesh.vertices) f(v.common);
      for (auto& face : mesh.faces) f(face.common);
      break;
    }
    default: break;
  }
}

bool has_nested_raw_xdata(const entities::Entity& e) {
  bool any = false;
  for_each_nested_common(e, [&](const entities::EntityCommon& c) { any = any || !c.xdata().raw_chunks.empty(); });
  return any;
}

}  // namespace

void decode_extended_data(document::CadDocument& doc, DwgVersion version, std::size_t threads) {
  HandleNameMap applications;
  for (const auto& [key, app] : doc.app_ids) applications[app.handle] = app.name;
  if (applications.empty()) return;
  HandleNameMap layers;
  for (const auto& [key, layer] : doc.layers) layers[layer.handle] = layer.name;
  const VxMap vx = build_vx_map(doc);
  const EedNames names{&applications, &layers, version > DwgVersion::AC18};
  const bool legacy = version == DwgVersion::AC12;
  // Looked up here: the recorder registry is per thread, the recorder itself is thread-safe.
  const auto recorder = document::change_recorder_for(doc);

  std::vector<document::EntityPtr>& slots = doc.entities;
  auto writable = [&](document::EntityPtr& slot) -> entities::Entity& {
    if (recorder) recorder->record(slot->handle(), slot);
    entities::Entity& e = entities::make_writable(slot);
    e.common_mut().raw_record.reset();
    return e;
  };
  auto one_entity = [&](document::EntityPtr& slot) {
    if (!slot) return;
    const auto& common = slot->common();
    if (!common.xdata().raw_chunks.empty()) {
      auto records = decode_record_chunks(common.xdata().raw_chunks, names, &common.xdata());
      if (!records.empty()) {
        auto& target = writable(slot).common_mut().xdata_mut().records;
        for (auto& r : records) target.push_back(std::move(r));
      }
    }
    // The records joined to their owner before this pass (attributes, mesh vertices and faces)
    // carry extended data of their own.
    if (has_nested_raw_xdata(*slot)) {
      for_each_nested_common(writable(slot), [&](entities::EntityCommon& nested) {
        if (nested.xdata().raw_chunks.empty()) return;
        auto records = decode_record_chunks(nested.xdata().raw_chunks, names, &nested.xdata());
        auto& target = nested.xdata_mut().records;
        for (auto& r : records) target.push_back(std::move(r));
      });
    }
    if (legacy && slot->kind() == entities::EntityType::Viewport)
      apply_legacy_viewport_settings(static_cast<entities::Viewport&>(writable(slot)), vx, doc.layers);
  };
  if (threads <= 1) {
    for (auto& slot : slots) one_entity(slot);
  } else {
    parallel::parallel_for(0, slots.size(), 256, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) one_entity(slots[i]);
    });
  }

  OrderedMap<Handle, xdata::ExtendedData> decoded;
  for (const auto& [h, chunks] : doc.raw_xdata_chunks) {
    if (doc.field_defs.contains(h) || doc.entity_index.contains(h)) continue;
    auto records = decode_record_chunks(chunks, names);
    if (records.empty()) continue;
    xdata::ExtendedData data;
    data.records = std::move(records);
    decoded.insert_or_assign(h, std::move(data));
  }
  doc.extended_data = std::move(decoded);
}

void BuildRun::run_xdata_pass() {
  const auto start = std::chrono::steady_clock::now();
  decode_extended_data(doc, builder.reader_.dwg_version(), threads());
  perf_line([&] {
    return "[perf] dwg-build eed=" + millis_text(std::chrono::steady_clock::now() - start) + "ms";
  });
}

}  // namespace drevanto::io::dwg
