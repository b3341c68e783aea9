/*
 * Checks the figures a read reports about its document: entity, object and record counts, the
 * source version, recovered errors and the message for exhausted handles. The statistics are taken
 * from a document first, and the outcome then joins them with that document. Several expectations
 * show that a count may differ from the size of the container it describes.
 */
#include <gtest/gtest.h>

#include "document/test_entities.hpp"
#include "read_result/read_outcome.hpp"

namespace drevanto::read_result::DREVANTO_TEST_FILE_ID {
namespace {

TEST(ReadStatsTest, CountsFromTheDocument) {
  document::CadDocument doc;
  doc.add_entity(document::testing::FakeBlock{});
  doc.add_entity(document::testing::FakeBlockEnd{});
  {
    // Block and block end are both in the entity list but are not counted, so the figure stays 0.
    // The 2, 10, 9 and 1 passed in come back unchanged as sections, handles, built and skipped
    // records.
    const auto s = ReadStats::from_document(doc, false, 2, 10, 9, 1, true, true, true, {});
    EXPECT_EQ(s.entities, 0u);
    EXPECT_EQ(s.objects, 17u);
    EXPECT_EQ(s.table_records, 13u);
    EXPECT_EQ(s.source_version, "AC1032");
    EXPECT_EQ(s.sections_read, 2u);
    EXPECT_EQ(s.handle_count, 10u);
    EXPECT_EQ(s.records_built, 9u);
    EXPECT_EQ(s.skipped_records, 1u);
    EXPECT_TRUE(s.objects_built && s.failsafe && s.header_read);
    EXPECT_FALSE(s.from_dxf);
  }
  // The point is the first entity that counts, which raises the figure from 0 to 1.
  doc.add_entity(document::testing::point());
  doc.version = DxfVersion::Unknown;
  doc.maintenance_version = 3;
  std::vector<ReadDiagnostic> diags = {ReadDiagnostic::make("file-header-read-failed", 0, "bad")};
  const auto s = ReadStats::from_document(doc, false, 0, 0, 0, 0, false, true, false, std::move(diags));
  EXPECT_EQ(s.entities, 1u);
  EXPECT_EQ(s.source_version, "Unknown");
  EXPECT_EQ(s.maintenance_version, 3);
  ASSERT_EQ(s.diagnostics.size(), 1u);
  EXPECT_EQ(s.diagnostics[0].code, "file-header-read-failed");

  // The statistics were computed before the document is moved, so doc must not be read after this
  // line.
  const auto outcome = ReadOutcome::make(std::move(doc), s);
  EXPECT_EQ(outcome.stats.entities, 1u);
  // The document keeps all three entities, while the statistics count only the point.
  EXPECT_EQ(outcome.document.entities.size(), 3u);
}

TEST(ReadStatsTest, RecoveredErrorsIncludeThoseDroppedBeyondTheCap) {
  document::CadDocument doc;
  // The 1000 infos fill the list first, so the five errors that follow are not stored; they must
  // be counted all the same.
  for (int i = 0; i < 1000; ++i) doc.notifications.push(NotificationKind::Info, "info");
  for (int i = 0; i < 5; ++i) doc.notifications.push(NotificationKind::Error, "dropped");
  EXPECT_EQ(ReadStats::from_document(doc, false, 0, 0, 0, 0, false, false, true, {}).recovered_errors, 5u);

  document::CadDocument mixed;
  mixed.notifications.push(NotificationKind::Error, "a");
  mixed.notifications.push(NotificationKind::Info, "b");
  mixed.notifications.push(NotificationKind::NotSupported, "c");
  mixed.notifications.push(NotificationKind::Error, "d");
  // Only "a" and "d" count; infos and unsupported features are not recovered errors.
  EXPECT_EQ(count_recovered_errors(mixed.notifications), 2u);
}

// Records no handle was left for are named by what became of them: new ones stay without
// handle, clashing ones keep the handle another record holds.
TEST(ReadStatsTest, HandleExhaustionSaysWhatBecameOfTheRecords) {
  struct Case {
    std::uint64_t unhandled, clashing;
    const char* message;
  };
  // A null message means that no diagnostic is expected. With both counts above zero, one
  // diagnostic carries both parts, joined by a semicolon.
  const Case cases[] = {
      {0, 0, nullptr},
      {2, 0, "No free handle was left after the top handle: 2 new record(s) stay without handle"},
      {0, 3, "No free handle was left after the top handle: 3 record(s) keep a handle another record holds"},
      {1, 4,
       "No free handle was left after the top handle: 1 new record(s) stay without handle; 4 record(s) keep a "
       "handle another record holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clashing);
    // A new document for each case keeps the counts of one case out of the next.
    document::CadDocument doc = document::CadDocument::bare();
    doc.unhandled_records = c.unhandled;
    doc.clashing_records = c.clashing;
    std::vector<ReadDiagnostic> list;
    push_handle_exhaustion(list, doc);
    if (c.message == nullptr) {
      EXPECT_TRUE(list.empty());
      continue;
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].code, "handles-exhausted");
    EXPECT_EQ(list[0].message, c.message);
  }
}

}  // namespace
}  // namespace drevanto::read_result
