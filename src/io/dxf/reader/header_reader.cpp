/*
 * Reads the body of the HEADER section into the document's header variables. Each 9/name pair
 * picks a row of the variable table; the row says how its values are read and which field takes
 * them. Numeric values that do not suit their row leave the field as it was, and the values of
 * unknown variables are dropped. The version and code page variables also change how the stream
 * decodes the text that follows.
 */
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "io/dxf/header_variable_table.hpp"
#include "io/dxf/reader/section_reader.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using document::HeaderVariables;
using HV = HeaderVariables;

using Reading = HeaderReading;
using Field = HeaderField;
using HeaderVar = HeaderVariableRow;

const HeaderVar* find_var(std::string_view name) {
  // Built on the first call and not deleted, so lookups stay valid until the program ends. If a
  // name occurred twice in the table, the first row would win, since emplace keeps the existing
  // entry.
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string_view, const HeaderVar*>();
    for (const HeaderVar& v : kHeaderVariables) m->emplace(v.name, &v);
    return m;
  }();
  const auto it = index->find(name);
  return it == index->end() ? nullptr : it->second;
}

template <typename T>
T& field_of(HV& h, const Field& f) {
  // std::get throws when the field is of another type, so the reading and the field type of a
  // table row must agree.
  return h.*std::get<T HV::*>(f);
}

// A one-value variable's pair applied to its field.
void apply_value(HV& h, const HeaderVar& v, const DxfCodePair& p) {
  switch (v.reading) {
    case Reading::Real:
      if (p.is_real()) field_of<double>(h, v.field) = p.real;
      break;
    case Reading::Angle:
      if (p.is_real()) field_of<double>(h, v.field) = p.real * kDegreesToRadians;
      break;
    case Reading::SkTolerance:
      // The finite test comes first because NaN fails both comparisons and would be stored.
      // Infinity and NaN give 0.5, -2 gives 0 and 7 gives 1.
      if (p.is_real())
        field_of<double>(h, v.field) = !std::isfinite(p.real) ? 0.5 : p.real < 0.0 ? 0.0 : p.real > 1.0 ? 1.0 : p.real;
      break;
    case Reading::Int16:
      if (const auto i = p.as_int16()) field_of<std::int16_t>(h, v.field) = *i;
      break;
    case Reading::Int32:
      if (const auto i = p.as_int32()) field_of<std::int32_t>(h, v.field) = *i;
      break;
    case Reading::Int64:
      // A negative number keeps its bit pattern: -1 is stored as the largest 64-bit value.
      if (p.is_integer()) field_of<std::uint64_t>(h, v.field) = static_cast<std::uint64_t>(p.integer);
      break;
    case Reading::Clamp02:
      if (const auto i = p.as_int16()) field_of<std::int16_t>(h, v.field) = std::clamp<std::int16_t>(*i, 0, 2);
      break;
    case Reading::OneFlag:
      // The field is written in every case: 1 or a true boolean sets it, while 2 or unparsed text
      // clears it.
      field_of<bool>(h, v.field) = (p.is_integer() && p.integer == 1) || (p.is_bool() && p.boolean);
      break;
    case Reading::Boolean:
      // Only a pair parsed as a boolean can set this; an integer 1 clears it, unlike in the case
      // above.
      field_of<bool>(h, v.field) = p.is_bool() && p.boolean;
      break;
    case Reading::Colour:
      if (const auto i = p.as_int16()) field_of<Color>(h, v.field) = Color::from_index(*i);
      break;
    case Reading::Character:
      // Keeps the low byte, so -1 becomes 255 and 300 becomes 44.
      if (const auto i = p.as_int16()) field_of<char32_t>(h, v.field) = static_cast<char32_t>(*i & 0xFF);
      break;
    case Reading::Text:
    case Reading::CodePage:
      field_of<std::string>(h, v.field) = p.value;
      break;
    case Reading::Handle:
      if (const auto x = p.as_handle()) field_of<std::uint64_t>(h, v.field) = *x;
      break;
    // The points and the version are handled in read_header; a dropped variable has its pair read
    // and nothing stored.
    case Reading::Point2:
    case Reading::Point3:
    case Reading::Version:
    case Reading::Drop:
      break;
  }
}

}  // namespace

Result<void> SectionReader::read_header(document::CadDocument& doc) {
  // The version and code page may come in either order. This flag lets a version read second apply
  // the code page that was read before it.
  bool code_page_read = false;
  auto switch_to_code_page = [&] {
    // A name with no known encoding leaves the stream's decoding unchanged.
    if (const auto e = encoding_from_code_page(doc.header.dwgcodepage)) stream.set_encoding(*e);
  };
  for (;;) {
    auto next = stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) return {};
    DxfCodePair& p = **next;
    if (p.is(0, "ENDSEC")) return {};
    if (p.code != 9) continue;

    const HeaderVar* var = find_var(p.value);
    if (var == nullptr) {
      // Unknown variable: its values up to the next 0 or 9 pair are dropped.
      for (;;) {
        auto skip = stream.read_pair();
        if (!skip) return Unexpected(skip.error());
        if (!*skip) return {};
        if ((*skip)->code == 0 || (*skip)->code == 9) {
          // Put back so that the outer loop sees the next variable name or the end of the section.
          stream.push_back(std::move(**skip));
          break;
        }
      }
      continue;
    }

    if (var->reading == Reading::Point2) {
      Vector2& pt = field_of<Vector2>(doc.header, var->field);
      // The code picks the coordinate, not the position: 10 goes to x and 20 to y. A value that is
      // not a real number still uses up one of the two reads.
      for (int i = 0; i < 2; ++i) {
        auto v = stream.read_pair();
        if (!v) return Unexpected(v.error());
        if (!*v) return {};
        if (!(*v)->is_real()) continue;
        ((*v)->code % 100 < 20 ? pt.x : pt.y) = (*v)->real;
      }
      continue;
    }
    if (var->reading == Reading::Point3) {
      Vector3& pt = field_of<Vector3>(doc.header, var->field);
      for (int i = 0; i < 3; ++i) {
        auto v = stream.read_pair();
        if (!v) return Unexpected(v.error());
        if (!*v) return {};
        const std::int32_t r = (*v)->code % 100;
        // A point may have fewer than three coordinates. The 9 pair that follows two of them falls
        // outside 10 to 39, so it is put back for the next variable and z keeps its value.
        if (r < 10 || r > 39) {
          stream.push_back(std::move(**v));
          break;
        }
        if ((*v)->is_real()) (r < 20 ? pt.x : r < 30 ? pt.y : pt.z) = (*v)->real;
      }
      continue;
    }

    auto v = stream.read_pair();
    if (!v) return Unexpected(v.error());
    if (!*v) continue;  // the next read ends the section
    const DxfCodePair& value = **v;
    switch (var->reading) {
      case Reading::Version:
        doc.version = parse_dxf_version(value.value).value_or(DxfVersion::Unknown);
        // Versions after AC1018 do not use the code page, so an encoding set earlier is cleared.
        if (doc.version > DxfVersion::AC1018) stream.set_encoding(std::nullopt);
        else if (code_page_read) switch_to_code_page();
        break;
      case Reading::CodePage:
        apply_value(doc.header, *var, value);
        if (doc.version <= DxfVersion::AC1018) switch_to_code_page();
        code_page_read = true;
        break;
      default:
        apply_value(doc.header, *var, value);
        break;
    }
  }
}

}  // namespace drevanto::io::dxf::reader
