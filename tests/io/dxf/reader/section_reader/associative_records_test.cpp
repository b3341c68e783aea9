// The associative object reader on small hand-written records: the frame and the subclass lists it
// collects, the cursor rules the kind readers rely on, one case per kind and the two node layouts
// of the 2D constraint group.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <variant>

#include "document/cad_document.hpp"
#include "io/dxf/reader/section_reader/associative_records.hpp"
#include "object_record_support.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

namespace obj = objects;

// A node's list out of its group's pool, to compare whole.
template <class T>
std::vector<T> listed(std::span<const T> run) {
  // The braces hold two iterators, which don't convert to the element type, so the vector's range
  // constructor is chosen and the elements are copied. The copy lets a test compare against a
  // plain vector, as a span has no equality operator.
  return {run.begin(), run.end()};
}
using io::dxf::reader::AssocEntry;
using io::dxf::reader::AssocEntryList;
using io::dxf::reader::ObjectReadInput;
using io::dxf::reader::PairCursor;

// Reads one hand-written record and keeps what a test needs afterwards: the document the reader
// was given, the pair stream and the object that came out. One AssocRun stands for one record, so
// cases share neither a document nor a stream position.
struct AssocRun {
  document::CadDocument doc;
  ObjectRecordRun run;
  obj::ObjectBox box;

  // The version goes to the reader in its input. The default of 8 selects the newer node layout of
  // the constraint group; a test of the older layout passes 5.
  AssocRun(std::string_view name, TextPairs body, std::uint8_t version = 8) : run(std::move(body)) {
    auto r = io::dxf::reader::read_associative_object(*run.sr, ObjectReadInput{name, doc, version});
    // A constructor can't use the ASSERT macros, because they return from the function they stand
    // in. The failure is therefore recorded without stopping, the box stays empty after a failed
    // read, and object() has to cope with that.
    EXPECT_TRUE(r.has_value());
    if (r) box = std::move(*r);
    // This runs after the read whether it succeeded or not, so each case built on AssocRun checks
    // the place where the reader left the stream as well as the values.
    run.expect_next_record();
  }
  const obj::AssociativeObject& object() const {
    // The null case is recorded as a failure and then answered with an empty object, so the checks
    // that follow fail one by one instead of dereferencing null. The fallback is static because
    // the method returns a reference.
    const auto* o = box.as<obj::AssociativeObject>();
    EXPECT_NE(o, nullptr);
    static const obj::AssociativeObject empty;
    return o ? *o : empty;
  }
  template <class T>
  const T& data() const {
    // The body is null when the record was read into another kind than T, so asking for the wrong
    // type is a test failure, not a crash. Each T has its own static fallback, for the same reason
    // as in object().
    const auto* d = obj::assoc_body_if<T>(object().data);
    EXPECT_NE(d, nullptr);
    static const T empty{};
    return d ? *d : empty;
  }
};

// One record with each part of the frame before its first 100, and a single action list behind it.
// The 330s are what makes it hard: two lie in the reactors group, one stands free and is the
// owner, and one follows the marker and is data.
TEST(AssociativeRecords, TheFrameIsTakenOutOfTheSubclassLists) {
  AssocRun r("AcDbAssocAction", {{5, "1A"},
                                 {5, "2B"},
                                 {102, "{ACAD_REACTORS"},
                                 {330, "A1"},
                                 {330, "B2"},
                                 {102, "}"},
                                 {102, "{ACAD_XDICTIONARY"},
                                 {360, "C3"},
                                 {102, "}"},
                                 {330, "D4"},
                                 {100, "AcDbAssocAction"},
                                 {90, "1"},
                                 {90, "0"},
                                 {330, "E5"}});
  const auto& o = r.object();
  EXPECT_EQ(o.handle, 0x2Bu);  // the later 5 wins
  EXPECT_EQ(o.reactors, (std::vector<Handle>{0xA1, 0xB2}));
  EXPECT_EQ(o.xdictionary_handle, std::optional<Handle>(0xC3));
  EXPECT_EQ(o.owner, 0xD4u);
  EXPECT_EQ(o.dxf_name, "AcDbAssocAction");
  // The name handed in is here spelled like the class, where other tests pass it in capitals. Both
  // spellings lead to the action kind, and dxf_name keeps the one it was given.
  EXPECT_EQ(o.class_name, "AcDbAssocAction");
  // The action list is read in order: the first 90 is the version, the second the status, and the
  // 330 after them the soft handle. Had the reader taken E5 as an owner, this field would be 0 and
  // the owner wrong.
  EXPECT_EQ(r.data<obj::AssocActionData>().soft_handle, 0xE5u);  // a 330 after a marker is data
}

// The owner is a 330 that stands before the first marker and outside a 102 group. The first such
// 330 wins, whereas for the handle the later 5 wins, so the two rules must not be merged.
TEST(AssociativeRecords, OwnerAndGroupRules) {
  struct Case {
    const char* name;
    TextPairs body;
    Handle owner;
    std::optional<Handle> xdictionary;
  };
  // A 102 value starting with a brace opens a group whatever its name is, and only the closing one
  // ends it. In the third case the lower-case name still makes a group, but its 360 isn't taken as
  // the dictionary, so both fields keep their defaults.
  const Case cases[] = {
      {"an unclosed group keeps every later 330 from the owner", {{102, "{SOME_GROUP"}, {330, "D4"}}, 0, std::nullopt},
      {"a group closed by } frees the owner again", {{102, "{SOME_GROUP"}, {102, "}"}, {330, "D4"}}, 0xD4, std::nullopt},
      {"the extension dictionary is recognised in its own spelling only",
       {{102, "{acad_xdictionary"}, {360, "C3"}, {102, "}"}}, 0, std::nullopt},
      {"a second early 330 is not the owner", {{330, "D4"}, {330, "E5"}}, 0xD4, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // None of these bodies has a 100 marker, so there is no action list to read. The reader must
    // still give an associative object that carries the frame.
    AssocRun r("ACDBASSOCACTION", c.body);
    EXPECT_EQ(r.object().owner, c.owner);
    EXPECT_EQ(r.object().xdictionary_handle, c.xdictionary);
  }
}

TEST(AssociativeRecords, AStreamEndingInsideTheRecordStillGivesTheObject) {
  document::CadDocument doc;
  // The false builds a stream without a following record, so this test calls the reader directly:
  // AssocRun would go on to expect a next record. The body also stops right after the action's
  // version, and the missing fields must not turn into an error.
  ObjectRecordRun run({{5, "3E"}, {100, "AcDbAssocAction"}, {90, "2"}}, false);
  auto r = io::dxf::reader::read_associative_object(*run.sr, ObjectReadInput{"ACDBASSOCACTION", doc, 8});
  ASSERT_TRUE(r.has_value());
  const auto* o = r->as<obj::AssociativeObject>();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->handle, 0x3Eu);
  // std::get throws when the variant holds another alternative, which gtest reports as a failure.
  // The version 2 shows that the pairs before the end of the stream were still used.
  EXPECT_EQ(std::get<obj::AssocActionData>(o->data).version, 2u);
}

TEST(AssociativeRecords, ANameWithoutAKindOfItsOwnIsKeptRawAndSaidSo) {
  document::CadDocument doc;
  // The name follows the pattern of the associative parameters but has no reader of its own. The
  // record has to survive as stored pairs, and still succeed as a read, so that nothing the file
  // held is lost.
  ObjectRecordRun run({{5, "3E"}, {100, "AcDbAssocFutureActionParam"}, {1, "body"}});
  auto r = io::dxf::reader::read_associative_object(*run.sr, ObjectReadInput{"ACDBASSOCFUTUREACTIONPARAM", doc, 8});
  ASSERT_TRUE(r.has_value());
  const auto* raw = r->as<obj::StoredRecordObject>();
  ASSERT_NE(raw, nullptr);
  ASSERT_TRUE(raw->pairs.has_value());
  // Three pairs go in and two are expected in the stored list, so the record isn't kept as a plain
  // copy of everything that was read.
  EXPECT_EQ(raw->pairs->size(), 2u);
  // Exactly one notice goes to the document. An unknown node class inside a constraint group is
  // treated differently: that test expects no notice at all.
  EXPECT_EQ(doc.notifications.size(), 1u);
  run.expect_next_record();
}

TEST(AssociativeRecords, CursorRules) {
  // The entries are walked by position, so their order matters to the checks. The first three are
  // numbers, good and malformed, the fourth is a text, the fifth begins a run of 301 and the last
  // shows that the cursor stands right behind that run.
  const AssocEntryList list = {{90, " 42 "}, {90, "4 2"}, {90, "+-1"}, {1, " text "}, {301, "a"}, {70, "7"}};
  {
    PairCursor c(list);
    EXPECT_EQ(c.next_i32(90), 42);  // trimmed
    // A malformed number gives 0 but still uses up its entry. If it stayed in place, the next read
    // would meet the same text again and the string at index 3 would be reached too late.
    EXPECT_EQ(c.next_i32(90), 0);   // a space between digits
    EXPECT_EQ(c.next_i32(90), 0);   // two signs
    EXPECT_EQ(c.next_string(), " text ");  // texts keep their spaces
    EXPECT_TRUE(c.take_string_run(302).empty());
    EXPECT_EQ(c.position(), 4u);  // a run that does not start here leaves the cursor
    // The failed request for 302 left the cursor at index 4, so this run starts there, takes one
    // entry and stops at the 70, whose code differs.
    EXPECT_EQ(c.take_string_run(301), (std::vector<std::string>{"a"}));
    EXPECT_EQ(c.next_i32(70), 7);
  }
  {
    PairCursor c(list);
    // The list holds no 40, so the search passes all six entries. That makes the 70 at the end
    // unreachable as well: a reader that asks for an optional code this way loses everything after
    // it.
    EXPECT_EQ(c.next_i32(40), 0);  // missing: the cursor goes to the end...
    EXPECT_TRUE(c.at_end());
    EXPECT_EQ(c.next_i32(70), 0);  // ...and every later read gives its default
  }
  {
    // A count is bounded by the entries left, not only by the cap.
    PairCursor c(list);
    // The counts are asked at the start of the list, where six entries are left: 200000 is cut to
    // 6, -5 becomes 0, and 3 with a cap of 2 gives 2. This keeps a count from a damaged file from
    // driving a huge allocation or loop.
    EXPECT_EQ(c.bounded_count(200'000), list.size());
    EXPECT_EQ(c.bounded_count(-5), 0u);
    EXPECT_EQ(c.bounded_count(3, 2), 2u);
    // A window narrows what counts as left: with two entries in view, a stated 10 becomes 2,
    // although the full list still holds six.
    EXPECT_EQ(c.window_until(2).bounded_count(10), 2u);
  }
}

// Each kind: a record body and what must be read from it.
struct KindCase {
  const char* name;
  const char* record_name;
  TextPairs body;
  // The check returns void, so an ASSERT inside it leaves only that check. The loop in
  // EveryKindReadsItsGroups then goes on with the next case.
  std::function<void(const AssocRun&)> check;
  // It stands last so that a case can leave it out, and the cases of kind_cases() all do, which
  // means they are read as version 8.
  std::uint8_t version = 8;
};

// The table is a function-local static, built on the first call and alive until the program ends,
// so returning a reference is sound. AssocRun gets a copy of each body, as the cases themselves
// are const.
const std::vector<KindCase>& kind_cases() {
  static const std::vector<KindCase> cases = {
      {"an action of version 1 reads no parameter lists",
       "ACDBASSOCACTION",
       {{100, "AcDbAssocAction"}, {90, "1"}, {90, "3"}, {330, "A"}, {360, "B"}, {90, "4"}, {90, "5"}, {90, "2"},
        {360, "C"}, {330, "D"}, {90, "0"}, {90, "1"}, {360, "E"}},
       [](const AssocRun& r) {
         // After version 1 and status 3 come the two handles, two further 90s and the dependency
         // count 2. The entry's code decides ownership: 360 C is an owned dependency, 330 D is
         // not.
         const auto& a = r.data<obj::AssocActionData>();
         EXPECT_EQ(a.status, 3u);
         EXPECT_EQ(a.soft_handle, 0xAu);
         EXPECT_EQ(a.body_handle, 0xBu);
         ASSERT_EQ(a.dependencies.size(), 2u);
         EXPECT_EQ(a.dependencies[0], (obj::AssocActionDependency{0xC, true}));
         EXPECT_EQ(a.dependencies[1], (obj::AssocActionDependency{0xD, false}));
         // The record goes on with 0, 1 and 360 E, which under version 2 reads as a list of one
         // owned parameter, as the case with value parameters shows. Version 1 must stop after the
         // dependencies and leave these pairs alone.
         EXPECT_TRUE(a.owned_params.empty());
       }},
      {"a version of 65537 is 1 once cut to 16 bits",
       "ACDBASSOCACTION",
       {{100, "AcDbAssocAction"}, {90, "65537"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"}, {90, "0"}, {90, "0"},
        {90, "0"}, {90, "1"}, {360, "E"}},
       [](const AssocRun& r) {
         // 65537 is 65536 + 1, so 16 bits leave 1. The cut has to happen before the version is
         // compared: the uncut number would count as newer than 1, and E would turn up among the
         // owned parameters.
         EXPECT_EQ(r.data<obj::AssocActionData>().version, 1u);
         EXPECT_TRUE(r.data<obj::AssocActionData>().owned_params.empty());
       }},
      {"value parameters with typed values and a count larger than the record",
       "ACDBASSOCACTION",
       {{100, "AcDbAssocAction"}, {90, "2"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"}, {90, "0"}, {90, "0"},
        {90, "0"}, {90, "1"}, {360, "E"}, {90, "0"}, {90, "2"},
        // the first parameter: a double announced by its 70, then a handle value
        {90, "7"}, {1, "p1"}, {90, "0"}, {90, "2"}, {70, "40"}, {40, "2.5"}, {330, "F1"}, {330, "F2"}, {330, "F3"},
        {330, "F4"},
        // the second claims 200000 values
        {90, "8"}, {1, "p2"}, {90, "0"}, {90, "200000"}, {330, "F5"}},
       [](const AssocRun& r) {
         // Version 2 goes on after the dependency count: 0, then 1 and the owned handle E, then 0
         // and the count of 2 value parameters. Each of those has a 90, its name, another 90 and
         // its own count of variables.
         const auto& a = r.data<obj::AssocActionData>();
         EXPECT_EQ(a.owned_params, (std::vector<Handle>{0xE}));
         ASSERT_EQ(a.value_params.size(), 2u);
         const auto& p = a.value_params[0];
         EXPECT_EQ(p.param_name, "p1");
         ASSERT_EQ(p.variables.size(), 2u);
         EXPECT_EQ(p.variables[0].value.kind, obj::AssocValue::Kind::Real);
         // The 70 before the value names the group code of the value, here 40, and is not a value
         // itself. The 2.5 that follows is thus a real, and F1 is the handle of the variable.
         EXPECT_EQ(p.variables[0].value.code, 40);
         EXPECT_EQ(p.variables[0].value.real, 2.5);
         EXPECT_EQ(p.variables[0].variable_handle, 0xF1u);
         // No 70 precedes this one, so the 330 itself is the value. Three handles in a row then
         // have three roles: F2 is the value, F3 belongs to the variable and F4 closes the whole
         // parameter.
         EXPECT_EQ(p.variables[1].value.kind, obj::AssocValue::Kind::Handle);
         EXPECT_EQ(p.variables[1].value.handle, 0xF2u);
         EXPECT_EQ(p.variables[1].variable_handle, 0xF3u);
         EXPECT_EQ(p.param_handle, 0xF4u);
         // bounded by the entries the record still holds, not padded to the stated count
         EXPECT_LE(a.value_params[1].variables.size(), 1u);
       }},
      {"a network with its entries and owned actions",
       "ACDBASSOCNETWORK",
       {{100, "AcDbAssocAction"}, {90, "1"}, {100, "AcDbAssocNetwork"}, {90, "3"}, {90, "4"}, {90, "2"}, {330, "A"},
        {360, "B"}, {90, "1"}, {330, "C"}},
       [](const AssocRun& r) {
         const auto& n = r.data<obj::AssocNetworkData>();
         // The action list holds nothing but its version. The reader must take the 3 and the 4
         // from the network's own list, not as the action's next fields, so each subclass list
         // needs a cursor of its own.
         EXPECT_EQ(n.action.version, 1u);
         EXPECT_EQ(n.network_short, 3);
         EXPECT_EQ(n.network_long, 4u);
         ASSERT_EQ(n.network_entries.size(), 2u);
         EXPECT_TRUE(n.network_entries[1].owned);
         EXPECT_EQ(n.network_owned, (std::vector<Handle>{0xC}));
       }},
      {"a variable without its own marker",
       "ACDBASSOCVARIABLE",
       {{100, "AcDbAssocAction"}, {90, "1"}, {90, "6"}},
       [](const AssocRun& r) {
         const auto& v = r.data<obj::AssocVariableData>();
         // With the AcDbAssocVariable list missing, the action part is still read and the
         // variable's fields keep their defaults. The absent list is no error.
         EXPECT_EQ(v.action.status, 6u);
         EXPECT_EQ(v.variable_value.kind, obj::AssocValue::Kind::None);
         EXPECT_TRUE(v.variable_texts[0].empty());
       }},
      {"a variable with a text value and a description",
       "ACDBASSOCVARIABLE",
       {{100, "AcDbAssocVariable"}, {90, "2"}, {1, "d1"}, {1, "10"}, {1, ""}, {1, ""}, {1, "ten"}, {290, "1"},
        {1, "desc"}, {290, "0"}, {90, "9"}},
       [](const AssocRun& r) {
         const auto& v = r.data<obj::AssocVariableData>();
         EXPECT_EQ(v.variable_texts[0], "d1");
         // The first four 1s are plain texts and the fifth is the typed value, whose kind follows
         // from its code. The 290 behind it announces the evaluator text, and the 9 reaches the
         // tail only if all of these were taken in step.
         EXPECT_EQ(v.variable_value.kind, obj::AssocValue::Kind::Text);
         EXPECT_EQ(v.variable_value.text, "ten");
         EXPECT_TRUE(v.has_evaluator);
         EXPECT_EQ(v.evaluator_text, "desc");
         EXPECT_EQ(v.variable_tail, 9u);
       }},
      {"a dependency whose name flag is clear has no name",
       "ACDBASSOCDEPENDENCY",
       {{100, "AcDbAssocDependency"}, {90, "2"}, {90, "0"}, {290, "1"}, {290, "0"}, {290, "0"}, {290, "1"},
        {90, "5"}, {330, "A"}, {290, "0"}, {1, "ignored"}, {330, "B"}, {330, "C"}, {360, "D"}, {90, "6"}},
       [](const AssocRun& r) {
         const auto& d = r.data<obj::AssocDependencyData>();
         EXPECT_EQ(d.dependency_flags, (std::array<bool, 4>{true, false, false, true}));
         // The 290 of 0 before the text says there is no name, yet a text follows all the same. It
         // must be passed over without being stored, and B, C and D must still land in their own
         // fields.
         EXPECT_FALSE(d.dependency_name.has_value());
         EXPECT_EQ(d.soft_handle_2, 0xBu);
         EXPECT_EQ(d.body_owner_handle, 0xDu);
         EXPECT_EQ(d.trailing_long, 6u);
       }},
      {"a geometry dependency names its subentity class in any case",
       "ACDBASSOCGEOMDEPENDENCY",
       {{100, "AcDbAssocGeomDependency"}, {90, "3"}, {290, "1"}, {1, "ACDBASSOCSINGLEEDGEPERSSUBENTID"}, {90, "7"},
        {90, "8"}, {290, ""}},
       [](const AssocRun& r) {
         const auto& d = r.data<obj::AssocGeomDependencyData>();
         EXPECT_EQ(d.geom_short, 3);
         EXPECT_TRUE(d.geom_flags[0]);
         // The class name is compared without regard to case, and it selects the kind. The values
         // after it are the 90s up to the closing 290, here 7 and 8.
         EXPECT_EQ(d.subent_kind, 1u);
         EXPECT_EQ(d.subent_values, (std::vector<std::uint32_t>{7, 8}));
         EXPECT_TRUE(d.geom_last_flag);  // an empty 290 counts as set
       }},
      {"a dimension dependency body",
       "ACDBASSOCDIMDEPENDENCYBODY",
       {{100, "AcDbAssocDependencyBody"}, {90, "1"}, {100, "AcDbImpAssocDimDependencyBodyBase"}, {90, "2"},
        {1, " d1 "}, {100, "AcDbAssocDimDependencyBody"}, {90, "3"}},
       [](const AssocRun& r) {
         // Three subclass lists each hold a single 90, with the values 1, 2 and 3. Finding 1 and 3
         // in the first and last field shows that no list was read through another's cursor.
         const auto& d = r.data<obj::AssocDimDependencyBodyData>();
         EXPECT_EQ(d.dim_body_short_1, 1);
         EXPECT_EQ(d.dim_body_text, " d1 ");
         EXPECT_EQ(d.dim_body_short_3, 3);
       }},
      {"DIMASSOC with flags 5 reads the points 0 and 2",
       "DIMASSOC",
       {{100, "AcDbDimAssoc"}, {330, "D"}, {90, "5"}, {70, "1"}, {71, "2"},
        {1, "AcDbOsnapPointRef"}, {72, "6"}, {331, "A"}, {73, "1"}, {91, "2"}, {40, "0.5"}, {10, "1"}, {20, "2"},
        {30, "3"}, {332, "B"}, {74, "4"}, {92, "5"}, {75, "1"},
        {1, "AcDbOsnapPointRef"}, {72, "0"}, {331, "C"}, {40, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {75, "0"},
        {1, "AcDbOsnapPointRef"}, {72, "0"}, {40, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {75, "0"}},
       [](const AssocRun& r) {
         const auto& d = r.data<obj::DimAssocData>();
         EXPECT_EQ(d.dimension_handle, 0xDu);
         EXPECT_TRUE(d.trans_space);
         // The flags 5 are binary 101, so bits 0 and 2 are set and slot 1 gets nothing. The
         // closing 75 of the first reference is 1, so the next one belongs to the same point; the
         // second ends with 0, which sends the third to point 2.
         ASSERT_EQ(d.point_references[0].size(), 2u);
         EXPECT_TRUE(d.point_references[1].empty());
         EXPECT_EQ(d.point_references[2].size(), 1u);
         const auto& ref = d.point_references[0][0];
         EXPECT_EQ(ref.main_handles, (std::vector<Handle>{0xA}));
         EXPECT_EQ(ref.intersection_handles, (std::vector<Handle>{0xB}));
         EXPECT_EQ(ref.intersection_gs_marker, 5);
         EXPECT_EQ(ref.osnap_point, (Vector3{1, 2, 3}));
       }},
      {"the managers",
       "ACDBASSOCPERSSUBENTMANAGER",
       {{100, "AcDbAssocPersSubentManager"}, {90, "1"}, {90, "2"}, {290, "1"}},
       [](const AssocRun& r) {
         const auto& d = r.data<obj::AssocPersSubentManagerData>();
         // Four values fit, two are given and the rest stay 0. The 290 is still found, so the
         // missing 90s can't be fetched with the plain forward search, which would have run to the
         // end of the list and lost the flag.
         EXPECT_EQ(d.manager_values, (std::array<std::uint32_t, 4>{1, 2, 0, 0}));
         EXPECT_TRUE(d.manager_tail_values.empty());
         EXPECT_TRUE(d.manager_flag);
       }},
      {"the persistent subentity manager",
       "ACDBPERSSUBENTMANAGER",
       {{100, "AcDbPersSubentManager"}, {90, "1"}, {90, "2"}, {90, "3"}, {90, "4"}, {90, "5"}, {90, "6"}, {70, "0"},
        {90, "7"}},
       [](const AssocRun& r) {
         const auto& d = r.data<obj::PersSubentManagerData>();
         EXPECT_EQ(d.header_values[4], 5u);
         // The first five 90s fill the header and the sixth starts the trailing values. The 70
         // ends that run, so the 7 behind it is not collected.
         EXPECT_EQ(d.trailing_values, (std::vector<std::uint32_t>{6}));
       }},
      {"an action parameter with one 90 before its name",
       "ACDBASSOCACTIONPARAM",
       {{100, "AcDbAssocActionParam"}, {90, "3"}, {1, "n"}},
       [](const AssocRun& r) {
         const auto& p = r.data<obj::AssocParamData>();
         // The number of 90s before the name decides: a lone one is the version, and param_long
         // stays 0. The compound case below has two, 0 and 4, where the 4 is the param_long.
         EXPECT_EQ(p.head.version, 3u);
         EXPECT_EQ(p.head.param_long, 0u);
         EXPECT_EQ(p.head.param_name, "n");
       }},
      {"a compound parameter with a trailer whose count is 0",
       "ACDBASSOCCOMPOUNDACTIONPARAM",
       {{100, "AcDbAssocActionParam"}, {90, "0"}, {90, "4"}, {1, "c"}, {100, "AcDbAssocCompoundActionParam"},
        {90, "1"}, {90, "2"}, {90, "1"}, {360, "A"}, {90, "3"}, {90, "0"}, {330, "B"}, {330, "C"}},
       [](const AssocRun& r) {
         const auto& c = r.data<obj::AssocParamData>().compound;
         EXPECT_EQ(c.head.param_long, 4u);
         EXPECT_EQ(c.compound_handles, (std::vector<Handle>{0xA}));
         EXPECT_TRUE(c.tail_present);
         EXPECT_EQ(c.tail_handle, 0xBu);
         EXPECT_EQ(c.tail_handle_2, 0u);  // a zero count reads no more
       }},
      {"an edge parameter with its curve values",
       "ACDBASSOCEDGEACTIONPARAM",
       {{100, "AcDbAssocActionParam"}, {90, "0"}, {1, "e"}, {100, "AcDbAssocSingleDependencyActionParam"},
        {90, "1"}, {330, "D"}, {100, "AcDbAssocEdgeActionParam"}, {90, "2"}, {330, "E"}, {290, "1"}, {90, "42"},
        {10, "1"}, {20, "2"}, {30, "3"}, {40, "0.5"}, {70, "1"}, {10, "4"}, {30, "6"}},
       [](const AssocRun& r) {
         const auto& p = r.data<obj::AssocParamData>();
         EXPECT_EQ(p.single.param_dependency_handle, 0xDu);
         // The leading 90 of the edge list, 2, is stored in the shared single-dependency part,
         // while the D comes from the list before it. The two lists together fill one structure.
         EXPECT_EQ(p.single.param_tail_long, 2u);
         EXPECT_EQ(p.edge_handle, 0xEu);
         EXPECT_EQ(p.curve_kind, 5u);
         // After the 90 the values are told apart by their codes: a 10 with its 20 and 30 is one
         // point, the 40 a real, the 70 a flag. The last 10 has no 20, and the stray 30 adds no
         // value of its own, which leaves four.
         ASSERT_EQ(p.curve_values.size(), 4u);
         EXPECT_EQ(p.curve_values[0].point, (Vector3{1, 2, 3}));
         EXPECT_EQ(p.curve_values[1].real, 0.5);
         EXPECT_TRUE(p.curve_values[2].flag);
         EXPECT_EQ(p.curve_values[3].point, (Vector3{4, 0, 0}));  // a 30 straight after a 10 is no z
       }},
      {"a view parameter keeps its kind",
       "ACDBASSOCVIEWSYMBOLACTIONPARAM",
       {{100, "AcDbAssocObjectActionParam"}, {90, "5"}, {100, "AcDbAssocViewSymbolActionParam"}, {70, "9"}},
       [](const AssocRun& r) {
         const auto& p = r.data<obj::AssocParamData>();
         EXPECT_EQ(p.kind, obj::AssocParamData::Kind::View);
         EXPECT_EQ(p.view_param_kind, 2u);
         EXPECT_EQ(p.single.param_tail_long, 5u);
         EXPECT_EQ(p.view_param_short, 9);
       }},
      {"an MLeader body pairs its 90s and 330s",
       "ACDBASSOCMLEADERACTIONBODY",
       {{100, "AcDbAssocActionBody"}, {90, "2"}, {100, "AcDbAssocMLeaderActionBody"}, {90, "1"}, {90, "3"},
        {90, "7"}, {330, "A"}, {90, "8"}, {330, "B"}, {90, "9"}, {330, "C"}},
       [](const AssocRun& r) {
         const auto& b = r.data<obj::AnnotationBodyData>();
         EXPECT_EQ(b.annotation_kind, 1u);
         EXPECT_EQ(b.annotation_long, 2u);
         ASSERT_EQ(b.annotation_dependencies.size(), 3u);
         // Each pair stands in the file as number then handle, but the structure holds the handle
         // first. The own list opens with 1 and the count 3; the annotation_long of 2 comes from
         // the AcDbAssocActionBody list.
         EXPECT_EQ(b.annotation_dependencies[2], (obj::AssocAnnotationDependency{0xC, 9}));
       }},
      {"an aligned-dimension body under another spelling finds no own subclass",
       "ACDBASSOCALIGNEDDIMACTIONBODY",
       {{100, "AcDbAssocAlignedDimActionBody"}, {90, "4"}, {330, "A"}},
       [](const AssocRun& r) {
         const auto& b = r.data<obj::AnnotationBodyData>();
         // The kind comes from the record name and is set even though the body's list was not
         // found. The marker's spelling must match in case here, unlike the subentity class name
         // of a geometry dependency, so the 4 stays unread and the value is 0.
         EXPECT_EQ(b.annotation_kind, 2u);
         EXPECT_EQ(b.annotation_value, 0);
       }},
      {"an aligned-dimension body before release 2013: the dependency closes the parameter-based part",
       "ACDBASSOCALIGNEDDIMACTIONBODY",
       {{100, "AcDbAssocActionBody"}, {90, "1"}, {100, "AcDbAssocParamBasedActionBody"}, {90, "0"}, {90, "0"},
        {90, "1"}, {360, "3E"}, {90, "0"}, {90, "0"}, {90, "0"}, {330, "44"},
        {100, "ACDBASSOCALIGNEDDIMACTIONBODY"}, {90, "1"}, {330, "0"}, {330, "45"}},
       [](const AssocRun& r) {
         const auto& b = r.data<obj::AnnotationBodyData>();
         EXPECT_EQ(b.annotation_body.body_handles, std::vector<Handle>{0x3E});
         EXPECT_FALSE(b.annotation_body.trailing_present);
         // The parameter-based list ends with a 90 and the 330 of 44, the same shape that a center
         // mark body reads as its trailing value and handle. For this kind the handle is the
         // annotation's dependency, so trailing_present must stay false.
         EXPECT_EQ(b.annotation_handle, 0x44u);
         EXPECT_EQ(b.annotation_value, 1);
         // There are three slots and only two 330s in the own list, so the last one is filled with
         // 0. A written 0 and a missing handle look the same here.
         EXPECT_EQ(b.annotation_handles, (std::vector<Handle>{0, 0x45, 0}));
       }},
      {"a blend surface body with its flags",
       "ACDBASSOCBLENDSURFACEACTIONBODY",
       {{100, "AcDbAssocActionBody"}, {90, "1"}, {100, "AcDbAssocParamBasedActionBody"}, {90, "0"}, {90, "0"},
        {90, "0"}, {90, "0"}, {90, "0"}, {100, "AcDbAssocBlendSurfaceActionBody"}, {90, "2"},
        {290, "1"}, {291, "0"}, {292, "1"}, {72, "5"}, {293, "0"}, {294, "1"}, {73, "6"}},
       [](const AssocRun& r) {
         const auto& b = r.data<obj::SurfaceBodyData>();
         EXPECT_EQ(b.surface_kind, 8u);
         EXPECT_EQ(b.surface_long_4, 2u);
         // The five flags come from the codes 290 to 294, in that order, with the 72 lying between
         // the third and the fourth. Taking the 72 must not disturb the flags after it.
         EXPECT_EQ(b.surface_bits, (std::array<bool, 5>{true, false, true, false, true}));
         EXPECT_EQ(b.surface_short_2, 5);
         EXPECT_EQ(b.surface_short_3, 6);
       }},
      {"a solid-body parameter: its dependency and the SAT text of its body",
       "ACDBASSOCASMBODYACTIONPARAM",
       {{100, "AcDbAssocActionParam"}, {90, "0"}, {1, "Body"}, {100, "AcDbAssocSingleDependencyActionParam"},
        {90, "0"}, {330, "2F"}, {100, "AcDbAssocAsmbodyActionParam"}, {90, "0"}, {100, "AcDbModelerGeometry"},
        {70, "0"}, {1, "400 0 1 0"}, {1, "body $-1 #"}, {1, "End-of-ACIS-data"}},
       [](const AssocRun& r) {
         const auto& p = r.data<obj::AssocParamData>();
         EXPECT_EQ(p.kind, obj::AssocParamData::Kind::AsmBody);
         EXPECT_EQ(p.single.param_dependency_handle, Handle{0x2F});
         // Each 1 becomes a line ended by a newline. The End-of-ACIS-data line marks the end of
         // the text and is not part of it.
         EXPECT_EQ(p.asm_body.sat_text, "400 0 1 0\nbody $-1 #\n");
       }},
      {"a parameter-based body without value parameters keeps its final value and handle",
       "ACDBCENTERMARKACTIONBODY",
       {{100, "AcDbAssocActionBody"}, {90, "1"}, {100, "AcDbAssocParamBasedActionBody"}, {90, "0"}, {90, "0"},
        {90, "0"}, {90, "0"}, {90, "0"}, {90, "7"}, {330, "2F"}, {100, "AcDbSmartCenterActionBody"}, {90, "3"}},
       [](const AssocRun& r) {
         const auto& b = r.data<obj::CenterMarkBodyData>().param_body;
         // The 7 and 2F follow the count of value parameters, which is 0, and close the same
         // subclass list. The flag records that they were there, so that a written 0 can be told
         // from no value.
         EXPECT_TRUE(b.trailing_present);
         EXPECT_EQ(b.trailing_value, 7);
         EXPECT_EQ(b.trailing_handle, Handle{0x2F});
         EXPECT_TRUE(b.value_params.empty());
       }},
      {"one that ends after its count has none",
       "ACDBCENTERMARKACTIONBODY",
       {{100, "AcDbAssocActionBody"}, {90, "1"}, {100, "AcDbAssocParamBasedActionBody"}, {90, "0"}, {90, "0"},
        {90, "0"}, {90, "0"}, {90, "0"}, {100, "AcDbSmartCenterActionBody"}, {90, "3"}},
       [](const AssocRun& r) {
         const auto& b = r.data<obj::CenterMarkBodyData>().param_body;
         // The list ends right after its count. The 3 that comes next belongs to the following
         // subclass and must not be taken as the trailing value.
         EXPECT_FALSE(b.trailing_present);
         EXPECT_EQ(b.trailing_handle, Handle{0});
       }},
      {"array parameters with an offset item and a flagged handle",
       "ACDBASSOCARRAYPOLARPARAMETERS",
       {{100, "AcDbAssocArrayCommonParameters"}, {90, "1"}, {90, "1"}, {1, "items"}, {90, "0"}, {90, "0"},
        {90, "0"}, {90, "0"}, {90, "16"}, {11, "1"}, {21, "2"}, {31, "3"}, {330, "A"}, {90, "7"}, {90, "8"},
        {90, "9"}},
       [](const AssocRun& r) {
         const auto& d = r.data<obj::AssocArrayParametersData>();
         ASSERT_EQ(d.items.size(), 1u);
         EXPECT_TRUE(d.items[0].offset_only);
         EXPECT_EQ(d.items[0].offset, (std::array<double, 3>{1, 2, 3}));
         EXPECT_FALSE(d.items[0].item_handle.has_value());  // one 330 with flag 16 is the second handle
         EXPECT_EQ(d.items[0].extra_handle, std::optional<Handle>(0xA));
         // The tail takes the three 90s straight after the item. It is right only if the item used
         // exactly its flags, its offset and its one handle, so this check also guards the item's
         // length.
         EXPECT_EQ(d.params_tail, (std::array<std::uint32_t, 3>{7, 8, 9}));
       }},
      {"an array body without items reads its transform from its own list",
       "ACDBASSOCARRAYACTIONBODY",
       {{100, "AcDbAssocArrayActionBody"}, {90, "1"}, {1, "t"}, {40, "1"}, {40, "2"}, {40, "3"}, {40, "4"},
        {40, "5"}, {40, "6"}, {40, "7"}, {40, "8"}, {40, "9"}, {40, "10"}, {40, "11"}, {40, "12"}, {40, "13"},
        {40, "14"}, {40, "15"}, {40, "16"}},
       [](const AssocRun& r) {
         const auto& b = r.data<obj::AssocArrayBodyData>();
         EXPECT_TRUE(b.items.empty());
         // The 40s hold 1 to 16 in order, so the last element is 16 only if all sixteen were read
         // with no shift.
         EXPECT_EQ(b.array_transform[15], 16.0);
         EXPECT_FALSE(b.is_modify);
       }},
  };
  return cases;
}

TEST(AssociativeRecords, EveryKindReadsItsGroups) {
  for (const auto& c : kind_cases()) {
    SCOPED_TRACE(c.name);
    AssocRun r(c.record_name, c.body, c.version);
    c.check(r);
  }
}

// A group of the newer layout: plane, owned handles, the first node, the class table and the nodes.
TextPairs constraint_group_body(std::uint8_t version, bool own_marker) {
  // The action part is version 1 with a dependency count of 0, so it ends with its last 90. A
  // version 2 would go on to read parameter lists and use up the group's first pairs.
  TextPairs b = {{100, "AcDbAssocAction"}, {90, "1"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"}, {90, "0"},
                 {90, "0"}};
  // Without its own marker, the group's pairs continue the action list. The reader then has to
  // start the group exactly where the action stopped, at the 90 with the value 2.
  if (own_marker) b.push_back({100, "AcDbAssoc2dConstraintGroup"});
  const TextPairs rest = {{90, "2"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "0"}, {30, "0"},
                          {10, "0"}, {20, "1"}, {30, "0"}, {360, "0"}, {90, "1"}, {360, "A"}, {90, "3"},
                          // first node
                          {90, "0"}, {90, "0"}, {290, "0"},
                          // class table
                          {90, "3"}, {1, "acconstrainedcircle"}, {90, "1"}, {1, "AcParallelConstraint"}, {90, "2"},
                          {1, "AcVerticalConstraint"}, {90, "3"}};
  b.insert(b.end(), rest.begin(), rest.end());
  auto head = [&](const char* id, const char* flag) {
    b.push_back({90, id});
    // The flag changes place between versions: up to 7 it follows the id, above 7 it follows the
    // connections. For id 5 that gives 5, flag, 1, 9 or 5, 1, 9, flag, where the 1 is the count of
    // connections and the 9 the connection.
    if (version <= 7) b.push_back({70, flag});
    b.push_back({90, "1"});
    b.push_back({90, "9"});
    if (version > 7) b.push_back({70, flag});
  };
  // The id 0 stands for "use the table": the circle's entry gives it 1, and the last node gets 3
  // the same way. The parallel constraint states 5, which must win over the 2 in its table entry.
  head("0", "1");
  const TextPairs circle = {{330, "C"}, {90, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {10, "0"}, {20, "0"},
                            {30, "1"}, {10, "1"}, {20, "0"}, {30, "0"}, {40, "2.5"}, {40, "0"}, {40, "6.28"},
                            {40, "0"}};
  b.insert(b.end(), circle.begin(), circle.end());
  head("5", "0");
  b.insert(b.end(), {{90, "0"}, {290, "1"}, {290, "0"}});
  // This node has one more 90 after its two flags than the one before. Its value is 0 on purpose:
  // the optional field must tell a 0 that was read from a value that isn't there.
  head("0", "0");
  b.insert(b.end(), {{90, "0"}, {290, "1"}, {290, "1"}, {90, "0"}});
  return b;
}

TEST(AssociativeRecords, ConstraintGroupOfTheNewerLayout) {
  for (const std::uint8_t version : {std::uint8_t{7}, std::uint8_t{8}})
    for (const bool own_marker : {true, false}) {
      SCOPED_TRACE(std::to_string(version) + (own_marker ? " with its marker" : " under the action marker"));
      AssocRun r("ACDBASSOC2DCONSTRAINTGROUP", constraint_group_body(version, own_marker), version);
      const auto& g = r.data<obj::AssocConstraintGroupData>();
      EXPECT_EQ(g.group_long, 2u);
      EXPECT_EQ(g.work_plane[2], (Vector3{0, 1, 0}));
      EXPECT_EQ(g.group_handles, (std::vector<Handle>{0xA}));
      // There is one node without a class, then one for each of the three entries of the class
      // table, in the table's order.
      ASSERT_EQ(g.nodes.size(), 4u);
      EXPECT_TRUE(g.nodes[0].class_name.empty());
      EXPECT_EQ(g.nodes[1].node_id, 1u);  // 0 takes the table's id
      EXPECT_EQ(g.nodes[1].node_flags, 1u);
      EXPECT_EQ(listed(g.connections_of(g.nodes[1])), (std::vector<std::uint32_t>{9}));
      // The table spells this class in lower case while the older layout's test uses capitals, and
      // both give the same kind, so the lookup must not depend on case.
      EXPECT_EQ(g.nodes[1].payload.kind, obj::ConstraintNodeKind::ConstrainedCircle);
      EXPECT_EQ(g.nodes[1].payload.geometry_handle, 0xCu);
      EXPECT_EQ(listed(g.reals_of(g.nodes[1].payload)), (std::vector<double>{2.5, 0, 6.28, 0}));
      EXPECT_EQ(g.nodes[2].node_id, 5u);  // its own id stays
      EXPECT_FALSE(g.nodes[2].payload.extra_long().has_value());
      EXPECT_EQ(g.nodes[3].node_id, 3u);
      EXPECT_EQ(g.nodes[3].payload.extra_long(), std::optional<std::uint32_t>(0));
      // The action's version is 1 in all four runs, so it is read from the action part whether or
      // not the group has a marker of its own.
      EXPECT_EQ(g.action.version, 1u);
    }
}

TEST(AssociativeRecords, ConstraintGroupOfTheOlderLayout) {
  // No first node, no class table: each node leads with its class and the group's handle, and a
  // circle holds three reals.
  TextPairs b = {{100, "AcDbAssocAction"}, {90, "1"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"}, {90, "0"},
                 {90, "0"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "0"},
                 {30, "0"}, {10, "0"}, {20, "1"}, {30, "0"}, {360, "0"}, {90, "0"}, {90, "3"}, {90, "3"},
                 {1, "AcConstrainedCircle"}, {330, "3E3"}, {90, "1"}, {70, "1"}, {90, "1"}, {90, "2"}, {330, "C"},
                 {90, "0"}, {10, "11.5"}, {20, "16"}, {30, "0"}, {10, "0"}, {20, "0"}, {30, "1"}, {10, "1"},
                 {20, "0"}, {30, "0"}, {40, "2.1"}, {40, "0"}, {40, "6.28"},
                 {1, "AcSomeFutureConstraint"}, {330, "3E3"}, {90, "2"}, {70, "0"}, {90, "0"}, {90, "77"},
                 {1, "AcCenterPointConstraint"}, {330, "3E3"}, {90, "3"}, {70, "0"}, {90, "1"}, {90, "1"},
                 {90, "0"}, {290, "1"}, {290, "1"}};
  // Version 5 selects the older layout, in which the flag stands right after the id. The circle's
  // head thus reads as id 1, flag 1, one connection, and that connection is 2.
  AssocRun r("ACDBASSOC2DCONSTRAINTGROUP", b, 5);
  const auto& g = r.data<obj::AssocConstraintGroupData>();
  ASSERT_EQ(g.nodes.size(), 3u);
  EXPECT_EQ(g.nodes[0].class_name, "AcConstrainedCircle");
  EXPECT_EQ(g.nodes[0].node_id, 1u);
  EXPECT_EQ(listed(g.connections_of(g.nodes[0])), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(listed(g.reals_of(g.nodes[0].payload)), (std::vector<double>{2.1, 0, 6.28}));
  EXPECT_EQ(g.points_of(g.nodes[0].payload)[0], (Vector3{11.5, 16, 0}));
  // A class we do not know costs its own values only: the next node starts at its class name.
  EXPECT_EQ(g.nodes[1].payload.kind, obj::ConstraintNodeKind::Unmatched);
  // The unknown node has no connections and one value, 77, that nobody can place. The search for
  // the next class name skips it; read as an id, it would shift everything in the third node.
  EXPECT_EQ(g.nodes[2].node_id, 3u);
  EXPECT_EQ(g.nodes[2].payload.kind, obj::ConstraintNodeKind::GeometricConstraint);
  EXPECT_TRUE(g.nodes[2].payload.base_second_flag);
  EXPECT_TRUE(r.doc.notifications.empty());
}

// Each node's lists lie in pools its group shares: a circle of the older layout gives its fourth
// real back, and the nodes after it read their own lists (connections and longs share a pool).
TEST(AssociativeRecords, ConstraintNodeListsStayWithTheirNodes) {
  TextPairs b = {{100, "AcDbAssocAction"}, {90, "1"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"}, {90, "0"},
                 {90, "0"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "0"},
                 {30, "0"}, {10, "0"}, {20, "1"}, {30, "0"}, {360, "0"}, {90, "0"}, {90, "3"}, {90, "3"}};
  // The id doubles as the node's only connection, so the connection lists of the two circles
  // differ and a mix-up shows at once.
  const auto circle = [&](const char* id, const char* radius) {
    const TextPairs node = {{1, "AcConstrainedCircle"}, {330, "3E3"}, {90, id}, {70, "0"}, {90, "1"}, {90, id},
                            {330, "C"}, {90, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {10, "0"}, {20, "0"},
                            {30, "1"}, {10, "1"}, {20, "0"}, {30, "0"}, {40, radius}, {40, "0"}, {40, "6.28"}};
    b.insert(b.end(), node.begin(), node.end());
  };
  circle("1", "2.5");
  const TextPairs smooth = {{1, "AcG2SmoothConstraint"}, {330, "3E3"}, {90, "2"}, {70, "0"}, {90, "2"},
                            {90, "4"}, {90, "5"}, {90, "0"}, {290, "0"}, {290, "1"}, {90, "2"}, {90, "6"},
                            {90, "7"}};
  b.insert(b.end(), smooth.begin(), smooth.end());
  // A second circle after the smooth constraint is what tests the give-back: its reals must start
  // right behind the three that the first circle kept.
  circle("3", "3.5");
  AssocRun r("ACDBASSOC2DCONSTRAINTGROUP", b, 5);
  const auto& g = r.data<obj::AssocConstraintGroupData>();
  ASSERT_EQ(g.nodes.size(), 3u);
  EXPECT_EQ(listed(g.reals_of(g.nodes[0].payload)), (std::vector<double>{2.5, 0, 6.28}));
  EXPECT_EQ(listed(g.connections_of(g.nodes[0])), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(listed(g.connections_of(g.nodes[1])), (std::vector<std::uint32_t>{4, 5}));
  // The numbers in the shared pool are all different: 1, 4, 5, 6, 7 and 3. A wrong start or length
  // for one list would therefore show up as a neighbour's number.
  EXPECT_EQ(listed(g.longs_of(g.nodes[1].payload)), (std::vector<std::uint32_t>{6, 7}));
  EXPECT_EQ(listed(g.reals_of(g.nodes[2].payload)), (std::vector<double>{3.5, 0, 6.28}));
  EXPECT_EQ(listed(g.connections_of(g.nodes[2])), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(g.points_of(g.nodes[2].payload).size(), 3u);
  // Two circles with three reals each make 6; keeping the unused fourth of each would make 8.
  EXPECT_EQ(g.node_reals.size(), 6u) << "the fourth reals read are given back";
}

TEST(AssociativeRecords, AConstrainedPointKeepsItsPointWhenItsGeometryHandleIsZero) {
  // The writer zeroes a handle whose record is not in the file; the point written after it stays
  // the point's and is not taken for the next node's groups.
  TextPairs b = {{100, "AcDbAssoc2dConstraintGroup"}, {90, "2"}, {70, "0"}};
  // The remainder of i by 3 turns into the codes 10, 20 and 30, so nine rounds write the three
  // points of the work plane. For i = 4 the code is 20, the y of the second point.
  for (int i = 0; i < 9; ++i) b.push_back({10 + 10 * (i % 3), "0"});
  const TextPairs rest = {{360, "0"}, {90, "0"}, {90, "2"}, {90, "0"}, {90, "0"}, {290, "0"}, {90, "2"},
                          {1, "AcConstrainedPoint"}, {90, "1"}, {1, "AcConstrainedImplicitPoint"}, {90, "2"},
                          {90, "1"}, {90, "0"}, {70, "1"}, {330, "0"}, {90, "7"}, {10, "1.5"}, {20, "2.5"},
                          {30, "0"}, {90, "2"}, {90, "0"}, {70, "1"}, {330, "0"}, {90, "8"}, {280, "3"},
                          {90, "-1"}, {90, "1"}};
  b.insert(b.end(), rest.begin(), rest.end());
  AssocRun r("ACDBASSOC2DCONSTRAINTGROUP", b);
  const auto& g = r.data<obj::AssocConstraintGroupData>();
  ASSERT_EQ(g.nodes.size(), 3u);
  EXPECT_EQ(g.point_of(g.nodes[1].payload), std::optional<Vector3>(Vector3{1.5, 2.5, 0}));
  EXPECT_EQ(g.nodes[2].node_id, 2u);
  // The implicit point has no 10 of its own. The optional stays empty, so the point of the node
  // before it must not be handed out here.
  EXPECT_FALSE(g.point_of(g.nodes[2].payload).has_value());
  EXPECT_EQ(g.nodes[2].payload.type_byte, 3u);
  // Two 90s follow the 280, -1 and then 1, and this field takes the second. The negative one must
  // be read as a signed number without upsetting the one after it.
  EXPECT_EQ(g.nodes[2].payload.implicit_long_2, 1u);
}

TEST(AssociativeRecords, ConstraintGroupPlainFormAndCounts) {
  struct Case {
    const char* name;
    TextPairs tail;  // after the owned-handle count
    std::size_t nodes;
  };
  // In each tail the first 90 is the count of owned handles, 0, and the second the count of nodes.
  // In the middle case a 90 of 6 follows the first node with no class name behind it, so it can't
  // open a table and is read as an id.
  const Case cases[] = {
      {"a node count of 1 reads the first node only", {{90, "0"}, {90, "1"}, {90, "4"}, {90, "0"}, {290, "0"}, {90, "5"}}, 1},
      {"no entry table: the 90 after the first node is the next node's id",
       {{90, "0"}, {90, "2"}, {90, "0"}, {90, "0"}, {290, "0"}, {90, "6"}, {90, "0"}, {70, "0"}},
       2},
      {"a node count of 0 reads nothing", {{90, "0"}, {90, "0"}, {90, "4"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // There is no action list at all here, so the group has to be read from its own marker alone.
    TextPairs b = {{100, "AcDbAssoc2dConstraintGroup"}, {90, "2"}, {70, "0"}};
    for (int i = 0; i < 9; ++i) b.push_back({10 + 10 * (i % 3), "0"});
    b.push_back({360, "0"});
    b.insert(b.end(), c.tail.begin(), c.tail.end());
    AssocRun r("ACDBASSOC2DCONSTRAINTGROUP", b);
    // In the first and last case pairs are left over, the 5 and the 4. They must not become nodes:
    // the stated count limits the reading even when more pairs follow.
    EXPECT_EQ(r.data<obj::AssocConstraintGroupData>().nodes.size(), c.nodes);
  }
}

}  // namespace
}  // namespace drevanto::testing
