// The MULTILEADER arm: the body as read, turned into the entity model's value domains.
#include <memory>
#include <utility>

#include "entities/multileader.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/multileader.hpp"

namespace drevanto::io::dwg {

// Takes the data by value so that the context, the arrowhead overrides and the block attributes
// can be moved. Fields with a limited set of values pass through a normalizer and the rest are
// copied as read. The common data is not set here; the caller has to add it.
entities::MultiLeader multileader_from_data(MultiLeaderData d) {
  using namespace entities;
  MultiLeader m;
  m.version = d.class_version;
  m.context = std::move(d.context);
  m.style_handle = d.style_handle;
  m.property_override_flags = d.property_override_flags;
  // Shares its normalizer with text_angle_type below, so a change to that helper affects both
  // fields.
  m.line_type = normalize_mleader_zero_or_two_else_one(d.leader_line_type);
  m.line_color = d.leader_line_color;
  m.line_type_handle = d.leader_line_type_handle;
  m.line_weight = multileader_line_weight(d.leader_line_weight);
  m.enable_landing = d.enable_landing;
  m.enable_dogleg = d.enable_dogleg;
  // The same length goes by two names: the body calls it landing distance, the entity dogleg
  // length.
  m.dogleg_length = d.landing_distance;
  m.arrowhead_handle = d.arrowhead_handle;
  m.arrowhead_size = d.arrowhead_size;
  m.content_type = normalize_mleader_content_type(d.content_type);
  m.text_style_handle = d.text_style_handle;
  // The left, right, bottom and top attachments share one normalizer, while text_attachment_point
  // has its own and must not be passed through this one.
  m.text_left_attachment = normalize_mleader_text_attachment(d.text_left_attachment);
  m.text_right_attachment = normalize_mleader_text_attachment(d.text_right_attachment);
  m.text_angle_type = normalize_mleader_zero_or_two_else_one(d.text_angle_type);
  m.text_alignment = normalize_mleader_text_alignment(d.text_alignment);
  m.text_color = d.text_color;
  m.enable_frame_text = d.enable_frame_text;
  m.block_content_handle = d.block_content_handle;
  m.block_color = d.block_content_color;
  m.block_scale = d.block_content_scale;
  m.block_rotation = d.block_content_rotation;
  // Uses the same normalizer as text_attachment_direction further down.
  m.block_connection = normalize_mleader_one_else_zero(d.block_content_connection);
  m.enable_annotation_scale = d.enable_annotation_scale;
  m.arrowhead_overrides = std::move(d.arrowhead_overrides);
  m.block_attributes = std::move(d.block_attributes);
  m.text_direction_negative = d.text_direction_negative;
  m.text_align_in_ipe = d.text_align_in_ipe;
  m.text_attachment_point = normalize_mleader_text_attachment_point(d.text_attachment_point);
  m.scale_factor = d.scale_factor;
  m.text_attachment_direction = normalize_mleader_one_else_zero(d.text_attachment_direction);
  m.text_bottom_attachment = normalize_mleader_text_attachment(d.text_bottom_attachment);
  m.text_top_attachment = normalize_mleader_text_attachment(d.text_top_attachment);
  m.extend_leader_to_text = d.extend_leader_to_text;
  return m;
}

// The body is read completely before the entity is built, so the conversion itself never touches
// the stream.
void decode_multileader_arm(EntityArmInput& in) {
  auto data = read_multileader(in.stream, in.ctx.reader->dwg_version(), in.ctx.reader->dxf_version());
  auto m = std::make_shared<entities::MultiLeader>(multileader_from_data(std::move(data)));
  // The converted entity still has default common data, so the record's own must be moved in
  // before the push gives the pointer away.
  m->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(m));
}

}  // namespace drevanto::io::dwg
