#include "parallel/pool.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/heap_hint.hpp"

namespace drevanto::parallel {

namespace detail {
// Under the pool's mutex, but for `body`.
struct AheadState {
  enum Step : std::uint8_t { Offered, Running, Done };
  FunctionRef<void(std::size_t)> body;
  std::vector<Step> steps;
  std::vector<std::exception_ptr> errors;
  std::size_t next = 0;  // no task before it is still offered
};
}  // namespace detail

namespace {

using detail::AheadState;

// Runs task i of `state`, which the caller has claimed; what it throws is kept for its waiter.
std::exception_ptr run_ahead(AheadState& state, std::size_t i) {
  try {
    state.body(i);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

constexpr std::size_t kMaxThreads = 1024;

// The processors this process may run on (a pinned run counts only its own), else all of them.
std::size_t processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

std::size_t configured_threads() {
  if (const char* v = std::getenv(kThreadsVariable.data())) {
    if (auto n = parse_thread_count(v)) return *n;
  }
  return std::min(processor_count(), kMaxThreads);
}

// One call of parallel_for: pieces of `grain` indices, claimed one at a time from `next` by
// whichever threads take part. `unfinished` counts the pieces not yet run plus the workers still
// holding the job; it is read and written under the pool's mutex only, so the caller may not
// return (and free the job) while a worker can still touch it.
struct PoolJob {
  FunctionRef<void(std::size_t, std::size_t)> body;
  std::size_t begin;
  std::size_t end;
  std::size_t grain;
  std::size_t pieces;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::size_t unfinished;
  std::exception_ptr error;
};

struct PiecesRun {
  std::size_t done = 0;
  std::exception_ptr error;
};

// Claims and runs pieces until none is left. After a body has thrown, the pieces still
// unclaimed are counted as done without running.
PiecesRun run_pieces(PoolJob& job) {
  PiecesRun run;
  for (;;) {
    const std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= job.pieces) break;
    if (!job.failed.load(std::memory_order_relaxed)) {
      const std::size_t first = job.begin + i * job.grain;
      const std::size_t last = std::min(first + job.grain, job.end);
      try {
        job.body(first, last);
      } catch (...) {
        if (!run.error) run.error = std::current_exception();
        job.failed.store(true, std::memory_order_relaxed);
      }
    }
    ++run.done;
  }
  return run;
}

// Workers and a list of the jobs that still have pieces to claim. The newest job is taken
// first, so a loop nested in a body is finished before more outer pieces start. A thread that
// waits for its own job's last pieces sleeps; it does not take other work, so a wait never sits
// behind an unrelated piece. Workers are started as loops need them, up to the pool's size: each
// one costs a stack and a heap of its own, more than a loop of a few pieces gains from it.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t workers) : max_workers_(workers) {}

  void run(PoolJob& job) {
    const std::size_t helpers = std::min(job.pieces - 1, max_workers_);
    std::size_t start = 0;
    {
      const std::lock_guard lock(mutex_);
      open_.push_back(&job);
      if (started_ < helpers) start = helpers - started_;
      started_ += start;
    }
    start_workers(start);
    if (helpers >= max_workers_) {
      work_ready_.notify_all();
    } else {
      for (std::size_t i = 0; i < helpers; ++i) work_ready_.notify_one();
    }
    PiecesRun own = run_pieces(job);
    std::unique_lock lock(mutex_);
    finish(job, own.done, own.error);
    job_done_.wait(lock, [&] { return job.unfinished == 0; });
  }

  void offer(AheadState& state) {
    // Workers that already run take the tasks when they come free; one starts if none runs.
    std::size_t start = 0;
    {
      const std::lock_guard lock(mutex_);
      ahead_.push_back(&state);
      if (started_ == 0) start = started_ = 1;
    }
    start_workers(start);
    work_ready_.notify_all();
  }

  // Task i done, run here when still offered.
  std::exception_ptr wait_ahead(AheadState& state, std::size_t i) {
    std::unique_lock lock(mutex_);
    if (state.steps[i] == AheadState::Offered)
      run_ahead_task(state, i, lock);
    else
      job_done_.wait(lock, [&] { return state.steps[i] == AheadState::Done; });
    return state.errors[i];
  }

  // The tasks not begun are dropped; returns once none runs.
  void withdraw(AheadState& state) {
    std::unique_lock lock(mutex_);
    for (auto& step : state.steps)
      if (step == AheadState::Offered) step = AheadState::Done;
    if (const auto it = std::find(ahead_.begin(), ahead_.end(), &state); it != ahead_.end()) ahead_.erase(it);
    job_done_.wait(lock, [&] {
      return std::none_of(state.steps.begin(), state.steps.end(), [](auto s) { return s == AheadState::Running; });
    });
  }

 private:
  // Asks for `count` more workers (counted in started_ already). The caller starts one; each new
  // worker starts up to two of those still wanted before it takes work, so creating threads
  // (about 0.1 ms each here) leaves the caller's loop and fans out over the workers.
  void start_workers(std::size_t count) {
    if (count == 0) return;
    {
      const std::lock_guard lock(mutex_);
      unstarted_ += count;
    }
    start_unstarted(1);
  }

  void start_unstarted(std::size_t at_most) {
    for (std::size_t i = 0; i < at_most; ++i) {
      {
        const std::lock_guard lock(mutex_);
        if (unstarted_ == 0) return;
        --unstarted_;
      }
      try {
        std::thread([this] { work(); }).detach();
      } catch (const std::system_error&) {
        // No thread to be had: the threads there are, the caller at least, do the work.
        const std::lock_guard lock(mutex_);
        started_ -= unstarted_ + 1;
        unstarted_ = 0;
        return;
      }
    }
  }

  void work() {
    pthread_setname_np(pthread_self(), "drevanto-pool");
    start_unstarted(2);
    std::unique_lock lock(mutex_);
    bool worked = false;
    for (;;) {
      const auto has_work = [&] { return !open_.empty() || !ahead_.empty(); };
      if (worked && !has_work()) {
        // Before sleeping: what this thread's heap kept ready serves the threads still at work.
        worked = false;
        lock.unlock();
        platform::thread_going_idle();
        lock.lock();
      }
      work_ready_.wait(lock, has_work);
      if (!ahead_.empty()) {
        AheadState& state = *ahead_.front();
        while (state.next < state.steps.size() && state.steps[state.next] != AheadState::Offered) ++state.next;
        if (state.next == state.steps.size()) {
          ahead_.erase(ahead_.begin());
          continue;
        }
        worked = true;
        run_ahead_task(state, state.next++, lock);
        continue;
      }
      PoolJob& job = *open_.back();
      ++job.unfinished;  // held: the caller waits for this worker to let go
      lock.unlock();
      worked = true;
      PiecesRun run = run_pieces(job);
      lock.lock();
      finish(job, run.done + 1, run.error);
    }
  }

  // Claims offered task i under `lock`, runs it without the lock, and settles it for its waiter.
  void run_ahead_task(AheadState& state, std::size_t i, std::unique_lock<std::mutex>& lock) {
    state.steps[i] = AheadState::Running;
    lock.unlock();
    std::exception_ptr error = run_ahead(state, i);
    lock.lock();
    state.errors[i] = std::move(error);
    state.steps[i] = AheadState::Done;
    job_done_.notify_all();
  }

  // Under the mutex. The job has no piece left to claim once its claimer returns.
  void finish(PoolJob& job, std::size_t settled, const std::exception_ptr& error) {
    if (error && !job.error) job.error = error;
    if (const auto it = std::find(open_.begin(), open_.end(), &job); it != open_.end()) open_.erase(it);
    job.unfinished -= settled;
    if (job.unfinished == 0) job_done_.notify_all();
  }

  const std::size_t max_workers_;
  std::size_t started_ = 0;    // under mutex_: workers running or still to be started
  std::size_t unstarted_ = 0;  // under mutex_: of those, the ones no thread has started yet
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::vector<PoolJob*> open_;
  std::vector<AheadState*> ahead_;  // sets with tasks that may still be offered
};

WorkerPool* pool() {
  // Started by the first loop that has more than one piece, never destroyed: the workers sleep
  // until the process ends.
  static WorkerPool* const instance = thread_count() > 1 ? new WorkerPool(thread_count() - 1) : nullptr;
  return instance;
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
  // Without starting the pool: a small drawing never needs it, and starting threads costs more
  // than converting such a drawing.
  static const std::size_t n = configured_threads();
  return n;
}

void parallel_for(std::size_t begin, std::size_t end, std::size_t grain,
                  FunctionRef<void(std::size_t first, std::size_t last)> body) {
  if (begin >= end) return;
  const std::size_t g = std::max<std::size_t>(grain, 1);
  const std::size_t pieces = (end - begin - 1) / g + 1;
  WorkerPool* workers = pieces > 1 ? pool() : nullptr;
  if (workers == nullptr) {
    for (std::size_t first = begin; first < end; first += std::min(g, end - first)) {
      body(first, first + std::min(g, end - first));
    }
    return;
  }
  PoolJob job{body, begin, end, g, pieces};
  job.unfinished = pieces;
  workers->run(job);
  if (job.error) std::rethrow_exception(job.error);
}

void join(FunctionRef<void()> a, FunctionRef<void()> b) {
  parallel_for(0, 2, 1, [&](std::size_t first, std::size_t) { first == 0 ? a() : b(); });
}

AheadTasks::AheadTasks(std::size_t count, FunctionRef<void(std::size_t)> body)
    : state_(std::make_unique<AheadState>(AheadState{body, std::vector<AheadState::Step>(count, AheadState::Offered),
                                                     std::vector<std::exception_ptr>(count), 0})) {
  if (count == 0) return;
  if (WorkerPool* workers = pool()) workers->offer(*state_);
}

AheadTasks::~AheadTasks() {
  if (WorkerPool* workers = state_->steps.empty() ? nullptr : pool()) {
    workers->withdraw(*state_);
  }
}

void AheadTasks::wait(std::size_t i) {
  if (i >= state_->steps.size()) return;
  std::exception_ptr error;
  if (WorkerPool* workers = pool()) {
    error = workers->wait_ahead(*state_, i);
  } else if (state_->steps[i] == AheadState::Offered) {
    state_->steps[i] = AheadState::Done;
    error = run_ahead(*state_, i);
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace drevanto::parallel
