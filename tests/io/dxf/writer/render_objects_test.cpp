// The OBJECTS layouts of visual styles, materials, geodata, spatial filters and groups.
#include <string>

#include <gtest/gtest.h>

#include "io/dxf/writer/entities/geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/render_objects.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::groups;
using testing::Pairs;
using testing::trimmed_pairs;
using testing::WriterHarness;

template <typename Write>
Pairs written(Write&& write, DxfVersion v = DxfVersion::AC1032) {
  WriterHarness h(v);
  const auto r = write(h.s);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return trimmed_pairs(h.out);
}

std::size_t count_code(const Pairs& p, std::int32_t code) {
  std::size_t n = 0;
  for (const auto& [c, v] : p) n += c == std::to_string(code) ? 1 : 0;
  return n;
}

TEST(VisualStyleWriter, ThreeBodiesByRelease) {
  objects::VisualStyle v;
  v.handle = 0x70;
  v.owner = 0x6F;
  v.description = "Conceptual";
  v.face_lighting_model = 2;
  v.edge_style = 8;
  struct Case {
    DxfVersion release;
    std::size_t operations;  // 176 groups
    std::size_t total;
  };
  // head 0 5 330 100 2 70 = 6 groups.
  // Before 2010 the CAD program's order: six fixed groups, the 24 legacy ones, its face colour 62
  // and 291, which comes before the last legacy group 45.
  const Case cases[] = {{DxfVersion::AC1021, 0, 6 + 6 + 24 + 1 + 1},
                        {DxfVersion::AC1024, 28, 6 + 2 + 28 * 2},
                        {DxfVersion::AC1027, 58, 6 + 3 + 58 * 2 + 2}};  // two true colours add 420
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.release));
    const Pairs p = written([&](DxfSectionWriter& s) { return write_visual_style(s, v); }, c.release);
    EXPECT_EQ(count_code(p, 176), c.operations);
    EXPECT_EQ(p.size(), c.total);
    EXPECT_EQ(p.back().first, c.release == DxfVersion::AC1021 ? "45" : "176");
  }
  // AC1024: core record 0 goes on 71 as a 16-bit value with its operation after it.
  const Pairs p = written([&](DxfSectionWriter& s) { return write_visual_style(s, v); }, DxfVersion::AC1024);
  EXPECT_EQ(p[8], (Pairs::value_type{"71", "2"}));
  EXPECT_EQ(p[9].first, "176");
}

TEST(VisualStyleWriter, TrueColourPropertyWritesIndexAndRgb) {
  const auto p = objects::VisualStyleProperty::colour(Color::true_color(255, 0, 0), 3);
  WriterHarness h(DxfVersion::AC1032);
  ASSERT_TRUE(write_visual_style_props(h.s.w, p, false, 0, true));
  EXPECT_EQ(trimmed_pairs(h.out), groups("62=1 420=16711680 176=3"));
}

TEST(VisualStylePropertySets, DerivedFromStoredRecords) {
  objects::VisualStyle v;
  v.face_modifier = 9;
  // No stored records: the core defaults with the fixed fields laid over them.
  auto core = v.core_properties();
  ASSERT_EQ(core.size(), 28u);
  EXPECT_EQ(core[3], objects::VisualStyleProperty::int32(9));
  EXPECT_EQ(core[6], objects::VisualStyleProperty::colour(Color::index(7)));
  EXPECT_EQ(v.extended_properties()[26], objects::VisualStyleProperty::text("strokes_ogs.tif"));
  // The older 24-record layout: converted into the core kinds.
  v.properties = v.legacy_properties();
  v.properties[0] = objects::VisualStyleProperty::real(-0.4, 5);
  v.properties[5] = objects::VisualStyleProperty::boolean(true);
  core = v.core_properties();
  EXPECT_EQ(core[4], objects::VisualStyleProperty::real(0.4, 5));
  EXPECT_EQ(core[11], objects::VisualStyleProperty::int32(1));
  EXPECT_EQ(v.legacy_properties(), v.properties);
  // The DWG older layout (23 records) keeps reals off the colour records.
  v.properties.resize(23);
  core = v.core_properties();
  EXPECT_EQ(core[6].kind(), objects::VisualStyleProperty::Kind::Colour);
  EXPECT_EQ(core[4], objects::VisualStyleProperty::real(0.4, 5));
  // 40 stored records: the extended set is the defaults.
  v.properties.assign(40, objects::VisualStyleProperty::int32(77));
  EXPECT_EQ(v.extended_properties()[9], objects::VisualStyleProperty::int32(50));
}

objects::Material brick() {
  objects::Material m;
  m.handle = 0x80;
  m.owner = 0x7F;
  m.name = "Brick";
  return m;
}

TEST(MaterialWriter, ReservedNamesWriteOnlyTheirShortForm) {
  const std::pair<const char*, bool> cases[] = {{"ByLayer", true}, {"GLOBAL", true}, {"ByLayerX", false}};
  for (const auto& [name, short_form] : cases) {
    SCOPED_TRACE(name);
    objects::Material m = brick();
    m.name = name;
    const Pairs p = written([&](DxfSectionWriter& s) { return write_material(s, m); });
    if (short_form) {
      // Each map's source and projection, as the CAD program writes these materials; the
      // identity matrices are left out.
      EXPECT_EQ(p, groups(std::string("0=MATERIAL 5=80 330=7F 100=AcDbMaterial 1=") + name +
                          " 72=0 73=2 77=0 78=2 171=0 172=2 175=0 176=2 179=0 270=2 273=0 274=2 94=127"));
    } else {
      EXPECT_GT(p.size(), 100u);
    }
  }
}

TEST(MaterialWriter, ProceduralMapWithoutNodeAndRoundedSelfIllumination) {
  objects::Material m = brick();
  m.diffuse_map.source = 2;
  m.self_illumination = -2.5;
  m.ambient.method = 1;  // no value stored: written as 0
  const Pairs p = written([&](DxfSectionWriter& s) { return write_material(s, m); });
  EXPECT_EQ(count_code(p, 2), 0u);  // empty description
  auto at = [&](std::int32_t code) {
    for (std::size_t i = 0; i < p.size(); ++i)
      if (p[i].first == std::to_string(code)) return i;
    return p.size();
  };
  EXPECT_EQ(p[at(70) + 2], (Pairs::value_type{"90", "0"}));
  const std::size_t node = at(277);
  ASSERT_LT(node + 4, p.size());
  const Pairs tail(p.begin() + static_cast<std::ptrdiff_t>(node), p.begin() + static_cast<std::ptrdiff_t>(node + 5));
  EXPECT_EQ(tail, groups("277=0 278=0 460=1.0 279=0 461=1.0"));
  EXPECT_EQ(p[at(148) + 1], (Pairs::value_type{"90", "-3"}));
}

TEST(SpatialFilterWriter, ClipGroupsAndColumnOrder) {
  objects::SpatialFilter f;
  f.handle = 0x90;
  f.owner = 0x8F;
  f.boundary = {{0, 0}, {2, 1}};
  f.back_clip = 4.0;
  f.inverse_block_transform[3] = 7.0;  // row 0, column 3
  const Pairs p = written([&](DxfSectionWriter& s) { return write_spatial_filter(s, f, document::CadDocument{}); });
  const Pairs head(p.begin(), p.begin() + 20);
  EXPECT_EQ(head, groups("0=SPATIAL_FILTER 5=90 330=8F 100=AcDbFilter 100=AcDbSpatialFilter 70=2 10=0.0 20=0.0 "
                         "10=2.0 20=1.0 210=0.0 220=0.0 230=1.0 11=0.0 21=0.0 31=0.0 71=0 72=0 73=1 41=4.0"));
  EXPECT_EQ(p.size(), 20u + 24u);
  EXPECT_EQ(p[20 + 9].second, "7.0");
}

TEST(GroupWriter, PlainHeadKeepsTheExtensionDictionary) {
  objects::Group g;
  g.handle = 0xA0;
  g.owner = 0x9F;
  g.xdictionary_handle = 0xA1;
  g.description = "doors";
  g.entity_handles = {0x31, 0x32};
  EXPECT_EQ(written([&](DxfSectionWriter& s) { return write_group(s, g); }),
            groups("0=GROUP 5=A0 102={ACAD_XDICTIONARY 360=A1 102=} 330=9F 100=AcDbGroup 300=doors 70=0 71=1 "
                   "340=31 340=32"));
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
