#pragma once
// Decoding of raw DWG extended-data chunks into typed values, and the release 13/14 viewport
// settings kept in the "MVIEW" extended data.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/viewport.hpp"
#include "tables/records.hpp"
#include "tables/symbol_table.hpp"
#include "types/handle.hpp"
#include "xdata/extended_data.hpp"

namespace drevanto::io::dwg {

using HandleNameMap = std::unordered_map<Handle, std::string>;

// The items of one chunk, decoded from its first byte; none when an item has an unknown type byte
// or does not fit wholly in the chunk. `r2007` selects the UTF-16 string layout. Layer items give
// the name `layers` holds for their handle, the empty text when it holds none (or is null).
[[nodiscard]] std::optional<std::vector<xdata::XDataValue>> decode_eed_items(std::span<const std::uint8_t> bytes,
                                                                             bool r2007,
                                                                             const HandleNameMap* layers);
// The same with every layer item giving the empty text.
[[nodiscard]] inline std::optional<std::vector<xdata::XDataValue>> decode_eed_chunk(
    std::span<const std::uint8_t> bytes, bool r2007) {
  return decode_eed_items(bytes, r2007, nullptr);
}

// The size, type byte included, of the item starting at `pos`; none for an unknown type byte or
// a length prefix past the end. The item itself may still run past the end.
std::optional<std::size_t> eed_item_size(std::span<const std::uint8_t> bytes, std::size_t pos, bool r2007);

// Exactly one value, the string "noload" in any ASCII case.
bool is_noload_value_list(std::span<const xdata::XDataValue> values);

// What decoding the chunks of one record needs: application and layer names by handle.
struct EedNames {
  const HandleNameMap* applications = nullptr;
  const HandleNameMap* layers = nullptr;
  bool r2007 = false;
};

// The records the chunks give, in chunk order: chunks of unknown applications and chunks that
// fail are passed over; with `existing`, so is a chunk whose application already has a record there.
std::vector<xdata::ExtendedDataRecord> decode_record_chunks(std::span<const xdata::RawXDataChunk> chunks,
                                                            const EedNames& names,
                                                            const xdata::ExtendedData* existing);
std::vector<xdata::ExtendedDataRecord> decode_record_chunks(const document::RawXDataChunks& chunks,
                                                            const EedNames& names);

// The position of the first string "MVIEW" directly followed by a "{" control, and the position
// one past the "}" closing that group; none when there is no such string or the group is open.
std::optional<std::pair<std::size_t, std::size_t>> find_mview_group(std::span<const xdata::XDataValue> values);

// The handles of the layers named by the run's layer-name values (ASCII case ignored, first
// matching layer in table order), up to the first "}" control.
std::vector<Handle> collect_mview_layer_handles(std::span<const xdata::XDataValue> run,
                                                const tables::SymbolTable<tables::Layer>& layers);

// Viewport entity handle to (position in the VX control's list, on flag).
using VxMap = std::unordered_map<Handle, std::pair<std::uint16_t, bool>>;
VxMap build_vx_map(const document::CadDocument& doc);

// The view settings of the viewport's "ACAD" MVIEW group, when it has the expected layout, then
// its number and on flag from the VX map.
void apply_legacy_viewport_settings(entities::Viewport& viewport, const VxMap& vx,
                                    const tables::SymbolTable<tables::Layer>& layers);

}  // namespace drevanto::io::dwg
