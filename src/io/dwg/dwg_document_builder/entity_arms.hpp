#pragma once
// The entity arms of the record decoder: each turns one entity record, positioned after its
// common data, into an entity or a pending item of the running chunk.
#include <cstdint>
#include <string>

#include "entities/entity.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"

namespace drevanto::io::dwg {

struct EntityArmInput {
  const DecodeContext& ctx;
  DwgMergedReader& stream;
  const DwgEntityCommonData& data;  // the common data as read
  entities::EntityCommon common;    // filled from `data` before the arm runs
  Handle handle = 0;
  std::int16_t type_code = 0;
  std::uint16_t raw_type = 0;
  DecodedChunk& chunk;
};

// Name lookups with the fixed fallbacks: "*U" and the decimal handle, or "Standard".
std::string block_name_or_anonymous(const TableNames* names, Handle h);
std::string text_style_name_or_standard(const TableNames* names, Handle h);
std::string dim_style_name_or_standard(const TableNames* names, Handle h);

// Appends a built entity to the chunk's entity list.
void push_shared_entity(std::vector<document::EntityPtr>& entities, document::EntityPtr entity);

// Text, inserts, blocks, vertices, polylines, simple curves, faces, MTEXT, LWPOLYLINE.
// Each returns false when the type code has no arm in its group.
bool decode_basic_entity_arm(EntityArmInput& in);
// Dimensions, VIEWPORT, LEADER, MLINE, HATCH.
bool decode_complex_entity_arm(EntityArmInput& in);

}  // namespace drevanto::io::dwg
