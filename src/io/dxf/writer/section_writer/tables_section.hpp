#pragma once
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::document {
class CadDocument;
}

namespace drevanto::io::dxf::writer {

// The TABLES section: VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE, BLOCK_RECORD.
[[nodiscard]] WriteResult write_tables_section(DxfSectionWriter& s, const document::CadDocument& doc);

[[nodiscard]] WriteResult write_vport_table(DxfSectionWriter& s, const document::CadDocument& doc);
[[nodiscard]] WriteResult write_ltype_table(DxfSectionWriter& s, const document::CadDocument& doc);
[[nodiscard]] WriteResult write_layer_table(DxfSectionWriter& s, const document::CadDocument& doc);
[[nodiscard]] WriteResult write_style_table(DxfSectionWriter& s, const document::CadDocument& doc);
[[nodiscard]] WriteResult write_view_table(DxfSectionWriter& s, const document::CadDocument& doc);
[[nodiscard]] WriteResult write_ucs_table(DxfSectionWriter& s, const document::CadDocument& doc);
[[nodiscard]] WriteResult write_appid_table(DxfSectionWriter& s, const document::CadDocument& doc);
[[nodiscard]] WriteResult write_dimstyle_table(DxfSectionWriter& s, const document::CadDocument& doc);
[[nodiscard]] WriteResult write_block_record_table(DxfSectionWriter& s, const document::CadDocument& doc);

// The record's extended data with "AcadAnnotative" built from the flag when the flag is set or
// the stored data already holds that application.
[[nodiscard]] WriteResult annotative_xdata_record(DxfTextWriter& w, const document::CadDocument& doc, Handle handle,
                                                  bool annotative);

}  // namespace drevanto::io::dxf::writer
