// End to end over the shared drawings: properties every DXF file written by the converter must
// have whatever it converts (unique handles below the seed, references and reactors that
// resolve, output that does not depend on the run or the thread count), and the driver's answers
// to inputs that are damaged or no drawings at all.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "cli/conversion_support.hpp"
#include "cli/json_line.hpp"
#include "cli/messages.hpp"
#include "cli/pipeline.hpp"
#include "error/error.hpp"
#include "io/dwg/r12/r12_records.hpp"
#include "support/dxf_scan.hpp"
#include "support/paths.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

namespace fs = std::filesystem;

std::string hex(Handle h) { return hex_upper(h); }

std::string where(const DxfRecord& r) {
  std::string s = r.type;
  if (r.handle) s += " " + hex(*r.handle);
  return s + " (line " + std::to_string(r.line) + ")";
}

// What is wrong with the handles of one written file; empty when nothing is. At most
// `limit` messages, then a count of the rest.
std::vector<std::string> handle_problems(const DxfScan& scan, std::size_t limit = 12) {
  std::vector<std::string> out;
  std::size_t more = 0;
  auto report = [&](std::string message) {
    if (out.size() < limit) out.push_back(std::move(message));
    else ++more;
  };
  // A stopped scan does not end the checks; the records collected up to that point are still
  // examined.
  if (!scan.ok()) report("scan stopped: " + scan.error);
  if (!scan.crlf) report("line ends are not CRLF");
  if (!scan.handseed) report("no $HANDSEED");

  // The pointers lead into scan.records, which stays unchanged for the whole call.
  std::unordered_map<Handle, const DxfRecord*> defined;
  for (const DxfRecord& r : scan.records) {
    // Records of other sections may go without a handle, but one they do carry is checked like the
    // rest.
    const bool needs_handle = r.section == "TABLES" || r.section == "BLOCKS" || r.section == "ENTITIES" ||
                              r.section == "OBJECTS";
    if (!r.handle) {
      if (needs_handle) report(where(r) + " has no handle");
      continue;
    }
    // Zero is the null reference, so it is never entered in the map as a defined handle.
    if (*r.handle == 0) {
      report(where(r) + " has handle 0");
      continue;
    }
    // emplace keeps the first holder, so every later duplicate is reported against it: three
    // records with handle 2A give two messages.
    const auto [it, fresh] = defined.emplace(*r.handle, &r);
    if (!fresh) report("handle " + hex(*r.handle) + " of " + where(r) + " is also " + where(*it->second));
    // The seed is the next free handle. With a seed of 30 the handle 2F passes, while 30 itself is
    // reported.
    if (scan.handseed && *r.handle >= *scan.handseed)
      report(where(r) + " is not below $HANDSEED " + hex(*scan.handseed));
  }
  // References may point forward in the file, so they are tested only once the map is complete.
  // Zero counts as resolved here because an ordinary reference may be empty.
  auto resolves = [&](Handle h) { return h == 0 || defined.contains(h); };
  for (const DxfRecord& r : scan.records)
    for (const DxfHandleRef& ref : r.refs)
      if (!resolves(ref.handle))
        report(where(r) + ": group " + std::to_string(ref.code) + " names " + hex(ref.handle) + ", no such record");
  // A reactor names a record of the file; a dictionary entry names an object, never nothing.
  for (const DxfRecord& r : scan.records) {
    for (const Handle reactor : r.reactors)
      if (reactor == 0 || !defined.contains(reactor))
        report(where(r) + ": reactor names " + hex(reactor) + ", no such record");
    if (r.type != "DICTIONARY" && r.type != "ACDBDICTIONARYWDFLT") continue;
    // Entries that name a missing record were already reported by the loop over all references;
    // only the zero it lets through is left to catch.
    for (const DxfHandleRef& ref : r.refs)
      if ((ref.code == 350 || ref.code == 360) && ref.handle == 0)
        report(where(r) + ": an entry (group " + std::to_string(ref.code) + ") names nothing");
  }
  for (const DxfHeaderHandle& h : scan.header_handles)
    if (!resolves(h.handle))
      report("header " + h.variable + " (group " + std::to_string(h.code) + ") names " + hex(h.handle) +
             ", no such record");
  // With the default limit, 15 problems give 12 messages and a last line "... and 3 more", so the
  // result can hold one line more than the limit.
  if (more > 0) out.push_back("... and " + std::to_string(more) + " more");
  return out;
}

// Each line starts with a line break, so the list begins below the text the test framework prints
// before it.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "\n  " + l;
  return s;
}

// Where two outputs first differ, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
  // The form with four iterators stops at the end of the shorter text. If one output is a prefix
  // of the other, the offset is the shorter size.
  const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  const auto offset = static_cast<std::size_t>(at.first - a.begin());
  const auto line = 1 + std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
         std::to_string(offset) + " (line " + std::to_string(line) + ")";
}

// --- Every drawing of one release folder -------------------------------------------------------

class ConversionInvariantsTest : public ::testing::TestWithParam<std::string> {};

// The drawings converted a third time with all threads: the largest of the folder, where a
// race has the most room.
constexpr std::size_t kRepeatedPerFolder = 2;

// Every drawing is converted with the default threads and again with one, and the largest ones a
// further time. The first output is the reference the others must equal byte for byte.
TEST_P(ConversionInvariantsTest, HandlesResolveAndOutputIsDeterministic) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto drawings = fixture_drawings(GetParam());
  if (drawings.empty()) GTEST_SKIP() << "no drawings in " << GetParam();
  ScratchDir scratch("invariants-" + GetParam());

  // Sorts a copy, so the drawings themselves are still converted in the order they were listed.
  std::vector<fs::path> by_size = drawings;
  std::sort(by_size.begin(), by_size.end(),
            [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
  // The minimum matters for a folder with a single drawing, where a plain resize to 2 would add an
  // empty path.
  by_size.resize(std::min(by_size.size(), kRepeatedPerFolder));

  for (const auto& dwg : drawings) {
    SCOPED_TRACE(drawing_id(dwg));
    const std::string all = scratch.file(dwg.stem().string() + ".dxf");
    const ProgramRun first = convert(dwg, all, scratch.path().string());
    // Ends the test at the first failed conversion, as there would be no reference text for the
    // comparisons below.
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string text = read_text_file(all);

    const DxfScan scan = scan_dxf(text);
    const auto problems = handle_problems(scan);
    EXPECT_TRUE(problems.empty()) << joined(problems);

    const std::string one = scratch.file(dwg.stem().string() + ".1.dxf");
    const ProgramRun single = convert(dwg, one, scratch.path().string(), {"DREVANTO_THREADS=1"});
    ASSERT_EQ(single.status, 0) << single.out << single.err;
    // The two runs write to different file names, so equal lines also show that the line does not
    // name its output.
    EXPECT_EQ(single.out, first.out) << "result line with one worker thread";
    const std::string text_one = read_text_file(one);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole drawings; the position
    // of the first difference is worked out only when the check fails.
    EXPECT_TRUE(text_one == text) << "one worker thread against all: " << first_difference(text, text_one);
    // Outputs are deleted as soon as they are compared, so a large folder does not pile up in the
    // scratch directory.
    fs::remove(one);

    if (std::find(by_size.begin(), by_size.end(), dwg) != by_size.end()) {
      const std::string again = scratch.file(dwg.stem().string() + ".again.dxf");
      const ProgramRun repeat = convert(dwg, again, scratch.path().string());
      ASSERT_EQ(repeat.status, 0) << repeat.out << repeat.err;
      EXPECT_EQ(repeat.out, first.out);
      const std::string text_again = read_text_file(again);
      EXPECT_TRUE(text_again == text) << "second run: " << first_difference(text, text_again);
      fs::remove(again);
    }
    fs::remove(all);
  }
}

// The folder name becomes part of the test name, for which the framework accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Releases, ConversionInvariantsTest, ::testing::ValuesIn(converted_release_folders()),
                         [](const auto& info) { return info.param; });

// --- Older target releases -------------------------------------------------------------------

// Release-2018 drawings written for release 2000 and for release 12: the references the
// preparation passes clear or repair (hatch boundaries, reactors, table and multiline styles,
// layout entries) resolve in the file, and the strict checker accepts it.
TEST(OlderTargetReleaseTest, R2018DrawingsWrittenForR2000AndR12KeepOnlyResolvingReferences) {
  DREVANTO_REQUIRE_FIXTURES();
  ScratchDir scratch("older-targets");
  std::vector<std::string> outputs;
  for (const char* name : {"r2018/Leader.dwg", "r2018/Multiline.dwg", "r2018/Constraints.dwg", "r2018/sample_2018.dwg"}) {
    const fs::path dwg = fixtures_dir() / name;
    // Absent drawings are passed over one by one; the test is skipped only if not a single output
    // was made.
    if (!fs::exists(dwg)) continue;
    for (const char* as : {"r2000", "r12"}) {
      SCOPED_TRACE(std::string(name) + " --as " + as);
      const std::string out = scratch.file(dwg.stem().string() + "-" + as + ".dxf");
      const ProgramRun r = run_program(DREVANTO_CLI_PATH, {"--as", as, "-o", out, dwg.string()}, scratch.path().string());
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const auto problems = handle_problems(scan_dxf(read_text_file(out)));
      EXPECT_TRUE(problems.empty()) << joined(problems);
      // Outputs are collected so that the checker is started once for all of them.
      outputs.push_back(out);
    }
  }
  if (outputs.empty()) GTEST_SKIP() << "none of the release-2018 drawings of this test is present";
  // This skip comes after the handle checks, so a failure found there still fails the test.
  if (!dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf is missing; the files were not checked";
  // The interpreter is the program being run, so the script's path has to be the first argument,
  // ahead of its options.
  std::vector<std::string> args{dxf_check_tool().string(), "--strict"};
  args.insert(args.end(), outputs.begin(), outputs.end());
  const ProgramRun check = run_program("/usr/bin/python3", args, scratch.path().string());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// The builder's timing lines: all ten with PERF set (also to nothing), none without it.
TEST(BuildTimingTest, PerfPrintsTheTenPhaseLines) {
  DREVANTO_REQUIRE_FIXTURES();
  const fs::path dwg = fixtures_dir() / "r2018" / "Line.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "fixture absent";
  ScratchDir scratch("perf-lines");
  // Picks the phase names out of the error text, in order: "[perf] dwg-build pass1=12" gives
  // "pass1". Other lines are ignored.
  const auto phases = [](const std::string& err) {
    std::vector<std::string> names;
    const std::string tag = "[perf] dwg-build ";
    for (std::size_t at = err.find(tag); at != std::string::npos; at = err.find(tag, at + 1)) {
      const std::size_t from = at + tag.size();
      names.push_back(err.substr(from, err.find('=', from) - from));
    }
    return names;
  };
  const ProgramRun timed = convert(dwg, scratch.file("timed.dxf"), scratch.path().string(), {"PERF="});
  ASSERT_EQ(timed.status, 0) << timed.out << timed.err;
  // Comparing the whole list fixes the order of the phases as well as their names, so a new or
  // renamed phase has to be entered here.
  EXPECT_EQ(phases(timed.err), (std::vector<std::string>{"catalog", "pass1", "pass2", "post", "ownership", "annotative",
                                                         "eed", "acis-order", "repair", "tail"}));
  // The quiet run passes no PERF setting of its own, so it is left out when the test itself was
  // started with one.
  if (std::getenv("PERF") == nullptr) {
    const ProgramRun quiet = convert(dwg, scratch.file("quiet.dxf"), scratch.path().string());
    ASSERT_EQ(quiet.status, 0) << quiet.out << quiet.err;
    EXPECT_TRUE(phases(quiet.err).empty()) << quiet.err;
  }
}

// --- Inputs that are damaged or no drawings ----------------------------------------------------

// What the library's own pipeline makes of the bytes, as the program must print it, and the
// DXF text it writes (empty on a failure).
struct InProcessResult {
  std::string line;
  std::string dxf;
  // Equals the number of codes below; both are left empty when reading or writing fails.
  std::size_t diagnostics = 0;
  std::vector<std::string> diagnostic_codes;
};

// Runs the steps in a fixed order: read, fix, note an unknown release, prepare, write. A failed
// read or write returns early with its failure line and no DXF text, so callers can compare the
// line in either case.
InProcessResult convert_in_process(const std::string& bytes) {
  // The span only views the caller's string, zero bytes included; nothing is copied.
  const std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  InProcessResult r;
  auto outcome = cli::read_drawing(input);
  if (!outcome) {
    r.line = cli::failure_line(cli::prefixed(cli::kReadFailed, outcome.error().message()));
    return r;
  }
  document::CadDocument& doc = outcome->document;
  const cli::FixResult fixes = cli::fix_drawing(doc, std::nullopt);
  cli::note_unknown_release(*outcome, input, doc.version);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  io::dxf::writer::DocumentWriteReport written_report;
  auto dxf = cli::write_drawing(prepared, fixes, &written_report);
  if (!dxf) {
    r.line = cli::failure_line(cli::prefixed(cli::kWriteFailed, dxf.error().message()));
    return r;
  }
  const read_result::ReadStats& stats = outcome->stats;
  cli::SuccessCounts counts;
  // The figures are taken after the last step, so whatever the steps recorded in the outcome is
  // counted.
  counts.source_version = stats.source_version;
  counts.entities = cli::count_entities(doc);
  counts.recovered_errors = stats.recovered_errors;
  // Adds the records skipped while reading to those the writer left out: 2 and 1 are shown as 3.
  counts.skipped_records = stats.skipped_records + cli::records_left_out(written_report);
  counts.diagnostics = stats.diagnostics.size();
  counts.stray_dropped = fixes.stray_dropped;
  // The size has to be taken before the text is moved into the result below.
  counts.bytes = dxf->size();
  r.line = cli::success_line(counts);
  r.dxf = std::move(*dxf);
  r.diagnostics = stats.diagnostics.size();
  for (const auto& d : stats.diagnostics) r.diagnostic_codes.push_back(d.code);
  return r;
}

class DamagedInputTest : public ::testing::Test {
 protected:
  // The running test's name goes into the directory name, which keeps the tests of this fixture
  // apart.
  DamagedInputTest() : scratch_(std::string("damaged-") + current_name()) {}

  static std::string current_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  std::string put(const std::string& name, const std::string& bytes) const {
    const std::string p = scratch_.file(name);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed to the program. Binary mode keeps the bytes as given.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Runs the program on the file; one line on standard output, nothing on standard error.
  ProgramRun run(const std::string& input, const std::string& output) const {
    ProgramRun r = run_program(DREVANTO_CLI_PATH, {"-o", output, input}, scratch_.path().string());
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Needed by the next check: for empty output, find() gives npos and size() - 1 wraps round to
    // the same value, so that comparison would pass.
    EXPECT_FALSE(r.out.empty());
    // The first line break must be the last character, which allows exactly one line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    return r;
  }

  // The program's line and file are those the library makes of the same bytes, and the file's
  // handles are sound; the file joins `outputs` for the checker.
  void expect_library_result(const ProgramRun& r, const InProcessResult& expected, const std::string& output,
                             std::vector<std::string>& outputs) const {
    EXPECT_EQ(r.out, expected.line);
    EXPECT_EQ(result_number(r.out, "diagnostics"), expected.diagnostics);
    const std::string text = read_text_file(output);
    // Ties the printed count to the file on disk; a line without the field fails too.
    EXPECT_EQ(result_number(r.out, "bytes"), text.size());
    EXPECT_TRUE(text == expected.dxf) << "the program and the library wrote different files";
    const auto problems = handle_problems(scan_dxf(text));
    EXPECT_TRUE(problems.empty()) << joined(problems);
    outputs.push_back(output);
  }

  ScratchDir scratch_;
};

TEST_F(DamagedInputTest, FileShorterThanSixBytesFailsWithTheReadError) {
  // The message is spelled out here, so a change to its wording fails the test even though program
  // and library would still agree.
  const std::string line = cli::failure_line("DWG 읽기 실패: IO error: failed to fill whole buffer");
  const std::string output = scratch_.file("out.dxf");
  // An output file exists beforehand, so the check after the loop can show that failed runs leave
  // it untouched.
  std::ofstream(output, std::ios::binary) << "previous content";
  // The lengths run from 0 to 5, just under the limit. The zero bytes are given with their count,
  // because a string built from the bare literal would end at the first one.
  for (const std::string& bytes : {std::string(), std::string("A"), std::string("AC10"), std::string("AC101"),
                                  std::string("\0\0\0\0\0", 5)}) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const ProgramRun r = run(put("short.dwg", bytes), output);
    EXPECT_EQ(r.out, line);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(convert_in_process(bytes).line, line);
  }
  EXPECT_EQ(read_text_file(output), "previous content");
}

TEST_F(DamagedInputTest, FileOfSixBytesOrMoreThatIsNoDrawingGivesAnEmptyDocument) {
  struct Case {
    const char* label;
    std::string bytes;
    bool header_fails;  // no file header can be read from these bytes
  };
  // The release 2000 signature followed by 40 zero bytes is the one case not required to report a
  // failed header; it still has to give at least one diagnostic.
  const std::vector<Case> cases = {
      {"six bytes", "ABCDEF", true},
      {"unknown release", "AC1099 and whatever follows", true},
      {"release 2004 signature alone", "AC1018", true},
      {"release 2000 signature, zero header", "AC1015" + std::string(40, '\0'), false},
      {"DXF text", "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", true},
      {"bytes 0 to 255", [] {
         std::string s;
         // The counter is an int because an 8-bit one could never reach 256 and the loop would not
         // end.
         for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
         return s;
       }(), true},
  };
  std::vector<std::string> outputs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string& bytes = c.bytes;
    SCOPED_TRACE(c.label);
    const std::string output = scratch_.file("out" + std::to_string(i) + ".dxf");
    const ProgramRun r = run(put("in" + std::to_string(i) + ".dwg", bytes), output);
    ASSERT_EQ(r.status, 0) << r.out;
    const InProcessResult expected = convert_in_process(bytes);
    // Stops at the opening of the source version's value, which differs between cases and is
    // compared through the library's line instead.
    EXPECT_TRUE(r.out.starts_with(R"({"ok":true,"engine":"drevanto 0.6.4","source_version":")")) << r.out;
    EXPECT_EQ(result_number(r.out, "entities"), 0u) << r.out;
    // The failure is among the diagnostics the line counts.
    EXPECT_GE(result_number(r.out, "diagnostics").value_or(0), 1u) << r.out;
    const auto& codes = expected.diagnostic_codes;
    if (c.header_fails) {
      EXPECT_NE(std::find(codes.begin(), codes.end(), "file-header-read-failed"), codes.end())
          << ::testing::PrintToString(codes);
    }
    expect_library_result(r, expected, output, outputs);
  }
  // When no checker result is returned, the checks made above stand alone.
  if (const auto check = run_dxf_checker(outputs, scratch_.path().string())) {
    EXPECT_EQ(check->status, 0) << check->out;
  }
}

// One drawing of each container layout cut at half its length.
TEST_F(DamagedInputTest, DrawingTruncatedAtHalfConvertsFailSafe) {
  DREVANTO_REQUIRE_FIXTURES();
  const std::vector<std::string> names = {"r13/example_r13.dwg", "r2000/Line.dwg", "r2004/Line.dwg",
                                          "r2007/Line.dwg", "r2010/Line.dwg", "r2018/Line.dwg"};
  std::vector<std::string> outputs;
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const fs::path dwg = fixtures_dir() / name;
    if (!fs::exists(dwg)) continue;
    const std::string whole = read_text_file(dwg);
    // An odd size is rounded down: 101 bytes leave 50.
    const std::string half = whole.substr(0, whole.size() / 2);
    // Five of the drawings are called Line.dwg, so the folder goes into the name: "r2000-Line" and
    // "r2004-Line" do not overwrite each other.
    const std::string stem = fs::path(name).parent_path().string() + "-" + dwg.stem().string();
    const std::string output = scratch_.file(stem + ".dxf");
    const ProgramRun r = run(put(stem + ".dwg", half), output);
    ASSERT_EQ(r.status, 0) << r.out;
    const InProcessResult expected = convert_in_process(half);
    // Half a drawing is never read without a diagnostic, and each one is counted.
    EXPECT_GE(expected.diagnostics, 1u);
    expect_library_result(r, expected, output, outputs);
  }
  if (const auto check = run_dxf_checker(outputs, scratch_.path().string())) {
    EXPECT_EQ(check->status, 0) << check->out;
  }
}

// Release-12 drawings cut short, with flipped bits, and with region bounds and table counts set
// to all ones behind a recomputed header CRC: each run ends with one JSON line, and the
// program prints what the library makes of the same bytes.
TEST_F(DamagedInputTest, DamagedRelease12DrawingsEndWithOneJsonLine) {
  DREVANTO_REQUIRE_FIXTURES();
  const fs::path dwg = fixtures_dir() / "r12" / "entities-2d.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "fixture absent";
  const std::string whole = read_text_file(dwg);
  // Writes the lowest byte first: 0x11223344 becomes 44 33 22 11.
  auto put32 = [](std::string& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  auto fix_crc = [](std::string& f) {
    // The 16-bit number at 0x11, low byte first, decides where the checksum lies: the bytes CD 00
    // make 205 and select 1725, other values select 1723. The sum covers all bytes before that
    // position.
    const std::size_t at = (static_cast<std::uint8_t>(f[0x11]) | (static_cast<std::uint8_t>(f[0x12]) << 8)) == 205
                               ? 1725 : 1723;
    const std::uint16_t crc = io::dwg::r12::crc16({reinterpret_cast<const std::uint8_t*>(f.data()), at});
    f[at] = static_cast<char>(crc & 0xFF);
    f[at + 1] = static_cast<char>(crc >> 8);
  };
  std::vector<std::pair<std::string, std::string>> cases;
  // The cuts range from the bare six-byte minimum to a file that lacks only its last byte.
  for (const std::size_t n : {std::size_t{6}, std::size_t{100}, std::size_t{1740}, whole.size() / 2, whole.size() - 1})
    cases.emplace_back("cut to " + std::to_string(n), whole.substr(0, n));
  // A fixed start value makes the same twelve flips on every run, so a failing label can be
  // reproduced.
  std::uint32_t seed = 99;
  for (int i = 0; i < 12; ++i) {
    seed = seed * 1664525u + 1013904223u;
    std::string f = whole;
    // The position lies between 1800 and the last byte, past the header checksum, so these cases
    // need no new one. The drawing must be longer than 1800 bytes, or the remainder has no valid
    // divisor.
    const std::size_t at = 1800 + seed % (whole.size() - 1800);
    // The top three bits of the seed give a bit number from 0 to 7: a seed of 0xA0000000 gives 5
    // and flips 0x20.
    f[at] = static_cast<char>(f[at] ^ (1 << (seed >> 29)));
    cases.emplace_back("flip at " + std::to_string(at), f);
  }
  // Region bounds, then the count and start of the BLOCK, LAYER, STYLE and LTYPE descriptors.
  for (const std::size_t at : {0x14u, 0x18u, 0x1Cu, 0x20u, 0x24u, 0x28u, 0x2Eu, 0x32u, 0x38u, 0x3Cu, 0x42u, 0x4Cu}) {
    std::string f = whole;
    put32(f, at, 0xFFFFFFFFu);
    // Has to follow the patch, since the checksum covers the bytes just changed.
    fix_crc(f);
    cases.emplace_back("all ones at " + std::to_string(at), f);
  }
  std::vector<std::string> outputs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [label, bytes] = cases[i];
    SCOPED_TRACE(label);
    const InProcessResult expected = convert_in_process(bytes);
    // An empty line must stop here, because size() - 1 in the next check would wrap round.
    ASSERT_FALSE(expected.line.empty());
    EXPECT_EQ(expected.line.find('\n'), expected.line.size() - 1) << expected.line;
    EXPECT_TRUE(expected.line.starts_with("{\"ok\":")) << expected.line;
    // The program itself for every third case: starting it costs more than the read.
    if (i % 3 != 0) continue;
    const std::string output = scratch_.file("r12-" + std::to_string(i) + ".dxf");
    const ProgramRun r = run(put("r12-" + std::to_string(i) + ".dwg", bytes), output);
    EXPECT_EQ(r.out, expected.line);
    // Either outcome is accepted for a damaged file, as long as the lines agree; only a success
    // has an output to examine.
    if (r.status == 0) expect_library_result(r, expected, output, outputs);
  }
  if (const auto check = run_dxf_checker(outputs, scratch_.path().string())) {
    EXPECT_EQ(check->status, 0) << check->out;
  }
}

TEST_F(DamagedInputTest, UnwritableOutputLeavesEverythingAsItWas) {
  // These bytes convert to an empty document, so the runs below can fail only at writing.
  const std::string input = put("in.dwg", "no drawing, but six bytes or more");
  const std::string prefix = R"({"ok":false,"error":"DXF 를 쓸 수 없습니다: )";
  {
    // The folder "missing" does not exist, and the listing at the end shows that the program does
    // not create it.
    const ProgramRun r = run(input, scratch_.file("missing/out.dxf"));
    EXPECT_EQ(r.out, prefix + "No such file or directory\"}\n");
    EXPECT_EQ(r.status, 1);
  }
  {
    fs::create_directory(scratch_.file("folder.dxf"));
    // A file inside the folder shows that the folder is neither replaced nor emptied.
    std::ofstream(scratch_.file("folder.dxf/inside"), std::ios::binary) << "kept";
    const ProgramRun r = run(input, scratch_.file("folder.dxf"));
    EXPECT_EQ(r.out, prefix + "Is a directory\"}\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_text_file(scratch_.file("folder.dxf/inside")), "kept");
  }
  // Root is not bound by the permission bits, so the write would succeed there and the case is
  // left out.
  if (::geteuid() != 0) {
    fs::create_directory(scratch_.file("locked"));
    // The file itself stays writable and only its folder is locked. The expected refusal therefore
    // depends on the program needing to create an entry in the folder, not on opening the old
    // file.
    std::ofstream(scratch_.file("locked/out.dxf"), std::ios::binary) << "previous content";
    ::chmod(scratch_.file("locked").c_str(), 0555);
    // The mode is set back right after the run, since nothing can be deleted from a folder without
    // write permission.
    const ProgramRun r = run(input, scratch_.file("locked/out.dxf"));
    ::chmod(scratch_.file("locked").c_str(), 0755);
    EXPECT_EQ(r.out, prefix + "Permission denied\"}\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_text_file(scratch_.file("locked/out.dxf")), "previous content");
  }
  // No temporary file is left beside the target.
  std::vector<std::string> left;
  // Only the bare names are kept, from every level, so "inside" appears without its folder.
  for (const auto& e : fs::recursive_directory_iterator(scratch_.path())) left.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to match the lists below.
  std::sort(left.begin(), left.end());
  // The names "locked" and "out.dxf" come from the permission case, so they are absent when the
  // test runs as root.
  const std::vector<std::string> expected_left = ::geteuid() != 0
                                                     ? std::vector<std::string>{"folder.dxf", "in.dwg", "inside", "locked", "out.dxf"}
                                                     : std::vector<std::string>{"folder.dxf", "in.dwg", "inside"};
  EXPECT_EQ(left, expected_left);
}

}  // namespace
}  // namespace drevanto::testing
