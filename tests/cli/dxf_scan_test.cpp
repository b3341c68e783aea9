// The test-side DXF scanner on small hand-written files, and on the reference files it is used
// to compare with.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

// Builds small DXF texts and checks what scan_dxf makes of them, down to record order, line
// numbers and error messages. This helper ends each string, the last included, with the chosen
// line ending, so kSmallFile must keep alternating code and value. The first test scans that list
// with both endings and addresses records by index, so adding or moving an entry there shifts the
// expected indexes and line numbers. The remaining tests cover broken input, the parsing of single
// handles and the reference files on disk.
std::string dxf(const std::vector<std::string>& pairs, const char* eol = "\r\n") {
  std::string s;
  for (const auto& p : pairs) s += p + eol;
  return s;
}

// Code and value lines, in order.
const std::vector<std::string> kSmallFile = {
    "  0", "SECTION", "  2", "HEADER",
    "  9", "$ACADVER", "  1", "AC1015",
    "  9", "$HANDSEED", "  5", "40",
    "  9", "$CMLSTYLE", "  2", "Standard",
    "  9", "$INTERFEREOBJVS", "345", "2A",
    "  0", "ENDSEC",
    "  0", "SECTION", "  2", "TABLES",
    "  0", "TABLE", "  2", "LAYER", "  5", "2", "330", "0", "100", "AcDbSymbolTable", " 70", "2",
    "  0", "LAYER", "  5", "10", "330", "2", "100", "AcDbLayerTableRecord", "  2", "0", " 70", "0",
    "  0", "LAYER", "  5", "11", "102", "{ACAD_REACTORS", "330", "FF", "102", "}", "330", "2", "  2", "Walls",
    "390", "F", "347", "0",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "DIMSTYLE", "  5", "A", "330", "0",
    "  0", "DIMSTYLE", "105", "27", "330", "A", "  2", "Standard", "340", "11",
    "  0", "ENDTAB",
    "  0", "ENDSEC",
    "  0", "SECTION", "  2", "BLOCKS",
    "  0", "BLOCK", "  5", "20", "330", "1F", "100", "AcDbEntity", "  8", "0", "  2", "Door", " 70", "0",
    "  0", "LINE", "  5", "21", "330", "1F", "  8", "0",
    "  0", "ARC", "  5", "22", "330", "1F", "  8", "0",
    "  0", "ENDBLK", "  5", "23", "330", "1F",
    "  0", "ENDSEC",
    "  0", "SECTION", "  2", "ENTITIES",
    "  0", "LINE", "  5", "30", "330", "1F", "  8", "Walls", "1001", "APP", "1005", "DEAD",
    "  0", "LINE", "  5", "31", "330", "1F", " 67", "1",
    "  0", "INSERT", "  5", "32", "330", "1F", "  2", "Door", "320", "BEEF",
    "  0", "ENDSEC",
    "  0", "SECTION", "  2", "OBJECTS",
    "  0", "LAYOUT", "  5", "33", "102", "{ACAD_XDICTIONARY", "360", "34", "102", "}", "330", "1A",
    "100", "AcDbPlotSettings", "  1", "page setup", "100", "AcDbLayout", "  1", "Layout1", "330", "1F",
    "  0", "ENDSEC",
    "  0", "EOF",
};

TEST(DxfScanTest, RecordsHandlesAndReferences) {
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
    const DxfScan s = scan_dxf(dxf(kSmallFile, eol));
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.crlf, eol[0] == '\r');
    EXPECT_EQ(s.sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
    EXPECT_EQ(s.acadver, "AC1015");
    // Handles are hexadecimal, so the text 40 means 64. The seed has its own field and is not
    // among header_handles, which holds just the group 345 variable.
    EXPECT_EQ(s.handseed, 0x40u);
    ASSERT_EQ(s.header_handles.size(), 1u);
    EXPECT_EQ(s.header_handles[0].variable, "$INTERFEREOBJVS");
    EXPECT_EQ(s.header_handles[0].handle, 0x2Au);

    // TABLE, BLOCK and ENDBLK count as records; SECTION, ENDSEC, ENDTAB and EOF do not. Later
    // checks index into this list, so a wrong count must stop the test here.
    ASSERT_EQ(s.records.size(), 13u);
    const DxfRecord& walls = s.records[2];
    EXPECT_EQ(walls.type, "LAYER");
    EXPECT_EQ(walls.table, "LAYER");
    EXPECT_EQ(walls.name, "Walls");
    EXPECT_EQ(walls.handle, 0x11u);
    EXPECT_EQ(walls.owner, 0x2u);  // the reactor before it is no owner
    EXPECT_EQ(walls.reactors, std::vector<Handle>{0xFF});
    // The three are 330, 390 and 347; the last holds 0, so null handles are listed too. The 330
    // inside the reactor braces goes to reactors and is left out.
    ASSERT_EQ(walls.refs.size(), 3u);
    EXPECT_EQ(walls.refs[1].code, 390);
    EXPECT_EQ(walls.refs[1].handle, 0xFu);
    // Lines count from 1, and a record is placed at its group code 0: 50 lines precede this one.
    EXPECT_EQ(walls.line, 51u);

    const DxfRecord& dimstyle = s.records[4];
    EXPECT_EQ(dimstyle.type, "DIMSTYLE");
    // A DIMSTYLE record carries its handle in group 105 instead of 5.
    EXPECT_EQ(dimstyle.handle, 0x27u);

    EXPECT_EQ(s.records[5].block, "Door");
    EXPECT_EQ(s.records[6].block, "Door");
    EXPECT_EQ(s.records[8].block, "Door");  // ENDBLK
    EXPECT_TRUE(s.records[9].refs.size() == 1) << "the 1005 of the extended data is not checked";
    // Group 320 of the INSERT goes to loose, apart from refs, so its target BEEF is not taken for
    // an ordinary reference.
    EXPECT_EQ(s.records[11].loose.size(), 1u);

    const DxfRecord& layout = s.records[12];
    // Group 1 occurs twice in this record; the one after the AcDbLayout marker is the name, not
    // the "page setup" after AcDbPlotSettings.
    EXPECT_EQ(layout.layout_name, "Layout1");
    EXPECT_EQ(layout.owner, 0x1Au);  // the extension dictionary comes first but is no owner
    // 360, 330 with 1A and 330 with 1F. The first 330 outside braces is the owner, and the later
    // one stays a plain reference.
    ASSERT_EQ(layout.refs.size(), 3u);
    EXPECT_EQ(layout.refs[0].code, 360);

    EXPECT_EQ(s.table_names.at("LAYER"), (std::vector<std::string>{"0", "Walls"}));
    EXPECT_EQ(s.table_names.at("DIMSTYLE"), std::vector<std::string>{"Standard"});
    EXPECT_EQ(s.block_names, std::vector<std::string>{"Door"});
    EXPECT_EQ(s.layout_names, std::vector<std::string>{"Layout1"});
    // BLOCK and ENDBLK belong to the block but are not counted as its entities.
    EXPECT_EQ(s.entities.at(block_container("Door")), (DxfKindCounts{{"ARC", 1}, {"LINE", 1}}));
    EXPECT_EQ(s.entities.at(std::string(kModelSpace)), (DxfKindCounts{{"INSERT", 1}, {"LINE", 1}}));
    // Group 67 with value 1 moves this LINE to paper space, although its owner 1F is the same as
    // that of the model space entities.
    EXPECT_EQ(s.entities.at(std::string(kPaperSpace)), (DxfKindCounts{{"LINE", 1}}));
  }
}

TEST(DxfScanTest, MalformedFilesStopWithAnError) {
  const struct {
    const char* label;
    std::string text;
    const char* error;
  } cases[] = {
      {"code that is no number", "  0\r\nSECTION\r\nxx\r\nHEADER\r\n", "line 3: group code expected"},
      {"code without a value", "  0\r\nSECTION\r\n  2\r\n", "line 3: group code without a value"},
      {"handle group holding text", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n330\r\nzz\r\n",
       "line 7: handle group with a value that is no handle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(scan_dxf(c.text).error, c.error);
  }
  // Empty text is a valid scan with nothing in it, whereas a file that cannot be opened is an
  // error.
  EXPECT_TRUE(scan_dxf("").ok());
  EXPECT_FALSE(scan_dxf_file("/nonexistent/file.dxf").ok());
}

TEST(DxfScanTest, HandleValues) {
  EXPECT_EQ(parse_dxf_handle("1F"), 0x1Fu);
  EXPECT_EQ(parse_dxf_handle(" 1f "), 0x1Fu);
  // Sixteen digits fill all 64 bits. The next value is 2^64, one too many, and must be refused
  // rather than wrap to 0.
  EXPECT_EQ(parse_dxf_handle("FFFFFFFFFFFFFFFF"), ~Handle{0});
  EXPECT_FALSE(parse_dxf_handle("10000000000000000"));
  EXPECT_FALSE(parse_dxf_handle(""));
  // The whole text must be hexadecimal; stopping at the G and returning 1 would be wrong.
  EXPECT_FALSE(parse_dxf_handle("1G"));
  EXPECT_FALSE(parse_dxf_handle("-1"));
}

// The scanner reads every reference file; their handles are unique, as a CAD program writes them.
TEST(DxfScanTest, ReadsTheReferenceFiles) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t seen = 0;
  for (const auto& dwg : fixture_drawings()) {
    const auto ref = reference_dxf(dwg);
    // Drawings without a reference file are passed over; the check on seen at the end keeps the
    // test from passing when that happens to all of them.
    if (ref.empty()) continue;
    SCOPED_TRACE(ref.string());
    const DxfScan s = scan_dxf_file(ref);
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_FALSE(s.acadver.empty());
    EXPECT_FALSE(s.table_names.empty());
    std::set<Handle> handles;
    std::size_t with_handle = 0;
    for (const auto& r : s.records)
      if (r.handle) {
        ++with_handle;
        handles.insert(*r.handle);
      }
    // The set merges equal handles, so a duplicate makes it smaller than the count: 1F on two
    // records gives 1 against 2.
    EXPECT_EQ(handles.size(), with_handle);
    ++seen;
  }
  EXPECT_GT(seen, 0u);
}

}  // namespace
}  // namespace drevanto::testing
