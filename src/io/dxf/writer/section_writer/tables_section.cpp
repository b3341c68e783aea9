/*
 * Writes the TABLES section of a DXF file from a const CadDocument, as pairs of group code and
 * value sent through the text writer in DxfSectionWriter. write_tables_section runs the table
 * writers in a fixed order; each writes a table head, its records and ENDTAB, mostly by way of
 * write_simple_table. A record opens with its table's handle as owner, goes on with fields chosen
 * by the target release, and ends with the extended data found under its own handle. The shared
 * state is the DxfSectionWriter, which holds the output, the release and the supply of invented
 * handles, so the order of calls is the order of the file.
 */
#include "io/dxf/writer/section_writer/tables_section.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "objects/color_book.hpp"

namespace drevanto::io::dxf::writer {
namespace {

using xdata::ExtendedDataRecord;
using xdata::XDataValue;

// 45 degrees in radians. write_dimstyle compares dimjogang with it exactly to decide whether the
// angle is written at all.
constexpr double kQuarterPi = 0.7853981633974483;

// Caps a count at 32767 so that it cannot turn negative in the 16-bit field: 40000 gives 32767,
// where a bare cast would give -25536. Only the written number is capped; the loops still write
// the records beyond it.
std::int16_t clamped_i16(std::size_t n) { return static_cast<std::int16_t>(std::min<std::size_t>(n, 0x7FFF)); }

// Opens a record: 0 name, the record head with the control handle as owner, the two markers.
WriteResult record_open(DxfSectionWriter& s, std::string_view table, Handle handle, Handle control,
                        std::string_view marker, const document::CadDocument& doc) {
  // write_dimstyle doesn't come through here, because its handle goes under group 105; it spells
  // out its own opening, and a change to the markers or their order has to be made there too.
  DXF_TRY(s.w.write_string(0, table));
  DXF_TRY(write_record_head(s, handle, control, doc));
  DXF_TRY(s.w.write_string(100, "AcDbSymbolTableRecord"));
  return s.w.write_string(100, marker);
}

// Adds the exact colour after the palette index the caller has already written. Any other kind of
// colour writes nothing and counts as success. The code differs by record: 420 for a layer, 421
// for the ambient colour of a VPORT or VIEW.
WriteResult write_true_color_extra(DxfTextWriter& w, std::int32_t code, const Color& c) {
  if (!c.is_true_color()) return {};
  return w.write_i32(code, static_cast<std::int32_t>(c.true_color_value()));
}

// --- VPORT -------------------------------------------------------------------------------------

WriteResult write_vport(DxfSectionWriter& s, const tables::VPort& v, Handle control,
                        const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(record_open(s, "VPORT", v.handle, control, "AcDbViewportTableRecord", doc));
  DXF_TRY(w.write_string(2, v.name));
  DXF_TRY(w.write_i16(70, v.flags));
  DXF_TRY(w.write_point2(10, v.lower_left));
  DXF_TRY(w.write_point2(11, v.upper_right));
  DXF_TRY(w.write_point2(12, v.view_center));
  DXF_TRY(w.write_point2(13, v.snap_base));
  DXF_TRY(w.write_point2(14, v.snap_spacing));
  DXF_TRY(w.write_point2(15, v.grid_spacing));
  DXF_TRY(w.write_point3(16, v.view_direction));
  DXF_TRY(w.write_point3(17, v.view_target));
  DXF_TRY(w.write_double(40, v.view_height));
  DXF_TRY(w.write_double(41, v.aspect_ratio));
  DXF_TRY(w.write_double(42, v.lens_length));
  DXF_TRY(w.write_double(43, v.front_clip));
  DXF_TRY(w.write_double(44, v.back_clip));
  // Angles are held in radians and written in degrees, so a rotation of pi/2 goes out as 90. The
  // same holds for the other kRadToDeg products below.
  DXF_TRY(w.write_double(50, v.snap_rotation * kRadToDeg));
  DXF_TRY(w.write_double(51, v.view_twist * kRadToDeg));
  DXF_TRY(w.write_i16(71, v.view_mode));
  DXF_TRY(w.write_i16(72, v.circle_zoom));
  DXF_TRY(w.write_i16(73, flag_i16(v.fast_zoom)));
  DXF_TRY(w.write_i16(74, v.ucs_icon));
  DXF_TRY(w.write_i16(75, flag_i16(v.snap_on)));
  DXF_TRY(w.write_i16(76, flag_i16(v.grid_on)));
  DXF_TRY(w.write_i16(77, v.snap_style));
  DXF_TRY(w.write_i16(78, v.snap_isopair));
  // The groups from here on depend on the target release: the coordinate system data starts with
  // AC1015, the background, visual style and lighting data with AC1021.
  if (s.at_least(DxfVersion::AC1015)) {
    DXF_TRY(w.write_i16(281, v.render_mode));
    DXF_TRY(w.write_i16(65, flag_i16(v.ucs_per_viewport)));
    DXF_TRY(w.write_point3(110, v.ucs_origin));
    DXF_TRY(w.write_point3(111, v.ucs_x_axis));
    DXF_TRY(w.write_point3(112, v.ucs_y_axis));
    DXF_TRY(w.write_i16(79, v.ortho_type));
    DXF_TRY(w.write_double(146, v.elevation));
    // A handle of 0 means there is no such object, so the group is left out and no reference to
    // handle 0 is written. The other optional handles follow the same rule.
    if (v.named_ucs_handle != 0) DXF_TRY(w.write_handle(345, v.named_ucs_handle));
    if (v.base_ucs_handle != 0) DXF_TRY(w.write_handle(346, v.base_ucs_handle));
  }
  if (s.at_least(DxfVersion::AC1021)) {
    DXF_TRY(w.write_i16(60, v.grid_flags));
    DXF_TRY(w.write_i16(61, v.grid_major));
    if (v.background_handle != 0) DXF_TRY(w.write_handle(332, v.background_handle));
    if (v.visual_style_handle != 0) DXF_TRY(w.write_handle(348, v.visual_style_handle));
    if (v.sun_handle != 0) DXF_TRY(w.write_handle(361, v.sun_handle));
    DXF_TRY(w.write_bool(292, v.default_lighting));
    DXF_TRY(w.write_i16(282, v.default_lighting_type));
    DXF_TRY(w.write_double(141, v.brightness));
    DXF_TRY(w.write_double(142, v.contrast));
    DXF_TRY(w.write_aci_color(63, v.ambient_color));
    DXF_TRY(write_true_color_extra(w, 421, v.ambient_color));
  }
  // The empty list says that this record builds no extended data of its own.
  return write_table_record_xdata(w, doc, v.handle, {});
}

// --- LTYPE -------------------------------------------------------------------------------------

// The style of a shape or text element: its own, else "Standard", else the first style with a
// handle, else 0.
Handle element_style_handle(const tables::LineTypeElement& e, const document::CadDocument& doc) {
  if (e.style_handle != 0) return e.style_handle;
  // The lookup can give null or a style whose handle is 0. Both cases fall through to the search
  // below.
  if (const auto* standard = doc.text_styles.get("Standard"); standard && standard->handle != 0)
    return standard->handle;
  // Which style is found depends on the iteration order of the style table, as the first one with
  // a handle wins.
  for (const auto& [key, style] : doc.text_styles)
    if (style.handle != 0) return style.handle;
  // write_ltype writes this 0 as it stands: group 340 is present for each shape or text element
  // even if the drawing has no usable style.
  return 0;
}

WriteResult write_ltype(DxfSectionWriter& s, const tables::LineType& lt, Handle control,
                        const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(record_open(s, "LTYPE", lt.handle, control, "AcDbLinetypeTableRecord", doc));
  DXF_TRY(w.write_string(2, lt.name));
  // Only bit 16 of the stored flags survives: 80 (64 + 16) is written as 16, and 64 alone as 0.
  DXF_TRY(w.write_i16(70, (lt.flags & 16) != 0 ? std::int16_t{16} : std::int16_t{0}));
  DXF_TRY(w.write_string(3, lt.description));
  DXF_TRY(w.write_i16(72, 65));
  DXF_TRY(w.write_i16(73, clamped_i16(lt.elements.size())));
  DXF_TRY(w.write_double(40, lt.pattern_length));
  for (const auto& e : lt.elements) {
    DXF_TRY(w.write_double(49, e.length));
    // Bit 4 marks a shape and bit 2 a text. An element with both bits set is treated as a shape,
    // so the two are never true together.
    const bool shape = (e.shape_flags & 4) != 0;
    const bool text = !shape && (e.shape_flags & 2) != 0;
    // A plain dash, dot or gap ends with type 0. The style, scale, rotation and offset groups
    // belong to shape and text elements only.
    if (!shape && !text) {
      DXF_TRY(w.write_i16(74, 0));
      continue;
    }
    // Rebuilds the type so that just one of bits 2 and 4 is set, while bit 1 and bits 8 to 128 are
    // kept. Stored flags of 7 give 1 + 4 = 5, and flags of 3 stay 3 as text.
    const auto type = static_cast<std::int16_t>((e.shape_flags & 1) | (e.shape_flags & 0xF8) | (shape ? 4 : 2));
    DXF_TRY(w.write_i16(74, type));
    // A text element has no shape number, so it writes 0 whatever its shape_number field holds.
    DXF_TRY(w.write_i16(75, shape ? e.shape_number : std::int16_t{0}));
    DXF_TRY(w.write_handle(340, element_style_handle(e, doc)));
    DXF_TRY(w.write_double(46, e.scale));
    DXF_TRY(w.write_double(50, e.rotation * kRadToDeg));
    DXF_TRY(w.write_double(44, e.offset.x));
    DXF_TRY(w.write_double(45, e.offset.y));
    if (text && !e.text.empty()) DXF_TRY(w.write_string(9, e.text));
  }
  return write_table_record_xdata(w, doc, lt.handle, {});
}

// --- LAYER -------------------------------------------------------------------------------------

std::int16_t layer_color_number(const Color& c) {
  // Reduces a colour to the palette number for group 62. ByLayer and no colour both become 7,
  // since a layer has no other layer to take a colour from. A true colour gives its nearest index
  // here, and write_layer adds the exact value under 420.
  switch (c.kind()) {
    case Color::Kind::ByLayer:
    case Color::Kind::NoColor: return 7;
    case Color::Kind::ByBlock: return 0;
    case Color::Kind::Index: return c.palette_index();
    case Color::Kind::TrueColor: return c.approximate_index();
  }
  // Reached only if kind() holds a value outside the cases above.
  return 7;
}

// A layer's own record of an application, its name in any case (older drawings register
// "ACAECLAYERSTANDARD").
const ExtendedDataRecord* stored_layer_record(const xdata::ExtendedData* stored, std::string_view application) {
  // A drawing without extended data for the layer passes null here and gets null back, the same
  // answer as for a missing application.
  if (stored == nullptr) return nullptr;
  // The first match in stored order wins. The returned pointer refers into the document's own
  // data, so it is valid only while that data stays unchanged.
  for (const ExtendedDataRecord& r : stored->records)
    if (std::ranges::equal(r.application_name, application, [](char a, char b) {
          // Folds the letters A to Z only, independent of the locale; all other bytes have to
          // match exactly. Names of different length never match.
          const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
          return lower(a) == lower(b);
        }))
      return &r;
  return nullptr;
}

// Whether the stored transparency value reads as the layer's transparency (as the readers take
// it: 0 and the opaque value alike, an unknown form as whatever it is).
bool stored_transparency_holds(const ExtendedDataRecord& r, const Transparency& t) {
  // Only the first value counts. A record that is empty or starts with another kind never holds,
  // so write_layer builds a new one in its place.
  if (r.values.empty() || r.values.front().kind() != xdata::XDataKind::Int32) return false;
  const auto v = static_cast<std::uint32_t>(r.values.front().int32_value());
  if (v == 0) return t == Transparency::value(0);
  // In this range the low byte is the opacity, the reverse of the value kept in Transparency:
  // 0x020000FF gives 255 - 255 = 0, which is opaque, and 0x0200007F gives 255 - 127 = 128. The
  // bits between the low byte and the range prefix are ignored.
  if (v >= 0x02000000u && v <= 0x03FFFFFFu) return t == Transparency::value(static_cast<std::uint8_t>(255 - (v & 0xFF)));
  // A top byte of 1 means by block, whatever the lower three bytes say.
  if ((v >> 24) == 1) return t == Transparency::by_block();
  // Any other form is taken as opaque, so it holds for an opaque layer and its record stays as
  // stored.
  return t == Transparency::value(0);
}

// The description is the second string of the record; values of other kinds between the strings
// are skipped. With fewer than two strings the record says nothing, which agrees only with an
// empty description.
bool stored_description_holds(const ExtendedDataRecord& r, std::string_view description) {
  int strings = 0;
  for (const XDataValue& v : r.values)
    if (v.kind() == xdata::XDataKind::String && ++strings == 2) return v.text() == description;
  return description.empty();
}

WriteResult write_layer(DxfSectionWriter& s, const tables::Layer& layer, Handle control,
                        const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  // A layer without a handle gets an invented one. Taking it changes the state of the section
  // writer, so it is taken once and kept for the whole record.
  const Handle handle = layer.handle != 0 ? layer.handle : s.take_invented_handle();
  DXF_TRY(record_open(s, "LAYER", handle, control, "AcDbLayerTableRecord", doc));
  DXF_TRY(w.write_string(2, layer.name));
  // The flags are put together from the separate fields: a layer that is frozen and locked gives 1
  // + 4 = 5.
  const auto flags = static_cast<std::int16_t>((layer.frozen ? 1 : 0) | (layer.frozen_in_new_viewports ? 2 : 0) |
                                               (layer.locked ? 4 : 0) | (layer.xref_dependent ? 16 : 0));
  DXF_TRY(w.write_i16(70, flags));
  const std::int16_t number = layer_color_number(layer.color);
  // A negative number marks a layer that is off while keeping its colour: colour 7 is written as
  // -7.
  DXF_TRY(w.write_i16(62, layer.off ? static_cast<std::int16_t>(-number) : number));
  DXF_TRY(write_true_color_extra(w, 420, layer.color));
  if (s.at_least(DxfVersion::AC1018)) {
    // Turns an optional string into an optional view without copying the text. The views point
    // into the layer, which outlives this call.
    const auto opt_view = [](const std::optional<std::string>& t) -> std::optional<std::string_view> {
      if (!t) return std::nullopt;
      return std::string_view(*t);
    };
    if (const auto book = objects::join_color_book_name(opt_view(layer.color_book_name), opt_view(layer.color_name)))
      DXF_TRY(w.write_string(430, *book));
  }
  DXF_TRY(w.write_string(6, layer.line_type));
  DXF_TRY(w.write_i16(370, layer.line_weight.dxf_value()));
  DXF_TRY(w.write_bool(290, layer.plottable));
  if (s.at_least(DxfVersion::AC1015)) {
    // The layer's own plot style comes first, then the default held by the section writer. If both
    // are 0 the group is left out.
    const Handle plot_style = layer.plot_style_handle != 0 ? layer.plot_style_handle : s.default_plot_style;
    if (plot_style != 0) DXF_TRY(w.write_handle(390, plot_style));
  }
  // The CAD program's own files carry the material from release 2007 on and the further handle,
  // even when 0, from release 2013 on.
  if (s.at_least(DxfVersion::AC1021) && layer.material_handle != 0)
    DXF_TRY(w.write_handle(347, layer.material_handle));
  if (s.at_least(DxfVersion::AC1027)) DXF_TRY(w.write_handle(348, layer.extra_handle));

  // Extended data stays under the stored handle, even when an invented one was written.
  // The drawing's own transparency and description data go as stored (order, value, name as the
  // drawing spells it) while they still say what the layer's fields say; they are built only
  // where the drawing holds none or the fields were changed since.
  const xdata::ExtendedData* stored = stored_xdata(doc, layer.handle);
  // Holds only the records that have to be built anew; it stays empty when the stored data already
  // agrees with the layer.
  std::vector<ExtendedDataRecord> built;
  // An opaque layer needs no transparency record, unless the drawing already holds one that says
  // something else.
  const bool opaque = layer.transparency.kind() == Transparency::Kind::Value && layer.transparency.value_byte() == 0;
  const ExtendedDataRecord* stored_transparency = stored_layer_record(stored, "AcCmTransparency");
  // The test depends on whether the drawing has a record. If it has, a new one is built only when
  // the two disagree, so a layer set back to opaque still replaces a stored value of 128. If it
  // has none, one is built only for a layer that is not opaque.
  if (stored_transparency ? !stored_transparency_holds(*stored_transparency, layer.transparency) : !opaque) {
    built.push_back({stored_transparency ? stored_transparency->application_name : std::string("AcCmTransparency"),
                     {XDataValue::int32(static_cast<std::int32_t>(layer.transparency.raw_value()))}});
  }
  const ExtendedDataRecord* stored_standard = stored_layer_record(stored, "AcAecLayerStandard");
  // The same rule as for transparency. A description that was cleared is built as an empty one
  // when the stored record still carries the old text.
  if (stored_standard ? !stored_description_holds(*stored_standard, layer.description) : !layer.description.empty()) {
    // The description has to be the second string, because that is where stored_description_holds
    // looks for it.
    built.push_back({stored_standard ? stored_standard->application_name : std::string("AcAecLayerStandard"),
                     {XDataValue::string(""), XDataValue::string(layer.description)}});
  }
  return write_table_record_xdata(w, doc, layer.handle, built);
}

// --- STYLE -------------------------------------------------------------------------------------

std::string_view trim_blanks(std::string_view s) {
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

WriteResult write_style(DxfSectionWriter& s, const tables::TextStyle& st, Handle control,
                        const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(record_open(s, "STYLE", st.handle, control, "AcDbTextStyleTableRecord", doc));
  // A shape file entry is written without a name and is marked by bit 1 of group 70 instead; its
  // file is given by group 3.
  DXF_TRY(w.write_string(2, st.shape_file ? std::string_view{} : std::string_view{st.name}));
  const auto flags =
      static_cast<std::int16_t>((st.shape_file ? 1 : 0) | (st.vertical ? 4 : 0) | (st.xref_dependent ? 16 : 0));
  DXF_TRY(w.write_i16(70, flags));
  DXF_TRY(w.write_double(40, st.height));
  DXF_TRY(w.write_double(41, st.width_factor));
  DXF_TRY(w.write_double(50, st.oblique_angle * kRadToDeg));
  // Backwards adds 2 and upside down adds 4, so a style with both writes 6.
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>((st.backwards ? 2 : 0) | (st.upside_down ? 4 : 0))));
  // A last height of 0 or less is not a usable text height, so 2.5 is written in its place.
  DXF_TRY(w.write_double(42, st.last_height > 0.0 ? st.last_height : 2.5));
  DXF_TRY(w.write_string(3, st.font_file));
  DXF_TRY(w.write_string(4, st.big_font_file));
  // The font family travels as extended data of the application ACAD, written straight to the
  // output. It has to stay behind the last ordinary group, since group 1001 starts the extended
  // data of the record. A family of blanks only counts as none.
  if (const auto family = trim_blanks(st.true_type_family); !family.empty()) {
    DXF_TRY(w.write_string(1001, "ACAD"));
    DXF_TRY(w.write_string(1000, family));
    DXF_TRY(w.write_i32(1071, static_cast<std::int32_t>(st.font_flags)));
  }
  return annotative_xdata_record(w, doc, st.handle, st.annotative);
}

// --- VIEW --------------------------------------------------------------------------------------

WriteResult write_view(DxfSectionWriter& s, const tables::View& v, Handle control,
                       const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(record_open(s, "VIEW", v.handle, control, "AcDbViewTableRecord", doc));
  DXF_TRY(w.write_string(2, v.name));
  DXF_TRY(w.write_i16(70, v.flags));
  DXF_TRY(w.write_double(40, v.height));
  DXF_TRY(w.write_point2(10, v.center));
  DXF_TRY(w.write_double(41, v.width));
  DXF_TRY(w.write_point3(11, v.direction));
  DXF_TRY(w.write_point3(12, v.target));
  DXF_TRY(w.write_double(42, v.lens_length));
  DXF_TRY(w.write_double(43, v.front_clip));
  DXF_TRY(w.write_double(44, v.back_clip));
  DXF_TRY(w.write_double(50, v.twist_angle * kRadToDeg));
  DXF_TRY(w.write_i16(71, v.view_mode));
  if (s.at_least(DxfVersion::AC1015)) {
    // Group 72 tells whether the coordinate system groups follow. They are written only for a view
    // that has one, so the flag and the groups must keep to the same condition.
    DXF_TRY(w.write_i16(72, flag_i16(v.ucs_associated)));
    DXF_TRY(w.write_i16(281, v.render_mode));
    if (v.ucs_associated) {
      DXF_TRY(w.write_point3(110, v.ucs_origin));
      DXF_TRY(w.write_point3(111, v.ucs_x_axis));
      DXF_TRY(w.write_point3(112, v.ucs_y_axis));
      DXF_TRY(w.write_double(146, v.ucs_elevation));
      DXF_TRY(w.write_i16(79, v.ucs_ortho_type));
      if (v.named_ucs_handle != 0) DXF_TRY(w.write_handle(345, v.named_ucs_handle));
      if (v.base_ucs_handle != 0) DXF_TRY(w.write_handle(346, v.base_ucs_handle));
    }
  }
  if (s.at_least(DxfVersion::AC1021)) {
    DXF_TRY(w.write_i16(73, flag_i16(v.camera_plottable)));
    if (v.background_handle != 0) DXF_TRY(w.write_handle(332, v.background_handle));
    if (v.live_section_handle != 0) DXF_TRY(w.write_handle(334, v.live_section_handle));
    if (v.visual_style_handle != 0) DXF_TRY(w.write_handle(348, v.visual_style_handle));
    if (v.sun_handle != 0) DXF_TRY(w.write_handle(361, v.sun_handle));
    DXF_TRY(w.write_bool(292, v.default_lighting));
    DXF_TRY(w.write_i16(282, v.default_lighting_type));
    DXF_TRY(w.write_double(141, v.brightness));
    DXF_TRY(w.write_double(142, v.contrast));
    // The palette index is always present, as the nearest match for a true colour; the exact
    // colour follows under 421 only if there is one.
    DXF_TRY(w.write_i16(63, v.ambient_color.approximate_index()));
    DXF_TRY(write_true_color_extra(w, 421, v.ambient_color));
  }
  return write_table_record_xdata(w, doc, v.handle, {});
}

// --- UCS ---------------------------------------------------------------------------------------

WriteResult write_ucs(DxfSectionWriter& s, const tables::Ucs& u, Handle control, const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(record_open(s, "UCS", u.handle, control, "AcDbUCSTableRecord", doc));
  DXF_TRY(w.write_string(2, u.name));
  DXF_TRY(w.write_i16(70, u.flags));
  DXF_TRY(w.write_point3(10, u.origin));
  DXF_TRY(w.write_point3(11, u.x_axis));
  DXF_TRY(w.write_point3(12, u.y_axis));
  // Releases before AC1015 get only the name, the flags, the origin and the two axes.
  if (s.at_least(DxfVersion::AC1015)) {
    DXF_TRY(w.write_i16(71, u.ortho_type));
    DXF_TRY(w.write_i16(79, u.ortho_view_type));
    DXF_TRY(w.write_double(146, u.elevation));
    if (u.base_ucs_handle != 0) DXF_TRY(w.write_handle(346, u.base_ucs_handle));
  }
  return write_table_record_xdata(w, doc, u.handle, {});
}

// --- APPID -------------------------------------------------------------------------------------

WriteResult write_appid_record(DxfSectionWriter& s, std::string_view name, Handle handle, Handle control,
                               const document::CadDocument& doc) {
  // The name is cleaned before anything is written. If nothing is left of it, the record is left
  // out as a whole and the call still succeeds, so no half-written record can appear.
  const std::string clean = sanitize_symbol_name(name);
  if (clean.empty()) return {};
  DXF_TRY(record_open(s, "APPID", handle, control, "AcDbRegAppTableRecord", doc));
  DXF_TRY(s.w.write_string(2, clean));
  DXF_TRY(s.w.write_i16(70, 0));
  return write_table_record_xdata(s.w, doc, handle, {});
}

// --- DIMSTYLE ----------------------------------------------------------------------------------

WriteResult write_dimstyle(DxfSectionWriter& s, const tables::DimStyle& d, Handle control,
                           const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  const bool r2000 = s.at_least(DxfVersion::AC1015);
  const bool r2007 = s.at_least(DxfVersion::AC1021);
  DXF_TRY(w.write_string(0, "DIMSTYLE"));
  // The handle of a dimension style goes under 105. The owner under 330 and the two markers then
  // follow, in the place where record_open puts them for the other tables.
  DXF_TRY(w.write_handle(105, d.handle));
  DXF_TRY(write_record_common(s, d.handle, doc));
  DXF_TRY(w.write_handle(330, control));
  DXF_TRY(w.write_string(100, "AcDbSymbolTableRecord"));
  DXF_TRY(w.write_string(100, "AcDbDimStyleTableRecord"));
  DXF_TRY(w.write_string(2, d.name));
  const auto flags =
      static_cast<std::int16_t>((d.xref_dependent ? 16 : 0) | (d.xref_resolved ? 32 : 0) | (d.referenced ? 64 : 0));
  DXF_TRY(w.write_i16(70, flags));
  // "<>" stands for the measured value alone, which is what an empty text means too. Both are left
  // out from AC1015 on and written as an empty text before that.
  const bool plain_dimpost = d.dimpost.empty() || d.dimpost == "<>";
  if (r2000) {
    if (!plain_dimpost) DXF_TRY(w.write_string(3, d.dimpost));
    if (!d.dimapost.empty()) DXF_TRY(w.write_string(4, d.dimapost));
  } else {
    // Release 13 and 14 files of the CAD program carry the five texts even when empty.
    DXF_TRY(w.write_string(3, plain_dimpost ? std::string_view{} : std::string_view{d.dimpost}));
    DXF_TRY(w.write_string(4, d.dimapost));
    DXF_TRY(w.write_string(5, d.dimblk));
    DXF_TRY(w.write_string(6, d.dimblk1));
    DXF_TRY(w.write_string(7, d.dimblk2));
  }
  DXF_TRY(w.write_double(40, d.dimscale));
  DXF_TRY(w.write_double(41, d.dimasz));
  DXF_TRY(w.write_double(42, d.dimexo));
  DXF_TRY(w.write_double(43, d.dimdli));
  DXF_TRY(w.write_double(44, d.dimexe));
  DXF_TRY(w.write_double(45, d.dimrnd));
  DXF_TRY(w.write_double(46, d.dimdle));
  DXF_TRY(w.write_double(47, d.dimtp));
  DXF_TRY(w.write_double(48, d.dimtm));
  // This and several later groups are written only when the value differs from the default: 1.0
  // here, pi/4 for the jog angle, 0 for dimaltrnd and dimarcsym. The comparison is exact, so a
  // value that is merely close to the default is written.
  if (d.dimfxl != 1.0) DXF_TRY(w.write_double(49, d.dimfxl));
  // The angle is turned into degrees first and then held between 5 and 90: 0.05 radians is about
  // 2.9 degrees and is written as 5.
  if (d.dimjogang != kQuarterPi) DXF_TRY(w.write_double(50, std::clamp(d.dimjogang * kRadToDeg, 5.0, 90.0)));
  DXF_TRY(w.write_double(140, d.dimtxt));
  DXF_TRY(w.write_double(141, d.dimcen));
  DXF_TRY(w.write_double(142, d.dimtsz));
  DXF_TRY(w.write_double(143, d.dimaltf));
  DXF_TRY(w.write_double(144, d.dimlfac));
  DXF_TRY(w.write_double(145, d.dimtvp));
  DXF_TRY(w.write_double(146, d.dimtfac));
  DXF_TRY(w.write_double(147, d.dimgap));
  if (d.dimaltrnd != 0.0) DXF_TRY(w.write_double(148, d.dimaltrnd));
  // Group 70 appears here for the second time; the first one above carries the flags. This one is
  // the fill colour and comes right after group 69, so the pair has to stay together and behind
  // the flags.
  if (r2007 && d.dimtfill != 0) {
    DXF_TRY(w.write_i16(69, d.dimtfill));
    DXF_TRY(w.write_i16(70, d.dimtfillclr));
  }
  DXF_TRY(w.write_i16(71, flag_i16(d.dimtol)));
  DXF_TRY(w.write_i16(72, flag_i16(d.dimlim)));
  DXF_TRY(w.write_i16(73, flag_i16(d.dimtih)));
  DXF_TRY(w.write_i16(74, flag_i16(d.dimtoh)));
  DXF_TRY(w.write_i16(75, flag_i16(d.dimse1)));
  DXF_TRY(w.write_i16(76, flag_i16(d.dimse2)));
  DXF_TRY(w.write_i16(77, d.dimtad));
  DXF_TRY(w.write_i16(78, d.dimzin));
  DXF_TRY(w.write_i16(79, d.dimazin));
  if (d.dimarcsym != 0) DXF_TRY(w.write_i32(90, d.dimarcsym));
  DXF_TRY(w.write_i16(170, flag_i16(d.dimalt)));
  DXF_TRY(w.write_i16(171, d.dimaltd));
  DXF_TRY(w.write_i16(172, flag_i16(d.dimtofl)));
  DXF_TRY(w.write_i16(173, flag_i16(d.dimsah)));
  DXF_TRY(w.write_i16(174, flag_i16(d.dimtix)));
  DXF_TRY(w.write_i16(175, flag_i16(d.dimsoxd)));
  DXF_TRY(w.write_i16(176, d.dimclrd));
  DXF_TRY(w.write_i16(177, d.dimclre));
  DXF_TRY(w.write_i16(178, d.dimclrt));
  DXF_TRY(w.write_i16(179, d.dimadec));
  // Older releases take dimunit and, further down, dimfit. From AC1015 on dimfit gives way to
  // dimatfit under 289, while dimlunit and dimfrac are written for each release.
  if (!r2000) DXF_TRY(w.write_i16(270, d.dimunit));
  DXF_TRY(w.write_i16(271, d.dimdec));
  DXF_TRY(w.write_i16(272, d.dimtdec));
  DXF_TRY(w.write_i16(273, d.dimaltu));
  DXF_TRY(w.write_i16(274, d.dimalttd));
  DXF_TRY(w.write_i16(275, d.dimaunit));
  DXF_TRY(w.write_i16(276, d.dimfrac));
  DXF_TRY(w.write_i16(277, d.dimlunit));
  DXF_TRY(w.write_i16(278, d.dimdsep));
  DXF_TRY(w.write_i16(279, d.dimtmove));
  DXF_TRY(w.write_i16(280, d.dimjust));
  DXF_TRY(w.write_i16(281, flag_i16(d.dimsd1)));
  DXF_TRY(w.write_i16(282, flag_i16(d.dimsd2)));
  DXF_TRY(w.write_i16(283, d.dimtolj));
  DXF_TRY(w.write_i16(284, d.dimtzin));
  DXF_TRY(w.write_i16(285, d.dimaltz));
  DXF_TRY(w.write_i16(286, d.dimalttz));
  DXF_TRY(w.write_i16(288, flag_i16(d.dimupt)));
  if (!r2000) DXF_TRY(w.write_i16(287, d.dimfit));
  if (r2000) DXF_TRY(w.write_i16(289, d.dimatfit));
  // Written only when on; a missing group stands for off. The text direction below works alike,
  // from AC1024 on.
  if (r2007 && d.dimfxlon) DXF_TRY(w.write_bool(290, true));
  if (s.at_least(DxfVersion::AC1024) && d.dimtxtdirection) DXF_TRY(w.write_bool(295, true));
  if (d.dimtxsty != 0) DXF_TRY(w.write_handle(340, d.dimtxsty));
  // From AC1015 on the arrow blocks are given by handle. Older releases got them by name in groups
  // 5, 6 and 7 above.
  if (r2000) {
    if (d.dimldrblk != 0) DXF_TRY(w.write_handle(341, d.dimldrblk));
    if (d.dimblk_handle != 0) DXF_TRY(w.write_handle(342, d.dimblk_handle));
    if (d.dimblk1_handle != 0) DXF_TRY(w.write_handle(343, d.dimblk1_handle));
    if (d.dimblk2_handle != 0) DXF_TRY(w.write_handle(344, d.dimblk2_handle));
  }
  if (r2007) {
    if (d.dimltype != 0) DXF_TRY(w.write_handle(345, d.dimltype));
    if (d.dimltex1 != 0) DXF_TRY(w.write_handle(346, d.dimltex1));
    if (d.dimltex2 != 0) DXF_TRY(w.write_handle(347, d.dimltex2));
  }
  if (r2000) {
    DXF_TRY(w.write_i16(371, d.dimlwd));
    DXF_TRY(w.write_i16(372, d.dimlwe));
  }
  return annotative_xdata_record(w, doc, d.handle, d.annotative);
}

// --- BLOCK_RECORD ------------------------------------------------------------------------------

bool find_designcenter_data(const std::vector<XDataValue>& values) {
  for (const auto& v : values)
    if (v.kind() == xdata::XDataKind::String && v.text() == "DesignCenter Data") return true;
  return false;
}

WriteResult write_block_record(DxfSectionWriter& s, const tables::BlockRecord& b, Handle control,
                               const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(record_open(s, "BLOCK_RECORD", b.handle, control, "AcDbBlockTableRecord", doc));
  DXF_TRY(w.write_string(2, b.name));
  // Unlike most references in this section, the layout handle is written even when it is 0.
  DXF_TRY(w.write_handle(340, b.layout_handle));
  // The reference group is opened at the first insert that s.admits accepts. A block with no such
  // insert therefore writes no empty pair of braces, and the closing brace appears only if the
  // opening one did.
  bool opened = false;
  for (const Handle ref : b.insert_handles) {
    if (!s.admits(ref)) continue;
    if (!opened) {
      DXF_TRY(w.write_string(102, "{BLKREFS"));
      opened = true;
    }
    DXF_TRY(w.write_handle(331, ref));
  }
  if (opened) DXF_TRY(w.write_string(102, "}"));
  std::span<const std::uint8_t> preview(b.preview_data);
  // Splits the preview into chunks of at most 127 bytes, each in its own group 310: 300 bytes
  // become 127, 127 and 46. An empty preview writes nothing.
  while (!preview.empty()) {
    const std::size_t n = std::min<std::size_t>(preview.size(), 127);
    DXF_TRY(w.write_binary(310, preview.first(n)));
    preview = preview.subspan(n);
  }
  std::vector<ExtendedDataRecord> built;
  // From AC1021 on the units have a group of their own. Older releases carry them as extended data
  // of ACAD, so built is filled only in the other branch.
  if (s.at_least(DxfVersion::AC1021)) {
    DXF_TRY(w.write_i16(70, b.insert_units));
    DXF_TRY(w.write_byte(280, b.explodable ? 1 : 0));
    DXF_TRY(w.write_i16(281, flag_i16(b.scale_uniformly)));
  } else {
    const xdata::ExtendedData* stored = stored_xdata(doc, b.handle);
    const xdata::ExtendedDataRecord* acad = stored ? stored->get_record("ACAD") : nullptr;
    // Units of 0 need no data of their own, except where the stored ACAD data already names units:
    // then they are built as well, so that an old value doesn't outlive a change to 0.
    if (b.insert_units != 0 || (acad && find_designcenter_data(acad->values)))
      built.push_back({"ACAD", xdata::design_center_units_values(b.insert_units)});
  }
  return write_table_record_xdata(w, doc, b.handle, built);
}

// The common form of a table: head, records, ENDTAB. write_one is called with the section writer,
// the record, the table's handle as owner and the document, in that order. An empty table still
// gets its head and its end.
template <typename Table, typename WriteOne>
WriteResult write_simple_table(DxfSectionWriter& s, std::string_view name, const Table& table,
                               const document::CadDocument& doc, WriteOne write_one) {
  DXF_TRY(write_table_head(s.w, name, clamped_i16(table.size()), table.handle, doc));
  for (const auto& [key, record] : table) DXF_TRY(write_one(s, record, table.handle, doc));
  return s.w.write_string(0, "ENDTAB");
}

}  // namespace

WriteResult annotative_xdata_record(DxfTextWriter& w, const document::CadDocument& doc, Handle handle,
                                    bool annotative) {
  const xdata::ExtendedData* stored = stored_xdata(doc, handle);
  // With the flag off and no stored record there is nothing to say. If the drawing holds a record,
  // one is built even with the flag off, so that it says 0 and not what was stored before.
  if (!annotative && !(stored && stored->get_record("AcadAnnotative"))) return write_table_record_xdata(w, doc, handle, {});
  // The braces have to balance, and the second of the two numbers carries the flag: an annotative
  // record holds 1 and 1, one switched off holds 1 and 0.
  const ExtendedDataRecord built[] = {{"AcadAnnotative",
                                       {XDataValue::string("AnnotativeData"), XDataValue::control("{"),
                                        XDataValue::int16(1), XDataValue::int16(annotative ? 1 : 0),
                                        XDataValue::control("}")}}};
  return write_table_record_xdata(w, doc, handle, built);
}

WriteResult write_vport_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  return write_simple_table(s, "VPORT", doc.vports, doc, write_vport);
}
WriteResult write_ltype_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  return write_simple_table(s, "LTYPE", doc.line_types, doc, write_ltype);
}
WriteResult write_layer_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  return write_simple_table(s, "LAYER", doc.layers, doc, write_layer);
}
WriteResult write_style_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  return write_simple_table(s, "STYLE", doc.text_styles, doc, write_style);
}
WriteResult write_view_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  return write_simple_table(s, "VIEW", doc.views, doc, write_view);
}
WriteResult write_ucs_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  return write_simple_table(s, "UCS", doc.ucss, doc, write_ucs);
}
WriteResult write_block_record_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  const auto& table = doc.block_records;
  // Previews are most of a drawing's table text (tika_testDWG2017: 876 KB in 318 records, a
  // millisecond on one thread): a table of that much is formatted in parts on the pool.
  constexpr std::size_t kPartsFrom = 256 * 1024;
  constexpr std::size_t kPartRecords = 16;
  // The size of the previews alone decides between the two ways of writing; the other fields are
  // small beside them.
  std::size_t preview_bytes = 0;
  for (const auto& [key, b] : table) preview_bytes += b.preview_data.size();
  if (!worth_writing_in_parts(s, preview_bytes, kPartsFrom))
    return write_simple_table(s, "BLOCK_RECORD", table, doc, write_block_record);
  DXF_TRY(write_table_head(s.w, "BLOCK_RECORD", clamped_i16(table.size()), table.handle, doc));
  // Formats the records from first up to but not including last. It must write to part and not to
  // s, because the ranges may be formatted at the same time and only part belongs to this one.
  const auto write_range = [&](DxfSectionWriter& part, std::size_t first, std::size_t last) -> WriteResult {
    for (std::size_t i = first; i < last; ++i)
      DXF_TRY(write_block_record(part, table.entries.entry_at(i).second, table.handle, doc));
    return {};
  };
  const auto none = [](std::size_t, std::size_t) -> std::size_t { return 0; };
  PartedWrite job{table.size(), kPartRecords, kPartRecords * 4096, none, write_range};
  // This holds because write_block_record never calls take_invented_handle. If it ever did, as
  // write_layer does, this promise would have to go.
  job.invents_none = true;
  DXF_TRY(write_in_parts(s, job));
  // Goes to the main writer after write_in_parts has returned, so that it stands behind the
  // records, as in write_simple_table.
  return s.w.write_string(0, "ENDTAB");
}

WriteResult write_appid_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  const auto& table = doc.app_ids;
  // The requested extra application is counted here because its record is written after the loop:
  // 5 stored names and a request give 6.
  const std::size_t count = table.size() + (s.loft_references_request ? 1 : 0);
  DXF_TRY(write_table_head(s.w, "APPID", clamped_i16(count), table.handle, doc));
  // The ACAD entry is written ahead of the others, wherever it stands in the table. The first
  // match in any case is the one taken.
  const tables::AppId* acad = nullptr;
  for (const auto& [key, app] : table)
    if (equals_ascii_ci(app.name, "acad")) {
      acad = &app;
      break;
    }
  if (acad) DXF_TRY(write_appid_record(s, acad->name, acad->handle, table.handle, doc));
  for (const auto& [key, app] : table) {
    // Skips the entry already written, and also any other spelling of the same name, so "ACAD" and
    // "acad" don't both appear. Without an ACAD entry nothing is skipped.
    if (acad && equals_ascii_ci(app.name, "acad")) continue;
    DXF_TRY(write_appid_record(s, app.name, app.handle, table.handle, doc));
  }
  // The value in the request is the handle of this record. It serves as given, and none is
  // invented here.
  if (s.loft_references_request)
    DXF_TRY(write_appid_record(s, "TALVERIN_LOFT_REFERENCES", *s.loft_references_request, table.handle, doc));
  return s.w.write_string(0, "ENDTAB");
}

WriteResult write_dimstyle_table(DxfSectionWriter& s, const document::CadDocument& doc) {
  const auto& table = doc.dim_styles;
  DXF_TRY(write_table_head(s.w, "DIMSTYLE", clamped_i16(table.size()), table.handle, doc));
  // This table has a loop of its own because from AC1015 on a second marker and a second count
  // stand between the head and the first record.
  if (s.at_least(DxfVersion::AC1015)) {
    DXF_TRY(s.w.write_string(100, "AcDbDimStyleTable"));
    DXF_TRY(s.w.write_i16(71, clamped_i16(table.size())));
  }
  for (const auto& [key, record] : table) DXF_TRY(write_dimstyle(s, record, table.handle, doc));
  return s.w.write_string(0, "ENDTAB");
}

// The tables are written one after another, including those without records. The first call that
// fails ends the section, so ENDSEC is written only after all nine have succeeded.
WriteResult write_tables_section(DxfSectionWriter& s, const document::CadDocument& doc) {
  DXF_TRY(s.w.write_string(0, "SECTION"));
  DXF_TRY(s.w.write_string(2, "TABLES"));
  DXF_TRY(write_vport_table(s, doc));
  DXF_TRY(write_ltype_table(s, doc));
  DXF_TRY(write_layer_table(s, doc));
  DXF_TRY(write_style_table(s, doc));
  DXF_TRY(write_view_table(s, doc));
  DXF_TRY(write_ucs_table(s, doc));
  DXF_TRY(write_appid_table(s, doc));
  DXF_TRY(write_dimstyle_table(s, doc));
  DXF_TRY(write_block_record_table(s, doc));
  return s.w.write_string(0, "ENDSEC");
}

}  // namespace drevanto::io::dxf::writer
