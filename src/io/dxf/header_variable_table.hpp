#pragma once
// The one table of header variables (header_variables.def): the HEADER reader finds a name's
// reading and field in it, the writer walks its written rows in order. A variable added once is
// read and written alike.
#include <cstdint>
#include <string_view>
#include <variant>

#include "document/header_variables.hpp"

namespace drevanto::io::dxf {

// How the reader takes a variable's value.
enum class HeaderReading : std::uint8_t {
  Real, Angle, SkTolerance, Int16, Int32, Int64, Clamp02, OneFlag, Boolean, Colour, Character, Text,
  CodePage, Handle, Point2, Point3, Version, Drop,
};

// How the writer writes it: None leaves it out of the file.
enum class HeaderWriting : std::uint8_t {
  None,
  AcadVersion,   // the target's release name
  MaintVersion,  // 90 377 for AC1032, else 70 0
  HandleSeed,    // the section writer's seed, not the field
  Point3,        // codes 10, 20, 30
  Point2,        // codes 10, 20
  Flag,          // i16 0 or 1
  FlagByte,      // byte 0 or 1
  Int16,
  LowWord,       // low 16 bits of a 32-bit value
  Clamp02,       // i16 clamped to 0..2
  Clamp02Byte,   // byte clamped to 0..2
  Real,
  Angle,         // radians held, degrees written
  Text,
  Colour,        // the colour number
  LineWeight,    // a valid line weight, else -1
  Bool,          // the boolean primitive
  Character,     // the character's code
  UtcCreate,     // the UTC date, or $TDCREATE's when it is 0
  UtcUpdate,     // the UTC date, or $TDUPDATE's when it is 0
};

// When the writer writes it.
enum class HeaderGate : std::uint8_t {
  Always,
  R2000,          // from AC1015 on
  R2007,          // from AC1021 on
  StyleName,      // not empty and not "standard" in any case
  NonEmptyR2000,  // from AC1015 on, not empty
};

using HeaderField =
    std::variant<std::monostate, double document::HeaderVariables::*, std::int16_t document::HeaderVariables::*,
                 std::int32_t document::HeaderVariables::*, std::uint64_t document::HeaderVariables::*,
                 bool document::HeaderVariables::*, Color document::HeaderVariables::*,
                 char32_t document::HeaderVariables::*, std::string document::HeaderVariables::*,
                 Vector2 document::HeaderVariables::*, Vector3 document::HeaderVariables::*>;

struct HeaderVariableRow {
  std::string_view name;
  HeaderReading reading;
  HeaderField field;
  HeaderWriting writing;
  std::int16_t code;  // the value group's code (the first of a point's)
  HeaderGate gate;
};

inline constexpr HeaderVariableRow kHeaderVariables[] = {
#define DXF_HEADER_VAR(name, reading, field, writing, code, gate)                             \
  {name, HeaderReading::reading, HeaderField{&document::HeaderVariables::field}, HeaderWriting::writing, code, \
   HeaderGate::gate},
#define DXF_HEADER_READ(name, reading, field) \
  {name, HeaderReading::reading, HeaderField{&document::HeaderVariables::field}, HeaderWriting::None, 0, HeaderGate::Always},
#define DXF_HEADER_SPECIAL(name, reading, writing, code, gate) \
  {name, HeaderReading::reading, HeaderField{}, HeaderWriting::writing, code, HeaderGate::gate},
#include "io/dxf/header_variables.def"
#undef DXF_HEADER_VAR
#undef DXF_HEADER_READ
#undef DXF_HEADER_SPECIAL
};

// The field type each writing form takes (std::monostate: none).
template <typename T>
constexpr bool holds(const HeaderField& f) {
  return std::holds_alternative<T document::HeaderVariables::*>(f);
}
constexpr bool writing_fits_field(const HeaderVariableRow& r) {
  using W = HeaderWriting;
  switch (r.writing) {
    case W::None: return true;
    case W::AcadVersion:
    case W::MaintVersion: return std::holds_alternative<std::monostate>(r.field);
    case W::HandleSeed: return holds<std::uint64_t>(r.field);
    case W::Point3: return holds<Vector3>(r.field);
    case W::Point2: return holds<Vector2>(r.field);
    case W::Flag:
    case W::FlagByte:
    case W::Bool: return holds<bool>(r.field);
    case W::Int16:
    case W::Clamp02:
    case W::Clamp02Byte:
    case W::LineWeight: return holds<std::int16_t>(r.field);
    case W::LowWord: return holds<std::int32_t>(r.field);
    case W::Real:
    case W::Angle:
    case W::UtcCreate:
    case W::UtcUpdate: return holds<double>(r.field);
    case W::Text: return holds<std::string>(r.field);
    case W::Colour: return holds<Color>(r.field);
    case W::Character: return holds<char32_t>(r.field);
  }
  return false;
}
constexpr bool every_writing_fits() {
  for (const HeaderVariableRow& r : kHeaderVariables)
    if (!writing_fits_field(r)) return false;
  return true;
}
static_assert(every_writing_fits(), "a written header variable's form does not fit its field");

}  // namespace drevanto::io::dxf
