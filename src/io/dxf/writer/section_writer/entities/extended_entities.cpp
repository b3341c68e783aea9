/*
 * Writes the less common entities that share one model class, from cameras and point clouds to
 * dynamic-block parameters and classes known only by name. The entry point first deals with
 * records that bypass the normal layout (raw groups and proxies) and refuses what it cannot write;
 * otherwise it emits the 0 line, the common head and then the groups of the kind. Lists go out as
 * a count followed by that many groups. Several records use one code for different fields, so the
 * order of the writes is part of the format and must not be changed.
 */
#include "io/dxf/writer/section_writer/entities/extended_entities.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "io/dxf/writer/section_writer/dynamic_block_objects.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/entities/kept_groups.hpp"
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"

namespace drevanto::io::dxf::writer {

namespace {

using entities::ExtendedEntity;
using entities::ExtendedEntityKind;

// The angular constraint parameter entity: its record needs the parameter data it carries.
constexpr std::uint8_t kAngularConstraintSubKind = 8;

// Indexed by sub_kind, so the order of the entries is fixed: inserting or moving one would give
// other sub-kinds the wrong marker. Entry 8 is the angular constraint and has to agree with
// kAngularConstraintSubKind.
constexpr std::array<std::string_view, 15> kDynamicBlockMarkers = {
    "AcDbBlockAlignmentParameterEntity", "AcDbBlockBasepointParameterEntity", "AcDbBlockFlipParameterEntity",
    "AcDbBlockLinearParameterEntity",    "AcDbBlockPointParameterEntity",     "AcDbBlockRotationParameterEntity",
    "AcDbBlockVisibilityParameterEntity", "AcDbBlockXYParameterEntity",
    "AcDbBlockAngularConstraintParameterEntity", "AcDbBlockFlipGripEntity", "AcDbBlockLinearGripEntity",
    "AcDbBlockPolarGripEntity", "AcDbBlockRotationGripEntity", "AcDbBlockVisibilityGripEntity",
    "AcDbBlockXYGripEntity"};

// The parameter data of an angular constraint parameter entity; null for every other record and
// for one that lacks its data.
const objects::BlockAngularConstraintParameter* angular_constraint_data(const ExtendedEntity& e) {
  // The kind and sub-kind are checked before the data is looked at, so a different record that
  // happens to hold dynamic-block data still gives null.
  if (e.extended_kind != ExtendedEntityKind::DynamicBlockEntity || e.sub_kind != kAngularConstraintSubKind ||
      !e.dynamic_block)
    return nullptr;
  return e.dynamic_block->as<objects::BlockAngularConstraintParameter>();
}

// The kind's data, or its defaults when a reader left it unset.
template <typename T>
const T& data_or_default(const std::optional<T>& d) {
  // One default object per type lives for the whole program, so the returned reference stays valid
  // when `d` is empty. When `d` is set, the reference points into it, so `d` must outlive its use
  // and must not be a temporary.
  static const T kDefault{};
  return d ? *d : kDefault;
}

WriteResult write_camera(DxfTextWriter& w, const entities::CameraData& d) {
  DXF_TRY(w.write_string(100, "AcDbCamera"));
  return w.write_handle(340, d.view_handle);
}

WriteResult write_section_object(DxfTextWriter& w, const entities::SectionObjectData& d) {
  DXF_TRY(w.write_string(100, "AcDbSection"));
  DXF_TRY(w.write_i32(90, d.section_state));
  DXF_TRY(w.write_i32(91, d.section_flags));
  DXF_TRY(w.write_string(1, d.name));
  DXF_TRY(w.write_point3(10, d.vertical_direction));
  DXF_TRY(w.write_double(40, d.top_height));
  DXF_TRY(w.write_double(41, d.bottom_height));
  DXF_TRY(w.write_i16(70, d.indicator_transparency));
  DXF_TRY(w.write_aci_color(62, d.indicator_color));
  // The same number is written as the count and used as the loop bound, so the points that follow
  // match the announced count even if the size was clamped. The back line below works the same way
  // with 93 and 12.
  const std::int32_t vertices = clamped_i32(d.section_vertices.size());
  DXF_TRY(w.write_i32(92, vertices));
  for (std::int32_t i = 0; i < vertices; ++i) DXF_TRY(w.write_point3(11, d.section_vertices[i]));
  const std::int32_t back = clamped_i32(d.back_line_vertices.size());
  DXF_TRY(w.write_i32(93, back));
  for (std::int32_t i = 0; i < back; ++i) DXF_TRY(w.write_point3(12, d.back_line_vertices[i]));
  return w.write_handle(360, d.settings_handle);
}

WriteResult write_arc_aligned_text(DxfTextWriter& w, const entities::ArcAlignedTextData& d) {
  DXF_TRY(w.write_string(100, "AcDbArcAlignedText"));
  DXF_TRY(w.write_string(1, d.text));
  DXF_TRY(w.write_string(2, d.font_name));
  DXF_TRY(w.write_string(3, d.big_font_name));
  DXF_TRY(w.write_string(7, d.style_name));
  DXF_TRY(w.write_point3(10, d.center));
  DXF_TRY(w.write_double(40, d.radius));
  DXF_TRY(w.write_double(41, d.width_factor));
  DXF_TRY(w.write_double(42, d.text_height));
  DXF_TRY(w.write_double(43, d.character_spacing));
  DXF_TRY(w.write_double(44, d.offset));
  DXF_TRY(w.write_double(45, d.right_offset));
  DXF_TRY(w.write_double(46, d.left_offset));
  DXF_TRY(w.write_double(50, d.start_angle * kRadToDeg));
  DXF_TRY(w.write_double(51, d.end_angle * kRadToDeg));
  // The flags and the numeric options are two arrays whose items alternate in the output. Flags 0
  // to 4 go to 70, 74, 75, 76 and 79, options 0 to 4 go to 71, 72, 73, 77 and 78, and flag 5 goes
  // to 280 further down. An index changed here moves a value to another setting without any error.
  const auto flag = [&](std::size_t i) { return static_cast<std::int16_t>(d.option_flags[i] ? 1 : 0); };
  DXF_TRY(w.write_i16(70, flag(0)));
  DXF_TRY(w.write_i16(71, d.options[0]));
  DXF_TRY(w.write_i16(72, d.options[1]));
  DXF_TRY(w.write_i16(73, d.options[2]));
  DXF_TRY(w.write_i16(74, flag(1)));
  DXF_TRY(w.write_i16(75, flag(2)));
  DXF_TRY(w.write_i16(76, flag(3)));
  DXF_TRY(w.write_i16(77, d.options[3]));
  DXF_TRY(w.write_i16(78, d.options[4]));
  DXF_TRY(w.write_i16(79, flag(4)));
  DXF_TRY(w.write_i32(90, d.color_value));
  DXF_TRY(w.write_point3(210, d.normal));
  DXF_TRY(w.write_bool(280, d.option_flags[5]));
  return w.write_handle(330, d.arc_handle);
}

WriteResult write_rtext(DxfTextWriter& w, const entities::RTextData& d) {
  DXF_TRY(w.write_string(100, "RText"));
  DXF_TRY(w.write_point3(10, d.insertion_point));
  DXF_TRY(w.write_point3(210, d.normal));
  DXF_TRY(w.write_double(50, d.rotation));
  DXF_TRY(w.write_double(40, d.height));
  DXF_TRY(w.write_string(7, d.style_name));
  DXF_TRY(w.write_i16(70, d.flags));
  return w.write_string(1, d.contents);
}

WriteResult write_position_marker(DxfTextWriter& w, const entities::GeoPositionMarkerData& d) {
  DXF_TRY(w.write_string(100, "AcDbGeoPositionMarker"));
  DXF_TRY(w.write_i32(90, d.type_value));
  DXF_TRY(w.write_point3(10, d.position));
  DXF_TRY(w.write_double(40, d.first_value));
  DXF_TRY(w.write_string(1, d.text));
  // This is the second 40 in the record, after the one for first_value, and 290 is also used twice
  // below. A reader can tell such pairs apart only by their order.
  DXF_TRY(w.write_double(40, d.second_value));
  DXF_TRY(w.write_bool(290, d.first_flag));
  DXF_TRY(w.write_byte(280, d.byte_value));
  DXF_TRY(w.write_bool(290, d.second_flag));
  // The embedded text is optional. When present it opens a subclass section of its own, which uses
  // 10, 40 and 1 again for its own insertion point, height and contents, so it has to come after
  // the marker's groups.
  if (!d.embedded_mtext) return {};
  const entities::MText& m = *d.embedded_mtext;
  DXF_TRY(w.write_string(100, "AcDbMTextObjectEmbedded"));
  DXF_TRY(w.write_point3(10, m.insertion_point));
  DXF_TRY(w.write_point3(210, m.normal));
  DXF_TRY(w.write_double(40, m.height));
  DXF_TRY(w.write_double(41, m.rectangle_width));
  DXF_TRY(w.write_string(1, m.value));
  return w.write_string(7, m.style);
}

WriteResult write_coordination_model(DxfTextWriter& w, const entities::CoordinationModelData& d) {
  DXF_TRY(w.write_string(100, "AcDbNavisworksModel"));
  DXF_TRY(w.write_i16(70, d.model_flags));
  DXF_TRY(w.write_handle(340, d.definition_handle));
  // The matrix values and the unit factor share code 40 with nothing between them. The factor is
  // recognised only by being last, so it must follow the whole transform.
  for (const double v : d.transform) DXF_TRY(w.write_double(40, v));
  return w.write_double(40, d.unit_factor);
}

WriteResult write_ole_frame(DxfTextWriter& w, const entities::OleFrameContent& d) {
  DXF_TRY(w.write_string(100, "AcDbOleFrame"));
  DXF_TRY(w.write_i16(70, d.flags));
  DXF_TRY(w.write_i16(71, d.mode));
  // The payload is encoded once, and both the length and the data come from that buffer, so they
  // agree. An encoding of 300 bytes gives 90 = 300 and then 310 groups of 127, 127 and 46 bytes.
  const std::vector<std::uint8_t> bytes = d.payload.encode();
  DXF_TRY(w.write_i32(90, clamped_i32(bytes.size())));
  return write_binary_pieces(w, 310, bytes);
}

// These records have no subclass marker; sub_kind alone decides which groups follow the head. Any
// value other than 0, 1 or 2 is written in the last form, with a single count.
WriteResult write_sequence(DxfTextWriter& w, std::uint8_t sub_kind, const entities::SequenceData& d) {
  switch (sub_kind) {
    case 0: return {};  // REPEAT
    case 1:             // ENDREP
      DXF_TRY(w.write_i16(70, d.value_70));
      DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(d.value_71)));
      DXF_TRY(w.write_double(40, d.value_40));
      return w.write_double(41, d.value_41);
    case 2: return w.write_string(1, d.text);  // LOAD
    default: return w.write_i32(90, static_cast<std::int32_t>(d.count));  // JUMP
  }
}

// Writes only what comes after the entity head, so the caller must have sent the 0 line and the
// head first. Kinds whose data is unset go out with default values rather than being skipped,
// which keeps the record's layout complete.
WriteResult write_kind_groups(DxfSectionWriter& s, const ExtendedEntity& e) {
  DxfTextWriter& w = s.w;
  switch (e.extended_kind) {
    case ExtendedEntityKind::Camera: return write_camera(w, data_or_default(e.camera));
    case ExtendedEntityKind::SectionObject: return write_section_object(w, data_or_default(e.section_object));
    case ExtendedEntityKind::ArcAlignedText: return write_arc_aligned_text(w, data_or_default(e.arc_aligned_text));
    case ExtendedEntityKind::RText: return write_rtext(w, data_or_default(e.rtext));
    case ExtendedEntityKind::PositionMarker: return write_position_marker(w, data_or_default(e.position_marker));
    case ExtendedEntityKind::CoordinationModel:
      return write_coordination_model(w, data_or_default(e.coordination_model));
    case ExtendedEntityKind::PointCloud: return write_point_cloud(w, data_or_default(e.point_cloud));
    case ExtendedEntityKind::PointCloudEx: return write_point_cloud_ex(w, data_or_default(e.point_cloud_ex));
    case ExtendedEntityKind::OleFrame: return write_ole_frame(w, data_or_default(e.ole_frame));
    case ExtendedEntityKind::LayoutPrintConfig:
      DXF_TRY(w.write_string(100, "CAcLayoutPrintConfig"));
      return w.write_i16(93, data_or_default(e.layout_print_config).config_word2);
    case ExtendedEntityKind::Format: return w.write_string(100, "mcsDbObjectFormat");
    case ExtendedEntityKind::LegacyRecord: return write_sequence(w, e.sub_kind, data_or_default(e.sequence));
    case ExtendedEntityKind::DynamicBlockEntity:
      // Tried before the marker table, because the table has an entry for this sub-kind too and
      // would give a record with the marker but none of the parameter data.
      if (const auto* angular = angular_constraint_data(e))
        return write_angular_constraint_layers(w, *angular, "AcDbBlockAngularConstraintParameterEntity");
      // A sub-kind beyond the table adds nothing, so the record then consists of its name and the
      // common head.
      if (auto marker = block_parameter_entity_marker(e.sub_kind)) return w.write_string(100, *marker);
      return {};
    case ExtendedEntityKind::Named: {
      // If both forms are set, the registered class wins and the class entity is ignored. In
      // either form the kept groups go out before the handle references.
      if (e.registered_class) {
        DXF_TRY(write_extra_groups(w, e.registered_class->properties));
        return write_handle_ref_list(w, e.registered_class->references);
      }
      if (!e.class_entity) return {};
      DXF_TRY(write_extra_groups(w, e.class_entity->kept_groups));
      return write_handle_ref_list(w, e.class_entity->references);
    }
    // write_extended_entity returns before this point for a proxy; the case is here to keep the
    // switch complete.
    case ExtendedEntityKind::ProxyEntity: break;
  }
  return {};
}

DxfError proxy_form_not_written(const ExtendedEntity& e) {
  return DxfError::not_implemented("DXF output of entity kind " + std::string(e.class_name()) + " in proxy form");
}

}  // namespace

// The bounds check lets callers pass any stored byte: 14 gives "AcDbBlockXYGripEntity", while 15
// gives no marker.
std::optional<std::string_view> block_parameter_entity_marker(std::uint8_t sub_kind) {
  if (sub_kind >= kDynamicBlockMarkers.size()) return std::nullopt;
  return kDynamicBlockMarkers[sub_kind];
}

WriteResult write_point_cloud(DxfTextWriter& w, const entities::PointCloudData& d) {
  DXF_TRY(w.write_string(100, "AcDbPointCloud"));
  DXF_TRY(w.write_i16(70, d.class_version));
  DXF_TRY(w.write_point3(10, d.origin));
  DXF_TRY(w.write_string(1, d.saved_file_name));
  // The file names share code 2, and the count in front tells a reader how many to take. The loop
  // stops at the written count and not at the list's size, so the two agree.
  const std::int32_t names = clamped_i32(d.source_files.size());
  DXF_TRY(w.write_i32(90, names));
  for (std::int32_t i = 0; i < names; ++i) DXF_TRY(w.write_string(2, d.source_files[i]));
  DXF_TRY(w.write_point3(11, d.extents_min));
  DXF_TRY(w.write_point3(12, d.extents_max));
  DXF_TRY(w.write_i64(92, static_cast<std::int64_t>(d.point_count)));
  DXF_TRY(w.write_string(3, d.ucs_name));
  DXF_TRY(w.write_point3(13, d.ucs_origin));
  DXF_TRY(w.write_point3(210, d.ucs_x_axis));
  DXF_TRY(w.write_point3(211, d.ucs_y_axis));
  DXF_TRY(w.write_point3(212, d.ucs_z_axis));
  DXF_TRY(w.write_handle(330, d.reactor_handle));
  DXF_TRY(w.write_handle(360, d.definition_handle));
  DXF_TRY(w.write_bool(290, d.show_intensity));
  DXF_TRY(w.write_i16(71, d.intensity_scheme));
  DXF_TRY(w.write_double(40, d.min_intensity));
  DXF_TRY(w.write_double(41, d.max_intensity));
  DXF_TRY(w.write_double(42, d.intensity_low_threshold));
  return w.write_double(43, d.intensity_high_threshold);
}

// Codes 1, 71, 93 and 290 each occur several times in this record with different meanings, so the
// fields are told apart by position. Swapping two writes of the same type would still give a
// well-formed file, but with the values in each other's place.
WriteResult write_point_cloud_ex(DxfTextWriter& w, const entities::PointCloudExData& d) {
  DXF_TRY(w.write_string(100, "AcDbPointCloudEx"));
  DXF_TRY(w.write_i16(70, d.class_version));
  DXF_TRY(w.write_point3(10, d.extents_min));
  DXF_TRY(w.write_point3(11, d.extents_max));
  DXF_TRY(w.write_point3(12, d.ucs_origin));
  DXF_TRY(w.write_point3(210, d.ucs_x_axis));
  DXF_TRY(w.write_point3(211, d.ucs_y_axis));
  DXF_TRY(w.write_point3(212, d.ucs_z_axis));
  DXF_TRY(w.write_bool(290, d.locked));
  DXF_TRY(w.write_handle(340, d.definition_handle));
  DXF_TRY(w.write_handle(360, d.reactor_handle));
  DXF_TRY(w.write_string(1, d.name));
  DXF_TRY(w.write_bool(291, d.show_intensity));
  DXF_TRY(w.write_i16(71, d.stylization_type));
  DXF_TRY(w.write_string(1, d.intensity_color_scheme));
  DXF_TRY(w.write_string(1, d.current_color_scheme));
  DXF_TRY(w.write_string(1, d.classification_color_scheme));
  DXF_TRY(w.write_double(40, d.elevation_min));
  DXF_TRY(w.write_double(41, d.elevation_max));
  DXF_TRY(w.write_i32(90, d.intensity_min));
  DXF_TRY(w.write_i32(91, d.intensity_max));
  DXF_TRY(w.write_i16(71, d.intensity_out_of_range));
  DXF_TRY(w.write_i16(72, d.elevation_out_of_range));
  DXF_TRY(w.write_bool(292, d.show_cropping));
  DXF_TRY(w.write_bool(293, d.elevation_apply_to_fixed_range));
  DXF_TRY(w.write_bool(294, d.intensity_as_gradient));
  DXF_TRY(w.write_bool(295, d.elevation_as_gradient));
  const std::int32_t crops = clamped_i32(d.croppings.size());
  DXF_TRY(w.write_i32(92, crops));
  for (std::int32_t i = 0; i < crops; ++i) {
    const entities::PointCloudExCrop& c = d.croppings[i];
    // Each cropping repeats this whole block. Its two 290 groups are the inside flag and then the
    // inverted flag, and its two 213 groups are the x and then the y direction.
    DXF_TRY(w.write_i16(280, c.crop_type));
    DXF_TRY(w.write_bool(290, c.inside));
    DXF_TRY(w.write_bool(290, c.inverted));
    DXF_TRY(w.write_point3(13, c.crop_plane));
    DXF_TRY(w.write_point3(213, c.crop_x_direction));
    DXF_TRY(w.write_point3(213, c.crop_y_direction));
    const std::int32_t points = clamped_i32(c.points.size());
    // Code 13, used for the crop plane above, now holds the outline points. The 93 in front says
    // how many belong to this cropping, so the next 280 can be read as the start of another one.
    DXF_TRY(w.write_i32(93, points));
    for (std::int32_t k = 0; k < points; ++k) DXF_TRY(w.write_point3(13, c.points[k]));
  }
  const std::int32_t texts = clamped_i32(d.extra_texts.size());
  DXF_TRY(w.write_i32(93, texts));
  for (std::int32_t i = 0; i < texts; ++i) DXF_TRY(w.write_string(1, d.extra_texts[i]));
  const std::int32_t values = clamped_i32(d.extra_values.size());
  DXF_TRY(w.write_i32(93, values));
  // Here the values use the same code as their count. The values 7 and 9 go out as 93 = 2, 93 = 7,
  // 93 = 9, so only the first 93 is the count; an empty list still writes 93 = 0.
  for (std::int32_t i = 0; i < values; ++i) DXF_TRY(w.write_i32(93, d.extra_values[i]));
  return {};
}

// The checks run from the most special form to the plain one, and both refusals come before the
// first group is written. Moving the 0 line up would leave an entity that is refused half written
// in the output, and would put a second 0 line in front of the forms that write their own.
WriteResult write_extended_entity(DxfSectionWriter& s, const ExtendedEntity& e, Handle owner) {
  DxfTextWriter& w = s.w;
  // A Format record read from DXF carries its own groups, head included.
  if (e.extended_kind == ExtendedEntityKind::Format && !e.dxf_pairs.empty()) {
    // The stored pairs replace the head, so neither `owner` nor the handle filter is applied to
    // them here. A Format entity without pairs takes the normal path and gets a new head and its
    // marker.
    return write_raw_group_record(w, "Format", e.dxf_pairs);
  }
  // A proxy without its data has nothing to be rebuilt from and is reported as not implemented.
  // One that has it gets its whole record from write_proxy_entity.
  if (e.extended_kind == ExtendedEntityKind::ProxyEntity) {
    if (!e.proxy) return Unexpected(proxy_form_not_written(e));
    return write_proxy_entity(s, e.common, *e.proxy, owner);
  }
  // A class entity holding raw record bits goes out as a proxy carrying its envelope, so a later
  // read restores it; without bits its kept groups are written below.
  if (e.extended_kind == ExtendedEntityKind::Named) {
    // The bit count decides, not the mere presence of the class data. With 0 bits, control falls
    // through to the plain record, where write_kind_groups writes the properties and references as
    // ordinary groups.
    if (e.registered_class && e.registered_class->payload.bit_count != 0) {
      const auto& rc = *e.registered_class;
      return write_registered_class_entity(s, e.common, e.stored_class_name, rc.class_name, rc.payload, rc.properties,
                                           rc.references, owner);
    }
    // Reached when there is no registered class or it holds no bits, so a class entity that does
    // hold bits can still supply the proxy.
    if (e.class_entity && e.class_entity->payload.bit_count != 0) {
      const auto& ce = *e.class_entity;
      return write_registered_class_entity(s, e.common, e.stored_class_name, ce.defining_class_name, ce.payload,
                                           ce.kept_groups, ce.references, owner);
    }
  }
  // Of the dynamic-block sub-kinds, only this one is refused when its data is missing, since the
  // others need no more than a marker. After this check, write_kind_groups can count on finding
  // the data.
  if (e.extended_kind == ExtendedEntityKind::DynamicBlockEntity && e.sub_kind == kAngularConstraintSubKind &&
      angular_constraint_data(e) == nullptr)
    return Unexpected(DxfError::not_implemented("DXF output of entity kind " + std::string(e.class_name())));
  DXF_TRY(w.write_string(0, e.class_name()));
  DXF_TRY(write_entity_head(s, e.common, owner));
  return write_kind_groups(s, e);
}

}  // namespace drevanto::io::dxf::writer
