#pragma once
// OBJECTS layouts of TABLECONTENT, FIELD and FIELDLIST. Each writes from its 0 line to its last
// group; the OBJECTS writer appends the document's extended data (none for a field, which
// writes its own).
#include <cstdint>
#include <optional>
#include <span>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/field.hpp"
#include "objects/table_content.hpp"

namespace drevanto::io::dxf::writer {

[[nodiscard]] WriteResult write_table_content(DxfSectionWriter& s, const objects::TableContent& c);
[[nodiscard]] WriteResult write_field(DxfSectionWriter& s, const objects::Field& f);
[[nodiscard]] WriteResult write_field_list(DxfSectionWriter& s, const objects::FieldList& l);

// The blocks of the table data, also usable on their own.
[[nodiscard]] WriteResult write_linked_table_cell(DxfTextWriter& w, DxfVersion v, const objects::TableCellData& cell);
// A null format is written as none.
[[nodiscard]] WriteResult write_table_format(DxfTextWriter& w, const objects::TableFormat* f, std::int32_t kind);
[[nodiscard]] inline WriteResult write_table_format(DxfTextWriter& w, const std::optional<objects::TableFormat>& f,
                                                    std::int32_t kind) {
  return write_table_format(w, f ? &*f : nullptr, kind);
}
[[nodiscard]] inline WriteResult write_table_format(DxfTextWriter& w, const HeapOptional<objects::TableFormat>& f,
                                                    std::int32_t kind) {
  return write_table_format(w, f ? &*f : nullptr, kind);
}
[[nodiscard]] WriteResult write_custom_data(DxfTextWriter& w, DxfVersion v,
                                            std::span<const objects::TableCustomData> items);
// A field value block: the AcValue groups, then from release 2007 304 ACVALUE_END.
[[nodiscard]] WriteResult write_field_value(DxfTextWriter& w, DxfVersion v, const entities::FieldValue& value);
// Whether a content's format differs from the defaults, so that its block is written.
bool content_format_is_set(const objects::CellContentData& c);

}  // namespace drevanto::io::dxf::writer
