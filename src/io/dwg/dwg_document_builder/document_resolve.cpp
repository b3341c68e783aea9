/*
 * Repairs two kinds of block reference in a finished document: dimensions without a geometry block
 * and block records without a valid ENDBLK. Both passes first collect candidates from the
 * entities, then change only what fails a lookup, so a sound reference is left alone.
 */
#include "io/dwg/dwg_document_builder/document_resolve.hpp"

#include <algorithm>
#include <vector>

#include "entities/dimension.hpp"
#include "entities/insert.hpp"
#include "objects/all.hpp"
#include "parallel/pool.hpp"

namespace drevanto::io::dwg {

void give_dimensions_their_blocks(document::CadDocument& doc) {
  // The dimensions that may lack their block are found in pieces on the pool (a walk over every
  // record); blocks are only added below, so one whose block is there now keeps it.
  const auto lacking = [&](const document::EntityPtr& slot) {
    if (!slot || slot->kind() != entities::EntityType::Dimension) return false;
    const std::string& name = static_cast<const entities::Dimension&>(*slot).base.block_name;
    return name.empty() || doc.block_records.get(name) == nullptr;
  };
  constexpr std::size_t kPiece = 8192;
  const std::vector<std::size_t> candidates =
      parallel::gather_in_pieces<std::size_t>(doc.entities.size(), kPiece, [&](std::size_t first, std::size_t last, auto& out) {
        for (std::size_t i = first; i < last; ++i)
          if (lacking(doc.entities[i])) out.push_back(i);
      });
  if (candidates.empty()) return;
  std::vector<document::EntityPtr>& slots = doc.entities_mut();
  // The counter runs on across dimensions: with "*D0" and "*D1" taken, the first dimension gets
  // "*D2" and the search for the second starts at "*D3".
  std::uint64_t next = 0;  // names are tried once each, so many such dimensions cost no search
  for (const std::size_t i : candidates) {
    document::EntityPtr& slot = slots[i];
    const std::string& current = static_cast<const entities::Dimension&>(*slot).base.block_name;
    if (!current.empty() && doc.block_records.get(current) != nullptr) continue;
    std::string name;
    do {
      name = "*D" + std::to_string(next++);
    } while (doc.block_records.get(name) != nullptr);
    tables::BlockRecord record = tables::BlockRecord::named(name);
    record.handle = doc.allocate_handle();
    record.block_entity_handle = doc.allocate_handle();
    record.block_end_handle = doc.allocate_handle();
    // If the collection refuses the record, the dimension stays as it was; the name is set only
    // once its block exists.
    if (!doc.block_records.add(std::move(record))) continue;
    auto& dimension = static_cast<entities::Dimension&>(entities::make_writable(slot));
    dimension.base.block_name = std::move(name);
    // The raw record was kept for the dimension as read and no longer matches its new block name.
    dimension.base.common.raw_record.reset();
  }
}

void give_blocks_their_block_ends(document::CadDocument& doc) {
  std::vector<std::pair<Handle, Handle>> ends;  // owner, ENDBLK
  for (const document::EntityPtr& slot : doc.entities)
    if (slot && slot->kind() == entities::EntityType::BlockEnd) ends.emplace_back(slot->common().owner, slot->handle());
  if (ends.empty()) return;
  // Sorted by owner, then handle, so the search below for {owner, 0} lands on the owner's lowest
  // ENDBLK. With (0x20, 0x25) and (0x20, 0x31) held, block 0x20 takes 0x25.
  std::sort(ends.begin(), ends.end());
  const auto named_end = [&](Handle owner, Handle h) {
    const entities::Entity* e = doc.get_entity(h);
    return e != nullptr && e->kind() == entities::EntityType::BlockEnd && e->common().owner == owner;
  };
  for (auto& [key, record] : doc.block_records) {
    if (named_end(record.handle, record.block_end_handle)) continue;
    const auto it = std::lower_bound(ends.begin(), ends.end(), std::pair<Handle, Handle>{record.handle, 0});
    // The search may stop at the next owner's pair, so the owner is compared; a block without an
    // ENDBLK keeps its reference.
    if (it == ends.end() || it->first != record.handle) continue;
    record.block_end_handle = it->second;
  }
}

}  // namespace drevanto::io::dwg
