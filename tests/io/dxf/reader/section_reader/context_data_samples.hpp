/*
 * Builds a fixed list of object context data records, from a bare annotation scale to multileader
 * contexts, for tests that write records and read them back. One helper gives each record the same
 * frame and a handle of its own, then stores the payload that belongs to the kind. Payload objects
 * are passed by value, so the code below goes on changing and reusing them for later records.
 */
#pragma once
// One object-context-data record of every kind, with data in every field the writer writes.
#include <numbers>
#include <utility>
#include <variant>
#include <vector>

#include "objects/context_data.hpp"

namespace drevanto::testing {

inline std::vector<objects::ObjectContextData> context_data_of_every_kind(Handle first_handle, Handle owner, Handle scale = 0xA0) {
  using objects::ContextDataKind;
  using objects::ObjectContextData;
  constexpr double kPi = std::numbers::pi;
  std::vector<ObjectContextData> objects;
  // The kind and the payload are set separately and not checked against each other, so a new call
  // has to pair them correctly.
  auto add = [&](ContextDataKind kind, auto data) {
    ObjectContextData o;
    // The list's size before the push is the offset. The seventeen records therefore take
    // consecutive handles: starting at 0x100, the last one is 0x110. A caller must keep that range
    // free of other objects.
    o.handle = first_handle + objects.size();
    o.owner = owner;
    o.reactors = {owner};
    o.class_version = 3;
    o.is_default = true;
    o.scale_handle = scale;
    o.context_kind = kind;
    o.data = std::move(data);
    objects.push_back(std::move(o));
  };
  add(ContextDataKind::AnnotationScale, std::monostate{});
  add(ContextDataKind::BlockReference, objects::BlockReferenceContextData{0.5, {1, 2, 3}, {2, 2, 2}});
  add(ContextDataKind::Text, objects::TextContextData{1, 0.25, {1, 2}, {3, 4}});
  objects::MTextContextData mtext;
  mtext.attachment = 5;
  mtext.sizes = {1, 2, 3, 4};
  mtext.column_type = 2;
  mtext.columns = objects::MTextColumnData{2, 3.0, 0.5, false, true, {1.5, 2.5}};
  add(ContextDataKind::MText, mtext);
  // Covers the dimension sub-kinds by their numeric values 0 to 5. A sub-kind with a higher number
  // would need this bound raised.
  for (int k = 0; k <= 5; ++k) {
    objects::DimensionContextData d;
    d.sub_kind = static_cast<objects::DimensionContextKind>(k);
    d.block_handle = 0x1A3;
    d.text_location = {4, 5};
    d.flag70 = true;
    d.byte280 = 44;
    d.first_point = {1, 2, 3};
    d.second_point = {4, 5, 6};
    add(ContextDataKind::Dimension, d);
  }
  objects::MTextAttributeContextData attr;
  attr.horizontal_mode = 1;
  attr.rotation = kPi / 2;
  attr.enabled = true;
  // Version, default flag and scale differ from the 3, true and scale of the outer record, so a
  // swap of the inner and outer frame shows after a round trip.
  attr.embedded = objects::EmbeddedMTextContext{4, false, 0xB1, mtext};
  add(ContextDataKind::MTextAttribute, attr);
  add(ContextDataKind::Leader, objects::LeaderContextData{{{1, 1, 0}, {2, 2, 0}}, {1, 0, 0}, true, {5, 5, 5}, {6, 6, 6}});
  add(ContextDataKind::FeatureControlFrame, objects::FeatureControlFrameContextData{{1, 2, 3}, {0, 1, 0}});
  objects::HatchContextData hatch;
  hatch.pattern_lines.push_back({kPi / 4, {1, 2}, {3, 4}, {0.5, -0.25}});
  hatch.scale = 2;
  hatch.elevation_point = {0, 0, 7};
  entities::SplineEdge spline;
  spline.knots = {0, 0, 1, 1};
  spline.control_points = {{0, 0, 1}, {1, 1, 1}};
  spline.fit_points = {{0, 0}, {1, 1}};
  spline.start_tangent = {1, 0};
  hatch.loops.push_back({1, false, std::vector<entities::BoundaryEdge>{entities::LineEdge{{0, 0}, {1, 0}},
                                                                     entities::CircularArcEdge{{0, 0}, 1, 0, kPi, true},
                                                                     entities::EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0, 90, false},
                                                                     spline}});
  hatch.loops.push_back({2, false, std::vector<entities::BoundaryEdge>{entities::PolylineEdge{{{0, 0, 0.5}, {1, 0, 0}}, true}}});
  // A loop with its flag set has no edge list at all, which is not the same as an empty one.
  hatch.loops.push_back({1, true, std::nullopt});
  add(ContextDataKind::HatchScale, hatch);
  // The view is filled in only now. The HatchScale record above already holds its own copy,
  // without these values.
  hatch.view = {0xC5, {1, 2, 3}, kPi / 2, true};
  add(ContextDataKind::HatchView, hatch);

  entities::MultiLeaderContext text_content;
  text_content.has_text = true;
  text_content.text = "Note\\Pline two";
  text_content.text_location = {1, 2, 0};
  text_content.column_type = 2;
  text_content.column_sizes = {1.5, 2.5};
  text_content.text_color = Color::index(3);
  text_content.background_color = Color::true_color(10, 20, 30);
  entities::LeaderRoot root;
  root.has_last_line_point = true;
  root.has_dogleg_vector = true;
  root.last_line_point = {3, 4, 0};
  root.dogleg_vector = {1, 0, 0};
  root.dogleg_length = 0.5;
  root.breaks = {{{1, 1, 0}, {2, 2, 0}}};
  root.attachment_direction = 1;
  entities::LeaderLine line;
  line.points = {{0, 0, 0}, {3, 4, 0}};
  line.line_type = 1;
  line.color = Color::by_layer();
  line.line_weight = LineWeight::value(25);
  entities::LeaderLineExtras& x = line.extras.value_or_emplace();
  x.arrowhead_size = 0.25;
  x.breaks = {{{{{0.5, 0.5, 0}, {0.7, 0.7, 0}}, {{1.5, 1.5, 0}, {1.7, 1.7, 0}}}, 0}, {{{{2.5, 2.5, 0}, {2.7, 2.7, 0}}}, 1}};
  // The pairs of the first break are held a second time in this field. It has to follow any change
  // to the breaks above.
  x.point_pairs = x.breaks.front().pairs;
  x.break_count = 2;
  root.lines = {line};
  // The first line was copied into the root, so the variable can be reused. The second line shares
  // its points and colour but gets index 1 and fresh extras without breaks.
  line.index = 1;
  line.extras = entities::LeaderLineExtras{.arrowhead_size = 0.25};
  root.lines.push_back(line);
  text_content.leader_roots = {root};
  text_content.text_top_attachment = 1;
  add(ContextDataKind::MultiLeader, text_content);
  // A second multileader record, since one context here carries text and the other a block.
  entities::MultiLeaderContext block_content;
  block_content.has_block = true;
  block_content.block_location = {5, 6, 0};
  block_content.block_scale = {2, 2, 2};
  block_content.block_color = Color::by_block();
  block_content.block_transform[3] = 5.0;
  block_content.plane_origin = {1, 1, 0};
  add(ContextDataKind::MultiLeader, block_content);
  return objects;
}

}  // namespace drevanto::testing
