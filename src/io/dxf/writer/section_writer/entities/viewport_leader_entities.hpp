#pragma once
#include <cstdint>

#include "entities/leader.hpp"
#include "entities/viewport.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// The id a VIEWPORT is written with: its stored id, else the one the paper-space numbering gave
// it (DxfSectionWriter::viewport_ids), else 0.
std::int16_t viewport_output_id(const DxfSectionWriter& s, const entities::Viewport& e);

// One VIEWPORT record; angles in degrees. The extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_viewport(DxfSectionWriter& s, const entities::Viewport& e, Handle owner);

// One LEADER record. The extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_leader(DxfSectionWriter& s, const entities::Leader& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
