#pragma once
// The reader's timing lines: written to standard error only when PERF is set.
#include <chrono>
#include <string>
#include <string_view>

namespace drevanto::io::dwg {

// Looked up at every call: the variable may be set with any value, also empty.
bool perf_enabled();

class PerfTimer {
 public:
  PerfTimer() : start_(std::chrono::steady_clock::now()) {}
  double elapsed_ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Milliseconds with one decimal.
void append_millis(std::string& out, double ms);

// Writes the line and a line feed to standard error in one call.
void write_perf_line(std::string_view line);

}  // namespace drevanto::io::dwg
