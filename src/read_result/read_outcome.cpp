/*
 * Gathers the result of a read: the reader's own values and counts taken from the finished
 * document become the statistics, which are then moved together with the document into one
 * outcome. Handle exhaustion is reported through the diagnostics list, so it has to be pushed
 * before that list is handed to the statistics.
 */
#include "read_result/read_outcome.hpp"

#include <limits>
#include <string>


namespace drevanto::read_result {

std::string source_version_text(DxfVersion v) {
  if (v == DxfVersion::Unknown) return "Unknown";
  return std::string(as_str(v));
}

std::uint64_t count_recovered_errors(const NotificationCollection& notes) {
  std::uint64_t kept = 0;
  for (const auto& n : notes)
    if (n.kind == static_cast<std::uint8_t>(NotificationKind::Error)) ++kept;
  const std::uint64_t dropped = notes.dropped_errors();
  // Compares with the room left above kept, since adding first could wrap: with kept 3, a dropped
  // count of the maximum minus 2 gives the maximum.
  return dropped > std::numeric_limits<std::uint64_t>::max() - kept ? std::numeric_limits<std::uint64_t>::max()
                                                                     : kept + dropped;
}

// Reads the document without changing it, so it must run before the document is moved into an
// outcome. It leaves eof_marker_seen at false, whatever from_dxf says.
ReadStats ReadStats::from_document(const document::CadDocument& doc, bool from_dxf, std::uint64_t sections_read,
                                   std::uint64_t handle_count, std::uint64_t records_built,
                                   std::uint64_t skipped_records, bool objects_built, bool failsafe,
                                   bool header_read, std::vector<ReadDiagnostic> diagnostics) {
  ReadStats s;
  s.from_dxf = from_dxf;
  s.sections_read = sections_read;
  s.handle_count = handle_count;
  s.records_built = records_built;
  s.skipped_records = skipped_records;
  s.objects_built = objects_built;
  s.failsafe = failsafe;
  s.header_read = header_read;
  s.diagnostics = std::move(diagnostics);
  s.source_version = source_version_text(doc.version);
  s.entities = doc.drawn_entity_count();
  s.objects = doc.objects.size();
  s.table_records = doc.table_record_count();
  s.recovered_errors = count_recovered_errors(doc.notifications);
  s.maintenance_version = doc.maintenance_version;
  s.source_format_flag = doc.source_format_flag;
  return s;
}

// Counts 2 and 1 give "2 new record(s) stay without handle; 1 record(s) keep a handle another
// record holds"; the separator appears only when both parts do, and two zeros give an empty text.
std::string handle_exhaustion_text(std::uint64_t unhandled, std::uint64_t clashing) {
  std::string text;
  if (unhandled > 0) text = std::to_string(unhandled) + " new record(s) stay without handle";
  if (clashing > 0) {
    if (!text.empty()) text += "; ";
    text += std::to_string(clashing) + " record(s) keep a handle another record holds";
  }
  return text;
}

void push_handle_exhaustion(std::vector<ReadDiagnostic>& list, const document::CadDocument& doc) {
  if (doc.unhandled_records == 0 && doc.clashing_records == 0) return;
  // Subject to the list's cap like other entries: at 999 entries the limit entry takes its place,
  // at 1000 nothing is added.
  push_read_diagnostic(list, ReadDiagnostic::make("handles-exhausted", ReadStage::ObjectRecords,
                                                  "No free handle was left after the top handle: " +
                                                      handle_exhaustion_text(doc.unhandled_records,
                                                                             doc.clashing_records)));
}

ReadOutcome ReadOutcome::make(document::CadDocument doc, ReadStats stats) {
  return ReadOutcome{std::move(doc), std::move(stats)};
}

}  // namespace drevanto::read_result
