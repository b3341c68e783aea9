#include "io/dwg/dwg_stream_readers/object_reader/objects/proxy_object.hpp"

#include <algorithm>
#include <limits>

#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"

namespace drevanto::io::dwg {

namespace {

std::uint32_t clamp_bits(std::int64_t bits) {
  return static_cast<std::uint32_t>(std::min<std::int64_t>(bits, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

ProxyObjectRecord read_proxy_object(DwgMergedReader& reader, DwgVersion family) {
  ProxyObjectRecord out;
  DwgBitReader& main = reader.main();
  const DxfVersion release = reader.dxf_version();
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
  if (family >= DwgVersion::AC15) out.original_data_is_dxf = main.read_bit();

  // The remaining main data is the proxy's own bit image; the bits are copied, the budget stays
  // that of the record.
  const std::int64_t data_bits = reader.main_remaining_bits();
  out.data_bits = clamp_bits(data_bits);
  out.data = copy_bits(main, static_cast<std::uint64_t>(out.data_bits));

  if (DwgBitReader* text = reader.text_reader(); text != nullptr && !text->has_error()) {
    const std::int64_t start = text->text_position_bits();
    const std::int64_t span = text->text_end_bits() - start;
    if (start >= 0 && span > 0) {
      const std::int64_t saved = text->position_in_bits();
      text->set_position_in_bits(start);
      out.string_data_bits = clamp_bits(span);
      out.string_data = copy_bits(*text, out.string_data_bits);
      text->set_position_in_bits(saved);
    }
  }

  DwgBitReader& handles = reader.handle_source();
  while (!reader.any_error() && handles.remaining_bits() > 7) {
    const HandleReference ref = reader.read_handle_reference(reader.record_handle());
    out.references.push_back({ref.handle, reference_kind(ref.code)});
  }
  return out;
}

}  // namespace drevanto::io::dwg
