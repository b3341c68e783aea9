#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/clock.hpp"
#include "platform/environment.hpp"
#include "platform/resident_memory.hpp"

namespace drevanto::platform {

// One timing line of phases, wall and CPU time each, on standard error only when PERF is set.
class PhaseTimes {
 public:
  // `tag` names the line ("[perf] TAG phase=...") and must outlive the object.
  explicit PhaseTimes(const char* tag)
      : tag_(tag), on_(env_present("PERF")), last_(monotonic_nanos()), last_cpu_(std::clock()) {}

  void lap(const char* phase) {
    if (!on_) return;
    const std::uint64_t now = monotonic_nanos();
    const std::clock_t cpu = std::clock();
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, " %s=%.1fms(cpu %.1fms rss %.1fMB)", phase,
                                static_cast<double>(now - last_) / 1e6,
                                1000.0 * static_cast<double>(cpu - last_cpu_) / CLOCKS_PER_SEC, resident_mib());
    if (n > 0) line_.append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
    last_ = now;
    last_cpu_ = cpu;
  }

  // Resident memory now, for seeing which phase grows it.
  static double resident_mib() {
    return static_cast<double>(resident_size_bytes().value_or(0)) / 1048576.0;
  }

  void print() const {
    if (on_) std::fprintf(stderr, "[perf] %s%s\n", tag_, line_.c_str());
  }

 private:
  const char* tag_;
  bool on_;
  std::uint64_t last_;
  std::clock_t last_cpu_;
  std::string line_;
};

}  // namespace drevanto::platform
