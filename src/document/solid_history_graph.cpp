/*
 * Finds the solid history behind a solid, region, body or surface and lists the operations that
 * led to its current state. The steps build on one another: the entity gives a history handle, the
 * handle gives a graph of sorted node handles, and the graph gives the chain of operations. The
 * chain is followed backwards from the current node, through the evaluation graph if there is one
 * and through predecessor ids otherwise, then reversed so that the oldest step comes first. A
 * break in the chain makes the whole answer empty instead of a partial list.
 */
#include "document/solid_history_graph.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "document/cad_document.hpp"
#include "entities/body.hpp"
#include "entities/region.hpp"
#include "entities/solid_3d.hpp"
#include "entities/surface.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::document {

namespace {

using objects::DynamicBlockData;
using objects::DynamicBlockKind;

// Checks both the object type and the kind held inside it, since one object type carries nodes,
// histories and evaluation graphs alike. The typed lookups below go through here.
const DynamicBlockData* sh_object_of_kind(const CadDocument& doc, Handle h, DynamicBlockKind kind) {
  const auto* d = doc.get_object_as<DynamicBlockData>(h);
  return d != nullptr && d->data.kind == kind ? d : nullptr;
}

const objects::SolidHistoryNode* sh_node_at(const CadDocument& doc, Handle h) {
  const auto* d = sh_object_of_kind(doc, h, DynamicBlockKind::SolidHistoryNode);
  return d != nullptr ? d->data.as<objects::SolidHistoryNode>() : nullptr;
}

const objects::SolidHistoryRecord* sh_history_at(const CadDocument& doc, Handle h) {
  const auto* d = sh_object_of_kind(doc, h, DynamicBlockKind::SolidHistory);
  return d != nullptr ? d->data.as<objects::SolidHistoryRecord>() : nullptr;
}

// Kind 0 has no id: it sorts last, as does a handle that is no longer a node.
std::int32_t sh_sort_id(const CadDocument& doc, Handle h) {
  const auto* n = sh_node_at(doc, h);
  if (n == nullptr || n->kind == objects::SolidHistoryNodeKind::None) return std::numeric_limits<std::int32_t>::max();
  return objects::solid_history_node_id(n->base);
}

// The conversion of one node: none for a node that makes no operation; false for a failure.
bool sh_operation_of(const CadDocument& doc, Handle h, std::vector<SolidHistoryOperation>& out) {
  const auto* n = sh_node_at(doc, h);
  if (n == nullptr) return false;
  if (n->kind == objects::SolidHistoryNodeKind::None) return true;
  out.push_back({h, objects::solid_history_node_id(n->base), *n});
  return true;
}

}  // namespace

std::optional<Handle> CadDocument::entity_history_handle(Handle entity) const {
  const auto it = entity_index.find(entity);
  // The index maps a handle to a position in the entity list; a position past the end or an empty
  // slot is treated like an unknown handle.
  if (it == entity_index.end() || it->second >= entities.size() || !entities[it->second]) return std::nullopt;
  const entities::Entity& e = *entities[it->second];
  std::optional<Handle> h;
  switch (e.kind()) {
    case entities::EntityType::Solid3D: h = static_cast<const entities::Solid3D&>(e).history_handle; break;
    case entities::EntityType::Region: h = static_cast<const entities::Region&>(e).history_handle; break;
    case entities::EntityType::Body: h = static_cast<const entities::Body&>(e).history_handle; break;
    case entities::EntityType::Surface: h = static_cast<const entities::Surface&>(e).history_handle; break;
    default: return std::nullopt;
  }
  // A stored zero handle means the same to callers as no handle at all.
  if (!h || *h == kNoHandle) return std::nullopt;
  return h;
}

std::optional<SolidHistoryGraph> CadDocument::solid_history_graph(Handle entity) const {
  const auto h = entity_history_handle(entity);
  if (!h || objects.empty()) return std::nullopt;
  const auto* history = sh_history_at(*this, *h);
  if (history == nullptr) return std::nullopt;
  SolidHistoryGraph g;
  g.history = *h;
  // Membership is decided by ownership, not by links: a node belongs to the history if its chain
  // of owners leads to the history object, directly or through other objects.
  for (const auto& [handle, box] : objects) {
    const auto* d = objects::object_cast<DynamicBlockData>(box.get());
    if (d == nullptr || d->data.kind != DynamicBlockKind::SolidHistoryNode) continue;
    if (owner_chain_reaches(d->owner, *h)) g.nodes.push_back(handle);
  }
  // The handle breaks ties between equal ids, so the order does not depend on how the object
  // container is walked.
  std::stable_sort(g.nodes.begin(), g.nodes.end(), [&](Handle a, Handle b) {
    return std::pair(sh_sort_id(*this, a), a) < std::pair(sh_sort_id(*this, b), b);
  });
  g.linked = history->handle_360;
  g.has_evaluation_graph = sh_object_of_kind(*this, g.linked, DynamicBlockKind::EvaluationGraph) != nullptr;
  return g;
}

std::optional<std::vector<SolidHistoryOperation>> CadDocument::solid_history_operations(Handle entity) const {
  const auto g = solid_history_graph(entity);
  if (!g) return std::nullopt;
  const auto* history = sh_history_at(*this, g->history);
  if (history == nullptr) return std::nullopt;
  const std::int32_t current = history->number_92;

  // The one node carrying an id, among the graph's nodes that are still nodes of a kind 1 to 15.
  const auto only_node_with_id = [&](std::int32_t id) -> std::optional<Handle> {
    std::optional<Handle> found;
    for (const Handle n : g->nodes) {
      const auto* node = sh_node_at(*this, n);
      if (node == nullptr || node->kind == objects::SolidHistoryNodeKind::None) continue;
      if (objects::solid_history_node_id(node->base) != id) continue;
      if (found) return std::nullopt;
      found = n;
    }
    return found;
  };

  std::vector<SolidHistoryOperation> ops;
  if (g->has_evaluation_graph) {
    const auto* graph_object = sh_object_of_kind(*this, g->linked, DynamicBlockKind::EvaluationGraph);
    const auto* graph = graph_object != nullptr ? graph_object->data.as<objects::BlockEvaluationGraph>() : nullptr;
    if (graph == nullptr) return std::nullopt;
    const auto start = only_node_with_id(current);
    if (!start) return std::nullopt;
    // Back along the first incoming edge of each node; a handle met twice is a cycle.
    std::vector<Handle> chain{*start};
    std::unordered_set<Handle> seen{*start};
    for (;;) {
      // Graph nodes name their history node by handle in expression, while edges name graph nodes
      // by number_91, so one step back takes three lookups: handle to graph node, its
      // numbers_92[0] to an edge, and the edge's number_91_a to the earlier graph node. A negative
      // edge reference marks the first step and ends the walk.
      const auto node = std::ranges::find(graph->nodes, chain.back(), &objects::BlockEvaluationNode::expression);
      if (node == graph->nodes.end()) return std::nullopt;
      const std::int32_t edge_ref = node->numbers_92[0];
      if (edge_ref < 0) break;
      const auto edge = std::ranges::find(graph->edges, edge_ref, &objects::BlockEvaluationEdge::number_92);
      if (edge == graph->edges.end()) return std::nullopt;
      const auto from = std::ranges::find(graph->nodes, edge->number_91_a, &objects::BlockEvaluationNode::number_91);
      if (from == graph->nodes.end() || !seen.insert(from->expression).second) return std::nullopt;
      chain.push_back(from->expression);
    }
    std::reverse(chain.begin(), chain.end());
    for (const Handle h : chain)
      if (!sh_operation_of(*this, h, ops)) return std::nullopt;
    return ops;
  }

  // Without a graph: from the current node back through the predecessor ids.
  const auto start = only_node_with_id(current);
  if (!start) return std::nullopt;
  // Example: current id 3 with first_id 2, node 2 with first_id 1 and node 1 with first_id 0
  // collects 3, 2, 1, which is reversed to 1, 2, 3.
  std::unordered_set<std::int32_t> visited;
  Handle at = *start;
  for (;;) {
    const auto* node = sh_node_at(*this, at);
    if (node == nullptr) return std::nullopt;
    const std::int32_t id = objects::solid_history_node_id(node->base);
    // An id seen before would make the walk endless, so a repeat fails, as does an id below 1.
    if (id < 1 || !visited.insert(id).second) return std::nullopt;
    if (!sh_operation_of(*this, at, ops)) return std::nullopt;
    const std::int32_t previous = node->base.expr.first_id;
    if (previous <= 0) break;
    const auto next = only_node_with_id(previous);
    if (!next) return std::nullopt;
    at = *next;
  }
  std::reverse(ops.begin(), ops.end());
  return ops;
}

}  // namespace drevanto::document
