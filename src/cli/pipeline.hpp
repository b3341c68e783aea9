#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dxf/code_page/legacy_encoding.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "read_result/read_outcome.hpp"
#include "types/dxf_version.hpp"

// The conversion between the input bytes and the DXF text, one call per step, so that the DWG
// reader, the post-read fixes, the preparation passes and the DXF writer each plug in by
// replacing one function body.
namespace drevanto::cli {

// What the post-read fixes decide for the rest of the run.
struct FixResult {
  std::uint64_t stray_dropped = 0;
  // None: the DXF text is written as UTF-8.
  std::optional<io::dxf::LegacyEncoding> output_encoding;
};

// The double nearest to 180/pi; angles are converted by one multiplication with it.
inline constexpr double kRadiansToDegrees = 57.29577951308232;

// Release override, entity fixes, code-page renames and stray removal; returns the stray count.
std::uint64_t apply_post_read_fixes(document::CadDocument& doc, std::optional<DxfVersion> target);

// UTF-8 (none) above release 2004, else the encoding of the header's code page when it has one.
std::optional<io::dxf::LegacyEncoding> choose_output_encoding(const document::CadDocument& doc);

// The document the passes prepared for writing: the fixed document itself when no pass had
// anything to do, otherwise a copy owned here; the fixed document is never changed by them.
struct PreparedDrawing {
  const document::CadDocument* fixed = nullptr;
  std::optional<document::CadDocument> copy;
  // The caller's own document, which the passes then change in place instead of copying it:
  // set when nothing reads the fixed document afterwards (the program).
  document::CadDocument* in_place = nullptr;

  [[nodiscard]] const document::CadDocument& get() const { return copy ? *copy : *fixed; }
};

// Reads the document from the whole file, fail-safe mode on, no progress callback.
// `release_input`, when given, is called once the read no longer looks at `bytes` (see
// `DwgReader::release_input`).
[[nodiscard]] Result<read_result::ReadOutcome> read_drawing(std::span<const std::uint8_t> bytes,
                                                            std::function<void()> release_input = {});

// The release override, the entity fixes, the code-page renames, the stray removal and the
// output-encoding choice, in that order, on the document in place.
FixResult fix_drawing(document::CadDocument& doc, std::optional<DxfVersion> target);

// The preparation passes in order: loft and surface-history xrecords, database references, table
// keys, active-viewport elevation.
[[nodiscard]] PreparedDrawing prepare_drawing(const document::CadDocument& fixed);
// The same passes on `doc` itself: no copy of a large drawing is made, and `doc` is left as the
// passes made it.
[[nodiscard]] PreparedDrawing prepare_drawing_in_place(document::CadDocument& doc);

// A size the DXF text may not pass; writing stops as soon as it does.
struct OutputLimit {
  std::uint64_t bytes = UINT64_MAX;
  bool exceeded = false;
  std::uint64_t written = 0;  // the text's length when writing stopped
};

// A guess of the DXF text's length, from the record counts, to size its buffer once.
[[nodiscard]] std::uint64_t estimated_output_size(const document::CadDocument& doc);

// The whole DXF text of the prepared document in its release.
[[nodiscard]] Result<std::string> write_drawing(const PreparedDrawing& prepared, const FixResult& fixes,
                                                io::dxf::writer::DocumentWriteReport* report = nullptr,
                                                OutputLimit* limit = nullptr);

// The same text in pieces, in order: long lists formatted on the pool stay the parts they were
// formatted in, so the text is never copied into one buffer the size of the file. A sink, if
// given, takes the text as it is written once `send_from` bytes are.
struct DxfText {
  // The text from byte `released` on: the bytes before it only the sink holds.
  std::vector<std::string> pieces;
  // How much of the text, from its start, the sink given to write_drawing_text holds as it is.
  std::uint64_t sent_and_unchanged = 0;
  std::uint64_t released = 0;
  std::uint64_t size() const {
    std::uint64_t n = released;
    for (const std::string& piece : pieces) n += piece.size();
    return n;
  }
};
[[nodiscard]] Result<DxfText> write_drawing_text(const PreparedDrawing& prepared, const FixResult& fixes,
                                                 io::dxf::writer::DocumentWriteReport* report = nullptr,
                                                 OutputLimit* limit = nullptr,
                                                 io::dxf::writer::PieceSink* sink = nullptr,
                                                 std::size_t send_from = io::dxf::writer::DxfTextWriter::kSendFloor);

// The records the writer left out of the file (kinds without a layout, values that do not fit
// their groups, objects whose owner is not written) or could write only without their model:
// each is a skipped record, named on standard error; the diagnostics figure stays the reader's.
inline std::uint64_t records_left_out(const io::dxf::writer::DocumentWriteReport& report) {
  std::uint64_t n = report.left_out_entities.size() + report.left_out_records.size() +
                    report.left_out_objects.size() + report.models_left_empty.size();
  for (const auto& [kind, count] : report.unwritten_entities) n += count;
  return n;
}

// A signature that names no release: the result line reports the release as "Unknown", and a
// diagnostic quotes the signature and says which release the file is written as.
void note_unknown_release(read_result::ReadOutcome& outcome, std::span<const std::uint8_t> bytes, DxfVersion written);

// Entities of the document's entity list other than block begin and end records.
[[nodiscard]] std::uint64_t count_entities(const document::CadDocument& doc);

}  // namespace drevanto::cli
