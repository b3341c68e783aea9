// A document holding one entity of every extended kind the writer lays out passes the checker.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/extended_entity.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using entities::ExtendedEntity;
using entities::ExtendedEntityKind;

document::CadDocument document_with_extended_entities() {
  document::CadDocument doc;
  const Handle ms = doc.model_space()->handle;
  // Kind and owner are set before fill runs, so a fill function just adds the data of its kind.
  // The entity is then moved into the document, where model space owns it.
  auto add = [&](ExtendedEntityKind kind, auto&& fill) {
    ExtendedEntity e;
    e.extended_kind = kind;
    e.common.owner = ms;
    fill(e);
    doc.add_entity(std::move(e));
  };
  add(ExtendedEntityKind::SectionObject, [](ExtendedEntity& e) {
    entities::SectionObjectData d;
    d.name = "Section";
    d.section_vertices = {{0, 0, 0}, {10, 0, 0}};
    e.section_object = d;
  });
  add(ExtendedEntityKind::ArcAlignedText, [](ExtendedEntity& e) {
    entities::ArcAlignedTextData d;
    d.text = "ARC";
    d.radius = 5;
    d.end_angle = 1.0;
    e.arc_aligned_text = d;
  });
  add(ExtendedEntityKind::RText, [](ExtendedEntity& e) {
    entities::RTextData d;
    d.contents = "notes.txt";
    d.height = 2.5;
    e.rtext = d;
  });
  add(ExtendedEntityKind::PositionMarker, [](ExtendedEntity& e) {
    entities::GeoPositionMarkerData d;
    d.text = "marker";
    d.second_flag = true;
    // The embedded text makes the writer add a second subclass block to the marker's record, so
    // this entity covers the longer form of it.
    d.embedded_mtext.emplace();
    d.embedded_mtext->value = "Label";
    e.position_marker = d;
  });
  add(ExtendedEntityKind::CoordinationModel, [](ExtendedEntity& e) {
    entities::CoordinationModelData d;
    // Steps of 5 hit the indices 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix stored in
    // sixteen values.
    for (std::size_t i = 0; i < 16; i += 5) d.transform[i] = 1.0;
    e.coordination_model = d;
  });
  add(ExtendedEntityKind::PointCloud, [](ExtendedEntity& e) {
    entities::PointCloudData d;
    d.extents_max = {1, 1, 1};
    e.point_cloud = d;
  });
  add(ExtendedEntityKind::PointCloudEx, [](ExtendedEntity& e) {
    entities::PointCloudExData d;
    d.croppings.resize(1);
    d.croppings[0].points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    e.point_cloud_ex = d;
  });
  add(ExtendedEntityKind::LayoutPrintConfig, [](ExtendedEntity& e) { e.layout_print_config.emplace(); });
  // This kind needs no data: without kept groups its record is the usual head and one subclass
  // marker.
  add(ExtendedEntityKind::Format, [](ExtendedEntity&) {});
  // The sub kind selects the record name; 14 comes out as XYGRIPENTITY, which the test looks for.
  add(ExtendedEntityKind::DynamicBlockEntity, [](ExtendedEntity& e) { e.sub_kind = 14; });
  // The record name of this kind is taken from stored_class_name, so PTWALL must appear in the
  // output as a record of its own.
  add(ExtendedEntityKind::Named, [](ExtendedEntity& e) {
    e.stored_class_name = "PTWALL";
    e.class_entity.emplace();
    e.class_entity->kept_groups = {{"AcDbWall", 40, 2.5}};
  });
  return doc;
}

TEST(ExtendedRecordsCheck, DocumentPassesTheStrictChecker) {
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not available";
  const document::CadDocument doc = document_with_extended_entities();
  // The directory is named after the process and is shared by the four versions below; the version
  // string given to the checker call tells their files apart.
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-extended-" + std::to_string(::getpid()));
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1024, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    std::string out;
    DxfTextWriter w(out);
    const WriteResult r = write_dxf_document(w, doc, v);
    // A failed write ends the test here, since a partly written document would just cause
    // misleading errors in the search and the checker.
    ASSERT_TRUE(r) << r.error().message();
    // Each name is searched together with the line breaks around it, so it has to fill a whole
    // line. Otherwise ACDBPOINTCLOUD would also be found inside ACDBPOINTCLOUDEX, and a missing
    // point cloud would go unnoticed.
    for (const char* name : {"SECTIONOBJECT", "ARCALIGNEDTEXT", "RTEXT", "POSITIONMARKER", "COORDINATION_MODEL",
                             "ACDBPOINTCLOUD", "ACDBPOINTCLOUDEX", "LAYOUTPRINTCONFIG", "Format", "XYGRIPENTITY",
                             "PTWALL"})
      EXPECT_NE(out.find("\r\n" + std::string(name) + "\r\n"), std::string::npos) << name;
    // The checker's text is attached to the status check, so a failure shows what was rejected and
    // not just a nonzero number.
    const auto [status, text] = drevanto::testing::check_dxf_text(out, dir, std::string(as_str(v)), true);
    EXPECT_EQ(status, 0) << text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
