/*
 * Reads a tolerance record, where versions up to AC12 put a word, the text height and the
 * dimension gap ahead of the fields that all versions share.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/frames.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

ToleranceData read_tolerance(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  ToleranceData out;
  if (version <= DwgVersion::AC12) {
    out.legacy_word = bs(r);
    out.text_height = bd(r);
    out.dimension_gap = bd(r);
  }
  out.insertion_point = bd3(r);
  out.x_direction = bd3(r);
  out.normal = bd3(r);
  out.tolerance_text = t(r);
  out.dimstyle_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
