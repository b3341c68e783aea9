/*
 * Builds R12Drawing values by hand and compares the DXF text that synthesize_dxf makes of them,
 * where each pair is a code line followed by a value line. The text is the rendering of the list
 * from synthesize_pairs, and control characters are escaped only in that last step. No drawing
 * file is decoded here.
 */
#include <gtest/gtest.h>

#include "io/dwg/r12/r12_decoder.hpp"
#include "support/dxf_scan.hpp"

namespace drevanto::io::dwg::r12::DREVANTO_TEST_FILE_ID {
namespace {

// The header section is the same for each drawing compared in full below, so those tests spell out
// only what follows it.
constexpr std::string_view kHeader = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";

// TABLES and ENTITIES are written even when empty; BLOCKS is not.
TEST(R12Synthesis, EmptyDrawingText) {
  const R12Drawing d;
  EXPECT_EQ(synthesize_dxf(d), std::string(kHeader) +
                                   "0\nSECTION\n2\nTABLES\n0\nENDSEC\n"
                                   "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n"
                                   "0\nEOF\n");
}

TEST(R12Synthesis, TablesEntitiesAndBlocksInTheirSections) {
  R12Drawing d;
  d.tables[static_cast<std::size_t>(TableId::Layer)] = {{"LAYER", {{2, "0"}, {70, "0"}}}};
  d.tables[static_cast<std::size_t>(TableId::Block)] = {{"BLOCK_RECORD", {{2, "A"}, {70, "0"}}}};
  // Filled only to show that it is left out, like the BLOCK table above it.
  d.tables[static_cast<std::size_t>(TableId::Vx)] = {{"VX", {{2, ""}, {70, "0"}}}};
  d.entities = {{"LINE", {{8, "0"}, {10, "1"}}}};
  EXPECT_EQ(synthesize_dxf(d), std::string(kHeader) +
                                   "0\nSECTION\n2\nTABLES\n"
                                   "0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n0\nENDTAB\n"
                                   "0\nENDSEC\n"
                                   "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n0\nENDSEC\n"
                                   "0\nEOF\n")
      << "no BLOCKS section without block records; the BLOCK and VX tables stay out";

  // BLOCKS comes after ENTITIES, directly before EOF, so code that expects the blocks first would
  // not fit this text.
  d.blocks = {{"BLOCK", {{2, "A"}}}, {"ENDBLK", {}}};
  const auto text = synthesize_dxf(d);
  EXPECT_NE(text.find("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n"), std::string::npos);
}

TEST(R12Synthesis, HostileValuesCannotAddPairs) {
  struct Case {
    const char* name;
    // A std::string, because one value holds a NUL that would end a C string.
    std::string value;
    const char* line;  // the value's line in the text
  };
  // A control character becomes a caret and the character whose code differs in bit 0x40: 0x0A
  // gives ^J, 0x00 gives ^@ and 0x7F gives ^?. A caret already in the value gets a space after it,
  // so a literal "^J" stays distinct from an escaped line feed.
  const Case cases[] = {
      {"line feeds", "A\n0\nLINE\n8\n0", "A^J0^JLINE^J8^J0"},
      {"CR LF and tab", "x\r\ny\tz\r", "x^M^Jy^Iz^M"},
      {"carets stay carets", "^J and ^", "^ J and ^ "},
      {"other controls", std::string("a\0b\x7F", 4), "a^@b^?"},
      {"plain", "Mounting Holes", "Mounting Holes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    R12Drawing d;
    d.entities = {{"TEXT", {{8, "0"}, {1, c.value}, {40, "1"}}}};
    const auto text = synthesize_dxf(d);
    EXPECT_NE(text.find("\n1\n" + std::string(c.line) + "\n40\n1\n"), std::string::npos) << text;
    const auto scan = drevanto::testing::scan_dxf(text);
    ASSERT_TRUE(scan.ok()) << scan.error;
    std::size_t records = 0;
    // Unescaped, the first case would put a 0 / LINE pair into the section and the count would be
    // 2.
    for (const auto& r : scan.records) records += r.section == "ENTITIES" ? 1 : 0;
    EXPECT_EQ(records, 1u) << "one TEXT and nothing else";
  }
}

TEST(R12Synthesis, PairsAreTheTextsSource) {
  R12Drawing d;
  d.entities = {{"TEXT", {{1, "a\nb"}}}};
  const auto pairs = synthesize_pairs(d);
  ASSERT_GE(pairs.size(), 3u);
  EXPECT_EQ(pairs.back(), (R12Pair{0, "EOF"}));
  // The pair list keeps the value as it is; only the text form escapes it.
  bool found = false;
  for (const auto& p : pairs) found = found || (p.code == 1 && p.value == "a\nb");
  EXPECT_TRUE(found);
  EXPECT_EQ(render_dxf_text(pairs), synthesize_dxf(d));
}

}  // namespace
}  // namespace drevanto::io::dwg::r12
