/*
 * Decodes the raw extended data kept for field objects and stores it as records on the fields.
 * Chunks that cannot be decoded go back into the document's raw map, and data belonging to other
 * objects is left alone.
 */
#include <utility>
#include <vector>

#include "io/dwg/dwg_document_builder/block_units_xdata.hpp"
#include "io/dwg/dwg_document_builder/eed_decoding.hpp"
#include "objects/field.hpp"

namespace drevanto::io::dwg {

void decode_field_xdata(document::CadDocument& doc) {
  if (doc.objects.empty()) return;
  // The handles are collected first because the loop below erases from and inserts into the map
  // being walked here.
  std::vector<Handle> fields;
  for (const auto& [h, chunks] : doc.raw_xdata_chunks) {
    const auto* box = doc.objects.find(h);
    if (box != nullptr && box->as<objects::Field>() != nullptr) fields.push_back(h);
  }
  const bool r2007 = doc.version >= DxfVersion::AC1021;
  for (const Handle h : fields) {
    auto* stored = doc.raw_xdata_chunks.find(h);
    if (stored == nullptr) continue;
    document::RawXDataChunks chunks = std::move(*stored);
    (void)doc.raw_xdata_chunks.erase(h);
    document::RawXDataChunks left;
    std::vector<xdata::ExtendedDataRecord> records;
    for (auto& chunk : chunks) {
      const tables::AppId* app = nullptr;
      for (const auto& [key, record] : doc.app_ids)
        if (record.handle == chunk.first) {
          app = &record;
          break;
        }
      auto values = app != nullptr ? decode_eed_chunk(chunk.second, r2007) : std::nullopt;
      if (!values) {
        // A chunk stays raw if no application has its handle or its bytes do not decode; the other
        // chunks of the field still become records.
        left.push_back(std::move(chunk));
        continue;
      }
      records.push_back(xdata::ExtendedDataRecord{app->name, std::move(*values)});
    }
    if (!left.empty()) doc.raw_xdata_chunks.insert_or_assign(h, std::move(left));
    if (auto* box = doc.objects.find(h))
      if (auto* field = box->as<objects::Field>()) {
        // Replaces any earlier extended data, even when no chunk was decoded.
        field->xdata = xdata::ExtendedData{};
        field->xdata.records = std::move(records);
      }
  }
}

}  // namespace drevanto::io::dwg
