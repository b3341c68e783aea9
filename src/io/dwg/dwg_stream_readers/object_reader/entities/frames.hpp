#pragma once
// TOLERANCE, OLE2FRAME and OLEFRAME bodies: a feature-control frame and the two kinds of frame
// that embed OLE data. Like the other body readers they never fail on their own; problems stay in
// the record's error slots.
#include <cstdint>
#include <string>

#include "entities/ole2_frame.hpp"
#include "entities/structured_storage.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

struct ToleranceData {
  // R13 and R14 only; the other releases keep these defaults.
  std::int16_t legacy_word = 0;
  double text_height = 0.18;
  double dimension_gap = 0.09;
  Vector3 insertion_point;
  Vector3 x_direction;
  Vector3 normal;
  std::string tolerance_text;
  Handle dimstyle_handle = 0;
};

struct Ole2FrameData {
  std::int16_t ole_flags = 0;
  std::int16_t ole_mode = 0;  // R2000+
  // The data bytes decoded; the bytes themselves are not kept.
  entities::Ole2Frame::DecodedPayload ole_payload;
  std::uint8_t ole_extra_byte = 0;  // R2000+
};

struct OleFrameData {
  std::int16_t ole_flags = 0;
  std::int16_t ole_mode = 0;  // R2000+
  entities::StructuredStoragePayload ole_payload;
};

ToleranceData read_tolerance(DwgMergedReader& reader, DwgVersion version);
Ole2FrameData read_ole2frame(DwgMergedReader& reader, DwgVersion version);
OleFrameData read_ole_frame(DwgMergedReader& reader, DwgVersion version);

}  // namespace drevanto::io::dwg
