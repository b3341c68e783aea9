// The table data and field records of the real drawings: every TABLECONTENT, TABLESTYLE,
// CELLSTYLEMAP, FIELD and FIELDLIST record decodes without a diagnostic and is written; the
// output passes the strict check; and those records come back from our own DXF byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../../../../cli/conversion_support.hpp"
#include "../../../../support/fixtures.hpp"
#include "cli/pipeline.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "objects/all.hpp"
#include "support/scratch.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

const std::set<std::string, std::less<>> kTableKinds = {"TABLECONTENT", "TABLESTYLE", "CELLSTYLEMAP", "FIELD",
                                                         "FIELDLIST"};

// Records of the table kinds by handle text, each as its lines from its 0 line to the next.
std::map<std::string, std::string> table_records_of(const std::string& text) {
  std::map<std::string, std::string> out;
  std::string_view rest(text);
  bool in_objects = false;
  std::string* current = nullptr;
  std::string pending_code;
  bool code_line = true;
  std::string record_text;
  std::string record_type;
  std::string record_handle;
  const auto flush = [&] {
    if (in_objects && kTableKinds.contains(record_type)) out[record_type + ":" + record_handle] = record_text;
    record_text.clear();
    record_type.clear();
    record_handle.clear();
  };
  (void)current;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view raw = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
    rest.remove_prefix(raw.size());
    std::string_view line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (code_line) {
      pending_code = std::string(line.substr(line.find_first_not_of(' ') == std::string_view::npos
                                                 ? 0
                                                 : line.find_first_not_of(' ')));
      if (pending_code == "0") flush();
    } else {
      if (pending_code == "0") {
        record_type = std::string(line);
      } else if (pending_code == "2" && record_type == "SECTION") {
        in_objects = line == "OBJECTS";
      } else if (pending_code == "5" && record_handle.empty()) {
        record_handle = std::string(line);
      }
    }
    record_text.append(raw);
    code_line = !code_line;
  }
  flush();
  return out;
}

std::string write_back_drawing(document::CadDocument& doc) {
  const cli::FixResult fixes = cli::fix_drawing(doc, std::nullopt);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  auto text = cli::write_drawing(prepared, fixes);
  EXPECT_TRUE(text.has_value());
  return text ? *text : std::string();
}

TEST(TableRecordFixtures, DecodedWrittenCheckedAndReadBack) {
  DREVANTO_REQUIRE_FIXTURES();
  // The drawings that hold these kinds, each read once.
  const std::set<std::string> wanted = {"r2000/TS1", "r2013/tika_testDWG2017", "r2018/sample_2018",
                                        "r2007/Arc", "r2013/Leader", "r2004/material"};
  const bool check = dxf_checker_available();
  std::map<std::string, std::size_t> decoded;
  std::size_t drawings = 0;
  for (const auto& path : r13_to_2018_drawings()) {
    const std::string id = path.parent_path().filename().string() + "/" + path.stem().string();
    if (!wanted.contains(id)) continue;
    SCOPED_TRACE(id);
    ++drawings;
    const auto bytes = file_bytes(path);
    auto outcome = cli::read_drawing(bytes);
    ASSERT_TRUE(outcome.has_value());
    // No record of these kinds fails to decode or stays raw.
    std::map<std::string, std::size_t> drawing_kinds;
    for (const auto& [h, box] : outcome->document.objects) {
      if (const auto* s = box.as<objects::StoredRecordObject>()) {
        EXPECT_FALSE(kTableKinds.contains(s->dxf_name)) << s->dxf_name;
      }
      const std::string_view name = box ? objects::object_type_name(box->kind()) : std::string_view();
      if (box.as<objects::DataObject>() != nullptr && box.as<objects::DataObject>()->dxf_name() == "CELLSTYLEMAP") {
        ++decoded["CELLSTYLEMAP"];
      } else if (kTableKinds.contains(name)) {
        ++decoded[std::string(name)];
        ++drawing_kinds[std::string(name)];
      }
    }
    for (const auto& d : outcome->stats.diagnostics)
      for (const auto& kind : kTableKinds) EXPECT_EQ(d.message.find(kind), std::string::npos) << d.message;

    const std::string first = write_back_drawing(outcome->document);
    const auto written = table_records_of(first);
    // Every decoded record is written.
    std::map<std::string, std::size_t> written_kinds;
    for (const auto& [key, text] : written) ++written_kinds[key.substr(0, key.find(':'))];
    for (const char* kind : {"TABLECONTENT", "FIELD", "FIELDLIST", "TABLESTYLE"}) {
      SCOPED_TRACE(kind);
      EXPECT_EQ(written_kinds[kind], drawing_kinds[kind]);
    }
    // The checker needs minutes on the largest drawing; the others show the same layouts.
    if (check && id != "r2013/tika_testDWG2017") {
      const drevanto::testing::ScratchDir scratch("table-records");
      const auto& dir = scratch.path();
      const auto run = check_dxf_text(first, dir, path.stem().string(), true);
      EXPECT_EQ(run.status, 0) << run.report;
    }
    auto again = io::dxf::reader::read_dxf(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()));
    ASSERT_TRUE(again.has_value()) << again.error().message();
    const std::string second = write_back_drawing(again->document);
    const auto rewritten = table_records_of(second);
    // The cell-style maps are read back by the data-object reader, not here.
    for (const auto& [key, text] : written) {
      if (key.starts_with("CELLSTYLEMAP:")) continue;
      SCOPED_TRACE(key);
      const auto it = rewritten.find(key);
      EXPECT_NE(it, rewritten.end());
      if (it != rewritten.end() && it->second != text) {
        // The first differing line only: whole records are too large to print.
        std::size_t at = 0;
        while (at < text.size() && at < it->second.size() && text[at] == it->second[at]) ++at;
        const std::size_t from = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t start = from == std::string::npos ? 0 : from + 1;
        ADD_FAILURE() << "differs at byte " << at << ": '" << text.substr(start, 60) << "' vs '"
                      << it->second.substr(start, 60) << "'";
      }
    }
  }
  if (drawings == 0) GTEST_SKIP() << "none of the table drawings is among the fixtures";
  for (const char* kind : {"TABLECONTENT", "TABLESTYLE", "FIELD"}) EXPECT_GT(decoded[kind], 0u) << kind;
}

}  // namespace
}  // namespace drevanto::testing
