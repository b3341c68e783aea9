// MESH, IMAGE/WIPEOUT and underlay bodies, built field by field with the bit writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/entities/raster_bodies.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using Face = std::vector<std::int32_t>;

// None of these bodies has a text, so no string stream is given.
DwgMergedReader reader_of(const FieldWriter& m, const FieldWriter& h, DxfVersion v = DxfVersion::AC1015) {
  return test::streams_reader(m, nullptr, h, v);
}

// Version, blend crease, subdivision level and `vertices` points at (i, 0, 0).
void write_mesh_head(FieldWriter& m, std::int32_t vertices) {
  m.bs(2);
  m.b(true);
  m.bl(3);
  m.bl(vertices);
  // The x coordinate equals the index, so a vertex read from the wrong place shows at once.
  for (std::int32_t i = 0; i < vertices; ++i) m.bd3({double(i), 0, 0});
}

// Two edges (0, 1) and (1, -2), creases 0.5 and 0.0, trailing count 7.
void write_mesh_tail(FieldWriter& m) {
  // This count is in edges, two indices each, unlike the face list, whose size counts single
  // entries. The trailing 7 acts as a marker: it comes out right only if everything before it was
  // consumed to the bit.
  m.bl(2);
  m.bl(0);
  m.bl(1);
  m.bl(1);
  m.bl(-2);
  m.bl(2);
  m.bd(0.5);
  m.bd(0.0);
  m.bl(7);
}

TEST(MeshBody, CubeOfSixQuadFaces) {
  FieldWriter m, h;
  write_mesh_head(m, 8);
  const std::vector<Face> cube = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                  {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  // The size covers corner counts as well as indices: 6 faces of 1 + 4 entries make 30.
  m.bl(30);
  for (const Face& f : cube) {
    m.bl(4);
    for (const std::int32_t i : f) m.bl(i);
  }
  write_mesh_tail(m);
  DwgMergedReader r = reader_of(m, h);
  const MeshBody b = read_mesh(r);
  ASSERT_EQ(test::error_of(r), "");
  EXPECT_EQ(r.main_remaining_bits(), 0);
  EXPECT_EQ(b.version, 2);
  EXPECT_TRUE(b.blend_crease);
  EXPECT_EQ(b.subdivision_level, 3);
  ASSERT_EQ(b.vertices.size(), 8u);
  EXPECT_EQ(b.vertices[7], (Vector3{7, 0, 0}));
  EXPECT_EQ(b.faces, cube);
  // The index -2 is kept as stored. The range check that drops faces does not apply to edges.
  EXPECT_EQ(b.edges, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {1, -2}}));
  EXPECT_EQ(b.creases, (std::vector<double>{0.5, 0.0}));
  EXPECT_EQ(b.trailing_count, 7);
}

// Malformed faces are consumed exactly as far as their counts say and never stored; the rest of
// the record must still line up.
TEST(MeshBody, MalformedFacesAreConsumedAndDropped) {
  struct Case {
    std::string name;
    std::vector<std::int32_t> entries;  // the flat face list
    std::vector<Face> stored;
  };
  // With four vertices, the valid indices are 0 to 3. Nearly every list pairs a bad face with a
  // good one, {3, ...}, and the good one must survive. After the bad counts 9 and -1 two entries
  // are left in the list, and both must be consumed for the edges to be found.
  const std::vector<Case> cases = {
      {"two indices", {2, 0, 1, 3, 0, 1, 2}, {{0, 1, 2}}},
      {"index equal to the vertex count", {3, 0, 1, 4, 3, 1, 2, 3}, {{1, 2, 3}}},
      {"negative index", {3, 0, -1, 2, 3, 1, 2, 3}, {{1, 2, 3}}},
      {"more corners than vertices", {5, 0, 1, 2, 3, 0, 3, 0, 1, 2}, {{0, 1, 2}}},
      {"count zero", {0, 3, 0, 1, 2}, {{0, 1, 2}}},
      {"count past the list end", {3, 0, 1, 2, 9, 1, 2}, {{0, 1, 2}}},
      {"negative count", {3, 0, 1, 2, -1, 1, 2}, {{0, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldWriter m, h;
    write_mesh_head(m, 4);
    m.bl(static_cast<std::int32_t>(c.entries.size()));
    for (const std::int32_t e : c.entries) m.bl(e);
    write_mesh_tail(m);
    DwgMergedReader r = reader_of(m, h);
    const MeshBody b = read_mesh(r);
    ASSERT_EQ(test::error_of(r), "");
    EXPECT_EQ(b.faces, c.stored);
    // The tail is the real check here: one entry too many or too few in the face list would shift
    // the edges, creases and trailing count.
    EXPECT_EQ(b.edges.size(), 2u);
    EXPECT_EQ(b.creases, (std::vector<double>{0.5, 0.0}));
    EXPECT_EQ(b.trailing_count, 7);
    EXPECT_EQ(r.main_remaining_bits(), 0);
  }
}

TEST(MeshBody, FaceListLargerThanTheDataLeftReadsNothingMore) {
  // A negative size, a moderate one and the largest possible. At 2 bits for the shortest BL, 200
  // entries need at least 400 bits, more than the record still has.
  for (const std::int32_t size : {-1, 200, 0x7FFFFFFF}) {
    SCOPED_TRACE(size);
    FieldWriter m, h;
    write_mesh_head(m, 4);
    m.bl(size);
    m.bl(3);
    m.bl(0);
    m.bl(1);
    m.bl(2);
    write_mesh_tail(m);
    DwgMergedReader r = reader_of(m, h);
    const MeshBody b = read_mesh(r);
    EXPECT_EQ(test::error_of(r), "MESH face count exceeds remaining main data");
    // Vertices were read before the refused size and stay; every list and count after it keeps its
    // default.
    EXPECT_EQ(b.vertices.size(), 4u);
    EXPECT_TRUE(b.faces.empty());
    EXPECT_TRUE(b.edges.empty());
    EXPECT_TRUE(b.creases.empty());
    EXPECT_EQ(b.trailing_count, 0);
  }
}

TEST(MeshBody, FaceListGuardBoundary) {
  // Four zero entries (2 bits each) and three zero counts (6 bits) leave exactly room for a
  // face-list size of 4; one more entry claimed is refused.
  for (const std::int32_t size : {4, 5}) {
    SCOPED_TRACE(size);
    FieldWriter m, h;
    write_mesh_head(m, 3);
    m.bl(size);
    // Seven zeros at 2 bits are 14 bits. Size 4 needs 4 * 2 + 6 = 14 and passes; size 5 needs 16
    // and fails. The four entries accepted are zero corner counts, so no face is stored in either
    // case.
    for (int i = 0; i < 4 + 3; ++i) m.bl(0);
    DwgMergedReader r = reader_of(m, h);
    const MeshBody b = read_mesh(r);
    EXPECT_EQ(test::error_of(r), size == 4 ? "" : "MESH face count exceeds remaining main data");
    EXPECT_TRUE(b.faces.empty());
  }
}

TEST(MeshBody, HostileListCountsAreRefused) {
  struct Case {
    std::string name;
    std::int32_t vertices, edges, creases;
  };
  // Each case spoils one count and leaves the others at zero, so the error can come from that list
  // alone.
  for (const Case& c : {Case{"vertices", 0x7FFFFFFF, 0, 0}, Case{"edges", 0, 0x40000000, 0},
                        Case{"creases", 0, 0, 0x40000000}, Case{"negative edges", 0, -5, 0}}) {
    SCOPED_TRACE(c.name);
    FieldWriter m, h;
    m.bs(2);
    m.b(false);
    m.bl(0);
    // No points follow the count, so the check must act on the number itself before any storage is
    // set aside for it.
    m.bl(c.vertices);
    m.bl(0);  // empty face list
    m.bl(c.edges);
    m.bl(c.creases);
    m.bl(1);
    DwgMergedReader r = reader_of(m, h);
    const MeshBody b = read_mesh(r);
    EXPECT_NE(test::error_of(r).find("Invalid DWG array count"), std::string::npos) << test::error_of(r);
    EXPECT_TRUE(b.vertices.empty());
    EXPECT_TRUE(b.edges.empty());
    EXPECT_TRUE(b.creases.empty());
  }
}

// The caps on what one record may store: faces and indices, inclusive.
TEST(MeshBody, FaceAndIndexLimits) {
  // The first case reaches the face cap with small faces, the second the index cap with few but
  // large ones. The second needs 1000 vertices because a face with more corners than the mesh has
  // vertices is dropped for that reason instead.
  struct Case {
    std::string name;
    std::int32_t vertices;  // also the corners of every face, all index 0
    std::size_t faces_written;
    std::size_t faces_stored;
  };
  for (const Case& c : {Case{"faces", 3, kMeshMaxFaces + 2, kMeshMaxFaces},
                        Case{"indices", 1000, 1001, kMeshMaxFaceIndices / 1000}}) {
    SCOPED_TRACE(c.name);
    FieldWriter m, h;
    write_mesh_head(m, c.vertices);
    // Each face takes one entry for its count and one per corner: 1001 faces of 1000 corners give
    // 1001 * 1001 = 1002001 entries.
    m.bl(static_cast<std::int32_t>(c.faces_written * static_cast<std::size_t>(c.vertices + 1)));
    for (std::size_t f = 0; f < c.faces_written; ++f) {
      m.bl(c.vertices);
      // Zero is a valid index and the shortest BL, which keeps these long lists small. Repeated
      // corners do not make a face malformed.
      for (std::int32_t i = 0; i < c.vertices; ++i) m.bl(0);
    }
    write_mesh_tail(m);
    DwgMergedReader r = reader_of(m, h);
    const MeshBody b = read_mesh(r);
    // Going over a cap is no error: the extra faces are consumed without being stored, and the
    // tail still reads correctly.
    ASSERT_EQ(test::error_of(r), "");
    EXPECT_EQ(b.faces.size(), c.faces_stored);
    EXPECT_EQ(b.trailing_count, 7);
  }
}

TEST(MeshBody, TruncatedRecordStopsAtTheFirstError) {
  FieldWriter m, h;
  write_mesh_head(m, 3);
  // Eight entries are claimed but two written, so not even the first face is complete. The test
  // accepts any error, whichever check reports it.
  m.bl(8);
  m.bl(3);
  m.bl(0);
  DwgMergedReader r = reader_of(m, h);
  const MeshBody b = read_mesh(r);
  EXPECT_NE(test::error_of(r), "");
  EXPECT_TRUE(b.faces.empty());
}

// Everything up to the clip type, which comes last because it decides the layout of the boundary
// written by the caller.
void write_raster_head(FieldWriter& m, DxfVersion v, std::int16_t clip_type) {
  m.bl(0);
  m.bd3({1, 2, 3});
  m.bd3({0.5, 0, 0});
  m.bd3({0, 0.5, 0});
  m.rd2({640, 480});
  m.bs(15);
  m.b(true);
  m.rc(60);
  m.rc(40);
  m.rc(20);
  // Present from AC1024 on. Reading it in an older release, or missing it in a newer one, would
  // shift the clip type by one bit.
  if (v >= DxfVersion::AC1024) m.b(true);
  m.bs(clip_type);
}

TEST(RasterImageBody, ClipBoundaryByTypeAndRelease) {
  struct Case {
    std::int16_t type;
    std::vector<Vector2> vertices;
  };
  const std::vector<Case> cases = {
      {1, {{-0.5, -0.5}, {639.5, 479.5}}},                 // rectangle: no count
      {2, {{0, 0}, {10, 0}, {10, 10}}},                      // polygon
      {0, {{1, 1}, {2, 2}, {3, 1}}},                         // BS code 10
      {256, {{1, 1}, {2, 2}, {3, 1}, {4, 4}}},               // BS code 11
  };
  // AC1021 and AC1024 stand on either side of the release that adds the clip mode bit.
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(as_str(v)) + " type " + std::to_string(c.type));
      FieldWriter m(v), h(v);
      write_raster_head(m, v, c.type);
      // A rectangle has two corners by definition and stores no count. The other types here, 0 and
      // 256 included, are read as a counted list.
      if (c.type != 1) m.bl(static_cast<std::int32_t>(c.vertices.size()));
      for (const Vector2& p : c.vertices) m.rd2(p);
      // The definition handle comes before the reactor handle; different values reveal a swap.
      h.h(0x51, 5);
      h.h(0x52, 4);
      DwgMergedReader r = reader_of(m, h, v);
      const RasterImageData d = read_raster_image(r, family_or(v, DwgVersion::AC15));
      ASSERT_EQ(test::error_of(r), "");
      EXPECT_EQ(r.main_remaining_bits(), 0);
      EXPECT_EQ(d.insertion_point, (Vector3{1, 2, 3}));
      EXPECT_EQ(d.image_size, (Vector2{640, 480}));
      EXPECT_EQ(d.display_flags, 15);
      EXPECT_TRUE(d.clipping);
      EXPECT_EQ(d.brightness, 60);
      EXPECT_EQ(d.contrast, 40);
      EXPECT_EQ(d.fade, 20);
      EXPECT_EQ(d.clip_mode, v >= DxfVersion::AC1024);
      EXPECT_EQ(d.clip_boundary_type, c.type);
      EXPECT_EQ(d.clip_vertices, c.vertices);
      EXPECT_EQ(d.image_def_handle, 0x51u);
      EXPECT_EQ(d.image_def_reactor_handle, 0x52u);
    }
  }
}

TEST(RasterImageBody, HostileClipCountIsRefused) {
  FieldWriter m, h;
  write_raster_head(m, DxfVersion::AC1015, 2);
  // 268435456 points of two raw doubles each are claimed, while a single point follows.
  m.bl(0x10000000);
  m.rd2({1, 1});
  DwgMergedReader r = reader_of(m, h);
  const RasterImageData d = read_raster_image(r, DwgVersion::AC15);
  EXPECT_NE(test::error_of(r).find("Invalid DWG array count 268435456"), std::string::npos) << test::error_of(r);
  EXPECT_TRUE(d.clip_vertices.empty());
}

TEST(UnderlayBody, FieldsAndClipBoundary) {
  for (const std::vector<Vector2>& clip : {std::vector<Vector2>{}, std::vector<Vector2>{{0, 0}, {8, 0}, {8, 6}}}) {
    SCOPED_TRACE(clip.size());
    FieldWriter m, h;
    m.bd3({0, 0, 1});
    m.bd3({10, 20, 0});
    // The four doubles all differ, so reading the scale first would give (0.25, 2, 3) and a
    // rotation of 1.
    m.bd(0.25);  // rotation, ahead of the scale factors
    m.bd(2);
    m.bd(3);
    m.bd(1);
    m.rc(0x13);
    m.rc(70);
    m.rc(10);
    // Unlike the raster image, an underlay writes its count even when it is 0, and the empty case
    // must yield no points and no error.
    m.bl(static_cast<std::int32_t>(clip.size()));
    for (const Vector2& p : clip) m.rd2(p);
    h.h(0x2C, 5);
    DwgMergedReader r = reader_of(m, h);
    const UnderlayData d = read_underlay(r);
    ASSERT_EQ(test::error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(d.insertion_point, (Vector3{10, 20, 0}));
    EXPECT_EQ(d.scale, (Vector3{2, 3, 1}));
    EXPECT_EQ(d.rotation, 0.25);
    EXPECT_EQ(d.underlay_flags, 0x13);
    EXPECT_EQ(d.contrast, 70);
    EXPECT_EQ(d.fade, 10);
    EXPECT_EQ(d.definition_handle, 0x2Cu);
    EXPECT_EQ(d.clip_vertices, clip);
  }
}

TEST(UnderlayBody, HostileClipCountIsRefused) {
  FieldWriter m, h;
  m.bd3({0, 0, 1});
  m.bd3({0, 0, 0});
  // Rotation and three scale factors, all 1, just to reach the count.
  for (int i = 0; i < 4; ++i) m.bd(1);
  m.rc(2);
  m.rc(100);
  m.rc(0);
  // A negative count must be refused as it is; converted to unsigned, it would turn into a huge
  // one.
  m.bl(-3);
  h.h(0x2C, 5);
  DwgMergedReader r = reader_of(m, h);
  const UnderlayData d = read_underlay(r);
  EXPECT_NE(test::error_of(r).find("Invalid DWG array count -3"), std::string::npos) << test::error_of(r);
  EXPECT_TRUE(d.clip_vertices.empty());
}

}  // namespace
}  // namespace drevanto::io::dwg
