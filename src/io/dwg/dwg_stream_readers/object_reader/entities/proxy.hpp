#pragma once
#include <cstdint>
#include <vector>

#include "entities/proxy_entity_data.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

// The body of an ACAD_PROXY_ENTITY record (type code 498): the header fields, then every main-stream
// bit left as the entity data, the string-stream bits and the trailing handle references.
// `graphics` is the stored graphics of the common entity data (taken over); `base` resolves relative
// handle references.
entities::ProxyEntityData read_proxy_entity(DwgMergedReader& reader, DwgVersion family, DxfVersion release,
                                            std::vector<std::uint8_t> graphics, Handle base);

}  // namespace drevanto::io::dwg
