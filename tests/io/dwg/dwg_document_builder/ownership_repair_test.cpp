#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "entities/all_entities.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using document::EntityPtr;
using Handles = std::vector<Handle>;

struct Harness {
  explicit Harness(DxfVersion version = DxfVersion::AC1018)
      : builder(DwgObjectReader(make_shared_bytes({}), {}, version), HandleMap{}) {}
  DwgDocumentBuilder builder;
  document::CadDocument doc;
  DwgBuildVisitor visitor;
  BuildRun run{builder, doc, visitor};
};

template <typename T = entities::Line>
void add(document::CadDocument& doc, Handle h, Handle owner = 0, std::optional<std::uint8_t> space = std::nullopt) {
  auto e = std::make_shared<T>();
  e->common.handle = h;
  e->common.owner = owner;
  if (space) {
    e->common.space_given = 1;
    e->common.space = *space;
  }
  doc.add_entity_unlinked(std::move(e));
}

tables::BlockRecord& add_block(document::CadDocument& doc, const char* name, Handle h) {
  auto br = tables::BlockRecord::named(name);
  br.handle = h;
  doc.block_records.add_unique(std::move(br));
  return *doc.block_records.find_by_handle_mut(h);
}

// A document with only the given block records, model space 0x1F and paper space 0x1E.
document::CadDocument blocks_doc(bool with_paper = true) {
  document::CadDocument doc;
  doc.block_records.entries.clear();
  doc.header.model_space_block_record_handle = 0x1F;
  doc.header.paper_space_block_record_handle = 0x1E;
  add_block(doc, "*Model_Space", 0x1F);
  if (with_paper) add_block(doc, "*Paper_Space", 0x1E);
  add_block(doc, "Door", 0x40);
  return doc;
}

Handles list_of(const document::CadDocument& doc, Handle block) {
  return doc.block_records.find_by_handle(block)->entity_handles;
}

TEST(DwgBlockMembership, OwnersAreDecidedAndStoredOrderKeptWhateverTheThreadCount) {
  for (std::size_t threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    auto doc = blocks_doc(false);
    // Door stores [C, A]; A, B, C are all its own.
    doc.block_owned_handles.insert_or_assign(0x40, Handles{0x53, 0x51});
    add(doc, 0x51, 0x40);
    add(doc, 0x52, 0x40);
    add(doc, 0x53, 0x40);
    add(doc, 0x60, 0x02);                          // owner names a layer-control handle: moves to model
    add(doc, 0x61, 0, entities::kSpacePaper);      // no paper-space record: model
    add(doc, 0x62, 0, entities::kSpaceModel);
    add<entities::AttributeEntity>(doc, 0x63, 0x40);  // never listed
    add<entities::Block>(doc, 0x64, 0x40);
    add(doc, 0x65, 0x99);
    HandleTable<Handle> links{{0x65, 0x40}};  // the owner map wins over the owner
    // Thousands of entities so that the work is really split.
    for (Handle h = 0x1000; h < 0x3000; ++h) add(doc, h, h % 2 == 0 ? 0x40 : 0);
    const EntityPtr shared = doc.entities[doc.entity_index.at(0x60)];

    DwgDocumentBuilder::rebuild_block_membership(doc, &links, nullptr, threads);

    Handles door = list_of(doc, 0x40);
    ASSERT_GE(door.size(), 5u);
    EXPECT_EQ(Handles(door.begin(), door.begin() + 5), (Handles{0x53, 0x51, 0x52, 0x65, 0x1000}));
    EXPECT_EQ(door.size(), 4u + 0x1000);
    Handles model = list_of(doc, 0x1F);
    EXPECT_EQ(Handles(model.begin(), model.begin() + 4), (Handles{0x60, 0x61, 0x62, 0x1001}));
    EXPECT_EQ(doc.get_entity(0x60)->common().owner, 0x1Fu);
    EXPECT_EQ(shared->common().owner, 0x02u);  // the other holder keeps its record
    EXPECT_EQ(doc.get_entity(0x61)->common().owner, 0x1Fu);
    EXPECT_EQ(doc.get_entity(0x65)->common().owner, 0x40u);
    EXPECT_EQ(doc.get_entity(0x63)->common().owner, 0x40u);
    EXPECT_EQ(std::count(door.begin(), door.end(), 0x63), 0);
    EXPECT_EQ(std::count(door.begin(), door.end(), 0x64), 0);
  }
}

TEST(DwgBlockMembership, AListThatIsTheStoredOneWithAHandleTwiceIsStillSorted) {
  struct Case {
    const char* name;
    Handles stored;   // and the entities' handles, in list order
    Handles expected;
  } cases[] = {
      {"each handle once", {0x51, 0x52, 0x53}, {0x51, 0x52, 0x53}},
      // The stored position of a handle is its last: the first entity of 0x51 goes after 0x52.
      {"a handle twice", {0x51, 0x52, 0x51}, {0x52, 0x51, 0x51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = blocks_doc(false);
    doc.block_owned_handles.insert_or_assign(0x40, c.stored);
    for (const Handle h : c.stored) add(doc, h, 0x40);
    DwgDocumentBuilder::rebuild_block_membership(doc);
    EXPECT_EQ(list_of(doc, 0x40), c.expected);
  }
}

TEST(DwgBlockMembership, PaperSpaceMissingModelSpaceAndDuplicateRecords) {
  {
    auto doc = blocks_doc();
    add(doc, 0x61, 0, entities::kSpacePaper);
    DwgDocumentBuilder::rebuild_block_membership(doc);
    EXPECT_EQ(list_of(doc, 0x1E), Handles{0x61});
  }
  {
    // No model-space record: an owner that names no block record is kept and listed nowhere.
    document::CadDocument doc;
    doc.block_records.entries.clear();
    doc.header.model_space_block_record_handle = 0x1F;
    add_block(doc, "Door", 0x40);
    add(doc, 0x70, 0x99);
    add(doc, 0x71, 0x40);
    DwgDocumentBuilder::rebuild_block_membership(doc);
    EXPECT_EQ(doc.get_entity(0x70)->common().owner, 0x99u);
    EXPECT_EQ(list_of(doc, 0x40), Handles{0x71});
  }
  {
    // Two records with one handle: the first in table order gets the entities.
    auto doc = blocks_doc();
    add_block(doc, "Copy", 0x40);
    add(doc, 0x71, 0x40);
    DwgDocumentBuilder::rebuild_block_membership(doc);
    EXPECT_EQ(doc.block_records.get("Door")->entity_handles, Handles{0x71});
    EXPECT_TRUE(doc.block_records.get("Copy")->entity_handles.empty());
  }
}

// An entity whose owner is a dictionary holding it as an entry (a layout's print configuration)
// keeps that owner and goes to no block; one merely naming a dictionary, or an object of another
// kind, as its owner goes to model space as before.
TEST(DwgBlockMembership, AnEntityItsDictionaryHoldsStaysWithTheDictionary) {
  auto doc = blocks_doc(false);
  auto d = objects::Dictionary::make(0x80, 0xC);
  d.add_entry("CSD_PLOT_CONFIG", 0x81);
  doc.insert_object(d);
  objects::XRecord x;
  x.handle = 0x84;
  doc.insert_object(x);
  add(doc, 0x81, 0x80, entities::kSpaceBlock);
  add(doc, 0x82, 0x80, entities::kSpaceBlock);
  add(doc, 0x83, 0x84, entities::kSpaceBlock);
  DwgDocumentBuilder::rebuild_block_membership(doc);
  EXPECT_EQ(doc.get_entity(0x81)->common().owner, 0x80u);
  EXPECT_EQ(list_of(doc, 0x1F), (Handles{0x82, 0x83}));
  EXPECT_EQ(doc.get_entity(0x82)->common().owner, 0x1Fu);
  EXPECT_EQ(doc.get_entity(0x83)->common().owner, 0x1Fu);
  EXPECT_TRUE(list_of(doc, 0x40).empty());
}

// A release-2000 block record entry with its first and last entity.
ParsedEntry block_entry(Handle h, std::optional<Handle> first, std::optional<Handle> last) {
  Parsed<BlockHeaderBody> p;
  p.handle = h;
  p.body.first_entity_handle = first;
  p.body.last_entity_handle = last;
  return p;
}

TEST(DwgOwnershipPhase, OlderReleasesFollowTheEntityChainsThenTheRecordOffsets) {
  Harness t(DxfVersion::AC1015);
  t.doc = blocks_doc();
  auto& doc = t.doc;
  add_block(doc, "Cycle", 0x41);
  add_block(doc, "Open", 0x42);
  add_block(doc, "Broken", 0x43);
  // Door: chain A -> B -> C, stored in drawing order C, A, B.
  add(doc, 0x53, 0x40);
  add(doc, 0x51, 0x40);
  add(doc, 0x52, 0x40);
  // Cycle: A -> B -> A, last entity C never reached.
  add(doc, 0x61, 0x41);
  add(doc, 0x62, 0x41);
  add(doc, 0x63, 0x41);
  // Open: no last entity; ordered by record offsets.
  add(doc, 0x72, 0x42);
  add(doc, 0x71, 0x42);
  // Broken: the second entity failed to decode (no link of its own).
  add(doc, 0x83, 0x43);
  add(doc, 0x81, 0x43);
  t.run.parsed_entries = {block_entry(0x40, 0x51, 0x53), block_entry(0x41, 0x61, 0x63),
                          block_entry(0x42, 0x71, std::nullopt), block_entry(0x43, 0x81, 0x83)};
  t.run.next_entity_links = {{0x51, 0x52}, {0x52, 0x53}, {0x53, 0}, {0x61, 0x62}, {0x62, 0x61},
                             {0x63, 0},    {0x81, 0x82}, {0x71, 0x72}, {0x83, 0}};
  t.run.catalogue = {{0x71, 100, 19, 19}, {0x72, 900, 19, 19}, {0x81, 50, 19, 19}, {0x83, 10, 19, 19}};

  t.run.run_ownership();

  EXPECT_EQ(list_of(doc, 0x40), (Handles{0x51, 0x52, 0x53}));
  EXPECT_EQ(list_of(doc, 0x41), (Handles{0x61, 0x62, 0x63}));
  EXPECT_EQ(*doc.block_owned_handles.find(0x41), (Handles{0x61, 0x62}));
  EXPECT_EQ(list_of(doc, 0x42), (Handles{0x71, 0x72}));
  EXPECT_TRUE(doc.block_owned_handles.find(0x42)->empty());
  EXPECT_EQ(list_of(doc, 0x43), (Handles{0x81, 0x83}));  // chain [0x81]; the rest in drawing order
  EXPECT_EQ(t.run.owner_links.at(0x52), 0x40u);
  EXPECT_TRUE(t.run.tail_start.has_value());

  // Rebuilt without maps (as the repair does), the stored chains still order the blocks.
  DwgDocumentBuilder::rebuild_block_membership(doc);
  EXPECT_EQ(list_of(doc, 0x40), (Handles{0x51, 0x52, 0x53}));
}

// --- repair -------------------------------------------------------------------------------------

TEST(DwgRepairPhase, DefaultRecordsLeaveHandlesTheDrawingUsesForOtherRecords) {
  // The catalogue in handle order (as the handle map gives it) and out of it.
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "catalogue out of handle order" : "catalogue in handle order");
    Harness t;
    auto& doc = t.doc;
    const Handle layer0 = doc.layers.get("0")->handle;
    const Handle standard = doc.text_styles.get("Standard")->handle;
    doc.header.clayer_handle = layer0;
    doc.header.textstyle_handle = standard;
    doc.header.dimtxsty_handle = standard;
    doc.header.handseed = 0x500;
    // The drawing uses the default layer's and text style's handles for an entity and an object,
    // and its own ACAD record (decoded, so it stays) has the default AcadAnnotative's handle.
    const Handle annotative = doc.app_ids.get("AcadAnnotative")->handle;
    doc.app_ids.get_mut("ACAD")->handle = annotative;
    t.run.catalogue = {{layer0, 0, 19, 19}, {standard, 0, 42, 42}, {annotative, 0, 67, 67}};
    std::sort(t.run.catalogue.begin(), t.run.catalogue.end(), [&](const CatalogEntry& a, const CatalogEntry& b) {
      return reversed ? a.handle > b.handle : a.handle < b.handle;
    });
    Parsed<AppIdBody> app;
    app.handle = annotative;
    app.body.name = "ACAD";
    t.run.parsed_entries.push_back(app);
    const Handle continuous = doc.line_types.get("Continuous")->handle;

    t.run.run_repair();

    EXPECT_EQ(doc.layers.get("0")->handle, 0x500u);
    EXPECT_EQ(doc.header.clayer_handle, 0x500u);
    EXPECT_EQ(doc.header.clayer, "0");
    EXPECT_EQ(doc.text_styles.get("Standard")->handle, 0x501u);
    EXPECT_EQ(doc.header.textstyle_handle, 0x501u);
    EXPECT_EQ(doc.header.dimtxsty_handle, 0x501u);
    EXPECT_EQ(doc.app_ids.get("ACAD")->handle, annotative);
    EXPECT_EQ(doc.app_ids.get("AcadAnnotative")->handle, 0x502u);
    EXPECT_EQ(doc.line_types.get("Continuous")->handle, continuous);  // not catalogued
    EXPECT_GE(doc.header.handseed, 0x503u);
    EXPECT_GE(doc.next_handle, 0x503u);
  }
}

TEST(DwgRepairPhase, DimensionStylesOnBlockRecordHandlesAndTheCurrentLayerName) {
  Harness t;
  auto& doc = t.doc;
  doc.header.handseed = 0x800;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  doc.dim_styles.get_mut("Standard")->handle = model;
  doc.header.dimstyle_handle = model;
  doc.header.clayer_handle = 0x777;  // names no layer: layer "0" is current
  t.run.run_repair();
  EXPECT_EQ(doc.dim_styles.get("Standard")->handle, 0x800u);
  EXPECT_EQ(doc.header.dimstyle_handle, 0x800u);
  EXPECT_EQ(doc.header.clayer, "0");
}

// The header holds the current linetype and styles as handles: the names written are those of the
// records named, as the drawing stores them; a handle naming nothing keeps the name and is reported.
TEST(DwgRepairPhase, TheCurrentStylesAreTheRecordsTheHeaderNames) {
  Harness t;
  auto& doc = t.doc;
  doc.header.handseed = 0x900;
  tables::DimStyle iso;
  iso.name = "ISO-25";
  iso.handle = 0x27;
  (void)doc.dim_styles.add(iso);
  doc.header.dimstyle_handle = 0x27;
  doc.text_styles.get_mut("Standard")->name = "STANDARD";  // an older drawing's own record
  doc.header.textstyle_handle = doc.text_styles.get("Standard")->handle;
  doc.line_types.get_mut("ByLayer")->name = "BYLAYER";
  doc.header.celtype_handle = doc.line_types.get("ByLayer")->handle;
  objects::MLineStyle mline;
  mline.handle = 0x1C;
  mline.name = "STANDARD";
  doc.insert_object(mline);
  doc.header.cmlstyle_handle = 0x1C;
  // Its dictionary's entry names it; a later entry for another record does not count.
  auto styles = objects::Dictionary::make(0x1B, 0);
  styles.add_entry("Other", 0x1D);
  styles.add_entry("Standard", 0x1C);
  doc.insert_object(styles);
  doc.header.mlinestyle_dictionary_handle = 0x1B;

  t.run.run_repair();
  EXPECT_EQ(doc.header.dimstyle, "ISO-25");
  EXPECT_EQ(doc.header.textstyle, "STANDARD");
  EXPECT_EQ(doc.header.celtype, "BYLAYER");
  EXPECT_EQ(doc.header.cmlstyle, "Standard");
  EXPECT_TRUE(t.run.diagnostics.empty());
  // Without the dictionary the record's own name.
  doc.header.mlinestyle_dictionary_handle = 0x4444;
  t.run.run_repair();
  EXPECT_EQ(doc.header.cmlstyle, "STANDARD");

  // A handle that names no record of its kind (the dimension style's names a layer).
  Harness u;
  u.doc.header.handseed = 0x900;
  u.doc.header.dimstyle_handle = u.doc.layers.get("0")->handle;
  u.doc.header.cmlstyle_handle = 0x4444;
  u.run.run_repair();
  EXPECT_EQ(u.doc.header.dimstyle, "Standard");
  EXPECT_EQ(u.doc.header.cmlstyle, "Standard");
  std::vector<std::string> found;
  for (const auto& d : u.run.diagnostics)
    if (d.code == "current-record-missing") found.push_back(d.message);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1], "$CMLSTYLE names no multiline style (handle 0x4444); \"Standard\" is written instead");
}

// A draw-order entry naming no entity would reach the file as handle 0, where a reader folds all
// such entries into one: they are left out, order kept, and the table is named with the count.
TEST(DwgRepairPhase, SortEntriesNamingNoEntityAreLeftOutAndCounted) {
  Harness t;
  auto& doc = t.doc;
  add(doc, 0x100);
  add(doc, 0x101);
  objects::SortEntitiesTable kept;
  kept.handle = 0x300;
  (void)kept.add_entry(0x101, 0x500);
  (void)kept.add_entry(0x100, 0x501);
  doc.objects.insert_or_assign(0x300, kept);
  objects::SortEntitiesTable stale = kept;
  stale.handle = 0x301;
  (void)stale.add_entry(0x9A, 0x502);
  (void)stale.add_entry(0x9B, 0x503);
  (void)stale.add_entry(0x0, 0x504);
  doc.objects.insert_or_assign(0x301, stale);
  t.run.run_repair();
  const std::vector<objects::SortEntsEntry> expected = {{0x101, 0x500}, {0x100, 0x501}};
  EXPECT_EQ(doc.get_object_as<objects::SortEntitiesTable>(0x300)->entries(), expected);
  auto* left = doc.get_object_as_mut<objects::SortEntitiesTable>(0x301);
  EXPECT_EQ(left->entries(), expected);
  // The index follows the removal: a later entry for a kept entity replaces its sort handle.
  EXPECT_EQ(left->add_entry(0x100, 0x600), std::optional<Handle>(0x501));
  std::vector<std::pair<std::optional<std::uint64_t>, std::string>> found;
  for (const auto& d : t.run.diagnostics)
    if (d.code == "sort-entries-dropped") found.emplace_back(d.handle, d.message);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, std::optional<std::uint64_t>(0x301));
  EXPECT_EQ(found[0].second, "SORTENTSTABLE 0x301: 3 entries name no entity of the drawing and are left out");
}

// From release 2013 a solid's record names no history: the history it owns is its own.
TEST(DwgRepairPhase, ASolidWithoutAStoredHistoryTakesTheHistoryItOwns) {
  Harness t;
  auto& doc = t.doc;
  add<entities::Solid3D>(doc, 0x100);
  add<entities::Solid3D>(doc, 0x101);
  add<entities::Region>(doc, 0x102);
  add<entities::Solid3D>(doc, 0x103);
  const auto history = [&](Handle h, Handle owner) {
    auto o = objects::DynamicBlockData::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
    o.handle = h;
    o.owner = owner;
    o.data = objects::DynamicBlockPayload::of(objects::DynamicBlockKind::SolidHistory, objects::SolidHistoryRecord{});
    doc.objects.insert_or_assign(h, o);
  };
  history(0x201, 0x100);
  history(0x200, 0x100);
  history(0x202, 0x101);
  history(0x203, 0x102);
  static_cast<entities::Solid3D&>(*doc.get_entity_mut(0x101)).history_handle = 0x2FF;
  history(0x204, 0x999);
  t.run.run_repair();
  const auto history_of = [&](Handle h) { return static_cast<const entities::Solid3D&>(*doc.get_entity(h)).history_handle; };
  EXPECT_EQ(history_of(0x100), std::optional<Handle>(0x200));
  EXPECT_EQ(history_of(0x101), std::optional<Handle>(0x2FF));
  EXPECT_EQ(history_of(0x103), std::nullopt);
  EXPECT_EQ(static_cast<const entities::Region&>(*doc.get_entity(0x102)).history_handle, std::nullopt);
}

TEST(DwgRepairPhase, AMissingModelSpaceRecordIsCreatedAndTakenHandlesAreFollowed) {
  Harness t;
  auto& doc = t.doc;
  doc.block_records.entries.clear();
  doc.objects.clear();
  doc.header.handseed = 0x900;
  doc.header.model_space_block_record_handle = 0x7F;  // an entity uses it
  doc.header.paper_space_block_record_handle = 0x7E;  // free
  add(doc, 0x7F, 0);
  add(doc, 0x30, 0x7F);
  add(doc, 0x31, 0, entities::kSpacePaper);
  auto layout = objects::Layout::make("Model");
  layout.handle = 0x22;
  layout.block_record_handle = 0x7F;
  doc.insert_object(layout);
  const EntityPtr before = doc.entities[doc.entity_index.at(0x30)];

  t.run.run_repair();

  const auto* ms = doc.block_records.get("*Model_Space");
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(ms->handle, 0x900u);
  EXPECT_EQ(doc.header.model_space_block_record_handle, 0x900u);
  EXPECT_EQ(ms->block_entity_handle, 0x901u);
  EXPECT_EQ(ms->block_end_handle, 0x902u);
  EXPECT_EQ(ms->layout_handle, 0x22u);
  EXPECT_EQ(doc.get_object_as<objects::Layout>(0x22)->block_record_handle, 0x900u);
  EXPECT_EQ(doc.get_entity(0x30)->common().owner, 0x900u);
  EXPECT_EQ(before->common().owner, 0x7Fu);
  const auto* ps = doc.block_records.get("*Paper_Space");
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->handle, 0x7Eu);
  // Membership was rebuilt: the entity with the old handle itself lands in model space too.
  EXPECT_EQ(ms->entity_handles, (Handles{0x7F, 0x30}));
  EXPECT_EQ(ps->entity_handles, Handles{0x31});
}

// A damaged drawing whose block records did not decode: the header's model-space handle is the
// one a default application id of the new document holds, and a table control has no handle.
TEST(DwgRepairPhase, ADamagedDrawingNeverGetsTwoRecordsOnOneHandle) {
  Harness t;
  auto& doc = t.doc;
  doc.block_records.entries.clear();
  doc.header.handseed = 0x900;
  const Handle app = doc.app_ids.begin()->second.handle;
  doc.header.model_space_block_record_handle = app;
  doc.header.paper_space_block_record_handle = 0x7E;
  doc.dim_styles.handle = 0;
  (void)doc.layers.remove("0");  // the drawing's layer 0 did not decode

  t.run.run_repair();

  ASSERT_NE(doc.layers.get("0"), nullptr);

  const auto* ms = doc.block_records.get("*Model_Space");
  ASSERT_NE(ms, nullptr);
  EXPECT_NE(ms->handle, app);
  EXPECT_EQ(doc.header.model_space_block_record_handle, ms->handle);
  EXPECT_EQ(doc.app_ids.begin()->second.handle, app);
  EXPECT_NE(doc.dim_styles.handle, 0u);
  std::set<Handle> seen;
  doc.visit_tables([&](const auto& table) {
    if (table.handle != 0) {
      EXPECT_TRUE(seen.insert(table.handle).second) << table.handle;
    }
    for (const auto& [key, record] : table) EXPECT_TRUE(seen.insert(record.handle).second) << record.handle;
  });
}

// Layouts whose block records the drawing lists but did not decode: a paper-space layout gets an
// empty block record of its own (on its handle when free, else a fresh one), the model layout
// takes model space; a layout naming a handle the drawing never listed is left alone.
TEST(DwgRepairPhase, LayoutsWhoseBlockRecordsAreLostGetOne) {
  Harness t;
  auto& doc = t.doc;
  doc.objects.clear();
  doc.block_records.entries.clear();
  doc.header.handseed = 0x900;
  doc.header.model_space_block_record_handle = 0x1F;
  doc.header.paper_space_block_record_handle = 0x1E;
  add_block(doc, "*Model_Space", 0x1F);
  add_block(doc, "*Paper_Space", 0x1E);
  add_block(doc, "*Paper_Space0", 0x60);  // the name the new record must avoid
  auto layout = [&](Handle h, const char* name, Handle block) {
    auto l = objects::Layout::make(name);
    l.handle = h;
    l.block_record_handle = block;
    doc.insert_object(l);
  };
  layout(0x22, "Model", 0x77);    // lost
  layout(0x23, "Layout2", 0x5D);  // lost, handle free
  layout(0x24, "Layout3", 0x22);  // lost, handle taken by an object
  layout(0x25, "Layout4", 0);
  t.run.handles = {0x22, 0x23, 0x24, 0x25, 0x5D, 0x77};

  t.run.run_repair();

  EXPECT_EQ(doc.get_object_as<objects::Layout>(0x22)->block_record_handle, 0x1Fu);
  for (const Handle h : {Handle{0x23}, Handle{0x24}}) {
    SCOPED_TRACE(h);
    const Handle block = doc.get_object_as<objects::Layout>(h)->block_record_handle;
    const tables::BlockRecord* br = doc.block_records.find_by_handle(block);
    ASSERT_NE(br, nullptr);
    EXPECT_EQ(br->layout_handle, h);
    EXPECT_TRUE(br->name.starts_with("*Paper_Space")) << br->name;
  }
  EXPECT_EQ(doc.get_object_as<objects::Layout>(0x23)->block_record_handle, 0x5Du);
  EXPECT_NE(doc.get_object_as<objects::Layout>(0x24)->block_record_handle, 0x22u);
  EXPECT_EQ(doc.block_records.find_by_handle(0x60)->name, "*Paper_Space0");
  EXPECT_EQ(doc.get_object_as<objects::Layout>(0x25)->block_record_handle, 0u);
  EXPECT_EQ(doc.block_records.size(), 5u);
}

TEST(DwgRepairPhase, NoRecordForAZeroHandle) {
  Harness t;
  t.doc.block_records.entries.clear();
  t.doc.header.model_space_block_record_handle = 0;
  t.doc.header.paper_space_block_record_handle = 0;
  t.run.run_repair();
  EXPECT_TRUE(t.doc.block_records.empty());
}

void add_viewport(document::CadDocument& doc, Handle h, Handle owner, std::uint16_t id) {
  auto v = std::make_shared<entities::Viewport>();
  v->common.handle = h;
  v->common.owner = owner;
  v->id = id;
  doc.add_entity_unlinked(std::move(v));
}

std::uint16_t id_of(const document::CadDocument& doc, Handle h) {
  return static_cast<const entities::Viewport&>(*doc.get_entity(h)).id;
}

TEST(DwgRepairPhase, PaperSpaceViewportsWithoutIdGetTheLowestFreeOnes) {
  Harness t;
  auto& doc = t.doc;
  doc.block_records.entries.clear();
  doc.header.model_space_block_record_handle = 0x1F;
  doc.header.paper_space_block_record_handle = 0x1E;
  add_block(doc, "*Model_Space", 0x1F).entity_handles = {0x30};
  add_block(doc, "*Paper_Space", 0x1E).entity_handles = {0x40, 0x41, 0x42, 0x43, 0x44, 0x99};
  add_block(doc, "*PAPER_SPACE7", 0x1D).entity_handles = {0x50, 0x51};
  add_block(doc, "Full", 0x1C);
  add_viewport(doc, 0x30, 0x1F, 0);
  add_viewport(doc, 0x40, 0x1E, 1);
  add_viewport(doc, 0x41, 0x1E, 0);
  add(doc, 0x42, 0x1E);
  add_viewport(doc, 0x43, 0x1E, 2);
  add_viewport(doc, 0x44, 0x1E, 0);
  add_viewport(doc, 0x50, 0x1D, 0);
  add_viewport(doc, 0x51, 0x1D, 0);
  // The repair rebuilds no membership here (no record is created), so the lists above stand.
  t.run.run_repair();
  EXPECT_EQ(id_of(doc, 0x30), 0);
  EXPECT_EQ(id_of(doc, 0x41), 3);
  EXPECT_EQ(id_of(doc, 0x44), 4);
  EXPECT_EQ(id_of(doc, 0x50), 1);
  EXPECT_EQ(id_of(doc, 0x51), 2);
}

TEST(DwgRepairPhase, ViewportIdsStopWhenEveryValueIsTaken) {
  Harness t;
  auto& doc = t.doc;
  doc.block_records.entries.clear();
  doc.header.model_space_block_record_handle = 0x1F;
  doc.header.paper_space_block_record_handle = 0x1E;
  add_block(doc, "*Model_Space", 0x1F);
  Handles list;
  for (std::uint16_t id = 1; id <= 32766; ++id) {
    add_viewport(doc, 0x10000 + id, 0x1E, id);
    list.push_back(0x10000 + id);
  }
  for (Handle h : {0x100, 0x101}) {
    add_viewport(doc, h, 0x1E, 0);
    list.push_back(h);
  }
  add_block(doc, "*Paper_Space", 0x1E).entity_handles = list;
  t.run.run_repair();
  EXPECT_EQ(id_of(doc, 0x100), 32767);
  EXPECT_EQ(id_of(doc, 0x101), 0);
}

void add_cannoscale(document::CadDocument& doc, std::string value, double paper, double drawing) {
  auto dict = objects::Dictionary::make(0x40, 0);
  dict.add_entry("cannoscale", 0x41);
  doc.insert_object(dict);
  auto var = objects::DictionaryVariable::make("CANNOSCALE", std::move(value));
  var.handle = 0x41;
  doc.insert_object(var);
  auto scale = objects::Scale::make("1:50", paper, drawing);
  scale.handle = 0x42;
  doc.insert_object(scale);
}

TEST(DwgRepairPhase, CurrentAnnotationScaleComesFromTheDictionaryVariable) {
  struct Case {
    const char* value;
    double drawing_units;
    const char* name;
    double scale;
  };
  for (const Case& c : {Case{"1:50", 50.0, "1:50", 0.02}, Case{"1:50", 0.0, "1:50", 1.0},
                        Case{" \xC2\xA0", 50.0, "1:1", 1.0}, Case{"1:20", 50.0, "1:20", 1.0}}) {
    SCOPED_TRACE(c.value);
    Harness t;
    t.doc.objects.clear();
    add_cannoscale(t.doc, c.value, 1.0, c.drawing_units);
    t.run.run_repair();
    EXPECT_EQ(t.doc.header.cannoscale, c.name);
    EXPECT_DOUBLE_EQ(t.doc.header.cannoscalevalue, c.scale);
  }
}

TEST(DwgRepairPhase, BlockEntitiesTakeTheirRecordsNameAndBasePointAndTheModelGetsALayout) {
  Harness t;
  auto& doc = t.doc;
  doc.objects.clear();
  doc.header.named_objects_dictionary_handle = 0xC;
  doc.insert_object(objects::Dictionary::make(0xC, 0));
  auto& door = add_block(doc, "Door", 0x40);
  door.block_entity_handle = 0x41;
  door.base_point = {1, 2, 3};
  add<entities::Block>(doc, 0x41, 0x40);
  t.run.run_repair();
  const auto& block = static_cast<const entities::Block&>(*doc.get_entity(0x41));
  EXPECT_EQ(block.name, "Door");
  EXPECT_EQ(block.base_point, (Vector3{1, 2, 3}));
  const auto* ms = doc.block_records.get("*Model_Space");
  ASSERT_NE(ms, nullptr);
  const auto* layout = doc.get_object_as<objects::Layout>(ms->layout_handle);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->name, "Model");
}

TEST(DwgRepairPhase, RawObjectCopiesFollowTheRawRecords) {
  for (const bool with_raw : {true, false}) {
    SCOPED_TRACE(with_raw);
    Harness t;
    auto& doc = t.doc;
    doc.objects.clear();
    doc.insert_object(objects::Dictionary::make(0xC, 0));
    doc.insert_object(objects::Dictionary::make(0x30, 0xC));
    // Left over from before: dropped whatever happens.
    doc.raw_objects.insert_or_assign(0x99, objects::ObjectBox(objects::Dictionary::make(0x99, 0)));
    if (with_raw) doc.raw_records.insert_or_assign(0x30, document::RawRecordEntry{42, nullptr});
    t.run.run_repair();
    EXPECT_FALSE(doc.raw_objects.contains(0x99));
    EXPECT_FALSE(doc.raw_objects.contains(0xC));
    ASSERT_EQ(doc.raw_objects.contains(0x30), with_raw);
    if (!with_raw) continue;
    // A copy, not a view: a later change of the object leaves it as decoded.
    doc.get_object_as_mut<objects::Dictionary>(0x30)->entries.push_back({"LATER", 0x31});
    EXPECT_TRUE(doc.raw_objects.find(0x30)->as<objects::Dictionary>()->entries.empty());
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
