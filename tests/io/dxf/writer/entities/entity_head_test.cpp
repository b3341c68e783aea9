/*
 * Checks the groups that write_entity_head puts out for the properties entities have in common,
 * from the handle and owner to colour, linetype, material and proxy graphics. Each harness carries
 * the writer state, which a test fills with the release, known handles or fallback records before
 * the call, since the head is shaped by both that state and the entity. The output is then read
 * back as (code, value) pairs and searched by code or compared whole. Two further functions, which
 * turn a colour into its raw 32-bit form, are tested directly.
 */
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "entity_test_support.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::Pairs;
using testing::WriterHarness;

bool has_code(const Pairs& p, const std::string& code) {
  for (const auto& [c, v] : p)
    if (c == code) return true;
  return false;
}

// Keeps the order of the groups and the padding of integer values. The result is empty when the
// code is absent, so callers check the size or use at(0), which throws, before relying on an
// element.
std::vector<std::string> values_of(const Pairs& p, const std::string& code) {
  std::vector<std::string> out;
  for (const auto& [c, v] : p)
    if (c == code) out.push_back(v);
  return out;
}

TEST(EntityHead, FullHeadInOrderFrom2010) {
  WriterHarness h(DxfVersion::AC1024);
  entities::EntityCommon c;
  c.handle = 0x2A;
  c.set_xdictionary_handle(0x40);
  c.set_reactors({0x41});
  c.layer = "Walls";
  c.linetype = "DASHED";
  c.color = Color::true_color(1, 2, 3);
  c.color_name_mut() = "BOOK$RED";
  c.linetype_scale = 2.5;
  c.line_weight = LineWeight::value(35);
  c.invisible = true;
  // Written inverted: group 440 is 0x02000000 plus 255 minus the value, so 0 gives 33554432 + 255
  // = 33554687.
  c.transparency = Transparency::value(0);
  c.style_refs_mut().full_visual_style_handle = 0x50;
  // A zero handle writes no group, so the expected list ends with 348.
  c.style_refs_mut().edge_visual_style_handle = 0;
  h.s.paper_space = 1;
  ASSERT_TRUE(write_entity_head(h.s, c, 0x1F));
  // Order matters here, as the whole list is compared. Handles are in upper-case hexadecimal
  // without padding, and 420 packs the colour as 1 * 65536 + 2 * 256 + 3 = 66051. The index in 62
  // comes from the colour class itself, so the test does not fix which index is nearest.
  const Pairs want = {{"5", "2A"},
                      {"330", "1F"},
                      {"102", "{ACAD_XDICTIONARY"},
                      {"360", "40"},
                      {"102", "}"},
                      {"102", "{ACAD_REACTORS"},
                      {"330", "41"},
                      {"102", "}"},
                      {"100", "AcDbEntity"},
                      {"67", "     1"},
                      {"8", "Walls"},
                      {"6", "DASHED"},
                      {"62", std::to_string(Color::true_color(1, 2, 3).approximate_index())},
                      {"420", "66051"},
                      {"430", "BOOK$RED"},
                      {"48", "2.5"},
                      {"370", "    35"},
                      {"60", "     1"},
                      {"440", "33554687"},
                      {"348", "50"}};
  // Integer values are right-aligned by the text writer; compare them trimmed.
  auto trim = [](Pairs p) {
    // For a value of blanks alone the search returns npos, and erase then empties the string.
    for (auto& [c, v] : p) v.erase(0, v.find_first_not_of(' '));
    return p;
  };
  EXPECT_EQ(trim(h.pairs()), trim(want));
}

// The index in 62 goes out in each of the three releases. True colour, colour name and
// transparency appear from AC1018, while the visual style is still missing there and appears in
// AC1024.
TEST(EntityHead, ReleaseGatesDropColourExtrasBefore2004) {
  entities::EntityCommon c;
  c.color = Color::true_color(255, 0, 0);
  c.color_name_mut() = "";
  c.transparency = Transparency::by_block();
  c.style_refs_mut().full_visual_style_handle = 0x50;
  struct Case {
    DxfVersion v;
    bool extras;
    bool style;
  };
  for (const Case k : {Case{DxfVersion::AC1015, false, false}, Case{DxfVersion::AC1018, true, false},
                       Case{DxfVersion::AC1024, true, true}}) {
    SCOPED_TRACE(as_str(k.v));
    WriterHarness h(k.v);
    ASSERT_TRUE(write_entity_head(h.s, c, 0));
    const Pairs p = h.pairs();
    EXPECT_EQ(values_of(p, "62").size(), 1u);
    EXPECT_EQ(has_code(p, "420"), k.extras);
    EXPECT_EQ(has_code(p, "430"), k.extras);  // an empty name present is still written
    EXPECT_EQ(has_code(p, "440"), k.extras);
    EXPECT_EQ(has_code(p, "348"), k.style);
  }
}

TEST(EntityHead, OwnerAndReferencesFollowTheWrittenHandleSet) {
  entities::EntityCommon c;
  c.handle = 0x30;
  // The zero is there to show the difference between the two modes: it is written as stored when
  // the handle set is empty and dropped when the set is filled.
  c.set_reactors({0, 0xA});
  c.set_xdictionary_handle(0x77);
  {
    WriterHarness h;  // empty set: everything as stored
    h.s.model_space_record = 0x1F;
    ASSERT_TRUE(write_entity_head(h.s, c, 0x99));
    const Pairs p = h.pairs();
    // Group 330 serves both the owner and the reactors; the owner comes first.
    EXPECT_EQ(values_of(p, "330"), (std::vector<std::string>{"99", "0", "A"}));
    EXPECT_EQ(values_of(p, "360"), std::vector<std::string>{"77"});
  }
  {
    WriterHarness h;
    h.s.model_space_record = 0x1F;
    // Once the set holds something, it acts as a filter: 0x99, 0xA and 0x77 are not in it. The 102
    // brackets must go along with their contents, or an empty group would remain.
    h.s.written_handles = {0x1F, 0x30};
    ASSERT_TRUE(write_entity_head(h.s, c, 0x99));
    const Pairs p = h.pairs();
    // The unknown owner falls back to model space; no reactor or dictionary survives the filter.
    EXPECT_EQ(values_of(p, "330"), std::vector<std::string>{"1F"});
    EXPECT_FALSE(has_code(p, "102"));
    EXPECT_FALSE(has_code(p, "360"));
  }
  {
    WriterHarness h;
    h.s.model_space_record = 0x1F;
    h.s.written_handles = {0x1F};
    ASSERT_TRUE(write_entity_head(h.s, c, 0));
    // An owner of 0 stays 0; only a nonzero handle outside the set falls back to model space.
    EXPECT_EQ(values_of(h.pairs(), "330").front(), "0");
  }
  {
    WriterHarness h;
    entities::EntityCommon z;
    // A zero dictionary handle counts as none, even with no filter in place.
    z.set_xdictionary_handle(0);
    ASSERT_TRUE(write_entity_head(h.s, z, 1));
    EXPECT_FALSE(has_code(h.pairs(), "102"));
  }
}

TEST(EntityHead, OptionalGroupRules) {
  struct Case {
    const char* name;
    std::string linetype;
    double scale;
    bool six;
    bool forty_eight;
  };
  // The linetype is compared with case: "ByLayer" is left out but "BYLAYER" is written. A scale
  // 1e-13 away from 1 is dropped, one 1e-5 away is kept.
  const Case cases[] = {{"by layer", "ByLayer", 1.0, false, false},
                        {"upper case", "BYLAYER", 1.0000000000001, true, false},
                        {"empty", "", 1.00001, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriterHarness h;
    entities::EntityCommon c;
    c.linetype = k.linetype;
    c.linetype_scale = k.scale;
    ASSERT_TRUE(write_entity_head(h.s, c, 0));
    const Pairs p = h.pairs();
    EXPECT_EQ(has_code(p, "6"), k.six);
    EXPECT_EQ(has_code(p, "48"), k.forty_eight);
    EXPECT_FALSE(has_code(p, "62"));
    EXPECT_FALSE(has_code(p, "67"));
    EXPECT_FALSE(has_code(p, "370"));
  }
  WriterHarness h;
  entities::EntityCommon c;
  // The other end of the inverted scale: 255 leaves a low byte of 0, so group 440 is 33554432.
  // ByBlock settings are written out, as -2 for the line weight and 0 for the colour, whereas the
  // defaults above write nothing.
  c.transparency = Transparency::value(255);
  c.line_weight = LineWeight::by_block();
  c.color = Color::by_block();
  ASSERT_TRUE(write_entity_head(h.s, c, 0));
  const Pairs p = h.pairs();
  EXPECT_EQ(values_of(p, "440").at(0).substr(values_of(p, "440").at(0).find_first_not_of(' ')), "33554432");
  EXPECT_NE(values_of(p, "370").at(0).find("-2"), std::string::npos);
  EXPECT_EQ(values_of(p, "62").at(0).substr(values_of(p, "62").at(0).find_first_not_of(' ')), "0");
}

TEST(EntityHead, ProxyGraphicsCountAndPieces) {
  entities::EntityCommon c;
  c.proxy_graphics_mut() = std::vector<std::uint8_t>(300, 0xAB);
  for (const auto v : {DxfVersion::AC1018, DxfVersion::AC1024}) {
    SCOPED_TRACE(as_str(v));
    WriterHarness h(v);
    ASSERT_TRUE(write_entity_head(h.s, c, 0));
    const Pairs p = h.pairs();
    // The release decides the code of the count: 160 in AC1024, 92 in AC1018. The count is in
    // bytes, not in hexadecimal digits.
    const std::string count_code = v == DxfVersion::AC1024 ? "160" : "92";
    ASSERT_EQ(values_of(p, count_code).size(), 1u);
    EXPECT_NE(values_of(p, count_code)[0].find("300"), std::string::npos);
    const auto pieces = values_of(p, "310");
    // 300 bytes make 600 digits, cut into pieces of 254 digits, or 127 bytes: 254 + 254 + 92.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 254u);
    EXPECT_EQ(pieces[1].size(), 254u);
    EXPECT_EQ(pieces[2].size(), 92u);
  }
  WriterHarness h;
  // Graphics that are present but empty still write their count, with no data groups after it.
  c.proxy_graphics_mut() = std::vector<std::uint8_t>{};
  ASSERT_TRUE(write_entity_head(h.s, c, 0));
  EXPECT_TRUE(has_code(h.pairs(), "160"));
  EXPECT_FALSE(has_code(h.pairs(), "310"));
}

TEST(EntityHead, RawColourValues) {
  // The top byte names the kind of colour and the low bytes hold its value: 0xC3 with index 7, or
  // 0xC2 with the red, green and blue bytes. ByLayer, ByBlock and no colour leave the low bytes at
  // zero.
  EXPECT_EQ(color_raw_value(Color::by_layer()), 0xC0000000u);
  EXPECT_EQ(color_raw_value(Color::no_color()), 0xC8000000u);
  EXPECT_EQ(color_raw_value(Color::by_block()), 0xC1000000u);
  EXPECT_EQ(color_raw_value(Color::index(7)), 0xC3000007u);
  EXPECT_EQ(color_raw_value(Color::true_color(0x12, 0x34, 0x56)), 0xC2123456u);
  WriterHarness h;
  ASSERT_TRUE(write_color_raw_i32(h.text, 90, Color::by_layer()));
  // The same 32 bits read as signed: 0xC0000000 is 3221225472, less 4294967296 gives -1073741824.
  EXPECT_NE(h.out.find("-1073741824"), std::string::npos);
}

// An entity's own material and plot style: 347 the material (its handle, or the drawing's ByBlock
// or Global material for the flags that store none), 380 the plot-style type and 390 a named
// style; an entity that follows its layer writes none of them.
TEST(EntityHead, OwnMaterialAndPlotStyle) {
  // The flags select the source: 0 follows the layer, 1 takes ByBlock, 2 the global material or
  // default style, and 3 the entity's own handle. The last three columns list the values expected
  // for groups 347, 380 and 390.
  struct Case {
    const char* name;
    DxfVersion v;
    std::uint8_t material_flags;
    std::uint8_t plot_style_flags;
    std::vector<std::string> c347, c380, c390;
  };
  const Case cases[] = {
      {"both by layer", DxfVersion::AC1032, 0, 0, {}, {}, {}},
      {"named material and style", DxfVersion::AC1032, 3, 3, {"4B"}, {"3"}, {"4C"}},
      {"by block", DxfVersion::AC1024, 1, 1, {"61"}, {"1"}, {}},
      {"global material, default style", DxfVersion::AC1021, 2, 2, {"62"}, {"2"}, {}},
      {"no material before 2007", DxfVersion::AC1018, 3, 3, {}, {"3"}, {"4C"}},
      {"plot style from 2000", DxfVersion::AC1015, 3, 1, {}, {"1"}, {}},
      {"none in release 14", DxfVersion::AC1014, 3, 3, {}, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriterHarness h(k.v);
    h.s.byblock_material = 0x61;
    h.s.global_material = 0x62;
    entities::EntityCommon c;
    c.handle = 0x2A;
    // Linetype and colour are set so that groups 6 and 62 exist as neighbours for the order check
    // below.
    c.linetype = "DASHED";
    c.color = Color::index(1);
    c.material_flags = k.material_flags;
    c.plot_style_flags = k.plot_style_flags;
    // Both handles are set in each case, so only flags and release decide whether they appear: 4B
    // must not show up when the flags are 1 or 2.
    c.style_refs_mut().material_handle = 0x4B;
    c.style_refs_mut().plot_style_handle = 0x4C;
    ASSERT_TRUE(write_entity_head(h.s, c, 0x1F));
    const Pairs p = h.pairs();
    auto trimmed = [&](const std::string& code) {
      std::vector<std::string> v = values_of(p, code);
      for (auto& x : v) x.erase(0, x.find_first_not_of(' '));
      return v;
    };
    EXPECT_EQ(values_of(p, "347"), k.c347);
    EXPECT_EQ(trimmed("380"), k.c380);
    EXPECT_EQ(values_of(p, "390"), k.c390);
    // The material stands between the linetype and the colour.
    if (!k.c347.empty()) {
      const auto at = std::ranges::find_if(p, [](const auto& pair) { return pair.first == "347"; });
      ASSERT_NE(at, p.end());
      // Together with the check below, this keeps the steps to either neighbour inside the list.
      ASSERT_NE(at, p.begin());
      ASSERT_NE(at + 1, p.end());
      EXPECT_EQ((at - 1)->first, "6");
      EXPECT_EQ((at + 1)->first, "62");
    }
  }
}

// A style the output does not hold is not named.
TEST(EntityHead, OwnMaterialAndPlotStyleOutsideTheFileAreLeftOut) {
  WriterHarness h(DxfVersion::AC1032);
  // Holds only the owner and the entity itself, so neither style handle passes the filter.
  h.s.written_handles = {0x1F, 0x2A};
  entities::EntityCommon c;
  c.handle = 0x2A;
  c.material_flags = 3;
  c.plot_style_flags = 3;
  c.style_refs_mut().material_handle = 0x4B;
  c.style_refs_mut().plot_style_handle = 0x4C;
  ASSERT_TRUE(write_entity_head(h.s, c, 0x1F));
  const Pairs p = h.pairs();
  EXPECT_FALSE(has_code(p, "347"));
  EXPECT_FALSE(has_code(p, "390"));
  // The plot-style type is a plain number, not a reference, so it stays even though the handle it
  // goes with is dropped.
  EXPECT_EQ(values_of(p, "380").size(), 1u);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
