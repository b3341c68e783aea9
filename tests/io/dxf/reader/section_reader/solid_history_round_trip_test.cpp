// The drawings that hold solid histories, cell-style maps and table geometry: what the converter
// writes reads back into typed objects (none kept raw, none empty) and writes again to the same
// bytes, record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../../../cli/conversion_support.hpp"
#include "../../../../support/dxf_scan.hpp"
#include "../../../../support/fixtures.hpp"
#include "../dxf_builders.hpp"
#include "cli/pipeline.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "objects/all.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

Result<std::string> shist_write_back(document::CadDocument& doc) {
  // Releases 13 and 14 carry these records as proxies; their own layout is written from 2000 on.
  const std::optional<DxfVersion> target =
      doc.version < DxfVersion::AC1015 ? std::optional<DxfVersion>(DxfVersion::AC1015) : std::nullopt;
  const cli::FixResult fixes = cli::fix_drawing(doc, target);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  return cli::write_drawing(prepared, fixes);
}

bool shist_record_name(std::string_view name) {
  return name.starts_with("ACSH_") || name == "CELLSTYLEMAP" || name == "TABLEGEOMETRY";
}

// The OBJECTS records of those names, by name and handle text.
std::map<std::string, std::vector<std::string_view>> shist_records(std::string_view text) {
  return object_record_lines(text, shist_record_name);
}

// Whether the object read back carries its kind's data (the history kinds their payload, a map or
// a geometry its entries).
bool shist_typed(const objects::ObjectBox& box) {
  if (const auto* d = box.as<objects::DynamicBlockData>(); d && d->dxf_name.view().starts_with("ACSH_"))
    return d->data.kind == objects::DynamicBlockKind::SolidHistory ||
           d->data.kind == objects::DynamicBlockKind::SolidHistoryNode;
  if (const auto* o = box.as<objects::DataObject>()) {
    if (const auto* m = std::get_if<objects::data::CellStyleMap>(&o->data)) return !m->entries.empty();
    if (const auto* g = std::get_if<objects::data::TableGeometry>(&o->data)) return !g->cells.empty();
  }
  return true;
}

TEST(SolidHistoryRoundTripFixtures, EveryHistoryAndCellStyleRecordWritesBackTheSame) {
  // r2013/tika_testDWG2017 holds 35 table geometries and round-trips them the same way, but takes
  // half a minute under the sanitizers.
  const std::vector<std::string> picks = {"r13/example_r13", "r14/example_r14", "r2000/Cone", "r2000/TS1",
                                          "r2007/Leader"};
  std::size_t drawings = 0, records = 0, histories = 0;
  for (const auto& dwg : r13_to_2018_drawings()) {
    const std::string id = drawing_id(dwg);
    if (std::find(picks.begin(), picks.end(), id) == picks.end()) continue;
    SCOPED_TRACE(id);
    ++drawings;
    const auto bytes = file_bytes(dwg);
    auto outcome = cli::read_drawing(bytes);
    ASSERT_TRUE(outcome);
    auto first = shist_write_back(outcome->document);
    ASSERT_TRUE(first);
    auto again = io::dxf::reader::read_dxf(as_bytes(*first));
    ASSERT_TRUE(again.has_value()) << again.error().message();
    for (const auto& [handle, box] : again->document.objects) {
      if (!box) continue;
      if (const auto* raw = box.as<objects::StoredRecordObject>()) {
        EXPECT_FALSE(shist_record_name(raw->dxf_name)) << raw->dxf_name << " kept raw";
      }
      EXPECT_TRUE(shist_typed(box)) << "handle " << handle;
    }
    auto second = shist_write_back(again->document);
    ASSERT_TRUE(second);
    const auto a = shist_records(*first), b = shist_records(*second);
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [key, lines] : a) {
      histories += key.starts_with("ACSH_");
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
  std::printf("solid-history and cell-style records compared: %zu (%zu history) in %zu drawings\n", records,
              histories, drawings);
  EXPECT_GE(histories, 6u);
  EXPECT_GE(records, 12u);
}

// The trimmed (code, value) pairs of every CELLSTYLEMAP record of the OBJECTS section.
std::vector<std::pair<std::string, std::string>> shist_cell_style_pairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, lines] : shist_records(text)) {
    if (!key.starts_with("CELLSTYLEMAP ")) continue;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      auto trim = [](std::string_view v) {
        const auto b = v.find_first_not_of(' ');
        return std::string(b == std::string_view::npos ? std::string_view{} : v.substr(b));
      };
      out.emplace_back(trim(lines[i]), trim(lines[i + 1]));
    }
  }
  return out;
}

// AutoCAD's own cell-style maps read and written again give AutoCAD's pairs: the grid formats'
// 90/91 order and the sense of 93 are the file's.
TEST(SolidHistoryRoundTripFixtures, ReferenceCellStyleMapsWriteBackAsTheyStand) {
  const std::vector<std::string> picks = {"r2000/TS1", "r2007/Text", "r2018/Leader"};
  std::size_t files = 0;
  for (const auto& dwg : r13_to_2018_drawings()) {
    const std::string id = drawing_id(dwg);
    if (std::find(picks.begin(), picks.end(), id) == picks.end()) continue;
    const auto ref = reference_dxf(dwg);
    if (ref.empty()) continue;
    SCOPED_TRACE(id);
    ++files;
    const std::string text = read_text_file(ref);
    auto doc = io::dxf::reader::read_dxf(as_bytes(text));
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    auto written = shist_write_back(doc->document);
    ASSERT_TRUE(written);
    const auto want = shist_cell_style_pairs(text);
    EXPECT_GT(want.size(), 300u);
    EXPECT_EQ(shist_cell_style_pairs(*written), want);
  }
  if (files == 0) GTEST_SKIP() << "no reference drawings beside the source tree";
}

}  // namespace
}  // namespace drevanto::testing
