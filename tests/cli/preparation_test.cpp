/*
 * Checks the repairs made to a document just before it is written. prepare_drawing takes the
 * document as read and returns a PreparedDrawing, whose get() gives the original when nothing
 * needed repair and a repaired copy otherwise. Most tests build a small document with one defect,
 * prepare it, and look the entities up again by handle in the result. Several also check that the
 * source document has not changed.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cli/pipeline.hpp"
#include "cli/preparation.hpp"
#include "entities/hatch.hpp"
#include "entities/line.hpp"
#include "entities/mline.hpp"
#include "entities/table.hpp"
#include "objects/dictionary.hpp"
#include "objects/layout.hpp"
#include "objects/styles.hpp"

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

using document::CadDocument;

// Builds a path with source handles and no edges, since the hatch repair is tested on references
// alone.
entities::BoundaryPath path_over(std::vector<Handle> boundary) {
  entities::BoundaryPath p;
  p.source_handles = std::move(boundary);
  return p;
}

TEST(PreparationTest, ConsistentDrawingIsNotCopied) {
  const CadDocument doc;
  const PreparedDrawing prepared = prepare_drawing(doc);
  EXPECT_FALSE(prepared.copy.has_value());
  // Without a copy, get() returns the very document passed in, so that document must outlive the
  // prepared drawing.
  EXPECT_EQ(&prepared.get(), &doc);
}

TEST(PreparationTest, HatchReferencesAreRepairedOnACopy) {
  CadDocument doc;
  const Handle line = doc.add_entity(entities::Line{});
  entities::Hatch orphan;
  orphan.associative = true;  // no boundary object at all
  const Handle orphan_h = doc.add_entity(orphan);
  entities::Hatch gone;
  gone.associative = true;
  // One dead handle is enough to break the link: the whole list is emptied and the associative
  // flag cleared, even though line exists.
  gone.boundary_paths.push_back(path_over({line, 0x7777}));  // the second names nothing
  const Handle gone_h = doc.add_entity(gone);
  entities::Hatch linked;
  linked.associative = true;
  linked.boundary_paths.push_back(path_over({line}));
  const Handle linked_h = doc.add_entity(linked);

  const PreparedDrawing prepared = prepare_drawing(doc);
  ASSERT_TRUE(prepared.copy.has_value());
  const CadDocument& out = prepared.get();
  // The orphan has no paths, so the inner loop has work only for the second hatch.
  for (const Handle h : {orphan_h, gone_h}) {
    SCOPED_TRACE(h);
    const auto& hatch = static_cast<const entities::Hatch&>(*out.get_entity(h));
    EXPECT_FALSE(hatch.associative);
    for (const auto& p : hatch.boundary_paths) EXPECT_TRUE(p.source_handles.empty());
  }
  const auto& kept = static_cast<const entities::Hatch&>(*out.get_entity(linked_h));
  EXPECT_TRUE(kept.associative);
  // The line lists only the hatch that still points at it, as its last reactor.
  EXPECT_EQ(out.get_entity(line)->common().reactors(), std::vector<Handle>{linked_h});
  // The fixed document is left as it was.
  EXPECT_TRUE(static_cast<const entities::Hatch&>(*doc.get_entity(orphan_h)).associative);
  // The reactor was added on the copy only, so the source line still lists none.
  EXPECT_TRUE(doc.get_entity(line)->common().reactors().empty());
}

// The style name is looked up without regard to case, then the header's current style is used, and
// if that is 0 the multiline gets no handle at all. So WALLS finds Walls at 0x900, and Nowhere
// falls back to 0x901.
TEST(PreparationTest, MultilinesTakeTheirStyle) {
  CadDocument doc;
  auto style = objects::MLineStyle::make("Walls");
  style.handle = 0x900;
  doc.insert_object(style);
  doc.header.cmlstyle_handle = 0x901;
  struct Case {
    const char* style_name;
    Handle current;
    std::optional<Handle> expected;
  } cases[] = {{"WALLS", 0x901, 0x900}, {"Nowhere", 0x901, 0x901}, {"Nowhere", 0, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style_name) + " " + std::to_string(c.current));
    // Each case works on a fresh copy, so it holds no multiline from an earlier one.
    CadDocument d = doc;
    d.header.cmlstyle_handle = c.current;
    entities::MLine m;
    m.style_name = c.style_name;
    const Handle h = d.add_entity(m);
    const PreparedDrawing prepared = prepare_drawing(d);
    EXPECT_EQ(static_cast<const entities::MLine&>(*prepared.get().get_entity(h)).style_handle, c.expected);
  }
}

// A table without a block gets a new one under the next *T number. *T1 is taken here, so the two
// tables get *T2 and *T3, in the order they were added.
TEST(PreparationTest, TablesWithoutBlockGetNumberedAnonymousBlocks) {
  CadDocument doc;
  ASSERT_TRUE(doc.block_records.add(tables::BlockRecord::named("*T1")).has_value());
  doc.block_records.get_mut("*T1")->handle = 0x500;
  const Handle t1 = doc.add_entity(entities::Table{});
  const Handle t2 = doc.add_entity(entities::Table{});
  const PreparedDrawing prepared = prepare_drawing(doc);
  const CadDocument& out = prepared.get();
  // Works out the first free handle the way the repair is expected to: the larger of the refreshed
  // next_handle and the header's seed. Changing doc at this point does not disturb out, which is a
  // separate copy.
  doc.refresh_next_handle();
  const Handle first = std::max(doc.next_handle, doc.header.handseed);

  struct Case {
    Handle table;
    const char* name;
    Handle record;
  } cases[] = {{t1, "*T2", first}, {t2, "*T3", first + 3}};
  // Each new block uses three handles in a row: the record, its block entity and its end. The
  // first block takes first to first + 2, the second starts at first + 3, and next_handle ends at
  // first + 6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& table = static_cast<const entities::Table&>(*out.get_entity(c.table));
    EXPECT_EQ(table.block_name, c.name);
    EXPECT_EQ(table.block_record_handle, c.record);
    const tables::BlockRecord* record = out.block_records.get(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->handle, c.record);
    EXPECT_EQ(record->block_entity_handle, c.record + 1);
    EXPECT_EQ(record->block_end_handle, c.record + 2);
    // Bit 1 of the block flags marks an anonymous block.
    EXPECT_EQ(record->flags & 1, 1);
  }
  EXPECT_EQ(out.next_handle, first + 6);
  EXPECT_EQ(doc.block_records.get("*T2"), nullptr);
}

TEST(PreparationTest, RepairsAcrossALargeDrawingFollowTheListOrder) {
  // Tens of thousands of entities are looked at in pieces: the blocks made for the tables are
  // still numbered in list order, and a multiline takes the first style of its name.
  CadDocument doc;
  // The style inserted first has the higher handle, 0x902 against 0x900, so a lookup that
  // preferred the lowest handle would pick the wrong one.
  auto first_style = objects::MLineStyle::make("walls");
  first_style.handle = 0x902;
  doc.insert_object(first_style);
  auto second_style = objects::MLineStyle::make("Walls");
  second_style.handle = 0x900;
  doc.insert_object(second_style);
  std::vector<Handle> tables;
  std::vector<Handle> multilines;
  // Adds 3 * 9002 = 27006 entities, with a table and a multiline after each run of 9000 lines, so
  // the ones to repair lie far apart in the list.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 9000; ++i) doc.add_entity(entities::Line{});
    tables.push_back(doc.add_entity(entities::Table{}));
    entities::MLine m;
    m.style_name = "WALLS";
    multilines.push_back(doc.add_entity(m));
  }
  const PreparedDrawing prepared = prepare_drawing(doc);
  const CadDocument& out = prepared.get();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(i);
    // No *T block exists beforehand, so the numbers start at 1 and follow the list: *T1, *T2, *T3.
    EXPECT_EQ(static_cast<const entities::Table&>(*out.get_entity(tables[i])).block_name, "*T" + std::to_string(i + 1));
    EXPECT_EQ(static_cast<const entities::MLine&>(*out.get_entity(multilines[i])).style_handle, Handle{0x902});
  }
}

// The table already names a block, but its record has no handles. The record is completed under
// the same name instead of a new block being made, and the table then points at it.
TEST(PreparationTest, TableNamingAnUnhandledStarTBlockMakesItWhole) {
  CadDocument doc;
  ASSERT_TRUE(doc.block_records.add(tables::BlockRecord::named("*T7")).has_value());
  entities::Table t;
  t.block_name = "*T7";
  const Handle th = doc.add_entity(t);
  const PreparedDrawing prepared = prepare_drawing(doc);
  const CadDocument& out = prepared.get();
  const tables::BlockRecord* record = out.block_records.get("*T7");
  ASSERT_NE(record, nullptr);
  EXPECT_NE(record->handle, kNoHandle);
  EXPECT_NE(record->block_entity_handle, kNoHandle);
  EXPECT_NE(record->block_end_handle, kNoHandle);
  EXPECT_EQ(record->flags & 1, 1);
  // The record must keep its place in the table, so completing it may not remove it and add it
  // again at the end.
  EXPECT_EQ(out.block_records.entries.position_of("*T7"), doc.block_records.entries.position_of("*T7"));
  EXPECT_EQ(static_cast<const entities::Table&>(*out.get_entity(th)).block_record_handle, record->handle);
}

TEST(PreparationTest, EmptyLayoutDictionaryIsRebuiltInHandleOrder) {
  CadDocument doc;
  auto* dict = doc.get_object_as_mut<objects::Dictionary>(doc.header.layout_dictionary_handle);
  ASSERT_NE(dict, nullptr);
  // Copies the entries before they are cleared, as the list to compare with. The check on the next
  // line keeps the test from passing on an empty list.
  std::vector<objects::DictionaryEntry> listed = dict->entries;
  ASSERT_FALSE(listed.empty());
  dict->entries.clear();
  const PreparedDrawing prepared = prepare_drawing(doc);
  ASSERT_TRUE(prepared.copy.has_value());
  const auto* rebuilt = prepared.get().get_object_as<objects::Dictionary>(doc.header.layout_dictionary_handle);
  ASSERT_NE(rebuilt, nullptr);
  // The rebuilt entries are expected by ascending handle, so the saved ones are sorted the same
  // way before they are compared by index.
  std::ranges::sort(listed, {}, &objects::DictionaryEntry::handle);
  ASSERT_EQ(rebuilt->entries.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(rebuilt->entries[i].name, listed[i].name);
    EXPECT_EQ(rebuilt->entries[i].handle, listed[i].handle);
    // Each layout must also name the dictionary as its owner, or the link would hold in one
    // direction only.
    EXPECT_EQ(prepared.get().object_owner(listed[i].handle), doc.header.layout_dictionary_handle);
  }
}

TEST(PreparationTest, StaleLayerKeyIsResyncedOnACopy) {
  CadDocument doc;
  tables::Layer walls;
  walls.name = "Walls";
  walls.handle = 0x600;
  // Inserted straight into the entries under the key WALL, so that the key no longer matches the
  // layer's name, Walls.
  doc.layers.entries.insert("WALL", walls);
  entities::Line on_wall;
  on_wall.common.layer = "wall";
  const Handle line = doc.add_entity(on_wall);
  const PreparedDrawing prepared = prepare_drawing(doc);
  ASSERT_TRUE(prepared.copy.has_value());
  EXPECT_FALSE(prepared.get().has_stale_table_keys());
  EXPECT_NE(prepared.get().layers.get("Walls"), nullptr);
  // The line named the layer by its old key in another case. Once the key is renewed that name
  // would find nothing, so the line's layer is rewritten to Walls.
  EXPECT_EQ(prepared.get().get_entity(line)->common().layer, "Walls");
  EXPECT_EQ(doc.get_entity(line)->common().layer, "wall");
}

// The header's elevation is used only when the active viewport's own is 0 and the header's is not.
// A viewport at 3.0 keeps it, *ACTIVE matches in any case, and *Active2 does not match. Negative
// zero equals zero, so it makes no copy, whereas NaN differs from zero and is carried over.
TEST(PreparationTest, ActiveViewportTakesTheCurrentElevation) {
  struct Case {
    const char* name;
    double header_elevation;
    double vport_elevation;
    double expected;
    bool copied;
  } cases[] = {
      {"*Active", 0.0, 0.0, 0.0, false},   {"*Active", -0.0, 0.0, 0.0, false}, {"*Active", 12.5, 0.0, 12.5, true},
      {"*Active", 12.5, 3.0, 3.0, false},  {"*ACTIVE", 12.5, 0.0, 12.5, true}, {"*Active2", 12.5, 0.0, 0.0, false},
      {"*Active", std::numeric_limits<double>::quiet_NaN(), 0.0, std::numeric_limits<double>::quiet_NaN(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.header_elevation) + " " + std::to_string(c.vport_elevation));
    CadDocument doc = CadDocument::bare();
    tables::VPort vport;
    vport.name = c.name;
    vport.elevation = c.vport_elevation;
    ASSERT_TRUE(doc.vports.add(vport).has_value());
    doc.header.elevation = c.header_elevation;
    PreparedDrawing prepared{&doc, std::nullopt};
    // Called directly and not through prepare_drawing, so that no other repair can make the copy
    // and blur the check on copied.
    prepare_active_viewport_elevation(prepared);
    EXPECT_EQ(prepared.copy.has_value(), c.copied);
    const double got = prepared.get().vports.get(c.name)->elevation;
    // NaN is not equal to itself, so EXPECT_EQ would fail even on the right result.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, c.expected);
    EXPECT_EQ(doc.vports.get(c.name)->elevation, c.vport_elevation);
  }
}

}  // namespace
}  // namespace drevanto::cli
