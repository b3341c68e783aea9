/*
 * Pins the exact text of the one-line JSON reports: json_escape on its own, then the whole lines
 * that failure_line and success_line build. Whole strings are compared, so key order, spacing and
 * the closing newline are all part of the contract.
 */
#include "cli/json_line.hpp"

#include <gtest/gtest.h>

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

TEST(JsonLineTest, EscapeOnlyQuotesBackslashesAndControls) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir\\a.dwg", R"("C:\\dir\\a.dwg")"},
      {"line\nnext", R"("line\u000anext")"},
      {"\t\r", R"("\u0009\u000d")"},
      {std::string_view("\0\x1f", 2), R"("\u0000\u001f")"},
      {"\x7f", "\"\x7f\""},              // DEL stays
      {" /<>'", R"(" /<>'")"},           // nothing else is escaped
      {"도면 ·—é", "\"도면 ·—é\""},      // non-ASCII copied as UTF-8
      {"\xff\xfe", "\"\xff\xfe\""},      // and bytes that are not UTF-8 too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(json_escape(c.in), c.out);
  }
}

TEST(JsonLineTest, FailureLine) {
  EXPECT_EQ(failure_line("a\"b\\c\nd"), "{\"ok\":false,\"error\":\"a\\\"b\\\\c\\u000ad\"}\n");
}

TEST(JsonLineTest, SuccessLineKeepsItsKeyOrder) {
  SuccessCounts c;
  c.source_version = "AC1018";
  c.entities = 12;
  c.recovered_errors = 3;
  c.skipped_records = 0;
  // This is 2^64 - 1: the count must be printed as a full unsigned integer, without going through
  // a signed or floating type.
  c.diagnostics = 18446744073709551615u;
  c.stray_dropped = 1;
  c.bytes = 1073741824;
  EXPECT_EQ(success_line(c),
            "{\"ok\":true,\"engine\":\"drevanto 0.6.4\",\"source_version\":\"AC1018\",\"entities\":12,"
            "\"recovered_errors\":3,\"skipped_records\":0,\"diagnostics\":18446744073709551615,"
            "\"stray_dropped\":1,\"bytes\":1073741824}\n");
  c = SuccessCounts{};
  c.source_version = "Unknown";
  EXPECT_EQ(success_line(c),
            "{\"ok\":true,\"engine\":\"drevanto 0.6.4\",\"source_version\":\"Unknown\",\"entities\":0,"
            "\"recovered_errors\":0,\"skipped_records\":0,\"diagnostics\":0,\"stray_dropped\":0,\"bytes\":0}\n");
}

}  // namespace
}  // namespace drevanto::cli
