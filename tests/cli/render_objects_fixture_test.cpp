// Over the shared drawings: the visual styles, materials, groups, spatial filters and geodata of
// a converted drawing carry the names of the reference DXF, objects keep their extension
// dictionaries.
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/conversion_support.hpp"
#include "support/dxf_scan.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

// What the OBJECTS records of a file say: for the records of these kinds their name group, for
// every record its extension dictionary; and every handle the file defines.
struct ObjectRecordFacts {
  std::string kind;
  std::optional<std::string> name;
  std::optional<Handle> xdictionary;
};
struct ObjectFacts {
  std::map<Handle, ObjectRecordFacts> objects;
  std::set<Handle> handles;  // every group 5 of the file (entities and table records too)
};

const std::map<std::string, int> kNameCode = {
    {"MATERIAL", 1}, {"VISUALSTYLE", 2}, {"GROUP", 300}, {"SPATIAL_FILTER", 70}, {"GEODATA", 90}};

ObjectFacts object_facts(const std::string& text) {
  ObjectFacts out;
  std::size_t pos = 0;
  auto next_line = [&](std::string& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    line.assign(text, pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    return true;
  };
  std::string code, value, kind;
  bool in_objects = false;
  bool in_xdictionary = false;
  ObjectRecordFacts* current = nullptr;
  while (next_line(code) && next_line(value)) {
    const int c = std::atoi(code.c_str());
    const std::size_t first = value.find_first_not_of(' ');
    const std::string v = first == std::string::npos ? std::string() : value.substr(first);
    if (c == 0) {
      kind = v;
      current = nullptr;
      in_xdictionary = false;
      continue;
    }
    if (c == 5)
      if (const auto h = parse_dxf_handle(v)) {
        out.handles.insert(*h);
        if (in_objects && current == nullptr) {
          current = &out.objects[*h];
          current->kind = kind;
        }
      }
    if (c == 2 && kind == "SECTION") in_objects = v == "OBJECTS";
    if (current == nullptr) continue;
    if (c == 102) in_xdictionary = v == "{ACAD_XDICTIONARY";
    if (c == 360 && in_xdictionary && !current->xdictionary) current->xdictionary = parse_dxf_handle(v);
    if (const auto it = kNameCode.find(kind); it != kNameCode.end() && c == it->second && !current->name)
      current->name = v;
  }
  return out;
}

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RenderObjectFixtures, NamesAndExtensionDictionariesMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  ScratchDir scratch("render-objects");
  std::size_t compared = 0;
  std::size_t materials = 0;
  std::vector<std::string> outputs;
  for (const auto& dwg : r13_to_2018_drawings()) {
    const auto ref = reference_dxf(dwg);
    // One drawing of every release, the materials drawing and the largest: enough to meet every
    // kind while the test stays short under the sanitizers.
    const std::set<std::string> chosen = {"Leader", "material", "TS1", "example_r13", "example_r14"};
    if (ref.empty() || !chosen.contains(dwg.stem().string())) continue;
    const std::string id = drawing_id(dwg);
    SCOPED_TRACE(id);
    const std::string out = scratch.file(std::to_string(compared) + ".dxf");
    const ProgramRun run = convert(dwg, out, scratch.path().string());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const ObjectFacts expected = object_facts(file_text(ref));
    const ObjectFacts actual = object_facts(file_text(out));
    // The reference's writer adds records of its own (default styles under new handles, extension
    // dictionaries): only what both files hold is compared.
    // Releases before 2004 have no materials or visual styles: the reference's writer adds its
    // defaults to those, which the drawing cannot hold.
    const std::string release = dwg.parent_path().filename().string();
    const bool invented_styles = release == "r13" || release == "r14" || release == "r2000";
    std::vector<Handle> renamed;
    std::vector<Handle> missing;
    std::vector<Handle> lost;
    for (const auto& [h, e] : expected.objects) {
      const auto a = actual.objects.find(h);
      if (kNameCode.contains(e.kind)) {
        if (a == actual.objects.end()) {
          if (!(invented_styles && (e.kind == "MATERIAL" || e.kind == "VISUALSTYLE"))) missing.push_back(h);
        } else if (a->second.kind != e.kind || a->second.name != e.name) {
          renamed.push_back(h);
        }
        if (e.kind == "MATERIAL" && a != actual.objects.end()) ++materials;
      }
      if (e.xdictionary && a != actual.objects.end() && actual.handles.contains(*e.xdictionary) &&
          !a->second.xdictionary)
        lost.push_back(h);
    }
    EXPECT_TRUE(renamed.empty()) << renamed.size() << " records differ in kind or name, first 0x" << std::hex
                                 << (renamed.empty() ? 0 : renamed.front());
    EXPECT_TRUE(missing.empty()) << missing.size() << " records of the reference are not written, first 0x" << std::hex
                                 << (missing.empty() ? 0 : missing.front());
    EXPECT_TRUE(lost.empty()) << lost.size() << " objects lost their extension dictionary, first 0x" << std::hex
                              << (lost.empty() ? 0 : lost.front());
    outputs.push_back(out);
    ++compared;
  }
  EXPECT_GT(compared, 0u);
  EXPECT_GT(materials, 0u);
  if (const auto check = run_dxf_checker(outputs, scratch.path().string())) {
    EXPECT_EQ(check->status, 0) << check->out;
  }
}

}  // namespace
}  // namespace drevanto::testing
