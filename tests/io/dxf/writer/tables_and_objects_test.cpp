/*
 * Checks the DXF text of the symbol tables and the OBJECTS section, group by group and release by
 * release. A test builds a document in memory, runs one section or table writer on it through
 * write_with, and gets the text back as (code, value) pairs. records_named cuts those pairs into
 * records and value_of reads the first group of a given code, so the order of groups matters
 * wherever a code repeats. Tests that need section placement or a round trip write the whole
 * document instead, and may pass the text to the DXF reader and write the result again.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/extended_entity.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/objects_section.hpp"
#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "io/dxf/writer/section_writer/tables_section.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using Pair = std::pair<int, std::string>;

// Turns DXF text into pairs: a code line followed by a value line. Each line, the last included,
// must end in \r\n, because the scan steps past that terminator to find the next line.
std::vector<Pair> pairs_of(const std::string& text) {
  std::vector<Pair> out;
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  // The bound i + 1 leaves out a last code line that has no value line after it.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string v = lines[i + 1];
    // Numeric values may be padded on the left, so leading blanks are cut to let tests compare
    // with plain text such as "7". std::stoi skips such blanks in the code line by itself.
    v.erase(0, v.find_first_not_of(' '));
    out.emplace_back(std::stoi(lines[i]), v);
  }
  return out;
}

// The pairs of the records that open with (0, name), each up to the next 0 group.
std::vector<std::vector<Pair>> records_named(const std::vector<Pair>& pairs, const std::string& name) {
  std::vector<std::vector<Pair>> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i] != Pair{0, name}) continue;
    std::vector<Pair> rec{pairs[i]};
    // The inner scan stops before the next 0 group and the outer one goes on from i + 1, so
    // neighbouring records of the same name come out as separate entries.
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) rec.push_back(pairs[j]);
    out.push_back(std::move(rec));
  }
  return out;
}

// Gives the first group with this code, or null when there is none. The pointer leads into rec, so
// rec must outlive it. Where a record repeats a code, as 330 does for reactors and owner, the
// tests compare a range of pairs instead.
const std::string* value_of(const std::vector<Pair>& rec, int code) {
  for (const auto& p : rec)
    if (p.first == code) return &p.second;
  return nullptr;
}

bool has(const std::vector<Pair>& rec, int code) { return value_of(rec, code) != nullptr; }

// Runs one writer function against a fresh text buffer. The section writer is built from the
// document first, since it holds state such as the next invented handle and must match the
// document as it stands now. A failed write is recorded without stopping, and the pairs written
// until then are returned.
template <typename Fn>
std::vector<Pair> write_with(const document::CadDocument& doc, DxfVersion v, Fn fn) {
  std::string out;
  DxfTextWriter w(out);
  DxfSectionWriter s = build_section_writer(w, doc, v);
  const WriteResult r = fn(s, doc);
  EXPECT_TRUE(r);
  return pairs_of(out);
}

TEST(DxfTablesWriter, LayerColoursHandlesAndBuiltExtendedData) {
  document::CadDocument doc;
  tables::Layer off;
  off.name = "OFF";
  // This handle has to be taken before the table is written: it moves the first free handle from
  // 0x31 to 0x32, which the two layers without handles then build on.
  off.handle = doc.allocate_handle();
  off.color = Color::index(1);
  off.off = true;
  off.transparency = Transparency::by_layer();
  tables::Layer truecolor;
  truecolor.name = "RGB";
  truecolor.color = Color::true_color(255, 0, 0);
  truecolor.description = "walls";
  tables::Layer byblock;
  byblock.name = "BB";
  byblock.color = Color::by_block();
  byblock.off = true;
  ASSERT_TRUE(doc.layers.add(off));
  ASSERT_TRUE(doc.layers.add(truecolor));
  ASSERT_TRUE(doc.layers.add(byblock));

  const auto pairs = write_with(doc, DxfVersion::AC1018, write_layer_table);
  const auto layers = records_named(pairs, "LAYER");
  // Three layers were added and the new document brings layer "0", which stays first, so the added
  // ones sit at indices 1 to 3.
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(*value_of(layers[0], 5), "10");  // layer "0" of the new document
  EXPECT_EQ(*value_of(layers[0], 62), "7");
  EXPECT_FALSE(has(layers[0], 1001));         // opaque, nothing stored
  EXPECT_EQ(*value_of(layers[0], 390), "30");  // the default plot style

  // A layer that is off is written with its colour index negated: index 1 becomes -1.
  EXPECT_EQ(*value_of(layers[1], 62), "-1");
  // The by-layer transparency goes out as extended data under its own application name. The opaque
  // layer "0" above gets no such block.
  EXPECT_EQ(*value_of(layers[1], 1001), "AcCmTransparency");
  EXPECT_EQ(*value_of(layers[1], 1071), "0");

  // Handles 0 take the invented ones, in table order, above every handle in use.
  const Handle first_invented = compute_max_handle(doc);
  EXPECT_EQ(first_invented, 0x32u);  // the new document ends at 0x31, "OFF" took it
  EXPECT_EQ(*value_of(layers[2], 5), "32");
  EXPECT_EQ(*value_of(layers[3], 5), "33");
  // A true colour is written twice: as a palette index on 62 and as packed RGB on 420, here 255 *
  // 65536 = 16711680.
  EXPECT_EQ(*value_of(layers[2], 62), "1");
  EXPECT_EQ(*value_of(layers[2], 420), "16711680");
  // The description is the second string under this application name, after an empty first one, so
  // the test looks at positions and not just at the presence of a 1000 group.
  const auto it = std::find(layers[2].begin(), layers[2].end(), Pair{1001, "AcAecLayerStandard"});
  ASSERT_NE(it, layers[2].end());
  EXPECT_EQ(*(it + 1), (Pair{1000, ""}));
  EXPECT_EQ(*(it + 2), (Pair{1000, "walls"}));
  EXPECT_EQ(*value_of(layers[3], 62), "0");  // negated by-block stays 0

  const auto r14 = records_named(write_with(doc, DxfVersion::AC1014, write_layer_table), "LAYER");
  // The plot style handle on 390, present for AC1018 above, must not appear in an AC1014 file.
  EXPECT_FALSE(has(r14[0], 390));
}

TEST(DxfTablesWriter, HandleSeedCountsLayersWithoutHandles) {
  document::CadDocument doc;
  tables::Layer a;
  a.name = "A";
  ASSERT_TRUE(doc.layers.add(a));
  std::string out;
  DxfTextWriter w(out);
  const DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  // Building the section writer is enough to fix both numbers; nothing has been written yet. Layer
  // A has no handle and will take 0x31, the first free one, so the seed has to lie above that:
  // 0x33.
  EXPECT_EQ(s.next_invented_handle, 0x31u);
  EXPECT_EQ(s.handle_seed, 0x31u + 1 + 1);
}

TEST(DxfTablesWriter, AppIdOrderCleaningAndDuplicates) {
  // A bare document brings no application names of its own, so the five added here are the whole
  // table.
  document::CadDocument doc = document::CadDocument::bare();
  doc.app_ids.handle = 9;
  for (const auto& [name, h] : std::vector<std::pair<std::string, Handle>>{
           {"AcadAnnotative", 0x20}, {"ACAD", 0x21}, {"My|App:X", 0x22}, {"acad\x01", 0x23}, {"\x01|", 0x24}}) {
    tables::AppId app;
    app.name = name;
    app.handle = h;
    ASSERT_TRUE(doc.app_ids.add(app));
  }
  const auto pairs = write_with(doc, DxfVersion::AC1015, write_appid_table);
  // The head says 5 though four records follow, because a name that becomes empty in cleaning
  // still counts here.
  EXPECT_EQ(*value_of(pairs, 70), "5");  // the head counts every record
  std::vector<std::string> names;
  for (const auto& rec : records_named(pairs, "APPID")) names.push_back(*value_of(rec, 2));
  // ACAD is written first although it was added second. Cleaning drops '|', ':' and the control
  // character: "My|App:X" becomes "MyAppX", "acad\x01" becomes "acad", and "\x01|" has nothing
  // left, so it gets no record. "acad" stays beside "ACAD", as the two differ in case.
  EXPECT_EQ(names, (std::vector<std::string>{"ACAD", "AcadAnnotative", "MyAppX", "acad"}));
}

TEST(DxfTablesWriter, DimStyleReleaseGatesAndOmissions) {
  document::CadDocument doc;
  auto* d = doc.dim_styles.get_mut("Standard");
  ASSERT_NE(d, nullptr);
  d->dimblk = "ARROW";
  // 0.05 radians is about 2.86 degrees, below the 5.0 expected on group 50, so this value shows
  // that the writer raises a small jog angle.
  d->dimjogang = 0.05;
  d->dimtxtdirection = true;
  const auto r14 = records_named(write_with(doc, DxfVersion::AC1014, write_dimstyle_table), "DIMSTYLE");
  const auto r2010 = records_named(write_with(doc, DxfVersion::AC1024, write_dimstyle_table), "DIMSTYLE");
  ASSERT_EQ(r14.size(), 1u);
  ASSERT_EQ(r2010.size(), 1u);
  // A dimension style has its handle on 105, not 5. In the older layout 5 carries a block name,
  // here "ARROW", and a handle on 5 would be taken for it.
  EXPECT_EQ(r14[0][1], (Pair{105, "1B"}));
  // Below release 2000 the five texts are written even when empty; "<>" as the empty text.
  EXPECT_EQ(*value_of(r14[0], 3), "");
  EXPECT_EQ(*value_of(r14[0], 4), "");
  EXPECT_EQ(*value_of(r14[0], 5), "ARROW");
  EXPECT_EQ(*value_of(r14[0], 6), "");
  EXPECT_EQ(*value_of(r14[0], 7), "");
  EXPECT_FALSE(has(r2010[0], 3));
  EXPECT_FALSE(has(r2010[0], 4));
  EXPECT_FALSE(has(r2010[0], 5));
  // Groups 270 and 287 belong to the old layout, while 289, 371 and 295 must not reach it. The
  // AC1024 record below shows the reverse for 270, 289 and 295, so a change to one gate has to be
  // checked against both releases.
  EXPECT_TRUE(has(r14[0], 270));
  EXPECT_TRUE(has(r14[0], 287));
  EXPECT_FALSE(has(r14[0], 289));
  EXPECT_FALSE(has(r14[0], 371));
  EXPECT_FALSE(has(r14[0], 295));
  EXPECT_EQ(*value_of(r14[0], 50), "5.0");
  EXPECT_FALSE(has(r2010[0], 5));
  EXPECT_FALSE(has(r2010[0], 270));
  EXPECT_TRUE(has(r2010[0], 289));
  // dimtxtdirection was set on the same style for both files, but only the newer one carries it,
  // on 295.
  EXPECT_EQ(*value_of(r2010[0], 295), "1");
  EXPECT_EQ(*value_of(r2010[0], 340), "14");
  EXPECT_FALSE(has(r2010[0], 102));  // no reactors, no dictionary
  // A quarter of pi, 45 degrees, is left out of the newer file, whereas other angles are written
  // on 50.
  d->dimjogang = 0.7853981633974483;
  const auto quarter = records_named(write_with(doc, DxfVersion::AC1024, write_dimstyle_table), "DIMSTYLE");
  EXPECT_FALSE(has(quarter[0], 50));
}

TEST(DxfTablesWriter, BlockRecordPreviewBlockRefsAndUnits) {
  document::CadDocument doc;
  auto* ms = doc.block_records.get_mut("*Model_Space");
  ASSERT_NE(ms, nullptr);
  // 300 bytes do not fit one chunk: they split into 127 + 127 + 46. Two hex digits stand for one
  // byte, hence the division by 2 when the pieces are measured.
  ms->preview_data.assign(300, 0xAB);
  ms->insert_units = 4;
  ms->insert_handles = {0x9999};  // not in the output
  const auto old = records_named(write_with(doc, DxfVersion::AC1018, write_block_record_table), "BLOCK_RECORD");
  ASSERT_EQ(old.size(), 2u);
  std::vector<std::size_t> piece_sizes;
  for (const auto& p : old[0])
    if (p.first == 310) piece_sizes.push_back(p.second.size() / 2);
  EXPECT_EQ(piece_sizes, (std::vector<std::size_t>{127, 127, 46}));
  // The single insert handle names nothing in the output, so group 331 is left out altogether
  // rather than written as 0.
  EXPECT_FALSE(has(old[0], 331));
  EXPECT_EQ(*value_of(old[0], 340), "2E");
  // AC1018 has no group of its own for the insertion units. They travel as extended data under
  // ACAD, where the second 1070 is insert_units, 4.
  const auto acad = std::find(old[0].begin(), old[0].end(), Pair{1001, "ACAD"});
  ASSERT_NE(acad, old[0].end());
  EXPECT_EQ(std::vector<Pair>(acad + 1, old[0].end()),
            (std::vector<Pair>{{1000, "DesignCenter Data"}, {1002, "{"}, {1070, "1"}, {1070, "4"}, {1002, "}"}}));
  const auto r2007 = records_named(write_with(doc, DxfVersion::AC1021, write_block_record_table), "BLOCK_RECORD");
  // From AC1021 the units have their own group 70, and the extended data block must be gone so
  // that the value is not stored twice.
  EXPECT_EQ(*value_of(r2007[0], 70), "4");
  EXPECT_FALSE(has(r2007[0], 1001));
}

TEST(DxfTablesWriter, RecordHeadFiltersReactors) {
  document::CadDocument doc;
  // One reactor of each sort: 0 is null, 0x9999 is not in the output, and 0xC is the root
  // dictionary. Only the last survives the filter.
  doc.reactors.insert_or_assign(0x10, std::vector<Handle>{0, 0x9999, 0xC});
  const auto pairs = write_with(doc, DxfVersion::AC1032, [](DxfSectionWriter& s, const document::CadDocument& d) {
    return write_record_head(s, 0x10, 2, d);
  });
  // Reactors and owner share code 330, and the 102 brackets alone tell them apart. The reactor
  // block therefore has to be closed before the owner, 2, is written.
  EXPECT_EQ(pairs, (std::vector<Pair>{{5, "10"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {330, "2"}}));
}

TEST(DxfTablesWriter, LineTypeElements) {
  document::CadDocument doc;
  tables::LineType lt;
  lt.name = "DASHTEXT";
  lt.handle = doc.allocate_handle();
  tables::LineTypeElement dash;
  dash.length = 0.5;
  tables::LineTypeElement text;
  // The flags combine to 3, which is what group 74 shows. No style is set on this element, so that
  // the fallback to the "Standard" text style can be seen on 340.
  text.shape_flags = 2 | 1;
  tables::LineTypeElement shape;
  shape.shape_flags = 4;
  shape.shape_number = 7;
  lt.elements = {dash, text, shape};
  ASSERT_TRUE(doc.line_types.add(lt));
  const auto recs = records_named(write_with(doc, DxfVersion::AC1032, write_ltype_table), "LTYPE");
  ASSERT_EQ(recs.size(), 4u);
  // The new document already has three line types, so the added one is the fourth record.
  const auto& r = recs[3];
  const auto first = std::find(r.begin(), r.end(), Pair{49, "0.5"});
  ASSERT_NE(first, r.end());
  // A plain dash ends with 74 = 0 and has no shape groups: the next pair is the 49 of the
  // following element. A reader can thus tell from 74 whether 75 and 340 follow.
  EXPECT_EQ(*(first + 1), (Pair{74, "0"}));
  EXPECT_EQ(*(first + 2), (Pair{49, "0.0"}));
  EXPECT_EQ(*(first + 3), (Pair{74, "3"}));
  EXPECT_EQ(*(first + 4), (Pair{75, "0"}));
  EXPECT_EQ(*(first + 5), (Pair{340, "14"}));  // "Standard"
  EXPECT_FALSE(has(r, 9));                      // empty text
  const auto shape_at = std::find(r.begin(), r.end(), Pair{74, "4"});
  ASSERT_NE(shape_at, r.end());
  // For a shape element 75 carries the shape number, 7, while the text element above has 0 in the
  // same place.
  EXPECT_EQ(*(shape_at + 1), (Pair{75, "7"}));
}

TEST(DxfObjectsWriter, RootFirstThenAscendingHandles) {
  document::CadDocument doc;
  const auto pairs = write_with(doc, DxfVersion::AC1032, write_objects_section);
  std::vector<std::string> handles;
  // A 0 group followed directly by a 5 is taken as the start of an object. SECTION and ENDSEC do
  // not match, since no handle follows them.
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].first == 0 && pairs[i + 1].first == 5) handles.push_back(pairs[i + 1].second);
  ASSERT_FALSE(handles.empty());
  EXPECT_EQ(handles.front(), "C");
  std::vector<unsigned long> rest;
  // Handles are hexadecimal text without padding, so they are compared as numbers: as text, "2A8"
  // would sort before "5F".
  for (std::size_t i = 1; i < handles.size(); ++i) rest.push_back(std::stoul(handles[i], nullptr, 16));
  EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
  EXPECT_EQ(rest.size(), 16u);  // 21 to 30

  // Objects added after the defaults, out of order and one below all of them: every one still
  // takes its place by handle.
  for (const Handle h : {0x90, 0x60, 0x95, 0x2A8, 0x61, 0x5F, 0x1FFF, 0x1F}) {
    objects::XRecord x;
    x.handle = h;
    x.owner = 0xC;
    doc.insert_object(x);
  }
  const auto more = write_with(doc, DxfVersion::AC1032, write_objects_section);
  std::vector<unsigned long> all;
  for (std::size_t i = 0; i + 1 < more.size(); ++i)
    if (more[i].first == 0 && more[i + 1].first == 5) all.push_back(std::stoul(more[i + 1].second, nullptr, 16));
  // The root, the 16 default objects and the 8 new ones. The new handles run from 0x1F, below the
  // defaults, to 0x1FFF, above them, which a writer that just appended new objects would get
  // wrong.
  ASSERT_EQ(all.size(), 1u + 16u + 8u);
  EXPECT_EQ(all.front(), 0xCu);
  EXPECT_TRUE(std::is_sorted(all.begin() + 1, all.end()));
  // is_sorted accepts equal neighbours, so this check is what shows that no object is written
  // twice.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(DxfObjectsWriter, EmptyObjectsMap) {
  const document::CadDocument doc = document::CadDocument::bare();
  const auto pairs = write_with(doc, DxfVersion::AC1032, write_objects_section);
  // The section frame is written even with nothing in it, and a bare document without a root
  // dictionary is no error.
  EXPECT_EQ(pairs, (std::vector<Pair>{{0, "SECTION"}, {2, "OBJECTS"}, {0, "ENDSEC"}}));
}

TEST(DxfObjectsWriter, DictionaryEntriesOwnerAndHardOwnership) {
  document::CadDocument doc;
  auto d = objects::Dictionary::make(0x40, 0x9999);  // owner not in the output
  d.add_entry("missing", 0x7777);
  d.add_entry("acad_field", 0x21);
  d.add_entry("plain", 0x22);
  doc.insert_object(d);
  const auto pairs = write_with(doc, DxfVersion::AC1032, write_objects_section);
  std::vector<Pair> rec;
  for (const auto& r : records_named(pairs, "DICTIONARY"))
    if (*value_of(r, 5) == "40") rec = r;
  ASSERT_FALSE(rec.empty());
  // The stated owner 0x9999 does not exist in the output, so the root dictionary, C, takes its
  // place.
  EXPECT_EQ(*value_of(rec, 330), "C");
  // The code of an entry's handle tells how it is owned. "acad_field" goes out as hard owned on
  // 360 although the dictionary itself was not marked so, while "plain" gets the soft code 350.
  // The handle 0x7777 of "missing" leads to no object.
  EXPECT_EQ(std::vector<Pair>(rec.end() - 4, rec.end()),
            (std::vector<Pair>{{3, "acad_field"}, {360, "21"}, {3, "plain"}, {350, "22"}}));
}

// The records of one section, from its (2, name) pair to its ENDSEC.
std::vector<Pair> section_pairs(const std::vector<Pair>& pairs, const std::string& name) {
  // The first (2, name) pair is taken, so the name must not occur earlier as some other record's
  // group 2 value. A section that is absent gives an empty list.
  const auto begin = std::find(pairs.begin(), pairs.end(), Pair{2, name});
  if (begin == pairs.end()) return {};
  return {begin, std::find(begin, pairs.end(), Pair{0, "ENDSEC"})};
}

// Writes the complete file and not one section, because the tests that use it ask which section a
// record lands in and feed the result to the reader.
std::vector<Pair> write_document(const document::CadDocument& doc) {
  std::string out;
  DxfTextWriter w(out);
  EXPECT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1015));
  return pairs_of(out);
}

// The inverse of pairs_of, apart from the blanks cut there. It lets a test take pairs out of a
// written file and hand the changed text to the reader.
std::string text_of(const std::vector<Pair>& pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) out += std::to_string(code) + "\r\n" + value + "\r\n";
  return out;
}

// A layout's print configuration is an entity that a dictionary holds as an entry: the CAD
// program files it among the objects, after its dictionary, and so does a read of that file.
TEST(DxfObjectsWriter, AnEntityADictionaryHoldsIsWrittenAmongTheObjectsAndReadBack) {
  document::CadDocument doc;
  auto d = objects::Dictionary::make(0x40, doc.header.named_objects_dictionary_handle);
  // With hard ownership set, the entry handle is expected on 360.
  d.hard_owner = true;
  d.add_entry("CSD_PLOT_CONFIG", 0x41);
  doc.insert_object(d);
  entities::ExtendedEntity config;
  config.extended_kind = entities::ExtendedEntityKind::LayoutPrintConfig;
  config.common.handle = 0x41;
  config.common.owner = 0x40;
  config.common.set_reactors({0x40});
  config.common.proxy_graphics_mut() = std::vector<std::uint8_t>{8, 0, 0, 0, 0, 0, 0, 0};
  config.layout_print_config = entities::LayoutPrintConfigData{2, 3};
  // The entity is added without a link to a block; the entry in dictionary 0x40 is what holds it.
  // That entry decides that the writer puts it into OBJECTS.
  doc.add_entity_unlinked(std::make_shared<entities::ExtendedEntity>(config));

  const auto written = write_document(doc);
  // The same checks run on the first output and on the output after a read, so anything the reader
  // loses shows up in the second run. An ASSERT inside leaves just this lambda, and the test goes
  // on.
  const auto check = [](const std::vector<Pair>& pairs) {
    const auto objects = section_pairs(pairs, "OBJECTS");
    const auto records = records_named(objects, "LAYOUTPRINTCONFIG");
    ASSERT_EQ(records.size(), 1u);
    const auto& rec = records[0];
    EXPECT_EQ(*value_of(rec, 5), "41");
    EXPECT_EQ(*value_of(rec, 330), "40");
    // The eight bytes of proxy graphics give their length on 92 and sixteen hex digits on 310.
    // Group 93 then carries the 3 from the configuration data.
    EXPECT_EQ(*value_of(rec, 92), "8");
    EXPECT_EQ(*value_of(rec, 310), "0800000000000000");
    EXPECT_EQ(*value_of(rec, 93), "3");
    // Without the entity marker, which makes a reader remove the record from the section.
    EXPECT_EQ(std::count(rec.begin(), rec.end(), Pair{100, "AcDbEntity"}), 0);
    EXPECT_EQ(std::count(rec.begin(), rec.end(), Pair{100, "CAcLayoutPrintConfig"}), 1);
    std::vector<Pair> dict;
    for (const auto& r : records_named(objects, "DICTIONARY"))
      if (*value_of(r, 5) == "40") dict = r;
    ASSERT_FALSE(dict.empty());
    EXPECT_EQ(std::vector<Pair>(dict.end() - 2, dict.end()), (std::vector<Pair>{{3, "CSD_PLOT_CONFIG"}, {360, "41"}}));
    // Right after its dictionary, and in no block.
    const auto at = std::find(objects.begin(), objects.end(), Pair{5, "40"});
    // The search starts at the dictionary's handle, so the first 0 group found opens the record
    // that directly follows the dictionary.
    const auto next = std::find_if(at, objects.end(), [](const Pair& p) { return p.first == 0; });
    ASSERT_NE(next, objects.end());
    EXPECT_EQ(*next, (Pair{0, "LAYOUTPRINTCONFIG"}));
    EXPECT_TRUE(records_named(section_pairs(pairs, "ENTITIES"), "LAYOUTPRINTCONFIG").empty());
    EXPECT_TRUE(records_named(section_pairs(pairs, "BLOCKS"), "LAYOUTPRINTCONFIG").empty());
  };
  {
    SCOPED_TRACE("written");
    check(written);
  }
  const std::string text = text_of(written);
  // The span does not own its bytes, so the text must stay alive while the reader uses it.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  auto read = reader::read_dxf(bytes);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  const entities::Entity* back = read->document.get_entity(0x41);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->common().owner, 0x40u);
  {
    SCOPED_TRACE("read and written again");
    check(write_document(read->document));
  }

  // Among the objects but held by no dictionary: the entity goes to model space, not away.
  std::vector<Pair> unheld = written;
  const auto entry = std::find(unheld.begin(), unheld.end(), Pair{3, "CSD_PLOT_CONFIG"});
  ASSERT_NE(entry, unheld.end());
  // Two pairs go: the entry's name and the handle after it. The LAYOUTPRINTCONFIG record itself
  // stays in the section, now with no dictionary entry naming it.
  unheld.erase(entry, entry + 2);
  const std::string unheld_text = text_of(unheld);
  auto moved = reader::read_dxf(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(unheld_text.data()), unheld_text.size()));
  ASSERT_TRUE(moved.has_value()) << moved.error().message();
  const auto again = write_document(moved->document);
  EXPECT_TRUE(records_named(section_pairs(again, "OBJECTS"), "LAYOUTPRINTCONFIG").empty());
  EXPECT_EQ(records_named(section_pairs(again, "ENTITIES"), "LAYOUTPRINTCONFIG").size(), 1u);
}

TEST(DxfObjectsWriter, ModelLayoutGetsTheModelTypeFlag) {
  document::CadDocument doc;
  const auto layouts = records_named(write_with(doc, DxfVersion::AC1032, write_objects_section), "LAYOUT");
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(*value_of(layouts[0], 1), "");  // the page setup name comes first
  // Group 70 occurs more than once in a layout; the first, read here, belongs to the page setup
  // part and holds the plot flags.
  const int model_flags = std::stoi(*value_of(layouts[0], 70));
  const int paper_flags = std::stoi(*value_of(layouts[1], 70));
  // 1024 marks the model layout, and the paper layout must stay without it.
  EXPECT_NE(model_flags & 1024, 0);
  EXPECT_EQ(paper_flags & 1024, 0);
  // The high bit 0x8000 has to pass through unchanged: 0x8102 in, 0x8102 out.
  EXPECT_EQ(plot_layout_flags(0x102 | 0x8000), 0x102 | 0x8000);
}

TEST(DxfObjectsWriter, XRecordEntriesByKind) {
  document::CadDocument doc;
  objects::XRecord x;
  x.handle = 0x50;
  x.owner = 0xC;
  // One entry for each way a value is written. A line feed inside text becomes ^J, as a raw one
  // would break the line structure of the file, and a point spreads over the codes 10, 20 and 30.
  x.entries = {objects::XRecordEntry::make_text(1, "a\nb"),
               objects::XRecordEntry::make_int(70, objects::XRecordValueKind::Int16, -3),
               objects::XRecordEntry::make_handle(330, 0x2F),
               objects::XRecordEntry::make_point(10, {1, 2, 3})};
  doc.insert_object(x);
  // The extended data is stored under the record's own handle so that its absence from the
  // expected pairs means something.
  doc.extended_data.insert_or_assign(0x50, xdata::ExtendedData{{{"APP", {}}}, {}});
  const auto recs = records_named(write_with(doc, DxfVersion::AC1032, write_objects_section), "XRECORD");
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0], (std::vector<Pair>{{0, "XRECORD"},
                                        {5, "50"},
                                        {330, "C"},
                                        {100, "AcDbXrecord"},
                                        {280, "0"},
                                        {1, "a^Jb"},
                                        {70, "-3"},
                                        {330, "2F"},
                                        {10, "1.0"},
                                        {20, "2.0"},
                                        {30, "3.0"}}));  // and no extended data
}

// Angles (codes 50 to 58) are radians in the model and degrees in the file; other reals and a
// point near those codes are written as held.
TEST(DxfObjectsWriter, XRecordAnglesAreWrittenInDegrees) {
  document::CadDocument doc;
  objects::XRecord x;
  x.handle = 0x50;
  x.owner = 0xC;
  // 50 and 58 are the two ends of the angle range, and 49 and 59 lie just outside it. 1 radian
  // becomes 57.29577951308232 degrees and -0.5 becomes -28.64788975654116, while the neighbours
  // keep 1.0.
  x.entries = {objects::XRecordEntry::make_double(50, 1.0), objects::XRecordEntry::make_double(58, -0.5),
               objects::XRecordEntry::make_double(49, 1.0), objects::XRecordEntry::make_double(59, 1.0),
               objects::XRecordEntry::make_double(40, 1.0)};
  doc.insert_object(x);
  const auto recs = records_named(write_with(doc, DxfVersion::AC1032, write_objects_section), "XRECORD");
  ASSERT_EQ(recs.size(), 1u);
  const std::vector<Pair> tail(recs[0].end() - 5, recs[0].end());
  EXPECT_EQ(tail, (std::vector<Pair>{{50, "57.29577951308232"},
                                     {58, "-28.64788975654116"},
                                     {49, "1.0"},
                                     {59, "1.0"},
                                     {40, "1.0"}}));
}

}  // namespace
}  // namespace drevanto::io::dxf::writer

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// A damaged record can give entries on codes DXF does not define; written, they would make the
// file unreadable (a 0 would even end the record), so they are left out and the rest kept.
TEST(DxfObjectsWriter, XRecordEntriesOnCodesDxfLacksAreLeftOut) {
  document::CadDocument doc;
  objects::XRecord x;
  x.handle = 0x50;
  x.owner = 0xC;
  using K = objects::XRecordValueKind;
  // A point needs three valid codes, ten apart. 210 gives 210, 220 and 230 and is kept; one bad
  // code among the three drops the whole point, since a part of it could not be read back as a
  // point.
  x.entries = {objects::XRecordEntry::make_text(0, "SECTION"),
               objects::XRecordEntry::make_int(83, K::Int32, 7),
               objects::XRecordEntry::make_int(155, K::Int64, 7),
               objects::XRecordEntry::make_handle(-1, 0x2F),
               objects::XRecordEntry::make_point(242, {1, 2, 3}),
               objects::XRecordEntry::make_point(220, {1, 2, 3}),  // 240 is not a code
               objects::XRecordEntry::make_text(103, "x"),
               objects::XRecordEntry::make_int(90, K::Int32, 5),
               objects::XRecordEntry::make_point(210, {0, 0, 1})};
  doc.insert_object(x);
  const auto recs = records_named(write_with(doc, DxfVersion::AC1032, write_objects_section), "XRECORD");
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0], (std::vector<Pair>{{0, "XRECORD"},
                                        {5, "50"},
                                        {330, "C"},
                                        {100, "AcDbXrecord"},
                                        {280, "0"},
                                        {90, "5"},
                                        {210, "0.0"},
                                        {220, "0.0"},
                                        {230, "1.0"}}));
}

}  // namespace
}  // namespace drevanto::io::dxf::writer

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// An ADVMATERIAL xrecord is written with the values of the material whose extension dictionary
// holds it: a code already present takes the value in place, the others follow in their order.
TEST(DxfObjectsWriter, AdvancedMaterialXRecordTakesTheMaterialsValues) {
  using K = objects::XRecordValueKind;
  struct Case {
    const char* what;
    const char* key;
    bool advanced;
    bool merged;
  };
  // The first key differs from ADVMATERIAL in case and must still match. The second adds a
  // character and must not. The third has the right key but a material with no advanced values, so
  // its record stays as stored.
  for (const Case& c : {Case{"merged", "AdvMaterial", true, true}, Case{"other key", "ADVMATERIAL2", true, false},
                        Case{"no advanced data", "ADVMATERIAL", false, false}}) {
    SCOPED_TRACE(c.what);
    document::CadDocument doc;
    objects::Material m;
    m.handle = 0x60;
    m.owner = 0xC;
    m.name = "Steel";
    // The link runs from the material to dictionary 0x61 and through its entry to xrecord 0x62.
    // The writer has to follow it to learn which material's values belong in the record.
    m.xdictionary_handle = 0x61;
    if (c.advanced) {
      m.luminance_mode = 2;
      m.color_bleed_scale = 0.5;
      m.two_sided = 1;
    }
    doc.insert_object(m);
    auto dict = objects::Dictionary::make(0x61, 0x60);
    dict.add_entry(c.key, 0x62);
    doc.insert_object(dict);
    objects::XRecord x;
    x.handle = 0x62;
    x.owner = 0x61;
    // 270 is stored as 0 so that the merge has a value to replace, and the text on 1 shows that
    // unrelated entries survive.
    x.entries = {objects::XRecordEntry::make_text(1, "kept"), objects::XRecordEntry::make_int(270, K::Int16, 0)};
    doc.insert_object(x);
    const auto recs = records_named(write_with(doc, DxfVersion::AC1032, write_objects_section), "XRECORD");
    ASSERT_EQ(recs.size(), 1u);
    std::vector<Pair> body(recs[0].begin() + 5, recs[0].end());  // after 0, 5, 330, 100, 280
    if (!c.merged) {
      EXPECT_EQ(body, (std::vector<Pair>{{1, "kept"}, {270, "0"}}));
      continue;
    }
    // 270 changes to 2 in its old position, and the codes that were missing are appended. Scales
    // go out as percentages: 0.5 becomes 50.0, and those not set appear as 100.0.
    EXPECT_EQ(body, (std::vector<Pair>{{1, "kept"},
                                       {270, "2"},
                                       {460, "50.0"},
                                       {461, "100.0"},
                                       {462, "100.0"},
                                       {463, "100.0"},
                                       {290, "1"},
                                       {464, "0.0"},
                                       {293, "0"},
                                       {272, "0"},
                                       {273, "0"}}));
  }
}

TEST(DxfObjectsWriter, DictionaryVariableNamesItsOwnerAsReactor) {
  document::CadDocument doc;
  auto v = objects::DictionaryVariable::make("CANNOSCALE", "1:1");
  v.handle = 0x70;
  v.owner = 0xC;
  doc.insert_object(v);
  auto orphan = objects::DictionaryVariable::make("X", "y");
  // The orphan has no owner. It gets no reactor block at all, and its owner group reads 0.
  orphan.handle = 0x71;
  doc.insert_object(orphan);
  const auto recs = records_named(write_with(doc, DxfVersion::AC1032, write_objects_section), "DICTIONARYVAR");
  ASSERT_EQ(recs.size(), 2u);
  // The owner C appears twice: inside the reactor block, though no reactor was stored, and then as
  // the owner itself.
  EXPECT_EQ(std::vector<Pair>(recs[0].begin(), recs[0].begin() + 7),
            (std::vector<Pair>{{0, "DICTIONARYVAR"}, {5, "70"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"},
                               {330, "C"}, {100, "DictionaryVariables"}}));
  EXPECT_EQ(std::vector<Pair>(recs[1].begin(), recs[1].begin() + 4),
            (std::vector<Pair>{{0, "DICTIONARYVAR"}, {5, "71"}, {330, "0"}, {100, "DictionaryVariables"}}));
}

// A multileader style's group-304 text goes out after its default text; a style without one
// writes no 304, as the CAD program's own files have none.
TEST(DxfObjectsWriter, MultileaderStyleWritesTheTextOfGroup304OnlyWhenHeld) {
  for (const std::string text : {"", "kept text"}) {
    SCOPED_TRACE(text);
    document::CadDocument doc;
    objects::MLeaderStyle m;
    m.handle = 0x72;
    m.owner = 0xC;
    m.group_304_text = text;
    doc.insert_object(m);
    const auto recs = records_named(write_with(doc, DxfVersion::AC1032, write_objects_section), "MLEADERSTYLE");
    // The style is looked up by handle because the document can hold other styles of the same
    // type.
    const auto mine = std::find_if(recs.begin(), recs.end(), [](const auto& r) { return *value_of(r, 5) == "72"; });
    ASSERT_NE(mine, recs.end());
    // The default text is empty but its group 300 is still written, which gives a fixed point to
    // check that 304 comes directly after it.
    const auto at300 = std::find(mine->begin(), mine->end(), Pair{300, ""});
    ASSERT_NE(at300, mine->end());
    if (text.empty()) {
      EXPECT_FALSE(has(*mine, 304));
    } else {
      ASSERT_NE(at300 + 1, mine->end());
      EXPECT_EQ(*(at300 + 1), (Pair{304, text}));
    }
  }
}

// The lighting groups of a view come from the record, and the DXF reader takes them back.
TEST(DxfTablesWriter, ViewLightingGroupsFromTheRecord) {
  document::CadDocument doc = document::CadDocument::bare();
  doc.views.handle = 6;
  tables::View v;
  v.name = "Lit";
  v.handle = 0x80;
  // No sun object with this handle is added, and 361 is still expected to carry it, unlike the
  // owner and reactor handles that are filtered in other tests.
  v.sun_handle = 0x81;
  v.default_lighting = false;
  v.default_lighting_type = 2;
  v.brightness = 0.25;
  v.contrast = -0.5;
  v.ambient_color = Color::true_color(255, 0, 0);
  ASSERT_TRUE(doc.views.add(v));
  const auto r2007 = records_named(write_with(doc, DxfVersion::AC1021, write_view_table), "VIEW");
  ASSERT_EQ(r2007.size(), 1u);
  const auto& rec = r2007[0];
  EXPECT_EQ(*value_of(rec, 361), "81");
  EXPECT_EQ(*value_of(rec, 292), "0");
  EXPECT_EQ(*value_of(rec, 282), "2");
  EXPECT_EQ(*value_of(rec, 141), "0.25");
  EXPECT_EQ(*value_of(rec, 142), "-0.5");
  // The ambient colour follows the same pattern as a layer's: the palette index, 1 for pure red,
  // on 63 and the packed RGB on 421.
  EXPECT_EQ(*value_of(rec, 63), "1");
  EXPECT_EQ(*value_of(rec, 421), "16711680");
  // Before 2007 none of them; with an index colour no 421 and no sun handle when there is none.
  const auto r2000 = records_named(write_with(doc, DxfVersion::AC1015, write_view_table), "VIEW");
  for (int code : {361, 292, 282, 141, 142, 63, 421}) EXPECT_FALSE(has(r2000[0], code)) << code;
  // The stored view is changed in place and written again, so the differences in the next output
  // come from these two fields and the release.
  doc.views.get_mut("Lit")->ambient_color = Color::index(30);
  doc.views.get_mut("Lit")->sun_handle = 0;
  const auto indexed = records_named(write_with(doc, DxfVersion::AC1032, write_view_table), "VIEW");
  EXPECT_EQ(*value_of(indexed[0], 63), "30");
  EXPECT_FALSE(has(indexed[0], 421));
  EXPECT_FALSE(has(indexed[0], 361));
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
