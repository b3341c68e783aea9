/*
 * Checks that resync_table_keys gives a stale table record the key its name calls for and carries
 * references along to the new name. A test builds a document, inserts records under keys that may
 * disagree with their names and points lines or header variables at them. It then calls the resync
 * once and compares the returned count with the number of stale records, before looking at key
 * order, entities and header.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/line.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

using namespace std::string_literals;

// The record holds no key; the caller picks one on insert, which is how a test makes key and name
// disagree.
tables::Layer layer(std::string name, Handle h, std::string line_type = "Continuous") {
  tables::Layer l;
  l.name = std::move(name);
  l.handle = h;
  l.line_type = std::move(line_type);
  return l;
}

// Keys come out in table order, so comparing the list also shows that a rekeyed record keeps its
// place.
std::vector<std::string> keys(const auto& table) {
  std::vector<std::string> out;
  for (const auto& [key, record] : table) out.push_back(key);
  return out;
}

Handle line_on(CadDocument& doc, std::string layer, std::string line_type = "") {
  entities::Line l;
  l.common.layer = std::move(layer);
  l.common.linetype = std::move(line_type);
  return doc.add_entity(l);
}

TEST(TableKeyResyncTest, NothingStaleChangesNothing) {
  CadDocument doc;
  const CadDocument before = doc;
  EXPECT_EQ(doc.resync_table_keys(), 0u);
  EXPECT_EQ(keys(doc.layers), keys(before.layers));
  EXPECT_EQ(doc.header.clayer, before.header.clayer);
}

// A key is the upper-case form of the name, so ROOF for Roof is current and only WALL for Walls is
// stale.
TEST(TableKeyResyncTest, RenamedLayerFollowsToEntitiesAndHeader) {
  CadDocument doc = CadDocument::bare();
  doc.layers.entries.insert("0", layer("0", 0x10));
  doc.layers.entries.insert("WALL", layer("Walls", 0x11));
  doc.layers.entries.insert("ROOF", layer("Roof", 0x12));
  // References match the old key without regard to case, and they take the record's own spelling,
  // Walls, not the key WALLS.
  doc.header.clayer = "Wall";
  const Handle lower = line_on(doc, "wall");
  const Handle upper = line_on(doc, "WALL");
  const Handle other = line_on(doc, "Roof");
  const auto other_record = doc.entities[doc.entity_index.at(other)];

  EXPECT_EQ(doc.resync_table_keys(), 1u);
  EXPECT_EQ(keys(doc.layers), (std::vector<std::string>{"0", "WALLS", "ROOF"}));
  EXPECT_EQ(doc.header.clayer, "Walls");
  EXPECT_EQ(doc.get_entity(lower)->common().layer, "Walls");
  EXPECT_EQ(doc.get_entity(upper)->common().layer, "Walls");
  // Equal text would also pass with two separate strings, so the addresses are compared.
  EXPECT_EQ(doc.get_entity(lower)->common().layer.data(), doc.get_entity(upper)->common().layer.data())
      << "entities renamed to one name hold one text";
  // Untouched entities stay shared.
  EXPECT_EQ(doc.entities[doc.entity_index.at(other)], other_record);
  EXPECT_FALSE(doc.has_stale_table_keys());
}

// WALL becomes WALLS first, which frees WALL for the second record; were it still counted as
// taken, that record would get a handle suffix. A line on Wall keeps its text, because WALL is a
// current key again and now leads to the second record.
TEST(TableKeyResyncTest, AKeyGivenUpIsTakenByALaterStaleRecord) {
  CadDocument doc = CadDocument::bare();
  doc.layers.entries.insert("WALL", layer("Walls", 0x11));
  doc.layers.entries.insert("OLDWALL", layer("Wall", 0x12));
  const Handle on_wall = line_on(doc, "Wall");
  const Handle on_old = line_on(doc, "OldWall");
  EXPECT_EQ(doc.resync_table_keys(), 2u);
  EXPECT_EQ(keys(doc.layers), (std::vector<std::string>{"WALLS", "WALL"}));
  EXPECT_EQ(doc.get_entity(on_wall)->common().layer, "Wall");
  EXPECT_EQ(doc.get_entity(on_old)->common().layer, "Wall");
}

// A taken key is extended by a NUL and the handle in upper-case hex, then by -1, -2 and so on
// until it is free.
TEST(TableKeyResyncTest, TakenKeysGetHandleSuffixes) {
  struct Case {
    const char* label;
    Handle handle;
    std::vector<std::string> taken;
    // The s suffix keeps the text behind the NUL, and splitting the literal stops the handle's
    // digits from joining the octal escape.
    std::string expected;
  } cases[] = {
      {"plain taken", 0x2A, {"BRICK"}, "BRICK\0"s "2A"},
      {"first suffix taken", 0x2A, {"BRICK", "BRICK\0"s "2A"}, "BRICK\0"s "2A-1"},
      {"two suffixes taken", 0x2A, {"BRICK", "BRICK\0"s "2A", "BRICK\0"s "2A-1"}, "BRICK\0"s "2A-2"},
      {"handle zero", 0, {"BRICK"}, "BRICK\0"s "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CadDocument doc = CadDocument::bare();
    Handle h = 0x100;
    // Records stored under these keys hold names that keep them valid.
    for (const auto& k : c.taken) doc.layers.entries.insert(k, layer("Brick", h++));
    doc.layers.entries.insert("STONE", layer("Brick", c.handle));
    EXPECT_EQ(doc.resync_table_keys(), 1u);
    EXPECT_EQ(keys(doc.layers).back(), c.expected);
  }
}

// The suffix agrees with handle 0x1F, but the part before the NUL does not agree with Brick. The
// line on Wall still follows, so a reference is matched by that first part.
TEST(TableKeyResyncTest, SuffixedKeyWithAnotherNameIsStale) {
  CadDocument doc = CadDocument::bare();
  doc.layers.entries.insert("WALL\0"s "1F", layer("Brick", 0x1F));
  const Handle on_wall = line_on(doc, "Wall");
  EXPECT_EQ(doc.resync_table_keys(), 1u);
  EXPECT_EQ(keys(doc.layers), std::vector<std::string>{"BRICK"});
  EXPECT_EQ(doc.get_entity(on_wall)->common().layer, "Brick");
}

TEST(TableKeyResyncTest, RenamesReachOnlyTheirReferences) {
  CadDocument doc = CadDocument::bare();
  tables::LineType dashed;
  dashed.name = "Dashed2";
  dashed.handle = 0x20;
  doc.line_types.entries.insert("DASHED", dashed);
  tables::TextStyle text;
  text.name = "Notes2";
  text.handle = 0x21;
  doc.text_styles.entries.insert("NOTES", text);
  tables::DimStyle dim;
  dim.name = "Dim2";
  dim.handle = 0x22;
  doc.dim_styles.entries.insert("DIM", dim);
  // This layer's own key is current; only its line type reference changes, so it adds nothing to
  // the count of 3.
  doc.layers.entries.insert("0", layer("0", 0x10, "dashed"));
  doc.header.celtype = "Dashed";
  doc.header.textstyle = "notes";
  // The dimension style record is rekeyed and counted, yet this header text is expected to stay as
  // it was.
  doc.header.dimstyle = "Dim";
  const Handle line = line_on(doc, "0", "DASHED");

  EXPECT_EQ(doc.resync_table_keys(), 3u);
  EXPECT_EQ(doc.header.celtype, "Dashed2");
  EXPECT_EQ(doc.header.textstyle, "Notes2");
  EXPECT_EQ(doc.header.dimstyle, "Dim");
  EXPECT_EQ(doc.layers.get("0")->line_type, "Dashed2");
  EXPECT_EQ(doc.get_entity(line)->common().linetype, "Dashed2");
}

}  // namespace
}  // namespace drevanto::document
