// Damaged copies of real drawings: the fail-safe read always returns an outcome, with
// the failure among its diagnostics; nothing reads out of range (checked under the
// sanitizers).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dwg/dwg_reader/file_header.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One drawing per container family keeps the loop quick under the sanitizers.
std::vector<std::filesystem::path> sample_drawings() {
  std::vector<std::filesystem::path> out;
  for (const char* name : {"r13/example_r13.dwg", "r2000/Leader.dwg", "r2004/Leader.dwg", "r2007/Leader.dwg",
                           "r2010/Leader.dwg", "r2018/Leader.dwg"}) {
    const auto p = testing::fixtures_dir() / name;
    if (std::filesystem::exists(p)) out.push_back(p);
  }
  return out;
}

bool has_kebab_code(const read_result::ReadDiagnostic& d) {
  if (d.code.empty()) return false;
  for (const char c : d.code)
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  return true;
}

Result<read_result::ReadOutcome> read_failsafe(const Bytes& b) {
  DwgReader r(b);
  r.failsafe = true;
  return r.read();
}

TEST(DwgReaderFailsafe, TruncatedDrawingsStillGiveAnOutcome) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto drawings = sample_drawings();
  ASSERT_FALSE(drawings.empty());
  for (const auto& path : drawings) {
    const Bytes full = read_file(path);
    for (const int percent : {25, 50, 90}) {
      SCOPED_TRACE(path.string() + " cut at " + std::to_string(percent) + "%");
      const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() * percent / 100));
      const auto out = read_failsafe(cut);
      ASSERT_TRUE(out.has_value()) << out.error().message();
      ASSERT_FALSE(out->stats.diagnostics.empty());
      for (const auto& d : out->stats.diagnostics) EXPECT_TRUE(has_kebab_code(d)) << d.code;
      EXPECT_EQ(out->stats.source_version, std::string(full.begin(), full.begin() + 6));
    }
  }
}

TEST(DwgReaderFailsafe, DamagedSectionPageIsReported) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const auto& path : sample_drawings()) {
    SCOPED_TRACE(path.string());
    Bytes file = read_file(path);
    // Overwrite the middle of the header-variables data: its page (or slice) decodes to
    // garbage, which surfaces when the header is decoded.
    DwgFileHeader header;
    NotificationCollection notes;
    const std::string sig(file.begin(), file.begin() + 6);
    Result<void> r;
    if (sig == "AC1012" || sig == "AC1014" || sig == "AC1015") r = read_ac15_file_header(file, header, notes);
    else if (sig == "AC1021") r = read_ac21_container(file, header, notes);
    else r = read_ac18_container(file, header, notes);
    ASSERT_TRUE(r.has_value());
    std::uint64_t at = 0, len = 0;
    if (!header.locators.empty()) {
      at = static_cast<std::uint64_t>(header.locators.at("AcDb:Header").offset);
      len = static_cast<std::uint64_t>(header.locators.at("AcDb:Header").size);
    } else {
      const auto sec = std::find_if(header.sections.begin(), header.sections.end(),
                                    [](const auto& s) { return s.name == "AcDb:Header"; });
      ASSERT_NE(sec, header.sections.end());
      const auto& loc = header.page_map.at(static_cast<std::int32_t>(sec->pages.at(0).page_id));
      at = loc.address + (header.is_ac18 ? 0 : 0x480);
      len = loc.size;
    }
    for (std::uint64_t i = at + len / 4; i < at + len * 3 / 4 && i < file.size(); ++i)
      file[i] = static_cast<std::uint8_t>(i * 37);
    const auto out = read_failsafe(file);
    ASSERT_TRUE(out.has_value()) << out.error().message();
    bool header_failed = false;
    for (const auto& d : out->stats.diagnostics) {
      EXPECT_TRUE(has_kebab_code(d));
      header_failed |= d.code == "header-decode-failed" || d.code == "header-extract-failed";
    }
    EXPECT_TRUE(header_failed);
    EXPECT_TRUE(out->stats.header_read);
    // Without fail-safe a header that does not decode ends the read.
    DwgReader strict(file);
    EXPECT_FALSE(strict.read().has_value());
  }
}

// Random damage anywhere: every read ends with an outcome or an error, never a crash.
TEST(DwgReaderFailsafe, RandomDamageNeverCrashes) {
  DREVANTO_REQUIRE_FIXTURES();
  std::mt19937 rng(2024);
  for (const auto& path : sample_drawings()) {
    const Bytes original = read_file(path);
    for (int round = 0; round < 12; ++round) {
      Bytes file = original;
      const int hits = 1 + static_cast<int>(rng() % 64);
      for (int i = 0; i < hits; ++i) file[rng() % file.size()] = static_cast<std::uint8_t>(rng());
      if (round % 3 == 0) {  // a damaged fixed header, where the maps are found
        for (int i = 0; i < 8; ++i) file[0x20 + rng() % 0x200] = static_cast<std::uint8_t>(rng());
      }
      (void)read_failsafe(file);
    }
  }
}

// The object stage's diagnostics join the reader's own under the one cap: at most 1000 entries,
// the last the limit entry, whatever the stage hands back.
TEST(DwgReaderFailsafe, ObjectStageDiagnosticsStayUnderTheCap) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto p = testing::fixtures_dir() / "r2000/Leader.dwg";
  if (!std::filesystem::exists(p)) GTEST_SKIP() << "r2000/Leader.dwg not among the fixtures";
  const Bytes bytes = read_file(p);
  for (const std::size_t handed : {std::size_t{10}, std::size_t{999}, std::size_t{1500}}) {
    SCOPED_TRACE(handed);
    DwgReader reader(bytes);
    reader.failsafe = true;
    reader.object_stage = [handed](const ObjectStageInput&, document::CadDocument&) -> Result<ObjectStageReport> {
      ObjectStageReport report;
      for (std::size_t i = 0; i < handed; ++i)
        report.diagnostics.push_back(
            read_result::ReadDiagnostic::make("record-read-failed", read_result::ReadStage::ObjectRecords, "x"));
      report.skipped_records = handed;
      return report;
    };
    const auto out = reader.read();
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto& list = out->stats.diagnostics;
    if (handed < read_result::kDiagnosticListCap) {
      EXPECT_GE(list.size(), handed);
      EXPECT_LE(list.size(), read_result::kDiagnosticListCap);
      continue;
    }
    ASSERT_EQ(list.size(), read_result::kDiagnosticListCap);
    EXPECT_EQ(list.back().code, read_result::kLimitCode);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
