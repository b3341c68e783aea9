// MESH, IMAGE, WIPEOUT and the underlay records, group by group after their subclass marker.
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/mesh.hpp"
#include "entities/raster_image.hpp"
#include "entities/underlay.hpp"
#include "entities/wipeout.hpp"
#include "geometry_test_support.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::from_marker;
using testing::groups;
using testing::Pairs;
using testing::record_of;

// The pairs are compared as a sequence from the subclass marker on, so a group in the wrong place
// fails the test just as a wrong value does.
TEST(MeshRecord, FaceListSizeCountsEveryFaceAndEdgesAlwaysHaveACrease) {
  entities::Mesh m;
  m.version = 2;
  m.blend_crease = false;
  m.subdivision_level = 1;
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // A triangle and a quad. A face goes out on 90 as its corner count followed by its indices, so
  // group 93 is (1 + 3) + (1 + 4) = 9, neither the 2 faces nor the 7 indices.
  m.faces = {{{0, 1, 2}}, {{0, 1, 2, 3}}};
  // The second edge holds no crease, yet it needs a 0.0 on 140: group 95 repeats the edge count of
  // 2, and the creases follow in the order of the edges.
  m.edges = {{0.25, 0, 1}, {std::nullopt, 1, 2}};
  const Pairs p = record_of(m);
  EXPECT_EQ(p.front(), (std::pair<std::string, std::string>{"0", "MESH"}));
  EXPECT_EQ(from_marker(p, "AcDbSubDMesh"),
            groups("100=AcDbSubDMesh 71=2 72=0 91=1 92=4 10=0.0 20=0.0 30=0.0 10=1.0 20=0.0 30=0.0 "
                   "10=1.0 20=1.0 30=0.0 10=0.0 20=1.0 30=0.0 93=9 90=3 90=0 90=1 90=2 90=4 90=0 90=1 90=2 90=3 "
                   "94=2 90=0 90=1 90=1 90=2 95=2 140=0.25 140=0.0 90=0"));
}

TEST(MeshRecord, EmptyMeshStillEndsWithNoOverrides) {
  // The counts 92 to 95 go out as 0 rather than being left out. The 71=2 and 72=1 come from the
  // type's own defaults, so changing a default breaks this test.
  const Pairs p = record_of(entities::Mesh{});
  EXPECT_EQ(from_marker(p, "AcDbSubDMesh"), groups("100=AcDbSubDMesh 71=2 72=1 91=0 92=0 93=0 94=0 95=0 90=0"));
}

TEST(ImageRecord, HandlesOnlyWhenPresentAndAPolygonWrittenClosed) {
  auto image = entities::RasterImage::make("plan.png", {1, 2, 0}, 640, 480);
  // Version and boundary are set by hand, so the expected groups do not rest on what make puts
  // there.
  image.class_version = 0;
  image.clip_boundary.clear();
  {
    SCOPED_TRACE("no handles, no clip vertices");
    EXPECT_EQ(from_marker(record_of(image), "AcDbRasterImage"),
              groups("100=AcDbRasterImage 90=0 10=1.0 20=2.0 30=0.0 11=1.0 21=0.0 31=0.0 12=0.0 22=1.0 32=0.0 "
                     "13=640.0 23=480.0 70=5 280=0 281=50 282=50 283=0 290=0 71=1 91=0"));
  }
  image.image_def_handle = 0x2A;
  image.reactor_handle = 0x2B;
  image.clip_boundary_type = 2;
  // Three vertices are held but four are written, so 91 must be 4; a count taken from the list as
  // held would be one short.
  image.clip_boundary = {{-0.5, -0.5}, {639.5, -0.5}, {320, 479.5}};
  {
    // The polygon goes out closed, its first vertex repeated, as the CAD program writes it;
    // the clip mode only from release 2010.
    SCOPED_TRACE("both handles, a polygon");
    EXPECT_EQ(from_marker(record_of(image, DxfVersion::AC1021), "AcDbRasterImage"),
              groups("100=AcDbRasterImage 90=0 10=1.0 20=2.0 30=0.0 11=1.0 21=0.0 31=0.0 12=0.0 22=1.0 32=0.0 "
                     "13=640.0 23=480.0 340=2A 70=5 280=0 281=50 282=50 283=0 360=2B 71=2 91=4 "
                     "14=-0.5 24=-0.5 14=639.5 24=-0.5 14=320.0 24=479.5 14=-0.5 24=-0.5"));
  }
  image.clip_boundary.push_back(image.clip_boundary.front());
  {
    SCOPED_TRACE("a polygon held closed is not closed twice");
    // The list now has four points, the last equal to the first. Closing it again without
    // comparing the two would give five groups 14.
    EXPECT_EQ(testing::count_code(from_marker(record_of(image), "AcDbRasterImage"), "14"), 4u);
  }
}

TEST(WipeoutRecord, ClipModeFromRelease2010) {
  entities::Wipeout w;
  w.clip_mode = 1;
  w.image_def_handle = 0x30;
  // The releases lie on both sides of AC1024: the first two expect no 290, the last two expect
  // 290=1.
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    const std::string mode = v >= DxfVersion::AC1024 ? "290=1 " : "";
    // Unlike an image, a wipeout without a reactor handle still writes 360=0. Its two boundary
    // points go out as held, with 91=2 and no repeated first point.
    EXPECT_EQ(from_marker(record_of(w, v), "AcDbWipeout"),
              groups("100=AcDbWipeout 90=0 10=0.0 20=0.0 30=0.0 11=1.0 21=0.0 31=0.0 12=0.0 22=1.0 32=0.0 "
                     "13=1.0 23=1.0 340=30 70=7 280=1 281=50 282=50 283=0 360=0 " + mode +
                     "71=1 91=2 14=-0.5 24=-0.5 14=0.5 24=0.5"));
  }
  // Without an image definition both handles go out as 0, as the reactor alone did above.
  w.image_def_handle.reset();
  const Pairs p = from_marker(record_of(w), "AcDbWipeout");
  EXPECT_EQ(testing::value_of(p, "340"), "0");
  EXPECT_EQ(testing::value_of(p, "360"), "0");
}

TEST(UnderlayRecord, NameByKindAndClipInvertedBit) {
  struct Case {
    std::uint8_t kind;
    bool inverted;
    const char* name;
    const char* flags;
  };
  for (const Case& c : {Case{entities::kUnderlayPdf, false, "PDFUNDERLAY", "3"},
                        Case{entities::kUnderlayDwf, true, "DWFUNDERLAY", "19"},
                        Case{entities::kUnderlayDgn, false, "DGNUNDERLAY", "3"}}) {
    SCOPED_TRACE(c.name);
    auto u = entities::Underlay::make(c.kind);
    // 0x13 is 16 + 2 + 1. Bit 16 of the written flags follows clip_inverted and not this value, so
    // false gives 3 and true gives 19.
    u.flags = 0x13;
    u.clip_inverted = c.inverted;
    u.rotation = std::numbers::pi / 2;
    u.insertion_point = {5, 6, 0};
    u.scale = {2, 2, 1};
    // Two points stay two groups of 11 and 21; this boundary is not closed on output.
    u.clip_boundary = {{0, 0}, {4, 3}};
    const Pairs p = record_of(u);
    EXPECT_EQ(p.front().second, c.name);
    EXPECT_EQ(from_marker(p, "AcDbUnderlayReference"),
              groups(std::string("100=AcDbUnderlayReference 340=0 10=5.0 20=6.0 30=0.0 41=2.0 42=2.0 43=1.0 "
                                 "50=90.0 210=0.0 220=0.0 230=1.0 280=") +
                     c.flags + " 281=100 282=0 11=0.0 21=0.0 11=4.0 21=3.0"));
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
