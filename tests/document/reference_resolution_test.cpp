#include <gtest/gtest.h>

#include "document/reference_resolution.hpp"
#include "objects/dictionary.hpp"
#include "test_entities.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

tables::Layer layer(std::string name, Handle h) {
  tables::Layer l;
  l.name = std::move(name);
  l.handle = h;
  return l;
}

objects::Dictionary dictionary(Handle h) {
  objects::Dictionary d;
  d.handle = h;
  return d;
}

TEST(ResolveReferences, RecordsWithoutHandlesGetSeededOnesInTableOrder) {
  CadDocument doc = CadDocument::bare();
  doc.next_handle = 0x40;
  doc.header.handseed = 0x50;
  (void)doc.layers.add(layer("A", 0));
  (void)doc.layers.add(layer("B", 0));
  tables::AppId app;
  app.name = "APP";
  (void)doc.app_ids.add(app);
  tables::VPort v1 = tables::VPort::active();
  doc.vports.add_unique(v1);
  doc.vports.add_unique(v1);
  resolve_references(doc);
  EXPECT_EQ(doc.layers.get("A")->handle, 0x50u);
  EXPECT_EQ(doc.layers.get("B")->handle, 0x51u);
  EXPECT_EQ(doc.app_ids.get("APP")->handle, 0x52u);
  std::vector<Handle> vports;
  for (const auto& [k, v] : doc.vports) vports.push_back(v.handle);
  EXPECT_EQ(vports, (std::vector<Handle>{0x53, 0x54}));
  EXPECT_GE(doc.header.handseed, doc.next_handle);
}

TEST(ResolveReferences, AcadApplicationComesFirst) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{{"Foo", "Acad"}, {"Acad", "Foo"}}, {{"acad", "Foo"}, {"acad", "Foo"}}, {{"Foo"}, {"Foo"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    CadDocument doc = CadDocument::bare();
    Handle h = 0x20;
    for (const auto& n : c.names) {
      tables::AppId a;
      a.name = n;
      a.handle = h++;
      (void)doc.app_ids.add(a);
    }
    resolve_references(doc);
    std::vector<std::string> got;
    for (const auto& [k, a] : doc.app_ids) got.push_back(a.name);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(doc.app_ids.get("ACAD") || c.names.size() == 1);
  }
}

TEST(ResolveReferences, ObjectSharingARecordHandleMovesAndReferencesFollow) {
  CadDocument doc = CadDocument::bare();
  (void)doc.layers.add(layer("L", 0x1F));
  doc.insert_object(dictionary(0x1F));
  doc.insert_object(dictionary(0x30));
  doc.header.named_objects_dictionary_handle = 0x1F;
  doc.table_record_xdictionaries.insert_or_assign(0x1F, 0x1F);
  doc.extended_data.insert_or_assign(0x30, xdata::ExtendedData{});
  doc.vports.handle = 0x30;  // a control handle clashing with an object moves itself
  resolve_references(doc);
  EXPECT_EQ(doc.layers.get("L")->handle, 0x1Fu);
  EXPECT_FALSE(doc.objects.contains(0x1F));
  const Handle moved = doc.header.named_objects_dictionary_handle;
  EXPECT_NE(moved, 0x1Fu);
  ASSERT_NE(doc.get_object(moved), nullptr);
  EXPECT_EQ(doc.get_object(moved)->handle, moved);
  // Side-map entries under the old handle move with the object, their values remapped.
  ASSERT_TRUE(doc.table_record_xdictionaries.contains(moved));
  EXPECT_EQ(*doc.table_record_xdictionaries.find(moved), moved);
  EXPECT_TRUE(doc.objects.contains(0x30));
  EXPECT_NE(doc.vports.handle, 0x30u);
  EXPECT_EQ(doc.vports.handle, doc.header.vport_control_handle);
}

TEST(ResolveReferences, BlockHandlesAndEntityOwners) {
  CadDocument doc;
  tables::BlockRecord* paper = doc.block_records.get_mut("*Paper_Space");
  ASSERT_NE(paper, nullptr);
  tables::BlockRecord b = tables::BlockRecord::named("B");
  b.handle = 0x70;
  b.block_entity_handle = 0x71;
  b.block_end_handle = 0x71;
  (void)doc.block_records.add(b);
  auto loose = testing::point(0x80);
  doc.add_entity_unlinked(loose);
  auto in_paper = testing::point(0x81);
  doc.add_entity_unlinked(in_paper);
  doc.block_records.get_mut("*Paper_Space")->entity_handles.push_back(0x81);
  resolve_references(doc);
  const auto* rb = doc.block_records.get("B");
  EXPECT_EQ(rb->block_entity_handle, 0x71u);
  EXPECT_NE(rb->block_end_handle, 0x71u);
  EXPECT_NE(rb->block_end_handle, 0u);
  const auto& c0 = doc.get_entity(0x80)->common();
  EXPECT_EQ(c0.owner, doc.header.model_space_block_record_handle);
  EXPECT_EQ(c0.space, entities::kSpaceModel);
  const auto& c1 = doc.get_entity(0x81)->common();
  EXPECT_EQ(c1.owner, doc.block_records.get("*Paper_Space")->handle);
  EXPECT_EQ(c1.space, entities::kSpacePaper);
  EXPECT_EQ(c1.space_given, 1);
}

}  // namespace
}  // namespace drevanto::document
