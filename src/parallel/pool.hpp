#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "parallel/function_ref.hpp"

namespace drevanto::parallel {

// The library's one worker pool: the caller and idle workers take the pieces of a loop.
//
// Lifetime: started on the first call of any function here and kept until the process
// ends. Its size is read once, at that start, from the environment variable
// DREVANTO_THREADS (a positive decimal number; anything else is ignored), by default the
// number of processors. The size counts the calling thread, which takes part in the work.
//
// Blocking: every function blocks its caller until all the work it was given has
// finished; nothing runs after it returns, so the work may refer to the caller's locals.
// Bodies may themselves call these functions (nested loops share the same workers).
// Bodies must not throw: an exception escaping a body is passed to the caller after the
// other pieces have stopped, which only a bug should ever cause.
// Results never depend on the thread count as long as each index writes only its own
// slot (parallel_map does exactly that).

inline constexpr std::string_view kThreadsVariable = "DREVANTO_THREADS";

// Number of threads of the pool, at least 1. Does not start the pool.
[[nodiscard]] std::size_t thread_count();

// Parses a DREVANTO_THREADS value; none when it is not a positive number (the caller
// then uses the processor count). Values above 1024 are taken as 1024.
[[nodiscard]] std::optional<std::size_t> parse_thread_count(std::string_view text);

// Calls body(first, last) on disjoint ranges that together cover [begin, end), each at
// most `grain` long (a grain of 0 counts as 1), in any order and on any worker.
void parallel_for(std::size_t begin, std::size_t end, std::size_t grain,
                  FunctionRef<void(std::size_t first, std::size_t last)> body);

// Runs both functions, possibly at the same time, and returns when both are done.
void join(FunctionRef<void()> a, FunctionRef<void()> b);

namespace detail {
struct AheadState;
}

// Tasks 0 .. count-1 of `body`, begun by workers as they come free, first to last and before any
// loop's pieces, while the caller goes on: for the few pieces of work long enough to hold up the
// loop they would fall in. `wait(i)` returns once task i is done, running it on the caller if no
// worker has begun it, so nothing waits on a worker that never comes (on one thread every task
// runs in its `wait`). Destroying the set forgoes the tasks not begun and waits for the rest.
class AheadTasks {
 public:
  AheadTasks(std::size_t count, FunctionRef<void(std::size_t)> body);
  AheadTasks(const AheadTasks&) = delete;
  AheadTasks& operator=(const AheadTasks&) = delete;
  ~AheadTasks();
  // Rethrows what task i threw.
  void wait(std::size_t i);

 private:
  std::unique_ptr<detail::AheadState> state_;
};

// out[i] = f(i) for i in [0, n), computed on the pool; the results keep index order.
template <typename T, typename F>
[[nodiscard]] std::vector<T> parallel_map(std::size_t n, std::size_t grain, F&& f) {
  std::vector<T> out(n);
  parallel_for(0, n, grain, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) out[i] = f(i);
  });
  return out;
}

// How many pieces `for_each_piece` cuts n items into: at least one (a piece of 0 counts as 1).
[[nodiscard]] inline std::size_t piece_count(std::size_t n, std::size_t piece) {
  return n / (piece == 0 ? 1 : piece) + 1;
}

// Calls body(p, first, last) on the pool for each piece p of [0, n) cut into pieces of `piece`
// items, the last one possibly empty: for walks that keep a result per piece, joined in order.
template <typename F>
void for_each_piece(std::size_t n, std::size_t piece, F&& body) {
  piece = piece == 0 ? 1 : piece;
  parallel_for(0, piece_count(n, piece), 1, [&](std::size_t first, std::size_t last) {
    for (std::size_t p = first; p < last; ++p) body(p, p * piece, p * piece + std::min(piece, n - p * piece));
  });
}

// What `gather(first, last, out)` appends to `out` for the items of each piece of [0, n), cut
// into pieces of `piece` items (a piece of 0 counts as 1) and gathered on the pool, joined in
// piece order: the same list as one call over [0, n).
template <typename T, typename F>
[[nodiscard]] std::vector<T> gather_in_pieces(std::size_t n, std::size_t piece, F&& gather) {
  std::vector<std::vector<T>> parts(piece_count(n, piece));
  for_each_piece(n, piece, [&](std::size_t p, std::size_t first, std::size_t last) { gather(first, last, parts[p]); });
  std::vector<T> out = std::move(parts[0]);
  for (std::size_t p = 1; p < parts.size(); ++p) out.insert(out.end(), parts[p].begin(), parts[p].end());
  return out;
}

}  // namespace drevanto::parallel
