// End to end: every drawing of releases 12 to 2018 converts, prints its success line and
// writes a DXF file that the checker accepts in strict mode: it loads without recovery, the
// auditor has nothing to mend, and every layout can be drawn as it stands.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run_program.hpp"
#include "support/fixtures.hpp"
#include "support/paths.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

struct ReleaseFolder {
  const char* folder;
  const char* acadver;
};

class FixtureConversionTest : public ::testing::TestWithParam<ReleaseFolder> {};

bool have_ezdxf() {
  static const bool present = [] {
    const auto scratch = std::filesystem::temp_directory_path().string();
    const ProgramRun r = run_program("/usr/bin/python3", {"-c", "import ezdxf"}, scratch);
    return r.status == 0;
  }();
  return present;
}

// The strict checker over the files, in a few processes at once: drawing a large file costs
// far more than starting the checker, so the files are dealt out largest first to the process
// with the least to do. Every process must exit 0; the failing ones' reports are returned.
std::vector<std::string> strict_check_failures(const std::vector<std::string>& files,
                                               const std::filesystem::path& scratch) {
  const std::size_t workers =
      std::min<std::size_t>(files.size(), std::max(2u, std::thread::hardware_concurrency() / 2));
  std::vector<std::string> by_size = files;
  std::sort(by_size.begin(), by_size.end(), [](const std::string& a, const std::string& b) {
    return std::filesystem::file_size(a) > std::filesystem::file_size(b);
  });
  std::vector<std::vector<std::string>> batches(workers);
  std::vector<std::uintmax_t> load(workers, 0);
  for (const auto& f : by_size) {
    const std::size_t least = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    batches[least].push_back(f);
    load[least] += std::filesystem::file_size(f);
  }
  std::vector<ProgramRun> runs(workers);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < workers; ++i) {
    const auto own = scratch / ("check-" + std::to_string(i));
    std::filesystem::create_directories(own);
    threads.emplace_back([&, i, own] {
      std::vector<std::string> args{dxf_check_tool().string(), "--strict"};
      args.insert(args.end(), batches[i].begin(), batches[i].end());
      runs[i] = run_program("/usr/bin/python3", args, own.string());
    });
  }
  for (auto& t : threads) t.join();
  std::vector<std::string> failures;
  for (const auto& r : runs)
    if (r.status != 0) failures.push_back(r.out + r.err);
  return failures;
}

std::string joined(const std::vector<std::string>& reports) {
  std::string s;
  for (const auto& r : reports) s += r + "\n";
  return s;
}

constexpr ReleaseFolder kReleaseFolders[] = {{"r12", "AC1009"},   {"r13", "AC1012"},   {"r14", "AC1014"},   {"r2000", "AC1015"},
                                             {"r2004", "AC1018"}, {"r2007", "AC1021"}, {"r2010", "AC1024"},
                                             {"r2013", "AC1027"}, {"r2018", "AC1032"}};

// Drawings this large get a test of their own: checking their DXF output takes minutes, and as
// tests of their own they run beside the folders' tests.
constexpr std::uintmax_t kOwnTestBytes = 1u << 20;

bool has_own_test(const std::filesystem::path& dwg) { return std::filesystem::file_size(dwg) >= kOwnTestBytes; }

// Large drawings whose outputs the checker draws only when DREVANTO_DRAW_LARGE_FIXTURES is set,
// with what drawing costs it (one process, 8 cores): more than a test run can spend.
constexpr const char* kDrawnOnRequest[] = {
    "r2000/opencad_24127_circles_128_lines.dwg",  // 25 s
    "r2018/contoso_Contoso_v2_Ground.dwg",        // 11 s
    "r2018/Dynblocks.dwg",                        // 8 s
    // Past 30 CPU-minutes: the checker's text layout spins on the drawing's numbered lists, MTEXT
    // paragraphs "\pi-12,l12,t12;1.\tAHU-F2-02-KITCHEN\P2.\t..." (hanging indent, tabs), text
    // the drawing holds as it is. One of them alone keeps the checker busy; without its tabs or
    // its paragraph format the same file draws in seconds.
    "r2013/tika_testDWG2017.dwg",
};

bool drawn_on_request(const std::string& drawing) {
  return std::find(std::begin(kDrawnOnRequest), std::end(kDrawnOnRequest), drawing) != std::end(kDrawnOnRequest);
}

// Converts one drawing: exit 0, one success line naming the source release, the byte count of
// the file written. Returns the output path, empty on a failure.
std::string convert_checked(const std::filesystem::path& dwg, const std::string& acadver,
                            const std::filesystem::path& scratch) {
  SCOPED_TRACE(dwg.string());
  const std::string prefix = std::string(R"({"ok":true,"engine":"drevanto 0.6.4","source_version":")") + acadver +
                             R"(","entities":)";
  const auto out = scratch / (dwg.stem().string() + ".dxf");
  const ProgramRun run = run_program(DREVANTO_CLI_PATH, {"-o", out.string(), dwg.string()}, scratch.string());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  if (run.status != 0 || run.out.empty()) return {};
  EXPECT_EQ(run.out.rfind(prefix, 0), 0u) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "exactly one line";
  const auto bytes_at = run.out.find(R"("bytes":)");
  EXPECT_NE(bytes_at, std::string::npos);
  if (bytes_at == std::string::npos) return {};
  EXPECT_EQ(std::stoull(run.out.substr(bytes_at + 8)), std::filesystem::file_size(out));
  return out.string();
}

TEST_P(FixtureConversionTest, ConvertsAndPassesTheChecker) {
  DREVANTO_REQUIRE_FIXTURES();
  const ReleaseFolder param = GetParam();
  const auto drawings = fixture_drawings(param.folder);
  if (drawings.empty()) GTEST_SKIP() << "no drawings in " << param.folder;
  const auto scratch = std::filesystem::temp_directory_path() /
                       ("vemla-e2e-" + std::string(param.folder) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  std::vector<std::string> outputs;
  for (const auto& dwg : drawings) {
    if (has_own_test(dwg)) continue;
    const std::string out = convert_checked(dwg, param.acadver, scratch);
    if (out.empty()) continue;
    outputs.push_back(out);
  }
  if (have_ezdxf() && !outputs.empty()) {
    const auto failures = strict_check_failures(outputs, scratch);
    EXPECT_TRUE(failures.empty()) << joined(failures);
  }
  std::filesystem::remove_all(scratch);
  if (!have_ezdxf()) GTEST_SKIP() << "python3-ezdxf is not installed; DXF files were not checked";
}

// The large drawings of the folders above, as "folder/name.dwg".
std::vector<std::string> large_drawings() {
  std::vector<std::string> out;
  for (const auto& f : kReleaseFolders)
    for (const auto& dwg : fixture_drawings(f.folder))
      if (has_own_test(dwg)) out.push_back(std::string(f.folder) + "/" + dwg.filename().string());
  return out;
}

class LargeFixtureConversionTest : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LargeFixtureConversionTest);

TEST_P(LargeFixtureConversionTest, ConvertsAndPassesTheChecker) {
  DREVANTO_REQUIRE_FIXTURES();
  const std::string folder = GetParam().substr(0, GetParam().find('/'));
  const auto release = std::find_if(std::begin(kReleaseFolders), std::end(kReleaseFolders),
                                    [&](const ReleaseFolder& f) { return folder == f.folder; });
  ASSERT_NE(release, std::end(kReleaseFolders));
  const auto scratch = std::filesystem::temp_directory_path() /
                       ("vemla-e2e-large-" + std::filesystem::path(GetParam()).stem().string() + "-" +
                        std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  const std::string out = convert_checked(fixtures_dir() / GetParam(), release->acadver, scratch);
  if (!out.empty() && have_ezdxf()) {
    if (!drawn_on_request(GetParam()) || std::getenv("DREVANTO_DRAW_LARGE_FIXTURES") != nullptr) {
      const auto failures = strict_check_failures({out}, scratch);
      EXPECT_TRUE(failures.empty()) << joined(failures);
    } else {
      // Everything else that strict mode asks for is checked here.
      const ProgramRun check = run_program("/usr/bin/python3", {dxf_check_tool().string(), out}, scratch.string());
      EXPECT_EQ(check.status, 0) << check.out;
      for (const char* clean : {R"("loaded": "strict")", R"("audit_errors": 0,)", R"("audit_fixes": 0,)",
                                R"("lint_errors": 0,)"})
        EXPECT_NE(check.out.find(clean), std::string::npos) << clean << " in " << check.out;
    }
  }
  std::filesystem::remove_all(scratch);
  if (!have_ezdxf()) GTEST_SKIP() << "python3-ezdxf is not installed; DXF files were not checked";
}

INSTANTIATE_TEST_SUITE_P(Drawings, LargeFixtureConversionTest, ::testing::ValuesIn(large_drawings()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The value of one header variable in DXF text (the line after its group-1 code line).
std::string header_value(const std::string& dxf, const std::string& name) {
  const auto at = dxf.find("\r\n" + name + "\r\n");
  if (at == std::string::npos) return {};
  const auto code_end = dxf.find("\r\n", at + name.size() + 4);
  const auto value_end = dxf.find("\r\n", code_end + 2);
  return dxf.substr(code_end + 2, value_end - code_end - 2);
}

TEST(FixtureConversionTest, TargetReleaseChosenWithAs) {
  DREVANTO_REQUIRE_FIXTURES();
  // TS1 holds an MTEXT "45°" in code page 1252: the degree sign is the byte B0 in the code
  // page, C2 B0 in UTF-8.
  struct Drawing {
    const char* path;
    const char* source_version;
    const char* marker;  // text just before the degree sign, or empty
  } drawings[] = {{"r2000/Line.dwg", "AC1015", ""}, {"r2000/TS1.dwg", "AC1015", "\\A1;45"},
                  {"r2018/Leader.dwg", "AC1032", ""}};
  struct Case {
    const char* as;
    const char* acadver;
    bool utf8;
  } cases[] = {{"r12", "AC1012", false},   {"R14", "AC1014", false},  {"2000", "AC1015", false},
               {"rr2004", "AC1018", false}, {"r2007", "AC1021", true}, {"r2010", "AC1024", true},
               {"r2013", "AC1027", true},   {"r2018", "AC1032", true}};
  const auto scratch = std::filesystem::temp_directory_path() / ("vemla-as-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  std::vector<std::string> outputs;
  int converted = 0;
  for (const auto& d : drawings) {
    const auto dwg = fixtures_dir() / d.path;
    if (!std::filesystem::exists(dwg)) continue;
    ++converted;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(d.path) + " --as " + c.as);
      const auto out = scratch / (dwg.parent_path().filename().string() + "-" + dwg.stem().string() + "-" + c.as + ".dxf");
      const ProgramRun run =
          run_program(DREVANTO_CLI_PATH, {"--as", c.as, "-o", out.string(), dwg.string()}, scratch.string());
      ASSERT_EQ(run.status, 0) << run.out << run.err;
      // The result line names the release read from the file, not the target.
      EXPECT_NE(run.out.find(std::string(R"("source_version":")") + d.source_version + "\""), std::string::npos)
          << run.out;
      std::ifstream in(out, std::ios::binary);
      const std::string dxf((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(header_value(dxf, "$ACADVER"), c.acadver);
      if (*d.marker != '\0') {
        const auto at = dxf.find(d.marker);
        ASSERT_NE(at, std::string::npos);
        const std::string degree = dxf.substr(at + std::strlen(d.marker), c.utf8 ? 2 : 1);
        EXPECT_EQ(degree, c.utf8 ? std::string("\xC2\xB0") : std::string("\xB0"));
      }
      outputs.push_back(out.string());
    }
  }
  if (converted == 0) GTEST_SKIP() << "none of the drawings of this test is in the fixture folder";
  if (have_ezdxf() && !outputs.empty()) {
    const auto failures = strict_check_failures(outputs, scratch);
    EXPECT_TRUE(failures.empty()) << joined(failures);
  }
  std::filesystem::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Releases, FixtureConversionTest, ::testing::ValuesIn(kReleaseFolders),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace drevanto::testing
