// The dynamic-block records of the OBJECTS section over small hand-written records: the pair
// store's lookups, the record frame, one case per payload kind, the counted runs of the
// visibility states and the stretch actions, the evaluation graph and the polar stretch with its
// closing list.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "object_record_support.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"
#include "io/dxf/reader/section_reader/subclass_pair_lists.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

namespace dbrd = io::dxf::reader;
namespace obj = objects;
using obj::DynamicBlockKind;

// The document is kept beside the data because the reader's notifications land in it. A bare
// document is enough for these records.
struct DynblkRead {
  document::CadDocument doc = document::CadDocument::bare();
  obj::DynamicBlockData data;
  bool ok = false;
};

// One record body read by the dynamic-block reader; the next record's name pair must be left.
DynblkRead dynblk_read(const std::string& name, TextPairs body) {
  DynblkRead out;
  ObjectRecordRun run(std::move(body));
  const dbrd::ObjectReadInput in{name, out.doc, 9};
  auto r = dbrd::read_dynamic_block_data(*run.sr, in);
  out.ok = r.has_value();
  // On a failed read the data stays at its defaults and ok is false, so a test should look at ok
  // before trusting empty fields.
  if (r) out.data = std::move(*r);
  run.expect_next_record();
  return out;
}

// Matches a part of the message only, so a test does not depend on its full wording.
bool dynblk_notified(const document::CadDocument& doc, std::string_view part) {
  for (const auto& n : doc.notifications.notifications())
    if (n.message.find(part) != std::string::npos) return true;
  return false;
}

// --- the pair store ---------------------------------------------------------------------------------

TEST(DynamicBlockPairLists, LookupsTakeTheLastValueAndParseStrictly) {
  // One text is looked up both as a 32-bit integer and as a double, with the expected result of
  // each. A text can be valid for one and not for the other: "3.0" and "1e3" are 0 as integers but
  // 3 and 1000 as doubles.
  struct Case {
    std::string text;
    std::int32_t i32;
    double f64;
  };
  // Blanks around a number and a single plus sign are accepted, two signs are not. 2147483648 is
  // one past the largest 32-bit integer and gives 0 instead of wrapping, while -2147483648 still
  // fits.
  const Case cases[] = {
      {"+12", 12, 12.0},   {" -7 ", -7, -7.0}, {"3.0", 0, 3.0},         {"", 0, 0.0},
      {"+", 0, 0.0},       {"+-5", 0, 0.0},    {"2147483648", 0, 2147483648.0},
      {"1e3", 0, 1000.0},  {"word", 0, 0.0},   {"-2147483648", INT32_MIN, -2147483648.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    dbrd::SubclassPairLists s;
    s.add("S", 90, "999");  // an earlier value of the code: only the last one counts
    s.add("S", 90, c.text);
    s.add("S", 40, "1");
    s.add("S", 40, c.text);
    // When the last value does not read, the result is 0. The lookup does not go back to the 999
    // before it.
    EXPECT_EQ(s.last_i32("S", 90), c.i32);
    EXPECT_DOUBLE_EQ(s.last_f64("S", 40), c.f64);
    // Both values stay in the list even if one of them is no number; only the typed lookup judges
    // them.
    EXPECT_EQ(s.values("S", 90).size(), 2u);
  }
  dbrd::SubclassPairLists s;
  s.add("S", 40, "INF");
  EXPECT_TRUE(std::isinf(s.last_f64("S", 40)));
  EXPECT_EQ(s.last_i32("T", 90), 0) << "a missing subclass";
  // A subclass that exists but lacks the code gives 0 as well, so a caller cannot tell a missing
  // value from a written 0 by this lookup.
  EXPECT_EQ(s.last_handle("S", 330), 0u);
  EXPECT_TRUE(s.values("s", 40).empty()) << "markers match with their letter case";
}

TEST(DynamicBlockPairLists, TextsKeepTheirBlanksAndNumbersAreTrimmed) {
  dbrd::SubclassPairLists s;
  // The group code decides how a value is stored: the text of 300 keeps its blanks, the numbers of
  // 90 and 330 lose theirs.
  s.add("S", 300, "  name ");
  s.add("S", 90, "  5 ");
  s.add("S", 330, " 1A ");
  EXPECT_EQ(s.last_string("S", 300), "  name ");
  ASSERT_EQ(s.values("S", 90).size(), 1u);
  // The blanks are already gone in the stored list, not just in the typed lookups.
  EXPECT_EQ(s.values("S", 90)[0], "5");
  EXPECT_EQ(s.last_handle("S", 330), 0x1Au);
}

TEST(DynamicBlockPairLists, VectorFallsBackOnlyWhenTheCodeIsAbsent) {
  dbrd::SubclassPairLists a;
  // Some records give a vector as 140, 141, 142 and others as 140, 150, 160. This one mixes both:
  // y has no 141 and falls back to 150, while z finds its 142.
  for (const auto& [c, v] : TextPairs{{140, "1"}, {150, "2"}, {142, "3"}}) a.add("G", c, v);
  EXPECT_EQ(a.last_vec3_with_fallback("G"), (Vector3{1, 2, 3}));
  dbrd::SubclassPairLists b;
  for (const auto& [c, v] : TextPairs{{140, "1"}, {141, "4"}, {150, "2"}}) b.add("G", c, v);
  EXPECT_EQ(b.last_vec3_with_fallback("G"), (Vector3{1, 4, 0})) << "141 wins over 150; no 142 nor 160";
  // The plain point lookup steps by ten, 140, 150, 160, and never looks at 141. The same pairs
  // therefore give y as 2 here and as 4 above.
  EXPECT_EQ(b.last_point3("G", 140), (Vector3{1, 2, 0}));
}

// --- the frame --------------------------------------------------------------------------------------

TEST(DynamicBlockRecordFrame, OwnerReactorsAndDictionaryAreTakenByTheirPlace) {
  // Group 330 has three roles in this body. Inside the braces it is a reactor, after them the
  // first one is the owner, and after a 100 it belongs to a subclass. The place of the pair
  // decides, not its code.
  const auto r = dynblk_read("BLOCKPROPERTIESTABLE", {{5, "2A"},
                                                      {102, "{ACAD_REACTORS"},
                                                      {330, "10"},
                                                      {330, "11"},
                                                      {330, "12"},
                                                      {102, "}"},
                                                      {360, "99"},
                                                      {330, "20"},
                                                      {330, "21"},
                                                      {100, "AcDbBlockPropertiesTable"},
                                                      {330, "22"}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.data.handle, 0x2Au);
  EXPECT_EQ(r.data.reactors, (std::vector<Handle>{0x10, 0x11, 0x12}));
  EXPECT_EQ(r.data.owner, 0x20u) << "the first 330 outside the group and before any 100";
  EXPECT_FALSE(r.data.xdictionary_handle.has_value()) << "a 360 outside {ACAD_XDICTIONARY";
  EXPECT_EQ(r.data.class_name, "AcDbBlockPropertiesTable");
  // This record name has a class but no payload of its own, so the frame is read and the data
  // stays Empty.
  EXPECT_EQ(r.data.data.kind, DynamicBlockKind::Empty);

  const auto late = dynblk_read("BLOCKXYGRIP", {{100, "AcDbEvalExpr"}, {330, "5"}, {102, "{ACAD_XDICTIONARY"},
                                               {360, "77"}, {102, "}"}});
  EXPECT_EQ(late.data.owner, 0u) << "a 330 after a 100 is never the owner";
  // The dictionary group is recognised by its braces even after a 100, where a plain 330 no longer
  // counts as frame data.
  EXPECT_EQ(late.data.xdictionary_handle, Handle{0x77});

  // An unknown name is not an error. The record gets the general class name and no payload,
  // although its markers and pairs would suit a grip.
  const auto lower = dynblk_read("blockxygrip", {{100, "AcDbBlockGrip"}, {91, "4"}});
  EXPECT_EQ(lower.data.class_name, "AcDbObject");
  EXPECT_EQ(lower.data.data.kind, DynamicBlockKind::Empty) << "record names match with their letter case";
}

// --- one case per payload kind -------------------------------------------------------------------------

// The evaluation expression and block element every case begins with.
TextPairs dynblk_element(std::string name) {
  // In the expression, the 70 names the kind of value that follows: 40 stands for a real, and the
  // 140 after it holds 2.5. The 98 and 99 occur again under the block element marker with other
  // numbers, so the two subclasses must be kept apart.
  return {{100, "AcDbEvalExpr"}, {90, "7"},  {98, "1"},  {99, "2"},  {1, ""},     {70, "40"},
          {140, "2.5"},          {100, "AcDbBlockElement"},           {300, name}, {98, "3"},
          {99, "4"},             {1071, "5"}};
}

// The first list is taken by value and extended, so shared lists such as kDynblkTwoPoint stay
// unchanged for the next case.
TextPairs dynblk_join(TextPairs a, const TextPairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Checks the fields that dynblk_element puts in. A change to its numbers has to be made here too.
void dynblk_expect_element(const obj::BlockElement& e, std::string_view name) {
  EXPECT_EQ(e.name, name);
  EXPECT_EQ(e.expr.expr_id, 7);
  EXPECT_EQ(e.expr.value_code, 40);
  EXPECT_EQ(e.expr.value.kind, obj::EvalExpressionValue::Kind::Real);
  EXPECT_DOUBLE_EQ(e.expr.value.real, 2.5);
  EXPECT_EQ(e.number_1071, 5);
}

// After the four 91 numbers, the groups 171 to 174 are counts of connections. Only 171 is above 0,
// and its single connection is the 92 of 6 with the name in 301.
const TextPairs kDynblkTwoPoint = {{100, "AcDbBlockParameter"}, {280, "1"},  {281, "0"},
                                   {100, "AcDbBlock2PtParameter"}, {1010, "1"}, {1020, "2"}, {1030, "0"},
                                   {1011, "3"}, {1021, "4"}, {1031, "0"}, {170, "4"}, {91, "11"}, {91, "12"},
                                   {91, "13"},  {91, "14"},  {171, "1"},  {92, "6"},  {301, "Base"}, {172, "0"},
                                   {173, "0"},  {174, "0"},  {177, "70000"}};

void dynblk_expect_two_point(const obj::Block2PtParameter& p) {
  // The name P is fixed here, so a case using this check has to start with dynblk_element("P").
  dynblk_expect_element(p.parameter.element, "P");
  EXPECT_TRUE(p.parameter.flag_280);
  EXPECT_EQ(p.end_point, (Vector3{3, 4, 0}));
  EXPECT_EQ(p.numbers_91, (std::array<std::int32_t, 4>{11, 12, 13, 14}));
  ASSERT_EQ(p.connections_171.size(), 1u);
  EXPECT_EQ(p.connections_171[0].name, "Base");
  // 70000 - 65536 = 4464.
  EXPECT_EQ(p.flags_177, 4464) << "the low 16 bits of 70000";
}

TEST(DynamicBlockPayloads, EveryKindReadsItsOwnSubclass) {
  struct Case {
    std::string name;
    TextPairs body;
    DynamicBlockKind kind;
    // Runs after the loop has checked the kind and the shape of the payload, which is why most
    // checks use the payload pointer without testing it for null.
    std::function<void(const obj::DynamicBlockData&)> check;
  };
  const Case cases[] = {
      {"BLOCKLINEARGRIP",
       dynblk_join(dynblk_element("G"), {{100, "AcDbBlockGrip"}, {91, "1"}, {92, "2"}, {1010, "5"}, {1020, "6"},
                                         {1030, "7"}, {280, "1"}, {93, "3"}, {100, "AcDbBlockLinearGrip"},
                                         {140, "0.5"}, {150, "0.25"}, {160, "0.125"}}),
       DynamicBlockKind::LinearGrip,
       [](const obj::DynamicBlockData& d) {
         const auto* g = d.data.as<obj::BlockVectorGrip>();
         ASSERT_NE(g, nullptr);
         dynblk_expect_element(g->grip.element, "G");
         EXPECT_EQ(g->grip.location, (Vector3{5, 6, 7}));
         // The linear grip gives its vector as 140, 150, 160. The alignment and flip grips below
         // use 140, 141, 142 and fill the same kind of field.
         EXPECT_EQ(g->vector_140, (Vector3{0.5, 0.25, 0.125}));
       }},
      {"BLOCKALIGNMENTGRIP",
       dynblk_join(dynblk_element("G"), {{100, "AcDbBlockAlignmentGrip"}, {140, "1"}, {141, "0"}, {142, "-1"}}),
       DynamicBlockKind::AlignmentGrip,
       [](const obj::DynamicBlockData& d) {
         EXPECT_EQ(d.data.as<obj::BlockVectorGrip>()->vector_140, (Vector3{1, 0, -1}));
       }},
      {"BLOCKXYGRIP", dynblk_join(dynblk_element("G"), {{100, "AcDbBlockGrip"}, {93, "9"}, {100, "AcDbBlockXYGrip"},
                                                        {93, "8"}}),
       DynamicBlockKind::XyGrip,
       [](const obj::DynamicBlockData& d) { EXPECT_EQ(d.data.as<obj::BlockGrip>()->number_93, 9); }},
      {"BLOCKFLIPGRIP",
       dynblk_join(dynblk_element("G"), {{100, "AcDbBlockFlipGrip"}, {140, "1"}, {141, "2"}, {142, "3"}, {93, "4"}}),
       DynamicBlockKind::FlipGrip,
       [](const obj::DynamicBlockData& d) {
         const auto* g = d.data.as<obj::BlockFlipGrip>();
         EXPECT_EQ(g->number_93, 4);
         EXPECT_EQ(g->vector_140, (Vector3{1, 2, 3}));
       }},
      {"BLOCKLINEARPARAMETER",
       dynblk_join(dynblk_join(dynblk_element("P"), kDynblkTwoPoint),
                   {{100, "AcDbBlockLinearParameter"}, {305, "Distance"}, {306, "d"}, {140, "10"}, {307, "set"},
                    {96, "3"}, {141, "1"}, {142, "20"}, {143, "0.5"}, {175, "3"}, {144, "1.5"}, {144, "abc"},
                    {144, "2"}}),
       DynamicBlockKind::LinearParameter,
       [](const obj::DynamicBlockData& d) {
         const auto* p = d.data.as<obj::BlockLinearParameter>();
         dynblk_expect_two_point(p->two_point);
         EXPECT_EQ(p->name_305, "Distance");
         EXPECT_DOUBLE_EQ(p->value_140, 10.0);
         EXPECT_EQ(p->value_set.name, "set");
         EXPECT_EQ(p->value_set.flags, 3);
         EXPECT_DOUBLE_EQ(p->value_set.maximum, 20.0);
         // The count in 175 is 3 and three 144 groups are there. Since "abc" is dropped and not
         // read as 0, two values remain.
         EXPECT_EQ(p->value_set.values, (std::vector<double>{1.5, 2.0})) << "a value that does not read is dropped";
       }},
      {"BLOCKXYPARAMETER",
       dynblk_join(dynblk_join(dynblk_element("P"), kDynblkTwoPoint),
                   {{100, "AcDbBlockXYParameter"}, {141, "2"}, {140, "1"}, {309, "vertical"}, {97, "5"},
                    {410, "horizontal"}, {96, "6"}}),
       DynamicBlockKind::XyParameter,
       [](const obj::DynamicBlockData& d) {
         const auto* p = d.data.as<obj::BlockXyParameter>();
         EXPECT_DOUBLE_EQ(p->value_141, 2.0);
         // The two value sets of this parameter use different codes. The first has its name in 309
         // and its flags in 97, the second in 410 and 96.
         EXPECT_EQ(p->value_set_1.name, "vertical");
         EXPECT_EQ(p->value_set_1.flags, 5);
         EXPECT_EQ(p->value_set_2.name, "horizontal");
         EXPECT_EQ(p->value_set_2.flags, 6);
         EXPECT_TRUE(p->value_set_2.values.empty());
       }},
      {"BLOCKPOINTPARAMETER",
       dynblk_join(dynblk_element("P"), {{100, "AcDbBlockParameter"}, {281, "1"}, {100, "AcDbBlock1PtParameter"},
                                         {1010, "1"}, {1020, "2"}, {1030, "3"}, {93, "4"}, {170, "3"}, {91, "1"},
                                         {301, "X"}, {91, "2"}, {91, "3"}, {171, "0"},
                                         {100, "AcDbBlockPointParameter"}, {303, "Position"}, {304, "p"},
                                         {1011, "7"}, {1021, "8"}, {1031, "9"}}),
       DynamicBlockKind::PointParameter,
       [](const obj::DynamicBlockData& d) {
         const auto* p = d.data.as<obj::BlockPointParameter>();
         EXPECT_TRUE(p->one_point.parameter.flag_281);
         EXPECT_EQ(p->one_point.point, (Vector3{1, 2, 3}));
         // The 170 says three connections, with three ids in 91 but only one name in 301. The
         // missing names become empty texts, so no id is lost.
         ASSERT_EQ(p->one_point.connections_170.size(), 3u) << "the longer of the id and name lists";
         EXPECT_EQ(p->one_point.connections_170[0].name, "X");
         EXPECT_EQ(p->one_point.connections_170[2].id, 3);
         EXPECT_EQ(p->one_point.connections_170[2].name, "");
         EXPECT_EQ(p->name_303, "Position");
         EXPECT_EQ(p->point_1011, (Vector3{7, 8, 9}));
       }},
      {"BLOCKUSERPARAMETER",
       dynblk_join(dynblk_element("P"), {{100, "AcDbBlockUserParameter"}, {90, "65539"}, {330, "1F"}, {301, "U"},
                                         {70, "90"}, {90, "-4"}, {170, "2"}}),
       DynamicBlockKind::UserParameter,
       [](const obj::DynamicBlockData& d) {
         const auto* p = d.data.as<obj::BlockUserParameter>();
         // 65539 - 65536 = 3.
         EXPECT_EQ(p->number_90, 3) << "the low 16 bits of the number before the value";
         // The 70 names the group that carries the value. Here that is 90, the same code as the
         // number in front, so only the order tells the two 90 groups apart: 65539 comes before
         // the 70, and -4 after it.
         EXPECT_EQ(p->value_code, 90);
         EXPECT_EQ(p->value.kind, obj::EvalExpressionValue::Kind::Int32);
         EXPECT_EQ(p->value.int32, -4);
         EXPECT_EQ(p->handle_330, 0x1Fu);
         EXPECT_EQ(p->number_170, 2);
       }},
      {"BLOCKUSERPARAMETER",
       {{100, "AcDbBlockUserParameter"}, {70, "65606"}, {40, "2.5"}},
       DynamicBlockKind::UserParameter,
       [](const obj::DynamicBlockData& d) {
         const auto* p = d.data.as<obj::BlockUserParameter>();
         // 65606 - 65536 = 70, so the value is a 16-bit integer. The 40 of 2.5 that follows does
         // not turn it into a real.
         EXPECT_EQ(p->value_code, 70) << "only the low 16 bits of the code count";
         EXPECT_EQ(p->value.kind, obj::EvalExpressionValue::Kind::Int16);
       }},
      {"BLOCKHORIZONTALCONSTRAINTPARAMETER",
       dynblk_join(dynblk_join(dynblk_element("P"), kDynblkTwoPoint),
                   {{100, "AcDbBlockConstraintParameter"}, {330, "3C"}, {100, "AcDbBlockLinearConstraintParameter"},
                    {305, "d1"}, {306, "10"}, {140, "10"}, {307, ""}, {96, "0"}, {128, "1"}, {175, "0"},
                    {100, "AcDbBlockHorizontalConstraintParameter"}, {305, "wrong"}}),
       DynamicBlockKind::HorizontalConstraintParameter,
       [](const obj::DynamicBlockData& d) {
         const auto* p = d.data.as<obj::BlockConstraintParameter>();
         dynblk_expect_two_point(p->two_point);
         EXPECT_EQ(p->dependency, 0x3Cu);
         // The horizontal marker has a 305 as well, with the text "wrong", which must not win
         // although it comes last in the record.
         EXPECT_EQ(p->name_305, "d1") << "read under the linear constraint's marker only";
         // The constraint takes its minimum from 128, where the linear parameter above takes it
         // from 141.
         EXPECT_DOUBLE_EQ(p->value_set.minimum, 1.0);
       }},
      {"BLOCKRADIALCONSTRAINTPARAMETER",
       {{100, "AcDbBlockConstraintParameter"}, {330, "3C"}, {100, "AcDbBlockRadialConstraintParameter"},
        {305, "r"}, {140, "4"}},
       DynamicBlockKind::RadialConstraintParameter,
       [](const obj::DynamicBlockData& d) {
         const auto* p = d.data.as<obj::BlockConstraintParameter>();
         // The radial constraint has its name and value under its own marker, not under the linear
         // constraint's marker used in the case above.
         EXPECT_EQ(p->name_305, "r");
         EXPECT_DOUBLE_EQ(p->value, 4.0);
       }},
      {"BLOCKANGULARCONSTRAINTPARAMETER",
       {{100, "AcDbBlockConstraintParameter"}, {330, "3D"}, {100, "AcDbBlockAngularConstraintParameter"},
        {1011, "1"}, {1021, "2"}, {1031, "3"}, {280, "1"}, {96, "2"}, {128, "5"}, {129, "6"}, {130, "7"},
        {175, "1"}, {131, "8"}},
       DynamicBlockKind::AngularConstraintParameter,
       [](const obj::DynamicBlockData& d) {
         const auto* p = d.data.as<obj::BlockAngularConstraintParameter>();
         EXPECT_EQ(p->dependency, 0x3Du);
         EXPECT_EQ(p->point_1011, (Vector3{1, 2, 3}));
         EXPECT_TRUE(p->flag_280);
         // The angular set reads minimum, maximum and increment from 128, 129 and 130, and its
         // listed values from 131.
         EXPECT_DOUBLE_EQ(p->value_set.increment, 7.0);
         EXPECT_EQ(p->value_set.values, (std::vector<double>{8.0}));
       }},
      {"BLOCKPARAMDEPENDENCYBODY",
       {{100, "AcDbAssocDependencyBody"}, {90, "70000"}, {100, "AcDbImpAssocDimDependencyBodyBase"}, {90, "2"},
        {1, "d1"}, {100, "AcDbBlockParameterDependencyBody"}, {90, "3"}},
       DynamicBlockKind::ParameterDependencyBody,
       [](const obj::DynamicBlockData& d) {
         const auto* b = d.data.as<obj::BlockParameterDependencyBody>();
         // Group 90 occurs once under each of the three markers, and each goes to a field of its
         // own. The first keeps only its low 16 bits, 70000 - 65536 = 4464.
         EXPECT_EQ(b->assoc_number_90, 4464);
         EXPECT_EQ(b->dim_number_90, 2);
         EXPECT_EQ(b->name_1, "d1");
         EXPECT_EQ(b->block_number_90, 3);
       }},
      {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
       {{100, "AcDbBlockRepresentationData"}, {70, "5"}, {340, "1F"}, {100, "AcDbDynamicBlockPurgePreventer"},
        {70, "65537"}},
       DynamicBlockKind::FlagsAndBlock,
       [](const obj::DynamicBlockData& d) {
         const auto* b = d.data.as<obj::BlockFlagsAndBlock>();
         // 65537 - 65536 = 1. The 70 of 5 belongs to the other marker and is not used.
         EXPECT_EQ(b->flags, 1);
         EXPECT_EQ(b->block, 0u) << "read under its own marker only";
       }},
      {"BLOCKGRIPLOCATIONCOMPONENT",
       {{100, "AcDbEvalExpr"}, {70, "70"}, {70, "5"}, {100, "AcDbBlockGripExpr"}, {91, "2"}, {300, "UpdatedX"}},
       DynamicBlockKind::GripExpression,
       [](const obj::DynamicBlockData& d) {
         const auto* g = d.data.as<obj::BlockGripExpression>();
         // The first 70 holds the value code, which is itself 70, so the next 70 has to be read as
         // the value and not as a newer code.
         EXPECT_EQ(g->expr.value_code, 70);
         EXPECT_EQ(g->expr.value.int16, 5) << "the second 70 is the value";
         EXPECT_EQ(g->name_300, "UpdatedX");
       }},
      {"ACDB_DYNAMICBLOCKPROXYNODE", {{100, "AcDbEvalExpr"}, {90, "3"}, {90, "4"}, {70, "2"}},
       DynamicBlockKind::ProxyNode,
       [](const obj::DynamicBlockData& d) {
         const auto& e = d.data.as<obj::BlockProxyNode>()->expr;
         // The general lookups take the last value of a code, but the expression id takes the
         // first, because a later 90 can be something else, such as the value itself.
         EXPECT_EQ(e.expr_id, 3) << "the first 90";
         EXPECT_EQ(e.value_code, 2);
         // The value code is 2, but no group 2 follows, so there is no value, not even an empty
         // text.
         EXPECT_EQ(e.value.kind, obj::EvalExpressionValue::Kind::None);
       }},
      {"BLOCKMOVEACTION",
       dynblk_join(dynblk_element("A"), {{100, "AcDbBlockAction"}, {70, "3"}, {91, "3"}, {91, "x"}, {91, "5"},
                                         {71, "2"}, {330, "1A"}, {330, "zz"}, {1010, "1"}, {1020, "2"}, {1030, "0"},
                                         {100, "AcDbBlockMoveAction"}, {92, "1"}, {93, "2"}, {301, "X"},
                                         {302, "Y"}, {140, "0.5"}, {141, "1.5"}, {280, "257"}}),
       DynamicBlockKind::MoveAction,
       [](const obj::DynamicBlockData& d) {
         const auto* a = d.data.as<obj::BlockMoveAction>();
         // An id that does not read is dropped and shortens the list.
         EXPECT_EQ(a->action.ids, (std::vector<std::int32_t>{3, 5}));
         // A handle that does not read is kept as 0, so the handles after it would keep their
         // positions. This is the opposite of the rule for the ids above.
         EXPECT_EQ(a->action.handles, (std::vector<Handle>{0x1A, 0}));
         EXPECT_EQ(a->connections[1].id, 2);
         EXPECT_EQ(a->connections[1].name, "Y");
         // 257 - 256 = 1.
         EXPECT_EQ(a->doubles.flag_280, 1) << "the low 8 bits of 257";
       }},
      {"BLOCKSCALEACTION",
       {{100, "AcDbBlockActionWithBasePt"}, {92, "1"}, {93, "2"}, {301, "a"}, {302, "b"}, {1011, "4"},
        {1021, "5"}, {1031, "6"}, {280, "1"}, {100, "AcDbBlockScaleAction"}, {92, "9"}, {94, "7"}, {95, "8"},
        {96, "9"}, {303, "x"}, {304, "y"}, {305, "z"}},
       DynamicBlockKind::ScaleAction,
       [](const obj::DynamicBlockData& d) {
         const auto* a = d.data.as<obj::BlockBasePtAction>();
         // The two connections of the base subclass pair 92 with 301 and 93 with 302. The 92 of 9
         // under the scale marker is not one of them.
         ASSERT_EQ(a->action.connections.size(), 2u);
         EXPECT_EQ(a->action.connections[1].name, "b");
         EXPECT_EQ(a->action.base_point, (Vector3{4, 5, 6}));
         // The scale action's own three connections pair 94, 95 and 96 with 303, 304 and 305.
         ASSERT_EQ(a->connections.size(), 3u);
         EXPECT_EQ(a->connections[2].id, 9);
         EXPECT_EQ(a->connections[2].name, "z");
       }},
      {"BLOCKROTATEACTION", {{100, "AcDbBlockRotationAction"}}, DynamicBlockKind::RotateAction,
       [](const obj::DynamicBlockData& d) {
         const auto* a = d.data.as<obj::BlockBasePtAction>();
         ASSERT_EQ(a->connections.size(), 1u) << "one connection even without its pairs";
         EXPECT_EQ(a->connections[0].id, 0);
       }},
      {"BLOCKLOOKUPACTION",
       {{100, "AcDbBlockLookupAction"}, {92, "2"}, {93, "3"}, {302, "a"}, {302, "b"}, {302, "c"}, {302, "d"},
        {302, "e"}, {302, "f"}, {302, "g"}, {94, "1"}, {95, "2"}, {96, "3"}, {282, "abc"}, {305, "P"}, {281, "5"},
        {304, "Q"}, {94, "4"}, {94, "5"}, {304, "R"}, {280, "1"}},
       DynamicBlockKind::LookupAction,
       [](const obj::DynamicBlockData& d) {
         const auto* a = d.data.as<obj::BlockLookupAction>();
         // Two rows of three columns make six cells, so the seventh 302 is left over.
         EXPECT_EQ(a->cells.size(), 6u) << "rows times columns";
         ASSERT_EQ(a->columns.size(), 3u);
         EXPECT_FALSE(a->columns[0].flag_282) << "abc is no number";
         // A flag is true for a number other than 0, here 5. Text that does not read counts as 0
         // and gives false.
         EXPECT_TRUE(a->columns[0].flag_281);
         // Columns are put together by position in each code's own list. The first 304 is Q, the
         // second is R, and the third column finds none and gets an empty name.
         EXPECT_EQ(a->columns[1].name_304, "R");
         EXPECT_EQ(a->columns[2].name_304, "");
         EXPECT_EQ(a->columns[2].number_94, 5);
         EXPECT_TRUE(a->flag_280);
       }},
      {"BLOCKLOOKUPACTION",
       {{100, "AcDbBlockLookupAction"}, {92, "2"}, {93, "-1"}, {302, "a"}, {94, "1"}},
       DynamicBlockKind::LookupAction,
       [](const obj::DynamicBlockData& d) {
         const auto* a = d.data.as<obj::BlockLookupAction>();
         // 2 x -1 = -2, which must not turn into a huge size. The -1 as a column count likewise
         // gives no columns, although a 94 is there.
         EXPECT_TRUE(a->cells.empty()) << "a negative product is no cell";
         EXPECT_TRUE(a->columns.empty());
       }},
      {"BLOCKLOOKUPACTION",
       {{100, "AcDbBlockLookupAction"}, {92, "2147483647"}, {93, "2147483647"}, {302, "a"}, {94, "1"}},
       DynamicBlockKind::LookupAction,
       [](const obj::DynamicBlockData& d) {
         const auto* a = d.data.as<obj::BlockLookupAction>();
         // The product of the two counts does not fit in 32 bits. The list is bounded by the
         // single 302 in the record, so the declared size is never built.
         EXPECT_EQ(a->cells.size(), 1u);
         EXPECT_EQ(a->columns.size(), 1u) << "no more columns than the record holds values for";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = dynblk_read(c.name, c.body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data.class_name, dbrd::dynamic_block_class_name(c.name));
    EXPECT_EQ(r.data.data.kind, c.kind);
    // Has to come before the check, which reads the payload as the type belonging to the kind.
    // ASSERT ends the test here instead of letting the check follow a null pointer.
    ASSERT_TRUE(obj::has_declared_shape(r.data.data));
    c.check(r.data);
  }
}

// --- the counted runs ---------------------------------------------------------------------------------

TEST(DynamicBlockPayloads, VisibilityStatesTakeTheirHandlesByCountsAndOffsets) {
  // The fields c1 and c2 are the two 94 counts as text, so that negative and fractional ones can
  // be tried. The fields first and second are the handles each state should then receive.
  struct Case {
    std::string c1, c2;
    std::vector<Handle> first, second;
  };
  // The 332 handles A, B and C form one list shared by the states, and each state starts where the
  // one before it stopped. With 2 and 1 they split into A, B and C. A count of 5 takes the three
  // that are there and leaves nothing for the next state. Counts of -1 and 1.5 take none.
  const Case cases[] = {
      {"2", "1", {0xA, 0xB}, {0xC}},
      {"1", "1", {0xA}, {0xB}},
      {"5", "1", {0xA, 0xB, 0xC}, {}},
      {"-1", "1.5", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c1 + "," + c.c2);
    document::CadDocument doc = document::CadDocument::bare();
    // The third state has a name but no counts, which must not stop it from being made. The 92 of
    // 3 matches the number of names.
    ObjectRecordRun run({{5, "4F"}, {330, "2"}, {100, "AcDbBlockVisibilityParameter"}, {281, "2"}, {301, "Vis"},
                         {91, "1"}, {93, "1"}, {331, "E"}, {92, "3"}, {303, "On"}, {94, c.c1}, {332, "A"},
                         {332, "B"}, {332, "C"}, {95, "0"}, {303, "Off"}, {94, c.c2}, {95, "0"}, {303, "Empty"}});
    const dbrd::ObjectReadInput in{"BLOCKVISIBILITYPARAMETER", doc, 9};
    // Goes through the object reader rather than the data reader used by dynblk_read, since this
    // record becomes an object type of its own and is also stored in the document.
    auto r = dbrd::read_dynamic_block_object(*run.sr, in);
    ASSERT_TRUE(r);
    const auto* p = r->as<obj::BlockVisibilityParameter>();
    ASSERT_NE(p, nullptr) << "a block-visibility object, not a dynamic-block one";
    EXPECT_EQ(p->handle, 0x4Fu);
    EXPECT_EQ(p->owner, 2u);
    EXPECT_TRUE(p->initialized);
    EXPECT_EQ(p->entity_handles, (std::vector<Handle>{0xE}));
    ASSERT_EQ(p->states.size(), 3u) << "one state per name";
    EXPECT_EQ(p->states[0].entity_handles(), c.first);
    EXPECT_EQ(p->states[1].entity_handles(), c.second);
    EXPECT_TRUE(p->states[2].entity_handles().empty());
    EXPECT_TRUE(p->states[2].parameter_handles().empty());
    const auto* kept = doc.block_visibility_parameters.find(0x4F);
    ASSERT_NE(kept, nullptr) << "filed in the block-visibility map under its handle";
    // The entry in the document has to hold the same states as the returned object, so neither may
    // be filled without the other.
    EXPECT_EQ(kept->states, p->states);
  }
}

TEST(DynamicBlockPayloads, StretchRunsShareOneOffsetAndNeverCutARun) {
  const auto r = dynblk_read("BLOCKSTRETCHACTION",
                             {{100, "AcDbBlockStretchAction"}, {92, "1"}, {301, "a"}, {72, "4"}, {1011, "0"},
                              {1021, "0"}, {1011, "1"}, {1021, "0"}, {1011, "1"}, {1021, "1"}, {1011, "9"},
                              {73, "3"}, {331, "1A"}, {74, "2"}, {94, "1"}, {94, "2"}, {331, "1B"}, {74, "3"},
                              {94, "x"}, {94, "3"}, {94, "4"}, {94, "5"}, {331, "1C"}, {75, "2"}, {95, "7"},
                              {76, "1"}, {95, "8"}, {76, "1"}, {140, "1"}, {141, "2"}, {280, "3"}});
  const auto* a = r.data.data.as<obj::BlockStretchAction>();
  ASSERT_NE(a, nullptr);
  // There are four x values in 1011 but three y values in 1021, so the last point is incomplete
  // and dropped. The declared count in 72, which is 4, does not add it back.
  EXPECT_EQ(a->frame_points.size(), 3u) << "as long as the shorter coordinate list";
  ASSERT_EQ(a->stretch_handles.size(), 3u);
  EXPECT_EQ(a->stretch_handles[0].indexes, (std::vector<std::int32_t>{1, 2}));
  // The 94 list without x is 1, 2, 3, 4, 5. The first handle takes two from offset 0, and the
  // second takes three from offset 2.
  EXPECT_EQ(a->stretch_handles[1].indexes, (std::vector<std::int32_t>{3, 4, 5})) << "x is left out of the list";
  EXPECT_TRUE(a->stretch_handles[2].indexes.empty()) << "no count";
  ASSERT_EQ(a->stretch_codes.size(), 2u);
  EXPECT_EQ(a->stretch_codes[0].code, 7);
  // The codes draw from the same index list as the handles. The handles have used up all five
  // entries, so a count of 1 at offset 5 finds nothing.
  EXPECT_TRUE(a->stretch_codes[0].indexes.empty()) << "the offset is at the end";
  EXPECT_EQ(a->doubles.flag_280, 3);

  // A run that does not fit is dropped whole here, unlike the visibility states, which take what
  // is left. The offset still advances by the declared count, 3 + 4 = 7, so the last run cannot
  // pick up entries meant for the one before it.
  const auto past = dynblk_read("BLOCKSTRETCHACTION",
                                {{100, "AcDbBlockStretchAction"}, {331, "1"}, {74, "3"}, {331, "2"}, {74, "4"},
                                 {331, "3"}, {74, "1"}, {94, "1"}, {94, "2"}, {94, "3"}, {94, "4"}, {94, "5"}});
  const auto& h = past.data.data.as<obj::BlockStretchAction>()->stretch_handles;
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].indexes.size(), 3u);
  EXPECT_TRUE(h[1].indexes.empty()) << "a run of 4 at offset 3 of 5 is empty, not cut";
  EXPECT_TRUE(h[2].indexes.empty()) << "the offset moved to 7 all the same";
}

TEST(DynamicBlockPayloads, PolarStretchKeepsItsClosingList) {
  // The field tail is the list that closes the record: a count in 77 and its values in 90. The
  // field notified tells whether reading it should leave a message in the document.
  struct Case {
    const char* name;
    TextPairs tail;
    std::vector<std::int32_t> numbers_77;
    bool notified;
  };
  const Case cases[] = {
      {"empty list", {{77, "0"}}, {}, false},
      {"one value", {{77, "1"}, {90, "3"}}, {3}, false},
      {"two values", {{77, "2"}, {90, "3"}, {90, "-4"}}, {3, -4}, false},
      {"a count past the values", {{77, "3"}, {90, "3"}}, {3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Handles and codes share the 76 list 7, 8, 9, 10. The 75 counts of 2 and 1 give the handles
    // 7, 8 and then 9, and the 79 count of 1 leaves 10 for the code.
    TextPairs pairs = {{5, "6A"}, {100, "AcDbBlockAction"}, {71, "1"}, {330, "2B"}, {100, "AcDbBlockPolarStretchAction"},
                       {92, "1"}, {97, "6"}, {301, "a"}, {306, "f"}, {73, "1"}, {1011, "2"}, {1021, "3"}, {72, "1"},
                       {331, "5"}, {74, "3"}, {332, "1A"}, {75, "2"}, {76, "7"}, {76, "8"}, {332, "1B"}, {75, "1"},
                       {76, "9"}, {332, "1C"}, {78, "1"}, {98, "4"}, {79, "1"}, {76, "10"}, {141, "0.5"},
                       {140, "0.25"}};
    pairs.insert(pairs.end(), c.tail.begin(), c.tail.end());
    const auto r = dynblk_read("BLOCKPOLARSTRETCHACTION", pairs);
    ASSERT_TRUE(r.ok) << "the record is read, not failed";
    const auto* a = r.data.data.as<obj::BlockPolarStretchAction>();
    ASSERT_NE(a, nullptr);
    // The six connections pair 92 to 97 with 301 to 306. Only the first and the last are in the
    // record, and the last must still land at index 5 instead of moving up.
    EXPECT_EQ(a->connections[5].id, 6);
    EXPECT_EQ(a->connections[5].name, "f");
    EXPECT_EQ(a->handles, (std::vector<Handle>{5}));
    // The third 332, 1C, has no 75 of its own and is left out. In the stretch action above, a
    // handle without a count is kept with an empty list.
    ASSERT_EQ(a->stretch_handles.size(), 2u) << "as many as the shorter of the 332 and 75 lists";
    EXPECT_EQ(a->stretch_handles[0].indexes, (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(a->stretch_handles[1].indexes, (std::vector<std::int32_t>{9}));
    ASSERT_EQ(a->stretch_codes.size(), 1u);
    EXPECT_EQ(a->stretch_codes[0].indexes, (std::vector<std::int32_t>{10}));
    // The 330 under the action marker and the 331 under the polar stretch marker fill two separate
    // handle lists.
    EXPECT_EQ(a->action.handles, (std::vector<Handle>{0x2B}));
    EXPECT_DOUBLE_EQ(a->value_140, 0.25);
    EXPECT_EQ(a->numbers_77, c.numbers_77);
    // A count of 3 with one value keeps that value and reports the mismatch. The other cases have
    // matching counts and must stay silent, so a message appears only when something is short.
    EXPECT_EQ(dynblk_notified(r.doc, "BLOCKPOLARSTRETCHACTION list of 77"), c.notified);
  }
}

TEST(DynamicBlockPayloads, EvaluationGraphFindsGroupsByTheirLeadingCodes) {
  // A node is the run 91, 93, 95, 360 and four 92 groups; an edge is 92, 93, 94, two 91 and five
  // 92 groups. Both use the same codes, so the order at the start of a run tells them apart. Where
  // neither fits, the scan moves on by one pair, which lets it find the edge after the four stray
  // pairs.
  const auto r = dynblk_read("ACAD_EVALUATION_GRAPH",
                             {{91, "1"}, {93, "1"}, {95, "1"}, {360, "F"}, {92, "0"}, {92, "0"}, {92, "0"},
                              {92, "0"},  // before the first 100: never scanned
                              {100, "AcDbEvalGraph"}, {96, "5"}, {97, "6"},
                              // a node
                              {91, "0"}, {93, "32"}, {95, "1"}, {360, "2F"}, {92, "-1"}, {92, "abc"}, {92, "-1"},
                              {92, "2"},
                              // not a node (no 360) nor an edge: passed pair by pair
                              {91, "9"}, {93, "9"}, {95, "9"}, {330, "9"},
                              // an edge
                              {92, "0"}, {93, "1"}, {94, "2"}, {91, "3"}, {91, "4"}, {92, "5"}, {92, "6"},
                              {92, "7"}, {92, "8"}, {92, "9"},
                              // a node cut short by the end of the list
                              {91, "1"}, {93, "1"}, {95, "1"}, {360, "zz"}, {92, "1"}});
  const auto* g = r.data.data.as<obj::BlockEvaluationGraph>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->number_96, 5);
  EXPECT_EQ(g->number_97, 6);
  // Three runs start like a node with its 360, but only the middle one counts. The first stands
  // before the marker, and the last has one of its four 92 groups, so it is dropped and not filled
  // up with zeros.
  ASSERT_EQ(g->nodes.size(), 1u);
  EXPECT_EQ(g->nodes[0].number_93, 32);
  EXPECT_EQ(g->nodes[0].expression, 0x2Fu);
  // The 92 of "abc" becomes 0 at its own position. Leaving it out would shift the numbers after it
  // in a group of fixed length.
  EXPECT_EQ(g->nodes[0].numbers_92, (std::array<std::int32_t, 4>{-1, 0, -1, 2}));
  ASSERT_EQ(g->edges.size(), 1u);
  // The edge has two 91 groups in a row, 3 and 4, and this field takes the second.
  EXPECT_EQ(g->edges[0].number_91_b, 4);
  EXPECT_EQ(g->edges[0].numbers_92, (std::array<std::int32_t, 5>{5, 6, 7, 8, 9}));
}

}  // namespace
}  // namespace drevanto::testing
