#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "parallel/function_ref.hpp"

namespace drevanto::document {
class CadDocument;
}
namespace drevanto::entities {
class Entity;
struct Surface;
}
namespace drevanto::xdata {
struct ExtendedDataRecord;
}

namespace drevanto::io::dxf::writer {

// One BLOCK ... ENDBLK bracket per block record; the entities of ordinary blocks and of the
// further paper-space layouts go between them, model space and "*Paper_Space" go to ENTITIES.
[[nodiscard]] WriteResult write_blocks_section(DxfSectionWriter& s, const document::CadDocument& doc);
// Model space, then "*Paper_Space" with the paper-space flag set.
[[nodiscard]] WriteResult write_entities_section(DxfSectionWriter& s, const document::CadDocument& doc);
// The entities of `handles` under `owner`, each with its extended data; a record of a kind without
// a layout, or holding a value its groups cannot carry, is left out and counted (`resolved`, when
// given, holds the records as looked up already).
[[nodiscard]] WriteResult write_entity_range(DxfSectionWriter& s, std::span<const Handle> handles, Handle owner,
                                             const document::CadDocument& doc,
                                             std::span<const entities::Entity* const> resolved = {});
// One entity with its extended data (written after the record unless the kind's own writer
// places it; a lofted surface adds its curve references as its last record).
[[nodiscard]] WriteResult write_entity_record(DxfSectionWriter& s, const entities::Entity& entity, Handle owner,
                                              const document::CadDocument& doc);

// A run of records formatted in parts on the pool, each part into a text writer of its own with
// a copy of the state (the lookup tables shared), joined in order: the bytes, the state and the
// error are those of `write_range(s, 0, count)` on this thread.
struct PartedWrite {
  std::size_t count = 0;
  std::size_t part_items = 0;
  std::size_t part_reserve = 0;  // bytes of text reserved per part
  // The invented handles items [first, last) take; called on the pool, for every part at once.
  parallel::FunctionRef<std::size_t(std::size_t first, std::size_t last)> invented_handles;
  parallel::FunctionRef<WriteResult(DxfSectionWriter& s, std::size_t first, std::size_t last)> write_range;
  // Where the parts begin, then `count`, when they are not all `part_items` long.
  std::span<const std::size_t> bounds = {};
  // Items of a kind that invents no handle: the count is not asked, and the pool not woken for it.
  bool invents_none = false;
};
[[nodiscard]] WriteResult write_in_parts(DxfSectionWriter& s, const PartedWrite& job);
// Whether a run of `size` (items or their weight) is worth parts: the writer allows them, the
// pool has more than one thread, and the run reaches `floor` (below it, waking the pool costs
// more than formatting in place).
[[nodiscard]] bool worth_writing_in_parts(const DxfSectionWriter& s, std::size_t size, std::size_t floor);

// Numbers the VIEWPORT entities of a paper-space list that hold no id: each gets the smallest
// id from 1 up that no viewport of the list holds, in list order, 0 once 32767 is passed. The
// ids go to the writer's viewport-id map; stored ids are left as they are.
void assign_viewport_ids(DxfSectionWriter& s, std::span<const Handle> entity_handles,
                         const document::CadDocument& doc);

// An empty "TALVERIN_LOFT_REFERENCES" record.
xdata::ExtendedDataRecord loft_references_app_record();

// The extended data a lofted surface is written with: its stored records without
// "TALVERIN_LOFT_REFERENCES", then, when it refers to cross sections, guides or a path, a new
// such record listing their counts and handles. Other surfaces keep their records unchanged.
std::vector<xdata::ExtendedDataRecord> surface_output_xdata(const entities::Surface& surface);

}  // namespace drevanto::io::dxf::writer
