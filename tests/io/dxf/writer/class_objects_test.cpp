// The OBJECTS layouts of the class objects: the head, the release gates of the render settings
// and view styles, sun and sun study branches, and the VBA project pieces.
#include <string>

#include <gtest/gtest.h>

#include "io/dxf/writer/entities/geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/class_objects.hpp"
#include "objects/class_object.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::from_marker;
using testing::groups;
using testing::Pairs;
using testing::trimmed_pairs;
using testing::WriterHarness;
namespace obj = objects;

// Wraps one kind of value in an object with fixed handle 0x50 and owner 0x4F, which gives the
// "5=50 330=4F" of the expected heads. No record name is set here, because the object derives it
// from the kind it holds.
obj::ClassObject object_of(obj::ClassObjectValue v) {
  obj::ClassObject o;
  o.handle = 0x50;
  o.owner = 0x4F;
  o.data.value = std::move(v);
  return o;
}

// Expects both success and a written record. Tests for objects that are left out therefore have to
// call the writer themselves.
Pairs written(const obj::ClassObject& o, DxfVersion v = DxfVersion::AC1032) {
  WriterHarness h(v);
  bool w = false;
  const auto r = write_class_object(h.s, o, w);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  EXPECT_TRUE(w);
  return trimmed_pairs(h.out);
}

TEST(ClassObjectsWriter, HeadWritesReactorsAndDictionaryAndMarker) {
  // The colour is written in decimal: 0x00FF00 becomes 65280.
  obj::ClassObject o = object_of(obj::SolidBackground{1, 0x00FF00});
  EXPECT_EQ(written(o), groups("0=SOLID_BACKGROUND 5=50 330=4F 100=AcDbSolidBackground 90=1 90=65280"));
  // The reactor has the same handle as the owner, yet both are written: 330=4F inside the reactor
  // block, and again as the owner after the dictionary block.
  o.reactors = {0x4F};
  o.xdictionary_handle = 0x77;  // written whether or not the output holds it
  EXPECT_EQ(written(o), groups("0=SOLID_BACKGROUND 5=50 102={ACAD_REACTORS 330=4F 102=} 102={ACAD_XDICTIONARY "
                               "360=77 102=} 330=4F 100=AcDbSolidBackground 90=1 90=65280"));
  // This kind ends with the head and writes no subclass marker.
  EXPECT_EQ(written(object_of(obj::DocumentOptions{})), groups("0=CSACDOCUMENTOPTIONS 5=50 330=4F"));
}

TEST(ClassObjectsWriter, UnnamedKindWritesNothing) {
  WriterHarness h(DxfVersion::AC1032);
  // Starts as true, so the writer has to clear it for a value that holds no kind.
  bool w = true;
  ASSERT_TRUE(write_class_object(h.s, object_of(std::monostate{}), w));
  EXPECT_FALSE(w);
  EXPECT_TRUE(h.out.empty());
}

TEST(ClassObjectsWriter, RenderSettingsVersionShiftAndPredefinedFlag) {
  obj::RenderSettingsCommon c;
  c.class_version = 2;
  c.name = "Draft";
  // The flag is set for the three kinds alike, but the extra 290 at the end is expected only for
  // plain render settings from AC1027 on.
  c.has_predefined = true;
  struct Case {
    obj::ClassObjectValue value;
    DxfVersion target;
    const char* version;
    bool trailing;
  };
  obj::RapidRtRenderSettings rt;
  rt.common = c;
  obj::MentalRayRenderSettings mr;
  mr.common = c;
  // Stored version 2 is shifted by kind and target: plain settings write 3 from AC1027 on and 2
  // before, the rapid kind writes 1 at AC1027 alone, and the mental ray kind writes 3 at AC1032.
  const std::vector<Case> cases = {
      {obj::RenderSettings{c}, DxfVersion::AC1024, "2", false},
      {obj::RenderSettings{c}, DxfVersion::AC1027, "3", true},
      {obj::RenderSettings{c}, DxfVersion::AC1032, "3", true},
      {rt, DxfVersion::AC1027, "1", false},
      {rt, DxfVersion::AC1024, "2", false},
      {rt, DxfVersion::AC1032, "2", false},
      {mr, DxfVersion::AC1032, "3", false},
  };
  for (const Case& k : cases) {
    const obj::ClassObject o = object_of(k.value);
    SCOPED_TRACE(std::string(o.data.dxf_name()) + " " + std::to_string(static_cast<int>(k.target)));
    const Pairs p = from_marker(written(o, k.target), "AcDbRenderSettings");
    Pairs expected = groups(std::string("100=AcDbRenderSettings 90=") + k.version +
                            " 1=Draft 290=0 290=0 290=0 290=0 1= 1= 90=0");
    if (k.trailing) expected.emplace_back("290", "1");
    ASSERT_GE(p.size(), expected.size());
    EXPECT_EQ(Pairs(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // Plain settings end with the common part, so here the whole length must match; the other
    // kinds go on with a subclass of their own.
    if (std::holds_alternative<obj::RenderSettings>(k.value)) {
      EXPECT_EQ(p.size(), expected.size());
    }
    if (std::holds_alternative<obj::MentalRayRenderSettings>(k.value)) {
      EXPECT_EQ(p[expected.size()], (std::pair<std::string, std::string>{"100", "AcDbMentalRayRenderSettings"}));
      // The 45 pairs include the subclass marker checked just above, leaving 44 groups of data.
      EXPECT_EQ(p.size(), expected.size() + 45);
    }
  }
}

// A true colour goes out as its nearest index and, after it, as 421 itself.
TEST(ClassObjectsWriter, SunWritesNearestIndexAndFieldWidths) {
  obj::Sun s;
  s.class_version = 1;
  s.is_on = true;
  // Pure red is index 1 in group 63, and 421 holds 255 * 65536 = 16711680.
  s.color = Color::true_color(255, 0, 0);
  s.intensity = 1;
  s.julian_day = 2459000;
  s.time = 36000;
  s.shadow_type = 1;
  s.shadow_map_size = 256;
  s.shadow_softness = 1;
  EXPECT_EQ(written(object_of(s)), groups("0=SUN 5=50 330=4F 100=AcDbSun 90=1 290=1 63=1 421=16711680 40=1.0 291=0 91=2459000 "
                                          "92=36000 292=0 70=1 71=256 280=1"));
}

TEST(ClassObjectsWriter, SunStudyBranches) {
  obj::SunStudy s;
  s.class_version = 1;
  s.setup_name = "a";
  s.description = "b";
  // With output type 1 the sheet set groups 290, 3 and 4 are left out after 70; with type 0,
  // further down, they are written even when the 4 is empty. Empty lists still write their count
  // of 0.
  s.output_type = 1;
  EXPECT_EQ(from_marker(written(object_of(s)), "AcDbSunStudy"),
            groups("100=AcDbSunStudy 90=1 1=a 2=b 70=1 291=0 91=0 292=0 91=0 74=0 75=0 76=0 77=0 40=0.0 293=0 "
                   "294=0 340=0 341=0 342=0 343=0"));
  s.output_type = 0;
  s.sheet_set_name = "set";
  // Each date is written as two 90 groups after the count 91=1. The hours below reuse code 91 for
  // their own count, so only the position tells the two counts apart.
  s.dates = {{2459000, 1000}};
  // Brings in the groups 93, 94 and 95 after 292=1; with false, 292=0 is followed directly by the
  // count of hours.
  s.select_range_of_dates = true;
  s.start_time = 5;
  s.end_time = 6;
  s.interval = 7;
  s.hours = {true, false};
  EXPECT_EQ(from_marker(written(object_of(s)), "AcDbSunStudy"),
            groups("100=AcDbSunStudy 90=1 1=a 2=b 70=0 290=0 3=set 4= 291=0 91=1 90=2459000 90=1000 292=1 93=5 "
                   "94=6 95=7 91=2 290=1 290=0 74=0 75=0 76=0 77=0 40=0.0 293=0 294=0 340=0 341=0 342=0 343=0"));
}

// Shared by the two tests below, so a changed value here alters the expected groups of both.
obj::SectionViewStyle section_style() {
  obj::SectionViewStyle s;
  s.head.description = "Imperial24";
  s.flags = 78;
  s.first_extra_long = 3;
  s.first_extra_real = 0.18;
  s.second_extra_long = 1;
  // This real is written apart from second_extra_long: 90=1 stands right after 40=0.18, but
  // 40=0.24 comes only at the end of the part opened by 71=2.
  s.second_extra_real = 0.24;
  s.hatch_pattern = "ANSI31";
  return s;
}

TEST(ClassObjectsWriter, ViewStyleHeadFollowsTheTarget) {
  const obj::ClassObject o = object_of(section_style());
  // Index 3 is the first pair after the record name, the handle and the owner.
  EXPECT_EQ(written(o, DxfVersion::AC1027)[3], (std::pair<std::string, std::string>{"100", "AcDbModelDocViewStyle"}));
  const Pairs r2013 = from_marker(written(o, DxfVersion::AC1027), "AcDbModelDocViewStyle");
  EXPECT_EQ(Pairs(r2013.begin(), r2013.begin() + 5), groups("100=AcDbModelDocViewStyle 70=0 3=Imperial24 290=0 "
                                                             "100=AcDbSectionViewStyle"));
  // AC1032 puts two more groups, 300 with the description again and a 90, before the next marker;
  // for AC1027 that marker follows the 290 directly.
  const Pairs r2018 = from_marker(written(o, DxfVersion::AC1032), "AcDbModelDocViewStyle");
  EXPECT_EQ(Pairs(r2018.begin(), r2018.begin() + 7),
            groups("100=AcDbModelDocViewStyle 70=0 3=Imperial24 290=0 300=Imperial24 90=0 100=AcDbSectionViewStyle"));
}

TEST(ClassObjectsWriter, SectionViewStyleLayout) {
  obj::SectionViewStyle s = section_style();
  const Pairs p = from_marker(written(object_of(s), DxfVersion::AC1027), "AcDbSectionViewStyle");
  // The groups 71=1 to 71=4 open the parts of the layout. Many groups within them have the same
  // code, so it is their order that gives them meaning, and the whole list is compared.
  EXPECT_EQ(p, groups("100=AcDbSectionViewStyle 70=0 71=0 90=78 71=1 340=0 62=256 40=0.0 340=0 340=0 62=256 40=0.0 "
                      "300= 40=0.0 90=3 40=0.18 90=1 71=2 340=0 90=0 62=256 340=0 90=0 62=256 40=0.0 40=0.0 "
                      "40=0.24 71=3 340=0 62=256 40=0.0 90=0 40=0.0 90=0 300= 71=4 62=256 62=256 300=ANSI31 "
                      "40=0.0 90=0 290=0 290=0 90=0"));
  // The angles end the record as a count and one 40 for each: two angles give 90=2 and two reals,
  // none gives the closing 90=0 seen above.
  s.hatch_angles = {0.0, 1.5};
  const Pairs q = from_marker(written(object_of(s), DxfVersion::AC1027), "AcDbSectionViewStyle");
  EXPECT_EQ(Pairs(q.end() - 3, q.end()), groups("90=2 40=0.0 40=1.5"));
}

TEST(ClassObjectsWriter, DetailViewStyleLayout) {
  obj::DetailViewStyle s;
  s.flags = 3;
  // Written in hex as 340=11, while numbers such as the line weight 25 go out in decimal. Fields
  // not set here show their defaults, for example 62=256, the by-layer colour.
  s.identifier_text_style = 0x11;
  s.identifier_placement = 3;
  s.boundary_line_weight = 25;
  s.view_label_pattern = "p";
  s.model_edge = 1;
  const Pairs p = from_marker(written(object_of(s), DxfVersion::AC1027), "AcDbDetailViewStyle");
  EXPECT_EQ(p, groups("100=AcDbDetailViewStyle 70=0 71=0 90=3 71=1 340=11 62=256 40=0.0 340=0 62=256 40=0.0 300= "
                      "40=0.0 280=3 71=2 340=0 90=25 62=256 71=3 340=0 62=256 40=0.0 90=0 40=0.0 90=0 300=p 71=4 "
                      "340=0 90=0 62=256 340=0 90=0 62=256 280=1"));
}

TEST(ClassObjectsWriter, VbaProjectInPiecesOf127Bytes) {
  obj::VbaProject v;
  EXPECT_EQ(from_marker(written(object_of(v)), "AcDbVbaProject"), groups("100=AcDbVbaProject 90=0"));
  v.payload = compound_file::StructuredStoragePayload::decode(std::vector<std::uint8_t>(254, 0x41));
  // The expected size is taken from the encoded payload, so the checks hold even if decoding and
  // encoding again does not give back 254 bytes.
  const std::size_t n = v.payload.encode().size();
  const Pairs p = from_marker(written(object_of(v)), "AcDbVbaProject");
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p[1].second, std::to_string(n));
  // The marker and the length take two pairs, and the rest is n / 127 rounded up: 254 bytes give
  // (254 + 126) / 127 = 2 pieces, 255 would give 3.
  EXPECT_EQ(p.size(), 2 + (n + 126) / 127);
  if (n == 254) {
    // A full piece of 127 bytes is 254 hex digits; that this equals n here is a coincidence.
    EXPECT_EQ(p[2].second.size(), 254u);
  }
}


TEST(ClassObjectsWriter, SimpleKindLayouts) {
  struct Case {
    obj::ClassObjectValue value;
    const char* body;  // the groups after the head's 330
  };
  obj::SectionSettings settings;
  settings.current_section_type = 1;
  settings.type_settings.push_back({});
  obj::ContextDataManager context;
  context.first_handle = 0x61;
  // The spatial index joins a day and milliseconds into one real: 43200000 is half of 86400000, so
  // day 10 becomes 10.5. Counts held as unsigned 16-bit values are written signed, so the stored
  // 65533 appears as -3.
  const std::vector<Case> cases = {
      {obj::SpatialIndex{10, 43200000}, "100=AcDbIndex 40=10.5 100=AcDbSpatialIndex"},
      {obj::SpatialIndex{-1, 0}, "100=AcDbIndex 40=-1.0 100=AcDbSpatialIndex"},
      {obj::SpatialIndexPlain{}, ""},
      {obj::LayerFilter{}, "100=AcDbLayerFilter 90=0"},
      {obj::LayerFilter{{"0", "WALLS"}}, "100=AcDbLayerFilter 90=2 8=0 8=WALLS"},
      {obj::SectionManager{}, "100=AcDbSectionManager 70=0 90=0"},
      {settings, "100=AcDbSectionSettings 90=1 91=1 1=SectionTypeSettings 90=0 91=0 92=0 331=0 1= 93=0 "
                 "3=SectionTypeSettingsEnd"},
      {context, "100=AcDbContextDataManager 340=61 90=0"},
      {obj::PersSubentManager{}, "100=AcDbPersSubentManager 90=0 90=0 90=0 90=0 90=0 90=0 90=0"},
      {obj::PointPath{static_cast<std::uint16_t>(-3), {1, 2, 3}}, "100=AcDbPointPath 90=-3 10=1.0 20=2.0 30=3.0"},
      {obj::MotionPath{1, 2, 3, 4, static_cast<std::uint16_t>(-1), 24, true},
       "100=AcDbMotionPath 90=1 340=2 340=3 340=4 90=-1 90=24 290=1"},
      {obj::CommandHistory{3}, "100=AcMeCommandHistory"},
      {obj::ViewRepOrientationDef{}, "100=AcDbViewRepOrientationDef"},
      {obj::ViewRepSectionDefinition{1, 2.5, 3, 4},
       "100=AcDbViewRepCutDefinition 100=AcDbViewRepSectionDefinition 90=1 40=2.5 90=3 90=4"},
  };
  for (const Case& c : cases) {
    const obj::ClassObject o = object_of(c.value);
    SCOPED_TRACE(std::string(o.data.dxf_name()) + ": " + c.body);
    // The expected record name comes from the object's own dxf_name(), so this test checks that
    // the writer uses that name, not how it is spelled.
    Pairs expected = groups(std::string("0=") + std::string(o.data.dxf_name()) + " 5=50 330=4F");
    for (auto& p : groups(c.body)) expected.push_back(p);
    EXPECT_EQ(written(o), expected);
  }
}

TEST(ClassObjectsWriter, DataTableCellsByColumnType) {
  obj::DataTable t;
  t.flags = 1;
  t.row_count = 1;
  t.name = "T";
  obj::DataTableValue cell;
  cell.point = {1, 2, 3};
  cell.integer = 7;
  // The same cell, holding both a point and an integer, is put in both columns, and the column
  // type chooses what is written: type 4 gives 10, 20 and 30, type 1 gives 93.
  t.columns = {{4, "p", {cell}}, {1, "i", {cell}}};
  EXPECT_EQ(from_marker(written(object_of(t)), "AcDbDataTable"),
            groups("100=AcDbDataTable 70=1 90=2 91=1 1=T 92=4 2=p 10=1.0 20=2.0 30=3.0 92=1 2=i 93=7"));
  // Without rows the columns still write their type and name, and the column count stays 2.
  t.row_count = 0;
  t.columns = {{1, "a", {}}, {3, "b", {}}};
  EXPECT_EQ(from_marker(written(object_of(t)), "AcDbDataTable"),
            groups("100=AcDbDataTable 70=1 90=2 91=0 1=T 92=1 2=a 92=3 2=b"));
}

TEST(ClassObjectsWriter, DataTableFailingValidationIsLeftOutAndNoted) {
  obj::DataTable t;
  t.row_count = 2;
  // The first column has the two cells that row_count asks for; the second has one, which makes
  // the whole table fail.
  t.columns = {{1, "a", {{}, {}}}, {1, "short", {{}}}};
  WriterHarness h(DxfVersion::AC1032);
  bool w = true;
  ASSERT_TRUE(write_class_object(h.s, object_of(t), w)) << "the section goes on";
  EXPECT_FALSE(w);
  // Not even the head may be written, since half a record would spoil the section. The reason is
  // kept in left_out_objects instead.
  EXPECT_TRUE(h.out.empty());
  ASSERT_EQ(h.s.left_out_objects.size(), 1u);
  EXPECT_EQ(h.s.left_out_objects[0].handle, 0x50u);
  EXPECT_EQ(h.s.left_out_objects[0].reason, "DATATABLE column \"short\" has 1 rows, expected 2");
}

TEST(ClassObjectsWriter, DataLinkWithoutCustomData) {
  obj::DataLink l;
  l.data_adapter = "Excel";
  l.final_handle = 0x70;
  const Pairs p = from_marker(written(object_of(l)), "AcDbDataLink");
  // The custom data frame is written even when empty: the count 94=0 is still followed by
  // CUSTOMDATA and an empty data map, and the final handle closes the record.
  EXPECT_EQ(Pairs(p.end() - 6, p.end()),
            groups("304= 94=0 305=CUSTOMDATA 1=DATAMAP_BEGIN 309=DATAMAP_END 360=70"));
  EXPECT_EQ(p[1], (std::pair<std::string, std::string>{"1", "Excel"}));
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
