// The OBJECTS layouts of the dynamic-block objects: head, expressions, parameter parts, actions,
// the evaluation graph and the visibility parameter.
#include <string>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "io/dxf/writer/entities/geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/dynamic_block_objects.hpp"
#include "io/dxf/writer/section_writer/objects_section.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::groups;
using testing::Pairs;
using testing::trimmed_pairs;
using testing::WriterHarness;
namespace obj = objects;
using obj::DynamicBlockKind;

// Objects built here carry handle 0x50 and owner 0x4F, so expected text can spell out 5=50 and
// 330=4F. The shape has to be the one that belongs to the kind. Where a test passes a class name,
// it expects that name back as a 100 marker.
template <typename Shape>
obj::DynamicBlockData object_of(std::string name, DynamicBlockKind kind, Shape shape, std::string class_name = "") {
  auto o = obj::DynamicBlockData::make(std::move(name), std::move(class_name));
  o.handle = 0x50;
  o.owner = 0x4F;
  o.data = obj::DynamicBlockPayload::of(kind, std::move(shape));
  return o;
}

// Without a harness the call uses one of its own. A caller passes one in to preset writer state,
// such as written_handles, or to read it afterwards, such as cut_connection_lists. The pairs come
// from the whole of h.out, and no harness in these tests serves a second call.
Pairs written(const obj::DynamicBlockData& o, WriterHarness* harness = nullptr, bool* was_written = nullptr) {
  WriterHarness local;
  WriterHarness& h = harness ? *harness : local;
  bool w = false;
  const auto r = write_dynamic_block_object(h.s, o, w);
  // A fatal ASSERT needs a void function, so a failed write is recorded here and the pairs written
  // so far are still returned.
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  if (was_written) *was_written = w;
  return trimmed_pairs(h.out);
}

Pairs after_marker(const Pairs& p, std::string_view marker) { return testing::from_marker(p, marker); }

TEST(DynamicBlockObjectsWriter, HeadFiltersReactorsButKeepsTheBraces) {
  obj::BlockFlagsAndBlock b{3, 0x77};
  auto o = object_of("BLOCKREPRESENTATION", DynamicBlockKind::FlagsAndBlock, b, "AcDbBlockRepresentationData");
  o.reactors = {0x60, 0x61};
  o.xdictionary_handle = 0x62;
  WriterHarness h;
  // Of the two reactors only 0x61 counts as written, so 0x60 drops out. The dictionary 0x62, the
  // owner 0x4F and the block 0x77 are not in the set either, yet they are expected in the output:
  // the filter applies to reactors alone.
  h.s.written_handles.insert(0x61);
  EXPECT_EQ(written(o, &h), groups("0=BLOCKREPRESENTATION 5=50 102={ACAD_REACTORS 330=61 102=} 102={ACAD_XDICTIONARY "
                                   "360=62 102=} 330=4F 100=AcDbBlockRepresentationData 70=3 340=77"));
  WriterHarness none_written;
  none_written.s.written_handles.insert(0x1);
  const Pairs p = written(o, &none_written);
  // Pairs 0 and 1 are the record name and the handle, so this slice is the reactor group. With
  // both reactors filtered out, its opening and closing braces remain with nothing between them.
  EXPECT_EQ(Pairs(p.begin() + 2, p.begin() + 4), groups("102={ACAD_REACTORS 102=}"));
  // Starts as true, so the false seen below must come from the call. This record name yields no
  // pairs and still counts as success, because written() checks the result as well.
  bool was = true;
  auto purge = object_of("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", DynamicBlockKind::FlagsAndBlock, b);
  EXPECT_TRUE(written(purge, nullptr, &was).empty());
  EXPECT_FALSE(was);
}

TEST(DynamicBlockObjectsWriter, ExpressionValueForms) {
  using VK = obj::EvalExpressionValue::Kind;
  struct Case {
    std::int16_t code;
    VK kind;
    const char* tail;
  };
  // The tail is what stands between 99=0 and the next marker. The value's group is not always its
  // code: the real of code 40 goes out under 140 and the point of code 12 under 10 and 20, while
  // code 11 keeps 11 and 21. With kNoEvalValueCode even the empty 1= and the 70 are absent.
  const Case cases[] = {
      {obj::kNoEvalValueCode, VK::None, ""},
      {40, VK::Real, "1= 70=40 140=0.5"},
      {11, VK::Point, "1= 70=11 11=1.0 21=2.0"},
      {12, VK::Point, "1= 70=12 10=1.0 20=2.0"},
      {91, VK::Handle, "1= 70=91 91=AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    obj::BlockProxyNode n;
    n.expr.expr_id = 9;
    n.expr.value_code = c.code;
    n.expr.value.kind = c.kind;
    // The real, the point and the handle are filled in for each row, so a value picked against the
    // row's kind would show in the pairs.
    n.expr.value.real = 0.5;
    n.expr.value.point = {1.0, 2.0};
    n.expr.value.handle = 0xAB;
    const Pairs p = written(object_of("DYNAMICBLOCKPROXYNODE", DynamicBlockKind::ProxyNode, n));
    // The object has no reactors and no dictionary, so its head is three pairs (0, 5, 330) and
    // index 3 is the expression's marker.
    EXPECT_EQ(Pairs(p.begin() + 3, p.end()),
              groups("100=AcDbEvalExpr 90=9 98=0 99=0 " + std::string(c.tail) + " 100=AcDbDynamicBlockProxyNode"));
  }
}

TEST(DynamicBlockObjectsWriter, TwoPointPartAndConstraintTails) {
  obj::BlockConstraintParameter c;
  // One entry in this list gives 172=1 93=7 302=x; the neighbouring lists 171, 173 and 174 stay
  // empty and still write their zero counts.
  c.two_point.connections_172 = {{7, "x"}};
  c.dependency = 0x90;
  c.name_305 = "d1";
  c.value = 2.0;
  // Three values give the count 175=3 and then one 131 each, in list order.
  c.value_set.values = {1.0, 2.0, 3.0};
  const Pairs linear = written(object_of("BLOCKLINEARCONSTRAINTPARAMETER", DynamicBlockKind::LinearConstraintParameter,
                                         c, "AcDbBlockLinearConstraintParameter"));
  EXPECT_EQ(after_marker(linear, "AcDbBlock2PtParameter"),
            groups("100=AcDbBlock2PtParameter 1010=0.0 1020=0.0 1030=0.0 1011=0.0 1021=0.0 1031=0.0 170=4 91=0 91=0 "
                   "91=0 91=0 171=0 172=1 93=7 302=x 173=0 174=0 177=0 100=AcDbBlockConstraintParameter 330=90 "
                   "100=AcDbBlockLinearConstraintParameter 305=d1 306= 140=2.0 307= 96=0 128=0.0 129=0.0 130=0.0 "
                   "175=3 131=1.0 131=2.0 131=3.0"));
  const Pairs aligned = written(object_of("BLOCKALIGNEDCONSTRAINTPARAMETER",
                                          DynamicBlockKind::AlignedConstraintParameter, c,
                                          "AcDbBlockAlignedConstraintParameter"));
  // The same payload under the aligned kind ends at its class marker: the name, value and value
  // set that follow the marker in the linear form are not expected here.
  EXPECT_EQ(aligned.back(), (std::pair<std::string, std::string>{"100", "AcDbBlockAlignedConstraintParameter"}));
}

TEST(DynamicBlockObjectsWriter, ActionConnectionsAndTheirCut) {
  obj::BlockBasePtAction rotate;
  const Pairs none = written(object_of("BLOCKROTATEACTION", DynamicBlockKind::RotateAction, rotate));
  const Pairs base = after_marker(none, "AcDbBlockActionWithBasePt");
  ASSERT_GE(base.size(), 2u);
  EXPECT_EQ(base[1].first, "1011");
  // Without connections the subclass marker stands alone, with no count after it.
  EXPECT_EQ(after_marker(none, "AcDbBlockRotationAction").size(), 1u);

  obj::BlockBasePtAction scale;
  // Codes climb by one per entry and the numbers come before the texts: three entries take 94 to
  // 96, then 303 to 305.
  scale.connections = {{1, "a"}, {2, "b"}, {3, "c"}};
  EXPECT_EQ(after_marker(written(object_of("BLOCKSCALEACTION", DynamicBlockKind::ScaleAction, scale)),
                         "AcDbBlockScaleAction"),
            groups("100=AcDbBlockScaleAction 94=1 95=2 96=3 303=a 304=b 305=c"));

  // Ten entries from 94 would run past 99 into the subclass marker: six are kept, the cut counted.
  scale.connections.assign(10, {5, "n"});
  WriterHarness h;
  const Pairs cut = after_marker(written(object_of("BLOCKSCALEACTION", DynamicBlockKind::ScaleAction, scale), &h),
                                 "AcDbBlockScaleAction");
  // One marker, six numbers and six texts. Counting from 94, the sixth number sits at index 6
  // under 99, and the sixth text under 303 + 5 = 308.
  EXPECT_EQ(cut.size(), 1u + 6u + 6u);
  EXPECT_EQ(cut[6].first, "99");
  EXPECT_EQ(cut.back().first, "308");
  // The counter rises once per shortened list, not per dropped entry: four entries are lost here
  // and it reads 1.
  EXPECT_EQ(h.s.cut_connection_lists, 1u);
}

TEST(DynamicBlockObjectsWriter, GraphAndListActions) {
  obj::BlockEvaluationGraph g;
  g.number_96 = 1;
  g.number_97 = 2;
  // With no nodes and no edges the record stops after 96 and 97; no zero counts follow.
  EXPECT_EQ(after_marker(written(object_of("ACAD_EVALUATION_GRAPH", DynamicBlockKind::EvaluationGraph, g)),
                         "AcDbEvalGraph"),
            groups("100=AcDbEvalGraph 96=1 97=2"));
  // Node and edge reuse the codes 91 to 94, so only the order tells them apart, and the whole
  // sequence is compared. The 91=1 after 97=2 is the node's own first value, not a count.
  g.nodes.push_back({1, 3, 5, 0x360, {0, 1, 2, 3}, true});
  g.edges.push_back({1, 2, 3, 4, 5, {6, 7, 8, 9, 10}});
  EXPECT_EQ(after_marker(written(object_of("ACAD_EVALUATION_GRAPH", DynamicBlockKind::EvaluationGraph, g)),
                         "AcDbEvalGraph"),
            groups("100=AcDbEvalGraph 96=1 97=2 91=1 93=3 95=5 360=360 92=0 92=1 92=2 92=3 290=1 92=1 93=2 94=3 "
                   "91=4 91=5 92=6 92=7 92=8 92=9 92=10"));

  obj::BlockPolarStretchAction ps;
  const Pairs polar = written(object_of("BLOCKPOLARSTRETCHACTION", DynamicBlockKind::PolarStretchAction, ps));
  // An empty list still closes the record with its count, 77=0.
  EXPECT_EQ(polar.back(), (std::pair<std::string, std::string>{"77", "0"}));
  // A closing list the reader kept goes back out whole, where the reader finds it again.
  ps.numbers_77 = {3, -4};
  const Pairs listed = written(object_of("BLOCKPOLARSTRETCHACTION", DynamicBlockKind::PolarStretchAction, ps));
  EXPECT_EQ(Pairs(listed.end() - 4, listed.end()), groups("140=0.0 77=2 90=3 90=-4"));

  obj::BlockLookupAction la;
  // Two cells are set while 92 and 93 stay 0: those numbers are not worked out from the number of
  // cells.
  la.cells = {"p", "q"};
  EXPECT_EQ(after_marker(written(object_of("BLOCKLOOKUPACTION", DynamicBlockKind::LookupAction, la)),
                         "AcDbBlockLookupAction"),
            groups("100=AcDbBlockLookupAction 92=0 93=0 301= 302=p 302=q 280=0"));
}

TEST(DynamicBlockObjectsWriter, GripOrientationsStayOnRealCodes) {
  obj::BlockVectorGrip g;
  g.vector_140 = {1.0, 2.0, 3.0};
  for (const auto kind : {DynamicBlockKind::AlignmentGrip, DynamicBlockKind::LinearGrip}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Both kinds go out under the same record name, so the kind in the payload is all that differs
    // between the two runs.
    const Pairs p = written(object_of("BLOCKALIGNMENTGRIP", kind, g));
    EXPECT_EQ(Pairs(p.end() - 3, p.end()), groups("140=1.0 141=2.0 142=3.0"));
  }
  obj::BlockGrip other;
  EXPECT_EQ(written(object_of("BLOCKXYGRIP", DynamicBlockKind::XyGrip, other, "AcDbBlockXYGrip")).back(),
            (std::pair<std::string, std::string>{"100", "AcDbBlockXYGrip"}));
}

TEST(DynamicBlockObjectsWriter, VisibilityParameterIsOneRecordWhicheverWayItIsHeld) {
  obj::BlockVisibilityParameter p;
  p.handle = 0x51;
  p.owner = 0x4F;
  p.reactors = {0x60};
  // Code 0 is expected as a lone 70=0, without the empty 1= that comes before 70 in the expression
  // cases.
  p.one_point.parameter.element.expr.value_code = 0;
  p.visibility_name = "Visibility";
  p.entity_handles = {0x300};
  p.states = {{"On", {0x300, 0x301}, {}}};
  WriterHarness direct;
  ASSERT_TRUE(write_block_visibility_parameter(direct.text, p));
  const Pairs text = trimmed_pairs(direct.out);
  // The owner 330=4F directly follows the handle, so the parameter's reactor 0x60 leaves no group
  // behind.
  EXPECT_EQ(Pairs(text.begin(), text.begin() + 9),
            groups("0=BLOCKVISIBILITYPARAMETER 5=51 330=4F 100=AcDbEvalExpr 90=0 98=0 99=0 70=0 100=AcDbBlockElement"));
  EXPECT_EQ(after_marker(text, "AcDbBlockVisibilityParameter"),
            groups("100=AcDbBlockVisibilityParameter 281=0 301=Visibility 302= 91=0 93=1 331=300 92=1 303=On 94=2 "
                   "332=300 332=301 95=0"));
  auto wrapped = object_of("BLOCKVISIBILITYPARAMETER", DynamicBlockKind::VisibilityParameter, p);
  // The wrapper has its own handle 0x50 and reactor 0x61, yet the output must equal the direct
  // one: the head comes from the held parameter with handle 0x51.
  wrapped.reactors = {0x61};
  EXPECT_EQ(written(wrapped), text);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
