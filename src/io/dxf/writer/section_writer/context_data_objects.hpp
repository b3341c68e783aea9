#pragma once
#include <string_view>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "types/dxf_version.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/context_data.hpp"

namespace drevanto::io::dxf::writer {

// The record name of a context-data object, by its kind (and dimension sub-kind).
std::string_view context_record_name(const objects::ObjectContextData& o);

// One object-context-data record: the head with own reactors (no extension dictionary), the
// context-data subclasses with version, default flag and scale, then the kind's groups.
[[nodiscard]] WriteResult write_object_context_data(DxfSectionWriter& s, const objects::ObjectContextData& o);

// The hatch pattern and boundary of a hatch context, from its subclass marker to the last loop.
[[nodiscard]] WriteResult write_hatch_context_data(DxfTextWriter& w, DxfVersion target, const objects::HatchContextData& h);

}  // namespace drevanto::io::dxf::writer
