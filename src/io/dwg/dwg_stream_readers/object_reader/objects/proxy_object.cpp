#include "io/dwg/dwg_stream_readers/object_reader/objects/proxy_object.hpp"

#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"

namespace drevanto::io::dwg {

ProxyObjectRecord read_proxy_object(DwgMergedReader& reader, DwgVersion family) {
  ProxyObjectRecord out;
  DwgBitReader& main = reader.main();
  const DxfVersion release = reader.dxf_version();
  if (family < DwgVersion::AC15) {
    // Releases 13 and 14 file the proxy's own class number (499) before the class it stands for,
    // and no format word.
    out.item_class_id = main.read_bit_long();
    out.class_id = main.read_bit_long();
  } else {
    out.class_id = main.read_bit_long();
    if (release > DxfVersion::AC1015) out.class_text = reader.read_variable_text();
    if (release < DxfVersion::AC1032) {
      const auto word = static_cast<std::uint32_t>(main.read_bit_long());
      out.version_word = word;
      out.dwg_version = static_cast<std::int32_t>(word & 0xFFFF);
      out.maintenance_version = static_cast<std::int16_t>(word >> 16);
    } else {
      out.dwg_version = main.read_bit_long();
      out.maintenance_version = main.read_bit_long();
      out.version_word = (static_cast<std::uint32_t>(out.dwg_version) & 0xFFFF) |
                         (static_cast<std::uint32_t>(out.maintenance_version) << 16);
    }
    out.original_data_is_dxf = main.read_bit();
  }

  // The remaining main data is the proxy's own bit image; the bits are copied, the budget stays
  // that of the record.
  RecordRest rest = read_record_rest(reader, reader.record_handle());
  out.data = std::move(rest.data);
  out.data_bits = rest.data_bits;
  out.string_data = std::move(rest.strings);
  out.string_data_bits = rest.string_bits;
  out.references = std::move(rest.references);
  return out;
}

}  // namespace drevanto::io::dwg
