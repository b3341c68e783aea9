#pragma once
#include <optional>

#include "entities/section_symbol.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of a section-symbol (SECTIONLINE) class entity, starting from the defaults of a new
// symbol. None when the point count is negative or above `SectionSymbol::kMaxPoints`; the caller
// then keeps the default symbol, with a note. The label, the first and last positions and
// offsets are derived from the points. Fail-soft like every body reader: stream faults stay in the error slots.
std::optional<entities::SectionSymbol> read_section_symbol(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
