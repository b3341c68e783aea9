#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "error/error.hpp"
#include "types/dxf_version.hpp"

// The conversion between the input bytes and the DXF text, one call per step, so that the DWG
// reader, the post-read fixes, the preparation passes and the DXF writer each plug in by
// replacing one function body (and the stand-in types below by the library's own).
namespace drevanto::cli {

// What the DWG reader hands back: the document with the read statistics and diagnostics.
// Stand-in for the read outcome of the library until the reader exists.
struct ReadOutcome {
  DxfVersion version = DxfVersion::Unknown;  // the document's release; the fixes may change it
  std::string source_version;                // as read from the file, never overridden
  std::uint64_t recovered_errors = 0;
  std::uint64_t skipped_records = 0;
  std::uint64_t diagnostic_count = 0;
};

// What the post-read fixes decide for the rest of the run.
struct FixResult {
  std::uint64_t stray_dropped = 0;
  // The output encoding (none: UTF-8) joins here with the code pages.
};

// The document the passes prepared for writing: the fixed document itself when no pass had
// anything to do, otherwise a copy; the fixed document is never changed by the passes.
struct PreparedDrawing {
  const ReadOutcome* fixed = nullptr;
};

// Reads the document from the whole file, fail-safe mode on, no progress callback.
[[nodiscard]] Result<ReadOutcome> read_drawing(std::span<const std::uint8_t> bytes);

// The release override, the entity fixes, the code-page renames, the stray removal and the
// output-encoding choice, in that order, on the document in place.
FixResult fix_drawing(ReadOutcome& outcome, std::optional<DxfVersion> target);

// The preparation passes in order: loft and surface-history xrecords, database references,
// table keys, active-viewport elevation.
[[nodiscard]] PreparedDrawing prepare_drawing(const ReadOutcome& fixed);

// The whole DXF text of the prepared document in the document's release.
[[nodiscard]] Result<std::string> write_drawing(const PreparedDrawing& prepared, const FixResult& fixes);

// Entities of the fixed document other than block begin and end records.
[[nodiscard]] std::uint64_t count_entities(const ReadOutcome& fixed);

}  // namespace drevanto::cli
