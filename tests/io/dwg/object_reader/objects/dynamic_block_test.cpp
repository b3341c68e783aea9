// Dynamic-block record bodies and the visibility parameter, decoded from streams written field by
// field.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/dynamic_block.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/block_visibility.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;
namespace obj = objects;
using obj::DynamicBlockKind;

// Decodes dynamic-block records by class name through read_dynamic_block_data, and evaluation
// expressions and visibility parameters through readers of their own. The write_ helpers nest as
// the records do: grips, parameters and actions begin with the element fields, and a test appends
// what is particular to its kind. exact_reader then ends the main data at the last bit written, so
// a body has been read in step when no main bits remain and error_of returns empty text. Records
// with impossible counts are returned too, with the affected lists empty and the error kept in the
// reader.
std::string error_of(const DwgMergedReader& r) {
  const auto e = r.check_error();
  return e ? std::string() : e.error().text();
}

DwgMergedReader exact_reader(BodyBuilder& b) {
  // Call this after the last field has been written, since the end is taken from the builder's
  // current position. Without it, padding behind the body could count as remaining data, and the
  // checks for 0 remaining bits would not be exact.
  DwgMergedReader r = b.reader();
  r.set_main_data_end(b.main().position_in_bits());
  return r;
}

// An expression without a value, then the element fields.
void write_element(BodyBuilder& b, const std::string& name = "E") {
  // Three numbers, the value code -9999, then the expression id 4. That code stands for no value,
  // so nothing lies between it and the id.
  b.bl(1).bl(2).bl(3).bs(-9999).bl(4);
  b.text(name).bl(5).bl(6).bl(7);
}

void write_grip(BodyBuilder& b) {
  // The last number, 13, and the bit before it are what the tests look for as number_93 and
  // flag_280. They come out right only if everything ahead of them was read in step.
  write_element(b);
  b.bl(11).bl(12).bd3({1, 2, 3}).bit(true).bl(13);
}

void write_connections(BodyBuilder& b, std::int32_t n) {
  // A counted list: the count goes first, then an id and a name for each entry. Some actions store
  // connections without a count, and those are written by hand in their tests.
  b.bl(n);
  for (std::int32_t i = 0; i < n; ++i) b.bl(100 + i).text("c" + std::to_string(i));
}

void write_one_point(BodyBuilder& b) {
  write_element(b);
  b.bit(true).bit(false).bd3({4, 5, 6});
  // The first list is connections_170 and the second connections_171. Their different lengths, 1
  // and 0, make a swap visible.
  write_connections(b, 1);
  write_connections(b, 0);
  b.bl(93);
}

void write_two_point(BodyBuilder& b) {
  write_element(b);
  b.bit(false).bit(true).bd3({1, 1, 0}).bd3({2, 2, 0});
  // Only the second of the four lists has entries, and the reader has to deliver them as
  // connections_172. The other three still write their count of 0, which must be read as well.
  for (int k = 0; k < 4; ++k) write_connections(b, k == 1 ? 2 : 0);
  b.bl(91).bl(92).bl(93).bl(94).bs(177);
}

void write_action(BodyBuilder& b, std::int32_t handles = 1) {
  write_element(b);
  // A point, a counted list of handles starting at 0x70, then a counted list with the ids 21 and
  // 22. With handles = 0 only the count is written and the ids follow.
  b.bd3({7, 8, 9}).bl(handles);
  for (std::int32_t i = 0; i < handles; ++i) b.h(0x70 + static_cast<Handle>(i), 4);
  b.bl(2).bl(21).bl(22);
}

TEST(DynamicBlockReader, NamesMatchInAnyLetterCaseAndExactly) {
  struct Case {
    const char* name;
    bool known;
  };
  const Case cases[] = {{"BlockXyGrip", true},     {"blockxygrip", true},       {" BLOCKXYGRIP", false},
                        {"BLOCKXYGRIPS", false},   {"", false},                 {"BLOCKVISIBILITYPARAMETER", false},
                        {"BLOCKPROPERTIESTABLE", false}, {"ACSH_BOX_CLASS", false}, {"BLOCKXYGR\xC3\x8F" "P", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyBuilder b(DxfVersion::AC1018);
    write_grip(b);
    DwgMergedReader r = exact_reader(b);
    const auto payload = read_dynamic_block_data(r, c.name);
    ASSERT_EQ(payload.has_value(), c.known);
    if (!c.known) {
      EXPECT_EQ(r.main().position_in_bits(), 0);  // nothing consumed
      continue;
    }
    EXPECT_EQ(payload->kind, DynamicBlockKind::XyGrip);
    const auto* grip = payload->as<obj::BlockGrip>();
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->element.name, "E");
    EXPECT_EQ(grip->number_93, 13);
    EXPECT_TRUE(grip->flag_280);
    // Zero bits left together with an empty error text means that the body was read exactly:
    // leftover bits would show a missing field, an error one field too many.
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(DynamicBlockReader, EveryKindCarriesTheShapeItIsDeclaredWith) {
  const char* names[] = {"BLOCKREPRESENTATION", "DYNAMICBLOCKPURGEPREVENTER", "DYNAMICBLOCKPROXYNODE",
                         "BLOCKGRIPLOCATIONCOMPONENT", "BLOCKALIGNMENTGRIP", "BLOCKFLIPGRIP", "BLOCKLINEARGRIP",
                         "BLOCKALIGNMENTPARAMETER", "BLOCKBASEPOINTPARAMETER", "BLOCKFLIPPARAMETER",
                         "BLOCKLINEARPARAMETER", "BLOCKLOOKUPPARAMETER", "BLOCKPOINTPARAMETER", "BLOCKPOLARPARAMETER",
                         "BLOCKROTATIONPARAMETER", "BLOCKUSERPARAMETER", "BLOCKXYPARAMETER",
                         "BLOCKANGULARCONSTRAINTPARAMETER", "BLOCKRADIALCONSTRAINTPARAMETER",
                         "BLOCKPARAMDEPENDENCYBODY", "BLOCKMOVEACTION", "BLOCKFLIPACTION", "BLOCKROTATEACTION",
                         "BLOCKSCALEACTION", "BLOCKARRAYACTION", "BLOCKLOOKUPACTION", "BLOCKSTRETCHACTION",
                         "BLOCKPOLARSTRETCHACTION", "BLOCKANGULARCONSTRAINTPARAMETERENTITY", "ACAD_EVALUATION_GRAPH"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    BodyBuilder b(DxfVersion::AC1032);
    // Only the shape is compared, not the error state. A zero bit long takes 2 + 32 = 34 bits, so
    // these 512 bits hold at most 15 of them and a longer body can run out of data.
    DwgMergedReader r = b.reader_over(std::vector<std::uint8_t>(64, 0));  // every field reads as zero
    const auto payload = read_dynamic_block_data(r, name);
    ASSERT_TRUE(payload.has_value());
    EXPECT_TRUE(obj::has_declared_shape(*payload));
  }
}

TEST(DynamicBlockReader, ExpressionValueFollowsItsCode) {
  struct Case {
    std::int16_t code;
    obj::EvalExpressionValue::Kind kind;
  };
  using VK = obj::EvalExpressionValue::Kind;
  // The code alone decides the type and size of what follows. Both -9999 and 0 carry no value, and
  // a point is two raw doubles, without a z.
  const Case cases[] = {{-9999, VK::None}, {0, VK::None},  {1, VK::Text},   {10, VK::Point}, {11, VK::Point},
                        {40, VK::Real},    {70, VK::Int16}, {90, VK::Int32}, {91, VK::Handle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    BodyBuilder b(DxfVersion::AC1032);
    b.bl(1).bl(2).bl(3).bs(c.code);
    if (c.kind == VK::Text) b.text("v");
    if (c.kind == VK::Point) b.rd(1.5).rd(-2.5);
    if (c.kind == VK::Real) b.bd(0.25);
    if (c.kind == VK::Int16) b.bs(-7);
    if (c.kind == VK::Int32) b.bl(77);
    if (c.kind == VK::Handle) b.h(0x99, 4);
    // The id doubles as a sentinel: a value read with the wrong size would shift it away from 42.
    b.bl(42);
    DwgMergedReader r = exact_reader(b);
    const obj::BlockEvalExpr e = read_block_eval_expr(r);
    EXPECT_EQ(e.value.kind, c.kind);
    EXPECT_EQ(e.expr_id, 42);  // the BL right after the value
    if (c.kind == VK::Point) { EXPECT_EQ(e.value.point.y, -2.5); }
    if (c.kind == VK::Handle) { EXPECT_EQ(e.value.handle, 0x99u); }
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(DynamicBlockReader, EvaluationGraphNodesTakeTheirHandlesFromTheHandleStream) {
  BodyBuilder b(DxfVersion::AC1024);
  b.bl(96).bl(97).bl(2);
  for (int i = 0; i < 2; ++i) {
    // Three numbers, the handle of the expression, and four more numbers per node. The handle
    // takes no room between the numbers of the main data, so reading it from there would spoil the
    // 10 to 13 after it.
    b.bl(1).bl(3).bl(5).h(0x200 + static_cast<Handle>(i), 4).bl(10).bl(11).bl(12).bl(13);
  }
  b.bl(1);
  // An edge is ten numbers. Writing 0 to 9 makes each value equal to its position, so number_91_b
  // is the fifth and the last of numbers_92 the tenth.
  for (int k = 0; k < 10; ++k) b.bl(k);
  DwgMergedReader r = exact_reader(b);
  const auto payload = read_dynamic_block_data(r, "ACAD_EVALUATION_GRAPH");
  ASSERT_TRUE(payload.has_value());
  const auto* g = payload->as<obj::BlockEvaluationGraph>();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->nodes.size(), 2u);
  EXPECT_EQ(g->nodes[1].expression, 0x201u);
  EXPECT_EQ(g->nodes[0].numbers_92[3], 13);
  // The body holds nothing for this flag, so it has to stay unset, which is not the same as being
  // stored as false.
  EXPECT_FALSE(g->nodes[0].flag_290.has_value());
  ASSERT_EQ(g->edges.size(), 1u);
  EXPECT_EQ(g->edges[0].number_91_b, 4);
  EXPECT_EQ(g->edges[0].numbers_92[4], 9);
  EXPECT_EQ(r.main_remaining_bits(), 0);
  EXPECT_EQ(error_of(r), "");
}

TEST(DynamicBlockReader, HugeNodeAndConnectionCountsAreBoundedByTheBitsLeft) {
  struct Case {
    const char* name;
    std::function<void(BodyBuilder&)> write;
  };
  // Each body is well formed up to one impossible count, placed in a different list: nodes, edges,
  // connections, table cells and stretch indexes.
  const Case cases[] = {
      {"ACAD_EVALUATION_GRAPH", [](BodyBuilder& b) { b.bl(0).bl(0).bl(0x7FFFFFFF).bl(0); }},
      {"ACAD_EVALUATION_GRAPH", [](BodyBuilder& b) { b.bl(0).bl(0).bl(0).bl(50000000); }},
      {"BLOCKBASEPOINTPARAMETER",
       [](BodyBuilder& b) {
         write_element(b);
         b.bit(false).bit(false).bd3({0, 0, 0}).bl(1 << 28);
       }},
      {"BLOCKLOOKUPACTION",  // rows times columns saturates; the columns then read nothing
       [](BodyBuilder& b) {
         write_action(b);
         // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits. A wrapped product would pass as
         // an empty table without an error, so the multiplication has to saturate for the count to
         // be refused.
         b.bl(0x10000).bl(0x10000).bit(true);
       }},
      {"BLOCKSTRETCHACTION",  // an index count of 0xFFFF is -1
       [](BodyBuilder& b) {
         write_action(b);
         // The connections "a" and "b" have no count in front. After an empty list comes one
         // stretch handle, 0x80, whose own index count is -1.
         b.bl(1).text("a").bl(2).text("b").bl(0).bl(1).h(0x80, 4).bs(-1).bl(0).bd(1).bd(2).rc(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyBuilder b(DxfVersion::AC1018);
    c.write(b);
    DwgMergedReader r = exact_reader(b);
    const auto payload = read_dynamic_block_data(r, c.name);
    ASSERT_TRUE(payload.has_value());
    // The payload exists and the error is set, so a caller cannot tell damage from has_value()
    // alone. Each block below runs only for the case whose shape it names.
    EXPECT_NE(error_of(r), "");
    if (const auto* g = payload->as<obj::BlockEvaluationGraph>()) {
      EXPECT_TRUE(g->nodes.empty());
      EXPECT_TRUE(g->edges.empty());
    }
    if (const auto* p = payload->as<obj::BlockBasepointParameter>()) { EXPECT_TRUE(p->one_point.connections_170.empty()); }
    if (const auto* a = payload->as<obj::BlockLookupAction>()) {
      EXPECT_TRUE(a->cells.empty());
      EXPECT_TRUE(a->columns.empty());
    }
    if (const auto* a = payload->as<obj::BlockStretchAction>()) {
      // Only the inner list is dropped: the stretch entry that owns the bad count stays, with no
      // indexes.
      ASSERT_EQ(a->stretch_handles.size(), 1u);
      EXPECT_TRUE(a->stretch_handles[0].indexes.empty());
    }
  }
}

TEST(DynamicBlockReader, ListLayoutsOfActionsAndParameters) {
  {
    SCOPED_TRACE("lookup action 3 x 2");
    BodyBuilder b(DxfVersion::AC1032);
    write_action(b);
    // The row and column numbers give the lengths of both lists that follow: 3 * 2 = 6 cell texts,
    // then 2 column descriptions. Neither list has a count of its own.
    b.bl(3).bl(2);
    for (int i = 0; i < 6; ++i) b.text("cell" + std::to_string(i));
    for (int i = 0; i < 2; ++i) b.bl(1).bl(2).bl(3).bit(true).text("n").bit(false).text("d");
    b.bit(true);
    DwgMergedReader r = exact_reader(b);
    const auto p = read_dynamic_block_data(r, "BLOCKLOOKUPACTION");
    const auto* a = p->as<obj::BlockLookupAction>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cells.size(), 6u);
    EXPECT_EQ(a->cells[5], "cell5");
    EXPECT_EQ(a->columns.size(), 2u);
    EXPECT_TRUE(a->flag_280);
    EXPECT_EQ(a->action.handles, (std::vector<Handle>{0x70}));
    EXPECT_EQ(a->action.ids, (std::vector<std::int32_t>{21, 22}));
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
  {
    SCOPED_TRACE("flip parameter: the integer before the last text");
    BodyBuilder b(DxfVersion::AC1015);
    write_two_point(b);
    // AC1015 keeps text between the numbers in the main data, so reading "e" before 96 would fail
    // here. In a release with a separate text stream the two could be swapped unnoticed.
    b.text("a").text("b").text("c").text("d").bd3({3, 3, 3}).bl(96).text("e");
    DwgMergedReader r = exact_reader(b);
    const auto p = read_dynamic_block_data(r, "BLOCKFLIPPARAMETER");
    const auto* f = p->as<obj::BlockFlipParameter>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->number_96, 96);
    EXPECT_EQ(f->name_309, "e");
    EXPECT_EQ(f->two_point.connections_172.size(), 2u);
    EXPECT_EQ(f->two_point.numbers_91[3], 94);
    EXPECT_EQ(f->two_point.flags_177, 177);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
  {
    SCOPED_TRACE("user parameter without a value");
    BodyBuilder b(DxfVersion::AC1021);
    write_one_point(b);
    // The value follows the same code rule as an expression: -9999 means that none is stored, and
    // the next short is already number_170.
    b.bs(5).h(0x66, 5).text("u").bs(-9999).bs(170);
    DwgMergedReader r = exact_reader(b);
    const auto p = read_dynamic_block_data(r, "BLOCKUSERPARAMETER");
    const auto* u = p->as<obj::BlockUserParameter>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->value.kind, obj::EvalExpressionValue::Kind::None);
    EXPECT_EQ(u->number_170, 170);
    EXPECT_EQ(u->handle_330, 0x66u);
    EXPECT_EQ(u->one_point.connections_170.size(), 1u);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
  {
    SCOPED_TRACE("scale action: three connections after the base-point part's two");
    BodyBuilder b(DxfVersion::AC1018);
    write_action(b, 0);
    b.bd3({1, 0, 0}).bl(1).text("x").bl(2).text("y").bit(true).bd3({0, 1, 0});
    // No count is written: the reader knows from the kind of action that three connections follow.
    // The ids are 10, 11 and 12, so the last one proves that all three were read.
    for (int i = 0; i < 3; ++i) b.bl(10 + i).text("s");
    DwgMergedReader r = exact_reader(b);
    const auto p = read_dynamic_block_data(r, "BLOCKSCALEACTION");
    const auto* s = p->as<obj::BlockBasePtAction>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->action.connections.size(), 2u);
    ASSERT_EQ(s->connections.size(), 3u);
    EXPECT_EQ(s->connections[2].id, 12);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
}

TEST(DynamicBlockReader, AngularConstraintEntityReadsTheSameBits) {
  BodyBuilder b(DxfVersion::AC1027);
  write_two_point(b);
  b.h(0x55, 4).bd3({1, 2, 3}).bd3({4, 5, 6}).text("d1").text("d1=2").bd(2.0).bit(true);
  // The value set ends with a count, stored as a short, and that many reals: 2, then 1.0 and 2.0.
  b.bl(0).bd(0).bd(0).bd(0).bs(2).bd(1.0).bd(2.0);
  // Two readers over the same bits, one for each class name. The contents and the end position
  // must agree, so only the kind tells the two records apart.
  DwgMergedReader r1 = exact_reader(b);
  DwgMergedReader r2 = exact_reader(b);
  const auto a = read_dynamic_block_data(r1, "BLOCKANGULARCONSTRAINTPARAMETER");
  const auto e = read_dynamic_block_data(r2, "BLOCKANGULARCONSTRAINTPARAMETERENTITY");
  ASSERT_TRUE(a && e);
  EXPECT_EQ(e->kind, DynamicBlockKind::AngularConstraintParameterEntity);
  EXPECT_EQ(*a->as<obj::BlockAngularConstraintParameter>(), *e->as<obj::BlockAngularConstraintParameter>());
  EXPECT_EQ(a->as<obj::BlockAngularConstraintParameter>()->value_set.values, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(r1.main().position_in_bits(), r2.main().position_in_bits());
  EXPECT_EQ(error_of(r1), "");
}

TEST(BlockVisibilityParameterReader, StatesAndTheirEntityLists) {
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    BodyBuilder b(v);
    // Written out instead of calling write_element, which would store the code for no value. Code
    // 70 makes the next short, -4, the value, and 9 is the expression id.
    b.bl(1).bl(2).bl(3).bs(70).bs(-4).bl(9);  // expression with a 16-bit value
    b.text("Visibility1").bl(5).bl(6).bl(7).bit(true).bit(true).bd3({1, 2, 0});
    write_connections(b, 0);
    write_connections(b, 1);
    b.bl(93).bit(true).text("Visibility").text("desc").bit(false);
    b.bl(2).h(0x300, 4).h(0x301, 4);
    b.bl(2);
    // Each state has a name and two counted handle lists, entities before parameters. "On" has two
    // entities and no parameters.
    b.text("On").bl(2).h(0x300, 4).h(0x301, 4).bl(0);
    b.text("Off").bl(-1).bl(1).h(0x400, 4);  // a negative entity count reads no handle
    DwgMergedReader r = exact_reader(b);
    const obj::BlockVisibilityParameter p = read_block_visibility_parameter(r);
    EXPECT_EQ(p.value().kind, obj::EvalExpressionValue::Kind::Int16);
    EXPECT_EQ(p.value().int16, -4);
    EXPECT_EQ(p.one_point.parameter.element.name, "Visibility1");
    EXPECT_EQ(p.one_point.connections_171.size(), 1u);
    EXPECT_EQ(p.visibility_name, "Visibility");
    EXPECT_EQ(p.entity_handles, (std::vector<Handle>{0x300, 0x301}));
    ASSERT_EQ(p.states.size(), 2u);
    EXPECT_EQ(p.states[0].entity_handles(), (std::vector<Handle>{0x300, 0x301}));
    EXPECT_TRUE(p.states[0].parameter_handles().empty());
    EXPECT_EQ(p.states[1].name, "Off");
    EXPECT_TRUE(p.states[1].entity_handles().empty());
    // The error is expected: it comes from the count -1 in "Off". The name of that state and all
    // fields ahead of it are still decoded.
    EXPECT_NE(error_of(r).find("Invalid DWG"), std::string::npos) << error_of(r);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
