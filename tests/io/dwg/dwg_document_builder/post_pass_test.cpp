/*
 * Runs the post pass of a DWG build on hand-made state and checks how it joins pieces that were
 * read apart. Each test puts finished entities straight into the document and leaves the loose
 * pieces in the run: polylines in a list, and vertices, attributes and seqend handles in maps
 * keyed by the handle of the entity they belong to. One call to run_post_pass then commits the
 * polylines and fills in names and attributes, and the checks look entities up in the document by
 * handle. Xrecord names are settled later, by finish_read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/finish_read.hpp"
#include "entities/all_entities.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using document::EntityPtr;

// A build run over no object data, for running one phase on a hand-made document.
struct Harness {
  // The reader gets no bytes and the handle map is empty, so the post pass sees just what a test
  // puts into the document and the run.
  explicit Harness(DxfVersion version = DxfVersion::AC1018)
      : builder(DwgObjectReader(make_shared_bytes({}), {}, version), HandleMap{}) {}
  DwgDocumentBuilder builder;
  document::CadDocument doc;
  DwgBuildVisitor visitor;
  // Must stay the last member: members are initialized in declaration order and this one is built
  // from the three above. It sees a visitor assigned after construction, which the visitor test
  // relies on.
  BuildRun run{builder, doc, visitor};
};

// The local pointer is gone on return, so the caller is the sole holder; the use_count check in
// the visitor test needs that.
template <typename T>
EntityPtr entity(Handle h, Handle owner = 0) {
  auto e = std::make_shared<T>();
  e->common.handle = h;
  e->common.owner = owner;
  return e;
}

// The handle goes both on the pending item and into its common data. Only x varies, so the checks
// can tell vertices apart by it.
PendingVertex vertex3d(Handle h, double x, std::uint8_t flags = 0, std::string layer = "0") {
  PendingVertex3D v;
  v.handle = h;
  v.common = std::make_unique<entities::EntityCommon>();
  v.common->handle = h;
  v.common->layer = std::move(layer);
  v.vertex.point = {x, 0, 0};
  v.vertex.flags = flags;
  return v;
}

// Carries no common data. The fixed id 7 and flags 32 are there to show that both reach the
// finished vertex unchanged.
PendingVertex vertex2d(Handle h, double x, double bulge) {
  PendingVertex2D v;
  v.handle = h;
  v.vertex.point = {x, 1, 0};
  v.vertex.bulge = bulge;
  v.vertex.vertex_id = 7;
  v.vertex.flags = 32;
  return v;
}

// Only the pending item gets the handle, not the common data, so finding 0x302 in the finished
// face's common data shows that the post pass copies it over.
PendingVertex face(Handle h, std::array<std::int16_t, 4> indices) {
  PendingFace f;
  f.handle = h;
  f.common = std::make_unique<entities::EntityCommon>();
  f.common->layer = "Faces";
  f.face.vertex_indices = indices;
  return f;
}

// A list of pending items (they move only: an initializer list would copy them).
template <typename... Items>
std::vector<PendingVertex> pending(Items&&... items) {
  // The comma fold pushes from left to right, so argument order becomes vertex order.
  std::vector<PendingVertex> out;
  (out.push_back(std::forward<Items>(items)), ...);
  return out;
}

// Call it after the post pass: a shared entity may be replaced in the document by a changed copy,
// and an earlier reference would still show the old record.
template <typename T>
const T& get(const document::CadDocument& doc, Handle h) {
  const auto* e = doc.get_entity(h);
  EXPECT_NE(e, nullptr) << h;
  EXPECT_EQ(e->kind(), T::kKind);
  return static_cast<const T&>(*e);
}

TEST(DwgPostPass, PolylinesTakeTheirVerticesByKindAndFollowTheCommittedEntities) {
  Harness t;
  t.doc.add_entity_unlinked(entity<entities::Line>(0x100));
  auto& state = t.run.entity_state;
  state.pending_polylines.emplace_back(0x200, entity<entities::Polyline2D>(0x200));
  state.pending_polylines.emplace_back(0x300, entity<entities::PolyfaceMesh>(0x300));
  state.pending_polylines.emplace_back(0x400, entity<entities::PolygonMesh>(0x400));
  auto p3d = std::make_shared<entities::Polyline3D>();
  p3d->common.handle = 0x500;
  p3d->common.layer = "Walls";
  state.pending_polylines.emplace_back(0x500, std::move(p3d));
  state.pending_vertices[0x200] = pending(vertex2d(0x201, 1, 0.5), vertex3d(0x202, 2), vertex2d(0x203, 3, 0));
  // Vertices and faces alternate on purpose: they must be split into two lists, each keeping its
  // own order.
  state.pending_vertices[0x300] = pending(vertex3d(0x301, 1, 0xC4), face(0x302, {1, 2, 3, 0}), vertex3d(0x303, 2),
                                          face(0x304, {-1, 2, 3, 4}));
  state.pending_vertices[0x400] = pending(vertex3d(0x401, 5, 0x40, "Mesh"), vertex2d(0x402, 6, 0));
  state.pending_vertices[0x500] = pending(vertex3d(0x501, 8, 0x20, "Other"), vertex3d(0x502, 9, 0x20, ""));
  state.pending_vertices[0x999] = pending(vertex3d(0x998, 9));  // no such polyline
  state.seqend_handles[0x300] = 0x305;
  state.seqend_handles[0x200] = 0x204;

  t.run.run_post_pass();

  ASSERT_EQ(t.doc.entities.size(), 5u);
  const std::vector<Handle> order{0x100, 0x200, 0x300, 0x400, 0x500};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(t.doc.entities[i]->handle(), order[i]);
  // Counts the four polylines the post pass commits; the line was added to the document directly,
  // which makes five entities in all.
  EXPECT_EQ(t.run.committed_records, 4u);

  const auto& p2 = get<entities::Polyline2D>(t.doc, 0x200);
  ASSERT_EQ(p2.vertices.size(), 2u);  // the 3D vertex is dropped
  EXPECT_EQ(p2.vertices[0].location.x, 1);
  EXPECT_EQ(p2.vertices[0].bulge, 0.5);
  EXPECT_EQ(p2.vertices[0].id, 7);
  EXPECT_EQ(p2.vertices[0].flags, 32);
  EXPECT_EQ(p2.vertices[1].location.x, 3);

  const auto& pf = get<entities::PolyfaceMesh>(t.doc, 0x300);
  ASSERT_EQ(pf.vertices.size(), 2u);
  ASSERT_EQ(pf.faces.size(), 2u);
  // Bit 0x04 is cleared and the rest kept: 0xC4 becomes 0xC0.
  EXPECT_EQ(pf.vertices[0].flags, 0xC0);
  EXPECT_EQ(pf.vertices[0].common.handle, 0x301u);
  EXPECT_EQ(pf.vertices[1].location.x, 2);
  EXPECT_EQ(pf.faces[0].common.handle, 0x302u);
  EXPECT_EQ(pf.faces[0].common.layer, "Faces");
  EXPECT_EQ(pf.faces[1].vertex_indices, (std::array<std::int16_t, 4>{-1, 2, 3, 4}));
  EXPECT_EQ(pf.seqend_handle, 0x305u);

  const auto& mesh = get<entities::PolygonMesh>(t.doc, 0x400);
  ASSERT_EQ(mesh.vertices.size(), 1u);
  EXPECT_EQ(mesh.vertices[0].common.handle, 0x401u);
  // Unlike a 3D polyline's vertex, a mesh vertex does not keep its own layer "Mesh", and its flag
  // 0x40 is cleared as well.
  EXPECT_EQ(mesh.vertices[0].common.layer, "0");
  EXPECT_EQ(mesh.vertices[0].flags, 0);
  EXPECT_EQ(mesh.vertices[0].location.x, 5);

  const auto& p3 = get<entities::Polyline3D>(t.doc, 0x500);
  ASSERT_EQ(p3.vertices.size(), 2u);
  EXPECT_EQ(p3.vertices[0].handle, 0x501u);
  EXPECT_EQ(p3.vertices[0].flags, 0x20);
  // A 3D vertex stays on its own layer; one without a layer name takes the polyline's.
  EXPECT_EQ(p3.vertices[0].layer, "Other");
  EXPECT_EQ(p3.vertices[1].layer, "Walls");
}

TEST(DwgPostPass, AVisitorThatDropsAPolylineStillCountsIt) {
  Harness t;
  int seen = 0;
  t.visitor = [&](document::CadDocument&, EntityPtr e) -> EntityPtr {
    ++seen;
    // The pass gives up its own pointer before the call, so the visitor is the only holder of the
    // entity.
    EXPECT_EQ(e.use_count(), 1);
    // A null return keeps the entity out of the document.
    return nullptr;
  };
  t.run.entity_state.pending_polylines.emplace_back(0x200, entity<entities::Polyline2D>(0x200));
  t.run.run_post_pass();
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(t.doc.entities.empty());
  EXPECT_EQ(t.run.committed_records, 1u);
}

TEST(DwgPostPass, InsertsTakeTheirAttributesAndSeqendOnlyWhenAttributesArePending) {
  {
    Harness t;
    t.doc.add_entity_unlinked(entity<entities::Insert>(0x10));
    t.doc.add_entity_unlinked(entity<entities::Insert>(0x20));
    entities::AttributeEntity a, b;
    a.tag = "A";
    b.tag = "B";
    t.run.attribute_state.pending_attributes[0x10] = {a, b};
    t.run.entity_state.seqend_handles[0x10] = 0x13;
    // This insert has no attributes, yet it gets its seqend, because attributes are pending for
    // 0x10: the condition is on the whole run, not on each insert.
    t.run.entity_state.seqend_handles[0x20] = 0x23;
    t.run.run_post_pass();
    const auto& first = get<entities::Insert>(t.doc, 0x10);
    ASSERT_EQ(first.attributes.size(), 2u);
    EXPECT_EQ(first.attributes[1].tag, "B");
    EXPECT_EQ(first.seqend_handle, 0x13u);
    EXPECT_EQ(get<entities::Insert>(t.doc, 0x20).seqend_handle, 0x23u);
  }
  {
    Harness t;
    t.doc.add_entity_unlinked(entity<entities::Insert>(0x10));
    t.run.entity_state.seqend_handles[0x10] = 0x13;
    t.run.run_post_pass();
    // The same seqend entry as for 0x10 above, but with no pending attributes anywhere it is not
    // applied.
    EXPECT_FALSE(get<entities::Insert>(t.doc, 0x10).seqend_handle.has_value());
  }
}

TEST(DwgPostPass, EntitiesAndGroupsTakeTheNamesOfTheObjectsTheyNameAndAShareIsNotChanged) {
  Harness t;
  auto& doc = t.doc;
  doc.objects.clear();
  objects::MLineStyle style;
  style.handle = 0x50;
  style.name = "Walls";
  doc.insert_object(style);
  objects::ImageDefinition def;
  def.handle = 0x60;
  def.file_path = "C:/plan.png";
  doc.insert_object(def);
  objects::Group group;
  group.handle = 0x70;
  group.name = "old";
  doc.insert_object(group);
  // No dictionary entry points at 0x71, so this group keeps its name, while 0x70 trades "old" for
  // its entry name "G1".
  objects::Group unlisted;
  unlisted.handle = 0x71;
  unlisted.name = "kept";
  doc.insert_object(unlisted);
  objects::XRecord xr;
  xr.handle = 0x80;
  doc.insert_object(xr);
  auto dict = objects::Dictionary::make(0x90, 0);
  dict.add_entry("G1", 0x70);
  // Added against sorted order, so the "zeta" expected at the end cannot come from the later entry
  // winning.
  dict.add_entry("zeta", 0x80);
  dict.add_entry("alpha", 0x80);
  doc.insert_object(dict);
  auto dim = tables::DimStyle::make();
  dim.name = "Iso";
  dim.handle = 0xA0;
  (void)doc.dim_styles.add(dim);

  auto mline = std::make_shared<entities::MLine>();
  mline->common.handle = 0x100;
  mline->style_handle = 0x50;
  auto unknown_style = std::make_shared<entities::MLine>();
  unknown_style->common.handle = 0x101;
  // No style has handle 0x51, so the name already set must survive.
  unknown_style->style_handle = 0x51;
  unknown_style->style_name = "Mine";
  auto tolerance = std::make_shared<entities::Tolerance>();
  tolerance->common.handle = 0x102;
  tolerance->dimension_style_handle = 0xA0;
  auto image = std::make_shared<entities::RasterImage>();
  image->common.handle = 0x103;
  image->image_def_handle = 0x60;
  auto named_image = std::make_shared<entities::RasterImage>();
  named_image->common.handle = 0x104;
  named_image->image_def_handle = 0x60;
  // A path already present wins over the definition's, even though handle 0x60 resolves.
  named_image->file_path = "own.jpg";
  const EntityPtr outside = mline;  // another holder of the MLINE record
  // The locals keep their pointers, so all five records are shared with the document when the pass
  // runs.
  for (EntityPtr e : std::vector<EntityPtr>{mline, unknown_style, tolerance, image, named_image})
    doc.add_entity_unlinked(std::move(e));

  t.run.run_post_pass();

  EXPECT_EQ(get<entities::MLine>(doc, 0x100).style_name, "Walls");
  // The name went into a copy that replaced the record in the document; the outside holder still
  // sees the default.
  EXPECT_EQ(static_cast<const entities::MLine&>(*outside).style_name, "Standard");
  EXPECT_EQ(get<entities::MLine>(doc, 0x101).style_name, "Mine");
  EXPECT_EQ(get<entities::Tolerance>(doc, 0x102).dimension_style_name, "Iso");
  EXPECT_EQ(get<entities::RasterImage>(doc, 0x103).file_path, "C:/plan.png");
  EXPECT_EQ(get<entities::RasterImage>(doc, 0x104).file_path, "own.jpg");
  EXPECT_EQ(doc.get_object_as<objects::Group>(0x70)->name, "G1");
  EXPECT_EQ(doc.get_object_as<objects::Group>(0x71)->name, "kept");
  // Xrecord names are a closing pass, which the end of every read runs.
  std::vector<read_result::ReadDiagnostic> diagnostics;
  document::finish_read(doc, DxfVersion::AC1032, diagnostics);
  EXPECT_EQ(doc.get_object_as<objects::XRecord>(0x80)->name, "zeta");  // the name that sorts last
}

}  // namespace
}  // namespace drevanto::io::dwg
