#include "io/dwg/dwg_stream_readers/text_decoding.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

std::vector<std::uint8_t> units(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t u : text) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

// Plain ASCII is copied four units at a time: whatever ends the plain run (a unit past ASCII, a
// NUL, a surrogate) is met at every position of the run, and the text after it is kept.
TEST(Utf16TextTest, TheFirstUnitPastPlainAsciiIsMetAtEveryPosition) {
  struct Special {
    std::u16string units;
    std::string utf8;
  };
  const Special specials[] = {
      {u"\u00E9", "\xC3\xA9"},                  // two bytes
      {u"\u4E2D", "\xE4\xB8\xAD"},              // three bytes
      {u"\U0001F600", "\xF0\x9F\x98\x80"},      // a surrogate pair
      {std::u16string(1, u'\0'), ""},           // a NUL goes
      {std::u16string(1, char16_t{0xD800}), "\xEF\xBF\xBD"},  // a lone high surrogate
      {std::u16string(1, char16_t{0xDC00}), "\xEF\xBF\xBD"},  // a lone low surrogate
      {u"\u007F", "\x7F"},
  };
  const std::u16string letters = u"abcdefghijkl";
  for (const Special& special : specials) {
    for (std::size_t before = 0; before <= 9; ++before) {
      const std::u16string text = letters.substr(0, before) + special.units + u"xyzw";
      std::string out = "kept:";
      append_utf16le_as_utf8(units(text), out);
      const std::string want = "kept:" + std::string("abcdefghijkl").substr(0, before) + special.utf8 + "xyzw";
      EXPECT_EQ(out, want) << before << " units before " << special.utf8;
    }
  }
}

TEST(Utf16TextTest, PlainTextsOfEveryShortLengthAndAnOddByte) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t n = 0; n <= 20; ++n) {
    std::vector<std::uint8_t> bytes = units(std::u16string(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, n));
    std::string out;
    append_utf16le_as_utf8(bytes, out);
    EXPECT_EQ(out, letters.substr(0, n));
    // An odd trailing byte is no unit.
    bytes.push_back(0x41);
    out.clear();
    append_utf16le_as_utf8(bytes, out);
    EXPECT_EQ(out, letters.substr(0, n));
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
