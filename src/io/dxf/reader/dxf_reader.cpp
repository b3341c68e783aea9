/*
 * Reads a whole DXF stream into a new document. The main loop looks for 0/SECTION pairs, finds the
 * section name in a table and hands the stream to that section's reader, or skips the body. Once
 * the loop ends, repairs that need the complete document run in a fixed order, and the document is
 * packed with its statistics. In strict mode the first failure is returned; in lenient mode
 * failures become diagnostics and what was read so far is kept.
 */
#include "io/dxf/reader/dxf_reader.hpp"

#include <algorithm>
#include <utility>

#include "document/reference_resolution.hpp"
#include "document/finish_read.hpp"
#include "io/dxf/reader/post_read_repairs.hpp"
#include "io/dxf/reader/reader_messages.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "read_result/read_diagnostic.hpp"
#include "types/numbers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using document::CadDocument;
using read_result::ReadDiagnostic;

// The table holds plain function pointers, which cannot point at member functions, so these two
// forward to the section reader.
Result<void> read_header_section(SectionReader& sr, CadDocument& doc) { return sr.read_header(doc); }
Result<void> read_tables_section(SectionReader& sr, CadDocument& doc) { return sr.read_tables(doc); }

// Names are matched exactly, including case. HEADER and CLASSES add nothing to the totals, so a
// stream that breaks off after them still counts as one from which no record was read.
constexpr SectionEntry kSections[] = {
    {"HEADER", read_header_section, false, false},
    {"CLASSES", read_classes_section, false, false},
    {"TABLES", read_tables_section, true, true},
    {"BLOCKS", read_blocks_section, true, true},
    {"ENTITIES", read_entities_section, true, true},
    {"OBJECTS", read_objects_section, true, true},
    {"ACDSDATA", read_acdsdata_section, false, true},
};

// The position is taken from the stream at the moment of the call, so build the diagnostic before
// anything else is read.
ReadDiagnostic file_byte_diagnostic(const DxfStreamReader& stream, std::string_view code, read_result::ReadStage stage,
                                    std::string message) {
  ReadDiagnostic d = ReadDiagnostic::make(code, stage, std::move(message));
  const DxfStreamContext c = stream.diagnostic_context();
  d.offset_unit = "file-byte";
  d.offset = c.byte_offset;
  d.line = c.line;
  d.handle = c.handle;
  d.context = c.record_type;
  return d;
}

}  // namespace

std::span<const SectionEntry> section_table() { return kSections; }

Result<read_result::ReadOutcome> read_dxf(std::span<const std::uint8_t> bytes, bool lenient) {
  auto stream = open_dxf_stream(bytes);
  // A stream that cannot be opened is an error in lenient mode too.
  if (!stream) return Unexpected(stream.error());
  // The size only sets how much room is reserved: 300,000 bytes give room for 1,000 entities, and
  // small inputs get the minimum of 16.
  DxfReader reader(std::move(*stream), bytes.size());
  reader.lenient = lenient;
  return std::move(reader).read_with_stats();
}

Result<void> DxfReader::skip_section(DxfStreamReader& stream) {
  for (;;) {
    auto next = stream.read_pair();
    if (!next) return Unexpected(next.error());
    // The end of the stream counts as success here; the section loop decides what a missing end
    // marker means.
    if (!*next || (*next)->is(0, "ENDSEC")) return {};
  }
}

Result<void> read_classes_section(SectionReader& sr, CadDocument& doc) {
  DxfStreamReader& stream = sr.stream;
  for (;;) {
    auto next = stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next || (*next)->is(0, "ENDSEC")) return {};
    if (!(*next)->is(0, "CLASS")) continue;
    classes::DxfClass cls;
    // These values stand when the record has no code 3 or 281 pair.
    cls.application_name = "ObjectDBX Classes";
    cls.item_class_id = classes::kObjectClassId;
    for (;;) {
      auto r = stream.read_pair();
      if (!r) return Unexpected(r.error());
      // A class cut off by the end of the stream is still stored below if its name was read.
      if (!*r) break;
      DxfCodePair& p = **r;
      if (p.code == 0) {
        // This pair starts the next class or ends the section. The outer loop has to see it, or
        // every second class would be lost.
        stream.push_back(std::move(p));
        break;
      }
      switch (p.code) {
        case 1: cls.dxf_name = std::move(p.value); break;
        case 2: cls.cpp_class_name = std::move(p.value); break;
        case 3: cls.application_name = std::move(p.value); break;
        case 90:
          // The is_integer test shuts out booleans, which as_int32 would turn into 0 or 1. Reading
          // 32 bits lets flags from 32768 to 65535 through, which as_int16 would refuse.
          if (const auto v = p.as_int32(); v && p.is_integer()) cls.proxy_flags = static_cast<std::uint16_t>(*v);
          break;
        case 91:
          if (const auto v = p.as_int32(); v && p.is_integer()) cls.instance_count = static_cast<std::uint32_t>(*v);
          break;
        case 280:
          if (const auto v = p.as_int16(); v && p.is_integer()) cls.was_a_proxy = *v != 0;
          break;
        case 281:
          if (const auto v = p.as_int16(); v && p.is_integer()) {
            // The flag and the class id are set together so that they cannot disagree.
            cls.is_an_entity = *v != 0;
            cls.item_class_id = cls.is_an_entity ? classes::kEntityClassId : classes::kObjectClassId;
          }
          break;
        default: break;
      }
    }
    // A class without a code 1 name is dropped.
    if (!cls.dxf_name.empty()) doc.classes.add_or_update(std::move(cls));
  }
}

Result<read_result::ReadOutcome> DxfReader::read_with_stats() && {
  DxfStreamReader& stream = *stream_;
  if (code_page_name)
    if (const auto e = encoding_from_code_page(*code_page_name)) stream.set_encoding(*e);

  CadDocument doc;
  doc.entities.reserve(capacity_hint_);
  doc.entity_index.reserve(capacity_hint_);
  // Must be taken before any section is read: it records which handles the new document gave its
  // own records, so that rehandle_colliding_defaults can tell them from records of the file.
  const DefaultRecordMap defaults = default_record_map(doc);

  std::vector<ReadDiagnostic> diagnostics;
  std::uint64_t total_records = 0;
  std::uint64_t sections_read = 0;
  std::uint64_t failed_sum = 0;
  std::uint64_t failed_sections = 0;
  bool eof_marker_seen = false;

  // A top-level failure: an error, or a diagnostic when lenient and something was read.
  auto top_level_failure = [&](DxfError error, std::string_view code, read_result::ReadStage stage,
                               std::string message) -> std::optional<DxfError> {
    // A returned error means the caller must stop with it. An empty result means the failure was
    // recorded and the loop may end normally, keeping the document. With no record read there is
    // nothing worth keeping, so lenient mode fails as well.
    if (!lenient || total_records == 0) return error;
    // The message is copied here because the next line moves it away.
    doc.notifications.push(NotificationKind::Error, message);
    read_result::push_read_diagnostic(diagnostics, file_byte_diagnostic(stream, code, stage, std::move(message)));
    return std::nullopt;
  };

  for (bool running = true; running;) {
    auto next = stream.read_pair();
    if (!next) {
      const std::string text = next.error().message();
      if (auto e = top_level_failure(next.error(), "stream-read-failed", read_result::ReadStage::ObjectRecords,
                                     msg::stream_read_failed(text)))
        return Unexpected(*e);
      break;
    }
    // Running out of pairs before 0/EOF is a failure, not a normal end.
    if (!*next) {
      if (auto e = top_level_failure(DxfError::parse(std::string(msg::kEndedBeforeEof)), "stream-ended-early",
                                     read_result::ReadStage::ObjectRecords, std::string(msg::kStreamEndedEarly)))
        return Unexpected(*e);
      break;
    }
    const DxfCodePair& p = **next;
    // Reading stops here, whatever follows the marker in the input.
    if (p.is(0, "EOF")) {
      eof_marker_seen = true;
      break;
    }
    // Pairs between sections are ignored.
    if (!p.is(0, "SECTION")) continue;

    auto name_pair = stream.read_pair();
    if (!name_pair) {
      const std::string text = name_pair.error().message();
      if (auto e = top_level_failure(name_pair.error(), "section-name-read-failed", read_result::ReadStage::DxfStream,
                                     msg::section_name_failed(text)))
        return Unexpected(*e);
      break;
    }
    if (!*name_pair) {
      if (auto e = top_level_failure(DxfError::parse(std::string(msg::kEndedBeforeSectionName)),
                                     "section-name-missing", read_result::ReadStage::DxfStream,
                                     std::string(msg::kSectionNameMissing)))
        return Unexpected(*e);
      running = false;
      continue;
    }
    // Without a name there is nothing to dispatch on; the body then passes by as ignored pairs
    // until the next 0/SECTION or 0/EOF.
    if ((*name_pair)->code != 2) continue;
    const std::string name = std::move((*name_pair)->value);

    const auto entry = std::find_if(std::begin(kSections), std::end(kSections),
                                    [&](const SectionEntry& s) { return s.name == name; });
    // A new reader for each section, so that records_read below speaks for this section alone.
    SectionReader sr(stream);
    Result<void> ok;
    if (entry == std::end(kSections)) {
      if (name == "THUMBNAILIMAGE") doc.notifications.push(NotificationKind::NotSupported, std::string(msg::kThumbnailSkipped));
      ok = skip_section(stream);
    } else if (entry->read == nullptr) {
      // Known but not read yet: skipped whole, and said so.
      doc.notifications.push(NotificationKind::NotSupported, msg::section_not_read(name));
      ok = skip_section(stream);
    } else {
      ok = entry->read(sr, doc);
      // Counted even when the section failed, because the records read before the failure stay in
      // the document.
      if (entry->counts_records) total_records = saturating_add(total_records, sr.records_read);
      if (entry->counts_as_section) {
        sections_read = saturating_add(sections_read, 1);
        failed_sum = saturating_add(failed_sum, ok ? 0 : sr.records_read);
      }
    }
    if (!ok) {
      // The remaining steps are for lenient mode: report the failure, then drop the rest of the
      // body so that the loop resumes at the next section.
      if (!lenient) return Unexpected(ok.error());
      std::string message = msg::section_failed(name, ok.error().message());
      doc.notifications.push(NotificationKind::Error, message);
      // Built before the skip below, which would move the reported position away from the failure.
      ReadDiagnostic d =
          file_byte_diagnostic(stream, "section-read-failed", read_result::ReadStage::DxfStream, std::move(message));
      d.section = name;
      read_result::push_read_diagnostic(diagnostics, std::move(d));
      failed_sections = saturating_add(failed_sections, 1);
      (void)skip_section(stream);
    }
  }

  // The order matters. Colliding vertex handles are released and the handle counter is brought up
  // to date before rehandle_colliding_defaults allocates from it, and references are resolved only
  // after these handle changes, so that they meet the final numbers.
  release_colliding_vertex_handles(doc);
  doc.refresh_next_handle();
  rehandle_colliding_defaults(doc, defaults);
  document::resolve_references(doc);
  repair_dim_style_text_styles(doc);
  link_layouts(doc);
  doc.ensure_model_layout();
  document::finish_read(doc, doc.version, diagnostics);

  read_result::push_handle_exhaustion(diagnostics, doc);
  // The failure count adds sections and records: ENTITIES failing after 40 records gives 1 + 40 =
  // 41, while those 40 also stay in the total. The statistics read the document, so they come
  // before it is moved out.
  auto stats = read_result::ReadStats::from_document(doc, true, sections_read, 0, total_records,
                                                     saturating_add(failed_sections, failed_sum), false, lenient,
                                                     true, std::move(diagnostics));
  stats.eof_marker_seen = eof_marker_seen;
  doc.handed_over_text = std::exchange(handed_over_text, std::nullopt);
  return read_result::ReadOutcome::make(std::move(doc), std::move(stats));
}

}  // namespace drevanto::io::dxf::reader
