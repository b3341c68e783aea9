// Every release-13-to-2018 fixture drawing: the container opens and the core sections
// decompress to data that starts with their published sentinels.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader/file_header.hpp"
#include "io/dwg/dwg_reader/section_buffer.hpp"
#include "io/dwg/sections/classes_reader.hpp"
#include "io/dwg/sections/handle_map.hpp"
#include "io/dwg/sections/header_reader.hpp"
#include "types/dxf_version.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// A file that can't be opened yields an empty vector, which the caller's size check then skips.
// Binary mode keeps the bytes unaltered on platforms that translate line ends.
std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compared with the first 16 bytes of the decompressed section, so a wrong offset or a failed
// decompression shows up before any field is parsed.
constexpr std::array<std::uint8_t, 16> kHeaderSentinel = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                          0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr std::array<std::uint8_t, 16> kClassesSentinel = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                           0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// The size test must come first, since std::equal would otherwise read past the end of a short
// section.
bool starts_with(const std::vector<std::uint8_t>& b, const std::array<std::uint8_t, 16>& s) {
  return b.size() >= s.size() && std::equal(s.begin(), s.end(), b.begin());
}

TEST(DwgContainerFixtures, CoreSectionsDecompress) {
  DREVANTO_REQUIRE_FIXTURES();
  int opened = 0;
  for (const auto& path : testing::fixture_drawings()) {
    const auto file = read_file(path);
    if (file.size() < 6) continue;
    // The file opens with its six-character version string, and the last two digits pick the
    // container reader: "AC1015" gives "15".
    const std::string sig(file.begin(), file.begin() + 6);
    const std::string rel = sig.substr(4);
    if (rel == "09") continue;  // release 12 has no container of this kind
    SCOPED_TRACE(path.string());
    DwgFileHeader header;
    NotificationCollection notes;
    Result<void> r;
    // Releases 12, 14 and 15 share one header reader and 21 has its own. Any other value, such as
    // 18, 24 or 32, goes to the AC18 reader.
    if (rel == "12" || rel == "14" || rel == "15") r = read_ac15_file_header(file, header, notes);
    else if (rel == "21") r = read_ac21_container(file, header, notes);
    else r = read_ac18_container(file, header, notes);
    ASSERT_TRUE(r.has_value()) << r.error().message();
    const SectionSource src{file, notes, false};
    // Both are filled in different passes of the section loop, the seed from the header and the
    // maximum from the handle map, so they can be compared only after it ends.
    Handle seed = 0;
    Handle max_handle = 0;
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"}) {
      SCOPED_TRACE(name);
      // The file header read above tells where the section lies, so this must follow a successful
      // container read.
      auto s = get_section_buffer(src, name, header);
      ASSERT_TRUE(s.has_value()) << s.error().message();
      EXPECT_FALSE(s->empty());
      if (std::string(name) == "AcDb:Header") {
        EXPECT_TRUE(starts_with(*s, kHeaderSentinel));
      }
      if (std::string(name) == "AcDb:Classes") {
        EXPECT_TRUE(starts_with(*s, kClassesSentinel));
      }
      const DxfVersion version = *parse_dxf_version(sig);
      const TextEncoding enc{header.code_page};
      if (std::string(name) == "AcDb:Classes") {
        auto classes = read_classes(*s, version, header.maintenance_version, enc);
        ASSERT_TRUE(classes.has_value()) << classes.error().message();
      }
      if (std::string(name) == "AcDb:Header") {
        // The version, maintenance release and code page all come from this same file. The
        // assertion guards the access to the seed below.
        auto vars = read_header_section(*s, version, header.maintenance_version, enc);
        ASSERT_TRUE(vars.has_value()) << vars.error().message();
        seed = vars->handseed;
      }
      if (std::string(name) == "AcDb:Handles") {
        const auto map = read_handles(*s);
        EXPECT_GT(map.size(), 10u);
        // Takes the maximum over the whole map, so the check doesn't depend on the order of its
        // entries.
        for (const auto& [h, offset] : map) max_handle = std::max(max_handle, h);
      }
    }
    EXPECT_GT(seed, max_handle);  // the seed lies above every handle in use
    ++opened;
  }
  // Skipped files don't count as opened, so this keeps the test from passing when few or no
  // drawings were really checked.
  EXPECT_GT(opened, 50);
}

}  // namespace
}  // namespace drevanto::io::dwg
