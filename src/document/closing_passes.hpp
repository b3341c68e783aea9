#pragma once
// Passes that complete what a read leaves split over several records: the second stage of
// `finish_read`, which both readers end with.
#include "document/cad_document.hpp"

namespace drevanto::document {

// Gives every xrecord the entry name under which a dictionary lists it; of several names the one
// that sorts last (by handle, then bytewise by name) wins.
void resolve_xrecord_names(CadDocument& doc);

// Moves what a material keeps in xrecords of its own extension dictionary into the material: the
// advanced values of its "advmaterial" xrecord and the two colours of a checker texture that a
// map channel ("DIFFUSE", "SPECULAR", ...) keeps in an xrecord named after the channel.
void resolve_xrecord_backed_properties(CadDocument& doc);

// Links entity colours (INSERT attributes included) to the colour-book objects, by colour-book
// handle first, else by the "BOOK$COLOR" colour name. Nothing happens without a colour-book object.
void resolve_book_colors(CadDocument& doc);

}  // namespace drevanto::document
