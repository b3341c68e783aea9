/*
 * Writes the HEADER section from the table kHeaderVariables, whose row order is the order in the
 * output. Each row names a variable, a gate that decides whether it is written, and a way of
 * writing that picks the group type and any conversion. Values are read from HeaderVariables
 * through the member pointer in the row, except for a few that come from the arguments or are
 * worked out.
 */
#include "io/dxf/writer/section_writer/header_section.hpp"

#include <algorithm>

#include "io/dxf/header_variable_table.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"

namespace drevanto::io::dxf::writer {
namespace {


// Brings stray values to the nearest end of the range: -1 becomes 0 and 5 becomes 2.
std::uint8_t clamp02(std::int16_t v) { return static_cast<std::uint8_t>(std::clamp<std::int16_t>(v, 0, 2)); }

// Table and multileader style names are left out when empty or "standard" in any case.
bool writes_style_name(std::string_view name) { return !name.empty() && !equals_ascii_ci(name, "standard"); }

}  // namespace

// An Unknown version, or a value outside the enumeration, gives "UNKNOWN".
std::string_view acadver_name(DxfVersion version) {
  switch (version) {
    case DxfVersion::AC1009: return "AC1009";
    case DxfVersion::AC1012: return "AC1012";
    case DxfVersion::AC1014: return "AC1014";
    case DxfVersion::AC1015: return "AC1015";
    case DxfVersion::AC1018: return "AC1018";
    case DxfVersion::AC1021: return "AC1021";
    case DxfVersion::AC1024: return "AC1024";
    case DxfVersion::AC1027: return "AC1027";
    case DxfVersion::AC1032: return "AC1032";
    case DxfVersion::Unknown: break;
  }
  return "UNKNOWN";
}

namespace {

using document::HeaderVariables;

// T must be exactly the type of the member that the row points to, so the gate and writing of a
// row have to match its field.
template <typename T>
const T& field_of(const HeaderVariables& h, const HeaderField& f) {
  return h.*std::get<T HeaderVariables::*>(f);
}

// The release gates rely on DxfVersion values being ordered from old to new. StyleName and
// NonEmptyR2000 also read the field, which must therefore be a string.
bool passes(const HeaderVariableRow& row, const HeaderVariables& h, DxfVersion version) {
  switch (row.gate) {
    case HeaderGate::Always: return true;
    case HeaderGate::R2000: return version >= DxfVersion::AC1015;
    case HeaderGate::R2007: return version >= DxfVersion::AC1021;
    case HeaderGate::StyleName: return writes_style_name(field_of<std::string>(h, row.field));
    case HeaderGate::NonEmptyR2000:
      return version >= DxfVersion::AC1015 && !field_of<std::string>(h, row.field).empty();
  }
  return false;
}

// The value groups of one written variable.
WriteResult write_value(DxfTextWriter& w, const HeaderVariableRow& row, const HeaderVariables& h, DxfVersion version,
                        Handle handle_seed) {
  using W = HeaderWriting;
  const std::int16_t code = row.code;
  const HeaderField& f = row.field;
  switch (row.writing) {
    case W::None: break;
    case W::AcadVersion: return w.write_string(code, acadver_name(version));
    // The release decides both code and type here, a 32-bit 90 for AC1032 and a 16-bit 70
    // otherwise; the code in the row is not used.
    case W::MaintVersion: return version == DxfVersion::AC1032 ? w.write_i32(90, 377) : w.write_i16(70, 0);
    case W::HandleSeed: return w.write_handle(code, handle_seed);
    case W::Point3: return w.write_point3(code, field_of<Vector3>(h, f));
    case W::Point2: return w.write_point2(code, field_of<Vector2>(h, f));
    case W::Flag: return w.write_i16(code, flag_i16(field_of<bool>(h, f)));
    case W::FlagByte: return w.write_byte(code, field_of<bool>(h, f) ? 1 : 0);
    case W::Bool: return w.write_bool(code, field_of<bool>(h, f));
    case W::Int16: return w.write_i16(code, field_of<std::int16_t>(h, f));
    // Keeps the lower 16 bits only: 0x12345 goes out as 0x2345, which is 9029, and 40000 goes out
    // as -25536.
    case W::LowWord: return w.write_i16(code, static_cast<std::int16_t>(field_of<std::int32_t>(h, f) & 0xFFFF));
    case W::Clamp02: return w.write_i16(code, clamp02(field_of<std::int16_t>(h, f)));
    case W::Clamp02Byte: return w.write_byte(code, clamp02(field_of<std::int16_t>(h, f)));
    case W::LineWeight: {
      const std::int16_t v = field_of<std::int16_t>(h, f);
      // A number that is not a known line weight is replaced by -1.
      return w.write_i16(code, is_valid_line_weight(v) ? v : std::int16_t{-1});
    }
    case W::Real: return w.write_double(code, field_of<double>(h, f));
    case W::Angle: return w.write_double(code, field_of<double>(h, f) * kRadToDeg);
    // A UTC time of 0 counts as unset, and the matching time without the UTC part is written in
    // its place.
    case W::UtcCreate: return w.write_double(code, h.tducreate != 0.0 ? h.tducreate : h.tdcreate);
    case W::UtcUpdate: return w.write_double(code, h.tduupdate != 0.0 ? h.tduupdate : h.tdupdate);
    case W::Text: return w.write_string(code, field_of<std::string>(h, f));
    case W::Colour: return w.write_aci_color(code, field_of<Color>(h, f));
    case W::Character:
      // A character above 0xFFFF loses its upper bits, because the group holds 16 bits.
      return w.write_i16(code, static_cast<std::int16_t>(static_cast<std::uint32_t>(field_of<char32_t>(h, f)) & 0xFFFF));
  }
  return {};
}

}  // namespace

WriteResult write_header_variables(DxfTextWriter& w, const document::HeaderVariables& h, DxfVersion version,
                                   Handle handle_seed) {
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "HEADER"));
  for (const HeaderVariableRow& row : kHeaderVariables) {
    // Rows without a way of writing are skipped before the name goes out; otherwise a 9 group
    // would stand in the file with no value after it.
    if (row.writing == HeaderWriting::None || !passes(row, h, version)) continue;
    DXF_TRY(w.write_string(9, row.name));
    DXF_TRY(write_value(w, row, h, version, handle_seed));
  }
  return w.write_string(0, "ENDSEC");
}

}  // namespace drevanto::io::dxf::writer
