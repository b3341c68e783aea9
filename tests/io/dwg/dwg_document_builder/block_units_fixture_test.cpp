// Block insertion units of the release 13 to 2004 drawings, which keep them in extended data,
// against the block records of the reference DXF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// The units of each BLOCK_RECORD that states them, by handle.
std::map<Handle, int> reference_block_units(const std::filesystem::path& dxf) {
  std::ifstream in(dxf, std::ios::binary);
  std::string code, value;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  std::map<Handle, int> out;
  bool inside = false, record_part = false;
  int design_center_ints = -1;
  Handle handle = 0;
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    if (code == "0") {
      inside = value == "BLOCK_RECORD";
      record_part = false;
      design_center_ints = -1;
      continue;
    }
    if (!inside) continue;
    if (code == "5") handle = std::strtoull(value.c_str(), nullptr, 16);
    if (code == "100") record_part = value == "AcDbBlockTableRecord";
    if (code == "70" && record_part) out[handle] = std::atoi(value.c_str());
    // Files of these releases keep the units in the record's "DesignCenter Data" group: the
    // second 1070 after that string.
    if (code == "1000") design_center_ints = value == "DesignCenter Data" ? 0 : -1;
    if (code == "1070" && design_center_ints >= 0 && ++design_center_ints == 2) out[handle] = std::atoi(value.c_str());
  }
  return out;
}

TEST(BlockUnitsFixtures, OlderReleasesTakeTheUnitsOfTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0, nonzero = 0;
  for (const char* folder : {"r13", "r14", "r2000", "r2004"}) {
    for (const auto& path : drevanto::testing::fixture_drawings(folder)) {
      const auto ref = drevanto::testing::reference_dxf(path);
      if (ref.empty()) continue;
      SCOPED_TRACE(path.string());
      const auto units = reference_block_units(ref);
      if (units.empty()) continue;
      const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
      DwgReader reader(bytes);
      reader.failsafe = true;
      auto read = reader.read();
      ASSERT_TRUE(read.has_value());
      for (const auto& [key, record] : read->document.block_records) {
        const auto it = units.find(record.handle);
        if (it == units.end()) continue;
        EXPECT_EQ(record.insert_units, it->second) << record.name;
        ++compared;
        if (it->second != 0) ++nonzero;
      }
    }
  }
  EXPECT_GT(compared, 0u);
  EXPECT_GT(nonzero, 0u);
}

}  // namespace
}  // namespace drevanto::io::dwg
