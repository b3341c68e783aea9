/*
 * Reads a linetype record: its dash segments, the text area they point into, and one handle per
 * segment. Texts are filled in only after all segments are read, because the area follows them in
 * the stream.
 */
#include <algorithm>
#include <span>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"

namespace drevanto::io::dwg {

namespace {
constexpr std::size_t kLegacyTextArea = 256;
constexpr std::size_t kUnicodeTextArea = 512;
// With this bit set, shape_code is a byte offset into the text area.
constexpr bool has_text(const LinetypeSegment& s) { return (s.shape_flag & 0x2) != 0; }
}  // namespace

LinetypeBody read_linetype(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  LinetypeBody out;
  out.name = t(r);
  out.xref_dependent = read_table_entry_flags(r, version).xref_dependent();
  out.description = t(r);
  out.pattern_length = bd(r);
  out.alignment = rc(r);
  const unsigned count = rc(r);
  out.segments.reserve(count);  // at most 255 by its encoding
  for (unsigned i = 0; i < count && !r.any_error(); ++i) {
    LinetypeSegment s;
    s.length = bd(r);
    s.shape_code = bs(r);
    s.offset_x = rd(r);
    s.offset_y = rd(r);
    s.scale = bd(r);
    s.rotation = bd(r);
    s.shape_flag = bs(r);
    out.segments.push_back(std::move(s));
  }
  if (version < DwgVersion::AC21) {
    const std::vector<std::uint8_t> area = bytes(r, kLegacyTextArea);
    // A short read leaves the texts empty, so the offsets below cannot run past the area.
    if (area.size() == kLegacyTextArea) {
      for (auto& s : out.segments) {
        // A negative offset names no text: raised to 0 it would take another segment's.
        if (!has_text(s) || s.shape_code < 0) continue;
        // Offsets past the area are moved to its last byte: 300 is read at 255. The text runs to
        // the next zero byte or the area's end.
        const auto start = static_cast<std::size_t>(std::min<int>(s.shape_code, 255));
        const auto begin = area.begin() + static_cast<std::ptrdiff_t>(start);
        const auto end = std::find(begin, area.end(), std::uint8_t{0});
        s.text = r.main().decode_legacy_text(std::span<const std::uint8_t>(&*begin, static_cast<std::size_t>(end - begin)));
      }
    }
  } else if (std::any_of(out.segments.begin(), out.segments.end(), has_text)) {
    const std::vector<std::uint8_t> area = bytes(r, kUnicodeTextArea);
    if (area.size() == kUnicodeTextArea) {
      for (auto& s : out.segments) {
        // A character takes two bytes, so 510 is the last offset with room for one.
        if (!has_text(s) || s.shape_code < 0 || s.shape_code > 510) continue;
        // Searches for a zero pair in steps of two. With offset 4 and bytes 41 00 42 00 00 00 it
        // stops at 8 and the text is "AB"; the zero half of a letter does not end it.
        std::size_t end = static_cast<std::size_t>(s.shape_code);
        while (end + 1 < kUnicodeTextArea && (area[end] | area[end + 1]) != 0) end += 2;
        append_utf16le_as_utf8(std::span<const std::uint8_t>(area).subspan(static_cast<std::size_t>(s.shape_code),
                                                                             end - static_cast<std::size_t>(s.shape_code)),
                               s.text);
      }
    }
  }
  out.xref_block_handle = h(r);
  out.segment_handles.reserve(out.segments.size());
  for (std::size_t i = 0; i < count && !r.any_error(); ++i) out.segment_handles.push_back(h(r));
  return out;
}

}  // namespace drevanto::io::dwg
