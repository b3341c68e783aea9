#pragma once
#include "entities/light.hpp"
#include "entities/ole2_frame.hpp"
#include "entities/seqend.hpp"
#include "entities/shape.hpp"
#include "entities/tolerance.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// Kinds written as one record each; their extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_tolerance(DxfSectionWriter& s, const entities::Tolerance& e, Handle owner);
[[nodiscard]] WriteResult write_shape(DxfSectionWriter& s, const entities::Shape& e, Handle owner);
// A SEQEND kept as an entity of its own: the head and nothing else.
[[nodiscard]] WriteResult write_seqend_entity(DxfSectionWriter& s, const entities::Seqend& e, Handle owner);
[[nodiscard]] WriteResult write_ole2_frame(DxfSectionWriter& s, const entities::Ole2Frame& e, Handle owner);
[[nodiscard]] WriteResult write_light(DxfSectionWriter& s, const entities::Light& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
