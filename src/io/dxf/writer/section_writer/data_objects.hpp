#pragma once
// OBJECTS layouts of the data objects, the DGN line-style objects and the records kept under
// their stored name. Each writes from its 0 line to its last group; the OBJECTS writer appends
// the extended data (none for a stored record).
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::writer {

// The common head of a data object, then its subclass marker when it has one.
[[nodiscard]] WriteResult write_object_head(DxfTextWriter& w, const objects::DataObject& o, std::string_view marker);
[[nodiscard]] WriteResult write_data_object(DxfSectionWriter& s, const objects::DataObject& o);

[[nodiscard]] WriteResult write_dgn_stroke_pattern(DxfTextWriter& w, const objects::DgnLsStrokePattern& p);
[[nodiscard]] WriteResult write_dgn_line_style(DxfSectionWriter& s, const objects::DgnLineStyle& o);

// Whether the record has a form the file can hold: its stored pairs, or the proxy of its DWG bits.
// A purge preventer has none (the CAD program rebuilds it), nor has a record with neither.
bool stored_record_is_writable(const objects::StoredRecordObject& o);
// Written as an ACAD_PROXY_OBJECT: kept as DWG bits, without pairs.
bool stored_record_is_proxy(const objects::StoredRecordObject& o);
// Nothing for a record that has no writable form; `written` says which.
[[nodiscard]] WriteResult write_stored_record(DxfSectionWriter& s, const objects::StoredRecordObject& o,
                                              bool& written);

}  // namespace drevanto::io::dxf::writer
