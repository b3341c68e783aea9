// The loft preparation pass and the private extension dictionaries it writes into: what a
// document built for each case holds after the pass, and that the read-back restore takes it
// all back.
#include "io/loft_parameters/loft_preparation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/loft_roundtrip.hpp"
#include "document/solid_history_graph.hpp"
#include "entities/line.hpp"
#include "entities/solid_3d.hpp"
#include "entities/surface.hpp"
#include "entities/text.hpp"
#include "io/loft_parameters/loft_xrecords.hpp"
#include "io/loft_parameters/private_dictionary.hpp"
#include "objects/dictionary.hpp"
#include "objects/dynamic_block.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::io::loft_parameters::DREVANTO_TEST_FILE_ID {
namespace {

using document::CadDocument;
using objects::Dictionary;
using objects::DynamicBlockData;
using objects::DynamicBlockKind;
using objects::XRecord;

// These handles, and the smaller literals the tests use for objects, stay below 0x400, where
// bare_document starts counting, so a handle the pass hands out cannot hit one placed by hand.
constexpr Handle kSurface = 0x100, kSecondSurface = 0x101, kLine = 0x110, kText = 0x111, kHistory = 0x200;

// Both handle counters get the same value here. A test that needs them to differ has to move one
// afterwards, since the pass starts from the larger of the two.
CadDocument bare_document(Handle next = 0x400) {
  CadDocument doc = CadDocument::bare();
  doc.next_handle = next;
  doc.header.handseed = next;
  return doc;
}

// Carries no curves, no curve handles and no history, so on its own it gives the pass nothing to
// store. Each test adds the one thing it is about.
entities::Surface lofted_surface(Handle h) {
  auto s = entities::Surface::make(entities::SurfaceKind::Lofted);
  s.common.handle = h;
  return s;
}

// The cast is unchecked, so h must name a surface that is already in the document. std::get throws
// when its parameters are not those of a loft. The result is a reference into the document, so
// writes through it change doc itself.
entities::LoftedSurfaceParameters& loft_of(CadDocument& doc, Handle h) {
  auto* s = static_cast<entities::Surface*>(doc.get_entity_mut(h));
  return std::get<entities::LoftedSurfaceParameters>(s->parameters);
}

// Called with 0 for a curve embedded in a loft, which is not an entity of the document and so
// needs no handle.
entities::Line line(Handle h) {
  entities::Line l;
  l.common.handle = h;
  l.end = {1, 2, 3};
  return l;
}

// current is the expression id of the history's latest node, not a handle. In the chain test it is
// 7, the id of node 0x212.
DynamicBlockData history_object(Handle h, Handle owner, std::int32_t current) {
  auto o = DynamicBlockData::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
  o.handle = h;
  o.owner = owner;
  objects::SolidHistoryRecord r;
  r.number_92 = current;
  o.data = objects::DynamicBlockPayload::of(DynamicBlockKind::SolidHistory, r);
  return o;
}

// Nodes link by id: previous holds the expr_id of the node before, or -1 at the start of a chain.
// The ids 3, 5, 7 with previous -1, 3, 5 form one chain of three.
DynamicBlockData node_object(Handle h, Handle owner, std::int32_t id, std::int32_t previous,
                             objects::SolidHistoryNodeKind kind = objects::SolidHistoryNodeKind::Box) {
  auto o = DynamicBlockData::make(std::string(objects::solid_history_node_name(kind)), "AcDbShHistoryNode");
  o.handle = h;
  o.owner = owner;
  objects::SolidHistoryNode n;
  n.kind = kind;
  n.base.expr.expr_id = id;
  n.base.expr.first_id = previous;
  // A loft node must hold an ShLoft, because the restore test reaches its options through
  // std::get, which would throw on another alternative.
  if (kind == objects::SolidHistoryNodeKind::Loft) n.data = objects::ShLoft{};
  o.data = objects::DynamicBlockPayload::of(DynamicBlockKind::SolidHistoryNode, n);
  return o;
}

// The content is a lone 90 entry of 1, which is enough for the tests that look at who owns or
// names a record and not at what it says.
XRecord keyed_xrecord(Handle h, Handle owner, std::string_view key) {
  XRecord x;
  x.name = std::string(key);
  x.handle = h;
  x.owner = owner;
  x.entries.push_back(objects::XRecordEntry::make_int(90, objects::XRecordValueKind::Int32, 1));
  return x;
}

// The entity must exist, as it is dereferenced unchecked. Null means that it has no extension
// dictionary, so callers assert on the result before they read from it.
const Dictionary* xdictionary_of(const CadDocument& doc, Handle entity) {
  const auto x = doc.get_entity(entity)->common().xdictionary_handle();
  return x ? doc.get_object_as<Dictionary>(*x) : nullptr;
}

// An empty result tells the caller that the document can be written as it is, which spares a copy
// of the whole document.
TEST(LoftPreparation, NothingToDoGivesNoCopy) {
  CadDocument doc = bare_document();
  doc.add_entity_unlinked(line(kLine));
  doc.add_entity_unlinked(lofted_surface(kSurface));  // a loft with no curves and no records
  EXPECT_FALSE(prepared(doc).has_value());
}

// One section handle makes the pass create a dictionary and two records. With the counters at
// 0x400 and 0x480 the dictionary becomes 0x480, and both counters end at 0x483.
TEST(LoftPreparation, NewDictionaryTakesTheLargerCounter) {
  CadDocument doc = bare_document(0x400);
  doc.header.handseed = 0x480;
  doc.add_entity_unlinked(lofted_surface(kSurface));
  doc.add_entity_unlinked(line(kLine));
  loft_of(doc, kSurface).cross_section_handles = {kLine};
  // Taken before the pass runs, and equal to 0x480. Starting from next_handle alone would hand out
  // numbers that the header's seed already counts as used.
  const Handle before = std::max(doc.next_handle, doc.header.handseed);

  auto out = prepared(doc);
  ASSERT_TRUE(out);
  const Dictionary* d = xdictionary_of(*out, kSurface);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->handle, before);
  EXPECT_EQ(d->owner, kSurface);
  EXPECT_EQ(d->merge_style, 1);
  EXPECT_FALSE(doc.get_entity(kSurface)->common().xdictionary_handle()) << "the pass changed the document it was given";
  // References, then the curves filled from them: two xrecords after the dictionary.
  EXPECT_EQ(out->next_handle, before + 3);
  EXPECT_EQ(out->header.handseed, before + 3);
  ASSERT_EQ(d->entries.size(), 2u);
  // The order shows the steps of the pass: the handles are recorded first, then the curves that
  // were filled in from them.
  EXPECT_EQ(d->entries[0].name, kLoftReferencesKey);
  EXPECT_EQ(d->entries[1].name, kLoftCurvesKey);
  EXPECT_TRUE(d->is_entry_hard_owner(kLoftReferencesKey));
  // The surface started with just a handle. The embedded section was made from the line that the
  // handle names.
  EXPECT_EQ(loft_of(*out, kSurface).cross_sections.size(), 1u);
}

// Two surfaces point at one dictionary that the second owns. The first must get its own, or
// storing its curves would overwrite those of the second under the same key.
TEST(LoftPreparation, SharedDictionaryIsCopiedForTheFirstOwner) {
  CadDocument doc = bare_document();
  constexpr Handle kShared = 0x300, kOwned = 0x301, kForeign = 0x302;
  for (const Handle h : {kSurface, kSecondSurface}) {
    auto s = lofted_surface(h);
    s.common.set_xdictionary_handle(kShared);
    // An embedded guide with no guide handle means that a curves record has to be stored for both
    // surfaces, but no references record. That is why the copied dictionary ends with two entries
    // and not three.
    std::get<entities::LoftedSurfaceParameters>(s.parameters).guides.push_back(entities::EmbeddedEntity(line(0)));
    doc.add_entity_unlinked(s);
  }
  Dictionary shared = Dictionary::make(kShared, kSecondSurface);
  shared.add_entry(std::string(kLoftCurvesKey), kOwned);  // one of ours: copied with the dictionary
  shared.add_entry("OTHER", kForeign);                     // the drawing's own xrecord: stays shared
  doc.insert_object(shared);
  doc.insert_object(keyed_xrecord(kOwned, kShared, kLoftCurvesKey));
  doc.insert_object(keyed_xrecord(kForeign, kShared, "OTHER"));

  auto out = prepared(doc);
  ASSERT_TRUE(out);
  const Dictionary* first = xdictionary_of(*out, kSurface);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->handle, kShared);
  EXPECT_EQ(first->owner, kSurface);
  ASSERT_EQ(first->entries.size(), 2u);
  EXPECT_EQ(first->get("OTHER"), kForeign);
  // The copy names this record without owning it. A hard owner mark here would claim an xrecord
  // that still belongs to the shared dictionary.
  EXPECT_FALSE(first->is_entry_hard_owner("OTHER"));
  const auto copied = first->get(kLoftCurvesKey);
  ASSERT_TRUE(copied);
  EXPECT_NE(*copied, kOwned);
  // The copied record's owner has to follow the new dictionary. Left at kShared, it would point
  // back to a dictionary that does not list this handle.
  EXPECT_EQ(out->get_object_as<XRecord>(*copied)->owner, first->handle);
  EXPECT_TRUE(first->is_entry_hard_owner(kLoftCurvesKey));

  // The second one keeps the dictionary, now its own, and its record under the same handle.
  EXPECT_EQ(xdictionary_of(*out, kSecondSurface)->handle, kShared);
  EXPECT_EQ(xdictionary_of(*out, kSecondSurface)->get(kLoftCurvesKey), kOwned);
  EXPECT_EQ(out->get_object_as<XRecord>(kOwned)->owner, kShared);
}

// The owner field decides, not whether an entity refers to the dictionary: neither is linked to
// the surface when it is passed in. 0x310 names kSurface as owner and is kept, 0x311 names kLine
// and is copied under a new handle.
TEST(PrivateDictionaries, OwnDictionaryIsKeptOneOwnedElsewhereIsCopied) {
  CadDocument doc = bare_document();
  doc.add_entity_unlinked(lofted_surface(kSurface));
  doc.insert_object(Dictionary::make(0x310, kSurface));
  doc.insert_object(Dictionary::make(0x311, kLine));  // nobody refers to it, but kLine owns it
  PrivateDictionaries dictionaries(doc);
  EXPECT_EQ(dictionaries.private_extension_dictionary(kSurface, 0x310).handle, 0x310u);
  const Dictionary copy = dictionaries.private_extension_dictionary(kSurface, 0x311);
  EXPECT_NE(copy.handle, 0x311u);
  EXPECT_EQ(copy.owner, kSurface);
}

TEST(PrivateDictionaries, StoringTwiceReusesTheRecordAndDropsCaseVariants) {
  CadDocument doc = bare_document();
  doc.add_entity_unlinked(lofted_surface(kSurface));
  PrivateDictionaries dictionaries(doc);
  // With no dictionary handle given, the call creates the dictionary and links it to the surface,
  // which the next line relies on when it dereferences the handle.
  dictionaries.store_keyed_xrecord(kSurface, std::nullopt, kLoftCurvesKey, {});
  const Handle dict = *doc.get_entity(kSurface)->common().xdictionary_handle();
  auto* d = doc.get_object_as_mut<Dictionary>(dict);
  const Handle first = *d->get(kLoftCurvesKey);
  d->add_entry("OTHER", 0x390);
  // The same key in lower case, naming another handle. Keys are matched without regard to case, so
  // the second store must clear this entry too, or two entries would answer to one key.
  d->add_entry("talverin_loft_curves_v1", 0x391);
  dictionaries.store_keyed_xrecord(kSurface, dict, kLoftCurvesKey, {});
  // Looked up again after the store, so that the checks do not rest on a pointer taken before the
  // document was changed.
  d = doc.get_object_as_mut<Dictionary>(dict);
  ASSERT_EQ(d->entries.size(), 2u);
  // The old entries under the key are taken out and the new one goes to the end, so OTHER moves to
  // the front. The record's handle is still the one from the first store.
  EXPECT_EQ(d->entries[0].name, "OTHER");
  EXPECT_EQ(d->entries[1].name, kLoftCurvesKey);
  EXPECT_EQ(d->entries[1].handle, first);
}

// The key leaves the dictionary in all three cases. The record itself goes only if this dictionary
// owns it and no other dictionary names it; otherwise removing it would leave a dangling handle
// elsewhere.
TEST(PrivateDictionaries, RemovingAKeyKeepsRecordsOthersName) {
  struct Case {
    const char* name;
    Handle owner_of_record;  // the dictionary that owns the xrecord
    bool named_elsewhere;
    bool removed;
  };
  constexpr Handle kDict = 0x300, kOther = 0x301, kRecord = 0x302;
  const Case cases[] = {
      {"owned and named only here", kDict, false, true},
      {"named by another dictionary too", kDict, true, false},
      {"owned by another dictionary", kOther, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = bare_document();
    Dictionary d = Dictionary::make(kDict, kSurface);
    d.add_entry(std::string(kLoftCurvesKey), kRecord);
    d.set_entry_hard_owner(kLoftCurvesKey, true);
    Dictionary other = Dictionary::make(kOther, kLine);
    if (c.named_elsewhere) other.add_entry("ELSEWHERE", kRecord);
    // The document already holds kDict with the entry when the key is removed from d. That listing
    // must not count as a second name for the record, or the first case would keep it.
    doc.insert_object(d);
    doc.insert_object(other);
    doc.insert_object(keyed_xrecord(kRecord, c.owner_of_record, kLoftCurvesKey));
    // The key is passed in lower case, so this also checks that removal ignores case.
    remove_dictionary_key(doc, d, "talverin_loft_curves_v1");
    EXPECT_TRUE(d.entries.empty());
    // The owner mark is kept apart from the entry and has to be cleared with it, or a later entry
    // under the same key would inherit it.
    EXPECT_FALSE(d.is_entry_hard_owner(kLoftCurvesKey));
    EXPECT_EQ(doc.get_object(kRecord) == nullptr, c.removed);
  }
}

// A history whose nodes are linked just by their ids gets an evaluation graph built from that
// chain. The nodes are renumbered from 1, so ids 3, 5, 7 become 1, 2, 3, and they move from the
// history to the graph.
TEST(LoftPreparation, HistoryWithoutGraphGetsAChain) {
  CadDocument doc = bare_document();
  entities::Solid3D solid;
  solid.common.handle = kSurface;
  solid.history_handle = kHistory;
  doc.add_entity_unlinked(solid);
  entities::Solid3D twin = solid;  // shares the history: only the first gives it a graph
  twin.common.handle = kSecondSurface;
  doc.add_entity_unlinked(twin);
  doc.insert_object(history_object(kHistory, kSurface, 7));
  doc.insert_object(node_object(0x210, kHistory, 3, -1));
  doc.insert_object(node_object(0x211, kHistory, 5, 3));
  doc.insert_object(node_object(0x212, kHistory, 7, 5));
  const std::size_t classes_before = doc.classes.size();

  auto out = prepared(doc);
  ASSERT_TRUE(out);
  const auto* record = out->get_object_as<DynamicBlockData>(kHistory)->data.as<objects::SolidHistoryRecord>();
  const Handle g = record->handle_360;
  // The current id must be renumbered along with the nodes: 7 was the last node, which is now 3.
  // Left at 7 it would name no node.
  EXPECT_EQ(record->number_92, 3);
  const auto* graph_object = out->get_object_as<DynamicBlockData>(g);
  ASSERT_NE(graph_object, nullptr);
  EXPECT_EQ(graph_object->owner, kHistory);
  EXPECT_EQ(graph_object->dxf_name, "ACAD_EVALUATION_GRAPH");
  const auto* graph = graph_object->data.as<objects::BlockEvaluationGraph>();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->number_96, 3);
  EXPECT_EQ(graph->number_97, 3);
  ASSERT_EQ(graph->nodes.size(), 3u);
  ASSERT_EQ(graph->edges.size(), 2u);
  // The first pair holds the edge coming into a node, the second the edge going out, with -1 for
  // none. The middle node is entered by edge 0 and left by edge 1, which gives {0, 0, 1, 1}.
  const std::array<std::int32_t, 4> expected_links[] = {{-1, -1, 0, 0}, {0, 0, 1, 1}, {1, 1, -1, -1}};
  for (std::int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& n = graph->nodes[static_cast<std::size_t>(i)];
    EXPECT_EQ(n.expression, 0x210u + static_cast<Handle>(i));
    // Two numberings run side by side: number_91 is the position counted from 0, while number_95
    // counts from 1 and equals the expr_id of the node object.
    EXPECT_EQ(n.number_91, i);
    EXPECT_EQ(n.number_93, 32);
    EXPECT_EQ(n.number_95, i + 1);
    EXPECT_EQ(n.numbers_92, expected_links[i]);
    EXPECT_FALSE(n.flag_290);
    const auto* node = out->get_object_as<DynamicBlockData>(n.expression);
    EXPECT_EQ(node->owner, g);
    EXPECT_EQ(node->data.as<objects::SolidHistoryNode>()->base.expr.expr_id, i + 1);
  }
  for (std::int32_t i = 0; i < 2; ++i) {
    const auto& e = graph->edges[static_cast<std::size_t>(i)];
    EXPECT_EQ(e.number_92, i);
    EXPECT_EQ(e.number_94, 1);
    // Edges use the positions counted from 0, not the ids: edge 0 runs from node 0 to node 1, edge
    // 1 from node 1 to node 2.
    EXPECT_EQ(e.number_91_a, i);
    EXPECT_EQ(e.number_91_b, i + 1);
    EXPECT_EQ(e.numbers_92, (std::array<std::int32_t, 5>{-1, -1, -1, -1, -1}));
  }
  EXPECT_EQ(out->classes.size(), classes_before + 1);
  EXPECT_TRUE(out->classes.contains("ACAD_EVALUATION_GRAPH"));
  // Counts the graphs in the whole document, because the twin solid reaches the same history and a
  // second graph would not show up through record->handle_360.
  std::size_t graphs = 0;
  for (const auto& [h, box] : out->objects)
    if (const auto* d = box.as<DynamicBlockData>(); d != nullptr && d->data.kind == DynamicBlockKind::EvaluationGraph) ++graphs;
  EXPECT_EQ(graphs, 1u);
  // The history walks the new graph to the same operations.
  const auto ops = out->solid_history_operations(kSurface);
  ASSERT_TRUE(ops);
  ASSERT_EQ(ops->size(), 3u);
  EXPECT_EQ(ops->back().node, 0x212u);
}

// Embedding is decided per role. The text spoils the sections as a whole, since a loft through
// part of its sections would be another shape, while the guide and the path are still filled from
// the line.
TEST(LoftPreparation, ReferencesToCurvesThatCannotBeEmbedded) {
  CadDocument doc = bare_document();
  doc.add_entity_unlinked(lofted_surface(kSurface));
  doc.add_entity_unlinked(line(kLine));
  entities::Text text;
  text.common.handle = kText;
  doc.add_entity_unlinked(text);
  loft_of(doc, kSurface).cross_section_handles = {kLine, kText};
  loft_of(doc, kSurface).guide_handles = {kLine};
  loft_of(doc, kSurface).path_handle = kLine;

  auto out = prepared(doc);
  ASSERT_TRUE(out);
  const auto& loft = loft_of(*out, kSurface);
  EXPECT_TRUE(loft.cross_sections.empty()) << "one section is a text: none is embedded";
  EXPECT_EQ(loft.guides.size(), 1u);
  EXPECT_TRUE(loft.path.has_value());
  const XRecord* refs = out->xrecord(kSurface, kLoftReferencesKey);
  ASSERT_NE(refs, nullptr);
  const auto decoded = decode_loft_references_xrecord(refs->entries);
  ASSERT_TRUE(decoded);
  // The references record keeps the text's handle although nothing was embedded for it, so the
  // link to the section is not lost.
  EXPECT_EQ(decoded->cross_sections, (std::vector<Handle>{kLine, kText}));
  EXPECT_EQ(decoded->guides, (std::vector<Handle>{kLine}));
  EXPECT_EQ(decoded->path, kLine);
  EXPECT_FALSE(refs->object_references.empty());
}

// A record from an earlier pass that no longer matches the surface has to go, or a later restore
// would bring the old data back. The removal by itself counts as a change, so the pass returns a
// copy.
TEST(LoftPreparation, StaleRecordsAreRemoved) {
  struct Case {
    const char* name;
    std::string_view key;
    bool history_owned_elsewhere;
  };
  const Case cases[] = {
      {"curves of a loft without curves", kLoftCurvesKey, false},
      {"history link of a surface whose history another record owns", kSurfaceHistoryKey, true},
  };
  constexpr Handle kDict = 0x300, kRecord = 0x301;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = bare_document();
    auto s = lofted_surface(kSurface);
    s.common.set_xdictionary_handle(kDict);
    if (c.history_owned_elsewhere) s.history_handle = kHistory;
    doc.add_entity_unlinked(s);
    Dictionary d = Dictionary::make(kDict, kSurface);
    d.add_entry(std::string(c.key), kRecord);
    doc.insert_object(d);
    doc.insert_object(keyed_xrecord(kRecord, kDict, c.key));
    // The surface still points at this history, but the owner is kLine, so no link may be stored
    // and the old one is dropped.
    if (c.history_owned_elsewhere) doc.insert_object(history_object(kHistory, kLine, 0));

    auto out = prepared(doc);
    ASSERT_TRUE(out);
    const Dictionary* after = xdictionary_of(*out, kSurface);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->handle, kDict);
    // The emptied dictionary stays attached to the surface under its old handle; the record is
    // what gets deleted.
    EXPECT_TRUE(after->entries.empty());
    EXPECT_EQ(out->get_object(kRecord), nullptr);
  }
}

// Going down the pass stores what DXF cannot carry; a read drops it from the records (DXF has no
// groups for it) and the restore takes it back from the xrecords.
TEST(LoftPreparation, RestoreTakesBackWhatThePassStored) {
  CadDocument doc = bare_document();
  constexpr Handle kNode = 0x220;
  auto s = lofted_surface(kSurface);
  s.history_handle = kHistory;
  doc.add_entity_unlinked(s);
  doc.add_entity_unlinked(line(kLine));
  // The guide is given by handle and the section as an embedded curve without one, so the restore
  // has to draw on the references record as well as the curves record.
  loft_of(doc, kSurface).guide_handles = {kLine};
  loft_of(doc, kSurface).cross_sections.push_back(entities::EmbeddedEntity(line(0)));
  doc.insert_object(history_object(kHistory, kSurface, 1));
  auto node = node_object(kNode, kHistory, 1, -1, objects::SolidHistoryNodeKind::Loft);
  objects::LoftOptions options;
  options.mode = 4;
  options.indexes = {2, 9};
  options.flags = {true, false, true, false};
  // Differs from the 0.5 that decoding falls back to when the entry is absent, so a lost value
  // cannot pass as a restored one.
  options.factor_44 = 0.25;
  std::get<objects::ShLoft>(std::get<objects::SolidHistoryNode>(node.data.body).data).loft_options = options;
  doc.insert_object(node);

  auto out = prepared(doc);
  ASSERT_TRUE(out);
  // Stands in for reading the written file back: the fields are emptied by hand, while the
  // dictionaries and xrecords from the pass stay in place.
  CadDocument read = *out;
  {
    auto& loft = loft_of(read, kSurface);
    loft.guide_handles.clear();
    loft.cross_sections.clear();
    loft.guides.clear();
    static_cast<entities::Surface*>(read.get_entity_mut(kSurface))->history_handle.reset();
    auto* n = read.get_object_as_mut<DynamicBlockData>(kNode);
    std::get<objects::ShLoft>(std::get<objects::SolidHistoryNode>(n->data.body).data).loft_options.reset();
  }
  document::restore_loft_roundtrip(read);

  const auto& loft = loft_of(read, kSurface);
  EXPECT_EQ(loft.guide_handles, (std::vector<Handle>{kLine}));
  EXPECT_EQ(loft.cross_sections.size(), 1u);
  EXPECT_EQ(loft.guides.size(), 1u) << "filled from the referenced line on the way down";
  EXPECT_EQ(static_cast<const entities::Surface*>(read.get_entity(kSurface))->history_handle, kHistory);
  const auto* n = read.get_object_as<DynamicBlockData>(kNode);
  const auto& restored = std::get<objects::ShLoft>(n->data.as<objects::SolidHistoryNode>()->data).loft_options;
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->mode, 4);
  EXPECT_EQ(restored->indexes, options.indexes);
  EXPECT_EQ(restored->flags, options.flags);
  EXPECT_EQ(restored->factor_44, 0.25);

  // A surface that already has its handles keeps them; one whose history another record owns
  // gets no link.
  CadDocument again = *out;
  // The stored record names kLine and 0x999 names nothing in the document, so finding 0x999
  // afterwards shows that the restore leaves a filled list alone.
  loft_of(again, kSurface).guide_handles = {0x999};
  auto* h = again.get_object_as_mut<DynamicBlockData>(kHistory);
  h->owner = kLine;
  // Cleared so that the restore has a handle to put back. The link record is still in the
  // dictionary, so the changed owner is what must stop it.
  static_cast<entities::Surface*>(again.get_entity_mut(kSurface))->history_handle.reset();
  document::restore_loft_roundtrip(again);
  EXPECT_EQ(loft_of(again, kSurface).guide_handles, (std::vector<Handle>{0x999}));
  EXPECT_FALSE(static_cast<const entities::Surface*>(again.get_entity(kSurface))->history_handle);
}

}  // namespace
}  // namespace drevanto::io::loft_parameters::DREVANTO_TEST_FILE_ID
