#pragma once
// The undecoded rest of a record: what a class entity without a reader keeps of its body.
#include <utility>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/proxy_object.hpp"
#include "objects/proxy_payload.hpp"
#include "types/dxf_version.hpp"
#include "objects/xrecord.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

// The main-stream bits from the current position to the end of the record's main data, most
// significant bit first, then the handle references that follow in the handle stream (made
// absolute against `record_handle`) up to the first null one. A stream already in error gives an
// empty payload and no references.
std::pair<objects::ProxyPayload, std::vector<objects::ObjectReference>> extract_remaining_bits(
    DwgMergedReader& reader, Handle record_handle);

// What a proxy carries of a record no reader builds: every bit from the current position (main
// data, the R2007+ string-stream region, every handle reference left), with the record's class
// number and the format of the drawing it was read from.
objects::ProxyBody proxy_body_of_rest(DwgMergedReader& reader, Handle record_handle, std::uint16_t class_number,
                                      DxfVersion release, std::uint8_t maintenance_version);

}  // namespace drevanto::io::dwg
