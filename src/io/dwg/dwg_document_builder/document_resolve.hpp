#pragma once
// Document passes the builder runs after the build.
#include "document/closing_passes.hpp"

namespace drevanto::io::dwg {

// The database's closing passes, which the builder runs after the build too.
using document::resolve_book_colors;
using document::resolve_xrecord_backed_properties;
using document::resolve_xrecord_names;

// Gives every dimension whose geometry block the drawing lacks (a block handle of 0, or one that
// names no block record) an empty anonymous block "*Dn" of its own, under fresh handles: a
// DIMENSION naming no block cannot be drawn, and readers delete it.
void give_dimensions_their_blocks(document::CadDocument& doc);

}  // namespace drevanto::io::dwg
