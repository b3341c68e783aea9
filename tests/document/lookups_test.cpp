/*
 * Exercises the questions a CadDocument answers from handles and table keys: walking owner chains,
 * finding extension dictionaries and XRecords, counting drawn entities, rescanning for the next
 * free handle and repairing the model layout. The tests edit records directly or insert objects
 * under chosen handles and then ask the document, so the expected numbers follow from those
 * handles and from the fixed ones of a default document.
 */
#include <limits>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "document/test_entities.hpp"
#include "entities/block.hpp"
#include "entities/block_end.hpp"
#include "objects/all.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

objects::Dictionary dict(Handle h, Handle owner) { return objects::Dictionary::make(h, owner); }

TEST(OwnerChainTest, BoundedWalk) {
  auto doc = CadDocument::bare();
  // A handle reaches itself over zero links, even though the bare document holds no object 0x999.
  EXPECT_TRUE(doc.owner_chain_reaches(0x999, 0x999));
  // An object that owns itself, and below it a pair that own each other, would keep an unbounded
  // walk going for ever; both must end in false.
  doc.insert_object(dict(0x50, 0x50));
  EXPECT_FALSE(doc.owner_chain_reaches(0x50, 0x1));
  doc.insert_object(dict(0x60, 0x61));
  doc.insert_object(dict(0x61, 0x60));
  EXPECT_FALSE(doc.owner_chain_reaches(0x60, 0x1));
  // A chain 0x100 -> 0x101 -> ... -> 0x111: 17 links from 0x100 to 0x111.
  for (Handle h = 0x100; h < 0x111; ++h) doc.insert_object(dict(h, h + 1));
  // 0x111 is not inserted: it is reached as the owner named by 0x110, so the target need not
  // exist. The walk follows at most 16 links, and starting one object earlier puts the same target
  // out of reach.
  EXPECT_TRUE(doc.owner_chain_reaches(0x101, 0x111));   // 16 links
  EXPECT_FALSE(doc.owner_chain_reaches(0x100, 0x111));  // 17 links
}

TEST(RefreshNextHandleTest, VisitsEverythingAndSaturates) {
  CadDocument doc;
  // Written straight into the layer record, so it takes the refresh to see 0x500; the refresh
  // brings handseed to the same 0x501 as the counter.
  doc.layers.get_mut("0")->handle = 0x500;
  doc.refresh_next_handle();
  EXPECT_EQ(doc.next_handle, 0x501u);
  EXPECT_EQ(doc.header.handseed, 0x501u);
  // No entity has handle 0x700; being listed in a block record is enough to reserve it.
  doc.block_records.get_mut("*Model_Space")->entity_handles.push_back(0x700);
  doc.refresh_next_handle();
  EXPECT_EQ(doc.next_handle, 0x701u);
  // One past the maximum would wrap to 0, so the counter stops at the maximum itself.
  doc.insert_object(dict(std::numeric_limits<Handle>::max(), 0));
  doc.refresh_next_handle();
  EXPECT_EQ(doc.next_handle, std::numeric_limits<Handle>::max());
}

TEST(DrawnEntityCountTest, BlockBracketsAreNotCounted) {
  // Enough entities to be counted in several pieces, brackets among them in each.
  auto doc = CadDocument::bare();
  EXPECT_EQ(doc.drawn_entity_count(), 0u);
  std::uint64_t drawn = 0;
  for (int i = 0; i < 20000; ++i) {
    // Bracket pairs go in at i = 0, 1000, ... 19000, which is 40 brackets beside 20000 points;
    // counting everything would give 20040.
    if (i % 1000 == 0) {
      doc.add_entity(entities::Block{});
      doc.add_entity(entities::BlockEnd{});
    }
    doc.add_entity(testing::point());
    ++drawn;
  }
  EXPECT_EQ(doc.drawn_entity_count(), drawn);
}

TEST(ExtensionDictionaryTest, Lookups) {
  CadDocument doc;
  auto p = testing::point(0x80);
  const Handle e = doc.add_entity(p);
  {
    SCOPED_TRACE("entity without one finds a dictionary it owns");
    doc.insert_object(dict(0x81, e));
    EXPECT_EQ(doc.extension_dictionary_handle(e), Handle{0x81});
  }
  {
    SCOPED_TRACE("entity with a zero handle has none");
    // An explicit zero counts as an answer: 0x81 is still owned by the entity, but ownership is no
    // longer consulted.
    doc.get_entity_mut(e)->common_mut().set_xdictionary_handle(0);
    EXPECT_EQ(doc.extension_dictionary_handle(e), std::nullopt);
  }
  {
    SCOPED_TRACE("a dictionary without its own has none, even when owned");
    // The search by ownership does not apply to dictionaries: 0x91 is an ordinary child of 0x90,
    // not its extension dictionary.
    doc.insert_object(dict(0x90, 0));
    doc.insert_object(dict(0x91, 0x90));
    EXPECT_EQ(doc.extension_dictionary_handle(0x90), std::nullopt);
  }
  {
    SCOPED_TRACE("table records use the side map");
    doc.table_record_xdictionaries.insert(0x10, 0x92);
    EXPECT_EQ(doc.extension_dictionary_handle(0x10), Handle{0x92});
  }
}

TEST(ExtensionDictionaryTest, OwnFieldKindsAndTheOwnershipIndex) {
  CadDocument doc;
  objects::VisualStyle style;
  style.handle = 0xB0;
  style.xdictionary_handle = 0xC0;
  doc.insert_object(style);
  objects::Material material;
  material.handle = 0xB1;
  material.xdictionary_handle = 0xC1;
  doc.insert_object(material);
  objects::ProxyObject proxy;
  proxy.handle = 0xB2;
  proxy.xdictionary_handle = 0xC2;
  doc.insert_object(proxy);
  objects::Scale scale;  // a kind without a field of its own: found by ownership only
  scale.handle = 0xB3;
  // Set although the lookup ignores it for this kind: the answer must be the owned dictionary
  // 0x1B3 and not 0xC3.
  scale.xdictionary_handle = 0xC3;
  doc.insert_object(scale);
  // Each also owns another dictionary, which the own field wins over.
  for (const Handle owner : {Handle{0xB0}, Handle{0xB1}, Handle{0xB2}, Handle{0xB3}}) doc.insert_object(dict(owner + 0x100, owner));

  // Built after the last insert so that it covers the four owned dictionaries; lookups with and
  // without it must agree.
  const CadDocument::OwnedDictionaryIndex index = doc.owned_dictionary_index();
  struct Case {
    Handle handle;
    std::optional<Handle> expected;
  } cases[] = {{0xB0, 0xC0}, {0xB1, 0xC1}, {0xB2, 0xC2}, {0xB3, 0x1B3}, {0xB4, std::nullopt}, {0x1B0, std::nullopt}};
  // 0xB4 names no object, and 0x1B0 is a dictionary with no extension dictionary of its own, so
  // both give nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    EXPECT_EQ(doc.extension_dictionary_handle(c.handle), c.expected);
    EXPECT_EQ(doc.extension_dictionary_handle(c.handle, &index), c.expected);
  }
}

TEST(ExtensionDictionaryTest, XRecordByNameIgnoringAsciiCase) {
  CadDocument doc;
  auto xd = dict(0xA0, 0x2E);
  xd.add_entry("TALVERIN_LOFT_OPTIONS_V1", 0xA1);
  // 0xC is the root dictionary, so this name is found but leads to the wrong kind of object, which
  // gives null just as a missing name does.
  xd.add_entry("NOT_AN_XRECORD", 0xC);
  doc.get_object_mut(0x2E)->xdictionary_handle = 0xA0;
  doc.insert_object(xd);
  objects::XRecord x;
  x.handle = 0xA1;
  doc.insert_object(x);
  const auto* found = doc.xrecord(0x2E, "talverin_loft_options_v1");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->handle, 0xA1u);
  EXPECT_EQ(doc.xrecord(0x2E, "NOT_AN_XRECORD"), nullptr);
  EXPECT_EQ(doc.xrecord(0x2E, "missing"), nullptr);
}

TEST(EnsureModelLayoutTest, RecreatesAStaleLayoutDictionary) {
  CadDocument doc;
  // 0x2E is the model layout of a default document. With both objects gone, replacements have to
  // be created, and they take handles from 0x31, the first free one in a default document.
  doc.objects.erase(0x2E);
  doc.objects.erase(0x23);
  doc.ensure_model_layout();
  const Handle d = doc.header.layout_dictionary_handle;
  EXPECT_EQ(d, 0x31u);
  const auto* layouts = doc.get_object_as<objects::Dictionary>(d);
  ASSERT_NE(layouts, nullptr);
  EXPECT_EQ(layouts->owner, 0xCu);
  ASSERT_EQ(layouts->entries.size(), 1u);
  EXPECT_EQ(layouts->entries[0].name, "Model");
  const auto* root = doc.get_object_as<objects::Dictionary>(0xC);
  EXPECT_EQ(root->entries.back().name, "ACAD_LAYOUT");
  EXPECT_EQ(root->entries.back().handle, d);
  const Handle l = layouts->entries[0].handle;
  EXPECT_EQ(doc.model_space()->layout_handle, l);
  const auto* layout = doc.get_object_as<objects::Layout>(l);
  ASSERT_NE(layout, nullptr);
  // The link must hold both ways: the model space record names the layout, and the layout names
  // record 0x15.
  EXPECT_EQ(layout->block_record_handle, 0x15u);
  EXPECT_EQ(layout->layout_flags, 1);
  EXPECT_EQ(layout->owner, d);
}

TEST(EnsureModelLayoutTest, ClearsLinksToNonLayoutsAndKeepsGoodOnes) {
  CadDocument doc;
  auto other = tables::BlockRecord::named("BLOCK1");
  other.handle = 0x70;
  other.layout_handle = 0xC;  // a dictionary, not a layout
  (void)doc.block_records.add(other);
  // 0xC does resolve to an object, so existence is not enough and the kind has to match too. The
  // bad link is set to 0, not pointed at a new layout.
  doc.ensure_model_layout();
  EXPECT_EQ(doc.block_records.get("BLOCK1")->layout_handle, 0u);
  EXPECT_EQ(doc.model_space()->layout_handle, 0x2Eu);
  EXPECT_EQ(doc.next_handle, 0x31u);  // nothing created
}

TEST(StaleTableKeysTest, SuffixIsStaleOnlyForTheFirstSixTables) {
  {
    CadDocument doc;
    // A default document already has layer "0", so add_unique files this second one under a
    // suffixed key that no longer equals its name.
    doc.layers.add_unique(tables::Layer::layer_0());
    EXPECT_TRUE(doc.has_stale_table_keys());
  }
  {
    CadDocument doc;
    auto v = tables::VPort::active();
    v.handle = 0x99;
    // For viewports a suffixed key is accepted, since several may share the active name. The key
    // inserted below has nothing to do with its record's name and is stale even here.
    doc.vports.add_unique(v);
    EXPECT_FALSE(doc.has_stale_table_keys());
    doc.vports.entries.insert("OTHER", tables::VPort::active());
    EXPECT_TRUE(doc.has_stale_table_keys());
  }
}

}  // namespace
}  // namespace drevanto::document
