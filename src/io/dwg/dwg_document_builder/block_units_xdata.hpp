#pragma once
#include "document/cad_document.hpp"

namespace drevanto::io::dwg {

// Releases up to 2004 keep a block record's insertion units in the ACAD application's
// "DesignCenter Data" extended data: the units are taken from it (when the record has none) and
// the chunk is dropped. Later releases and chunks of any other shape are left as they are.
void decode_block_units_xdata(document::CadDocument& doc);

// The raw extended data of FIELD objects becomes the fields' own extended data; a chunk of an
// unknown application or one that does not decode stays raw under the field's handle.
void decode_field_xdata(document::CadDocument& doc);

}  // namespace drevanto::io::dwg
