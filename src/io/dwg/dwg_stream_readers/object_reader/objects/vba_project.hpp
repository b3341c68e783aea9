#pragma once
// VBA_PROJECT and CSACDOCUMENTOPTIONS bodies: data this reader does not take apart field by
// field. The VBA project's bytes go through the compound-file codec; the options record is kept
// whole.
#include <optional>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/class_object.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

// None before R2000 (nothing is read then).
std::optional<objects::VbaProject> read_vba_project(DwgMergedReader& reader, DwgVersion version);
objects::DocumentOptions read_document_options(DwgMergedReader& reader, DxfVersion release);

}  // namespace drevanto::io::dwg
