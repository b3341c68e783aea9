/*
 * Turns a class's DXF record name into the numeric code its records are decoded under. The name is
 * upper-cased by to_upper, then compared row by row with a constant table, and the first equal row
 * gives the code. No state is kept between calls, so a result depends on the name alone. A name
 * without a row comes back with found false, not as an error.
 */
#include "io/dwg/dwg_stream_readers/object_reader/common.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <string>

namespace drevanto::io::dwg {

namespace {

// Names must be stored in upper case, because the lookup folds only its argument and not the row.
struct NameCode {
  std::string_view name;
  std::uint16_t code;
};

// Fixed codes of kinds that may also be classes, own codes 105-142 for objects and 0xFFE4 up for
// entities; aliases share a code.
constexpr std::array<NameCode, 73> kClassCodes = {{
    {"ACIDBLOCKREFERENCE", 7},
    {"ACDBVIEWREPBLOCKREFERENCE", 7},
    {"OLE2FRAME", 74},
    {"LONG_TRANSACTION", 76},
    {"LWPOLYLINE", 77},
    {"HATCH", 78},
    {"XRECORD", 79},
    {"ACDBPLACEHOLDER", 80},
    {"LAYOUT", 82},
    {"TABLECONTENT", 105},
    {"TABLESTYLE", 106},
    {"ACDBDICTIONARYWDFLT", 120},
    {"DICTIONARYVAR", 121},
    {"PLOTSETTINGS", 122},
    {"MLEADERSTYLE", 123},
    {"IMAGEDEF", 124},
    {"IMAGEDEF_REACTOR", 125},
    {"SCALE", 126},
    {"SORTENTSTABLE", 127},
    {"RASTERVARIABLES", 128},
    {"DBCOLOR", 129},
    {"WIPEOUTVARIABLES", 130},
    {"GEODATA", 131},
    {"ACDBGEODATA", 131},
    {"BLOCKVISIBILITYPARAMETER", 132},
    {"BLOCKREPRESENTATION", 133},
    {"ACDB_BLOCKREPRESENTATION_DATA", 133},
    {"SPATIALFILTER", 134},
    {"SPATIAL_FILTER", 134},
    {"PDFDEFINITION", 135},
    {"DWFDEFINITION", 136},
    {"DGNDEFINITION", 137},
    {"FIELD", 138},
    {"ACDBFIELD", 138},
    {"FIELDLIST", 139},
    {"ACDBFIELDLIST", 139},
    {"VISUALSTYLE", 140},
    {"MATERIAL", 141},
    {"OBJECT_PTR", 142},
    {"ACAD_PROXY_ENTITY", 498},
    {"ACAD_PROXY_OBJECT", 499},
    {"MPOLYGON", 0xFFE4},
    {"POINTCLOUDEX", 0xFFE5},
    {"ACDBPOINTCLOUDEX", 0xFFE5},
    {"POINTCLOUD", 0xFFE6},
    {"ACDBPOINTCLOUD", 0xFFE6},
    {"NAVISWORKSMODEL", 0xFFE7},
    {"COORDINATION_MODEL", 0xFFE7},
    {"GEOPOSITIONMARKER", 0xFFE8},
    {"POSITIONMARKER", 0xFFE8},
    {"RTEXT", 0xFFE9},
    {"ARCALIGNEDTEXT", 0xFFEA},
    {"SECTIONOBJECT", 0xFFEB},
    {"CAMERA", 0xFFEC},
    {"LARGE_RADIAL_DIMENSION", 0xFFED},
    {"ARC_DIMENSION", 0xFFEE},
    {"LIGHT", 0xFFEF},
    {"ACAD_TABLE", 0xFFF0},
    {"HELIX", 0xFFF1},
    {"DGNUNDERLAY", 0xFFF2},
    {"DWFUNDERLAY", 0xFFF3},
    {"PDFUNDERLAY", 0xFFF4},
    {"NURBSURFACE", 0xFFF5},
    {"SWEPTSURFACE", 0xFFF6},
    {"REVOLVEDSURFACE", 0xFFF7},
    {"LOFTEDSURFACE", 0xFFF8},
    {"EXTRUDEDSURFACE", 0xFFF9},
    {"PLANESURFACE", 0xFFFA},
    {"SURFACE", 0xFFFB},
    {"WIPEOUT", 0xFFFC},
    {"MULTILEADER", 0xFFFD},
    {"MESH", 0xFFFE},
    {"IMAGE", 0xFFFF},
}};

std::string to_upper(std::string_view name) {
  // Testing the high bit works whether char is signed or not. Plain ASCII names skip the Unicode
  // conversion.
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) {
    std::string out(name);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  // Full mapping, so that letters such as U+017F LONG S reach their ASCII upper case.
  std::string out;
  // The root locale keeps the result independent of the user's settings; under Turkish rules "i"
  // would not become "I". A name spelled with U+017F and "cale" becomes "SCALE" and so finds code
  // 126.
  icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace

ClassTypeCode dxf_name_to_type_code(std::string_view name) {
  if (name.empty()) return {};
  const std::string upper = to_upper(name);
  // Whole strings are compared: "Scale" gives 126, while "SCALES" matches nothing. Rows sharing a
  // code, such as FIELD and ACDBFIELD with 138, cannot be told apart by the result.
  for (const auto& [n, code] : kClassCodes) {
    if (n == upper) return {true, code};
  }
  return {};
}

}  // namespace drevanto::io::dwg
