#pragma once

#include "document/cad_document.hpp"

namespace drevanto::document {

// Puts back what the program's own xrecords carried through DXF: the curve handles and curves of
// lofted surfaces, the link from a surface to its solid history and the options of history loft
// nodes. A malformed or missing record leaves its target as read, and nothing is reported; a
// document without such records is left unchanged. Every reader runs it once per read, after the
// style restores.
void restore_loft_roundtrip(CadDocument& doc);

}  // namespace drevanto::document
