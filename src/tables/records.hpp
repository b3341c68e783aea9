#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/line_weight.hpp"
#include "types/transparency.hpp"

// The ten symbol-table record types. Every record has `name` (its table key is the upper-cased
// name) and `handle` (0 until one is given). A record's extension dictionary, reactors and
// extended data live in the document's side maps keyed by the record's handle.
namespace drevanto::tables {

struct BlockRecord {
  std::string name;
  Handle handle = kNoHandle;
  // The block-begin and block-end entities (BLOCK / ENDBLK).
  Handle block_entity_handle = kNoHandle;
  Handle block_end_handle = kNoHandle;
  // The entities the record owns, in the order they were added.
  std::vector<Handle> entity_handles;
  Handle layout_handle = kNoHandle;
  // Block flags (DXF 70 of BLOCK): 1 anonymous, 2 has attributes, 4 xref, 8 overlay, 16 xref
  // dependent, 32 resolved, 64 referenced.
  std::int16_t flags = 0;
  std::string description;
  std::string xref_path;
  Vector3 base_point;
  std::int16_t insert_units = 0;
  bool explodable = true;
  bool scale_uniformly = false;
  std::vector<std::uint8_t> preview_data;  // DXF 310
  std::vector<Handle> insert_handles;      // the block's inserts (DWG, R2000+)
  // DWG only: the external reference was loaded, and the bytes that counted the inserts.
  bool loaded = false;
  std::vector<std::uint8_t> insert_count_bytes;

  // "*Model_Space" exactly, ASCII letters in any case.
  bool is_model_space() const;
  // "*Paper_Space" in any ASCII case, optionally followed by anything ("*Paper_Space0").
  bool is_paper_space() const;

  static BlockRecord named(std::string name);
};

// A viewport-entity header (the VX table of DWG files).
struct VxTableRecord {
  std::string name;
  Handle handle = kNoHandle;
  Handle viewport_entity_handle = kNoHandle;
  bool is_on = true;
  Handle prev_entry_handle = kNoHandle;
  std::int16_t flags = 0;
};

struct Ucs {
  std::string name;
  Handle handle = kNoHandle;
  std::int16_t flags = 0;
  Vector3 origin;
  Vector3 x_axis{1.0, 0.0, 0.0};
  Vector3 y_axis{0.0, 1.0, 0.0};
  double elevation = 0.0;
  std::int16_t ortho_view_type = 0;
  Handle base_ucs_handle = kNoHandle;
  Handle named_ucs_handle = kNoHandle;
  std::int16_t ortho_type = 0;
};

struct View {
  std::string name;
  Handle handle = kNoHandle;
  std::int16_t flags = 0;
  double height = 0.0;                       // 40
  double width = 0.0;                        // 41
  Vector2 center;                            // 10
  Vector3 direction{0.0, 0.0, 1.0};          // 11
  Vector3 target;                            // 12
  double lens_length = 50.0;                 // 42
  double front_clip = 0.0;                   // 43
  double back_clip = 0.0;                    // 44
  double twist_angle = 0.0;                  // 50, radians
  std::int16_t view_mode = 0;                // 71
  std::uint8_t render_mode = 0;              // 281
  bool ucs_associated = false;               // 72
  bool camera_plottable = false;             // 73
  Vector3 ucs_origin;                        // 110
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};         // 111
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};         // 112
  double ucs_elevation = 0.0;                // 146
  std::int16_t ucs_ortho_type = 0;           // 79
  Handle background_handle = kNoHandle;      // 332
  Handle live_section_handle = kNoHandle;    // 334
  Handle visual_style_handle = kNoHandle;    // 348
  Handle named_ucs_handle = kNoHandle;       // 345
  Handle base_ucs_handle = kNoHandle;        // 346
  Handle sun_handle = kNoHandle;             // 361
  bool default_lighting = true;              // 292
  std::uint8_t default_lighting_type = 1;    // 282
  double brightness = 0.0;                   // 141
  double contrast = 0.0;                     // 142
  Color ambient_color = Color::index(250);   // 63, 421
};

struct AppId {
  std::string name;
  Handle handle = kNoHandle;
  std::int16_t flags = 0;
};

struct Layer {
  std::string name = "0";
  std::string line_type = "Continuous";
  std::string plot_style_name;
  // Carried by the DXF writer in "AcAecLayerStandard" extended data.
  std::string description;
  std::optional<std::string> color_name;
  std::optional<std::string> color_book_name;
  Handle handle = kNoHandle;
  Handle line_type_handle = kNoHandle;
  Handle plot_style_handle = kNoHandle;
  Handle material_handle = kNoHandle;  // 347
  // Release 2013 on: the handle the drawing stores after the line type's (DXF 348, mostly 0).
  Handle extra_handle = kNoHandle;
  LineWeight line_weight = LineWeight::default_weight();
  Color color = Color::index(7);
  Transparency transparency = Transparency::value(0);
  bool frozen = false;                   // 70 bit 1
  bool locked = false;                   // 70 bit 4
  bool frozen_in_new_viewports = false;  // 70 bit 2
  bool off = false;                      // negative colour number
  bool xref_dependent = false;           // 70 bit 16
  bool plottable = true;
  Handle xref_block_handle = kNoHandle;  // DWG: the external reference it came from

  static Layer layer_0() { return Layer{}; }
};

// One dash, dot or embedded shape/text of a line type.
struct LineTypeElement {
  double length = 0.0;              // 49
  std::int16_t shape_flags = 0;     // 74: 1 absolute rotation, 2 text, 4 shape
  std::int16_t shape_number = 0;    // 75
  Handle style_handle = kNoHandle;  // 340
  double scale = 1.0;               // 46
  double rotation = 0.0;            // 50, radians
  Vector2 offset;                   // 44, 45
  std::string text;                 // 9
};

struct LineType {
  std::string name;
  std::string description;
  std::vector<LineTypeElement> elements;
  double pattern_length = 0.0;  // 40
  std::int16_t alignment = 65;  // 72, the letter A
  std::int16_t flags = 0;       // 70
  Handle handle = kNoHandle;
  Handle xref_block_handle = kNoHandle;  // DWG: the external reference it came from

  // "Continuous", "Solid line", no dashes.
  static LineType continuous();
  // A line type without dashes, as "ByLayer" and "ByBlock" are.
  static LineType plain(std::string name);
};

struct TextStyle {
  std::string name = "Standard";  // 2
  std::string font_file = "txt";  // 3
  std::string big_font_file;      // 4
  // 1000 in the "ACAD" extended data, written when not blank.
  std::string true_type_family;
  Handle handle = kNoHandle;      // 5
  double height = 0.0;            // 40, fixed text height
  double width_factor = 1.0;      // 41
  double oblique_angle = 0.0;     // 50, radians
  double last_height = 2.5;       // 42
  Handle owner = kNoHandle;
  std::uint32_t font_flags = 34;  // 1071 in the "ACAD" extended data
  bool backwards = false;         // 71 bit 2
  bool upside_down = false;       // 71 bit 4
  bool xref_dependent = false;    // 70 bit 16
  bool shape_file = false;        // 70 bit 1
  bool vertical = false;          // 70 bit 4
  bool annotative = false;
  Handle xref_block_handle = kNoHandle;  // DWG: the external reference it came from

  static TextStyle standard() { return TextStyle{}; }
};

// Dimension style; each field a dimension variable (DXF group in the comment).
struct DimStyle {
  std::string name = "Standard";  // 2
  std::string dimblk;             // 5 (block name)
  std::string dimblk1;            // 6
  std::string dimblk2;            // 7
  std::string dimldrblk_name;
  std::string dimltype_name;
  std::string dimtxsty_name = "Standard";
  std::string dimapost;           // 4
  std::string dimpost = "<>";     // 3
  Handle handle = kNoHandle;      // 105
  Handle owner = kNoHandle;
  double dimdle = 0.0;            // 46
  double dimdli = 3.75;           // 43
  double dimgap = 0.625;          // 147
  double dimexe = 1.25;           // 44
  double dimexo = 0.625;          // 42
  double dimfxl = 1.0;            // 49
  double dimasz = 0.18;           // 41
  Handle dimblk_handle = kNoHandle;   // 342
  Handle dimblk1_handle = kNoHandle;  // 343
  Handle dimblk2_handle = kNoHandle;  // 344
  Handle dimldrblk = kNoHandle;       // 341
  double dimcen = 0.09;           // 141
  double dimtsz = 0.0;            // 142
  double dimtxt = 0.18;           // 140
  double dimtvp = 0.0;            // 145
  std::uint64_t reserved_a = 0;
  std::uint64_t reserved_b = 0;
  Handle dimtxsty = kNoHandle;    // 340
  double dimscale = 1.0;          // 40
  double dimlfac = 1.0;           // 144
  double dimrnd = 0.0;            // 45
  double dimaltf = 25.4;          // 143
  double dimaltrnd = 0.0;         // 148
  double dimtp = 0.0;             // 47
  double dimtm = 0.0;             // 48
  double dimtfac = 1.0;           // 146
  double dimjogang = 0.7853981633974483;  // 50, radians
  Handle dimltype = kNoHandle;    // 345
  Handle dimltex1 = kNoHandle;    // 346
  Handle dimltex2 = kNoHandle;    // 347
  // Present only when the matching colour is a true colour.
  std::optional<Color> dimclrd_true;
  std::optional<Color> dimclre_true;
  std::optional<Color> dimclrt_true;
  std::optional<Color> dimtfillclr_true;
  std::int16_t dimclrd = 0;       // 176
  std::int16_t dimlwd = -2;       // 371
  std::int16_t dimclre = 0;       // 177
  std::int16_t dimlwe = -2;       // 372
  std::int16_t dimclrt = 0;       // 178
  std::int16_t dimjust = 0;       // 280
  std::int16_t dimtad = 1;        // 77
  std::int16_t dimtfill = 0;      // 69
  std::int16_t dimtfillclr = 0;   // 70
  std::int16_t dimtmove = 0;      // 279
  std::int16_t dimlunit = 2;      // 277
  std::int16_t dimdec = 2;        // 271
  std::int16_t dimdsep = 46;      // 278, '.'
  std::int16_t dimzin = 8;        // 78
  std::int16_t dimaunit = 0;      // 275
  std::int16_t dimadec = 0;       // 179
  std::int16_t dimazin = 0;       // 79
  std::int16_t dimaltd = 3;       // 171
  std::int16_t dimaltu = 2;       // 273
  std::int16_t dimalttd = 3;      // 274
  std::int16_t dimaltz = 0;       // 285
  std::int16_t dimalttz = 0;      // 286
  std::int16_t dimtdec = 2;       // 272
  std::int16_t dimtolj = 0;       // 283
  std::int16_t dimtzin = 8;       // 284
  std::int16_t dimatfit = 3;      // 289
  std::int16_t dimfit = 0;        // 287
  std::int16_t dimfrac = 0;       // 276
  std::int16_t dimarcsym = 0;     // 90
  std::int16_t dimunit = 2;       // 270
  bool referenced = false;        // 70 bit 64
  bool xref_resolved = false;     // 70 bit 32
  bool xref_dependent = false;    // 70 bit 16
  bool dimsd1 = false;            // 281
  bool dimsd2 = false;            // 282
  bool dimse1 = false;            // 75
  bool dimse2 = false;            // 76
  bool dimfxlon = false;          // 290
  bool dimsah = true;             // 173
  bool dimtih = false;            // 73
  bool dimtoh = false;            // 74
  bool dimtix = false;            // 174
  bool dimsoxd = false;           // 175
  bool dimtxtdirection = false;   // 295
  bool dimalt = false;            // 170
  bool dimtol = false;            // 71
  bool dimlim = false;            // 72
  bool dimtofl = false;           // 172
  bool dimupt = false;            // 288
  bool annotative = false;

  // The dimension style "Standard" with the defaults above.
  static DimStyle make() { return DimStyle{}; }
};

struct VPort {
  std::string name;
  Handle handle = kNoHandle;
  std::int16_t flags = 0;                     // 70
  Vector2 lower_left;                         // 10
  Vector2 upper_right{1.0, 1.0};              // 11
  Vector2 view_center;                        // 12
  Vector2 snap_base;                          // 13
  Vector2 snap_spacing{0.5, 0.5};             // 14
  Vector2 grid_spacing{10.0, 10.0};           // 15
  Vector3 view_direction{0.0, 0.0, 1.0};      // 16
  Vector3 view_target;                        // 17
  double view_height = 10.0;                  // 40
  double aspect_ratio = 1.0;                  // 41
  double lens_length = 50.0;                  // 42
  double front_clip = 0.0;                    // 43
  double back_clip = 0.0;                     // 44
  double snap_rotation = 0.0;                 // 50, radians
  double view_twist = 0.0;                    // 51, radians
  double brightness = 0.0;                    // 141
  double contrast = 0.0;                      // 142
  Vector3 ucs_origin;                         // 110
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};          // 111
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};          // 112
  double elevation = 0.0;                     // 146
  Handle background_handle = kNoHandle;       // 332
  Handle visual_style_handle = kNoHandle;     // 348
  Handle sun_handle = kNoHandle;              // 361
  Handle named_ucs_handle = kNoHandle;        // 345
  Handle base_ucs_handle = kNoHandle;         // 346
  std::int16_t circle_zoom = 100;             // 72
  std::uint8_t default_lighting_type = 1;     // 282
  std::int16_t ortho_type = 0;                // 79
  std::int16_t grid_major = 5;                // 61
  std::int16_t view_mode = 0;                 // 71
  bool fast_zoom = true;                      // 73
  std::int16_t ucs_icon = 3;                  // 74
  bool snap_on = false;                       // 75
  bool grid_on = false;                       // 76
  std::int16_t snap_style = 0;                // 77
  std::int16_t snap_isopair = 0;              // 78
  bool default_lighting = true;               // 292
  bool ucs_per_viewport = true;               // 65
  std::uint8_t render_mode = 0;               // 281
  std::int16_t grid_flags = 2;                // 60
  Color ambient_color = Color::index(250);    // 63

  // "*Active" with the values of a new drawing.
  static VPort active();
};

}  // namespace drevanto::tables
