#pragma once
// The entity arms of the record decoder: each turns one entity record, positioned after its
// common data, into an entity or a pending item of the running chunk.
#include <cstdint>
#include <memory>
#include <string>

#include "entities/entity.hpp"
#include "entities/mtext.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"

namespace drevanto::io::dwg {

struct EntityArmInput {
  const DecodeContext& ctx;
  DwgMergedReader& stream;
  const DwgEntityCommonData& data;  // the common data as read, less the reactors and extended data
                                    // that moved into `common`
  entities::EntityCommon common;    // filled from `data` before the arm runs
  Handle handle = 0;
  std::int16_t type_code = 0;
  std::uint16_t raw_type = 0;
  DecodedChunk& chunk;
};

// Name lookups with the fixed fallbacks: "*U" and the decimal handle, or "Standard".
std::string block_name_or_anonymous(const TableNames* names, Handle h);
std::string text_style_name_or_standard(const TableNames* names, Handle h);
std::string dim_style_name_or_standard(const TableNames* names, Handle h);

// The common data of an entity record as the arms receive it: owner by entity mode, layer and
// linetype names resolved, line weight from its index, and a raw copy of the record when
// `keep_record`. The reactors and extended data move out of `data`.
entities::EntityCommon entity_common_from_data(Handle handle, DwgEntityCommonData& data,
                                               const DwgMergedReader& stream, DecodedChunk& chunk,
                                               const TableNames* names, bool keep_record = true);

// MTEXT assembly: clamps, rotation from the X direction, style name.
entities::MText mtext_from_decoded(const MTextBody& body, entities::EntityCommon common, const TableNames* names);
entities::MText mtext_with_default_common(const MTextBody& body, const TableNames* names);
std::unique_ptr<entities::MText> boxed_mtext_with_default_common(const MTextBody& body, const TableNames* names);

// Appends a built entity to the chunk's entity list.
void push_shared_entity(std::vector<document::EntityPtr>& entities, document::EntityPtr entity);

// Text, inserts, blocks, vertices, polylines, simple curves, faces, MTEXT, LWPOLYLINE.
// Each returns false when the type code has no arm in its group.
bool decode_basic_entity_arm(EntityArmInput& in);
// The arms of the basic group by file; each handles the codes named and returns false otherwise.
bool decode_text_entity_arm(EntityArmInput& in);      // 1 TEXT, 2 ATTRIB, 3 ATTDEF, 44 MTEXT
bool decode_insert_entity_arm(EntityArmInput& in);    // 4 BLOCK, 5 ENDBLK, 6 SEQEND, 7 INSERT, 8 MINSERT
bool decode_polyline_entity_arm(EntityArmInput& in);  // 10-16, 29, 30 vertices, polylines and meshes
// Dimensions, VIEWPORT, LEADER, MLINE, HATCH.
bool decode_complex_entity_arm(EntityArmInput& in);
bool decode_frame_entity_arm(EntityArmInput& in);  // 43 OLEFRAME, 46 TOLERANCE, 74 OLE2FRAME
bool decode_acis_entity_arm(EntityArmInput& in);  // 37 REGION, 38 3DSOLID, 39 BODY
bool decode_proxy_entity_arm(EntityArmInput& in);  // 498 ACAD_PROXY_ENTITY
// Own codes of class-based kinds (see dxf_name_to_type_code).
bool decode_extended_class_entity_arm(EntityArmInput& in);  // 0xFFE5-0xFFEB: point clouds .. SECTIONOBJECT
bool decode_raster_mesh_entity_arm(EntityArmInput& in);     // 0xFFF2-0xFFF4 underlays, 0xFFFC, 0xFFFE, 0xFFFF

// The branches of the class-name route that build an ExtendedEntity. False: nothing was built
// and the record takes the raw fallback.
enum class ClassEntityRoute : std::uint8_t {
  Generic,                     // kind 14, the class's own DXF name and its remaining bits
  Format,                      // "mcsDbObjectFormat", kind 11
  LayoutPrintConfig,           // "CAcLayoutPrintConfig", kind 10
  DynamicBlock,                // the dynamic-block parameter and grip entities without data
  AngularConstraintParameter,  // "AcDbBlockAngularConstraintParameterEntity"
};
bool decode_class_route_extended_arm(EntityArmInput& in, ClassEntityRoute route);

}  // namespace drevanto::io::dwg
