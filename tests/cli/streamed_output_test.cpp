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

}  // namespace
}  // namespace drevanto::cli::DREVANTO_TEST_FILE_ID
