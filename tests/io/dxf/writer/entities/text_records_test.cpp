/*
 * Builds MTEXT, ATTRIB and ATTDEF entities, writes them through the DXF record writers and
 * compares the resulting (code, value) groups with expected lists. An entity goes through `body`,
 * which writes it into a harness, drops the groups up to the layer line and strips the padding of
 * the values; the tests of the text content call `write_mtext_text` directly and compare the
 * groups untrimmed. Comparisons are ordered, because one group code can occur several times in a
 * record with different meanings. Where only part of a record matters, a test filters it by code
 * or cuts the tail after a known group.
 */
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "entities/all_entities.hpp"
#include "entity_test_support.hpp"
#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"
#include "io/dxf/writer/section_writer/entities/text_entities.hpp"
#include "document/cad_document.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::Pairs;
using testing::WriterHarness;

// Works on its own copy and strips leading blanks only. A value made of blanks alone becomes
// empty, since the search then returns npos and the erase takes everything.
Pairs trimmed(Pairs p) {
  for (auto& [c, v] : p) v.erase(0, v.find_first_not_of(' '));
  return p;
}

// The groups after the layer line of the head.
Pairs body_after_head(const Pairs& p) {
  Pairs out;
  bool after = false;
  for (const auto& [c, v] : p) {
    // Tested before the flag is set, so the 8 group itself stays out. A record without an 8 group
    // gives an empty result.
    if (after) out.emplace_back(c, v);
    if (c == "8") after = true;
  }
  return out;
}

// The write is checked with EXPECT, as the ASSERT forms need a function returning void; after a
// failure the comparison still runs on what was written.
Pairs body(const entities::Entity& e, DxfVersion v) {
  WriterHarness h(v);
  EXPECT_TRUE(write_entity_body(h.s, e, 0x1F));
  return trimmed(body_after_head(h.pairs()));
}

// The values are not trimmed here: blanks at the start of a piece belong to the text.
Pairs mtext_text_groups(std::string_view text) {
  WriterHarness h;
  EXPECT_TRUE(write_mtext_text(h.text, text));
  return h.pairs();
}

// The sub-sequence of groups whose code is in `codes`, in order.
Pairs only(const Pairs& p, std::initializer_list<std::string_view> codes) {
  Pairs out;
  // The groups drive the outer loop, so the result keeps the order of the record and not that of
  // `codes`. A code listed twice would copy its groups twice.
  for (const auto& pair : p)
    for (const auto c : codes)
      if (pair.first == c) out.push_back(pair);
  return out;
}

std::vector<std::string> codes_of(const Pairs& p) {
  std::vector<std::string> out;
  for (const auto& [c, v] : p) out.push_back(c);
  return out;
}

// A piece holds at most 250 bytes. Every piece but the last goes out as group 3 and the last as
// group 1, so 600 bytes give 250 + 250 + 100, and a text of exactly 250 bytes needs no group 3.
TEST(MTextContents, LongTextSplitsIntoThreeGroupsAndOne) {
  EXPECT_EQ(mtext_text_groups(std::string(250, 'a')), (Pairs{{"1", std::string(250, 'a')}}));
  EXPECT_EQ(mtext_text_groups(std::string(251, 'a')), (Pairs{{"3", std::string(250, 'a')}, {"1", "a"}}));
  EXPECT_EQ(mtext_text_groups(std::string(600, 'b')),
            (Pairs{{"3", std::string(250, 'b')}, {"3", std::string(250, 'b')}, {"1", std::string(100, 'b')}}));
  // An empty text still writes its group 1.
  EXPECT_EQ(mtext_text_groups(""), (Pairs{{"1", ""}}));

  // Bytes 250 and 251 are one two-byte character: the first piece stops before it.
  const std::string text = std::string(249, 'x') + "\xC3\xA9" + "yz";
  EXPECT_EQ(mtext_text_groups(text), (Pairs{{"3", std::string(249, 'x')}, {"1", "\xC3\xA9yz"}}));

  // A three-byte character straddling the cut moves whole into the next piece.
  const std::string hangul = std::string(248, 'x') + "\xED\x95\x9C" + "!";
  // 248 + 3 = 251 bytes: a cut at 250 would leave two bytes of the character behind, so the first
  // piece ends at 248.
  EXPECT_EQ(mtext_text_groups(hangul), (Pairs{{"3", std::string(248, 'x')}, {"1", "\xED\x95\x9C!"}}));
}

TEST(MTextContents, LineBreaksBecomeParagraphMarksBeforeTheSplit) {
  // A CR LF pair counts as one break, while a lone CR or LF is a break of its own.
  EXPECT_EQ(mtext_text_groups("a\r\nb\rc\nd"), (Pairs{{"1", "a\\Pb\\Pc\\Pd"}}));
  EXPECT_EQ(with_paragraph_breaks("\r\n\r\n"), "\\P\\P");
  // 249 bytes and one break: the break's two bytes push the text over the limit.
  const Pairs p = mtext_text_groups(std::string(249, 'q') + "\n");
  // The breaks are replaced before the split, so the cut at byte 250 can fall inside a mark: the
  // backslash ends the 3 group and the P starts the 1 group. The mark is whole again once the
  // pieces are joined.
  EXPECT_EQ(p, (Pairs{{"3", std::string(249, 'q') + "\\"}, {"1", "P"}}));
}

TEST(MTextContents, TabsGoOutInCaretForm) {
  // A numbered list as the drawings hold it: the tab is "^I" on every piece, never a raw tab.
  EXPECT_EQ(mtext_text_groups("\\pi-12,l12,t12;1.\tA\r\n2.\tB"),
            (Pairs{{"1", "\\pi-12,l12,t12;1.^IA\\P2.^IB"}}));
  // Tabs are replaced after the split, unlike line breaks. The first piece is 249 letters and one
  // tab, 250 bytes as counted, and grows to 251 when the tab becomes two characters; a caret pair
  // is therefore never cut in two.
  const Pairs p = mtext_text_groups(std::string(249, 'q') + "\t\t");
  EXPECT_EQ(p, (Pairs{{"3", std::string(249, 'q') + "^I"}, {"1", "^I"}}));
  // Without a tab a caret keeps the plain form.
  EXPECT_EQ(mtext_text_groups("\\S1^ 2;"), (Pairs{{"1", "\\S1^ 2;"}}));
}

// Every byte is a UTF-8 continuation byte, so stepping back from the cut finds no character start,
// and the split has to move on all the same. Only the number of pieces and the first and last
// codes are checked, not where the cuts fall.
TEST(MTextContents, MalformedContinuationRunStillEnds) {
  const std::string junk(600, '\x80');
  const Pairs p = mtext_text_groups(junk);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].first, "3");
  EXPECT_EQ(p[2].first, "1");
}

// The numbers differ from each other, so a value written under the wrong code shows up in the
// comparison.
entities::MText sample_mtext() {
  entities::MText m;
  m.insertion_point = {1, 2, 3};
  m.height = 2.5;
  m.rectangle_width = 40;
  m.attachment_point = 5;
  m.value = "Note";
  return m;
}

// With nothing optional set, the record has no 42, 43, 46, 90 or 210 groups and no column groups.
// The direction is still written, as the vector (1, 0, 0) in 11, 21 and 31.
TEST(MTextRecord, DefaultsGolden) {
  entities::MText m = sample_mtext();
  EXPECT_EQ(body(m, DxfVersion::AC1015),
            (Pairs{{"100", "AcDbMText"}, {"10", "1.0"}, {"20", "2.0"}, {"30", "3.0"}, {"40", "2.5"},
                   {"41", "40.0"}, {"71", "5"}, {"72", "1"}, {"1", "Note"}, {"7", "Standard"},
                   {"11", "1.0"}, {"21", "0.0"}, {"31", "0.0"}, {"73", "1"}, {"44", "1.0"}}));
}

TEST(MTextRecord, OptionalGroupsAndDirection) {
  entities::MText m = sample_mtext();
  m.rotation = std::numbers::pi / 2;
  m.horizontal_width = 12;
  m.vertical_height = 0;  // left out
  m.rectangle_height = 7.5;
  m.normal = {0, 0, -1};
  const Pairs p = body(m, DxfVersion::AC1032);
  const Pairs dir = only(p, {"11", "21", "31"});
  ASSERT_EQ(dir.size(), 3u);
  EXPECT_NE(dir[0].second, "0.0");  // cos(pi/2) is a tiny non-zero double
  // Parsed back instead of compared as text: the value is about 6.1e-17, and its spelling is not
  // what this test is about.
  EXPECT_DOUBLE_EQ(std::stod(dir[0].second), std::cos(std::numbers::pi / 2));
  EXPECT_EQ(dir[1].second, "1.0");
  EXPECT_EQ(only(p, {"42", "43", "46"}), (Pairs{{"42", "12.0"}, {"46", "7.5"}}));
  // The normal is off its default, so its groups are written, and they close the record.
  EXPECT_EQ(codes_of(p).back(), "230");

  // A stored direction wins over the rotation.
  m.direction = Vector3{0, -1, 0};
  // The rotation alone would give 21 = 1.0, so the sign shows which of the two was used.
  EXPECT_EQ(only(body(m, DxfVersion::AC1032), {"11", "21"}), (Pairs{{"11", "0.0"}, {"21", "-1.0"}}));
}

// Flags of 0 suppress the whole group set, even with a colour and a transparency stored. Otherwise
// 90 and 45 are followed by one colour group: 63 for an index, with 256 for by layer and 0 for by
// block, or 421 for a true colour, here 1 * 65536 + 2 * 256 + 3 = 66051. The 441 group appears
// only for a transparency other than zero.
TEST(MTextRecord, BackgroundGroupsByColourKind) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    Color color;
    std::uint32_t transparency;
    Pairs expected;
  };
  const Case cases[] = {
      {"no fill", 0, Color::index(3), 5, {}},
      {"by layer", 1, Color::by_layer(), 0, {{"90", "1"}, {"45", "1.5"}, {"63", "256"}}},
      {"kind 1", 1, Color::no_color(), 0, {{"90", "1"}, {"45", "1.5"}, {"63", "257"}}},
      {"by block", 3, Color::by_block(), 0, {{"90", "3"}, {"45", "1.5"}, {"63", "0"}}},
      {"index", 1, Color::index(5), 9, {{"90", "1"}, {"45", "1.5"}, {"63", "5"}, {"441", "9"}}},
      {"true colour", 1, Color::true_color(1, 2, 3), 0, {{"90", "1"}, {"45", "1.5"}, {"421", "66051"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    entities::MText m = sample_mtext();
    m.background_fill_flags = c.flags;
    m.background_color = c.color;
    m.background_transparency = c.transparency;
    EXPECT_EQ(only(body(m, DxfVersion::AC1018), {"90", "45", "63", "421", "441"}), c.expected);
  }
}

TEST(MTextRecord, ColumnsFollowTheRelease) {
  entities::MText dynamic = sample_mtext();
  dynamic.column_type = 2;
  dynamic.column_count = 9;  // ignored: dynamic columns count their heights
  dynamic.column_heights = {10, 20, 30};
  dynamic.column_width = 15;
  dynamic.column_gutter = 2;

  // A copy of the dynamic text, so it still holds three heights; static columns must not write
  // them.
  entities::MText fixed = dynamic;
  fixed.column_type = 1;
  // The count goes out as 32767, the largest signed 16-bit value.
  fixed.column_count = 70000;  // clamped

  // With automatic height the stored count of 2 is written, not the number of heights, and the
  // heights are left out.
  entities::MText auto_height = dynamic;
  auto_height.column_auto_height = 1;
  auto_height.column_count = 2;

  // 76 is 3, the number of heights, and not the stored count of 9. One 50 group follows per
  // height.
  const Pairs tail_1027 = {{"75", "2"},   {"76", "3"},   {"78", "0"},   {"79", "0"},   {"48", "15.0"},
                           {"49", "2.0"}, {"50", "10.0"}, {"50", "20.0"}, {"50", "30.0"}};
  // At AC1032 the columns move into an embedded block that uses the codes differently from the
  // record before it: 10 to 30 hold the direction and 11 to 31 the insertion point, the reverse of
  // the main part. Count, width, gutter and heights are in 72, 44, 45 and 46.
  const Pairs tail_1032 = {{"101", "Embedded Object"},
                           {"70", "5"},
                           {"10", "1.0"},
                           {"20", "0.0"},
                           {"30", "0.0"},
                           {"11", "1.0"},
                           {"21", "2.0"},
                           {"31", "3.0"},
                           {"40", "40.0"},
                           {"41", "0.0"},
                           {"42", "0.0"},
                           {"43", "0.0"},
                           {"71", "2"},
                           {"72", "3"},
                           {"44", "15.0"},
                           {"45", "2.0"},
                           {"73", "0"},
                           {"74", "0"},
                           {"46", "10.0"},
                           {"46", "20.0"},
                           {"46", "30.0"}};
  struct Case {
    const char* name;
    const entities::MText* m;
    DxfVersion v;
    Pairs tail;
  };
  const Case cases[] = {
      {"dynamic AC1027", &dynamic, DxfVersion::AC1027, tail_1027},
      {"dynamic AC1032", &dynamic, DxfVersion::AC1032, tail_1032},
      {"static AC1014", &fixed, DxfVersion::AC1014,
       {{"75", "1"}, {"76", "32767"}, {"78", "0"}, {"79", "0"}, {"48", "15.0"}, {"49", "2.0"}}},
      {"auto height AC1024", &auto_height, DxfVersion::AC1024,
       {{"75", "2"}, {"76", "2"}, {"78", "0"}, {"79", "1"}, {"48", "15.0"}, {"49", "2.0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pairs p = body(*c.m, c.v);
    // The column groups follow the line-spacing factor.
    std::size_t at = 0;
    while (at < p.size() && p[at].first != "44") ++at;
    // The search must stop at the first 44, the line-spacing factor, because the embedded block
    // has a 44 of its own for the column width.
    ASSERT_LT(at, p.size());
    EXPECT_EQ(Pairs(p.begin() + static_cast<std::ptrdiff_t>(at) + 1, p.end()), c.tail);
  }

  // Auto-height columns at AC1032 write no heights in the embedded block.
  const Pairs p = body(auto_height, DxfVersion::AC1032);
  EXPECT_EQ(codes_of(p).back(), "74");
  entities::MText none = sample_mtext();
  none.column_heights = {1, 2};
  // Heights without a column type write no column groups: the record ends with its line-spacing
  // factor.
  EXPECT_EQ(codes_of(body(none, DxfVersion::AC1032)).back(), "44");
}

// The hidden flag counts 1 and `flag_16` counts 16, which makes the 70 group 17. The rotation of
// pi goes out as 180 degrees.
entities::AttributeEntity sample_attrib() {
  auto a = entities::AttributeEntity::make("TAG", "value");
  a.common.handle = 0x77;
  a.insertion_point = {1, 2, 0};
  a.alignment_point = {3, 4, 0};
  a.rotation = std::numbers::pi;
  a.flags.hidden = true;
  a.flags.flag_16 = true;
  a.field_length = 12;
  a.vertical_alignment = 2;
  a.lock_position = 1;
  return a;
}

// The part shared by all releases in the test below. The vertical alignment of 2 is not here: it
// is written as 74 after the AcDbAttribute marker.
const Pairs kAttribText = {{"100", "AcDbText"}, {"10", "1.0"},    {"20", "2.0"},  {"30", "0.0"},
                           {"40", "2.5"},       {"1", "value"},   {"50", "180.0"}, {"41", "1.0"},
                           {"51", "0.0"},       {"7", "Standard"}, {"71", "0"},    {"72", "0"},
                           {"11", "3.0"},       {"21", "4.0"},    {"31", "0.0"},  {"210", "0.0"},
                           {"220", "0.0"},      {"230", "1.0"}};

// `a` is taken by value, so the shared `kAttribText` stays unchanged from case to case.
Pairs joined(Pairs a, const Pairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Two groups share the code 280, and their place tells them apart. From AC1021 the lock flag
// closes the record; at AC1024 a further 280 of value 0 follows the subclass marker. In the
// releases before, the lock flag is set but not written.
TEST(AttributeRecords, AttribGroupsPerRelease) {
  const auto a = sample_attrib();
  struct Case {
    DxfVersion v;
    Pairs tail;
  };
  const Case cases[] = {
      {DxfVersion::AC1012, {{"100", "AcDbAttribute"}, {"2", "TAG"}, {"70", "17"}, {"73", "12"}, {"74", "2"}}},
      {DxfVersion::AC1018, {{"100", "AcDbAttribute"}, {"2", "TAG"}, {"70", "17"}, {"73", "12"}, {"74", "2"}}},
      {DxfVersion::AC1021,
       {{"100", "AcDbAttribute"}, {"2", "TAG"}, {"70", "17"}, {"73", "12"}, {"74", "2"}, {"280", "1"}}},
      {DxfVersion::AC1024,
       {{"100", "AcDbAttribute"}, {"280", "0"}, {"2", "TAG"}, {"70", "17"}, {"73", "12"}, {"74", "2"},
        {"280", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(as_str(c.v));
    EXPECT_EQ(body(a, c.v), joined(kAttribText, c.tail));
  }
}

TEST(AttributeRecords, AttribWritesItsExtendedDataLast) {
  auto a = sample_attrib();
  a.common.xdata_mut().add_record({"APP", {xdata::XDataValue::int16(4)}});
  WriterHarness h(DxfVersion::AC1015);
  ASSERT_TRUE(write_entity_record(h.s, a, 0x1F, document::CadDocument::bare()));
  const Pairs p = trimmed(h.pairs());
  ASSERT_GE(p.size(), 3u);
  // AC1015 writes no lock flag, so 74 is the last group of the attribute before the two groups of
  // extended data.
  EXPECT_EQ(p[p.size() - 3], (std::pair<std::string, std::string>{"74", "2"}));
  EXPECT_EQ(p[p.size() - 2], (std::pair<std::string, std::string>{"1001", "APP"}));
  // Written once, by the ATTRIB writer itself.
  EXPECT_EQ(only(p, {"1001"}).size(), 1u);
}

TEST(AttributeRecords, MultilineAttribUsesEmbeddedMText) {
  auto a = sample_attrib();
  a.rotation = 0;
  a.multiline = 1;
  entities::MText m;
  m.insertion_point = {5, 6, 0};
  m.value = "line one\nline two";
  m.rectangle_width = 30;
  m.rotation = std::numbers::pi / 4;
  m.direction = Vector3{1, 1, 0};  // atan2 = pi/4 exactly
  a.multiline_text = m;
  a.common.xdata_mut().add_record({"APP", {xdata::XDataValue::string("x")}});

  // Below AC1032 the attribute is single-line: its own value, no embedded block.
  const Pairs old = body(a, DxfVersion::AC1027);
  EXPECT_EQ(only(old, {"1"}), (Pairs{{"1", "value"}}));
  EXPECT_TRUE(only(old, {"101"}).empty());

  const Pairs p = body(a, DxfVersion::AC1032);
  // The MTEXT content replaces the attribute's own value in the text part and is repeated in the
  // embedded block.
  EXPECT_EQ(only(p, {"1"}), (Pairs{{"1", "line one\\Pline two"}, {"1", "line one\\Pline two"}}));
  std::size_t at = 0;
  while (at < p.size() && p[at] != std::pair<std::string, std::string>{"74", "2"}) ++at;
  ASSERT_LT(at + 1, p.size());
  const Pairs tail(p.begin() + static_cast<std::ptrdiff_t>(at) + 2, p.end());  // after 280 lock flag
  // After the lock flag come 71 = 2, which marks a multiline ATTRIB, and the alignment point once
  // more. The angle in 50 is the 45 degrees of the MTEXT, not the attribute's rotation of 0. The
  // extended data still comes last, after the embedded block.
  EXPECT_EQ(tail, (Pairs{{"71", "2"},
                         {"72", "0"},
                         {"11", "3.0"},
                         {"21", "4.0"},
                         {"31", "0.0"},
                         {"101", "Embedded Object"},
                         {"10", "5.0"},
                         {"20", "6.0"},
                         {"30", "0.0"},
                         {"40", "1.0"},
                         {"41", "30.0"},
                         {"46", "0.0"},
                         {"71", "1"},
                         {"72", "1"},
                         {"1", "line one\\Pline two"},
                         {"7", "Standard"},
                         {"11", "1.0"},
                         {"21", "1.0"},
                         {"31", "0.0"},
                         {"50", "45.0"},
                         {"73", "1"},
                         {"44", "1.0"},
                         {"1001", "APP"},
                         {"1000", "x"}}));
}

// The embedded block takes its position, height, text, style, normal and rotation from the
// attribute when no MTEXT is stored.
TEST(AttributeRecords, MultilineFlagWithoutMTextBuildsOneFromTheAttribute) {
  auto a = sample_attrib();
  a.multiline = 1;
  a.height = 3;
  a.style = "Mono";
  a.normal = {0, 0, -1};
  const Pairs p = body(a, DxfVersion::AC1032);
  std::size_t at = 0;
  while (at < p.size() && p[at].second != "Embedded Object") ++at;
  ASSERT_LT(at, p.size());
  const Pairs tail(p.begin() + static_cast<std::ptrdiff_t>(at) + 1, p.end());
  // cos(pi) and sin(pi) for the direction of a rotation of pi.
  const Pairs dir = {{"11", "-1.0"}};
  EXPECT_EQ(only(tail, {"10", "40", "41", "46", "1", "7", "230", "50"}),
            (Pairs{{"10", "1.0"},
                   {"40", "3.0"},
                   {"41", "10.0"},
                   {"46", "0.0"},
                   {"1", "value"},
                   {"7", "Mono"},
                   {"230", "-1.0"},
                   {"50", "180.0"}}));
  // The tail starts after the block marker, so the alignment point, also written under 11, cannot
  // mix with the direction.
  EXPECT_EQ(only(tail, {"11"}), dir);
}

// The constant flag counts 2 and `flag_128` counts 128, so 70 is 130. The default value is in
// group 1 of the text part; prompt and tag follow the second marker.
TEST(AttributeRecords, AttdefGolden) {
  auto d = entities::AttributeDefinition::make("PARTNO", "Part number?", "P-1");
  d.flags.constant = true;
  d.flags.flag_128 = true;
  d.lock_position = 1;
  EXPECT_EQ(body(d, DxfVersion::AC1015),
            (Pairs{{"100", "AcDbText"}, {"10", "0.0"},  {"20", "0.0"},   {"30", "0.0"},
                   {"40", "2.5"},       {"1", "P-1"},   {"50", "0.0"},   {"41", "1.0"},
                   {"51", "0.0"},       {"7", "Standard"}, {"71", "0"},  {"72", "0"},
                   {"11", "0.0"},       {"21", "0.0"},  {"31", "0.0"},   {"210", "0.0"},
                   {"220", "0.0"},      {"230", "1.0"}, {"100", "AcDbAttributeDefinition"},
                   {"3", "Part number?"}, {"2", "PARTNO"}, {"70", "130"}, {"73", "0"},
                   {"74", "0"}}));
  const Pairs p = body(d, DxfVersion::AC1024);
  EXPECT_EQ(only(p, {"280"}), (Pairs{{"280", "0"}, {"280", "1"}}));

  d.multiline = 1;
  const Pairs multi = body(d, DxfVersion::AC1032);
  std::size_t at = 0;
  while (at < multi.size() && multi[at].first != "74") ++at;
  ASSERT_LT(at + 2, multi.size());
  // The lock flag sits between 74 and this group, hence the offset of two.
  EXPECT_EQ(multi[at + 2], (std::pair<std::string, std::string>{"71", "4"}));  // flag value of ATTDEF
  EXPECT_EQ(only(multi, {"101"}).size(), 1u);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
