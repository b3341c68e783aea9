// The drawings holding ACAD_TABLE records, read and compared cell by cell with the reference DXF
// beside them, then written and checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "entities/table.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"
#include "support/scratch.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

struct RefTable {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<std::string> cell_texts;  // row by row; the pieces of groups 2 and 1 joined
};

// Every ACAD_TABLE of the reference DXF, by handle.
std::map<Handle, RefTable> reference_tables(const std::filesystem::path& dxf) {
  std::ifstream in(dxf, std::ios::binary);
  std::string code, value;
  auto trim_code = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  std::map<Handle, RefTable> out;
  bool inside = false;
  bool in_table_part = false;
  Handle handle = 0;
  RefTable current;
  auto flush = [&] {
    if (inside) out[handle] = std::move(current);
    current = RefTable{};
    inside = false;
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim_code(code);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (code == "0") {
      flush();
      inside = value == "ACAD_TABLE";
      in_table_part = false;
      continue;
    }
    if (!inside) continue;
    const int c = std::atoi(code.c_str());
    if (c == 5 && !in_table_part) handle = std::strtoull(value.c_str(), nullptr, 16);
    if (c == 100) in_table_part = value == "AcDbTable";
    if (!in_table_part) continue;
    if (c == 91) current.rows = std::strtoul(value.c_str(), nullptr, 10);
    if (c == 92 && current.cell_texts.empty()) current.columns = std::strtoul(value.c_str(), nullptr, 10);
    if (c == 171) current.cell_texts.emplace_back();
    if ((c == 1 || c == 2) && !current.cell_texts.empty()) current.cell_texts.back() += value;
  }
  flush();
  return out;
}

std::string cell_text(const entities::TableCell& cell) {
  if (cell.contents.empty()) return {};
  const auto& c = cell.contents.front().rare();
  return !c.text.empty() ? c.text : c.value.text;
}

TEST(TableFixtures, TablesMatchTheReferenceCellByCell) {
  DREVANTO_REQUIRE_FIXTURES();
  // TS1's reference holds its table; the release 13 and 14 references write theirs as inserts,
  // and the release-2013 drawing (35 tables of linked data) has no reference: those are counted
  // against what was read and checked once written.
  struct Drawing {
    const char* path;
    std::size_t tables;
    bool compare_cells;
    bool check = true;  // the checker needs minutes for the release-2013 file
    bool release_has_tables = true;  // release 13 writes a table as an insert of its block
  };
  for (const Drawing d : {Drawing{"r2000/TS1.dwg", 1, true}, Drawing{"r13/example_r13.dwg", 1, false, true, false},
                          Drawing{"r2013/tika_testDWG2017.dwg", 35, false, false}}) {
    const char* drawing = d.path;
    SCOPED_TRACE(drawing);
    const auto path = drevanto::testing::fixtures_dir() / drawing;
    if (!std::filesystem::exists(path)) continue;
    const auto refs = d.compare_cells ? reference_tables(drevanto::testing::reference_dxf(path))
                                      : std::map<Handle, RefTable>{};
    if (d.compare_cells) {
      ASSERT_EQ(refs.size(), d.tables);
    }
    const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    auto read = reader.read();
    ASSERT_TRUE(read.has_value());
    std::size_t tables = 0;
    for (const auto& e : read->document.entities) {
      if (!e || e->kind() != entities::EntityType::Table) continue;
      ++tables;
      const auto& t = static_cast<const entities::Table&>(*e);
      SCOPED_TRACE(t.common.handle);
      EXPECT_FALSE(t.rows.empty());
      EXPECT_FALSE(t.columns.empty());
      if (!d.compare_cells) continue;
      const auto it = refs.find(t.common.handle);
      ASSERT_NE(it, refs.end());
      const RefTable& ref = it->second;
      ASSERT_EQ(t.rows.size(), ref.rows);
      ASSERT_EQ(t.columns.size(), ref.columns);
      ASSERT_EQ(ref.cell_texts.size(), ref.rows * ref.columns);
      for (std::size_t r = 0; r < t.rows.size(); ++r) {
        ASSERT_EQ(t.rows[r].cells.size(), ref.columns);
        for (std::size_t c = 0; c < ref.columns; ++c)
          EXPECT_EQ(cell_text(t.rows[r].cells[c]), ref.cell_texts[r * ref.columns + c]) << "cell " << r << "," << c;
      }
    }
    EXPECT_EQ(tables, d.tables);

    // Through the converter: the written file holds as many tables and checks clean.
    const drevanto::testing::ScratchDir scratch("table-check");
    const auto& dir = scratch.path();
    std::filesystem::create_directories(dir);
    const std::string name = path.parent_path().filename().string() + "-" + path.stem().string();
    const auto converted = dir / (name + "-converted.dxf");
    const std::string cmd = std::string(DREVANTO_CLI_PATH) + " -o " + converted.string() + " " + path.string() +
                            " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(reference_tables(converted).size(), d.release_has_tables ? d.tables : 0u);
    if (d.check && drevanto::testing::dxf_checker_available()) {
      const auto run = drevanto::testing::check_dxf_text(drevanto::testing::read_text_file(converted), dir, name, true);
      EXPECT_EQ(run.status, 0) << run.report;
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
