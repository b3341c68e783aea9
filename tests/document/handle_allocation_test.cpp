/*
 * Drives handle allocation to the largest Handle value and checks that it is given out at most
 * once, after which allocate_handle returns kNoHandle. The tests bring a document to that edge
 * through its counter, its header seed, and an entity or object that already holds the top handle.
 * The refresh tests put handles in without allocate_handle, so the counter has to be found again
 * by a scan.
 */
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
  // The two rows swap which source is ahead: with 0x10 in one and kTop - 1 in the other, the
  // larger decides, so both give kTop - 1, kTop and then nothing.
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

TEST(HandleAllocationTest, RefreshFindsTheLargestHandleAmongManyEntities) {
  // Entities are looked at in pieces; the largest handle and the top one may be in any of them.
  CadDocument doc;
  for (int i = 0; i < 20000; ++i) doc.add_entity(entities::Line{});
  const Handle last = doc.next_handle - 1;
  struct Case {
    std::size_t at;  // entity given the handle
    Handle handle;
    Handle next;
  } cases[] = {{3, last + 50, last + 51}, {12000, last + 70, last + 71}, {19999, kTop, kTop}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    CadDocument d = doc;
    // This write goes past add_entity, so the refresh has to raise next_handle: last + 50 at index
    // 3 gives last + 51. With kTop the counter stays at kTop instead of wrapping to 0, and
    // allocation still refuses.
    entities::make_writable(d.entities_mut()[c.at]).common_mut().handle = c.handle;
    d.refresh_next_handle();
    EXPECT_EQ(d.next_handle, c.next);
    EXPECT_EQ(d.allocate_handle(), c.handle == kTop ? kNoHandle : c.next);
  }
}

}  // namespace
}  // namespace drevanto::document
