#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/entities/frames.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

// The OLE data bytes of an accepted size. Bytes come from the main stream only, so a size the
// other streams could hold but the main data cannot is refused before anything is allocated.
std::vector<std::uint8_t> read_ole_bytes(DwgMergedReader& r, std::int64_t size) {
  if (size <= 0) return {};
  const std::int64_t main_bits = r.main_remaining_bits();
  if (size > main_bits / 8) {
    DwgBitReader& m = r.main();
    m.record_error(bit_messages::truncated(m.position_in_bits(), static_cast<std::uint64_t>(size) * 8, main_bits));
    return {};
  }
  return fields::bytes(r, static_cast<std::uint64_t>(size));
}

}  // namespace

Ole2FrameData read_ole2frame(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  Ole2FrameData out;
  const bool r2000 = version >= DwgVersion::AC15;
  out.ole_flags = bs(r);
  if (r2000) out.ole_mode = bs(r);
  const std::int64_t size = r.validate_item_count(bl(r), 8);
  {
    const std::vector<std::uint8_t> data = read_ole_bytes(r, size);
    if (r2000) out.ole_extra_byte = rc(r);
    out.ole_payload = entities::Ole2Frame::decode_payload(data);
  }
  return out;
}

OleFrameData read_ole_frame(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  OleFrameData out;
  out.ole_flags = bs(r);
  if (version >= DwgVersion::AC15) out.ole_mode = bs(r);
  const std::int64_t size = array_count(r, bl(r));
  const std::vector<std::uint8_t> data = read_ole_bytes(r, size);
  out.ole_payload = entities::StructuredStoragePayload::decode(data);
  return out;
}

}  // namespace drevanto::io::dwg
