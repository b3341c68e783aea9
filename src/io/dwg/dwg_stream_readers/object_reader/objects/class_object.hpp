#pragma once
// Class objects: records of a registered class without a type reader of their own, decoded by
// the class's DXF name into one `ClassObjectData` kind. Each family's layout lives in its own
// file; this header is the one entry and the family readers it dispatches to.
#include <optional>
#include <string_view>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/class_object.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

// Nothing for a name outside the table (SPATIAL_INDEX among them); then nothing is read. A body cut
// short still yields its kind: the later fields read as zero and the first stream error stays in
// the reader for the caller to inspect.
std::optional<objects::ClassObjectData> read_class_object_data(DwgMergedReader& reader, std::string_view class_name,
                                                               DwgVersion dwg_version, DxfVersion dxf_version);

// The class name upper-cased as Unicode text (full case mapping), so that a name matches the
// table whatever its case.
std::string upper_class_name(std::string_view name);

// --- family readers ---------------------------------------------------------------------------------
objects::DetailViewStyle read_detail_view_style(DwgMergedReader& r, DxfVersion release);
objects::SectionViewStyle read_section_view_style(DwgMergedReader& r, DxfVersion release);
// The style up to its last single value, without the hatch angle list.
objects::SectionViewStyle read_section_view_style_head(DwgMergedReader& r, DxfVersion release);

objects::Sun read_sun(DwgMergedReader& r);
// A date or hour list longer than `SunStudy::kMaxListItems` is not read: reading only part of it
// would take the rest of the list for the fields after it. The reader stops there with an error.
objects::SunStudy read_sun_study(DwgMergedReader& r);

// version_mode 0: R2013+ drawings store the class version one above; mode 1: AC1027 one below.
objects::RenderSettingsCommon read_render_settings_common(DwgMergedReader& r, DxfVersion release, int version_mode,
                                                          bool read_has_predefined);
objects::RenderSettings read_render_settings(DwgMergedReader& r, DxfVersion release);
objects::MentalRayRenderSettings read_mental_ray_render_settings(DwgMergedReader& r, DxfVersion release);
objects::RapidRtRenderSettings read_rapidrt_render_settings(DwgMergedReader& r, DxfVersion release);
objects::RenderGlobal read_render_global(DwgMergedReader& r);
objects::RenderEnvironment read_render_environment(DwgMergedReader& r);
objects::RapidRtRenderEnvironment read_rapidrt_render_environment(DwgMergedReader& r);
objects::RenderEntry read_render_entry(DwgMergedReader& r);
objects::GradientBackground read_gradient_background(DwgMergedReader& r);
objects::GroundPlaneBackground read_ground_plane_background(DwgMergedReader& r);
objects::ImageBackground read_image_background(DwgMergedReader& r);
objects::SkylightBackground read_skylight_background(DwgMergedReader& r);
objects::SolidBackground read_solid_background(DwgMergedReader& r);

objects::LayerFilter read_layer_filter(DwgMergedReader& r);
objects::PartialViewingIndex read_partial_viewing_index(DwgMergedReader& r);
objects::SectionManager read_section_manager(DwgMergedReader& r);
// At most four type settings are read; the line weight of a geometry setting from R2000 on.
objects::SectionSettings read_section_settings(DwgMergedReader& r, DwgVersion version);
objects::LightList read_light_list(DwgMergedReader& r);
objects::MotionPath read_motion_path(DwgMergedReader& r);
objects::CurvePath read_curve_path(DwgMergedReader& r);
objects::PointPath read_point_path(DwgMergedReader& r);
objects::TvDeviceProperties read_tv_device_properties(DwgMergedReader& r);
objects::ContextDataManager read_context_data_manager(DwgMergedReader& r);
objects::PersSubentManager read_subent_manager_values(DwgMergedReader& r);
objects::GeomapImage read_geomap_image(DwgMergedReader& r);

objects::PointCloudDefBody read_point_cloud_def(DwgMergedReader& r);
objects::PointCloudColorMap read_point_cloud_color_map(DwgMergedReader& r);
objects::NavisworksModelDef read_navisworks_model_def(DwgMergedReader& r);

objects::DataLink read_data_link(DwgMergedReader& r);
// Nothing for a table whose cells cannot fit in the record or with a column of an unknown type.
std::optional<objects::DataTable> read_data_table(DwgMergedReader& r);

objects::ViewRepSourceManager read_view_rep_source_manager(DwgMergedReader& r);
objects::ViewRepStandard read_view_rep_standard(DwgMergedReader& r);
objects::ViewRepOrientation read_view_rep_orientation(DwgMergedReader& r);
objects::ViewRepSectionDefinition read_view_rep_section_definition(DwgMergedReader& r);
objects::ModelSpaceViewSelectionSet read_model_space_view_selection_set(DwgMergedReader& r);
objects::ViewRep read_view_rep(DwgMergedReader& r);
objects::ViewRepModelSpaceSource read_view_rep_model_space_source(DwgMergedReader& r);

}  // namespace drevanto::io::dwg
