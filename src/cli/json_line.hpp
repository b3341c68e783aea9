#pragma once
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/process.hpp"

// The one line the program prints on standard output. Header-only: the executable is not part
// of the library, and the tests check these texts directly.
namespace drevanto::cli {

inline constexpr std::string_view kEngine = "drevanto 0.6.4";

// A JSON string literal: quote and backslash escaped, bytes below 0x20 as \u00xx (lower-case
// hexadecimal), everything else (DEL and every non-ASCII byte included) copied as it is.
inline std::string json_escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20) {
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

inline std::string failure_line(std::string_view message) {
  std::string out = "{\"ok\":false,\"error\":";
  out += json_escape(message);
  out += "}\n";
  return out;
}

// The counts of a successful run, in the order the line gives them.
struct SuccessCounts {
  std::string_view source_version;
  std::uint64_t entities = 0;
  std::uint64_t recovered_errors = 0;
  std::uint64_t skipped_records = 0;
  std::uint64_t diagnostics = 0;
  std::uint64_t stray_dropped = 0;
  std::uint64_t bytes = 0;
};

inline std::string success_line(const SuccessCounts& c) {
  std::string out = "{\"ok\":true,\"engine\":";
  out += json_escape(kEngine);
  out += ",\"source_version\":";
  out += json_escape(c.source_version);
  auto field = [&out](std::string_view key, std::uint64_t v) {
    out += ",\"";
    out += key;
    out += "\":";
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  };
  field("entities", c.entities);
  field("recovered_errors", c.recovered_errors);
  field("skipped_records", c.skipped_records);
  field("diagnostics", c.diagnostics);
  field("stray_dropped", c.stray_dropped);
  field("bytes", c.bytes);
  out += "}\n";
  return out;
}

// The failure line in one write to standard output.
inline void print_error_json(std::string_view message) {
  const bool written = platform::write_stdout_all(failure_line(message));
  (void)written;  // Standard output gone: the exit status still tells.
}

inline void print_success_json(const SuccessCounts& counts) {
  const bool written = platform::write_stdout_all(success_line(counts));
  (void)written;
}

}  // namespace drevanto::cli
