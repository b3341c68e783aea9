// What every read ends with: entity handles two entities share, the round-trip stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "document/finish_read.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/reader/dxf_builders.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "support/dxf_scan.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

using drevanto::testing::TextPairs;

// Two LINEs under handle 5 (a damaged drawing): both are kept, the later one under a fresh
// handle that a diagnostic names, and each is written once.
TEST(FinishRead, EntitiesSharingAHandleAreBothKept) {
  const TextPairs pairs = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "5"}, {8, "0"}, {10, "1"},
                           {20, "0"},      {30, "0"},       {11, "2"},   {21, "0"}, {31, "0"}, {0, "LINE"},
                           {5, "5"},       {8, "0"},        {10, "7"},   {20, "0"}, {30, "0"}, {11, "8"},
                           {21, "0"},      {31, "0"},       {0, "ENDSEC"}, {0, "EOF"}};
  const std::string text = drevanto::testing::dxf_text(pairs);
  auto read = io::dxf::reader::read_dxf(drevanto::testing::as_bytes(text));
  ASSERT_TRUE(read) << read.error().message();
  const CadDocument& doc = read->document;

  std::vector<const entities::Line*> lines;
  for (const auto& e : doc.entities)
    if (e->kind() == entities::EntityType::Line) lines.push_back(static_cast<const entities::Line*>(e.get()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->handle(), 5u);
  EXPECT_EQ(lines[0]->start.x, 1.0);
  EXPECT_EQ(lines[1]->start.x, 7.0);
  const Handle fresh = lines[1]->handle();
  EXPECT_NE(fresh, 5u);
  EXPECT_NE(fresh, 0u);
  EXPECT_EQ(doc.get_entity(5), lines[0]);
  EXPECT_EQ(doc.get_entity(fresh), lines[1]);
  EXPECT_GT(doc.header.handseed, fresh);
  const auto* model = doc.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(std::count(model->entity_handles.begin(), model->entity_handles.end(), Handle{5}), 1);
  EXPECT_EQ(std::count(model->entity_handles.begin(), model->entity_handles.end(), fresh), 1);
  const auto named = std::find_if(read->stats.diagnostics.begin(), read->stats.diagnostics.end(),
                                  [](const auto& d) { return d.code == "entity-handle-taken"; });
  ASSERT_NE(named, read->stats.diagnostics.end());
  EXPECT_EQ(named->handle, std::optional<std::uint64_t>(5));
  EXPECT_NE(named->message.find("0x" + hex_upper(fresh)), std::string::npos) << named->message;

  std::string out;
  io::dxf::writer::DxfTextWriter w(out);
  ASSERT_TRUE(io::dxf::writer::write_dxf_document(w, doc, doc.version));
  const auto scan = drevanto::testing::scan_dxf(out);
  ASSERT_TRUE(scan.ok()) << scan.error;
  std::map<Handle, int> written;
  for (const auto& r : scan.records)
    if (r.type == "LINE" && r.handle) ++written[*r.handle];
  EXPECT_EQ(written, (std::map<Handle, int>{{5, 1}, {fresh, 1}}));
}

// Entities added straight into a document (the DWG builder's road) settle the same way: the
// owner lists the old handle once, so the fresh one goes beside it.
TEST(FinishRead, AnUnlinkedEntityUnderATakenHandleJoinsItsOwnerBesideTheFirst) {
  CadDocument doc;
  const Handle model = doc.header.model_space_block_record_handle;
  for (double x : {1.0, 2.0}) {
    auto line = std::make_shared<entities::Line>();
    line->common.handle = 0x40;
    line->common.owner = model;
    line->start.x = x;
    doc.add_entity_unlinked(line);
  }
  doc.block_records.find_by_handle_mut(model)->entity_handles.push_back(0x40);
  std::vector<read_result::ReadDiagnostic> diagnostics;
  finish_read(doc, DxfVersion::AC1032, diagnostics);
  ASSERT_EQ(diagnostics.size(), 1u);
  const auto* second = doc.entities.back().get();
  EXPECT_NE(second->handle(), 0x40u);
  EXPECT_EQ(doc.get_entity(second->handle()), second);
  EXPECT_EQ(static_cast<const entities::Line*>(doc.get_entity(0x40))->start.x, 1.0);
  EXPECT_EQ(doc.block_records.find_by_handle_mut(model)->entity_handles,
            (std::vector<Handle>{0x40, second->handle()}));
  // Nothing left to settle: a second run changes nothing.
  finish_read(doc, DxfVersion::AC1032, diagnostics);
  EXPECT_EQ(diagnostics.size(), 1u);
}

}  // namespace
}  // namespace drevanto::document::DREVANTO_TEST_FILE_ID
