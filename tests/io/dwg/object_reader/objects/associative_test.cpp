// The associative framework's record bodies, decoded from streams written field by field.
#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/objects/associative.hpp"
#include "../../../../entities/acis/sab_builder.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;
namespace obj = objects;

// A node's list out of its group's pool, to compare whole.
template <class T>
std::vector<T> listed(std::span<const T> run) {
  return {run.begin(), run.end()};
}

// A reader whose main data ends exactly where the builder stopped writing.
DwgMergedReader exact_reader(BodyBuilder& b) {
  DwgMergedReader r = b.reader();
  r.set_main_data_end(b.main().position_in_bits());
  return r;
}

// The decoded body as the expected variant (a copy: the optional is a temporary).
template <typename T>
T as(const std::optional<obj::AssocObjectData>& d) {
  EXPECT_TRUE(d.has_value());
  if (!d) return T{};
  const T* p = obj::assoc_body_if<T>(*d);
  EXPECT_NE(p, nullptr);
  return p ? *p : T{};
}

void write_action(BodyBuilder& b, std::int16_t version) {
  b.bs(version).bl(7).h(0x21, 4).h(0x22, 3).bl(1).bl(2);
  b.bl(2).bit(true).h(0x31, 3).bit(false).h(0x32, 4);
  if (version >= 2) {
    b.bs(9).bl(1).h(0x41, 3);
    b.bs(9).bl(1).bl(3).text("dist").bl(4).bl(1).bs(40).bd(2.5).h(0x51, 4).h(0x52, 4);
  }
}

TEST(AssociativeReader, NamesOutsideTheTableReadNothing) {
  for (const char* name : {"ACDBASSOCACTIONBODY", "ACDBASSOCSURFACEACTIONBODY", "ACDBASSOCARRAYITEM", "ASSOC",
                           "DIMASSOCX", "VENDORTHING"}) {
    SCOPED_TRACE(name);
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(5).bl(6);
    auto r = b.reader();
    EXPECT_FALSE(read_associative_data(r, name, DwgVersion::AC18, DxfVersion::AC1018).has_value());
    EXPECT_EQ(r.main().position_in_bits(), 0);
  }
}

// A solid-body parameter: the single-dependency part, then modeler data; a handle follows the
// body from modeler version 2 on (SAB), not after SAT blocks of version 1 or an empty body.
TEST(AssociativeReader, SolidBodyParameterKeepsItsBodyAndHandle) {
  entities::acis::test::SabBuilder sab;
  sab.header().name({"body"}).byte(12).u32(0xFFFFFFFF).byte(11).byte(17).terminator();
  const std::vector<std::uint8_t> blob = sab.bytes();
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty body" : "SAB body");
    BodyBuilder b(DxfVersion::AC1015);
    b.bs(0).text("p").bl(1).h(0x2F).bl(0);
    b.bit(empty);
    if (!empty) {
      b.bit(false).bs(2);
      b.main().write_bytes(blob);
    }
    b.bit(false).bit(false);  // no wireframe, no trailing data
    b.h(0x3A);
    auto r = b.reader();
    const auto p = as<obj::AssocParamData>(
        read_associative_data(r, "ACDBASSOCASMBODYACTIONPARAM", DwgVersion::AC15, DxfVersion::AC1015));
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
    EXPECT_EQ(p.kind, obj::AssocParamData::Kind::AsmBody);
    EXPECT_EQ(p.single.head.param_name, "p");
    EXPECT_EQ(p.single.param_dependency_handle, Handle{0x2F});
    EXPECT_EQ(p.asm_body.sab_data, empty ? std::vector<std::uint8_t>{} : blob);
    EXPECT_EQ(p.asm_handle, empty ? std::nullopt : std::optional<Handle>(0x3A));
  }
}

// The body's display data is kept with its model: the wireframe point, the wires and the
// silhouettes are read into the parameter, not read and dropped.
TEST(AssociativeReader, SolidBodyParameterKeepsItsWiresAndSilhouettes) {
  BodyBuilder b(DxfVersion::AC1015);
  b.bs(0).text("p").bl(1).h(0x2F).bl(0);
  b.bit(true);  // no model
  b.bit(true);    // wireframe
  b.bit(true);
  b.bd3({1, 2, 3});
  b.bl(4);
  b.bit(true);  // one wire
  b.bl(1);
  b.rc(1);
  b.bl(7);
  b.bs(3);
  b.bl(9);
  b.bl(1);
  b.bd3({5, 6, 7});
  b.bit(false);
  b.bl(1);  // one silhouette, without wires
  b.bl(11);
  b.bd3({0, 0, 0});
  b.bd3({0, 0, 1});
  b.bd3({0, 1, 0});
  b.bit(false);
  b.bit(false);
  b.bit(true);  // no trailing data
  auto r = b.reader();
  const auto p = as<obj::AssocParamData>(
      read_associative_data(r, "ACDBASSOCASMBODYACTIONPARAM", DwgVersion::AC15, DxfVersion::AC1015));
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
  const entities::AcisData& body = p.asm_body;
  EXPECT_EQ(body.dwg_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(body.dwg_value, 4);
  ASSERT_EQ(body.wires.size(), 1u);
  EXPECT_EQ(body.wires[0].selection_marker, 7);
  EXPECT_EQ(body.wires[0].acis_index, 9);
  EXPECT_EQ(body.wires[0].points, (std::vector<Vector3>{{5, 6, 7}}));
  ASSERT_EQ(body.silhouettes.size(), 1u);
  EXPECT_EQ(body.silhouettes[0].viewport_id, 11);
  EXPECT_FALSE(p.asm_handle.has_value());
}

TEST(AssociativeReader, ActionVersionDecidesTheParameterLists) {
  for (const char* name : {"ACDBASSOCACTION", "ASSOCACTION"}) {
    for (const std::int16_t version : {1, 2}) {
      SCOPED_TRACE(std::string(name) + " v" + std::to_string(version));
      BodyBuilder b(DxfVersion::AC1021);
      write_action(b, version);
      b.bl(0x5A5A);  // the next field
      auto r = b.reader(0x20);
      const auto& a = as<obj::AssocActionData>(read_associative_data(r, name, DwgVersion::AC21, DxfVersion::AC1021));
      ASSERT_TRUE(r.check_error().has_value());
      EXPECT_EQ(a.status, 7u);
      EXPECT_EQ(a.soft_handle, 0x21u);
      EXPECT_EQ(a.body_handle, 0x22u);
      ASSERT_EQ(a.dependencies.size(), 2u);
      EXPECT_TRUE(a.dependencies[0].owned);
      EXPECT_EQ(a.dependencies[1].dependency_handle, 0x32u);
      if (version == 1) {
        EXPECT_TRUE(a.owned_params.empty());
        EXPECT_TRUE(a.value_params.empty());
      } else {
        EXPECT_EQ(a.owned_params, std::vector<Handle>{0x41});
        ASSERT_EQ(a.value_params.size(), 1u);
        EXPECT_EQ(a.value_params[0].param_name, "dist");
        ASSERT_EQ(a.value_params[0].variables.size(), 1u);
        EXPECT_EQ(a.value_params[0].variables[0].value.real, 2.5);
        EXPECT_EQ(a.value_params[0].param_handle, 0x52u);
      }
      EXPECT_EQ(r.main().read_bit_long(), 0x5A5A);
    }
  }
}

TEST(AssociativeReader, ValueKindFollowsTheGroupCode) {
  using K = obj::AssocValue::Kind;
  struct Case {
    std::int16_t code;
    K kind;
    std::function<void(BodyBuilder&)> write;
  };
  const std::vector<Case> cases = {
      {0, K::None, [](BodyBuilder&) {}},
      {10, K::None, [](BodyBuilder&) {}},  // point codes carry nothing
      {290, K::None, [](BodyBuilder&) {}},
      {1071, K::Long, [](BodyBuilder& b) { b.bl(123456); }},
      {1070, K::Short, [](BodyBuilder& b) { b.bs(-4); }},
      {5, K::Handle, [](BodyBuilder& b) { b.h(0x77); }},
      {-1, K::Handle, [](BodyBuilder& b) { b.h(0x78); }},
      {300, K::Text, [](BodyBuilder& b) { b.text("t"); }},
      {40, K::Real, [](BodyBuilder& b) { b.bd(0.25); }},
      {281, K::Byte, [](BodyBuilder& b) { b.rc(9); }},
      {90, K::Long, [](BodyBuilder& b) { b.bl(-3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    BodyBuilder b(DxfVersion::AC1015);
    b.bs(c.code);
    c.write(b);
    b.bl(0x1234);
    auto r = b.reader();
    const obj::AssocValue v = read_assoc_value(r);
    EXPECT_EQ(v.code, c.code);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(r.main().read_bit_long(), 0x1234) << "the next field follows the value at once";
  }
}

TEST(AssociativeReader, GeometryDependencyValuesRunToTheMainEndAtMostSixtyFour) {
  struct Case {
    DxfVersion version;
    int values;
    std::size_t expected;
  };
  for (const Case c : {Case{DxfVersion::AC1027, 0, 0}, Case{DxfVersion::AC1027, 3, 3},
                       Case{DxfVersion::AC1032, 80, 64}, Case{DxfVersion::AC1015, 3, 3},
                       Case{DxfVersion::AC1024, 80, 64}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    SCOPED_TRACE(c.values);
    const bool late = c.version >= DxfVersion::AC1027;
    BodyBuilder b(c.version);
    b.bs(1).bl(2).bit(false).bit(false).bit(false).bit(false).bl(3).h(0x10).bit(true).text("dep");
    b.h(0x11).h(0x12).h(0x13).bl(4);
    b.bs(2).bit(true);
    // Before AC1027 the subentity id's class is named; from AC1027 a second flag and a kind.
    if (late) b.bit(false).bl(1);
    else b.text("AcDbAssocSingleEdgePersSubentId");
    for (int i = 0; i < c.values; ++i) b.bl(0);  // two bits each
    b.bit(true);                                  // the last flag, or the 65th value's first bit
    auto r = exact_reader(b);
    const auto& g = as<obj::AssocGeomDependencyData>(
        read_associative_data(r, "ACDBASSOCGEOMDEPENDENCY", DwgVersion::AC18, c.version));
    EXPECT_EQ(g.dependency.dependency_name, std::optional<std::string>("dep"));
    EXPECT_EQ(g.geom_short, 2);
    EXPECT_TRUE(g.geom_flags[0]);
    EXPECT_EQ(g.subent_kind, 1u);
    EXPECT_EQ(g.subent_class, late ? "" : "AcDbAssocSingleEdgePersSubentId");
    EXPECT_EQ(g.subent_values.size(), c.expected);
    // With 80 stored values the flag is the 65th value's first bit: a 1 of code "10" reads true.
    EXPECT_TRUE(g.geom_last_flag);
  }
}

TEST(AssociativeReader, OlderGeometryDependencyKeepsAClassNameWithoutAKind) {
  // A drawing's edge id: its class has no kind, its values (0, 3, 4) and the flag follow the name.
  BodyBuilder b(DxfVersion::AC1015);
  b.bs(2).bl(0).bit(true).bit(true).bit(true).bit(true).bl(-10000).h(0x1F8).bit(false);
  b.h(0).h(0x20C).h(0).bl(1);
  b.bs(0).bit(true).text("AcDbAssocEdgePersSubentId").bl(0).bl(3).bl(4).bit(false);
  auto r = exact_reader(b);
  const auto& g = as<obj::AssocGeomDependencyData>(
      read_associative_data(r, "ACDBASSOCGEOMDEPENDENCY", DwgVersion::AC15, DxfVersion::AC1015));
  ASSERT_TRUE(r.check_error().has_value());
  EXPECT_EQ(g.dependency.order, static_cast<std::uint32_t>(-10000));
  EXPECT_EQ(g.dependency.soft_handle_3, 0x20Cu);
  EXPECT_EQ(g.subent_kind, 0u);
  EXPECT_EQ(g.subent_class, "AcDbAssocEdgePersSubentId");
  EXPECT_EQ(g.subent_values, (std::vector<std::uint32_t>{0, 3, 4}));
  EXPECT_FALSE(g.geom_last_flag);
  EXPECT_EQ(obj::subent_kind_of("acdbassocsingleedgepersubentid"), 0u) << "a misspelt name has no kind";
  EXPECT_EQ(obj::subent_kind_of("acdbassocsingleedgepersSubentId"), 1u);
}

TEST(AssociativeReader, EdgeGeometryCompositesAreFlatAndDepthBounded) {
  using Tag = obj::AssocCurveValue::Tag;
  {
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(2).bl(23).bd3({1, 2, 3}).bd3({4, 5, 6}).bl(23).bd3({7, 8, 9}).bd3({0, 0, 1});
    auto r = b.reader();
    std::vector<obj::AssocCurveValue> values;
    read_edge_geometry(r, 47, values, 0);
    std::vector<Tag> tags;
    for (const auto& v : values) tags.push_back(v.tag);
    EXPECT_EQ(tags, (std::vector<Tag>{Tag::Integer, Tag::Integer, Tag::Point, Tag::Point, Tag::Integer, Tag::Point,
                                      Tag::Point}));
    EXPECT_EQ(values[0].integer, 2);
    EXPECT_EQ(values[5].point, (Vector3{7, 8, 9}));
  }
  {
    // A circular arc then an elliptical one, as a drawing's surface edges hold them: three points
    // each, then radius and two angles, and for the ellipse the second radius too.
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(2).bl(11).bd3({1, 2, 0}).bd3({0, 0, 1}).bd3({1, 0, 0}).bd(5).bd(0).bd(1.5);
    b.bl(17).bd3({3, 4, 0}).bd3({-1, 0, 0}).bd3({0, -1, 0}).bd(7).bd(2).bd(0).bd(6.25);
    b.bl(0x4343);
    auto r = b.reader();
    std::vector<obj::AssocCurveValue> values;
    read_edge_geometry(r, 47, values, 0);
    ASSERT_EQ(values.size(), 1u + 7u + 8u);
    EXPECT_EQ(values[7].real, 1.5);
    EXPECT_EQ(values[8].integer, 17);
    EXPECT_EQ(values[15].real, 6.25);
    EXPECT_EQ(r.main().read_bit_long(), 0x4343);
  }
  {
    // Composites nested nine deep: the ninth (depth 8) reads and appends nothing.
    BodyBuilder b(DxfVersion::AC1018);
    for (int i = 0; i < 8; ++i) b.bl(1).bl(47);
    b.bl(0x4242);
    auto r = b.reader();
    std::vector<obj::AssocCurveValue> values;
    read_edge_geometry(r, 47, values, 0);
    EXPECT_EQ(values.size(), 16u);
    EXPECT_EQ(r.main().read_bit_long(), 0x4242);
  }
  {
    BodyBuilder b(DxfVersion::AC1018);
    b.bit(true).bit(false).bl(3).bd(0.5);
    for (int i = 0; i < 3; ++i) b.bl(0).bl(1).bl(2);
    auto r = b.reader();
    std::vector<obj::AssocCurveValue> values;
    read_edge_geometry(r, 42, values, 0);
    EXPECT_EQ(values.size(), 13u);
    EXPECT_EQ(obj::curve_kind_of(19), 3);
    EXPECT_EQ(obj::curve_kind_of(5), 0);
  }
}

void write_group_head(BodyBuilder& b) {
  write_action(b, 1);
  b.bl(3).bit(true).bd3({0, 0, 0}).bd3({1, 0, 0}).bd3({0, 1, 0}).h(0x60, 3).bl(1).h(0x61, 3);
}

TEST(AssociativeReader, ConstraintGroupNodesTakeTheirEntryNames) {
  for (const DxfVersion v : {DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    const bool late = v >= DxfVersion::AC1027;
    BodyBuilder b(v);
    write_group_head(b);
    b.bl(4);                                  // node count
    b.bl(1).bl(2).bl(5).bl(6).bit(true);      // header node
    b.bl(3).text("AcParallelConstraint").text("ACVERTICALCONSTRAINT").text("AcConstrainedPoint");
    b.bl(4);
    b.bit(true).bl(1).bl(11);   // parallel, lower case: no extra BL
    b.bit(false).bl(2).bl(12);  // vertical: one extra BL
    b.bit(false).bl(3).bl(13);  // point
    b.bit(false).bl(0).bl(14);  // index 0: no class name
    auto node = [&](std::uint32_t id) {
      b.bl(static_cast<std::int32_t>(id));
      if (!late) b.rc(7);
      b.bl(1).bl(99);
      if (late) b.rc(7);
    };
    node(0);
    b.bl(5).bit(true).bit(false);
    node(21);
    b.bl(6).bit(false).bit(true).bl(77);
    node(22);
    b.h(0);  // no geometry: no point
    b.bl(8);
    node(23);  // unmatched: nothing more
    b.bl(0x3C3C);
    auto r = b.reader(0x20);
    const auto& g = as<obj::AssocConstraintGroupData>(
        read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC24, v));
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
    ASSERT_EQ(g.nodes.size(), 5u);
    EXPECT_TRUE(g.nodes[0].class_name.empty());
    EXPECT_EQ(listed(g.connections_of(g.nodes[0])), (std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(g.nodes[1].node_id, 11u) << "a zero id takes the entry's value";
    EXPECT_TRUE(g.nodes[1].entry_flag);
    EXPECT_EQ(g.nodes[1].payload.kind, obj::ConstraintNodeKind::ParallelConstraint);
    EXPECT_FALSE(g.nodes[1].payload.extra_long().has_value());
    EXPECT_EQ(g.nodes[2].payload.extra_long(), std::optional<std::uint32_t>(77));
    EXPECT_EQ(g.nodes[3].payload.kind, obj::ConstraintNodeKind::ConstrainedPoint);
    EXPECT_FALSE(g.point_of(g.nodes[3].payload).has_value());
    EXPECT_EQ(g.nodes[4].class_name, "");
    EXPECT_EQ(g.nodes[4].payload.kind, obj::ConstraintNodeKind::Unmatched);
    EXPECT_EQ(g.nodes[4].node_flags, 7);
    EXPECT_EQ(r.main().read_bit_long(), 0x3C3C);
  }
}

TEST(AssociativeReader, ConstraintGroupWithoutNodesReadsNoClassTable) {
  BodyBuilder b(DxfVersion::AC1027);
  write_group_head(b);
  b.bl(0).bl(0x2B2B);
  auto r = b.reader(0x20);
  const auto& g =
      as<obj::AssocConstraintGroupData>(read_associative_data(r, "ASSOC2DCONSTRAINTGROUP", DwgVersion::AC24,
                                                              DxfVersion::AC1027));
  EXPECT_TRUE(g.nodes.empty());
  EXPECT_EQ(g.group_handles, std::vector<Handle>{0x61});
  EXPECT_EQ(r.main().read_bit_long(), 0x2B2B);
}

// Nodes take far more room in memory than in the record: the list reserved by the record's bytes
// grows as nodes are read, but never to more room than the group's count.
TEST(AssociativeReader, ManyConstraintNodesHoldNoRoomPastTheirCount) {
  constexpr std::uint32_t kNodes = 300;
  BodyBuilder b(DxfVersion::AC1015);
  write_group_head(b);
  b.bl(kNodes).bl(kNodes);
  for (std::uint32_t i = 0; i < kNodes; ++i) b.text("AcSomethingNewer").bl(static_cast<std::int32_t>(i + 1)).rc(0).bl(0);
  auto r = exact_reader(b);
  const auto d = read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC15, DxfVersion::AC1015);
  ASSERT_TRUE(d.has_value());
  const auto* g = obj::assoc_body_if<obj::AssocConstraintGroupData>(*d);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->nodes.size(), kNodes);
  EXPECT_EQ(g->nodes.back().node_id, kNodes);
  EXPECT_EQ(g->nodes.capacity(), kNodes) << "room past the count is never filled";
}

// A drawing of constraint groups holds its nodes by the ten thousand (12,600 on a drawing of 256
// polylines), so a node keeps its lists in the group's pools, its flags in bits and no padding past
// what its fields' alignment needs: 104 bytes on a 64-bit build, where a vector per list and the
// fields in read order took 248.
TEST(AssociativeReader, ConstraintNodesKeepNoPaddingBetweenTheirFields) {
  if constexpr (sizeof(void*) == 8) {
    EXPECT_LE(sizeof(obj::ConstraintNodeData), 80u);
    EXPECT_LE(sizeof(obj::AssocConstraintNode), 104u);
  }
}

// Before AC1027 each node leads with its class name and keeps its flags before its links; there is
// no first node and no class table. The nodes are those of a drawing's circle with a centre point.
TEST(AssociativeReader, OlderConstraintGroupNodesLeadWithTheirClassNames) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(v));
    BodyBuilder b(v);
    write_group_head(b);
    b.bl(4).bl(4);
    b.text("AcConstrainedCircle").bl(1).rc(1).bl(1).bl(3);
    b.h(0x3E4, 3).bl(0).bd3({11.5, 16, 0}).bd3({0, 0, 1}).bd3({1, 0, 0}).bd(2.25).bd(0).bd(6.5);
    b.text("AcConstrainedImplicitPoint").bl(2).rc(1).bl(2).bl(3).bl(4);
    b.h(0, 3).bl(0).rc(3).bl(-1).bl(1);  // no geometry handle: no point
    b.text("AcCenterPointConstraint").bl(3).rc(0).bl(2).bl(2).bl(1);
    b.bl(0).bit(true).bit(true);
    b.text("AcSomethingNewer").bl(4).rc(0).bl(0);  // unmatched: no payload
    auto r = exact_reader(b);
    const auto& g = as<obj::AssocConstraintGroupData>(
        read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC15, v));
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
    EXPECT_EQ(r.main_remaining_bits(), 0) << "the nodes end where the main data ends";
    ASSERT_EQ(g.nodes.size(), 4u);
    const auto& circle = g.nodes[0];
    EXPECT_EQ(circle.class_name, "AcConstrainedCircle");
    EXPECT_EQ(circle.node_id, 1u);
    EXPECT_EQ(circle.node_flags, 1);
    EXPECT_EQ(listed(g.connections_of(circle)), std::vector<std::uint32_t>{3});
    EXPECT_EQ(circle.payload.kind, obj::ConstraintNodeKind::ConstrainedCircle);
    EXPECT_EQ(circle.payload.geometry_handle, 0x3E4u);
    EXPECT_EQ(g.points_of(circle.payload).size(), 3u);
    EXPECT_EQ(listed(g.reals_of(circle.payload)), (std::vector<double>{2.25, 0, 6.5})) << "three reals before AC1027";
    EXPECT_FALSE(g.point_of(g.nodes[1].payload).has_value());
    EXPECT_EQ(g.nodes[1].payload.type_byte, 3);
    EXPECT_EQ(listed(g.connections_of(g.nodes[1])), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(g.nodes[2].payload.kind, obj::ConstraintNodeKind::GeometricConstraint);
    EXPECT_TRUE(g.nodes[2].payload.base_second_flag);
    EXPECT_EQ(g.nodes[3].payload.kind, obj::ConstraintNodeKind::Unmatched);
    EXPECT_TRUE(g.connections_of(g.nodes[3]).empty());
  }
  {
    // A node count beyond the record reads no node at all.
    BodyBuilder b(DxfVersion::AC1015);
    write_group_head(b);
    b.bl(0x7FFFFFF0).bl(0x7FFFFFF0).text("AcConstrainedCircle");
    auto r = exact_reader(b);
    const auto& g = as<obj::AssocConstraintGroupData>(
        read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC15, DxfVersion::AC1015));
    EXPECT_TRUE(g.nodes.empty());
    EXPECT_FALSE(r.check_error().has_value());
  }
}

// Every node's lists lie in pools its group shares: each node reads back its own values, however
// many lists of one pool the nodes before it filled (connections and longs share theirs), and a
// damaged count adds nothing to a pool.
TEST(AssociativeReader, ConstraintNodeListsStayWithTheirNodes) {
  const std::vector<Vector3> ends = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  {
    BodyBuilder b(DxfVersion::AC1015);
    write_group_head(b);
    b.bl(5).bl(5);
    b.text("AcG2SmoothConstraint").bl(1).rc(0).bl(2).bl(1).bl(2);
    b.bl(5).bit(false).bit(true).bl(3).bl(7).bl(8).bl(9);
    b.text("AcConstrainedBoundedLine").bl(2).rc(0).bl(1).bl(3);
    b.h(0x40, 3).bl(0).bd3(ends[0]).bd3(ends[1]).bit(true).bd3(ends[2]).bd3(ends[3]);
    b.text("AcConstrainedRigidSet").bl(3).rc(0).bl(0);
    b.h(0x41, 3).bl(0).bit(false);
    for (int i = 0; i < 16; ++i) b.bd(i);
    b.bl(1).bl(4);
    b.text("AcHelpParameter").bl(4).rc(0).bl(0).bd(2.5).bit(true);
    b.text("AcConstrainedImplicitPoint").bl(5).rc(0).bl(1).bl(6);
    b.h(0x42, 3).bl(0).bd3({5, 6, 7}).rc(2).bl(1).bl(2);
    auto r = exact_reader(b);
    const auto& g = as<obj::AssocConstraintGroupData>(
        read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC15, DxfVersion::AC1015));
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
    EXPECT_EQ(r.main_remaining_bits(), 0);
    ASSERT_EQ(g.nodes.size(), 5u);
    const auto& smooth = g.nodes[0];
    EXPECT_EQ(listed(g.connections_of(smooth)), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(listed(g.longs_of(smooth.payload)), (std::vector<std::uint32_t>{7, 8, 9}));
    EXPECT_TRUE(smooth.payload.base_second_flag);
    const auto& line = g.nodes[1];
    EXPECT_EQ(listed(g.connections_of(line)), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(listed(g.points_of(line.payload)), ends);
    EXPECT_TRUE(line.payload.geometry_flag);
    const auto& rigid = g.nodes[2];
    EXPECT_TRUE(g.connections_of(rigid).empty());
    ASSERT_EQ(g.reals_of(rigid.payload).size(), 16u);
    EXPECT_EQ(g.reals_of(rigid.payload)[15], 15.0);
    EXPECT_EQ(listed(g.longs_of(rigid.payload)), (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(g.help_value_of(g.nodes[3].payload), 2.5);
    EXPECT_TRUE(g.nodes[3].payload.help_flag);
    const auto& implicit = g.nodes[4];
    EXPECT_EQ(listed(g.connections_of(implicit)), (std::vector<std::uint32_t>{6}));
    EXPECT_EQ(g.point_of(implicit.payload), std::optional<Vector3>(Vector3{5, 6, 7}));
    EXPECT_EQ(implicit.payload.implicit_long_2, 2u);
    // The pools hold what was read, no more room than that.
    EXPECT_EQ(g.node_longs.size(), 8u);
    EXPECT_EQ(g.node_points.capacity(), 5u);
    EXPECT_EQ(g.node_reals.capacity(), 17u);
  }
  {
    BodyBuilder b(DxfVersion::AC1015);
    write_group_head(b);
    b.bl(2).bl(2);
    b.text("AcG2SmoothConstraint").bl(1).rc(0).bl(1).bl(1);
    b.bl(5).bit(false).bit(true).bl(0x7FFFFFF0).bl(7);
    b.text("AcG2SmoothConstraint").bl(2).rc(0).bl(1).bl(2);
    auto r = exact_reader(b);
    const auto& g = as<obj::AssocConstraintGroupData>(
        read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC15, DxfVersion::AC1015));
    EXPECT_FALSE(r.check_error().has_value()) << "the count is refused";
    ASSERT_EQ(g.nodes.size(), 1u) << "the read stops at the first error";
    EXPECT_TRUE(g.longs_of(g.nodes[0].payload).empty());
    EXPECT_EQ(g.node_longs, (std::vector<std::uint32_t>{1}));
  }
}

// A group's nodes name a handful of classes over and over: each node keeps its own name and kind
// however many distinct names there are, in whatever order they come back.
TEST(AssociativeReader, OlderConstraintGroupNodesKeepTheirNamesPastManyDistinctOnes) {
  const std::vector<std::string> names = {
      "AcFixedConstraint",  "AcNew1", "AcNormalConstraint", "AcNew2",   "AcTangentConstraint",
      "AcNew3",             "AcNew4", "AcMidpointConstraint", "AcNew5", "AcCenterPointConstraint",
      "AcNew6",             "AcNew7"};
  std::vector<std::size_t> order;
  for (std::size_t round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < names.size(); ++i) order.push_back(round == 1 ? names.size() - 1 - i : i);
  // From R2007 the names stand in the string stream.
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(v));
    BodyBuilder b(v);
    write_group_head(b);
    b.bl(static_cast<std::int32_t>(order.size())).bl(static_cast<std::int32_t>(order.size()));
    for (std::size_t k = 0; k < order.size(); ++k) {
      b.text(names[order[k]]).bl(static_cast<std::int32_t>(k + 1)).rc(0).bl(0);
      if (names[order[k]].starts_with("AcNew")) continue;  // unmatched: no payload
      b.bl(static_cast<std::int32_t>(100 + k)).bit(true).bit(false);
    }
    auto r = exact_reader(b);
    const auto& g = as<obj::AssocConstraintGroupData>(
        read_associative_data(r, "ACDBASSOC2DCONSTRAINTGROUP", DwgVersion::AC15, v));
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
    EXPECT_EQ(r.main_remaining_bits(), 0);
    ASSERT_EQ(g.nodes.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      SCOPED_TRACE(k);
      const std::string& name = names[order[k]];
      EXPECT_EQ(g.nodes[k].class_name, name);
      EXPECT_EQ(g.nodes[k].node_id, k + 1);
      if (name.starts_with("AcNew")) {
        EXPECT_EQ(g.nodes[k].payload.kind, obj::ConstraintNodeKind::Unmatched);
      } else {
        EXPECT_EQ(g.nodes[k].payload.kind, obj::ConstraintNodeKind::GeometricConstraint);
        EXPECT_EQ(g.nodes[k].payload.base_value, 100 + k);
      }
    }
  }
}

// One reference; only an intersection snap (6, 11) stores the second object's part.
void write_reference(BodyBuilder& b, bool next, double x, std::uint8_t osnap = 1) {
  b.text("AcDbOsnapPointRef").rc(osnap).bl(1).h(0x90).bl(0).bl(2).bl(0).bd(0.5).bd(x).bd(2).bd(3);
  if (obj::dim_assoc_has_intersection(osnap)) b.bl(1).h(0x91).bl(1).bl(7).bl(1).text("xref");
  b.bit(next);
}

TEST(DimAssocReader, ReadsOnlyFlaggedPointsAndAtMostSixReferences) {
  {
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(0x5).bit(true).rc(2).h(0x80, 4);
    write_reference(b, false, 1);
    write_reference(b, false, 2);
    auto r = b.reader();
    const auto& d = as<obj::DimAssocData>(read_associative_data(r, "DIMASSOC", DwgVersion::AC18, DxfVersion::AC1018));
    ASSERT_TRUE(r.check_error().has_value());
    EXPECT_EQ(d.dimension_handle, 0x80u);
    EXPECT_TRUE(d.trans_space);
    ASSERT_EQ(d.point_references[0].size(), 1u);
    EXPECT_TRUE(d.point_references[1].empty());
    ASSERT_EQ(d.point_references[2].size(), 1u);
    EXPECT_EQ(d.point_references[2][0].osnap_point, (Vector3{2, 2, 3}));
    EXPECT_EQ(d.point_references[2][0].main_handles, std::vector<Handle>{0x90});
  }
  {
    // Snap kinds as a drawing stores them: endpoint, centre and start point without the intersection
    // part, intersection and apparent intersection with it.
    for (const std::uint8_t osnap : {1, 3, 13, 6, 11}) {
      SCOPED_TRACE(static_cast<int>(osnap));
      BodyBuilder b(DxfVersion::AC1015);
      b.bl(0x3).bit(false).rc(0).h(0x80, 4);
      write_reference(b, false, 1, osnap);
      write_reference(b, false, 2, osnap);
      auto r = exact_reader(b);
      const auto d = read_dim_assoc(r);
      ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
      EXPECT_EQ(r.main_remaining_bits(), 0);
      ASSERT_EQ(d.point_references[1].size(), 1u);
      const auto& ref = d.point_references[1][0];
      EXPECT_EQ(ref.osnap_point, (Vector3{2, 2, 3}));
      const bool crossing = osnap == 6 || osnap == 11;
      EXPECT_EQ(ref.intersection_handles, crossing ? std::vector<Handle>{0x91} : std::vector<Handle>{});
      EXPECT_EQ(ref.intersection_gs_marker, crossing ? 7 : 0);
      EXPECT_EQ(ref.intersection_xref_paths.size(), crossing ? 1u : 0u);
    }
  }
  {
    // Every reference says another follows: reading stops after the sixth, mid-point.
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(0x3F).bit(false).rc(0).h(0x80, 4);
    for (int i = 0; i < 8; ++i) write_reference(b, true, i);
    auto r = b.reader();
    const auto d = read_dim_assoc(r);
    EXPECT_EQ(d.point_references[0].size(), 6u);
    EXPECT_TRUE(d.point_references[1].empty());
    EXPECT_EQ(d.associativity_flags, 0x3Fu);
  }
  {
    // Cut inside the first reference: the truncation is reported and the partial reference kept.
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(1).bit(false).rc(0).h(0x80, 4).text("AcDbOsnapPointRef");
    auto r = exact_reader(b);
    const auto d = read_dim_assoc(r);
    ASSERT_EQ(d.point_references[0].size(), 1u);
    EXPECT_EQ(d.point_references[0][0].reference_class, "AcDbOsnapPointRef");
    const auto err = r.check_error();
    ASSERT_FALSE(err.has_value());
    EXPECT_NE(err.error().message().find("Truncated DWG stream at bit"), std::string::npos);
  }
}

TEST(PersSubentManagerReader, TrailingValuesFillTheMainDataAndStopAtAnError) {
  BodyBuilder b(DxfVersion::AC1018);
  for (int i = 1; i <= 5; ++i) b.bl(i);
  for (int i = 0; i < 10; ++i) b.bl(0);
  b.bit(true);  // one bit left over is not read
  {
    auto r = exact_reader(b);
    const auto& m = as<obj::PersSubentManagerData>(
        read_associative_data(r, "ACDBPERSSUBENTMANAGER", DwgVersion::AC18, DxfVersion::AC1018));
    EXPECT_EQ(m.header_values, (std::array<std::uint32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m.trailing_values.size(), 10u);
  }
  {
    auto r = exact_reader(b);
    r.handle_reader()->record_error("earlier fault");
    const auto m = read_pers_subent_manager(r);
    EXPECT_TRUE(m.trailing_values.empty());
  }
  {
    // The other manager of the same family reads four values, its run and a closing flag.
    BodyBuilder c(DxfVersion::AC1018);
    for (int i = 1; i <= 4; ++i) c.bl(i);
    c.bit(true);
    auto r = exact_reader(c);
    const auto& m = as<obj::AssocPersSubentManagerData>(
        read_associative_data(r, "ACDBASSOCPERSSUBENTMANAGER", DwgVersion::AC18, DxfVersion::AC1018));
    EXPECT_TRUE(m.manager_tail_values.empty());
    EXPECT_TRUE(m.manager_flag);
  }
}

TEST(AssociativeReader, ArrayBodyItemsFollowTheirFlags) {
  BodyBuilder b(DxfVersion::AC1027);  // the parameter-based part reads nothing here
  b.bl(1).bl(2).text("a").bl(3).bl(2).text("b");
  b.bl(0).bl(0).bl(0).bl(0).bl(0).bd3({1, 2, 3}).h(0x71);  // flags 0
  b.bl(0).bl(0).bl(0).bl(0).bl(22);
  for (int i = 0; i < 32; ++i) b.bd(1.0);
  b.h(0x72).h(0x73);
  for (int i = 0; i < 16; ++i) b.bd(0.0);
  b.bs(4).bl(1).bl(7).bl(8).bl(9);
  auto r = b.reader();
  const auto& d = as<obj::AssocArrayBodyData>(
      read_associative_data(r, "ACDBASSOCARRAYMODIFYACTIONBODY", DwgVersion::AC24, DxfVersion::AC1027));
  ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_TRUE(d.items[0].offset_only);
  EXPECT_EQ(d.items[0].offset, (std::array<double, 3>{1, 2, 3}));
  EXPECT_FALSE(d.items[0].relative_transform.has_value());
  EXPECT_EQ(d.items[0].item_handle, std::optional<Handle>(0x71));
  EXPECT_FALSE(d.items[1].offset_only);
  EXPECT_TRUE(d.items[1].relative_transform.has_value());
  EXPECT_EQ(d.items[1].extra_handle, std::optional<Handle>(0x73));
  EXPECT_EQ(d.modify_short, 4);
  ASSERT_EQ(d.modified_items.size(), 1u);
  EXPECT_EQ(d.modified_items[0], (std::array<std::int32_t, 3>{7, 8, 9}));
}

// Before release 2013 the body's version and parameter-based part come first; every release then
// holds the annotation version and its dependency, the value and the own handles.
TEST(AssociativeReader, AnnotationBodiesGateOnTheRelease) {
  struct Case {
    const char* name;
    DwgVersion family;
    DxfVersion release;
    std::size_t handles;
  };
  for (const Case c : {Case{"ACDBASSOCALIGNEDIMACTIONBODY", DwgVersion::AC21, DxfVersion::AC1021, 2},
                       Case{"ACDBASSOCALIGNEDDIMACTIONBODY", DwgVersion::AC18, DxfVersion::AC1018, 2},
                       Case{"ACDBASSOCALIGNEDDIMACTIONBODY", DwgVersion::AC24, DxfVersion::AC1024, 2},
                       Case{"ACDBASSOCALIGNEDDIMACTIONBODY", DwgVersion::AC24, DxfVersion::AC1027, 2},
                       Case{"ACDBASSOC3POINTANGULARDIMACTIONBODY", DwgVersion::AC24, DxfVersion::AC1024, 3},
                       Case{"ACDBASSOC3POINTANGULARDIMACTIONBODY", DwgVersion::AC24, DxfVersion::AC1032, 3}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.release)));
    const bool before_2013 = c.release < DxfVersion::AC1027;
    BodyBuilder b(c.release);
    if (before_2013) {
      b.bl(5);
      // The parameter-based part: one owned parameter, no value parameters.
      b.bl(0).bl(0).bl(1).h(0x3E).bl(0).bl(0);
    }
    b.bs(1).h(0x44);
    if (c.handles == 3) b.bs(2); else b.bl(2);
    for (std::size_t i = 0; i < c.handles; ++i) b.h(0x50 + i);
    b.bl(0x6161);
    auto r = b.reader();
    const auto& a = as<obj::AnnotationBodyData>(read_associative_data(r, c.name, c.family, c.release));
    EXPECT_EQ(a.annotation_kind, c.handles == 3 ? 3 : 2);
    EXPECT_EQ(a.annotation_long, before_2013 ? 5u : 0u);
    EXPECT_EQ(a.annotation_body.body_handles, before_2013 ? std::vector<Handle>{0x3E} : std::vector<Handle>{});
    EXPECT_EQ(a.annotation_short, 1);
    EXPECT_EQ(a.annotation_handle, 0x44u);
    EXPECT_EQ(a.annotation_value, 2);
    std::vector<Handle> own;
    for (std::size_t i = 0; i < c.handles; ++i) own.push_back(0x50 + i);
    EXPECT_EQ(a.annotation_handles, own);
    EXPECT_EQ(r.main().read_bit_long(), 0x6161);
  }
}

TEST(AssociativeReader, HugeCountsReadNothingAndStayFast) {
  // Counts far beyond the record: every list stays empty and the read ends at once.
  const auto start = std::chrono::steady_clock::now();
  for (const char* name : {"ACDBASSOCACTION", "ACDBASSOCNETWORK", "ACDBASSOCMLEADERACTIONBODY",
                           "ACDBASSOCARRAYACTIONBODY", "ACDBASSOC2DCONSTRAINTGROUP", "ACDBASSOCVIEWREPHATCHMANAGER"}) {
    SCOPED_TRACE(name);
    BodyBuilder b(DxfVersion::AC1018);
    for (int i = 0; i < 40; ++i) b.bl(0x7FFFFFFF);
    auto r = b.reader();
    (void)read_associative_data(r, name, DwgVersion::AC18, DxfVersion::AC1018);
    EXPECT_FALSE(r.check_error().has_value());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace drevanto::io::dwg
