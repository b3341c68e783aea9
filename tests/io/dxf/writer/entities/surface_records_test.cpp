/*
 * Checks the groups of surface records built in memory, from the record name down to the
 * construction data behind the AcDbSurface marker. A helper runs write_surface through a harness
 * and returns trimmed pairs of code and text, from which two others cut the part a test looks at.
 * Curves are opaque bit strings, so the tests follow bytes and counts without decoding geometry.
 * Loft curves are also tested ahead of the record, through the functions that choose between
 * embedded curves and a map keyed by handle.
 */
#include "io/dxf/writer/section_writer/entities/surface_entities.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entity_test_support.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::Pairs;
using testing::WriterHarness;
namespace ent = entities;

// The bit count may be smaller than the bytes can hold, as with 13 bits in two bytes. Mind the
// order of arguments: the type comes first here but last in the call below.
ent::EmbeddedEntity curve(std::int32_t type, std::vector<std::uint8_t> bytes, std::uint64_t bits) {
  return ent::EmbeddedEntity::unknown(std::move(bytes), bits, type);
}

// The groups after the "AcDbSurface" marker.
Pairs construction(const Pairs& all) {
  // A missing marker gives an empty list, the same as a marker with nothing after it, so callers
  // check the size before they index.
  const auto at = std::find(all.begin(), all.end(), std::pair<std::string, std::string>{"100", "AcDbSurface"});
  return at == all.end() ? Pairs{} : Pairs(at + 1, all.end());
}

// Values keep their order in the record, which lets a test compare a repeated code, such as the 16
// numbers of a matrix, as one sequence.
std::vector<std::string> values_of(const Pairs& p, const std::string& code) {
  std::vector<std::string> out;
  for (const auto& [c, v] : p)
    if (c == code) out.push_back(v);
  return out;
}

// Integer values come right-aligned; compared without their padding.
Pairs trimmed(Pairs p) {
  // A value of spaces alone becomes empty, since erase then receives npos as its length.
  for (auto& [c, v] : p) v.erase(0, v.find_first_not_of(' '));
  return p;
}

// The default release comes before AC1027, so a model would be written inside the record. A failed
// write is reported but does not stop the test; the pairs gathered so far are still returned.
Pairs write(const ent::Surface& s, DxfVersion v = DxfVersion::AC1018) {
  WriterHarness h(v);
  const WriteResult r = write_surface(h.s, s, 0x1F);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return trimmed(h.pairs());
}

// The name depends on the kind alone: an extruded surface without data is still EXTRUDEDSURFACE.
// The second subclass marker needs both a kind that has one and its data.
TEST(SurfaceRecords, RecordNameFollowsTheKindAndGroupsFollowTheData) {
  struct Case {
    ent::SurfaceKind kind;
    bool with_data;
    std::string name;
    std::string subclass;  // empty: nothing after 71 and 72
  };
  const Case cases[] = {
      {ent::SurfaceKind::Planar, true, "PLANESURFACE", ""},
      {ent::SurfaceKind::Generic, true, "SURFACE", ""},
      {ent::SurfaceKind::Extruded, false, "EXTRUDEDSURFACE", ""},
      {ent::SurfaceKind::Extruded, true, "EXTRUDEDSURFACE", "AcDbExtrudedSurface"},
      {ent::SurfaceKind::Lofted, true, "LOFTEDSURFACE", "AcDbLoftedSurface"},
      {ent::SurfaceKind::Revolved, true, "REVOLVEDSURFACE", "AcDbRevolvedSurface"},
      {ent::SurfaceKind::Swept, true, "SWEPTSURFACE", "AcDbSweptSurface"},
      {ent::SurfaceKind::Nurbs, true, "NURBSURFACE", "AcDbNurbSurface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.with_data ? "" : " without data"));
    ent::Surface s = ent::Surface::make(c.kind);
    // Emptying the variant keeps the kind, so the two can be tested apart.
    if (!c.with_data) s.parameters = std::monostate{};
    s.u_isolines = 3;
    s.v_isolines = 5;
    const Pairs p = write(s);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), (std::pair<std::string, std::string>{"0", c.name}));
    const Pairs tail = construction(p);
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail[0], (std::pair<std::string, std::string>{"71", "3"}));
    EXPECT_EQ(tail[1], (std::pair<std::string, std::string>{"72", "5"}));
    if (c.subclass.empty()) {
      // Exactly two groups: planar and generic surfaces add nothing after the isoline counts even
      // when their data is present.
      EXPECT_EQ(tail.size(), 2u);
    } else {
      ASSERT_GE(tail.size(), 3u);
      EXPECT_EQ(tail[2], (std::pair<std::string, std::string>{"100", c.subclass}));
    }
    EXPECT_TRUE(values_of(p, "350").empty()) << "no surface writes a history group";
  }
}

TEST(SurfaceRecords, MatricesAreWrittenColumnByColumn) {
  ent::Surface s = ent::Surface::make(ent::SurfaceKind::Extruded);
  auto& x = std::get<ent::ExtrudedSurfaceParameters>(s.parameters);
  // The array is stored row by row, so element row * 4 + column goes out at column * 4 + row.
  // Element 7 (row 1, column 3) holds 20 and lands at index 13, which puts the translation at 12,
  // 13 and 14 of the output.
  x.transform = ent::kIdentity16;
  x.transform[3] = 10;  // translation in m3, m7, m11
  x.transform[7] = 20;
  x.transform[11] = 30;
  const auto v = values_of(write(s), "40");
  ASSERT_EQ(v.size(), 16u);
  const std::vector<std::string> want = {"1.0", "0.0", "0.0", "0.0", "0.0", "1.0", "0.0", "0.0",
                                         "0.0", "0.0", "1.0", "0.0", "10.0", "20.0", "30.0", "1.0"};
  EXPECT_EQ(v, want);
}

TEST(SurfaceRecords, AbsentCurvesWriteTheirPlaceholders) {
  {
    SCOPED_TRACE("revolved without a profile keeps its stored values");
    ent::Surface s = ent::Surface::make(ent::SurfaceKind::Revolved);
    auto& r = std::get<ent::RevolvedSurfaceParameters>(s.parameters);
    r.profile_value_1 = 17;
    r.profile_value_2 = 4242;
    // With no curve to describe, both 90 groups carry the stored numbers instead of a type and a
    // bit count.
    EXPECT_EQ(values_of(construction(write(s)), "90"), (std::vector<std::string>{"17", "4242"}));
  }
  {
    SCOPED_TRACE("swept without a path: 91 0 then 90 0");
    ent::Surface s = ent::Surface::make(ent::SurfaceKind::Swept);
    // The swept surface has a profile but no path, so real curve groups and placeholder groups
    // appear in one record.
    std::get<ent::SweptSurfaceParameters>(s.parameters).profile = curve(77, {0xAB, 0xCD}, 13);
    const Pairs p = construction(write(s));
    const auto at = std::find(p.begin(), p.end(), std::pair<std::string, std::string>{"91", "0"});
    ASSERT_NE(at, p.end());
    ASSERT_NE(at + 1, p.end());
    EXPECT_EQ(*(at + 1), (std::pair<std::string, std::string>{"90", "0"}));
    // The profile goes out with whole bytes: 16 bits, not 13; the rest of its last byte and one
    // byte more hold the CAD program's fill 0xCC.
    EXPECT_EQ(values_of(p, "90").front(), "77");
    // The curve's groups are its type 77, its bit count and then its bytes, so the second 90 is
    // the count, and the path's 90 0 comes later.
    EXPECT_EQ(values_of(p, "310"), (std::vector<std::string>{"ABCDCC"}));
    EXPECT_EQ(values_of(p, "90")[1], "16");
  }
}

TEST(SurfaceRecords, LoftedCurvesComeFromTheEmbeddedListsOrTheCurveMap) {
  // The first two share type 19 and can be told apart only by their data, while type 77 marks the
  // curve that is never in the map.
  const ent::EmbeddedEntity a = curve(19, {0x01}, 5), b = curve(19, {0x02}, 6), c = curve(77, {0x03}, 7);
  const LoftCurveMap map = {{0x10, a}, {0x11, b}};
  struct Case {
    std::string name;
    std::vector<ent::EmbeddedEntity> embedded;
    std::vector<Handle> handles;
    const LoftCurveMap* map;
    std::size_t want;
  };
  // Handles resolve all or nothing: with 0x99 unknown, the two curves that were found are dropped
  // as well. Embedded curves win even when each handle would resolve.
  const Case cases[] = {
      {"embedded wins over handles", {c}, {0x10, 0x11}, &map, 1},
      {"every handle found", {}, {0x10, 0x11}, &map, 2},
      {"one handle missing gives none", {}, {0x10, 0x99, 0x11}, &map, 0},
      {"no handles", {}, {}, &map, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto got = collect_loft_curves(k.embedded, k.handles, *k.map);
    ASSERT_EQ(got.size(), k.want);
    if (k.want == 1) {
      EXPECT_EQ(got[0].unknown_bits()->type_code, 77);
    }
    if (k.want == 2) {
      // The second result must be the curve of 0x11, so the order of the handles is kept.
      EXPECT_EQ(got[1].unknown_bits()->data, b.unknown_bits()->data);
    }
  }
  // The path follows the same preference: the embedded curve first, then the map, and no value
  // when the handle is unknown or absent.
  EXPECT_EQ(resolve_loft_path(c, Handle{0x10}, map)->unknown_bits()->type_code, 77);
  EXPECT_EQ(resolve_loft_path(std::nullopt, Handle{0x11}, map)->unknown_bits()->data, b.unknown_bits()->data);
  EXPECT_FALSE(resolve_loft_path(std::nullopt, Handle{0x12}, map).has_value());
  EXPECT_FALSE(resolve_loft_path(std::nullopt, std::nullopt, map).has_value());

  // The record writes its curves, 90 sections, 91 guides, 92 path, counted in whole bytes as the
  // CAD program counts them.
  ent::Surface s = ent::Surface::make(ent::SurfaceKind::Lofted);
  auto& l = std::get<ent::LoftedSurfaceParameters>(s.parameters);
  l.cross_sections = {a, b};
  l.guides = {c};
  l.path = a;
  l.plane_normal_option = 3;
  l.ruled_surface = true;
  const Pairs p = construction(write(s));
  // Every curve writes its bit count under 90, whatever its own code.
  EXPECT_EQ(values_of(p, "90"), (std::vector<std::string>{"19", "8", "19", "8", "8", "8"}));
  // Only a section puts its type under 90. In the list above, 19, 8, 19, 8 are the two sections,
  // and the last two 8s are the counts of the guide and the path, whose types stand under 91 and
  // 92. Bit counts of 5, 6 and 7 all round up to 8.
  EXPECT_EQ(values_of(p, "91"), (std::vector<std::string>{"77"}));
  EXPECT_EQ(values_of(p, "92"), (std::vector<std::string>{"19"}));
  EXPECT_EQ(values_of(p, "70"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(values_of(p, "296"), (std::vector<std::string>{"1"}));
}

TEST(SurfaceRecords, ModelGoesToTheDataSectionFromR2013) {
  ent::Surface s = ent::Surface::make(ent::SurfaceKind::Swept);
  s.acis.sat_text = "400 0 1 0\n";
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1027}) {
    SCOPED_TRACE(std::string(as_str(v)));
    // The harness is used directly so that a failed write ends the test before the groups are
    // read.
    WriterHarness h(v);
    ASSERT_TRUE(write_surface(h.s, s, 0x1F));
    const Pairs p = trimmed(h.pairs());
    // The comparison relies on the enumerators standing in release order.
    const bool acds = v >= DxfVersion::AC1027;
    EXPECT_EQ(values_of(p, "2").size(), acds ? 1u : 0u);
    // Before AC1027 the model's groups precede the sweep's, so the first 70 tells which of the two
    // was written first.
    EXPECT_EQ(values_of(p, "70").front(), acds ? "0" : "1");  // the sweep alignment, or the model's 70 1
    // The construction data is whole either way.
    EXPECT_EQ(values_of(p, "46").size(), 16u);
    // 46 and 47 each carry one full 4 x 4 matrix.
    EXPECT_EQ(values_of(p, "47").size(), 16u);
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
