/*
 * Completes a freshly read document in place by running repair, linking and restore passes over it
 * in a fixed order. Only the handle repair reports to the diagnostics.
 */
#include "document/finish_read.hpp"

#include <string>

#include "document/closing_passes.hpp"
#include "document/loft_roundtrip.hpp"
#include "document/roundtrip_recovery.hpp"
#include "document/style_roundtrip.hpp"
#include "error/error.hpp"

namespace drevanto::document {

namespace {

void settle_entity_handles(CadDocument& doc, std::vector<read_result::ReadDiagnostic>& diagnostics) {
  for (const auto& [old, fresh] : doc.rehandle_clashing_entities()) {
    std::string message = "Entity handle 0x" + hex_upper(old) + " is held by an earlier entity: ";
    // A fresh handle of kNoHandle means none could be assigned, and the message says so.
    message += fresh != kNoHandle ? "this one takes 0x" + hex_upper(fresh) : std::string("no free handle is left");
    auto d = read_result::ReadDiagnostic::make("entity-handle-taken", read_result::ReadStage::ObjectRecords,
                                               std::move(message));
    d.handle = old;
    read_result::push_read_diagnostic(diagnostics, std::move(d));
  }
}

// Releases up to 2000 keep gradients and MTEXT backgrounds as round-trip data.
bool keeps_roundtrip_data(DxfVersion release) {
  // The comparison relies on releases being numbered in order of age. Unknown has no age and is
  // ruled out first.
  return release != DxfVersion::Unknown &&
         static_cast<std::uint8_t>(release) <= static_cast<std::uint8_t>(DxfVersion::AC1015);
}

}  // namespace

void finish_read(CadDocument& doc, DxfVersion release, std::vector<read_result::ReadDiagnostic>& diagnostics) {
  // Runs first because later passes find entities again by handle, and a shared handle could lead
  // their data to the wrong entity.
  settle_entity_handles(doc, diagnostics);
  resolve_book_colors(doc);
  resolve_xrecord_names(doc);
  resolve_xrecord_backed_properties(doc);
  if (keeps_roundtrip_data(release)) {
    recover_roundtrip_gradients(doc);
    recover_mtext_bg_roundtrip(doc);
  }
  restore_visual_style_roundtrip(doc);
  restore_table_style_roundtrip(doc);
  restore_loft_roundtrip(doc);
}

}  // namespace drevanto::document
