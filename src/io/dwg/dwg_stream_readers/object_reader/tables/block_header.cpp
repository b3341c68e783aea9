/*
 * Reads a block header, whose layout varies with the release and with whether the block is an
 * xref. Counts met among the data fields are kept and used later to size the handle lists, so the
 * data part must be read first. The handles then follow in a fixed order.
 */
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg {

BlockHeaderBody read_block_header(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  BlockHeaderBody out;
  const bool r2000_plus = version >= DwgVersion::AC15;
  out.name = t(r);
  (void)read_table_entry_flags(r, version);
  out.anonymous = b(r);
  out.has_attributes = b(r);
  out.is_xref = b(r);
  out.is_overlaid = b(r);
  const bool ordinary = !out.is_xref && !out.is_overlaid;
  if (r2000_plus) out.loaded = b(r);
  // Set just for ordinary blocks from AC18 on; its presence later decides whether a list of owned
  // handles is read.
  if (version >= DwgVersion::AC18 && ordinary) out.owned_object_count = static_cast<std::int32_t>(array_count(r, bl(r)));
  out.base_point = bd3(r);
  out.xref_path = t(r);
  if (r2000_plus) {
    // Each non-zero byte stands for one insert handle; a stream in error reads 0 and ends the list.
    while (true) {
      const std::uint8_t v = rc(r);
      if (v == 0) break;
      out.insert_count_bytes.push_back(v);
    }
    out.description = t(r);
    const std::int64_t size = array_count(r, bl(r));
    out.preview_size = static_cast<std::int32_t>(size);
    if (size > 0) out.preview = bytes(r, static_cast<std::uint64_t>(size));
  }
  if (version >= DwgVersion::AC21) {
    out.insert_units = bs(r);
    out.explodable = b(r);
    out.block_scaling = rc(r);
  }
  out.xref_block_handle = h(r);
  out.block_entity_handle = h(r);
  // Older releases give the first and last entity instead of a full list; xref and overlaid blocks
  // have neither form.
  if (version < DwgVersion::AC18 && ordinary) {
    out.first_entity_handle = h(r);
    out.last_entity_handle = h(r);
  }
  if (out.owned_object_count) {
    const std::int64_t owned = list_count(r, *out.owned_object_count, {.handle = least::kH});
    out.owned_entity_handles.reserve(static_cast<std::size_t>(owned));
    r.read_handles_into(out.owned_entity_handles, owned);
  }
  out.endblk_handle = h(r);
  if (r2000_plus) {
    // The number of bytes counts here, not their values: bytes 5, 3, 0 give two handles.
    out.insert_handles.reserve(out.insert_count_bytes.size());
    r.read_handles_into(out.insert_handles, static_cast<std::int64_t>(out.insert_count_bytes.size()));
    out.layout_handle = h(r);
  }
  return out;
}

}  // namespace drevanto::io::dwg
