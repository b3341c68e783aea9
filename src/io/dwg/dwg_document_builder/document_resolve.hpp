#pragma once
// Document passes the builder runs after the build. They belong to the drawing database; they
// live here until the database offers them.
#include "document/cad_document.hpp"

namespace drevanto::io::dwg {

// Gives every xrecord the entry name under which a dictionary lists it; of several names the one
// that sorts last (by handle, then bytewise by name) wins.
void resolve_xrecord_names(document::CadDocument& doc);

// Links entity colours (INSERT attributes included) to the colour-book objects, by colour-book
// handle first, else by the "BOOK$COLOR" colour name. Nothing happens without a colour-book object.
void resolve_book_colors(document::CadDocument& doc);

}  // namespace drevanto::io::dwg
