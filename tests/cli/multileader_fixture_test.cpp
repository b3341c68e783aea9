// Leader.dwg of every release: the MULTILEADER records of our output against the reference
// DXF, field by field (leader-line vertices, content text, style, line type and arrowhead
// handles), the multileader styles by name and description, the context-data objects linked to
// their scales, and the strict checker over the outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/conversion_support.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "objects/context_data.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using Pair = std::pair<int, std::string>;
using Record = std::vector<Pair>;  // group 0 first

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

std::vector<Record> records_of(const std::string& dxf) {
  std::vector<Record> out;
  std::size_t pos = 0;
  while (pos < dxf.size()) {
    const std::size_t a = dxf.find('\n', pos);
    if (a == std::string::npos) break;
    const std::size_t b = dxf.find('\n', a + 1);
    const std::string code = trimmed(dxf.substr(pos, a - pos));
    const std::string value = trimmed(dxf.substr(a + 1, (b == std::string::npos ? dxf.size() : b) - a - 1));
    pos = b == std::string::npos ? dxf.size() : b + 1;
    const int c = std::atoi(code.c_str());
    if (c == 0) out.emplace_back();
    if (!out.empty()) out.back().emplace_back(c, value);
  }
  return out;
}

// What the comparison looks at in one MULTILEADER record.
struct MLeaderFields {
  std::vector<std::vector<double>> line_vertices;  // x, y, z of every vertex, per leader line
  std::string text;                                // the content text (304 of CONTEXT_DATA)
  std::map<int, std::string> handles;  // 340 style, 341 line type, 342 arrowhead, 343 text style
};

MLeaderFields fields_of(const Record& r) {
  MLeaderFields f;
  int depth = 0;  // 0 outside CONTEXT_DATA, 1 inside, 2 in LEADER, 3 in LEADER_LINE
  bool after_context = false;
  for (const auto& [c, v] : r) {
    if (c == 300 && v == "CONTEXT_DATA{") depth = 1;
    else if (c == 302 && v == "LEADER{" && depth == 1) depth = 2;
    else if (c == 304 && v == "LEADER_LINE{") {
      depth = 3;
      f.line_vertices.emplace_back();
    } else if (c == 305 && depth == 3) depth = 2;
    else if (c == 303 && depth == 2) depth = 1;
    else if (c == 301 && depth == 1) {
      depth = 0;
      after_context = true;
    } else if (depth == 1 && c == 304) f.text = v;
    else if (depth == 3 && (c == 10 || c == 20 || c == 30)) f.line_vertices.back().push_back(std::stod(v));
    else if (after_context && (c == 340 || c == 341 || c == 342 || c == 343) && !f.handles.contains(c)) f.handles[c] = v;
  }
  return f;
}

std::string value_of(const Record& r, int code) {
  for (const auto& [c, v] : r)
    if (c == code) return v;
  return {};
}

// Names of the MLEADERSTYLE objects, from the dictionary entries that point at them.
std::set<std::string> style_names(const std::vector<Record>& records) {
  std::set<std::string> handles, names;
  for (const auto& r : records)
    if (r.front().second == "MLEADERSTYLE") handles.insert(value_of(r, 5));
  for (const auto& r : records) {
    if (r.front().second != "DICTIONARY") continue;
    std::string name;
    for (const auto& [c, v] : r) {
      if (c == 3) name = v;
      if ((c == 350 || c == 360) && handles.contains(v)) names.insert(name);
    }
  }
  return names;
}

std::vector<Record> of_type(const std::vector<Record>& records, const std::string& type) {
  std::vector<Record> out;
  for (const auto& r : records)
    if (r.front().second == type) out.push_back(r);
  return out;
}

TEST(MultiLeaderFixture, LeaderDrawingsMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  ScratchDir scratch("mleader");
  std::vector<std::string> outputs;
  std::size_t compared = 0;
  for (const auto& folder : converted_release_folders()) {
    const auto dwg = fixtures_dir() / folder / "Leader.dwg";
    const auto ref = reference_dxf(dwg);
    if (!std::filesystem::exists(dwg) || ref.empty()) continue;
    SCOPED_TRACE(drawing_id(dwg));
    const std::string out = scratch.file(folder + ".dxf");
    const ProgramRun run = convert(dwg, out, scratch.path().string());
    ASSERT_EQ(run.status, 0) << run.out;
    outputs.push_back(out);
    const auto ours = records_of(read_text_file(out));
    const auto theirs = records_of(read_text_file(ref));
    const auto a = of_type(ours, "MULTILEADER");
    const auto b = of_type(theirs, "MULTILEADER");
    // The release-14 reference has no MULTILEADER record: its writer carries it as a proxy of
    // its bits, and so does ours, under the same handle.
    if (folder == "r14" && b.empty()) {
      EXPECT_TRUE(a.empty());
      const auto pa = of_type(ours, "ACAD_PROXY_ENTITY");
      const auto pb = of_type(theirs, "ACAD_PROXY_ENTITY");
      ASSERT_EQ(pa.size(), pb.size());
      for (std::size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(value_of(pa[i], 5), value_of(pb[i], 5));
      continue;
    }
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(value_of(a[i], 5), value_of(b[i], 5));
      const MLeaderFields fa = fields_of(a[i]);
      const MLeaderFields fb = fields_of(b[i]);
      EXPECT_EQ(fa.text, fb.text);
      EXPECT_EQ(fa.handles, fb.handles);
      ASSERT_EQ(fa.line_vertices.size(), fb.line_vertices.size());
      for (std::size_t l = 0; l < fa.line_vertices.size(); ++l) {
        ASSERT_EQ(fa.line_vertices[l].size(), fb.line_vertices[l].size());
        for (std::size_t k = 0; k < fa.line_vertices[l].size(); ++k)
          EXPECT_NEAR(fa.line_vertices[l][k], fb.line_vertices[l][k], 1e-9) << "line " << l << " value " << k;
      }
      // The style handle names an MLEADERSTYLE of the output.
      const std::string style = fa.handles.contains(340) ? fa.handles.at(340) : std::string();
      bool resolves = false;
      for (const auto& s : of_type(ours, "MLEADERSTYLE")) resolves = resolves || value_of(s, 5) == style;
      EXPECT_TRUE(resolves) << "style " << style;
      ++compared;
    }
    EXPECT_EQ(of_type(ours, "MLEADERSTYLE").size(), of_type(theirs, "MLEADERSTYLE").size());
    EXPECT_EQ(style_names(ours), style_names(theirs));
    EXPECT_FALSE(style_names(ours).empty());
    // Each style's description (3), override flag (295) and annotative flag (296) as the
    // reference has them, by handle.
    std::map<std::string, const Record*> by_handle;
    const auto their_styles = of_type(theirs, "MLEADERSTYLE");
    for (const auto& s : their_styles) by_handle[value_of(s, 5)] = &s;
    for (const auto& s : of_type(ours, "MLEADERSTYLE")) {
      if (!by_handle.contains(value_of(s, 5))) continue;
      for (const int code : {3, 295, 296})
        EXPECT_EQ(value_of(s, code), value_of(*by_handle.at(value_of(s, 5)), code)) << value_of(s, 5) << " " << code;
    }

    // Every context-data object of the read document that names a scale is linked to it.
    const std::vector<std::uint8_t> bytes = file_bytes(dwg);  // the reader keeps a view of them
    io::dwg::DwgReader reader(bytes);
    reader.failsafe = true;
    const auto read = reader.read();
    ASSERT_TRUE(read.has_value());
    std::size_t linked = 0;
    for (const auto& [h, box] : read->document.objects) {
      const auto* o = box.as<objects::ObjectContextData>();
      if (o == nullptr || o->scale_handle == kNoHandle) continue;
      const Handle* scale = read->document.context_data_scales.find(h);
      ASSERT_NE(scale, nullptr) << "context data " << h;
      EXPECT_EQ(*scale, o->scale_handle);
      ++linked;
    }
    EXPECT_GT(linked, 0u);
  }
  if (outputs.empty()) GTEST_SKIP() << "no Leader drawing with a reference DXF";
  EXPECT_GT(compared, 0u);
  if (dxf_checker_available()) {
    std::vector<std::string> args{dxf_check_tool().string(), "--strict"};
    args.insert(args.end(), outputs.begin(), outputs.end());
    const ProgramRun check = run_program("/usr/bin/python3", args, scratch.path().string());
    EXPECT_EQ(check.status, 0) << check.out;
  }
}

}  // namespace
}  // namespace drevanto::testing
