/*
 * Checks the records of inserts with attributes, viewports and leaders, the extended data built
 * for lofted surfaces, and whole documents made of such entities. The record tests first set the
 * writer state they depend on, such as the next invented handle, the viewport id map or the set of
 * written handles, then write one entity and compare the parsed pairs. The numbering tests run the
 * id assignment over a paper-space list, and the last tests write a complete drawing for each
 * target to check handles and run an external checker.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "entity_test_support.hpp"
#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"
#include "io/dxf/writer/section_writer/entities/extra_handles.hpp"
#include "io/dxf/writer/section_writer/entities/viewport_leader_entities.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::Pairs;
using testing::WriterHarness;
using Pair = std::pair<std::string, std::string>;

// Strips the leading padding of each value. A value that is empty or all spaces ends up empty,
// because the search then returns npos and erase removes the whole string.
Pairs trimmed(Pairs p) {
  for (auto& [c, v] : p) v.erase(0, v.find_first_not_of(' '));
  return p;
}

// Returns what follows the first layer group (8), which is the last group of the common head. The
// flag is set after the append, so the layer itself is left out, while records written after the
// first one stay in the result.
Pairs body_after_head(const Pairs& p) {
  Pairs out;
  bool after = false;
  for (const auto& [c, v] : p) {
    if (after) out.emplace_back(c, v);
    if (c == "8") after = true;
  }
  return out;
}

// Keeps the order of the record, not the order in which the codes are listed, so comparing the
// result also checks the sequence of the groups.
Pairs only(const Pairs& p, std::initializer_list<std::string_view> codes) {
  Pairs out;
  for (const auto& pair : p)
    for (const auto c : codes)
      if (pair.first == c) out.push_back(pair);
  return out;
}

// (record name, handle, owner) of every record: the 0 line and the 5 and 330 lines after it.
struct RecordHead {
  std::string name, handle, owner;
  friend bool operator==(const RecordHead&, const RecordHead&) = default;
};

// Finds a record only if its handle and owner follow the 0 line directly, in that order. Handles
// stay as the hex text of the file, so expected values are strings such as "1F".
std::vector<RecordHead> record_heads(const Pairs& p) {
  std::vector<RecordHead> out;
  for (std::size_t i = 0; i + 2 < p.size(); ++i)
    if (p[i].first == "0" && p[i + 1].first == "5" && p[i + 2].first == "330")
      out.push_back({p[i].second, p[i + 1].second, p[i + 2].second});
  return out;
}

// One attribute has a handle and the other has none, so a single insert covers both the stored and
// the invented case. The extended data is there to test its place relative to the attributes.
entities::Insert insert_with_attributes() {
  auto ins = entities::Insert::make("TITLE", {10, 20, 0});
  ins.common.handle = 0x40;
  ins.common.layer = "FRAME";
  ins.common.xdata_mut().add_record({"APP", {xdata::XDataValue::int16(7)}});
  auto a = entities::AttributeEntity::make("NAME", "Drevanto");
  a.common.handle = 0x41;
  ins.attributes.push_back(a);
  auto b = entities::AttributeEntity::make("DATE", "2026");
  ins.attributes.push_back(b);  // no handle: invented
  return ins;
}

TEST(InsertRecords, AttributesFollowTheExtendedDataAndEndInSeqend) {
  const auto ins = insert_with_attributes();
  WriterHarness h(DxfVersion::AC1015);
  // Handles are invented upwards from here: the second attribute takes 300, the SEQEND 301, and
  // the counter ends at 302.
  h.s.next_invented_handle = 0x300;
  h.s.paper_space = 1;
  ASSERT_TRUE(write_entity_record(h.s, ins, 0x1F, document::CadDocument::bare()));
  const Pairs p = trimmed(h.pairs());
  // The attributes and the SEQEND are owned by the insert (40), not by the insert's own owner
  // (1F).
  EXPECT_EQ(record_heads(p), (std::vector<RecordHead>{{"INSERT", "40", "1F"},
                                                      {"ATTRIB", "41", "40"},
                                                      {"ATTRIB", "300", "40"},
                                                      {"SEQEND", "301", "40"}}));
  EXPECT_EQ(h.s.next_invented_handle, 0x302u);
  // The stored attribute keeps its missing handle.
  EXPECT_EQ(ins.attributes[1].common.handle, 0u);

  // 66 1 after the subclass marker; the insert's extended data once, before the first ATTRIB.
  const Pairs head = body_after_head(p);
  ASSERT_GE(head.size(), 2u);
  EXPECT_EQ(head[0], (Pair{"100", "AcDbBlockReference"}));
  EXPECT_EQ(head[1], (Pair{"66", "1"}));
  std::size_t xdata_at = 0, first_attrib = 0, seqend_at = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // A second 1001 group sets the position to a huge number, so the comparison with the first
    // ATTRIB below fails if the extended data is written twice.
    if (p[i].first == "1001") xdata_at = xdata_at == 0 ? i : 1u << 30;
    if (p[i] == Pair{"0", "ATTRIB"} && first_attrib == 0) first_attrib = i;
    if (p[i] == Pair{"0", "SEQEND"}) seqend_at = i;
  }
  EXPECT_LT(xdata_at, first_attrib);
  // Running to the end of the output shows that SEQEND is the last record. It takes its layer from
  // the insert, not from an attribute.
  EXPECT_EQ(Pairs(p.begin() + static_cast<std::ptrdiff_t>(seqend_at), p.end()),
            (Pairs{{"0", "SEQEND"}, {"5", "301"}, {"330", "40"}, {"100", "AcDbEntity"}, {"67", "1"},
                   {"8", "FRAME"}}));
  // Every record of the paper-space insert carries 67 1.
  EXPECT_EQ(only(p, {"67"}).size(), 4u);
}

TEST(InsertRecords, NoAttributesNoSeqend) {
  auto ins = entities::Insert::make("B", {});
  ins.common.handle = 0x40;
  WriterHarness h;
  h.s.next_invented_handle = 0x300;
  ASSERT_TRUE(write_entity_body(h.s, ins, 0x1F));
  const Pairs p = trimmed(h.pairs());
  EXPECT_TRUE(only(p, {"66"}).empty());
  EXPECT_EQ(record_heads(p).size(), 1u);
  // An unchanged counter proves that no handle was used up for a SEQEND that is not there.
  EXPECT_EQ(h.s.next_invented_handle, 0x300u);
}

TEST(InsertRecords, InventedHandlesMatchTheHandleSeedCount) {
  document::CadDocument doc = document::CadDocument::bare();
  auto ins = insert_with_attributes();
  ins.common.handle = 0;
  ins.attributes[0].common.handle = 0;
  doc.add_entity(ins);
  doc.add_entity(entities::Insert::make("EMPTY", {}));
  // Two attributes without handles and one SEQEND.
  EXPECT_EQ(count_entity_extra_handles(doc), 3u);
}

TEST(InsertRecords, HandleSeedCoversStoredAttributeHandles) {
  document::CadDocument doc;
  auto ins = insert_with_attributes();
  ins.common.handle = 0;
  ins.common.owner = doc.model_space()->handle;
  ins.attributes[0].common.handle = 0x9000;  // above everything else the document holds
  doc.add_entity(ins);
  // The result lies strictly above the largest handle in use, so it can serve as the next free
  // one. Handles inside an insert's attribute list have to be looked at too, as they are not
  // entities of the document in their own right.
  EXPECT_GT(compute_max_handle(doc), 0x9000u);
  std::string out;
  DxfTextWriter w(out);
  const DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  EXPECT_TRUE(s.written_handles.contains(0x9000));
  EXPECT_GT(s.next_invented_handle, 0x9000u);
  // The second attribute and the SEQEND still have to take a handle when the sections are written,
  // so the seed must leave room for two beyond the next one.
  EXPECT_GE(s.handle_seed, s.next_invented_handle + 2);
}

// The handle 0x50 is the key under which tests enter this viewport in viewport_ids. Tests that add
// several copies to a document have to reset it first.
entities::Viewport sample_viewport() {
  entities::Viewport v;
  v.common.handle = 0x50;
  v.center = {100, 50, 0};
  v.width = 200;
  v.height = 100;
  v.view_center = {5, 6, 0};
  v.view_height = 80;
  v.twist_angle = std::numbers::pi / 2;
  return v;
}

TEST(ViewportRecords, Golden) {
  auto v = sample_viewport();
  // The zero between the two layers must vanish: only 331 groups for 21 and 22 are expected.
  v.frozen_layers = {0x21, 0, 0x22};
  v.clip_boundary_handle = 0x60;
  v.ucs_per_viewport = true;
  v.elevation = 2.5;
  v.status.grid = true;
  WriterHarness h(DxfVersion::AC1015);
  // The viewport has no stored id, so the number comes from this map. It shows up twice, as the
  // status in 68 and as the id in 69.
  h.s.viewport_ids.insert_or_assign(0x50, std::int16_t{3});
  ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
  // The full list fixes the order of the groups. The twist of pi/2 is written in degrees as
  // 51=90.0, the view height of 80 lands in 45, and the elevation of 2.5 in 146. As
  // written_handles is empty, the layer and clip handles are written without being looked up.
  EXPECT_EQ(trimmed(body_after_head(h.pairs())),
            (Pairs{{"100", "AcDbViewport"}, {"10", "100.0"}, {"20", "50.0"}, {"30", "0.0"},
                   {"40", "200.0"},         {"41", "100.0"}, {"68", "3"},    {"69", "3"},
                   {"12", "5.0"},           {"22", "6.0"},   {"13", "0.0"},
                   {"23", "0.0"},           {"14", "10.0"},  {"24", "10.0"}, {"15", "10.0"},
                   {"25", "10.0"},          {"16", "0.0"},   {"26", "0.0"},  {"36", "1.0"},
                   {"17", "0.0"},           {"27", "0.0"},   {"37", "0.0"},  {"42", "50.0"},
                   {"43", "0.0"},           {"44", "0.0"},   {"45", "80.0"}, {"50", "0.0"},
                   {"51", "90.0"},          {"72", "1000"},  {"331", "21"},  {"331", "22"},
                   {"90", "33280"},         {"340", "60"},   {"1", ""},      {"281", "0"},
                   {"71", "1"},             {"74", "0"},     {"110", "0.0"}, {"120", "0.0"},
                   {"130", "0.0"},          {"111", "1.0"},  {"121", "0.0"}, {"131", "0.0"},
                   {"112", "0.0"},          {"122", "1.0"},  {"132", "0.0"}, {"79", "0"},
                   {"146", "2.5"},          {"61", "5"}}));
}

TEST(ViewportRecords, IdAndStatusChoices) {
  struct Case {
    const char* name;
    std::uint16_t stored_id;
    std::optional<std::int16_t> stored_status;
    bool always_enabled;
    bool off;
    Pairs expected;
  };
  // For 68 a stored status comes first, whatever the flags say. Without one, a viewport that is
  // not enabled gives 0, one that is off gives -1, and otherwise the output id is used. For 69 a
  // stored id other than 0 beats the map, which is why the last row has 7 in both groups.
  const Case cases[] = {
      {"map id, enabled", 0, std::nullopt, true, false, {{"68", "4"}, {"69", "4"}}},
      {"map id, enabled but off", 0, std::nullopt, true, true, {{"68", "-1"}, {"69", "4"}}},
      {"not enabled", 0, std::nullopt, false, false, {{"68", "0"}, {"69", "4"}}},
      {"stored status wins", 0, std::int16_t{9}, false, true, {{"68", "9"}, {"69", "4"}}},
      {"stored id wins over the map", 7, std::nullopt, true, false, {{"68", "7"}, {"69", "7"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = sample_viewport();
    v.id = c.stored_id;
    v.status_value = c.stored_status;
    v.status.always_enabled = c.always_enabled;
    v.off = c.off;
    WriterHarness h;
    h.s.viewport_ids.insert_or_assign(0x50, std::int16_t{4});
    ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
    EXPECT_EQ(only(trimmed(h.pairs()), {"68", "69"}), c.expected);
  }
  // Not numbered at all: 0.
  auto v = sample_viewport();
  // A fresh harness has an empty id map, and the sample has no stored id either.
  WriterHarness h;
  EXPECT_EQ(viewport_output_id(h.s, v), 0);
}

TEST(ViewportRecords, UcsAxesAreWrittenOnlyWhenNotZeroBelowRelease2000) {
  auto v = sample_viewport();
  v.ucs_origin = {0, 0, 0};
  // Only z is non-zero, yet 111=0.0 is expected along with 131=1.0: the test for zero is made on
  // the whole vector, not on each component. The zero origin and y axis leave no 110 or 112.
  v.ucs_x_axis = {0, 0, 1};
  v.ucs_y_axis = {0, 0, 0};
  v.major_grid_lines = 0;
  WriterHarness h(DxfVersion::AC1014);
  ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
  const Pairs p = trimmed(h.pairs());
  EXPECT_EQ(only(p, {"110", "111", "112", "131", "61", "146", "71", "340", "331"}), (Pairs{{"111", "0.0"}, {"131", "1.0"}}));
}

// From release 2000 on every UCS group, the style sheet and (2004 on) the shade plot mode are
// written whatever their values, as the CAD program's own files have them.
TEST(ViewportRecords, FullLayoutFromRelease2000) {
  auto v = sample_viewport();
  v.style_sheet = "mono.ctb";
  v.ucs_at_origin = true;
  v.ucs_ortho_type = 2;
  v.shade_plot_mode = 3;
  v.major_grid_lines = 0;
  {
    WriterHarness h(DxfVersion::AC1018);
    ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
    // 71 is written as 0 because ucs_per_viewport is not set, and 146 as 0.0 for the default
    // elevation. The shade plot mode of 3 comes last, in 170.
    EXPECT_EQ(only(trimmed(h.pairs()), {"1", "71", "74", "110", "79", "146", "170"}), (Pairs{{"1", "mono.ctb"}, {"71", "0"}, {"74", "1"}, {"110", "0.0"},
                                                      {"79", "2"}, {"146", "0.0"}, {"170", "3"}}));
  }
  {
    WriterHarness h(DxfVersion::AC1015);
    ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
    // The same viewport one release earlier differs only in the missing 170.
    EXPECT_EQ(only(trimmed(h.pairs()), {"1", "71", "74", "110", "79", "146", "170"}),
              (Pairs{{"1", "mono.ctb"}, {"71", "0"}, {"74", "1"}, {"110", "0.0"}, {"79", "2"}, {"146", "0.0"}}));
  }
}

// From release 2007 on the viewport's visual style and lighting follow the grid frequency, as the
// CAD program writes them; earlier releases have none of them.
TEST(ViewportRecords, VisualStyleAndLightingFromRelease2007) {
  auto v = sample_viewport();
  v.visual_style_handle = 0x71;
  v.default_lighting = false;
  v.default_lighting_type = 2;
  v.brightness = 0.25;
  v.contrast = 0.5;
  v.ambient_light_color = Color::true_color(0x33, 0x33, 0x33);
  // These groups must be the very last of the record and start at the grid frequency in 61. The
  // colour 0x333333 is 3355443 in 421 and has 250 as its index in 63.
  const Pairs lighting = {{"61", "5"},    {"348", "71"},   {"292", "0"},   {"282", "2"},
                          {"141", "0.25"}, {"142", "0.5"}, {"63", "250"}, {"421", "3355443"}};
  for (const DxfVersion target : {DxfVersion::AC1021, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(target));
    WriterHarness h(target);
    ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
    const Pairs p = trimmed(h.pairs());
    // Guards the next line, where stepping back from the end by this many pairs needs at least
    // that many to exist.
    ASSERT_GE(p.size(), lighting.size());
    EXPECT_EQ(Pairs(p.end() - static_cast<std::ptrdiff_t>(lighting.size()), p.end()), lighting);
  }
  {
    WriterHarness h(DxfVersion::AC1018);
    ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
    EXPECT_EQ(trimmed(h.pairs()).back(), (std::pair<std::string, std::string>{"61", "5"}));
  }
  // A colour by index has no true-colour group; a style the output lacks is not named.
  v.ambient_light_color = Color::index(5);
  WriterHarness h(DxfVersion::AC1021);
  // Putting only the viewport's own handle in the set turns the lookup on, so the style 0x71
  // counts as not written and 348 is dropped.
  h.s.written_handles = {0x50};
  ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
  EXPECT_EQ(only(trimmed(h.pairs()), {"348", "63", "421"}), (Pairs{{"63", "5"}}));
}

TEST(ViewportRecords, ReferencesOutsideTheOutputAreLeftOut) {
  auto v = sample_viewport();
  v.frozen_layers = {0x21, 0x99};
  v.clip_boundary_handle = 0x98;
  WriterHarness h;
  // A set that is not empty acts as a filter. Layer 0x99 and clip boundary 0x98 are not in it, and
  // their groups are left out altogether instead of being written as 0.
  h.s.written_handles = {0x21, 0x50};
  ASSERT_TRUE(write_entity_body(h.s, v, 0x1F));
  EXPECT_EQ(only(trimmed(h.pairs()), {"331", "340"}), (Pairs{{"331", "21"}}));
}

// Adds one paper-space viewport per id, in the given order. An id of 0 stands for a viewport that
// still needs a number.
document::CadDocument paper_space_with_viewports(const std::vector<std::uint16_t>& ids) {
  document::CadDocument doc;
  const Handle paper = doc.paper_space()->handle;
  for (const auto id : ids) {
    entities::Viewport v;
    v.id = id;
    v.common.owner = paper;
    doc.add_entity(std::move(v));
  }
  return doc;
}

// Returns the ids the viewports would be written with, in list order: assign_viewport_ids fills
// the map in s, then viewport_output_id reads it for each one.
std::vector<std::int16_t> numbered(const document::CadDocument& doc) {
  std::string out;
  DxfTextWriter w(out);
  DxfSectionWriter s(w, DxfVersion::AC1032);
  const auto& list = doc.paper_space()->entity_handles;
  assign_viewport_ids(s, list, doc);
  std::vector<std::int16_t> got;
  for (const Handle h : list) {
    // The cast is unchecked, so this helper must only be given documents whose paper space holds
    // nothing but viewports.
    const auto* v = static_cast<const entities::Viewport*>(doc.get_entity(h));
    got.push_back(viewport_output_id(s, *v));
  }
  return got;
}

TEST(ViewportNumbering, FreeIdsInListOrder) {
  EXPECT_EQ(numbered(paper_space_with_viewports({0, 2, 0, 0})), (std::vector<std::int16_t>{1, 2, 3, 4}));
  // The second viewport gets 2, not 1, since 1 is stored further down the list. Stored ids
  // therefore have to be collected before the first free one is handed out.
  EXPECT_EQ(numbered(paper_space_with_viewports({3, 0, 1, 0, 0})), (std::vector<std::int16_t>{3, 2, 1, 4, 5}));
  // A negative stored id is kept and takes no id away.
  EXPECT_EQ(numbered(paper_space_with_viewports({0xFFFF, 0})), (std::vector<std::int16_t>{-1, 1}));
}

TEST(ViewportNumbering, IdsRunOutAtTheLastCandidate) {
  // Ids are signed 16-bit, so 32767 is the highest. Of these 32769 viewports the first 32767 get 1
  // to 32767 and the last two are left with 0.
  std::vector<std::uint16_t> ids(32767, 0);
  ids.push_back(0);
  ids.push_back(0);
  const auto got = numbered(paper_space_with_viewports(ids));
  ASSERT_EQ(got.size(), 32769u);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[32766], 32767);
  EXPECT_EQ(got[32767], 0);
  EXPECT_EQ(got[32768], 0);

  // 32767 already used by a stored id: the last free candidate gives 0.
  std::vector<std::uint16_t> taken = {32767};
  // Adds 1 to 32766, so that together with 32767 every positive id is taken before the unnumbered
  // viewport comes up.
  for (int i = 0; i < 32766; ++i) taken.push_back(static_cast<std::uint16_t>(i + 1));
  taken.push_back(0);
  EXPECT_EQ(numbered(paper_space_with_viewports(taken)).back(), 0);
}

TEST(ViewportNumbering, SectionsNumberPaperSpaceViewports) {
  document::CadDocument doc = paper_space_with_viewports({0, 2, 0});
  // A second layout's viewports are numbered on their own, from 1.
  tables::BlockRecord layout = tables::BlockRecord::named("*Paper_Space0");
  layout.handle = doc.allocate_handle();
  layout.block_entity_handle = doc.allocate_handle();
  layout.block_end_handle = doc.allocate_handle();
  // Saved now because layout is moved into the table on the next line, and the viewport below
  // needs the handle as its owner.
  const Handle layout_handle = layout.handle;
  ASSERT_TRUE(doc.block_records.add(std::move(layout)));
  entities::Viewport v;
  v.common.owner = layout_handle;
  doc.add_entity(std::move(v));

  std::string out;
  DxfTextWriter w(out);
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1015));
  const Pairs p = trimmed(testing::pairs_of(out));
  std::vector<std::string> ids;
  // Remembers which record the groups belong to, so that a 69 group of another record type is not
  // taken for a viewport id.
  std::string record;
  for (const auto& [c, value] : p) {
    if (c == "0") record = value;
    if (c == "69" && record == "VIEWPORT") ids.push_back(value);
  }
  // BLOCKS holds the second layout's viewport, ENTITIES the three of "*Paper_Space".
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "1", "2", "3"}));
}

// Two vertices, a hook line and a text height that differs from a round default: in the golden
// record they appear as 76=2, 75=1 and 40=1.8.
entities::Leader sample_leader() {
  entities::Leader l;
  l.vertices = {{0, 0, 0}, {5, 5, 0}};
  l.has_hookline = true;
  l.annotation_type = 3;
  l.text_height = 1.8;
  return l;
}

TEST(LeaderRecords, Golden) {
  auto l = sample_leader();
  l.annotation_handle = 0x70;
  l.byline_color = Color::index(2);
  WriterHarness h;
  ASSERT_TRUE(write_entity_body(h.s, l, 0x1F));
  // The vertices follow their count as 10, 20, 30 triples, then come the normal, the horizontal
  // direction and the two offsets. The annotation handle and the byline colour close the record.
  EXPECT_EQ(trimmed(body_after_head(h.pairs())),
            (Pairs{{"100", "AcDbLeader"}, {"3", "Standard"}, {"71", "1"},  {"72", "0"},  {"73", "3"},
                   {"74", "0"},           {"75", "1"},        {"40", "1.8"}, {"41", "0.0"}, {"76", "2"},
                   {"10", "0.0"},         {"20", "0.0"},      {"30", "0.0"}, {"10", "5.0"}, {"20", "5.0"},
                   {"30", "0.0"},         {"210", "0.0"},     {"220", "0.0"}, {"230", "1.0"}, {"211", "1.0"},
                   {"221", "0.0"},        {"231", "0.0"},     {"212", "0.0"}, {"222", "0.0"}, {"232", "0.0"},
                   {"213", "0.0"},        {"223", "0.0"},     {"233", "0.0"}, {"340", "70"},  {"77", "2"}}));
}

TEST(LeaderRecords, ColourGroupByKind) {
  // The special colours are written as 256, 257 and 0. A true colour has no form in this group, so
  // 77 is left out instead of being rounded to an index.
  const std::pair<Color, Pairs> cases[] = {
      {Color::by_layer(), {{"77", "256"}}},
      {Color::no_color(), {{"77", "257"}}},
      {Color::by_block(), {{"77", "0"}}},
      {Color::true_color(10, 20, 30), {}},
  };
  for (const auto& [color, expected] : cases) {
    auto l = sample_leader();
    l.byline_color = color;
    WriterHarness h;
    ASSERT_TRUE(write_entity_body(h.s, l, 0x1F));
    EXPECT_EQ(only(trimmed(h.pairs()), {"77"}), expected);
  }
}

TEST(LoftReferences, RecordListsCountsAndHandlesLast) {
  auto surface = entities::Surface::make(entities::SurfaceKind::Lofted);
  // A leftover record under the same name as the one built on output. It has to be replaced, not
  // kept next to the new one.
  surface.common.xdata_mut().add_record({"TALVERIN_LOFT_REFERENCES", {xdata::XDataValue::int16(9)}});
  surface.common.xdata_mut().add_record({"OTHER", {xdata::XDataValue::string("kept")}});
  // A reference into the surface, so the changes made further down are seen by the second call.
  auto& loft = std::get<entities::LoftedSurfaceParameters>(surface.parameters);
  loft.cross_section_handles = {0xA1, 0xA2};
  loft.path_handle = 0xB1;
  const auto records = surface_output_xdata(surface);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].application_name, "OTHER");
  using xdata::XDataValue;
  // After the leading int16 come three int32 counts, here 2 cross sections, 0 and 1 path, and then
  // all the handles in the same order. A reader needs the counts to split the handle list again.
  EXPECT_EQ(records[1], (xdata::ExtendedDataRecord{
                            "TALVERIN_LOFT_REFERENCES",
                            {XDataValue::int16(1), XDataValue::int32(2), XDataValue::int32(0), XDataValue::int32(1),
                             XDataValue::handle(0xA1), XDataValue::handle(0xA2), XDataValue::handle(0xB1)}}));
  // The stored data is untouched.
  EXPECT_EQ(surface.common.xdata().records.size(), 2u);

  loft.cross_section_handles.clear();
  loft.path_handle.reset();
  const auto bare = surface_output_xdata(surface);
  // With nothing left to refer to, no new record is built, but the stored one is still removed.
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].application_name, "OTHER");

  // Other surface kinds keep their records as stored.
  auto plain = entities::Surface::make(entities::SurfaceKind::Extruded);
  // The reserved name is only special for lofted surfaces; on an extruded one the record passes
  // through.
  plain.common.xdata_mut().add_record({"TALVERIN_LOFT_REFERENCES", {}});
  EXPECT_EQ(surface_output_xdata(plain).size(), 1u);
}

// A drawing with every kind of this writer: a block with an ATTDEF, inserts of it with
// attributes in model and paper space, MTEXT of every column form, a LEADER and paper-space
// viewports without ids.
document::CadDocument document_with_text_and_viewports() {
  document::CadDocument doc;
  tables::BlockRecord b = tables::BlockRecord::named("TITLE");
  b.handle = doc.allocate_handle();
  b.block_entity_handle = doc.allocate_handle();
  b.block_end_handle = doc.allocate_handle();
  b.flags |= 2;
  // Read before the record is moved into the table; the attribute definition below needs it as its
  // owner.
  const Handle block = b.handle;
  EXPECT_TRUE(doc.block_records.add(std::move(b)));
  tables::Layer frame;
  // The inserts from insert_with_attributes lie on this layer and refer to the block TITLE, so
  // both names have to match that fixture.
  frame.name = "FRAME";
  frame.handle = doc.allocate_handle();
  EXPECT_TRUE(doc.layers.add(std::move(frame)));
  const Handle model = doc.model_space()->handle;
  const Handle paper = doc.paper_space()->handle;

  auto def = entities::AttributeDefinition::make("NAME", "Name?", "none");
  def.common.owner = block;
  def.multiline = 1;
  doc.add_entity(std::move(def));

  for (const Handle owner : {model, paper}) {
    auto ins = insert_with_attributes();
    // The fixture's fixed handles are cleared because it is added twice, once per space, and 0x40
    // and 0x41 would otherwise occur two times in one document.
    ins.common.handle = 0;
    ins.common.owner = owner;
    ins.attributes[0].common.handle = 0;
    ins.attributes[1].multiline = 1;
    entities::MText embedded;
    embedded.value = "two\nlines";
    ins.attributes[1].multiline_text = embedded;
    doc.add_entity(std::move(ins));

    entities::MText m;
    m.common.owner = owner;
    // Long enough to need several of the 250-character pieces in which DXF stores MTEXT, and with
    // a line break that must not reach the file raw.
    m.value = std::string(600, 'm') + "\r\nend";
    m.background_fill_flags = 1;
    m.background_color = Color::true_color(200, 100, 50);
    doc.add_entity(m);
    // The same m is changed and added again, so each variant keeps the settings of the one before:
    // the last has type 1 and a count of 3, with the heights and width still set.
    m.column_type = 2;
    m.column_heights = {5, 6};
    m.column_width = 20;
    doc.add_entity(m);
    m.column_type = 1;
    m.column_count = 3;
    doc.add_entity(m);

    auto l = sample_leader();
    l.common.owner = owner;
    doc.add_entity(std::move(l));
  }
  // Two viewports without an id and one with a stored 5. All three come from the same sample, so
  // its handle is reset each time.
  for (const std::uint16_t id : {0, 0, 5}) {
    auto v = sample_viewport();
    v.common.handle = 0;
    v.common.owner = paper;
    v.id = id;
    doc.add_entity(std::move(v));
  }
  return doc;
}

// Needs both the checker script and a python3 that can import ezdxf. The static keeps the answer,
// so the interpreter is started at most once per process for this.
bool checker_available() {
  static const bool available = std::filesystem::exists(drevanto::testing::dxf_check_tool()) &&
                                std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return available;
}

constexpr DxfVersion kTargets[] = {DxfVersion::AC1009, DxfVersion::AC1014, DxfVersion::AC1015,
                                   DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024,
                                   DxfVersion::AC1027, DxfVersion::AC1032};

TEST(TextAndViewportDocument, HandlesAreUniqueAndBelowTheSeed) {
  const document::CadDocument doc = document_with_text_and_viewports();
  for (const auto v : kTargets) {
    SCOPED_TRACE(as_str(v));
    std::string out;
    DxfTextWriter w(out);
    ASSERT_TRUE(write_dxf_document(w, doc, v));
    const Pairs p = trimmed(testing::pairs_of(out));
    std::uint64_t seed = 0;
    // The seed is the hex value in the pair after the variable name. If the header has no
    // $HANDSEED it stays 0, which the assertion below catches.
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
      if (p[i] == Pair{"9", "$HANDSEED"}) seed = std::stoull(p[i + 1].second, nullptr, 16);
    ASSERT_NE(seed, 0u);
    std::set<std::uint64_t> seen;
    int attribs = 0, seqends = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      if (p[i].first == "0" && p[i].second == "ATTRIB") ++attribs;
      if (p[i].first == "0" && p[i].second == "SEQEND") ++seqends;
      // Only records whose handle comes straight after the 0 line are compared. The counters above
      // run first, so an ATTRIB or SEQEND without a handle would still be counted.
      if (p[i].first != "0" || p[i + 1].first != "5") continue;
      const std::uint64_t h = std::stoull(p[i + 1].second, nullptr, 16);
      // insert reports false for a handle already seen, which is how a duplicate shows up.
      EXPECT_TRUE(seen.insert(h).second) << p[i].second << " " << p[i + 1].second;
      EXPECT_LT(h, seed) << p[i].second;
    }
    // Two inserts, one in model space and one in paper space, with two attributes each.
    EXPECT_EQ(attribs, 4);
    EXPECT_EQ(seqends, 2);
  }
}

TEST(TextAndViewportDocument, EveryTargetPassesTheChecker) {
  if (!checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not available";
  const document::CadDocument doc = document_with_text_and_viewports();
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-text-vp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto v : kTargets) {
    SCOPED_TRACE(as_str(v));
    std::string out;
    DxfTextWriter w(out);
    ASSERT_TRUE(write_dxf_document(w, doc, v));
    const auto path = dir / (std::string(as_str(v)) + ".dxf");
    {
      // Binary mode keeps the line ends exactly as the writer made them. The inner scope closes
      // the file, so all of it is on disk before the checker opens it.
      std::ofstream f(path, std::ios::binary);
      f.write(out.data(), static_cast<std::streamsize>(out.size()));
    }
    // Normal output and errors both go into a .json file next to the drawing, so a crash of the
    // checker also appears in the failure message.
    const std::string cmd = "/usr/bin/python3 " + drevanto::testing::dxf_check_tool().string() + " " +
                            path.string() + " > " + path.string() + ".json 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream report(path.string() + ".json");
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
  }
  // The drawings and reports stay in place when the variable is set, so they can be opened after
  // the run.
  if (std::getenv("DREVANTO_KEEP_DXF") == nullptr) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
