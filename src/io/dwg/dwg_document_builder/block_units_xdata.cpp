/*
 * Moves insertion units out of a block record's raw extended data into the record itself. For each
 * block record it sorts the chunks into units chunks, which are consumed, and the rest, which go
 * back under the same handle in their old order.
 */
#include "io/dwg/dwg_document_builder/block_units_xdata.hpp"

#include <utility>
#include <vector>

#include "io/dwg/dwg_document_builder/eed_decoding.hpp"

namespace drevanto::io::dwg {

namespace {

// "DesignCenter Data", a control string, then two 16-bit integers: the second is the units.
std::optional<std::int16_t> design_center_units(std::span<const std::uint8_t> bytes) {
  const auto values = decode_eed_chunk(bytes, false);
  // Values after the fourth are ignored; a chunk with fewer than four is no units chunk and stays
  // raw.
  if (!values || values->size() < 4) return std::nullopt;
  const auto& v = *values;
  if (v[0].kind() != xdata::XDataKind::String || v[0].text() != "DesignCenter Data") return std::nullopt;
  if (v[1].kind() != xdata::XDataKind::ControlString) return std::nullopt;
  if (v[2].kind() != xdata::XDataKind::Int16 || v[3].kind() != xdata::XDataKind::Int16) return std::nullopt;
  return v[3].int16_value();
}

}  // namespace

void decode_block_units_xdata(document::CadDocument& doc) {
  if (doc.version > DxfVersion::AC1018) return;
  const tables::AppId* acad = doc.app_ids.get("ACAD");
  if (acad == nullptr) return;
  const Handle acad_handle = acad->handle;
  std::vector<Handle> emptied;
  for (auto& [key, record] : doc.block_records) {
    auto* chunks = doc.raw_xdata_chunks.find(record.handle);
    if (chunks == nullptr) continue;
    document::RawXDataChunks kept;
    kept.reserve(chunks->size());
    for (auto& chunk : *chunks) {
      const auto units = chunk.first == acad_handle ? design_center_units(chunk.second) : std::nullopt;
      if (!units) {
        kept.push_back(std::move(chunk));
        continue;
      }
      // Units the record already has win, yet the chunk is dropped either way. With several such
      // chunks the first non-zero value stays.
      if (record.insert_units == 0) record.insert_units = *units;
    }
    // With nothing kept, the whole entry goes, not just its chunks.
    if (kept.empty())
      emptied.push_back(record.handle);
    else
      *chunks = std::move(kept);
  }
  for (const Handle h : emptied) (void)doc.raw_xdata_chunks.erase(h);
}

}  // namespace drevanto::io::dwg
