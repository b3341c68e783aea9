/*
 * Builds diagnostics with a bounded message and appends them to a list that this code lets grow to
 * 1000 entries at most.
 */
#include "read_result/read_diagnostic.hpp"

namespace drevanto::read_result {

std::string cut_message(std::string message) {
  // Fast path: a text of at most 2000 bytes has at most 2000 characters.
  if (message.size() <= kMaxDiagnosticChars) return message;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto c = static_cast<unsigned char>(message[i]);
    // Counting only bytes that start a UTF-8 character makes the cut at i fall between characters,
    // never inside one.
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    // Met at the start of character 2001, so a text of exactly 2000 characters comes back
    // unmarked.
    if (chars == kMaxDiagnosticChars) {
      message.resize(i);
      message.append(kTruncationMarker);
      return message;
    }
    ++chars;
  }
  return message;
}

ReadDiagnostic ReadDiagnostic::make(std::string_view code, std::uint8_t kind, std::string message) {
  ReadDiagnostic d;
  d.code = std::string(code);
  d.kind = kind;
  d.message = cut_message(std::move(message));
  return d;
}

void push_read_diagnostic(std::vector<ReadDiagnostic>& list, ReadDiagnostic diagnostic) {
  if (list.size() < kDiagnosticListCap - 1) {
    list.push_back(std::move(diagnostic));
  } else if (list.size() == kDiagnosticListCap - 1) {
    // This entry brings the size to 1000, where neither branch applies, so it is added once.
    list.push_back(ReadDiagnostic::make(kLimitCode, ReadStage::ObjectRecords, std::string(kLimitMessage)));
  }
}

}  // namespace drevanto::read_result
