#pragma once
// Document passes the builder runs after the build. They belong to the drawing database; they
// live here until the database offers them.
#include "document/cad_document.hpp"

namespace drevanto::io::dwg {

// Gives every xrecord the entry name under which a dictionary lists it; of several names the one
// that sorts last (by handle, then bytewise by name) wins.
void resolve_xrecord_names(document::CadDocument& doc);

// Moves what a material keeps in xrecords of its own extension dictionary into the material: the
// advanced values of its "advmaterial" xrecord and the two colours of a checker texture that a
// map channel ("DIFFUSE", "SPECULAR", ...) keeps in an xrecord named after the channel.
void resolve_xrecord_backed_properties(document::CadDocument& doc);

// Links entity colours (INSERT attributes included) to the colour-book objects, by colour-book
// handle first, else by the "BOOK$COLOR" colour name. Nothing happens without a colour-book object.
void resolve_book_colors(document::CadDocument& doc);

// Gives every dimension whose geometry block the drawing lacks (a block handle of 0, or one that
// names no block record) an empty anonymous block "*Dn" of its own, under fresh handles: a
// DIMENSION naming no block cannot be drawn, and readers delete it.
void give_dimensions_their_blocks(document::CadDocument& doc);

}  // namespace drevanto::io::dwg
