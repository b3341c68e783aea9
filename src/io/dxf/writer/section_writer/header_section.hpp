#pragma once
#include "document/header_variables.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dxf::writer {

// The release name written as $ACADVER; "UNKNOWN" for an unknown release.
std::string_view acadver_name(DxfVersion version);

// The whole HEADER section, from 0 SECTION to 0 ENDSEC. `version` is the writer's target (a
// release-12 target already raised to AC1012); `handle_seed` is written as $HANDSEED.
[[nodiscard]] WriteResult write_header_variables(DxfTextWriter& w, const document::HeaderVariables& h,
                                                 DxfVersion version, Handle handle_seed);

}  // namespace drevanto::io::dxf::writer
