#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"

namespace drevanto::io::dwg {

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

}  // namespace drevanto::io::dwg
