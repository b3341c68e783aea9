/*
 * Prepares a document for writing in two stages: a read-only scan decides whether anything is to
 * be done, and a second stage makes the changes. The scan lists loft nodes and entities with
 * incomplete histories, but for the other surface data it only answers yes or no, so the second
 * stage goes over the surfaces itself. That stage adds evaluation graphs, then stores or removes
 * private xrecords through one shared PrivateDictionaries. References are handled before curves,
 * because resolving the references can fill in curves that the curves record then has to contain.
 */
#include "io/loft_parameters/loft_preparation.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "document/solid_history_graph.hpp"
#include "entities/surface.hpp"
#include "io/loft_parameters/loft_xrecords.hpp"
#include "io/loft_parameters/private_dictionary.hpp"
#include "objects/dynamic_block.hpp"
#include "parallel/pool.hpp"

namespace drevanto::io::loft_parameters {

namespace {

using document::CadDocument;
using objects::DynamicBlockData;
using objects::DynamicBlockKind;

constexpr std::string_view kEvaluationGraphRecord = "ACAD_EVALUATION_GRAPH";
constexpr std::string_view kEvaluationGraphClass = "AcDbEvalGraph";

// A missing handle, an object of another type and a payload of another kind all give null, so
// callers need a single check.
const DynamicBlockData* loft_prep_object_of_kind(const CadDocument& doc, Handle h, DynamicBlockKind kind) {
  const auto* d = doc.get_object_as<DynamicBlockData>(h);
  return d != nullptr && d->data.kind == kind ? d : nullptr;
}

// Narrows step by step: dynamic block data, then a history node, then a node of kind Loft, then
// the variant alternative. The kind and the stored alternative are tested separately, so a node
// whose tag and data disagree gives null.
const objects::ShLoft* loft_node_data(const objects::Object& o) {
  const auto* d = objects::object_cast<DynamicBlockData>(&o);
  if (d == nullptr || d->data.kind != DynamicBlockKind::SolidHistoryNode) return nullptr;
  const auto* n = d->data.as<objects::SolidHistoryNode>();
  if (n == nullptr || n->kind != objects::SolidHistoryNodeKind::Loft) return nullptr;
  return std::get_if<objects::ShLoft>(&n->data);
}

// The kind tag is what makes the static_cast valid; no runtime type check follows it.
const entities::Surface* surface_at(const entities::Entity& e) {
  return e.kind() == entities::EntityType::Surface ? static_cast<const entities::Surface*>(&e) : nullptr;
}

const entities::LoftedSurfaceParameters* lofted(const entities::Entity& e) {
  const auto* s = surface_at(e);
  if (s == nullptr || s->surface_kind != entities::SurfaceKind::Lofted) return nullptr;
  return std::get_if<entities::LoftedSurfaceParameters>(&s->parameters);
}

// References are handles of other entities, while the curves tested by has_loft_curves are copies
// embedded in the surface. A surface can have either without the other, and each goes into its own
// record.
bool has_loft_references(const entities::LoftedSurfaceParameters& p) {
  return !p.cross_section_handles.empty() || !p.guide_handles.empty() || p.path_handle.has_value();
}

bool has_loft_curves(const entities::LoftedSurfaceParameters& p) {
  return !p.cross_sections.empty() || !p.guides.empty() || p.path.has_value();
}

// The surface's history when the surface owns it.
std::optional<Handle> owned_surface_history(const CadDocument& doc, const entities::Surface& s) {
  // A stored null handle counts the same as no handle.
  if (!s.history_handle || *s.history_handle == kNoHandle) return std::nullopt;
  const auto* h = loft_prep_object_of_kind(doc, *s.history_handle, DynamicBlockKind::SolidHistory);
  // A history that names another owner is not recorded for this surface, even though the surface
  // points at it.
  if (h == nullptr || h->owner != s.common.handle) return std::nullopt;
  return s.history_handle;
}

// `surfaces`: the drawing's surfaces, in entity order.
bool has_other_loft_work(const CadDocument& doc, const std::vector<const entities::Surface*>& surfaces) {
  // The checks run from cheap to costly: data on the surface itself, then its linked dictionary,
  // then its history, and last the lookup that needs an index of owned dictionaries.
  for (const entities::Surface* s : surfaces) {
    const auto* p = lofted(*s);
    if (p == nullptr) continue;
    if (has_loft_references(*p) || has_loft_curves(*p)) return true;
    // A record left behind by a surface that no longer has the data is work too, since the second
    // stage removes it.
    const auto own = s->common.xdictionary_handle();
    if (dictionary_has_entry(doc, own, kLoftCurvesKey) || dictionary_has_entry(doc, own, kLoftReferencesKey))
      return true;
  }
  if (doc.objects.empty() || surfaces.empty()) return false;
  for (const entities::Surface* s : surfaces)
    if (owned_surface_history(doc, *s)) return true;
  // Built once for the whole loop, and only when no earlier check has already answered yes.
  const CadDocument::OwnedDictionaryIndex owned = doc.owned_dictionary_index();
  for (const entities::Surface* s : surfaces)
    if (dictionary_has_entry(doc, doc.extension_dictionary_handle(s->common.handle, &owned), kSurfaceHistoryKey))
      return true;
  return false;
}

// The kinds that can name a solid history.
bool may_have_history(entities::EntityType kind) {
  return kind == entities::EntityType::Solid3D || kind == entities::EntityType::Region ||
         kind == entities::EntityType::Body || kind == entities::EntityType::Surface;
}

// Chains the history's nodes in the order of its operations; nothing when they do not match.
void give_evaluation_graph(CadDocument& doc, Handle entity) {
  // Every condition that can stop the work is tested before the first object is changed, so a
  // history that does not fit stays as it was.
  const auto graph = doc.solid_history_graph(entity);
  if (!graph || graph->has_evaluation_graph) return;
  const auto ops = doc.solid_history_operations(entity);
  // Each operation needs a node of its own; with unequal counts the chain would leave one side
  // uncovered.
  if (!ops || ops->size() != graph->nodes.size()) return;
  std::vector<Handle> matched;
  matched.reserve(ops->size());
  // Nodes are paired with operations by node id, not by position, so the node list may be in
  // another order than the operations. One operation without a node abandons the whole graph.
  for (const auto& op : *ops) {
    const std::int32_t id = objects::solid_history_node_id(op.data.base);
    const auto node = std::ranges::find_if(graph->nodes, [&](Handle n) {
      const auto* d = loft_prep_object_of_kind(doc, n, DynamicBlockKind::SolidHistoryNode);
      const auto* data = d != nullptr ? d->data.as<objects::SolidHistoryNode>() : nullptr;
      return data != nullptr && data->kind != objects::SolidHistoryNodeKind::None &&
             objects::solid_history_node_id(data->base) == id;
    });
    if (node == graph->nodes.end()) return;
    matched.push_back(*node);
  }

  // Taken only after the matching has succeeded, so a rejected history uses up no handle. It is
  // needed before the graph object exists because the nodes below take it as their owner.
  const Handle g = doc.allocate_handle();
  if (g == kNoHandle) return;
  const auto n = static_cast<std::int32_t>(matched.size());
  objects::BlockEvaluationGraph eval;
  eval.number_96 = n;
  eval.number_97 = n;
  // Builds a linear chain in which edge i joins node i to node i + 1. For three nodes numbers_92
  // becomes {-1, -1, 0, 0}, {0, 0, 1, 1} and {1, 1, -1, -1}, with edges 0 to 1 and 1 to 2. A
  // single node gets four times -1 and no edge.
  for (std::int32_t i = 0; i < n; ++i) {
    objects::BlockEvaluationNode node;
    node.expression = matched[static_cast<std::size_t>(i)];
    // The edge arriving at the node and the edge leaving it; -1 marks the open end at the first
    // and the last node.
    const std::int32_t ending = i == 0 ? -1 : i - 1;
    const std::int32_t starting = i == n - 1 ? -1 : i;
    node.numbers_92 = {ending, ending, starting, starting};
    node.number_91 = i;
    node.number_93 = 32;
    node.number_95 = i + 1;
    eval.nodes.push_back(node);
    if (i < n - 1) {
      objects::BlockEvaluationEdge edge;
      edge.number_92 = i;
      edge.number_93 = 0;
      edge.number_94 = 1;
      edge.number_91_a = i;
      edge.number_91_b = i + 1;
      edge.numbers_92 = {-1, -1, -1, -1, -1};
      eval.edges.push_back(edge);
    }
    // The history node itself has to agree with its graph entry: it moves under the graph, and its
    // expr_id gets the same i + 1 as number_95 above.
    if (auto* d = doc.get_object_as_mut<DynamicBlockData>(node.expression))
      if (auto* data = std::get_if<objects::SolidHistoryNode>(&d->data.body)) {
        d->owner = g;
        data->base.expr.expr_id = i + 1;
      }
  }
  // An existing class entry is left untouched.
  if (!doc.classes.contains(kEvaluationGraphRecord))
    doc.classes.add_or_update(
        classes::DxfClass::make(std::string(kEvaluationGraphRecord), std::string(kEvaluationGraphClass)));
  DynamicBlockData object = DynamicBlockData::make(std::string(kEvaluationGraphRecord), std::string(kEvaluationGraphClass));
  object.data = objects::DynamicBlockPayload::of(DynamicBlockKind::EvaluationGraph, std::move(eval));
  object.handle = g;
  // Ownership now runs from the history to the graph and from the graph to the nodes.
  object.owner = graph->history;
  doc.insert_object(std::move(object));
  // The history is looked up after the insertion, so no pointer into the object table is held
  // across it.
  if (auto* h = doc.get_object_as_mut<DynamicBlockData>(graph->history))
    if (auto* record = std::get_if<objects::SolidHistoryRecord>(&h->data.body);
        record != nullptr && h->data.kind == DynamicBlockKind::SolidHistory) {
      // This is the link loft_preparation_work follows to tell whether a history has its graph;
      // without it the new object would not be found from the history.
      record->handle_360 = g;
      record->number_92 = n;
    }
}

// All the handles in embedded form, or none when one of them cannot be.
std::optional<std::vector<entities::EmbeddedEntity>> embedded_all(const CadDocument& doc,
                                                                   const std::vector<Handle>& handles) {
  // The result is complete or absent: a shortened list could not be told from a loft with fewer
  // curves. An empty input gives an empty list, not none.
  std::vector<entities::EmbeddedEntity> out;
  out.reserve(handles.size());
  for (const Handle h : handles) {
    auto e = embedded_entity_by_handle(doc, h);
    if (!e) return std::nullopt;
    out.push_back(std::move(*e));
  }
  return out;
}

// Returns handles and not pointers, because the callers change the document while they walk the
// list.
std::vector<Handle> surface_handles(const CadDocument& doc, bool lofted_only) {
  std::vector<Handle> out;
  for (const auto& slot : doc.entities)
    if (slot != nullptr && (lofted_only ? lofted(*slot) != nullptr : surface_at(*slot) != nullptr))
      out.push_back(slot->common().handle);
  return out;
}

// Writes the surface's handles to the references record and also uses them to fill in missing
// embedded curves. A surface with neither handles nor an old record is left alone before any
// dictionary is attached.
void store_loft_references(CadDocument& doc, PrivateDictionaries& dictionaries, Handle surface,
                           const CadDocument::OwnedDictionaryIndex& owned) {
  const entities::Entity* e = doc.get_entity(surface);
  const auto* p = e != nullptr ? lofted(*e) : nullptr;
  if (p == nullptr) return;
  const auto current = doc.extension_dictionary_handle(surface, &owned);
  if (!has_loft_references(*p) && !dictionary_has_entry(doc, current, kLoftReferencesKey)) return;
  // The handles are copied and the curves resolved before the document is changed, so nothing
  // below reads through p.
  LoftReferences refs{p->cross_section_handles, p->guide_handles, p->path_handle};
  auto sections = embedded_all(doc, refs.cross_sections);
  auto guides = embedded_all(doc, refs.guides);
  std::optional<entities::EmbeddedEntity> path;
  if (refs.path) path = embedded_entity_by_handle(doc, *refs.path);

  // From here d is a local dictionary object; both branches at the end hand it back, or the change
  // to it would be lost.
  objects::Dictionary d = dictionaries.attach(surface, current);
  if (entities::Entity* w = doc.get_entity_mut(surface); w != nullptr && lofted(*w) != nullptr) {
    auto& loft = std::get<entities::LoftedSurfaceParameters>(static_cast<entities::Surface*>(w)->parameters);
    // Curves already on the surface take precedence; only an empty list or a missing path is
    // filled from the references. If one section cannot be embedded, no section is filled in, but
    // the handles are still stored.
    if (loft.cross_sections.empty() && sections) loft.cross_sections = std::move(*sections);
    if (loft.guides.empty() && guides) loft.guides = std::move(*guides);
    if (!loft.path && path) loft.path = std::move(path);
  }
  if (!refs.cross_sections.empty() || !refs.guides.empty() || refs.path) {
    dictionaries.store_into(std::move(d), kLoftReferencesKey, loft_references_xrecord_entries(refs).entries);
  } else if (d.handle != kNoHandle) {
    // Nothing is referenced any more, so the old entry is dropped and the edited dictionary is put
    // back into the document.
    remove_dictionary_key(doc, d, kLoftReferencesKey);
    doc.insert_object(std::move(d));
  }
}

// Looks the surface up afresh, because store_loft_references may just have given it curves and a
// dictionary. Without any curve, an old record is removed instead of being left to contradict the
// surface.
void store_loft_curves(CadDocument& doc, PrivateDictionaries& dictionaries, Handle surface) {
  const entities::Entity* e = doc.get_entity(surface);
  const auto* p = e != nullptr ? lofted(*e) : nullptr;
  if (p == nullptr) return;
  const auto own = e->common().xdictionary_handle();
  if (has_loft_curves(*p)) {
    LoftCurves curves{p->cross_sections, p->guides, p->path};
    dictionaries.store_keyed_xrecord(surface, own, kLoftCurvesKey, loft_curves_xrecord_entries(curves).entries);
  } else if (dictionary_has_entry(doc, own, kLoftCurvesKey)) {
    dictionaries.remove_keyed_xrecord(surface, own, kLoftCurvesKey);
  }
}

// Applies to surfaces of every kind, not only lofted ones. The record is kept exactly as long as
// owned_surface_history finds a history; otherwise an old one is removed.
void store_surface_history(CadDocument& doc, PrivateDictionaries& dictionaries, Handle surface,
                           const CadDocument::OwnedDictionaryIndex& owned) {
  const entities::Entity* e = doc.get_entity(surface);
  const auto* s = e != nullptr ? surface_at(*e) : nullptr;
  if (s == nullptr) return;
  const auto current = doc.extension_dictionary_handle(surface, &owned);
  if (const auto history = owned_surface_history(doc, *s)) {
    dictionaries.store_keyed_xrecord(surface, current, kSurfaceHistoryKey,
                                     surface_history_xrecord_entries(*history).entries);
  } else if (dictionary_has_entry(doc, current, kSurfaceHistoryKey)) {
    dictionaries.remove_keyed_xrecord(surface, current, kSurfaceHistoryKey);
  }
}

}  // namespace

std::optional<entities::EmbeddedEntity> embedded_entity_by_handle(const CadDocument& doc, Handle h) {
  const entities::Entity* e = doc.get_entity(h);
  if (e == nullptr) return std::nullopt;
  // The pass runs on the document fixed for writing.
  return entities::embedded_from_written_entity(*e);
}

// Reads only, and stops short of promising a change: an entity listed here can still be turned
// down by give_evaluation_graph.
std::optional<LoftPreparationWork> loft_preparation_work(const CadDocument& doc) {
  LoftPreparationWork work;
  for (const auto& [h, box] : doc.objects) {
    const auto* loft = loft_node_data(*box);
    if (loft == nullptr) continue;
    // The options are copied into the work list, so it stays usable on a copy of the document. An
    // entry without options tells the second stage to remove the record.
    if (loft->loft_options)
      work.loft_nodes.emplace_back(h, loft->loft_options);
    else if (dictionary_has_entry(doc, box->xdictionary_handle, kLoftOptionsKey))
      work.loft_nodes.emplace_back(h, std::nullopt);
  }
  // One look at each entity, in pieces on the pool: most drawings hold none of the kinds this is
  // about, and a large one's entities do not stay in the cache between passes.
  constexpr std::size_t kPiece = 8192;
  const auto& list = doc.entities;
  // The pieces only read the document and append to the output they are handed, so they share no
  // state that is written. The handle lookups follow serially, for the few candidates.
  const std::vector<std::size_t> candidates =
      parallel::gather_in_pieces<std::size_t>(list.size(), kPiece, [&](std::size_t first, std::size_t last, auto& out) {
        for (std::size_t i = first; i < last; ++i)
          if (list[i] != nullptr && may_have_history(list[i]->kind())) out.push_back(i);
      });
  std::vector<const entities::Surface*> surfaces;
  for (const std::size_t i : candidates) {
    const auto& slot = list[i];
    if (const auto* surface = surface_at(*slot)) surfaces.push_back(surface);
    const auto history = doc.entity_history_handle(slot->common().handle);
    if (!history) continue;
    const auto* d = loft_prep_object_of_kind(doc, *history, DynamicBlockKind::SolidHistory);
    const auto* record = d != nullptr ? d->data.as<objects::SolidHistoryRecord>() : nullptr;
    if (record == nullptr) continue;
    // A null handle_360 and one that leads to some other object both count as having no graph.
    if (loft_prep_object_of_kind(doc, record->handle_360, DynamicBlockKind::EvaluationGraph) == nullptr)
      work.histories_without_graph.push_back(slot->common().handle);
  }
  // The wider search runs only when both lists are empty. If it finds something, the result is
  // present but with empty lists, so callers must test for presence and not for content.
  if (work.loft_nodes.empty() && work.histories_without_graph.empty() && !has_other_loft_work(doc, surfaces))
    return std::nullopt;
  return work;
}

// The steps depend on their order: the index of owned dictionaries is built after the graphs and
// loft nodes are done, and references come before curves.
void apply_loft_preparation(CadDocument& doc, const LoftPreparationWork& work) {
  for (const Handle entity : work.histories_without_graph) give_evaluation_graph(doc, entity);

  PrivateDictionaries dictionaries(doc);
  for (const auto& [node, options] : work.loft_nodes) {
    const objects::Object* o = doc.get_object(node);
    // The work is addressed by handle, so a node that this document does not have is simply passed
    // over.
    if (o == nullptr) continue;
    const auto current = o->xdictionary_handle;
    if (options)
      dictionaries.store_keyed_xrecord(node, current, kLoftOptionsKey, loft_options_xrecord_entries(*options).entries);
    else
      dictionaries.remove_keyed_xrecord(node, current, kLoftOptionsKey);
  }

  const std::vector<Handle> lofts = surface_handles(doc, true);
  // Dictionaries made here are set on their owners, so the index of owned ones stays true.
  const CadDocument::OwnedDictionaryIndex owned = doc.owned_dictionary_index();
  for (const Handle surface : lofts) store_loft_references(doc, dictionaries, surface, owned);
  for (const Handle surface : lofts) store_loft_curves(doc, dictionaries, surface);
  for (const Handle surface : surface_handles(doc, false)) store_surface_history(doc, dictionaries, surface, owned);
}

// The document is copied only when there is work, so the usual drawing costs just the scan. The
// work found on the original applies to the copy because handles are the same in both.
std::optional<CadDocument> prepared(const CadDocument& doc) {
  const auto work = loft_preparation_work(doc);
  if (!work) return std::nullopt;
  CadDocument copy = doc;
  apply_loft_preparation(copy, *work);
  return copy;
}

}  // namespace drevanto::io::loft_parameters
