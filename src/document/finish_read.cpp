#include "document/finish_read.hpp"

#include "document/loft_roundtrip.hpp"
#include "document/roundtrip_recovery.hpp"
#include "document/style_roundtrip.hpp"

namespace drevanto::document {

namespace {

// Releases up to 2000 keep gradients and MTEXT backgrounds as round-trip data.
bool keeps_roundtrip_data(DxfVersion release) {
  return release != DxfVersion::Unknown &&
         static_cast<std::uint8_t>(release) <= static_cast<std::uint8_t>(DxfVersion::AC1015);
}

}  // namespace

void finish_read(CadDocument& doc, DxfVersion release, std::vector<read_result::ReadDiagnostic>& diagnostics) {
  if (keeps_roundtrip_data(release)) {
    recover_roundtrip_gradients(doc);
    recover_mtext_bg_roundtrip(doc);
  }
  restore_visual_style_roundtrip(doc);
  restore_table_style_roundtrip(doc);
  restore_loft_roundtrip(doc);
}

}  // namespace drevanto::document
