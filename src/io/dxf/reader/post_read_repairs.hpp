#pragma once
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "document/cad_document.hpp"

// Repairs of what a DXF read can leave inconsistent in a document that started with default records.
namespace drevanto::io::dxf::reader {

// (table key, record name, handle) of every default record with a handle, taken before reading.
struct DefaultRecord {
  std::string_view table;
  std::string name;
  Handle handle;
};
using DefaultRecordMap = std::vector<DefaultRecord>;

DefaultRecordMap default_record_map(const document::CadDocument& doc);

// A default record the stream did not replace keeps its handle, which a record of the stream may
// also use: such a record gets a fresh handle, and the header follows it.
void rehandle_colliding_defaults(document::CadDocument& doc, const DefaultRecordMap& defaults);

// The handles the vertices and faces of the polyline kinds, the inserts' attributes and the
// SEQENDs ending them keep are not settled while the file is read (a record read earlier may have
// been given one of them): such a handle that another record also holds, or another vertex,
// attribute or SEQEND, is given up, and the writer invents one. Kept handles raise the next handle.
void release_colliding_vertex_handles(document::CadDocument& doc);

// A dimension style whose text style is gone takes the text style of its own name, when there is one.
void repair_dim_style_text_styles(document::CadDocument& doc);

// Layouts whose block record is gone are linked to an unused model- or paper-space block record.
void link_layouts(document::CadDocument& doc);

}  // namespace drevanto::io::dxf::reader
