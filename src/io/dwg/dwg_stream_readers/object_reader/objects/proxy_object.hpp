#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::io::dwg {

// The body of an ACAD_PROXY_OBJECT record (type code 499).
struct ProxyObjectRecord {
  std::int32_t item_class_id = 499;  // stored before release 2000 only
  std::int32_t class_id = 0;
  std::string class_text;  // R2004 on
  std::uint32_t version_word = 0;
  std::int32_t dwg_version = 0;
  std::int32_t maintenance_version = 0;
  bool original_data_is_dxf = false;  // R2000 on
  std::vector<std::uint8_t> data;     // the main-stream bits left, most significant first
  std::uint32_t data_bits = 0;
  std::vector<std::uint8_t> string_data;  // the string-stream region, when there is one
  std::uint32_t string_data_bits = 0;
  std::vector<objects::ObjectReference> references;  // handle stream, in order
};

ProxyObjectRecord read_proxy_object(DwgMergedReader& reader, DwgVersion family);

}  // namespace drevanto::io::dwg
