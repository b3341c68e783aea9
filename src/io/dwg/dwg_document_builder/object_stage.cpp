#include "io/dwg/dwg_document_builder/object_stage.hpp"

#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"

namespace drevanto::io::dwg {

Result<ObjectStageReport> build_document_objects(const ObjectStageInput& input, document::CadDocument& doc,
                                                 std::size_t thread_hint) {
  if (input.handles == nullptr) return Unexpected(DxfError::custom("No handle map for the object data"));
  // The bytes and the handle map are borrowed, never copied: the build ends before this call
  // returns. The builder finds records through the map itself, so the reader needs none of its own.
  DwgObjectReader reader(input.objects, {}, input.version, input.encoding);
  DwgDocumentBuilder builder(std::move(reader), DwgDocumentBuilder::BorrowedOffsets{*input.handles}, input.failsafe);
  builder.set_thread_hint(thread_hint);
  builder.set_keep_entity_records(input.keep_entity_records);
  if (input.progress) builder.set_progress_callback(input.progress);
  if (input.objects_done) builder.set_objects_done_callback(input.objects_done);
  DwgBuildReport report = DwgDocumentBuilder::build_with_optional_visitor(std::move(builder), doc);
  ObjectStageReport out;
  out.notifications = std::move(report.notifications);
  out.diagnostics = std::move(report.diagnostics);
  out.records_built = report.records_processed;
  out.skipped_records = report.records_skipped;
  return out;
}

}  // namespace drevanto::io::dwg
