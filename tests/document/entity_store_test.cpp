/*
 * Checks how a CadDocument takes in entities, gives them handles and owners, and lets them be
 * changed. An added entity goes to the end of the entity list and an index leads from its handle
 * to the record, while add_entity also lists the handle on the owning block record. Two counters,
 * next_handle and the header's handseed, decide the next free handle and must stay ahead of those
 * in use. Entities are shared pointers, so get_entity_mut copies a record that another holder,
 * such as a document copy or a change recorder, still keeps. The last test covers colour book
 * matching, which needs no document.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "document/cad_document.hpp"
#include "document/test_entities.hpp"
#include "objects/all.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

using testing::point;

TEST(EntityStoreTest, HandlesFromTheSeedOrTheCounter) {
  auto doc = CadDocument::bare();
  EXPECT_EQ(doc.add_entity(point()), 0x10u);
  EXPECT_EQ(doc.next_handle, 0x11u);
  EXPECT_EQ(doc.header.handseed, 0x11u);

  // The two counters are set apart to show which one is followed. The entity's own 0x100 is kept
  // and lifts next_handle to 0x101, while the seed, already higher, stays. An entity without a
  // handle then gets 0x300 from the seed, and both move to 0x301.
  doc.next_handle = 0x20;
  doc.header.handseed = 0x300;
  EXPECT_EQ(doc.add_entity(point(0x100)), 0x100u);
  EXPECT_EQ(doc.next_handle, 0x101u);
  EXPECT_EQ(doc.header.handseed, 0x300u);
  EXPECT_EQ(doc.add_entity(point()), 0x300u);
  EXPECT_EQ(doc.next_handle, 0x301u);
  EXPECT_EQ(doc.header.handseed, 0x301u);

  // A handle below both counters is used as given and moves neither.
  EXPECT_EQ(doc.add_entity(point(0x50)), 0x50u);
  EXPECT_EQ(doc.next_handle, 0x301u);
  EXPECT_EQ(doc.header.handseed, 0x301u);

  // The unlinked way also gives a handle to an entity that has none and enters it in the index.
  doc.add_entity_unlinked(point());
  EXPECT_EQ(doc.entities.back()->handle(), 0x301u);
  EXPECT_EQ(doc.get_entity(0x301), doc.entities.back().get());
}

// With no owner given, the entity goes to model space, block record 0x15, and both sides must show
// it: the owner on the entity and the handle in the block's list.
TEST(EntityStoreTest, NewDocumentsNextEntityGets0x31) {
  CadDocument doc;
  const Handle h = doc.add_entity(point());
  EXPECT_EQ(h, 0x31u);
  EXPECT_EQ(doc.get_entity(h)->common().owner, 0x15u);
  EXPECT_EQ(doc.model_space()->entity_handles, std::vector<Handle>{0x31});
}

// An owner that is a block record is kept. Otherwise the space decides, and it counts only when
// space_given is set: the same paper space value leads to 0x18 with the flag and to 0x15 without
// it. An unknown handle, or one of an object such as the root dictionary 0xC, falls back to model
// space.
TEST(EntityStoreTest, OwnersAreRecorded) {
  struct Case {
    const char* name;
    std::uint8_t space_given;
    std::uint8_t space;
    Handle owner;
    Handle want_owner;
  } cases[] = {
      {"paper space flag", 1, entities::kSpacePaper, 0, 0x18},
      {"space without the given flag", 0, entities::kSpacePaper, 0, 0x15},
      {"model space value", 1, entities::kSpaceModel, 0, 0x15},
      {"unknown owner goes to model space", 0, 0, 0x999, 0x15},
      {"owner that is an object", 0, 0, 0xC, 0x15},
      {"explicit paper owner", 0, 0, 0x18, 0x18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc;
    auto p = point(0, c.owner);
    p.common.space_given = c.space_given;
    p.common.space = c.space;
    const Handle h = doc.add_entity(p);
    EXPECT_EQ(doc.get_entity(h)->common().owner, c.want_owner);
    const auto* owner = doc.block_records.find_by_handle(c.want_owner);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->entity_handles, std::vector<Handle>{h});
  }
}

// A bare document has no model space to fall back on, so even an owner that does not exist is left
// as it was.
TEST(EntityStoreTest, WithoutModelSpaceTheOwnerStays) {
  auto doc = CadDocument::bare();
  const Handle h = doc.add_entity(point(0, 0x77));
  EXPECT_EQ(doc.get_entity(h)->common().owner, 0x77u);
}

TEST(EntityStoreTest, BlockBeginEndAndAttributesJoinNoList) {
  CadDocument doc;
  testing::FakeBlock b;
  testing::FakeBlockEnd e;
  testing::FakeAttribute a;
  // This owner is no block record, yet an attribute keeps it, while a point with an unknown owner
  // is moved to model space.
  a.common.owner = 0x99;
  const Handle hb = doc.add_entity(b);
  doc.add_entity(e);
  const Handle ha = doc.add_entity(a);
  EXPECT_TRUE(doc.model_space()->entity_handles.empty());
  EXPECT_EQ(doc.get_entity(hb)->common().owner, 0x15u);  // step 4 still defaults it
  EXPECT_EQ(doc.get_entity(ha)->common().owner, 0x99u);

  // Without a model space the default for block begins has nothing to point at, and the owner
  // stays 0.
  auto bare = CadDocument::bare();
  const Handle h0 = bare.add_entity(testing::FakeBlock{});
  EXPECT_EQ(bare.get_entity(h0)->common().owner, 0u);
}

// A handle two entities hold leads to the first; the later one waits for its own handle, which
// the end of the read gives it, and its owner lists it under that handle.
TEST(EntityStoreTest, DuplicateHandlesKeepTheFirstAndRehandleTheLater) {
  // The points differ only in x, 1 against 2, which lets the checks tell which record a handle
  // leads to.
  CadDocument doc;
  auto first = point(0x40);
  first.location = {1, 0, 0};
  auto second = point(0x40);
  second.location = {2, 0, 0};
  doc.add_entity(first);
  doc.add_entity(second);
  EXPECT_EQ(doc.entities.size(), 2u);
  EXPECT_EQ(static_cast<const entities::Point*>(doc.get_entity(0x40))->location.x, 1.0);
  // Holds positions in the entity list and not handles, because the handle is what the two share.
  // The later point is at position 1.
  EXPECT_EQ(doc.clashing_entities, std::vector<std::size_t>{1});
  // Returns pairs of old and new handle, here 0x40 and a fresh one. The first point keeps 0x40, so
  // references to it stay valid.
  const auto moved = doc.rehandle_clashing_entities();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].first, 0x40u);
  const Handle fresh = moved[0].second;
  ASSERT_NE(fresh, 0u);
  EXPECT_EQ(static_cast<const entities::Point*>(doc.get_entity(0x40))->location.x, 1.0);
  EXPECT_EQ(static_cast<const entities::Point*>(doc.get_entity(fresh))->location.x, 2.0);
  const auto& listed = doc.block_records.get("*Model_Space")->entity_handles;
  // One entry for each handle: the block must not list 0x40 twice, nor miss the later point under
  // its new handle.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), Handle{0x40}), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), fresh), 1);
  EXPECT_TRUE(doc.clashing_entities.empty());
}

// add_entity clears the raw record that came with the entity, while add_entity_unlinked keeps the
// very same one. Code that relies on the raw record after adding has to use the second way.
TEST(EntityStoreTest, AddingDropsTheRawRecord) {
  CadDocument doc;
  auto p = point();
  p.common.raw_record = std::make_shared<entities::RawRecord>();
  const Handle h = doc.add_entity(p);
  EXPECT_EQ(doc.get_entity(h)->common().raw_record, nullptr);

  auto q = point();
  auto raw = std::make_shared<entities::RawRecord>();
  q.common.raw_record = raw;
  doc.add_entity_unlinked(q);
  EXPECT_EQ(doc.entities.back()->common().raw_record, raw);
}

// Adding an entity nothing else holds by the handle read off it leaves the document as adding
// it the general way does: the same counters, index and list, and the very record.
TEST(EntityStoreTest, SoleEntityAddedByItsHandleAsTheGeneralWayAddsIt) {
  // Both documents start with equal counters and get the same handles in step, so the first
  // difference shows at the handle that caused it.
  auto general = CadDocument::bare();
  auto sole = CadDocument::bare();
  general.next_handle = sole.next_handle = 0x20;
  general.header.handseed = sole.header.handseed = 0x300;
  std::map<Handle, const entities::Entity*> first_added;
  // The handles cover the cases in turn: 0x100 between counter and seed, 0x18 below both, 0x400
  // above both, and 0x100 a second time.
  for (const Handle h : {Handle{0x100}, Handle{0x18}, Handle{0x400}, Handle{0x100}}) {
    SCOPED_TRACE(h);
    auto raw = std::make_shared<entities::RawRecord>();
    auto p = point(h);
    p.common.raw_record = raw;
    general.add_entity_unlinked(p);
    EntityPtr record = std::make_shared<entities::Point>(p);
    // Taken before the move, which leaves record empty. The pointer later proves that the document
    // stores this very object and no copy.
    const entities::Entity* added = record.get();
    sole.add_sole_entity_unlinked(h, std::move(record));
    // try_emplace keeps the first pointer for a handle. On the second 0x100 the lookup must
    // therefore still give the first record, while the new one is at the end of the list.
    first_added.try_emplace(h, added);
    EXPECT_EQ(sole.next_handle, general.next_handle);
    EXPECT_EQ(sole.header.handseed, general.header.handseed);
    EXPECT_EQ(sole.get_entity(h), first_added[h]);
    EXPECT_EQ(sole.entities.back().get(), added);
    EXPECT_EQ(sole.entities.back()->common().raw_record, raw);
  }
  // Lifted by 0x400, the highest handle added; the repeated 0x100 after it changes nothing.
  EXPECT_EQ(sole.next_handle, 0x401u);
  EXPECT_EQ(sole.header.handseed, 0x401u);
  ASSERT_EQ(sole.entities.size(), general.entities.size());
  for (std::size_t i = 0; i < sole.entities.size(); ++i) EXPECT_EQ(sole.entities[i]->handle(), general.entities[i]->handle());
  // A repeated handle leads to its first record; the later one waits for a handle of its own.
  EXPECT_EQ(sole.get_entity(0x100), sole.entities.front().get());
  EXPECT_EQ(sole.clashing_entities, general.clashing_entities);
  // The fourth entity added, at position 3, is the one that repeats a handle.
  EXPECT_EQ(sole.clashing_entities, std::vector<std::size_t>{3});
}

// A record is changed in place while the document is its only holder and copied when someone else
// holds it too. Pointers from get_entity may therefore be out of date after get_entity_mut, and
// the one it returns is the one to write through.
TEST(EntityStoreTest, GetEntityMutCopiesASharedEntityOnce) {
  CadDocument doc;
  const Handle h = doc.add_entity(point());
  {
    SCOPED_TRACE("sole holder: changed in place");
    const auto* before = doc.get_entity(h);
    auto* w = doc.get_entity_mut(h);
    EXPECT_EQ(w, before);
  }
  {
    SCOPED_TRACE("shared: copied, the other holder keeps the old record");
    // Holding the pointer is what makes the record shared. It must be taken before the call below,
    // or the change would happen in place.
    EntityPtr kept = doc.entities[0];
    auto* w = doc.get_entity_mut(h);
    EXPECT_NE(w, kept.get());
    w->set_layer("changed");
    EXPECT_EQ(kept->layer(), "0");
    EXPECT_EQ(doc.get_entity_mut(h), w);  // no longer shared: no second copy
  }
  {
    SCOPED_TRACE("copy of the document shares until written");
    // Copying the document copies pointers and not entities. The first write through the copy
    // splits off its own record, so the original keeps the layer "changed".
    CadDocument copy = doc;
    auto* w = copy.get_entity_mut(h);
    w->set_layer("copy");
    EXPECT_EQ(doc.get_entity(h)->layer(), "changed");
  }
  auto* w = doc.get_entity_mut(h);
  // A raw record set on an entity is gone after the next get_entity_mut, so write access always
  // drops it, as add_entity does.
  w->common_mut().raw_record = std::make_shared<entities::RawRecord>();
  EXPECT_EQ(doc.get_entity_mut(h)->common().raw_record, nullptr);
  EXPECT_EQ(doc.get_entity_mut(0x9999), nullptr);
  EXPECT_EQ(doc.get_entity(0x9999), nullptr);
}

// The recorder notes each handle once, in the order of first change, with the state from before
// that change.
TEST(EntityStoreTest, ChangeRecorderKeepsTheFirstState) {
  CadDocument doc;
  // Added before the recorder is registered, so this entity has an earlier state to keep.
  const Handle old = doc.add_entity(point());
  auto recorder = register_change_recorder(doc);
  ASSERT_EQ(change_recorder_for(doc), recorder);

  const auto* original = doc.get_entity(old);
  auto* first = doc.get_entity_mut(old);
  EXPECT_NE(first, original);  // the recorder keeps the original, so the slot is copied
  first->set_layer("one");
  // The recorder holds the original and not the copy made by the first call, so the document is
  // the copy's only holder and no further copy is made.
  auto* second = doc.get_entity_mut(old);
  EXPECT_EQ(second, first);
  doc.get_entity_mut(old);
  EXPECT_EQ(recorder->order(), std::vector<Handle>{old});
  auto prior = recorder->prior(old);
  ASSERT_TRUE(prior.has_value());
  EXPECT_EQ((*prior)->layer(), "0");

  const Handle fresh = doc.add_entity(point());
  auto prior_fresh = recorder->prior(fresh);
  // Two levels of "nothing": an empty optional would mean the handle was not recorded, while a
  // null pointer inside it means the entity did not exist before.
  ASSERT_TRUE(prior_fresh.has_value());
  EXPECT_EQ(*prior_fresh, nullptr);
  const auto* before = doc.get_entity(fresh);
  EXPECT_EQ(doc.get_entity_mut(fresh), before);  // recorded with no prior: not copied
  EXPECT_EQ(recorder->order(), (std::vector<Handle>{old, fresh}));

  unregister_change_recorder(doc);
  EXPECT_EQ(change_recorder_for(doc), nullptr);
}

// An object with owner 0 gives the value 0. The underlay definition gives an empty result although
// its owner field is 0x40, the same answer as for the unknown handle 0x42, so an empty result does
// not prove that the object is absent.
TEST(EntityStoreTest, ObjectOwner) {
  auto doc = CadDocument::bare();
  doc.insert_object(objects::Dictionary::make(0x40, 0));
  objects::UnderlayDefinition pdf;
  pdf.handle = 0x41;
  pdf.owner = 0x40;
  doc.insert_object(pdf);
  EXPECT_EQ(doc.object_owner(0x40), Handle{0});
  EXPECT_EQ(doc.object_owner(0x41), std::nullopt);
  EXPECT_EQ(doc.object_owner(0x42), std::nullopt);
}

// A match sets the colour, the book handle and the name together, with the name written as book,
// dollar sign and colour name.
TEST(ColorBookMatchTest, ByHandleThenByName) {
  const std::vector<ColorBookEntry> books = {
      {"PANTONE", 0x60, Color::true_color(1, 2, 3), "Red 032"},
      {"RAL", 0x61, Color::true_color(4, 5, 6), "3020"},
  };
  {
    SCOPED_TRACE("handle wins over the name");
    entities::EntityCommon c;
    // Handle and name point to different books on purpose: 0x61 is RAL. The handle decides, and
    // the name is rewritten to agree with it.
    c.style_refs_mut().color_book_handle = 0x61;
    c.color_name_mut() = "PANTONE$Red 032";
    EXPECT_TRUE(apply_color_book_match(books, c));
    EXPECT_EQ(c.color, Color::true_color(4, 5, 6));
    EXPECT_EQ(c.color_name(), "RAL$3020");
  }
  {
    SCOPED_TRACE("name ignoring ASCII case");
    entities::EntityCommon c;
    // Without a handle the name is compared regardless of case. A match fills in the handle and
    // restores the book's own spelling.
    c.color_name_mut() = "pantone$RED 032";
    EXPECT_TRUE(apply_color_book_match(books, c));
    EXPECT_EQ(c.style_refs().color_book_handle, Handle{0x60});
    EXPECT_EQ(c.color_name(), "PANTONE$Red 032");
  }
  {
    SCOPED_TRACE("no book part never matches");
    entities::EntityCommon c;
    // The text equals a colour name in the first book, but without a book and a dollar sign in
    // front it is not looked up and stays as it is.
    c.color_name_mut() = "Red 032";
    EXPECT_FALSE(apply_color_book_match(books, c));
    EXPECT_EQ(c.color_name(), "Red 032");
  }
}

}  // namespace
}  // namespace drevanto::document
