#pragma once
#include "entities/multileader.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dxf::writer {

// One MULTILEADER record. The extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_multileader(DxfSectionWriter& s, const entities::MultiLeader& e, Handle owner);

// The break groups of one leader line: its break records, else its own pairs under their index.
[[nodiscard]] WriteResult write_leader_breaks(DxfTextWriter& w, const entities::LeaderLine& line);

// The CONTEXT_DATA{ block of a multileader context-data object: a leader line's 340 and 341 are
// written only when it holds the handle (the entity writes 0 in their place).
[[nodiscard]] WriteResult write_mleader_context(DxfTextWriter& w, DxfVersion version,
                                                const entities::MultiLeaderContext& c);

}  // namespace drevanto::io::dxf::writer
