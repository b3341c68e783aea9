/*
 * Writes the OBJECTS section of a DXF file: the root dictionary first, then the other objects in
 * ascending handle order, one after another or in weighted parts on the pool. An object passes
 * from write_listed_object through write_owned_object and write_object to write_object_layout,
 * which picks a layout by kind; its extended data and the entities a dictionary holds follow the
 * record. Which handles the file ends up holding is not known while records are written, so owner
 * rules and droppable dictionary entries are registered with the text writer. Objects that yield
 * no record are noted in the section writer's list of left-out objects.
 */
#include "io/dxf/writer/section_writer/objects_section.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/associative_objects.hpp"
#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/data_objects.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/class_objects.hpp"
#include "io/dxf/writer/section_writer/context_data_objects.hpp"
#include "io/dxf/writer/section_writer/dynamic_block_objects.hpp"
#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/entities/extra_handles.hpp"
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "io/dxf/writer/section_writer/raster_objects.hpp"
#include "io/dxf/writer/section_writer/render_objects.hpp"
#include "io/dxf/writer/section_writer/table_content_objects.hpp"
#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "io/dxf/writer/section_writer/release_proxies.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::writer {
namespace {

using objects::Object;
using objects::ObjectType;


// Colour numbers of the style objects: a true colour is written as 256 (no palette search).
std::int16_t style_color_number(const Color& c) {
  switch (c.kind()) {
    case Color::Kind::ByLayer: return 256;
    case Color::Kind::NoColor: return 257;
    case Color::Kind::ByBlock: return 0;
    case Color::Kind::Index: return c.palette_index();
    case Color::Kind::TrueColor: return 256;
  }
  // Reached only if the kind holds a value outside the enumerators above; it then counts as
  // ByLayer.
  return 256;
}

// Table-style colours: a true colour is written as 7.
std::int16_t plain_color_number(const Color& c) {
  return c.is_true_color() ? std::int16_t{7} : style_color_number(c);
}

// Shared by LAYOUT and PLOTSETTINGS, which carry the same groups after AcDbPlotSettings. The
// caller passes the flags word separately because a layout may add a bit to it that the stored
// settings do not have.
WriteResult write_plot_settings_groups(DxfTextWriter& w, const objects::PlotSettingsData& p, std::int32_t flags) {
  DXF_TRY(w.write_string(1, p.page_setup_name));
  DXF_TRY(w.write_string(2, p.printer_config_name));
  DXF_TRY(w.write_string(4, p.paper_size_name));
  DXF_TRY(w.write_string(6, p.plot_view_name));
  DXF_TRY(w.write_string(7, p.current_style_sheet));
  DXF_TRY(w.write_double(40, p.margin_left));
  DXF_TRY(w.write_double(41, p.margin_bottom));
  DXF_TRY(w.write_double(42, p.margin_right));
  DXF_TRY(w.write_double(43, p.margin_top));
  DXF_TRY(w.write_double(44, p.paper_width));
  DXF_TRY(w.write_double(45, p.paper_height));
  DXF_TRY(w.write_double(46, p.plot_origin.x));
  DXF_TRY(w.write_double(47, p.plot_origin.y));
  DXF_TRY(w.write_double(48, p.window_lower_left.x));
  DXF_TRY(w.write_double(49, p.window_lower_left.y));
  DXF_TRY(w.write_double(140, p.window_upper_right.x));
  DXF_TRY(w.write_double(141, p.window_upper_right.y));
  DXF_TRY(w.write_double(142, p.scale_numerator));
  DXF_TRY(w.write_double(143, p.scale_denominator));
  DXF_TRY(w.write_double(147, p.scale_factor));
  DXF_TRY(w.write_double(148, p.paper_image_origin.x));
  DXF_TRY(w.write_double(149, p.paper_image_origin.y));
  // Group 70 is a 16-bit group, so only the low half of the word is written, and bit 15 becomes
  // the sign: 0x00018400 is cut to 0x8400 and appears as -31744.
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(flags & 0xFFFF)));
  DXF_TRY(w.write_i16(72, p.paper_units));
  DXF_TRY(w.write_i16(73, p.rotation));
  DXF_TRY(w.write_i16(74, p.plot_type));
  DXF_TRY(w.write_i16(75, p.standard_scale_type));
  DXF_TRY(w.write_i16(76, p.shade_plot_mode));
  DXF_TRY(w.write_i16(77, p.shade_plot_resolution_level));
  DXF_TRY(w.write_i16(78, p.shade_plot_custom_dpi));
  if (p.shade_plot_handle != 0) DXF_TRY(w.write_handle(333, p.shade_plot_handle));
  return {};
}

// Writes both subclass parts of a layout. Codes 1, 70 and 76 occur in each part with different
// meanings, and 330 is the owner before the first marker but the block record after AcDbLayout.
// The 100 markers are what tells them apart, so a group must not be moved across one.
WriteResult write_layout(DxfSectionWriter& s, const objects::Layout& l) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "LAYOUT"));
  DXF_TRY(w.write_handle(5, l.handle));
  // The extension dictionary is referenced only if the section writer admits its handle; otherwise
  // the entire 102 group is omitted, braces included.
  if (l.xdictionary_handle && *l.xdictionary_handle != 0 && s.admits(*l.xdictionary_handle)) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *l.xdictionary_handle));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(write_admitted_reactors(s, l.reactors, true));
  DXF_TRY(w.write_handle(330, l.owner));
  DXF_TRY(w.write_string(100, "AcDbPlotSettings"));
  // Pairs kept from a source are replayed in their order and take the place of the modelled plot
  // settings, so with them present neither l.plot nor the Model bit below affects the output.
  if (l.raw_plot_pairs) {
    for (const auto& [code, text] : *l.raw_plot_pairs) DXF_TRY(w.write_string(code, text));
  } else {
    std::int32_t flags = plot_layout_flags(l.plot.flags);
    // Bit 1024 marks the model-space layout. The name comparison is exact and case-sensitive, and
    // the bit is added to the local copy, so the stored flags keep their value.
    if (l.name == "Model") flags |= 1024;
    DXF_TRY(write_plot_settings_groups(w, l.plot, flags));
  }
  DXF_TRY(w.write_string(100, "AcDbLayout"));
  DXF_TRY(w.write_string(1, l.name));
  DXF_TRY(w.write_i16(70, l.layout_flags));
  DXF_TRY(w.write_i16(71, l.tab_order));
  DXF_TRY(w.write_point2(10, l.limits_min));
  DXF_TRY(w.write_point2(11, l.limits_max));
  DXF_TRY(w.write_point3(12, l.insertion_base));
  DXF_TRY(w.write_point3(14, l.extents_min));
  DXF_TRY(w.write_point3(15, l.extents_max));
  DXF_TRY(w.write_double(146, l.elevation));
  DXF_TRY(w.write_point3(13, l.ucs_origin));
  DXF_TRY(w.write_point3(16, l.ucs_x_axis));
  DXF_TRY(w.write_point3(17, l.ucs_y_axis));
  DXF_TRY(w.write_i16(76, l.ucs_ortho_type));
  DXF_TRY(w.write_handle(330, l.block_record_handle));
  if (l.viewport_handle != 0) DXF_TRY(w.write_handle(331, l.viewport_handle));
  if (l.ucs_handle != 0) DXF_TRY(w.write_handle(345, l.ucs_handle));
  if (l.base_ucs_handle != 0) DXF_TRY(w.write_handle(346, l.base_ucs_handle));
  return {};
}

// A named page setup that stands on its own. It uses the same groups as a layout but does not get
// the bit that write_layout adds for "Model".
WriteResult write_plot_settings(DxfSectionWriter& s, const objects::PlotSettings& p) {
  DXF_TRY(write_own_object_head(s.w, "PLOTSETTINGS", p));
  DXF_TRY(s.w.write_string(100, "AcDbPlotSettings"));
  return write_plot_settings_groups(s.w, p.plot, plot_layout_flags(p.plot.flags));
}

}  // namespace

// The entry's kind, not its group code, picks the write call, so the two have to agree for the
// pair to be readable. The integer kinds share one field and are narrowed here: an Int16 entry
// holding 70000 would come out as 4464. Nothing is converted or filtered at this level;
// write_xrecord checks the code and turns radians into degrees before it gets here.
WriteResult write_xrecord_entry(DxfTextWriter& w, const objects::XRecordEntry& e) {
  using objects::XRecordValueKind;
  switch (e.kind) {
    case XRecordValueKind::Text: return w.write_string_caret(e.code, e.text);
    case XRecordValueKind::Double: return w.write_double(e.code, e.real);
    case XRecordValueKind::Int16: return w.write_i16(e.code, static_cast<std::int16_t>(e.integer));
    case XRecordValueKind::Int32: return w.write_i32(e.code, static_cast<std::int32_t>(e.integer));
    case XRecordValueKind::Int64: return w.write_i64(e.code, e.integer);
    case XRecordValueKind::Byte: return w.write_byte(e.code, static_cast<std::uint8_t>(e.integer));
    case XRecordValueKind::Bool: return w.write_bool(e.code, e.integer != 0);
    case XRecordValueKind::Handle: return w.write_handle(e.code, e.handle);
    case XRecordValueKind::Point: return w.write_point3(e.code, e.point);
    case XRecordValueKind::Binary: return w.write_binary(e.code, e.bytes());
  }
  // Reached only for a kind outside the enumerators above; such an entry writes nothing and counts
  // as success.
  return {};
}

namespace {

// Whether DXF defines the group code at all (1 to 1071; 0 would end the record).
bool dxf_defines_code(std::int32_t c) {
  // Besides the ranges named below, the gaps 103-104, 106-109 and 180-209 are refused, as is
  // whatever lies above 1071.
  return (c >= 1 && c <= 79) || (c >= 90 && c <= 102) || c == 105 || (c >= 110 && c <= 149) ||
         (c >= 160 && c <= 179) || (c >= 210 && c <= 239) ||
         (c >= 270 && c <= 481) || c == 999 || (c >= 1000 && c <= 1071);
}

// An entry the file can hold: the DWG record accepts codes DXF does not define (80-89, 150-159,
// 240-269, negative ones, a point whose second and third codes fall outside), which only a
// damaged record has and which would make the file unreadable; such entries are left out.
bool writable_xrecord_entry(const objects::XRecordEntry& e) {
  if (!dxf_defines_code(e.code)) return false;
  // A point occupies three codes, ten apart. A point at 10 also uses 20 and 30 and passes; one at
  // 70 would need 80, which is not defined, so the whole entry is left out.
  if (e.kind == objects::XRecordValueKind::Point) return dxf_defines_code(e.code + 10) && dxf_defines_code(e.code + 20);
  return true;
}

// Writes an extension record's entries in order. For the record that holds a material's advanced
// values, the entries come from the material; for the others they come from the record itself.
WriteResult write_xrecord(DxfSectionWriter& s, const objects::XRecord& x, const document::CadDocument& doc) {
  DXF_TRY(write_own_object_head(s.w, "XRECORD", x));
  DXF_TRY(s.w.write_string(100, "AcDbXrecord"));
  DXF_TRY(s.w.write_byte(280, x.cloning_flags));
  // Empty unless this record is a material's "advmaterial" entry. The list is kept in a local
  // because the loop below iterates over it by reference.
  const std::optional<std::vector<objects::XRecordEntry>> merged = collect_advanced_materials(doc.objects, x);
  for (const auto& e : merged ? *merged : x.entries) {
    if (!writable_xrecord_entry(e)) continue;
    // The model holds angles in radians; the file holds degrees.
    if (e.kind == objects::XRecordValueKind::Double && objects::is_xrecord_angle_code(e.code)) {
      // Only Double entries under an angle code are converted: pi/2 is written as 90. The shared
      // write_xrecord_entry does not do this, so the branch must stay ahead of it.
      DXF_TRY(s.w.write_double(e.code, e.real * kRadToDeg));
    } else {
      DXF_TRY(write_xrecord_entry(s.w, e));
    }
  }
  return {};
}

// A dictionary with a fallback entry. The ordinary dictionary part comes first under its own
// marker, then AcDbDictionaryWithDefault with the handle that applies when a name is not found.
WriteResult write_dictionary_with_default(DxfSectionWriter& s, const objects::DictionaryWithDefault& d,
                                          const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "ACDBDICTIONARYWDFLT", d));
  DXF_TRY(w.write_string(100, "AcDbDictionary"));
  DXF_TRY(w.write_i16(281, d.merge_style));
  for (const auto& e : d.entries) {
    // Entries whose object the document does not hold are skipped, so the file does not name a
    // handle that nothing defines.
    if (!doc.objects.contains(e.handle)) continue;
    // The position is taken before the name is written, so that the name and its handle are
    // dropped as one if the reference turns out to lead nowhere. A name left behind alone would
    // shift the pairing of the entries after it.
    const std::size_t entry = w.mark().size;
    DXF_TRY(w.write_string(3, e.name));
    DXF_TRY(w.write_handle(350, e.handle));
    w.drop_with_last_reference(entry);
  }
  DXF_TRY(w.write_string(100, "AcDbDictionaryWithDefault"));
  return w.write_handle(340, d.default_entry);
}

// The head is written by hand because the owner appears twice: once as a reactor inside the 102
// group and once as the owner pointer after it.
WriteResult write_placeholder(DxfSectionWriter& s, const objects::Placeholder& p) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "ACDBPLACEHOLDER"));
  DXF_TRY(w.write_handle(5, p.handle));
  DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
  DXF_TRY(w.write_handle(330, p.owner));
  DXF_TRY(w.write_string(102, "}"));
  DXF_TRY(w.write_handle(330, p.owner));
  // Only targets before AC1015 get the subclass marker; for later ones the record ends with the
  // owner.
  if (!s.at_least(DxfVersion::AC1015)) DXF_TRY(w.write_string(100, "AcDbPlaceHolder"));
  return {};
}

// Group 62 appears once for the fill and again in each element, so position decides its meaning:
// the element groups follow the count in 71, and each element begins with its offset in 49.
WriteResult write_mline_style(DxfSectionWriter& s, const objects::MLineStyle& m) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "MLINESTYLE", m));
  DXF_TRY(w.write_string(100, "AcDbMlineStyle"));
  DXF_TRY(w.write_string(2, m.name));
  DXF_TRY(w.write_i16(70, m.flags_word()));
  DXF_TRY(w.write_string(3, m.description));
  DXF_TRY(w.write_i16(62, style_color_number(m.fill_color)));
  // The model keeps both end angles in radians, while the file holds degrees; pi/2 becomes 90.
  DXF_TRY(w.write_double(51, m.start_angle * kRadToDeg));
  DXF_TRY(w.write_double(52, m.end_angle * kRadToDeg));
  // The count has to precede the elements it announces. A list too long for a 16-bit count makes
  // this fail, and write_listed_object then leaves out the one style instead of failing the file.
  DXF_TRY(write_count16(w, 71, m.elements.size(), "multiline style elements"));
  for (const auto& e : m.elements) {
    DXF_TRY(w.write_double(49, e.offset));
    DXF_TRY(w.write_i16(62, style_color_number(e.color)));
    DXF_TRY(w.write_string(6, e.line_type));
  }
  return {};
}

// Writes a multileader style in a fixed group order, with groups added by target release. Handles
// equal to zero stand for "none" and their groups are omitted. The angles are written as the model
// holds them, without the degree conversion the multiline style uses.
WriteResult write_mleader_style(DxfSectionWriter& s, const objects::MLeaderStyle& m) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "MLEADERSTYLE", m));
  DXF_TRY(w.write_string(100, "AcDbMLeaderStyle"));
  if (s.at_least(DxfVersion::AC1024)) DXF_TRY(w.write_i16(179, m.style_version));
  DXF_TRY(w.write_i16(170, m.content_type));
  DXF_TRY(w.write_i16(171, m.draw_mleader_order));
  DXF_TRY(w.write_i16(172, m.draw_leader_order));
  DXF_TRY(w.write_i32(90, m.max_leader_points));
  DXF_TRY(w.write_double(40, m.first_segment_angle));
  DXF_TRY(w.write_double(41, m.second_segment_angle));
  DXF_TRY(w.write_i16(173, m.leader_line_type));
  DXF_TRY(write_color_raw_i32(w, 91, m.leader_line_color));
  // A style without a linetype of its own falls back to the ByLayer linetype; if that handle is
  // zero as well, group 340 is left out.
  const Handle ltype = m.leader_line_type_handle != 0 ? m.leader_line_type_handle : s.bylayer_linetype;
  if (ltype != 0) DXF_TRY(w.write_handle(340, ltype));
  DXF_TRY(w.write_i32(92, m.leader_line_weight.dxf_value()));
  DXF_TRY(w.write_bool(290, m.landing_enabled));
  DXF_TRY(w.write_double(42, m.landing_gap));
  DXF_TRY(w.write_bool(291, m.dogleg_enabled));
  DXF_TRY(w.write_double(43, m.dogleg_length));
  DXF_TRY(w.write_string(3, m.description));
  // The style model keeps 0 for "no block"; only a held block handle is written.
  if (m.arrowhead_handle != 0) DXF_TRY(w.write_handle(341, m.arrowhead_handle));
  DXF_TRY(w.write_double(44, m.arrowhead_size));
  DXF_TRY(w.write_string(300, m.default_text));
  // The CAD program's own files carry none; only a text that was read is written.
  if (!m.group_304_text.empty()) DXF_TRY(w.write_string(304, m.group_304_text));
  if (m.text_style_handle != 0) DXF_TRY(w.write_handle(342, m.text_style_handle));
  DXF_TRY(w.write_i16(174, m.text_left_attachment));
  DXF_TRY(w.write_i16(175, m.text_angle_type));
  DXF_TRY(w.write_i16(176, m.text_alignment));
  DXF_TRY(w.write_i16(178, m.text_right_attachment));
  DXF_TRY(write_color_raw_i32(w, 93, m.text_color));
  DXF_TRY(w.write_double(45, m.text_height));
  DXF_TRY(w.write_bool(292, m.text_frame));
  DXF_TRY(w.write_bool(297, m.always_align_text_left));
  DXF_TRY(w.write_double(46, m.align_space));
  if (m.block_handle != 0) DXF_TRY(w.write_handle(343, m.block_handle));
  DXF_TRY(write_color_raw_i32(w, 94, m.block_color));
  DXF_TRY(w.write_double(47, m.block_scale.x));
  DXF_TRY(w.write_double(49, m.block_scale.y));
  DXF_TRY(w.write_double(140, m.block_scale.z));
  DXF_TRY(w.write_bool(293, m.block_scale_enabled));
  DXF_TRY(w.write_double(141, m.block_rotation));
  DXF_TRY(w.write_bool(294, m.block_rotation_enabled));
  DXF_TRY(w.write_i16(177, m.block_connection_type));
  DXF_TRY(w.write_double(142, m.overall_scale));
  DXF_TRY(w.write_bool(295, m.property_overridden));
  DXF_TRY(w.write_bool(296, m.annotative));
  DXF_TRY(w.write_double(143, m.break_gap));
  // Targets before AC1024 end the record here. The attachment groups below belong to AC1024 and
  // later, and group 298 needs AC1027 in addition.
  if (!s.at_least(DxfVersion::AC1024)) return {};
  DXF_TRY(w.write_i16(271, m.text_attachment_direction));
  DXF_TRY(w.write_i16(272, m.text_bottom_attachment));
  DXF_TRY(w.write_i16(273, m.text_top_attachment));
  if (s.at_least(DxfVersion::AC1027)) DXF_TRY(w.write_bool(298, m.text_extended));
  return {};
}

// Writes one row style of a table style. A true colour is given twice: as the number 7 in the 62
// to 69 range and as its exact value in the 420 range, so a reader that ignores the second still
// finds a colour number.
WriteResult write_table_cell_style(DxfTextWriter& w, const objects::TableCellStyle& c) {
  DXF_TRY(w.write_string(7, c.text_style_name));
  DXF_TRY(w.write_double(140, c.text_height));
  DXF_TRY(w.write_i16(170, c.alignment));
  DXF_TRY(w.write_i16(62, plain_color_number(c.text_color)));
  DXF_TRY(w.write_i16(63, plain_color_number(c.fill_color)));
  DXF_TRY(w.write_byte(283, c.fill_enabled ? 1 : 0));
  DXF_TRY(w.write_i32(90, c.data_type));
  DXF_TRY(w.write_i32(91, c.unit_type));
  DXF_TRY(w.write_string(1, c.format_string));
  // Each border has its own code in four parallel runs, offset by its index. Border 0 uses 274,
  // 284, 64 and 422; border 5 uses 279, 289, 69 and 427. The runs of colour codes start after
  // those of the text and fill (62, 63 and 420, 421), so the order of the border array is part of
  // the format.
  for (int k = 0; k < 6; ++k) {
    const auto& b = c.borders[static_cast<std::size_t>(k)];
    DXF_TRY(w.write_i16(274 + k, b.line_weight.dxf_value()));
    DXF_TRY(w.write_byte(284 + k, b.visible ? 1 : 0));
    DXF_TRY(w.write_i16(64 + k, plain_color_number(b.color)));
    if (b.color.is_true_color()) DXF_TRY(w.write_i32(422 + k, static_cast<std::int32_t>(b.color.true_color_value())));
  }
  if (c.text_color.is_true_color())
    DXF_TRY(w.write_i32(420, static_cast<std::int32_t>(c.text_color.true_color_value())));
  if (c.fill_color.is_true_color())
    DXF_TRY(w.write_i32(421, static_cast<std::int32_t>(c.fill_color.true_color_value())));
  return {};
}

// The suppression flags as the flags word and the two stored flags say together.
struct TableStyleFlags {
  std::uint8_t title = 0;
  std::uint8_t header = 0;
  std::int16_t flags71 = 0;
};

// Suppression can be recorded in the flags word, in a separate boolean, or in both; either one is
// enough to set it. To show a title or header again, both places must be cleared. With flags 4 and
// header_suppressed set, the header flag is 1 and flags71 becomes 6; with flags 2 and
// title_suppressed set, both flags are 1 and flags71 is 3.
TableStyleFlags table_style_flags(const objects::TableStyle& t) {
  const auto word = static_cast<std::uint16_t>(t.flags);
  TableStyleFlags out;
  // The conditional operator binds more loosely than ||, so both conditions together select 1 or
  // 0.
  out.title = (word & 1) != 0 || t.title_suppressed ? 1 : 0;
  out.header = (word & 2) != 0 || t.header_suppressed ? 1 : 0;
  std::uint16_t f = static_cast<std::uint16_t>(word | (t.title_suppressed ? 1 : 0));
  f = static_cast<std::uint16_t>(f & ~2u);
  if (out.header != 0) f |= 2;
  out.flags71 = static_cast<std::int16_t>(f);
  return out;
}

// Upper-case hexadecimal as the writer itself writes handles; anything else stays text.
std::optional<Handle> table_style_pair_handle(std::string_view text) {
  // Sixteen hexadecimal digits fill 64 bits; a longer text would shift its leading digits out of
  // the value.
  if (text.empty() || text.size() > 16) return std::nullopt;
  Handle v = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') v = (v << 4) | static_cast<Handle>(c - '0');
    else if (c >= 'A' && c <= 'F') v = (v << 4) | static_cast<Handle>(c - 'A' + 10);
    else return std::nullopt;
  }
  // A leading zero would be lost when the value is written back as a handle, so such text is
  // passed through unchanged: "1F" gives 31, "01F" gives no handle, and a lone "0" is accepted as
  // zero.
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  return v;
}

// The pairs of a DXF source, in their order, with the flags brought up to date.
WriteResult write_table_style_pairs(DxfTextWriter& w, const objects::TableStyle& t,
                                    const std::vector<std::pair<std::int32_t, std::string>>& pairs) {
  // The flags are computed once from the model and replace whatever the pairs say, because the
  // style may have been changed since the pairs were read. The remaining pairs pass through as
  // they are.
  const TableStyleFlags f = table_style_flags(t);
  const auto has = [&](std::int32_t code) {
    return std::any_of(pairs.begin(), pairs.end(), [code](const auto& p) { return p.first == code; });
  };
  const bool missing_71 = !has(71);
  const bool missing_281 = !has(281);
  bool title_after_description = false;
  bool seen = false;
  // A first pass is needed because the decision falls at the description: the second loop must
  // know there whether a 280 is still to come. A 280 ahead of the description does not count as
  // the title flag and is copied unchanged.
  for (const auto& [code, text] : pairs) {
    if (code == 3) seen = true;
    else if (code == 280 && seen) title_after_description = true;
  }
  bool after_description = false;
  for (const auto& [code, text] : pairs) {
    if (code == 3) {
      DXF_TRY(w.write_string(3, text));
      // Missing flags are inserted after the first description only, so a second group 3 cannot
      // duplicate them. For the pairs 280, 3, 70 the output is 280, 3, 71, 280, 281, 70, where the
      // last 280 is the title flag. A list without a description gets in-place updates only.
      if (!after_description) {
        if (missing_71) DXF_TRY(w.write_i16(71, f.flags71));
        if (!title_after_description) DXF_TRY(w.write_byte(280, f.title));
        if (missing_281) DXF_TRY(w.write_byte(281, f.header));
      }
      after_description = true;
    } else if (code == 71) {
      DXF_TRY(w.write_i16(71, f.flags71));
    } else if (code == 280 && after_description) {
      // Past the description a 280 is the title flag and takes the current value; the same code
      // earlier in the list reaches the final branch and keeps its text.
      DXF_TRY(w.write_byte(280, f.title));
    } else if (code == 281) {
      DXF_TRY(w.write_byte(281, f.header));
    } else if (const auto h = (code == 5 || code == 330 || code == 360) ? table_style_pair_handle(text) : std::nullopt) {
      // As handles, so that the file's handle bookkeeping sees the record and its owner.
      DXF_TRY(w.write_handle(code, *h));
    } else {
      DXF_TRY(w.write_string(code, text));
    }
  }
  return {};
}

// A style read from DXF is replayed from its pairs, with only the record name written here, since
// the handle and owner are among the pairs. Otherwise the record is built from the model.
WriteResult write_table_style(DxfSectionWriter& s, const objects::TableStyle& t) {
  DxfTextWriter& w = s.w;
  if (t.raw_pairs) {
    DXF_TRY(w.write_string(0, "TABLESTYLE"));
    return write_table_style_pairs(w, t, *t.raw_pairs);
  }
  DXF_TRY(write_own_object_head(w, "TABLESTYLE", t));
  const TableStyleFlags f = table_style_flags(t);
  DXF_TRY(w.write_string(100, "AcDbTableStyle"));
  DXF_TRY(w.write_string(3, t.description));
  DXF_TRY(w.write_i16(70, t.flow_direction));
  DXF_TRY(w.write_i16(71, f.flags71));
  DXF_TRY(w.write_double(40, t.horizontal_margin));
  DXF_TRY(w.write_double(41, t.vertical_margin));
  DXF_TRY(w.write_byte(280, f.title));
  DXF_TRY(w.write_byte(281, f.header));
  for (const auto& row : t.row_styles) DXF_TRY(write_table_cell_style(w, row));
  // The annotative mark is extended data and is therefore written last. writes_object_xdata
  // excludes table styles, so that write_object_xdata does not add a second set after this one.
  if (!t.annotative) return {};
  DXF_TRY(w.write_string(1001, "AcadAnnotative"));
  DXF_TRY(w.write_string(1000, "AnnotativeData"));
  DXF_TRY(w.write_string(1002, "{"));
  DXF_TRY(w.write_i16(1070, 1));
  DXF_TRY(w.write_i16(1070, 1));
  return w.write_string(1002, "}");
}

// A named scale pairs paper units with drawing units: 1 and 50 describe 1:50. Group 70 is written
// as a constant zero.
WriteResult write_scale(DxfSectionWriter& s, const objects::Scale& sc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "SCALE", sc));
  DXF_TRY(w.write_string(100, "AcDbScale"));
  DXF_TRY(w.write_i16(70, 0));
  DXF_TRY(w.write_string(300, sc.name));
  DXF_TRY(w.write_double(140, sc.paper_units));
  DXF_TRY(w.write_double(141, sc.drawing_units));
  return w.write_bool(290, sc.is_unit_scale);
}

// Builds its own head because the owner must also appear as a reactor. The 102 groups come between
// the handle and the owner pointer; the owner pointer itself is written even when there is no
// owner.
WriteResult write_dictionary_var(DxfSectionWriter& s, const objects::DictionaryVariable& d) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "DICTIONARYVAR"));
  DXF_TRY(w.write_handle(5, d.handle));
  // Its owning dictionary is also its reactor.
  if (d.owner != kNoHandle) {
    DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
    DXF_TRY(w.write_handle(330, d.owner));
    DXF_TRY(w.write_string(102, "}"));
  }
  if (d.xdictionary_handle && *d.xdictionary_handle != kNoHandle) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *d.xdictionary_handle));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(w.write_handle(330, d.owner));
  DXF_TRY(w.write_string(100, "DictionaryVariables"));
  DXF_TRY(w.write_byte(280, d.schema));
  return w.write_string(1, d.value);
}

// Kinds whose layouts carry their own extended data, or none.
bool writes_object_xdata(ObjectType kind) {
  switch (kind) {
    case ObjectType::StoredRecord:
    case ObjectType::XRecord:
    case ObjectType::UnderlayDefinition:
    case ObjectType::TableStyle:
    case ObjectType::Field:
      // For StoredRecord this answer is not final: write_object_xdata still writes the extended
      // data when the record goes out in its proxy form.
      return false;
    default:
      // A kind not listed gets its extended data from write_object_xdata. A new layout that writes
      // its own has to be added above, or the data would appear twice.
      return true;
  }
}

// The record name a note about an object or its parts gives it.
std::string_view noted_record_name(const Object& o) {
  // These four classes each cover many record types, so the kind alone would say too little; the
  // name comes from the object's own data.
  if (const auto* d = objects::object_cast<objects::DynamicBlockData>(&o)) return d->dxf_name;
  if (const auto* a = objects::object_cast<objects::AssociativeObject>(&o)) return a->dxf_name;
  if (const auto* r = objects::object_cast<objects::StoredRecordObject>(&o)) return r->dxf_name;
  if (const auto* c = objects::object_cast<objects::ClassObject>(&o)) return c->data.dxf_name();
  return objects::object_type_name(o.kind());
}

// Why a layout wrote nothing of an object.
const char* unwritten_reason(const Object& o) {
  // Tested first because it is the most specific cause: neither pairs nor a proxy form exist to
  // write from. The checks after it go by name and then fall back to a general reason.
  if (const auto* r = objects::object_cast<objects::StoredRecordObject>(&o); r && !r->pairs && !r->proxy)
    return "kept only as raw DWG data";
  if (is_unrestorable_assoc_object(noted_record_name(o)))
    return "a dynamic-block purge preventer, which the CAD program rebuilds";
  return "it holds no value to write";
}

// One object's layout; `written` tells whether anything was written (kinds this writer does not
// lay out yet are left out, with their extended data).
WriteResult write_object_layout(DxfSectionWriter& s, const Object& o, const document::CadDocument& doc,
                                bool& written) {
  // Assumed true and lowered only by the layouts that receive the flag by reference, or at the end
  // for a kind without a case. A layout that can end without writing must be handed the flag, or
  // callers would attach extended data to a record that is not there.
  written = true;
  // Comes before the switch because, for some targets, an object goes out as a proxy whatever its
  // kind. write_object_xdata and write_objects_in_parts ask the same question, so the three places
  // stay in agreement.
  if (const auto class_number = release_proxy_class(s, doc, o)) return write_release_proxy(s, o, *class_number);
  // The casts are unchecked and rely on kind() matching the actual class; a case paired with the
  // wrong type would be undefined behaviour.
  switch (o.kind()) {
    case ObjectType::Dictionary: return write_dictionary(s, static_cast<const objects::Dictionary&>(o), doc);
    case ObjectType::Layout: return write_layout(s, static_cast<const objects::Layout&>(o));
    case ObjectType::XRecord: return write_xrecord(s, static_cast<const objects::XRecord&>(o), doc);
    case ObjectType::MLineStyle: return write_mline_style(s, static_cast<const objects::MLineStyle&>(o));
    case ObjectType::PlotSettings: return write_plot_settings(s, static_cast<const objects::PlotSettings&>(o));
    case ObjectType::MLeaderStyle: return write_mleader_style(s, static_cast<const objects::MLeaderStyle&>(o));
    case ObjectType::TableStyle: return write_table_style(s, static_cast<const objects::TableStyle&>(o));
    case ObjectType::Scale: return write_scale(s, static_cast<const objects::Scale&>(o));
    case ObjectType::TableContent: return write_table_content(s, static_cast<const objects::TableContent&>(o));
    case ObjectType::Field: return write_field(s, static_cast<const objects::Field&>(o));
    case ObjectType::FieldList: return write_field_list(s, static_cast<const objects::FieldList&>(o));
    case ObjectType::DictionaryVariable:
      return write_dictionary_var(s, static_cast<const objects::DictionaryVariable&>(o));
    case ObjectType::Placeholder: return write_placeholder(s, static_cast<const objects::Placeholder&>(o));
    case ObjectType::DictionaryWithDefault:
      return write_dictionary_with_default(s, static_cast<const objects::DictionaryWithDefault&>(o), doc);
    case ObjectType::ProxyObject: return write_proxy_object(s, static_cast<const objects::ProxyObject&>(o));
    case ObjectType::UnderlayDefinition:
      return write_underlay_definition(s, static_cast<const objects::UnderlayDefinition&>(o), doc);
    case ObjectType::SortEntitiesTable:
      return write_sort_entities_table(s, static_cast<const objects::SortEntitiesTable&>(o), sort_handle_seed(doc));
    case ObjectType::ImageDefinition:
      return write_image_definition(s, static_cast<const objects::ImageDefinition&>(o));
    case ObjectType::ImageDefinitionReactor:
      return write_image_definition_reactor(s, static_cast<const objects::ImageDefinitionReactor&>(o));
    case ObjectType::RasterVariables:
      return write_raster_variables(s, static_cast<const objects::RasterVariables&>(o));
    case ObjectType::BookColor: return write_book_color(s, static_cast<const objects::BookColor&>(o));
    case ObjectType::WipeoutVariables:
      return write_wipeout_variables(s, static_cast<const objects::WipeoutVariables&>(o));
    case ObjectType::VisualStyle: return write_visual_style(s, static_cast<const objects::VisualStyle&>(o));
    case ObjectType::Material: return write_material(s, static_cast<const objects::Material&>(o));
    case ObjectType::GeoData: return write_geodata(s, static_cast<const objects::GeoData&>(o));
    case ObjectType::SpatialFilter:
      return write_spatial_filter(s, static_cast<const objects::SpatialFilter&>(o), doc);
    case ObjectType::Group: return write_group(s, static_cast<const objects::Group&>(o));
    case ObjectType::DataObject: return write_data_object(s, static_cast<const objects::DataObject&>(o));
    case ObjectType::DgnLineStyle: return write_dgn_line_style(s, static_cast<const objects::DgnLineStyle&>(o));
    case ObjectType::ObjectContextData:
      return write_object_context_data(s, static_cast<const objects::ObjectContextData&>(o));
    case ObjectType::BlockVisibilityParameter:
      return write_block_visibility_parameter(s.w, static_cast<const objects::BlockVisibilityParameter&>(o));
    case ObjectType::DynamicBlock:
      return write_dynamic_block_object(s, static_cast<const objects::DynamicBlockData&>(o), written);
    case ObjectType::ClassObject:
      return write_class_object(s, static_cast<const objects::ClassObject&>(o), written);
    // The associative framework; records kept only raw are not written.
    case ObjectType::Associative:
      return write_associative_object(s, static_cast<const objects::AssociativeObject&>(o), written);
    case ObjectType::RegisteredClass:
      return write_registered_class_object(s, static_cast<const objects::RegisteredClassObject&>(o));
    case ObjectType::StoredRecord:
      return write_stored_record(s, static_cast<const objects::StoredRecordObject&>(o), written);
  }
  // Reached when no case matched. The note is made here with its own reason, and write_object sees
  // that the list has grown and does not add another.
  written = false;
  s.left_out_objects.push_back({o.handle, static_cast<std::uint8_t>(o.kind()), std::string(objects::object_type_name(o.kind())),
                                "its kind has no DXF layout"});
  return {};
}

// write_object_layout; an object of which it wrote nothing is noted, unless the layout noted it.
WriteResult write_object(DxfSectionWriter& s, const Object& o, const document::CadDocument& doc, bool& written) {
  // Set before the layout runs, so that notes made about parts of the object can name the record
  // they belong to.
  s.object_in_writing = {o.handle, noted_record_name(o)};
  // The length before the call shows afterwards whether the layout has already noted this object;
  // without the comparison it would be listed twice.
  const std::size_t noted = s.left_out_objects.size();
  DXF_TRY(write_object_layout(s, o, doc, written));
  if (!written && s.left_out_objects.size() == noted)
    s.left_out_objects.push_back({o.handle, static_cast<std::uint8_t>(o.kind()), std::string(noted_record_name(o)),
                                  unwritten_reason(o)});
  return {};
}

// The entities a dictionary holds among its entries, or null.
const std::vector<Handle>* held_entities(const DxfSectionWriter& s, Handle dictionary) {
  // The pointer returned refers into the map, so it stays valid only while the map is not changed.
  const auto& held = s.entities_among_objects.get();
  if (held.empty()) return nullptr;
  const auto it = held.find(dictionary);
  return it != held.end() ? &it->second : nullptr;
}

// Which handles the file holds is known only once it is complete: an object whose owner turns
// out to be missing is then re-owned by the root dictionary when it is a dictionary, and left
// out otherwise.
WriteResult write_owned_object(DxfSectionWriter& s, const Object& o, const document::CadDocument& doc,
                               bool& written) {
  // Taken before the record's first group, so that the owner rule applies to the record as a
  // whole.
  const DxfTextWriter::Mark at = s.w.mark();
  DXF_TRY(write_object(s, o, doc, written));
  // With no record written there is nothing for an owner rule to apply to.
  if (!written) return {};
  if (o.kind() != ObjectType::Dictionary) {
    s.w.set_owner_rule(at, DxfTextWriter::OwnerRule::Drop);
  } else if (s.root_dictionary != 0 && s.root_dictionary != o.handle) {
    s.w.set_owner_rule(at, DxfTextWriter::OwnerRule::Replace, s.root_dictionary);
  } else {
    // This is the root dictionary itself, or a dictionary when no root is known. Replacing the
    // owner would make the root own itself or point at handle zero, so the Drop rule is used here
    // too.
    s.w.set_owner_rule(at, DxfTextWriter::OwnerRule::Drop);
  }
  return {};
}

// Extended data belongs to the record written just before it, so this must be called directly
// after that record, ahead of held entities or the next object.
WriteResult write_object_xdata(DxfSectionWriter& s, const document::CadDocument& doc, const Object& o) {
  // A stored record's pairs hold its extended data; a proxy form carries the record's own.
  const auto* record = objects::object_cast<objects::StoredRecordObject>(&o);
  // Nothing is written for kinds whose layout already carries the data, with two exceptions: a
  // stored record in proxy form and an object replaced by a release proxy. In those cases the
  // usual layout did not run, so its extended data is still owed.
  if (!writes_object_xdata(o.kind()) && (record == nullptr || !stored_record_is_proxy(*record)) &&
      !release_proxy_class(s, doc, o))
    return {};
  DxfTextWriter& w = s.w;
  // A draw-order table read from DXF carried its extended data among its pairs.
  if (const auto* sort = objects::object_cast<objects::SortEntitiesTable>(&o); sort && sort->preserved_pairs) return {};
  const xdata::ExtendedData* stored = stored_xdata(doc, o.handle);
  if (stored == nullptr) return {};
  return write_xdata(w, stored->records);
}

// Releases 13 and 14 hold no hard-owner flag: the CAD program marks such a dictionary with the
// extended data ACAD "TREAT_AS_HARD" 1 and writes its entries as hard-owner references.
bool treated_as_hard_owner(const document::CadDocument& doc, Handle handle) {
  const xdata::ExtendedData* stored = stored_xdata(doc, handle);
  const xdata::ExtendedDataRecord* acad = stored != nullptr ? stored->get_record("ACAD") : nullptr;
  if (acad == nullptr) return false;
  const auto& v = acad->values;
  // Looks for the name and reads the value right after it; the first match decides. Comparing i +
  // 1 with the size keeps v[i + 1] in range and also holds for an empty list, where size() - 1
  // would wrap around. The pair "treat_as_hard", 1 gives true, while a value of another type gives
  // false.
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    if (v[i].kind() == xdata::XDataKind::String && eq_ignore_ascii_case(v[i].text(), "TREAT_AS_HARD"))
      return v[i + 1].kind() == xdata::XDataKind::Int16 && v[i + 1].int16_value() != 0;
  return false;
}

}  // namespace

std::int32_t plot_layout_flags(std::int32_t stored) {
  // The model keeps the fourteen flags in the stored word itself, at their own bits.
  constexpr std::uint32_t kFlagBits = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 512 | 1024 | 2048 | 4096 | 8192 | 16384;
  const auto word = static_cast<std::uint32_t>(stored);
  // The first mask carries the bits that are not among the fourteen, bit 256 and the upper half
  // included; the second carries the fourteen. For 0x0500 the parts are 0x0100 and 0x0400, which
  // join to 0x0500 again.
  return static_cast<std::int32_t>((word & 0xFFFF8100u) | (word & kFlagBits));
}

// Stands in for the root dictionary when the header does not name a usable one. The most entries
// win, and on a tie the higher handle: of 0xC and 0x20 with five entries each, 0x20 is returned.
// Zero means that no dictionary without an owner exists.
Handle largest_ownerless_dictionary(const document::CadDocument& doc) {
  Handle best = 0;
  std::size_t best_count = 0;
  bool found = false;
  for (const auto& [handle, box] : doc.objects) {
    const auto* d = box.as<objects::Dictionary>();
    if (d == nullptr || d->owner != 0) continue;
    const std::size_t n = d->entries.size();
    // The found flag lets the first candidate in regardless of its size, so a document whose only
    // candidate is empty still gets a root.
    if (!found || n > best_count || (n == best_count && handle > best)) {
      best = handle;
      best_count = n;
      found = true;
    }
  }
  return best;
}

// Writes a dictionary, keeping only the entries whose target is expected in the file. Used for the
// root and for the other dictionaries alike; owner and entries get a first check here and a second
// one through the rules registered with the text writer.
WriteResult write_dictionary(DxfSectionWriter& s, const objects::Dictionary& d, const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "DICTIONARY"));
  DXF_TRY(w.write_handle(5, d.handle));
  const std::vector<Handle>* reactors = &d.reactors;
  // Reactors may be held on the object or in the document's own table; the table is consulted only
  // when the object lists none.
  if (reactors->empty()) {
    if (const auto* stored = doc.reactors.find(d.handle)) reactors = stored;
  }
  DXF_TRY(write_admitted_reactors(s, *reactors, false));
  // A handle present on the dictionary wins over the document lookup, even if it is zero; zero
  // then fails the next test and no group is written.
  const std::optional<Handle> xdict = d.xdictionary_handle ? d.xdictionary_handle : doc.extension_dictionary_handle(d.handle, s.owned_dictionary_index());
  if (xdict && *xdict != 0 && s.admits(*xdict)) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *xdict));
    DXF_TRY(w.write_string(102, "}"));
  }
  Handle owner = d.owner;
  // An empty set of written handles means there is nothing to check against, so the stored owner
  // stays. With a filled set, an owner that is not in it is replaced by the root. An owner of zero
  // is left alone, as the root itself has none.
  if (owner != 0 && !s.written_handles.empty() && !s.written_handles.contains(owner) && s.root_dictionary != 0)
    owner = s.root_dictionary;
  DXF_TRY(w.write_handle(330, owner));
  DXF_TRY(w.write_string(100, "AcDbDictionary"));
  DXF_TRY(w.write_byte(280, d.hard_owner ? 1 : 0));
  DXF_TRY(w.write_byte(281, d.merge_style));
  const bool all_hard = treated_as_hard_owner(doc, d.handle);
  const std::vector<Handle>* held = held_entities(s, d.handle);
  for (const auto& e : d.entries) {
    const bool entity = held != nullptr && std::find(held->begin(), held->end(), e.handle) != held->end();
    // An entry may name an object or one of the entities held by this dictionary. Entities are not
    // found in doc.objects, so without the first test their entries would be lost.
    if ((!entity && !doc.objects.contains(e.handle)) || !s.admits(e.handle)) continue;
    // Some kinds of object are not written: their entries go rather than name nothing.
    const std::size_t entry = w.mark().size;
    DXF_TRY(w.write_string(3, e.name));
    // Code 360 is a hard-owner reference and 350 a soft one. The extended-data mark switches all
    // entries to 360; otherwise the dictionary decides by entry name.
    DXF_TRY(w.write_handle(all_hard || d.writes_as_hard_owner(e.name) ? 360 : 350, e.handle));
    // The entry is tied to the reference just written, so this must come directly after the handle
    // and use the position from before the name.
    w.drop_with_last_reference(entry);
  }
  return {};
}

// Objects in parts on the pool from this many (a part of objects takes longer than one of
// entities, and their sizes vary more). Fewer objects are mostly a few large ones that a single
// part holds anyway: the parts then cost more than they spread.
constexpr std::size_t kObjectsPerPart = 64;
// This makes 1024 objects the threshold; below it write_objects_section stays on one thread.
constexpr std::size_t kObjectsParallelFloor = 16 * kObjectsPerPart;

// About how many ordinary objects' worth of text an object writes (one to two KB each): a table's
// content writes over a KB per cell, and a drawing of tables holds hundreds of them in a row,
// which parts of equal counts left to one thread.
std::size_t object_weight(const Object& object) {
  // A table content of 20 rows with 5 cells each weighs 101, more than the 64 that fill a part, so
  // it closes the part it falls in.
  if (const auto* table = objects::object_cast<objects::TableContent>(&object)) {
    std::size_t cells = 0;
    for (const auto& row : table->data.rows) cells += row.cells.size();
    return 1 + cells;
  }
  // Integer division: up to 31 entries leave the weight at 1, and 320 entries give 11.
  if (const auto* x = objects::object_cast<objects::XRecord>(&object)) return 1 + x->entries.size() / 32;
  return 1;
}

namespace {

// The entities a written dictionary holds, after it: the CAD program files them among the objects.
WriteResult write_held_entities(DxfSectionWriter& s, const Object& object, const document::CadDocument& doc) {
  const std::vector<Handle>* held = held_entities(s, object.handle);
  if (held == nullptr) return {};
  // The flag applies only to this range of entities. The result is held in a local instead of
  // being passed through DXF_TRY, so that the flag is cleared on failure too.
  s.entity_among_objects = true;
  const WriteResult r = write_entity_range(s, *held, object.handle, doc);
  s.entity_among_objects = false;
  return r;
}

// The handles those entities invent for sub-records.
std::size_t held_entities_invented_handles(const DxfSectionWriter& s, const Object& object,
                                           const document::CadDocument& doc) {
  // Has to count over the same list that write_held_entities writes from, since
  // write_objects_in_parts uses the sum to tell how many new handles a part needs. Handles that
  // lead to no entity add nothing.
  const std::vector<Handle>* held = held_entities(s, object.handle);
  if (held == nullptr) return 0;
  std::size_t n = 0;
  for (const Handle h : *held)
    if (const entities::Entity* e = doc.get_entity(h)) n += entity_extra_handles(*e, s.version);
  return n;
}

// An object after the root dictionary, with its extended data when it is written.
WriteResult write_listed_object(DxfSectionWriter& s, const Object& object, const document::CadDocument& doc) {
  bool written = false;
  // Both marks are taken before the object writes or notes anything, because they are what the
  // recovery below returns to.
  const DxfTextWriter::Mark at = s.w.mark();
  const std::size_t models_mark = s.models_left_empty.size();
  WriteResult r = write_owned_object(s, object, doc, written);
  // Only InvalidFormat is confined to the record; other kinds of error go on to the caller through
  // DXF_TRY below. The recovery covers the record alone, not the extended data or the held
  // entities written after it.
  if (!r && r.error().kind() == DxfError::Kind::InvalidFormat) {
    // A value this record cannot carry (a list too long for its count) costs only the record,
    // which takes back what it noted.
    s.w.rewind(at);
    s.models_left_empty.resize(models_mark);
    s.left_out_objects.push_back({object.handle, static_cast<std::uint8_t>(object.kind()),
                                  std::string(objects::object_type_name(object.kind())), r.error().text()});
    return {};
  }
  DXF_TRY(r);
  // Extended data written now would attach to the preceding record, so an object without a record
  // ends here.
  if (!written) return {};
  // The order is fixed: the extended data must touch its record, and the held entities are records
  // of their own that would separate the two.
  DXF_TRY(write_object_xdata(s, doc, object));
  return write_held_entities(s, object, doc);
}

// One step of the objects written in parts: a whole object, or, for a constraint group written
// in slices, its record up to the nodes or a slice of its nodes (`nodes` indexes the lists).
// Indices of 32 bits: the memory cap holds far fewer objects and nodes.
struct ObjectPiece {
  enum class Kind : std::uint8_t { Whole, Head, Nodes };
  Kind kind = Kind::Whole;
  std::uint32_t object = 0;
  std::uint32_t nodes = 0;
  // A half-open range of nodes, [first, last). These two and the list index have meaning only for
  // the Nodes kind; the others leave them at zero.
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// The objects in parts of about equal weight on the pool, a large constraint group spread over
// several: each of its slices fills a part. Written one after another, the group's record held up
// the objects after it, and its nodes waited for the objects before it.
WriteResult write_objects_in_parts(DxfSectionWriter& s, const document::CadDocument& doc,
                                   std::span<const std::pair<Handle, const Object*>> sorted) {
  // The groups written in slices first, so that the pieces are reserved once (doubling a list of
  // thousands of pieces took fresh pages for a copy of it).
  std::vector<std::pair<std::size_t, std::vector<const objects::AssocConstraintNode*>>> node_lists;
  // Starts at one piece per object. A sliced group uses that piece for its head, so only its
  // slices are added below.
  std::size_t piece_count = sorted.size();
  bool any_sort_table = false;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Object& object = *sorted[i].second;
    any_sort_table = any_sort_table || objects::object_cast<objects::SortEntitiesTable>(&object) != nullptr;
    const auto* assoc = objects::object_cast<objects::AssociativeObject>(&object);
    // A group that goes out as a release proxy is not sliced: the proxy replaces the layout to
    // which the nodes belong.
    if (assoc == nullptr || release_proxy_class(s, doc, object)) continue;
    std::vector<const objects::AssocConstraintNode*> nodes = constraint_nodes_written_apart(s, *assoc);
    if (nodes.empty()) continue;
    // Division rounded up; the list is known not to be empty, so the subtraction cannot wrap. If a
    // slice held 100 nodes, 250 nodes would give 249 / 100 + 1 = 3.
    piece_count += (nodes.size() - 1) / kConstraintNodesPerSlice + 1;
    node_lists.emplace_back(i, std::move(nodes));
  }
  std::vector<ObjectPiece> pieces;
  pieces.reserve(piece_count);
  for (std::size_t i = 0, next = 0; i < sorted.size(); ++i) {
    const auto object = static_cast<std::uint32_t>(i);
    // The lists were collected in ascending object index, so a single cursor is enough: an object
    // is sliced exactly when its index equals that of the next list. Pieces therefore stay in file
    // order, with a group's head directly before its slices.
    if (next == node_lists.size() || node_lists[next].first != i) {
      pieces.push_back({ObjectPiece::Kind::Whole, object});
      continue;
    }
    const std::size_t count = node_lists[next].second.size();
    pieces.push_back({ObjectPiece::Kind::Head, object});
    for (std::size_t first = 0; first < count; first += kConstraintNodesPerSlice) {
      const std::size_t last = std::min(count, first + kConstraintNodesPerSlice);
      pieces.push_back({ObjectPiece::Kind::Nodes, object, static_cast<std::uint32_t>(next),
                        static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
    }
    ++next;
  }
  // The parts share the pieces, node lists and objects through references, so none of these may
  // change while the job runs. What a piece alters is the section writer it is given.
  const auto write_piece = [&](DxfSectionWriter& part, const ObjectPiece& piece) -> WriteResult {
    const Object& object = *sorted[piece.object].second;
    switch (piece.kind) {
      case ObjectPiece::Kind::Whole: return write_listed_object(part, object, doc);
      case ObjectPiece::Kind::Head: {
        bool written = false;
        // Tells the layout to stop before the nodes, which follow as separate pieces. No extended
        // data is written here because it would land between the head and its nodes. The flag is
        // cleared before the result is returned, so a failure does not leave it set.
        part.constraint_nodes_apart = true;
        const WriteResult r = write_owned_object(part, object, doc, written);
        part.constraint_nodes_apart = false;
        return r;
      }
      case ObjectPiece::Kind::Nodes: {
        const auto& assoc = static_cast<const objects::AssociativeObject&>(object);
        const std::span<const objects::AssocConstraintNode* const> nodes(node_lists[piece.nodes].second);
        DXF_TRY(write_constraint_node_slice(part, assoc, nodes.subspan(piece.first, piece.last - piece.first)));
        // The record's extended data follows its last node.
        if (piece.last == nodes.size()) DXF_TRY(write_object_xdata(part, doc, object));
        return {};
      }
    }
    return {};
  };
  const auto write_part = [&](DxfSectionWriter& part, std::size_t first, std::size_t last) -> WriteResult {
    for (std::size_t i = first; i < last; ++i) DXF_TRY(write_piece(part, pieces[i]));
    return {};
  };
  // Only draw-order tables and the entities dictionaries hold invent handles here.
  const bool any_held = !s.entities_among_objects.empty();
  // Counts the handles a range of pieces will make up, from the same piece indices that write_part
  // receives. Head and Nodes pieces belong to constraint groups, which are neither draw-order
  // tables nor dictionaries, so they are passed over.
  const auto invented = [&](std::size_t first, std::size_t last) {
    std::size_t n = 0;
    for (std::size_t i = first; i < last; ++i) {
      if (pieces[i].kind != ObjectPiece::Kind::Whole) continue;
      const Object& object = *sorted[pieces[i].object].second;
      if (const auto* sort = objects::object_cast<objects::SortEntitiesTable>(&object))
        n += sort_table_invented_handles(s, *sort, sort_handle_seed(doc));
      if (any_held) n += held_entities_invented_handles(s, object, doc);
    }
    return n;
  };
  // Parts of about equal weight, so a run of large objects is spread over the pool too.
  std::vector<std::size_t> bounds{0};
  std::size_t filled = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const ObjectPiece& piece = pieces[i];
    // A slice of nodes counts as 64 and so closes its part at once; a head counts as 1. If 40
    // objects of weight 1 are followed by a table content of weight 101, the sum reaches 141 and
    // the part ends after the table.
    filled += piece.kind == ObjectPiece::Kind::Whole ? object_weight(*sorted[piece.object].second)
              : piece.kind == ObjectPiece::Kind::Head ? 1
                                                      : kObjectsPerPart;
    // A part closes once it is full, and the last piece closes whatever remains, so the final
    // bound equals the number of pieces and none is left out. Each bound is both the end of one
    // part and the start of the next.
    if (filled >= kObjectsPerPart || i + 1 == pieces.size()) {
      bounds.push_back(i + 1);
      filled = 0;
    }
  }
  PartedWrite job{pieces.size(), kObjectsPerPart, kObjectsPerPart * 1024, invented, write_part, bounds};
  // True only when both sources that the callback above counts are absent; a further source of
  // invented handles would have to be added in both places.
  job.invents_none = !any_sort_table && !any_held;
  return write_in_parts(s, job);
}

}  // namespace

// Writes the section from its opening to ENDSEC. A document without objects still gets an empty
// section.
WriteResult write_objects_section(DxfSectionWriter& s, const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "OBJECTS"));
  Handle root = doc.header.named_objects_dictionary_handle;
  const objects::ObjectBox* root_box = nullptr;
  if (root != 0) {
    // The header's handle is accepted only if it leads to a dictionary; a missing object or one of
    // another kind sends the search to the largest dictionary without an owner.
    if (const auto* box = doc.objects.find(root); box && box->as<objects::Dictionary>()) root_box = box;
  }
  if (root_box == nullptr) {
    root = largest_ownerless_dictionary(doc);
    if (root != 0) root_box = doc.objects.find(root);
  }
  if (!doc.objects.empty()) {
    bool written = false;
    if (root_box != nullptr) {
      // The root does not go through write_listed_object, so a value it cannot carry is returned
      // as an error and is not handled by leaving the record out.
      DXF_TRY(write_owned_object(s, **root_box, doc, written));
      DXF_TRY(write_object_xdata(s, doc, **root_box));
      if (written) DXF_TRY(write_held_entities(s, **root_box, doc));
    }
    // Collects what is still to be written. The root is excluded because a second record with the
    // same handle would follow otherwise.
    std::vector<std::pair<Handle, const Object*>> sorted;
    sorted.reserve(doc.objects.size());
    for (const auto& [handle, box] : doc.objects)
      if (box && handle != root) sorted.emplace_back(handle, box.get());
    // The records come in handle order, then the few objects made after them: only what follows
    // the first step back is sorted, then merged in.
    const auto by_handle = [](const auto& a, const auto& b) { return a.first < b.first; };
    // For the handles 1, 2, 5, 9, 3, 7 the ordered run ends before 3; the tail 3, 7 is sorted and
    // merged to 1, 2, 3, 5, 7, 9. The merge requires both halves to be in order already.
    if (const auto tail = std::is_sorted_until(sorted.begin(), sorted.end(), by_handle); tail != sorted.end()) {
      std::sort(tail, sorted.end(), by_handle);
      std::inplace_merge(sorted.begin(), tail, sorted.end(), by_handle);
    }
    // Both branches take the same sorted list and write the objects in the same order; only the
    // distribution of the work differs.
    if (!worth_writing_in_parts(s, sorted.size(), kObjectsParallelFloor)) {
      for (const auto& [handle, object] : sorted) DXF_TRY(write_listed_object(s, *object, doc));
    } else {
      DXF_TRY(write_objects_in_parts(s, doc, sorted));
    }
  }
  return w.write_string(0, "ENDSEC");
}

// Handle and name must match in the same entry, so another record in the dictionary is not
// mistaken for the material's. The name is compared without regard to case.
bool find_advmaterial_entry(const std::vector<objects::DictionaryEntry>& entries, Handle h) {
  for (const auto& e : entries)
    if (e.handle == h && eq_ignore_ascii_case(e.name, "advmaterial")) return true;
  return false;
}

// Returns the record's entries with the material's current values merged in, or nothing if the
// record does not belong to a material with advanced data. The caller then writes the stored
// entries.
std::optional<std::vector<objects::XRecordEntry>> collect_advanced_materials(
    const OrderedMap<Handle, objects::ObjectBox>& objects, const objects::XRecord& x) {
  using K = objects::XRecordValueKind;
  const objects::ObjectBox* owner = objects.find(x.owner);
  const auto* dict = owner != nullptr ? owner->as<objects::Dictionary>() : nullptr;
  // This check comes before the search because it is cheap and fails for ordinary records; the
  // loop below walks the document's objects.
  if (dict == nullptr || !find_advmaterial_entry(dict->entries, x.handle)) return std::nullopt;
  const objects::Material* material = nullptr;
  for (const auto& [h, box] : objects) {
    const auto* m = box.as<objects::Material>();
    // The link runs backwards: the record's owner is an extension dictionary, and the material
    // sought is the one that names this dictionary as its own. The first match is used.
    if (m != nullptr && m->xdictionary_handle == x.owner && m->has_advanced_data()) {
      material = m;
      break;
    }
  }
  if (material == nullptr) return std::nullopt;
  // The material's values are the ones it was edited to; the xrecord may predate them.
  const objects::Material& m = *material;
  using E = objects::XRecordEntry;
  // The four scales are factors in the model and percentages in the record, so 0.5 is written as
  // 50; the luminance is passed on unscaled.
  const std::array<E, 10> built{
      E::make_double(460, m.color_bleed_scale * 100.0),
      E::make_double(461, m.indirect_bump_scale * 100.0),
      E::make_double(462, m.reflectance_scale * 100.0),
      E::make_double(463, m.transmittance_scale * 100.0),
      E::make_int(290, K::Bool, m.two_sided != 0 ? 1 : 0),
      E::make_int(270, K::Int16, m.luminance_mode),
      E::make_double(464, m.luminance),
      E::make_int(293, K::Bool, m.anonymous != 0 ? 1 : 0),
      E::make_int(272, K::Int16, m.global_illumination),
      E::make_int(273, K::Int16, m.final_gather)};
  std::vector<E> out = x.entries;
  // A code already present is overwritten at its first occurrence, which keeps the record's order;
  // a missing one is appended. A record holding only 460 and 290 keeps both in place and gains the
  // other eight behind them. Entries under other codes are not touched.
  for (const E& b : built) {
    const auto it = std::find_if(out.begin(), out.end(), [&](const E& e) { return e.code == b.code; });
    if (it != out.end()) *it = b;
    else out.push_back(b);
  }
  return out;
}

}  // namespace drevanto::io::dxf::writer
