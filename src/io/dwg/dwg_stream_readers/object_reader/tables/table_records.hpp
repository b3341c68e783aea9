/*
 * Declares plain records for the symbol tables and the functions that fill them. The records own
 * their texts and lists, while links to other objects stay as handles that nothing here resolves.
 * An optional field is one that not every record stores, so an unset value differs from a stored
 * zero; other fields fall back on the defaults given here. Members are grouped for use, and their
 * order is not the stream order, which is fixed in the readers.
 */
#pragma once
// Decoded symbol-table records of the object stream. Each reader continues where the common
// non-entity data stopped and returns a plain record; it never fails on its own, problems stay in
// the reader's error slots for the caller to check once the record is done.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

// The flags after the name of every table record, packed: flag_64 bit 0, xref_index_256 bit 8,
// xref_dependent bit 16.
struct TableEntryFlags {
  // All three flags set give 0x10101. From R2007 on a stored 256 sets two of them, giving 0x10100,
  // and flag_64 is then false.
  std::uint32_t bits = 0;
  bool flag_64() const { return bits & 0x1u; }
  bool xref_index_256() const { return bits & 0x100u; }
  bool xref_dependent() const { return bits & 0x10000u; }
  static TableEntryFlags make(bool flag_64, bool xref_index_256, bool xref_dependent) {
    return {(flag_64 ? 0x1u : 0u) | (xref_index_256 ? 0x100u : 0u) | (xref_dependent ? 0x10000u : 0u)};
  }
  friend bool operator==(const TableEntryFlags&, const TableEntryFlags&) = default;
};

// Of the entry flags just the xref dependence is kept. The optional handles depend on the release:
// plot style from AC15, material from AC21, the extra one from AC1027.
struct LayerBody {
  std::string name;
  bool xref_dependent = false;
  bool frozen = false;
  bool flag_2 = false;
  bool frozen_in_new_viewports = false;
  bool locked = false;
  bool plot = true;
  // Hundredths of a millimetre, or -1, -2 or -3 for by layer, by block and default; test for a
  // negative value before using it as a width.
  std::int16_t line_weight = 0;
  Color color = Color::by_layer();
  std::optional<std::string> color_name;
  std::optional<std::string> book_name;
  Handle xref_block_handle = 0;
  std::optional<Handle> plot_style_handle;
  std::optional<Handle> material_handle;
  Handle linetype_handle = 0;
  std::optional<Handle> extra_layer_handle;
};

// A default-made record has width factor 0, not the neutral 1, so code that builds one without a
// reader has to set it.
struct TextStyleBody {
  std::string name;
  bool xref_dependent = false;
  bool shape_file = false;
  bool vertical = false;
  double fixed_height = 0.0;
  double width_factor = 0.0;
  double oblique_angle = 0.0;
  std::uint8_t generation = 0;
  double last_height = 0.0;
  std::string font_name;
  std::string big_font_name;
  Handle xref_block_handle = 0;
};

struct LinetypeSegment {
  // Filled from the text area after the segments are read; empty when the segment names no text or
  // its offset is unusable.
  std::string text;
  double length = 0.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  double scale = 0.0;
  double rotation = 0.0;
  // Has two meanings, depending on bit 0x2 of shape_flag: with the bit set it is the offset of the
  // segment's text.
  std::int16_t shape_code = 0;
  std::int16_t shape_flag = 0;
};

struct LinetypeBody {
  std::string name;
  bool xref_dependent = false;
  std::string description;
  double pattern_length = 0.0;
  std::uint8_t alignment = 0;
  std::vector<LinetypeSegment> segments;
  Handle xref_block_handle = 0;
  // Matches segments by index. It can be shorter after a stream error, so check its size before
  // indexing both.
  std::vector<Handle> segment_handles;
};

struct BlockControlBody {
  std::vector<Handle> entries;
  // The count accepted by the reader, not the number of handles obtained. Model space and paper
  // space have their own fields and are not counted in it.
  std::int32_t entry_count = 0;
  Handle model_space_handle = 0;
  Handle paper_space_handle = 0;
};

// Presence of the optional fields follows the release and, for the owned objects, the xref flags.
// An xref block has no owned count and no first or last entity handle, and its list of owned
// handles is empty.
struct BlockHeaderBody {
  std::string name;
  bool anonymous = false;
  bool has_attributes = false;
  bool is_xref = false;
  bool is_overlaid = false;
  std::optional<bool> loaded;
  std::optional<std::int32_t> owned_object_count;
  Vector3 base_point;
  std::string xref_path;
  // Kept as stored, without the closing zero; its length equals the number of insert handles asked
  // for.
  std::vector<std::uint8_t> insert_count_bytes;
  std::optional<std::string> description;
  // Unset before AC15; 0 means the release stores a size but the block has no preview.
  std::optional<std::int32_t> preview_size;
  std::vector<std::uint8_t> preview;
  std::optional<std::int16_t> insert_units;
  std::optional<bool> explodable;
  std::optional<std::uint8_t> block_scaling;
  Handle xref_block_handle = 0;
  Handle block_entity_handle = 0;
  std::optional<Handle> first_entity_handle;
  std::optional<Handle> last_entity_handle;
  std::vector<Handle> owned_entity_handles;
  Handle endblk_handle = 0;
  std::vector<Handle> insert_handles;
  std::optional<Handle> layout_handle;
};

// The count is 16 bits wide here, against 32 bits in the block control record.
struct VxControlBody {
  std::vector<Handle> entries;
  std::int16_t entry_count = 0;
};

// Holds the entry flags as three separate booleans instead of the packed form. Neither reader of
// the VX records takes a version argument.
struct VxTableRecordBody {
  std::string name;
  bool flag_64 = false;
  bool xref_index_256 = false;
  bool xref_dependent = false;
  bool is_on = false;
  Handle xref_block_handle = 0;
  Handle viewport_handle = 0;
  Handle previous_vx_handle = 0;
};

// Elevation and the two orthographic types are optional, so a consumer must choose its own
// fallback when they are unset.
struct UcsBody {
  std::string name;
  TableEntryFlags flags;
  Vector3 origin;
  Vector3 x_direction;
  Vector3 y_direction;
  std::optional<double> elevation;
  std::optional<std::int16_t> orthographic_view_type;
  std::optional<std::int16_t> orthographic_type;
  Handle xref_block_handle = 0;
  Handle base_ucs_handle = 0;
  Handle named_ucs_handle = 0;
};

// Fields that VIEW and VPORT share, with the defaults of releases that do not carry them.
struct ViewCommon {
  std::string name;
  TableEntryFlags flags;
  double view_height = 0.0;
  Vector2 view_center;
  Vector3 view_target;
  Vector3 view_direction;
  double twist_angle = 0.0;
  double lens_length = 0.0;
  double front_clip = 0.0;
  double back_clip = 0.0;
  std::array<bool, 4> view_mode{};
  // Optional, unlike the lighting fields below, whose defaults cannot be told apart from stored
  // values.
  std::optional<std::uint8_t> render_mode;
  bool use_default_lights = true;
  std::uint8_t default_lighting_type = 1;
  double brightness = 0.0;
  double contrast = 0.0;
  Color ambient_color = Color::index(250);
  Handle xref_block_handle = 0;
  Handle background_handle = 0;
  Handle visual_style_handle = 0;
  Handle sun_handle = 0;
};

// Holds the shared fields as a member, not as a base, so they are reached through view.
struct ViewBody {
  ViewCommon view;
  double view_width = 0.0;
  bool paper_space = false;
  bool has_ucs = false;
  // Together these defaults describe the world system: X along (1, 0, 0) and Y along (0, 1, 0),
  // which gives Z along (0, 0, 1). A view without a UCS therefore still has usable axes.
  Vector3 ucs_origin{0, 0, 0};
  Vector3 ucs_x_direction{1, 0, 0};
  Vector3 ucs_y_direction{0, 1, 0};
  double ucs_elevation = 0.0;
  std::int16_t ucs_orthographic_type = 0;
  bool camera_plottable = false;
  Handle base_ucs_handle = 0;
  Handle named_ucs_handle = 0;
  Handle live_section_handle = 0;
};

// Carries an aspect ratio where a view carries a width. The UCS defaults are the same world axes
// as in a view, so the two must be kept in step.
struct VPortBody {
  ViewCommon view;
  double aspect_ratio = 0.0;
  Vector2 lower_left;
  Vector2 upper_right;
  bool ucs_follow = false;
  std::int16_t circle_zoom = 0;
  bool fast_zoom = false;
  std::array<bool, 2> ucs_icon{};
  bool grid_on = false;
  Vector2 grid_spacing;
  bool snap_on = false;
  bool snap_style = false;
  std::int16_t snap_isopair = 0;
  double snap_rotation = 0.0;
  Vector2 snap_base;
  Vector2 snap_spacing;
  bool flag_after_snap = false;
  bool ucs_per_viewport = true;
  Vector3 ucs_origin{0, 0, 0};
  Vector3 ucs_x_direction{1, 0, 0};
  Vector3 ucs_y_direction{0, 1, 0};
  double ucs_elevation = 0.0;
  std::int16_t ucs_orthographic_type = 0;
  // These nonzero grid defaults stand whenever the reader does not assign the fields.
  std::int16_t grid_flags = 2;
  std::int16_t grid_major = 5;
  Handle named_ucs_handle = 0;
  Handle base_ucs_handle = 0;
};

// One field per dimension variable, named by its DXF name in lower case.
struct DimStyleBody {
  std::string name;
  TableEntryFlags flags;
  // switches
  bool dimtol = false, dimlim = false, dimtih = false, dimtoh = false, dimse1 = false, dimse2 = false;
  bool dimalt = false, dimtofl = false, dimsah = false, dimtix = false, dimsoxd = false;
  bool dimsd1 = false, dimsd2 = false, dimupt = false, dimfxlon = false, dimtxtdirection = false;
  // integers
  std::int16_t dimaltd = 2, dimzin = 0, dimtolj = 1, dimjust = 0, dimfit = 0, dimtzin = 0, dimaltz = 0;
  // The unit setting depends on the order read: the older one sets dimunit and leaves dimlunit at
  // 2, the newer one does the reverse. The same split holds for dimfit and dimatfit, so consumers
  // need the release to pick the right one.
  std::int16_t dimalttz = 0, dimtad = 0, dimunit = 2, dimaunit = 0, dimdec = 4, dimtdec = 4, dimaltu = 2;
  std::int16_t dimalttd = 2, dimazin = 0, dimadec = 0, dimfrac = 0, dimlunit = 2, dimdsep = 46, dimtmove = 0;
  std::int16_t dimatfit = 3, dimlwd = 0, dimlwe = 0, dimtfill = 0, dimarcsym = 0;
  // reals
  double dimscale = 0, dimasz = 0, dimexo = 0, dimdli = 0, dimexe = 0, dimrnd = 0, dimdle = 0, dimtp = 0;
  double dimtm = 0, dimtxt = 0, dimcen = 0, dimtsz = 0, dimaltf = 0, dimlfac = 0, dimtvp = 0, dimtfac = 0;
  double dimgap = 0, dimaltrnd = 0, dimfxl = 0, dimjogang = 0, dimaltmzf = 0, dimmzf = 0;
  // texts
  std::string dimpost, dimapost, dimblk, dimblk1, dimblk2, dimaltmzs, dimmzs;
  // colours
  Color dimclrd = Color::by_block(), dimclre = Color::by_block(), dimclrt = Color::by_block();
  Color dimtfillclr = Color::by_block();
  // handles
  Handle xref_block_handle = 0;
  Handle text_style_handle = 0;
  // Set from AC15 on, and the linetype handles on the next line from AC21 on.
  std::optional<Handle> leader_block_handle, block_handle, block1_handle, block2_handle;
  std::optional<Handle> linetype_handle, ext_line1_linetype_handle, ext_line2_linetype_handle;
};

// Must be called straight after the name. It takes a bit, a BS and a bit before R2007 but a single
// BS from then on, so a wrong version shifts the remaining fields.
TableEntryFlags read_table_entry_flags(DwgMergedReader& reader, DwgVersion version);
// Needs both versions: the family selects the layout, and the exact release decides on the last
// handle.
LayerBody read_layer(DwgMergedReader& reader, DwgVersion version, DxfVersion dxf_version);
TextStyleBody read_text_style(DwgMergedReader& reader, DwgVersion version);
LinetypeBody read_linetype(DwgMergedReader& reader, DwgVersion version);
// Takes no version because the layout read is the same for every release.
BlockControlBody read_block_control(DwgMergedReader& reader);
BlockHeaderBody read_block_header(DwgMergedReader& reader, DwgVersion version);
VxControlBody read_vx_control(DwgMergedReader& reader);
VxTableRecordBody read_vx_table_record(DwgMergedReader& reader);
UcsBody read_ucs(DwgMergedReader& reader, DwgVersion version);
ViewBody read_view(DwgMergedReader& reader, DwgVersion version);
VPortBody read_vport(DwgMergedReader& reader, DwgVersion version);
DimStyleBody read_dimstyle(DwgMergedReader& reader, DwgVersion version);

// Line weight in hundredths of a millimetre of a layer's 5-bit line-weight index.
std::int16_t layer_line_weight_from_index(unsigned index);

}  // namespace drevanto::io::dwg
