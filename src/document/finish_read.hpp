#pragma once
// The one step every read ends with, between the reader's own repair and the finished document.
// Its stages, in this order:
//   1. entity handles: an entity that holds a handle an earlier one holds gets a fresh handle;
//   2. the closing passes: book colours, xrecord names, xrecord-backed properties;
//   3. round-trip recovery (releases up to 2000): gradient hatches, then MTEXT backgrounds;
//   4. round-trip restore: visual styles, table styles, then lofts and surface histories.
#include <vector>

#include "document/cad_document.hpp"
#include "read_result/read_diagnostic.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::document {

// `release` is the drawing's as read; each fresh handle is named in `diagnostics`.
void finish_read(CadDocument& doc, DxfVersion release, std::vector<read_result::ReadDiagnostic>& diagnostics);

}  // namespace drevanto::document
