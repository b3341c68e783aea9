// Modeler entities and objects holding models whose binary model does not read: written with an
// empty model (entities below the release that keeps models apart), and reported, never lost
// without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "objects/all.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// T needs the members common and acis. The entity is owned by the *Model_Space record, which the
// document must already hold. The model is flagged as binary even when sab is empty, so an entity
// without a model differs from a damaged one only in its byte count.
template <typename T>
Handle add_with_model(document::CadDocument& doc, T e, std::vector<std::uint8_t> sab) {
  e.common.owner = doc.block_records.get("*Model_Space")->handle;
  e.acis.sab_data = std::move(sab);
  e.acis.is_sab = true;
  e.acis.version = 2;
  return doc.add_entity(std::move(e));
}

TEST(AcisEntities, AnUnreadableBinaryModelIsWrittenEmptyAndReported) {
  const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
  // Both releases lie below AC1027, from which the fixture tests expect an ACDSDATA section.
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(v));
    document::CadDocument doc;
    // add_entity hands out the handles, so the checks below can only compare with its return
    // values. The report is expected in the order of adding.
    const Handle solid = add_with_model(doc, entities::Solid3D{}, junk);
    const Handle region = add_with_model(doc, entities::Region{}, junk);
    const Handle empty = add_with_model(doc, entities::Body{}, {});  // no model at all: nothing lost

    std::string out;
    DxfTextWriter w(out);
    DocumentWriteReport report;
    const WriteResult r = write_dxf_document(w, doc, v, &report);
    ASSERT_TRUE(r) << r.error().message();
    // Three entities, two entries: the body had no bytes to lose. The check is fatal because the
    // lines below index the list.
    ASSERT_EQ(report.models_left_empty.size(), 2u);
    EXPECT_EQ(report.models_left_empty[0].handle, solid);
    EXPECT_EQ(report.models_left_empty[0].record, "3DSOLID");
    EXPECT_EQ(report.models_left_empty[1].handle, region);
    EXPECT_EQ(report.models_left_empty[1].record, "REGION");
    EXPECT_NE(empty, solid);
    EXPECT_TRUE(report.left_out_entities.empty()) << "the records themselves are written";
    // Looks for the handle as a whole group 5: the code padded to three columns, CR LF line ends,
    // and the two characters that hex_upper puts in front cut off. The line breaks on both sides
    // keep a longer number from matching.
    EXPECT_NE(out.find("\r\n  5\r\n" + hex_upper(solid).substr(2) + "\r\n"), std::string::npos);
  }
}

// Models that objects hold (a solid-history node's body, the modeler curves of a loft node, the
// solid-body action parameter) are written empty when their binary form does not read, and the
// object is reported once under its handle and record name.
TEST(AcisEntities, AnUnreadableModelAnObjectHoldsIsReportedUnderTheObject) {
  const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
  entities::AcisData unreadable;
  unreadable.sab_data = junk;
  unreadable.is_sab = true;
  unreadable.version = 2;
  // The counterexample: this model is plain SAT text with is_sab left unset, so the node that
  // holds it must be written and stay out of the report.
  entities::AcisData readable;
  readable.sat_text = "400 0 1 0\nbody $-1 #\n";
  // One release on each side of AC1027. Objects are expected to be reported alike in both,
  // whatever happens to the models of entities.
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    document::CadDocument doc;
    const Handle root = doc.header.named_objects_dictionary_handle;
    // The caller picks the handle, so handles must differ between calls. data is generic because
    // n.data takes a different type for each node kind.
    const auto node = [&](Handle h, objects::SolidHistoryNodeKind kind, const char* name, auto data) {
      auto o = objects::DynamicBlockData::make(name, "AcDbShHistoryNode");
      o.handle = h;
      o.owner = root;
      objects::SolidHistoryNode n;
      n.kind = kind;
      n.data = std::move(data);
      o.data = objects::DynamicBlockPayload::of(objects::DynamicBlockKind::SolidHistoryNode, n);
      doc.insert_object(std::move(o));
    };
    node(0x900, objects::SolidHistoryNodeKind::Brep, "ACSH_BREP_CLASS", objects::ShBrep{unreadable});
    node(0x901, objects::SolidHistoryNodeKind::Brep, "ACSH_BREP_CLASS", objects::ShBrep{readable});
    objects::ShLoft loft;
    // One loft holds three unreadable models, two in this list and one in entity_98, and must
    // still give a single report entry.
    loft.entities_92 = {entities::EmbeddedEntity::of_acis(unreadable, 1),
                        entities::EmbeddedEntity::of_acis(unreadable, 1)};
    loft.entity_98 = entities::EmbeddedEntity::of_acis(unreadable, 1);
    node(0x902, objects::SolidHistoryNodeKind::Loft, "ACSH_LOFT_CLASS", loft);
    // The action parameter is an AssociativeObject and not a history node, so it is built without
    // the lambda and covers a second route to the report.
    objects::AssocParamData p;
    p.kind = objects::AssocParamData::Kind::AsmBody;
    p.asm_body = unreadable;
    objects::AssociativeObject param;
    param.handle = 0x903;
    param.owner = root;
    param.dxf_name = "ACDBASSOCASMBODYACTIONPARAM";
    param.data = p;
    doc.insert_object(std::move(param));

    std::string out;
    DxfTextWriter w(out);
    DocumentWriteReport report;
    const WriteResult r = write_dxf_document(w, doc, v, &report);
    ASSERT_TRUE(r) << r.error().message();
    // Five unreadable models (1 in the brep, 3 in the loft, 1 in the parameter) come to three
    // entries, one per object.
    ASSERT_EQ(report.models_left_empty.size(), 3u);
    // In the order of insertion; 0x901 is absent because its model reads.
    const std::pair<Handle, const char*> expected[] = {
        {0x900, "ACSH_BREP_CLASS"}, {0x902, "ACSH_LOFT_CLASS"}, {0x903, "ACDBASSOCASMBODYACTIONPARAM"}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(report.models_left_empty[i].handle, expected[i].first);
      EXPECT_EQ(report.models_left_empty[i].record, expected[i].second);
      // The flag marks an entry as an object's, as the report's list takes both entities and
      // objects.
      EXPECT_TRUE(report.models_left_empty[i].object);
    }
    EXPECT_TRUE(report.left_out_objects.empty()) << "the records themselves are written";
    // All four handles are looked up, 0x901 included: losing a model must not cost the record.
    for (const Handle h : {0x900, 0x901, 0x902, 0x903})
      EXPECT_NE(out.find("\r\n  5\r\n" + hex_upper(h).substr(2) + "\r\n"), std::string::npos) << hex_upper(h);
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID
