/*
 * Decodes the bodies of remote text, arc-aligned text and geographic position markers in stream
 * order. The arc-aligned record keeps six numbers as text, and these go through a strict parser
 * that falls back to 0 instead of reporting an error. Stream errors stay in the reader.
 */
#include <charconv>
#include <cmath>

#include "io/dwg/dwg_stream_readers/object_reader/entities/extended_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

// Takes the whole text or nothing: "2.5" gives 2.5, while "2.5mm", " 2.5", "+2.5" and an empty
// text give 0. std::from_chars ignores the locale, so a decimal comma is not accepted either.
double parse_number_text(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // Infinity and NaN spellings are not numbers of this record.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return 0.0;
  return value;
}

RemoteTextBody read_remote_text(DwgMergedReader& r) {
  using namespace fields;
  RemoteTextBody out;
  out.insertion_point = bd3(r);
  out.normal = bd3(r);
  out.rotation = bd(r);
  out.height = bd(r);
  out.flags = bs(r);
  out.contents = t(r);
  out.style_handle = h(r);
  return out;
}

ArcAlignedTextBody read_arc_aligned_text(DwgMergedReader& r) {
  using namespace fields;
  ArcAlignedTextBody out;
  // The six number texts are split in the stream: three before the other texts and three after
  // them.
  for (std::size_t i = 0; i < 3; ++i) out.number_texts[i] = parse_number_text(t(r));
  for (std::string& text : out.texts) text = t(r);
  for (std::size_t i = 3; i < 6; ++i) out.number_texts[i] = parse_number_text(t(r));
  out.center = bd3(r);
  out.radius = bd(r);
  out.start_angle = bd(r);
  out.end_angle = bd(r);
  out.normal = bd3(r);
  out.color_value = bl(r);
  // Positions 1, 2, 7, 10 and 11 are words; the others are flags.
  std::size_t word = 0;
  // Separate write positions pack the eleven words into two arrays without gaps: position 3 goes
  // to short_flags[0] and position 7 to shorts[2]. The arrays need room for six and five entries.
  std::size_t flag = 0;
  for (int position = 1; position <= 11; ++position) {
    const std::int16_t v = bs(r);
    if (position == 1 || position == 2 || position == 7 || position == 10 || position == 11) {
      out.shorts[word++] = v;
    } else {
      out.short_flags[flag++] = v != 0;
    }
  }
  out.handle = h(r);
  return out;
}

GeoPositionMarkerBody read_geo_position_marker(DwgMergedReader& r, DxfVersion dxf_version) {
  using namespace fields;
  GeoPositionMarkerBody out;
  out.type_value = bl(r);
  out.position = bd3(r);
  out.first_value = bd(r);
  out.text = t(r);
  out.second_value = bd(r);
  out.first_flag = b(r);
  out.byte_value = rc(r);
  out.has_mtext = b(r);
  if (out.has_mtext) out.embedded_mtext = read_embedded_mtext(r, dxf_version);
  return out;
}

}  // namespace drevanto::io::dwg
