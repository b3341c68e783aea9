/*
 * Builds drawings in memory, writes them as whole DXF files through write_dxf_document and checks
 * the resulting text. One shared drawing, with an entity for each record layout under test, is
 * first searched for record names in eight releases and then given to an external checker, whose
 * test is skipped when the tool is not installed. A second, smaller drawing holds handles that
 * lead nowhere and goes through the writer's reference tracking, which has to be switched on
 * before the write and resolved after it.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "objects/styles.hpp"
#include "geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// One entity of each kind whose layout sits in the polyline, multiline, single-record and
// view-symbol writers, in model space of a new document.
document::CadDocument document_with_kinds() {
  document::CadDocument doc;
  const Handle ms = doc.block_records.get("*Model_Space")->handle;
  // The parameter is taken by value, so a named entity passed in is copied and the owner is set on
  // that copy, not on the caller's local.
  auto add = [&](auto e) {
    e.common.owner = ms;
    doc.add_entity(std::move(e));
  };

  entities::PolyfaceMesh polyface;
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 1}}) {
    entities::PolyfaceVertex v;
    v.location = p;
    polyface.vertices.push_back(v);
  }
  entities::PolyfaceFace quad;
  quad.vertex_indices = {1, 2, 3, 4};
  quad.color = Color::index(2);
  entities::PolyfaceFace tri;
  // Face corners are 1-based positions in polyface.vertices. This face joins points 1, 3 and 4:
  // the minus sign hides the edge that starts at point 4, and the 0 says there is no fourth
  // corner.
  tri.vertex_indices = {1, 3, -4, 0};
  polyface.faces = {quad, tri};
  add(polyface);

  entities::PolygonMesh grid;
  // The two counts multiply to the number of vertices added below: 2 * 2 = 4.
  grid.m_vertex_count = 2;
  grid.n_vertex_count = 2;
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 1}}) {
    entities::PolygonMeshVertex v;
    v.location = p;
    grid.vertices.push_back(v);
  }
  grid.common.color = Color::index(4);
  add(grid);

  entities::Polyline plain;
  plain.vertices = {{{0, 0, 0}}, {{2, 0, 1}}, {{2, 2, 2}}};
  add(plain);

  entities::MLine mline;
  // The new document's "Standard" multiline style.
  for (const auto& [handle, object] : doc.objects)
    if (doc.get_object_as<objects::MLineStyle>(handle) != nullptr) mline.style_handle = handle;
  // The loop leaves the handle unset when no object is an MLineStyle. EXPECT is used because
  // ASSERT returns void and would not compile in a function that returns a document.
  EXPECT_TRUE(mline.style_handle.has_value());
  mline.start_point = {0, 0, 0};
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{4, 0, 0}}) {
    entities::MLineVertex v;
    v.position = p;
    v.direction = {1, 0, 0};
    v.miter = {0, 1, 0};
    // Two segments per vertex, one for each line of the two-line "Standard" style. Each has a
    // single parameter 0.0 and an empty second list.
    v.segments = {{{0.0}, {}}, {{0.0}, {}}};
    mline.vertices.push_back(v);
  }
  add(mline);

  entities::Tolerance tol;
  tol.text = "{\\Fgdt;j}%%v0.1";
  tol.insertion_point = {5, 5, 0};
  add(tol);

  entities::Shape shape;
  shape.name = "BOX";
  shape.insertion_point = {3, 3, 0};
  // Radians: pi / 6 is 30 degrees.
  shape.rotation = std::numbers::pi / 6;
  add(shape);

  entities::Ole2Frame frame;
  frame.upper_left = {0, 2, 0};
  frame.lower_right = {2, 0, 0};
  add(frame);

  entities::Light light;
  light.name = "Lamp";
  light.position = {1, 1, 5};
  light.photometric_section = true;
  // The optional has to be filled before the next line reaches through it to set web_file.
  light.photometric = entities::PhotometricLight{};
  light.photometric->web_file = "lamp.ies";
  add(light);

  entities::SectionSymbol section;
  section.points = {{"A", {0, 0, 0}, 0.0, {0, 1, 0}, 0}, {"A", {4, 0, 0}, 0.0, {0, 1, 0}, 0}};
  // Kept equal to the number of entries in points.
  section.point_count = 2;
  add(section);
  add(entities::ViewBorder{});
  // This one belongs to no polyline; it comes on top of the SEQEND that closes each of the three
  // polylines above.
  add(entities::Seqend{});
  return doc;
}

TEST(MeshAndFrameRecords, DocumentWritesEveryKindInEveryRelease) {
  const document::CadDocument doc = document_with_kinds();
  // Text, writer and report are new in each pass, so a record name found in one release cannot
  // come from the one before.
  for (const DxfVersion v : {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                             DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    std::string out;
    DxfTextWriter w(out);
    DocumentWriteReport report;
    const WriteResult r = write_dxf_document(w, doc, v, &report);
    ASSERT_TRUE(r) << r.error().message();
    // A successful result is not enough; the report must also list no entity as left out.
    EXPECT_TRUE(report.unwritten_entities.empty());
    // The line breaks on both sides make the search match a whole value line. Without them "MLINE"
    // would also be found inside "MLINESTYLE".
    for (const char* name : {"POLYLINE", "VERTEX", "SEQEND", "MLINE", "TOLERANCE", "SHAPE", "OLE2FRAME", "LIGHT",
                             "SECTIONLINE", "DRAWINGVIEW"})
      EXPECT_NE(out.find("\r\n" + std::string(name) + "\r\n"), std::string::npos) << name;
  }
}

TEST(MeshAndFrameRecords, DocumentPassesTheChecker) {
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not available";
  const document::CadDocument doc = document_with_kinds();
  // The process id keeps test runs that overlap on one machine out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-mesh-frame-" + std::to_string(::getpid()));
  for (const DxfVersion v : {DxfVersion::AC1012, DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1024,
                             DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    std::string out;
    DxfTextWriter w(out);
    ASSERT_TRUE(write_dxf_document(w, doc, v));
    const auto [status, text] = drevanto::testing::check_dxf_text(out, dir, std::string(as_str(v)), true);
    EXPECT_EQ(status, 0) << text;
    // Both searches compare the checker's report as literal text, so its spacing and key order
    // matter as well as its numbers. VERTEX is absent from the counts below, and SEQEND is 1,
    // because the records inside a polyline are not counted on their own.
    EXPECT_NE(text.find("\"audit_fixes\": 0,"), std::string::npos) << text;
    // Every record reaches the loaded drawing: the three meshes as POLYLINE, the stand-alone SEQEND too.
    EXPECT_NE(text.find("\"by_type\": {\"DRAWINGVIEW\": 1, \"LIGHT\": 1, \"MLINE\": 1, \"OLE2FRAME\": 1, "
                        "\"POLYLINE\": 3, \"SECTIONLINE\": 1, \"SEQEND\": 1, \"SHAPE\": 1, \"TOLERANCE\": 1}"),
              std::string::npos)
        << text;
  }
  // Setting the variable to any value, even an empty one, keeps the written files for inspection.
  if (std::getenv("DREVANTO_KEEP_DXF") == nullptr) std::filesystem::remove_all(dir);
}

// The handles these kinds carry in their own groups name other records; a record the file does
// not hold must not be pointed at, while a record it holds keeps its reference.
TEST(MeshAndFrameRecords, ReferencesToRecordsOutsideTheFileBecomeZero) {
  document::CadDocument doc;
  const Handle ms = doc.block_records.get("*Model_Space")->handle;
  entities::SectionSymbol section;
  section.common.owner = ms;
  // The 0xBEE1 to 0xBEE4 handles must match no record in the file; the test relies on a new
  // document not using them.
  section.style_handle = 0xBEE1;
  section.owner_view_handle = 0xBEE2;
  // The section goes in first because the border below needs its handle as the one reference that
  // does resolve.
  const Handle section_handle = doc.add_entity(section);
  entities::ViewBorder border;
  border.common.owner = ms;
  border.view_rep_handle = section_handle;  // held by the file: kept
  border.viewport_handle = 0xBEE3;
  const Handle border_handle = doc.add_entity(border);
  entities::MLine mline;
  mline.common.owner = ms;
  mline.style_handle = 0xBEE4;
  const Handle mline_handle = doc.add_entity(mline);

  std::string out;
  DxfTextWriter w(out);
  w.track_references();  // as the conversion does
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1032));
  w.clear_dangling_references();
  // Read only after the dangling references are cleared; earlier the text would still show the
  // handles as first written.
  const testing::Pairs p = testing::trimmed_pairs(out);
  // The groups of the record with handle h from its subclass marker `marker` on, up to the next record.
  auto body = [&](Handle h, std::string_view marker) {
    testing::Pairs record;
    // Group 5 holds bare hex digits, so the two-character prefix is cut off.
    const std::string hex = hex_upper(h).substr(2);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      // A record counts as found only when its handle follows the 0 group directly, so a reference
      // to the same handle elsewhere does not match.
      if (p[i].first != "0" || p[i + 1] != std::pair<std::string, std::string>{"5", hex}) continue;
      for (std::size_t j = i + 1; j < p.size() && p[j].first != "0"; ++j) record.push_back(p[j]);
    }
    return testing::from_marker(record, marker);
  };
  // Starting at the marker leaves out the common groups, which hold a 330 of their own for the
  // owner.
  const testing::Pairs s = body(section_handle, "AcDbViewSymbol");
  EXPECT_EQ(testing::value_of(s, "340"), "0");
  EXPECT_EQ(testing::value_of(s, "330"), "0");
  const testing::Pairs b = body(border_handle, "AcDbViewBorder");
  EXPECT_EQ(testing::value_of(b, "330"), hex_upper(section_handle).substr(2));
  EXPECT_EQ(testing::value_of(b, "340"), "0");
  EXPECT_EQ(testing::value_of(body(mline_handle, "AcDbMline"), "340"), "0");
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
