// The data and DGN line-style objects of the real drawings: each is built (or kept raw), written
// as often as the reference DXF has it, and no record kept raw is lost without being counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "objects/all.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"
#include "support/scratch.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// The match is exact and case-sensitive, so a record type in another letter case is not counted.
// The list holds the names as they stand after group 0 in the written and reference DXF.
bool is_data_or_dgn_name(const std::string& name) {
  static const char* const kNames[] = {"BREAKPOINTREF", "BREAKDATA", "CELLSTYLEMAP", "ACDSRECORD", "ACDSSCHEMA",
                                       "IDBUFFER", "INDEX", "LAYER_INDEX", "LONG_TRANSACTION",
                                       "PARTIAL_VIEWING_FILTER", "TABLEGEOMETRY", "LSDEFINITION",
                                       "LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT", "LSSTROKEPATTERNCOMPONENT",
                                       "LSPOINTCOMPONENT", "LSINTERNALCOMPONENT"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// A name without records gets no key, so callers must take a missing key as zero. Two CELLSTYLEMAP
// records and a LINE in OBJECTS give {CELLSTYLEMAP: 2}.
std::map<std::string, std::size_t> objects_by_name(const drevanto::testing::DxfScan& scan) {
  std::map<std::string, std::size_t> out;
  for (const auto& r : scan.records)
    if (r.section == "OBJECTS" && is_data_or_dgn_name(r.type)) ++out[r.type];
  return out;
}

// For each drawing that opens, three tallies are set against each other: the objects in the
// document, the records in the DXF written from it, and the records in the reference DXF where
// there is one. The totals kept across drawings are checked at the end, so that a run in which
// nothing was built cannot pass.
TEST(DataObjectFixtures, BuiltWrittenAndCountedAsTheReferenceHasThem) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t built = 0;
  std::size_t compared = 0;
  std::size_t with_cell_style_maps = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto out = reader.read();
    // A drawing that does not open is passed over here; the totals after the loop still demand
    // that some drawing gave objects.
    if (!out) continue;
    std::map<std::string, std::size_t> in_document;
    std::size_t stored = 0;
    for (const auto& [h, box] : out->document.objects) {
      if (const auto* d = box.as<objects::DataObject>()) ++in_document[std::string(d->dxf_name())];
      // Line-style objects share one key that is no DXF record name: they count towards `built`,
      // but no lookup by a record's name finds them.
      if (box.as<objects::DgnLineStyle>() != nullptr) ++in_document["LS*"];
      if (box.as<objects::StoredRecordObject>() != nullptr) ++stored;
    }
    // The sum is taken before the lookups below, since operator[] on this map adds a zero entry
    // for each name it does not find.
    for (const auto& [name, n] : in_document) built += n;
    // Every cell-style map decodes: none is kept raw and no diagnostic names one.
    for (const auto& [h, box] : out->document.objects) {
      if (const auto* raw = box.as<objects::StoredRecordObject>()) {
        EXPECT_NE(raw->dxf_name, "CELLSTYLEMAP") << h;
      }
    }
    for (const auto& d : out->stats.diagnostics) EXPECT_EQ(d.message.find("CELLSTYLEMAP"), std::string::npos) << d.message;
    if (in_document["CELLSTYLEMAP"] > 0) ++with_cell_style_maps;

    std::string text;
    dxf::writer::DxfTextWriter w(text);
    dxf::writer::DocumentWriteReport report;
    // Writing in the drawing's own version keeps the counts comparable with the document just
    // read. A failed write ends the whole test, as nothing after it would have a text to scan.
    ASSERT_TRUE(dxf::writer::write_dxf_document(w, out->document, out->document.version, &report));
    const auto scan = drevanto::testing::scan_dxf(text);
    ASSERT_TRUE(scan.error.empty()) << scan.error;
    const auto written = objects_by_name(scan);
    // Every data object is written (a DUMMY, OBJECT_PTR or a line-style object is not counted
    // by name here).
    for (const auto& [name, n] : written) {
      SCOPED_TRACE(name);
      // A name the document does not hold reads as 0, so a record written without an object behind
      // it fails here.
      EXPECT_EQ(n, in_document[name]);
    }
    // A record kept raw is never left out: it is written as a proxy object.
    std::size_t stored_left_out = 0;
    for (const auto& o : report.left_out_objects)
      if (o.kind == static_cast<std::uint8_t>(objects::ObjectType::StoredRecord)) ++stored_left_out;
    EXPECT_EQ(stored_left_out, 0u);
    std::size_t proxies = 0;
    for (const auto& r : scan.records)
      if (r.section == "OBJECTS" && r.type == "ACAD_PROXY_OBJECT") ++proxies;
    // This is a lower bound, because the count takes in every proxy record in OBJECTS, whatever it
    // was made from. With 3 raw records in the document, 3 or more proxies pass and 2 fail.
    EXPECT_GE(proxies, stored);

    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    const auto ref = objects_by_name(drevanto::testing::scan_dxf(drevanto::testing::read_text_file(ref_path)));
    // The references' cell-style maps are made on export from the table styles (their drawings
    // hold none): only a kind the drawing itself stores is compared.
    for (const auto& [name, n] : ref) {
      SCOPED_TRACE(name);
      // With 2 cell-style maps in the reference and none in the document, the name is skipped and
      // not counted as compared.
      if (in_document[name] == 0) continue;
      const auto it = written.find(name);
      // A kind missing from the written file counts as 0, so one that both the document and the
      // reference hold but the writer dropped is caught here: 0 against 2, say.
      EXPECT_EQ(it == written.end() ? 0u : it->second, n);
      // This counts names within drawings, not drawings, and is only recorded as a test property,
      // so a run without any reference DXF can still pass.
      ++compared;
    }
  }
  EXPECT_GT(built, 0u);
  EXPECT_GT(with_cell_style_maps, 0u);
  std::printf("drawings whose cell-style maps all decode: %zu\n", with_cell_style_maps);
  RecordProperty("compared_with_reference", static_cast<int>(compared));
}

// Each chosen drawing goes through the command-line converter in a process of its own, and the DXF
// it leaves on disk is then read back and checked. Without the checker the test is skipped before
// any conversion starts.
TEST(DataObjectFixtures, DrawingsWithCellStyleMapsAndAcdsRecordsPassTheStrictCheck) {
  DREVANTO_REQUIRE_FIXTURES();
  if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not installed";
  std::size_t checked = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const std::string release = path.parent_path().filename().string();
    const std::string stem = path.stem().string();
    // Release and stem are tested together, so a drawing with the same stem in another release's
    // directory is not taken.
    if (!((release == "r2018" && (stem == "LiveSection1" || stem == "sample_2018")) ||
          (release == "r2007" && stem == "Arc") || (release == "r2000" && stem == "TS1")))
      continue;
    SCOPED_TRACE(path.string());
    const drevanto::testing::ScratchDir scratch("dataobj-check");
    const auto& dir = scratch.path();
    std::filesystem::create_directories(dir);
    const std::string name = release + "-" + stem;
    const auto converted = dir / (name + "-converted.dxf");
    const std::string cmd = std::string(DREVANTO_CLI_PATH) + " -o " + converted.string() + " " + path.string() +
                            " > /dev/null 2>&1";
    // The converter's output is discarded, so the command itself is the failure message and can be
    // run again by hand.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto run = drevanto::testing::check_dxf_text(drevanto::testing::read_text_file(converted), dir, name, true);
    EXPECT_EQ(run.status, 0) << run.report;
    ++checked;
  }
  // If none of the named drawings is among the fixtures the loop checks nothing, and this makes
  // that a failure.
  EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace drevanto::io::dwg
