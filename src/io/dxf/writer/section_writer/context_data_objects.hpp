#pragma once
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/context_data.hpp"

namespace drevanto::io::dxf::writer {

// One object-context-data record: the head with own reactors (no extension dictionary), the
// context-data subclasses with version, default flag and scale, then the kind's groups.
[[nodiscard]] WriteResult write_object_context_data(DxfSectionWriter& s, const objects::ObjectContextData& o);

}  // namespace drevanto::io::dxf::writer
