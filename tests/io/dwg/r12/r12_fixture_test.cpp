// The release-12 drawings of the shared fixtures: every one decodes, its DXF text loads in the
// checker, and the two with a reference DXF have the reference's entities and names.
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "cli/run_program.hpp"
#include "io/dwg/r12/r12_decoder.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"
#include "support/scratch.hpp"

namespace drevanto::io::dwg::r12::DREVANTO_TEST_FILE_ID {
namespace {

using drevanto::testing::DxfScan;

std::map<std::string, std::size_t> kinds(const DxfScan& s) {
  std::map<std::string, std::size_t> out;
  for (const auto& [container, counts] : s.entities)
    for (const auto& [kind, n] : counts) out[kind] += n;
  return out;
}

std::size_t total(const std::map<std::string, std::size_t>& k, std::initializer_list<const char*> leave_out) {
  std::size_t n = 0;
  for (const auto& [kind, count] : k)
    if (std::none_of(leave_out.begin(), leave_out.end(), [&](const char* x) { return kind == x; })) n += count;
  return n;
}

TEST(R12Fixture, EveryDrawingDecodesAndLoads) {
  const auto drawings = drevanto::testing::fixture_drawings("r12");
  if (drawings.empty()) GTEST_SKIP() << "no release-12 fixtures";
  const drevanto::testing::ScratchDir scratch_dir("r12-fixture");
  const std::string scratch = scratch_dir.path().string();
  std::vector<std::string> outputs;
  for (const auto& path : drawings) {
    SCOPED_TRACE(path.filename().string());
    const auto d = decode_drawing(drevanto::testing::file_bytes(path));
    ASSERT_TRUE(d.has_value()) << d.error().message();
    const auto text = synthesize_dxf(*d);
    const auto scan = drevanto::testing::scan_dxf(text);
    ASSERT_TRUE(scan.ok()) << scan.error;
    EXPECT_EQ(scan.acadver, "AC1009");
    EXPECT_FALSE(d->entities.empty());
    outputs.push_back(scratch + "/" + path.stem().string() + ".dxf");
    std::ofstream(outputs.back(), std::ios::binary) << text;
  }
  const auto checker = drevanto::testing::dxf_check_tool();
  if (!std::filesystem::exists(checker) ||
      drevanto::testing::run_program("/usr/bin/python3", {"-c", "import ezdxf"}, scratch).status != 0)
    GTEST_SKIP() << "no DXF checker";
  for (const auto& out : outputs) {
    SCOPED_TRACE(out);
    // Loaded strictly with no audit error. The checker's auditor still re-links the SEQEND of a
    // polyline inside a block (its own handling of release-12 owners), so its exit status is
    // not the measure here.
    const auto run = drevanto::testing::run_program("/usr/bin/python3", {checker.string(), "--strict", out}, scratch);
    EXPECT_NE(run.out.find("\"loaded\": \"strict\""), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("\"audit_errors\": 0,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"lint_errors\": 0,"), std::string::npos) << run.out;
  }
}

TEST(R12Fixture, MatchesTheReferenceDrawings) {
  const std::pair<const char*, std::size_t> cases[] = {{"entities-2d", 23}, {"entities-3d", 24}};
  const auto root = drevanto::testing::fixtures_dir();
  if (root.empty()) GTEST_SKIP() << "no fixtures";
  for (const auto& [name, entity_count] : cases) {
    SCOPED_TRACE(name);
    const auto dwg = root / "r12" / (std::string(name) + ".dwg");
    const auto ref_path = drevanto::testing::reference_dxf(dwg);
    if (!std::filesystem::exists(dwg) || ref_path.empty()) GTEST_SKIP() << "fixture absent";
    const auto d = decode_drawing(drevanto::testing::file_bytes(dwg));
    ASSERT_TRUE(d.has_value()) << d.error().message();
    const auto ours = drevanto::testing::scan_dxf(synthesize_dxf(*d));
    const auto ref = drevanto::testing::scan_dxf_file(ref_path);
    ASSERT_TRUE(ours.ok() && ref.ok()) << ours.error << ref.error;
    EXPECT_EQ(kinds(ours), kinds(ref));
    EXPECT_EQ(total(kinds(ours), {"ATTRIB", "VERTEX", "SEQEND"}), entity_count);
    // (The reference merges the two *ACTIVE viewports of a tiled layout into one, so VPORT differs.)
    for (const char* table : {"LAYER", "STYLE", "LTYPE", "APPID"}) {
      SCOPED_TRACE(table);
      EXPECT_EQ(ours.table_names.count(table) ? ours.table_names.at(table) : std::vector<std::string>{},
                ref.table_names.count(table) ? ref.table_names.at(table) : std::vector<std::string>{});
    }
    EXPECT_EQ(ours.block_names, ref.block_names);

    // The shape keeps its number and its shape file's style.
    const EntityRecord* shape = nullptr;
    for (const auto& e : d->entities)
      if (e.type == "SHAPE") shape = &e;
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(*shape->find(70), "131");
    EXPECT_EQ(*shape->find(2), "131");
    ASSERT_NE(shape->find(7), nullptr);
    EXPECT_EQ(*shape->find(50), "29.999999999999996");
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::r12
