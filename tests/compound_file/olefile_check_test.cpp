// Every compound file we write opens in Python's olefile with the same streams and bytes as our
// own reader sees. Skipped when python3 or its olefile module is not installed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "compound_file/compound_support.hpp"

namespace drevanto::compound_file::DREVANTO_TEST_FILE_ID {
namespace {

// The same reflected CRC-32 that Python's zlib.crc32 computes, so the two sides can be compared as
// numbers. Empty data gives 0, because the all-ones start value is inverted again at the end.
std::uint32_t crc32(const std::vector<std::uint8_t>& data) {
  // Built on the first call and kept for later ones.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a negative char, such as 0xED where char is signed, would index
  // before the digits.
  for (const unsigned char c : s) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Returns everything the command prints. A non-zero exit status puts "FAILED:" in front, which the
// caller looks for at position 0; if popen itself fails the result is empty.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    if (pclose(p) != 0) out = "FAILED:" + out;
  }
  return out;
}

// The first interpreter that has olefile: the one on the path, else the system's (Debian's package).
std::string olefile_python() {
  // A missing interpreter and a missing module both give a non-zero status, so either leads on to
  // the next candidate. The empty result at the end makes the test skip.
  for (const char* py : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(py) + " -c 'import olefile' >/dev/null 2>&1").c_str()) == 0) return py;
  return {};
}

// Prints path, name in hex, length and checksum with one blank between them. The test builds its
// own lines in exactly this form, so a change here needs the same change there. Hex keeps a name
// with blanks, such as "stream 5", in one field.
constexpr const char* kLister = R"(import sys, zlib, olefile
for path in sys.argv[1:]:
    ole = olefile.OleFileIO(path)
    for parts in ole.listdir(streams=True, storages=False):
        data = ole.openstream(parts).read()
        print(path, '/'.join(parts).encode('utf-8').hex(), len(data), zlib.crc32(data) & 0xffffffff)
    ole.close()
)";

TEST(OlefileCheck, ListsTheStreamsOurReaderSees) {
  const std::string python = olefile_python();
  if (python.empty()) GTEST_SKIP() << "python3 with olefile not installed (scripts/setup installs python3-olefile)";
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-olefile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<CompoundFile> files;
  files.push_back(test::sample_file());
  files.emplace_back();
  {
    CompoundFile f;
    // Lengths run from 0 to 59 * 37 = 2183, all under the 4096-byte cutoff, so these streams share
    // the mini stream, and sixty siblings give the directory a tree of some depth.
    for (int i = 0; i < 60; ++i)
      f.root.children.push_back({test::stream("stream " + std::to_string(i), test::bytes_of(37 * i, i))});
    // Two Hangul syllables in UTF-8: the name must survive the change to the UTF-16 of the
    // directory and back. At 5000 bytes the data goes to ordinary sectors.
    f.root.children.push_back({test::stream("\xED\x95\x9C\xEA\xB8\x80", test::bytes_of(5000, 9))});
    f.root.children.push_back({test::storage("A", {{test::storage("B", {{test::stream("deep", test::bytes_of(70, 1))}})}})});
    files.push_back(std::move(f));
  }
  std::set<std::string> ours;
  std::string paths;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto path = (dir / ("f" + std::to_string(i) + ".cfb")).string();
    const auto bytes = files[i].encode();
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // Python opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    paths += " '" + path + "'";
    // The expected lines come from reading the encoded bytes back, not from files[i], so the test
    // sets one reader against the other.
    const auto read = read_compound_file(bytes);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    test::visit_streams(read->file.root, "", [&](const std::string& p, const CompoundStream& s) {
      const auto data = s.content.encode();
      ours.insert(path + " " + hex(p.substr(1)) + " " + std::to_string(data.size()) + " " + std::to_string(crc32(data)));
    });
  }
  const auto script = (dir / "list.py").string();
  std::ofstream(script) << kLister;
  // Error output joins the normal output, so a Python traceback shows up in the failure message
  // below.
  const std::string out = run(python + " '" + script + "'" + paths + " 2>&1");
  // Comes before the checks on the output, so a mismatch there leaves no directory behind.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(out.rfind("FAILED:", 0), std::string::npos) << out;
  std::set<std::string> theirs;
  std::size_t start = 0;
  while (start < out.size()) {
    // Without a final newline the search gives npos; substr then takes the rest and the loop
    // stops.
    const auto end = out.find('\n', start);
    theirs.insert(out.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  theirs.erase("");
  EXPECT_EQ(theirs, ours);
}

}  // namespace
}  // namespace drevanto::compound_file
