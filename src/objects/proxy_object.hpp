#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object.hpp"
#include "objects/proxy_payload.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::objects {

// The undecoded rest of a DWG record of a class no reader builds, as an ACAD_PROXY_OBJECT or
// ACAD_PROXY_ENTITY carries it: the class number, the format its bits are filed in and the bits.
struct ProxyBody {
  std::int32_t class_number = 0;         // 91
  std::int32_t drawing_format = 0;       // the low half of 95, or 71
  std::int32_t maintenance_version = 0;  // the high half of 95, or 97
  ProxyPayload data;                     // 93 and the 310 run
  ProxyPayload string_data;              // 96: the R2007+ string-stream bits ending the run
  std::vector<ObjectReference> references;  // 330, 340, 350, 360

  friend bool operator==(const ProxyBody&, const ProxyBody&) = default;
};

// An object of a class the drawing's application could not load, kept as its stored bits.
struct ProxyObject final : ObjectKind<ProxyObject, ObjectType::ProxyObject> {
  std::int32_t item_class_id = 499;     // 90
  std::int32_t class_id = 0;            // 91
  std::string class_text;               // stored from R2004 on
  std::uint32_t version_word = 0;       // 95: DWG version | maintenance version << 16
  std::int32_t dwg_version = 0;
  std::int32_t maintenance_version = 0;
  bool original_data_is_dxf = false;    // 70
  ProxyPayload data;                    // 92, 310
  ProxyPayload string_data;             // the R2007+ string-stream bits
  std::vector<ObjectReference> references;  // 330, 340, 350, 360
};

}  // namespace drevanto::objects
