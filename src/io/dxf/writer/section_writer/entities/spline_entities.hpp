#pragma once
#include "entities/helix.hpp"
#include "entities/spline.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// The AcDbSpline groups, from the subclass marker to the last fit point; shared by SPLINE and
// HELIX. The spline's own common data is not read.
[[nodiscard]] WriteResult write_spline(DxfTextWriter& w, const entities::Spline& spline);

// Complete SPLINE and HELIX records; the extended data follows from write_entity_record.
[[nodiscard]] WriteResult write_spline_entity(DxfSectionWriter& s, const entities::Spline& e, Handle owner);
// The helix's own common data heads the record; its inner spline gives the AcDbSpline groups.
[[nodiscard]] WriteResult write_helix(DxfSectionWriter& s, const entities::Helix& e, Handle owner);

}  // namespace drevanto::io::dxf::writer
