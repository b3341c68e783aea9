/*
 * Checks which handle fields of an object follow when another object is given a new handle, and
 * which keep the old number. A table row fills an object with the former handle, reads the fields
 * back as a flat list and compares it with an expected list, in which N marks a field that
 * followed and O one that stayed. The table test remaps all rows in one map, twice. The other two
 * tests cover handles stored as text in a layout and the whole resolve_references pass, which
 * picks the new handle itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/object_reference_remap.hpp"
#include "document/reference_resolution.hpp"
#include "objects/all.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

using namespace objects;

// 0x1F is 31 in decimal, which is why integer fields below are filled with 31: a remap that went
// by value instead of by the field's kind would turn them into 42, the decimal form of N.
constexpr Handle O = 0x1F;  // the moved object's former handle
constexpr Handle N = 0x2A;  // its new handle
const MovedHandleMap kMoved{{O, N}};

// Fills the fields common to objects. The object's own handle is passed in, apart from O in the
// row that tests it. The 7 between the two reactors is absent from the map, so it shows that an
// unmoved handle keeps its value and place and that repeated handles are each rewritten, not
// merged.
template <typename T>
T with_common(T o, Handle self) {
  o.handle = self;
  o.owner = O;
  o.reactors = {O, 7, O};
  o.xdictionary_handle = O;
  return o;
}

// The common fields as read back: owner, the three reactors, the extension dictionary.
std::vector<Handle> common_of(const Object& o) {
  // at() throws if the remap shortened the reactor list, and a missing extension dictionary reads
  // as 0, so both kinds of loss show up as a failed row.
  return {o.owner, o.reactors.at(0), o.reactors.at(1), o.reactors.at(2), o.xdictionary_handle.value_or(0)};
}
// In the order common_of reads them: owner O becomes N, reactors O, 7, O become N, 7, N, and the
// extension dictionary O becomes N.
const std::vector<Handle> kCommonMoved{N, N, 7, N, N};

// Takes its first list by value and appends to that copy, so calls can be nested and the shared
// expected lists stay unchanged.
std::vector<Handle> cat(std::vector<Handle> a, const std::vector<Handle>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The common fields are filled here as well, so a row built with assoc can check them with
// common_of or leave them to other rows and read its own data alone.
AssociativeObject assoc(AssocObjectData data) {
  AssociativeObject a = with_common(AssociativeObject{}, 0x50);
  a.data = std::move(data);
  return a;
}

// The handle member is set to O whatever the kind, so the kind alone tells the remap whether the
// value is a handle. variable_handle and param_handle are plain links and follow for either kind.
AssocValueParam value_param(AssocValue::Kind kind) {
  AssocValueParam p;
  AssocValueParamVariable v;
  v.value.kind = kind;
  v.value.handle = O;
  v.variable_handle = O;
  p.variables.push_back(v);
  p.param_handle = O;
  return p;
}

// Shared part of action-like objects, built with a moved and an unmoved dependency (O and 5) and
// with one value parameter of handle kind and one of another kind, so that both outcomes of each
// choice are covered.
AssocActionData action_part() {
  AssocActionData a;
  a.soft_handle = O;
  a.body_handle = O;
  a.dependencies = {{O, true}, {5, false}};
  a.owned_params = {O};
  a.value_params = {value_param(AssocValue::Kind::Handle), value_param(AssocValue::Kind::Long)};
  return a;
}
// Flattens the part in a fixed order that the expected list must match: five handles of the action
// itself, then three for each value parameter (value, variable, parameter), 11 in all.
std::vector<Handle> action_part_of(const AssocActionData& a) {
  std::vector<Handle> out{a.soft_handle, a.body_handle, a.dependencies[0].dependency_handle,
                          a.dependencies[1].dependency_handle, a.owned_params[0]};
  for (const auto& p : a.value_params) {
    out.push_back(p.variables[0].value.handle);
    out.push_back(p.variables[0].variable_handle);
    out.push_back(p.param_handle);
  }
  return out;
}
// The second value parameter's value is not of handle kind, so its handle member stays.
const std::vector<Handle> kActionPartMoved{N, N, N, 5, N, N, N, N, O, N, N};

// All three handles are filled for whichever kind is asked for, so a row shows which of them the
// remap takes to be in use for that kind.
ConstraintNodeData node(ConstraintNodeKind kind) {
  ConstraintNodeData d;
  d.kind = kind;
  d.handle_1 = O;
  d.handle_2 = O;
  d.geometry_handle = O;
  return d;
}

// One row of the table. read downcasts with an unchecked static_cast, so it must name the type
// that make returns, and expected must list values in the order read produces them.
struct Case {
  const char* name;
  std::function<ObjectBox()> make;
  std::function<std::vector<Handle>(const Object&)> read;
  std::vector<Handle> expected;
};

// Built on the first call, which comes from a running test, and so after the namespace-scope lists
// it copies from have been initialised. Later calls return the same table, which lets the test
// loop over it by index.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"dictionary: the frame and entries",
       [] {
         // The zero entry must stay in the list as 0 and not be dropped or treated as a reference.
         // The dictionary's own handle is read back too, since 0x40 is not in the map and must
         // survive.
         Dictionary d = with_common(Dictionary{}, 0x40);
         d.add_entry("A", O);
         d.add_entry("B", 0);
         d.add_entry("C", O);
         return d;
       },
       [](const Object& o) {
         const auto& d = static_cast<const Dictionary&>(o);
         return cat(common_of(o), {d.entries[0].handle, d.entries[1].handle, d.entries[2].handle, d.handle});
       },
       {N, N, 7, N, N, N, 0, N, 0x40}},
      {"dictionary with default: the frame, entries and default",
       [] {
         // The default entry is a link beside the entry list, so it has to be remapped separately;
         // a remap that treated this kind as a plain dictionary would leave O in the last place.
         DictionaryWithDefault d = with_common(DictionaryWithDefault{}, 0x41);
         d.add_entry("A", O);
         d.default_entry = O;
         return d;
       },
       [](const Object& o) {
         const auto& d = static_cast<const DictionaryWithDefault&>(o);
         return cat(common_of(o), {d.entries[0].handle, d.default_entry});
       },
       {N, N, 7, N, N, N, N}},
      {"layout: every named link, the unnamed list stays",
       [] {
         // O goes into the named links and into the unnamed handles list alike. The ten values
         // after the common ones end in O, which pins that this list is left alone, and the 9
         // among the viewports stays as an unmoved handle.
         Layout l = with_common(Layout{}, 0x42);
         l.viewport_handles = {O, 9, O};
         l.block_record_handle = O;
         l.viewport_handle = O;
         l.ucs_handle = O;
         l.base_ucs_handle = O;
         l.plot.shade_plot_handle = O;
         l.plot.plot_view_handle = O;
         l.handles = {O};
         return l;
       },
       [](const Object& o) {
         const auto& l = static_cast<const Layout&>(o);
         return cat(common_of(o), {l.viewport_handles[0], l.viewport_handles[1], l.viewport_handles[2],
                                   l.block_record_handle, l.viewport_handle, l.ucs_handle, l.base_ucs_handle,
                                   l.plot.shade_plot_handle, l.plot.plot_view_handle, l.handles[0]});
       },
       cat(kCommonMoved, {N, 9, N, N, N, N, N, N, N, O})},
      {"plot settings: common, plot view and shade-plot style",
       [] {
         PlotSettings p = with_common(PlotSettings{}, 0x43);
         p.plot.shade_plot_handle = O;
         p.plot.plot_view_handle = O;
         return p;
       },
       [](const Object& o) {
         const auto& p = static_cast<const PlotSettings&>(o);
         return cat(common_of(o), {p.plot.shade_plot_handle, p.plot.plot_view_handle});
       },
       cat(kCommonMoved, {N, N})},
      {"xrecord: handle entries and object references, not a number equal to the handle",
       [] {
         XRecord x = with_common(XRecord{}, 0x44);
         // The first entry's value is a handle and follows. The second holds the number 31, equal
         // to O, and must keep it because its kind is an integer.
         x.entries = {XRecordEntry::make_handle(330, O), XRecordEntry::make_int(90, XRecordValueKind::Int32, 31)};
         x.entries[1].handle = O;  // not the entry's value: stays
         x.object_references = {{O, ReferenceKind::SoftPointer}, {3, ReferenceKind::HardOwner}};
         return x;
       },
       [](const Object& o) {
         const auto& x = static_cast<const XRecord&>(o);
         return cat(common_of(o), {x.entries[0].handle, static_cast<Handle>(x.entries[1].integer), x.entries[1].handle,
                                   x.object_references[0].handle, x.object_references[1].handle});
       },
       cat(kCommonMoved, {N, 31, O, N, 3})},
      {"mline style: the frame",
       [] { return with_common(MLineStyle{}, 0x45); }, common_of, kCommonMoved},
      {"dictionary variable: the frame", [] { return with_common(DictionaryVariable{}, 0x46); }, common_of,
       kCommonMoved},
      {"placeholder: the frame", [] { return with_common(Placeholder{}, 0x47); }, common_of, kCommonMoved},
      {"group: the frame; its members, entities, stay",
       [] {
         // The members name entities, while the map speaks of objects. O can still be the right
         // handle of an entity after an object gave it up, so rewriting it here would break the
         // group.
         Group g = with_common(Group{}, 0x48);
         g.entity_handles = {O};
         return g;
       },
       [](const Object& o) { return cat(common_of(o), {static_cast<const Group&>(o).entity_handles[0]}); },
       cat(kCommonMoved, {O})},
      {"visual style: the frame", [] { return with_common(VisualStyle{}, 0x49); }, common_of, kCommonMoved},
      {"sort table: the frame; its block record and entities stay",
       [] {
         SortEntitiesTable s = with_common(SortEntitiesTable{}, 0x4A);
         // The block record, the entity and the sort handle are all O and all stay; only the
         // common fields of this kind are followed.
         s.block_owner_handle = O;
         (void)s.add_entry(O, O);
         return s;
       },
       [](const Object& o) {
         const auto& s = static_cast<const SortEntitiesTable&>(o);
         return cat(common_of(o), {s.block_owner_handle, s.entries()[0].entity, s.entries()[0].sort});
       },
       cat(kCommonMoved, {O, O, O})},
      {"image reactor: the frame; its image entity stays",
       [] {
         ImageDefinitionReactor r = with_common(ImageDefinitionReactor{}, 0x4B);
         // As with a group's members, this handle names an entity, so an object's move leaves it
         // alone.
         r.image_handle = O;
         return r;
       },
       [](const Object& o) {
         return cat(common_of(o), {static_cast<const ImageDefinitionReactor&>(o).image_handle});
       },
       cat(kCommonMoved, {O})},
      {"geodata: common and host block",
       [] {
         GeoData g = with_common(GeoData{}, 0x4C);
         // Unlike the sort table's block handle, the host block is a listed reference and follows
         // the move.
         g.host_block = O;
         return g;
       },
       [](const Object& o) { return cat(common_of(o), {static_cast<const GeoData&>(o).host_block}); },
       cat(kCommonMoved, {N})},
      {"visibility parameter: the whole record",
       [] {
         // This row gives the object O as its own handle and expects N there too: for this kind
         // the remap covers the object's handle as well as the links inside it. Parameter 4 in the
         // state is unmoved and shows that the lists inside states are mapped item by item.
         BlockVisibilityParameter p = with_common(BlockVisibilityParameter{}, O);
         p.value().kind = EvalExpressionValue::Kind::Handle;
         p.value().handle = O;
         p.entity_handles = {O};
         p.states = {{"S", {O}, {O, 4}}};
         return p;
       },
       [](const Object& o) {
         const auto& p = static_cast<const BlockVisibilityParameter&>(o);
         return cat(common_of(o), {p.handle, p.value().handle, p.entity_handles[0], p.states[0].entity_handles()[0],
                                   p.states[0].parameter_handles()[0], p.states[0].parameter_handles()[1]});
       },
       {N, N, 7, N, N, N, N, N, N, N, 4}},
      {"visibility parameter: a value of another kind stays",
       [] {
         BlockVisibilityParameter p = with_common(BlockVisibilityParameter{}, 0x4D);
         // With an integer kind neither member changes: the number 31 is not a reference, and the
         // handle member is not the active value even though it holds O.
         p.value().kind = EvalExpressionValue::Kind::Int32;
         p.value().int32 = 31;
         p.value().handle = O;
         return p;
       },
       [](const Object& o) {
         const auto& p = static_cast<const BlockVisibilityParameter&>(o);
         return std::vector<Handle>{p.value().handle, static_cast<Handle>(p.value().int32)};
       },
       {O, 31}},
      {"registered class: handle properties and references",
       [] {
         RegisteredClassObject r = with_common(RegisteredClassObject{}, 0x4E);
         // The value's type decides here: the property holding a Handle becomes N, while 31 stored
         // as a 32-bit or 64-bit integer stays 31. The separate reference list is followed as
         // well.
         r.properties = {{"", 330, Handle{O}}, {"", 90, std::int32_t{31}}, {"", 70, std::int64_t{31}}};
         r.references = {{O, ReferenceKind::HardPointer}};
         return r;
       },
       [](const Object& o) {
         const auto& r = static_cast<const RegisteredClassObject&>(o);
         return cat(common_of(o), {std::get<Handle>(r.properties[0].value),
                                   static_cast<Handle>(std::get<std::int32_t>(r.properties[1].value)),
                                   static_cast<Handle>(std::get<std::int64_t>(r.properties[2].value)),
                                   r.references[0].handle});
       },
       cat(kCommonMoved, {N, 31, 31, N})},
      {"proxy object: common and references",
       [] {
         ProxyObject p = with_common(ProxyObject{}, 0x4F);
         // The two references differ only in kind, one soft and one hard, and both must follow:
         // the kind of ownership makes no difference to the remap.
         p.references = {{O, ReferenceKind::SoftOwner}, {O, ReferenceKind::HardOwner}};
         return p;
       },
       [](const Object& o) {
         const auto& p = static_cast<const ProxyObject&>(o);
         return cat(common_of(o), {p.references[0].handle, p.references[1].handle});
       },
       cat(kCommonMoved, {N, N})},
      {"data object of a kind without handles: common", [] { return with_common(DataObject{}, 0x51); }, common_of,
       kCommonMoved},
      {"id buffer: common and its handles",
       [] {
         DataObject d = with_common(DataObject{}, 0x51);
         // The buffer has to be put in place before std::get can reach it, since std::get throws
         // when the variant holds another type. The 3 is unmoved and keeps its position between
         // the two rewritten handles.
         d.data = data::IdBuffer{};
         std::get<data::IdBuffer>(d.data).handles = {O, 3, O};
         return d;
       },
       [](const Object& o) {
         const auto& ids = std::get<data::IdBuffer>(static_cast<const DataObject&>(o).data).handles;
         return cat(common_of(o), ids);
       },
       cat(kCommonMoved, {N, 3, N})},
      {"class object of a kind the lists leave out (SUN): common only",
       [] {
         // The common fields must follow even when nothing in the payload is visited, so a kind
         // without listed fields of its own still keeps a valid owner and reactors.
         ClassObject c = with_common(ClassObject{}, 0x52);
         c.data.value = Sun{};
         return c;
       },
       common_of, kCommonMoved},
      {"spatial index: common and its handle list",
       [] {
         ClassObject c = with_common(ClassObject{}, 0x52);
         SpatialIndex v;
         // A zero stands for no reference, and it must keep its place so that the list has the
         // same length and order afterwards.
         v.handles = {O, 0, O};
         c.data.value = v;
         return c;
       },
       [](const Object& o) {
         return cat(common_of(o), std::get<SpatialIndex>(static_cast<const ClassObject&>(o).data.value).handles);
       },
       cat(kCommonMoved, {N, 0, N})},
      {"data table: values of handle columns only",
       [] {
         ClassObject c = with_common(ClassObject{}, 0x52);
         DataTable t;
         // Each column is given one value whose handle is O; the column's type decides whether
         // that handle is kept as data at all.
         for (const std::int32_t type : {4, 5, 9}) {
           DataTableColumn column;
           column.value_type = type;
           DataTableValue value;
           value.handle = O;
           column.push_back(value);
           t.columns.push_back(column);
         }
         c.data.value = t;
         return c;
       },
       [](const Object& o) {
         // For a column without handles the reader puts in O itself, so the first O expected after
         // the common values means that nothing was stored, not that a stored handle was skipped.
         // The other two columns must give N.
         std::vector<Handle> out = common_of(o);
         for (const auto& column : std::get<DataTable>(static_cast<const ClassObject&>(o).data.value).columns)
           out.push_back(column.handles.empty() ? O : column.handles[0]);  // a point column holds none
         return out;
       },
       cat(kCommonMoved, {O, N, N})},
      {"context data: common and scale; an attribute context without its text context has nothing more",
       [] {
         ObjectContextData c = with_common(ObjectContextData{}, 0x54);
         c.scale_handle = O;
         c.context_kind = ContextDataKind::MTextAttribute;
         // The payload is default-constructed and so has no text context; the remap must pass over
         // the absent part and still rewrite the scale.
         c.data = MTextAttributeContextData{};
         return c;
       },
       [](const Object& o) { return cat(common_of(o), {static_cast<const ObjectContextData&>(o).scale_handle}); },
       cat(kCommonMoved, {N})},
      {"context data: a dimension's block and a hatch view's viewport",
       [] {
         ObjectContextData c = with_common(ObjectContextData{}, 0x54);
         c.context_kind = ContextDataKind::HatchView;
         // The viewport sits one level down, inside the hatch's view, so it is reached only if the
         // remap visits the payload chosen by the context kind.
         HatchContextData h;
         h.view.viewport_handle = O;
         c.data = h;
         return c;
       },
       [](const Object& o) {
         const auto& c = static_cast<const ObjectContextData&>(o);
         return cat(common_of(o), {std::get<HatchContextData>(c.data).view.viewport_handle});
       },
       cat(kCommonMoved, {N})},
      {"DGN definition: common, handle properties and its root component",
       [] {
         DgnLineStyle d = with_common(DgnLineStyle{}, 0x55);
         objects::DgnLsDefinition def;
         def.root_component = O;
         // The same number is stored once as a Handle and once as a 32-bit integer. The expected
         // N, N, O reads: root component followed, handle property followed, integer property
         // left.
         def.kept_groups = {{"", 340, Handle{O}}, {"", 90, std::int32_t{O}}};
         d.data = def;
         return d;
       },
       [](const Object& o) {
         const auto& def = std::get<objects::DgnLsDefinition>(static_cast<const DgnLineStyle&>(o).data);
         return cat(common_of(o), {def.root_component, std::get<Handle>(def.kept_groups[0].value),
                                   static_cast<Handle>(std::get<std::int32_t>(def.kept_groups[1].value))});
       },
       cat(kCommonMoved, {N, N, O})},
      {"field: extension dictionary and the handles of its values",
       [] {
         // Filled by hand without reactors, so common_of, which needs three of them, would throw
         // here; the reader lists the owner and the extension dictionary itself. The handles
         // inside values are optional and are set both on the field's own value and on a child's.
         Field f;
         f.handle = 0x56;
         f.owner = O;
         f.xdictionary_handle = O;
         f.value.rare_mut().handle = O;
         FieldChildValue child;
         child.value.rare_mut().handle = O;
         f.data_set = {child};
         return f;
       },
       [](const Object& o) {
         const auto& f = static_cast<const Field&>(o);
         return std::vector<Handle>{f.owner, f.xdictionary_handle.value_or(0), *f.value.rare().handle,
                                    *f.data_set[0].value.rare().handle};
       },
       {N, N, N, N}},
      {"table content: style, cells' contents and formats, rows', columns' and the table's formats, "
       "custom data, owned handles",
       [] {
         // Puts O in each place where a table can hold a handle that is to follow, at cell, row,
         // column and table level. The reader must visit them in the order of the expected list,
         // where all values are N, so a missed level appears as a single O.
         TableContent t = with_common(TableContent{}, 0x57);
         t.data.table_style = O;
         TableRowData row;
         TableCellData cell;
         CellContentData content;
         content.rare_mut().field = O;
         content.rare_mut().block = O;
         content.rare_mut().text_style = O;
         content.rare_mut().attributes = {{O, "a", 0}};
         cell.contents = {content};
         // A cell style: its text style, and the line type of every border, the extra edges too.
         TableFormat format;
         format.content_format.text_style = O;
         format.borders[2].line_type = O;
         format.extra_borders = {{16, TableBorder{}}};
         format.extra_borders[0].second.line_type = O;
         // A cell holds its format through a shared pointer to const, so the remap cannot write
         // through it as it can for the row, column and table formats, which are held by value.
         cell.rare_mut().format = std::make_shared<const TableFormat>(format);
         cell.rare_mut().data_link = O;
         cell.rare_mut().geometry_handle = O;
         cell.rare_mut().cell_handle = O;
         TableCustomData custom;
         custom.value.rare_mut().handle = O;
         cell.rare_mut().custom_data_items = {custom};
         row.cells = {cell, cell};  // two cells sharing one format
         row.format = format;
         row.custom_data_items = {custom};
         // The assignments copy row, so it must be complete before this point; handles set on the
         // local afterwards would not reach the table.
         t.data.rows = {row};
         TableColumnData column;
         column.format = format;
         column.custom_data_items = {custom};
         t.data.columns = {column};
         t.data.format = format;
         t.data.owned_handles = {O};
         return t;
       },
       [](const Object& o) {
         const auto& d = static_cast<const TableContent&>(o).data;
         const auto& cell = d.rows[0].cells[0];
         const auto& c = cell.contents[0].rare();
         const auto format_handles = [](const TableFormat& f) {
           return std::vector<Handle>{*f.content_format.text_style, *f.borders[2].line_type,
                                      *f.extra_borders[0].second.line_type};
         };
         const auto custom_handle = [](const std::vector<TableCustomData>& items) {
           return *items[0].value.rare().handle;
         };
         // Twelve handles outside the formats come first; the five formats read below add three
         // each, 27 values after the common ones.
         std::vector<Handle> out = cat(common_of(o), {d.table_style, *c.field, *c.block, *c.text_style,
                                                      c.attributes[0].handle, *cell.rare().data_link, *cell.rare().geometry_handle,
                                                      *cell.rare().cell_handle, custom_handle(cell.rare().custom_data_items),
                                                      custom_handle(d.rows[0].custom_data_items),
                                                      custom_handle(d.columns[0].custom_data_items),
                                                      d.owned_handles[0]});
         // Both cells are read although they began with one shared format: each must end up with
         // rewritten handles, whether or not they still share the object. The row, column and
         // table formats follow.
         for (const TableFormat* f : {cell.rare().format.get(), d.rows[0].cells[1].rare().format.get(), &*d.rows[0].format,
                                      &*d.columns[0].format, &*d.format})
           out = cat(out, format_handles(*f));
         return out;
       },
       cat(kCommonMoved, {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N})},
      {"stored record: the frame", [] { return with_common(StoredRecordObject{}, 0x53); }, common_of, kCommonMoved},
      {"DIMASSOC: dimension and every point reference",
       [] {
         DimAssocData d;
         d.dimension_handle = O;
         AssocDimensionReference ref;
         ref.main_handles = {O, O};
         ref.intersection_handles = {O};
         // Only slot 2 is filled, so the row fails if the remap looks no further than the first
         // point. Both handle lists of the reference must follow, the main one with two items.
         d.point_references[2] = {ref};
         return assoc(d);
       },
       [](const Object& o) {
         const auto& d = std::get<DimAssocData>(static_cast<const AssociativeObject&>(o).data);
         const auto& ref = d.point_references[2][0];
         return cat(common_of(o), {d.dimension_handle, ref.main_handles[0], ref.main_handles[1],
                                   ref.intersection_handles[0]});
       },
       cat(kCommonMoved, {N, N, N, N})},
      {"2D constraint group: action part, group handles and nodes by kind",
       [] {
         AssocConstraintGroupData g;
         g.action = action_part();
         g.group_handle = O;
         g.group_handles = {O};
         // Which handles count depends on the node kind. With handle_1, handle_2 and
         // geometry_handle all O, the expected triples are O, O, O for the parallel constraint, N,
         // N, O for the angle constraint, and O, O, N for the implicit point and the spline.
         for (const auto k : {ConstraintNodeKind::ParallelConstraint, ConstraintNodeKind::AngleConstraint,
                              ConstraintNodeKind::ConstrainedImplicitPoint, ConstraintNodeKind::ConstrainedSpline})
           g.nodes.push_back({"", {}, node(k)});
         return assoc(g);
       },
       [](const Object& o) {
         const auto& g = *assoc_body_if<AssocConstraintGroupData>(static_cast<const AssociativeObject&>(o).data);
         std::vector<Handle> out = cat(common_of(o), action_part_of(g.action));
         out.push_back(g.group_handle);
         out.push_back(g.group_handles[0]);
         for (const auto& n : g.nodes) out.insert(out.end(), {n.payload.handle_1, n.payload.handle_2, n.payload.geometry_handle});
         return out;
       },
       cat(cat(kCommonMoved, kActionPartMoved), {N, N, O, O, O, N, N, O, O, O, N, O, O, N})},
      {"value dependency: dependency part and a handle value",
       [] {
         // The dependency part's four handles follow regardless of the value; the fifth follows
         // because the value's kind is Handle. The common fields are filled by assoc but not read
         // here.
         AssocValueDependencyData d;
         d.dependency.soft_handle_1 = O;
         d.dependency.soft_handle_2 = O;
         d.dependency.soft_handle_3 = O;
         d.dependency.body_owner_handle = O;
         d.dependency_value.kind = AssocValue::Kind::Handle;
         d.dependency_value.handle = O;
         return assoc(d);
       },
       [](const Object& o) {
         const auto& d = *assoc_body_if<AssocValueDependencyData>(static_cast<const AssociativeObject&>(o).data);
         return std::vector<Handle>{d.dependency.soft_handle_1, d.dependency.soft_handle_2, d.dependency.soft_handle_3,
                                    d.dependency.body_owner_handle, d.dependency_value.handle};
       },
       {N, N, N, N, N}},
      {"compound parameter without its tail: the tail handles stay",
       [] {
         // The kind selects the part in use: the compound list follows, while the single
         // parameter's dependency handle stays O because it belongs to another kind. The tail
         // handle stays too, since this parameter has no tail.
         AssocParamData p;
         p.kind = AssocParamData::Kind::Compound;
         p.compound.compound_handles = {O};
         p.compound.tail_handle = O;
         p.single.param_dependency_handle = O;
         return assoc(p);
       },
       [](const Object& o) {
         const auto& p = *assoc_body_if<AssocParamData>(static_cast<const AssociativeObject&>(o).data);
         return std::vector<Handle>{p.compound.compound_handles[0], p.compound.tail_handle,
                                    p.single.param_dependency_handle};
       },
       {N, O, O}},
      {"edge parameter: dependency and edge handle",
       [] {
         // The reverse of the compound row: for an edge the dependency and the edge handle follow,
         // and the leftover compound list keeps O.
         AssocParamData p;
         p.kind = AssocParamData::Kind::Edge;
         p.single.param_dependency_handle = O;
         p.edge_handle = O;
         p.compound.compound_handles = {O};
         return assoc(p);
       },
       [](const Object& o) {
         const auto& p = *assoc_body_if<AssocParamData>(static_cast<const AssociativeObject&>(o).data);
         return std::vector<Handle>{p.single.param_dependency_handle, p.edge_handle, p.compound.compound_handles[0]};
       },
       {N, N, O}},
      {"array body: parameter-based body part and present item handles",
       [] {
         // Optional handles must stay absent when they were absent. The reader turns presence into
         // 1 or 0, so the final 0 shows that the second item was not given a handle by the remap.
         AssocArrayBodyData b;
         b.param_body.body_handles = {O};
         b.param_body.value_params = {value_param(AssocValue::Kind::Handle)};
         AssocArrayItem with, without;
         with.item_handle = O;
         with.extra_handle = O;
         b.items = {with, without};
         return assoc(b);
       },
       [](const Object& o) {
         const auto& b = *assoc_body_if<AssocArrayBodyData>(static_cast<const AssociativeObject&>(o).data);
         const auto& v = b.param_body.value_params[0];
         return std::vector<Handle>{b.param_body.body_handles[0], v.variables[0].value.handle, v.variables[0].variable_handle, v.param_handle,
                                    *b.items[0].item_handle, *b.items[0].extra_handle,
                                    b.items[1].item_handle.has_value() ? Handle{1} : Handle{0}};
       },
       {N, N, N, N, N, N, 0}},
  };
  return table;
}

TEST(ObjectReferenceRemap, EachKindRemapsItsListedFieldsOnly) {
  // The map keys count up from 0x100 and are not the objects' own handles, several of which repeat
  // (0x52 serves three rows). This lets all rows sit in one map, and the saved keys find them
  // again.
  OrderedMap<Handle, ObjectBox> objects;
  std::vector<Handle> keys;
  Handle key = 0x100;
  for (const Case& c : cases()) {
    objects.insert_or_assign(key, c.make());
    keys.push_back(key++);
  }
  remap_object_references(objects, kMoved);
  for (std::size_t i = 0; i < cases().size(); ++i) {
    SCOPED_TRACE(cases()[i].name);
    const ObjectBox* box = objects.find(keys[i]);
    // The box is dereferenced on the next line, so a missing object must end the test here instead
    // of only recording a failure.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(cases()[i].read(**box), cases()[i].expected);
  }
  // A second pass changes nothing: no new handle is also a former one.
  remap_object_references(objects, kMoved);
  for (std::size_t i = 0; i < cases().size(); ++i) {
    SCOPED_TRACE(cases()[i].name);
    EXPECT_EQ(cases()[i].read(**objects.find(keys[i])), cases()[i].expected);
  }
}

// Handles in these pairs are hexadecimal text. A text that parses to a moved handle is written
// anew in upper case without leading zeros, so "0001f" becomes "2A". One leading plus is accepted;
// a minus, a second plus, a 0x prefix, a trailing space or an empty text leaves the pair as it
// was. Length alone does not matter: 18 digits with leading zeros still parse, but 18 starting
// with 1 exceed 64 bits and are kept.
TEST(ObjectReferenceRemap, LayoutRawPairsOfGroup333FollowWhenTheyParse) {
  struct PairCase {
    std::int32_t code;
    std::string text;
    std::string expected;
  };
  const PairCase pairs[] = {
      {333, "1F", "2A"},        {333, "0001f", "2A"},  {333, "+1F", "2A"},   {333, "1E", "1E"},
      {333, "0x1F", "0x1F"},    {333, "-1F", "-1F"},   {333, "+", "+"},      {333, "", ""},
      {333, "1F ", "1F "},      {333, "++1F", "++1F"}, {332, "1F", "1F"},    {333, "00000000000000001F", "2A"},
      {333, "10000000000000001F", "10000000000000001F"},
  };
  Layout l;
  // The pair list is optional, so it has to be created before pairs can be added.
  l.raw_plot_pairs.emplace();
  for (const auto& p : pairs) l.raw_plot_pairs->emplace_back(p.code, p.text);
  OrderedMap<Handle, ObjectBox> objects;
  objects.insert_or_assign(0x60, l);
  // A moved handle above 32 bits is written in full.
  remap_object_references(objects, {{O, N}, {0x1E, 0x1'0000'00ABull}});
  const auto& got = *objects.find(0x60)->as<Layout>()->raw_plot_pairs;
  ASSERT_EQ(got.size(), std::size(pairs));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(pairs[i].text);
    EXPECT_EQ(got[i].first, pairs[i].code);
    // The table gives "1E" as unchanged, but the map used here moves 0x1E as well, so its expected
    // text is replaced with the nine-digit new handle.
    const std::string want = pairs[i].text == "1E" ? "1000000AB" : pairs[i].expected;
    EXPECT_EQ(got[i].second, want);
  }
}

// Runs the whole pass on a document in which a layer and a dictionary both claim O. The dictionary
// is moved to a handle the pass picks, and the references to O planted in the header, in four
// objects and in a side map must all come to name that handle.
TEST(ObjectReferenceRemap, ResolveReferencesRewritesObjectsAndVisibilitySideMap) {
  CadDocument doc = CadDocument::bare();
  tables::Layer layer;
  layer.name = "L";
  layer.handle = O;
  (void)doc.layers.add(layer);
  Dictionary moved_dict;
  moved_dict.handle = O;
  doc.insert_object(moved_dict);
  doc.header.named_objects_dictionary_handle = O;
  Dictionary root;
  root.handle = 0x40;
  root.add_entry("D", O);
  doc.insert_object(root);
  MLineStyle style;
  style.handle = 0x41;
  style.owner = O;
  doc.insert_object(style);
  Group group;
  group.handle = 0x42;
  group.owner = O;
  doc.insert_object(group);
  Layout layout;
  layout.handle = 0x43;
  // The field's name suggests a block record, but the remap goes by the number in a listed field,
  // so O is followed here as well.
  layout.block_record_handle = O;
  doc.insert_object(layout);
  // This parameter is kept in a map of its own and not among the objects, so it is reached only if
  // the pass walks that map too. The repeated entity handle checks that both copies are rewritten.
  BlockVisibilityParameter side;
  side.handle = 0x44;
  side.entity_handles = {O, O};
  side.reactors = {O};
  doc.block_visibility_parameters.insert_or_assign(0x44, side);

  resolve_references(doc);

  // The new handle is not fixed by the test, so it is read from the header and serves as the
  // expected value below. It must differ from O and name an existing object, or the later
  // comparisons would prove nothing.
  const Handle n = doc.header.named_objects_dictionary_handle;
  ASSERT_NE(n, O);
  ASSERT_NE(doc.get_object(n), nullptr);
  EXPECT_EQ(doc.get_object_as<Dictionary>(0x40)->entries[0].handle, n);
  EXPECT_EQ(doc.get_object(0x41)->owner, n);
  EXPECT_EQ(doc.get_object(0x42)->owner, n);
  const auto* l = doc.get_object_as<Layout>(0x43);
  EXPECT_EQ(l->block_record_handle, n);
  // Links that were absent or zero before the pass must be so afterwards; the remap does not fill
  // them in.
  EXPECT_FALSE(l->xdictionary_handle.has_value());
  EXPECT_EQ(l->viewport_handle, 0u);
  const auto* p = doc.block_visibility_parameters.find(0x44);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->entity_handles, (std::vector<Handle>{n, n}));
  EXPECT_EQ(p->reactors, (std::vector<Handle>{n}));
}

}  // namespace
}  // namespace drevanto::document
