/*
 * Compares the exact groups written when polyface meshes, polygon meshes and plain polylines are
 * spread over a POLYLINE record, its VERTEX records and a closing SEQEND. The tests run
 * write_entity_body on a new harness and compare the trimmed code and value pairs with lists
 * written as code=value. A sub-record without a handle takes the next one from
 * next_invented_handle, so the tests set that counter first and can predict each handle. The last
 * test ties the same counter to count_entity_extra_handles, which has to give the same number in
 * advance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"
#include "io/dxf/writer/section_writer/entities/extra_handles.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::groups;
using testing::Pairs;
using testing::WriterHarness;

// The first sub-record without a handle gets first_invented and later ones count up from there.
// The 0x1F passed below is the owner, seen as 330=1F in the expected lists. A failed write is
// reported, but the groups written so far are still returned.
Pairs written(const entities::Entity& e, Handle first_invented, DxfVersion v = DxfVersion::AC1032,
              std::uint8_t paper_space = 0) {
  WriterHarness h(v);
  h.s.next_invented_handle = first_invented;
  h.s.paper_space = paper_space;
  const auto r = write_entity_body(h.s, e, 0x1F);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return testing::trimmed_pairs(h.out);
}

// A handle of 0 means none, so the writer invents one. The differing x tells the vertices apart in
// the output.
entities::PolyfaceVertex polyface_vertex(Handle h, double x) {
  entities::PolyfaceVertex v;
  v.common.handle = h;
  v.common.layer = "V";
  v.location = {x, 1, 0};
  return v;
}

TEST(MeshRecords, PolyfaceWritesVerticesThenFacesThenSeqend) {
  entities::PolyfaceMesh m;
  m.common.handle = 0x40;
  m.common.layer = "L";
  m.common.color = Color::index(5);  // the mesh's own colour stays on the POLYLINE record, and its SEQEND
  // The extended data belongs to the POLYLINE record alone: 1001 and 1070 close that record and
  // are not repeated on the VERTEX or SEQEND records.
  m.common.xdata_mut().add_record({"APP", {xdata::XDataValue::int16(7)}});
  m.elevation = 2.5;
  // The first vertex keeps 60. The second takes 100, the face 101 and the SEQEND 102, in the order
  // they are written.
  m.vertices = {polyface_vertex(0x60, 1), polyface_vertex(0, 2)};
  entities::PolyfaceFace f;
  f.common.layer = "F";
  // Packed into one number for group 420: 1 * 65536 + 2 * 256 + 3 = 66051.
  f.color = Color::true_color(1, 2, 3);
  // The sign of -3 is kept in group 73, while the 0 in fourth place writes no group 74.
  f.vertex_indices = {1, 2, -3, 0};
  m.faces = {f};
  // The elevation appears only as the z of the POLYLINE point, 30=2.5. Groups 71 and 72 count the
  // vertices and faces. Vertices carry 70=192, which is 128 + 64, and faces 128 alone, which is
  // how a reader tells them apart.
  EXPECT_EQ(written(m, 0x100),
            groups("0=POLYLINE 5=40 330=1F 100=AcDbEntity 8=L 62=5 100=AcDbPolyFaceMesh 66=1 10=0.0 20=0.0 30=2.5 "
                   "70=64 71=2 72=1 1001=APP 1070=7 "
                   "0=VERTEX 5=60 330=40 100=AcDbEntity 8=V 100=AcDbVertex 100=AcDbPolyFaceMeshVertex "
                   "10=1.0 20=1.0 30=0.0 70=192 "
                   "0=VERTEX 5=100 330=40 100=AcDbEntity 8=V 100=AcDbVertex 100=AcDbPolyFaceMeshVertex "
                   "10=2.0 20=1.0 30=0.0 70=192 "
                   "0=VERTEX 5=101 330=40 100=AcDbEntity 8=F 420=66051 100=AcDbFaceRecord 10=0.0 20=0.0 30=0.0 "
                   "70=128 71=1 72=2 73=-3 "
                   "0=SEQEND 5=102 330=40 100=AcDbEntity 8=L 62=5"));
}

TEST(MeshRecords, PolyfaceKeepsItsSeqendHandleAndMarksPaperSpaceOnlyThere) {
  entities::PolyfaceMesh m;
  m.common.handle = 0x40;
  m.seqend_handle = 0x77;
  m.vertices = {polyface_vertex(0, 0)};
  const Pairs p = written(m, 0x100, DxfVersion::AC1032, 1);
  // Six pairs are the whole SEQEND here: 0, 5, 330, 100, 67 and 8.
  const Pairs tail = {p.end() - 6, p.end()};
  EXPECT_EQ(tail, groups("0=SEQEND 5=77 330=40 100=AcDbEntity 67=1 8=0"));
  EXPECT_EQ(testing::count_code(p, "67"), 2u);  // POLYLINE head and SEQEND, never a VERTEX
  // A stored SEQEND handle of 0 is no handle: the SEQEND takes an invented one.
  m.seqend_handle = 0;
  const Pairs q = written(m, 0x100);
  // Outside paper space there is no 67, so the SEQEND has five pairs and its handle is the fourth
  // from the end. The vertex took 100, which leaves 101.
  EXPECT_EQ(q[q.size() - 4], (std::pair<std::string, std::string>{"5", "101"}));
}

TEST(MeshRecords, PolyfaceFaceColourComesFromTheFaceAlone) {
  struct Case {
    const char* name;
    std::optional<Color> color;
    const char* groups;  // between the layer and the face marker
  };
  // Only an empty optional leaves the colour out. A face set to by layer states 62=256, unlike a
  // mesh set to by layer, which writes no colour group. The true colour packs to 0 * 65536 + 1 *
  // 256 + 2 = 258.
  const Case cases[] = {
      {"none", std::nullopt, ""},
      {"by layer", Color::by_layer(), "62=256"},
      {"by block", Color::by_block(), "62=0"},
      {"no colour", Color::no_color(), "62=257"},
      {"index", Color::index(7), "62=7"},
      {"true colour", Color::true_color(0, 1, 2), "420=258"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities::PolyfaceMesh m;
    m.common.handle = 0x40;
    // Differs from the face colours below, so a mesh colour passed down to a face would show up as
    // 62=3.
    m.common.color = Color::index(3);
    entities::PolyfaceFace f;
    f.common.handle = 0x50;
    f.color = c.color;
    // Joined with the face bit in group 70: 128 + 2 = 130.
    f.flags = 2;
    f.vertex_indices = {1, 2, 3, 4};
    m.faces = {f};
    const Pairs p = written(m, 0x100);
    Pairs expected = groups("0=VERTEX 5=50 330=40 100=AcDbEntity 8=0");
    for (const auto& g : groups(c.groups)) expected.push_back(g);
    for (const auto& g : groups("100=AcDbFaceRecord 10=0.0 20=0.0 30=0.0 70=130 71=1 72=2 73=3 74=4"))
      expected.push_back(g);
    // The mesh has no vertices, so the first VERTEX record is the face.
    std::size_t at = 0;
    while (at < p.size() && p[at].second != "VERTEX") ++at;
    // Has to stop the test here, since the ranges below would otherwise run past the end of p.
    ASSERT_LE(at + expected.size(), p.size());
    EXPECT_EQ(Pairs(p.begin() + static_cast<std::ptrdiff_t>(at),
                    p.begin() + static_cast<std::ptrdiff_t>(at + expected.size())),
              expected);
  }
}

TEST(MeshRecords, PolygonMeshRepeatsItsColourOnEveryVertex) {
  entities::PolygonMesh m;
  m.common.handle = 0x41;
  m.common.color = Color::index(3);
  m.elevation = 4;  // not written: the mesh's vertices carry their own z
  // Written together with the polygon mesh bit: 16 + 1 = 17 in group 70.
  m.flags = 1;
  m.m_vertex_count = 2;
  m.n_vertex_count = 1;
  m.m_density = 6;
  m.n_density = 7;
  m.smooth_type = 8;
  // Differs from the default, so groups 210 to 230 are written; the polyface test, which leaves
  // its normal alone, expects none.
  m.normal = {0, 0, -1};
  entities::PolygonMeshVertex a;
  a.common.handle = 0x90;
  a.common.layer = "M";
  a.location = {1, 2, 3};
  entities::PolygonMeshVertex b;
  b.location = {4, 5, 6};
  b.flags = 64;
  // Both vertices say 64, the mark of a mesh vertex, whether the entity holds it or not.
  m.vertices = {a, b};
  EXPECT_EQ(written(m, 0x200),
            groups("0=POLYLINE 5=41 330=1F 100=AcDbEntity 8=0 62=3 100=AcDbPolygonMesh 66=1 10=0.0 20=0.0 30=0.0 "
                   "70=17 71=2 72=1 73=6 74=7 75=8 210=0.0 220=0.0 230=-1.0 "
                   "0=VERTEX 5=90 330=41 100=AcDbEntity 8=M 62=3 100=AcDbVertex 100=AcDbPolygonMeshVertex "
                   "10=1.0 20=2.0 30=3.0 70=64 "
                   "0=VERTEX 5=200 330=41 100=AcDbEntity 8=0 62=3 100=AcDbVertex 100=AcDbPolygonMeshVertex "
                   "10=4.0 20=5.0 30=6.0 70=64 "
                   "0=SEQEND 5=201 330=41 100=AcDbEntity 8=0 62=3"));
  // Coloured by layer, the vertices carry no colour group at all.
  m.common.color = Color::by_layer();
  // Counts over all records, so the POLYLINE and the SEQEND must leave the colour out too.
  EXPECT_EQ(testing::count_code(written(m, 0x200), "62"), 0u);
}

TEST(MeshRecords, PlainPolylineIsA3DPolylineWithInventedHandles) {
  entities::Polyline p;
  p.common.handle = 0x30;
  p.common.layer = "P";
  p.common.color = Color::by_block();
  // By block is written as 62=0 on every record, whereas by layer would write nothing.
  p.closed = true;
  // These vertices hold only a position. Layer and colour therefore come from the polyline and
  // each handle is invented. Group 70 is 8 + 1 = 9 on the closed polyline and 32 on each vertex.
  p.vertices = {{{1, 2, 3}}, {{4, 5, 6}}};
  EXPECT_EQ(written(p, 0x100),
            groups("0=POLYLINE 5=30 330=1F 100=AcDbEntity 8=P 62=0 100=AcDb3dPolyline 66=1 10=0.0 20=0.0 30=0.0 70=9 "
                   "0=VERTEX 5=100 330=30 100=AcDbEntity 8=P 62=0 100=AcDbVertex 100=AcDb3dPolylineVertex "
                   "10=1.0 20=2.0 30=3.0 70=32 "
                   "0=VERTEX 5=101 330=30 100=AcDbEntity 8=P 62=0 100=AcDbVertex 100=AcDb3dPolylineVertex "
                   "10=4.0 20=5.0 30=6.0 70=32 "
                   "0=SEQEND 5=102 330=30 100=AcDbEntity 8=P 62=0"));
}

// The handle seed is fixed before the entities are written: the count must match what the
// writers take, or an invented handle collides with a record written later.
TEST(MeshRecords, InventedHandlesMatchTheCount) {
  struct Case {
    const char* name;
    std::shared_ptr<entities::Entity> entity;
    std::size_t invented;
  };
  auto polyface = std::make_shared<entities::PolyfaceMesh>();
  polyface->vertices = {polyface_vertex(0x60, 0), polyface_vertex(0, 1), polyface_vertex(0, 2)};
  polyface->faces.resize(2);
  // One vertex and one face now have handles, so two vertices, one face and the SEQEND need new
  // ones: 2 + 1 + 1 = 4. The copies below are made after this and differ only in the SEQEND
  // handle.
  polyface->faces[0].common.handle = 0x61;
  auto polyface_kept_seqend = std::make_shared<entities::PolyfaceMesh>(*polyface);
  polyface_kept_seqend->seqend_handle = 0x62;
  auto polyface_zero_seqend = std::make_shared<entities::PolyfaceMesh>(*polyface);
  polyface_zero_seqend->seqend_handle = 0;
  auto polygon = std::make_shared<entities::PolygonMesh>();
  polygon->vertices.resize(3);
  polygon->vertices[1].common.handle = 0x70;
  auto plain = std::make_shared<entities::Polyline>();
  plain->vertices.resize(4);
  // Even without vertices the SEQEND is written, so one handle is still taken.
  auto empty_plain = std::make_shared<entities::Polyline>();
  const Case cases[] = {
      {"polyface", polyface, 2 + 1 + 1},
      {"polyface with its SEQEND handle", polyface_kept_seqend, 2 + 1},
      {"polyface with SEQEND handle 0", polyface_zero_seqend, 2 + 1 + 1},
      {"polygon mesh", polygon, 2 + 1},
      {"plain polyline", plain, 4 + 1},
      {"plain polyline without vertices", empty_plain, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.entity->common_mut().handle = 0x40;
    // The count covers the whole document, so nothing else in it may add to the number.
    document::CadDocument doc = document::CadDocument::bare();
    doc.add_entity(document::EntityPtr(c.entity));
    EXPECT_EQ(count_entity_extra_handles(doc), c.invented);
    WriterHarness h;
    h.s.next_invented_handle = 0x1000;
    ASSERT_TRUE(write_entity_body(h.s, *c.entity, 0x1F));
    // How far the counter moved is the number of handles the writer really took.
    EXPECT_EQ(h.s.next_invented_handle - 0x1000, c.invented);
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
