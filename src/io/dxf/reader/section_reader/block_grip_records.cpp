// The grip payloads of the dynamic-block records, the small records (grip location component,
// proxy node, parameter dependency body, representation data, purge preventer) and the
// evaluation graph.
#include <string>

#include "io/dxf/reader/section_reader/dynamic_block_layers.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"
#include "io/dxf/reader/section_reader/subclass_pair_lists.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;
using obj::DynamicBlockKind;

namespace {

// Ties a record name to the kind that its payload is stored under. The name is compared exactly,
// case included.
struct PlainGripRow {
  std::string_view name;
  DynamicBlockKind kind;
};

// The grips that carry nothing beyond the block grip layer.
constexpr PlainGripRow kPlainGripRows[] = {
    {"BLOCKXYGRIP", DynamicBlockKind::XyGrip},
    {"BLOCKPOLARGRIP", DynamicBlockKind::PolarGrip},
    {"BLOCKROTATIONGRIP", DynamicBlockKind::RotationGrip},
    {"BLOCKVISIBILITYGRIP", DynamicBlockKind::VisibilityGrip},
    {"BLOCKLOOKUPGRIP", DynamicBlockKind::LookupGrip},
    {"BLOCKPROPERTIESTABLEGRIP", DynamicBlockKind::PropertiesTableGrip},
};

// A text that does not read as a 32-bit integer counts as 0, so one bad value never breaks up the
// run of pairs it stands in.
std::int32_t graph_i32(const SubclassPairLists& s, const SubclassPairLists::Entry& e) {
  return pair_text_i32(s.text(e)).value_or(0);
}

}  // namespace

// Writes out.data only when the record name equals a table row; with any other name out stays as
// the caller passed it. The names in the table are distinct, so going on after a match cannot
// overwrite the result.
void read_plain_grip_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  for (const PlainGripRow& row : kPlainGripRows)
    if (row.name == in.record_name) out.data = obj::DynamicBlockPayload::of(row.kind, read_block_grip_layer(in.pairs));
}

void read_flip_grip_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  obj::BlockFlipGrip g;
  g.grip = read_block_grip_layer(in.pairs);
  g.number_93 = in.pairs.last_i32("AcDbBlockFlipGrip", 93);
  g.vector_140 = in.pairs.last_vec3_with_fallback("AcDbBlockFlipGrip");
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::FlipGrip, std::move(g));
}

void read_vector_grip_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  // One flag picks both the marker to read under and the kind to store, so the two cannot
  // disagree. Any name other than BLOCKALIGNMENTGRIP is read as a linear grip.
  const bool alignment = in.record_name == "BLOCKALIGNMENTGRIP";
  obj::BlockVectorGrip g;
  g.grip = read_block_grip_layer(in.pairs);
  // The alignment grip's orientation stands on 140, 141, 142 like the linear grip's; 150 and
  // 160 are taken where those are absent.
  g.vector_140 = in.pairs.last_vec3_with_fallback(alignment ? "AcDbBlockAlignmentGrip" : "AcDbBlockLinearGrip");
  out.data = obj::DynamicBlockPayload::of(alignment ? DynamicBlockKind::AlignmentGrip : DynamicBlockKind::LinearGrip,
                                          std::move(g));
}

void read_grip_expression_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  obj::BlockGripExpression g;
  g.expr = read_eval_expr_layer(in.pairs);
  g.number_91 = in.pairs.last_i32("AcDbBlockGripExpr", 91);
  g.name_300 = in.pairs.last_string("AcDbBlockGripExpr", 300);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::GripExpression, std::move(g));
}

void read_proxy_node_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::ProxyNode, obj::BlockProxyNode{read_eval_expr_layer(in.pairs)});
}

// Code 90 stands under three different markers here, so each lookup has to name its own; mixing
// the markers up would swap the three numbers without any error.
void read_dependency_body_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  const SubclassPairLists& s = in.pairs;
  obj::BlockParameterDependencyBody b;
  b.assoc_number_90 = last_low16(s, "AcDbAssocDependencyBody", 90);
  b.dim_number_90 = last_low16(s, "AcDbImpAssocDimDependencyBodyBase", 90);
  b.name_1 = s.last_string("AcDbImpAssocDimDependencyBodyBase", 1);
  b.block_number_90 = last_low16(s, "AcDbBlockParameterDependencyBody", 90);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::ParameterDependencyBody, std::move(b));
}

// The representation data and the purge preventer share one shape, each under its own marker.
void read_flags_and_block_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  // Any other record name is taken as representation data. Both end up as FlagsAndBlock, so the
  // stored kind alone does not tell the two records apart.
  const std::string_view marker = in.record_name == "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"
                                      ? "AcDbDynamicBlockPurgePreventer"
                                      : "AcDbBlockRepresentationData";
  obj::BlockFlagsAndBlock b;
  b.flags = last_low16(in.pairs, marker, 70);
  b.block = in.pairs.last_handle(marker, 340);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::FlagsAndBlock, b);
}

void read_evaluation_graph_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbEvalGraph";
  const SubclassPairLists& s = in.pairs;
  const auto& list = s.entries(kMarker);
  // Compares the codes from position p on and does no range check of its own. Callers test n - p
  // first, and the short-circuit && keeps list[k] inside the list.
  const auto codes_at = [&](std::size_t p, std::initializer_list<std::int32_t> codes) {
    std::size_t k = p;
    for (const std::int32_t c : codes)
      if (list[k++].code != c) return false;
    return true;
  };
  obj::BlockEvaluationGraph g;
  // Nodes and edges are fixed runs told apart by their leading codes; anything else is passed.
  for (std::size_t p = 0, n = list.size(); p < n;) {
    // A node is eight pairs: four matched by code, then four numbers taken by position. With n =
    // 10 and p = 2 exactly eight are left, so the node takes entries 2 to 9 and p becomes 10,
    // which ends the loop. Since p < n holds, n - p cannot wrap.
    if (n - p >= 8 && codes_at(p, {91, 93, 95, 360})) {
      obj::BlockEvaluationNode node;
      node.number_91 = graph_i32(s, list[p]);
      node.number_93 = graph_i32(s, list[p + 1]);
      node.number_95 = graph_i32(s, list[p + 2]);
      node.expression = parse_handle(s.text(list[p + 3]));
      for (std::size_t k = 0; k < 4; ++k) node.numbers_92[k] = graph_i32(s, list[p + 4 + k]);
      g.nodes.push_back(node);
      p += 8;
    } else if (n - p >= 10 && codes_at(p, {92, 93, 94, 91, 91})) {
      // An edge is ten pairs: five matched by code, then five numbers taken by position from p + 5
      // to p + 9.
      obj::BlockEvaluationEdge edge;
      edge.number_92 = graph_i32(s, list[p]);
      edge.number_93 = graph_i32(s, list[p + 1]);
      edge.number_94 = graph_i32(s, list[p + 2]);
      edge.number_91_a = graph_i32(s, list[p + 3]);
      edge.number_91_b = graph_i32(s, list[p + 4]);
      for (std::size_t k = 0; k < 5; ++k) edge.numbers_92[k] = graph_i32(s, list[p + 5 + k]);
      g.edges.push_back(edge);
      p += 10;
    } else {
      // Moves on by one pair only, so a run that starts at the very next pair is still found.
      ++p;
    }
  }
  // The pass above steps over pairs outside the runs without keeping them, so 96 and 97 are looked
  // up by code afterwards.
  g.number_96 = s.last_i32(kMarker, 96);
  g.number_97 = s.last_i32(kMarker, 97);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::EvaluationGraph, std::move(g));
}

}  // namespace drevanto::io::dxf::reader
