#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "io/dwg/dwg_reader/file_header.hpp"
#include "io/dwg/dwg_reader/section_buffer.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "io/dwg/sections/handle_map.hpp"
#include "notification/notification.hpp"
#include "read_result/read_outcome.hpp"

namespace drevanto::io::dwg {

using ProgressCallback = std::function<void(std::uint16_t per_mille)>;

// The release-12 reader: the whole file in, the finished document out. Release-12 files
// are handed to it untouched.
using Release12Reader = std::function<Result<document::CadDocument>(std::span<const std::uint8_t> file)>;

// What the object stage (the document builder over the object data) gets and gives back.
struct ObjectStageInput {
  std::span<const std::uint8_t> objects;  // the AcDb:AcDbObjects section
  DxfVersion version = DxfVersion::Unknown;
  const HandleMap* handles = nullptr;     // offsets already relative to the object data
  TextEncoding encoding;
  bool failsafe = false;
  std::shared_ptr<ProgressCallback> progress;
  bool keep_entity_records = true;  // see DwgReader::keep_entity_records
  // Called at most once, as soon as the records are decoded: the stage then reads neither
  // `objects` nor the input they may lie in.
  std::function<void()> objects_done;
};
struct ObjectStageReport {
  NotificationCollection notifications;
  std::vector<read_result::ReadDiagnostic> diagnostics;
  std::uint64_t records_built = 0;
  std::uint64_t skipped_records = 0;
};
// Fills the document from the object data; an error is the object reader's set-up failure.
using ObjectStage =
    std::function<Result<ObjectStageReport>(const ObjectStageInput& input, document::CadDocument& document)>;

// The one entry of DWG reading: the whole file in memory in, a read outcome (document,
// statistics, diagnostics) or an error out. One reader serves one read.
//
// Fail-safe mode (the converter always sets it) turns a failed file header, header
// variables, template or object records into diagnostics on a partial document.
class DwgReader {
 public:
  explicit DwgReader(std::span<const std::uint8_t> input) : input_(input) {}

  bool failsafe = false;
  // Whether each entity, and each object kept as its record, keeps a copy of its record bytes
  // (`EntityCommon::raw_record`, the `raw_record` of stored and registered-class objects). A
  // caller that drops them right after the read or never reads them (the converter, whose writer
  // carries those objects by their proxy body) saves the copies by turning it off.
  bool keep_entity_records = true;
  // Whether the file's preview image goes to `CadDocument::preview`. A caller that never reads it
  // (the converter: a DXF file holds no such image) saves the copy, a megabyte on some drawings.
  bool keep_preview = true;
  std::shared_ptr<ProgressCallback> progress_callback;
  NotificationCollection notifications;

  // Seams for the stages that live elsewhere: release-12 drawings and the object data.
  // Without an object stage the read ends after the handle map (the object section is
  // still extracted and counted).
  Release12Reader release12_reader;
  ObjectStage object_stage;
  // Called at most once, when the read no longer looks at the input: before the objects are
  // built when their section was assembled from the file's pages (a copy of its own), else once
  // their records are decoded. The caller may then free the input; the reader never reads it
  // again.
  std::function<void()> release_input;

  [[nodiscard]] Result<read_result::ReadOutcome> read();

 private:
  void progress(std::uint16_t value) const {
    if (progress_callback && *progress_callback) (*progress_callback)(value);
  }
  void report_read_error(std::vector<read_result::ReadDiagnostic>& diagnostics, std::string_view code,
                         read_result::ReadStage stage, std::optional<std::string_view> section, std::string message);
  [[nodiscard]] Result<void> read_file_header(DwgFileHeader& header);
  void read_preview(document::CadDocument& doc, const DwgFileHeader& header) const;
  // What the read takes from the file after the objects: the preview, into the document, and
  // the sections the built document is completed from.
  struct LateSections {
    Result<std::vector<std::uint8_t>> data_storage;
    Result<std::vector<std::uint8_t>> summary_info;
  };
  [[nodiscard]] LateSections read_late_sections(document::CadDocument& doc, const DwgFileHeader& header,
                                                const SectionSource& source) const;

  std::span<const std::uint8_t> input_;
};

}  // namespace drevanto::io::dwg
