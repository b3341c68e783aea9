#pragma once
#include "entities/entity.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// One complete entity record with its sub-records; extended data only for the kinds that place
// it themselves (write_entity_record in blocks_section.hpp adds it for the others).
[[nodiscard]] WriteResult write_entity_body(DxfSectionWriter& s, const entities::Entity& e, Handle owner);

// True for the kinds whose own writer places their extended data.
bool writes_own_xdata(entities::EntityType kind);

}  // namespace drevanto::io::dxf::writer
