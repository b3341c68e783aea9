#pragma once
#include "entities/insert.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// One INSERT (or MINSERT / view-representation) record with its own extended data, then its
// attributes as ATTRIB records owned by the insert and a closing SEQEND. An attribute without a
// handle, and the SEQEND, take invented handles in that order.
[[nodiscard]] WriteResult write_insert(DxfSectionWriter& s, const entities::Insert& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
