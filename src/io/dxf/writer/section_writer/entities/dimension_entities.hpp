#pragma once
#include <cstdint>

#include "entities/dimension.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dxf::writer {

// The entity head and the AcDbDimension groups, right after the record's 0 line. The kind gives
// the definition point (10) and the type value (70, to which 128 is added for a user-placed
// text); `measurement` is written as 42.
[[nodiscard]] WriteResult write_dimension_common(DxfSectionWriter& s, const entities::DimensionBase& base,
                                                 const Vector3& definition_point, std::int16_t type_value,
                                                 double measurement, Handle owner);
// As above with the base's stored measurement.
[[nodiscard]] WriteResult write_dimension_common(DxfSectionWriter& s, const entities::DimensionBase& base,
                                                 const Vector3& definition_point, std::int16_t type_value,
                                                 Handle owner);

// One complete DIMENSION, ARC_DIMENSION or LARGE_RADIAL_DIMENSION record of any of the nine
// kinds; the extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_dimension(DxfSectionWriter& s, const entities::Dimension& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
