/*
 * Checks the sentinel and size of a classes section, copies the body after the header into a bit
 * reader, and reads class records from it one after another. A bad sentinel or size returns an
 * error, but once the records start, an unexpected class number only ends the loop and the classes
 * read so far are returned. Fields carry no tags, so their order and the version tests decide what
 * each bit means.
 */
#include "io/dwg/sections/classes_reader.hpp"

#include <algorithm>

#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"

namespace drevanto::io::dwg {

Result<classes::DxfClassCollection> read_classes(std::span<const std::uint8_t> section, DxfVersion version,
                                                 std::uint8_t maintenance_version, const TextEncoding& encoding) {
  const auto family = from_dxf_version(version);
  if (!family) return Unexpected(family.error());
  if (section.size() < 34) return Unexpected(DxfError::parse("Classes section too short"));
  if (!std::equal(std::begin(kClassesSentinel), std::end(kClassesSentinel), section.begin()))
    return Unexpected(DxfError::invalid_sentinel("Classes section start sentinel mismatch"));
  const auto size = static_cast<std::int32_t>(load_le32(section.data() + 16));
  // The body starts at byte 24 or 20: AC1027 with maintenance version 4 gives 24, with 3 it gives
  // 20.
  const bool long_header =
      version == DxfVersion::AC1032 || (version >= DxfVersion::AC1024 && maintenance_version > 3);
  const std::uint64_t header = long_header ? 24 : 20;
  // A negative size is refused as truncated data rather than read outside the section.
  if (size < 0 || section.size() < header + static_cast<std::uint64_t>(size) + 18)
    return Unexpected(DxfError::parse("Classes section data truncated"));

  const auto data = section.subspan(static_cast<std::size_t>(header), static_cast<std::size_t>(size));
  DwgBitReader r = DwgBitReader::from_bytes(std::vector<std::uint8_t>(data.begin(), data.end()), *family, version);
  r.set_encoding(encoding);

  std::int64_t end = static_cast<std::int64_t>(size) * 8;
  if (version >= DxfVersion::AC1021) {
    const std::int64_t bits = r.read_raw_long();
    const std::int64_t after = r.position_in_bits();
    // This call moves the reader, so the position of the first record is saved before it and
    // restored after it.
    end = r.set_position_by_flag(bits - 1);
    r.set_position_in_bits(after);
  }
  // The largest signed 16-bit value: before AC1018 the upper bound can't end the list.
  std::int32_t max_class = 0x7FFF;
  if (version >= DxfVersion::AC1018) {
    max_class = r.read_bit_short();
    (void)r.read_byte();
    (void)r.read_byte();
    (void)r.read_bit();
  }

  classes::DxfClassCollection out;
  while (r.position_in_bits() < end) {
    const std::int16_t number = r.read_bit_short();
    // Zero and negative numbers stop here too: 499 ends the list, 500 is accepted.
    if (number < 500 || number > max_class) break;
    classes::DxfClass c;
    c.class_number = number;
    c.proxy_flags = static_cast<std::uint16_t>(r.read_bit_short());
    c.application_name = r.read_variable_text();
    c.cpp_class_name = r.read_variable_text();
    c.dxf_name = r.read_variable_text();
    c.was_a_proxy = r.read_bit();
    c.item_class_id = static_cast<std::uint16_t>(r.read_bit_short());
    // Older records stop at the item class id; reading these five longs there would eat into the
    // next record.
    if (version >= DxfVersion::AC1018) {
      c.instance_count = static_cast<std::uint32_t>(r.read_bit_long());
      c.dwg_version = static_cast<std::uint32_t>(r.read_bit_long());
      c.maintenance_version = static_cast<std::uint32_t>(r.read_bit_long());
      c.extra1 = static_cast<std::uint32_t>(r.read_bit_long());
      c.extra2 = static_cast<std::uint32_t>(r.read_bit_long());
    }
    c.is_an_entity = c.item_class_id == classes::kEntityClassId;
    out.push_preserving(std::move(c));
  }
  // Held for the whole run: at its count, not at the room its growth left (a third of it on a
  // drawing of hundreds of classes).
  out.items_mut().shrink_to_fit();
  return out;
}

}  // namespace drevanto::io::dwg
