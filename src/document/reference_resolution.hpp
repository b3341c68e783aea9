#pragma once
#include "document/cad_document.hpp"

namespace drevanto::document {

// Puts a freshly read DXF document in order: every table record gets a handle, objects stored
// under 0 or without their own handle get one, the ACAD application comes first, table control
// handles and block begin/end handles that clash get fresh ones, objects that share a handle with
// a table record or an entity move to fresh handles (the side maps, header dictionaries, table
// records, entity common data and the fixed reference fields of every object kind follow them),
// and every entity gets an owner and a space value. Each moved object is named in a notification.
void resolve_references(CadDocument& doc);

}  // namespace drevanto::document
