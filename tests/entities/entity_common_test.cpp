/*
 * Checks the parts that entities share: the type tags, the common record and copy-on-write through
 * make_writable. An entity is held by shared_ptr, and a writer calls make_writable on its own
 * slot, which puts a private copy there if someone else holds the record too. After that the slot
 * may point elsewhere, so the returned reference is the one to write through. Raw records are the
 * exception here: a clone shares them.
 */
#include <memory>

#include <gtest/gtest.h>

#include "entities/entity.hpp"
#include "entities/line.hpp"
#include "entities/point.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

// Tags are fixed numbers from 0 to 47, so moving an enumerator breaks this test. Tag 48 gives an
// empty optional, and a cast value outside the table gives an empty label instead of a bad lookup.
TEST(EntityType, TagsAndLabelsFollowTheTable) {
  EXPECT_EQ(tag_of(EntityType::Point), 0);
  EXPECT_EQ(tag_of(EntityType::Dimension), 13);
  EXPECT_EQ(tag_of(EntityType::UnknownEntity), 47);
  EXPECT_EQ(entity_type_label(EntityType::Polyline2D), "Polyline2D");
  EXPECT_EQ(entity_type_from_tag(18), EntityType::Block);
  EXPECT_FALSE(entity_type_from_tag(48).has_value());
  EXPECT_EQ(entity_type_label(static_cast<EntityType>(200)), "");
}

// The order of the calls decides the meaning: first full, then face, then edge. A fourth call
// returns false and leaves the three as they were.
TEST(EntityCommon, VisualStyleHandlesFillInOrderAndAFourthIsDropped) {
  EntityCommon c;
  EXPECT_TRUE(c.push_visual_style_handle(0x10));
  EXPECT_TRUE(c.push_visual_style_handle(0x11));
  EXPECT_TRUE(c.push_visual_style_handle(0x12));
  EXPECT_FALSE(c.push_visual_style_handle(0x13));
  EXPECT_EQ(c.style_refs().full_visual_style_handle, 0x10u);
  EXPECT_EQ(c.style_refs().face_visual_style_handle, 0x11u);
  EXPECT_EQ(c.style_refs().edge_visual_style_handle, 0x12u);
}

TEST(EntityCommon, PaperSpaceGroupSetsSpaceOnlyForOne) {
  EntityCommon c;
  c.apply_paper_space_group(0);
  EXPECT_EQ(c.space_given, 0);
  EXPECT_EQ(c.space, 0);
  // A value other than 0 or 1 is ignored, so space_given stays 0.
  c.apply_paper_space_group(2);
  EXPECT_EQ(c.space_given, 0);
  c.apply_paper_space_group(1);
  EXPECT_EQ(c.space_given, 1);
  EXPECT_EQ(c.space, kSpacePaper);
}

TEST(CopyOnWrite, SharedRecordIsCopiedOnceAndTheOtherHolderKeepsTheOldValue) {
  auto line = std::make_shared<Line>();
  line->end = {1, 2, 3};
  // The extended data is filled before sharing, to show that the copy is deep: clearing the values
  // in the copy must leave one value in the other holder's record.
  line->common.xdata_mut().add_record({"APP", {xdata::XDataValue::int16(5)}});
  std::shared_ptr<Entity> slot = line;
  const std::shared_ptr<const Entity> other = slot;  // a second holder, e.g. a copied document

  Entity& w = make_writable(slot);
  EXPECT_NE(slot.get(), other.get());
  w.set_layer("WALLS");
  auto& copy = static_cast<Line&>(w);
  copy.end.x = 9;
  copy.common.xdata_mut().records[0].values.clear();

  EXPECT_EQ(other->layer(), "0");
  EXPECT_EQ(static_cast<const Line&>(*other).end.x, 1);
  ASSERT_EQ(other->common().xdata().records.size(), 1u);
  EXPECT_EQ(other->common().xdata().records[0].values.size(), 1u);

  // Now the slot is the sole holder of its copy: changed in place.
  Entity* before = slot.get();
  make_writable(slot).set_handle(0x2A);
  EXPECT_EQ(slot.get(), before);
  EXPECT_EQ(slot->handle(), 0x2Au);
}

// The slot is the sole holder, so no copy is made and the address stays the same.
TEST(CopyOnWrite, UnsharedRecordIsChangedInPlace) {
  std::shared_ptr<Entity> slot = std::make_shared<Point>();
  Entity* before = slot.get();
  make_writable(slot).set_invisible(true);
  EXPECT_EQ(slot.get(), before);
  EXPECT_TRUE(slot->is_invisible());
}

// Cloning copies the link to the raw record, not its bytes, so both entities point at the same
// object.
TEST(CopyOnWrite, RawRecordLinkIsSharedNotCopied) {
  auto raw = std::make_shared<RawRecord>();
  raw->data = {1, 2, 3};
  raw->version = DxfVersion::AC1018;
  Point p;
  p.common.raw_record = raw;
  auto copy = p.clone();
  EXPECT_EQ(copy->common().raw_record.get(), raw.get());
  EXPECT_EQ(copy->kind(), EntityType::Point);
}

}  // namespace
}  // namespace drevanto::entities
