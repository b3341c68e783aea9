#pragma once
// Multileader bodies written field by field, for the reader and arm tests.
#include <cstdint>

#include "record_builder.hpp"

namespace drevanto::io::dwg::test {

struct MLeaderSample {
  std::int32_t root_count = 1;    // the stored root count
  std::int16_t left_attachment = 1;
  std::int16_t text_alignment = 1;  // the text content's alignment code
  std::int16_t flow_direction = 5;
  std::int16_t spacing_style = 2;
  bool text = true;
  bool block_bit_after_text = true;  // a stray set bit where a block flag would stand
  std::int32_t info_count = 2;
  std::int32_t line_weight = 50;  // R2010+ per-line weight
  // Entity level.
  std::int16_t leader_line_type = 2;
  std::int32_t leader_line_weight = -2;
  std::int32_t override_count = 1;  // before R2010
  std::int32_t label_count = 1;
  std::int16_t content_type = 2;
};

// One leader root: one line of two points with `info_count` break records.
inline void write_leader_root(FieldWriter& m, FieldWriter& h, const MLeaderSample& s) {
  const bool r2010 = m.family() >= DwgVersion::AC24;
  m.b(true);
  m.b(true);
  m.bd3({18.0, 14.5, 0.0});
  m.bd3({-1.0, 0.0, 0.0});
  m.bl(1);  // root break pairs
  m.bd3({1, 1, 0});
  m.bd3({2, 2, 0});
  m.bl(0);     // leader index
  m.bd(0.36);  // landing distance
  m.bl(1);     // lines
  m.bl(2);
  m.bd3({20.0, 13.0, 0.0});
  m.bd3({21.0, 12.0, 0.0});
  m.bl(s.info_count);
  for (std::int32_t i = 0; i < s.info_count && i < 4; ++i) {
    m.bl(7 + i);  // segment index
    m.bl(1);
    m.bd3({static_cast<double>(i), 0, 0});
    m.bd3({static_cast<double>(i), 1, 0});
  }
  m.bl(3);  // line index
  if (r2010) {
    m.bs(5);  // leader type: any other value is straight
    m.cmc_index(3);
    h.h(0x15);
    m.bl(s.line_weight);
    m.bd(0.25);
    h.h(0);
    m.bl(4);
  }
  if (r2010) m.bs(1);  // attachment direction
}

inline void write_context(FieldWriter& m, FieldWriter& t, FieldWriter& h, const MLeaderSample& s) {
  const bool r2010 = m.family() >= DwgVersion::AC24;
  m.bl(s.root_count);
  for (std::int32_t i = 0; i < s.root_count && i < 4; ++i) write_leader_root(m, h, s);
  m.bd(1.0);
  m.bd3({16.7, 14.5, 0.0});
  m.bd(0.18);
  m.bd(0.18);
  m.bd(0.09);
  m.bs(s.left_attachment);
  m.bs(12);  // right attachment out of range
  m.bs(0);   // text align type
  m.bs(1);   // attachment type: vertical
  m.b(s.text);
  if (s.text) {
    t.t("LEADER");
    m.bd3({0, 0, 1});
    h.h(0x11);
    m.bd3({17.7, 14.6, 0.0});
    m.bd3({1, 0, 0});
    m.bd(0.0);
    m.bd(2.0);
    m.bd(0.5);
    m.bd(1.0);
    m.bs(s.spacing_style);
    m.cmc_index(1);
    m.bs(s.text_alignment);
    m.bs(s.flow_direction);
    m.cmc_index(2);
    m.bd(1.5);
    m.bl(0);
    m.b(false);
    m.b(false);
    m.bs(0);
    m.b(false);
    m.bd(0.0);
    m.bd(0.0);
    m.b(false);
    m.bl(2);
    m.bd(3.0);
    m.bd(4.0);
    m.b(true);
    m.b(s.block_bit_after_text);  // the extra text flag
  } else {
    m.b(false);  // no block content
  }
  m.bd3({20.3, 13.7, 0.0});
  m.bd3({1, 0, 0});
  m.bd3({0, 1, 0});
  m.b(false);
  if (r2010) {
    m.bs(9);
    m.bs(10);
  }
}

inline void write_multileader_body(FieldWriter& m, FieldWriter& t, FieldWriter& h, const MLeaderSample& s,
                                   DxfVersion v) {
  const bool r2010 = m.family() >= DwgVersion::AC24;
  if (r2010) m.bs(2);
  write_context(m, t, h, s);
  h.h(0xD8);  // style
  m.bl(279552);
  m.bs(s.leader_line_type);
  m.cmc_index(5);
  h.h(0x16);  // line type
  m.bl(s.leader_line_weight);
  m.b(true);
  m.b(true);
  m.bd(0.36);
  h.h(0x14);  // arrowhead
  m.bd(0.18);
  m.bs(s.content_type);
  h.h(0x11);  // text style
  m.bs(11);   // text left attachment out of range
  m.bs(1);
  m.bs(7);  // text angle type
  m.bs(2);
  m.cmc_index(6);
  m.b(false);
  h.h(0);  // block content
  m.cmc_index(7);
  m.bd3({1, 1, 1});
  m.bd(0.0);
  m.bs(1);
  m.b(false);
  if (!r2010) {
    m.bl(s.override_count);
    for (std::int32_t i = 0; i < s.override_count && i < 2; ++i) {
      m.b(i == 0);  // the first one falls back to the style's arrowhead
      h.h(0x30 + static_cast<std::uint64_t>(i));
    }
  }
  m.bl(s.label_count);
  // A hostile count is written without its items.
  for (std::int32_t i = 0; i < s.label_count && i < 2; ++i) {
    h.h(0);
    t.t("A");
    m.bs(4);
    m.bd(2.5);
  }
  m.b(false);
  m.bs(0);
  m.bs(3);
  m.bd(1.0);
  if (r2010) {
    m.bs(1);
    m.bs(12);
    m.bs(9);
  }
  if (v > DxfVersion::AC1024) m.b(true);
}

}  // namespace drevanto::io::dwg::test
