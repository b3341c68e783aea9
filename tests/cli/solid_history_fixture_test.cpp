// The solid histories of the fixture drawings: every history record and node the drawing holds is
// written, and every handle such a record carries names a record of the output or is 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/pipeline.hpp"
#include "objects/dynamic_block.hpp"
#include "support/fixtures.hpp"
#include "support/scratch.hpp"

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

struct Group {
  int code;
  std::string value;
};

// Pairs the lines of a DXF text, code first and value second, and keeps their order, which the
// test relies on to find where a record starts and ends. A last code line without a value is
// dropped.
std::vector<Group> groups_of(const std::string& text) {
  std::vector<Group> out;
  std::istringstream in(text);
  std::string code, value;
  const auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    // A line of blanks is already empty here, and erasing up to npos leaves it so.
    s.erase(0, s.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    out.push_back({std::atoi(code.c_str()), value});
  }
  return out;
}

// Codes whose value refers to another record, such as 330 or 360. Groups 5 and 105, which give a
// record its own handle, are outside these ranges.
bool is_handle_code(int c) { return (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || (c >= 480 && c <= 481); }

TEST(SolidHistoryFixtures, HistoriesAreWrittenWithResolvableHandles) {
  DREVANTO_REQUIRE_FIXTURES();
  // The drawings known to keep solid histories.
  const char* names[] = {"r14/example_r14.dwg", "r2000/Cone.dwg", "r2000/TS1.dwg"};
  // Counts over all the drawings, so that a run where none was present ends as skipped and not as
  // passed.
  std::size_t seen = 0;
  for (const char* name : names) {
    const auto path = drevanto::testing::fixtures_dir() / name;
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(name);
    auto read = read_drawing(drevanto::testing::file_bytes(path));
    ASSERT_TRUE(read);
    document::CadDocument& doc = read->document;
    std::set<std::string> history_handles;
    for (const auto& [h, box] : doc.objects) {
      const auto* d = objects::object_cast<objects::DynamicBlockData>(box.get());
      if (d == nullptr) continue;
      if (d->data.kind != objects::DynamicBlockKind::SolidHistory &&
          d->data.kind != objects::DynamicBlockKind::SolidHistoryNode)
        continue;
      EXPECT_TRUE(objects::has_declared_shape(d->data)) << d->dxf_name;
      // The set holds handles as the output text spells them, upper case and without a prefix,
      // because the two sides are compared as strings.
      std::string hex = hex_upper(h);
      if (hex.starts_with("0x")) hex.erase(0, 2);
      history_handles.insert(hex);
    }
    ASSERT_FALSE(history_handles.empty()) << "the drawing's solid histories were not read";
    seen += history_handles.size();

    // The handles were gathered before this step, so a history record lost in fixing, preparing or
    // writing shows in the comparison below.
    const FixResult fixes = fix_drawing(doc, std::nullopt);
    const PreparedDrawing prepared = prepare_drawing(doc);
    const auto text = write_drawing(prepared, fixes);
    ASSERT_TRUE(text);
    const auto groups = groups_of(*text);
    std::set<std::string> defined;
    // A handle counts as defined only where it directly follows the 0 group that opens a record: 0
    // LINE then 5 2A adds "2A". Dimension styles use 105 in place of 5.
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
      if (groups[i].code == 0 && (groups[i + 1].code == 5 || groups[i + 1].code == 105)) defined.insert(groups[i + 1].value);
    std::set<std::string> written;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].code != 0) continue;
      const std::string handle = i + 1 < groups.size() ? groups[i + 1].value : "";
      // Releases 13 and 14 carry the histories as proxies, whose references must resolve too.
      const bool proxy = groups[i].value == "ACAD_PROXY_OBJECT" && history_handles.contains(handle);
      if (!groups[i].value.starts_with("ACSH_") && !proxy) continue;
      written.insert(handle);
      // The record runs up to the next 0 group or the end of the text. The target may be defined
      // before or after it, which is why `defined` is filled from the whole text first.
      for (std::size_t j = i + 1; j < groups.size() && groups[j].code != 0; ++j)
        if (is_handle_code(groups[j].code) && groups[j].value != "0") {
          EXPECT_TRUE(defined.contains(groups[j].value))
              << groups[i].value << " " << handle << " group " << groups[j].code << " -> " << groups[j].value;
        }
    }
    // Equality works both ways: it fails for a history that was not written and for an ACSH_
    // record whose handle is not among those read.
    EXPECT_EQ(written, history_handles);
    if (drevanto::testing::dxf_checker_available()) {
      const drevanto::testing::ScratchDir scratch("solid-history");
      const auto run = drevanto::testing::check_dxf_text(*text, scratch.path(), path.stem().string(), true);
      EXPECT_EQ(run.status, 0) << run.report;
    }
  }
  if (seen == 0) GTEST_SKIP() << "none of the drawings with solid histories is present";
}

}  // namespace
}  // namespace drevanto::cli
