/*
 * Exercises resolve_references on small in-memory documents: records with no handle, two holders
 * of one handle, and references that must follow whatever gets moved. Each test builds a
 * CadDocument, plants the situation by hand, calls resolve_references and then looks everything up
 * again by name or handle. Several tests rest on one setup, a layer and an object both under 0x1F,
 * where the layer keeps the number and the object is stored under a fresh one. The exhaustion test
 * checks what happens when no fresh handle is left, and one test goes on to finish_read, which
 * expects references to be settled already. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <limits>

#include "document/finish_read.hpp"
#include "document/reference_resolution.hpp"
#include "entities/extended_entity.hpp"
#include "entities/insert.hpp"
#include "entities/raster_image.hpp"
#include "entities/section_symbol.hpp"
#include "entities/underlay.hpp"
#include "entities/view_border.hpp"
#include "objects/book_color.hpp"
#include "objects/dictionary.hpp"
#include "objects/raster_objects.hpp"
#include "objects/small_objects.hpp"
#include "objects/all.hpp"
#include "objects/xrecord.hpp"
#include "test_entities.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

// Passing 0 as the handle builds a layer that still needs one, which resolve_references then has
// to supply.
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
  // The counter and the header seed disagree on purpose. Handing out starts from the larger, so
  // the first layer gets 0x50 and not 0x40.
  doc.next_handle = 0x40;
  doc.header.handseed = 0x50;
  (void)doc.layers.add(layer("A", 0));
  (void)doc.layers.add(layer("B", 0));
  tables::AppId app;
  app.name = "APP";
  (void)doc.app_ids.add(app);
  tables::VPort v1 = tables::VPort::active();
  // The same viewport goes in twice and both copies stay as separate entries, each drawing a
  // handle of its own: 0x53 and 0x54, after the layers (0x50, 0x51) and the application (0x52).
  doc.vports.add_unique(v1);
  doc.vports.add_unique(v1);
  resolve_references(doc);
  EXPECT_EQ(doc.layers.get("A")->handle, 0x50u);
  EXPECT_EQ(doc.layers.get("B")->handle, 0x51u);
  EXPECT_EQ(doc.app_ids.get("APP")->handle, 0x52u);
  std::vector<Handle> vports;
  for (const auto& [k, v] : doc.vports) vports.push_back(v.handle);
  EXPECT_EQ(vports, (std::vector<Handle>{0x53, 0x54}));
  // The seed must not fall behind the counter, or a handle drawn from it later could repeat one
  // that is already in use.
  EXPECT_GE(doc.header.handseed, doc.next_handle);
}

TEST(ResolveReferences, AcadApplicationComesFirst) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  // The first case needs a reorder, the second is already in order and keeps its lower-case
  // spelling, and the third has no such entry and must come through unchanged.
  const Case cases[] = {{{"Foo", "Acad"}, {"Acad", "Foo"}}, {{"acad", "Foo"}, {"acad", "Foo"}}, {{"Foo"}, {"Foo"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    CadDocument doc = CadDocument::bare();
    Handle h = 0x20;
    for (const auto& n : c.names) {
      tables::AppId a;
      a.name = n;
      // In the first case Foo holds 0x20 and Acad 0x21, so the expected result runs against both
      // insertion order and handle order.
      a.handle = h++;
      (void)doc.app_ids.add(a);
    }
    resolve_references(doc);
    std::vector<std::string> got;
    for (const auto& [k, a] : doc.app_ids) got.push_back(a.name);
    EXPECT_EQ(got, c.expected);
    // The lookup by name has to keep working after entries change position, and it ignores case,
    // since "acad" is found as "ACAD". The single-name case is exempt because no such application
    // was added.
    EXPECT_TRUE(doc.app_ids.get("ACAD") || c.names.size() == 1);
  }
}

// A table record wins over an object with the same handle: the layer stays at 0x1F, the dictionary
// is stored again under a new key, and the header field that named it is rewritten.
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
  // An object's own handle field and the key it is stored under must agree, so a move has to
  // change both.
  EXPECT_EQ(doc.get_object(moved)->handle, moved);
  // Side-map entries under the old handle move with the object, their values remapped.
  ASSERT_TRUE(doc.table_record_xdictionaries.contains(moved));
  // The entry was planted with 0x1F as key and as value, so remapping only one of the two would
  // fail here or at the check before it.
  EXPECT_EQ(*doc.table_record_xdictionaries.find(moved), moved);
  EXPECT_TRUE(doc.objects.contains(0x30));
  EXPECT_NE(doc.vports.handle, 0x30u);
  // The test never sets the header's copy, so equality shows that resolution writes the table's
  // final control handle into the header.
  EXPECT_EQ(doc.vports.handle, doc.header.vport_control_handle);
}

TEST(ResolveReferences, BlockHandlesAndEntityOwners) {
  // Default construction is used here instead of bare() because the test depends on a paper space
  // block record being present from the start.
  CadDocument doc;
  tables::BlockRecord* paper = doc.block_records.get_mut("*Paper_Space");
  ASSERT_NE(paper, nullptr);
  tables::BlockRecord b = tables::BlockRecord::named("B");
  b.handle = 0x70;
  b.block_entity_handle = 0x71;
  // Both block handles start as 0x71. The block entity keeps it and the end marker must receive a
  // different, non-zero one.
  b.block_end_handle = 0x71;
  (void)doc.block_records.add(b);
  auto loose = testing::point(0x80);
  doc.add_entity_unlinked(loose);
  auto in_paper = testing::point(0x81);
  doc.add_entity_unlinked(in_paper);
  // Membership in a block's entity_handles decides ownership: 0x81 is listed under paper space and
  // gets that record as owner, while 0x80 is listed nowhere and falls back to model space.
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

// Every handle a record, entity, object or table uses, for the checks that nothing was handed out
// twice.
std::vector<Handle> handles_in_use(const CadDocument& doc) {
  std::vector<Handle> out;
  doc.visit_tables([&](const auto& table) {
    out.push_back(table.handle);
    for (const auto& [k, rec] : table) out.push_back(rec.handle);
  });
  for (const auto& [k, br] : doc.block_records) {
    out.push_back(br.block_entity_handle);
    out.push_back(br.block_end_handle);
  }
  for (const auto& e : doc.entities) out.push_back(e->handle());
  for (const auto& [h, obj] : doc.objects) out.push_back(h);
  // Zero means no handle was given, so two unset fields would otherwise look like one handle used
  // twice.
  std::erase(out, Handle{0});
  return out;
}

TEST(ResolveReferences, CounterStopsAtTheTopHandleInsteadOfWrapping) {
  constexpr Handle kTop = std::numeric_limits<Handle>::max();
  struct Case {
    const char* name;
    Handle highest;       // the highest handle in use
    Handle control_want;  // what the clashing layer-table control handle ends with
  };
  // With the top handle taken nothing is left; with the one below it, exactly one handle is,
  // and the first draw (the control handle) takes it.
  const Case cases[] = {{"top in use", kTop, 0x20}, {"one below the top", kTop - 1, kTop}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = CadDocument::bare();
    doc.add_entity_unlinked(entities::Line{});
    doc.add_entity_unlinked(testing::point(c.highest));
    // Read before resolution so that the later check can tell whether the line still holds the
    // same handle.
    const Handle low = doc.entities.front()->handle();
    tables::BlockRecord ms = tables::BlockRecord::named("*Model_Space");
    ms.handle = 0x20;
    (void)doc.block_records.add(ms);
    (void)doc.layers.add(layer("L", 0x30));
    doc.insert_object(dictionary(0x30));  // clashes with the layer
    doc.layers.handle = 0x20;             // clashes with the block record
    resolve_references(doc);
    const auto* rb = doc.block_records.get("*Model_Space");
    EXPECT_EQ(doc.layers.handle, c.control_want);
    // The header copy is filled only when the control handle could be replaced. With the top
    // handle taken, the table stays at 0x20 and the header field stays 0; with one handle left,
    // both end as the top value.
    EXPECT_EQ(doc.header.layer_control_handle, c.control_want == 0x20 ? Handle{0} : kTop);
    // Block handles are drawn after the control handle, so in both cases nothing remains for them
    // and they stay 0 instead of receiving a duplicate.
    EXPECT_EQ(rb->block_entity_handle, 0u);
    EXPECT_EQ(rb->block_end_handle, 0u);
    EXPECT_TRUE(doc.handles_exhausted);
    // What could not be given a fresh handle keeps its own, and is counted as such.
    EXPECT_GT(doc.clashing_records, 0u);
    // This count stays 0 although the two block handles above are still 0, so those fields do not
    // contribute to it.
    EXPECT_EQ(doc.unhandled_records, 0u);
    // What could not be given a fresh handle keeps its own: the low handles stay with their owners.
    EXPECT_EQ(doc.entities.front()->handle(), low);
    EXPECT_TRUE(doc.objects.contains(0x30));
    std::vector<Handle> used = handles_in_use(doc);
    // Sorting puts equal handles next to each other, which the neighbour search below relies on.
    std::sort(used.begin(), used.end());
    // Only the clashes that were there before remain (layer/dictionary, table/block record).
    EXPECT_EQ(std::adjacent_find(used.begin(), used.end(), [](Handle a, Handle b) { return a == b && a != 0x20 && a != 0x30; }),
              used.end());
    // The counter rests on the maximum even after that value has been handed out. Adding one more
    // would wrap the unsigned value to 0 and start reissuing low handles.
    EXPECT_EQ(doc.next_handle, kTop);
    EXPECT_EQ(doc.header.handseed, kTop);
  }
}

TEST(ResolveReferences, ViewportEntityTableControlHandleMovesWithItsHeaderCopy) {
  CadDocument doc = CadDocument::bare();
  (void)doc.layers.add(layer("L", 0x1F));
  // The table and the header begin with the same clashing value. Both must end on the same new
  // one, or the header would point at the layer.
  doc.vx_table_records.handle = doc.header.vx_control_handle = 0x1F;
  resolve_references(doc);
  EXPECT_NE(doc.vx_table_records.handle, 0x1Fu);
  EXPECT_NE(doc.vx_table_records.handle, 0u);
  EXPECT_EQ(doc.header.vx_control_handle, doc.vx_table_records.handle);
  EXPECT_EQ(doc.layers.get("L")->handle, 0x1Fu);
}

// An entity of kind T under handle `h`, its fields set by `set`.
template <typename T, typename Set>
void add(CadDocument& doc, Handle h, Set set) {
  T e;
  e.common.handle = h;
  set(e);
  doc.add_entity_unlinked(std::move(e));
}

TEST(ResolveReferences, EntityKindReferencesFollowAMovedObject) {
  // A layer and a dictionary both under 0x1F: the dictionary moves; each kind's own references to
  // it follow, other values equal to 0x1F do not.
  CadDocument doc = CadDocument::bare();
  (void)doc.layers.add(layer("L", 0x1F));
  doc.insert_object(dictionary(0x1F));

  add<entities::Insert>(doc, 0x40, [](auto& e) { e.view_rep_handle = 0x1F; });
  add<entities::RasterImage>(doc, 0x41, [](auto& e) { e.image_def_handle = 0x1F; });
  add<entities::Underlay>(doc, 0x42, [](auto& e) { e.definition_handle = 0x1F; });
  add<entities::SectionSymbol>(doc, 0x43, [](auto& e) { e.style_handle = e.owner_view_handle = 0x1F; });
  add<entities::ViewBorder>(doc, 0x44, [](auto& e) { e.view_rep_handle = e.viewport_handle = 0x1F; });
  add<entities::ExtendedEntity>(doc, 0x45, [](auto& e) {
    e.extended_kind = entities::ExtendedEntityKind::ProxyEntity;
    e.proxy.emplace().object_references = {{0x1F, objects::ReferenceKind::SoftPointer}};
  });
  add<entities::ExtendedEntity>(doc, 0x46, [](auto& e) {
    e.stored_class_name = "SOME_CLASS";
    auto& data = e.class_entity.emplace();
    // The same number is stored once as a Handle under 340 and once as a 32-bit integer under 90.
    // Only the first is a reference, so the integer must still read 0x1F afterwards.
    data.kept_groups = {{"", 340, Handle{0x1F}}, {"", 90, std::int32_t{0x1F}}};
    data.references = {{0x1F, objects::ReferenceKind::HardPointer}};
  });

  resolve_references(doc);
  ASSERT_FALSE(doc.objects.contains(0x1F));
  // Taking the first entry works only because the dictionary is the sole object in this document;
  // a second one would need a search by key.
  const Handle moved = doc.objects.begin()->first;
  // These casts are unchecked and depend on the handle-to-type pairing set up above, so changing a
  // handle or type there means changing it here too.
  const auto& i = static_cast<const entities::Insert&>(*doc.get_entity(0x40));
  EXPECT_EQ(i.view_rep_handle, moved);
  EXPECT_EQ(static_cast<const entities::RasterImage&>(*doc.get_entity(0x41)).image_def_handle, moved);
  EXPECT_EQ(static_cast<const entities::Underlay&>(*doc.get_entity(0x42)).definition_handle, moved);
  const auto& s = static_cast<const entities::SectionSymbol&>(*doc.get_entity(0x43));
  EXPECT_EQ(s.style_handle, moved);
  EXPECT_EQ(s.owner_view_handle, moved);
  const auto& b = static_cast<const entities::ViewBorder&>(*doc.get_entity(0x44));
  EXPECT_EQ(b.view_rep_handle, moved);
  EXPECT_EQ(b.viewport_handle, moved);
  const auto& p = static_cast<const entities::ExtendedEntity&>(*doc.get_entity(0x45));
  EXPECT_EQ(p.proxy->object_references.front().handle, moved);
  const auto& n = static_cast<const entities::ExtendedEntity&>(*doc.get_entity(0x46));
  EXPECT_EQ(std::get<Handle>(n.class_entity->kept_groups[0].value), moved);
  EXPECT_EQ(std::get<std::int32_t>(n.class_entity->kept_groups[1].value), 0x1F);
  EXPECT_EQ(n.class_entity->references.front().handle, moved);
}

TEST(ResolveReferences, EveryFrameReferenceFollowsAMovedObject) {
  // A layer and a dictionary both under 0x1F: the dictionary moves. The references of entities,
  // objects, layers and the header that name objects follow it; an entity's layer handle, which
  // names the layer, does not.
  CadDocument doc = CadDocument::bare();
  tables::Layer l = layer("L", 0x1F);
  l.material_handle = 0x1F;
  l.plot_style_handle = 0x1F;
  (void)doc.layers.add(l);
  objects::Dictionary d = dictionary(0x1F);
  doc.insert_object(d);
  doc.header.cmaterial_handle = 0x1F;
  objects::Dictionary holder = dictionary(0x30);
  holder.reactors = {0x1F};
  holder.xdictionary_handle = 0x1F;
  doc.insert_object(holder);
  objects::Group group;
  group.handle = 0x31;
  group.owner = 0x1F;
  // Group members name entities, not objects. This list must therefore keep 0x1F even though the
  // group's owner, holding the same number, is remapped.
  group.entity_handles = {0x1F};
  doc.insert_object(group);
  objects::Scale scale;
  scale.handle = 0x32;
  scale.owner = 0x1F;
  doc.insert_object(scale);
  add<entities::Insert>(doc, 0x40, [](auto& e) {
    e.common.set_layer_handle(0x1F);
    // One reactor moves and one does not, which checks that the list is remapped item by item with
    // its order kept.
    e.common.set_reactors({0x1F, 0x30});
    e.common.set_xdictionary_handle(0x1F);
    auto& s = e.common.style_refs_mut();
    s.full_visual_style_handle = s.face_visual_style_handle = s.edge_visual_style_handle = 0x1F;
    s.material_handle = s.plot_style_handle = s.color_book_handle = 0x1F;
  });

  resolve_references(doc);
  ASSERT_FALSE(doc.objects.contains(0x1F));
  // The new handle is not predicted; it is found by ruling out the three objects whose handles
  // were free of clashes and so stay put.
  Handle moved = 0;
  for (const auto& [h, box] : doc.objects)
    if (h != 0x30 && h != 0x31 && h != 0x32) moved = h;
  ASSERT_NE(moved, 0u);
  const auto& c = doc.get_entity(0x40)->common();
  EXPECT_EQ(c.layer_handle(), std::optional<Handle>(0x1F));
  EXPECT_EQ(c.reactors(), (std::vector<Handle>{moved, 0x30}));
  EXPECT_EQ(c.xdictionary_handle(), std::optional<Handle>(moved));
  const auto& s = c.style_refs();
  for (const auto& h : {s.full_visual_style_handle, s.face_visual_style_handle, s.edge_visual_style_handle,
                        s.material_handle, s.plot_style_handle, s.color_book_handle})
    EXPECT_EQ(h, std::optional<Handle>(moved));
  const auto* held = doc.get_object(0x30);
  EXPECT_EQ(held->reactors, (std::vector<Handle>{moved}));
  EXPECT_EQ(held->xdictionary_handle, std::optional<Handle>(moved));
  EXPECT_EQ(doc.get_object(0x31)->owner, moved);
  EXPECT_EQ(doc.get_object_as<objects::Group>(0x31)->entity_handles, (std::vector<Handle>{0x1F}));
  EXPECT_EQ(doc.get_object(0x32)->owner, moved);
  const auto* kept = doc.layers.get("L");
  EXPECT_EQ(kept->handle, 0x1Fu);
  EXPECT_EQ(kept->material_handle, moved);
  EXPECT_EQ(kept->plot_style_handle, moved);
  EXPECT_EQ(doc.header.cmaterial_handle, moved);
}

TEST(ResolveReferences, RasterImagesTakeTheFileNameOfTheirDefinition) {
  struct Case {
    const char* name;
    std::string image_path;
    std::string definition_path;
    std::string want;
  };
  // The definition's path only fills a gap: an empty image path takes "C:/img/a.png", while
  // "own.png" is left alone even though its definition has a path too.
  const Case cases[] = {{"empty path takes the definition's", "", "C:/img/a.png", "C:/img/a.png"},
                        {"a path of its own stays", "own.png", "C:/img/a.png", "own.png"},
                        {"an empty definition gives nothing", "", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = CadDocument::bare();
    objects::ImageDefinition def;
    def.handle = 0x50;
    def.file_path = c.definition_path;
    doc.insert_object(def);
    entities::RasterImage image;
    image.common.handle = 0x60;
    image.file_path = c.image_path;
    // The image reaches its definition through this handle alone, so it has to equal the
    // definition's 0x50.
    image.image_def_handle = 0x50;
    doc.add_entity_unlinked(image);
    resolve_references(doc);
    EXPECT_EQ(static_cast<const entities::RasterImage&>(*doc.get_entity(0x60)).file_path, c.want);
  }
}

// The closing passes run at the end of every read, after reference resolution.
TEST(ResolveReferences, ClosingPassesLinkBookColoursAndNameXRecords) {
  CadDocument doc = CadDocument::bare();
  objects::BookColor book;
  book.handle = 0x50;
  book.book_name = "pantone";
  book.color_name = "red 032";
  book.color = Color::true_color(0xEF, 0x33, 0x40);
  doc.insert_object(book);
  objects::XRecord x;
  x.handle = 0x52;
  doc.insert_object(x);
  objects::Dictionary d = dictionary(0x51);
  // The record carries no name of its own. It gets one from the dictionary entry whose handle
  // points at it, here "MY_DATA" for 0x52.
  d.entries.push_back({"MY_DATA", 0x52});
  doc.insert_object(d);
  entities::Line line;
  line.common.handle = 0x60;
  // Book and colour names are joined with a dollar sign and matched without regard to case, so
  // this finds the entry stored as "pantone" and "red 032".
  line.common.color_name_mut() = std::string("PANTONE$RED 032");
  doc.add_entity_unlinked(line);
  resolve_references(doc);
  std::vector<read_result::ReadDiagnostic> diagnostics;
  // Must come after resolve_references, because this pass stores and follows handles that
  // resolution could still change.
  finish_read(doc, DxfVersion::AC1032, diagnostics);
  const auto& c = doc.get_entity(0x60)->common();
  EXPECT_EQ(c.style_refs().color_book_handle, std::optional<Handle>(0x50));
  // Linking also copies the book's colour onto the line, which was given only a name.
  EXPECT_EQ(c.color, book.color);
  EXPECT_EQ(doc.get_object_as<objects::XRecord>(0x52)->name, "MY_DATA");
}

// Kept pairs name the handle a draw-order table was read with: one that gets another handle is
// written from its fields instead.
TEST(ResolveReferences, DrawOrderTableGivenAnotherHandleDropsItsKeptPairs) {
  struct Case {
    const char* what;
    Handle read_as;
    bool keeps;
  };
  // The first two cases both force a new handle, one because 0 is not usable and one because a
  // layer already holds 0x1F. Only the table at 0x30 stays where it was, so only its pairs
  // survive.
  const Case cases[] = {{"stored under 0", 0, false}, {"sharing a layer's handle", 0x1F, false},
                        {"a handle of its own", 0x30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc = CadDocument::bare();
    (void)doc.layers.add(layer("L", 0x1F));
    objects::SortEntitiesTable t;
    t.handle = c.read_as;
    t.preserved_pairs = {{{330, "1F"}}};
    t.preserved_pairs_release = 9;
    doc.insert_object(t);
    resolve_references(doc);
    ASSERT_EQ(doc.objects.size(), 1u);
    // The table is fetched by position because its final handle is unknown in two of the three
    // cases; the size check before this guarantees that entry 0 exists.
    const auto& [key, box] = doc.objects.entry_at(0);
    const auto* kept = box.as<objects::SortEntitiesTable>();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->handle, key);
    EXPECT_EQ(kept->preserved_pairs.has_value(), c.keeps);
  }
}

}  // namespace
}  // namespace drevanto::document
