#pragma once

namespace drevanto::document {
class CadDocument;
}

namespace drevanto::document {

// Releases up to 2000 have no gradient hatches: a gradient is saved as a solid fill with its two
// colours in "GradientColor1ACI"/"GradientColor2ACI" extended data and its kind in a round-trip
// xrecord of the hatch's extension dictionary. Turns such hatches back into gradients.
void recover_roundtrip_gradients(document::CadDocument& doc);

// Releases up to 2000 have no MTEXT background: its settings ride in the "ACAD" extended data
// between "ACAD_MTEXT_BBRT" and "ACAD_MTEXT_BERT". Puts them back into the MTEXT fields.
void recover_mtext_bg_roundtrip(document::CadDocument& doc);

}  // namespace drevanto::document
