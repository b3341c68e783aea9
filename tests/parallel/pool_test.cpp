#include "parallel/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <vector>

namespace drevanto::parallel::DREVANTO_TEST_FILE_ID {
namespace {

TEST(Pool, ParseThreadCount) {
  EXPECT_EQ(parse_thread_count("4"), 4u);
  EXPECT_EQ(parse_thread_count("1"), 1u);
  EXPECT_EQ(parse_thread_count("5000"), 1024u);
  for (const char* bad : {"", "0", "-2", "4x", " 4", "9999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_thread_count(bad), std::nullopt);
  }
}

TEST(Pool, ParallelForCoversEveryIndexOnceInGrainSizedPieces) {
  EXPECT_GE(thread_count(), 1u);
  std::vector<std::atomic<int>> hits(10007);
  std::atomic<bool> too_long{false};
  parallel_for(7, hits.size(), 64, [&](std::size_t first, std::size_t last) {
    if (last - first > 64) too_long = true;
    for (std::size_t i = first; i < last; ++i) hits[i].fetch_add(1);
  });
  EXPECT_FALSE(too_long);
  for (std::size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i].load(), i < 7 ? 0 : 1) << i;
  parallel_for(5, 5, 1, [&](std::size_t, std::size_t) { FAIL(); });
}

TEST(Pool, MapKeepsIndexOrderAndNests) {
  const auto squares = parallel_map<std::uint64_t>(5000, 16, [](std::size_t i) {
    // A nested loop inside a body runs on the same pool.
    const auto inner = parallel_map<std::uint64_t>(8, 1, [i](std::size_t j) { return i + j; });
    return std::accumulate(inner.begin(), inner.end(), std::uint64_t{0});
  });
  for (std::size_t i = 0; i < squares.size(); ++i) ASSERT_EQ(squares[i], 8 * i + 28);
}

TEST(Pool, JoinRunsBoth) {
  int a = 0, b = 0;
  join([&] { a = 1; }, [&] { b = 2; });
  EXPECT_EQ(a + b, 3);
}

}  // namespace
}  // namespace drevanto::parallel
