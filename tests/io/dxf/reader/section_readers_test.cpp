/*
 * Feeds small hand-written lists of DXF group pairs to the reader and checks the document that
 * comes out. The table and header tests go through run_section, which drives a single
 * SectionReader member over a bare section body, while the loop, repair and stats tests run a
 * whole DxfReader over text with SECTION and EOF markers. Expected values often depend on what a
 * new document already holds, such as layer 0 or the ACAD application, so a change to those
 * defaults shows up here as well. Many inputs are deliberately malformed, and the assertions then
 * fix which part is dropped and where reading resumes.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "dxf_builders.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "objects/layout.hpp"

namespace drevanto::io::dxf::reader::DREVANTO_TEST_FILE_ID {
namespace {

using testing::as_bytes;
using testing::dxf_text;
using testing::TextPairs;

// One section body read into a new document by the given member.
struct SectionRun {
  // The stream is opened on the bytes of this string. Declared before the stream, it is destroyed
  // after it, so keep this order.
  std::string text;
  std::unique_ptr<DxfStreamReader> stream;
  document::CadDocument doc;
  std::uint64_t records = 0;
  Result<void> result;
};

// Opens a stream over the pairs, lets fn read from it and returns everything together. The run is
// built on the heap first, so the text and the stream keep their addresses when the result is
// handed to the test. A read error is stored in result rather than asserted, which leaves the
// check to the caller.
template <typename Fn>
std::unique_ptr<SectionRun> run_section(const TextPairs& pairs, Fn fn) {
  auto run = std::make_unique<SectionRun>();
  run->text = dxf_text(pairs);
  run->stream = std::move(*open_dxf_stream(as_bytes(run->text)));
  SectionReader sr(*run->stream);
  run->result = fn(sr, run->doc);
  // The section reader is local to this function, so its count has to be copied out before it goes
  // away.
  run->records = sr.records_read;
  return run;
}

// Both wrappers start inside the section: the pairs they read begin after the "0 SECTION" and "2
// name" lines, which the whole-file tests further down have to spell out.
auto header = [](SectionReader& sr, document::CadDocument& d) { return sr.read_header(d); };
auto tables = [](SectionReader& sr, document::CadDocument& d) { return sr.read_tables(d); };

// Wraps records in a table head with handle 9 and a closing ENDTAB. No ENDSEC is added, so several
// tables can be joined into one section body. Callers append ENDSEC themselves or let the stream
// run out, which read_tables also accepts as an end.
TextPairs table(std::string name, const TextPairs& records) {
  TextPairs out{{0, "TABLE"}, {2, name}, {5, "9"}};
  out.insert(out.end(), records.begin(), records.end());
  out.push_back({0, "ENDTAB"});
  return out;
}

// A record's extended data follows the handle its reader keeps, the last 5 of the record; a
// leading "5 0" must not carry it off to handle 0.
TEST(TablesReader, ExtendedDataFollowsTheHandleTheRecordIsStoredUnder) {
  // The three tables use different handles, 2B, 2C and 2D, so a note filed under the wrong record
  // is noticed. Each record carries "5 0" first and its real handle second.
  TextPairs pairs = table("LAYER", {{0, "LAYER"}, {5, "0"}, {5, "2B"}, {2, "Walls"}, {62, "1"},
                                    {1001, "MYAPP"}, {1000, "layer note"}});
  const TextPairs styles = table("STYLE", {{0, "STYLE"}, {5, "0"}, {5, "2C"}, {2, "Notes"}, {40, "0"},
                                           {1001, "MYAPP"}, {1000, "style note"}});
  const TextPairs apps = table("APPID", {{0, "APPID"}, {5, "0"}, {5, "2D"}, {2, "MYAPP"}, {70, "0"},
                                         {1001, "MYAPP"}, {1000, "app note"}});
  pairs.insert(pairs.end(), styles.begin(), styles.end());
  pairs.insert(pairs.end(), apps.begin(), apps.end());
  pairs.push_back({0, "ENDSEC"});
  auto r = run_section(pairs, tables);
  ASSERT_TRUE(r->result) << r->result.error().message();
  const auto& d = r->doc;
  // Had the first group 5 been taken as the key, the notes would have been filed under 0.
  EXPECT_FALSE(d.extended_data.contains(0));
  const std::pair<Handle, const char*> filed[] = {{0x2B, "layer note"}, {0x2C, "style note"}, {0x2D, "app note"}};
  for (const auto& [h, note] : filed) {
    SCOPED_TRACE(note);
    const auto* x = d.extended_data.find(h);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->records.size(), 1u);
    ASSERT_EQ(x->records[0].values.size(), 1u);
    EXPECT_EQ(x->records[0].values[0].text(), note);
  }
  ASSERT_NE(d.layers.get("Walls"), nullptr);
  EXPECT_EQ(d.layers.get("Walls")->handle, 0x2Bu);
}

// A layer's extension-dictionary group without its "}" ends at the next record, in the table
// head and in a record alike.
TEST(TablesReader, AnUnclosedGroupEndsBeforeTheNextRecord) {
  // Spelled out instead of using table(), because one of the unclosed groups has to sit in the
  // table head, before the first record. If that group ran on, it would swallow the start of
  // Walls; if the one in Walls ran on, Doors would be lost.
  TextPairs pairs = {{0, "TABLE"}, {2, "LAYER"}, {5, "9"}, {102, "{ACAD_XDICTIONARY"}, {360, "3"},
                     {0, "LAYER"}, {5, "11"}, {2, "Walls"}, {102, "{ACAD_XDICTIONARY"}, {360, "4"},
                     {0, "LAYER"}, {5, "12"}, {2, "Doors"}, {62, "3"}, {0, "ENDTAB"}, {0, "ENDSEC"}};
  auto r = run_section(pairs, tables);
  ASSERT_TRUE(r->result) << r->result.error().message();
  const auto* walls = r->doc.layers.get("Walls");
  const auto* doors = r->doc.layers.get("Doors");
  ASSERT_NE(walls, nullptr);
  ASSERT_NE(doors, nullptr);
  EXPECT_EQ(walls->handle, 0x11u);
  EXPECT_EQ(doors->handle, 0x12u);
  EXPECT_EQ(doors->color, Color::index(3));
}

// One pass over many variables, each with a value that needs converting, limiting or rejecting. 90
// degrees becomes pi/2, $SKTOLERANCE 5 ends as 1.0, $SKPOLY -1 as 0 and $SHOWHIST 7 as 2. The
// switch $DIMTOL given 2 and $FILLMODE given "x" both end up false. $UNKNOWNVAR and its three
// coordinates must pass without disturbing the variables after it.
TEST(HeaderReader, ReadingsOfTheVariables) {
  auto r = run_section({{9, "$ANGBASE"}, {50, "90"},     {9, "$SKTOLERANCE"}, {40, "5"},   {9, "$SKPOLY"},
                        {70, "-1"},      {9, "$SHOWHIST"}, {280, "7"},         {9, "$DIMTOL"}, {70, "2"},
                        {9, "$FILLMODE"}, {70, "x"},     {9, "$XEDIT"},       {70, "1"},  {9, "$EXTNAMES"},
                        {290, "1"},      {9, "$DIMDSEP"}, {70, "44"},          {9, "$CECOLOR"}, {62, "-5"},
                        {9, "$HANDSEED"}, {5, "2AF"},    {9, "$DIMFIT"},      {70, "2"},  {9, "$UNKNOWNVAR"},
                        {10, "1"},       {20, "2"},      {30, "3"},           {9, "$EXTMIN"}, {10, "1.5"},
                        {20, "2.5"},     {9, "$LTSCALE"}, {40, "3"},          {9, "$LIMMIN"}, {10, "4"},
                        {9, "$CLAYER"},  {8, "Walls"},   {0, "ENDSEC"},       {9, "$LTSCALE"}, {40, "9"}},
                       header);
  ASSERT_TRUE(r->result);
  const auto& h = r->doc.header;
  EXPECT_DOUBLE_EQ(h.angbase, std::numbers::pi / 2);
  EXPECT_EQ(h.sktolerance, 1.0);
  EXPECT_EQ(h.skpoly, 0);
  EXPECT_EQ(h.showhist, 2);
  EXPECT_FALSE(h.dimtol);
  EXPECT_FALSE(h.fillmode);
  // $XEDIT is given 1 under group 70 and still ends up false, whereas $EXTNAMES given 1 under
  // group 290 is true.
  EXPECT_FALSE(h.xedit);
  EXPECT_TRUE(h.extnames);
  // The separator is stored as a character code in the file, and 44 is the comma.
  EXPECT_EQ(h.dimdsep, U',');
  // The sign is dropped from the colour number, so -5 gives index 5.
  EXPECT_EQ(h.cecolor, Color::index(5));
  EXPECT_EQ(h.handseed, 0x2AFu);
  // The file names this variable $DIMFIT, and its value lands in dimatfit.
  EXPECT_EQ(h.dimatfit, 2);
  // Z missing: the next name is given back, so $LTSCALE still reads.
  EXPECT_EQ(h.extmin, (Vector3{1.5, 2.5, 1e20}));
  // The second $LTSCALE, with value 9, stands after ENDSEC. A result of 3 shows that it was not
  // applied.
  EXPECT_EQ(h.ltscale, 3.0);
  // $LIMMIN given by 10 only swallows the next name ($CLAYER), whose value is then dropped.
  EXPECT_EQ(h.limmin.x, 4.0);
  EXPECT_EQ(h.clayer, "0");
  // Pairs after ENDSEC are not read.
  EXPECT_EQ(r->stream->read_pair().value()->value, "$LTSCALE");
}

// The header decides how later text is decoded, so the order of $ACADVER and $DWGCODEPAGE must not
// matter. The code page takes effect for AC1015 and for a version text that is not recognised,
// where "AC1015 " with its trailing space counts as unknown. It is ignored for AC1021, and also
// when no version is given and the document reports AC1032.
TEST(HeaderReader, VersionAndCodePageSwitchTheStream) {
  struct Case {
    const char* name;
    TextPairs pairs;
    DxfVersion version;
    std::string decoded;  // of the value 0xE9 read after the header
  };
  // A single 0xE9 is not valid UTF-8, so the releases that read UTF-8 fall back to this reading
  // too. The cyrillic result therefore appears just where the code page was really applied.
  const std::string latin_e = "\xC3\xA9";     // U+00E9, the windows-1252 and Latin-1 reading
  const std::string cyrillic = "\xD0\xB9";    // U+0439, the windows-1251 reading
  const Case cases[] = {
      {"R12 only", {{9, "$ACADVER"}, {1, "AC1009"}}, DxfVersion::AC1009, latin_e},
      {"code page after version", {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}},
       DxfVersion::AC1015, cyrillic},
      {"code page before version", {{9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}, {9, "$ACADVER"}, {1, "AC1015"}},
       DxfVersion::AC1015, cyrillic},
      {"code page without version", {{9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}}, DxfVersion::AC1032, latin_e},
      {"unknown version text", {{9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}, {9, "$ACADVER"}, {1, "AC1015 "}},
       DxfVersion::Unknown, cyrillic},
      {"UTF-8 release", {{9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}, {9, "$ACADVER"}, {1, "AC1021"}},
       DxfVersion::AC1021, latin_e},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextPairs pairs = c.pairs;
    pairs.push_back({0, "ENDSEC"});
    // This pair lies behind ENDSEC, so it is decoded with whatever setting the header reader left
    // on the stream.
    pairs.push_back({1, "\xE9"});
    auto r = run_section(pairs, header);
    ASSERT_TRUE(r->result);
    EXPECT_EQ(r->doc.version, c.version);
    auto after = r->stream->read_pair();
    // Two things are checked: that reading did not fail, and that there was a pair at all rather
    // than the end of the stream.
    ASSERT_TRUE(after && *after);
    EXPECT_EQ((*after)->value, c.decoded);
  }
}

// Reads four tables in one section. Layer 0 has colour -7, where the minus sign means off and 7 is
// the index, and flags 5, which is 1 for frozen plus 4 for locked. The third layer differs from
// the second in the case of its name alone, so it replaces it and leaves two layers.
TEST(TablesReader, LayersLineTypesAndAppIds) {
  TextPairs pairs = table("LAYER", {{0, "LAYER"}, {5, "10"}, {2, "0"}, {62, "-7"}, {70, "5"}, {370, "25"},
                                    {0, "LAYER"}, {5, "11"}, {2, "Walls"}, {62, "-32768"}, {290, "0"},
                                    {1001, "AcCmTransparency"}, {1071, "33554687"},
                                    {1001, "AcAecLayerStandard"}, {1000, ""}, {1000, "Outer walls"},
                                    {0, "LAYER"}, {2, "walls"}, {62, "300"}});
  // Group 49 opens a new dash element, and the groups after it describe that element. The 74 ahead
  // of the first 49 has no element to belong to, and the unreadable 46 leaves the scale at 1.
  const TextPairs lt = table("LTYPE", {{0, "LTYPE"}, {2, "Dashed"}, {73, "30000"}, {74, "2"}, {49, "0.5"},
                                       {75, "3"}, {74, "2"}, {9, "ABC"}, {46, "x"}, {50, "90"}, {49, "-0.25"}});
  // The first record has a handle but no name. Its 12 must not leak into MYAPP, which has its own
  // 13.
  const TextPairs app = table("APPID", {{0, "APPID"}, {5, "12"}, {0, "APPID"}, {2, "MYAPP"}, {5, "13"}});
  // A table type with no reader here: the LAYER record inside must be neither stored nor counted.
  const TextPairs skipped = table("BLOCK", {{0, "LAYER"}, {2, "NotALayer"}});
  pairs.insert(pairs.end(), lt.begin(), lt.end());
  pairs.insert(pairs.end(), app.begin(), app.end());
  pairs.insert(pairs.end(), skipped.begin(), skipped.end());
  pairs.push_back({0, "ENDSEC"});
  auto r = run_section(pairs, tables);
  ASSERT_TRUE(r->result) << r->result.error().message();
  const auto& d = r->doc;
  // Three layers, one line type and two application records, with the replaced layer and the
  // nameless application included. The count is of records read, not of entries kept.
  EXPECT_EQ(r->records, 6u);
  // The 9 comes from group 5 in the table head, and the header's control handle must agree with
  // it.
  EXPECT_EQ(d.layers.handle, 9u);
  EXPECT_EQ(d.header.layer_control_handle, 9u);
  ASSERT_EQ(d.layers.size(), 2u);
  const auto* zero = d.layers.get("0");
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(d.layers.begin()->second.name, "0");  // the default keeps its place
  EXPECT_TRUE(zero->off);
  EXPECT_EQ(zero->color, Color::index(7));
  EXPECT_TRUE(zero->frozen);
  EXPECT_TRUE(zero->locked);
  EXPECT_EQ(zero->line_weight, LineWeight::value(25));
  // The later "walls" replaced "Walls" in place.
  const auto* walls = d.layers.get("WALLS");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->name, "walls");
  // 300 lies outside the colour index range, so the layer gets index 7 instead.
  EXPECT_EQ(walls->color, Color::index(7));
  EXPECT_FALSE(walls->off);
  // The extended data of the replaced record is still filed under its handle.
  ASSERT_TRUE(d.extended_data.contains(0x11));
  // One record for each of the two application names, AcCmTransparency and AcAecLayerStandard.
  EXPECT_EQ(d.extended_data.find(0x11)->records.size(), 2u);
  EXPECT_FALSE(d.layers.get("NotALayer"));

  const auto* dashed = d.line_types.get("Dashed");
  ASSERT_NE(dashed, nullptr);
  ASSERT_EQ(dashed->elements.size(), 2u);  // 73 reserves, never creates
  const auto& e = dashed->elements[0];
  EXPECT_EQ(e.length, 0.5);
  EXPECT_EQ(e.shape_flags, 2);
  EXPECT_EQ(e.text, "ABC");
  EXPECT_EQ(e.scale, 1.0);
  EXPECT_DOUBLE_EQ(e.rotation, std::numbers::pi / 2);
  EXPECT_EQ(dashed->elements[1].length, -0.25);

  // ACAD is not in the input. It was in the document beforehand and has to survive the reading of
  // the table.
  EXPECT_TRUE(d.app_ids.get("ACAD"));
  EXPECT_EQ(d.app_ids.get("MYAPP")->handle, 0x13u);
}

TEST(TablesReader, LayerExtendedDataTransparency) {
  struct Case {
    const char* raw;
    Transparency expected;
  };
  // The low byte is an opacity and the model holds its complement: 0xFF gives 255 - 255 = 0 and
  // 0x00 gives 255 - 0 = 255. 16777216 is 0x1000000, whose top byte 1 selects by-block. A plain 0
  // has no kind in its top byte and gives 0, not 255.
  const Case cases[] = {{"33554687", Transparency::value(0)},   // 0x20000FF
                        {"33554432", Transparency::value(255)}, // 0x2000000
                        {"16777216", Transparency::by_block()},
                        {"0", Transparency::value(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    auto r = run_section(table("LAYER", {{0, "LAYER"}, {2, "L"}, {1001, "AcCmTransparency"}, {1071, c.raw}}), tables);
    ASSERT_TRUE(r->result);
    EXPECT_EQ(r->doc.layers.get("L")->transparency, c.expected);
  }
}

// Every angle a table record carries in degrees is held in radians, like the DWG reader's.
TEST(TablesReader, AnglesAreRadiansInTheModel) {
  // The same group number feeds a different field in each record type: 50 is the snap rotation of
  // a VPORT, the twist of a VIEW, the oblique angle of a STYLE and the jog angle of a DIMSTYLE.
  // Each needs its own conversion, so each is checked separately.
  const TextPairs pairs = [] {
    TextPairs p = table("VPORT", {{0, "VPORT"}, {2, "*Active"}, {50, "90"}, {51, "90"}});
    for (const auto& t : {table("VIEW", {{0, "VIEW"}, {2, "V"}, {50, "90"}}),
                          table("STYLE", {{0, "STYLE"}, {2, "S"}, {50, "90"}}),
                          table("DIMSTYLE", {{0, "DIMSTYLE"}, {2, "D"}, {50, "90"}})})
      p.insert(p.end(), t.begin(), t.end());
    return p;
  }();
  auto r = run_section(pairs, tables);
  ASSERT_TRUE(r->result);
  const auto& d = r->doc;
  const double half_pi = std::numbers::pi / 2;
  EXPECT_DOUBLE_EQ(d.vports.get("*Active")->snap_rotation, half_pi);
  EXPECT_DOUBLE_EQ(d.vports.get("*Active")->view_twist, half_pi);
  EXPECT_DOUBLE_EQ(d.views.get("V")->twist_angle, half_pi);
  EXPECT_DOUBLE_EQ(d.text_styles.get("S")->oblique_angle, half_pi);
  EXPECT_DOUBLE_EQ(d.dim_styles.get("D")->dimjogang, half_pi);
}

TEST(TablesReader, ViewLightingGroups) {
  struct Case {
    const char* what;
    TextPairs groups;
    Handle sun;
    bool lighting;
    std::uint8_t type;
    double brightness;
    Color ambient;
  };
  // When 63 and 421 are both present the true colour wins: 65280 is 0x00FF00, hence red 0, green
  // 255, blue 0. The index in 63 counts when it stands alone. With no lighting groups the view
  // keeps its defaults, among them ambient index 250.
  const std::vector<Case> cases = {
      {"defaults", {}, 0, true, 1, 0.0, Color::index(250)},
      {"every group",
       {{361, "2B"}, {292, "0"}, {282, "2"}, {141, "0.5"}, {142, "-1"}, {63, "5"}, {421, "65280"}},
       0x2B, false, 2, 0.5, Color::true_color(0, 255, 0)},
      {"index colour alone", {{63, "30"}}, 0, true, 1, 0.0, Color::index(30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextPairs rec{{0, "VIEW"}, {2, "V"}};
    rec.insert(rec.end(), c.groups.begin(), c.groups.end());
    auto r = run_section(table("VIEW", rec), tables);
    ASSERT_TRUE(r->result);
    const auto* v = r->doc.views.get("V");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->sun_handle, c.sun);
    EXPECT_EQ(v->default_lighting, c.lighting);
    EXPECT_EQ(v->default_lighting_type, c.type);
    EXPECT_DOUBLE_EQ(v->brightness, c.brightness);
    EXPECT_EQ(v->ambient_color, c.ambient);
  }
}

// Covers names that may repeat and groups whose meaning depends on the record. Viewports with the
// same name are all kept, unlike layers, where the later one replaces the earlier.
TEST(TablesReader, VportsStylesAndDimStyles) {
  TextPairs pairs = table("VPORT", {{0, "VPORT"}, {2, "*Active"}, {5, "29"}, {10, "0.25"}, {60, "0"},
                                    {281, "9"}, {0, "VPORT"}, {2, "*Active"}, {5, "2A"}, {0, "VPORT"},
                                    {2, "*Active"}});
  for (const auto& t :
       {table("STYLE", {{0, "STYLE"}, {2, "Standard"}, {3, "arial.ttf"}, {70, "5"}, {71, "6"}, {1001, "ACAD"},
                        {1000, "Arial"}, {1071, "34"}, {0, "STYLE"}, {2, ""}, {3, "a.shx"}, {0, "STYLE"},
                        {2, ""}, {3, "b.shx"}, {0, "STYLE"}, {2, "Anno"}, {5, "40"}, {1001, "AcadAnnotative"},
                        {1070, "1"}, {1070, "1"}}),
        table("DIMSTYLE", {{0, "DIMSTYLE"}, {105, "50"}, {2, "ISO-25"}, {5, "blockname"}, {70, "16"},
                           {70, "3"}, {340, "40"}, {1001, "AcadAnnotative"}, {1000, "AnnotativeData"},
                           {1002, "{"}, {1070, "1"}, {1070, "1"}, {1002, "}"}})})
    pairs.insert(pairs.end(), t.begin(), t.end());
  auto r = run_section(pairs, tables);
  ASSERT_TRUE(r->result) << r->result.error().message();
  const auto& d = r->doc;
  ASSERT_EQ(d.vports.size(), 3u);  // the default is gone, all three kept
  const auto& first = d.vports.begin()->second;
  // Group 10 came without its 20, so x is 0.25 and y stays 0.
  EXPECT_EQ(first.lower_left, (Vector2{0.25, 0.0}));
  EXPECT_EQ(first.grid_flags, 0);
  // 281 was 9, which is not an accepted render mode, so it falls back to 0.
  EXPECT_EQ(first.render_mode, 0);
  const auto* standard = d.text_styles.get("Standard");
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(d.text_styles.begin()->second.name, "Standard");
  EXPECT_EQ(standard->font_file, "arial.ttf");
  // Flags 70 = 5 are 1 for a shape file plus 4 for vertical text. On the next line, 71 = 6 is 2
  // for backwards plus 4 for upside down.
  EXPECT_TRUE(standard->shape_file && standard->vertical);
  EXPECT_TRUE(standard->backwards && standard->upside_down);
  EXPECT_EQ(standard->true_type_family, "Arial");
  EXPECT_TRUE(d.text_styles.get("Anno")->annotative);
  // Counted by walking the table, because a lookup by name could return no more than one of
  // several records that share it.
  std::size_t unnamed = 0;
  for (const auto& [k, s] : d.text_styles) unnamed += s.name.empty() ? 1 : 0;
  EXPECT_EQ(unnamed, 2u);
  const auto* iso = d.dim_styles.get("ISO-25");
  ASSERT_NE(iso, nullptr);
  // A dimension style takes its handle from 105, because group 5 in this record is the name of the
  // arrow block.
  EXPECT_EQ(iso->handle, 0x50u);
  EXPECT_EQ(iso->dimblk, "blockname");
  // Group 70 occurs twice with different meanings: the first, 16, is the record's flag word, and
  // the second, 3, is dimtfillclr.
  EXPECT_TRUE(iso->xref_dependent);
  EXPECT_EQ(iso->dimtfillclr, 3);
  // Handle 40 is resolved to the name of the text style read earlier in this section, which is why
  // the STYLE table comes first in the input.
  EXPECT_EQ(iso->dimtxsty_name, "Anno");
  EXPECT_TRUE(iso->annotative);
  EXPECT_EQ(iso->dimdec, 4);  // the record's own default, not the drawing's
  EXPECT_EQ(r->records, 3u + 4u + 1u);
}

// Records for blocks the document already has are merged rather than added. The handle 77 inside
// the reactor group has to land in the reactor list of 1F. Other places that refer to the
// model-space record by handle must move along with it.
TEST(TablesReader, BlockRecordsMergeAndMoveTheHeader) {
  document::CadDocument probe;
  const Handle old_ms = probe.header.model_space_block_record_handle;
  ASSERT_NE(old_ms, 0u);
  const TextPairs pairs = table(
      "BLOCK_RECORD", {{0, "BLOCK_RECORD"}, {5, "1F"}, {102, "{ACAD_REACTORS"}, {330, "77"}, {102, "}"},
                       {2, "*Model_Space"}, {0, "BLOCK_RECORD"}, {5, "30"}, {2, "B"}, {1001, "ACAD"},
                       {1000, "DesignCenter Data"}, {1002, "{"}, {1070, "1"}, {1070, "4"}, {1002, "}"},
                       {0, "BLOCK_RECORD"}, {5, "31"}, {2, "b"}, {70, "2"}, {340, "99"}});
  auto r = run_section(pairs, tables);
  ASSERT_TRUE(r->result);
  const auto& d = r->doc;
  EXPECT_EQ(d.header.model_space_block_record_handle, 0x1Fu);
  EXPECT_EQ(d.block_records.get("*Model_Space")->handle, 0x1Fu);
  ASSERT_TRUE(d.reactors.contains(0x1F));
  EXPECT_EQ(*d.reactors.find(0x1F), std::vector<Handle>{0x77});
  // The second "b" merged into "B": handle, layout and units taken, name kept.
  const auto* b = d.block_records.get("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, "B");
  EXPECT_EQ(b->handle, 0x31u);
  EXPECT_EQ(b->layout_handle, 0x99u);
  // The first record gave 4 through its extended data, and the later record's group 70 replaces
  // that with 2.
  EXPECT_EQ(b->insert_units, 2);
  EXPECT_EQ(r->records, 3u);
  // The layout that named the old model-space record follows it.
  for (const auto& [h, box] : d.objects)
    if (const auto* layout = box.as<objects::Layout>(); layout && layout->name == "Model") {
      EXPECT_EQ(layout->block_record_handle, 0x1Fu);
    }
}

// The units come from the second 1070 after the "DesignCenter Data" text; the 1 before it is not
// the unit. The braces around the two numbers may be absent.
TEST(TablesReader, DesignCenterUnitsWithoutSeventy) {
  auto r = run_section(table("BLOCK_RECORD", {{0, "BLOCK_RECORD"}, {2, "U"}, {1001, "ACAD"},
                                              {1000, "DesignCenter Data"}, {1070, "1"}, {1070, "4"}}),
                       tables);
  ASSERT_TRUE(r->result);
  EXPECT_EQ(r->doc.block_records.get("U")->insert_units, 4);
}

TEST(RecordHelpers, ExtendedDataBlocks) {
  // The run is returned along with the parsed block, so the text and the stream stay alive while
  // the test looks at the values.
  auto read = [](const TextPairs& pairs) {
    auto run = std::make_unique<SectionRun>();
    run->text = dxf_text(pairs);
    run->stream = std::move(*open_dxf_stream(as_bytes(run->text)));
    SectionReader sr(*run->stream);
    auto x = sr.read_xdata();
    return std::make_pair(std::move(run), std::move(x));
  };
  {
    // Twelve pairs give five values. The second point lacks its 1030 and is dropped, yet the 1040
    // that interrupts it is still read. 70000 does not fit the 16 bits of a 1070 but is fine as a
    // 1071. The unreadable handle "zz" is dropped too.
    auto [run, x] = read({{1001, "APP"}, {1010, "1"}, {1020, "2"}, {1030, "3"}, {1010, "1"}, {1020, "2"}, {1040, "5"},
                          {1070, "70000"}, {1071, "70000"}, {1004, "0A1"}, {1004, "G0FF"}, {1005, "zz"}});
    ASSERT_TRUE(x);
    ASSERT_EQ(x->data.records.size(), 1u);
    const auto& v = x->data.records[0].values;
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].point_value(), (Vector3{1, 2, 3}));
    EXPECT_EQ(v[1].real_value(), 5.0);
    EXPECT_EQ(v[2].int32_value(), 70000);
    // An odd number of digits leaves the last one as a byte of its own: 0A, then 1.
    EXPECT_EQ(v[3].bytes(), (std::vector<std::uint8_t>{0x0A, 0x01}));
    // The pair of digits "G0" is not hexadecimal and is skipped, while the FF after it is kept.
    EXPECT_EQ(v[4].bytes(), (std::vector<std::uint8_t>{0xFF}));
    // No ending pair is reported, since the block stopped at the end of the stream.
    EXPECT_FALSE(x->ending);
  }
  {
    auto [run, x] = read({{1001, "A"}, {1000, "x"}, {1001, "B"}, {0, "LAYER"}});
    ASSERT_TRUE(x);
    ASSERT_EQ(x->data.records.size(), 2u);
    EXPECT_TRUE(x->data.records[1].values.empty());
    // The pair that ended the block has already been taken from the stream, so it is handed back
    // here for the caller to go on with.
    ASSERT_TRUE(x->ending);
    EXPECT_EQ(x->ending->value, "LAYER");
  }
  // Text that is not a handle gives 0, and so does a negative number. A plus sign and surrounding
  // blanks are tolerated.
  EXPECT_EQ(parse_handle("zz"), 0u);
  EXPECT_EQ(parse_handle("-1A"), 0u);
  EXPECT_EQ(parse_handle("+1A"), 0x1Au);
  EXPECT_EQ(parse_handle(" 1A "), 0x1Au);
  // Values up to the unsigned 32-bit limit are accepted and wrap, so 4294967295 becomes -1. One
  // more no longer fits and gives no value.
  EXPECT_EQ(parse_i32("4294967295"), -1);
  EXPECT_FALSE(parse_i32("4294967296"));
}

// --- the section loop ----------------------------------------------------------------------------

Result<read_result::ReadOutcome> read_text(const TextPairs& pairs, bool lenient = false) {
  // Static, so the bytes under the stream outlive this call; the next call on the same thread
  // overwrites them.
  static thread_local std::string text;
  text = dxf_text(pairs);
  auto s = open_dxf_stream(as_bytes(text));
  if (!s) return Unexpected(s.error());
  DxfReader reader(std::move(*s), text.size());
  reader.lenient = lenient;
  return std::move(reader).read_with_stats();
}

// A missing EOF marker is an error in strict mode. Lenient mode turns it into a diagnostic, but
// not for an empty stream or one that held a header alone: there the error stays.
TEST(DxfReaderLoop, EndsAndFailures) {
  const TextPairs tables_only = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                                 {0, "LAYER"},   {2, "L1"},     {0, "ENDTAB"}, {0, "ENDSEC"}};
  struct Case {
    const char* name;
    TextPairs pairs;
    bool lenient;
    std::string error;  // empty when the read succeeds
    std::string diagnostic;
  };
  TextPairs header_only = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}};
  const Case cases[] = {
      {"empty strict", {}, false, "Parse error: drawing stream ended before the EOF marker", ""},
      {"empty lenient", {}, true, "Parse error: drawing stream ended before the EOF marker", ""},
      {"header only, lenient", header_only, true, "Parse error: drawing stream ended before the EOF marker", ""},
      {"tables then end, strict", tables_only, false, "Parse error: drawing stream ended before the EOF marker", ""},
      {"tables then end, lenient", tables_only, true, "", "stream-ended-early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = read_text(c.pairs, c.lenient);
    if (!c.error.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(r->stats.diagnostics.size(), 1u);
    EXPECT_EQ(r->stats.diagnostics[0].code, c.diagnostic);
    EXPECT_TRUE(r->document.layers.get("L1"));
  }
}

TEST(DxfReaderLoop, SectionsWithoutReaderAreSkippedAndNamed) {
  // Mixes odd sections: a stray record in ACDSDATA, a section name in lower case, and a SECTION
  // followed by group 3 instead of its name. None of them may keep the reader from reaching
  // CLASSES. The second class has no group 1, so it must not be registered.
  const TextPairs pairs = {{0, "SECTION"}, {2, "ACDSDATA"}, {0, "ACDSRECORD"}, {8, "0"},      {0, "ENDSEC"},
                           {0, "SECTION"}, {2, "objects"},  {0, "ENDSEC"},   {0, "SECTION"}, {3, "TABLES"},
                           {0, "SECTION"}, {2, "CLASSES"},  {0, "CLASS"},    {1, "MYCLASS"}, {2, "MyClass"},
                           {281, "1"},     {0, "CLASS"},    {2, "NoName"},   {0, "ENDSEC"},  {0, "SECTION"},
                           {2, "THUMBNAILIMAGE"}, {90, "3"}, {310, "AA"},    {0, "ENDSEC"},  {0, "EOF"}};
  auto r = read_text(pairs);
  ASSERT_TRUE(r) << r.error().message();
  const auto& d = r->document;
  // Searches through the notifications instead of comparing the list, so other messages do not
  // affect the test.
  bool named = false, thumbnail = false;
  for (const auto& n : d.notifications.notifications()) {
    named = named || n.message == "ACDSDATA section skipped: no reader for it yet";
    thumbnail = thumbnail || n.message == "THUMBNAILIMAGE section skipped";
  }
  EXPECT_FALSE(named);  // ACDSDATA is read now; the stray record in it is passed over
  EXPECT_TRUE(thumbnail);
  const auto* cls = d.classes.get("MYCLASS");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(cls->is_an_entity);
  EXPECT_EQ(cls->item_class_id, classes::kEntityClassId);
  EXPECT_FALSE(d.classes.get(""));
}

TEST(DxfReaderLoop, LenientSectionFailureIsADiagnostic) {
  const TextPairs good = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "APPID"}, {0, "APPID"},
                          {2, "X"},       {0, "ENDTAB"}, {0, "ENDSEC"}};
  std::string text = dxf_text(good) + "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\nbad\nx\n0\nENDSEC\n0\nEOF\n";
  for (const bool lenient : {false, true}) {
    SCOPED_TRACE(lenient);
    auto s = open_dxf_stream(as_bytes(text));
    ASSERT_TRUE(s);
    DxfReader reader(std::move(*s), text.size());
    reader.lenient = lenient;
    auto r = std::move(reader).read_with_stats();
    if (!lenient) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), "Parse error: Invalid DXF code at line 25: 'bad'");
      continue;
    }
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(r->stats.diagnostics.size(), 1u);
    const auto& diag = r->stats.diagnostics[0];
    EXPECT_EQ(diag.code, "section-read-failed");
    EXPECT_EQ(diag.section, "TABLES");
    EXPECT_EQ(diag.line, 23u);  // the last pair read before the bad line
    EXPECT_EQ(diag.message, "Error reading TABLES section: Parse error: Invalid DXF code at line 25: 'bad'");
    // The failure costs the rest of its own section; what an earlier section delivered is still
    // there.
    EXPECT_TRUE(r->document.app_ids.get("X"));
  }
}

// No text style has the handle FFF, so the repair looks for one named like the dimension style
// itself. "iso-25" matches "ISO-25" regardless of case and supplies handle 44.
TEST(PostReadRepairs, DimStyleFindsItsTextStyleByName) {
  const TextPairs pairs = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},    {2, "STYLE"},   {0, "STYLE"},
                           {2, "iso-25"},  {5, "44"},     {0, "ENDTAB"},   {0, "TABLE"},   {2, "DIMSTYLE"},
                           {0, "DIMSTYLE"}, {2, "ISO-25"}, {105, "45"},    {340, "FFF"},  {0, "ENDTAB"},
                           {0, "ENDSEC"},  {0, "EOF"}};
  auto r = read_text(pairs);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->document.dim_styles.get("ISO-25")->dimtxsty, 0x44u);
}

TEST(PostReadRepairs, DefaultRecordWhoseHandleIsTakenGetsAFreshOne) {
  // A separate new document reveals the handles its default records get, so the test does not have
  // to hard-code them. It relies on the document made by the reader starting with the same ones.
  document::CadDocument probe;
  const Handle layer0 = probe.layers.get("0")->handle;
  const Handle continuous = probe.line_types.get("Continuous")->handle;
  ASSERT_NE(layer0, 0u);
  // A layer of the file takes layer 0's handle; the file also replaces Continuous by name.
  const TextPairs pairs = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"},
                           {2, "Other"},   {5, hex_upper(layer0).substr(2)}, {0, "ENDTAB"}, {0, "TABLE"},
                           {2, "LTYPE"},   {0, "LTYPE"}, {2, "Continuous"}, {5, hex_upper(continuous).substr(2)},
                           {0, "ENDTAB"},  {0, "ENDSEC"}, {0, "EOF"}};
  auto r = read_text(pairs);
  ASSERT_TRUE(r) << r.error().message();
  const auto& d = r->document;
  EXPECT_EQ(d.layers.get("Other")->handle, layer0);
  const Handle fresh = d.layers.get("0")->handle;
  EXPECT_NE(fresh, layer0);
  // The old handle now belongs to "Other". Left unchanged, the current layer in the header would
  // silently point at that layer.
  EXPECT_EQ(d.header.clayer_handle == layer0, false);
  EXPECT_EQ(d.line_types.get("Continuous")->handle, continuous);
}

TEST(DxfReaderStats, EndMarkerAndHandedOverText) {
  struct Case {
    const char* what;
    TextPairs pairs;
    bool eof;
  };
  // The body contains a section other than the header, without which even a lenient read would
  // fail when EOF is missing.
  const TextPairs body = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "ENDSEC"}};
  TextPairs with_eof = body;
  with_eof.push_back({0, "EOF"});
  const Case cases[] = {{"closed by EOF", with_eof, true}, {"ended without EOF", body, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = dxf_text(c.pairs);
    auto stream = open_dxf_stream(as_bytes(text));
    ASSERT_TRUE(stream);
    DxfReader reader(std::move(*stream), text.size());
    // Needed for the case without EOF, which a strict reader would reject before there were any
    // stats to look at.
    reader.lenient = true;
    // Set before the read, because read_with_stats uses up the reader; the text must then turn up
    // in the finished document.
    reader.handed_over_text = "passed on";
    auto outcome = std::move(reader).read_with_stats();
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(outcome->stats.eof_marker_seen, c.eof);
    EXPECT_EQ(outcome->document.handed_over_text, std::optional<std::string>("passed on"));
    EXPECT_EQ(outcome->stats.source_format_flag, 0);
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::reader
