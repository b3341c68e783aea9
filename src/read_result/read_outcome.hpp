#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "read_result/read_diagnostic.hpp"

namespace drevanto::read_result {

// Counts, flags and diagnostics of one read.
struct ReadStats {
  std::string source_version;  // "AC1018" ..., "Unknown"
  std::vector<ReadDiagnostic> diagnostics;
  std::uint64_t sections_read = 0;
  std::uint64_t handle_count = 0;
  std::uint64_t records_built = 0;
  std::uint64_t skipped_records = 0;
  std::uint64_t entities = 0;       // without block begin and end records
  std::uint64_t objects = 0;
  std::uint64_t table_records = 0;  // the ten tables together
  std::uint64_t recovered_errors = 0;  // kind-3 notifications, dropped ones included
  bool failsafe = false;
  bool header_read = true;
  bool objects_built = false;
  bool from_dxf = false;
  std::uint8_t maintenance_version = 0;
  // Of a DXF read: whether 0/EOF ended it, and the document's source-format flag byte.
  bool eof_marker_seen = false;
  std::uint8_t source_format_flag = 0;

  // Stores the reader's values and counts the rest from the document.
  static ReadStats from_document(const document::CadDocument& doc, bool from_dxf, std::uint64_t sections_read,
                                 std::uint64_t handle_count, std::uint64_t records_built,
                                 std::uint64_t skipped_records, bool objects_built, bool failsafe, bool header_read,
                                 std::vector<ReadDiagnostic> diagnostics);
};

// The release text of the statistics: "AC1009" ... "AC1032", "Unknown" for the unknown release.
std::string source_version_text(DxfVersion v);
// Kind-3 notifications kept plus those dropped, saturating.
std::uint64_t count_recovered_errors(const NotificationCollection& notes);

// What became of the records no handle was left for: new ones stay without handle, clashing ones
// keep the handle another record holds. Only the non-zero counts are named.
std::string handle_exhaustion_text(std::uint64_t unhandled, std::uint64_t clashing);

// The diagnostic "handles-exhausted" when the document refused handles to records because the
// top handle was taken; nothing otherwise. Readers call it before their statistics.
void push_handle_exhaustion(std::vector<ReadDiagnostic>& list, const document::CadDocument& doc);

// What a reader returns: the document and the statistics computed before this was built.
struct ReadOutcome {
  document::CadDocument document;
  ReadStats stats;

  static ReadOutcome make(document::CadDocument doc, ReadStats stats);
};

}  // namespace drevanto::read_result
