/*
 * Decodes block begin, block end, sequence end and the two forms of block reference. Most arms
 * push an entity that takes over the record's common data; the sequence end only leaves its handle
 * in the chunk's entity state. The single and the multiple insert share one helper for their
 * common fields, and each adds what is its own before the push.
 */
#include <cmath>
#include <memory>
#include <utility>

#include "entities/block.hpp"
#include "entities/block_end.hpp"
#include "entities/insert.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "notification/notification.hpp"

namespace drevanto::io::dwg {

namespace {

// A zero (or nearly zero) scale factor would make the insert singular; keep its sign-free minimum.
double clamp_scale(double s) { return std::fabs(s) < 1e-12 ? 1e-12 : s; }

// Moves in.common into the insert, so it runs once per record. Scales pass through clamp_scale: -2
// stays -2, while 0 and -1e-13 both become 1e-12.
entities::Insert insert_from(EntityArmInput& in, const InsertBody& body) {
  entities::Insert e = entities::Insert::make(block_name_or_anonymous(in.ctx.names, body.block_handle), body.insert_point);
  e.common = std::move(in.common);
  e.x_scale = clamp_scale(body.scale.x);
  e.y_scale = clamp_scale(body.scale.y);
  e.z_scale = clamp_scale(body.scale.z);
  e.rotation = body.rotation;
  e.normal = body.normal;
  return e;
}

// Block references of the view-representation classes carry one more handle.
bool is_view_rep_class(const EntityArmInput& in) {
  if (in.ctx.classes == nullptr) return false;
  // The class is looked up by the raw type number of the record, not by type_code, which the
  // switch below uses.
  const auto it = in.ctx.classes->class_dxf_names.find(static_cast<std::int16_t>(in.raw_type));
  if (it == in.ctx.classes->class_dxf_names.end()) return false;
  return eq_ignore_ascii_case(it->second, "ACIDBLOCKREFERENCE") ||
         eq_ignore_ascii_case(it->second, "ACDBVIEWREPBLOCKREFERENCE");
}

}  // namespace

bool decode_insert_entity_arm(EntityArmInput& in) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  switch (in.type_code) {
    case 4: {
      entities::Block b = entities::Block::make(in.stream.read_variable_text());
      b.common = std::move(in.common);
      push_shared_entity(in.chunk.entities, std::make_shared<entities::Block>(std::move(b)));
      return true;
    }
    case 5: {
      entities::BlockEnd b;
      b.common = std::move(in.common);
      push_shared_entity(in.chunk.entities, std::make_shared<entities::BlockEnd>(std::move(b)));
      return true;
    }
    case 6:
      // No entity is made. The handle is filed under the owner's handle, and a second sequence end
      // with the same owner replaces the first.
      in.chunk.entity_state.seqend_handles[in.common.owner] = in.handle;
      return true;
    case 7: {
      const InsertBody body = read_insert(in.stream, family);
      entities::Insert e = insert_from(in, body);
      // The extra handle follows the insert's own handles in the stream, so it can only be read
      // after read_insert, and only for these classes; in other records the read would take
      // something else. A zero handle leaves view_rep_handle unset.
      if (is_view_rep_class(in))
        if (const Handle h = in.stream.read_handle(); h != 0) e.view_rep_handle = h;
      push_shared_entity(in.chunk.entities, std::make_shared<entities::Insert>(std::move(e)));
      return true;
    }
    case 8: {
      const MInsertBody body = read_minsert(in.stream, family);
      entities::Insert e = insert_from(in, body.insert);
      e.column_count = static_cast<std::uint16_t>(body.column_count);
      e.row_count = static_cast<std::uint16_t>(body.row_count);
      e.column_spacing = body.column_spacing;
      e.row_spacing = body.row_spacing;
      // Marks the insert as a multiple one even when it has a single row and column, so the record
      // kind is not lost with 1 by 1 counts.
      e.is_multiple = true;
      push_shared_entity(in.chunk.entities, std::make_shared<entities::Insert>(std::move(e)));
      return true;
    }
    default: return false;
  }
}

}  // namespace drevanto::io::dwg
