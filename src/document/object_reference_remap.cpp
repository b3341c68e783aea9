#include "document/object_reference_remap.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "error/error.hpp"
#include "objects/all.hpp"

namespace drevanto::document {

namespace {

using namespace objects;

// Applies the move map to one field of any handle shape; 0 is never a key, so it stays 0.
struct Remap {
  const MovedHandleMap& moved;

  void operator()(Handle& h) const {
    if (const auto it = moved.find(h); it != moved.end()) h = it->second;
  }
  void operator()(std::optional<Handle>& h) const {
    if (h) (*this)(*h);
  }
  void operator()(std::vector<Handle>& list) const {
    for (Handle& h : list) (*this)(h);
  }
  template <typename... Fields>
  void all(Fields&... fields) const {
    ((*this)(fields), ...);
  }
  void common(Object& o) const { all(o.owner, o.reactors, o.xdictionary_handle); }
};

// A hexadecimal handle text: one optional leading '+', then at least one hex digit, within 64 bits.
std::optional<Handle> parse_hex_handle(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    if (v > (UINT64_MAX >> 4)) return std::nullopt;
    v = (v << 4) | digit;
  }
  return v;
}

// --- records several kinds share -------------------------------------------------------------------

void remap_value(const Remap& r, AssocValue& v) {
  if (v.kind == AssocValue::Kind::Handle) r(v.handle);
}
void remap_value(const Remap& r, EvalExpressionValue& v) {
  if (v.kind == EvalExpressionValue::Kind::Handle) r(v.handle);
}

void remap_part(const Remap& r, AssocValueParam& p) {
  for (AssocValueParamVariable& v : p.variables) {
    remap_value(r, v.value);
    r(v.variable_handle);
  }
  r(p.param_handle);
}
void remap_part(const Remap& r, AssocActionData& a) {
  r.all(a.soft_handle, a.body_handle);
  for (AssocActionDependency& d : a.dependencies) r(d.dependency_handle);
  r(a.owned_params);
  for (AssocValueParam& p : a.value_params) remap_part(r, p);
}
void remap_part(const Remap& r, AssocParamBasedBodyData& b) {
  r(b.body_handles);
  for (AssocValueParam& p : b.value_params) remap_part(r, p);
}
void remap_part(const Remap& r, AssocCompoundParamData& c) {
  r(c.compound_handles);
  if (c.tail_present) r.all(c.tail_handle, c.tail_handle_2, c.tail_handle_3);
}
void remap_part(const Remap& r, AssocDependencyData& d) {
  r.all(d.soft_handle_1, d.soft_handle_2, d.soft_handle_3, d.body_owner_handle);
}
void remap_part(const Remap& r, std::vector<AssocArrayItem>& items) {
  for (AssocArrayItem& i : items) r.all(i.item_handle, i.extra_handle);
}
void remap_part(const Remap& r, AssocConstraintNode& n) {
  using K = ConstraintNodeKind;
  ConstraintNodeData& d = n.payload;
  switch (d.kind) {
    case K::AngleConstraint:
    case K::DistanceConstraint:
    case K::RadiusDiameterConstraint:
      r.all(d.handle_1, d.handle_2);
      break;
    case K::ConstrainedImplicitPoint:
    case K::ConstrainedPoint:
    case K::ConstrainedRigidSet:
    case K::ConstrainedLine:
    case K::ConstrainedBoundedLine:
    case K::ConstrainedCircle:
    case K::ConstrainedArc:
    case K::ConstrainedEllipse:
    case K::ConstrainedBoundedEllipse:
    case K::ConstrainedSpline:
      r(d.geometry_handle);
      break;
    default:
      break;
  }
}

// --- associative sub-kinds -------------------------------------------------------------------------

void remap_assoc(const Remap& r, AssocDependencyData& d) { remap_part(r, d); }
void remap_assoc(const Remap& r, AssocValueDependencyData& d) {
  remap_part(r, d.dependency);
  remap_value(r, d.dependency_value);
}
void remap_assoc(const Remap& r, AssocGeomDependencyData& d) { remap_part(r, d.dependency); }
void remap_assoc(const Remap& r, SurfaceBodyData& d) {
  remap_part(r, d.param_body);
  r(d.surface_handle);
}
void remap_assoc(const Remap& r, AssocActionData& d) { remap_part(r, d); }
void remap_assoc(const Remap& r, AssocNetworkData& d) {
  remap_part(r, d.action);
  for (AssocActionDependency& e : d.network_entries) r(e.dependency_handle);
  r(d.network_owned);
}
void remap_assoc(const Remap& r, AnnotationBodyData& d) {
  remap_part(r, d.annotation_body);
  r.all(d.restore_handle, d.annotation_handle);
  for (AssocAnnotationDependency& e : d.annotation_dependencies) r(e.annotation_dependency_handle);
  r(d.annotation_handles);
}
void remap_assoc(const Remap&, AssocPersSubentManagerData&) {}
void remap_assoc(const Remap& r, AssocConstraintGroupData& d) {
  remap_part(r, d.action);
  r.all(d.group_handle, d.group_handles);
  for (AssocConstraintNode& n : d.nodes) remap_part(r, n);
}
void remap_assoc(const Remap& r, AssocVariableData& d) {
  remap_part(r, d.action);
  remap_value(r, d.variable_value);
}
void remap_assoc(const Remap& r, AssocParamData& d) {
  using K = AssocParamData::Kind;
  switch (d.kind) {
    case K::ActionParam:
      break;
    case K::Compound:
    case K::PointRef:
    case K::OsnapPointRef:
    case K::Path:
      remap_part(r, d.compound);
      break;
    case K::Edge:
      r.all(d.single.param_dependency_handle, d.edge_handle);
      break;
    case K::Object:
    case K::Face:
    case K::Vertex:
    case K::View:
    case K::ViewRepHatch:
    case K::ViewLabel:
      r(d.single.param_dependency_handle);
      break;
  }
}
void remap_assoc(const Remap&, AssocDimDependencyBodyData&) {}
void remap_assoc(const Remap& r, AssocArrayParametersData& d) { remap_part(r, d.items); }
void remap_assoc(const Remap& r, AssocArrayBodyData& d) {
  remap_part(r, d.param_body);
  remap_part(r, d.items);
}
void remap_assoc(const Remap& r, DimAssocData& d) {
  r(d.dimension_handle);
  for (auto& list : d.point_references)
    for (AssocDimensionReference& ref : list) r.all(ref.main_handles, ref.intersection_handles);
}
void remap_assoc(const Remap&, PersSubentManagerData&) {}
void remap_assoc(const Remap& r, ViewRepActionBodyData& d) { r(d.view_body_handle); }
void remap_assoc(const Remap& r, ViewRepHatchManagerData& d) {
  remap_part(r, d.compound);
  for (AssocViewRepHatchManagerItem& i : d.hatch_items) r(i.hatch_item_handle);
}
void remap_assoc(const Remap& r, CenterMarkBodyData& d) { remap_part(r, d.param_body); }

// --- object kinds: one overload per struct of object_kinds.def -------------------------------------

void remap_dictionary_entries(const Remap& r, DictionaryFields& d) {
  for (DictionaryEntry& e : d.entries) r(e.handle);
}

void remap_kind(const Remap& r, Dictionary& o) {
  r(o.owner);  // its reactors and extension dictionary stay as read
  remap_dictionary_entries(r, o);
}
void remap_kind(const Remap& r, DictionaryWithDefault& o) {
  r(o.owner);
  remap_dictionary_entries(r, o);
  r(o.default_entry);
}
void remap_kind(const Remap& r, Layout& o) {
  r.common(o);
  r.all(o.viewport_handles, o.block_record_handle, o.viewport_handle, o.ucs_handle, o.base_ucs_handle,
        o.plot.shade_plot_handle);
  if (!o.raw_plot_pairs) return;
  for (auto& [code, text] : *o.raw_plot_pairs) {
    if (code != 333) continue;
    const auto h = parse_hex_handle(text);
    if (!h) continue;
    if (const auto it = r.moved.find(*h); it != r.moved.end()) text = hex_upper(it->second).substr(2);
  }
}
void remap_kind(const Remap& r, XRecord& o) {
  r.common(o);
  for (XRecordEntry& e : o.entries)
    if (e.kind == XRecordValueKind::Handle) r(e.handle);
  for (ObjectReference& ref : o.object_references) r(ref.handle);
}
void remap_kind(const Remap& r, PlotSettings& o) {
  r.common(o);
  r(o.plot.shade_plot_handle);
}
void remap_kind(const Remap& r, MLineStyle& o) { r(o.owner); }
void remap_kind(const Remap& r, DictionaryVariable& o) { r(o.owner); }
void remap_kind(const Remap& r, Placeholder& o) { r(o.owner); }
void remap_kind(const Remap& r, BlockVisibilityParameter& o) { remap_handles(o, r.moved); }
void remap_kind(const Remap& r, DynamicBlockData& o) {
  r.common(o);
  for_each_handle(o.data, [&](Handle& h) { r(h); });
}
void remap_kind(const Remap& r, GeoData& o) {
  r.common(o);
  r(o.host_block);
}
void remap_kind(const Remap& r, AssociativeObject& o) {
  r.common(o);
  std::visit([&](auto& data) { remap_assoc(r, data); }, o.data);
}
// Neither kept class-object body holds a handle.
void remap_kind(const Remap& r, ClassObject& o) { r.common(o); }
// The common references only; a data object's body keeps its handles as read.
void remap_kind(const Remap& r, DataObject& o) { r.common(o); }
void remap_kind(const Remap& r, RegisteredClassObject& o) {
  r.common(o);
  for (SemanticProperty& p : o.properties)
    if (Handle* h = std::get_if<Handle>(&p.value)) r(*h);
  for (ObjectReference& ref : o.references) r(ref.handle);
}
void remap_kind(const Remap& r, ProxyObject& o) {
  r.common(o);
  for (ObjectReference& ref : o.references) r(ref.handle);
}
// Kinds whose references all stay as read.
void remap_kind(const Remap&, Group&) {}
void remap_kind(const Remap&, ImageDefinition&) {}
void remap_kind(const Remap&, UnderlayDefinition&) {}
void remap_kind(const Remap&, MLeaderStyle&) {}
void remap_kind(const Remap&, TableStyle&) {}
void remap_kind(const Remap&, Scale&) {}
void remap_kind(const Remap&, SortEntitiesTable&) {}
void remap_kind(const Remap&, VisualStyle&) {}
void remap_kind(const Remap&, Material&) {}
void remap_kind(const Remap&, ImageDefinitionReactor&) {}
void remap_kind(const Remap&, SpatialFilter&) {}
void remap_kind(const Remap&, RasterVariables&) {}
void remap_kind(const Remap&, BookColor&) {}
void remap_kind(const Remap&, WipeoutVariables&) {}
void remap_kind(const Remap&, StoredRecordObject&) {}
void remap_kind(const Remap& r, DgnLineStyle& o) { r.common(o); }
void remap_kind(const Remap&, ObjectContextData&) {}
void remap_kind(const Remap& r, TableContent& o) {
  r.common(o);
  r(o.data.owned_handles);
}
void remap_kind(const Remap& r, Field& o) {
  r(o.owner);
  r(o.child_fields);
  r(o.object_handles);
}
void remap_kind(const Remap& r, FieldList& o) {
  r(o.owner);
  r(o.fields);
}

}  // namespace

void remap_handles(BlockVisibilityParameter& p, const MovedHandleMap& moved) {
  const Remap r{moved};
  r.all(p.handle, p.owner);
  remap_value(r, p.value());
  r(p.entity_handles);
  for (BlockVisibilityState& s : p.states) r.all(s.entity_handles, s.parameter_handles);
}

void remap_object_references(OrderedMap<Handle, ObjectBox>& objects, const MovedHandleMap& moved) {
  const Remap r{moved};
  for (auto& [key, box] : objects) {
    if (!box) continue;
    Object& o = *box;
    switch (o.kind()) {
#define X(tag, kind, dxf, type)          \
  case ObjectType::kind:                 \
    remap_kind(r, static_cast<type&>(o)); \
    break;
#include "objects/object_kinds.def"
#undef X
    }
  }
}

}  // namespace drevanto::document
