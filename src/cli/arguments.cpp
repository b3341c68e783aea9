/*
 * Turns the program's arguments into a CommandLine in one pass, stopping at the first error; the
 * value of --as is looked up in a fixed table of releases.
 */
#include "cli/arguments.hpp"

#include "cli/messages.hpp"

namespace drevanto::cli {

std::optional<DxfVersion> parse_release_value(std::string_view value) {
  std::string v;
  v.reserve(value.size());
  for (const char c : value) v.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  const std::size_t digits = v.find_first_not_of('r');
  // "R2000" leaves "2000". An empty value, or one of nothing but r's, gives npos, on which substr
  // would throw, so rest is made empty and matches no release.
  const std::string_view rest = digits == std::string::npos ? std::string_view() : std::string_view(v).substr(digits);
  struct Entry {
    std::string_view value;
    DxfVersion version;
  };
  static constexpr Entry kReleases[] = {
      {"12", DxfVersion::AC1009},   {"14", DxfVersion::AC1014},   {"2000", DxfVersion::AC1015},
      {"2004", DxfVersion::AC1018}, {"2007", DxfVersion::AC1021}, {"2010", DxfVersion::AC1024},
      {"2013", DxfVersion::AC1027}, {"2018", DxfVersion::AC1032},
  };
  for (const Entry& e : kReleases) {
    if (rest == e.value) return e.version;
  }
  return std::nullopt;
}

std::expected<CommandLine, std::string_view> scan_arguments(std::span<const std::string> args) {
  CommandLine cmd;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An -o or --as in last place has no value, so it falls through to the dash test and gives the
    // usage error.
    const bool has_value = i + 1 < args.size();
    if (arg == "-o" && has_value) {
      // The next argument is taken as the path whatever it looks like, even with a leading dash.
      cmd.output = args[++i];
    } else if (arg == "-v0") {
      // Accepted for the callers that pass it; there is nothing to be quiet about.
    } else if (arg == "--as" && has_value) {
      const auto release = parse_release_value(args[++i]);
      if (!release) return std::unexpected(kBadRelease);
      cmd.target = release;
    } else if (!arg.empty() && arg[0] == '-') {
      return std::unexpected(kUsage);
    } else {
      cmd.input = arg;
    }
  }
  return cmd;
}

}  // namespace drevanto::cli
