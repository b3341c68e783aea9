/*
 * Writes one surface entity as a complete DXF record: the name and head, the modeler geometry, the
 * isoline counts, then the construction data. write_surface runs these steps in order and hands
 * the parameters variant to SurfaceDataWriter, whose overload for the held alternative writes the
 * matching subclass marker and groups. Extruded and swept surfaces finish through the shared
 * write_sweep_options. A loft may hold its curves embedded or only by handle, so its overload
 * first resolves them against the curve map kept in the section writer. Where the model goes
 * depends on the release: inside the record before AC1027, through acis_data_for_save after the
 * record from then on.
 */
#include "io/dxf/writer/section_writer/entities/surface_entities.hpp"

#include <variant>

#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {

namespace {

namespace ent = entities;

constexpr std::string_view kSurfacePlaceholderGuid = "{00000000-0000-0000-0000-000000000000}";

// Stored row by row, written column by column on one code.
WriteResult write_surface_matrix(DxfTextWriter& w, std::int32_t code, const ent::Matrix16& m) {
  // All sixteen values share one code, so their order alone tells them apart: m[0], m[4], m[8],
  // m[12], then m[1], m[5] and so on. Swapping the loops would transpose the matrix.
  for (std::size_t col = 0; col < 4; ++col)
    for (std::size_t row = 0; row < 4; ++row) DXF_TRY(w.write_double(code, m[row * 4 + col]));
  return {};
}

WriteResult write_surface_point(DxfTextWriter& w, std::int32_t code, const Vector3& p) {
  // The y and z codes follow from the x code in steps of ten: code 11 gives 11, 21 and 31.
  DXF_TRY(w.write_double(code, p.x));
  DXF_TRY(w.write_double(code + 10, p.y));
  return w.write_double(code + 20, p.z);
}

// A profile or path with its bits, or two zero placeholders.
WriteResult write_surface_curve(DxfTextWriter& w, DxfVersion version, std::int32_t code,
                                const std::optional<ent::EmbeddedEntity>& e, std::int32_t absent_first,
                                std::int32_t absent_second) {
  // With no curve two integers still go out, the first on the curve's own code and the second
  // always on 90. An absent path on code 91 therefore gives a 91 group followed by a 90 group.
  if (e) return write_embedded_entity(w, version, code, *e);
  DXF_TRY(w.write_i32(code, absent_first));
  return w.write_i32(90, absent_second);
}

// Visitor for the parameters variant. It holds only references, so it must not outlive the section
// writer it was built from; write_surface uses it as a temporary within one std::visit call.
struct SurfaceDataWriter {
  DxfSectionWriter& s;
  DxfTextWriter& w;

  // A surface without construction data adds nothing after the isolines, not even a subclass
  // marker.
  WriteResult operator()(const std::monostate&) const { return {}; }

  WriteResult operator()(const ent::ExtrudedSurfaceParameters& p) const {
    DXF_TRY(w.write_string(100, "AcDbExtrudedSurface"));
    DXF_TRY(write_surface_curve(w, s.version, 90, p.profile, 0, 0));
    DXF_TRY(write_surface_point(w, 10, p.sweep_vector));
    DXF_TRY(write_surface_matrix(w, 40, p.transform));
    return write_sweep_options(w, p.sweep_options);
  }

  WriteResult operator()(const ent::LoftedSurfaceParameters& p) const {
    DXF_TRY(w.write_string(100, "AcDbLoftedSurface"));
    DXF_TRY(write_surface_matrix(w, 40, p.transform));
    // Resolved before the first curve group is written. Sections, guides and path are then told
    // apart only by their codes 90, 91 and 92, and no placeholder is written for a missing one,
    // unlike the profile of the other surfaces.
    const auto sections = collect_loft_curves(p.cross_sections, p.cross_section_handles, s.loft_curves.get());
    const auto guides = collect_loft_curves(p.guides, p.guide_handles, s.loft_curves.get());
    const auto path = resolve_loft_path(p.path, p.path_handle, s.loft_curves.get());
    for (const ent::EmbeddedEntity& e : sections) DXF_TRY(write_embedded_entity(w, s.version, 90, e));
    for (const ent::EmbeddedEntity& e : guides) DXF_TRY(write_embedded_entity(w, s.version, 91, e));
    if (path) DXF_TRY(write_embedded_entity(w, s.version, 92, *path));
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(p.plane_normal_option)));
    DXF_TRY(w.write_double(41, p.start_draft_angle));
    DXF_TRY(w.write_double(42, p.end_draft_angle));
    DXF_TRY(w.write_double(43, p.start_draft_magnitude));
    DXF_TRY(w.write_double(44, p.end_draft_magnitude));
    // The position in this array fixes the group code: the first flag gets 290 and the eighth,
    // virtual_guide, gets 297. Inserting or reordering an element moves the codes of those around
    // it.
    const bool flags[] = {p.arc_length_parameterization, p.no_twist, p.align_direction, p.simple_surfaces,
                          p.closed_surfaces, p.solid, p.ruled_surface, p.virtual_guide};
    std::int32_t code = 290;
    for (const bool f : flags) DXF_TRY(w.write_bool(code++, f));
    return {};
  }

  WriteResult operator()(const ent::RevolvedSurfaceParameters& p) const {
    DXF_TRY(w.write_string(100, "AcDbRevolvedSurface"));
    // Unlike extruded and swept surfaces, a revolved surface keeps its own two values for the case
    // without a profile, and they are written back instead of zeros.
    DXF_TRY(write_surface_curve(w, s.version, 90, p.profile, p.profile_value_1, p.profile_value_2));
    DXF_TRY(write_surface_point(w, 10, p.axis_point));
    DXF_TRY(write_surface_point(w, 11, p.axis_vector));
    DXF_TRY(w.write_double(40, p.revolve_angle));
    DXF_TRY(w.write_double(41, p.start_angle));
    DXF_TRY(write_surface_matrix(w, 42, p.transform));
    DXF_TRY(w.write_double(43, p.draft_angle));
    DXF_TRY(w.write_double(44, p.start_draft_distance));
    DXF_TRY(w.write_double(45, p.end_draft_distance));
    DXF_TRY(w.write_double(46, p.twist_angle));
    DXF_TRY(w.write_bool(290, p.solid));
    return w.write_bool(291, p.close_to_axis);
  }

  WriteResult operator()(const ent::SweptSurfaceParameters& p) const {
    DXF_TRY(w.write_string(100, "AcDbSweptSurface"));
    DXF_TRY(write_surface_curve(w, s.version, 90, p.profile, 0, 0));
    // The path takes code 91 so that it stays distinct from the profile on 90.
    DXF_TRY(write_surface_curve(w, s.version, 91, p.path, 0, 0));
    DXF_TRY(write_surface_matrix(w, 40, p.profile_transform));
    DXF_TRY(write_surface_matrix(w, 41, p.path_transform));
    return write_sweep_options(w, p.sweep_options);
  }

  WriteResult operator()(const ent::NurbsSurfaceParameters& p) const {
    DXF_TRY(w.write_string(100, "AcDbNurbSurface"));
    DXF_TRY(w.write_i16(170, static_cast<std::int16_t>(p.cv_hull_display)));
    DXF_TRY(w.write_bool(290, p.flag));
    DXF_TRY(write_surface_point(w, 10, p.point_10));
    DXF_TRY(write_surface_point(w, 11, p.point_11));
    DXF_TRY(write_surface_point(w, 12, p.point_12));
    return write_surface_point(w, 13, p.point_13);
  }
};

}  // namespace

WriteResult write_sweep_options(DxfTextWriter& w, const ent::SweepOptions& o) {
  // Groups follow a fixed sequence, not ascending codes: the matrices on 46 and 47 come after 48
  // and 49. The sixteen values of each matrix stay together, the sweep entity's before the path's.
  DXF_TRY(w.write_double(42, o.draft_angle));
  DXF_TRY(w.write_double(43, o.draft_start_distance));
  DXF_TRY(w.write_double(44, o.draft_end_distance));
  DXF_TRY(w.write_double(45, o.twist_angle));
  DXF_TRY(w.write_double(48, o.scale_factor));
  DXF_TRY(w.write_double(49, o.align_angle));
  DXF_TRY(write_surface_matrix(w, 46, o.sweep_entity_transform));
  DXF_TRY(write_surface_matrix(w, 47, o.path_entity_transform));
  DXF_TRY(w.write_bool(290, o.solid));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(o.alignment_option)));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(o.second_option)));
  DXF_TRY(w.write_bool(292, o.align_start));
  DXF_TRY(w.write_bool(293, o.bank));
  DXF_TRY(w.write_bool(294, o.base_point_set));
  DXF_TRY(w.write_bool(295, o.sweep_entity_transform_computed));
  DXF_TRY(w.write_bool(296, o.path_entity_transform_computed));
  return write_surface_point(w, 11, o.twist_reference_vector);
}

std::vector<ent::EmbeddedEntity> collect_loft_curves(const std::vector<ent::EmbeddedEntity>& embedded,
                                                     const std::vector<Handle>& handles, const LoftCurveMap& map) {
  // Embedded curves win outright; the handles are then not looked at, even if they name other
  // curves.
  if (!embedded.empty()) return embedded;
  std::vector<ent::EmbeddedEntity> out;
  if (handles.empty() || map.empty()) return out;
  out.reserve(handles.size());
  for (const Handle h : handles) {
    const auto it = map.find(h);
    // A partial list would describe a different loft, so one unknown handle drops the curves
    // already gathered: of three handles with the second unknown, the result is empty, not one or
    // two curves.
    if (it == map.end()) return {};
    out.push_back(it->second);
  }
  return out;
}

std::optional<ent::EmbeddedEntity> resolve_loft_path(const std::optional<ent::EmbeddedEntity>& embedded,
                                                     const std::optional<Handle>& handle, const LoftCurveMap& map) {
  // Same precedence as for the curve lists: the embedded path first, the handle only as a
  // fallback, and no path when the map lacks the handle.
  if (embedded) return embedded;
  if (!handle || map.empty()) return std::nullopt;
  const auto it = map.find(*handle);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

WriteResult write_surface(DxfSectionWriter& s, const ent::Surface& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, ent::surface_dxf_name(e.surface_kind)));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbModelerGeometry"));
  // This one test drives both branches, the groups here and the hand-over after the record, so a
  // model is written either inline or through acis_data_for_save, not both.
  const bool model_in_acds = s.at_least(DxfVersion::AC1027);
  if (model_in_acds) {
    DXF_TRY(w.write_bool(290, false));
    DXF_TRY(w.write_string(2, kSurfacePlaceholderGuid));
  } else {
    DXF_TRY(w.write_i16(70, 1));
    DXF_TRY(write_entity_acis_text(s, e.acis, e.common.handle, ent::surface_dxf_name(e.surface_kind)));
  }
  DXF_TRY(w.write_string(100, "AcDbSurface"));
  DXF_TRY(w.write_i16(71, e.u_isolines));
  DXF_TRY(w.write_i16(72, e.v_isolines));
  // Must follow the isolines, because the overloads open their own subclass with a new 100 marker
  // and later groups would be read as part of it.
  DXF_TRY(std::visit(SurfaceDataWriter{s, w}, e.parameters));
  // Only once the record is whole, so a record left out never leaves its model behind.
  if (model_in_acds) return acis_data_for_save(s, e.acis, e.common.handle);
  return {};
}

}  // namespace drevanto::io::dxf::writer
