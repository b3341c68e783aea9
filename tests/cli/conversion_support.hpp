#pragma once
// Helpers of the end-to-end tests that run the converter over the shared drawings.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run_program.hpp"
#include "support/fixtures.hpp"
#include "support/paths.hpp"
#include "support/scratch.hpp"

namespace drevanto::testing {

// The release folders of the drawings the DWG reader converts itself (release 12 is not
// among them).
inline const std::vector<std::string>& converted_release_folders() {
  static const std::vector<std::string> folders = {"r13",   "r14",   "r2000", "r2004",
                                                   "r2007", "r2010", "r2013", "r2018"};
  return folders;
}

// "r2000/Leader" for .../r2000/Leader.dwg: names a drawing in messages and tables.
inline std::string drawing_id(const std::filesystem::path& dwg) {
  return dwg.parent_path().filename().string() + "/" + dwg.stem().string();
}

// One conversion by the program; `env` as for run_program.
inline ProgramRun convert(const std::filesystem::path& dwg, const std::string& out, const std::string& scratch,
                          const std::vector<std::string>& env = {}) {
  return run_program(DREVANTO_CLI_PATH, {"-o", out, dwg.string()}, scratch, env);
}

// The unsigned number after "key": in a result line; none when absent.
inline std::optional<std::uint64_t> result_number(std::string_view line, std::string_view key) {
  const std::string tag = "\"" + std::string(key) + "\":";
  const auto at = line.find(tag);
  if (at == std::string_view::npos) return std::nullopt;
  std::uint64_t v = 0;
  std::size_t i = at + tag.size();
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) v = v * 10 + static_cast<std::uint64_t>(line[i] - '0');
  return v;
}

// One checker run over all the files (its start-up costs more than a small file's check);
// the exit status, or none when the checker is not installed.
inline std::optional<ProgramRun> run_dxf_checker(const std::vector<std::string>& files, const std::string& scratch) {
  if (!dxf_checker_available() || files.empty()) return std::nullopt;
  std::vector<std::string> args{dxf_check_tool().string()};
  args.insert(args.end(), files.begin(), files.end());
  return run_program("/usr/bin/python3", args, scratch);
}

}  // namespace drevanto::testing
