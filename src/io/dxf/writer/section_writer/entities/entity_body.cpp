/*
 * Routes an entity to the writer for its kind and tells callers which kinds take care of their own
 * extended data. The dispatcher reads the kind, casts the entity to the matching class and hands
 * on the section writer and the owner handle unchanged; the result of the chosen writer is
 * returned as it is. The two functions are separate switches over the same enumeration, so a
 * change to how a kind is written may need a change in both.
 */
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"

#include <string>

#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"
#include "io/dxf/writer/section_writer/entities/dimension_entities.hpp"
#include "io/dxf/writer/section_writer/entities/extended_entities.hpp"
#include "io/dxf/writer/section_writer/entities/hatch_entities.hpp"
#include "io/dxf/writer/section_writer/entities/insert_entities.hpp"
#include "io/dxf/writer/section_writer/entities/mline_entities.hpp"
#include "io/dxf/writer/section_writer/entities/multileader_entities.hpp"
#include "io/dxf/writer/section_writer/entities/polyline_entities.hpp"
#include "io/dxf/writer/section_writer/entities/raster_entities.hpp"
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"
#include "io/dxf/writer/section_writer/entities/simple_entities.hpp"
#include "io/dxf/writer/section_writer/entities/single_record_entities.hpp"
#include "io/dxf/writer/section_writer/entities/spline_entities.hpp"
#include "io/dxf/writer/section_writer/entities/surface_entities.hpp"
#include "io/dxf/writer/section_writer/entities/table_entities.hpp"
#include "io/dxf/writer/section_writer/entities/text_entities.hpp"
#include "io/dxf/writer/section_writer/entities/view_symbol_entities.hpp"
#include "io/dxf/writer/section_writer/entities/viewport_leader_entities.hpp"

namespace drevanto::io::dxf::writer {

using entities::EntityType;

// The cast in each case is unchecked: it relies on kind() naming the entity's real class. A class
// that reported another class's kind would be read through the wrong type, which is undefined
// behaviour. A new kind therefore needs its own enumerator, its own case here and a writer that
// takes that class.
WriteResult write_entity_body(DxfSectionWriter& s, const entities::Entity& e, Handle owner) {
  // There is no default label, so a compiler that checks switches over enumerations can point out
  // a kind that was added without a case. Every case returns, so control gets past the switch only
  // for a kind with no case.
  switch (e.kind()) {
    case EntityType::Point: return write_point(s, static_cast<const entities::Point&>(e), owner);
    case EntityType::Line: return write_line(s, static_cast<const entities::Line&>(e), owner);
    case EntityType::Circle: return write_circle(s, static_cast<const entities::Circle&>(e), owner);
    case EntityType::Arc: return write_arc(s, static_cast<const entities::Arc&>(e), owner);
    case EntityType::Ellipse: return write_ellipse(s, static_cast<const entities::Ellipse&>(e), owner);
    case EntityType::Ray: return write_ray(s, static_cast<const entities::Ray&>(e), owner);
    case EntityType::XLine: return write_xline(s, static_cast<const entities::XLine&>(e), owner);
    case EntityType::LwPolyline: return write_lw_polyline(s, static_cast<const entities::LwPolyline&>(e), owner);
    case EntityType::Text: return write_text(s, static_cast<const entities::Text&>(e), owner);
    case EntityType::MText: return write_mtext(s, static_cast<const entities::MText&>(e), owner);
    case EntityType::AttributeDefinition:
      return write_attdef(s, static_cast<const entities::AttributeDefinition&>(e), owner);
    case EntityType::AttributeEntity:
      return write_attrib(s, static_cast<const entities::AttributeEntity&>(e), owner);
    case EntityType::Viewport: return write_viewport(s, static_cast<const entities::Viewport&>(e), owner);
    case EntityType::Leader: return write_leader(s, static_cast<const entities::Leader&>(e), owner);
    case EntityType::Insert: return write_insert(s, static_cast<const entities::Insert&>(e), owner);
    case EntityType::Polyline2D: return write_polyline_2d(s, static_cast<const entities::Polyline2D&>(e), owner);
    case EntityType::Polyline3D: return write_polyline_3d(s, static_cast<const entities::Polyline3D&>(e), owner);
    case EntityType::Solid: return write_solid(s, static_cast<const entities::Solid&>(e), owner);
    case EntityType::Face3D: return write_face3d(s, static_cast<const entities::Face3D&>(e), owner);
    // A block's start and end are entities in their own right here, each giving its own record.
    // This function does not pair them, so the caller decides that the end follows the block's
    // contents.
    case EntityType::Block: return write_block(s, static_cast<const entities::Block&>(e), owner);
    case EntityType::BlockEnd: return write_block_end(s, static_cast<const entities::BlockEnd&>(e), owner);
    case EntityType::Spline: return write_spline_entity(s, static_cast<const entities::Spline&>(e), owner);
    case EntityType::Helix: return write_helix(s, static_cast<const entities::Helix&>(e), owner);
    // One case serves the whole dimension family. write_dimension switches again on
    // dimension_kind(), and that second step also settles the record name, which is not DIMENSION
    // for arc-length and large radial dimensions.
    case EntityType::Dimension: return write_dimension(s, static_cast<const entities::Dimension&>(e), owner);
    case EntityType::Hatch: return write_hatch(s, static_cast<const entities::Hatch&>(e), owner);
    case EntityType::ExtendedEntity:
      // This kind too covers many record types. write_extended_entity takes the record name from
      // the entity itself and chooses the groups by extended_kind, so a new member of that family
      // needs no new case here.
      return write_extended_entity(s, static_cast<const entities::ExtendedEntity&>(e), owner);
    case EntityType::Polyline: return write_polyline(s, static_cast<const entities::Polyline&>(e), owner);
    case EntityType::PolyfaceMesh:
      return write_polyface_mesh(s, static_cast<const entities::PolyfaceMesh&>(e), owner);
    case EntityType::PolygonMesh:
      return write_polygon_mesh(s, static_cast<const entities::PolygonMesh&>(e), owner);
    case EntityType::MLine: return write_mline(s, static_cast<const entities::MLine&>(e), owner);
    case EntityType::Tolerance: return write_tolerance(s, static_cast<const entities::Tolerance&>(e), owner);
    case EntityType::Shape: return write_shape(s, static_cast<const entities::Shape&>(e), owner);
    case EntityType::Seqend: return write_seqend_entity(s, static_cast<const entities::Seqend&>(e), owner);
    case EntityType::Ole2Frame: return write_ole2_frame(s, static_cast<const entities::Ole2Frame&>(e), owner);
    case EntityType::Light: return write_light(s, static_cast<const entities::Light&>(e), owner);
    case EntityType::SectionSymbol:
      return write_section_symbol(s, static_cast<const entities::SectionSymbol&>(e), owner);
    case EntityType::ViewBorder: return write_view_border(s, static_cast<const entities::ViewBorder&>(e), owner);
    case EntityType::Mesh: return write_mesh(s, static_cast<const entities::Mesh&>(e), owner);
    case EntityType::RasterImage:
      return write_raster_image(s, static_cast<const entities::RasterImage&>(e), owner);
    case EntityType::Wipeout: return write_wipeout(s, static_cast<const entities::Wipeout&>(e), owner);
    case EntityType::Underlay: return write_underlay(s, static_cast<const entities::Underlay&>(e), owner);
    case EntityType::Solid3D: return write_solid_3d(s, static_cast<const entities::Solid3D&>(e), owner);
    case EntityType::Region: return write_region(s, static_cast<const entities::Region&>(e), owner);
    case EntityType::Body: return write_body(s, static_cast<const entities::Body&>(e), owner);
    case EntityType::MultiLeader:
      return write_multileader(s, static_cast<const entities::MultiLeader&>(e), owner);
    case EntityType::UnknownEntity:
      return write_unknown_entity(s, static_cast<const entities::UnknownEntity&>(e), owner);
    case EntityType::Table: return write_table(s, static_cast<const entities::Table&>(e), owner);
    case EntityType::Surface: return write_surface(s, static_cast<const entities::Surface&>(e), owner);
  }
  // An unhandled kind is reported as an error that names it, rather than passed over as if it had
  // been written. Nothing has gone to the writer at this point, so the caller can still leave the
  // entity out without a broken record.
  return Unexpected(DxfError::not_implemented("DXF output of entity kind " +
                                              std::string(entities::entity_type_label(e.kind()))));
}

// Must stay in step with the writers. A kind listed here whose writer places no extended data
// would lose it, since the caller then adds none; a kind that places its own but is not listed
// would get it twice.
bool writes_own_xdata(EntityType kind) {
  switch (kind) {
    case EntityType::Polyline:
    case EntityType::Polyline2D:
    case EntityType::Polyline3D:
    case EntityType::PolyfaceMesh:
    case EntityType::PolygonMesh:
    case EntityType::Insert:
    case EntityType::AttributeEntity:
    case EntityType::UnknownEntity:
      // The answer depends on the kind alone, not on whether the entity has extended data. A
      // Polyline3D gives true even when it carries none.
      return true;
    // New kinds land here, so the caller adds their extended data unless they are listed above.
    // AttributeDefinition also ends here although AttributeEntity does not, and so do Block,
    // BlockEnd and Seqend.
    default:
      return false;
  }
}

}  // namespace drevanto::io::dxf::writer
