#include "cli/streamed_output.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.hpp"

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

namespace fs = std::filesystem;

class StreamedOutputTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return scratch_.file(name); }

  drevanto::testing::ScratchDir scratch_{"streamed-output"};
};

std::string joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

// The file ends as the whole final text whatever part of what was sent still stands: all of it,
// some of it (the rest is written again), or none.
TEST_F(StreamedOutputTest, FinishedFileIsTheFinalText) {
  const std::vector<std::string> sent{std::string(300'000, 'a'), "", std::string(700'000, 'b'), "tail"};
  const std::string sent_text = joined(sent);
  for (const std::uint64_t unchanged : {sent_text.size(), std::uint64_t{300'010}, std::uint64_t{0}}) {
    SCOPED_TRACE(unchanged);
    fs::remove(path("out.dxf"));
    // The final text: what stands, then other bytes, then what was never sent.
    std::vector<std::string> final_text{sent_text.substr(0, unchanged), "changed", std::string(50'000, 'c')};
    {
      StreamedOutput out(path("out.dxf"));
      for (const std::string& piece : sent) out.take(piece);
      out.settle();
      EXPECT_EQ(scratch_.entries(), 1u);  // only the file being written
      EXPECT_FALSE(fs::exists(path("out.dxf")));
      ASSERT_TRUE(out.finish(final_text, unchanged));
    }
    EXPECT_TRUE(scratch_.read("out.dxf") == joined(final_text));
    EXPECT_EQ(scratch_.entries(), 1u);
  }
}

// A writer frees what the file holds for good and may read it back; the text it finishes with
// then starts after what it freed.
TEST_F(StreamedOutputTest, TextFreedAheadIsReadBackAndLeftOutAtTheEnd) {
  const std::vector<std::string> sent{std::string(300'000, 'a'), std::string(200'000, 'b')};
  StreamedOutput out(path("out.dxf"));
  for (const std::string& piece : sent) out.take(piece);
  out.settle();
  ASSERT_EQ(out.held_for_good(), 500'000u);
  std::string back(10, '\0');
  ASSERT_TRUE(out.read_back(299'995, back));
  EXPECT_EQ(back, "aaaaabbbbb");
  EXPECT_FALSE(out.read_back(499'995, back));  // past what was written
  const std::vector<std::string> rest{std::string(100'000, 'b'), "tail"};
  ASSERT_TRUE(out.finish(rest, 400'000, 300'000));
  EXPECT_TRUE(scratch_.read("out.dxf") == std::string(300'000, 'a') + std::string(100'000, 'b') + "tail");
}

// A writer ahead of the file waits until the file holds what it asks for; where writing ahead
// failed, or nothing more is coming, the wait ends anyway.
TEST_F(StreamedOutputTest, WaitForTheFileEndsOnceItHoldsTheTextOrNeverWill) {
  const std::vector<std::string> sent{std::string(3'000'000, 'a'), std::string(2'000'000, 'b')};
  {
    StreamedOutput out(path("out.dxf"));
    for (const std::string& piece : sent) out.take(piece);
    out.wait_until_held(5'000'000);
    EXPECT_EQ(out.held_for_good(), 5'000'000u);
    out.wait_until_held(6'000'000);  // more than it was given
    EXPECT_EQ(out.held_for_good(), 5'000'000u);
  }
  StreamedOutput failing(path("missing/out.dxf"));
  failing.take(sent[0]);
  failing.wait_until_held(sent[0].size());
  EXPECT_EQ(failing.held_for_good(), 0u);
}

// Started ahead, the file is made before any piece comes. The pieces then go in batches of a
// few MB, one larger than a batch alone, and the file holds them in order; a text of which
// nothing was sent is written whole at the end.
TEST_F(StreamedOutputTest, StartedAheadTheFileIsMadeFirstAndTakesThePiecesInOrder) {
  std::vector<std::string> sent;
  for (std::size_t i = 0; i < 40; ++i) sent.push_back(std::string(100'000 + 37'000 * (i % 7), static_cast<char>('a' + i % 26)));
  sent.push_back(std::string(3'000'000, 'z'));
  sent.push_back("tail");
  const std::string sent_text = joined(sent);
  {
    StreamedOutput out(path("out.dxf"));
    out.start();
    out.settle();
    EXPECT_EQ(scratch_.entries(), 1u);  // the file being written, empty
    EXPECT_EQ(out.held_for_good(), 0u);
    for (const std::string& piece : sent) out.take(piece);
    out.wait_until_held(sent_text.size());
    EXPECT_EQ(out.held_for_good(), sent_text.size());
    std::string back(6, '\0');
    ASSERT_TRUE(out.read_back(sent_text.size() - 6, back));
    EXPECT_EQ(back, "zztail");
    const std::vector<std::string> final_text{sent_text, "EOF"};
    ASSERT_TRUE(out.finish(final_text, sent_text.size()));
  }
  EXPECT_TRUE(scratch_.read("out.dxf") == sent_text + "EOF");
  EXPECT_EQ(scratch_.entries(), 1u);

  {
    StreamedOutput out(path("out.dxf"));
    out.start();
    const std::vector<std::string> text{"  0\r\n", "EOF\r\n"};
    ASSERT_TRUE(out.finish(text, 0));
  }
  EXPECT_EQ(scratch_.read("out.dxf"), "  0\r\nEOF\r\n");
  EXPECT_EQ(scratch_.entries(), 1u);
}

// Started ahead and dropped, or started where the file cannot be made, the run ends as one that
// was not: the path as it was, no file of its own, and the error of writing the whole text.
TEST_F(StreamedOutputTest, StartedAheadAndDroppedOrFailedLeavesThePathAsItWas) {
  {
    std::ofstream(path("out.dxf")) << "old";
  }
  {
    StreamedOutput out(path("out.dxf"));
    out.start();
    out.settle();
    EXPECT_EQ(scratch_.entries(), 2u);
  }
  {
    StreamedOutput out(path("out.dxf"));
    out.start();  // dropped at once, the file perhaps never made
  }
  EXPECT_EQ(scratch_.read("out.dxf"), "old");
  EXPECT_EQ(scratch_.entries(), 1u);

  StreamedOutput out(path("missing/out.dxf"));
  out.start();
  const std::string piece(10'000, 'x');
  out.take(piece);
  out.settle();
  EXPECT_EQ(out.held_for_good(), 0u);
  const std::vector<std::string> text{piece};
  const auto written = out.finish(text, piece.size());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(scratch_.entries(), 1u);
}

TEST_F(StreamedOutputTest, NothingSentIsWrittenAtTheEnd) {
  StreamedOutput out(path("out.dxf"));
  const std::vector<std::string> text{"  0\r\n", "EOF\r\n"};
  ASSERT_TRUE(out.finish(text, 0));
  EXPECT_EQ(scratch_.read("out.dxf"), "  0\r\nEOF\r\n");
}

// A run that fails after writing ahead leaves the path as it was and no file of its own.
TEST_F(StreamedOutputTest, DroppedUnfinishedLeavesThePathAsItWas) {
  {
    std::ofstream(path("out.dxf")) << "old";
  }
  const std::string piece(100'000, 'x');
  {
    StreamedOutput out(path("out.dxf"));
    out.take(piece);
    out.settle();
    EXPECT_EQ(scratch_.entries(), 2u);
  }
  EXPECT_EQ(scratch_.read("out.dxf"), "old");
  EXPECT_EQ(scratch_.entries(), 1u);
}

// Where the file cannot be made, the error is the one writing the whole text gives.
TEST_F(StreamedOutputTest, FolderThatCannotHoldTheFileFailsAtTheEnd) {
  StreamedOutput out(path("missing/out.dxf"));
  const std::string piece(10'000, 'x');
  out.take(piece);
  out.settle();
  const std::vector<std::string> text{piece};
  const auto written = out.finish(text, piece.size());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(scratch_.entries(), 0u);
}

// Text freed after it was written ahead cannot be written again: when writing ahead failed, the
// run fails with that error and leaves the path as it was.
TEST_F(StreamedOutputTest, FailureAfterTextWasFreedIsThatFailure) {
  StreamedOutput out(path("missing/out.dxf"));
  const std::string piece(10'000, 'x');
  out.take(piece);
  out.settle();
  EXPECT_EQ(out.held_for_good(), 0u);
  const std::vector<std::string> text{"tail"};
  const auto written = out.finish(text, piece.size(), piece.size());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(scratch_.entries(), 0u);
}

}  // namespace
}  // namespace drevanto::cli::DREVANTO_TEST_FILE_ID
