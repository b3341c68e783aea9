#include "cli/driver.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "cli/arguments.hpp"
#include "cli/json_line.hpp"
#include "cli/messages.hpp"
#include "cli/pipeline.hpp"
#include "cli/streamed_output.hpp"
#include "error/error.hpp"
#include "platform/clock.hpp"
#include "platform/environment.hpp"
#include "platform/file.hpp"
#include "platform/memory_guard.hpp"
#include "platform/phase_times.hpp"

namespace drevanto::cli {

namespace {

void report_unwritten_entities(std::string_view kind, std::uint64_t n) {
  const std::string line = "DXF output of entity kind " + std::string(kind) + " is not supported: " +
                           std::to_string(n) + " left out\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void report_left_out_entity(const io::dxf::writer::DocumentWriteReport::LeftOutEntity& left) {
  const std::string line = "DXF output of entity " + hex_upper(left.handle) + " (" +
                           std::string(entities::entity_type_label(left.kind)) + ") left out: " + left.reason + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void report_left_out_record(const io::dxf::writer::DxfTextWriter::LeftOutRecord& r) {
  const std::string line = "DXF output of record " + hex_upper(r.handle) + " (" + r.name +
                           ") is left out: its owner " + hex_upper(r.owner) + " is not in the file\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void report_left_out_object(const io::dxf::writer::SectionState::LeftOutObject& o) {
  const std::string line = "DXF output of object " + hex_upper(o.handle) + " (" + o.name + ", kind " +
                           std::to_string(o.kind) + ") left out: " + o.reason + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int fail(std::string_view message) {
  print_error_json(message);
  return 1;
}

// The drawing and its text as the program's run leaves them: kept to the end of the process,
// which frees them all at once instead of record by record (see run_cli).
struct RunLeftovers {
  std::optional<read_result::ReadOutcome> outcome;
  DxfText text;
};

RunLeftovers& run_leftovers() {
  static RunLeftovers kept;
  return kept;
}

bool g_keep_until_exit = false;

int run_and_keep(std::span<const std::string> args);

}  // namespace

int run(std::span<const std::string> args) { return run_and_keep(args); }

namespace {

// A text estimated this large goes to the file ahead (the estimate is two to three times the
// text): its thread is started before the text is written.
constexpr std::uint64_t kStartOutputEarly = std::uint64_t{4} << 20;

int run_and_keep(std::span<const std::string> args) {
  const auto scanned = scan_arguments(args);
  if (!scanned) return fail(scanned.error());
  const CommandLine& cmd = *scanned;
  if (!cmd.output || !cmd.input) return fail(kUsage);

  const auto size = platform::file_size(*cmd.input);
  if (!size) return fail(prefixed(kCannotOpenInput, size.error().message()));
  if (*size > kInputSizeLimit) return fail(input_too_large(*size));

  // One byte past the limit at most, so a file that grew since its metadata is still refused.
  // A mapped input that shrinks under the run ends it as a failed read.
  auto input = platform::read_input_file(*cmd.input, kInputSizeLimit + 1,
                                         failure_line(prefixed(kCannotReadInput, kInputCutShort)));
  if (!input) return fail(prefixed(kCannotReadInput, input.error().message()));
  if (input->size() > kInputSizeLimit) return fail(input_too_large(input->size()));
  platform::PhaseTimes times("run");
  times.lap("load");

  // The document holds copies of what it needs: the file's pages go back to the heap as soon as
  // the reader is done with them (for a paged file, before the objects are built), all but the
  // signature the result line may quote.
  std::array<std::uint8_t, 6> signature{};
  const std::size_t signature_size = std::min(signature.size(), input->size());
  std::copy_n(input->bytes().begin(), signature_size, signature.begin());
  const auto free_input = [&] { input->release(); };
  auto outcome = read_drawing(input->bytes(), free_input);
  if (!outcome) return fail(prefixed(kReadFailed, outcome.error().message()));
  free_input();
  times.lap("read");

  document::CadDocument& doc = outcome->document;
  // A large text's file is made, on its thread, while the drawing is fixed and prepared.
  StreamedOutput output(*cmd.output);
  const bool started_early = estimated_output_size(doc) >= kStartOutputEarly;
  if (started_early) output.start();
  const FixResult fixes = fix_drawing(doc, cmd.target);
  note_unknown_release(*outcome, std::span(signature.data(), signature_size), doc.version);
  const std::uint64_t entity_count = count_entities(doc);  // the fixed document, not the prepared one
  times.lap("fix");
  const std::uint64_t unhandled_before = doc.unhandled_records;
  const std::uint64_t clashing_before = doc.clashing_records;
  const PreparedDrawing prepared = prepare_drawing_in_place(doc);
  const std::uint64_t unhandled_by_passes = prepared.get().unhandled_records - unhandled_before;
  const std::uint64_t clashing_by_passes = prepared.get().clashing_records - clashing_before;
  times.lap("prepare");

  io::dxf::writer::DocumentWriteReport written_report;
  OutputLimit limit{kOutputSizeLimit};
  auto dxf = write_drawing_text(prepared, fixes, &written_report, &limit, &output,
                                started_early ? io::dxf::writer::DxfTextWriter::kSendFloorStarted
                                              : io::dxf::writer::DxfTextWriter::kSendFloor);
  if (!dxf && limit.exceeded) return fail(output_too_large(limit.written));
  if (!dxf) return fail(prefixed(kWriteFailed, dxf.error().message()));
  const std::uint64_t dxf_size = dxf->size();
  if (dxf_size > kOutputSizeLimit) return fail(output_too_large(dxf_size));
  times.lap("write");

  SuccessCounts counts;
  const read_result::ReadStats& stats = outcome->stats;
  counts.source_version = stats.source_version;
  counts.entities = entity_count;
  counts.recovered_errors = stats.recovered_errors;
  counts.skipped_records = stats.skipped_records + records_left_out(written_report);
  counts.diagnostics = stats.diagnostics.size();
  counts.stray_dropped = fixes.stray_dropped;
  counts.bytes = dxf_size;

  // All or nothing: a failed write leaves an existing output file as it was.
  platform::ReplacedFile replaced;
  const auto written = output.finish(dxf->pieces, dxf->sent_and_unchanged, dxf->released, &replaced);
  if (!written) return fail(prefixed(kCannotWriteOutput, written.error().message()));
  // Freeing the blocks of the file the output took the place of is nobody's wait. The process
  // ends soon after, and its child is the system's to reap.
  (void)replaced.release_in_background();
  times.lap("file");
  times.print();

  // Standard output holds only the JSON line; what was left out goes to standard error.
  for (const auto& [kind, n] : written_report.unwritten_entities)
    report_unwritten_entities(entities::entity_type_label(kind), n);
  for (const auto& left : written_report.left_out_entities) report_left_out_entity(left);
  for (const auto& r : written_report.left_out_records) report_left_out_record(r);
  for (const auto& o : written_report.left_out_objects) report_left_out_object(o);
  for (const auto& m : written_report.models_left_empty) {
    const std::string line = std::string(m.object ? "DXF output of object " : "DXF output of entity ") +
                             hex_upper(m.handle) + " (" + m.record +
                             (m.object ? ") holds an empty model: a binary model of it does not read\n"
                                       : ") holds no model: its binary model does not read\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  if (unhandled_by_passes > 0 || clashing_by_passes > 0) {
    const std::string line = "No free handle was left for the preparation passes: " +
                             read_result::handle_exhaustion_text(unhandled_by_passes, clashing_by_passes) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  if (written_report.cut_connection_lists > 0) {
    const std::string line = "DXF output of dynamic-block connection lists cut short: " +
                             std::to_string(written_report.cut_connection_lists) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  print_success_json(counts);
  if (g_keep_until_exit) {
    run_leftovers().outcome = std::move(*outcome);
    run_leftovers().text = std::move(*dxf);
  }
  return 0;
}

}  // namespace

int run_cli(int argc, char** argv) {
  platform::start_memory_guard();
  g_keep_until_exit = true;
  // A drawing can leave thousands of records out, one line each: written unbuffered, every line
  // was a system call of its own. Flushed when the process ends.
  static char error_buffer[1 << 16];
  std::setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
  std::vector<std::string> args;
  args.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return run(args);
}

}  // namespace drevanto::cli
