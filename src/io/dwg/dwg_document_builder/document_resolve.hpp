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

// A block record whose block-end reference names no ENDBLK of its own (a paper space naming its
// active viewport record, say) takes the ENDBLK the drawing holds for it, owned by it: writing
// the reference as read would give two records one handle.
void give_blocks_their_block_ends(document::CadDocument& doc);

}  // namespace drevanto::io::dwg
