#pragma once
#include <optional>
#include <vector>

#include "objects/xrecord.hpp"
#include "types/ordered_map.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::document {
class CadDocument;
}
namespace drevanto::objects {
struct Dictionary;
struct DictionaryEntry;
class ObjectBox;
}

namespace drevanto::io::dxf::writer {

// The OBJECTS section: the root dictionary first, then every other object in ascending handle
// order, each followed by its extended data where its kind allows.
[[nodiscard]] WriteResult write_objects_section(DxfSectionWriter& s, const document::CadDocument& doc);

// One xrecord-style group: the entry's value under its code, in the form its kind gives it.
[[nodiscard]] WriteResult write_xrecord_entry(DxfTextWriter& w, const objects::XRecordEntry& e);

[[nodiscard]] WriteResult write_dictionary(DxfSectionWriter& s, const objects::Dictionary& dict,
                                           const document::CadDocument& doc);

// Of the ownerless dictionaries, the one with the most entries (the larger handle on ties); 0
// when there is none.
Handle largest_ownerless_dictionary(const document::CadDocument& doc);

// The stored flags word keeps bit 256 and the bits from 32768 up; the fourteen flags come from
// their own bits. The stored word is the only source here, so it passes through that mask and
// its flag bits.
std::int32_t plot_layout_flags(std::int32_t stored);

// Whether an entry named "advmaterial" (any letter case) refers to `h`.
bool find_advmaterial_entry(const std::vector<objects::DictionaryEntry>& entries, Handle h);

// The entries an ADVMATERIAL xrecord is written with: its own, with the advanced values of the
// material whose extension dictionary holds it put in place or appended; none when the xrecord
// is no such record or the material has no advanced data.
std::optional<std::vector<objects::XRecordEntry>> collect_advanced_materials(
    const OrderedMap<Handle, objects::ObjectBox>& objects, const objects::XRecord& x);

}  // namespace drevanto::io::dxf::writer
