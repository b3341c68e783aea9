#pragma once
// The associative framework of a drawing (actions, their bodies and parameters, dependencies,
// networks, variables, 2D constraint groups, DIMASSOC and the persistent subentity managers), kept
// as decoded, plus the two kinds that hold records of classes no reader knows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "entities/acis_data.hpp"
#include "entities/entity.hpp"
#include "objects/object.hpp"
#include "objects/proxy_object.hpp"
#include "objects/proxy_payload.hpp"
#include "objects/semantic_property.hpp"
#include "objects/xrecord.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"
#include "types/boxed.hpp"
#include "types/handle.hpp"
#include "types/heap_optional.hpp"
#include "types/shared_name.hpp"

namespace drevanto::objects {

// --- names ------------------------------------------------------------------------------------------
// ASCII letters upper-cased, "ACDBASSOC..." shortened to "ASSOC...", and the three historic
// spellings ACDBDIMASSOC, ACDBPERSSUBENTMANAGER and ASSOCALIGNEDIMACTIONBODY renamed.
std::string associative_canonical_name(std::string_view name);
// The framework's class name for any spelling of an associative record name; none otherwise.
std::optional<std::string_view> associative_cpp_class_name(std::string_view name);
bool is_associative_object_name(std::string_view name);

// --- shared parts -----------------------------------------------------------------------------------
// A value typed by its DXF group code. A parameter holds its variables by the thousand, most of
// no value: the members lie widest first and the text is a shared name.
struct AssocValue {
  enum class Kind : std::uint8_t { None, Real, Long, Short, Byte, Handle, Text };
  double real = 0.0;
  Handle handle = kNoHandle;
  SharedName text;
  std::int32_t long_value = 0;
  std::int16_t code = 0;
  std::int16_t short_value = 0;
  Kind kind = Kind::None;
  std::uint8_t byte_value = 0;
  friend bool operator==(const AssocValue&, const AssocValue&) = default;
};
static_assert(sizeof(AssocValue) <= 40, "a value of no kind costs about its few bits");

struct AssocValueParamVariable {
  AssocValue value;
  Handle variable_handle = kNoHandle;
  friend bool operator==(const AssocValueParamVariable&, const AssocValueParamVariable&) = default;
};

// An action or body holds its parameters by the thousand, most of them empty: the name is a
// shared one and the members lie widest first.
struct AssocValueParam {
  std::uint32_t param_head = 0;
  std::uint32_t param_kind = 0;
  SharedName param_name;
  std::vector<AssocValueParamVariable> variables;
  Handle param_handle = kNoHandle;
  friend bool operator==(const AssocValueParam&, const AssocValueParam&) = default;
};
static_assert(sizeof(AssocValueParam) <= 48, "an empty parameter costs about its few bytes");

struct AssocActionDependency {
  Handle dependency_handle = kNoHandle;
  bool owned = false;
  friend bool operator==(const AssocActionDependency&, const AssocActionDependency&) = default;
};

struct AssocActionData {
  std::uint16_t version = 0;
  std::uint32_t status = 0;
  Handle soft_handle = kNoHandle;
  Handle body_handle = kNoHandle;
  std::uint32_t action_index = 0;
  std::uint32_t second_index = 0;
  std::vector<AssocActionDependency> dependencies;
  std::vector<Handle> owned_params;
  std::vector<AssocValueParam> value_params;
  friend bool operator==(const AssocActionData&, const AssocActionData&) = default;
};

struct AssocParamBasedBodyData {
  std::uint32_t body_long_1 = 0;
  std::uint32_t body_long_2 = 0;
  std::vector<Handle> body_handles;
  std::uint32_t body_long_3 = 0;
  std::vector<AssocValueParam> value_params;
  // Without value parameters a DXF record may carry a further value (90) and handle (330); the
  // CAD program's DWG files store neither, so they are written only when read.
  bool trailing_present = false;
  std::int32_t trailing_value = 0;
  Handle trailing_handle = kNoHandle;
  friend bool operator==(const AssocParamBasedBodyData&, const AssocParamBasedBodyData&) = default;
};

// --- actions ----------------------------------------------------------------------------------------
struct AssocNetworkData {
  AssocActionData action;
  std::int16_t network_short = 0;
  std::uint32_t network_long = 0;
  std::vector<AssocActionDependency> network_entries;
  std::vector<Handle> network_owned;
  friend bool operator==(const AssocNetworkData&, const AssocNetworkData&) = default;
};

struct AssocVariableData {
  AssocActionData action;
  std::uint32_t variable_index = 0;
  std::array<std::string, 4> variable_texts;
  AssocValue variable_value;
  bool has_evaluator = false;
  std::string evaluator_text;
  bool variable_flag = false;
  std::uint32_t variable_tail = 0;
  friend bool operator==(const AssocVariableData&, const AssocVariableData&) = default;
};

// --- 2D constraint group nodes -----------------------------------------------------------------------
// The node payload; its kind follows the node's class name.
enum class ConstraintNodeKind : std::uint8_t {
  Unmatched,
  GeometricConstraint,
  G2SmoothConstraint,
  HelpParameter,
  AngleConstraint,
  ParallelConstraint,
  DistanceConstraint,
  RadiusDiameterConstraint,
  ConstrainedImplicitPoint,
  ConstrainedPoint,
  ConstrainedRigidSet,
  ConstrainedLine,
  ConstrainedBoundedLine,
  ConstrainedCircle,
  ConstrainedArc,
  ConstrainedEllipse,
  ConstrainedBoundedEllipse,
  ConstrainedSpline,
};

// The node kind of a constraint node's class name (ASCII letter case ignored); Unmatched for any
// other name.
ConstraintNodeKind constraint_node_kind(std::string_view class_name);

// What only a spline node holds: BL, BD, then three groups each with two stored BL and a list.
struct ConstraintSplineData {
  std::uint32_t spline_long = 0;
  double spline_real = 0.0;
  std::array<std::array<std::uint32_t, 2>, 3> spline_group_longs{};
  std::vector<double> spline_reals_1;
  std::vector<double> spline_reals_2;
  std::vector<Vector3> spline_points;
  friend bool operator==(const ConstraintSplineData&, const ConstraintSplineData&) = default;
};

// Where one node's list lies in its group's pool of that kind (`AssocConstraintGroupData`): a
// group holds thousands of nodes, each with a few short lists, and a heap block per list cost more
// than the values it held.
struct NodeRun {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const NodeRun&, const NodeRun&) = default;
};

// One flat record for every kind: each kind fills the fields its layout names, its lists in the
// group's pools. The fields lie by alignment, the widest first, and the flags are bits: a group
// holds thousands of nodes.
struct ConstraintNodeData {
  Handle handle_1 = kNoHandle;           // angle, distance, radius: first handle
  Handle handle_2 = kNoHandle;           // idem, second
  Handle geometry_handle = kNoHandle;    // constrained geometry
  // Spline nodes only, on the heap: few nodes are splines (see `spline_data` and `spline_data_mut`).
  HeapOptional<ConstraintSplineData> spline;
  NodeRun points;  // lines, circles, arcs, ellipses in read order; the point of a point, implicit point, distance
  NodeRun reals;   // circles, arcs, ellipses, rigid set transform; a help parameter's value
  NodeRun longs;   // G2 smooth, rigid set, spline trailing list
  std::uint32_t base_value = 0;          // the constraint kinds
  std::uint32_t extra_long_value = 0;    // parallel family: the BL after the base, when `has_extra_long`
  std::uint32_t geometry_id = 0;
  std::uint32_t implicit_long_1 = 0;
  std::uint32_t implicit_long_2 = 0;
  ConstraintNodeKind kind = ConstraintNodeKind::Unmatched;
  std::uint8_t type_byte = 0;            // angle, distance, radius, implicit point
  bool base_first_flag : 1 = false;      // the constraint kinds
  bool base_second_flag : 1 = false;
  bool help_flag : 1 = false;            // help parameter
  bool geometry_flag : 1 = false;        // rigid set, bounded line; spline first flag
  bool geometry_flag_2 : 1 = false;      // spline second flag
  bool has_extra_long : 1 = false;
  std::optional<std::uint32_t> extra_long() const {
    return has_extra_long ? std::optional<std::uint32_t>(extra_long_value) : std::nullopt;
  }
  void set_extra_long(std::uint32_t v) {
    extra_long_value = v;
    has_extra_long = true;
  }
  const ConstraintSplineData& spline_data() const { return spline.value_or_empty(); }
  ConstraintSplineData& spline_data_mut() { return spline.value_or_emplace(); }
  friend bool operator==(const ConstraintNodeData&, const ConstraintNodeData&) = default;
};

struct AssocConstraintNode {
  // Shared by the nodes of one class: a group holds thousands of nodes of a handful of classes.
  SharedName class_name;
  NodeRun connections;  // in the group's pool of longs
  ConstraintNodeData payload;
  std::uint32_t node_id = 0;
  std::uint8_t node_flags = 0;
  bool entry_flag = false;
  friend bool operator==(const AssocConstraintNode&, const AssocConstraintNode&) = default;
};

struct AssocConstraintGroupData {
  AssocActionData action;
  std::uint32_t group_long = 0;
  bool group_flag = false;
  std::array<Vector3, 3> work_plane{};
  Handle group_handle = kNoHandle;
  std::vector<Handle> group_handles;
  std::vector<AssocConstraintNode> nodes;
  // The nodes' lists, one pool per kind of value, each node holding its runs (`NodeRun`).
  std::vector<std::uint32_t> node_longs;  // connections and longs
  std::vector<Vector3> node_points;
  std::vector<double> node_reals;

  std::span<const std::uint32_t> connections_of(const AssocConstraintNode& n) const {
    return run_of(node_longs, n.connections);
  }
  std::span<const std::uint32_t> longs_of(const ConstraintNodeData& d) const { return run_of(node_longs, d.longs); }
  std::span<const Vector3> points_of(const ConstraintNodeData& d) const { return run_of(node_points, d.points); }
  std::span<const double> reals_of(const ConstraintNodeData& d) const { return run_of(node_reals, d.reals); }
  // The one point of a point, implicit point or distance node, when it has one.
  std::optional<Vector3> point_of(const ConstraintNodeData& d) const {
    const auto p = points_of(d);
    return p.empty() ? std::nullopt : std::optional<Vector3>(p.front());
  }
  double help_value_of(const ConstraintNodeData& d) const {
    const auto r = reals_of(d);
    return r.empty() ? 0.0 : r.front();
  }

  // Appends to a node's list. A list is built whole before the next node's as the readers go; one
  // that grows after another list of its pool is moved to the pool's end first, so lists never
  // run into each other.
  void add_connection(AssocConstraintNode& n, std::uint32_t v) { extend_run(node_longs, n.connections, v); }
  void add_long(ConstraintNodeData& d, std::uint32_t v) { extend_run(node_longs, d.longs, v); }
  void add_point(ConstraintNodeData& d, const Vector3& p) { extend_run(node_points, d.points, p); }
  void add_real(ConstraintNodeData& d, double v) { extend_run(node_reals, d.reals, v); }
  // Sets `run` (a node's connections or longs) to a fresh list at the end of the longs' pool:
  // `n` values, each from `next()`.
  template <class Next>
  void append_longs(NodeRun& run, std::size_t n, Next&& next) {
    run = NodeRun{static_cast<std::uint32_t>(node_longs.size()), 0};
    for (std::size_t i = 0; i < n; ++i) node_longs.push_back(next());
    run.count = static_cast<std::uint32_t>(n);
  }
  // Drops the values of a node's reals past `count`; only a list at its pool's end gives room back.
  void keep_reals(ConstraintNodeData& d, std::uint32_t count);
  // Gives back the room the pools grew past their values, once the group is read.
  void shrink_pools();

  friend bool operator==(const AssocConstraintGroupData&, const AssocConstraintGroupData&) = default;

 private:
  template <class T>
  static std::span<const T> run_of(const std::vector<T>& pool, NodeRun run) {
    if (run.first >= pool.size()) return {};
    return std::span<const T>(pool).subspan(run.first, std::min<std::size_t>(run.count, pool.size() - run.first));
  }
  template <class T>
  static void extend_run(std::vector<T>& pool, NodeRun& run, const T& v) {
    if (run.count == 0) {
      run.first = static_cast<std::uint32_t>(pool.size());
    } else if (std::size_t{run.first} + run.count != pool.size()) {
      // Not the pool's last list: it moves to the end, its old place left unused.
      pool.reserve(pool.size() + run.count + 1);
      const std::size_t from = run.first;
      run.first = static_cast<std::uint32_t>(pool.size());
      for (std::size_t i = 0; i < run.count; ++i) pool.push_back(pool[from + i]);
    }
    pool.push_back(v);
    ++run.count;
  }
};

// --- dependencies -------------------------------------------------------------------------------------
struct AssocDependencyData {
  std::uint16_t version = 0;
  std::uint32_t status = 0;
  std::array<bool, 4> dependency_flags{};
  std::uint32_t order = 0;
  Handle soft_handle_1 = kNoHandle;
  HeapOptional<std::string> dependency_name;  // most dependencies have none
  Handle soft_handle_2 = kNoHandle;
  Handle soft_handle_3 = kNoHandle;
  Handle body_owner_handle = kNoHandle;
  std::uint32_t trailing_long = 0;
  friend bool operator==(const AssocDependencyData&, const AssocDependencyData&) = default;
};

struct AssocValueDependencyData {
  AssocDependencyData dependency;
  std::uint32_t value_index = 0;
  std::string value_name;
  AssocValue dependency_value;
  friend bool operator==(const AssocValueDependencyData&, const AssocValueDependencyData&) = default;
};

struct AssocGeomDependencyData {
  AssocDependencyData dependency;
  std::int16_t geom_short = 0;
  std::array<bool, 2> geom_flags{};
  std::uint32_t subent_kind = 0;
  // The subentity id's class as the record names it (older records store the name, not a kind);
  // empty when only the kind is known.
  SharedName subent_class;
  std::vector<std::uint32_t> subent_values;
  bool geom_last_flag = false;
  friend bool operator==(const AssocGeomDependencyData&, const AssocGeomDependencyData&) = default;
};
// "AcDbAssocSingleEdgePersSubentId" for kind 1, "AcDbAssocAsmBasedEntityPersSubentId" for 5, else empty.
std::string_view subent_class_name(std::uint32_t subent_kind);
// The kind of a subentity id class name (ASCII case ignored): 1, 5, or 0 for any other name.
std::uint32_t subent_kind_of(std::string_view subent_class);

struct AssocDimDependencyBodyData {
  std::int16_t dim_body_short_1 = 0;
  std::int16_t dim_body_short_2 = 0;
  std::string dim_body_text;
  std::int16_t dim_body_short_3 = 0;
  friend bool operator==(const AssocDimDependencyBodyData&, const AssocDimDependencyBodyData&) = default;
};

// --- action parameters ---------------------------------------------------------------------------------
struct AssocActionParamData {
  std::uint16_t version = 0;
  std::uint32_t param_long = 0;
  std::string param_name;
  friend bool operator==(const AssocActionParamData&, const AssocActionParamData&) = default;
};

struct AssocSingleDependencyParamData {
  AssocActionParamData head;
  std::uint32_t param_index = 0;
  Handle param_dependency_handle = kNoHandle;
  std::uint32_t param_tail_long = 0;
  friend bool operator==(const AssocSingleDependencyParamData&, const AssocSingleDependencyParamData&) = default;
};

struct AssocCompoundParamData {
  AssocActionParamData head;
  std::int16_t compound_short_1 = 0;
  std::int16_t compound_short_2 = 0;
  std::vector<Handle> compound_handles;
  bool tail_present = false;
  std::int16_t tail_short = 0;
  std::uint32_t tail_count = 0;
  Handle tail_handle = kNoHandle;
  Handle tail_handle_2 = kNoHandle;
  std::uint32_t tail_long = 0;
  Handle tail_handle_3 = kNoHandle;
  friend bool operator==(const AssocCompoundParamData&, const AssocCompoundParamData&) = default;
};

// One value of an edge's geometry.
struct AssocCurveValue {
  enum class Tag : std::uint8_t { Bool = 0, Integer = 1, Real = 2, Point = 3 };
  Tag tag = Tag::Integer;
  bool flag = false;
  std::int32_t integer = 0;
  double real = 0.0;
  Vector3 point{};
  friend bool operator==(const AssocCurveValue&, const AssocCurveValue&) = default;
};

// The parameter kinds that follow one of the three parameter parts with a few fields of their own.
struct AssocParamData {
  enum class Kind : std::uint8_t {
    ActionParam,          // head only
    Compound,             // compound, no tail
    PointRef,             // compound with tail
    OsnapPointRef,        // compound with tail + osnap fields
    Path,                 // compound, no tail + path_long
    Object,               // single dependency
    Edge,                 // single dependency + edge geometry
    Face,                 // single dependency + face_long
    Vertex,               // single dependency + vertex_point
    View,                 // single dependency + view_param_short, view_param_kind
    ViewRepHatch,         // single dependency + hatch fields
    ViewLabel,            // single dependency + label fields
    AsmBody,              // single dependency + modeler data (+ a handle from modeler version 2)
  };
  Kind kind = Kind::ActionParam;
  AssocActionParamData head;                 // ActionParam
  AssocSingleDependencyParamData single;     // Object .. ViewLabel
  AssocCompoundParamData compound;           // Compound .. Path
  std::int16_t osnap_short = 0;
  std::uint8_t osnap_byte = 0;
  double osnap_param = 0.0;
  std::uint32_t path_long = 0;
  Handle edge_handle = kNoHandle;
  bool edge_flag = false;
  std::int32_t curve_type = 0;
  std::uint8_t curve_kind = 0;
  std::vector<AssocCurveValue> curve_values;
  std::uint32_t face_long = 0;
  Vector3 vertex_point{};
  std::int16_t view_param_short = 0;
  std::uint8_t view_param_kind = 0;
  std::int16_t hatch_param_short = 0;
  Vector3 hatch_param_point{};
  std::uint32_t hatch_param_long_1 = 0;
  std::uint32_t hatch_param_long_2 = 0;
  std::int16_t label_short_1 = 0;
  std::int16_t label_short_2 = 0;
  Vector2 label_point{};
  std::uint8_t label_byte = 0;
  // The solid body of the parameter, whole: the model (SAT text, or SAB bytes from a DWG record
  // stored so) with its wires, silhouettes, materials and revision record.
  entities::AcisData asm_body;
  std::optional<Handle> asm_handle;
  friend bool operator==(const AssocParamData&, const AssocParamData&) = default;
};
// 11 -> 1, 17 -> 2, 19 -> 3, 23 -> 4, 42 -> 5, 27 -> 6, else 0.
std::uint8_t curve_kind_of(std::int32_t curve_type);

// --- arrays ---------------------------------------------------------------------------------------------
struct AssocArrayItem {
  std::array<std::uint32_t, 5> item_values{};
  std::array<double, 16> transform{};
  std::array<double, 3> offset{};
  bool offset_only = false;
  std::optional<std::array<double, 16>> relative_transform;
  std::optional<Handle> item_handle;
  std::optional<Handle> extra_handle;
  std::uint32_t item_flags() const { return item_values[4]; }
  friend bool operator==(const AssocArrayItem&, const AssocArrayItem&) = default;
};

struct AssocArrayParametersData {
  std::uint32_t params_long = 0;
  std::string params_name;
  std::vector<AssocArrayItem> items;
  std::array<std::uint32_t, 3> params_tail{};
  friend bool operator==(const AssocArrayParametersData&, const AssocArrayParametersData&) = default;
};

struct AssocArrayBodyData {
  std::uint32_t body_head = 0;
  AssocParamBasedBodyData param_body;
  std::uint32_t array_body_long = 0;
  std::string body_text;
  std::uint32_t body_count_long = 0;
  std::string items_text;
  std::vector<AssocArrayItem> items;
  std::array<double, 16> array_transform{};
  // The modify body only.
  bool is_modify = false;
  std::int16_t modify_short = 0;
  std::vector<std::array<std::int32_t, 3>> modified_items;
  friend bool operator==(const AssocArrayBodyData&, const AssocArrayBodyData&) = default;
};

// --- action bodies ---------------------------------------------------------------------------------------
struct SurfaceBodyData {
  std::uint8_t surface_kind = 0;
  std::uint32_t surface_head = 0;
  AssocParamBasedBodyData param_body;
  std::uint32_t surface_long_1 = 0;
  Handle surface_handle = kNoHandle;
  bool surface_flag_1 = false;
  std::uint32_t surface_long_2 = 0;
  bool surface_flag_2 = false;
  std::int16_t surface_short = 0;
  std::uint32_t surface_long_3 = 0;
  std::uint32_t surface_long_4 = 0;
  std::uint8_t extend_byte = 0;
  std::array<bool, 5> surface_bits{};
  double surface_real = 0.0;
  std::int16_t surface_short_2 = 0;
  std::int16_t surface_short_3 = 0;
  std::array<double, 4> fillet_points{};
  friend bool operator==(const SurfaceBodyData&, const SurfaceBodyData&) = default;
};

struct AssocAnnotationDependency {
  Handle annotation_dependency_handle = kNoHandle;
  std::int32_t annotation_dependency_value = 0;
  friend bool operator==(const AssocAnnotationDependency&, const AssocAnnotationDependency&) = default;
};

struct AnnotationBodyData {
  std::uint8_t annotation_kind = 0;  // 0 restore state, 1 MLEADER, 2 aligned, 3 angular, 4 ordinate, 5 rotated
  std::uint32_t restore_long_1 = 0;
  std::uint32_t restore_long_2 = 0;
  Handle restore_handle = kNoHandle;
  std::uint32_t annotation_long = 0;
  AssocParamBasedBodyData annotation_body;
  std::int16_t annotation_short = 0;
  Handle annotation_handle = kNoHandle;
  std::int32_t annotation_value = 0;
  std::vector<Handle> annotation_handles;
  std::vector<AssocAnnotationDependency> annotation_dependencies;
  friend bool operator==(const AnnotationBodyData&, const AnnotationBodyData&) = default;
};

struct ViewRepActionBodyData {
  std::uint32_t view_body_long_1 = 0;
  std::int16_t view_body_short = 0;
  Handle view_body_handle = kNoHandle;
  std::uint32_t view_body_long_2 = 0;
  double view_body_real = 0.0;
  friend bool operator==(const ViewRepActionBodyData&, const ViewRepActionBodyData&) = default;
};

struct AssocViewRepHatchManagerItem {
  std::uint64_t hatch_item_id_1 = 0;
  std::uint64_t hatch_item_id_2 = 0;
  std::uint32_t hatch_item_long = 0;
  Handle hatch_item_handle = kNoHandle;
  friend bool operator==(const AssocViewRepHatchManagerItem&, const AssocViewRepHatchManagerItem&) = default;
};

struct ViewRepHatchManagerData {
  AssocCompoundParamData compound;
  std::int16_t hatch_manager_short = 0;
  std::vector<AssocViewRepHatchManagerItem> hatch_items;
  friend bool operator==(const ViewRepHatchManagerData&, const ViewRepHatchManagerData&) = default;
};

struct CenterMarkBodyData {
  std::uint32_t center_head = 0;
  AssocParamBasedBodyData param_body;
  std::uint32_t center_tail = 0;
  friend bool operator==(const CenterMarkBodyData&, const CenterMarkBodyData&) = default;
};

struct AssocPersSubentManagerData {
  std::array<std::uint32_t, 4> manager_values{};
  std::vector<std::uint32_t> manager_tail_values;
  bool manager_flag = false;
  friend bool operator==(const AssocPersSubentManagerData&, const AssocPersSubentManagerData&) = default;
};

struct PersSubentManagerData {
  std::array<std::uint32_t, 5> header_values{};
  std::vector<std::uint32_t> trailing_values;
  friend bool operator==(const PersSubentManagerData&, const PersSubentManagerData&) = default;
};

// --- DIMASSOC -------------------------------------------------------------------------------------------
struct AssocDimensionReference {
  std::string reference_class;
  std::uint8_t osnap_type = 0;
  std::vector<Handle> main_handles;
  std::int32_t main_subentity_type = 0;
  std::int32_t main_gs_marker = 0;
  // Shared names: a reference may list thousands of paths, each read from a few bits.
  std::vector<SharedName> main_xref_paths;
  double geometry_parameter = 0.0;
  Vector3 osnap_point{};
  std::vector<Handle> intersection_handles;
  std::int32_t intersection_subentity_type = 0;
  std::int32_t intersection_gs_marker = 0;
  std::vector<SharedName> intersection_xref_paths;
  bool has_next = false;
  friend bool operator==(const AssocDimensionReference&, const AssocDimensionReference&) = default;
};

// An intersection snap (intersection 6, apparent intersection 11) also names the second object.
constexpr bool dim_assoc_has_intersection(std::uint8_t osnap_type) { return osnap_type == 6 || osnap_type == 11; }

struct DimAssocData {
  Handle dimension_handle = kNoHandle;
  std::uint32_t associativity_flags = 0;
  bool trans_space = false;
  std::uint8_t rotated_dimension_type = 0;
  std::array<std::vector<AssocDimensionReference>, 4> point_references;
  friend bool operator==(const DimAssocData&, const DimAssocData&) = default;
};

// --- the decoded body -------------------------------------------------------------------------------------
// The largest bodies are kept on the heap: a drawing holds its geometry dependencies by the
// thousand (112 bytes each), and each paid the room of the largest body in place.
template <typename T>
inline constexpr bool kAssocBodyBoxed =
    std::is_same_v<T, AssocConstraintGroupData> || std::is_same_v<T, AssocVariableData> ||
    std::is_same_v<T, AssocParamData> || std::is_same_v<T, AssocArrayBodyData> || std::is_same_v<T, SurfaceBodyData> ||
    std::is_same_v<T, AnnotationBodyData> || std::is_same_v<T, AssocValueDependencyData> ||
    std::is_same_v<T, AssocNetworkData> || std::is_same_v<T, ViewRepHatchManagerData>;
template <typename T>
using AssocStoredBody = std::conditional_t<kAssocBodyBoxed<T>, Boxed<T>, T>;

// Each body as `kAssocBodyBoxed` stores it, so that list alone decides which are boxed.
template <typename... T>
using AssocBodyVariant = std::variant<AssocStoredBody<T>...>;
using AssocObjectData =
    AssocBodyVariant<AssocDependencyData, AssocValueDependencyData, AssocGeomDependencyData, SurfaceBodyData,
                     AssocActionData, AssocNetworkData, AnnotationBodyData, AssocPersSubentManagerData,
                     AssocConstraintGroupData, AssocVariableData, AssocParamData, AssocDimDependencyBodyData,
                     AssocArrayParametersData, AssocArrayBodyData, DimAssocData, PersSubentManagerData,
                     ViewRepActionBodyData, ViewRepHatchManagerData, CenterMarkBodyData>;
static_assert(sizeof(AssocGeomDependencyData) <= 112, "a geometry dependency costs its few values and lists");
static_assert(sizeof(AssocObjectData) <= 120, "a body costs the room of the geometry dependency, not the largest");

// The body of kind `T`, in place or boxed; null for a body of another kind.
template <typename T>
const T* assoc_body_if(const AssocObjectData& data) {
  const auto* stored = std::get_if<AssocStoredBody<T>>(&data);
  if constexpr (kAssocBodyBoxed<T>) return stored != nullptr ? stored->get() : nullptr;
  else return stored;
}
template <typename T>
T* assoc_body_if(AssocObjectData& data) {
  auto* stored = std::get_if<AssocStoredBody<T>>(&data);
  if constexpr (kAssocBodyBoxed<T>) return stored != nullptr ? stored->get() : nullptr;
  else return stored;
}

// An object of the associative framework, with the names it was read under.
// The names are shared with the class list: a drawing of constraints holds thousands.
struct AssociativeObject final : ObjectKind<AssociativeObject, ObjectType::Associative> {
  SharedName dxf_name;    // as the class list spells it
  SharedName class_name;  // the defining class name
  DxfVersion dxf_version = DxfVersion::Unknown;
  AssocObjectData data;
};

// A record of a class kept only as its remaining bits and handle references.
struct RegisteredClassObject final : ObjectKind<RegisteredClassObject, ObjectType::RegisteredClass> {
  SharedName dxf_name;    // upper-cased
  SharedName class_name;  // the defining class name
  std::vector<SemanticProperty> properties;
  ProxyPayload payload;
  std::vector<ObjectReference> references;
  std::shared_ptr<const entities::RawRecord> raw_record;
  DxfVersion dxf_version = DxfVersion::Unknown;
  // Non-zero: written as an ACAD_PROXY_OBJECT carrying the envelope of all the above, so a later
  // read restores it; zero: under its own name with its kept groups (a record read from DXF).
  std::uint32_t write_as_proxy = 1;
};

// A record kept under its stored name: raw bytes from a DWG file, or group pairs from DXF. A
// drawing may keep thousands (every record of an application's classes): the name is shared with
// the class list, and the pairs, which only a DXF read fills, are kept apart.
struct StoredRecordObject final : ObjectKind<StoredRecordObject, ObjectType::StoredRecord> {
  SharedName dxf_name;
  HeapOptional<std::vector<std::pair<std::int32_t, std::string>>> pairs;
  std::shared_ptr<const entities::RawRecord> raw_record;
  DxfVersion dxf_version = DxfVersion::Unknown;
  // From DWG: the record's bits past its common data, which the writer carries as a proxy.
  std::optional<ProxyBody> proxy;
};

}  // namespace drevanto::objects
