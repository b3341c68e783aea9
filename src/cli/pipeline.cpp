#include "cli/pipeline.hpp"

#include "cli/preparation.hpp"
#include "io/loft_parameters/loft_preparation.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <variant>

#include "entities/entity.hpp"
#include "entities/hatch.hpp"
#include "entities/point.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "parallel/pool.hpp"
#include "platform/clock.hpp"
#include "platform/environment.hpp"
#include "platform/phase_times.hpp"
#include "read_result/read_diagnostic.hpp"
#include "types/utf8.hpp"

namespace drevanto::cli {

Result<read_result::ReadOutcome> read_drawing(std::span<const std::uint8_t> bytes, std::function<void()> release_input) {
  io::dwg::DwgReader reader(bytes);
  reader.failsafe = true;
  reader.release_input = std::move(release_input);
  // The post-read fixes make every entity writable, which drops these copies.
  reader.keep_entity_records = false;
  reader.keep_preview = false;
  return reader.read();
}

namespace {

// Listed under model space although its space marker says another block owns it.
bool is_stray(const entities::Entity& e) {
  const auto& c = e.common();
  return c.space_given == 1 && c.space == entities::kSpaceBlock;
}

}  // namespace

std::uint64_t apply_post_read_fixes(document::CadDocument& doc, std::optional<DxfVersion> target) {
  if (target) doc.version = *target;

  // Each entity on its own: a large drawing's entities are fixed on the pool.
  std::vector<document::EntityPtr>& slots = doc.entities_mut();
  const auto fix_range = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      if (slots[i] == nullptr) continue;
      entities::Entity& e = entities::make_writable(slots[i]);
      e.common_mut().raw_record.reset();
      switch (e.kind()) {
        case entities::EntityType::Point:
          static_cast<entities::Point&>(e).x_axis_angle *= kRadiansToDegrees;
          break;
        case entities::EntityType::Hatch: {
          static_cast<entities::Hatch&>(e).elliptic_edge_angles_to_degrees();
          break;
        }
        default:
          break;
      }
    }
  };
  constexpr std::size_t kFixGrain = 4096;
  if (slots.size() < 4 * kFixGrain)
    fix_range(0, slots.size());
  else
    parallel::parallel_for(0, slots.size(), kFixGrain, fix_range);

  static constexpr std::pair<std::string_view, std::string_view> kRenames[] = {
      {"BIG5", "ANSI_950"}, {"JOHAB", "ANSI_1361"}, {"KOREAN", "ANSI_949"}, {"GB2312", "ANSI_936"}};
  for (const auto& [from, to] : kRenames)
    if (doc.header.dwgcodepage == from) {
      doc.header.dwgcodepage = std::string(to);
      break;
    }
  // The reader decodes the text of these pages as windows-1252; a legacy output names the page
  // its text is written in, so that readers of the file decode it the same way.
  if (doc.version <= DxfVersion::AC1018 && (doc.header.dwgcodepage == "ASCII" || doc.header.dwgcodepage == "UTF-8"))
    doc.header.dwgcodepage = "ANSI_1252";

  tables::BlockRecord* model = doc.block_records.get_mut("*Model_Space");
  if (model == nullptr) return 0;
  std::unordered_set<Handle> strays;
  for (const Handle h : model->entity_handles) {
    const entities::Entity* e = doc.get_entity(h);
    if (e != nullptr && is_stray(*e)) strays.insert(h);
  }
  if (strays.empty()) return 0;
  std::erase_if(model->entity_handles, [&](Handle h) { return strays.contains(h); });
  return strays.size();
}

std::optional<io::dxf::LegacyEncoding> choose_output_encoding(const document::CadDocument& doc) {
  if (doc.version > DxfVersion::AC1018) return std::nullopt;
  return io::dxf::encoding_from_code_page(doc.header.dwgcodepage);
}

FixResult fix_drawing(document::CadDocument& doc, std::optional<DxfVersion> target) {
  FixResult r;
  r.stray_dropped = apply_post_read_fixes(doc, target);
  r.output_encoding = choose_output_encoding(doc);
  return r;
}

namespace {

// Loft and surface-history data into the program's own xrecords, histories given their graphs.
void prepare_loft_parameters(PreparedDrawing& prepared) {
  const auto work = io::loft_parameters::loft_preparation_work(prepared.get());
  if (work) io::loft_parameters::apply_loft_preparation(owned(prepared), *work);
}

void run_preparation_passes(PreparedDrawing& prepared) {
  platform::PhaseTimes times("prepare");
  prepare_loft_parameters(prepared);
  times.lap("loft");
  prepare_database_references(prepared);
  times.lap("references");
  prepare_table_keys(prepared);
  times.lap("table-keys");
  prepare_active_viewport_elevation(prepared);
  times.lap("viewport");
  times.print();
}

}  // namespace

PreparedDrawing prepare_drawing(const document::CadDocument& fixed) {
  PreparedDrawing prepared{&fixed, std::nullopt};
  run_preparation_passes(prepared);
  return prepared;
}

PreparedDrawing prepare_drawing_in_place(document::CadDocument& doc) {
  PreparedDrawing prepared{&doc, std::nullopt, &doc};
  run_preparation_passes(prepared);
  return prepared;
}

std::uint64_t estimated_output_size(const document::CadDocument& doc) {
  // Generous on purpose: pages of the reserve that the text never reaches are never touched,
  // while a short estimate copies the text once more (a drawing of tables and block
  // definitions writes several KB per entity).
  constexpr std::uint64_t kPerEntity = 1024;
  constexpr std::uint64_t kPerObject = 2048;
  constexpr std::uint64_t kFixed = 256 * 1024;  // header, tables and classes of a small drawing
  constexpr std::uint64_t kCeiling = 1ull << 30;
  const std::uint64_t n = kFixed + kPerEntity * doc.entities.size() + kPerObject * doc.objects.size();
  return std::min(n, kCeiling);
}

namespace {

// One writing of the text; `wrongly` tells that handles were mended ahead that the file holds.
Result<DxfText> write_text_once(const PreparedDrawing& prepared, const FixResult& fixes,
                                io::dxf::writer::DocumentWriteReport* report, OutputLimit* limit,
                                io::dxf::writer::PieceSink* sink, std::size_t send_from, bool mend_ahead,
                                bool& wrongly) {
  const document::CadDocument& doc = prepared.get();
  // The text is kept in pieces of about 256 KB, which go to the output file as they are
  // written: the buffer is given room for the first piece at once (or the whole text of a small
  // drawing), and is never the size of a large file.
  const std::uint64_t estimate = estimated_output_size(doc);
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
      {estimate, io::dxf::writer::DxfTextWriter::kPieceRoom, limit != nullptr ? limit->bytes : UINT64_MAX})));
  io::dxf::writer::DxfTextWriter w(out, fixes.output_encoding);
  if (limit != nullptr) w.set_size_limit(limit->bytes);
  // Text formatted ahead waits for the file: a sixteenth of the text's estimate bounds it (a
  // large drawing, whose formatting sets the pace, still takes every part it can).
  w.set_parts_ahead_bytes(static_cast<std::size_t>(estimate / 16));
  w.track_references();
  w.keep_parts_apart();
  if (mend_ahead) w.allow_mending_ahead();
  w.send_pieces_to(sink, send_from);
  if (auto r = io::dxf::writer::write_dxf_document(w, doc, doc.version, report); !r) {
    if (limit != nullptr && w.over_size_limit()) {
      limit->exceeded = true;
      limit->written = w.size();
    }
    return Unexpected(std::move(r).error());
  }
  // References to kinds of object the output does not hold yet, and stale handles of the
  // source, would leave the file with pointers to nothing.
  const std::uint64_t mend_start = platform::monotonic_nanos();
  const std::size_t mended = w.clear_dangling_references();
  if (platform::env_present("PERF"))
    std::fprintf(stderr, "[perf] dxf-write mend=%.1fms mended=%zu ahead=%d wrongly=%d\n", platform::millis_since(mend_start),
                 mended, mend_ahead ? 1 : 0, w.mended_ahead_wrongly() ? 1 : 0);
  wrongly = w.mended_ahead_wrongly();
  if (wrongly) return DxfText{};
  if (report != nullptr) report->left_out_records = w.left_out_records();
  if (w.lost_text())
    return Unexpected(DxfError::custom("Text written ahead to the output could not be read back from it"));
  const std::uint64_t sent = w.sent_and_unchanged();
  const std::uint64_t released = w.released_size();
  return DxfText{w.take_text(), sent, released};
}

}  // namespace

Result<DxfText> write_drawing_text(const PreparedDrawing& prepared, const FixResult& fixes,
                                   io::dxf::writer::DocumentWriteReport* report, OutputLimit* limit,
                                   io::dxf::writer::PieceSink* sink, std::size_t send_from) {
  // References are mended as they are written, against the records the document will give; should
  // one of those handles be written after all (no drawing seen does that), the text is written
  // again, whole, with the mend alone deciding. What was sent is then replaced from its start.
  bool wrongly = false;
  auto text = write_text_once(prepared, fixes, report, limit, sink, send_from, true, wrongly);
  if (!wrongly) return text;
  return write_text_once(prepared, fixes, report, limit, nullptr, 0, false, wrongly);
}

Result<std::string> write_drawing(const PreparedDrawing& prepared, const FixResult& fixes,
                                  io::dxf::writer::DocumentWriteReport* report, OutputLimit* limit) {
  auto text = write_drawing_text(prepared, fixes, report, limit);
  if (!text) return Unexpected(std::move(text).error());
  if (text->pieces.size() == 1) return std::move(text->pieces.front());
  std::string whole;
  whole.reserve(static_cast<std::size_t>(text->size()));
  for (const std::string& piece : text->pieces) whole.append(piece);
  return whole;
}

namespace {

bool is_release_signature(std::string_view sig) { return parse_dxf_version(sig).has_value(); }

// The signature as text the result line can carry: invalid UTF-8 becomes U+FFFD.
std::string signature_text(std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 6));
  std::string out;
  for (std::size_t pos = 0; pos < raw.size();) utf8::append(out, utf8::next(raw, pos));
  return out;
}

}  // namespace

void note_unknown_release(read_result::ReadOutcome& outcome, std::span<const std::uint8_t> bytes, DxfVersion written) {
  const std::string_view sig(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 6));
  if (is_release_signature(sig)) return;
  std::string text = signature_text(bytes);
  std::string message = "Unknown release signature \"" + text + "\": written as " +
                        std::string(as_str(written));
  read_result::push_read_diagnostic(outcome.stats.diagnostics,
                                    read_result::ReadDiagnostic::make("unknown-release-signature",
                                                                      static_cast<std::uint8_t>(read_result::ReadStage::FileHeader),
                                                                      std::move(message)));
  // The line names releases only; the signature itself is in the diagnostic.
  outcome.stats.source_version = read_result::source_version_text(DxfVersion::Unknown);
}

std::uint64_t count_entities(const document::CadDocument& doc) { return doc.drawn_entity_count(); }

}  // namespace drevanto::cli
