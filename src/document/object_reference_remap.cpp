/*
 * Rewrites the handles that objects keep to other objects, through a map from former to new
 * handle. The entry point walks the objects, treats the frame fields in one step for all kinds,
 * then lets a switch generated from object_kinds.def pick a remap_kind overload. Kinds that hold a
 * variant visit it and go on to helpers such as remap_assoc, remap_class_body or remap_data_body,
 * and records shared by several kinds go through remap_part and remap_value. The lookup sits in
 * the Remap functor, apart from handles kept as text. The map must be complete before the walk
 * starts; moving an object to its new key is left to the caller.
 */
#include "document/object_reference_remap.hpp"

#include <cstdint>
#include <memory>
#include <type_traits>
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

  // The map is consulted once and the result is not looked up again. With 0x2A -> 0x90 a field
  // 0x2A becomes 0x90; a second visit finds no key 0x90 and changes nothing, because no new handle
  // is also a former one. The visibility parameter relies on this, as its frame is visited twice.
  void operator()(Handle& h) const {
    if (const auto it = moved.find(h); it != moved.end()) h = it->second;
  }
  void operator()(std::optional<Handle>& h) const {
    if (h) (*this)(*h);
  }
  void operator()(std::vector<Handle>& list) const {
    for (Handle& h : list) (*this)(h);
  }
  // The fold treats the arguments from left to right, and overload resolution picks the shape of
  // each, so one call may mix plain handles, optional ones and lists.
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
    // Tested before the shift, which would drop a bit set among the top four. Sixteen F digits
    // pass, since v is exactly UINT64_MAX >> 4 before the last of them; one more digit is refused.
    // Leading zeros do not count towards the limit.
    if (v > (UINT64_MAX >> 4)) return std::nullopt;
    v = (v << 4) | digit;
  }
  return v;
}

// --- records several kinds share -------------------------------------------------------------------

void remap_value(const Remap& r, AssocValue& v) {
  // The handle field is a reference only under this kind; under another kind its content is left
  // as it is.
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
// Network, constraint group and variable data pass their action here before treating the handles
// they add. A handle field added to the action belongs here, so that all of them follow it.
void remap_part(const Remap& r, AssocActionData& a) {
  r.all(a.soft_handle, a.body_handle);
  for (AssocActionDependency& d : a.dependencies) r(d.dependency_handle);
  r(a.owned_params);
  for (AssocValueParam& p : a.value_params) remap_part(r, p);
}
void remap_part(const Remap& r, AssocParamBasedBodyData& b) {
  r(b.body_handles);
  for (AssocValueParam& p : b.value_params) remap_part(r, p);
  r(b.trailing_handle);
}
void remap_part(const Remap& r, AssocCompoundParamData& c) {
  r(c.compound_handles);
  // The three tail handles count only when the tail is marked present; otherwise they keep their
  // content.
  if (c.tail_present) r.all(c.tail_handle, c.tail_handle_2, c.tail_handle_3);
}
void remap_part(const Remap& r, AssocDependencyData& d) {
  r.all(d.soft_handle_1, d.soft_handle_2, d.soft_handle_3, d.body_owner_handle);
}
void remap_part(const Remap& r, std::vector<AssocArrayItem>& items) {
  for (AssocArrayItem& i : items) r.all(i.item_handle, i.extra_handle);
}
// The payload has fields for several node kinds, and its kind tells which handles are in use: two
// for the angle, distance and radius or diameter constraints, one for constrained geometry. Other
// kinds are passed over.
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
// remap_assoc has no catch-all template, so the visit in remap_kind(AssociativeObject) compiles
// only if each alternative finds an overload; one without handles to follow gets an empty body
// like this.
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
// One struct serves all parameter kinds, and the kind decides which of its handles are followed;
// the parts a kind does not use are not looked at. There is no default case, so a new kind passes
// unchanged until it is given one.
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
    case K::AsmBody:
      r.all(d.single.param_dependency_handle, d.asm_handle);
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

void remap_kind(const Remap& r, Dictionary& o) { remap_dictionary_entries(r, o); }
void remap_kind(const Remap& r, DictionaryWithDefault& o) {
  remap_dictionary_entries(r, o);
  r(o.default_entry);
}
// A layout has plot settings of its own, so the two plot handles treated for PlotSettings are
// repeated here. It may also keep raw code and text pairs, where a handle is a string and needs
// parsing.
void remap_kind(const Remap& r, Layout& o) {
  r.all(o.viewport_handles, o.block_record_handle, o.viewport_handle, o.ucs_handle, o.base_ucs_handle,
        o.plot.plot_view_handle, o.plot.shade_plot_handle);
  if (!o.raw_plot_pairs) return;
  for (auto& [code, text] : *o.raw_plot_pairs) {
    // Only pairs of this code are taken as handle texts; the others keep their text even if it
    // happens to read as hexadecimal.
    if (code != 333) continue;
    const auto h = parse_hex_handle(text);
    if (!h) continue;
    // The map is searched directly rather than through the functor, so that the text of an unmoved
    // handle keeps its spelling, such as a leading '+', lower case or leading zeros. substr(2)
    // drops the first two characters of the hex_upper result.
    if (const auto it = r.moved.find(*h); it != r.moved.end()) text = hex_upper(it->second).substr(2);
  }
}
void remap_kind(const Remap& r, XRecord& o) {
  for (XRecordEntry& e : o.entries)
    if (e.kind == XRecordValueKind::Handle) r(e.handle);
  for (ObjectReference& ref : o.object_references) r(ref.handle);
}
void remap_kind(const Remap& r, PlotSettings& o) {
  r.all(o.plot.plot_view_handle, o.plot.shade_plot_handle);
}
// Leads to the public function, which visits the owner, reactors and extension dictionary again
// after the frame step; the second lookup finds nothing to change.
void remap_kind(const Remap& r, BlockVisibilityParameter& o) { remap_handles(o, r.moved); }
void remap_kind(const Remap& r, DynamicBlockData& o) {
  for_each_handle(o.data, [&](Handle& h) { r(h); });
}
void remap_kind(const Remap& r, GeoData& o) {
  r(o.host_block);
}
void remap_kind(const Remap& r, AssociativeObject& o) {
  std::visit([&](auto& data) { remap_assoc(r, unboxed(data)); }, o.data);
}
// --- class objects and data objects, by kind -----------------------------------------------------------

void remap_cell_style(const Remap& r, NamedTableCellStyle& c) {
  r(c.text_style_handle);
  for (CellStyleBorder& b : c.borders) r(b.linetype_handle);
}

// Kinds not listed keep their handles as read.
template <typename T>
void remap_class_body(const Remap&, T&) {}
// A plain overload is preferred to the template above for its exact type, so a kind is followed
// simply by having one here. Without one it still compiles, through the template, and its handles
// stay as read.
void remap_class_body(const Remap& r, SpatialIndex& v) { r(v.handles); }
void remap_class_body(const Remap& r, PartialViewingIndex& v) {
  for (PartialViewingIndexEntry& e : v.entries) r(e.handle);
}
void remap_class_body(const Remap& r, SectionManager& v) { r(v.sections); }
void remap_class_body(const Remap& r, SectionSettings& v) {
  for (SectionTypeSettings& t : v.type_settings) r.all(t.source_objects, t.destination_block);
}
void remap_class_body(const Remap& r, LightList& v) {
  for (LightListEntry& e : v.lights) r(e.light);
}
void remap_class_body(const Remap& r, RapidRtRenderEnvironment& v) { r(v.secondary_background); }
void remap_class_body(const Remap& r, SkylightBackground& v) { r(v.sun); }
void remap_class_body(const Remap& r, MotionPath& v) { r.all(v.camera_path, v.target_path, v.view_table_record); }
void remap_class_body(const Remap& r, CurvePath& v) { r(v.entity); }
void remap_class_body(const Remap& r, ContextDataManager& v) {
  r(v.first_handle);
  for (ContextDataSubManager& m : v.sub_managers) {
    r(m.handle);
    for (ContextDataEntry& e : m.entries) r(e.handle);
  }
}
void remap_class_body(const Remap& r, SunStudy& v) { r.all(v.page_setup_wizard, v.view, v.visual_style, v.text_style); }
void remap_class_body(const Remap& r, DataTable& v) {
  // Only the columns of handle and object-reference types hold handles.
  for (DataTableColumn& c : v.columns)
    if (c.value_type >= 5 && c.value_type <= 9)
      for (Handle& handle : c.handles) r(handle);
}
void remap_class_body(const Remap& r, DataLink& v) {
  for (DataLinkCustomData& c : v.custom_data) r(c.handle);
  r(v.final_handle);
}
void remap_class_body(const Remap& r, DetailViewStyle& v) {
  r.all(v.identifier_text_style, v.arrow_symbol, v.boundary_linetype, v.view_label_text_style, v.connection_linetype,
        v.border_linetype);
}
void remap_class_body(const Remap& r, SectionViewStyle& v) {
  r.all(v.identifier_text_style, v.arrow_start_symbol, v.arrow_end_symbol, v.plane_linetype, v.bend_linetype,
        v.view_label_text_style);
}
void remap_class_body(const Remap& r, ViewRepSourceManager& v) { r(v.handle); }
void remap_class_body(const Remap& r, ModelSpaceViewSelectionSet& v) { r(v.handles); }
void remap_class_body(const Remap& r, ViewRep& v) {
  for (ViewRepSketch& sketch : v.sketches)
    for (ViewRepSketchReference& ref : sketch.references) r(ref.handle);
  for (Handle& h : v.handles) r(h);
  r(v.eighth_handle);
  for (Handle& h : v.path_handles) r(h);
  for (ViewRepObjectPath& path : v.object_paths) r(path.handles);
  r.all(v.optional_handle, v.eleventh_handle);
  if (v.block_path)
    for (ViewRepBlockPathEntry& e : v.block_path->entries) r(e.handle);
  r(v.last_handle);
}
void remap_class_body(const Remap& r, ViewRepModelSpaceSource& v) {
  r.all(v.main_handle, v.first_handle, v.second_handle, v.last_handle);
}

template <typename T>
void remap_data_body(const Remap&, T&) {}
void remap_data_body(const Remap& r, data::BreakData& v) { r.all(v.first_handle, v.second_handle); }
void remap_data_body(const Remap& r, data::CellStyleMap& v) {
  for (NamedTableCellStyle& c : v.entries) remap_cell_style(r, c);
}
void remap_data_body(const Remap& r, data::IdBuffer& v) { r(v.handles); }
void remap_data_body(const Remap& r, data::LayerIndex& v) {
  for (LayerIndexEntry& e : v.entries) r(e.handle);
}
void remap_data_body(const Remap& r, data::TableGeometry& v) {
  for (TableGeometryCell& c : v.cells) r(c.handle);
}

void remap_kind(const Remap& r, ClassObject& o) {
  std::visit([&](auto& body) { remap_class_body(r, body); }, o.data.value);
}
void remap_kind(const Remap& r, DataObject& o) {
  std::visit([&](auto& body) { remap_data_body(r, body); }, o.data);
}
// A property value is a variant, and get_if returns null for an alternative other than Handle, so
// no other value is taken for a reference.
void remap_kind(const Remap& r, RegisteredClassObject& o) {
  for (SemanticProperty& p : o.properties)
    if (Handle* h = std::get_if<Handle>(&p.value)) r(*h);
  for (ObjectReference& ref : o.references) r(ref.handle);
}
void remap_kind(const Remap& r, ProxyObject& o) {
  for (ObjectReference& ref : o.references) r(ref.handle);
}
// Kinds whose own fields name table records or entities only, which never move.
void remap_kind(const Remap&, Group&) {}
// These empty bodies are spelled out because remap_kind has no catch-all template: a kind added to
// object_kinds.def without an overload does not compile, unless an overload for a base type
// accepts it.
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
void remap_kind(const Remap&, MLineStyle&) {}
void remap_kind(const Remap&, DictionaryVariable&) {}
void remap_kind(const Remap&, Placeholder&) {}
// A record kept as DWG bits names records through its proxy body; the pairs of one kept as DXF
// pairs stay as read.
void remap_kind(const Remap& r, StoredRecordObject& o) {
  if (!o.proxy) return;
  // The references are worked on in a separate vector; the new handles reach the proxy only
  // through set_references below.
  std::vector<ObjectReference> refs = o.proxy->references().to_vector();
  for (ObjectReference& ref : refs) r(ref.handle);
  o.proxy->set_references(refs);
}
void remap_properties(const Remap& r, std::vector<SemanticProperty>& list) {
  for (SemanticProperty& p : list)
    if (Handle* h = std::get_if<Handle>(&p.value)) r(*h);
}

void remap_kind(const Remap& r, DgnLineStyle& o) {
  std::visit(
      [&](auto& rec) {
        using T = std::decay_t<decltype(rec)>;
        remap_properties(r, rec.kept_groups);
        // The branches are constexpr because each uses members the other record types need not
        // have: only the matching one is compiled for a given type. The last branch takes all
        // types but definitions and components, and these must have a references list.
        if constexpr (std::is_same_v<T, objects::DgnLsDefinition>) {
          r(rec.root_component);
        } else if constexpr (std::is_same_v<T, objects::DgnLsComponent>) {
          // A shape is one alternative at a time, so at most one of the three tests succeeds; a
          // component of another shape has only its kept groups followed.
          if (auto* symbol = std::get_if<DgnLsSymbolComponent>(&rec.data.shape)) r(symbol->symbol);
          if (auto* compound = std::get_if<DgnLsCompoundComponent>(&rec.data.shape))
            for (DgnLsCompoundEntry& e : compound->entries) r(e.component);
          if (auto* point = std::get_if<DgnLsPointComponent>(&rec.data.shape)) {
            r(point->stroke_pattern);
            for (DgnLsSymbolReference& ref : point->symbols) r(ref.symbol);
          }
        } else {
          for (ObjectReference& ref : rec.references) r(ref.handle);
        }
      },
      o.data);
}

void remap_kind(const Remap& r, ObjectContextData& o) {
  r(o.scale_handle);
  if (auto* d = std::get_if<DimensionContextData>(&o.data)) r(d->block_handle);
  if (auto* m = std::get_if<entities::MultiLeaderContext>(&o.data)) {
    r.all(m->text_style_handle, m->block_handle);
    for (entities::LeaderRoot& root : m->leader_roots)
      for (entities::LeaderLine& line : root.lines) {
        if (!line.extras) continue;
        // Lines may share their values: one is made its own only when a handle changes.
        std::optional<Handle> line_type = line.extras->line_type_handle;
        std::optional<Handle> arrowhead = line.extras->arrowhead_handle;
        // Works on the two local copies, so values shared with other lines are still untouched
        // when the comparison is made.
        r.all(line_type, arrowhead);
        // Say two lines share extras with arrowhead 0x2A, which moved to 0x90: the first line
        // differs, gets values of its own and is updated, and the second still reads 0x2A and goes
        // through the same steps. Lines naming no moved handle go on sharing.
        if (line_type != line.extras->line_type_handle || arrowhead != line.extras->arrowhead_handle) {
          entities::LeaderLineExtras& x = line.extras.value_or_emplace();
          x.line_type_handle = line_type;
          x.arrowhead_handle = arrowhead;
        }
      }
  }
  if (auto* a = std::get_if<MTextAttributeContextData>(&o.data); a && a->embedded) r(a->embedded->scale_handle);
  // The view handle is followed only for the hatch view kind; another hatch context keeps it as
  // read.
  if (auto* h = std::get_if<HatchContextData>(&o.data); h && o.context_kind == ContextDataKind::HatchView)
    r(h->view.viewport_handle);
}

// --- table content ----------------------------------------------------------------------------------

void remap_value(const Remap& r, entities::FieldValue& v) {
  if (v.extras && v.extras->handle) r(*v.extras->handle);
}
void remap_custom_data(const Remap& r, std::vector<TableCustomData>& items) {
  for (TableCustomData& c : items) remap_value(r, c.value);
}
// names_moved has to test the same fields as are rewritten here. A handle field added here alone
// would be missed in cell formats, which are copied and rewritten only when names_moved says so.
void remap_format(const Remap& r, TableFormat& f) {
  r(f.content_format.text_style);
  for (TableBorder& b : f.borders) r(b.line_type);
  for (auto& [edge, b] : f.extra_borders) r(b.line_type);
}
// Whether the format names a moved handle: a cell's format is shared with other cells and is
// copied before it changes.
bool names_moved(const Remap& r, const TableFormat& f) {
  const auto moved = [&](const std::optional<Handle>& h) { return h && r.moved.contains(*h); };
  if (moved(f.content_format.text_style)) return true;
  for (const TableBorder& b : f.borders)
    if (moved(b.line_type)) return true;
  for (const auto& [edge, b] : f.extra_borders)
    if (moved(b.line_type)) return true;
  return false;
}

// Table, row and column formats are rewritten in place, while a cell's format may be shared and is
// replaced by a changed copy.
void remap_kind(const Remap& r, TableContent& o) {
  TableContentData& t = o.data;
  r(t.table_style);
  for (TableRowData& row : t.rows) {
    if (row.format) remap_format(r, *row.format);
    remap_custom_data(r, row.custom_data_items);
    for (TableCellData& cell : row.cells) {
      for (CellContentData& content : cell.contents) {
        if (!content.extras) continue;
        CellContentDataExtras& c = *content.extras;
        r.all(c.field, c.block, c.text_style);
        remap_value(r, c.value);
        for (TableAttributeData& a : c.attributes) r(a.handle);
      }
      // A cell without rare parts names no handle there.
      if (!cell.extras) continue;
      TableCellExtras& x = *cell.extras;
      if (x.format && names_moved(r, *x.format)) {
        // Copying leaves the format of the other cells intact until their turn. If three cells
        // share one whose text style moves from 0x2A to 0x90, each ends with its own copy naming
        // 0x90; cells whose format names no moved handle go on sharing it.
        auto copy = std::make_shared<TableFormat>(*x.format);
        remap_format(r, *copy);
        x.format = std::move(copy);
      }
      r(x.data_link);
      remap_custom_data(r, x.custom_data_items);
      r.all(x.geometry_handle, x.cell_handle);
    }
  }
  for (TableColumnData& column : t.columns) {
    if (column.format) remap_format(r, *column.format);
    remap_custom_data(r, column.custom_data_items);
  }
  r(t.owned_handles);
  if (t.format) remap_format(r, *t.format);
}

void remap_kind(const Remap& r, Field& o) {
  r(o.child_fields);
  r(o.object_handles);
  for (FieldChildValue& v : o.data_set) remap_value(r, v.value);
  remap_value(r, o.value);
}
void remap_kind(const Remap& r, FieldList& o) { r(o.fields); }

}  // namespace

// The parameter's own handle is included, unlike in the general walk: rekeying an object does not
// reach the copy in the side map, so that copy gets its new handle here.
void remap_handles(BlockVisibilityParameter& p, const MovedHandleMap& moved) {
  const Remap r{moved};
  r.all(p.handle, p.owner, p.reactors, p.xdictionary_handle);
  remap_value(r, p.value());
  r(p.entity_handles);
  for (BlockVisibilityState& s : p.states)
    if (s.lists) r.all(s.lists->entity_handles, s.lists->parameter_handles);
}

void remap_object_references(OrderedMap<Handle, ObjectBox>& objects, const MovedHandleMap& moved) {
  const Remap r{moved};
  // Only fields inside the objects change during the walk, never the keys, so the iteration stays
  // valid.
  for (auto& [key, box] : objects) {
    if (!box) continue;
    Object& o = *box;
    // The frame every kind has (owner, reactors, extension dictionary) in one place, so no kind
    // can miss it; each kind's own fields below.
    r.common(o);
    // object_kinds.def expands to one case per kind, and the static_cast depends on its type
    // column being the struct that reports that kind. X uses only the kind and type columns; a
    // line added there needs a matching remap_kind overload to compile.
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
