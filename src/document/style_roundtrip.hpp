#pragma once

#include "document/cad_document.hpp"

namespace drevanto::document {

// Older releases keep the newer table-style and visual-style data in the styles' extension
// dictionaries (a cell style map, round-trip xrecords). These passes put that data back into the
// styles after a read; a document without it is left as it is, and nothing is reported.
// Both readers run them once per read, visual styles first.
void restore_visual_style_roundtrip(CadDocument& doc);
void restore_table_style_roundtrip(CadDocument& doc);

}  // namespace drevanto::document
