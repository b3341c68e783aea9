#include "platform/file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/scratch.hpp"

namespace drevanto::platform::DREVANTO_TEST_FILE_ID {
namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return scratch_.file(name); }
  static void put(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  drevanto::testing::ScratchDir scratch_{"file-test"};
};

TEST_F(FileTest, SizeFollowsLinksAndReportsMissingFiles) {
  put(path("a"), std::string(1234, 'x'));
  fs::create_symlink(path("a"), path("link"));
  EXPECT_EQ(file_size(path("a")), 1234u);
  EXPECT_EQ(file_size(path("link")), 1234u);
  const auto missing = file_size(path("none"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(file_size(""));
  EXPECT_TRUE(file_size(scratch_.path().string()));  // metadata of a folder is fine; reading it is not
}

TEST_F(FileTest, ReadStopsAtTheBound) {
  std::string data;
  for (int i = 0; i < 300'000; ++i) data.push_back(static_cast<char>(i * 7));
  put(path("f"), data);
  struct Case {
    std::uint64_t max;
    std::size_t expect;
  };
  const Case cases[] = {{1'000'000, 300'000}, {300'001, 300'000}, {300'000, 300'000}, {299'999, 299'999}, {10, 10}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    const auto got = read_file_prefix(path("f"), c.max);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), c.expect);
    EXPECT_EQ(std::string(got->begin(), got->end()), data.substr(0, c.expect));
  }
  put(path("empty"), "");
  EXPECT_EQ(read_file_prefix(path("empty"), 100)->size(), 0u);
}

TEST_F(FileTest, ReadOfAPipeIsBoundedToo) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ::signal(SIGPIPE, SIG_IGN);
  // An endless writer: the reader must stop at its bound all the same.
  std::thread writer([p = path("fifo")] {
    const int fd = ::open(p.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string chunk(4096, 'p');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
  });
  const auto got = read_file_prefix(path("fifo"), 200'001);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 200'001u);
  writer.join();  // the reader's close ends the writer with EPIPE
}

TEST_F(FileTest, ReadFailuresCarryTheSystemError) {
  const auto folder = read_file_prefix(scratch_.path().string(), 100);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), std::errc::is_a_directory);
  const auto missing = read_file_prefix(path("none"), 100);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

std::string text_of(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A large regular file is mapped, a small one, a pipe or a folder goes the way of a read; the
// bytes are the file's either way, up to the bound, and nothing is left after release.
TEST_F(FileTest, InputIsMappedFromItsSizeOnAndReadOtherwise) {
  std::string data;
  for (std::size_t i = 0; i < 300'000; ++i) data.push_back(static_cast<char>(i * 13 + i / 1000));
  put(path("large"), data);
  put(path("small"), data.substr(0, kMapInputFrom - 1));
  struct Case {
    const char* name;
    std::uint64_t max;
    bool mapped;
    std::size_t size;
  };
  const Case cases[] = {
      {"large", 1'000'000, true, 300'000},
      {"large", 300'000, true, 300'000},
      {"large", 200'000, true, 200'000},              // a prefix, as a read stops at the bound
      {"large", kMapInputFrom - 1, false, kMapInputFrom - 1},
      {"small", 1'000'000, false, kMapInputFrom - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.max));
    auto got = read_input_file(path(c.name), c.max, "lost\n");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->mapped(), c.mapped);
    ASSERT_EQ(got->size(), c.size);
    EXPECT_EQ(text_of(got->bytes()), data.substr(0, c.size));
    // Moved, the bytes stay where they were; released, they are gone.
    InputFile moved = std::move(*got);
    EXPECT_EQ(moved.size(), c.size);
    EXPECT_EQ(got->size(), 0u);
    moved.release();
    EXPECT_EQ(moved.size(), 0u);
    EXPECT_FALSE(moved.mapped());
  }
  // One input is mapped at a time: a second one is read while the first is held.
  auto first = read_input_file(path("large"), 1'000'000, "lost\n");
  auto second = read_input_file(path("large"), 1'000'000, "lost\n");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->mapped());
  EXPECT_FALSE(second->mapped());
  EXPECT_EQ(text_of(second->bytes()), data);
  first->release();
  EXPECT_TRUE(read_input_file(path("large"), 1'000'000, "lost\n")->mapped());

  const auto folder = read_input_file(scratch_.path().string(), 1'000'000, "lost\n");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), std::errc::is_a_directory);
  const auto missing = read_input_file(path("none"), 1'000'000, "lost\n");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

// For a death test's child: standard output goes to the file `said`, and `input` is mapped
// with `lost_line`; a child that cannot ends with status 3.
InputFile mapped_in_child(const std::string& input, const std::string& said, std::string_view lost_line) {
  const int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) std::_Exit(3);
  auto mapped = read_input_file(input, 1'000'000, lost_line);
  if (!mapped || !mapped->mapped()) std::_Exit(3);
  return std::move(*mapped);
}

// A mapped input cut short under the reader ends the process as a failed read: the line on
// standard output, status 1, and the replacement being made removed. A bus error elsewhere is
// not taken for it.
TEST_F(FileTest, MappedInputCutShortEndsTheRunAsAFailedRead) {
  put(path("in.dwg"), std::string(600'000, 'd'));
  put(path("out.dxf"), "old");
  const std::string said = path("stdout");
  EXPECT_EXIT(
      {
        const InputFile input = mapped_in_child(path("in.dwg"), said, "{\"ok\":false}\n");
        auto file = ReplacementFile::create(path("out.dxf"));
        if (!file || !file->append(std::vector<std::string_view>{"partial"})) std::_Exit(4);
        if (::truncate(path("in.dwg").c_str(), 4096) != 0) std::_Exit(5);
        volatile std::uint8_t past = input.bytes()[500'000];
        (void)past;
        std::_Exit(6);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(scratch_.read("stdout"), "{\"ok\":false}\n");
  EXPECT_EQ(scratch_.read("out.dxf"), "old");
  EXPECT_EQ(scratch_.entries(), 3u);  // in.dwg, out.dxf, stdout: no replacement left

  // A bus error of another mapping, with the input mapped, is not the input's: no line, and the
  // process does not go on past the fault.
  put(path("in.dwg"), std::string(600'000, 'd'));
  put(path("other"), std::string(8192, 'o'));
  const std::string said_again = path("stdout-again");
  EXPECT_EXIT(
      {
        const InputFile input = mapped_in_child(path("in.dwg"), said_again, "lost\n");
        const int fd = ::open(path("other").c_str(), O_RDONLY);
        void* other = ::mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE, fd, 0);
        if (other == MAP_FAILED || ::truncate(path("other").c_str(), 0) != 0) std::_Exit(5);
        volatile std::uint8_t gone = static_cast<const std::uint8_t*>(other)[100];
        (void)gone;
        std::_Exit(6);
      },
      [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) >= 3); }, "");
  EXPECT_EQ(scratch_.read("stdout-again"), "");
}

TEST_F(FileTest, ReplaceCreatesAndReplacesWithoutLeftovers) {
  ASSERT_TRUE(replace_file(path("out.dxf"), "first"));
  EXPECT_EQ(scratch_.read("out.dxf"), "first");
  ::chmod(path("out.dxf").c_str(), 0640);
  ASSERT_TRUE(replace_file(path("out.dxf"), std::string(100'000, 'z')));
  EXPECT_EQ(scratch_.read("out.dxf"), std::string(100'000, 'z'));
  struct stat st{};
  ASSERT_EQ(::stat(path("out.dxf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The blocks taken ahead of the writes are exactly the text's: no tail of the longer file.
  ASSERT_TRUE(replace_file(path("out.dxf"), "short"));
  ASSERT_EQ(::stat(path("out.dxf").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_EQ(scratch_.read("out.dxf"), "short");
  ASSERT_TRUE(replace_file(path("out.dxf"), ""));
  EXPECT_EQ(scratch_.read("out.dxf"), "");
  EXPECT_EQ(scratch_.entries(), 1u);
}

// Pieces are written in order, across more than one system call's worth, empty ones too.
TEST_F(FileTest, ReplaceWritesPiecesInOrder) {
  std::vector<std::string> texts;
  std::string expected;
  for (int i = 0; i < 1500; ++i) {
    texts.push_back(i % 4 == 0 ? std::string() : std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)));
    expected += texts.back();
  }
  texts.push_back(std::string(3'000'000, 'Z'));
  expected += texts.back();
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  ASSERT_TRUE(replace_file(path("out.dxf"), pieces));
  EXPECT_TRUE(scratch_.read("out.dxf") == expected);
  const std::vector<std::string_view> none;
  ASSERT_TRUE(replace_file(path("out.dxf"), none));
  EXPECT_EQ(scratch_.read("out.dxf"), "");
  EXPECT_EQ(scratch_.entries(), 1u);
}

// A replacement made in steps: the path keeps its old bytes until the commit, a cut drops what
// was written after it, and one dropped uncommitted leaves nothing behind.
TEST_F(FileTest, ReplacementInStepsShowsOnlyOnCommit) {
  put(path("out.dxf"), "old");
  {
    auto file = ReplacementFile::create(path("out.dxf"));
    ASSERT_TRUE(file);
    const std::vector<std::string_view> first{"abc", "", "defgh"};
    ASSERT_TRUE(file->append(first));
    EXPECT_EQ(file->size(), 8u);
    ASSERT_TRUE(file->truncate(5));
    ASSERT_TRUE(file->truncate(7));  // past the end: nothing to cut
    EXPECT_EQ(file->size(), 5u);
    const std::string big(2'000'000, 'q');
    const std::vector<std::string_view> second{"XY", big};
    ASSERT_TRUE(file->append(second));
    EXPECT_EQ(scratch_.read("out.dxf"), "old");
    EXPECT_EQ(scratch_.entries(), 2u);
    ASSERT_TRUE(file->commit());
    EXPECT_TRUE(scratch_.read("out.dxf") == "abcdeXY" + big);
    EXPECT_FALSE(file->commit());
  }
  EXPECT_EQ(scratch_.entries(), 1u);
  {
    auto dropped = ReplacementFile::create(path("out.dxf"));
    ASSERT_TRUE(dropped);
    const std::vector<std::string_view> text{"never seen"};
    ASSERT_TRUE(dropped->append(text));
  }
  EXPECT_EQ(scratch_.read("out.dxf").size(), 2'000'007u);
  EXPECT_EQ(scratch_.entries(), 1u);
  EXPECT_FALSE(ReplacementFile::create(path("missing/out.dxf")));
}

// A run cut short removes the file being made; the path keeps its old bytes.
TEST_F(FileTest, CutShortRunRemovesTheReplacementBeingMade) {
  put(path("out.dxf"), "old");
  auto file = ReplacementFile::create(path("out.dxf"));
  ASSERT_TRUE(file);
  const std::vector<std::string_view> text{"partial"};
  ASSERT_TRUE(file->append(text));
  EXPECT_EQ(scratch_.entries(), 2u);
  remove_pending_replacement();
  EXPECT_EQ(scratch_.entries(), 1u);
  EXPECT_FALSE(file->commit());
  EXPECT_EQ(scratch_.read("out.dxf"), "old");
}

TEST_F(FileTest, ReplaceWritesThroughALink) {
  put(path("target.dxf"), "old");
  fs::create_symlink(path("target.dxf"), path("link.dxf"));
  ASSERT_TRUE(replace_file(path("link.dxf"), "new"));
  EXPECT_TRUE(fs::is_symlink(path("link.dxf")));
  EXPECT_EQ(scratch_.read("target.dxf"), "new");
}

TEST_F(FileTest, FailedReplaceLeavesEverythingAsItWas) {
  fs::create_directory(path("folder"));
  put(path("folder/keep"), "kept");
  const auto onto_folder = replace_file(path("folder"), "data");
  ASSERT_FALSE(onto_folder);
  EXPECT_EQ(scratch_.read("folder/keep"), "kept");
  EXPECT_EQ(scratch_.entries(), 1u);  // no temporary file left behind

  const auto no_folder = replace_file(path("missing/out.dxf"), "data");
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(), std::errc::no_such_file_or_directory);
}

// Open files of this process that name `path` as a removed file: what a held replaced file is.
std::size_t removed_files_held(const std::string& path) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(entry.path(), ec);
    if (!ec && target.string() == path + " (deleted)") ++n;
  }
  return n;
}

// The file a replacement takes the place of stays open in the holder, not freed inside the
// rename, and is let go in a child that ends on its own; a file of other names, or none, is not
// held.
TEST_F(FileTest, ReplacedFileIsHeldAndLetGoInAChild) {
  put(path("out.dxf"), std::string(300'000, 'o'));
  ReplacedFile replaced;
  ASSERT_TRUE(replace_file(path("out.dxf"), std::vector<std::string_view>{"new"}, &replaced));
  EXPECT_EQ(scratch_.read("out.dxf"), "new");
  EXPECT_TRUE(replaced.held());
  EXPECT_EQ(removed_files_held(path("out.dxf")), 1u);
  const int child = replaced.release_in_background();
  ASSERT_GT(child, 0);
  EXPECT_FALSE(replaced.held());
  EXPECT_EQ(removed_files_held(path("out.dxf")), 0u);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(replaced.release_in_background(), -1);  // nothing held: nothing to do

  // The destructor lets go too.
  {
    ReplacedFile dropped;
    ASSERT_TRUE(replace_file(path("out.dxf"), std::vector<std::string_view>{"newer"}, &dropped));
    EXPECT_EQ(removed_files_held(path("out.dxf")), 1u);
  }
  EXPECT_EQ(removed_files_held(path("out.dxf")), 0u);

  struct Case {
    const char* what;
    bool exists;
    std::string old_bytes;
    bool second_name;
  };
  const Case cases[] = {{"no file before", false, "", false},
                        {"an empty file", true, "", false},
                        {"a file with a second name", true, "linked", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path("t.dxf"));
    fs::remove(path("other.dxf"));
    if (c.exists) put(path("t.dxf"), c.old_bytes);
    if (c.second_name) fs::create_hard_link(path("t.dxf"), path("other.dxf"));
    ReplacedFile none;
    ASSERT_TRUE(replace_file(path("t.dxf"), std::vector<std::string_view>{"fresh"}, &none));
    EXPECT_FALSE(none.held());
    EXPECT_EQ(scratch_.read("t.dxf"), "fresh");
    if (c.second_name) {
      EXPECT_EQ(scratch_.read("other.dxf"), "linked");
    }
  }

  // A failed replacement holds nothing and changes nothing.
  fs::create_directory(path("folder"));
  ReplacedFile failed;
  EXPECT_FALSE(replace_file(path("folder"), std::vector<std::string_view>{"data"}, &failed));
  EXPECT_FALSE(failed.held());
  EXPECT_TRUE(fs::is_directory(path("folder")));
}

TEST_F(FileTest, RelativePathsUseTheCurrentFolder) {
  const fs::path here = fs::current_path();
  fs::current_path(scratch_.path());
  const auto written = replace_file("plain.dxf", "rel");
  fs::current_path(here);
  ASSERT_TRUE(written);
  EXPECT_EQ(scratch_.read("plain.dxf"), "rel");
}

}  // namespace
}  // namespace drevanto::platform
