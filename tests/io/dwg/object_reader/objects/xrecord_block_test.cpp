// Strings of an XRECORD's data block before R2007: each names its own code page.
#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// Group 1 with a legacy string: code, length, code-page byte, bytes.
std::vector<std::uint8_t> legacy_string_block(std::uint8_t code_page, const std::string& bytes) {
  std::vector<std::uint8_t> b = {0x01, 0x00, static_cast<std::uint8_t>(bytes.size()),
                                 static_cast<std::uint8_t>(bytes.size() >> 8), code_page};
  b.insert(b.end(), bytes.begin(), bytes.end());
  return b;
}

TEST(XRecordBlock, LegacyStringsReadInTheirOwnCodePage) {
  constexpr std::uint8_t kAnsi1252 = 30;
  constexpr std::uint8_t kDos864 = 19;
  constexpr std::uint8_t kUtf8 = 43;
  struct Case {
    const char* name;
    std::uint8_t code_page;
    std::string bytes;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"plain ASCII", kAnsi1252, "Layer 0-A", "Layer 0-A"},
      {"empty", kAnsi1252, "", ""},
      {"a high byte of the code page", kAnsi1252, "caf\xE9", "caf\xC3\xA9"},
      {"a backslash without an escape", kAnsi1252, "a\\b", "a\\b"},
      {"a unicode escape", kAnsi1252, "x\\U+00E9", "x\xC3\xA9"},
      // DOS 864 gives '%' the Arabic percent sign: ASCII text is not kept as it is there.
      {"DOS 864's percent sign", kDos864, "5%", "5\xD9\xAA"},
      // Code page 43 strings are UTF-8 already: decoded once, never taken byte by byte.
      {"UTF-8", kUtf8, "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"UTF-8 with a unicode escape", kUtf8, "\xC3\xA9\\U+00E9", "\xC3\xA9\xC3\xA9"},
      // A byte that starts no UTF-8 sequence reads as its windows-1252 character, as in every
      // other text of these code pages.
      {"malformed UTF-8", kUtf8, "a\xFF", "a\xC3\xBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<objects::XRecordEntry> out;
    ASSERT_TRUE(decode_xrecord_block(legacy_string_block(c.code_page, c.bytes), DxfVersion::AC1018, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].code, 1);
    EXPECT_EQ(out[0].text, c.want);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
