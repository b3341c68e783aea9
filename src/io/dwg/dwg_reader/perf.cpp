/*
 * Tests the PERF switch, and formats and writes the timing lines that section reads report.
 */
#include "io/dwg/dwg_reader/perf.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace drevanto::io::dwg {

bool perf_enabled() { return std::getenv("PERF") != nullptr; }

void append_millis(std::string& out, double ms) {
  char buf[64];
  // A negative time prints as 0.0; 12.34 prints as 12.3.
  const auto r = std::to_chars(buf, buf + sizeof buf, ms < 0 ? 0.0 : ms, std::chars_format::fixed, 1);
  out.append(buf, r.ptr);
}

void write_perf_line(std::string_view line) {
  std::string s(line);
  s += '\n';
  std::fwrite(s.data(), 1, s.size(), stderr);
}

}  // namespace drevanto::io::dwg
