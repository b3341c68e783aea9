#pragma once
#include "document/cad_document.hpp"
#include "objects/dgn_linestyle.hpp"

namespace drevanto::io::dwg {

// Enters a DGN line-style definition or component in the document's side map of its kind, under
// the object's handle (a record kept by name enters neither).
void record_dgn_line_style(document::CadDocument& doc, Handle h, const objects::DgnLineStyle& ls);

}  // namespace drevanto::io::dwg
