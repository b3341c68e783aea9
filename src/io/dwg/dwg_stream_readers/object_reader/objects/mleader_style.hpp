/*
 * Defines the stored form of an MLEADERSTYLE body and declares the two steps around it: filling it
 * from the stream, then turning it into the document's style. The defaults matter, because a field
 * that the version at hand does not store carries its default through to the model. Codes are kept
 * here as stored, and conversion waits for the second step.
 */
#pragma once
#include <cstdint>
#include <string>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/styles.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

// The body of an MLEADERSTYLE record as stored; the DXF group of each field in brackets.
struct MLeaderStyleData {
  std::int16_t content_type = 0;            // 170
  std::int16_t multileader_draw_order = 0;  // 171
  std::int16_t leader_draw_order = 0;       // 172
  std::int32_t max_leader_points = 0;       // 90
  double first_segment_angle = 0.0;         // 40
  double second_segment_angle = 0.0;        // 41
  std::int16_t leader_type = 0;             // 173
  Color leader_line_color;                  // 91
  Handle leader_linetype_handle = 0;        // 340
  // The raw stored integer; multileader_line_weight converts it on the way to the model.
  std::int32_t leader_line_weight = 0;      // 92
  bool enable_landing = false;              // 290
  double landing_gap = 0.0;                 // 42
  bool enable_dogleg = false;               // 291
  double dogleg_length = 0.0;               // 43
  std::string description;                  // 3
  Handle arrowhead_handle = 0;              // 341
  double arrowhead_size = 0.0;              // 44
  std::string default_text;                 // 300
  Handle text_style_handle = 0;             // 342
  std::int16_t text_left_attachment = 0;    // 174
  std::int16_t text_right_attachment = 0;   // 178
  std::int16_t text_angle_type = 0;         // 175
  std::int16_t text_alignment = 0;          // 176
  Color text_color;                         // 93
  double text_height = 0.0;                 // 45
  bool text_frame = false;                  // 292
  bool text_align_always_left = false;      // 297
  double align_space = 0.0;                 // 46
  Handle block_handle = 0;                  // 343
  Color block_color;                        // 94
  // The three groups belong to x, y and z in that order, which is also the order in the stream.
  Vector3 block_scale;                      // 47, 49, 140
  bool enable_block_scale = false;          // 293
  double block_rotation = 0.0;              // 141
  bool enable_block_rotation = false;       // 294
  std::int16_t block_connection = 0;        // 177
  double scale_factor = 0.0;                // 142
  // Declared before annotative, and with the lower group number, but read after it.
  bool property_changed = false;            // 295
  bool annotative = false;                  // 296
  double break_gap = 0.0;                   // 143
  // This and the next two are stored from AC24 on and stay 0 for older families, while the left
  // and right attachments above are read for every family.
  std::int16_t text_attachment_direction = 0;  // 271
  std::int16_t bottom_attachment = 0;          // 272
  std::int16_t top_attachment = 0;             // 273
  // Read only when the DXF version is AC1027 or later, otherwise false; the model receives it as
  // text_extended.
  bool extended_flag = false;                  // 298, not interpreted
  // Declared last but read first, and only from AC24 on. Older families report the default of 2,
  // so changing it changes the version their styles carry.
  std::int16_t style_version = 2;              // 179
};

// Reads the body behind the common object data; stream faults stay in the reader's error slot.
MLeaderStyleData read_multileader_style(DwgMergedReader& reader, DwgVersion version, DxfVersion dxf_version);

// The document's style from the stored body: codes mapped into the model's value domains.
objects::MLeaderStyle mleader_style_from_data(const MLeaderStyleData& d);

}  // namespace drevanto::io::dwg
