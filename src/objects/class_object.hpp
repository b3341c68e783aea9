#pragma once
// Class-based objects kept by kind: one alternative per record layout, each named by its DXF
// record name. The VBA project keeps its compound file decoded; the document-options record is
// kept raw behind its first value.
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "objects/object.hpp"
#include "objects/data_link_objects.hpp"
#include "objects/misc_class_objects.hpp"
#include "objects/point_cloud_objects.hpp"
#include "objects/render_settings.hpp"
#include "objects/sun_objects.hpp"
#include "objects/view_rep_objects.hpp"
#include "objects/view_styles.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::objects {

struct VbaProject {
  static constexpr std::string_view kDxfName = "VBA_PROJECT";
  // Also holds every stored byte outside the compound file, so nothing read is lost.
  compound_file::StructuredStoragePayload payload;
  friend bool operator==(const VbaProject&, const VbaProject&) = default;
};

struct DocumentOptions {
  static constexpr std::string_view kDxfName = "CSACDOCUMENTOPTIONS";
  std::uint16_t value = 0;
  std::vector<std::uint8_t> raw_record;  // the whole object record, common data included
  std::array<std::uint32_t, 2> reader_words{};  // handle-stream size in bits, low and high word
  DxfVersion dxf_version = DxfVersion::Unknown;
  friend bool operator==(const DocumentOptions&, const DocumentOptions&) = default;
};

// The kinds in their declared order; a second class name for one layout yields the same kind.
using ClassObjectValue = std::variant<
    std::monostate, SpatialIndex, LayerFilter, PartialViewingIndex, VbaProject, SectionManager, SectionSettings,
    LightList, Sun, RenderSettings, MentalRayRenderSettings, RapidRtRenderSettings, GradientBackground,
    GroundPlaneBackground, RapidRtRenderEnvironment, ImageBackground, SkylightBackground, SolidBackground, RenderEntry,
    RenderEnvironment, RenderGlobal, MotionPath, CurvePath, PointPath, TvDeviceProperties, PointCloudDef,
    PointCloudDefEx, PointCloudDefReactor, PointCloudDefReactorEx, PointCloudColorMap, NavisworksModelDef,
    ContextDataManager, SunStudy, DataTable, DataLink, PersSubentManager, GeomapImage, DetailViewStyle,
    SectionViewStyle, CommandHistory, Scope, StateManager, DocumentOptions, ViewRepSourceManager, ViewRepStandard,
    ViewRepOrientationDef, ViewRepOrientation, ViewRepSectionDefinition, ModelSpaceViewSelectionSet, ViewRep,
    ViewRepModelSpaceSource, SpatialIndexPlain>;

struct ClassObjectData {
  ClassObjectValue value;

  // The DXF record name of the kind; empty for the unnamed kind.
  std::string_view dxf_name() const {
    return std::visit(
        []<typename T>(const T&) -> std::string_view {
          if constexpr (std::is_same_v<T, std::monostate>) return {};
          else return T::kDxfName;
        },
        value);
  }
};

struct ClassObject final : ObjectKind<ClassObject, ObjectType::ClassObject> {
  ClassObjectData data;
};

}  // namespace drevanto::objects
