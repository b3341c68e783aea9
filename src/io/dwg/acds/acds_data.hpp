#pragma once
// Modeler data kept in the R2013+ data-storage section (AcDb:AcDsPrototype_1b): SAB blobs found
// by pattern search over the section bytes and matched to the entities that wait for them.
#include <cstdint>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "types/handle.hpp"

namespace drevanto::document {
class CadDocument;
}

namespace drevanto::io::dwg {

using AcdsRecordBlob = std::pair<Handle, std::vector<std::uint8_t>>;

// Blobs of the data segments' records, keyed by record handle; records of `waiting` without a
// blob are paired with the section's untaken blobs when the numbers agree.
std::vector<AcdsRecordBlob> extract_acds_record_blobs(std::span<const std::uint8_t> section,
                                                      const std::unordered_set<Handle>& waiting);
std::size_t attach_acds_record_blobs(document::CadDocument& doc, std::vector<AcdsRecordBlob> blobs);
// Every SAB blob of the section in file order.
std::vector<std::vector<std::uint8_t>> extract_acds_sab_blobs(std::span<const std::uint8_t> section);
std::size_t attach_acds_sab_blobs(document::CadDocument& doc, std::vector<std::vector<std::uint8_t>> blobs);

// The handles of the solids, regions, bodies and surfaces whose modeler data is in the data-storage
// section, in list order.
std::vector<Handle> modeler_entities_with_ds_data(const document::CadDocument& doc);
// The waiting entities' handles in ascending order (the builder's ACIS-order phase).
std::vector<Handle> acis_entity_order(const document::CadDocument& doc);

}  // namespace drevanto::io::dwg
