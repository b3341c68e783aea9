#include "parallel/pool.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cstdlib>

namespace drevanto::parallel {
namespace {

constexpr std::size_t kMaxThreads = 1024;

std::size_t configured_threads() {
  if (const char* v = std::getenv(kThreadsVariable.data())) {
    if (auto n = parse_thread_count(v)) return *n;
  }
  const int cores = oneapi::tbb::info::default_concurrency();
  return cores > 0 ? static_cast<std::size_t>(cores) : 1;
}

oneapi::tbb::task_arena& arena() {
  // A function-local static: created by the first caller, thread-safe, never destroyed
  // before the process ends.
  static oneapi::tbb::task_arena* instance = [] {
    auto* a = new oneapi::tbb::task_arena(static_cast<int>(configured_threads()));
    a->initialize();
    return a;
  }();
  return *instance;
}

}  // namespace

std::optional<std::size_t> parse_thread_count(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n == 0) return std::nullopt;
  return std::min(n, kMaxThreads);
}

std::size_t thread_count() {
  // Without starting the pool: a small drawing never needs it, and starting it (threads, the
  // pool library's own set-up) costs more than converting such a drawing.
  static const std::size_t n = configured_threads();
  return n;
}

void parallel_for(std::size_t begin, std::size_t end, std::size_t grain,
                  FunctionRef<void(std::size_t first, std::size_t last)> body) {
  if (begin >= end) return;
  const std::size_t g = std::max<std::size_t>(grain, 1);
  if (end - begin <= g) {
    body(begin, end);  // one piece: no need to wake the workers
    return;
  }
  arena().execute([&] {
    oneapi::tbb::parallel_for(
        oneapi::tbb::blocked_range<std::size_t>(begin, end, g),
        [&](const oneapi::tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); },
        oneapi::tbb::simple_partitioner());
  });
}

void join(FunctionRef<void()> a, FunctionRef<void()> b) {
  arena().execute([&] { oneapi::tbb::parallel_invoke([&] { a(); }, [&] { b(); }); });
}

}  // namespace drevanto::parallel
