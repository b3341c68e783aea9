#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objects/proxy_payload.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::entities {

// An ACAD_PROXY_ENTITY: an entity of an application class the writing program did not know,
// kept as its header fields and opaque bit payloads.
struct ProxyEntityData {
  std::int32_t class_id = 0;              // 91, the application's class id
  std::string proxy_text;                 // stored from R2004 on
  std::uint32_t format_version = 0;       // 95: drawing version | maintenance version << 16
  std::int32_t drawing_version = 0;
  std::int32_t maintenance_version = 0;
  bool source_data_format = false;        // 70: 0 DWG, 1 DXF; stored from R2000 on
  objects::ProxyPayload graphics_payload;  // 92, 310
  objects::ProxyPayload data_payload;      // 93, 310
  // The trailing data: the R2007+ string-stream bits, in DXF the last 96/162 bits of the 310 data.
  objects::ProxyPayload string_payload;
  std::vector<objects::ObjectReference> object_references;  // 330, 340, 350, 360
  std::int32_t proxy_class_id = 498;      // 90

  friend bool operator==(const ProxyEntityData&, const ProxyEntityData&) = default;
};

}  // namespace drevanto::entities
