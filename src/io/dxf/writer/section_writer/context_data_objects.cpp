/*
 * Turns one object context data record into DXF group code and value pairs.
 * write_object_context_data is the entry point: it takes the record name from context_record_name,
 * writes the head and the two sections that every kind gets, then hands over to
 * write_context_body, which picks the kind's own layout. The kind and the variant in `data` are
 * separate fields, so a body is written from the variant only when it holds the type the kind
 * calls for. Group codes repeat with different meanings between sections, so the order of the
 * writes and the 100 markers is part of the format.
 */
#include "io/dxf/writer/section_writer/context_data_objects.hpp"

#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/entities/hatch_entities.hpp"
#include "io/dxf/writer/section_writer/entities/multileader_entities.hpp"

namespace drevanto::io::dxf::writer {

namespace {

using objects::ContextDataKind;
using objects::DimensionContextKind;

// Pairs the record name for group 0 with the subclass marker for group 100. Both come from one
// lookup, so the two places that use them cannot disagree about the dimension's sub-kind.
struct DimensionContextNames {
  std::string_view record;
  std::string_view marker;
};

// Each enumerator returns from its own case. The return after the switch is reached only by a
// value outside the enumerators and gives the same pair as Ordinate.
DimensionContextNames dimension_context_names(DimensionContextKind k) {
  switch (k) {
    case DimensionContextKind::Aligned:
      return {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", "AcDbAlignedDimensionObjectContextData"};
    case DimensionContextKind::Angular:
      return {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", "AcDbAngularDimensionObjectContextData"};
    case DimensionContextKind::Diametric:
      return {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", "AcDbDiametricDimensionObjectContextData"};
    case DimensionContextKind::Radial:
      return {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", "AcDbRadialDimensionObjectContextData"};
    case DimensionContextKind::RadialLarge:
      return {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", "AcDbRadialDimensionLargeObjectContextData"};
    case DimensionContextKind::Ordinate:
      return {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", "AcDbOrdinateDimensionObjectContextData"};
  }
  return {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", "AcDbOrdinateDimensionObjectContextData"};
}

}  // namespace

// The name depends on the kind alone, except for Dimension, where the sub-kind inside the variant
// selects it.
std::string_view context_record_name(const objects::ObjectContextData& o) {
  switch (o.context_kind) {
    case ContextDataKind::AnnotationScale: return "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::BlockReference: return "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::Text: return "ACDB_TEXTOBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::MText: return "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::Dimension: {
      // get_if gives null when the variant holds another type. The record is then named as an
      // aligned dimension, and write_context_body adds no dimension body to it.
      const auto* d = std::get_if<objects::DimensionContextData>(&o.data);
      return dimension_context_names(d ? d->sub_kind : DimensionContextKind::Aligned).record;
    }
    case ContextDataKind::MultiLeader: return "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::MTextAttribute: return "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::Leader: return "ACDB_LEADEROBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::FeatureControlFrame: return "ACDB_FCFOBJECTCONTEXTDATA_CLASS";
    case ContextDataKind::HatchScale: return "ACDB_HATCHSCALECONTEXTDATA_CLASS";
    case ContextDataKind::HatchView: return "ACDB_HATCHVIEWCONTEXTDATA_CLASS";
    // Generic shares the plain name below with any value outside the enumerators.
    case ContextDataKind::Generic: break;
  }
  return "ACDB_OBJECTCONTEXTDATA_CLASS";
}

namespace {

// Serves both the MText kind and the text embedded in an attribute. It writes no 100 marker of its
// own, so the groups continue whatever section the caller has opened.
WriteResult write_mtext_body(DxfTextWriter& w, const objects::MTextContextData& m) {
  DXF_TRY(w.write_i32(70, m.attachment));
  DXF_TRY(w.write_point3(10, m.insertion_point));
  DXF_TRY(w.write_point3(11, m.x_direction));
  // The four sizes take consecutive codes, 40 to 43; sizes[2], for example, is written under 42.
  // The column width and gutter follow on at 44 and 45.
  for (int k = 0; k < 4; ++k) DXF_TRY(w.write_double(40 + k, m.sizes[static_cast<std::size_t>(k)]));
  DXF_TRY(w.write_i32(71, m.column_type));
  // The column groups are optional. With column type 0 the body ends at 71, even if column data is
  // present.
  if (m.column_type == 0 || !m.columns) return {};
  const objects::MTextColumnData& c = *m.columns;
  DXF_TRY(w.write_i32(72, c.count));
  DXF_TRY(w.write_double(44, c.width));
  DXF_TRY(w.write_double(45, c.gutter));
  DXF_TRY(w.write_bool(73, c.auto_height));
  DXF_TRY(w.write_bool(74, c.flow_reversed));
  // Individual heights go out only for column type 2 with automatic height off, one 46 group per
  // column height. In the other cases 74 is the last group.
  if (m.column_type == 2 && !c.auto_height)
    for (const double height : c.heights) DXF_TRY(w.write_double(46, height));
  return {};
}

// Writes the part common to all dimension kinds, then a second marker chosen by sub-kind, then
// that sub-kind's points. Code 70 here is a flag, not the class version that the head writes under
// the same code; the marker in between separates the two.
WriteResult write_dimension_body(DxfTextWriter& w, const objects::DimensionContextData& d) {
  DXF_TRY(w.write_string(100, "AcDbDimensionObjectContextData"));
  DXF_TRY(w.write_handle(2, d.block_handle));
  DXF_TRY(w.write_bool(293, d.flag293));
  // The text location is written from x and y only, with z fixed at 0.
  DXF_TRY(w.write_point3(10, d.text_location.x, d.text_location.y, 0.0));
  DXF_TRY(w.write_bool(294, d.flag294));
  DXF_TRY(w.write_double(140, d.value140));
  DXF_TRY(w.write_bool(298, d.flag298));
  DXF_TRY(w.write_bool(291, d.flag291));
  DXF_TRY(w.write_bool(70, d.flag70));
  DXF_TRY(w.write_bool(292, d.flag292));
  DXF_TRY(w.write_bool(71, d.flag71));
  DXF_TRY(w.write_i16(280, d.byte280));
  DXF_TRY(w.write_bool(295, d.flag295));
  DXF_TRY(w.write_bool(296, d.flag296));
  DXF_TRY(w.write_bool(297, d.flag297));
  DXF_TRY(w.write_string(100, dimension_context_names(d.sub_kind).marker));
  // The number of points and their codes depend on the sub-kind. Aligned, angular and radial have
  // one point under 11; diametric and ordinate have two under 11 and 12. A large radial also has
  // two, but shifted to 12 and 13, so first_point is not always group 11.
  switch (d.sub_kind) {
    case DimensionContextKind::Aligned:
    case DimensionContextKind::Angular:
    case DimensionContextKind::Radial: return w.write_point3(11, d.first_point);
    case DimensionContextKind::Diametric:
    case DimensionContextKind::Ordinate:
      DXF_TRY(w.write_point3(11, d.first_point));
      return w.write_point3(12, d.second_point);
    case DimensionContextKind::RadialLarge:
      DXF_TRY(w.write_point3(12, d.first_point));
      return w.write_point3(13, d.second_point);
  }
  return {};
}

// Writes the attribute's own placement first and then, if there is one, a complete nested text
// context.
WriteResult write_mtext_attribute_body(DxfTextWriter& w, const objects::MTextAttributeContextData& a) {
  DXF_TRY(w.write_i16(70, a.horizontal_mode));
  // The rotation is held in radians and written in degrees, so a stored pi/2 comes out as 90.
  DXF_TRY(w.write_double(50, a.rotation * kRadToDeg));
  DXF_TRY(w.write_point2(10, a.insertion_point));
  DXF_TRY(w.write_point2(11, a.alignment_point));
  // Both the switch and the data are needed. Embedded data that is present but not enabled is
  // reported as 0 under 290 and left out, so the flag always agrees with what follows it.
  const bool embedded = a.enabled && a.embedded.has_value();
  DXF_TRY(w.write_bool(290, embedded));
  if (!embedded) return {};
  // The 101 group opens the embedded object. After it, 70, 290 and 340 are used again for the
  // nested context's own class version, default flag and scale, in the same order of sections as
  // write_object_context_data uses for the outer record.
  DXF_TRY(w.write_string(101, "Embedded Object"));
  DXF_TRY(w.write_string(100, "AcDbObjectContextData"));
  DXF_TRY(w.write_i16(70, a.embedded->class_version));
  DXF_TRY(w.write_bool(290, a.embedded->is_default));
  DXF_TRY(w.write_string(100, "AcDbAnnotScaleObjectContextData"));
  DXF_TRY(w.write_handle(340, a.embedded->scale_handle));
  return write_mtext_body(w, a.embedded->mtext);
}

// Extra section for HatchView, written after the shared hatch data. Its 330 is the viewport, told
// apart from the owner's 330 in the head by the marker before it.
WriteResult write_hatch_view_part(DxfTextWriter& w, const objects::HatchViewPart& v) {
  DXF_TRY(w.write_string(100, "AcDbHatchViewContextData"));
  DXF_TRY(w.write_handle(330, v.viewport_handle));
  DXF_TRY(w.write_point3(10, v.view_point));
  DXF_TRY(w.write_double(51, v.view_rotation * kRadToDeg));
  return w.write_bool(290, v.flag);
}

// Runs after the head and the common sections. If the variant does not match the kind, the case
// returns success without a body, leaving a record that ends at the scale handle or, for
// MultiLeader, at its marker.
WriteResult write_context_body(DxfSectionWriter& s, const objects::ObjectContextData& o) {
  DxfTextWriter& w = s.w;
  switch (o.context_kind) {
    case ContextDataKind::AnnotationScale:
    // These two kinds have nothing to add: the scale handle has already been written by
    // write_object_context_data.
    case ContextDataKind::Generic: return {};
    case ContextDataKind::BlockReference:
      if (const auto* b = std::get_if<objects::BlockReferenceContextData>(&o.data)) {
        DXF_TRY(w.write_string(100, "AcDbBlkRefObjectContextData"));
        DXF_TRY(w.write_double(50, b->rotation));
        DXF_TRY(w.write_point3(10, b->insertion_point));
        DXF_TRY(w.write_double(41, b->scale.x));
        DXF_TRY(w.write_double(42, b->scale.y));
        return w.write_double(43, b->scale.z);
      }
      return {};
    case ContextDataKind::Text:
      if (const auto* t = std::get_if<objects::TextContextData>(&o.data)) {
        DXF_TRY(w.write_string(100, "AcDbTextObjectContextData"));
        DXF_TRY(w.write_i16(70, t->horizontal_mode));
        DXF_TRY(w.write_double(50, t->rotation));
        DXF_TRY(w.write_point2(10, t->insertion_point));
        return w.write_point2(11, t->alignment_point);
      }
      return {};
    case ContextDataKind::MText:
      if (const auto* m = std::get_if<objects::MTextContextData>(&o.data)) return write_mtext_body(w, *m);
      return {};
    case ContextDataKind::Dimension:
      if (const auto* d = std::get_if<objects::DimensionContextData>(&o.data)) return write_dimension_body(w, *d);
      return {};
    case ContextDataKind::MultiLeader:
      // The marker goes out before the variant is tested, unlike in the other cases, which write
      // nothing at all on a mismatch.
      DXF_TRY(w.write_string(100, "AcDbMLeaderObjectContextData"));
      if (const auto* c = std::get_if<entities::MultiLeaderContext>(&o.data))
        return write_mleader_context(w, s.version, *c);
      return {};
    case ContextDataKind::MTextAttribute:
      if (const auto* a = std::get_if<objects::MTextAttributeContextData>(&o.data))
        return write_mtext_attribute_body(w, *a);
      return {};
    case ContextDataKind::Leader:
      if (const auto* l = std::get_if<objects::LeaderContextData>(&o.data)) {
        DXF_TRY(w.write_string(100, "AcDbLeaderObjectContextData"));
        // The vertex count comes before the vertices, which all repeat code 10. Three vertices
        // give 70 with 3 and then three 10 points.
        DXF_TRY(w.write_i32(70, static_cast<std::int32_t>(l->vertices.size())));
        for (const Vector3& v : l->vertices) DXF_TRY(w.write_point3(10, v));
        DXF_TRY(w.write_point3(11, l->x_direction));
        DXF_TRY(w.write_bool(290, l->flag290));
        DXF_TRY(w.write_point3(12, l->in_plane_offset));
        return w.write_point3(13, l->end_offset);
      }
      return {};
    case ContextDataKind::FeatureControlFrame:
      if (const auto* f = std::get_if<objects::FeatureControlFrameContextData>(&o.data)) {
        DXF_TRY(w.write_string(100, "AcDbFcfObjectContextData"));
        DXF_TRY(w.write_point3(10, f->location));
        return w.write_point3(11, f->x_direction);
      }
      return {};
    case ContextDataKind::HatchScale:
    case ContextDataKind::HatchView:
      // Both hatch kinds share one data type. The view part of it is written only for HatchView
      // and ignored for HatchScale.
      if (const auto* h = std::get_if<objects::HatchContextData>(&o.data)) {
        DXF_TRY(write_hatch_context_data(w, s.version, *h));
        if (o.context_kind == ContextDataKind::HatchView) return write_hatch_view_part(w, h->view);
      }
      return {};
  }
  return {};
}

}  // namespace

// Writes the pattern lines, then scale and elevation, then the boundary loops. Each list is
// preceded by its count, since its items repeat the same codes.
WriteResult write_hatch_context_data(DxfTextWriter& w, DxfVersion target, const objects::HatchContextData& h) {
  DXF_TRY(w.write_string(100, "AcDbHatchObjectContextData"));
  DXF_TRY(write_count16(w, 78, h.pattern_lines.size(), "pattern lines"));
  for (const entities::HatchPatternLine& line : h.pattern_lines) {
    DXF_TRY(w.write_double(53, line.angle * kRadToDeg));
    DXF_TRY(w.write_double(43, line.base_point.x));
    DXF_TRY(w.write_double(44, line.base_point.y));
    DXF_TRY(w.write_double(45, line.offset.x));
    DXF_TRY(w.write_double(46, line.offset.y));
    // The dash count belongs to the current line and is written even when it is 0. A line with
    // dashes 0.5 and -0.25 gives 79 with 2, then 49 with 0.5 and 49 with -0.25.
    DXF_TRY(write_count16(w, 79, line.dash_lengths.size(), "dashes"));
    for (const double d : line.dash_lengths) DXF_TRY(w.write_double(49, d));
  }
  DXF_TRY(w.write_double(40, h.scale));
  DXF_TRY(w.write_point3(10, h.elevation_point));
  // Code 90 has two uses here: this first one is the number of loops, and each later one holds a
  // loop's flags.
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(h.loops.size())));
  for (const objects::HatchLoopContext& loop : h.loops) {
    DXF_TRY(w.write_i32(90, loop.flags));
    DXF_TRY(w.write_bool(290, loop.flag290));
    // A loop with this flag set consists of its flags and the 290 group alone; its edges, if any,
    // are not written.
    if (loop.flag290) continue;
    // A named empty list lets the reference below bind to an existing vector in both branches, so
    // the edges are not copied. Being static and const, it is shared by all calls and never
    // changes.
    static const std::vector<entities::BoundaryEdge> kNoEdges;
    const std::vector<entities::BoundaryEdge>& items = loop.edges ? *loop.edges : kNoEdges;
    // Without the polyline flag the loop is a list of separate edges, preceded by its count under
    // 93; a loop with no edges writes 93 with 0.
    if ((loop.flags & entities::BoundaryPath::kPolylineFlag) == 0) {
      DXF_TRY(w.write_i32(93, static_cast<std::int32_t>(items.size())));
      for (const entities::BoundaryEdge& e : items) DXF_TRY(write_hatch_boundary_paths(w, target, e));
    } else if (!items.empty() && std::holds_alternative<entities::PolylineEdge>(items.front())) {
      DXF_TRY(write_hatch_boundary_paths(w, target, items.front()));
    } else {
      // The flag promises a polyline but there is none to write, so an empty one takes its place:
      // no bulges, not closed, zero vertices. This keeps the groups in line with the flags already
      // written.
      DXF_TRY(w.write_i16(72, 0));
      DXF_TRY(w.write_i16(73, 0));
      DXF_TRY(w.write_i32(93, 0));
    }
  }
  return {};
}

// The steps must stay in this order: name, handle, reactors, owner, the two common sections, then
// the kind's body.
WriteResult write_object_context_data(DxfSectionWriter& s, const objects::ObjectContextData& o) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, context_record_name(o)));
  DXF_TRY(w.write_handle(5, o.handle));
  // Reactors and owner both use 330, and the braces are what tell them apart. With no reactors the
  // whole group is left out rather than written empty.
  if (!o.reactors.empty()) {
    DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
    for (const Handle r : o.reactors) DXF_TRY(w.write_handle(330, r));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(w.write_handle(330, o.owner));
  DXF_TRY(w.write_string(100, "AcDbObjectContextData"));
  DXF_TRY(w.write_i16(70, o.class_version));
  DXF_TRY(w.write_bool(290, o.is_default));
  DXF_TRY(w.write_string(100, "AcDbAnnotScaleObjectContextData"));
  DXF_TRY(w.write_handle(340, o.scale_handle));
  return write_context_body(s, o);
}

}  // namespace drevanto::io::dxf::writer
