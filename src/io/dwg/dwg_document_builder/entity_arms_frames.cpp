/*
 * Decodes the tolerance, OLE frame and OLE2 frame records, chosen by type code. Each arm reads its
 * body, moves the larger members into a new entity, takes the common data from the input and
 * pushes the entity to the chunk. An unknown code returns false before the input is touched.
 */
#include <memory>
#include <utility>

#include "entities/extended_entity.hpp"
#include "entities/ole2_frame.hpp"
#include "entities/tolerance.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/frames.hpp"

namespace drevanto::io::dwg {

namespace {

void decode_tolerance_arm(EntityArmInput& in) {
  ToleranceData body = read_tolerance(in.stream, in.ctx.reader->dwg_version());
  auto e = std::make_shared<entities::Tolerance>();
  e->insertion_point = body.insertion_point;
  e->direction = body.x_direction;
  e->normal = body.normal;
  e->text = std::move(body.tolerance_text);
  e->text_height = body.text_height;
  e->dimension_gap = body.dimension_gap;
  e->legacy_value = body.legacy_word;
  // The handle has to be kept, because it is the only link to the style until the name is filled
  // in.
  e->dimension_style_handle = body.dimstyle_handle;
  // The post pass names the style from the handle once the dimension styles are known.
  e->dimension_style_name.clear();
  e->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(e));
}

void decode_ole2frame_arm(EntityArmInput& in) {
  Ole2FrameData body = read_ole2frame(in.stream, in.ctx.reader->dwg_version());
  auto e = std::make_shared<entities::Ole2Frame>();
  e->storage = std::move(body.ole_payload.storage);
  e->data = std::move(body.ole_payload.data);
  e->upper_left = body.ole_payload.upper_left;
  e->lower_right = body.ole_payload.lower_right;
  // Flags 1 and 3 are kept as they are and every other value becomes 2, so 0 and 7 both give
  // object type 2.
  e->object_type = body.ole_flags == 1 ? 1 : body.ole_flags == 3 ? 3 : 2;
  e->mode = body.ole_mode;
  // Only mode 1 sets the tile mode; the mode itself is stored unchanged above, so other values are
  // not lost.
  e->tile_mode = body.ole_mode == 1 ? 1 : 0;
  e->trailing_byte = body.ole_extra_byte;
  e->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(e));
}

// Stores flags and mode as read, without the mapping that the OLE2 arm applies, in an
// ExtendedEntity and not in a type of its own.
void decode_ole_frame_arm(EntityArmInput& in) {
  OleFrameData body = read_ole_frame(in.stream, in.ctx.reader->dwg_version());
  auto e = std::make_shared<entities::ExtendedEntity>();
  e->extended_kind = entities::ExtendedEntityKind::OleFrame;
  e->ole_frame = entities::OleFrameContent{body.ole_flags, body.ole_mode, std::move(body.ole_payload)};
  e->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(e));
}

}  // namespace

bool decode_frame_entity_arm(EntityArmInput& in) {
  switch (static_cast<std::uint16_t>(in.type_code)) {
    case 43:
      decode_ole_frame_arm(in);
      return true;
    case 46:
      decode_tolerance_arm(in);
      return true;
    case 74:
      decode_ole2frame_arm(in);
      return true;
    default:
      return false;
  }
}

}  // namespace drevanto::io::dwg
