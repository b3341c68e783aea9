#pragma once
// The OBJECTS layouts of solid histories: the history record and its nodes, after the head that
// the dynamic-block object writer puts out.
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/solid_history.hpp"

namespace drevanto::io::dxf::writer {

// A handle that names nothing in the output goes out as 0.
[[nodiscard]] WriteResult write_solid_history_record(DxfSectionWriter& s, const objects::SolidHistoryRecord& h);
[[nodiscard]] WriteResult write_solid_history_node(DxfSectionWriter& s, const objects::SolidHistoryNode& n);

// A curve slot: `first` 0 for none; a modeler curve as its type value, 70 1 and SAT text; any
// other as its type code, its bits (whole bytes) under `second` and 310 chunks. A modeler curve
// whose model does not read is noted under the object being written.
[[nodiscard]] WriteResult write_history_embedded_entity(DxfSectionWriter& s, std::int32_t first, std::int32_t second,
                                                        const std::optional<entities::EmbeddedEntity>& e);
[[nodiscard]] WriteResult write_history_embedded_entity(DxfSectionWriter& s, std::int32_t first, std::int32_t second,
                                                        const entities::EmbeddedEntity& e);

}  // namespace drevanto::io::dxf::writer
