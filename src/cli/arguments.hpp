#pragma once
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "types/dxf_version.hpp"

namespace drevanto::cli {

struct CommandLine {
  std::optional<std::string> output;
  std::optional<std::string> input;
  std::optional<DxfVersion> target;
};

// The release an --as value names: ASCII letters lower-cased and every leading "r" dropped,
// then 12, 14, 2000, 2004, 2007, 2010, 2013 or 2018. Release 12 is AC1009 (the writer writes it
// as AC1012); AC1012 itself has no value.
[[nodiscard]] std::optional<DxfVersion> parse_release_value(std::string_view value);

// Scans the arguments (without the program name) from the first: "-o PATH", "--as RELEASE",
// "-v0" (ignored), anything else beginning with "-" is an error, the rest is the input path
// (the last one counts). Errors are the message to print, given at the first offending
// argument. Missing paths are not checked here.
[[nodiscard]] std::expected<CommandLine, std::string_view> scan_arguments(std::span<const std::string> args);

}  // namespace drevanto::cli
