#pragma once
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::document {
class CadDocument;
}
namespace drevanto::objects {
struct Dictionary;
}

namespace drevanto::io::dxf::writer {

// The OBJECTS section: the root dictionary first, then every other object in ascending handle
// order, each followed by its extended data where its kind allows.
[[nodiscard]] WriteResult write_objects_section(DxfSectionWriter& s, const document::CadDocument& doc);

[[nodiscard]] WriteResult write_dictionary(DxfSectionWriter& s, const objects::Dictionary& dict,
                                           const document::CadDocument& doc);

// Of the ownerless dictionaries, the one with the most entries (the larger handle on ties); 0
// when there is none.
Handle largest_ownerless_dictionary(const document::CadDocument& doc);

// The stored flags word keeps bit 256 and the bits from 32768 up; the fourteen flags come from
// their own bits. The stored word is the only source here, so it passes through that mask and
// its flag bits.
std::int32_t plot_layout_flags(std::int32_t stored);

}  // namespace drevanto::io::dxf::writer
