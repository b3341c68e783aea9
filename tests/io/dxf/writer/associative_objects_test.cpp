// The OBJECTS layouts of the associative framework: the head, actions, dependencies, constraint
// groups, DIMASSOC and the subentity managers.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "io/dxf/writer/entities/geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/associative_objects.hpp"
#include "objects/associative.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::groups;
using testing::Pairs;
using testing::trimmed_pairs;
using testing::WriterHarness;

// The fixed handle 0x50 and owner 0x4F are the source of the "5=50 330=4F" in the expected heads;
// handles are written in hex. The data is taken by value, so a test can go on changing its own
// copy between calls.
objects::AssociativeObject object_of(std::string name, objects::AssocObjectData data) {
  objects::AssociativeObject o;
  o.handle = 0x50;
  o.owner = 0x4F;
  o.dxf_name = std::move(name);
  o.data = std::move(data);
  return o;
}

// Writes one object into a fresh harness for the given version and returns the output as code and
// value pairs. A failed write is reported but does not stop the test, so the pairs written up to
// then still come back. Pass was_written to learn whether the writer produced a record.
Pairs written(const objects::AssociativeObject& o, DxfVersion v = DxfVersion::AC1032, bool* was_written = nullptr) {
  WriterHarness h(v);
  bool w = false;
  const auto r = write_associative_object(h.s, o, w);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  if (was_written) *was_written = w;
  return trimmed_pairs(h.out);
}

TEST(AssociativeObjectsWriter, ActionListsFollowTheClassVersion) {
  objects::AssocActionData a;
  a.status = 3;
  a.soft_handle = 0x4F;
  a.body_handle = 0x51;
  // The flag beside each handle selects its code: 0x60 with true goes out as 360=60, and 0x61 with
  // false as 330=61. The count 90=2 comes before them.
  a.dependencies = {{0x60, true}, {0x61, false}};
  a.version = 1;
  EXPECT_EQ(written(object_of("ACDBASSOCACTION", a)),
            groups("0=ACDBASSOCACTION 5=50 330=4F 100=AcDbAssocAction 90=1 90=3 330=4F 360=51 90=0 90=0 90=2 "
                   "360=60 330=61"));
  // Nothing but the version changes, so the four extra 90=0 groups at the end depend on it alone.
  a.version = 2;
  EXPECT_EQ(written(object_of("ACDBASSOCACTION", a)),
            groups("0=ACDBASSOCACTION 5=50 330=4F 100=AcDbAssocAction 90=2 90=3 330=4F 360=51 90=0 90=0 90=2 "
                   "360=60 330=61 90=0 90=0 90=0 90=0"));
}

// The value's own code picks the group for its text: 0 and 1 both lead to group 1, while 300 is
// used as it stands. The name "w" has its own group 1 before that, so for codes 0 and 1 two groups
// with code 1 follow each other and only their order tells them apart.
TEST(AssociativeObjectsWriter, DependencyNameAndValueOverrides) {
  objects::AssocValueDependencyData d;
  d.dependency.version = 2;
  d.value_name = "w";
  d.dependency_value.kind = objects::AssocValue::Kind::Text;
  d.dependency_value.text = "abc";
  struct Case {
    std::int16_t code;
    const char* value_group;
  };
  for (const Case c : {Case{0, "1=abc"}, Case{1, "1=abc"}, Case{300, "300=abc"}}) {
    SCOPED_TRACE(c.code);
    // Only the code changes between passes; the rest of d is set once before the loop and stays
    // the same.
    d.dependency_value.code = c.code;
    EXPECT_EQ(written(object_of("ACDBASSOCVALUEDEPENDENCY", d)),
              groups(std::string("0=ACDBASSOCVALUEDEPENDENCY 5=50 330=4F 100=AcDbAssocDependency 90=2 90=0 290=0 "
                                 "290=0 290=0 290=0 90=0 330=0 290=0 330=0 330=0 360=0 90=0 "
                                 "100=AcDbAssocValueDependency 90=0 1=w ") +
                     c.value_group));
  }
}

TEST(AssociativeObjectsWriter, DimAssocWritesFlaggedSlotsOnly) {
  objects::DimAssocData d;
  d.dimension_handle = 0x70;
  // 5 is 1 + 4, so two references are written. Slot 0 is filled below; the slot of bit 4 is left
  // empty and still goes out, with an empty class name and zeros.
  d.associativity_flags = 5;
  objects::AssocDimensionReference r;
  r.reference_class = "AcDbOsnapPointRef";
  r.osnap_type = 3;
  // The 331, 73 and 91 groups appear only for the reference with a main handle; the empty one goes
  // from 72 straight to 40.
  r.main_handles = {0x71};
  r.main_subentity_type = 2;
  d.point_references[0] = {r};
  EXPECT_EQ(written(object_of("DIMASSOC", d)),
            groups("0=DIMASSOC 5=50 330=4F 100=AcDbDimAssoc 330=70 90=5 70=0 71=0 "
                   "1=AcDbOsnapPointRef 72=3 331=71 73=2 91=0 40=0.0 10=0.0 20=0.0 30=0.0 75=0 "
                   "1= 72=0 40=0.0 10=0.0 20=0.0 30=0.0 75=0"));
}

TEST(AssociativeObjectsWriter, ConstraintGroupRootAndNamedNodes) {
  objects::AssocConstraintGroupData g;
  {
    SCOPED_TRACE("no nodes");
    const Pairs p = written(object_of("ACDBASSOC2DCONSTRAINTGROUP", g));
    // Compares only the last five pairs, which hold the group's own counts and flag when it has no
    // nodes.
    const Pairs tail(p.end() - 5, p.end());
    EXPECT_EQ(tail, groups("90=0 90=0 90=0 290=0 90=0"));
  }
  objects::AssocConstraintNode root;
  root.node_id = 1;
  // The connection is added through the group with the node passed in. It has to happen before
  // root is copied into g.nodes, because later changes to root do not reach that copy.
  g.add_connection(root, 2);
  root.node_flags = 1;
  objects::AssocConstraintNode named;
  named.class_name = "AcParallelConstraint";
  named.node_id = 2;
  named.node_flags = 4;
  named.payload.kind = objects::ConstraintNodeKind::ParallelConstraint;
  named.payload.base_value = 9;
  g.nodes = {root, named};
  // The two versions lie on either side of the layout change. The node data is the same for both,
  // so flags 4 and base value 9 appear as 70=4 and 90=9 in either layout, at different places.
  for (const DxfVersion v : {DxfVersion::AC1024, DxfVersion::AC1027}) {
    SCOPED_TRACE(static_cast<int>(v));
    const Pairs p = written(object_of("ACDBASSOC2DCONSTRAINTGROUP", g), v);
    // From AC1027 the first node and a class table lead; before, each node leads with its class
    // and the group's handle, and there is no first node.
    const Pairs expected =
        v >= DxfVersion::AC1027
            ? groups("90=1 90=1 90=1 90=2 290=1 90=1 1=AcParallelConstraint 90=2 90=2 90=0 70=4 90=9 290=0 290=0")
            : groups("360=0 90=0 90=1 90=1 1=AcParallelConstraint 330=50 90=2 70=4 90=0 90=9 290=0 290=0");
    // Guards the iterator arithmetic below, which would step before the start of a shorter output.
    ASSERT_GE(p.size(), expected.size());
    EXPECT_EQ(Pairs(p.end() - static_cast<std::ptrdiff_t>(expected.size()), p.end()), expected);
  }
}

TEST(AssociativeObjectsWriter, ConstraintNodesWriteWhatTheReaderTakesBack) {
  objects::AssocConstraintGroupData g;
  objects::AssocConstraintNode line;
  line.class_name = "AcConstrainedBoundedLine";
  line.node_id = 1;
  line.payload.kind = objects::ConstraintNodeKind::ConstrainedBoundedLine;
  // The order of the points matters: the last two, (2,0,0) and (3,0,0), are the ones expected
  // under 10 and 11 at the end of the line node. The first two come before the part compared here.
  for (const Vector3& p : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{2, 0, 0}, Vector3{3, 0, 0}})
    g.add_point(line.payload, p);
  objects::AssocConstraintNode vertical;
  vertical.class_name = "AcVerticalConstraint";
  vertical.node_id = 2;
  vertical.payload.kind = objects::ConstraintNodeKind::ParallelConstraint;
  // Setting the value to 0 is not the same as leaving it unset: the parallel constraint in the
  // test above sets none, and its output ends at the two 290 groups.
  vertical.payload.set_extra_long(0);
  g.nodes = {line, vertical};
  const Pairs p = written(object_of("ACDBASSOC2DCONSTRAINTGROUP", g), DxfVersion::AC1032);
  // The end of a bounded line goes under 11; a vertical constraint's extra 90 is written even at 0.
  const Pairs expected = groups("290=0 10=2.0 20=0.0 30=0.0 11=3.0 21=0.0 31=0.0 90=2 90=0 70=0 90=0 290=0 290=0 90=0");
  ASSERT_GE(p.size(), expected.size());
  EXPECT_EQ(Pairs(p.end() - static_cast<std::ptrdiff_t>(expected.size()), p.end()), expected);
}

// A spline node writes its lists and stored longs; a node of the kind whose spline data was
// never set writes the empty lists and zeros.
TEST(AssociativeObjectsWriter, SplineNodesWriteTheirOwnData) {
  objects::AssocConstraintNode with_data;
  with_data.class_name = "AcConstrainedSpline";
  with_data.node_id = 1;
  with_data.payload.kind = objects::ConstraintNodeKind::ConstrainedSpline;
  // Returns a reference into the node's payload, so the assignments below fill with_data itself.
  // They must come before the node is copied into the second one.
  objects::ConstraintSplineData& spline = with_data.payload.spline_data_mut();
  spline.spline_long = 7;
  spline.spline_real = 0.5;
  // Each list is written as its count, its pair of longs and then its elements: 1, 1, 2 and the
  // real 1.5; 0, 3, 4 for the list left empty; 1, 5, 6 and the point.
  spline.spline_group_longs = {{{1, 2}, {3, 4}, {5, 6}}};
  spline.spline_reals_1 = {1.5};
  spline.spline_points = {{1, 2, 3}};
  objects::AssocConstraintNode without = with_data;
  without.node_id = 2;
  // Clears the spline data in the copy only. Its output is then 90=0 40=0.0 and nine zeros, that
  // is, a count and two longs for each of three empty lists.
  without.payload.spline.reset();
  EXPECT_FALSE(objects::AssocConstraintNode{}.payload.spline.has_value());
  // Looks for an unbroken run of pairs anywhere in the output, so the groups around a node's
  // spline data are not checked.
  const auto contains = [](const Pairs& p, const Pairs& run) {
    return std::search(p.begin(), p.end(), run.begin(), run.end()) != p.end();
  };
  objects::AssocConstraintGroupData g;
  g.nodes = {with_data, without};
  const Pairs p = written(object_of("ACDBASSOC2DCONSTRAINTGROUP", g), DxfVersion::AC1032);
  EXPECT_TRUE(contains(p, groups("90=7 40=0.5 90=1 90=1 90=2 40=1.5 90=0 90=3 90=4 90=1 90=5 90=6 10=1.0 20=2.0 30=3.0")));
  EXPECT_TRUE(contains(p, groups("90=0 40=0.0 90=0 90=0 90=0 90=0 90=0 90=0 90=0 90=0 90=0")));
}

TEST(AssociativeObjectsWriter, ParameterBasedPartEndsAtAValueParameterCountOfZero) {
  // A plane surface body as a release-2004 drawing holds it: one owned parameter, no value
  // parameters, and the surface part straight after the count.
  objects::SurfaceBodyData b;
  b.surface_kind = 0;
  b.param_body.body_handles = {0x5E};
  b.surface_handle = 0x5D;
  b.surface_long_2 = 7;
  EXPECT_EQ(written(object_of("ACDBASSOCPLANESURFACEACTIONBODY", b), DxfVersion::AC1018),
            groups("0=ACDBASSOCPLANESURFACEACTIONBODY 5=50 330=4F 100=AcDbAssocActionBody 90=0 "
                   "100=AcDbAssocParamBasedActionBody 90=0 90=0 90=1 360=5E 90=0 90=0 "
                   "100=AcDbAssocSurfaceActionBody 90=0 330=5D 290=0 90=7 290=0 70=0 "
                   "100=AcDbAssocPathBasedSurfaceActionBody 90=0 100=AcDbAssocPlaneSurfaceActionBody 90=0"));
  // With value parameters the part ends after the last one.
  objects::AssocValueParam v;
  v.param_name = "Height";
  b.param_body.value_params = {v};
  // from_marker cuts the output at the given subclass marker, so the head does not have to be
  // repeated in the expected groups.
  const Pairs part = testing::from_marker(
      written(object_of("ACDBASSOCPLANESURFACEACTIONBODY", b), DxfVersion::AC1018), "AcDbAssocParamBasedActionBody");
  const Pairs expected = groups("100=AcDbAssocParamBasedActionBody 90=0 90=0 90=1 360=5E 90=0 90=1 "
                                "90=0 1=Height 90=0 90=0 330=0 100=AcDbAssocSurfaceActionBody");
  // The output must be longer than the expected run, which ends with the next subclass marker.
  // Including that marker proves that nothing stands between the last value parameter and the
  // surface part.
  ASSERT_GT(part.size(), expected.size());
  EXPECT_EQ(Pairs(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  // A final value and handle read from a DXF record follow the count again.
  b.param_body.value_params.clear();
  // Switches on the final pair after the value parameter count; value 3 and handle 0x6A then
  // appear as 90=3 330=6A. In the first case of this test the flag is not set, and the next marker
  // follows the count directly.
  b.param_body.trailing_present = true;
  b.param_body.trailing_value = 3;
  b.param_body.trailing_handle = 0x6A;
  const Pairs tail = testing::from_marker(
      written(object_of("ACDBASSOCPLANESURFACEACTIONBODY", b), DxfVersion::AC1018), "AcDbAssocParamBasedActionBody");
  const Pairs with_tail = groups("100=AcDbAssocParamBasedActionBody 90=0 90=0 90=1 360=5E 90=0 90=0 90=3 330=6A "
                                 "100=AcDbAssocSurfaceActionBody");
  ASSERT_GT(tail.size(), with_tail.size());
  EXPECT_EQ(Pairs(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(with_tail.size())), with_tail);
}

// An aligned dimension body of a drawing before release 2013: the parameter-based part with its
// parameter, the dependency after it, then the own subclass; from 2013 the part is not held.
TEST(AssociativeObjectsWriter, AnnotationBodiesKeepTheirParameterBasedPart) {
  objects::AnnotationBodyData b;
  b.annotation_kind = 2;
  b.annotation_long = 1;
  b.annotation_body.body_handles = {0x3E};
  b.annotation_handle = 0x44;
  b.annotation_value = 1;
  // A null handle is still written as 330=0, so 0x45 keeps its place as the second of the two.
  b.annotation_handles = {0, 0x45};
  EXPECT_EQ(written(object_of("ACDBASSOCALIGNEDDIMACTIONBODY", b), DxfVersion::AC1024),
            groups("0=ACDBASSOCALIGNEDDIMACTIONBODY 5=50 330=4F 100=AcDbAssocActionBody 90=1 "
                   "100=AcDbAssocParamBasedActionBody 90=0 90=0 90=1 360=3E 90=0 90=0 90=0 330=44 "
                   "100=ACDBASSOCALIGNEDDIMACTIONBODY 90=1 330=0 330=45"));
  // With the parameter-based part emptied, its marker must vanish for AC1032, while the 90=0
  // 330=44 that followed it now stands straight under AcDbAssocActionBody. The first 90 there
  // drops from 1 to 0 together with annotation_long.
  b.annotation_body = {};
  b.annotation_long = 0;
  EXPECT_EQ(written(object_of("ACDBASSOCALIGNEDDIMACTIONBODY", b), DxfVersion::AC1032),
            groups("0=ACDBASSOCALIGNEDDIMACTIONBODY 5=50 330=4F 100=AcDbAssocActionBody 90=0 90=0 330=44 "
                   "100=ACDBASSOCALIGNEDDIMACTIONBODY 90=1 330=0 330=45"));
}

TEST(AssociativeObjectsWriter, SolidBodyParameterWritesItsBodyAsModelerGeometry) {
  objects::AssocParamData p;
  p.kind = objects::AssocParamData::Kind::AsmBody;
  p.single.param_dependency_handle = 0x2F;
  p.asm_body.sat_text = "400 0 1 0\nbody $-1 #\n";
  const Pairs out = testing::from_marker(written(object_of("ACDBASSOCASMBODYACTIONPARAM", p)),
                                         "AcDbAssocAsmbodyActionParam");
  // Searches from the parameter's own marker onwards, so a geometry marker found here belongs to
  // the body inside the parameter.
  const auto geometry = std::find(out.begin(), out.end(), std::pair<std::string, std::string>{"100", "AcDbModelerGeometry"});
  // Needed before the next search, which starts at this position and must find a text group (1 or
  // 3) after it. Only the presence of such a group is checked, not its content.
  ASSERT_NE(geometry, out.end());
  // The body's text follows its marker.
  EXPECT_NE(std::find_if(geometry, out.end(), [](const auto& g) { return g.first == "1" || g.first == "3"; }), out.end());
}

TEST(AssociativeObjectsWriter, ManagersAndUnrestorableNames) {
  objects::PersSubentManagerData m;
  // The five header values and the trailing one go out as a plain run of 90 groups in this order.
  m.header_values = {1, 2, 3, 4, 5};
  m.trailing_values = {6};
  EXPECT_EQ(written(object_of("ACDBPERSSUBENTMANAGER", m)),
            groups("0=ACDBPERSSUBENTMANAGER 5=50 330=4F 100=AcDbPersSubentManager 90=1 90=2 90=3 90=4 90=5 90=6"));
  // Starts as true so that the false checked below must have been stored by written().
  bool was_written = true;
  // The data is still that of a manager, but the name has changed and no record may be written
  // under it. The call must nevertheless succeed, since written() reports a failed result.
  EXPECT_TRUE(written(object_of("AcDb_DynamicBlockPurgePreventer_Version", m), DxfVersion::AC1032, &was_written)
                  .empty());
  EXPECT_FALSE(was_written);
}

TEST(AssociativeObjectsWriter, RegisteredClassRecordsTravelAsProxies) {
  objects::RegisteredClassObject o;
  o.handle = 0x90;
  o.owner = 0x8F;
  o.dxf_name = "NPOCOLLECTION";
  o.class_name = "AcDbNpoCollection";
  o.references = {{0x91, objects::ReferenceKind::SoftPointer}};
  // Uses the harness directly because these objects go through their own write function, which has
  // no flag for a record left out.
  WriterHarness h(DxfVersion::AC1032);
  ASSERT_TRUE(write_registered_class_object(h.s, o));
  const Pairs p = trimmed_pairs(h.out);
  // Ensures that the six leading pairs compared next exist.
  ASSERT_GE(p.size(), 6u);
  EXPECT_EQ(Pairs(p.begin(), p.begin() + 6), groups("0=ACAD_PROXY_OBJECT 5=90 330=8F 100=AcDbProxyObject 90=499 91=499"));
  // The envelope names the class, so a later read can give the record its own name back.
  bool named = false;
  // The binary data goes out as hex text in 310 groups, so the search is for hex digits. It looks
  // at one group at a time and would miss a name split over two.
  for (const auto& [code, value] : p)
    if (code == "310" && value.find("4E504F434F4C4C454354494F4E") != std::string::npos) named = true;
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
