#pragma once
// The data of a proxy object that the CAD program filed in DXF form (its data-format flag set):
// the record's DXF groups in DWG bits. Its DXF file holds the groups themselves instead of the
// bits, so a writer decodes them and a reader files them again.
#include <optional>
#include <span>
#include <vector>

#include "objects/proxy_object.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::io::dwg {

// The groups the proxy's data files: BL 499 and BL the proxy's class number, then per group BS
// the code and the value in the code's form (3BD a point, BD a real, BS a 16-bit or 8-bit integer
// or a flag, BL a 32-bit integer), each text taken in turn from the string stream (BS the length,
// then UTF-16), each handle in turn from the proxy's references; BS 0 ends the data. Points come
// back as one entry under their first code, handles as handle entries. None when the data holds
// anything else, or when the groups would not file the same bits, string bits and references
// again: only data that survives a read of the groups is given as groups.
std::optional<std::vector<objects::XRecordEntry>> decode_proxy_dxf_form(const objects::ProxyObject& proxy);

// Files `groups` as above into the proxy's data, string data and references. False, and the proxy
// left as it was, when a group's code has no form here or its value does not fit the form.
bool encode_proxy_dxf_form(objects::ProxyObject& proxy, std::span<const objects::XRecordEntry> groups);

}  // namespace drevanto::io::dwg
