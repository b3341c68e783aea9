// The per-kind object readers over small hand-written records: dictionaries and xrecords, page
// setups and layouts, groups and small objects, definitions, data objects and geometry objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "../dxf_builders.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::SectionReader;

// One record (name, then its pairs) read as the whole OBJECTS section.
document::CadDocument read_record(const std::string& name, const TextPairs& pairs) {
  // The pairs start at the record's own name, with no SECTION or OBJECTS pair before it, because
  // read_objects_section is called directly here and not through read_dxf. The ENDSEC pair ends
  // the section.
  document::CadDocument doc = document::CadDocument::bare();
  TextPairs body = {{0, name}};
  body.insert(body.end(), pairs.begin(), pairs.end());
  body.push_back({0, "ENDSEC"});
  // The text is a named local declared before the stream and the reader, so it is destroyed after
  // them and its bytes last as long as they read.
  const std::string text = dxf_text(body);
  auto stream = io::dxf::reader::open_dxf_stream(as_bytes(text));
  EXPECT_TRUE(stream);
  // The ASSERT macros work only in functions that return void, so the failure is recorded by the
  // expectation and the function leaves by hand before the stream is dereferenced.
  if (!stream) return doc;
  SectionReader sr(**stream);
  const auto r = io::dxf::reader::read_objects_section(sr, doc);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return doc;
}

// The result refers into the document, so the document must outlive it. Callers keep it in a
// variable, or use the result within the same full expression as the temporary document.
template <class T>
const T& only_object(const document::CadDocument& doc) {
  // Returned after a recorded failure, so that the caller's remaining checks run on a default
  // object instead of a null pointer. It is static because the function returns a reference.
  static const T empty{};
  if (doc.objects.size() != 1 || doc.objects.entry_at(0).second.as<T>() == nullptr) {
    ADD_FAILURE() << "not a single object of the kind";
    return empty;
  }
  return *doc.objects.entry_at(0).second.as<T>();
}

using Entries = std::vector<objects::DictionaryEntry>;

// An entity among the objects belongs to the dictionary that holds it; one that no dictionary
// holds goes to model space, and a notification names it.
TEST(ObjectRecords, AnEntityAmongTheObjectsThatNoDictionaryHoldsIsMovedAndNamed) {
  // Both lines name the dictionary C as their owner in group 330, but the dictionary lists only
  // 2A. So it is the dictionary's entry that counts as holding an entity, not the entity's own
  // 330.
  const TextPairs pairs = {
      {0, "SECTION"},   {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"},  {330, "0"},      {100, "AcDbDictionary"},
      {3, "Held"},      {350, "2A"},    {0, "LINE"},       {5, "2A"}, {330, "C"},      {100, "AcDbEntity"},
      {8, "0"},         {100, "AcDbLine"}, {10, "0"},     {20, "0"}, {30, "0"},       {11, "1"},
      {21, "1"},        {31, "0"},      {0, "LINE"},       {5, "2B"}, {330, "C"},      {100, "AcDbEntity"},
      {8, "0"},         {100, "AcDbLine"}, {10, "0"},     {20, "0"}, {30, "0"},       {11, "1"},
      {21, "1"},        {31, "0"},      {0, "ENDSEC"},     {0, "EOF"}};
  auto r = io::dxf::reader::read_dxf(as_bytes(dxf_text(pairs)), true);
  ASSERT_TRUE(r) << r.error().message();
  const auto& doc = r->document;
  std::vector<std::string> named;
  for (const auto& n : doc.notifications)
    if (n.message.find("no dictionary holds it") != std::string::npos) named.push_back(n.message);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0], "Entity LINE at handle 0x2B stands among the objects but no dictionary holds it: moved to model space");
  const auto* model = doc.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  // Counting instead of searching also catches a handle that was added to model space twice.
  EXPECT_EQ(std::count(model->entity_handles.begin(), model->entity_handles.end(), Handle{0x2B}), 1);
  EXPECT_EQ(std::count(model->entity_handles.begin(), model->entity_handles.end(), Handle{0x2A}), 0);
}

TEST(ObjectRecords, DictionaryEntriesAndHardOwners) {
  struct Case {
    const char* what;
    TextPairs pairs;
    Entries entries;
    std::vector<std::string> hard;
  };
  // Each case gives the pairs after the frame, the entries expected in file order and the keys
  // expected to be hard-owned. In the first, "+" is no handle, so A is dropped while B still gets
  // 2B. In the third, the 280 comes after A and B are complete, so only C becomes hard-owned.
  const std::vector<Case> cases = {
      {"a lone plus loses only its entry",
       {{3, "A"}, {350, "+"}, {3, "B"}, {350, "2B"}}, {{"B", 0x2B}}, {}},
      {"ACAD_FIELD in any case is hard-owned", {{3, "acad_Field"}, {350, "10"}}, {{"acad_Field", 0x10}}, {"acad_Field"}},
      {"280 marks only the entries after it",
       {{3, "A"}, {350, "1"}, {3, "B"}, {350, "2"}, {280, "1"}, {3, "C"}, {350, "3"}},
       {{"A", 1}, {"B", 2}, {"C", 3}}, {"C"}},
      {"a second handle after one name is passed over", {{3, "A"}, {350, "1"}, {350, "2"}}, {{"A", 1}}, {}},
      {"360 is a hard owner", {{3, "A"}, {360, "4"}}, {{"A", 4}}, {"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextPairs pairs = {{5, "C"}, {330, "0"}, {100, "AcDbDictionary"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    const auto doc = read_record("DICTIONARY", pairs);
    const auto& d = only_object<objects::Dictionary>(doc);
    EXPECT_EQ(d.entries, c.entries);
    EXPECT_EQ(d.hard_owner_keys, c.hard);
    // None of the cases has a group 281, so this is the value a dictionary keeps when the file
    // gives none.
    EXPECT_EQ(d.merge_style, 1);
  }
}

TEST(ObjectRecords, DictionaryFrameAndDefaultEntry) {
  // This record has no subclass marker at all, yet its frame is read. The 330 inside the braces
  // goes to the reactors, and the first one outside them is the owner.
  const auto doc = read_record("DICTIONARY", {{5, "C"}, {102, "{ACAD_REACTORS"}, {330, "1"}, {102, "}"},
                                              {102, "{ACAD_XDICTIONARY"}, {360, "2"}, {102, "}"}, {330, "3"},
                                              {281, "2"}});
  const auto& d = only_object<objects::Dictionary>(doc);
  EXPECT_EQ(d.reactors, std::vector<Handle>{1});
  EXPECT_EQ(d.xdictionary_handle, std::optional<Handle>{2});
  EXPECT_EQ(d.owner, 3u);
  EXPECT_EQ(d.merge_style, 2);

  const auto wd = read_record("ACDBDICTIONARYWDFLT", {{5, "D"}, {102, "{ACAD_REACTORS"}, {330, "6"}, {102, "}"},
                                                      {330, "1"}, {3, "A"}, {340, "7"}, {350, "8"},
                                                      {340, "9"}, {340, "A"}});
  const auto& w = only_object<objects::DictionaryWithDefault>(wd);
  // The 340 that came while the name A was pending did not use the name up: the 350 after it still
  // completes the entry with 8.
  EXPECT_EQ(w.entries, (Entries{{"A", 8}}));
  EXPECT_EQ(w.default_entry, 9u);  // a pending name keeps the first 340 out; the first free one wins
  EXPECT_EQ(w.reactors, std::vector<Handle>{6});
  EXPECT_EQ(w.owner, 1u);
}

TEST(ObjectRecords, DictionaryVariableTakesItsFields) {
  // The first 330 does not parse as a handle, so it does not take the owner's place and the next
  // one, 4, does. The spaces around the value belong to it and must survive.
  const auto doc = read_record("DICTIONARYVAR", {{5, "E"}, {330, "zz"}, {330, "4"}, {280, "3"}, {1, " v "}});
  const auto& v = only_object<objects::DictionaryVariable>(doc);
  EXPECT_EQ(v.handle, 0xEu);
  EXPECT_EQ(v.owner, 4u);
  EXPECT_EQ(v.schema, 3);
  EXPECT_EQ(v.value, " v ");
}

TEST(ObjectRecords, XRecordEntries) {
  using K = objects::XRecordValueKind;
  // Ten pairs follow the marker and nine become entries. The first 280 is taken as the cloning
  // flags and is used up even when its value is refused; the second 280 is ordinary data.
  const auto doc = read_record("XRECORD", {{5, "F"}, {102, "{ACAD_REACTORS"}, {330, "1"}, {102, "}"}, {330, "2"},
                                           {100, "AcDbXrecord"}, {280, "7"}, {330, "3"}, {40, "abc"}, {10, "1.5"},
                                           {30, "2"}, {280, "9"}, {310, "0A1"}, {310, "0G12"}, {70, " 12 "},
                                           {1000, "x"}});
  const auto& x = only_object<objects::XRecord>(doc);
  EXPECT_EQ(x.reactors, std::vector<Handle>{1});
  EXPECT_EQ(x.owner, 2u);
  EXPECT_EQ(x.cloning_flags, 0);  // 7 is out of range
  ASSERT_EQ(x.entries.size(), 9u);
  struct Want {
    std::int32_t code;
    K kind;
  };
  // The 40 holds "abc", which is no number, so the entry is kept as text under its own code
  // instead of being dropped. The 30 cannot join the point begun by the 10 and becomes a point
  // entry of its own.
  const Want want[] = {{330, K::Handle}, {40, K::Text}, {10, K::Point}, {30, K::Point}, {280, K::Byte},
                       {310, K::Binary}, {310, K::Binary}, {70, K::Int16}, {1000, K::Text}};
  for (std::size_t i = 0; i < x.entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(x.entries[i].code, want[i].code);
    EXPECT_EQ(x.entries[i].kind, want[i].kind);
  }
  EXPECT_EQ(x.entries[2].point, (Vector3{1.5, 0, 0}));  // the 30 does not follow a 20
  EXPECT_EQ(x.entries[1].text, "abc");
  // In "0A1" the last digit has no partner and is dropped, leaving 0A. In "0G12" the pair 0G is no
  // byte and is skipped, and reading goes on with 12.
  EXPECT_EQ(x.entries[5].bytes(), std::vector<std::uint8_t>{0x0A});
  EXPECT_EQ(x.entries[6].bytes(), std::vector<std::uint8_t>{0x12});
  EXPECT_EQ(x.entries[7].integer, 12);
  // Only the 330 after the marker is a reference of the data. The reactor and the owner are not
  // listed again here.
  ASSERT_EQ(x.object_references.size(), 1u);
  EXPECT_EQ(x.object_references[0].kind, objects::ReferenceKind::SoftPointer);
  EXPECT_FALSE(doc.extended_data.contains(0xF));  // its extended data stays among the entries
}

// Angle codes are degrees in the file, radians in the model, and read back to the written digits.
TEST(ObjectRecords, XRecordAnglesReadAsRadians) {
  // Group 50 holds one radian written in degrees and must give exactly 1.0, while 58 turns 90
  // degrees into half of pi. Groups 40 and 59 are not converted: 90 and 1.0 come through as
  // written.
  const auto doc = read_record("XRECORD", {{5, "F"}, {330, "2"}, {100, "AcDbXrecord"}, {280, "0"},
                                           {50, "57.29577951308232"}, {58, "90"}, {40, "90"}, {59, "1.0"}});
  const auto& x = only_object<objects::XRecord>(doc);
  ASSERT_EQ(x.entries.size(), 4u);
  EXPECT_EQ(x.entries[0].real, 1.0);
  EXPECT_DOUBLE_EQ(x.entries[1].real, std::numbers::pi / 2);
  EXPECT_EQ(x.entries[2].real, 90.0);
  EXPECT_EQ(x.entries[3].real, 1.0);
}

TEST(ObjectRecords, PlotSettingsMapTheirEnumerationsAndLayoutsKeepThem) {
  // The same five pairs go into both records, so that the two readings can be compared. A
  // PLOTSETTINGS record turns 74, 75, 77 and 72 from 9, 7, 6 and 3 into 4, 1, 2 and 0, whereas a
  // LAYOUT keeps the written numbers. The flags in 70 stay 688.
  const TextPairs plot = {{74, "9"}, {75, "7"}, {77, "6"}, {72, "3"}, {70, "688"}};
  const auto ps_doc = read_record("PLOTSETTINGS", [&] {
    TextPairs p = {{5, "20"}, {330, "zz"}, {330, "1F"}, {100, "AcDbPlotSettings"}};
    p.insert(p.end(), plot.begin(), plot.end());
    return p;
  }());
  const auto& ps = only_object<objects::PlotSettings>(ps_doc);
  EXPECT_EQ(ps.plot.plot_type, 4);
  EXPECT_EQ(ps.plot.standard_scale_type, 1);
  EXPECT_EQ(ps.plot.shade_plot_resolution_level, 2);
  EXPECT_EQ(ps.plot.paper_units, 0);
  EXPECT_EQ(ps.plot.flags, 688);
  EXPECT_EQ(ps.owner, 0x1Fu);  // a 330 that is no handle names no owner, as for every object kind

  const auto l_doc = read_record("LAYOUT", [&] {
    TextPairs p = {{5, "21"}, {330, "1F"}, {100, "AcDbPlotSettings"}, {40, "abc"}, {1, "A4"}};
    p.insert(p.end(), plot.begin(), plot.end());
    // The AcDbLayout marker changes what a code means. Group 1 is the page setup name before it
    // and the layout's name after it, and the 330 after it is the block record, not a second
    // owner.
    p.insert(p.end(), {{100, "AcDbLayout"}, {1, "Sheet"}, {71, "2"}, {330, "2B"}, {15, "3"}});
    return p;
  }());
  const auto& l = only_object<objects::Layout>(l_doc);
  EXPECT_EQ(l.plot.plot_type, 9);
  EXPECT_EQ(l.plot.standard_scale_type, 7);
  EXPECT_EQ(l.plot.shade_plot_resolution_level, 6);
  EXPECT_EQ(l.plot.paper_units, 3);
  // The 40 holds "abc", so the margin falls back to zero, but the raw pairs checked below still
  // keep the text as it was written.
  EXPECT_EQ(l.plot.margin_left, 0.0);
  EXPECT_EQ(l.plot.page_setup_name, "A4");
  EXPECT_EQ(l.name, "Sheet");
  EXPECT_EQ(l.tab_order, 2);
  EXPECT_EQ(l.owner, 0x1Fu);
  EXPECT_EQ(l.block_record_handle, 0x2Bu);
  // Only the x of this point is in the record. It replaces the default x, and y keeps its default
  // of 9.
  EXPECT_EQ(l.extents_max, (Vector3{3.0, 9.0, 0.0}));
  ASSERT_TRUE(l.raw_plot_pairs);
  // Seven pairs are the 40, the 1 and the five shared ones. Neither the markers nor anything after
  // AcDbLayout is among them.
  EXPECT_EQ(l.raw_plot_pairs->size(), 7u);
  EXPECT_EQ(l.raw_plot_pairs->front(), (std::pair<std::int32_t, std::string>{40, "abc"}));

  // Without an AcDbPlotSettings part there are no raw pairs to keep, which is told apart from an
  // empty list, and the plot fields have their defaults.
  const auto bare = read_record("LAYOUT", {{5, "22"}, {100, "AcDbLayout"}, {1, "Layout1"}});
  const auto& b = only_object<objects::Layout>(bare);
  EXPECT_FALSE(b.raw_plot_pairs);
  EXPECT_EQ(b.plot.plot_type, 5);
  EXPECT_EQ(b.handle, 0x22u);
}

TEST(ObjectRecords, LayoutsGetTheViewportsOfTheirBlock) {
  // The repair after the section: a layout's viewports are its block record's VIEWPORT entities.
  const std::string text = dxf_text({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"},
                                     {0, "BLOCK_RECORD"}, {5, "30"}, {2, "*Paper_Space"},
                                     {0, "BLOCK_RECORD"}, {5, "31"}, {2, "*Paper_Space0"},
                                     {0, "ENDTAB"}, {0, "ENDSEC"},
                                     {0, "SECTION"}, {2, "ENTITIES"},
                                     {0, "VIEWPORT"}, {5, "40"}, {330, "30"}, {67, "1"},
                                     {0, "LINE"}, {5, "41"}, {330, "30"}, {67, "1"},
                                     {0, "ENDSEC"},
                                     {0, "SECTION"}, {2, "OBJECTS"},
                                     {0, "LAYOUT"}, {5, "50"}, {100, "AcDbLayout"}, {1, "L1"}, {330, "30"},
                                     {0, "LAYOUT"}, {5, "51"}, {100, "AcDbLayout"}, {1, "L2"}, {330, "31"},
                                     {0, "ENDSEC"}, {0, "EOF"}});
  // A whole file is read here because the viewports come from the ENTITIES section and the block
  // records from TABLES, while the layouts stand in OBJECTS.
  auto r = io::dxf::reader::read_dxf(as_bytes(text));
  ASSERT_TRUE(r) << r.error().message();
  const auto* l1 = r->document.get_object_as<objects::Layout>(0x50);
  const auto* l2 = r->document.get_object_as<objects::Layout>(0x51);
  ASSERT_NE(l1, nullptr);
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l1->viewport_handles, std::vector<Handle>{0x40});
  EXPECT_TRUE(l2->viewport_handles.empty());
}

TEST(ObjectRecords, GroupsSortTablesAndScales) {
  // The 340 with "x" is no handle and is left out, without ending the list: B after it is still
  // read.
  const auto g_doc = read_record("GROUP", {{5, "1"}, {330, "2"}, {300, "desc"}, {70, "256"}, {71, "0"},
                                           {340, "A"}, {340, "x"}, {340, "B"}});
  const auto& g = only_object<objects::Group>(g_doc);
  EXPECT_TRUE(g.unnamed);
  EXPECT_FALSE(g.selectable);
  EXPECT_EQ(g.description, "desc");
  EXPECT_EQ(g.entity_handles, (std::vector<Handle>{0xA, 0xB}));

  // The 5 before any 331 is the table's own handle; after that, a 5 completes the 331 before it.
  // The 5 with 52 has no 331 waiting and is dropped. The second 331 with 40 replaces the sort
  // handle 41 by 43 and keeps the entry's first place.
  const auto s_doc = read_record("SORTENTSTABLE", {{5, "1A"}, {330, "1F"}, {100, "AcDbSortentsTable"}, {330, "2B"},
                                                   {331, "40"}, {5, "41"}, {331, "50"}, {5, "51"}, {5, "52"},
                                                   {331, "40"}, {5, "43"}});
  const auto& s = only_object<objects::SortEntitiesTable>(s_doc);
  EXPECT_EQ(s.handle, 0x1Au);
  EXPECT_EQ(s.owner, 0x1Fu);
  EXPECT_EQ(s.block_owner_handle, 0x2Bu);
  EXPECT_EQ(s.entries(), (std::vector<objects::SortEntsEntry>{{0x40, 0x43}, {0x50, 0x51}}));

  // A table without a group 5 of its own keeps its first entry (the 5 after a 331 is a sort
  // handle); every pair is kept with the release it was read at.
  const TextPairs no_handle = {{330, "1F"}, {100, "AcDbSortentsTable"}, {330, "2B"},
                               {331, "40"}, {5, "41"}, {331, "50"}, {5, "51"}};
  const auto n_doc = read_record("SORTENTSTABLE", no_handle);
  const auto& n = only_object<objects::SortEntitiesTable>(n_doc);
  EXPECT_EQ(n.handle, 0u);
  EXPECT_EQ(n.entries(), (std::vector<objects::SortEntsEntry>{{0x40, 0x41}, {0x50, 0x51}}));
  ASSERT_TRUE(n.preserved_pairs);
  EXPECT_EQ(n.preserved_pairs->size(), no_handle.size());
  // The size check above does not stop the test, so the loop is bounded by both lists and cannot
  // run past the shorter one.
  for (std::size_t i = 0; i < no_handle.size() && i < n.preserved_pairs->size(); ++i)
    EXPECT_EQ((*n.preserved_pairs)[i], (std::pair<std::int32_t, std::string>{no_handle[i].first, no_handle[i].second}));
  EXPECT_EQ(n.preserved_pairs_release, static_cast<std::uint8_t>(n_doc.version));

  // The 140 is no number, so the paper units keep their default of 1. With the drawing units also
  // 1, the scale counts as a unit scale.
  const auto sc_doc = read_record("SCALE", {{5, "3"}, {140, "x"}});
  const auto& sc = only_object<objects::Scale>(sc_doc);
  EXPECT_EQ(sc.name, "1:1");
  EXPECT_EQ(sc.paper_units, 1.0);
  EXPECT_EQ(sc.drawing_units, 1.0);
  EXPECT_TRUE(sc.is_unit_scale);

  // The owner is the first 330 of the frame, as in every object's.
  const auto p_doc = read_record("ACDBPLACEHOLDER", {{5, "4"}, {330, "5"}, {330, "6"}});
  EXPECT_EQ(only_object<objects::Placeholder>(p_doc).owner, 5u);
}

TEST(ObjectRecords, SmallKindsKeepTheirGroupsAndSecondHandles) {
  // What the writer writes for these kinds reads back: extension dictionary, reactors, the
  // reactor's image after its owner, the definition's class version and resolution units.
  struct Case {
    const char* name;
    TextPairs pairs;
  };
  const TextPairs head = {{5, "9"}, {102, "{ACAD_REACTORS"}, {330, "7"}, {102, "}"},
                          {102, "{ACAD_XDICTIONARY"}, {360, "8"}, {102, "}"}, {330, "6"}};
  for (const char* name : {"GROUP", "SCALE", "RASTERVARIABLES", "WIPEOUTVARIABLES", "IMAGEDEF", "DBCOLOR",
                           "IMAGEDEF_REACTOR"}) {
    SCOPED_TRACE(name);
    TextPairs pairs = head;
    // One body serves all the kinds: 90 is a class version, 281 the resolution units and the
    // second 330 the reactor's image. The marker is a made-up name, so these kinds must not depend
    // on it to read their frame.
    pairs.insert(pairs.end(), {{100, "AcDbSomething"}, {90, "2"}, {281, "5"}, {330, "A"}});
    const auto doc = read_record(name, pairs);
    const auto* o = doc.get_object(9);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->xdictionary_handle, std::optional<Handle>{8});
    EXPECT_EQ(o->reactors, std::vector<Handle>{7});
    // get_object_as gives null for an object of another kind, so each block runs only for the
    // record it fits. The owner 6 and the image A both come from a 330 and are told apart by their
    // order.
    if (const auto* r = doc.get_object_as<objects::ImageDefinitionReactor>(9)) {
      EXPECT_EQ(r->owner, 6u);
      EXPECT_EQ(r->image_handle, 0xAu);
      EXPECT_EQ(r->class_version, 2);
    }
    if (const auto* i = doc.get_object_as<objects::ImageDefinition>(9)) {
      EXPECT_EQ(i->class_version, 2);
      EXPECT_EQ(i->resolution_units, 5);
    }
  }
  for (const char* name : {"SORTENTSTABLE", "SPATIAL_FILTER"}) {
    SCOPED_TRACE(name);
    const auto doc = read_record(name, {{5, "9"}, {102, "{ACAD_XDICTIONARY"}, {360, "8"}, {102, "}"}, {330, "6"}});
    const auto* o = doc.get_object(9);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->xdictionary_handle, std::optional<Handle>{8});
    EXPECT_EQ(o->owner, 6u);
  }
}

TEST(ObjectRecords, ImageUnderlayAndColourDefinitions) {
  // Sizes are written as reals and kept as unsigned pixels: 640.9 is cut to 640, not rounded, and
  // -3.0 becomes 0 instead of wrapping round. A 280 of 2 also counts as loaded.
  const auto i_doc = read_record("IMAGEDEF", {{5, "1"}, {1, "a.png"}, {10, "640.9"}, {20, "-3.0"}, {280, "2"}});
  const auto& i = only_object<objects::ImageDefinition>(i_doc);
  EXPECT_EQ(i.width_pixels, 640u);
  EXPECT_EQ(i.height_pixels, 0u);
  EXPECT_TRUE(i.loaded);

  // The record gives only the class version, so the frame and the quality show their defaults.
  const auto r_doc = read_record("RASTERVARIABLES", {{5, "2"}, {90, "3"}});
  const auto& rv = only_object<objects::RasterVariables>(r_doc);
  EXPECT_EQ(rv.display_frame, 1);
  EXPECT_EQ(rv.display_quality, 1);
  EXPECT_EQ(rv.class_version, 3);

  struct UnderlayCase {
    const char* app;
    const char* value;
    bool unloaded;
  };
  // The application name and the word are matched in any case, but the word counts only under the
  // right application. In both cases the extended data is used up by the reader and does not show
  // in the document's table.
  for (const UnderlayCase& c : {UnderlayCase{"acad", "NoLoad", true}, UnderlayCase{"OTHER", "noload", false}}) {
    SCOPED_TRACE(c.app);
    const auto u_doc = read_record("DWFDEFINITION", {{5, "3"}, {102, "{ACAD_REACTORS"}, {330, "2A"}, {102, "}"},
                                                     {330, "2B"}, {1, "f.dwf"}, {1001, c.app}, {1000, c.value}});
    const auto& u = only_object<objects::UnderlayDefinition>(u_doc);
    EXPECT_EQ(u.format, objects::UnderlayDefinition::Format::Dwf);
    EXPECT_EQ(u.reactors, std::vector<Handle>{0x2A});
    EXPECT_EQ(u.owner, 0x2Bu);
    EXPECT_EQ(u.unloaded, c.unloaded);
    EXPECT_FALSE(u_doc.extended_data.contains(3));
  }

  struct ColorCase {
    const char* what;
    TextPairs pairs;
    Color want;
  };
  // The true colour 16711680 is 0xFF0000 and beats the index beside it. An index of 300 falls back
  // to 7, and -12 is read as 12. In the last case a second 62 that is no number takes back the 5
  // read before it, which leaves the colour by layer.
  const std::vector<ColorCase> colors = {
      {"true colour wins", {{62, "5"}, {420, "16711680"}}, Color::from_true_color_value(0xFF0000)},
      {"index", {{62, "5"}}, Color::from_index(5)},
      {"out of range", {{62, "300"}}, Color::from_index(7)},
      {"negative", {{62, "-12"}}, Color::from_index(12)},
      {"cancelled", {{62, "5"}, {62, "x"}}, Color::by_layer()},
  };
  for (const auto& c : colors) {
    SCOPED_TRACE(c.what);
    // The 430 value is split at the dollar sign, the book before it and the colour after it.
    // Spaces in either part are kept.
    TextPairs pairs = {{5, "4"}, {430, "BOOK A$RED 1"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    const auto doc = read_record("DBCOLOR", pairs);
    const auto& b = only_object<objects::BookColor>(doc);
    EXPECT_EQ(b.color, c.want);
    EXPECT_EQ(b.book_name, "BOOK A");
    EXPECT_EQ(b.color_name, "RED 1");
  }
}

TEST(ObjectRecords, DataObjects) {
  namespace data = objects::data;
  // Each AcDbBreakPointRef marker opens a new reference, and the codes after it fill that one, so
  // the 71 at the end belongs to the second. The 10 before the first marker belongs to no
  // reference and must not show up as its x.
  const auto b_doc = read_record("BREAKDATA", {{5, "1"}, {100, "AcDbBreakData"}, {10, "9"}, {70, "2"},
                                               {100, "AcDbBreakPointRef"}, {10, "1"}, {20, "2"}, {30, "3"},
                                               {100, "AcDbBreakPointRef"}, {11, "4"}, {21, "5"}, {31, "6"},
                                               {71, "7"}});
  const auto* b = std::get_if<data::BreakData>(&only_object<objects::DataObject>(b_doc).data);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->short_value, 2);
  ASSERT_EQ(b->references.size(), 2u);
  EXPECT_EQ(b->references[0].first_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(b->references[1].second_point, (Vector3{4, 5, 6}));
  EXPECT_EQ(b->references[1].first_long, 7u);

  // With no marker in the record, order alone decides: the first 330 outside the reactor braces is
  // the owner and the later ones are the buffer's handles.
  const auto id_doc = read_record("IDBUFFER", {{5, "2"}, {102, "{ACAD_REACTORS"}, {330, "9"}, {102, "}"},
                                               {330, "1F"}, {330, "2A"}, {330, "2B"}});
  const auto& id = only_object<objects::DataObject>(id_doc);
  EXPECT_EQ(id.owner, 0x1Fu);
  EXPECT_EQ(id.reactors, std::vector<Handle>{9});
  EXPECT_EQ(std::get<data::IdBuffer>(id.data).handles, (std::vector<Handle>{0x2A, 0x2B}));

  struct Stamp {
    const char* value;
    std::int32_t day, ms;
  };
  // The day is rounded down and the rest becomes milliseconds, never negative. So 10.25 gives day
  // 10 and a quarter of 86400000, which is 21600000, and -0.5 gives day -1 and half a day,
  // 43200000. A value too large for the day is clamped to the largest 32-bit number with no
  // milliseconds.
  for (const Stamp& s : {Stamp{"10.25", 10, 21600000}, Stamp{"-0.5", -1, 43200000}, Stamp{"1e300", INT32_MAX, 0}}) {
    SCOPED_TRACE(s.value);
    const auto doc = read_record("INDEX", {{5, "3"}, {40, s.value}});
    const auto& ix = std::get<data::Index>(only_object<objects::DataObject>(doc).data);
    EXPECT_EQ(ix.julian_day, s.day);
    EXPECT_EQ(ix.milliseconds, s.ms);
  }

  struct LayerCase {
    const char* what;
    TextPairs pairs;
    std::vector<objects::LayerIndexEntry> want;
  };
  // An expected entry is its count, name and handle. In the first case the 3 is skipped, so A
  // keeps a count of 0 and the 4 goes to B. In the second the 9 is the one skipped, and the 3
  // waits until the 360 completes the entry. Without the marker nothing is read.
  const std::vector<LayerCase> layers = {
      {"the first 90 is passed over",
       {{100, "AcDbLayerIndex"}, {8, "A"}, {360, "10"}, {90, "3"}, {8, "B"}, {360, "11"}, {90, "4"}},
       {{0, "A", 0x10}, {4, "B", 0x11}}},
      {"a count before its entry", {{100, "AcDbLayerIndex"}, {8, "A"}, {90, "9"}, {90, "3"}, {360, "10"}},
       {{3, "A", 0x10}}},
      {"before the marker", {{8, "A"}, {360, "10"}}, {}},
  };
  for (const auto& c : layers) {
    SCOPED_TRACE(c.what);
    TextPairs pairs = {{5, "4"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    const auto doc = read_record("LAYER_INDEX", pairs);
    EXPECT_EQ(std::get<data::LayerIndex>(only_object<objects::DataObject>(doc).data).entries, c.want);
  }
  // A record with nothing but a handle still gives a data object of its kind. The temporary
  // document lives until the end of this statement, so the reference into it holds.
  EXPECT_EQ(only_object<objects::DataObject>(read_record("OBJECT_PTR", {{5, "5"}})).data_kind(),
            objects::DataObject::kObjectPtr);
}

TEST(ObjectRecords, SpatialFilters) {
  struct Case {
    const char* what;
    TextPairs pairs;
    std::size_t boundary;
    std::optional<double> front;
    // These two are single elements of the transforms, at index 1 and index 0, chosen because they
    // show both the order of the values and where the second transform begins.
    double inverse_01, clip_00;
  };
  TextPairs values24;
  // Each value equals its position, so an element tells which pair it came from. The file lists a
  // transform column by column, three values each: 1, 2 and 3 fill the first column, and 4 lands
  // at index 1.
  for (int i = 1; i <= 24; ++i) values24.push_back({40, std::to_string(i)});
  // With 72 set, the first 40 is the front clip distance and not part of a transform. If it were
  // counted as one, every later value would move by one place and index 1 would hold 3.
  TextPairs with_front = {{72, "1"}, {40, "5.0"}};
  with_front.insert(with_front.end(), values24.begin(), values24.end());
  TextPairs without_front = {{72, "0"}};
  without_front.insert(without_front.end(), values24.begin(), values24.end());
  // Twelve values fill only the inverse block transform. The clip transform then stays the
  // identity, whose first element is 1.
  const TextPairs twelve(values24.begin(), values24.begin() + 12);
  // In the first case a 20 makes a vertex only if an x is waiting. Two 10s in a row leave one x,
  // the first 20 uses it, and the second 20 finds none, so there is one vertex. No transform is
  // given, hence the identity's 0 and 1.
  const std::vector<Case> cases = {
      {"boundary from pending x", {{10, "1.0"}, {10, "2.0"}, {20, "3.0"}, {20, "4.0"}}, 1, std::nullopt, 0.0, 1.0},
      {"front clip then two transforms", with_front, 0, 5.0, 4.0, 13.0},
      {"no front clip", without_front, 0, std::nullopt, 4.0, 13.0},
      {"one transform", twelve, 0, std::nullopt, 4.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The 71 is no number, so the display flag keeps its default of true, which is checked for
    // every case.
    TextPairs pairs = {{5, "6"}, {71, "text"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    const auto doc = read_record("SPATIAL_FILTER", pairs);
    const auto& f = only_object<objects::SpatialFilter>(doc);
    EXPECT_EQ(f.boundary.size(), c.boundary);
    EXPECT_EQ(f.front_clip, c.front);
    EXPECT_EQ(f.inverse_block_transform[1], c.inverse_01);
    EXPECT_EQ(f.clip_bound_transform[0], c.clip_00);
    // The last row of a transform is not among its twelve values, so this corner must come from
    // the default.
    EXPECT_EQ(f.inverse_block_transform[15], 1.0);
    EXPECT_TRUE(f.display_boundary);
  }
}

TEST(ObjectRecords, GeographicData) {
  // The second point has no 14 and the second face no 98, so both are left out. Between the two
  // CIVIL3D marks, 14 and 24 fill a separate point and do not complete the mesh point left open
  // before them. The 93 is no number and leaves its flag at true.
  const auto doc = read_record("GEODATA", {{5, "7"}, {330, "1"}, {330, "2"}, {301, "A"}, {303, "B"}, {303, "C"},
                                           {13, "1"}, {23, "2"}, {14, "3"}, {24, "4"},
                                           {13, "5"}, {23, "6"}, {24, "8"},
                                           {97, "0"}, {98, "1"}, {99, "2"}, {97, "0"}, {99, "2"},
                                           {3, "CIVIL3D_DATA_BEGIN"}, {14, "9"}, {24, "10"}, {93, "x"},
                                           {4, "CIVIL3D_DATA_END"}});
  const auto& g = only_object<objects::GeoData>(doc);
  EXPECT_EQ(g.owner, 1u);
  EXPECT_EQ(g.host_block, 2u);
  EXPECT_EQ(g.class_version, 2);
  // The 303s are appended to the 301 in file order. The record has no 90, so this is done under
  // the default class version, 2.
  EXPECT_EQ(g.coordinate_system_definition, "ABC");
  ASSERT_EQ(g.mesh_points.size(), 1u);
  EXPECT_EQ(g.mesh_points[0].destination, (Vector2{3, 4}));
  EXPECT_EQ(g.mesh_faces, (std::vector<objects::GeoDataMeshFace>{{0, 1, 2}}));
  EXPECT_EQ(g.civil_point_1, (Vector2{9, 10}));
  EXPECT_TRUE(g.civil_flag_1);

  // Under class version 1 a 303 does not continue the definition. It goes to a legacy text
  // instead, where the later one, C, replaces B.
  const auto v1 = read_record("GEODATA", {{5, "8"}, {90, "1"}, {301, "A"}, {303, "B"}, {303, "C"}});
  const auto& g1 = only_object<objects::GeoData>(v1);
  EXPECT_EQ(g1.coordinate_system_definition, "A");
  EXPECT_EQ(g1.legacy_text_a, "C");
}

}  // namespace
}  // namespace drevanto::testing
