// The class-based entity kinds kept as an ExtendedEntity with a record of their own. Groups
// before the kind's own subclass part are the common groups; every list grows only with the items
// the record holds, whatever count it declares.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "entities/extended_entity.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_layers.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

// The 340 counts only while the latest marker is AcDbCamera; the same code anywhere else is handed
// back, so the common groups can still claim it.
EntityReadResult read_camera_entity(SectionReader& sr, const EntityReadInput&) {
  entities::ExtendedEntity e;
  e.extended_kind = entities::ExtendedEntityKind::Camera;
  entities::CameraData d;
  std::string marker;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    // The marker is remembered but answered with No, so read_own_pairs goes on handling the 100
    // pair itself.
    if (p.code == 100) {
      marker = p.value;
      return PairTaken::No;
    }
    if (marker != "AcDbCamera" || p.code != 340) return PairTaken::No;
    // Text that yields no handle is stored as 0 rather than failing the whole record.
    d.view_handle = common_handle_text(p.value).value_or(0);
    return PairTaken::Yes;
  });
  if (!ok) return Unexpected(ok.error());
  e.camera = d;
  return boxed_entity(std::move(e));
}

// Pairs before the AcDbSection marker are handed back. After it each pair is offered to the two
// point lists, then to the switch, and whatever neither knows is handed back too.
EntityReadResult read_section_object_entity(SectionReader& sr, const EntityReadInput&) {
  entities::ExtendedEntity e;
  e.extended_kind = entities::ExtendedEntityKind::SectionObject;
  entities::SectionObjectData d;
  std::string marker;
  PointAccumulator direction;
  // Both list readers write into the vectors of d, so d has to stay in place until they are
  // closed.
  PointListReading vertices{11, d.section_vertices};
  PointListReading back_line{12, d.back_line_vertices};
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      marker = p.value;
      return PairTaken::No;
    }
    if (marker != "AcDbSection") return PairTaken::No;
    // The short circuit matters: back_line sees a pair only when vertices has refused it. Codes of
    // either list therefore need no case in the switch.
    if (vertices.take(p) || back_line.take(p)) return PairTaken::Yes;
    switch (p.code) {
      case 1: d.name = p.value; break;
      // The three coordinates arrive as separate pairs and are gathered here; d receives them
      // together after the read.
      case 10: case 20: case 30: direction.take(p); break;
      case 40: take_real(p, d.top_height); break;
      case 41: take_real(p, d.bottom_height); break;
      case 62: take_color_index(p, d.indicator_color); break;
      // An integer that does not fit the field's width, or no integer at all, becomes 0. The same
      // holds for 90 and 91 with 32 bits.
      case 70: d.indicator_transparency = field_detail::integer_of<std::int16_t>(p).value_or(0); break;
      case 90: d.section_state = field_detail::integer_of<std::int32_t>(p).value_or(0); break;
      case 91: d.section_flags = field_detail::integer_of<std::int32_t>(p).value_or(0); break;
      case 92: case 93: break;  // counts: the lists hold what the record holds
      case 360: d.settings_handle = common_handle_text(p.value).value_or(0); break;
      default: return PairTaken::No;
    }
    return PairTaken::Yes;
  });
  if (!ok) return Unexpected(ok.error());
  // No pair marks the end of either list, so both are closed when the record has run out. This
  // must come before d is moved into the entity.
  vertices.close();
  back_line.close();
  direction.apply_to(d.vertical_direction);
  e.section_object = std::move(d);
  return boxed_entity(std::move(e));
}

namespace {

using entities::ExtendedEntity;
using entities::ExtendedEntityKind;

// These helpers make reading lenient: a value that as_int16 or as_int32 refuses becomes 0, so one
// bad pair does not reject the entity.
std::int16_t extended_i16(const DxfCodePair& p) { return p.as_int16().value_or(0); }
std::int32_t extended_i32(const DxfCodePair& p) { return p.as_int32().value_or(0); }
// Goes through the 16-bit reading, so a refused value counts as false and any other nonzero value
// as true.
bool extended_flag(const DxfCodePair& p) { return extended_i16(p) != 0; }
// The caller chooses the fallback because the neutral value differs: a width factor wants 1.0, a
// height 0.0.
double extended_real_or(const DxfCodePair& p, double fallback) { return p.is_real() ? p.real : fallback; }
// A count: max(0, value) of an integer that fits 32 bits (a boolean gives its byte).
std::uint32_t extended_count(const DxfCodePair& p) {
  // The sign is tested before the cast, as a negative count would otherwise wrap: -1 would become
  // 4294967295, while here it gives 0 and 12 stays 12.
  const std::int32_t v = extended_i32(p);
  return v > 0 ? static_cast<std::uint32_t>(v) : 0;
}

// The dynamic-block sub-kind of the angular constraint parameter entity.
constexpr std::uint8_t kAngularConstraintEntitySubKind = 8;

// Sets the kind alone. The caller must fill the payload member that belongs to the kind, which
// each reader does after its pairs have been read without error.
ExtendedEntity extended_of_kind(ExtendedEntityKind kind) {
  ExtendedEntity e;
  e.extended_kind = kind;
  return e;
}

using entities::RTextData;
// Each row ties a group code to a member and to the way its value is read. A Point row names the X
// code only; in DXF, Y and Z follow at plus 10 and plus 20, so 10 stands for 10, 20 and 30. The
// array size is written out and must change with the rows.
constexpr std::array<FieldRow<RTextData>, 7> kRTextFields{{
    {1, FieldKind::Text, &RTextData::contents},
    {7, FieldKind::Text, &RTextData::style_name},
    {10, FieldKind::Point, &RTextData::insertion_point},
    {210, FieldKind::Point, &RTextData::normal},
    {40, FieldKind::Real, &RTextData::height},
    {50, FieldKind::Real, &RTextData::rotation},
    {70, FieldKind::Integer, &RTextData::flags},
}};

using entities::ArcAlignedTextData;
// Group 41 is missing here because its fallback is 1.0, and the option and flag codes because they
// go into arrays; the reader's callback handles both. The angles at 50 and 51 are Angle rows,
// unlike the Real rotation of RText, so the two kinds are not interchangeable.
constexpr std::array<FieldRow<ArcAlignedTextData>, 15> kArcAlignedTextFields{{
    {1, FieldKind::Text, &ArcAlignedTextData::text},
    {2, FieldKind::Text, &ArcAlignedTextData::font_name},
    {3, FieldKind::Text, &ArcAlignedTextData::big_font_name},
    {7, FieldKind::Text, &ArcAlignedTextData::style_name},
    {10, FieldKind::Point, &ArcAlignedTextData::center},
    {210, FieldKind::Point, &ArcAlignedTextData::normal},
    {40, FieldKind::Real, &ArcAlignedTextData::radius},
    {42, FieldKind::Real, &ArcAlignedTextData::text_height},
    {43, FieldKind::Real, &ArcAlignedTextData::character_spacing},
    {44, FieldKind::Real, &ArcAlignedTextData::offset},
    {45, FieldKind::Real, &ArcAlignedTextData::right_offset},
    {46, FieldKind::Real, &ArcAlignedTextData::left_offset},
    {50, FieldKind::Angle, &ArcAlignedTextData::start_angle},
    {51, FieldKind::Angle, &ArcAlignedTextData::end_angle},
    {90, FieldKind::Integer, &ArcAlignedTextData::color_value},
}};

// The slots of the option words and flags, by group code; -1 for other codes.
int arc_text_option_slot(std::int32_t code) {
  // The slot is the index into ArcAlignedTextData::options, so changing a number here moves the
  // value to another element. The codes are not contiguous: 74 to 76 lie between them but belong
  // to the flags, so 77 follows 73 as slot 3.
  switch (code) {
    case 71: return 0;
    case 72: return 1;
    case 73: return 2;
    case 77: return 3;
    case 78: return 4;
    default: return -1;
  }
}
int arc_text_flag_slot(std::int32_t code) {
  // The slot is the index into option_flags. No code has a slot in both functions, so the order in
  // which the reader asks them does not matter.
  switch (code) {
    case 70: return 0;
    case 74: return 1;
    case 75: return 2;
    case 76: return 3;
    case 79: return 4;
    case 280: return 5;
    default: return -1;
  }
}

using entities::PointCloudData;
// The insertion origin at 10 and the version at 70 are not rows, since the reader accepts them
// only inside the entity's own subclass part.
constexpr std::array<FieldRow<PointCloudData>, 11> kPointCloudFields{{
    {11, FieldKind::Point, &PointCloudData::extents_min},
    {12, FieldKind::Point, &PointCloudData::extents_max},
    {13, FieldKind::Point, &PointCloudData::ucs_origin},
    {210, FieldKind::Point, &PointCloudData::ucs_x_axis},
    {211, FieldKind::Point, &PointCloudData::ucs_y_axis},
    {212, FieldKind::Point, &PointCloudData::ucs_z_axis},
    {40, FieldKind::Real, &PointCloudData::min_intensity},
    {41, FieldKind::Real, &PointCloudData::max_intensity},
    {42, FieldKind::Real, &PointCloudData::intensity_low_threshold},
    {43, FieldKind::Real, &PointCloudData::intensity_high_threshold},
    {71, FieldKind::Integer, &PointCloudData::intensity_scheme},
}};

using entities::PointCloudExData;
// The codes differ from those of kPointCloudFields for the same members: the extents start at 10
// instead of 11 and the UCS origin is at 12, because 13 belongs to the crops here. Groups 71, 93
// and 290 have no row, as their meaning depends on what was read before them.
constexpr std::array<FieldRow<PointCloudExData>, 17> kPointCloudExFields{{
    {10, FieldKind::Point, &PointCloudExData::extents_min},
    {11, FieldKind::Point, &PointCloudExData::extents_max},
    {12, FieldKind::Point, &PointCloudExData::ucs_origin},
    {210, FieldKind::Point, &PointCloudExData::ucs_x_axis},
    {211, FieldKind::Point, &PointCloudExData::ucs_y_axis},
    {212, FieldKind::Point, &PointCloudExData::ucs_z_axis},
    {40, FieldKind::Real, &PointCloudExData::elevation_min},
    {41, FieldKind::Real, &PointCloudExData::elevation_max},
    {70, FieldKind::Integer, &PointCloudExData::class_version},
    {72, FieldKind::Integer, &PointCloudExData::elevation_out_of_range},
    {90, FieldKind::Integer, &PointCloudExData::intensity_min},
    {91, FieldKind::Integer, &PointCloudExData::intensity_max},
    {291, FieldKind::Flag, &PointCloudExData::show_intensity},
    {292, FieldKind::Flag, &PointCloudExData::show_cropping},
    {293, FieldKind::Flag, &PointCloudExData::elevation_apply_to_fixed_range},
    {294, FieldKind::Flag, &PointCloudExData::intensity_as_gradient},
    {295, FieldKind::Flag, &PointCloudExData::elevation_as_gradient},
}};

// One crop of an extended point cloud while it is read: its origin until its own 93, then its
// boundary points, each stored when its Z arrives, when the next X comes or when the crop closes.
struct PointCloudCropReading {
  // Filled piece by piece and handed out by finish(), after which this object is spent.
  entities::PointCloudExCrop crop;
  // Group 13 feeds origin before the crop's count and pending after it. The two directions share
  // one set of codes and are told apart by order.
  PointAccumulator origin, first_direction, second_direction, pending;
  bool counted = false;
  // Tells whether an X has begun a boundary point, so that a stray Y or Z is ignored instead of
  // starting one.
  bool pending_open = false;
  // Means something only once counted is true; take_point must not be called before that, as with
  // 0 it would report a finished boundary at once.
  std::uint32_t declared = 0;
  int flags_seen = 0;

  // Stores the open point if it is complete and drops it otherwise. The accumulator is cleared in
  // both cases, so no coordinate leaks into the next point.
  void flush_point() {
    if (pending_open && pending.complete()) crop.points.push_back(pending.value());
    pending = {};
    pending_open = false;
  }
  // True once the declared number of boundary points is there.
  bool take_point(const DxfCodePair& p) {
    // With two points declared, the pairs 13, 23, 33, 13, 23, 33 store one point at each 33, and
    // the last call returns true. Without the 33s the first point is flushed by the second 13,
    // while the second waits for finish(), so the call does not return true for it.
    if (p.code == 13) {
      // An X with no Y yet is not flushed; the new X goes into the same accumulator.
      if (pending_open && pending.seen[0] && pending.seen[1]) flush_point();
      pending_open = true;
      pending.take(p);
    } else if (pending_open) {
      pending.take(p);
      if (p.code == 33) flush_point();
    }
    return crop.points.size() >= declared;
  }
  entities::PointCloudExCrop finish() {
    // The last point may still be open, for instance when it has no Z, so it has to be stored
    // before the crop is moved out.
    flush_point();
    origin.apply_to(crop.crop_plane);
    // The unit axes are set first, so they stand when the record gave no direction to replace
    // them.
    crop.crop_x_direction = {1.0, 0.0, 0.0};
    crop.crop_y_direction = {0.0, 1.0, 0.0};
    first_direction.apply_to(crop.crop_x_direction);
    second_direction.apply_to(crop.crop_y_direction);
    // crop is a member, not a local, so without the explicit move the point list would be copied.
    // Callers discard this object straight afterwards.
    return std::move(crop);
  }
};

}  // namespace

EntityReadResult read_rtext_entity(SectionReader& sr, const EntityReadInput&) {
  // The row table covers everything the kind has, so the callback refuses each pair it is offered.
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::RText);
  RTextData d;
  auto ok = read_entity_fields(sr, d, e.common, kRTextFields,
                               [](const DxfCodePair&) -> Result<PairTaken> { return PairTaken::No; });
  if (!ok) return Unexpected(ok.error());
  e.rtext = std::move(d);
  return boxed_entity(std::move(e));
}

EntityReadResult read_arc_aligned_text_entity(SectionReader& sr, const EntityReadInput&) {
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::ArcAlignedText);
  ArcAlignedTextData d;
  // Guards 330 only. The other codes in the callback are taken in whichever subclass part they
  // stand.
  bool own_part = false;
  auto ok = read_entity_fields(sr, d, e.common, kArcAlignedTextFields, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      own_part = trim_unicode(p.value) == "AcDbArcAlignedText";
      return PairTaken::No;
    }
    if (p.code == 41) {
      // A width factor that is not a real becomes the neutral 1.0 instead of 0.
      d.width_factor = extended_real_or(p, 1.0);
      return PairTaken::Yes;
    }
    // The head's 330 is the owner; the arc's handle is the one in the record's own part.
    if (p.code == 330) {
      if (!own_part) return PairTaken::No;
      d.arc_handle = parse_handle(p.value);
      return PairTaken::Yes;
    }
    if (const int slot = arc_text_option_slot(p.code); slot >= 0) {
      // The slot was checked to be at least 0, and the slot function gives at most 4, so the index
      // stays within its five option slots.
      d.options[static_cast<std::size_t>(slot)] = extended_i16(p);
      return PairTaken::Yes;
    }
    if (const int slot = arc_text_flag_slot(p.code); slot >= 0) {
      d.option_flags[static_cast<std::size_t>(slot)] = extended_flag(p);
      return PairTaken::Yes;
    }
    return PairTaken::No;
  });
  if (!ok) return Unexpected(ok.error());
  e.arc_aligned_text = std::move(d);
  return boxed_entity(std::move(e));
}

// The marker and its embedded text both use groups 1, 10 and 40, so the latest subclass marker
// decides which of the two a pair belongs to. Under any other marker the pairs are handed back.
EntityReadResult read_position_marker_entity(SectionReader& sr, const EntityReadInput&) {
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::PositionMarker);
  entities::GeoPositionMarkerData d;
  entities::MText text;
  PointAccumulator position, text_position, text_normal;
  std::string marker;
  bool embedded = false;
  int reals_seen = 0, flags_seen = 0;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      marker = trim_unicode(p.value);
      // Once set, this stays set when another marker follows. An embedded part without any pairs
      // of its own therefore still yields a text.
      embedded = embedded || marker == "AcDbMTextObjectEmbedded";
      return PairTaken::No;
    }
    if (marker == "AcDbGeoPositionMarker") {
      switch (p.code) {
        case 10: case 20: case 30: position.take(p); return PairTaken::Yes;
        case 1: d.text = p.value; return PairTaken::Yes;
        // The first 40 goes to first_value and each later one to second_value, the last winning:
        // 1.5, 2.5, 3.5 leave 1.5 and 3.5. The flags at 290 work the same way.
        case 40: (reals_seen++ == 0 ? d.first_value : d.second_value) = extended_real_or(p, 0.0); return PairTaken::Yes;
        case 90: d.type_value = extended_i32(p); return PairTaken::Yes;
        // The cast keeps the low eight bits, so 300 would be stored as 44.
        case 280: d.byte_value = static_cast<std::uint8_t>(extended_i16(p)); return PairTaken::Yes;
        case 290: (flags_seen++ == 0 ? d.first_flag : d.second_flag) = extended_flag(p); return PairTaken::Yes;
        default: return PairTaken::No;
      }
    }
    if (marker == "AcDbMTextObjectEmbedded") {
      switch (p.code) {
        case 1: text.value = p.value; return PairTaken::Yes;
        case 7: text.style = p.value; return PairTaken::Yes;
        case 10: case 20: case 30: text_position.take(p); return PairTaken::Yes;
        case 210: case 220: case 230: text_normal.take(p); return PairTaken::Yes;
        case 40: text.height = extended_real_or(p, 0.0); return PairTaken::Yes;
        case 41: text.rectangle_width = extended_real_or(p, 0.0); return PairTaken::Yes;
        default: return PairTaken::No;
      }
    }
    return PairTaken::No;
  });
  if (!ok) return Unexpected(ok.error());
  // Has to run before the embedded text is finished, which may borrow this position.
  position.apply_to(d.position);
  if (embedded) {
    // An embedded text without a complete point of its own is placed at the marker's position.
    text.insertion_point = text_position.complete() ? text_position.value() : d.position;
    text_normal.apply_to(text.normal);
    d.embedded_mtext = std::move(text);
  }
  e.position_marker = std::move(d);
  return boxed_entity(std::move(e));
}

EntityReadResult read_coordination_model_entity(SectionReader& sr, const EntityReadInput&) {
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::CoordinationModel);
  entities::CoordinationModelData d;
  // The first sixteen 40 values are the transform, the seventeenth the unit factor; later ones
  // are dropped, so nothing grows with the record.
  std::size_t reals_seen = 0;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    switch (p.code) {
      case 40:
        // The index is checked against the array's size before each store, so extra values cannot
        // write past the transform.
        if (reals_seen < d.transform.size()) d.transform[reals_seen] = extended_real_or(p, 0.0);
        else if (reals_seen == d.transform.size()) d.unit_factor = extended_real_or(p, 0.0);
        // Counts every 40, even one that was not a real and was stored as 0.0, so that a bad value
        // does not shift those after it into the wrong slots.
        ++reals_seen;
        return PairTaken::Yes;
      case 70: d.model_flags = extended_i16(p); return PairTaken::Yes;
      case 340: d.definition_handle = parse_handle(p.value); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  e.coordination_model = d;
  return boxed_entity(std::move(e));
}

EntityReadResult read_point_cloud_entity(SectionReader& sr, const EntityReadInput&) {
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::PointCloud);
  PointCloudData d;
  PointAccumulator origin;
  bool own_part = false;
  auto ok = read_entity_fields(sr, d, e.common, kPointCloudFields, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      // Recomputed at each marker, so the own part ends as soon as another subclass begins.
      own_part = trim_unicode(p.value) == "AcDbPointCloud";
      return PairTaken::No;
    }
    if (p.code == 92) {
      // The count is kept as information only; no list is sized or limited by it. A value not held
      // as an integer gives 0.
      d.point_count = p.is_integer() ? static_cast<std::uint64_t>(p.integer) : 0;
      return PairTaken::Yes;
    }
    if (p.code == 290) {
      // The pair may hold a boolean or a number, and both forms are accepted.
      d.show_intensity = p.is_bool() ? p.boolean : extended_flag(p);
      return PairTaken::Yes;
    }
    // The codes below count only under AcDbPointCloud. A 330 in the head, for example, is handed
    // back so that it can be the owner, while one in the own part is the reactor. Groups 92 and
    // 290 above are taken in any part.
    if (!own_part) return PairTaken::No;
    switch (p.code) {
      case 1: d.saved_file_name = p.value; return PairTaken::Yes;
      // Each 2 adds one file, so the list follows the record and needs no count.
      case 2: d.source_files.push_back(p.value); return PairTaken::Yes;
      case 3: d.ucs_name = p.value; return PairTaken::Yes;
      case 10: case 20: case 30: origin.take(p); return PairTaken::Yes;
      case 70: d.class_version = extended_i16(p); return PairTaken::Yes;
      case 330: d.reactor_handle = parse_handle(p.value); return PairTaken::Yes;
      case 360: d.definition_handle = parse_handle(p.value); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  origin.apply_to(d.origin);
  e.point_cloud = std::move(d);
  return boxed_entity(std::move(e));
}

// Groups 1, 93 and 290 change meaning with what came before, so the callback works as a small
// state machine. Its state is the open crop, the names run, the number of 93s seen outside a crop
// and the values still expected.
EntityReadResult read_point_cloud_ex_entity(SectionReader& sr, const EntityReadInput&) {
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::PointCloudEx);
  PointCloudExData d;
  std::optional<PointCloudCropReading> crop;
  bool own_part = false;
  bool name_seen = false;
  std::vector<std::string> schemes;
  int counters_seen = 0, stylization_seen = 0;
  // The names run: code-1 pairs straight after the first counter, at most its value of them.
  std::uint32_t names_left = 0;
  std::uint32_t values_left = 0;
  // Does nothing when no crop is open, so it can be called wherever a crop might have ended.
  auto close_crop = [&] {
    if (crop) d.croppings.push_back(crop->finish());
    crop.reset();
  };
  auto ok = read_entity_fields(sr, d, e.common, kPointCloudExFields, [&](const DxfCodePair& p) -> Result<PairTaken> {
    // Decided before anything else, because a 1 inside the run is an extra text, whereas outside
    // it is the cloud's name or a colour scheme.
    const bool in_names = names_left > 0 && p.code == 1;
    // Any other pair seen here ends the run for good, even if fewer names came than were counted.
    // Later 1s then get their usual meaning.
    if (!in_names) names_left = 0;
    if (p.code == 100) {
      const std::string_view m = trim_unicode(p.value);
      // Either marker opens the own part, so the handles are accepted under both.
      own_part = m == "AcDbPointCloud" || m == "AcDbPointCloudEx";
      return PairTaken::No;
    }
    if (in_names) {
      d.extra_texts.push_back(p.value);
      --names_left;
      return PairTaken::Yes;
    }
    // A crop's own 93 counts its boundary; the crop then closes with its last point.
    if (crop && !crop->counted && p.code == 93) {
      crop->counted = true;
      const auto v = p.as_int32();
      // A missing, zero or negative count means no boundary, and the crop is closed at once. The
      // is_integer test is needed besides as_int32, which also gives a value for a boolean.
      if (!v || !p.is_integer() || *v <= 0) {
        close_crop();
      } else {
        crop->declared = static_cast<std::uint32_t>(*v);
      }
      return PairTaken::Yes;
    }
    // A second 93 shows that the boundary ended before its declared number of points. The crop is
    // closed first, and the same pair then goes on into the switch as one of the record's own
    // counters.
    if (crop && crop->counted && p.code == 93) close_crop();
    switch (p.code) {
      case 1:
        // The first 1 is the name, the next three the colour schemes; further ones are dropped.
        if (!name_seen) {
          d.name = p.value;
          name_seen = true;
        } else if (schemes.size() < 3) {
          schemes.push_back(p.value);
        }
        return PairTaken::Yes;
      case 13: case 23: case 33:
        // Without an open crop the point is handed back; this includes points that follow a crop
        // already closed by its last one.
        if (!crop) return PairTaken::No;
        if (!crop->counted) {
          crop->origin.take(p);
        } else if (crop->take_point(p)) {
          // Closing at the declared number matters for what follows, since 93 and 290 then get
          // their meaning outside a crop again.
          close_crop();
        }
        return PairTaken::Yes;
      case 213: case 223: case 233:
        // The first direction is filled until it is complete; from then on the same codes go to
        // the second.
        if (!crop) return PairTaken::No;
        (crop->first_direction.complete() ? crop->second_direction : crop->first_direction).take(p);
        return PairTaken::Yes;
      // The first 71 is the stylization type and any later one sets intensity_out_of_range.
      case 71: (stylization_seen++ == 0 ? d.stylization_type : d.intensity_out_of_range) = extended_i16(p); return PairTaken::Yes;
      case 92: return PairTaken::Yes;
      case 93: {
        // Outside a crop the first 93 counts names, the second counts values and the following
        // ones are those values. So 93=2, 1=a, 1=b, 93=1, 93=7 gives the texts a and b and the
        // single value 7; a further 93 is swallowed.
        const std::uint32_t n = extended_count(p);
        if (counters_seen == 0) {
          names_left = n;
        } else if (counters_seen == 1) {
          values_left = n;
        } else if (values_left > 0) {
          // Reads the pair anew as a signed number, because n has already turned negatives into 0.
          d.extra_values.push_back(extended_i32(p));
          --values_left;
          return PairTaken::Yes;
        }
        // Stops at 2, the state in which a 93 can only be a value.
        if (counters_seen < 2) ++counters_seen;
        return PairTaken::Yes;
      }
      case 280:
        // A 280 starts a new crop. One still open must be stored first, as emplace would destroy
        // it.
        close_crop();
        crop.emplace();
        crop->crop.crop_type = static_cast<std::uint8_t>(extended_i16(p));
        return PairTaken::Yes;
      case 290:
        // Outside a crop 290 is the lock. Inside one the first is inside and later ones are
        // inverted.
        if (!crop) {
          d.locked = extended_flag(p);
        } else {
          (crop->flags_seen++ == 0 ? crop->crop.inside : crop->crop.inverted) = extended_flag(p);
        }
        return PairTaken::Yes;
      case 330: case 340: case 360:
        // The roles differ from the plain point cloud: here 360 is the reactor and 330 or 340 the
        // definition, while there 330 is the reactor and 360 the definition.
        if (!own_part) return PairTaken::No;
        (p.code == 360 ? d.reactor_handle : d.definition_handle) = parse_handle(p.value);
        return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // The last crop may have ended with the record, short of its declared points or without a count.
  // It has to be stored before d is moved.
  close_crop();
  // At most three schemes were collected; this pads the missing ones with empty strings so that
  // the three indexes below exist.
  schemes.resize(3);
  d.intensity_color_scheme = std::move(schemes[0]);
  d.current_color_scheme = std::move(schemes[1]);
  d.classification_color_scheme = std::move(schemes[2]);
  e.point_cloud_ex = std::move(d);
  return boxed_entity(std::move(e));
}

EntityReadResult read_ole_frame_entity(SectionReader& sr, const EntityReadInput&) {
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::OleFrame);
  entities::OleFrameContent d;
  std::vector<std::uint8_t> bytes;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    switch (p.code) {
      case 70: d.flags = extended_i16(p); return PairTaken::Yes;
      case 71: d.mode = extended_i16(p); return PairTaken::Yes;
      case 90: return PairTaken::Yes;  // the byte count: the 310 data count themselves
      default:
        // The whole range 310 to 319 is taken as data, and the bytes are joined in the order in
        // which the pairs stand.
        if (p.code < 310 || p.code > 319) return PairTaken::No;
        append_hex_bytes(bytes, p.value);
        return PairTaken::Yes;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // Decoding waits for the full buffer, because the data may be split over many pairs and a single
  // piece need not make sense alone.
  d.payload = entities::StructuredStoragePayload::decode(bytes);
  e.ole_frame = std::move(d);
  return boxed_entity(std::move(e));
}

EntityReadResult read_layout_print_config_entity(SectionReader& sr, const EntityReadInput&) {
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::LayoutPrintConfig);
  entities::LayoutPrintConfigData d;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    // Group 93 is the one pair this kind keeps for itself; if it repeats, the last one wins.
    if (p.code != 93) return PairTaken::No;
    d.config_word2 = extended_i16(p);
    return PairTaken::Yes;
  });
  if (!ok) return Unexpected(ok.error());
  e.layout_print_config = d;
  return boxed_entity(std::move(e));
}

// Format records keep every pair as read; the common groups also fill the head, except inside a
// 102 brace group or the extended data, whose pairs are only kept.
EntityReadResult read_format_entity(SectionReader& sr, const EntityReadInput&) {
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::Format);
  bool in_group = false;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // Stored before any test below, so pairs that do not reach the head are kept as well.
    e.dxf_pairs.emplace_back(p.code, p.value);
    if (p.code == 102) {
      // A 102 that does not begin with a brace ends the group. With 102 {X, 330, 102 }, 330, the
      // first 330 is only kept, while the second also reaches the common groups.
      in_group = trim_unicode(p.value).starts_with('{');
      return {};
    }
    if (p.code == 100 || p.code >= 1000 || in_group) return {};
    return apply_common_entity_pair(sr, p, e.common);
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_entity(std::move(e));
}

EntityReadResult read_sequence_entity(SectionReader& sr, const EntityReadInput& in) {
  constexpr std::array<std::string_view, 4> kSequenceNames = {"REPEAT", "ENDREP", "LOAD", "JUMP"};
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::LegacyRecord);
  // The sub-kind is the name's position in the array: REPEAT 0, ENDREP 1, LOAD 2, JUMP 3. The
  // switch at the end relies on these numbers, so the names must not be reordered alone.
  for (std::size_t k = 0; k < kSequenceNames.size(); ++k)
    if (in.type_name == kSequenceNames[k]) e.sub_kind = static_cast<std::uint8_t>(k);
  entities::SequenceData d;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    // Every code is read whatever the record's name; the choice of what belongs to it is made
    // after the loop.
    switch (p.code) {
      case 1: d.text = p.value; return PairTaken::Yes;
      case 40: d.value_40 = extended_real_or(p, 0.0); return PairTaken::Yes;
      case 41: d.value_41 = extended_real_or(p, 0.0); return PairTaken::Yes;
      case 70: d.value_70 = extended_i16(p); return PairTaken::Yes;
      // The 16 bits are kept and reread as unsigned, so -1 becomes 65535.
      case 71: d.value_71 = static_cast<std::uint16_t>(extended_i16(p)); return PairTaken::Yes;
      case 90: d.count = extended_count(p); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // Each record keeps only its own values.
  entities::SequenceData kept;
  switch (e.sub_kind) {
    // REPEAT and JUMP keep the count, ENDREP its four numbers and the remaining case, LOAD, the
    // text.
    case 0: case 3: kept.count = d.count; break;
    case 1:
      kept.value_70 = d.value_70;
      kept.value_71 = d.value_71;
      kept.value_40 = d.value_40;
      kept.value_41 = d.value_41;
      break;
    default: kept.text = std::move(d.text); break;
  }
  e.sequence = std::move(kept);
  return boxed_entity(std::move(e));
}

// The angular constraint parameter entity carries the parameter's layers, each under its own
// subclass marker as the object form does; pairs outside them are the common groups.
EntityReadResult read_angular_constraint_entity(SectionReader& sr, const EntityReadInput&) {
  constexpr std::array<std::string_view, 6> kLayerMarkers = {
      "AcDbEvalExpr",          "AcDbBlockElement",           "AcDbBlockParameter",
      "AcDbBlock2PtParameter", "AcDbBlockConstraintParameter", "AcDbBlockAngularConstraintParameterEntity"};
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::DynamicBlockEntity);
  e.sub_kind = kAngularConstraintEntitySubKind;
  SubclassPairLists layers;
  std::string marker;
  bool in_layer = false;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      marker = trim_unicode(p.value);
      // A marker outside the list ends the layer, and the pairs after it are handed back until a
      // listed marker comes.
      in_layer = std::find(kLayerMarkers.begin(), kLayerMarkers.end(), marker) != kLayerMarkers.end();
      return PairTaken::No;
    }
    // Brace groups and extended data stay with the common groups wherever they stand.
    if (!in_layer || p.code == 102 || p.code == 1001) return PairTaken::No;
    // Filed under the marker as well as the code, since the same code can occur in several layers.
    layers.add(marker, p.code, p.value);
    return PairTaken::Yes;
  });
  if (!ok) return Unexpected(ok.error());
  // The layers are looked up by marker name, so the name passed here must stay equal to the last
  // entry of kLayerMarkers.
  e.dynamic_block = objects::DynamicBlockPayload::of(
      objects::DynamicBlockKind::AngularConstraintParameterEntity,
      read_angular_constraint_layers(layers, "AcDbBlockAngularConstraintParameterEntity"));
  return boxed_entity(std::move(e));
}

EntityReadResult read_dynamic_block_entity(SectionReader& sr, const EntityReadInput& in) {
  const auto sub_kind = entities::DynamicBlockData::empty_entity_from_dxf_name(in.type_name);
  // Handed over before any pair has been read, so the other reader gets the record from its start.
  if (!sub_kind) return read_unknown_entity(sr, in);
  ExtendedEntity e = extended_of_kind(ExtendedEntityKind::DynamicBlockEntity);
  e.sub_kind = *sub_kind;
  // The callback refuses every pair: these entities have a sub-kind and the common groups but no
  // payload.
  auto ok = read_own_pairs(sr, e.common, [](const DxfCodePair&) -> Result<PairTaken> { return PairTaken::No; });
  if (!ok) return Unexpected(ok.error());
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
