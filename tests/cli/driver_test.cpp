// The executable end to end: every failure the driver reports prints exactly one JSON line on
// standard output and exits with 1; nothing goes to standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/run_program.hpp"
#include "support/paths.hpp"

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

namespace fs = std::filesystem;
using drevanto::testing::ProgramRun;

// Each test starts the converter as a separate process with arguments of its choice and judges it
// by the printed line, the exit status and the files it leaves. The DriverTest fixture gives a
// test its own directory, and the tests build inputs there with put and sparse before the run.
// Runs go through run, which checks the common shape of the output; expect_failure adds an exact
// line and status 1, while expect_reaches_the_reader accepts success or a reader error. The cases
// follow a run from arguments to input file, size limit, reader and finally the replacement of the
// output.
constexpr const char* kUsageLine = "{\"ok\":false,\"error\":\"사용법: vemla-planex [--as r2018] -o out.dxf in.dwg\"}\n";
// r13 is absent from this list, and BadReleaseValuesGiveTheAsLine relies on it being refused.
constexpr const char* kAsLine = "{\"ok\":false,\"error\":\"--as 는 r12·r14·r2000·r2004·r2007·r2010·r2013·r2018\"}\n";
// Ends just after the opening quote of the message, so failure and expect_reaches_the_reader can
// append text directly.
constexpr const char* kFailurePrefix = "{\"ok\":false,\"error\":\"";

// The message goes in as it stands, without JSON escaping, so one holding a quote or backslash
// must be passed already escaped. failure("x") yields {"ok":false,"error":"x"} and a newline.
std::string failure(const std::string& message) { return kFailurePrefix + message + "\"}\n"; }

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart, and the test name keeps tests within one
    // process apart.
    dir_ = fs::temp_directory_path() /
           ("drevanto-cli-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids get reused, so a directory left by a killed run could carry the same name; a
    // missing one is no error here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Removes symbolic links without following them, and also the file UnreadableInput sets to mode
  // 0, since deleting needs rights on the directory and not on the file.
  void TearDown() override { fs::remove_all(dir_); }

  // Names must be relative: joining an absolute one would drop dir_. The file need not exist,
  // which the missing-input cases use.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Replaces existing content. The temporary stream closes at the end of the statement, so the
  // bytes are in the file before a later run starts.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so comparing it with non-empty expected
  // content fails.
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Extends an empty file with truncate, so it reads as zeros and, where the file system supports
  // holes, takes hardly any disk space even past 512 MB. The ASSERT leaves just this helper; the
  // calling test goes on.
  void sparse(const std::string& name, std::uint64_t size) const {
    put(name, "");
    ASSERT_EQ(::truncate(path(name).c_str(), static_cast<off_t>(size)), 0);
  }

  // Runs the program and checks the shape every run shares: one line, nothing on stderr.
  ProgramRun run(const std::vector<std::string>& args) const {
    // dir_ also serves as the scratch directory of run_program, so a file left there would upset
    // the entry count in SuccessfulRunReplacesAnExistingOutput.
    ProgramRun r = drevanto::testing::run_program(DREVANTO_CLI_PATH, args, dir_.string());
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_FALSE(r.out.empty());
    // The first newline must be the last character, which rules out a second line. On empty output
    // both sides become npos and agree, so the check above is what catches that case.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    return r;
  }

  // A run the driver must refuse with this exact line.
  void expect_failure(const std::vector<std::string>& args, const std::string& line) const {
    const ProgramRun r = run(args);
    EXPECT_EQ(r.out, line);
    EXPECT_EQ(r.status, 1);
  }

  // Reading a file that passed every check of the driver: either a conversion or a reader
  // failure, never a driver refusal.
  void expect_reaches_the_reader(const std::vector<std::string>& args) const {
    const ProgramRun r = run(args);
    if (r.out.starts_with("{\"ok\":true,")) {
      EXPECT_EQ(r.status, 0);
    } else {
      // The prefix marks an error from reading the drawing, as opposed to the driver's own
      // messages about opening, access or size.
      EXPECT_TRUE(r.out.starts_with(std::string(kFailurePrefix) + "DWG 읽기 실패: ")) << r.out;
      EXPECT_EQ(r.status, 1);
    }
  }

  fs::path dir_;
};

TEST_F(DriverTest, ArgumentErrorsGiveTheUsageLine) {
  const std::string out = path("out.dxf");
  // in.dwg is never created, so the usage line also shows that arguments are judged before the
  // input is touched. A missing output, a missing input, a missing option value and an unknown or
  // wrongly cased option all end the same way.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-o", out},
      {"in.dwg"},
      {"in.dwg", "-o"},
      {"in.dwg", "-o", out, "--as"},
      {"-v1", "-o", out, "in.dwg"},
      {"-o", out, "-v0x", "in.dwg"},
      {"-O", out, "in.dwg"},
      {"--AS", "r2018", "-o", out, "in.dwg"},
      {"-", "-o", out},
      {"-o", out, "-x", "--as", "r99", "in.dwg"},  // the first offending argument counts
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    expect_failure(args, kUsageLine);
  }
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(DriverTest, BadReleaseValuesGiveTheAsLine) {
  for (const std::string value : {"r13", "2015", "r", "", "R2018x", "rr 2018", "ar2018", "AC1032", "2018r", "r2004 "}) {
    SCOPED_TRACE(value);
    expect_failure({"-o", path("out.dxf"), "--as", value, "in.dwg"}, kAsLine);
  }
  // Output and input are missing and -x is unknown, yet the release value is reported because it
  // comes first. The last case of ArgumentErrorsGiveTheUsageLine is the mirror image.
  expect_failure({"--as", "r99", "-x"}, kAsLine);
}

TEST_F(DriverTest, GoodReleaseValuesAreAccepted) {
  // Accepted values let the run go on to the input, which is missing here.
  const std::string missing = failure("DWG 를 열 수 없습니다: No such file or directory");
  // The leading r may be missing, repeated or in either case, as 2004 and RRR2010 show.
  for (const std::string value : {"r12", "R14", "r2000", "2004", "rr2007", "RRR2010", "rR2013", "R2018", "2018"}) {
    SCOPED_TRACE(value);
    expect_failure({"--as", value, "-o", path("out.dxf"), path("none.dwg")}, missing);
  }
  // A bad value is not rescued by a later good one, while repeating good values is accepted.
  expect_failure({"--as", "r13", "--as", "r2018", "-o", path("out.dxf"), path("none.dwg")}, kAsLine);
  expect_failure({"--as", "r2018", "--as", "r12", "-o", path("out.dxf"), path("none.dwg")}, missing);
}

TEST_F(DriverTest, OptionValuesAndInputPaths) {
  put("a.dwg", "not a drawing at all");
  const std::string missing = failure("DWG 를 열 수 없습니다: No such file or directory");
  // -v0 anywhere is ignored; a value after -o may begin with "-".
  expect_failure({"-v0", "-o", path("-out.dxf"), "-v0", path("none.dwg"), "-v0"}, missing);
  // Here -v0 is the value of -o. Were it skipped as an option, none.dwg would become the output
  // name and the usage line would appear instead.
  expect_failure({"-o", "-v0", path("none.dwg")}, missing);
  // The last input path counts, the empty one included.
  expect_failure({"-o", path("out.dxf"), path("a.dwg"), path("none.dwg")}, missing);
  expect_failure({"-o", path("out.dxf"), path("a.dwg"), ""}, missing);
  // The reverse order of the earlier case: the missing none.dwg no longer matters because a.dwg
  // comes last.
  expect_reaches_the_reader({"-o", path("out.dxf"), path("none.dwg"), path("a.dwg")});
}

TEST_F(DriverTest, UnusableInputs) {
  expect_failure({"-o", path("out.dxf"), path("none.dwg")},
                 failure("DWG 를 열 수 없습니다: No such file or directory"));
  expect_failure({"-o", path("out.dxf"), path("none/deeper.dwg")},
                 failure("DWG 를 열 수 없습니다: No such file or directory"));
  put("plain", "x");
  // A regular file used as a directory gives a different system error from a missing directory.
  expect_failure({"-o", path("out.dxf"), path("plain/below.dwg")}, failure("DWG 를 열 수 없습니다: Not a directory"));
  fs::create_directory(path("folder.dwg"));
  // A directory gets the message about reading, not the one about opening used for missing paths.
  expect_failure({"-o", path("out.dxf"), path("folder.dwg")}, failure("DWG 를 읽을 수 없습니다: Is a directory"));
  fs::create_symlink(path("gone.dwg"), path("dangling.dwg"));
  expect_failure({"-o", path("out.dxf"), path("dangling.dwg")},
                 failure("DWG 를 열 수 없습니다: No such file or directory"));
  EXPECT_FALSE(fs::exists(path("out.dxf")));
}

TEST_F(DriverTest, UnreadableInput) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  put("locked.dwg", "AC1018 and more");
  ::chmod(path("locked.dwg").c_str(), 0);
  expect_failure({"-o", path("out.dxf"), path("locked.dwg")}, failure("DWG 를 읽을 수 없습니다: Permission denied"));
}

TEST_F(DriverTest, InputSizeLimit) {
  constexpr std::uint64_t kLimit = 536'870'912;
  // The limit is 512 * 1,048,576 bytes. One byte more is refused, but the size is shown in whole
  // megabytes rounded down, hence 512 > 512 in the message.
  sparse("over.dwg", kLimit + 1);
  expect_failure({"-o", path("out.dxf"), path("over.dwg")}, failure("DWG 가 상한을 넘습니다(512 MB > 512 MB)"));
  // 2 * 512 + 5 gives 1029 MB; the extra 100 bytes vanish in the rounding.
  sparse("far.dwg", 2 * kLimit + 5 * 1'048'576 + 100);
  expect_failure({"-o", path("out.dxf"), path("far.dwg")}, failure("DWG 가 상한을 넘습니다(1029 MB > 512 MB)"));
  fs::create_symlink(path("over.dwg"), path("link.dwg"));  // metadata follows links
  expect_failure({"-o", path("out.dxf"), path("link.dwg")}, failure("DWG 가 상한을 넘습니다(512 MB > 512 MB)"));
  EXPECT_FALSE(fs::exists(path("out.dxf")));
}

TEST_F(DriverTest, InputAtTheLimitIsRead) {
  // Exactly the limit must pass, so a comparison changed to "at least" would fail here.
  sparse("full.dwg", 536'870'912);
  expect_reaches_the_reader({"-o", path("out.dxf"), path("full.dwg")});
}

TEST_F(DriverTest, FilesThatAreNoDrawingsReachTheReader) {
  put("short.dwg", "AC10");
  put("text.dwg", "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  put("empty.dwg", "");
  // A short signature, DXF text and an empty file are left to the reader to judge; the driver must
  // not refuse them itself.
  for (const std::string name : {"short.dwg", "text.dwg", "empty.dwg"}) {
    SCOPED_TRACE(name);
    expect_reaches_the_reader({"-o", path(name + ".dxf"), path(name)});
  }
}

TEST_F(DriverTest, FailedRunLeavesTheOutputAlone) {
  put("out.dxf", "previous content");
  sparse("over.dwg", 536'870'913);
  expect_failure({"-o", path("out.dxf"), path("over.dwg")}, failure("DWG 가 상한을 넘습니다(512 MB > 512 MB)"));
  put("bad.dwg", "definitely not a DWG file");
  const ProgramRun r = run({"-o", path("out.dxf"), path("bad.dwg")});
  // The reader may accept or reject these bytes. Only a failed run must keep the old content, and
  // this check then covers the oversized input before it as well.
  if (r.status != 0) {
    EXPECT_EQ(get("out.dxf"), "previous content");
  }
}

// A run over an existing output takes its place; a second name of the old file keeps it.
TEST_F(DriverTest, SuccessfulRunReplacesAnExistingOutput) {
  std::string bytes = "AC1099";
  bytes.resize(0x200, '\0');
  put("future.dwg", bytes);
  const std::string old(1 << 20, 'x');
  put("out.dxf", old);
  // Both names share one file, so writing into out.dxf in place would change twin.dxf too. The
  // twin keeping its old bytes shows that a new file took over the name.
  fs::create_hard_link(path("out.dxf"), path("twin.dxf"));
  put("alone.dxf", old);
  for (const std::string name : {"out.dxf", "alone.dxf"}) {
    SCOPED_TRACE(name);
    const ProgramRun r = run({"-o", path(name), path("future.dwg")});
    ASSERT_TRUE(r.out.starts_with("{\"ok\":true,")) << r.out;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(get(name).starts_with("  0\r\nSECTION\r\n"));
  }
  EXPECT_EQ(get("twin.dxf"), old);
  // The output files, the input and the twin: no replacement left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

TEST_F(DriverTest, SignatureThatNamesNoReleaseIsReportedAsUnknown) {
  for (const char* signature : {"AC1099", "# Real"}) {
    SCOPED_TRACE(signature);
    std::string bytes = signature;
    bytes.resize(0x200, '\0');
    put("future.dwg", bytes);
    const ProgramRun r = run({"-o", path("future.dxf"), path("future.dwg")});
    ASSERT_TRUE(r.out.starts_with("{\"ok\":true,")) << r.out;
    EXPECT_NE(r.out.find("\"source_version\":\"Unknown\""), std::string::npos) << r.out;
    // The unknown signature must not be echoed, and the check after it makes sure no known release
    // is named in its place.
    EXPECT_EQ(r.out.find(signature), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("AC1032"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace drevanto::cli
