// The class-object and DGN line-style readers over small hand-written records, the budget that
// keeps a record's nested lists within its own size, and the round trip of the class objects
// of a few real drawings (written, read, written again to the same record bytes).
#include <gtest/gtest.h>

#include <array>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../../../../support/dxf_scan.hpp"
#include "../../../../support/fixtures.hpp"
#include "../dxf_builders.hpp"
#include "cli/pipeline.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/class_object_records.hpp"
#include "objects/associative.hpp"
#include "io/dxf/reader/stream_reader.hpp"
#include "io/dxf/writer/section_writer/class_objects.hpp"
#include "io/dxf/writer/section_writer/data_objects.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

namespace rd = io::dxf::reader;
namespace o = objects;

// --- value queues ------------------------------------------------------------------------------

TEST(ClassObjectQueues, TakesConvertInFileOrderAndFallBackToDefaults) {
  // Values are pushed as raw text and converted when taken, each (marker, code) pair being a
  // first-in, first-out queue. Text that does not convert still uses up its place: the empty
  // string, the lone sign and "0x10" each give 0 and the next take moves on to the following
  // value.
  rd::SubclassValueQueues q;
  for (const char* v : {" 12 ", "-7", "+7", "1.5", "", "-", "0x10", "40000", "5"}) q.push("AcDbSun", 90, v);
  struct Case {
    const char* what;
    std::int64_t want;
    bool i16;
  };
  // The rows must stay in the order of the pushes above, since each take removes one value. There
  // are nine values and ten rows, so the last row meets an empty queue and gets 0. A new row needs
  // its value at the same position in the push list.
  const Case cases[] = {{"spaces", 12, false},   {"minus", -7, false}, {"plus", 7, false},
                        {"decimal point", 0, false}, {"empty", 0, false}, {"lone sign", 0, false},
                        {"hex prefix", 0, false}, {"out of 16 bits", 0, true}, {"next after overflow", 5, true},
                        {"queue empty", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both takes drain the same queue, and the row picks the width. 40000 fits 32 bits but is
    // above 32767, so as a 16-bit value it becomes 0 rather than being clamped or wrapped, and the
    // 5 behind it is still read correctly.
    EXPECT_EQ(c.i16 ? q.take_i16("AcDbSun", 90) : q.take_i32("AcDbSun", 90), c.want);
  }
  // Reals follow the same rule: exponent and leading-point forms convert, "word" gives 0.0 and
  // keeps its place, and the fifth take finds the queue empty. The text "nan" does come through as
  // a NaN, so code that turns a real into an integer has to cope with it.
  for (const char* v : {"1e3", ".5", "word", "nan"}) q.push("AcDbSun", 40, v);
  EXPECT_EQ(q.take_f64("AcDbSun", 40), 1000.0);
  EXPECT_EQ(q.take_f64("AcDbSun", 40), 0.5);
  EXPECT_EQ(q.take_f64("AcDbSun", 40), 0.0);
  // NaN compares unequal to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(q.take_f64("AcDbSun", 40)));
  EXPECT_EQ(q.take_f64("AcDbSun", 40), 0.0);
}

TEST(ClassObjectQueues, SubclassesAndCodesAreSeparateQueues) {
  rd::SubclassValueQueues q;
  // The empty marker stands for groups that come before the first 100 group. It is a queue name of
  // its own, so a 70 filed there is not found under AcDbObject.
  q.push("", 70, "3");
  q.push("AcDbA", 310, "0102");
  q.push("AcDbA", 310, "03");
  q.push("AcDbB", 310, "FF");
  // The three coordinates arrive in the order 10, 30, 20. As each code has its own queue, the
  // order between different codes does not matter to the point read below; the order within one
  // code does.
  q.push("AcDbA", 10, "1");
  q.push("AcDbA", 30, "3");
  q.push("AcDbA", 20, "2");
  EXPECT_FALSE(q.has_value("AcDbObject", 70));
  EXPECT_TRUE(q.has_value("", 70));
  EXPECT_EQ(q.take_i16("", 70), 3);
  EXPECT_FALSE(q.has_value("", 70));
  // Taking the chunks empties the whole 310 queue of that marker, so the second call returns
  // nothing and a single take_value returns the empty string. The 310 filed under AcDbB is
  // untouched.
  EXPECT_EQ(q.take_binary_chunks("AcDbA"), (std::vector<std::string>{"0102", "03"}));
  EXPECT_TRUE(q.take_binary_chunks("AcDbA").empty());
  EXPECT_EQ(q.take_value("AcDbA", 310), "");
  EXPECT_EQ(q.take_value("AcDbB", 310), "FF");
  const Vector3 p = q.take_point3("AcDbA", 10);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.y, 2.0);
  EXPECT_EQ(p.z, 3.0);
}

TEST(ClassObjectQueues, DoublesSaturateToIntegers) {
  // In C++, converting a double to an integer type that cannot hold it is undefined behaviour, so
  // out-of-range values stop at the limits and NaN becomes 0. Values in range are cut towards
  // zero: -2.5 gives -2, where rounding down would give -3.
  EXPECT_EQ(rd::saturate_to_i32(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(rd::saturate_to_i32(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(rd::saturate_to_i32(-1e300), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(rd::saturate_to_i32(-2.5), -2);
}

// --- record reading ----------------------------------------------------------------------------

// Reads one record from `pairs` (which start with its 0/name pair); the next record's name must
// still be in the stream afterwards.
Result<o::ClassObject> read_class_pairs(TextPairs pairs, std::uint8_t release = 9) {
  // The extra 0 pair shows where the reader stops. A record ends at the next 0 group, which
  // belongs to the following record and must not be swallowed with this one.
  pairs.push_back({0, "NEXT"});
  const std::string text = dxf_text(pairs);
  rd::DxfTextReader stream(as_bytes(text));
  rd::SectionReader sr(stream);
  // The record's own 0 pair is consumed here, because the reader takes the name as an argument and
  // expects the stream to stand just behind it.
  auto name = stream.read_pair();
  // This has to be an EXPECT: the fatal ASSERT macros return without a value and so do not compile
  // in a function that returns a result. The two tests are separate conditions, a read that failed
  // and a read that found no pair.
  EXPECT_TRUE(name && *name);
  auto r = rd::read_class_object(sr, (*name)->value, release);
  // The check runs whether or not the record could be read, so a record that fails must also leave
  // the stream at the next 0 group. Otherwise one bad record would spoil the reading of those
  // after it.
  auto next = stream.read_pair();
  EXPECT_TRUE(next && *next && (*next)->value == "NEXT");
  return r;
}

template <typename T>
T read_kind(const TextPairs& pairs, std::uint8_t release = 9) {
  auto r = read_class_pairs(pairs, release);
  if (!r) {
    ADD_FAILURE() << r.error().message();
    return T{};
  }
  const T* v = std::get_if<T>(&r->data.value);
  if (v == nullptr) {
    ADD_FAILURE() << "another kind: " << r->data.dxf_name();
    return T{};
  }
  return *v;
}

TEST(ClassObjectRecords, FrameTakesHandleOwnerReactorsAndExtensionDictionary) {
  auto r = read_class_pairs({{0, "ACDBVIEWREPMODELSPACESOURCE"}, {5, "0"}, {5, "1A"}, {102, "{ACAD_REACTORS"},
                             {330, "B1"}, {330, "B2"}, {102, "}"}, {102, "{ACAD_XDICTIONARY"}, {330, "C0"},
                             {360, "D1"}, {360, "D2"}, {102, "}"}, {330, "E0"}, {100, "AcDbViewRepModelSpaceSource"},
                             {5, "77"}, {330, "F1"}, {360, "F2"}});
  ASSERT_TRUE(r.has_value());
  // The 5 with value 0 does not settle the record's handle, so the following 1A does. Once a
  // handle is set, a later 5 is ordinary data, which is how 77 reaches main_handle below.
  EXPECT_EQ(r->handle, 0x1Au);
  // The owner is E0, the first 330 outside the brace groups. B1 and B2 belong to the reactors, and
  // C0 inside the dictionary group must not be mistaken for the owner.
  EXPECT_EQ(r->owner, 0xE0u);
  EXPECT_EQ(r->reactors, (std::vector<Handle>{0xB1, 0xB2}));
  // Two 360 groups stand in the dictionary group, and the last one wins.
  EXPECT_EQ(r->xdictionary_handle, std::optional<Handle>(0xD2));
  const auto& v = std::get<o::ViewRepModelSpaceSource>(r->data.value);
  EXPECT_EQ(v.main_handle, 0x77u);
  // A 330 inside another group is data, filed under the marker of its time (none yet).
  EXPECT_EQ(v.first_handle, 0xF1u);
}

TEST(ClassObjectRecords, EachLayoutReadsItsValues) {
  // One small record and the checks on what it became. The checks take the data variant and fetch
  // the expected kind with std::get, which throws when the record was read as another kind, so a
  // wrong kind fails the test as well.
  struct Case {
    const char* what;
    TextPairs pairs;
    std::function<void(const o::ClassObjectData&)> check;
    // The release is the numeric value of DxfVersion, as the round trip at the end passes it. In
    // the cases below 9 goes with AC1032, 8 with AC1027 and 7 with AC1024; rows that give no
    // release are read as AC1032.
    std::uint8_t release = 9;
  };
  const std::vector<Case> cases = {
      {"sun without values", {{0, "SUN"}, {100, "AcDbSun"}},
       [](const o::ClassObjectData& d) {
         // An absent 63 reads as 0, and colour index 0 means by block, so a sun with no values is
         // by block rather than some visible default colour.
         const auto& s = std::get<o::Sun>(d.value);
         EXPECT_EQ(s.color.kind(), Color::Kind::ByBlock);
         EXPECT_FALSE(s.is_on);
       }},
      {"sun values under another marker are not seen",
       {{0, "SUN"}, {100, "AcDbSun"}, {90, "1"}, {291, "1"}, {40, "2.5"}, {63, "3"}, {100, "Other"}, {91, "9"}},
       [](const o::ClassObjectData& d) {
         // The 91 arrives after the marker has changed to Other, so it sits in a different queue
         // and the day stays 0. Values of the same record before that marker are not affected.
         const auto& s = std::get<o::Sun>(d.value);
         EXPECT_EQ(s.class_version, 1);
         EXPECT_TRUE(s.has_shadow);
         EXPECT_EQ(s.intensity, 2.5);
         EXPECT_EQ(s.color.palette_index(), 3);
         EXPECT_EQ(s.julian_day, 0);
       }},
      {"sun study output type 1 leaves its first 290 to the hours",
       {{0, "SUNSTUDY"}, {100, "AcDbSunStudy"}, {70, "1"}, {91, "3"}, {90, "5"}, {90, "2451545"}, {90, "100"},
        {90, "2451546"}, {90, "200"}, {91, "2"}, {290, "1"}, {290, "0"}},
       [](const o::ClassObjectData& d) {
         // The first 90 is the class version and the rest are day and milliseconds in turn. The
         // first 91 announces three dates but values exist for two, so the third is padded with
         // zeros. The second 91 announces two hours, which take both 290 values, in order, for
         // this output type.
         const auto& s = std::get<o::SunStudy>(d.value);
         EXPECT_EQ(s.class_version, 5);
         ASSERT_EQ(s.dates.size(), 3u);
         EXPECT_EQ(s.dates[1].milliseconds, 200);
         EXPECT_EQ(s.dates[2].julian_day, 0);
         EXPECT_EQ(s.hours, (std::vector<bool>{true, false}));
       }},
      {"light list keeps every light handle after the own handle",
       {{0, "LIGHTLIST"}, {5, "10"}, {100, "AcDbLightList"}, {90, "1"}, {90, "2"}, {5, "2A"}, {1, "L1"}, {5, "2B"},
        {1, "L2"}},
       [](const o::ClassObjectData& d) {
         // The first 5 is the record's own handle, and the frame has taken it before the lights
         // are read. The two that follow pair up by position with the names in code 1: 2A with L1,
         // 2B with L2.
         const auto& s = std::get<o::LightList>(d.value);
         ASSERT_EQ(s.lights.size(), 2u);
         EXPECT_EQ(s.lights[0].light, 0x2Au);
         EXPECT_EQ(s.lights[1].name, "L2");
       }},
      {"light list with a negative count", {{0, "LIGHTLIST"}, {100, "AcDbLightList"}, {90, "1"}, {90, "-5"}},
       [](const o::ClassObjectData& d) { EXPECT_TRUE(std::get<o::LightList>(d.value).lights.empty()); }},
      {"render settings of AC1032: version less one, fifth 290 predefined",
       {{0, "RENDERSETTINGS"}, {100, "AcDbRenderSettings"}, {90, "2"}, {290, "0"}, {290, "0"}, {290, "0"},
        {290, "0"}, {290, "1"}},
       [](const o::ClassObjectData& d) {
         // For AC1032 the stored version 2 reads as 1, and the fifth 290 is the predefined flag.
         // The AC1024 case below feeds the same pairs with release 7: the version stays 2 and the
         // fifth 290 is left alone, so the layout depends on the release and not on the groups
         // present.
         const auto& s = std::get<o::RenderSettings>(d.value);
         EXPECT_EQ(s.common.class_version, 1);
         EXPECT_TRUE(s.common.has_predefined);
       }},
      {"render settings of AC1024 keep version and no predefined flag",
       {{0, "RENDERSETTINGS"}, {100, "AcDbRenderSettings"}, {90, "2"}, {290, "0"}, {290, "0"}, {290, "0"},
        {290, "0"}, {290, "1"}},
       [](const o::ClassObjectData& d) {
         const auto& s = std::get<o::RenderSettings>(d.value);
         EXPECT_EQ(s.common.class_version, 2);
         EXPECT_FALSE(s.common.has_predefined);
       },
       7},
      {"RapidRT settings of AC1027: version plus one",
       {{0, "RAPIDRTRENDERSETTINGS"}, {100, "AcDbRenderSettings"}, {90, "1"}, {100, "AcDbRapidRTRenderSettings"},
        {90, "4"}, {70, "2"}},
       [](const o::ClassObjectData& d) {
         // For AC1027 the 90 under AcDbRenderSettings is raised from 1 to 2. The 90 under the
         // second marker is a version of its own and is taken as it stands, 4.
         const auto& s = std::get<o::RapidRtRenderSettings>(d.value);
         EXPECT_EQ(s.common.class_version, 2);
         EXPECT_EQ(s.rapidrt_class_version, 4);
         EXPECT_EQ(s.render_target, 2);
       },
       8},
      {"fog colour keeps the low byte",
       {{0, "RENDERENVIRONMENT"}, {100, "AcDbRenderEnvironment"}, {280, "300"}, {280, "7"}},
       [](const o::ClassObjectData& d) {
         // 300 is 256 + 44, so the low byte is 44. The value wraps here, unlike a 16-bit integer
         // out of range, which reads as 0.
         const auto& s = std::get<o::RenderEnvironment>(d.value);
         EXPECT_EQ(s.fog_color_red, 44);
         EXPECT_EQ(s.fog_color_green, 7);
       }},
      {"IBL background is stored as the RapidRT environment",
       {{0, "IBL_BACKGROUND"}, {100, "AcDbIBLBackground"}, {90, "1"}, {290, "1"}, {1, "sky.hdr"}, {340, "3F"}},
       [](const o::ClassObjectData& d) {
         // Two record names share one data kind. As dxf_name follows the kind that is stored, the
         // data reports the RapidRT name although the record came in under the IBL name.
         const auto& s = std::get<o::RapidRtRenderEnvironment>(d.value);
         EXPECT_EQ(s.image_file_name, "sky.hdr");
         EXPECT_EQ(s.secondary_background, 0x3Fu);
         EXPECT_EQ(d.dxf_name(), "RAPIDRTRENDERENVIRONMENT");
       }},
      {"image background offset without scale",
       {{0, "IMAGE_BACKGROUND"}, {100, "AcDbImageBackground"}, {140, "1.5"}, {150, "2.5"}},
       [](const o::ClassObjectData& d) {
         // The absent scale reads as 0.0, not as 1.0; nothing fills in a neutral scale.
         const auto& s = std::get<o::ImageBackground>(d.value);
         EXPECT_EQ(s.offset.x, 1.5);
         EXPECT_EQ(s.offset.y, 2.5);
         EXPECT_EQ(s.scale.x, 0.0);
       }},
      {"data link: first 304 is the message, the next ones the items",
       {{0, "DATALINK"}, {330, "1"}, {100, "AcDbDataLink"}, {1, "Adapter"}, {304, "msg"}, {94, "2"}, {330, "A1"},
        {304, "one"}, {330, "A2"}, {304, "two"}, {360, "5E"}},
       [](const o::ClassObjectData& d) {
         // The leading 330 is taken as the owner, so the items' handles begin with A1. All 304
         // texts share one queue, so the message has to be taken before the items: "msg" first,
         // then "one" for A1 and "two" for A2.
         const auto& s = std::get<o::DataLink>(d.value);
         EXPECT_EQ(s.trailing_text, "msg");
         ASSERT_EQ(s.custom_data.size(), 2u);
         EXPECT_EQ(s.custom_data[1].text, "two");
         EXPECT_EQ(s.custom_data[1].handle, 0xA2u);
         EXPECT_EQ(s.final_handle, 0x5Eu);
       }},
      {"data table of integer and text columns",
       {{0, "DATATABLE"}, {100, "AcDbDataTable"}, {70, "2"}, {90, "2"}, {91, "2"}, {1, "T"}, {92, "1"},
        {2, "A"}, {93, "4"}, {93, "5"}, {92, "3"}, {2, "B"}, {3, "x"}, {3, "y"}},
       [](const o::ClassObjectData& d) {
         // Each column takes its type from 92 and its name from 2, then as many cells as the 91
         // says, from the queue of its type: type 1 takes integers from 93, type 3 takes texts
         // from 3. With two rows, column A gets 4 and 5, column B gets x and y.
         const auto& t = std::get<o::DataTable>(d.value);
         ASSERT_EQ(t.columns.size(), 2u);
         EXPECT_EQ(t.columns[0].cell(1).integer, 5);
         EXPECT_EQ(t.columns[1].cell(0).text, "x");
       }},
      {"data table with no columns reads no cell type",
       {{0, "DATATABLE"}, {100, "AcDbDataTable"}, {90, "0"}, {91, "-1"}, {92, "9"}},
       [](const o::ClassObjectData& d) {
         // The 92 holds a type that would fail the record, but with no columns to build it is not
         // looked at. The row count of -1 is stored as read.
         const auto& t = std::get<o::DataTable>(d.value);
         EXPECT_TRUE(t.columns.empty());
         EXPECT_EQ(t.row_count, -1);
       }},
      {"context-data manager pads missing sub-managers",
       {{0, "CONTEXTDATAMANAGER"}, {100, "AcDbContextDataManager"}, {340, "11"}, {90, "3"}, {340, "12"},
        {91, "1"}, {350, "13"}, {3, "ACDB_ANNOTATIONSCALES"}},
       [](const o::ClassObjectData& d) {
         // Three sub-managers are announced and the record has values for one. The other two are
         // still built, from queues that have run dry, so the list keeps its announced length and
         // the last handle is 0.
         const auto& s = std::get<o::ContextDataManager>(d.value);
         ASSERT_EQ(s.sub_managers.size(), 3u);
         EXPECT_EQ(s.sub_managers[0].entries[0].name, "ACDB_ANNOTATIONSCALES");
         EXPECT_EQ(s.sub_managers[2].handle, 0u);
       }},
      {"view rep: a missing sketch is all defaults",
       {{0, "ACDBVIEWREP"}, {100, "AcDbViewRep"}, {90, "1"}, {90, "2"}, {90, "3"}, {90, "4"}, {90, "5"},
        {1, "N"}, {90, "6"}, {90, "7"}, {1, "M"}, {90, "8"}, {90, "9"}, {90, "10"}, {90, "11"}, {90, "12"},
        {90, "2"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "23"}, {10, "1"}, {20, "2"}, {30, "3"},
        {10, "4"}, {20, "5"}, {30, "6"}},
       [](const o::ClassObjectData& d) {
         // Twelve 90 values come before the sketch count, which is the thirteenth, here 2. Five
         // places further on stands the 23, the geometry kind of the first sketch, which takes
         // both points. The second sketch finds the queues empty, so its kind is 0 and it has no
         // points.
         const auto& v = std::get<o::ViewRep>(d.value);
         EXPECT_EQ(v.header_values[4], 5);
         EXPECT_EQ(v.second_name, "M");
         ASSERT_EQ(v.sketches.size(), 2u);
         EXPECT_EQ(v.sketches[0].geometry_kind, 23);
         ASSERT_EQ(v.sketches[0].points.size(), 2u);
         EXPECT_EQ(v.sketches[0].points[1].z, 6.0);
         EXPECT_EQ(v.sketches[1].geometry_kind, 0);
         EXPECT_TRUE(v.sketches[1].points.empty());
       }},
      {"view rep: object path of count -2 holds one handle, block path off keeps -1",
       {{0, "ACDBVIEWREP"}, {330, "1"}, {100, "AcDbViewRep"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"},
        {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"},
        {70, "0"}, {70, "0"}, {70, "0"}, {330, "A1"}, {330, "A2"}, {330, "A3"}, {330, "A4"}, {330, "A5"},
        {330, "A6"}, {330, "A7"}, {330, "A8"}, {90, "1"}, {1, ""}, {1, ""}, {1, "path"}, {70, "-2"},
        {90, "0"}, {360, "99"}, {290, "0"}, {290, "0"}, {290, "0"}, {290, "0"},
        {290, "0"}, {91, "4"}, {1, "after"}},
       [](const o::ClassObjectData& d) {
         // The eight data handles in code 330 are shared out strictly in order: A1 to A4 to the
         // handle list, A5 and A6 to the path handles, A7 to the object path and A8 to
         // eleventh_handle. Taking one too many or too few at any step shifts all that follow.
         const auto& v = std::get<o::ViewRep>(d.value);
         EXPECT_EQ(v.handles[6], 0xA4u);  // four of the seven handles are 330s
         EXPECT_EQ(v.path_handles[1], 0xA6u);
         ASSERT_EQ(v.object_paths.size(), 1u);
         EXPECT_EQ(v.object_paths[0].name, "path");
         // The path's count is the fourth 70, after three zeros. It is negative yet not empty, so
         // the general rule that a negative count means no items does not hold for this list.
         EXPECT_EQ(v.object_paths[0].handles, (std::vector<Handle>{0xA7}));
         EXPECT_FALSE(v.optional_handle.has_value());
         EXPECT_EQ(v.eleventh_handle, 0xA8u);
         EXPECT_FALSE(v.block_path.has_value());
       }},
      {"selection set of view representations",
       {{0, "ACDBSYMODELSPACEVIEWSELSET"}, {330, "1"}, {100, "AcDbViewRepModelSpaceViewSelSet"}, {90, "1"},
        {90, "2"}, {330, "A"}, {330, "B"}},
       [](const o::ClassObjectData& d) {
         EXPECT_EQ(std::get<o::ModelSpaceViewSelectionSet>(d.value).handles, (std::vector<Handle>{0xA, 0xB}));
       }},
      {"detail view style: codes counted per queue, colours by block when absent",
       {{0, "ACDBDETAILVIEWSTYLE"}, {100, "AcDbModelDocViewStyle"}, {70, "0"}, {3, "Metric50"},
        {100, "AcDbDetailViewStyle"}, {340, "A1"}, {90, "7"}, {71, "0"}, {340, "A2"}, {40, "2.5"}},
       [](const o::ClassObjectData& d) {
         // The two 340 handles are told apart by their order within code 340 alone; the 90 and 71
         // between them change nothing. The description stands under the first marker and the rest
         // under the second, so each is looked up under its own.
         const auto& s = std::get<o::DetailViewStyle>(d.value);
         EXPECT_EQ(s.head.description, "Metric50");
         EXPECT_EQ(s.flags, 7u);
         EXPECT_EQ(s.identifier_text_style, 0xA1u);
         EXPECT_EQ(s.arrow_symbol, 0xA2u);
         EXPECT_EQ(s.identifier_height, 2.5);
         EXPECT_EQ(s.arrow_symbol_color.kind(), Color::Kind::ByBlock);
       }},
      {"section view style hatch angles padded",
       {{0, "SECTIONVIEWSTYLE"}, {100, "AcDbSectionViewStyle"}, {40, "1"}, {40, "2"}, {40, "3"}, {40, "4"},
        {40, "5"}, {40, "6"}, {40, "7"}, {40, "8"}, {40, "9"}, {40, "10"}, {40, "0.5"}, {40, "1.5"},
        {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "3"}},
       [](const o::ClassObjectData& d) {
         // The hatch scale is the tenth 40, and the angles are what follows it. The ninth 90 gives
         // their number, 3, while two values remain, so the third angle is filled with 0.0.
         const auto& s = std::get<o::SectionViewStyle>(d.value);
         EXPECT_EQ(s.hatch_scale, 10.0);
         EXPECT_EQ(s.hatch_angles, (std::vector<double>{0.5, 1.5, 0.0}));
       }},
      {"point cloud definition of the Ex kind reads only its own marker",
       {{0, "ACDBPOINTCLOUDDEF_EX"}, {100, "AcDbPointCloudDef"}, {90, "3"}, {100, "AcDbPointCloudDefEx"},
        {90, "4"}, {10, "x"}, {20, "2"}, {30, "3"}, {160, "123456789012"}},
       [](const o::ClassObjectData& d) {
         // The 90 under AcDbPointCloudDef is ignored and the one under the Ex marker gives 4. The
         // text "x" converts to 0.0 without disturbing the other coordinates. The point count is
         // far above 4294967295, so it needs a 64-bit conversion.
         const auto& s = std::get<o::PointCloudDefEx>(d.value);
         EXPECT_EQ(s.body.class_version, 4);
         EXPECT_EQ(s.body.extents_min.x, 0.0);
         EXPECT_EQ(s.body.extents_min.y, 2.0);
         EXPECT_EQ(s.body.point_count, 123456789012u);
       }},
      {"colour map: an empty first ramp list, a second of two ramps",
       {{0, "POINTCLOUDCOLORMAP"}, {100, "AcDbPointCloudColorMap"}, {70, "1"}, {1, "i"}, {1, "e"}, {1, "c"},
        {90, "0"}, {90, "2"}, {1, "r1"}, {70, "1"}, {90, "-1"}, {1, "t1"}, {1, "r2"}, {70, "2"}, {90, "1"},
        {91, "255"}, {290, "1"}, {1, "t2"}},
       [](const o::ClassObjectData& d) {
         // The first three texts of code 1 are names of the map, and the two ramp counts, 0 and 2,
         // come from the 90 queue, as do the colour counts. Ramp r1 has count -1 and so takes no
         // colour, and its closing name t1 is next in the text queue. Ramp r2 takes one colour
         // before t2.
         const auto& s = std::get<o::PointCloudColorMap>(d.value);
         EXPECT_TRUE(s.color_ramps.empty());
         ASSERT_EQ(s.classification_ramps.size(), 2u);
         EXPECT_TRUE(s.classification_ramps[0].colors.empty());
         EXPECT_EQ(s.classification_ramps[0].trailing_name, "t1");
         EXPECT_EQ(s.classification_ramps[1].colors[0].color, 255u);
       }},
      {"coordination model is the Navisworks kind",
       {{0, "COORDINATION_MODEL_DEFINITION"}, {100, "AcDbNavisworksModelDef"}, {1, "m.nwd"}, {11, "4"}},
       [](const o::ClassObjectData& d) {
         const auto& s = std::get<o::NavisworksModelDef>(d.value);
         EXPECT_EQ(s.path, "m.nwd");
         EXPECT_EQ(s.extents_max.x, 4.0);
       }},
      {"spatial index time stamp before the epoch",
       {{0, "SPATIAL_INDEX"}, {100, "AcDbIndex"}, {40, "-0.25"}, {100, "AcDbSpatialIndex"}},
       [](const o::ClassObjectData& d) {
         // The day is rounded down, not cut towards zero, so that the milliseconds are not
         // negative: -0.25 is day -1 plus 0.75 of a day, and 0.75 * 86400000 = 64800000.
         const auto& s = std::get<o::SpatialIndex>(d.value);
         EXPECT_EQ(s.timestamp_day, -1);
         EXPECT_EQ(s.timestamp_milliseconds, 64800000);
       }},
      {"spatial index keeps its six reals and its handles, padded to the count",
       {{0, "SPATIAL_INDEX"}, {330, "C"}, {100, "AcDbIndex"}, {40, "10.75"}, {100, "AcDbSpatialIndex"}, {40, "1"}, {40, "2"},
        {40, "3"}, {40, "4"}, {40, "5"}, {40, "6"}, {90, "3"}, {330, "2F"}, {90, "0"}},
       [](const o::ClassObjectData& d) {
         // The time stamp and the six reals share code 40 but stand under different markers, so
         // the stamp does not use up the first real. The count of 3 finds one handle, since the
         // leading 330 went to the owner, and the other two are 0.
         const auto& s = std::get<o::SpatialIndex>(d.value);
         EXPECT_EQ(s.timestamp_day, 10);
         EXPECT_EQ(s.timestamp_milliseconds, 64800000);
         EXPECT_EQ(s.reals, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
         EXPECT_EQ(s.handles, (std::vector<Handle>{0x2F, 0, 0}));
       }},
      {"spatial index time stamp that is not a number saturates to zero",
       {{0, "SPATIAL_INDEX"}, {100, "AcDbIndex"}, {40, "nan"}},
       [](const o::ClassObjectData& d) {
         // The text converts to a NaN, so the stamp relies on the saturating conversion for both
         // of its parts.
         const auto& s = std::get<o::SpatialIndex>(d.value);
         EXPECT_EQ(s.timestamp_day, 0);
         EXPECT_EQ(s.timestamp_milliseconds, 0);
       }},
      {"layer filter keeps the announced names",
       {{0, "LAYERFILTER"}, {100, "AcDbLayerFilter"}, {90, "2"}, {8, "A"}, {8, "B"}, {8, "C"}},
       [](const o::ClassObjectData& d) {
         // The count limits the list as well as padding it: with 2 announced, the third name is
         // left out.
         EXPECT_EQ(std::get<o::LayerFilter>(d.value).names, (std::vector<SharedName>{"A", "B"}));
       }},
      {"section settings: four blocks at most, markers skipped",
       {{0, "SECTION_SETTINGS"}, {100, "AcDbSectionSettings"}, {90, "1"}, {91, "9"}, {1, "SectionTypeSettings"},
        {1, "SectionTypeSettings"}, {1, "out.dwg"}, {93, "1"}, {62, "-300"}, {2, "SectionGeometrySettings"},
        {1, "plot"}},
       [](const o::ClassObjectData& d) {
         // The announced 9 is cut to four blocks. Both marker texts in code 1 have to be passed
         // over, or the first block's file name would be "SectionTypeSettings" instead of
         // "out.dwg".
         const auto& s = std::get<o::SectionSettings>(d.value);
         ASSERT_EQ(s.type_settings.size(), 4u);
         EXPECT_EQ(s.type_settings[0].destination_file, "out.dwg");
         ASSERT_EQ(s.type_settings[0].geometry_settings.size(), 1u);
         const auto& g = s.type_settings[0].geometry_settings[0];
         // The colour -300 ends at 255, the highest index. Keeping the low byte, as the fog colour
         // does, would give 212.
         EXPECT_EQ(g.color.palette_index(), 255);
         EXPECT_EQ(g.hatch_pattern_name, "");
         EXPECT_EQ(g.plot_style, "plot");
       }},
      {"motion path frames as 16-bit values",
       {{0, "MOTIONPATH"}, {100, "AcDbMotionPath"}, {90, "1"}, {340, "A"}, {340, "B"}, {340, "C"}, {90, "30"},
        {90, "24"}, {290, "1"}},
       [](const o::ClassObjectData& d) {
         // The third of the 340 handles is the view record. The first 90 comes before the frame
         // count, so 30 and 24 are the second and third values of that queue.
         const auto& s = std::get<o::MotionPath>(d.value);
         EXPECT_EQ(s.view_table_record, 0xCu);
         EXPECT_EQ(s.frames, 30);
         EXPECT_EQ(s.frame_rate, 24);
         EXPECT_TRUE(s.corner_deceleration);
       }},
      {"VBA project bytes from its chunks",
       {{0, "VBA_PROJECT"}, {100, "AcDbVbaProject"}, {90, "8"}, {310, "D0CF11E0"}, {310, "A1B11AE1 "},
        {310, "0G12"}},
       [](const o::ClassObjectData& d) {
         // The chunks are joined in order and decoded pair by pair. The trailing blank adds no
         // byte, and in "0G12" the pair that is not hex is left out while 12 is kept. The result
         // is nine bytes although the 90 announces 8, so the announced size does not cut the data.
         const auto& s = std::get<o::VbaProject>(d.value);
         EXPECT_EQ(s.payload.encode(),
                   (std::vector<std::uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0x12}));
       }},
      {"document options read no values", {{0, "CSACDOCUMENTOPTIONS"}, {90, "3"}},
       [](const o::ClassObjectData& d) { EXPECT_EQ(std::get<o::DocumentOptions>(d.value).value, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = read_class_pairs(c.pairs, c.release);
    // The assertion ends the whole test at the first record that cannot be read, because the check
    // below uses the result. A failed EXPECT inside a check lets the remaining cases run.
    ASSERT_TRUE(r.has_value()) << r.error().message();
    c.check(r->data);
  }
}

TEST(ClassObjectRecords, DataTableWithAnUnknownCellTypeFails) {
  // The first column has type 1 and reads its one cell; the failure comes from the second column,
  // whose type is 7. A type that is not known leaves no way to tell which code holds the cells, so
  // the record as a whole is refused.
  auto r = read_class_pairs({{0, "DATATABLE"}, {100, "AcDbDataTable"}, {90, "2"}, {91, "1"}, {92, "1"},
                             {93, "1"}, {92, "7"}});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message().find("DATATABLE cell type 7"), std::string::npos);
  // A missing cell type reads as 0 and fails alike.
  EXPECT_FALSE(read_class_pairs({{0, "DATATABLE"}, {100, "AcDbDataTable"}, {90, "1"}}).has_value());
}

// Announced counts that multiply (columns by rows, sub-managers by entries, sketches by their
// lists, ramps by colours) build no more items than the record holds values, plus a fixed pad.
TEST(ClassObjectRecords, NestedCountsCostAtMostTheRecordsOwnSize) {
  // The value is below 2147483647 on purpose. A larger one would not convert to 32 bits and would
  // read as 0, and the test would then pass without ever meeting a large count.
  const std::string big = "2000000000";
  struct Case {
    const char* what;
    TextPairs pairs;
  };
  // Each row puts large or multiplying counts on two levels, or on two lists of one record. The
  // data table, for example, asks for two columns of two billion text cells with no cell value
  // present.
  const std::vector<Case> cases = {
      {"data table", {{0, "DATATABLE"}, {100, "AcDbDataTable"}, {90, "2"}, {91, big}, {92, "3"}, {92, "3"}}},
      {"context-data manager", {{0, "CONTEXTDATAMANAGER"}, {100, "AcDbContextDataManager"}, {90, big}, {91, big}, {91, big}}},
      {"view rep sketches", {{0, "ACDBVIEWREP"}, {100, "AcDbViewRep"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"},
                             {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"},
                             {90, "0"}, {90, big}, {90, "0"}, {90, "0"}, {90, big}}},
      {"colour ramps", {{0, "POINTCLOUDCOLORMAP"}, {100, "AcDbPointCloudColorMap"}, {90, big}, {90, big}, {90, big}}},
      {"sun study", {{0, "SUNSTUDY"}, {100, "AcDbSunStudy"}, {91, big}, {91, big}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    auto r = read_class_pairs(c.pairs);
    ASSERT_TRUE(r.has_value()) << r.error().message();
    std::size_t items = 0;
    // An outer item costs one and each inner item one more, so empty containers are counted too. A
    // kind without a branch here adds nothing and fails the check for more than zero items, so a
    // new case needs its own branch.
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, o::DataTable>) {
            for (const auto& col : v.columns) items += 1 + col.size();
          } else if constexpr (std::is_same_v<T, o::ContextDataManager>) {
            for (const auto& s : v.sub_managers) items += 1 + s.entries.size();
          } else if constexpr (std::is_same_v<T, o::ViewRep>) {
            for (const auto& k : v.sketches) items += 1 + k.references.size();
          } else if constexpr (std::is_same_v<T, o::PointCloudColorMap>) {
            for (const auto& ramp : v.color_ramps) items += 1 + ramp.colors.size();
            for (const auto& ramp : v.classification_ramps) items += 1 + ramp.colors.size();
          } else if constexpr (std::is_same_v<T, o::SunStudy>) {
            items += v.dates.size() + v.hours.size();
          }
        },
        r->data.value);
    // The pad is granted once for the record, not once for each list; otherwise the bound would
    // grow with the number of outer items. The pairs counted are those of the case itself, as the
    // helper adds its closing pair to a copy.
    EXPECT_LE(items, static_cast<std::size_t>(rd::SubclassValueQueues::kPadItems) + c.pairs.size());
    // The limit must not be met by throwing the lists away: some padded items have to remain.
    EXPECT_GT(items, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

// The reference DXF of the TS1 drawing holds a data table filed under its record name as marker,
// whose last column (cell type 6) holds object references.
TEST(ClassObjectRecords, ReferenceDataTableWithObjectReferenceColumnReads) {
  const auto root = fixtures_dir();
  if (root.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  const std::string text = read_text_file(root / "r2000" / "TS1.reference.dxf");
  if (text.empty()) GTEST_SKIP() << "TS1 reference DXF absent";
  const std::size_t objects = text.find("OBJECTS");
  ASSERT_NE(objects, std::string::npos);
  // The search starts at the OBJECTS section because the name can occur earlier in the file, for
  // instance among the class declarations. The pattern begins with a bare line feed, so it matches
  // with either kind of line ending.
  const std::size_t at = text.find("\nACDBDATATABLE", objects);
  ASSERT_NE(at, std::string::npos);
  // This steps back to the group code line above the name, so the cut text begins with a complete
  // 0 pair. The rest of the file stays behind it, and the reader stops by itself at the next 0
  // group.
  const std::size_t code_line = text.rfind("  0", at);
  const std::string record = text.substr(code_line);
  rd::DxfTextReader stream(as_bytes(record));
  rd::SectionReader sr(stream);
  auto name = stream.read_pair();
  ASSERT_TRUE(name && *name);
  auto r = rd::read_class_object(sr, (*name)->value, 4);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  const auto& t = std::get<o::DataTable>(r->data.value);
  EXPECT_EQ(t.flags, 2);
  EXPECT_EQ(t.row_count, 15);
  ASSERT_EQ(t.columns.size(), 4u);
  EXPECT_EQ(t.columns[0].value_type, 2);
  EXPECT_EQ(t.columns[0].cell(0).real, 4635.0);
  EXPECT_EQ(t.columns[3].value_type, 6);
  ASSERT_EQ(t.columns[3].size(), 15u);
  EXPECT_EQ(t.columns[3].cell(0).handle, 0x300u);
  // The fifteen rows hold consecutive handles at both ends of the range: 0x300 + 14 = 0x30E.
  EXPECT_EQ(t.columns[3].cell(14).handle, 0x30Eu);
  EXPECT_TRUE(t.validate().has_value());
  // Written (the references as 360 groups) and read again, the table is the same.
  std::string out;
  io::dxf::writer::DxfTextWriter w(out);
  io::dxf::writer::DxfSectionWriter s(w, DxfVersion::AC1015);
  bool written = false;
  ASSERT_TRUE(io::dxf::writer::write_class_object(s, *r, written).has_value());
  // Success of the call does not by itself say that a record went out, which is why the flag is
  // tested apart from the result.
  ASSERT_TRUE(written);
  EXPECT_NE(out.find("360\r\n30E\r\n"), std::string::npos);
  // The output holds this one record and no 0 group after it, so the reader must also accept the
  // end of the text as the end of a record.
  rd::DxfTextReader again(as_bytes(out));
  rd::SectionReader sr2(again);
  auto name2 = again.read_pair();
  ASSERT_TRUE(name2 && *name2);
  auto back = rd::read_class_object(sr2, (*name2)->value, 4);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(std::get<o::DataTable>(back->data.value), t);
}

// The sun's true colour goes out as 421 after its index (from release 2004 on) and comes back.
TEST(ClassObjectRecords, SunTrueColourIsWrittenAndReadBack) {
  o::ClassObject sun;
  sun.handle = 0x20;
  sun.owner = 0x1;
  o::Sun v;
  v.class_version = 1;
  // As one number the colour is 250 * 65536 + 200 * 256 + 100 = 16435300, the value looked for in
  // the output below.
  v.color = Color::true_color(0xFA, 0xC8, 0x64);
  sun.data.value = v;
  for (const DxfVersion target : {DxfVersion::AC1021, DxfVersion::AC1015}) {
    SCOPED_TRACE(as_str(target));
    std::string out;
    io::dxf::writer::DxfTextWriter w(out);
    io::dxf::writer::DxfSectionWriter s(w, target);
    bool written = false;
    ASSERT_TRUE(io::dxf::writer::write_class_object(s, sun, written).has_value());
    ASSERT_TRUE(written);
    // AC1018 is release 2004. Of the two targets AC1021 lies above that limit and AC1015 below it,
    // so the loop covers both sides.
    const bool from_2004 = target >= DxfVersion::AC1018;
    EXPECT_EQ(out.find("421\r\n16435300\r\n") != std::string::npos, from_2004);
    rd::DxfTextReader again(as_bytes(out));
    rd::SectionReader sr(again);
    auto name = again.read_pair();
    ASSERT_TRUE(name && *name);
    auto back = rd::read_class_object(sr, (*name)->value, 9);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    const Color got = std::get<o::Sun>(back->data.value).color;
    // Without a 421 group only the index is left, so the colour comes back as the nearest palette
    // entry and not as the true colour. That loss is expected for the older target.
    EXPECT_EQ(got, from_2004 ? v.color : Color::from_index(v.color.approximate_index()));
  }
}

// Through the OBJECTS section: the class objects are stored under their handles, a section view
// style fills the document's settings, and a data table that cannot be read is kept unknown.
TEST(ClassObjectRecords, SectionStoresClassObjectsAndKeepsAnUnreadableTable) {
  // The section view style appears here under its ACDB name, while the case table reads it without
  // that prefix, and the line-style definition is spelled in lower case. The table has cell type
  // 9, so it fails in the reader while the records around it must still be stored.
  TextPairs pairs = {{0, "SECTION"}, {2, "OBJECTS"},
                     {0, "SUN"}, {5, "20"}, {330, "1"}, {100, "AcDbSun"}, {90, "1"},
                     {0, "ACDBSECTIONVIEWSTYLE"}, {5, "21"}, {330, "1"}, {100, "AcDbModelDocViewStyle"},
                     {100, "AcDbSectionViewStyle"}, {90, "42"}, {340, "0"}, {340, "0"}, {340, "0"},
                     {40, "1"}, {40, "2.5"},
                     {0, "DATATABLE"}, {5, "22"}, {330, "1"}, {100, "AcDbDataTable"}, {90, "1"}, {91, "1"},
                     {92, "9"}, {1001, "APP"}, {1000, "kept"},
                     {0, "lsdefinition"}, {5, "23"}, {100, "AcDbLSDefinition"}, {1, "Dgn"},
                     {0, "ENDSEC"}, {0, "EOF"}};
  const std::string text = dxf_text(pairs);
  auto r = rd::read_dxf(as_bytes(text));
  ASSERT_TRUE(r.has_value()) << r.error().message();
  const auto& doc = r->document;
  const auto* sun = doc.objects.find(0x20);
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(sun->as<o::ClassObject>(), nullptr);
  EXPECT_EQ(std::get<o::Sun>(sun->as<o::ClassObject>()->data.value).class_version, 1);
  // The settings are filled from the same queue order as the style itself: the first 40 is the
  // identifier height and the second the arrow size.
  EXPECT_EQ(doc.section_view_settings.identifier_height, 1.0);
  EXPECT_EQ(doc.section_view_settings.arrow_symbol_size, 2.5);
  // Bits are counted from 0, so 42 = 2 + 8 + 32.
  EXPECT_TRUE(doc.section_view_settings.flag_bit1);  // 42 = bits 1, 3, 5
  EXPECT_TRUE(doc.section_view_settings.flag_bit5);
  EXPECT_EQ(doc.section_view_settings.no_arrow_symbols, 1);
  const auto* table = doc.objects.find(0x22);
  ASSERT_NE(table, nullptr);
  // The failure does not reach the caller of read_dxf; the handle leads to a generic stored record
  // in place of a class object, so references to 22 still find something.
  const auto* kept = table->as<o::StoredRecordObject>();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->dxf_name, "DATATABLE");
  ASSERT_TRUE(kept->pairs.has_value());
  // The last pair kept is the extended data, which shows that the pairs run to the very end of the
  // record and not just to the group that failed.
  EXPECT_EQ(kept->pairs->back(), (std::pair<std::int32_t, std::string>{1000, "kept"}));
  // The message says what became of the record: its pairs are kept, not its data dropped.
  bool noted = false;
  for (const auto& n : doc.notifications.notifications())
    noted = noted || n.message == "Object record DATATABLE could not be read, kept as its pairs: "
                                  "Invalid file format: DATATABLE cell type 9";
  EXPECT_TRUE(noted);
  const auto* dgn = doc.objects.find(0x23);
  ASSERT_NE(dgn, nullptr);
  ASSERT_NE(dgn->as<o::DgnLineStyle>(), nullptr);
  EXPECT_EQ(std::get<o::DgnLsDefinition>(dgn->as<o::DgnLineStyle>()->data).name, "Dgn");
}

// --- DGN line styles ---------------------------------------------------------------------------

Result<o::DgnLineStyle> read_dgn_pairs(TextPairs pairs) {
  // The contract is the same as for read_class_pairs, with the closing pair checked afterwards.
  // There is no release argument, so these layouts do not vary with the version.
  pairs.push_back({0, "NEXT"});
  const std::string text = dxf_text(pairs);
  rd::DxfTextReader stream(as_bytes(text));
  rd::SectionReader sr(stream);
  auto name = stream.read_pair();
  EXPECT_TRUE(name && *name);
  auto r = rd::read_dgn_linestyle_object(sr, (*name)->value);
  auto next = stream.read_pair();
  EXPECT_TRUE(next && *next && (*next)->value == "NEXT");
  return r;
}

TEST(DgnLineStyleRecords, ComponentsReadTheirOwnMarker) {
  {
    SCOPED_TRACE("symbol component in lower case, defaults of 1.0, first 91 dropped, second 90 kept");
    auto r = read_dgn_pairs({{0, "lssymbolcomponent"}, {5, "2F"}, {330, "1"}, {100, "AcDbLSSymbolComponent"},
                             {1, "S"}, {90, "3"}, {90, "4"}, {91, "1"}, {310, "0102030405060708090A0B0C0D0E0F1011"}});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->handle, 0x2Fu);
    const auto& c = std::get<o::DgnLsComponent>(r->data);
    EXPECT_EQ(c.component_kind(), 0);
    EXPECT_EQ(c.name, "S");
    // The first 90 becomes the value and the second has no field to go to, so it ends up in
    // kept_groups. The 91 is neither stored there nor counted, which is why the list has one
    // entry.
    EXPECT_EQ(c.value, 3u);
    EXPECT_EQ(c.real, 1.0);
    // The 310 text holds 17 bytes, 01 to 11 in hex. The identifier takes 16, so its last byte is
    // 10 and the extra one is cut off.
    EXPECT_EQ(c.identifier[15], 0x10);
    const auto& s = std::get<o::DgnLsSymbolComponent>(c.data.shape);
    EXPECT_EQ(s.first_real, 1.0);
    EXPECT_EQ(s.second_real, 1.0);
    ASSERT_EQ(c.kept_groups.size(), 1u);
    EXPECT_EQ(c.kept_groups[0].code, 90);
  }
  {
    SCOPED_TRACE("point component: count 2, one reference");
    auto r = read_dgn_pairs({{0, "LSPOINTCOMPONENT"}, {100, "AcDbLSPointComponent"}, {93, "2"}, {340, "A"},
                             {341, "B"}, {41, "0.5"}});
    ASSERT_TRUE(r.has_value());
    const auto& p = std::get<o::DgnLsPointComponent>(std::get<o::DgnLsComponent>(r->data).data.shape);
    // The count decides the length. The single 341 and 41 go to the first symbol, and the second
    // is padded with handle 0. The 340 is a different queue and does not become a symbol.
    ASSERT_EQ(p.symbols.size(), 2u);
    EXPECT_EQ(p.symbols[0].symbol, 0xBu);
    EXPECT_EQ(p.symbols[0].reals[0], 0.5);
    EXPECT_EQ(p.symbols[1].symbol, 0u);
  }
  {
    SCOPED_TRACE("point component: count 1, two references; the second is kept");
    auto r = read_dgn_pairs({{0, "LSPOINTCOMPONENT"}, {100, "AcDbLSPointComponent"}, {93, "1"}, {341, "B"},
                             {341, "C"}, {96, "4"}, {96, "5"}});
    ASSERT_TRUE(r.has_value());
    const auto& c = std::get<o::DgnLsComponent>(r->data);
    const auto& p = std::get<o::DgnLsPointComponent>(c.data.shape);
    ASSERT_EQ(p.symbols.size(), 1u);
    EXPECT_EQ(p.symbols[0].last_value, 4u);
    // Each code keeps its own surplus: the second 341 and the second 96 both lie past the count of
    // 1. The kept value is already typed, so a handle code has to be fetched as a Handle and a
    // real as a double.
    ASSERT_EQ(c.kept_groups.size(), 2u);
    EXPECT_EQ(c.kept_groups[0].code, 341);
    EXPECT_EQ(std::get<Handle>(c.kept_groups[0].value), 0xCu);
    EXPECT_EQ(c.kept_groups[1].code, 96);
  }
  {
    SCOPED_TRACE("stroke pattern: count 1 builds the first of three strokes, mode masked, the rest kept");
    auto r = read_dgn_pairs({{0, "LSSTROKEPATTERNCOMPONENT"}, {100, "AcDbLSStrokePatternComponent"}, {281, "6"},
                             {93, "1"}, {43, "1"}, {43, "2"}, {43, "3"}});
    ASSERT_TRUE(r.has_value());
    const auto& c = std::get<o::DgnLsComponent>(r->data);
    const auto& p = std::get<o::DgnLsStrokePatternComponent>(c.data.shape).pattern;
    // The mode is masked: of 6 = 4 + 2 only the 2 remains.
    EXPECT_EQ(p.stroke_flags, 2);
    ASSERT_EQ(p.strokes.size(), 1u);
    EXPECT_EQ(p.strokes[0].reals[0], 1.0);
    // The values past the count are not lost: they go back out with the record.
    ASSERT_EQ(c.kept_groups.size(), 2u);
    EXPECT_EQ(c.kept_groups[0].code, 43);
    EXPECT_EQ(std::get<double>(c.kept_groups[0].value), 2.0);
    EXPECT_EQ(std::get<double>(c.kept_groups[1].value), 3.0);
  }
  {
    SCOPED_TRACE("compound: two handles and no reals");
    auto r = read_dgn_pairs({{0, "LSCOMPOUNDCOMPONENT"}, {100, "AcDbLSCompoundComponent"}, {340, "1A"}, {340, "1B"}});
    ASSERT_TRUE(r.has_value());
    const auto& c = std::get<o::DgnLsCompoundComponent>(std::get<o::DgnLsComponent>(r->data).data.shape);
    // The record carries no count, so each 340 makes one entry. The missing offsets read as 0.0,
    // unlike the reals of the symbol component, which default to 1.0.
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[1].component, 0x1Bu);
    EXPECT_EQ(c.entries[1].offset, 0.0);
  }
  {
    SCOPED_TRACE("definition: header groups under another marker stay kept");
    auto r = read_dgn_pairs({{0, "LSDEFINITION"}, {1, "early"}, {100, "AcDbLSDefinition"}, {1, "Def"},
                             {340, "77"}, {292, "1"}});
    ASSERT_TRUE(r.has_value());
    const auto& d = std::get<o::DgnLsDefinition>(r->data);
    EXPECT_EQ(d.name, "Def");
    EXPECT_EQ(d.root_component, 0x77u);
    EXPECT_TRUE(d.flags[1]);
    EXPECT_EQ(d.first_real, 0.0);
    ASSERT_EQ(d.kept_groups.size(), 1u);
    // The early name stands before the first marker, so it must not be taken as the definition's
    // name. It is kept together with its empty marker, which records where in the record it
    // belongs.
    EXPECT_EQ(d.kept_groups[0].subclass, "");
  }
}

// A count of 93 with no bound in the record is clamped, never reserved from.
TEST(DgnLineStyleRecords, HugeCountsAreClamped) {
  const auto start = std::chrono::steady_clock::now();
  // 2147483647 is the largest 32-bit value, so it converts as a valid count and meets the clamp
  // itself instead of turning into 0.
  auto r = read_dgn_pairs({{0, "LSINTERNALCOMPONENT"}, {100, "AcDbLSInternalComponent"}, {93, "2147483647"}});
  ASSERT_TRUE(r.has_value());
  const auto& ic = std::get<o::DgnLsInternalComponent>(std::get<o::DgnLsComponent>(r->data).data.shape);
  EXPECT_LE(ic.pattern.strokes.size(), 10000u);
  auto p = read_dgn_pairs({{0, "LSPOINTCOMPONENT"}, {100, "AcDbLSPointComponent"}, {93, "-3"}, {341, "1"}});
  ASSERT_TRUE(p.has_value());
  // A 341 is present, but the negative count still means no symbols.
  EXPECT_TRUE(std::get<o::DgnLsPointComponent>(std::get<o::DgnLsComponent>(p->data).data.shape).symbols.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// --- round trip on real drawings ---------------------------------------------------------------

// The OBJECTS records of a DXF text whose names the two readers serve: (name, record text up to
// its extended data).
std::vector<std::pair<std::string, std::string>> class_records_of(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  // The name is matched as a full line, so text that merely contains the word does not start the
  // search.
  const std::size_t objects = text.find("\r\nOBJECTS\r\n");
  if (objects == std::string::npos) return out;
  // This goes back to the 0 group that opens the section, so the first step of the loop lands on
  // the first object.
  std::size_t at = text.rfind("\r\n  0\r\n", objects);
  for (;;) {
    at = text.find("\r\n  0\r\n", at + 1);
    if (at == std::string::npos) break;
    // The matched separator is seven characters long: two line-end characters, the three-character
    // code and two more line-end characters.
    const std::size_t name_at = at + 7;
    const std::size_t name_end = text.find("\r\n", name_at);
    const std::string name = text.substr(name_at, name_end - name_at);
    if (name == "ENDSEC") break;
    if (!rd::is_class_object_record_name(name) && !rd::is_dgn_linestyle_record_name(name)) continue;
    std::size_t end = text.find("\r\n  0\r\n", name_end);
    const std::size_t xdata = text.find("\r\n1001\r\n", name_end);
    // A record without extended data gives npos, the largest value of the type, so the comparison
    // leaves the end at the next 0 group.
    if (xdata < end) end = xdata;
    // The start skips the two line-end characters before the code, and because the length is still
    // counted from there, the cut runs two characters past the end position. It therefore includes
    // the line end of the last value, as a written record does.
    out.emplace_back(name, text.substr(at + 2, end - at));
  }
  return out;
}

TEST(ClassObjectRecordsFixtures, ClassObjectsOfAFewDrawingsWriteBackToTheSameBytes) {
  const auto root = fixtures_dir();
  if (root.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  // Between them: view styles, section manager and settings, suns, document options, the ACME
  // records and a data table.
  const char* drawings[] = {"r2018/LiveSection1.dwg", "r2018/civil3dtools_T0_fittings.dwg", "r13/example_r13.dwg",
                            "r2000/PolyLine2D.dwg", "r2000/tika_testDWGmech6.dwg", "r2010/Constraints.dwg"};
  std::size_t records = 0;
  for (const char* rel : drawings) {
    SCOPED_TRACE(rel);
    const auto bytes = file_bytes(root / rel);
    // A drawing that is not there is passed over, so the test works with a partial set; the count
    // of records tells afterwards whether anything was compared.
    if (bytes.empty()) continue;
    auto outcome = cli::read_drawing(bytes);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    // The order matters: fixing works on the document that is then prepared, and the writer needs
    // the results of both steps.
    const cli::FixResult fixes = cli::fix_drawing(outcome->document, std::nullopt);
    const cli::PreparedDrawing prepared = cli::prepare_drawing(outcome->document);
    auto text = cli::write_drawing(prepared, fixes);
    ASSERT_TRUE(text.has_value()) << text.error().message();
    const std::size_t ver = text->find("$ACADVER\r\n  1\r\n");
    ASSERT_NE(ver, std::string::npos);
    // The searched text is 15 characters long and the version name behind it has six. The version
    // is taken from the written text and not from the drawing, because the second read and write
    // must use the release this text was written for.
    const auto version = parse_dxf_version(text->substr(ver + 15, 6));
    ASSERT_TRUE(version.has_value());
    for (const auto& [name, record] : class_records_of(*text)) {
      SCOPED_TRACE(name);
      ++records;
      rd::DxfTextReader stream(as_bytes(record));
      rd::SectionReader sr(stream);
      auto first = stream.read_pair();
      ASSERT_TRUE(first && *first);
      std::string again;
      io::dxf::writer::DxfTextWriter w(again);
      io::dxf::writer::DxfSectionWriter s(w, *version);
      if (rd::is_dgn_linestyle_record_name(name)) {
        auto obj = rd::read_dgn_linestyle_object(sr, name);
        ASSERT_TRUE(obj.has_value()) << obj.error().message();
        ASSERT_TRUE(io::dxf::writer::write_dgn_line_style(s, *obj).has_value());
      } else {
        auto obj = rd::read_class_object(sr, name, static_cast<std::uint8_t>(*version));
        ASSERT_TRUE(obj.has_value()) << obj.error().message();
        bool written = false;
        // The flag is not tested here because it need not be: if nothing was written, the text
        // stays empty and the comparison below fails.
        ASSERT_TRUE(io::dxf::writer::write_class_object(s, *obj, written).has_value());
      }
      // Both sides come from the same writer, so the comparison tests that reading loses nothing
      // the writer puts out. It says nothing about whether the first text matches the drawing.
      EXPECT_EQ(again, record);
    }
  }
  // With no record compared the test would otherwise pass without having tested anything, so it
  // reports itself as skipped.
  if (records == 0) GTEST_SKIP() << "no class objects in the drawings found";
  std::printf("class objects written back: %zu records\n", records);
}

}  // namespace
}  // namespace drevanto::testing
