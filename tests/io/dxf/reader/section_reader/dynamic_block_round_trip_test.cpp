// The drawings that hold dynamic blocks: what the converter writes reads back into typed
// dynamic-block objects (none kept raw) and writes again to the same bytes, record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../../../../cli/conversion_support.hpp"
#include "../../../../support/dxf_scan.hpp"
#include "../../../../support/fixtures.hpp"
#include "../dxf_builders.hpp"
#include "cli/pipeline.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

Result<std::string> dynblk_write_back(document::CadDocument& doc) {
  const cli::FixResult fixes = cli::fix_drawing(doc, std::nullopt);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  return cli::write_drawing(prepared, fixes);
}

bool dynblk_record_name(std::string_view name) {
  return io::dxf::reader::dynamic_block_class_name(name) != "AcDbObject" && !name.starts_with("ACSH_");
}

// The OBJECTS records of the dynamic-block names, by name and handle text.
std::map<std::string, std::vector<std::string_view>> dynblk_records(std::string_view text) {
  return object_record_lines(text, dynblk_record_name);
}

// Dynamic-block objects whose reactors are all left out of the file keep an empty reactor group,
// which reads back as no reactors at all: such a group is not a difference of the round trip.
std::string without_empty_dynblk_reactors(std::string text) {
  static constexpr std::string_view kEmptyReactors = "102\r\n{ACAD_REACTORS\r\n102\r\n}\r\n";
  for (std::size_t at = text.find(kEmptyReactors); at != std::string::npos; at = text.find(kEmptyReactors, at))
    text.erase(at, kEmptyReactors.size());
  return text;
}

TEST(DynamicBlockRoundTripFixtures, EveryDynamicBlockRecordWritesBackTheSame) {
  // The larger r2013/tika_testDWG2017 (886 such records, the XY grips and point parameters among
  // them) round-trips the same way but takes half a minute under the sanitizers.
  const std::vector<std::string> picks = {"r14/example_r14", "r2000/Cone", "r2000/TS1", "r2018/Dynblocks",
                                          "r2018/civil3dtools_T0_fittings"};
  std::size_t drawings = 0, records = 0;
  for (const auto& dwg : r13_to_2018_drawings()) {
    const std::string id = drawing_id(dwg);
    if (std::find(picks.begin(), picks.end(), id) == picks.end()) continue;
    SCOPED_TRACE(id);
    ++drawings;
    const auto bytes = file_bytes(dwg);
    auto outcome = cli::read_drawing(bytes);
    ASSERT_TRUE(outcome);
    auto first = dynblk_write_back(outcome->document);
    ASSERT_TRUE(first);
    auto again = io::dxf::reader::read_dxf(as_bytes(*first));
    ASSERT_TRUE(again.has_value()) << again.error().message();
    for (const auto& [handle, box] : again->document.objects) {
      const auto* raw = box.as<objects::StoredRecordObject>();
      if (raw != nullptr) {
        EXPECT_FALSE(dynblk_record_name(raw->dxf_name)) << raw->dxf_name << " kept raw";
      }
    }
    auto second = dynblk_write_back(again->document);
    ASSERT_TRUE(second);
    const std::string first_text = without_empty_dynblk_reactors(*first);
    const auto a = dynblk_records(first_text), b = dynblk_records(*second);
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [key, lines] : a) {
      const auto it = b.find(key);
      if (it == b.end()) {
        ADD_FAILURE() << key << " not written back";
        continue;
      }
      EXPECT_EQ(lines, it->second) << key;
    }
    records += a.size();
  }
  if (drawings == 0) GTEST_SKIP() << "no fixture drawings beside the source tree";
  std::printf("dynamic-block records compared: %zu in %zu drawings\n", records, drawings);
  EXPECT_GE(records, 400u);
}

}  // namespace
}  // namespace drevanto::testing
