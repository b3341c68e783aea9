/*
 * Builds small documents by hand and checks the passes that mend them after a drawing is read. The
 * first tests give block brackets distinct handles, move the handle seed past those in use, and
 * find or rebuild the root dictionary. The later ones turn raw extended data chunks into underlay
 * and text or dimension style fields. Each test fills a bare document, sets the header handles or
 * chunks that matter, runs the passes and reads the results back by handle or name. Chunks are
 * keyed first by the object that carries them, then by the handle of a registered application.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entities/block.hpp"
#include "entities/line.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/eed_test_bytes.hpp"
#include "objects/dictionary.hpp"
#include "objects/group.hpp"
#include "objects/layout.hpp"
#include "objects/small_objects.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using namespace eed_bytes;

// An owner of 0 makes the dictionary ownerless, which is what lets it stand in for a wrong root;
// entries may be left out for an empty one.
objects::Dictionary dictionary(Handle h, Handle owner, std::vector<objects::DictionaryEntry> entries = {}) {
  objects::Dictionary d;
  d.handle = h;
  d.owner = owner;
  d.entries = std::move(entries);
  return d;
}

template <typename T>
T object(Handle h, Handle owner = 0) {
  T o;
  o.handle = h;
  o.owner = owner;
  return o;
}

// The begin and end values are the handles of the BLOCK and ENDBLK entities. Zero stands for a
// bracket with no handle, which the repair fills with a free one.
tables::BlockRecord block_record(const char* name, Handle h, Handle begin, Handle end) {
  auto r = tables::BlockRecord::named(name);
  r.handle = h;
  r.block_entity_handle = begin;
  r.block_end_handle = end;
  return r;
}

TEST(HandleRepairs, BlockHandlesBecomeDistinctAndTheSeedEndsAboveThem) {
  auto doc = document::CadDocument::bare();
  doc.header.handseed = 0x40;
  doc.insert_object(dictionary(0x30, 0));
  doc.header.named_objects_dictionary_handle = 0x30;
  // A line under 0x41 keeps that handle busy; BLOCK and ENDBLK entities do not count.
  entities::Line line;
  line.common.handle = 0x41;
  doc.add_entity_unlinked(line);
  auto begin = entities::Block::make("A");
  begin.common.handle = 0x21;
  doc.add_entity_unlinked(begin);
  (void)doc.block_records.add(block_record("A", 0x20, 0x21, 0));
  (void)doc.block_records.add(block_record("B", 0x22, 0x21, 0x23));
  (void)doc.block_records.add(block_record("C", 0x24, 0x30, 0x25));  // shares the dictionary's handle
  doc.header.handseed = 0x40;  // adding the line raised it

  // Free handles are handed out upwards from 0x40, in record order. A keeps 0x21 as its first
  // holder and gets 0x40 for its zero end. B repeats 0x21, so it needs a new one and skips the
  // busy 0x41 for 0x42. C collides with the dictionary at 0x30 and gets 0x43. The seed then stands
  // one above the last handle given, at 0x44.
  repair_handles_and_root_dictionary(doc, 0x3F);
  const auto* a = doc.block_records.get("A");
  const auto* b = doc.block_records.get("B");
  const auto* c = doc.block_records.get("C");
  EXPECT_EQ(a->block_entity_handle, 0x21u);
  EXPECT_EQ(a->block_end_handle, 0x40u);
  EXPECT_EQ(b->block_entity_handle, 0x42u);  // 0x41 is the line's
  EXPECT_EQ(b->block_end_handle, 0x23u);
  EXPECT_EQ(c->block_entity_handle, 0x43u);
  EXPECT_EQ(c->block_end_handle, 0x25u);
  EXPECT_EQ(doc.header.handseed, 0x44u);
  EXPECT_EQ(doc.header.named_objects_dictionary_handle, 0x30u);
}

// A handle two entities hold, or one changed after the entity was indexed, still counts as the
// entity's; the handle it was indexed under does not.
TEST(HandleRepairs, EntitiesTheIndexDoesNotLeadToKeepTheirHandlesBusy) {
  auto doc = document::CadDocument::bare();
  entities::Line shadowed;
  shadowed.common.handle = 0x50;
  doc.add_entity_unlinked(shadowed);
  auto bracket = entities::Block::make("A");
  bracket.common.handle = 0x50;  // indexed last: the index leads to the bracket
  doc.add_entity_unlinked(bracket);
  entities::Line moved;
  moved.common.handle = 0x60;
  doc.add_entity_unlinked(moved);
  // Sets the handle on the entity itself, behind the index, so 0x61 can be found busy only by
  // looking at the entities and not by an index lookup.
  entities::make_writable(doc.entities.back()).set_handle(0x61);
  (void)doc.block_records.add(block_record("A", 0x20, 0x50, 0x60));
  (void)doc.block_records.add(block_record("B", 0x22, 0x61, 0));
  doc.header.handseed = 0x40;

  // A's begin 0x50 clashes with the shadowed line and becomes 0x40, while its end 0x60 is free
  // again and stays. B's begin 0x61 belongs to the moved line and becomes 0x41, and its zero end
  // takes the next free handle, 0x42.
  repair_handles_and_root_dictionary(doc, 0x3F);
  const auto* a = doc.block_records.get("A");
  const auto* b = doc.block_records.get("B");
  EXPECT_EQ(a->block_entity_handle, 0x40u);  // 0x50 is the shadowed line's
  EXPECT_EQ(a->block_end_handle, 0x60u);     // no entity holds it any more
  EXPECT_EQ(b->block_entity_handle, 0x41u);  // 0x61 is the moved line's
  EXPECT_EQ(b->block_end_handle, 0x42u);
  // Only a lower bound is checked, because a document without objects also gets a new root
  // dictionary, which takes a handle too.
  EXPECT_GT(doc.header.handseed, 0x42u);
}

TEST(HandleRepairs, SeedRisesAboveTheLargestObjectMapHandle) {
  auto doc = document::CadDocument::bare();
  doc.insert_object(dictionary(0x30, 0));
  doc.header.named_objects_dictionary_handle = 0x30;
  doc.header.handseed = 0x10;
  // The second argument is the largest handle of the object map. The seed has to pass it even
  // though no object here comes near it: 0x500 gives 0x501.
  repair_handles_and_root_dictionary(doc, 0x500);
  EXPECT_EQ(doc.header.handseed, 0x501u);
  repair_handles_and_root_dictionary(doc, 0x20);  // never lowered
  EXPECT_EQ(doc.header.handseed, 0x501u);
}

// The root handle 0x0C leads to an XRecord, so another dictionary must take its place. 0x23 has
// the most entries but is owned by 0x21, and 0x22 has only two. 0x20 and 0x21 tie at three, and
// the tie goes to 0x21, the higher handle and the later insertion. The object count stays at five
// because nothing new is created when a candidate exists.
TEST(RootDictionary, LargestOwnerlessDictionaryReplacesAWrongRoot) {
  auto doc = document::CadDocument::bare();
  doc.insert_object(object<objects::XRecord>(0x0C));
  doc.insert_object(dictionary(0x20, 0, {{"a", 1}, {"b", 2}, {"c", 3}}));
  doc.insert_object(dictionary(0x21, 0, {{"a", 1}, {"b", 2}, {"c", 3}}));
  doc.insert_object(dictionary(0x22, 0, {{"a", 1}, {"b", 2}}));
  doc.insert_object(dictionary(0x23, 0x21, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));
  doc.header.named_objects_dictionary_handle = 0x0C;
  repair_handles_and_root_dictionary(doc, 0x23);
  EXPECT_EQ(doc.header.named_objects_dictionary_handle, 0x21u);
  EXPECT_EQ(doc.objects.size(), 5u);
}

// Every dictionary here has a nonzero owner, so none can be promoted to root and a new one has to
// be made. Its entries are collected from the dictionaries that point at the lost handle, and
// those pointers are then turned to the new root.
TEST(RootDictionary, RebuiltFromTheDictionariesThatNameTheLostRoot) {
  auto doc = document::CadDocument::bare();
  const Handle lost = 0x0C;
  doc.header.named_objects_dictionary_handle = lost;
  doc.header.group_dictionary_handle = 0x20;
  doc.header.handseed = 0x80;
  doc.next_handle = 0x90;
  // Children of the lost root, each naming it as reactor.
  doc.insert_object(dictionary(0x20, lost, {{"G1", 0x40}}));
  doc.insert_object(dictionary(0x21, lost, {{"Model", 0x41}}));
  doc.insert_object(dictionary(0x22, lost, {{"1:1", 0x42}}));
  doc.insert_object(dictionary(0x23, lost, {{"G2", 0x43}}));
  // The owner is not the lost root, so only the reactor set below ties this dictionary to it.
  doc.insert_object(dictionary(0x24, 0x99, {{"CANNOSCALE", 0x44}}));
  doc.insert_object(dictionary(0x25, lost));
  doc.insert_object(object<objects::Group>(0x40, 0x20));
  doc.insert_object(object<objects::Layout>(0x41, 0x21));
  doc.insert_object(object<objects::Scale>(0x42, 0x22));
  doc.insert_object(object<objects::Group>(0x43, 0x23));
  doc.insert_object(object<objects::DictionaryVariable>(0x44, 0x24));
  // Reactors are held both in the document's map and on the object, so both are filled here and
  // both are checked after the repair.
  for (Handle h = 0x20; h <= 0x25; ++h) {
    doc.reactors.insert_or_assign(h, std::vector<Handle>{lost});
    doc.get_object_mut(h)->reactors = {lost};
  }
  // A group naming the lost root is no dictionary and is passed over.
  doc.reactors.insert_or_assign(0x40, std::vector<Handle>{lost});

  repair_handles_and_root_dictionary(doc, 0x44);
  // The new root takes the higher of the two counters, 0x90 over the seed's 0x80, and both then
  // move to 0x91.
  const Handle root = 0x90;
  EXPECT_EQ(doc.header.named_objects_dictionary_handle, root);
  EXPECT_EQ(doc.next_handle, root + 1);
  EXPECT_EQ(doc.header.handseed, root + 1);
  const auto* d = doc.get_object_as<objects::Dictionary>(root);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->owner, 0u);
  EXPECT_EQ(d->merge_style, 1);
  EXPECT_FALSE(d->hard_owner);
  ASSERT_EQ(d->entries.size(), 6u);
  EXPECT_EQ(d->entries[0], (objects::DictionaryEntry{"ACAD_GROUP", 0x20}));
  // The entry named by the header field comes first; the others are sorted by handle so that the
  // test does not depend on their order.
  std::vector<objects::DictionaryEntry> rest(d->entries.begin() + 1, d->entries.end());
  std::sort(rest.begin(), rest.end(), [](const auto& x, const auto& y) { return x.handle < y.handle; });
  // Names follow from the object that a dictionary's entry leads to: a layout gives ACAD_LAYOUT, a
  // scale ACAD_SCALELIST, a dictionary variable AcDbVariableDictionary. 0x23 holds a group, but
  // ACAD_GROUP already belongs to 0x20, and 0x25 is empty, so both fall back to RECOVERED_ with
  // the handle in hex.
  EXPECT_EQ(rest, (std::vector<objects::DictionaryEntry>{{"ACAD_LAYOUT", 0x21},
                                                         {"ACAD_SCALELIST", 0x22},
                                                         {"RECOVERED_23", 0x23},
                                                         {"AcDbVariableDictionary", 0x24},
                                                         {"RECOVERED_25", 0x25}}));
  for (Handle h = 0x20; h <= 0x25; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(*doc.reactors.find(h), std::vector<Handle>{root});
    EXPECT_EQ(doc.get_object(h)->reactors, std::vector<Handle>{root});
  }
  for (Handle h : {0x20, 0x21, 0x22, 0x23, 0x25}) EXPECT_EQ(doc.get_object(h)->owner, root);
  EXPECT_EQ(doc.get_object(0x24)->owner, 0x99u);  // an owner of its own is kept
  EXPECT_EQ(*doc.reactors.find(0x40), std::vector<Handle>{lost});
}

// Entries from header fields are made per field, not per dictionary, so 0x20 appears under both
// names. No reactor is set here; its owner 0x5, the lost root, is replaced by the new one.
TEST(RootDictionary, TwoHeaderFieldsNamingOneDictionaryGiveTwoEntries) {
  auto doc = document::CadDocument::bare();
  doc.insert_object(dictionary(0x20, 0x5));
  doc.header.named_objects_dictionary_handle = 0x5;
  doc.header.group_dictionary_handle = 0x20;
  doc.header.color_dictionary_handle = 0x20;
  repair_handles_and_root_dictionary(doc, 0x20);
  const auto* d = doc.get_object_as<objects::Dictionary>(doc.header.named_objects_dictionary_handle);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->entries, (std::vector<objects::DictionaryEntry>{{"ACAD_GROUP", 0x20}, {"ACAD_COLOR", 0x20}}));
  EXPECT_EQ(doc.get_object(0x20)->owner, doc.header.named_objects_dictionary_handle);
}

TEST(RootDictionary, EmptyObjectMapGetsAnEmptyRoot) {
  auto doc = document::CadDocument::bare();
  // The next handle is above the seed, so the root is expected at 0x30 and not at 0x20.
  doc.next_handle = 0x30;
  doc.header.handseed = 0x20;
  repair_handles_and_root_dictionary(doc, 0);
  EXPECT_EQ(doc.header.named_objects_dictionary_handle, 0x30u);
  ASSERT_EQ(doc.objects.size(), 1u);
  EXPECT_TRUE(doc.get_object_as<objects::Dictionary>(0x30)->entries.empty());
}

// A document with the applications ACAD (0x12) and AcadAnnotative (0x13).
document::CadDocument annotative_document() {
  auto doc = document::CadDocument::bare();
  (void)doc.app_ids.add(tables::AppId{"ACAD", 0x12, 0});
  (void)doc.app_ids.add(tables::AppId{"AcadAnnotative", 0x13, 0});
  return doc;
}

objects::UnderlayDefinition underlay(Handle h) {
  objects::UnderlayDefinition def;
  def.handle = h;
  return def;
}

// The match ignores case but needs the string to be the whole chunk: "NoLoad" counts, while
// "noload" followed by an integer does not. Only the matching chunk is removed, so "other" under
// the same application and the chunk of 0x13 stay in their order.
TEST(AnnotativePass, NoloadUnderlaysLoseTheirChunk) {
  auto doc = annotative_document();
  doc.insert_object(underlay(0x30));
  doc.insert_object(underlay(0x31));
  doc.insert_object(dictionary(0x32, 0));
  const document::RawXDataChunks mixed{{0x13, str("x")}, {0x12, str("NoLoad")}, {0x12, str("other")}};
  doc.raw_xdata_chunks.insert_or_assign(0x30, mixed);
  doc.raw_xdata_chunks.insert_or_assign(0x31, document::RawXDataChunks{{0x12, cat({str("noload"), i16(1)})}});
  doc.raw_xdata_chunks.insert_or_assign(0x32, document::RawXDataChunks{{0x12, str("noload")}});
  mark_noload_underlays(doc, false);
  EXPECT_TRUE(doc.get_object_as<objects::UnderlayDefinition>(0x30)->unloaded);
  EXPECT_EQ(*doc.raw_xdata_chunks.find(0x30), (document::RawXDataChunks{{0x13, str("x")}, {0x12, str("other")}}));
  EXPECT_FALSE(doc.get_object_as<objects::UnderlayDefinition>(0x31)->unloaded);
  EXPECT_EQ(doc.raw_xdata_chunks.find(0x31)->size(), 1u);
  EXPECT_EQ(doc.raw_xdata_chunks.find(0x32)->size(), 1u);  // not an underlay definition
}

tables::TextStyle text_style(const char* name, Handle h) {
  tables::TextStyle s;
  s.name = name;
  s.handle = h;
  return s;
}

// Any nonzero integer means annotative, as the 5 of "Dim" shows. "Damaged" starts with a complete
// 1, but its second item is cut short, so the whole chunk is disregarded and the flag stays false.
TEST(AnnotativePass, AnnotativeFlagsTakeTheLast1070OfAFullyReadChunk) {
  auto doc = annotative_document();
  (void)doc.text_styles.add(text_style("Last", 0x40));
  (void)doc.text_styles.add(text_style("On", 0x41));
  (void)doc.text_styles.add(text_style("Damaged", 0x42));
  (void)doc.text_styles.add(text_style("No1070", 0x43));
  tables::DimStyle dim;
  dim.name = "Dim";
  dim.handle = 0x44;
  (void)doc.dim_styles.add(dim);
  const Bytes last = cat({str("AnnotativeData"), open(), i16(1), i16(0), close()});
  doc.raw_xdata_chunks.insert_or_assign(0x40, document::RawXDataChunks{{0x13, last}});
  doc.raw_xdata_chunks.insert_or_assign(0x41, document::RawXDataChunks{{0x13, cat({str("AnnotativeData"), i16(1)})}});
  doc.raw_xdata_chunks.insert_or_assign(0x42, document::RawXDataChunks{{0x13, cat({i16(1), Bytes{70, 1}})}});
  doc.raw_xdata_chunks.insert_or_assign(0x43, document::RawXDataChunks{{0x13, str("AnnotativeData")}});
  // Only the first chunk of the application counts.
  doc.raw_xdata_chunks.insert_or_assign(0x44, document::RawXDataChunks{{0x13, i16(5)}, {0x13, i16(0)}});
  // Set beforehand so that the false expected below can only come from the pass writing the last
  // value, 0, over it.
  doc.text_styles.get_mut("Last")->annotative = true;
  apply_annotative_data(doc, false);
  EXPECT_FALSE(doc.text_styles.get("Last")->annotative);
  EXPECT_TRUE(doc.text_styles.get("On")->annotative);
  EXPECT_FALSE(doc.text_styles.get("Damaged")->annotative);
  EXPECT_FALSE(doc.text_styles.get("No1070")->annotative);
  EXPECT_TRUE(doc.dim_styles.get("Dim")->annotative);
  EXPECT_EQ(*doc.raw_xdata_chunks.find(0x40), (document::RawXDataChunks{{0x13, last}}));  // kept raw
}

TEST(AnnotativePass, TextStyleFontDataFromTheAcadChunk) {
  // The taken field says whether the ACAD chunk is used and then removed; if not, neither family
  // nor flags may change.
  struct Case {
    const char* name;
    Bytes chunk;
    bool r2007;
    bool taken;
    const char* family;
    std::uint32_t flags;
  };
  // The first string is the family and a 32-bit integer gives the flags; a 16-bit one does not, so
  // "family only" keeps 34. A broken item rejects the whole chunk when its type is unknown or it
  // is a cut-off flags value, even after a readable "Arial". A cut-off item of a type that is
  // merely skipped does no harm. Without a family, flags alone are not taken.
  const Case cases[] = {
      {"family and flags", cat({str("Arial"), i32(0x2200022)}), false, true, "Arial", 0x2200022},
      {"family only", cat({i16(3), str("Arial"), str("later")}), false, true, "Arial", 34},
      {"wide family", cat({wstr("Arial"), i32(7)}), true, true, "Arial", 7},
      {"legacy code page text", cat({str("\xB1\xBC\xB8\xB2", 0x00, 0x19)}), false, true, "\xEA\xB5\xB4\xEB\xA6\xBC",
       34},
      {"skipped item past the end", cat({str("Arial"), Bytes{40, 1, 2}}), false, true, "Arial", 34},
      {"unknown type byte", cat({str("Arial"), i32(1), Bytes{99}}), false, false, "", 34},
      {"flags cut short", cat({str("Arial"), Bytes{71, 1}}), false, false, "", 34},
      {"no family", cat({i32(5)}), false, false, "", 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = annotative_document();
    (void)doc.text_styles.add(text_style("Standard", 0x40));
    // The chunk of 0x13 comes first and has to survive in every case, which shows that only the
    // ACAD chunk is consumed.
    const document::RawXDataChunks chunks{{0x13, str("x")}, {0x12, c.chunk}};
    doc.raw_xdata_chunks.insert_or_assign(0x40, chunks);
    apply_annotative_data(doc, c.r2007);
    const auto* style = doc.text_styles.get("Standard");
    EXPECT_EQ(style->true_type_family, c.family);
    EXPECT_EQ(style->font_flags, c.flags);
    const auto* left = doc.raw_xdata_chunks.find(0x40);
    if (c.taken) {
      EXPECT_EQ(*left, (document::RawXDataChunks{{0x13, str("x")}}));
    } else {
      EXPECT_EQ(*left, chunks);
    }
  }
}

// The chunks carry the same handles, 0x12 and 0x13, as in the other tests, but no application is
// registered under them. The passes go by application name, so these numbers alone match nothing,
// and both flags and raw data stay as they were.
TEST(AnnotativePass, MissingApplicationsChangeNothing) {
  auto doc = document::CadDocument::bare();
  (void)doc.text_styles.add(text_style("Standard", 0x40));
  doc.insert_object(underlay(0x30));
  const document::RawXDataChunks chunks{{0x12, str("NoLoad")}, {0x13, i16(1)}};
  doc.raw_xdata_chunks.insert_or_assign(0x30, chunks);
  doc.raw_xdata_chunks.insert_or_assign(0x40, chunks);
  mark_noload_underlays(doc, false);
  apply_annotative_data(doc, false);
  EXPECT_FALSE(doc.get_object_as<objects::UnderlayDefinition>(0x30)->unloaded);
  EXPECT_FALSE(doc.text_styles.get("Standard")->annotative);
  EXPECT_EQ(*doc.raw_xdata_chunks.find(0x40), chunks);
}

}  // namespace
}  // namespace drevanto::io::dwg
