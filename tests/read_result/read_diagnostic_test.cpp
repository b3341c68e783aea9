/*
 * Pins down the limits on reader diagnostics: how long a message may be, which fields a new
 * diagnostic leaves unset, and how many entries a list takes. Both limits are tested at the last
 * value that fits and beyond it.
 */
#include <string>

#include <gtest/gtest.h>

#include "read_result/read_diagnostic.hpp"

namespace drevanto::read_result::DREVANTO_TEST_FILE_ID {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so the three-byte ellipsis
// counts as one.
std::size_t scalar_count(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(ReadDiagnosticTest, MessagesAreCutAt2000Characters) {
  const std::string exact(2000, 'a');
  EXPECT_EQ(ReadDiagnostic::make("c", 5, exact).message, exact);

  const auto cut = ReadDiagnostic::make("c", 5, std::string(2001, 'b')).message;
  EXPECT_EQ(cut, std::string(2000, 'b') + "\u2026 [message truncated]");
  // 2000 kept characters, one ellipsis and the 20 characters of " [message truncated]" make 2021.
  EXPECT_EQ(scalar_count(cut), 2021u);

  // 1000 characters take 3000 bytes and stay whole, so the limit counts characters, not bytes.
  std::string wide;
  for (int i = 0; i < 1000; ++i) wide += "\xea\xb0\x80";  // 가, three bytes
  EXPECT_EQ(ReadDiagnostic::make("c", 5, wide).message, wide);
  std::string wider;
  for (int i = 0; i < 2001; ++i) wider += "\xea\xb0\x80";
  const auto cut_wide = ReadDiagnostic::make("c", 5, wider).message;
  // The cut falls between characters: 2000 times three bytes is 6000.
  EXPECT_EQ(cut_wide.substr(0, 6000), wider.substr(0, 6000));
  EXPECT_EQ(cut_wide.substr(6000), "\u2026 [message truncated]");
}

TEST(ReadDiagnosticTest, NewDiagnosticHasNoLocation) {
  const auto d = ReadDiagnostic::make("", ReadStage::DxfStream, "");
  EXPECT_EQ(d.code, "");
  EXPECT_EQ(d.message, "");
  EXPECT_EQ(d.kind, 6);
  EXPECT_FALSE(d.offset || d.line || d.handle || d.section || d.offset_unit || d.context);
}

TEST(PushReadDiagnosticTest, KeepsTheFirst999ThenTheLimitEntry) {
  std::vector<ReadDiagnostic> list;
  for (int i = 0; i < 1005; ++i) {
    auto d = ReadDiagnostic::make("record-read-failed", 5, "n" + std::to_string(i));
    d.handle = i;
    push_read_diagnostic(list, std::move(d));
  }
  ASSERT_EQ(list.size(), 1000u);
  // n0 to n998 fill indexes 0 to 998; the push of n999 leaves the limit entry at index 999, and
  // later pushes add nothing.
  EXPECT_EQ(list[998].message, "n998");
  const auto& limit = list.back();
  EXPECT_EQ(limit.code, "diagnostic-limit-reached");
  EXPECT_EQ(limit.message, "Additional reader diagnostics were omitted after the safety limit");
  EXPECT_EQ(limit.kind, 5);
  EXPECT_FALSE(limit.handle.has_value());

  std::vector<ReadDiagnostic> exact;
  // Exactly 999 entries fit without a limit entry.
  for (int i = 0; i < 999; ++i) push_read_diagnostic(exact, ReadDiagnostic::make("x", 5, "m"));
  EXPECT_EQ(exact.size(), 999u);
  EXPECT_EQ(exact.back().code, "x");
}

}  // namespace
}  // namespace drevanto::read_result
