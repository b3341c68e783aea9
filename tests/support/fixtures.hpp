#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.hpp"

namespace drevanto::testing {

// The shared drawings folder, found beside the source tree; empty when absent.
inline std::filesystem::path fixtures_dir() {
  const std::filesystem::path p = std::filesystem::path(DREVANTO_SOURCE_DIR) / ".." / "shared" / "fixtures" / "dwg";
  std::error_code ec;
  return std::filesystem::is_directory(p, ec) ? std::filesystem::weakly_canonical(p) : std::filesystem::path{};
}

// Every *.dwg under the fixtures folder (optionally one release folder), sorted by path.
inline std::vector<std::filesystem::path> fixture_drawings(const std::string& release_folder = {}) {
  std::vector<std::filesystem::path> out;
  const auto root = fixtures_dir();
  if (root.empty()) return out;
  const auto base = release_folder.empty() ? root : root / release_folder;
  std::error_code ec;
  if (!std::filesystem::is_directory(base, ec)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(base))
    if (e.is_regular_file() && e.path().extension() == ".dwg") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The drawings of releases 13 to 2018: every fixture drawing outside the release-12 folder.
inline std::vector<std::filesystem::path> r13_to_2018_drawings() {
  std::vector<std::filesystem::path> out;
  for (auto& p : fixture_drawings())
    if (p.parent_path().filename() != "r12") out.push_back(std::move(p));
  return out;
}

// The whole content of a file, empty when it cannot be read.
inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The reference DXF beside a drawing (NAME.reference.dxf), empty when there is none.
inline std::filesystem::path reference_dxf(const std::filesystem::path& dwg) {
  auto ref = dwg;
  ref.replace_extension(".reference.dxf");
  std::error_code ec;
  return std::filesystem::exists(ref, ec) ? ref : std::filesystem::path{};
}

inline std::filesystem::path dxf_check_tool() {
  return std::filesystem::path(DREVANTO_SOURCE_DIR) / ".." / "shared" / "tools" / "dxf-check";
}

// True when the DXF checker and python3-ezdxf are installed; asked once.
inline bool dxf_checker_available() {
  static const bool available = std::filesystem::exists(dxf_check_tool()) &&
                                std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return available;
}

// The checker's exit status and report on a DXF text, which is written to `dir`/`name`.dxf first
// (the report stands beside it as `name`.dxf.json).
struct DxfCheckRun {
  int status = -1;
  std::string report;
};
inline DxfCheckRun check_dxf_text(const std::string& text, const std::filesystem::path& dir, const std::string& name,
                                  bool strict) {
  std::filesystem::create_directories(dir);
  const auto path = dir / (name + ".dxf");
  {
    std::ofstream f(path, std::ios::binary);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const std::string report_path = path.string() + ".json";
  const std::string cmd = "/usr/bin/python3 " + dxf_check_tool().string() + (strict ? " --strict " : " ") +
                          path.string() + " > " + report_path + " 2>&1";
  DxfCheckRun run;
  run.status = std::system(cmd.c_str());
  std::ifstream in(report_path);
  run.report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace drevanto::testing

// Skips the current test, saying why, when the shared drawings are not beside the source tree.
#define DREVANTO_REQUIRE_FIXTURES()                                                              \
  do {                                                                                           \
    if (::drevanto::testing::fixtures_dir().empty())                                             \
      GTEST_SKIP() << "shared/fixtures/dwg not found beside the source tree; skipping drawings"; \
  } while (0)
