/*
 * Turns extended data into DXF group pairs: write_xdata walks the records in order and hands each
 * value to write_xdata_value, which picks the text writer's call by the value's kind and passes
 * the value's own group code through.
 */
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer {

using xdata::XDataKind;

WriteResult write_xdata_value(DxfTextWriter& w, const xdata::XDataValue& v) {
  const std::int32_t code = v.code();
  switch (v.kind()) {
    case XDataKind::String:
    case XDataKind::ControlString:
    case XDataKind::LayerName: {
      // A stored text ends at its first NUL, as the CAD program reads it (its padding is not
      // text: written, it would come out as "^@").
      const std::string_view text = v.text();
      // With no NUL, find gives npos and substr keeps the whole text.
      return w.write_string(code, text.substr(0, text.find('\0')));
    }
    case XDataKind::BinaryChunk:
      // One line holds the whole chunk, two hexadecimal digits a byte: 127 bytes give 254 digits.
      return w.write_binary(code, v.bytes());
    case XDataKind::Handle:
      return w.write_handle(code, v.handle_value());
    case XDataKind::Point:
    case XDataKind::WorldPosition:
    case XDataKind::WorldDisplacement:
    case XDataKind::WorldDirection:
      // Three pairs, the code rising by 10: 1011 gives 1011, 1021 and 1031.
      return w.write_point3(code, v.point_value());
    case XDataKind::Real:
    case XDataKind::Distance:
    case XDataKind::ScaleFactor:
      return w.write_double(code, v.real_value());
    case XDataKind::Int16:
      return w.write_i16(code, v.int16_value());
    case XDataKind::Int32:
      return w.write_i32(code, v.int32_value());
  }
  // Reached only by a kind outside the cases above: nothing is written, and no error is reported.
  return {};
}

WriteResult write_xdata(DxfTextWriter& w, std::span<const xdata::ExtendedDataRecord> records) {
  for (const auto& record : records) {
    DXF_TRY(w.write_string(1001, record.application_name));
    for (const auto& v : record.values) DXF_TRY(write_xdata_value(w, v));
  }
  return {};
}

}  // namespace drevanto::io::dxf::writer
