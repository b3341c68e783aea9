// Entity values of our output against the reference DXF the CAD program wrote of the same
// drawing: for each case, every reference record of the kind, matched by handle, must hold the
// same values under the group code (reals within 1e-6 relative, in order). Codes the reference
// does not write are not compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/conversion_support.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

// Values of one code in one record, in file order.
using Values = std::vector<std::string>;
// Handle -> (record type, code -> values).
using Records = std::map<std::string, std::pair<std::string, std::map<int, Values>>>;

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// Records of the ENTITIES and BLOCKS sections keyed by handle. Group 1 keeps its trailing blanks.
Records entity_records(const std::string& text) {
  Records out;
  const auto lines = dxf_lines(text);
  std::string section, type, handle;
  std::map<int, Values> groups;
  auto flush = [&] {
    if (!handle.empty() && (section == "ENTITIES" || section == "BLOCKS")) out[handle] = {type, std::move(groups)};
    groups.clear();
    handle.clear();
  };
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::atoi(std::string(lines[i]).c_str());
    std::string_view raw = lines[i + 1];
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string value = code == 1 ? std::string(raw) : trimmed(raw);
    if (code == 0) {
      flush();
      type = value;
      continue;
    }
    if (code == 2 && type == "SECTION") section = value;
    if (code == 5 && handle.empty()) handle = value;
    groups[code].push_back(value);
  }
  flush();
  return out;
}

bool same_value(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double x = std::strtod(a.c_str(), &end_a);
  const double y = std::strtod(b.c_str(), &end_b);
  if (a.empty() || b.empty() || *end_a != '\0' || *end_b != '\0') return false;
  return std::fabs(x - y) <= 1e-9 + 1e-6 * std::max(std::fabs(x), std::fabs(y));
}

struct Case {
  const char* drawing;  // "r2000/TS1"
  const char* type;     // record type of the reference
  std::vector<int> codes;
  std::size_t at_least;  // reference records of the type the drawing holds
  // When set, a code the reference leaves out stands for this value, which ours must then hold
  // or leave out too.
  const char* absent_means = nullptr;
};

TEST(EntityReferenceValues, RecordsHoldTheReferenceValues) {
  DREVANTO_REQUIRE_FIXTURES();
  const std::vector<Case> cases = {
      // Flag 70: 32 for a block drawn for this dimension alone, 128 for text moved by the user.
      {"r2000/TS1", "DIMENSION", {70, 10, 15}, 6},
      {"r13/example_r13", "DIMENSION", {70}, 9},
      {"r2018/LiveSection1", "DIMENSION", {70}, 1},
      // A polygonal clip boundary written closed; a wipeout's absent handles written as 0.
      {"r2007/Leader", "IMAGE", {71, 91, 14, 24}, 5},
      {"r13/example_r13", "WIPEOUT", {91, 14, 24, 340, 360}, 2},
      // A polygon mesh vertex says 64.
      {"r2000/TS1", "VERTEX", {70}, 12},
      // A frame's line break in caret form; the SAT header line without its trailing blank.
      {"r13/example_r13", "TOLERANCE", {1}, 1},
      {"r14/example_r14", "TOLERANCE", {1}, 1},
      {"r13/example_r13", "REGION", {1}, 2},
      // The extended data of an attribute joined to its insert; a 3D vertex's own reactors,
      // written ahead of the owner.
      {"r2000/TS1", "ATTRIB", {1001, 1070}, 1},
      {"r14/example_r14", "VERTEX", {102, 330}, 13},
      // The release-13 layout gives the status twice.
      {"r13/example_r13", "VIEWPORT", {68, 69}, 1},
      // No hook line where the release-14 short has bit 3 set.
      {"r14/Leader", "LEADER", {75}, 1, "0"},
      // From release 2010 the record holds no annotation box: the text annotation's extents.
      {"r2013/Leader", "LEADER", {40, 41}, 1},
      {"r2018/Leader", "LEADER", {40, 41}, 1},
      // (The 2D polylines of r2000/PolyLine2D are plain: LWPOLYLINE in ours, so neither they nor
      // their VERTEX records are compared; the POLYLINE form's vertices are the writer tests'.)
      // A frame's payload as the drawing holds it, in the CAD program's 32-byte pieces, with its
      // source-application text.
      {"r2000/TS1", "OLE2FRAME", {3, 90, 310, 1}, 1},
      // Embedded profiles and paths padded as the CAD program pads them, counted in whole bytes.
      {"r2004/Surface", "EXTRUDEDSURFACE", {90, 310}, 1},
      {"r2004/Surface", "LOFTEDSURFACE", {90, 310}, 1},
      {"r2004/Surface", "REVOLVEDSURFACE", {90, 310}, 1},
      {"r2004/Surface", "SWEPTSURFACE", {90, 310}, 1},
      // A multileader in a release-14 file: a proxy of the bits the drawing files it in, with
      // its class's number in the output's list, its graphics and its references.
      {"r14/Leader", "ACAD_PROXY_ENTITY", {8, 90, 91, 92, 310, 93, 340, 94}, 1},
      {"r14/example_r14", "ACAD_PROXY_ENTITY", {8, 90, 91, 92, 310, 93, 340, 94}, 1},
      // A SEQEND carries its owner's linetype and colour (plain 2D polylines are LWPOLYLINE from
      // release 2000 on, with no SEQEND).
      {"r2000/TS1", "SEQEND", {8, 6, 62}, 1},
      // The paper space's ENDBLK is the one the drawing holds for it, whatever its record names.
      {"r2000/entities-2d", "ENDBLK", {330, 8}, 3},
      {"r2000/entities-3d", "ENDBLK", {330, 8}, 3},
  };
  ScratchDir scratch("entity-reference");
  std::map<std::string, Records> ours_by_drawing;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drawing) + " " + c.type);
    const auto dwg = fixtures_dir() / (std::string(c.drawing) + ".dwg");
    const auto ref = reference_dxf(dwg);
    if (!std::filesystem::exists(dwg) || ref.empty()) {
      ADD_FAILURE() << "drawing or reference missing";
      continue;
    }
    auto it = ours_by_drawing.find(c.drawing);
    if (it == ours_by_drawing.end()) {
      std::string name = c.drawing;
      for (char& ch : name)
        if (ch == '/') ch = '_';
      const std::string out = scratch.file(name + ".dxf");
      const ProgramRun run = convert(dwg, out, scratch.path().string());
      ASSERT_EQ(run.status, 0) << run.out;
      it = ours_by_drawing.emplace(c.drawing, entity_records(read_text_file(out))).first;
    }
    const Records& ours = it->second;
    const Records theirs = entity_records(read_text_file(ref));
    std::size_t compared = 0;
    for (const auto& [handle, record] : theirs) {
      if (record.first != c.type) continue;
      ++compared;
      const auto o = ours.find(handle);
      ASSERT_NE(o, ours.end()) << "no record " << handle;
      ASSERT_EQ(o->second.first, c.type) << handle;
      for (const int code : c.codes) {
        const auto want = record.second.find(code);
        const auto got = o->second.second.find(code);
        const Values none;
        const Values& a = want == record.second.end() ? none : want->second;
        const Values& b = got == o->second.second.end() ? none : got->second;
        // Groups ours writes beyond the reference do not count; a value it lacks does.
        if (a.empty()) {
          if (c.absent_means != nullptr) {
            for (const std::string& v : b) {
              EXPECT_TRUE(same_value(c.absent_means, v)) << handle << " code " << code << ": ours '" << v << "'";
            }
          }
          continue;
        }
        ASSERT_EQ(a.size(), b.size()) << handle << " code " << code;
        for (std::size_t i = 0; i < a.size(); ++i)
          EXPECT_TRUE(same_value(a[i], b[i])) << handle << " code " << code << ": reference '" << a[i] << "', ours '"
                                              << b[i] << "'";
      }
    }
    EXPECT_GE(compared, c.at_least);
  }
}

// Releases 13 and 14 have no table: the CAD program writes each as an insert of the table's block,
// and so must we.
TEST(EntityReferenceValues, Release14TablesAreInsertsOfTheirBlocks) {
  DREVANTO_REQUIRE_FIXTURES();
  ScratchDir scratch("table-inserts");
  for (const char* drawing : {"r13/example_r13", "r14/example_r14"}) {
    SCOPED_TRACE(drawing);
    const auto dwg = fixtures_dir() / (std::string(drawing) + ".dwg");
    const auto ref = reference_dxf(dwg);
    if (!std::filesystem::exists(dwg) || ref.empty()) {
      ADD_FAILURE() << "drawing or reference missing";
      continue;
    }
    const std::string out = scratch.file(std::string(drawing).substr(4) + ".dxf");
    const ProgramRun run = convert(dwg, out, scratch.path().string());
    ASSERT_EQ(run.status, 0) << run.out;
    const Records ours = entity_records(read_text_file(out));
    std::size_t tables = 0;
    for (const auto& [handle, record] : entity_records(read_text_file(ref))) {
      const auto name = record.second.find(2);
      if (record.first != "INSERT" || name == record.second.end() || !name->second.at(0).starts_with("*T")) continue;
      ++tables;
      const auto o = ours.find(handle);
      ASSERT_NE(o, ours.end()) << handle;
      EXPECT_EQ(o->second.first, "INSERT") << handle;
      for (const int code : {2, 10, 20}) {
        const auto got = o->second.second.find(code);
        ASSERT_NE(got, o->second.second.end()) << handle << " code " << code;
        EXPECT_TRUE(same_value(record.second.at(code).at(0), got->second.at(0))) << handle << " code " << code;
      }
    }
    EXPECT_GE(tables, 1u);
  }
}

// A model the drawing holds in binary form, written as text: line for line the CAD program's text
// (ours ends with the terminator line, which the reference leaves out).
TEST(EntityReferenceValues, ModelerTextOfBinaryModelsHoldsTheReferenceLines) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto dwg = fixtures_dir() / "r2004/Surface.dwg";
  const auto ref = reference_dxf(dwg);
  if (!std::filesystem::exists(dwg) || ref.empty()) GTEST_SKIP() << "r2004/Surface or its reference missing";
  ScratchDir scratch("modeler-text-reference");
  const std::string out = scratch.file("surface.dxf");
  const ProgramRun run = convert(dwg, out, scratch.path().string());
  ASSERT_EQ(run.status, 0) << run.out;
  const Records ours = entity_records(read_text_file(out));
  const Records theirs = entity_records(read_text_file(ref));
  // The lofted surface holds spline surfaces and parameter-space curves.
  const auto want = theirs.find("34D");
  const auto got = ours.find("34D");
  ASSERT_NE(want, theirs.end());
  ASSERT_NE(got, ours.end());
  const Values& a = want->second.second.at(1);
  const Values& b = got->second.second.at(1);
  ASSERT_GE(a.size(), 300u);
  ASSERT_GE(b.size(), a.size());
  EXPECT_LE(b.size(), a.size() + 1);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "line " << i;
}

// Fit-point splines of fit tolerance zero, saved by the CAD program with the control points and
// knots it computes from the fit data: ours must compute the same. (A spline of a larger fit
// tolerance keeps its fit data only; those are not listed.)
TEST(EntityReferenceValues, FitSplinesHoldTheReferenceControlPoints) {
  DREVANTO_REQUIRE_FIXTURES();
  const std::vector<std::pair<const char*, const char*>> splines = {
      {"r13/example_r13", "16E"}, {"r14/example_r14", "16E"}, {"r2000/TS1", "225"}};
  const std::vector<int> codes = {70, 71, 72, 73, 74, 42, 43, 44, 40, 10, 20, 30, 11, 21, 31};
  ScratchDir scratch("fit-spline-reference");
  for (const auto& [drawing, handle] : splines) {
    SCOPED_TRACE(std::string(drawing) + " " + handle);
    const auto dwg = fixtures_dir() / (std::string(drawing) + ".dwg");
    const auto ref = reference_dxf(dwg);
    if (!std::filesystem::exists(dwg) || ref.empty()) {
      ADD_FAILURE() << "drawing or reference missing";
      continue;
    }
    std::string name = drawing;
    for (char& ch : name)
      if (ch == '/') ch = '_';
    const std::string out = scratch.file(name + ".dxf");
    const ProgramRun run = convert(dwg, out, scratch.path().string());
    ASSERT_EQ(run.status, 0) << run.out;
    const Records ours = entity_records(read_text_file(out));
    const Records theirs = entity_records(read_text_file(ref));
    const auto want = theirs.find(handle);
    const auto got = ours.find(handle);
    ASSERT_NE(want, theirs.end());
    ASSERT_NE(got, ours.end());
    ASSERT_EQ(got->second.first, "SPLINE");
    for (const int code : codes) {
      SCOPED_TRACE(code);
      const auto& a = want->second.second.at(code);
      const auto it = got->second.second.find(code);
      ASSERT_NE(it, got->second.second.end());
      const Values& b = it->second;
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        char* end = nullptr;
        const double x = std::strtod(a[i].c_str(), &end);
        const double y = std::strtod(b[i].c_str(), &end);
        // The CAD program's own values to 1e-12 of their size.
        EXPECT_NEAR(x, y, 1e-12 * std::max(1.0, std::fabs(x))) << "reference '" << a[i] << "', ours '" << b[i] << "'";
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::testing::DREVANTO_TEST_FILE_ID
