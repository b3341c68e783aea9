// The class-based entity kinds kept as an ExtendedEntity with a record of their own (CAMERA and
// SECTIONOBJECT so far). Groups before the kind's own subclass part are the common groups; the
// vertex lists grow only with the points the record holds, whatever count it declares.
#include <string>

#include "entities/extended_entity.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

EntityReadResult read_camera_entity(SectionReader& sr, const EntityReadInput&) {
  entities::ExtendedEntity e;
  e.extended_kind = entities::ExtendedEntityKind::Camera;
  entities::CameraData d;
  std::string marker;
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      marker = p.value;
      return PairTaken::No;
    }
    if (marker != "AcDbCamera" || p.code != 340) return PairTaken::No;
    d.view_handle = common_handle_text(p.value).value_or(0);
    return PairTaken::Yes;
  });
  if (!ok) return Unexpected(ok.error());
  e.camera = d;
  return boxed_entity(std::move(e));
}

EntityReadResult read_section_object_entity(SectionReader& sr, const EntityReadInput&) {
  entities::ExtendedEntity e;
  e.extended_kind = entities::ExtendedEntityKind::SectionObject;
  entities::SectionObjectData d;
  std::string marker;
  PointAccumulator direction;
  PointListReading vertices{11, d.section_vertices};
  PointListReading back_line{12, d.back_line_vertices};
  auto ok = read_own_pairs(sr, e.common, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (p.code == 100) {
      marker = p.value;
      return PairTaken::No;
    }
    if (marker != "AcDbSection") return PairTaken::No;
    if (vertices.take(p) || back_line.take(p)) return PairTaken::Yes;
    switch (p.code) {
      case 1: d.name = p.value; break;
      case 10: case 20: case 30: direction.take(p); break;
      case 40: take_real(p, d.top_height); break;
      case 41: take_real(p, d.bottom_height); break;
      case 62: take_color_index(p, d.indicator_color); break;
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
  vertices.close();
  back_line.close();
  direction.apply_to(d.vertical_direction);
  e.section_object = std::move(d);
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
