/*
 * Drives a DWG build from the offset map to the final report, and holds the helpers its phases
 * share for number text, progress, threading and failure reports. One BuildRun refers to the
 * builder and the document, and its phases leave their results there for later ones, so the order
 * of calls matters. The catalogue comes first, giving each readable record's handle, offset, size
 * and type. Problems gather as notifications and diagnostics until finish moves them into the
 * report.
 */
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"

#include <algorithm>
#include <utility>
#include <charconv>
#include <cstdlib>
#include <exception>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "parallel/pool.hpp"

namespace drevanto::io::dwg {

// to_chars writes lower-case digits, which are raised afterwards: 0x1af gives "1AF" and 0 gives
// "0". Sixteen digits at most fit the buffer.
std::string hex_digits(std::uint64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string out(buf, end);
  for (char& c : out)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The longest value, a sign and 19 digits, fits the buffer, so the error code is not looked at.
std::string decimal(std::int64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

std::string decimal_u(std::uint64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// A negative duration counts as zero. For example, 1,260,000 ns is 1.26 ms and gives "1.3".
std::string millis_text(std::chrono::steady_clock::duration d) {
  const double ms = d.count() <= 0 ? 0.0 : std::chrono::duration<double, std::milli>(d).count();
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, ms, std::chars_format::fixed, 1);
  return ec == std::errc() ? std::string(buf, end) : std::string("0.0");
}

std::string CatalogFailure::text(Handle h) const {
  switch (kind) {
    case CatalogFailureKind::NegativeOffset:
      return "Negative source offset " + decimal(offset) + " for handle " + hex_upper(h);
    case CatalogFailureKind::TypeUnreadable: return "Could not read record type at handle " + hex_upper(h);
  }
  // Reached only if `kind` holds a value outside the enumeration.
  return {};
}

DwgDocumentBuilder::DwgDocumentBuilder(DwgObjectReader reader, HandleMap offsets, bool fail_safe)
    : reader_(std::move(reader)), offsets_(std::move(offsets)), fail_safe_(fail_safe) {}

// Keeps just the address of the offset map, which must therefore outlive the builder.
DwgDocumentBuilder::DwgDocumentBuilder(DwgObjectReader reader, BorrowedOffsets offsets, bool fail_safe)
    : reader_(std::move(reader)), borrowed_offsets_(&offsets.offsets), fail_safe_(fail_safe) {}

void BuildRun::progress(std::uint16_t value) const {
  // Two tests: the callback may be absent, or present but empty.
  if (builder.progress_callback_ && *builder.progress_callback_) (*builder.progress_callback_)(value);
}

std::size_t BuildRun::threads() const {
  // A hint overrides the size test below, even for a tiny drawing.
  if (builder.thread_hint_ > 0) return builder.thread_hint_;
  // Starting workers costs more than decoding a drawing of a few hundred small records: such a
  // drawing is built on this thread. Any more goes to the pool: workers carve from the heap's
  // shared pages, so their first records cost little more than this thread's would, and even a
  // drawing of a few thousand records, or of a few large ones, decodes faster shared.
  constexpr std::size_t kParallelRecordFloor = 2048;
  constexpr std::size_t kParallelByteFloor = std::size_t{256} << 10;
  // Both floors must be missed to stay on one thread: 500 records in 100 KB do, 500 records in 300
  // KB go to the pool. The handles and the byte count must be set before this is asked.
  if (handles.size() < kParallelRecordFloor && object_byte_count < kParallelByteFloor) return 1;
  return std::max<std::size_t>(parallel::thread_count(), 1);
}

void BuildRun::parallel(std::size_t n, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body) const {
  if (n == 0) return;
  // With one thread the body gets the whole range in a single call, whatever the grain, so a body
  // must not take `grain` as the limit of its range.
  if (threads() == 1) {
    body(0, n);
    return;
  }
  parallel::parallel_for(0, n, grain, [&](std::size_t first, std::size_t last) { body(first, last); });
}

void BuildRun::report_failure(const char* code, std::string message, Handle handle,
                              std::optional<std::uint64_t> offset, std::optional<std::int64_t> type_code) {
  // The notification is given the message before the diagnostic moves it away; the other order
  // would push an empty or unspecified text.
  builder.notifications_.push(NotificationKind::Error, message);
  auto diag = read_result::ReadDiagnostic::make(code, read_result::ReadStage::ObjectRecords, std::move(message));
  diag.offset = offset;
  diag.handle = handle;
  diag.section = "AcDb:AcDbObjects";
  diag.offset_unit = "object-section-byte";
  // The record's type code in decimal.
  if (type_code) diag.context = decimal(*type_code);
  read_result::push_read_diagnostic(diagnostics, std::move(diag));
}

ClassMaps build_class_maps(const classes::DxfClassCollection& classes) {
  ClassMaps maps;
  for (const auto& cls : classes) {
    if (cls.class_number > 499) {
      const auto code = dxf_name_to_type_code(cls.dxf_name);
      // A class whose name has no known type code gets no entry, and its records keep their class
      // number as type code in the catalogue.
      if (code.found) maps.class_type_codes[cls.class_number] = static_cast<std::int16_t>(code.type_code);
    }
  }
  for (const auto& cls : classes)
    if (cls.class_number > 499 && cls.is_an_entity) maps.entity_class_numbers.insert(cls.class_number);
  // The name maps take classes of every number, not just those above 499. If a number occurs
  // twice, the later class's name replaces the earlier one.
  for (const auto& cls : classes) maps.class_defining_names[cls.class_number] = cls.cpp_class_name;
  for (const auto& cls : classes) maps.class_dxf_names[cls.class_number] = cls.dxf_name;
  return maps;
}

namespace {

// What one piece of the catalogue's scan found, in handle order.
struct ScanPiece {
  std::vector<CatalogEntry> entries;
  std::vector<std::pair<Handle, CatalogFailure>> failures;
};

}  // namespace

void BuildRun::run_catalogue() {
  // Built before the scan, because the workers look up type codes in it; they only read it.
  classes = build_class_maps(doc.classes);
  const auto start = std::chrono::steady_clock::now();
  const DwgObjectReader& reader = builder.reader_;
  const HandleMap& offsets = builder.offsets();
  // A record's scan takes a few hundred nanoseconds: pieces of thousands keep the pool's cost
  // per piece small, and a small drawing is scanned on this thread. Each piece keeps its own
  // lists, so that the entries are written once on the pool and copied once into the catalogue.
  constexpr std::size_t kCatalogueGrain = 4096;
  // All pieces exist before the workers start, so each writes to its own element and none moves.
  // With 10,000 offsets the third piece covers 8192 up to 10,000, cut short by the min below.
  std::vector<ScanPiece> pieces(parallel::piece_count(offsets.size(), kCatalogueGrain));
  // The grain is 1 because each item is already a piece of thousands of records.
  parallel(pieces.size(), 1, [&](std::size_t first_piece, std::size_t last_piece) {
    for (std::size_t p = first_piece; p < last_piece; ++p) {
      ScanPiece& piece = pieces[p];
      const std::size_t first = p * kCatalogueGrain;
      const std::size_t last = std::min(offsets.size(), first + kCatalogueGrain);
      piece.entries.reserve(last - first);
      for (std::size_t i = first; i < last; ++i) {
        // The handle list is the map's own handles in the map's order: the i-th entry is handle i's.
        const auto& [h, stored_offset] = offsets.begin()[static_cast<std::ptrdiff_t>(i)];
        // Tested before the cast to unsigned, which would turn a negative offset into a huge one.
        if (stored_offset < 0) {
          piece.failures.push_back({h, {CatalogFailureKind::NegativeOffset, stored_offset}});
          continue;
        }
        const auto offset = static_cast<std::uint64_t>(stored_offset);
        const auto head = reader.record_head_at(offset);
        if (!head) {
          piece.failures.push_back({h, {CatalogFailureKind::TypeUnreadable, stored_offset}});
          continue;
        }
        CatalogEntry& entry = piece.entries.emplace_back();
        entry.handle = h;
        entry.offset = offset;
        entry.raw_type = static_cast<std::int16_t>(head->type_code);
        // Sizes beyond 32 bits are clamped, not wrapped, so a huge record still counts as a costly
        // one.
        entry.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(head->size, UINT32_MAX));
        entry.type_code = entry.raw_type;
        if (entry.raw_type > 499) {
          const auto mapped = classes.class_type_codes.find(entry.raw_type);
          if (mapped != classes.class_type_codes.end()) entry.type_code = mapped->second;
        }
      }
    }
  });
  // Counted first so that the catalogue is allocated once at its full size.
  std::size_t found = 0;
  for (const ScanPiece& piece : pieces) found += piece.entries.size();
  catalogue.reserve(found);
  for (ScanPiece& piece : pieces) {
    catalogue.insert(catalogue.end(), piece.entries.begin(), piece.entries.end());
    // Swapping with an empty vector frees the piece's memory at once, which clear() need not do.
    // Otherwise every entry would be held twice until the end.
    std::vector<CatalogEntry>().swap(piece.entries);
    // Failures are reported here, after the pool is done and piece by piece, so their order is
    // that of the handles and not that of the threads.
    for (const auto& [h, failure] : piece.failures) {
      catalogue_failures = sat_add(catalogue_failures, 1);
      std::optional<std::uint64_t> offset;
      // A negative offset does not fit the unsigned field; it appears in the message text alone.
      if (failure.kind == CatalogFailureKind::TypeUnreadable) offset = static_cast<std::uint64_t>(failure.offset);
      report_failure("record-catalog-failed", failure.text(h), h, offset, std::nullopt);
    }
  }
  progress(75);
  perf_line([&] {
    return "[perf] dwg-build catalog=" + millis_text(std::chrono::steady_clock::now() - start) +
           "ms records=" + decimal_u(catalogue.size());
  });
  progress(110);
}

void BuildRun::push_build_summary() {
  // Catalogue failures count in the total but in neither bracketed figure: 3 of them with 2 table
  // and 5 entity records, out of 1000 handles, read "990 of 1000 handles processed, 10 records
  // skipped (2 table, 5 entity/object)".
  const std::uint64_t skipped =
      sat_add(sat_add(catalogue_failures, skipped_table_records), skipped_entity_records);
  if (skipped > 0) {
    // Guards the unsigned subtraction, which would wrap if more were skipped than there are
    // handles.
    const std::uint64_t processed = total_handles > skipped ? total_handles - skipped : 0;
    builder.notifications_.push(
        NotificationKind::Info,
        "DWG build summary: " + decimal_u(processed) + " of " + decimal_u(total_handles) + " handles processed, " +
            decimal_u(skipped) + " records skipped (" + decimal_u(skipped_table_records) + " table, " +
            decimal_u(skipped_entity_records) + " entity/object)");
  }
}

// Must come last and run once: it moves the notifications and diagnostics out of the builder and
// the run.
DwgBuildReport BuildRun::finish() {
  const std::uint64_t skipped =
      sat_add(sat_add(catalogue_failures, skipped_table_records), skipped_entity_records);
  if (not_yet_built > 0) {
    std::vector<std::pair<std::int16_t, std::uint64_t>> kinds(not_yet_built_by_type.begin(),
                                                              not_yet_built_by_type.end());
    // The map has no fixed order; sorting by type code makes the text the same on each run, such
    // as "(type_code=count: 45=2 70=1)".
    std::sort(kinds.begin(), kinds.end());
    std::string text = "DWG records not yet built: " + decimal_u(not_yet_built) + " (type_code=count:";
    for (const auto& [code, count] : kinds) {
      text += ' ';
      text += decimal(code);
      text += '=';
      text += decimal_u(count);
    }
    text += ")";
    builder.notifications_.push(NotificationKind::NotSupported, std::move(text));
  }
  const auto now = std::chrono::steady_clock::now();
  // Without a start set by the ownership phase the tail time is zero.
  const auto tail_from = tail_start.value_or(now);
  perf_line([&] {
    return "[perf] dwg-build tail=" + millis_text(now - tail_from) + "ms total=" + millis_text(now - total_start) +
           "ms";
  });
  DwgBuildReport report;
  report.notifications = std::move(builder.notifications_);
  report.diagnostics = std::move(diagnostics);
  report.records_processed = sat_add(parsed_entries.size(), committed_records);
  report.records_skipped = skipped;
  report.records_not_yet_built = not_yet_built;
  return report;
}

DwgBuildReport DwgDocumentBuilder::build_with_optional_visitor(DwgDocumentBuilder builder,
                                                              document::CadDocument& doc, DwgBuildVisitor visitor) {
  BuildRun run{builder, doc, visitor};
  run.perf = std::getenv("PERF") != nullptr;
  run.total_start = std::chrono::steady_clock::now();

  // Entries the document already holds are dropped, so that it does not mix them with those of
  // this build.
  doc.vx_table_records.entries.clear();
  doc.vx_table_records.handle = doc.header.vx_control_handle;
  doc.vx_control_entries.clear();

  run.handles.reserve(builder.offsets().size());
  // The map holds each handle once, in ascending order: so does the list (the later passes search
  // it, and take its last as the largest).
  for (const auto& [h, offset] : builder.offsets()) run.handles.push_back(h);
  run.total_handles = run.handles.size();
  run.object_byte_count = builder.reader_.object_bytes().size();
  run.progress(55);

  run.run_catalogue();
  run.run_table_pass();
  run.run_record_pass();
  // The passes after the records' own work on the document alone.
  if (run.builder.objects_done_) std::exchange(run.builder.objects_done_, {})();
  // Ownership groups the document's entities into the block records' lists, so it follows the
  // passes that supply entities. The summary must be pushed before finish takes the notifications
  // away.
  run.run_post_pass();
  run.progress(925);
  run.run_ownership();
  run.run_handle_repairs();
  run.push_build_summary();
  run.run_annotative_pass();
  run.run_xdata_pass();
  run.run_acis_order();
  run.run_repair();
  return run.finish();
}

}  // namespace drevanto::io::dwg
