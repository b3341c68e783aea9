#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "types/numbers.hpp"
#include "io/dwg/r12/r12_document.hpp"
#include "io/dwg/dwg_document_builder/block_units_xdata.hpp"
#include "io/dwg/dwg_document_builder/object_stage.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include <unordered_set>

#include "document/finish_read.hpp"
#include "entities/entity.hpp"
#include "io/dwg/acds/acds_data.hpp"
#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "io/dwg/dwg_reader/perf.hpp"
#include "io/dwg/dwg_reader/section_buffer.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "io/dwg/preview/preview.hpp"
#include "io/dwg/sections/classes_reader.hpp"
#include "io/dwg/sections/header_reader.hpp"
#include "io/dxf/code_page/legacy_encoding.hpp"
#include "parallel/pool.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dwg {
namespace {

// A paged file's handles section this large (about 10,000 handles) is decoded beside the
// objects section's extraction: the pool runs for such a drawing anyway.
constexpr std::size_t kHandlesDecodedAlongside = 64 * 1024;

using read_result::ReadDiagnostic;
using read_result::ReadStage;

std::string signature_text(std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string out;
  for (std::size_t pos = 0; pos < raw.size();) utf8::append(out, utf8::next(raw, pos));
  return out;
}

std::string with_error(std::string_view prefix, const DxfError& e) {
  std::string s(prefix);
  s += e.message();
  return s;
}

}  // namespace

void DwgReader::report_read_error(std::vector<ReadDiagnostic>& diagnostics, std::string_view code, ReadStage stage,
                                  std::optional<std::string_view> section, std::string message) {
  notifications.push(NotificationKind::Error, message);
  ReadDiagnostic d = ReadDiagnostic::make(code, stage, std::move(message));
  if (section) d.section = std::string(*section);
  read_result::push_read_diagnostic(diagnostics, std::move(d));
}

Result<void> DwgReader::read_file_header(DwgFileHeader& header) {
  const auto family = from_version_string(header.version_text);
  if (!family) return Unexpected(DxfError::unsupported_version(header.version_text));
  header.dwg_version = to_byte(family);
  std::string msg = "Reading DWG file version: ";
  msg += header.version_text;
  msg += " (";
  msg += as_str(*family);
  msg += ")";
  notifications.push(NotificationKind::Info, std::move(msg));
  switch (*family) {
    case DwgVersion::AC12:
    case DwgVersion::AC15: return read_ac15_file_header(input_, header, notifications);
    case DwgVersion::AC18:
    case DwgVersion::AC24: return read_ac18_container(input_, header, notifications);
    case DwgVersion::AC21: return read_ac21_container(input_, header, notifications);
    case DwgVersion::AC9: break;
  }
  return Unexpected(DxfError::unsupported_version(header.version_text));
}

void DwgReader::read_preview(document::CadDocument& doc, const DwgFileHeader& header) const {
  if (!keep_preview || header.preview_address <= 0) return;
  const auto at = static_cast<std::uint64_t>(header.preview_address);
  if (!range_fits(at, 20, input_.size())) return;
  const std::uint8_t* p = input_.data() + at;
  if (!std::equal(std::begin(kPreviewSentinel), std::end(kPreviewSentinel), p)) return;
  const std::uint32_t size = load_le32(p + 16);
  if (size < 1 || size > 0x3FFFFFF) return;
  // A block cut short by the end of the file is left alone.
  if (!range_fits(at, static_cast<std::uint64_t>(size) + 36, input_.size())) return;
  if (auto image = parse_preview(input_.subspan(static_cast<std::size_t>(at), size + 36u), at))
    doc.preview = std::move(*image);
}

DwgReader::LateSections DwgReader::read_late_sections(document::CadDocument& doc, const DwgFileHeader& header,
                                                      const SectionSource& source) const {
  read_preview(doc, header);
  LateSections late;
  late.data_storage = get_section_buffer(source, "AcDb:AcDsPrototype_1b", header);
  late.summary_info = get_section_buffer(source, "AcDb:SummaryInfo", header);
  return late;
}

Result<read_result::ReadOutcome> DwgReader::read() {
  const bool perf = perf_enabled();
  const PerfTimer total_timer;
  progress(0);
  std::vector<ReadDiagnostic> diagnostics;

  if (input_.size() < 6) return Unexpected(truncated_error());
  const std::string_view sig(reinterpret_cast<const char*>(input_.data()), 6);

  if (sig == "AC1009" || sig == "AD1009") {
    // Release 12 is decoded elsewhere; its errors are returned unchanged, also fail-safe.
    auto doc = release12_reader ? release12_reader(input_) : r12::read_document(input_);
    if (!doc) return Unexpected(doc.error());
    progress(1000);
    const std::uint64_t n = doc->drawn_entity_count();
    std::vector<ReadDiagnostic> r12_diagnostics;
    read_result::push_handle_exhaustion(r12_diagnostics, *doc);
    auto stats =
        read_result::ReadStats::from_document(*doc, false, 1, n, n, 0, true, false, true, std::move(r12_diagnostics));
    return read_result::ReadOutcome::make(std::move(*doc), std::move(stats));
  }

  const PerfTimer header_timer;
  DwgFileHeader header;
  header.version_text = signature_text(input_.first(6));
  if (auto r = read_file_header(header); !r) {
    if (!failsafe) return Unexpected(r.error());
    report_read_error(diagnostics, "file-header-read-failed", ReadStage::FileHeader, std::nullopt,
                      with_error("Failsafe: file header read failed, returning partial document: ", r.error()));
    document::CadDocument doc;
    // The release as read from the signature when it names one, never the default.
    if (const auto v = parse_dxf_version(header.version_text)) doc.version = *v;
    doc.notifications.extend(std::move(notifications));
    notifications = NotificationCollection{};
    auto stats = read_result::ReadStats::from_document(doc, false, 0, 0, 0, 0, false, true, false,
                                                       std::move(diagnostics));
    return read_result::ReadOutcome::make(std::move(doc), std::move(stats));
  }
  if (perf) {
    std::string line = "[perf] dwg-read header=";
    append_millis(line, header_timer.elapsed_ms());
    line += "ms sections=";
    append_decimal(line, static_cast<std::uint64_t>(header.sections.size()));
    line += " pages=";
    append_decimal(line, static_cast<std::uint64_t>(header.page_map.size()));
    write_perf_line(line);
  }

  const DxfVersion version = parse_dxf_version(header.version_text).value_or(DxfVersion::Unknown);
  progress(20);
  document::CadDocument doc;
  doc.version = version;
  doc.maintenance_version = header.maintenance_version;
  const TextEncoding encoding{header.code_page};
  const SectionSource source{input_, notifications, failsafe};

  // Classes: a failure keeps the default class list, with or without fail-safe.
  if (auto bytes = get_section_buffer(source, "AcDb:Classes", header); !bytes) {
    report_read_error(diagnostics, "classes-extract-failed", ReadStage::Classes, "AcDb:Classes",
                      with_error("Failed to extract classes section: ", bytes.error()));
  } else if (auto classes = read_classes(*bytes, version, header.maintenance_version, encoding); !classes) {
    report_read_error(diagnostics, "classes-decode-failed", ReadStage::Classes, "AcDb:Classes",
                      with_error("Failed to read classes: ", classes.error()));
  } else {
    doc.classes = std::move(*classes);
  }
  progress(30);

  if (auto bytes = get_section_buffer(source, "AcDb:Header", header); !bytes) {
    report_read_error(diagnostics, "header-extract-failed", ReadStage::HeaderVariables, "AcDb:Header",
                      with_error("Failed to extract header section: ", bytes.error()));
  } else if (auto vars = read_header_section(*bytes, version, header.maintenance_version, encoding); !vars) {
    if (!failsafe) return Unexpected(vars.error());
    report_read_error(diagnostics, "header-decode-failed", ReadStage::HeaderVariables, "AcDb:Header",
                      with_error("Failed to read header: ", vars.error()));
  } else {
    doc.header = std::move(*vars);
  }
  doc.header.dwgcodepage = std::string(
      header.code_page == 0 || header.code_page > 44 ? "ANSI_1252" : io::dxf::dwg_code_page_name(header.code_page));

  // Template: a missing section is no failure.
  if (auto bytes = get_section_buffer(source, "AcDb:Template", header)) {
    if (auto m = parse_template(*bytes, version); !m) {
      if (!failsafe) return Unexpected(m.error());
      report_read_error(diagnostics, "template-decode-failed", ReadStage::HeaderVariables, "AcDb:Template",
                        m.error().message());
    } else {
      doc.header.measurement = static_cast<std::int16_t>(*m);
    }
  }
  progress(40);

  std::uint64_t sections_read = 0;
  std::optional<LateSections> late;
  HandleMap handles;
  const PerfTimer objects_timer;
  // The objects section, when it was taken out while the handle map was decoded.
  std::optional<Result<SectionBytes>> objects_ahead;
  if (auto bytes = get_section_buffer(source, "AcDb:Handles", header); !bytes) {
    report_read_error(diagnostics, "handles-extract-failed", ReadStage::HandleMap, "AcDb:Handles",
                      with_error("Failed to extract handles section: ", bytes.error()));
  } else {
    const auto decode_handles = [&] {
      handles = read_handles(*bytes);
      // Both come from the file: a damaged offset must not overflow, only end up out of range.
      for (auto& [handle, offset] : handles) offset = saturating_sub_i64(offset, header.objects_start);
    };
    // Only a paged file's objects section is decoded from its pages (one without section
    // locators, as `get_section_bytes` tells them); earlier releases' is a slice of the file,
    // and a worker would only start the pool sooner.
    const bool paged = header.locators.empty();
    if (paged && bytes->size() >= kHandlesDecodedAlongside && parallel::thread_count() > 1) {
      // A large drawing's map is decoded on a worker while this thread and the others take the
      // objects section out. Its notes are kept apart, to follow the map's only when the map
      // has handles: with none, the section is not read.
      NotificationCollection objects_notes;
      const SectionSource objects_source{input_, objects_notes, failsafe};
      {
        // The task refers to its body, which must outlive it.
        const auto decode_task = [&](std::size_t) { decode_handles(); };
        parallel::AheadTasks decoding(1, decode_task);
        objects_ahead.emplace(get_section_bytes(objects_source, "AcDb:AcDbObjects", header));
        decoding.wait(0);
      }
      if (handles.empty())
        objects_ahead.reset();
      else
        notifications.extend(std::move(objects_notes));
    } else {
      decode_handles();
    }
    ++sections_read;
  }
  progress(50);

  std::uint64_t records_built = 0;
  std::uint64_t skipped_records = 0;
  bool objects_built = false;
  if (!handles.empty()) {
    auto bytes = objects_ahead ? std::move(*objects_ahead) : get_section_bytes(source, "AcDb:AcDbObjects", header);
    if (!bytes) {
      report_read_error(diagnostics, "objects-extract-failed", ReadStage::ObjectsSection, "AcDb:AcDbObjects",
                        with_error("Failed to extract objects section: ", bytes.error()));
    } else {
      ++sections_read;
      if (version == DxfVersion::Unknown) {
        report_read_error(diagnostics, "objects-init-failed", ReadStage::ObjectsSection, "AcDb:AcDbObjects",
                          with_error("Failed to init object reader: ", DxfError::unsupported_version("Unknown")));
      } else {
        // The document builder, unless a test installed a stage of its own.
        const std::span<const std::uint8_t> objects = bytes->view();
        // What the rest of the read takes from the file is taken now: the file's pages then
        // serve the document instead of staying beside it while it is built (from the start
        // when the object data is a copy of its own, else once its records are decoded).
        late = read_late_sections(doc, header, source);
        const auto hand_back_input = [&] {
          if (release_input) std::exchange(release_input, {})();
          input_ = {};
        };
        if (!bytes->from_file) hand_back_input();
        ObjectStageInput in{objects, version, &handles, encoding, failsafe, progress_callback, keep_entity_records};
        // The decoded records hold copies of what they need: the bytes go back to the heap for
        // the passes after them.
        in.objects_done = [&] {
          if (bytes->from_file)
            hand_back_input();
          else
            UnclearedBytes().swap(bytes->assembled);
        };
        auto report = object_stage ? object_stage(in, doc) : build_document_objects(in, doc);
        if (!report) {
          report_read_error(diagnostics, "objects-init-failed", ReadStage::ObjectsSection, "AcDb:AcDbObjects",
                            with_error("Failed to init object reader: ", report.error()));
        } else {
          objects_built = true;
          if (report->skipped_records > 0 && !failsafe) {
            const std::string text =
                report->diagnostics.empty() ? "Invalid DWG object records" : report->diagnostics.front().message;
            return Unexpected(DxfError::parse(text));
          }
          for (auto& d : report->diagnostics) read_result::push_read_diagnostic(diagnostics, std::move(d));
          notifications.extend(std::move(report->notifications));
          records_built = report->records_built;
          skipped_records = report->skipped_records;
        }
      }
    }
  }
  progress(930);
  if (perf) {
    std::string line = "[perf] dwg-read objects=";
    append_millis(line, objects_timer.elapsed_ms());
    line += "ms handles=";
    append_decimal(line, static_cast<std::uint64_t>(handles.size()));
    line += " entities=";
    append_decimal(line, doc.drawn_entity_count());
    line += " objects=";
    append_decimal(line, static_cast<std::uint64_t>(doc.objects.size()));
    write_perf_line(line);
  }
  if (!late) late = read_late_sections(doc, header, source);
  // R2013+ solids may keep their modeler data in the data-storage section instead of their records.
  if (auto& bytes = late->data_storage) {
    const std::vector<Handle> modeler = modeler_entities_with_ds_data(doc);
    const std::unordered_set<Handle> waiting(modeler.begin(), modeler.end());
    std::size_t attached = 0;
    if (auto records = extract_acds_record_blobs(*bytes, waiting); !records.empty()) {
      attached = attach_acds_record_blobs(doc, std::move(records));
    } else if (auto blobs = extract_acds_sab_blobs(*bytes); !blobs.empty()) {
      attached = attach_acds_sab_blobs(doc, std::move(blobs));
    }
    if (attached > 0)
      notifications.push(NotificationKind::Info,
                         "AcDs: attached " + std::to_string(attached) + " SAB blob(s) to modeler entities");
  }
  progress(970);

  decode_field_xdata(doc);
  decode_block_units_xdata(doc);
  if (auto& bytes = late->summary_info) {
    const auto family = from_dxf_version(version);
    const bool wide = !family || *family >= DwgVersion::AC21;
    doc.summary_info = parse_summary_info(*bytes, wide, encoding);
  }
  doc.notifications.extend(std::move(notifications));
  notifications = NotificationCollection{};
  document::finish_read(doc, version, diagnostics);
  if (perf) {
    std::string line = "[perf] dwg-read total=";
    append_millis(line, total_timer.elapsed_ms());
    line += "ms entities=";
    append_decimal(line, doc.drawn_entity_count());
    line += " objects=";
    append_decimal(line, static_cast<std::uint64_t>(doc.objects.size()));
    line += " classes=";
    append_decimal(line, static_cast<std::uint64_t>(doc.classes.size()));
    write_perf_line(line);
  }
  progress(1000);
  read_result::push_handle_exhaustion(diagnostics, doc);
  auto stats = read_result::ReadStats::from_document(doc, false, sections_read, handles.size(), records_built,
                                                     skipped_records, objects_built, failsafe, true,
                                                     std::move(diagnostics));
  return read_result::ReadOutcome::make(std::move(doc), std::move(stats));
}

}  // namespace drevanto::io::dwg
