// Until the solid-history readers define the payloads, their records keep the generic payload;
// the dispatch table does not route them here yet.
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"

namespace drevanto::io::dxf::reader {

void read_solid_history_payload(const SubclassPairLists&, std::string_view, std::uint8_t, objects::DynamicBlockData&) {}

}  // namespace drevanto::io::dxf::reader
