/*
 * Turns the body of one DWG object record into a document object. The type code picks an arm of a
 * switch, a read function takes the body off the shared reader, and a builder moves, narrows or
 * defaults the values. The finished object is then stamped from the context, with handle and owner
 * alone or also with extension dictionary and reactors, and wrapped in a result. Codes the main
 * switch does not know fall through to a second one for rendering and placement objects, whose
 * empty answer means that no arm exists. The reader's position is the only state that moves
 * between steps, so a body has to be read once and in stored order.
 */
#include "io/dwg/dwg_document_builder/standard_objects.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/book_color.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/field.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/geodata.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/material.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/spatial_filter.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/visual_style.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/group.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/image_definition.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/layout.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/mleader_style.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/mlinestyle.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/plot_settings.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/proxy_object.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/raster_variables.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/scale.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/sort_entities_table.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/underlay_definition.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/vba_project.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/table_style.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/wipeout_variables.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"
#include "notification/notification.hpp"
#include "objects/all.hpp"
#include "objects/registered_class_envelope.hpp"

namespace drevanto::io::dwg {

namespace {

namespace codes = standard_object_codes;

// A row keeps "Standard" unless its text style is one the drawing holds under another name.
void name_table_style_rows(objects::TableStyle& t, const std::unordered_map<Handle, std::string>* names) {
  // Without a map no name can be looked up, so the rows keep the names they were read with.
  if (names == nullptr) return;
  for (auto& row : t.row_styles) {
    if (!row.text_style_handle) continue;
    const auto it = names->find(*row.text_style_handle);
    // A handle that is unknown, or known under an empty name, changes nothing, so a lookup can't
    // blank a row's name.
    if (it != names->end() && !it->second.empty()) row.text_style_name = it->second;
  }
}

// Takes the object by value and hands it back, so a builder can end in a single return. Objects
// that pass through here alone do not carry the context's extension dictionary or reactors.
template <typename T>
T with_identity(T object, const StandardObjectContext& ctx) {
  object.handle = ctx.handle;
  object.owner = ctx.owner;
  return object;
}

// The objects built "with common" also keep the extension dictionary and the reactors.
template <typename T>
T with_common(T object, const StandardObjectContext& ctx) {
  object = with_identity(std::move(object), ctx);
  object.xdictionary_handle = ctx.xdictionary;
  // The context holds the reactors as a span over memory it does not own; copying them lets the
  // object outlive the record.
  object.reactors.assign(ctx.reactors.begin(), ctx.reactors.end());
  return object;
}

// Returns a pointer into the map, or null for a missing map, the null handle or an unknown handle.
// The pointer lasts only as long as the map's entry, so callers copy the name at once.
template <typename Name>
const Name* find_name(const std::unordered_map<Handle, Name>* names, Handle h) {
  if (names == nullptr || h == kNoHandle) return nullptr;
  const auto it = names->find(h);
  return it == names->end() ? nullptr : &it->second;
}

// The plot-view name: the stored one, else the view the plot-view handle names.
std::string plot_view_name(const PlotSettingsRecord& r, const StandardObjectContext& ctx) {
  if (!r.plot_view_name.empty()) return r.plot_view_name;
  // When the lookup fails the name is left empty, but the caller still stores the handle itself,
  // so the link to the view is not lost.
  if (const std::string* name = find_name(ctx.view_names, r.plot_view_handle)) return *name;
  return {};
}

// Every value as stored; a layout clamps nothing.
objects::PlotSettingsData plot_data_as_stored(const PlotSettingsRecord& r, const StandardObjectContext& ctx) {
  // Shared by layouts and plot settings. Layouts keep this result as it is, while
  // build_plot_settings overwrites the fields that it restricts to known values.
  objects::PlotSettingsData p;
  p.page_setup_name = r.page_setup_name;
  p.printer_config_name = r.printer_config_name;
  p.paper_size_name = r.paper_size;
  p.plot_view_name = plot_view_name(r, ctx);
  p.plot_view_handle = r.plot_view_handle;
  p.current_style_sheet = r.style_sheet;
  p.margin_left = r.left_margin;
  p.margin_bottom = r.bottom_margin;
  p.margin_right = r.right_margin;
  p.margin_top = r.top_margin;
  p.paper_width = r.paper_width;
  p.paper_height = r.paper_height;
  p.plot_origin = r.plot_origin;
  p.window_lower_left = r.window_min;
  p.window_upper_right = r.window_max;
  // Numerator, denominator and factor are copied separately and none is computed from the others,
  // so they may disagree when the record does.
  p.scale_numerator = r.real_world_units;
  p.scale_denominator = r.drawing_units;
  p.scale_factor = r.scale_factor;
  p.paper_image_origin = r.paper_image_origin;
  p.flags = r.plot_layout_flags;
  p.paper_units = r.paper_units;
  p.rotation = r.plot_rotation;
  p.plot_type = r.plot_type;
  p.standard_scale_type = r.scale_type;
  p.shade_plot_mode = r.shade_plot_mode;
  p.shade_plot_resolution_level = r.shade_plot_resolution;
  p.shade_plot_custom_dpi = r.shade_plot_custom_dpi;
  p.shade_plot_handle = r.visual_style_handle;
  return p;
}

// The 32-entry table of standard scale types: 1 to 15 all read as 1, anything off the table too.
std::int16_t standard_scale_type(std::int16_t v) {
  // Zero is tested first because it stays itself while its neighbours collapse to 1. For example 0
  // gives 0, 7 gives 1, 20 gives 20, and both 40 and -3 give 1.
  if (v == 0) return 0;
  if (v >= 16 && v <= 31) return v;
  return 1;
}

// The accepted range is half open, from 0 up to but not including the limit. With limit 6 and
// fallback 4, a stored 5 stays 5, while 6 and -1 both become 4.
std::int16_t in_range_or(std::int16_t v, std::int16_t below, std::int16_t fallback) {
  return v >= 0 && v < below ? v : fallback;
}

// Starts from the raw copy and then replaces the window and the enumerated fields. The
// replacements have to come after plot_data_as_stored, which would otherwise put the unrestricted
// values back. Margins, paper size, scale numbers and handles stay as stored.
objects::PlotSettings build_plot_settings(const PlotSettingsRecord& r, const StandardObjectContext& ctx) {
  auto ps = objects::PlotSettings::make(r.page_setup_name);
  objects::PlotSettingsData p = plot_data_as_stored(r, ctx);
  // The window is the box the two stored corners span, whichever order they were stored in.
  p.window_lower_left = {std::min(r.window_min.x, r.window_max.x), std::min(r.window_min.y, r.window_max.y)};
  // Stored corners (10, 2) and (4, 8) give a lower left of (4, 2) and an upper right of (10, 8); x
  // and y are sorted independently.
  p.window_upper_right = {std::max(r.window_min.x, r.window_max.x), std::max(r.window_min.y, r.window_max.y)};
  // Units other than 1 and 2 read as 0, negative values included.
  p.paper_units = r.paper_units == 1 || r.paper_units == 2 ? r.paper_units : 0;
  p.rotation = in_range_or(r.plot_rotation, 4, 0);
  // The fallback differs from field to field: an unknown plot type becomes 4, an unknown rotation
  // or shade mode 0, and an unknown resolution level 2.
  p.plot_type = in_range_or(r.plot_type, 6, 4);
  p.standard_scale_type = standard_scale_type(r.scale_type);
  p.shade_plot_mode = in_range_or(r.shade_plot_mode, 4, 0);
  p.shade_plot_resolution_level = in_range_or(r.shade_plot_resolution, 6, 2);
  ps.plot = std::move(p);
  return with_common(std::move(ps), ctx);
}

// The record is taken by value so that its viewport list can be moved out instead of copied. The
// plot part goes through the raw copy, so a layout can hold a scale type or rotation that
// build_plot_settings would have replaced.
objects::Layout build_layout(LayoutRecord r, const StandardObjectContext& ctx) {
  auto layout = objects::Layout::make(r.name);
  layout.plot = plot_data_as_stored(r.plot_settings, ctx);
  layout.tab_order = r.tab_order;
  layout.layout_flags = r.layout_flags;
  layout.ucs_origin = r.ucs_origin;
  layout.limits_min = r.limits_min;
  layout.limits_max = r.limits_max;
  layout.insertion_base = r.insertion_base;
  layout.ucs_x_axis = r.ucs_x_axis;
  layout.ucs_y_axis = r.ucs_y_axis;
  layout.elevation = r.elevation;
  layout.ucs_ortho_type = r.ucs_ortho_type;
  layout.extents_min = r.extents_min;
  layout.extents_max = r.extents_max;
  layout.block_record_handle = r.block_record_handle;
  layout.viewport_handle = r.last_active_viewport_handle;
  layout.base_ucs_handle = r.base_ucs_handle;
  layout.ucs_handle = r.named_ucs_handle;
  layout.viewport_handles = std::move(r.viewport_handles);
  return with_common(std::move(layout), ctx);
}

// The CAD program writes the logical line types of an element in capitals.
std::string element_linetype_name(const MLineStyleElementData& e, const StandardObjectContext& ctx) {
  // The release decides how an element names its line type: by handle from AC1032 on, by index
  // before that. Only the field that belongs to the release is consulted here.
  if (ctx.release >= DxfVersion::AC1032) {
    if (const SharedName* name = find_name(ctx.linetype_names, e.linetype_handle)) {
      std::string n = name->str();
      // The two logical names are matched without regard to case, so "ByLayer" from the table
      // comes out as "BYLAYER". Other names keep their own spelling.
      if (eq_ignore_ascii_case(n, "BYLAYER")) return "BYLAYER";
      if (eq_ignore_ascii_case(n, "BYBLOCK")) return "BYBLOCK";
      return n;
    }
    // A null or unknown handle also reads as BYLAYER, so an element always gets a line type name.
    return "BYLAYER";
  }
  if (e.linetype_index == 0x7FFF) return "BYLAYER";
  // The index counts from 0 into the custom names. With three names, 0 to 2 resolve, while 3 and
  // -1 fall through to BYLAYER.
  if (e.linetype_index >= 0 && static_cast<std::size_t>(e.linetype_index) < ctx.custom_linetype_names.size())
    return ctx.custom_linetype_names[static_cast<std::size_t>(e.linetype_index)];
  return "BYLAYER";
}

objects::MLineStyle build_mlinestyle(MLineStyleData d, const StandardObjectContext& ctx) {
  auto style = objects::MLineStyle::make(std::move(d.name));
  style.description = std::move(d.description);
  style.fill_color = d.fill_color;
  style.start_angle = d.start_angle;
  style.end_angle = d.end_angle;
  // The flags become one unsigned word whose bits are tested one by one. A value of 273 is 256 +
  // 16 + 1: fill on and a square cap at both ends. Bits 4, 8 and 128 are not carried into the
  // style.
  const auto f = static_cast<std::uint16_t>(d.flags);
  style.fill_on = f & 1;
  style.show_miters = f & 2;
  style.start_square_cap = f & 16;
  style.start_inner_arcs = f & 32;
  style.start_round_cap = f & 64;
  style.end_square_cap = f & 256;
  style.end_inner_arcs = f & 512;
  style.end_round_cap = f & 1024;
  style.elements.reserve(d.elements.size());
  for (const auto& e : d.elements) {
    objects::MLineStyleElement element;
    element.offset = e.offset;
    element.color = e.color;
    element.line_type = element_linetype_name(e, ctx);
    // The handle is kept as stored even where the name above fell back to BYLAYER.
    element.line_type_handle = e.linetype_handle;
    style.elements.push_back(std::move(element));
  }
  return with_identity(std::move(style), ctx);
}

// Builds its result directly from the reader, because besides the parsed entries it also needs the
// merged raw bytes and the declared handle bit count. The object therefore holds the data twice,
// once decoded and once as read.
StandardObjectResult build_xrecord(DwgMergedReader& reader, const StandardObjectContext& ctx) {
  XRecordData d = read_xrecord(reader);
  objects::XRecord x;
  x.entries = std::move(d.entries);
  x.object_references = std::move(d.references);
  x.data_bit = d.data_bit;
  x.data_size = static_cast<std::uint32_t>(d.raw_data.size());  // what was read, none on a fault
  // Values of 6 and above become 0 before the narrowing to eight bits; a stored 300 would
  // otherwise wrap to 44.
  x.cloning_flags = d.cloning_flag < 6 ? static_cast<std::uint8_t>(d.cloning_flag) : 0;
  x.complete = d.complete;
  auto raw = std::make_shared<entities::RawRecord>();
  raw->data = reader.raw_merged_data();
  // A negative bit count is raised to 0 first, since casting -1 to the unsigned type would give an
  // enormous number. The explicit template argument makes both operands the same type.
  raw->framing_value = static_cast<std::uint64_t>(std::max<std::int64_t>(0, reader.declared_handle_bits()));
  // The raw bytes keep the release beside them, because how a DWG body is laid out depends on it.
  raw->version = ctx.release;
  x.raw_record = std::move(raw);
  StandardObjectResult out;
  out.object = with_common(std::move(x), ctx);
  return out;
}

// Truncates toward zero into 0 .. the largest unsigned 32-bit value; NaN gives 0.
std::uint32_t pixel_count(double v) {
  // Written as a negated comparison so that NaN is caught too: every ordered comparison with NaN
  // is false, and a plain "v <= 0" test would let it through to the cast.
  if (!(v > 0.0)) return 0;
  // Converting a double that does not fit the integer type is undefined behaviour, so the upper
  // limit has to be checked before the cast. Here 640.9 gives 640 and 5e9 gives 4294967295.
  if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

objects::ImageDefinition build_image_definition(ImageDefinitionData d, const StandardObjectContext& ctx) {
  objects::ImageDefinition def;
  def.file_path = std::move(d.file_path);
  def.class_version = d.class_version;
  def.loaded = d.loaded;
  def.width_pixels = pixel_count(d.image_size.x);
  def.height_pixels = pixel_count(d.image_size.y);
  def.pixel_size = d.pixel_size;
  // Only the unit codes 2 and 5 are kept; any other code is stored as 0.
  def.resolution_units = d.resolution_units == 2 || d.resolution_units == 5 ? d.resolution_units : 0;
  return with_identity(std::move(def), ctx);
}

// An ACAD_PROXY_OBJECT, or the registered-class object whose envelope this library put in one.
objects::ObjectBox build_proxy_object(ProxyObjectRecord r, const StandardObjectContext& ctx) {
  // The payload is built from the bytes together with their bit count, and before the branch,
  // since both outcomes below start from it.
  objects::ProxyPayload data = objects::ProxyPayload::from_bytes(r.data, r.data_bits, true);
  // A payload that decodes as an envelope wins over the proxy reading. The proxy's class numbers,
  // class text, version words and string data are then left behind.
  if (auto envelope = objects::decode_registered_class_envelope(data)) {
    objects::RegisteredClassObject o;
    o.dxf_name = std::move(envelope->dxf_name);
    o.class_name = std::move(envelope->class_name);
    o.properties = std::move(envelope->properties);
    o.payload = std::move(envelope->payload);
    // The references come from the proxy record and not from the envelope, as do the ones of a
    // plain proxy below.
    o.references = std::move(r.references);
    o.dxf_version = ctx.release;
    return with_common(std::move(o), ctx);
  }
  objects::ProxyObject p;
  p.item_class_id = r.item_class_id;
  p.class_id = r.class_id;
  p.class_text = std::move(r.class_text);
  p.version_word = r.version_word;
  p.dwg_version = r.dwg_version;
  p.maintenance_version = r.maintenance_version;
  p.original_data_is_dxf = r.original_data_is_dxf;
  // Reached only when the payload was no envelope, so it is kept whole as the proxy's own data.
  p.data = std::move(data);
  p.string_data = objects::ProxyPayload::from_bytes(r.string_data, r.string_data_bits, true);
  p.references = std::move(r.references);
  return with_common(std::move(p), ctx);
}

// Used for the kinds without a body: it reads nothing and only selects the empty data value that
// belongs to the kind.
objects::DataObject data_object(std::uint8_t kind) {
  objects::DataObject d;
  d.data = objects::DataObject::empty_of(kind);
  return d;
}

// Wraps an object with no note; an arm that has something to report sets the note on the returned
// result afterwards.
StandardObjectResult result_of(objects::ObjectBox box) {
  StandardObjectResult out;
  out.object = std::move(box);
  return out;
}

// The rendering and placement objects: visual styles, materials, geodata, spatial filters.
std::array<double, 16> matrix_of_stored(const std::array<double, 12>& stored) {
  // Value k is row k mod 3, column k div 3; the last row is 0, 0, 0, 1.
  std::array<double, 16> m{};
  // The twelve values are stored column by column and written row by row into a 4 by 4 matrix.
  // Value 4 is row 1, column 1 and lands at index 5; value 9 is row 0, column 3 and lands at index
  // 3, in the translation column.
  for (std::size_t k = 0; k < 12; ++k) m[(k % 3) * 4 + k / 3] = stored[k];
  m[15] = 1.0;
  return m;
}

// Second stage of the dispatch, reached from the default case of decode_standard_object. Its own
// default is what finally reports a code as having no arm.
std::optional<StandardObjectResult> decode_render_object(std::int16_t type_code, DwgMergedReader& reader,
                                                         const StandardObjectContext& ctx) {
  switch (type_code) {
    case codes::kVisualStyle:
      // The read functions for visual styles and materials already return the document's object,
      // so these arms only stamp and wrap it.
      return result_of(with_common(read_visual_style(reader, ctx.family, ctx.release), ctx));
    case codes::kMaterial: return result_of(with_common(read_material(reader, ctx.family), ctx));
    case codes::kGeoData: {
      auto g = read_geodata(reader);
      // Copied out first because the object is moved away on the next line.
      const bool capped = g.mesh_capped;
      auto out = result_of(with_common(std::move(g), ctx));
      // Reaching the cap is not a failure: the object is still returned with its shortened mesh,
      // and the note tells the caller what is absent.
      if (capped) {
        out.note = "GEODATA at handle " + hex_upper(ctx.handle) + " lists more than " +
                   std::to_string(kGeoDataMeshCap) + " mesh points or faces: the mesh is cut there and the fields after it are not read";
      }
      return out;
    }
    case codes::kSpatialFilter: {
      SpatialFilterData d = read_spatial_filter(reader);
      objects::SpatialFilter f;
      f.boundary = std::move(d.boundary);
      f.normal = d.normal;
      f.origin = d.origin;
      f.display_boundary = d.display_boundary;
      f.front_clip = d.front_clip;
      f.back_clip = d.back_clip;
      f.inverse_block_transform = matrix_of_stored(d.inverse_block_transform);
      f.clip_bound_transform = matrix_of_stored(d.clip_bound_transform);
      return result_of(with_identity(std::move(f), ctx));
    }
    default: return std::nullopt;
  }
}

}  // namespace

// Answers without touching a reader. The list has to agree with the arms of both decode switches,
// so a new arm needs its code here as well. A range test would not do, since 132 and 133, for
// example, lie between codes that have arms.
bool is_standard_object_code(std::int16_t type_code) {
  switch (type_code) {
    case codes::kGroup:
    case codes::kMLineStyle:
    case codes::kDummy:
    case codes::kLongTransaction:
    case codes::kXRecord:
    case codes::kPlaceholder:
    case codes::kVbaProject:
    case codes::kLayout:
    case codes::kPlotSettings:
    case codes::kMLeaderStyle:
    case codes::kImageDefinition:
    case codes::kImageDefinitionReactor:
    case codes::kScale:
    case codes::kSortEntitiesTable:
    case codes::kRasterVariables:
    case codes::kBookColor:
    case codes::kWipeoutVariables:
    case codes::kPdfDefinition:
    case codes::kDwfDefinition:
    case codes::kDgnDefinition:
    case codes::kObjectPtr:
    case codes::kProxyObject:
    case codes::kVisualStyle:
    case codes::kMaterial:
    case codes::kGeoData:
    case codes::kSpatialFilter:
    case codes::kTableStyle:
    case codes::kTableContent:
    case codes::kField:
    case codes::kFieldList:
      return true;
    default:
      return false;
  }
}

// There are three outcomes: an empty optional for a code without an arm, a result holding an
// object, and a result whose object was never set, for a record that is known but adds nothing.
std::optional<StandardObjectResult> decode_standard_object(std::int16_t type_code, DwgMergedReader& reader,
                                                           const StandardObjectContext& ctx) {
  switch (type_code) {
    case codes::kGroup: {
      GroupData d = read_group(reader);
      objects::Group g;
      g.description = std::move(d.description);
      g.entity_handles = std::move(d.entity_handles);
      // The stored number becomes a yes or no: any nonzero value marks the group as unnamed.
      g.unnamed = d.unnamed != 0;
      g.selectable = d.selectable;
      return result_of(with_identity(std::move(g), ctx));
    }
    case codes::kMLineStyle:
      return result_of(build_mlinestyle(read_mlinestyle(reader, ctx.release), ctx));
    case codes::kMLeaderStyle:
      return result_of(
          with_identity(mleader_style_from_data(read_multileader_style(reader, ctx.family, ctx.release)), ctx));
    case codes::kDummy:
      // This arm and the two after it leave the reader where it was; the object consists of its
      // kind and the common data.
      return result_of(with_common(data_object(objects::DataObject::kDummy), ctx));
    case codes::kLongTransaction:
      return result_of(with_common(data_object(objects::DataObject::kLongTransaction), ctx));
    case codes::kObjectPtr:
      return result_of(with_common(data_object(objects::DataObject::kObjectPtr), ctx));
    case codes::kXRecord:
      return build_xrecord(reader, ctx);
    case codes::kPlaceholder:
      return result_of(with_identity(objects::Placeholder{}, ctx));
    case codes::kVbaProject: {
      // R13-R14 projects have no body here: the record adds no object.
      auto project = read_vba_project(reader, ctx.family);
      // Not the same as an empty optional, which would claim that the code is unknown.
      if (!project) return StandardObjectResult{};
      objects::ClassObject o;
      o.data.value = std::move(*project);
      return result_of(with_common(std::move(o), ctx));
    }
    case codes::kLayout:
      return result_of(build_layout(read_layout(reader, ctx.family), ctx));
    case codes::kPlotSettings:
      return result_of(build_plot_settings(read_plot_settings_data(reader, ctx.family), ctx));
    case codes::kImageDefinition:
      return result_of(build_image_definition(read_image_definition(reader), ctx));
    case codes::kImageDefinitionReactor: {
      objects::ImageDefinitionReactor r;
      (void)reader.main().read_bit_long();  // class version, not kept
      return result_of(with_identity(std::move(r), ctx));
    }
    case codes::kTableStyle: {
      objects::TableStyle t = read_table_style(reader, ctx.family);
      // Has to follow the read, since it replaces names in rows that the read has just produced.
      name_table_style_rows(t, ctx.text_style_names);
      return result_of(with_identity(std::move(t), ctx));
    }
    case codes::kTableContent: {
      objects::TableContent c;
      c.data = read_table_content_data(reader, ctx.family);
      // The canonical ranges are worked out from the content itself, so this step needs the whole
      // content read first. It replaces the ranges as they were stored.
      c.data.merged_ranges = c.data.canonical_merged_ranges();
      return result_of(with_common(std::move(c), ctx));
    }
    case codes::kField:
      return result_of(with_identity(read_field_object(reader, ctx.family), ctx));
    case codes::kFieldList:
      return result_of(with_identity(read_field_list(reader), ctx));
    case codes::kScale: {
      ScaleData d = read_scale(reader);
      auto s = objects::Scale::make(std::move(d.name), d.paper_units, d.drawing_units);
      s.is_unit_scale = d.unit_scale;  // the stored flag wins over the computed one
      return result_of(with_identity(std::move(s), ctx));
    }
    case codes::kSortEntitiesTable: {
      const SortEntitiesTableData d = read_sort_entities_table(reader);
      objects::SortEntitiesTable t;
      t.block_owner_handle = d.block_owner;
      // Entries are added in stored order, each pairing an entity with the handle it sorts by.
      for (const auto& e : d.entries) t.add_entry(e.entity, e.sort);
      return result_of(with_identity(std::move(t), ctx));
    }
    case codes::kRasterVariables: {
      const RasterVariablesData d = read_raster_variables(reader);
      objects::RasterVariables v;
      v.class_version = d.class_version;
      v.display_frame = d.display_frame;
      v.display_quality = d.display_quality;
      v.units = d.units;
      return result_of(with_identity(std::move(v), ctx));
    }
    case codes::kBookColor: {
      BookColorData d = read_book_color(reader);
      objects::BookColor c;
      c.color_name = std::move(d.color_name);
      c.book_name = std::move(d.book_name);
      c.color = d.color;
      return result_of(with_identity(std::move(c), ctx));
    }
    case codes::kWipeoutVariables: {
      objects::WipeoutVariables w;
      w.display_frame = read_wipeout_variables(reader);
      return result_of(with_identity(std::move(w), ctx));
    }
    case codes::kPdfDefinition:
    case codes::kDwfDefinition:
    case codes::kDgnDefinition: {
      UnderlayDefinitionData d = read_underlay_definition(reader);
      objects::UnderlayDefinition u;
      // The three underlay kinds share one body layout and the body does not say which it is, so
      // the format is taken from the type code. The last branch can only be DGN, because the case
      // labels admit no fourth code.
      u.format = type_code == codes::kPdfDefinition   ? objects::UnderlayDefinition::Format::Pdf
                 : type_code == codes::kDwfDefinition ? objects::UnderlayDefinition::Format::Dwf
                                                      : objects::UnderlayDefinition::Format::Dgn;
      u.file_name = std::move(d.file_name);
      u.name = std::move(d.item_name);
      return result_of(with_identity(std::move(u), ctx));
    }
    case codes::kProxyObject:
      return result_of(build_proxy_object(read_proxy_object(reader, ctx.family), ctx));
    default:
      // Passes on the still unread body, so the second switch starts at the same reader position
      // as this one did.
      return decode_render_object(type_code, reader, ctx);
  }
}

}  // namespace drevanto::io::dwg
