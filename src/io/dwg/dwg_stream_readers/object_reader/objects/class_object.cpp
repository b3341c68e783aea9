// The class-object name table.
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "io/dwg/dwg_stream_readers/object_reader/objects/vba_project.hpp"
#include "tables/table_key.hpp"

namespace drevanto::io::dwg {
namespace {

using Data = std::optional<objects::ClassObjectData>;
using Reader = Data (*)(DwgMergedReader&, DwgVersion, DxfVersion);

// Moves a family reader's result into the common return type. The static type of the value selects
// the kind, so records with identical bits need distinct types to stay apart.
template <typename T>
Data wrap(T value) {
  return objects::ClassObjectData{std::move(value)};
}

// One row of the lookup table. The name must be written in upper case, because the lookup compares
// it exactly with an upper-cased name; a lower-case letter here would make the row unreachable.
// The reader is a plain function pointer, so the lambdas stored in it cannot capture anything.
struct NameRow {
  std::string_view name;
  Reader read;
};

// Several names of one layout select one reader and one kind.
constexpr Reader kDetailViewStyle = [](DwgMergedReader& r, DwgVersion, DxfVersion v) {
  return wrap(read_detail_view_style(r, v));
};
// Takes the DXF release and ignores the DWG version; every reader has the same three parameters so
// that one pointer type fits all rows.
constexpr Reader kSectionViewStyle = [](DwgMergedReader& r, DwgVersion, DxfVersion v) {
  return wrap(read_section_view_style(r, v));
};
// The reader is not told which name matched, so RAPIDRTRENDERENVIRONMENT and IBL_BACKGROUND give
// the same kind.
constexpr Reader kRapidRtEnvironment = [](DwgMergedReader& r, DwgVersion, DxfVersion) {
  return wrap(read_rapidrt_render_environment(r));
};


// A reader that needs neither release.
#define CLASS_OBJECT_PLAIN(fn) [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(fn(r)); }

// Named once because two rows use it, with and without the ACDB prefix; the lookup does not strip
// the prefix itself.
constexpr Reader kMotionPath = CLASS_OBJECT_PLAIN(read_motion_path);
constexpr Reader kCurvePath = CLASS_OBJECT_PLAIN(read_curve_path);
constexpr Reader kPointPath = CLASS_OBJECT_PLAIN(read_point_path);
// This and the Ex definition share one body reader; only the wrapping type tells the results
// apart.
constexpr Reader kPointCloudDef = [](DwgMergedReader& r, DwgVersion, DxfVersion) {
  return wrap(objects::PointCloudDef{read_point_cloud_def(r)});
};
constexpr Reader kPointCloudDefEx = [](DwgMergedReader& r, DwgVersion, DxfVersion) {
  return wrap(objects::PointCloudDefEx{read_point_cloud_def(r)});
};
// The whole body is one bit long, taken from the main stream. The Ex reactor has the same bits
// under its own type.
constexpr Reader kPointCloudDefReactor = [](DwgMergedReader& r, DwgVersion, DxfVersion) {
  return wrap(objects::PointCloudDefReactor{r.main().read_bit_long()});
};
constexpr Reader kPointCloudDefReactorEx = [](DwgMergedReader& r, DwgVersion, DxfVersion) {
  return wrap(objects::PointCloudDefReactorEx{r.main().read_bit_long()});
};
constexpr Reader kPointCloudColorMap = CLASS_OBJECT_PLAIN(read_point_cloud_color_map);
constexpr Reader kNavisworksModelDef = CLASS_OBJECT_PLAIN(read_navisworks_model_def);
// The two names for this reader differ in more than the prefix (PERSUBENTMGR has a single S), so
// each needs its exact spelling in the table.
constexpr Reader kPersSubentManager = CLASS_OBJECT_PLAIN(read_subent_manager_values);

// Maps each known class name to its reader. Names are compared whole, so ACDBVIEWREP does not
// catch ACDBVIEWREPSTANDARD and the order of the rows does not matter while the names stay unique.
// The row for ACDBVIEWREPORIENTATIONDEF reads no bits and yields an empty value of its kind, which
// still differs from an unknown name.
constexpr NameRow kNames[] = {
    {"LAYERFILTER", CLASS_OBJECT_PLAIN(read_layer_filter)},
    {"PARTIAL_VIEWING_INDEX", CLASS_OBJECT_PLAIN(read_partial_viewing_index)},
    {"VBA_PROJECT",
     [](DwgMergedReader& r, DwgVersion g, DxfVersion) -> Data {
       auto p = read_vba_project(r, g);
       // Here nothing means that the body gave no project, although the name is known. The caller
       // gets the same empty result as for an unknown name, but the reader may already have moved.
       if (!p) return std::nullopt;
       return wrap(std::move(*p));
     }},
    {"SECTION_MANAGER", CLASS_OBJECT_PLAIN(read_section_manager)},
    {"SECTION_SETTINGS",
     [](DwgMergedReader& r, DwgVersion g, DxfVersion) { return wrap(read_section_settings(r, g)); }},
    {"LIGHTLIST", CLASS_OBJECT_PLAIN(read_light_list)},
    {"SUN", [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_sun(r)); }},
    {"RENDERSETTINGS",
     [](DwgMergedReader& r, DwgVersion, DxfVersion v) { return wrap(read_render_settings(r, v)); }},
    {"MENTALRAYRENDERSETTINGS",
     [](DwgMergedReader& r, DwgVersion, DxfVersion v) { return wrap(read_mental_ray_render_settings(r, v)); }},
    {"RAPIDRTRENDERSETTINGS",
     [](DwgMergedReader& r, DwgVersion, DxfVersion v) { return wrap(read_rapidrt_render_settings(r, v)); }},
    {"GRADIENT_BACKGROUND",
     [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_gradient_background(r)); }},
    {"GROUND_PLANE_BACKGROUND",
     [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_ground_plane_background(r)); }},
    {"RAPIDRTRENDERENVIRONMENT", kRapidRtEnvironment},
    {"IBL_BACKGROUND", kRapidRtEnvironment},
    {"IMAGE_BACKGROUND", [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_image_background(r)); }},
    {"SKYLIGHT_BACKGROUND",
     [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_skylight_background(r)); }},
    {"SOLID_BACKGROUND", [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_solid_background(r)); }},
    {"RENDERENTRY", [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_render_entry(r)); }},
    {"RENDERENVIRONMENT",
     [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_render_environment(r)); }},
    {"RENDERGLOBAL", [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_render_global(r)); }},
    {"ACDBMOTIONPATH", kMotionPath},
    {"MOTIONPATH", kMotionPath},
    {"ACDBCURVEPATH", kCurvePath},
    {"CURVEPATH", kCurvePath},
    {"ACDBPOINTPATH", kPointPath},
    {"POINTPATH", kPointPath},
    {"TVDEVICEPROPERTIES", CLASS_OBJECT_PLAIN(read_tv_device_properties)},
    {"ACDBPOINTCLOUDDEF", kPointCloudDef},
    {"POINTCLOUDDEF", kPointCloudDef},
    {"ACDBPOINTCLOUDDEF_EX", kPointCloudDefEx},
    {"ACDBPOINTCLOUDDEFEX", kPointCloudDefEx},
    {"POINTCLOUDDEFEX", kPointCloudDefEx},
    {"ACDBPOINTCLOUDDEF_REACTOR", kPointCloudDefReactor},
    {"POINTCLOUDDEF_REACTOR", kPointCloudDefReactor},
    {"ACDBPOINTCLOUDDEF_REACTOR_EX", kPointCloudDefReactorEx},
    {"POINTCLOUDDEF_REACTOR_EX", kPointCloudDefReactorEx},
    {"ACDBPOINTCLOUDCOLORMAP", kPointCloudColorMap},
    {"POINTCLOUDCOLORMAP", kPointCloudColorMap},
    {"NAVISWORKSMODELDEF", kNavisworksModelDef},
    {"COORDINATION_MODEL_DEFINITION", kNavisworksModelDef},
    {"CONTEXTDATAMANAGER", CLASS_OBJECT_PLAIN(read_context_data_manager)},
    {"SUNSTUDY", [](DwgMergedReader& r, DwgVersion, DxfVersion) { return wrap(read_sun_study(r)); }},
    {"DATATABLE",
     [](DwgMergedReader& r, DwgVersion, DxfVersion) -> Data {
       auto t = read_data_table(r);
       // A rejected table passes on as an empty result, not as an empty table. The check must come
       // before the dereference below.
       if (!t) return std::nullopt;
       return wrap(std::move(*t));
     }},
    {"DATALINK", CLASS_OBJECT_PLAIN(read_data_link)},
    {"ACDBPERSSUBENTMANAGER", kPersSubentManager},
    {"PERSUBENTMGR", kPersSubentManager},
    {"GEOMAPIMAGE", CLASS_OBJECT_PLAIN(read_geomap_image)},
    {"ACDBDETAILVIEWSTYLE", kDetailViewStyle},
    {"DETAILVIEWSTYLE", kDetailViewStyle},
    {"ACDBSECTIONVIEWSTYLE", kSectionViewStyle},
    {"SECTIONVIEWSTYLE", kSectionViewStyle},
    {"ACMECOMMANDHISTORY",
     [](DwgMergedReader& r, DwgVersion, DxfVersion) {
       // The body is a single signed short kept as unsigned: a stored -1 becomes 65535.
       return wrap(objects::CommandHistory{static_cast<std::uint16_t>(r.main().read_bit_short())});
     }},
    {"ACMESCOPE",
     [](DwgMergedReader& r, DwgVersion, DxfVersion) {
       // Same single short as the command history, told apart by its type alone.
       return wrap(objects::Scope{static_cast<std::uint16_t>(r.main().read_bit_short())});
     }},
    {"ACMESTATEMGR",
     [](DwgMergedReader& r, DwgVersion, DxfVersion) {
       return wrap(objects::StateManager{static_cast<std::uint16_t>(r.main().read_bit_short())});
     }},
    {"CSACDOCUMENTOPTIONS",
     [](DwgMergedReader& r, DwgVersion, DxfVersion v) { return wrap(read_document_options(r, v)); }},
    {"ACDBVIEWREPSOURCEMGR", CLASS_OBJECT_PLAIN(read_view_rep_source_manager)},
    {"ACDBVIEWREPSTANDARD", CLASS_OBJECT_PLAIN(read_view_rep_standard)},
    {"ACDBVIEWREPORIENTATIONDEF",
     [](DwgMergedReader&, DwgVersion, DxfVersion) { return wrap(objects::ViewRepOrientationDef{}); }},
    {"ACDBVIEWREPORIENTATION", CLASS_OBJECT_PLAIN(read_view_rep_orientation)},
    {"ACDBVIEWREPSECTIONDEFINITION", CLASS_OBJECT_PLAIN(read_view_rep_section_definition)},
    {"ACDBSYMODELSPACEVIEWSELSET", CLASS_OBJECT_PLAIN(read_model_space_view_selection_set)},
    {"ACDBVIEWREP", CLASS_OBJECT_PLAIN(read_view_rep)},
    {"ACDBVIEWREPMODELSPACESOURCE", CLASS_OBJECT_PLAIN(read_view_rep_model_space_source)},
};

#undef CLASS_OBJECT_PLAIN

}  // namespace

// Uses the key function of the symbol tables, so class names and table keys fold case by one rule.
std::string upper_class_name(std::string_view name) { return tables::table_key(name); }

// Finds the row for the class and hands the reader and both releases to its function, which
// decides what it needs. The reader must already stand at the start of the class's own body, since
// nothing is skipped here.
std::optional<objects::ClassObjectData> read_class_object_data(DwgMergedReader& reader, std::string_view class_name,
                                                               DwgVersion dwg_version, DxfVersion dxf_version) {
  // Folded once before the scan: "DataTable" becomes "DATATABLE" and matches its row.
  const std::string upper = upper_class_name(class_name);
  // The first match ends the search with whatever its reader returns, even an empty result; no
  // later row is tried on a reader that has moved.
  for (const NameRow& row : kNames)
    if (row.name == upper) return row.read(reader, dwg_version, dxf_version);
  // The scan touches only names, so the reader has not moved when this is reached.
  return std::nullopt;
}

}  // namespace drevanto::io::dwg
