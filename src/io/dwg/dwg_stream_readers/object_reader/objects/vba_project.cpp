/*
 * Reads a VBA project as a counted run of bytes for the compound-file codec, and document options
 * as one value plus the merged raw record.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/vba_project.hpp"

#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

std::optional<objects::VbaProject> read_vba_project(DwgMergedReader& r, DwgVersion version) {
  if (version < DwgVersion::AC15) return std::nullopt;
  const std::int64_t size = fields::array_count(r, static_cast<std::int32_t>(r.main().read_bit_long()));
  std::vector<std::uint8_t> bytes;
  // A zero size leaves `bytes` empty, yet the decoder still runs, so the result holds a project.
  if (size > 0) bytes = fields::bytes(r, static_cast<std::uint64_t>(size));
  objects::VbaProject out;
  out.payload = compound_file::StructuredStoragePayload::decode(bytes);
  return out;
}

objects::DocumentOptions read_document_options(DwgMergedReader& r, DxfVersion release) {
  objects::DocumentOptions out;
  out.value = static_cast<std::uint16_t>(r.main().read_bit_short());
  out.raw_record = r.raw_merged_data();
  const auto bits = static_cast<std::uint64_t>(r.declared_handle_bits());
  // Low word first: 0x100000005 bits would give {5, 1}.
  out.reader_words = {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  out.dxf_version = release;
  return out;
}

}  // namespace drevanto::io::dwg
