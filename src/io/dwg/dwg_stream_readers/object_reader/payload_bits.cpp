#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"

#include <algorithm>
#include <limits>

namespace drevanto::io::dwg {

namespace {

constexpr std::int64_t kMaxPayloadBits = std::numeric_limits<std::uint32_t>::max();

// The string-stream region, when the record has a sound string stream. The copy never reaches past
// the stream's own limit, so a damaged end cannot fault it.
void read_string_region(DwgMergedReader& reader, RecordRest& out) {
  DwgBitReader* text = reader.text_reader();
  if (text == nullptr || text->has_error()) return;
  const std::int64_t start = text->text_position_bits();
  const std::int64_t end = text->text_end_bits();
  if (start < 0 || end < 0) return;
  const std::int64_t n = std::min({std::max<std::int64_t>(end - start, 0), kMaxPayloadBits,
                                   std::max<std::int64_t>(text->limit_bits() - start, 0)});
  if (n == 0) return;
  const std::int64_t saved = text->position_in_bits();
  text->set_position_in_bits(start);
  out.strings = copy_bits(*text, static_cast<std::uint64_t>(n));
  text->set_position_in_bits(saved);
  if (!out.strings.empty()) out.string_bits = static_cast<std::uint32_t>(n);
}

}  // namespace

std::vector<std::uint8_t> copy_bits(DwgBitReader& r, std::uint64_t bits) {
  std::vector<std::uint8_t> out;
  if (bits == 0 || !r.require_bits(bits)) return out;
  out.resize(static_cast<std::size_t>((bits + 7) / 8));
  std::size_t i = 0;
  for (; bits >= 8; bits -= 8) out[i++] = r.read_byte_unchecked();
  if (bits > 0) out[i] = static_cast<std::uint8_t>(r.read_bits_unchecked(static_cast<unsigned>(bits)) << (8 - bits));
  return out;
}

objects::ReferenceKind reference_kind(std::uint8_t code) {
  switch (code) {
    case 2: return objects::ReferenceKind::SoftOwner;
    case 3: return objects::ReferenceKind::HardOwner;
    case 4: return objects::ReferenceKind::SoftPointer;
    case 5: return objects::ReferenceKind::HardPointer;
    default: return objects::ReferenceKind::Undefined;
  }
}

RecordRest read_record_rest(DwgMergedReader& reader, Handle base) {
  RecordRest out;
  if (reader.any_error()) return out;
  const std::int64_t data_bits = std::min(reader.main_remaining_bits(), kMaxPayloadBits);
  out.data = copy_bits(reader.main(), static_cast<std::uint64_t>(data_bits));
  if (!out.data.empty()) out.data_bits = static_cast<std::uint32_t>(data_bits);
  read_string_region(reader, out);
  // Each reference takes at least one byte, so the list is bounded by the handle stream's size.
  DwgBitReader& handles = reader.handle_source();
  while (!reader.any_error() && handles.remaining_bits() >= 8) {
    const HandleReference ref = reader.read_handle_reference(base);
    if (reader.any_error()) break;
    out.references.push_back({ref.handle, reference_kind(ref.code)});
  }
  return out;
}

}  // namespace drevanto::io::dwg
