#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "xdata/extended_data.hpp"

namespace drevanto::document {
class CadDocument;
}
namespace drevanto::objects {
class Object;
}

namespace drevanto::io::dxf::writer {

// 0 TABLE, 2 name, 5 control handle, the table's own extension dictionary (unfiltered), 330 0,
// 100 AcDbSymbolTable, 70 count.
[[nodiscard]] WriteResult write_table_head(DxfTextWriter& w, std::string_view table_name, std::int16_t count,
                                           Handle table_handle, const document::CadDocument& doc);

// 102 {ACAD_REACTORS, a 330 per reactor the output holds, 102 }; nothing when none is left.
// Zero handles are dropped unless `keep_zero` (then only the output's admission decides).
[[nodiscard]] WriteResult write_admitted_reactors(DxfSectionWriter& s, std::span<const Handle> reactors,
                                                  bool keep_zero);

// The head every object shares: 0 name, 5 handle, the record's reactors, its extension dictionary
// when present, 330 owner (the end-of-file mend drops the references the output does not hold).
[[nodiscard]] WriteResult write_own_object_head(DxfTextWriter& w, std::string_view name, const objects::Object& o);

// The common data of a table record, after its handle: the filtered reactors and the filtered
// extension dictionary (every table record, DIMSTYLE with its 105 handle too).
[[nodiscard]] WriteResult write_record_common(DxfSectionWriter& s, Handle handle, const document::CadDocument& doc);

// 5 handle, the filtered reactors, the filtered extension dictionary and 330 owner.
[[nodiscard]] WriteResult write_record_head(DxfSectionWriter& s, Handle handle, Handle owner,
                                            const document::CadDocument& doc);

// 102 {ACAD_XDICTIONARY, 360, 102 } when the record has a dictionary that the output holds.
[[nodiscard]] WriteResult write_xdictionary_group(DxfSectionWriter& s, Handle handle,
                                                  const document::CadDocument& doc);

// The record's stored extended data with each built record merged in (the merged one moves to
// the end); the stored data itself is left unchanged.
[[nodiscard]] WriteResult write_table_record_xdata(DxfTextWriter& w, const document::CadDocument& doc,
                                                   Handle handle,
                                                   std::span<const xdata::ExtendedDataRecord> built);

// The record's stored extended data, or nullptr.
const xdata::ExtendedData* stored_xdata(const document::CadDocument& doc, Handle handle);

}  // namespace drevanto::io::dxf::writer
