/*
 * Checks which nodes a document reports for the history of a solid, and in which order it lists
 * them as operations. The helpers build the history, node and graph objects; each test inserts
 * them into a fresh document and queries it by the solid's handle. Operations are found by walking
 * back from the history's current node, through predecessor ids when the history links to nothing
 * and through the edges of the evaluation graph when it links to one. A walk that cannot be
 * completed gives an empty optional, not a partial list.
 */
#include "document/solid_history_graph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/line.hpp"
#include "entities/solid_3d.hpp"
#include "entities/surface.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

namespace obj = objects;
using Kind = obj::SolidHistoryNodeKind;

// The solid owns the history and the history owns the graph; nodes take handles from 0x210 up.
constexpr Handle kSolid = 0x100, kHistory = 0x200, kGraph = 0x300;

// `current` is the id of the node at which the operations end. With kNoHandle as `linked` they
// follow the predecessor ids, with kGraph the evaluation graph.
obj::DynamicBlockData history(Handle owner, Handle linked, std::int32_t current) {
  auto o = obj::DynamicBlockData::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
  o.handle = kHistory;
  o.owner = owner;
  obj::SolidHistoryRecord r;
  r.handle_360 = linked;
  r.number_92 = current;
  o.data = obj::DynamicBlockPayload::of(obj::DynamicBlockKind::SolidHistory, r);
  return o;
}

// A node with its id and the id of the node before it.
obj::DynamicBlockData node(Handle h, Handle owner, std::int32_t id, std::int32_t previous, Kind kind = Kind::Box) {
  auto o = obj::DynamicBlockData::make(std::string(obj::solid_history_node_name(kind)), "AcDbShBox");
  o.handle = h;
  o.owner = owner;
  obj::SolidHistoryNode n;
  n.kind = kind;
  n.base.expr.expr_id = id;
  // 0 means that no node comes before this one, which ends the walk.
  n.base.expr.first_id = previous;
  o.data = obj::DynamicBlockPayload::of(obj::DynamicBlockKind::SolidHistoryNode, n);
  return o;
}

obj::DynamicBlockData graph(std::vector<obj::BlockEvaluationNode> nodes, std::vector<obj::BlockEvaluationEdge> edges) {
  auto o = obj::DynamicBlockData::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph");
  o.handle = kGraph;
  o.owner = kHistory;
  obj::BlockEvaluationGraph g;
  g.nodes = std::move(nodes);
  g.edges = std::move(edges);
  o.data = obj::DynamicBlockPayload::of(obj::DynamicBlockKind::EvaluationGraph, g);
  return o;
}

// `incoming` is the id of the edge that leads to this node, or -1 for the first node. It is an
// edge id, not the index of the preceding node.
obj::BlockEvaluationNode graph_node(Handle h, std::int32_t index, std::int32_t incoming) {
  obj::BlockEvaluationNode n;
  n.expression = h;
  n.number_91 = index;
  n.numbers_92 = {incoming, incoming, -1, -1};
  return n;
}

// `from` and `to` are node indexes as given to graph_node, not handles or expression ids.
obj::BlockEvaluationEdge graph_edge(std::int32_t id, std::int32_t from, std::int32_t to) {
  obj::BlockEvaluationEdge e;
  e.number_92 = id;
  e.number_91_a = from;
  e.number_91_b = to;
  return e;
}

// The solid already refers to kHistory, but that object is not inserted here: each test adds its
// own, with the link and current id it needs.
CadDocument with_solid() {
  CadDocument doc;
  entities::Solid3D s;
  s.common.handle = kSolid;
  s.history_handle = kHistory;
  doc.add_entity(std::move(s));
  return doc;
}

std::vector<Handle> handles_of(const std::vector<SolidHistoryOperation>& ops) {
  std::vector<Handle> out;
  for (const auto& o : ops) out.push_back(o.node);
  return out;
}

TEST(SolidHistoryGraph, OnlySolidsRegionsBodiesAndSurfacesHaveHistories) {
  CadDocument doc = with_solid();
  entities::Line line;
  line.common.handle = 0x101;
  doc.add_entity(std::move(line));
  entities::Surface surface = entities::Surface::make(entities::SurfaceKind::Lofted);
  surface.common.handle = 0x102;
  // The history object inserted below is owned by the solid, yet the surface still reports this
  // handle, so the answer comes from the entity and not from the owner.
  surface.history_handle = kHistory;
  doc.add_entity(std::move(surface));
  doc.insert_object(history(kSolid, kNoHandle, 1));
  EXPECT_EQ(doc.entity_history_handle(kSolid), kHistory);
  EXPECT_EQ(doc.entity_history_handle(0x102), kHistory);
  EXPECT_FALSE(doc.entity_history_handle(0x101));
  EXPECT_FALSE(doc.solid_history_graph(0x101));
  EXPECT_FALSE(doc.solid_history_operations(0x101));
  EXPECT_FALSE(doc.entity_history_handle(0x999));
}

TEST(SolidHistoryGraph, NodesThroughIntermediateOwnersSortedByIdThenHandle) {
  CadDocument doc = with_solid();
  doc.insert_object(history(kSolid, kNoHandle, 2));
  auto container = obj::DynamicBlockData::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
  container.handle = 0x250;
  container.owner = kHistory;
  doc.insert_object(container);
  doc.insert_object(node(0x213, kHistory, 2, 1));
  doc.insert_object(node(0x212, 0x250, 2, 1));  // owned through the container
  doc.insert_object(node(0x211, kHistory, 0, 0, Kind::None));
  doc.insert_object(node(0x210, kHistory, 1, 0));
  doc.insert_object(node(0x299, 0x777, 1, 0));  // another history's
  const auto g = doc.solid_history_graph(kSolid);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->history, kHistory);
  EXPECT_FALSE(g->has_evaluation_graph);
  // Ids 1, 2, 2 put 0x210 first, and the handle then places 0x212 before 0x213 although it was
  // inserted later. The node of kind None comes last in spite of its id 0.
  EXPECT_EQ(g->nodes, (std::vector<Handle>{0x210, 0x212, 0x213, 0x211}));
  // Two nodes carry the current id 2: no operations.
  EXPECT_FALSE(doc.solid_history_operations(kSolid));
}

TEST(SolidHistoryGraph, OperationsAlongPredecessorIds) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::int32_t, std::int32_t>> nodes;  // (id, previous), handles 0x210 up
    std::int32_t current;
    std::optional<std::vector<Handle>> want;
  };
  // The chain is walked from 3 to 2 to 1, stops at predecessor 0, and is reported oldest first. In
  // the cycle 2 leads to 1 and 1 back to 2, so the walk must notice the repeat to end at all. The
  // last case has a node with the current id 0, and it still does not count.
  const std::vector<Case> cases = {
      {"a chain of three", {{1, 0}, {2, 1}, {3, 2}}, 3, std::vector<Handle>{0x210, 0x211, 0x212}},
      {"current node missing", {{1, 0}, {2, 1}}, 5, std::nullopt},
      {"a cycle of predecessors", {{1, 2}, {2, 1}}, 2, std::nullopt},
      {"a predecessor that names no node", {{1, 9}, {2, 1}}, 2, std::nullopt},
      {"an id below 1", {{0, 0}, {2, 0}}, 0, std::nullopt},
  };
  {
    // Both nodes have id 1, which would be ambiguous like the doubled id 2 above if the node of
    // kind None were counted.
    SCOPED_TRACE("a node of kind 0 never matches an id");
    CadDocument doc = with_solid();
    doc.insert_object(history(kSolid, kNoHandle, 1));
    doc.insert_object(node(0x210, kHistory, 1, 0));
    doc.insert_object(node(0x211, kHistory, 1, 0, Kind::None));
    const auto ops = doc.solid_history_operations(kSolid);
    ASSERT_TRUE(ops);
    EXPECT_EQ(handles_of(*ops), (std::vector<Handle>{0x210}));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = with_solid();
    doc.insert_object(history(kSolid, kNoHandle, c.current));
    Handle h = 0x210;
    for (const auto& [id, previous] : c.nodes) doc.insert_object(node(h++, kHistory, id, previous));
    const auto ops = doc.solid_history_operations(kSolid);
    ASSERT_EQ(ops.has_value(), c.want.has_value());
    if (ops) {
      EXPECT_EQ(handles_of(*ops), *c.want);
    }
  }
}

TEST(SolidHistoryGraph, OperationsAlongTheEvaluationGraph) {
  struct Case {
    std::string name;
    std::vector<obj::BlockEvaluationNode> nodes;
    std::vector<obj::BlockEvaluationEdge> edges;
    std::optional<std::vector<Handle>> want;
  };
  // In the first case 0x212 is reached by edge 1 from index 1, which is 0x211, and that by edge 0
  // from index 0, which is 0x210, where -1 ends the walk. In the second, 0x210 names edge 1 and so
  // leads back to 0x211. The last two name an edge 7 and a node index 5 that are not there.
  const std::vector<Case> cases = {
      {"three nodes in a row",
       {graph_node(0x210, 0, -1), graph_node(0x211, 1, 0), graph_node(0x212, 2, 1)},
       {graph_edge(0, 0, 1), graph_edge(1, 1, 2)},
       std::vector<Handle>{0x210, 0x211, 0x212}},
      {"edges that lead back into the chain",
       {graph_node(0x210, 0, 1), graph_node(0x211, 1, 0), graph_node(0x212, 2, 1)},
       {graph_edge(0, 0, 1), graph_edge(1, 1, 2)},
       std::nullopt},
      {"an edge that does not exist", {graph_node(0x210, 0, -1), graph_node(0x212, 2, 7)}, {}, std::nullopt},
      {"a dangling node reference",
       {graph_node(0x210, 0, -1), graph_node(0x212, 2, 0)},
       {graph_edge(0, 5, 2)},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = with_solid();
    doc.insert_object(history(kSolid, kGraph, 3));
    doc.insert_object(graph(c.nodes, c.edges));
    // These ids also form a valid chain 1, 2, 3. The cases that expect no result therefore show
    // that a broken graph is not replaced by the predecessor ids.
    doc.insert_object(node(0x210, kGraph, 1, 0));
    doc.insert_object(node(0x211, kGraph, 2, 1));
    doc.insert_object(node(0x212, kGraph, 3, 2));
    const auto g = doc.solid_history_graph(kSolid);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->has_evaluation_graph);
    EXPECT_EQ(g->linked, kGraph);
    EXPECT_EQ(g->nodes.size(), 3u) << "nodes owned by the graph belong to the history";
    const auto ops = doc.solid_history_operations(kSolid);
    ASSERT_EQ(ops.has_value(), c.want.has_value());
    if (ops) {
      EXPECT_EQ(handles_of(*ops), *c.want);
    }
  }
}

}  // namespace
}  // namespace drevanto::document
