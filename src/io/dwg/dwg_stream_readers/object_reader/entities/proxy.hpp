#pragma once
#include <cstdint>
#include <variant>
#include <vector>

#include "entities/proxy_entity_data.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/registered_class_envelope.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

// The body of an ACAD_PROXY_ENTITY record (type code 498): the header fields, then every main-stream
// bit left as the entity data, the string-stream bits and the trailing handle references.
// `graphics` is the stored graphics of the common entity data (taken over); `base` resolves relative
// handle references.
entities::ProxyEntityData read_proxy_entity(DwgMergedReader& reader, DwgVersion family, DxfVersion release,
                                            std::vector<std::uint8_t> graphics, Handle base);

// What an ACAD_PROXY_ENTITY record holds: the proxy itself, or the registered-class record that
// this library wrote as a proxy with an envelope in its entity data.
using ProxyEntityRecord = std::variant<entities::ProxyEntityData, objects::RegisteredClassRecord>;

// read_proxy_entity, then the envelope test: entity data that decodes as an envelope gives the
// registered-class record (with the proxy's handle references); anything else, including data
// that only starts like an envelope, stays the proxy unchanged.
ProxyEntityRecord read_proxy_entity_record(DwgMergedReader& reader, DwgVersion family, DxfVersion release,
                                           std::vector<std::uint8_t> graphics, Handle base);

}  // namespace drevanto::io::dwg
