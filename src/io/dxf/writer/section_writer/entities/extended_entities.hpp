#pragma once
#include "entities/extended_entity.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// One class-based entity record under its class name; the extended data follows from
// write_entity_record. The proxy form (proxy entities and class entities that hold undecoded
// record bits) and dynamic-block entities with parameter data are not written here yet: they
// report NotImplemented before anything is written.
[[nodiscard]] WriteResult write_extended_entity(DxfSectionWriter& s, const entities::ExtendedEntity& e, Handle owner);

// The AcDbPointCloud and AcDbPointCloudEx parts of the point-cloud records.
[[nodiscard]] WriteResult write_point_cloud(DxfTextWriter& w, const entities::PointCloudData& d);
[[nodiscard]] WriteResult write_point_cloud_ex(DxfTextWriter& w, const entities::PointCloudExData& d);

// The subclass marker of a dynamic-block entity by its sub-kind; none past the known ones.
std::optional<std::string_view> block_parameter_entity_marker(std::uint8_t sub_kind);

}  // namespace drevanto::io::dxf::writer
