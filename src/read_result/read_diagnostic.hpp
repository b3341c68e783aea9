#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drevanto::read_result {

// The reading stage a diagnostic comes from.
enum class ReadStage : std::uint8_t {
  FileHeader = 0,
  Classes = 1,
  HeaderVariables = 2,  // and the template
  HandleMap = 3,
  ObjectsSection = 4,
  ObjectRecords = 5,  // also the DXF stream failures and the limit entry
  DxfStream = 6,      // DXF section failures
};

inline constexpr std::size_t kMaxDiagnosticChars = 2000;
inline constexpr std::size_t kDiagnosticListCap = 1000;
inline constexpr std::string_view kTruncationMarker = "\u2026 [message truncated]";
inline constexpr std::string_view kLimitCode = "diagnostic-limit-reached";
inline constexpr std::string_view kLimitMessage = "Additional reader diagnostics were omitted after the safety limit";

// One reader diagnostic: what a fail-safe reader skipped, and where.
struct ReadDiagnostic {
  std::optional<std::uint64_t> offset;  // in the unit `offset_unit` names
  std::optional<std::uint64_t> line;    // DXF text line, from 1
  std::optional<std::uint64_t> handle;  // the record concerned
  std::string code;                     // kebab-case, e.g. "record-read-failed"
  std::string message;                  // at most 2000 characters, or 2000 and the marker
  std::optional<std::string> section;   // e.g. "AcDb:AcDbObjects"
  std::optional<std::string> offset_unit;  // "file-byte" or "object-section-byte"
  std::optional<std::string> context;
  std::uint8_t kind = 0;  // the ReadStage value its maker passes

  // The code copied, the message cut to 2000 characters, every location field absent.
  static ReadDiagnostic make(std::string_view code, std::uint8_t kind, std::string message);
  static ReadDiagnostic make(std::string_view code, ReadStage stage, std::string message) {
    return make(code, static_cast<std::uint8_t>(stage), std::move(message));
  }

  friend bool operator==(const ReadDiagnostic&, const ReadDiagnostic&) = default;
};

// Cuts a text of more than 2000 characters (Unicode scalar values) to its first 2000 followed by
// "… [message truncated]"; shorter text is returned whole.
std::string cut_message(std::string message);

// Appends under the cap: below 999 entries the diagnostic itself, at exactly 999 the limit entry
// instead, beyond that nothing.
void push_read_diagnostic(std::vector<ReadDiagnostic>& list, ReadDiagnostic diagnostic);

}  // namespace drevanto::read_result
