#include <limits>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/line.hpp"
#include "objects/dictionary.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

constexpr Handle kTop = std::numeric_limits<Handle>::max();

TEST(HandleAllocationTest, TheTopHandleIsIssuedOnceThenNothing) {
  struct Case {
    const char* label;
    Handle next;
    Handle seed;
  } cases[] = {{"counter", kTop - 1, 0x10}, {"source seed", 0x10, kTop - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CadDocument doc = CadDocument::bare();
    doc.next_handle = c.next;
    doc.header.handseed = c.seed;
    EXPECT_EQ(doc.allocate_handle(), kTop - 1);
    EXPECT_EQ(doc.allocate_handle(), kTop);
    EXPECT_EQ(doc.unhandled_records, 0u);
    EXPECT_EQ(doc.allocate_handle(), kNoHandle);
    EXPECT_EQ(doc.allocate_handle(), kNoHandle);
    // Counted for the reader's diagnostic, not noted as a recovered error.
    EXPECT_EQ(doc.unhandled_records, 2u);
    EXPECT_EQ(doc.notifications.error_count(), 0u);
    EXPECT_EQ(doc.header.handseed, kTop);
  }
}

TEST(HandleAllocationTest, SeedAtTheTopGivesItOnce) {
  CadDocument doc = CadDocument::bare();
  doc.header.handseed = kTop;
  EXPECT_EQ(doc.allocate_handle(), kTop);
  EXPECT_EQ(doc.allocate_handle(), kNoHandle);
}

TEST(HandleAllocationTest, AnEntityHoldingTheTopHandleExhaustsTheSpace) {
  CadDocument doc;
  entities::Line line;
  line.common.handle = kTop;
  doc.add_entity(line);
  EXPECT_EQ(doc.allocate_handle(), kNoHandle);
  entities::Line unhandled;
  EXPECT_EQ(doc.add_entity(unhandled), kNoHandle);
}

TEST(HandleAllocationTest, RefreshSeesTheTopHandleInUse) {
  CadDocument doc;
  auto dict = objects::Dictionary::make(kTop, doc.header.named_objects_dictionary_handle);
  doc.insert_object(dict);
  doc.refresh_next_handle();
  EXPECT_EQ(doc.allocate_handle(), kNoHandle);
}

}  // namespace
}  // namespace drevanto::document
