// Modeler entities whose binary model does not read: written with an empty model below the
// release that keeps models apart, and reported, never lost without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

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
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(v));
    document::CadDocument doc;
    const Handle solid = add_with_model(doc, entities::Solid3D{}, junk);
    const Handle region = add_with_model(doc, entities::Region{}, junk);
    const Handle empty = add_with_model(doc, entities::Body{}, {});  // no model at all: nothing lost

    std::string out;
    DxfTextWriter w(out);
    DocumentWriteReport report;
    const WriteResult r = write_dxf_document(w, doc, v, &report);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(report.models_left_empty.size(), 2u);
    EXPECT_EQ(report.models_left_empty[0].handle, solid);
    EXPECT_EQ(report.models_left_empty[0].record, "3DSOLID");
    EXPECT_EQ(report.models_left_empty[1].handle, region);
    EXPECT_EQ(report.models_left_empty[1].record, "REGION");
    EXPECT_NE(empty, solid);
    EXPECT_TRUE(report.left_out_entities.empty()) << "the records themselves are written";
    EXPECT_NE(out.find("\r\n  5\r\n" + hex_upper(solid).substr(2) + "\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID
