/*
 * Converts the parsed symbol-table records of a drawing into the document's tables: layers,
 * blocks, text styles, line types, dimension styles, views, coordinate systems, viewports,
 * application ids and viewport entity headers. One pass visits the parsed entries in order, and
 * the type of each body selects the branch that fills and inserts a record. Handles are turned
 * into names through maps that this pass only reads, and layer transparency and description come
 * from raw extended data already held by the document. Names, application handles and raw chunks
 * therefore have to be in place before the pass runs. How a record is inserted differs by table
 * and decides what happens to records that share a name.
 */
#include <cmath>
#include <cstring>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "notification/notification.hpp"

namespace drevanto::io::dwg {

namespace {

// Gives the last record of a name the place in the table. Removal comes first because its argument
// is read from the record, which the second line moves away. Both results are discarded: finding
// nothing to remove is the normal case.
template <typename T>
void remove_then_add(tables::SymbolTable<T>& table, T record) {
  (void)table.remove(record.name);
  (void)table.add(std::move(record));
}

// The view-mode word of VIEW and VPORT from the four stored bits: perspective, front clipping,
// back clipping, then "front clip at eye", whose clear state is the word's 16 ("front clip not
// at eye"). Bit 8, UCS follow, is stored apart, and only in VPORT records.
std::int16_t view_mode_word(const std::array<bool, 4>& m, bool ucs_follow) {
  // The fourth bit is inverted: set adds nothing, clear adds 16. Perspective and back clipping on,
  // front clipping and the fourth bit off, with UCS follow on, give 1 + 4 + 8 + 16 = 29. With
  // everything off the word is 16, not 0.
  return static_cast<std::int16_t>((m[0] ? 1 : 0) | (m[1] ? 2 : 0) | (m[2] ? 4 : 0) | (ucs_follow ? 8 : 0) |
                                   (m[3] ? 0 : 16));
}

// Reduces a colour to the single number that a dimension style holds. ByBlock is 0, ByLayer 256
// and no colour 257, which leaves the palette indices in between.
std::int16_t color_number(const Color& c) {
  switch (c.kind()) {
    case Color::Kind::ByLayer: return 256;
    case Color::Kind::NoColor: return 257;
    case Color::Kind::ByBlock: return 0;
    case Color::Kind::Index: return c.palette_index();
    case Color::Kind::TrueColor: {
      const auto rgb = c.rgb();
      // This loses the exact shade, which is why callers also store the result of true_part.
      return Color::nearest_palette_index(rgb.r, rgb.g, rgb.b);
    }
  }
  // Reached only if the kind matches none of the cases above.
  return 7;
}

// Companion of color_number: keeps the full colour when there is one and stays empty for palette
// and logical colours, whose number already says everything.
std::optional<Color> true_part(const Color& c) {
  if (c.is_true_color()) return c;
  return std::nullopt;
}

// Finds the extended data that one application attached to one record. The result points into the
// document's own storage, so it must not be held across a change to the chunks. Null means that
// the record has no chunks or none for that application; with several, the first match is taken.
const std::vector<std::uint8_t>* chunk_for(const document::CadDocument& doc, Handle record, Handle app) {
  const auto* chunks = doc.raw_xdata_chunks.find(record);
  if (chunks == nullptr) return nullptr;
  for (const auto& [h, bytes] : *chunks)
    if (h == app) return &bytes;
  return nullptr;
}

// The strings of one raw extended-data chunk; none when an item is unknown or runs past the end.
std::optional<std::vector<std::string>> chunk_strings(std::span<const std::uint8_t> b, DwgVersion version) {
  std::vector<std::string> strings;
  std::size_t pos = 0;
  // Compares against the bytes left instead of adding to the position, so a large length can't
  // overflow. The subtraction can't go below zero because the position never moves past the end.
  auto need = [&](std::size_t n) { return b.size() - pos >= n; };
  while (pos < b.size()) {
    // An item starts with one type byte, and that byte alone determines how the length of the rest
    // is found.
    const std::uint8_t type = b[pos++];
    std::size_t skip = 0;
    switch (type) {
      case 0: {
        // Text has two layouts. Before AC21 it is a length byte, a two-byte code page and that
        // many bytes; from AC21 on it is a two-byte count followed by UTF-16 units.
        if (version < DwgVersion::AC21) {
          if (!need(3)) return std::nullopt;
          const std::size_t n = b[pos];
          const std::uint16_t be = static_cast<std::uint16_t>((b[pos + 1] << 8) | b[pos + 2]);
          const std::uint16_t le = static_cast<std::uint16_t>(b[pos + 1] | (b[pos + 2] << 8));
          // The code page is accepted in either byte order. Bytes 00 1E read as 30 big-endian and
          // are kept so; bytes 1E 00 read as 7680, which is above 44, while the little-endian
          // reading is 30, so that one is used.
          const std::uint16_t cp = (be > 44 && le < 45) ? le : be;
          pos += 3;
          if (!need(n)) return std::nullopt;
          // The code page is decoded first, and the escape sequences are then resolved in the
          // resulting text.
          strings.push_back(decode_text_escapes(decode_code_page(TextEncoding{cp}, b.subspan(pos, n))));
          pos += n;
        } else {
          if (!need(2)) return std::nullopt;
          // The count is in 16-bit units and not in bytes: a count of 5 covers 10 bytes, hence the
          // doubling in the check and in the step forward.
          const std::size_t n = static_cast<std::size_t>(b[pos] | (b[pos + 1] << 8));
          pos += 2;
          if (!need(n * 2)) return std::nullopt;
          std::string text;
          append_utf16le_as_utf8(b.subspan(pos, n * 2), text);
          strings.push_back(std::move(text));
          pos += n * 2;
        }
        // The text branch has already moved the position itself, so it goes straight to the next
        // item and bypasses the common skip below.
        continue;
      }
      case 2: skip = 1; break;
      case 3: skip = 8; break;
      case 4:
        // The length byte must be known to exist before it is read. The skip counts that byte as
        // well, so a length of 3 moves 4 bytes on.
        if (!need(1)) return std::nullopt;
        skip = 1 + std::size_t{b[pos]};
        break;
      case 5: skip = 8; break;
      // A point takes three 8-byte numbers, hence 24.
      case 10: case 11: case 12: case 13: skip = 24; break;
      case 40: case 41: case 42: skip = 8; break;
      case 70: skip = 2; break;
      case 71: skip = 4; break;
      // The size of an unknown item can't be told, so nothing after it could be located. The
      // strings found up to here are dropped too, and the caller gets no partial list.
      default: return std::nullopt;
    }
    // One check serves all the fixed sizes and the binary item; an item cut off by the end of the
    // chunk voids the whole result.
    if (!need(skip)) return std::nullopt;
    pos += skip;
  }
  return strings;
}

}  // namespace

void BuildRun::convert_tables() {
  const DwgVersion version = builder.reader_.dwg_version();
  // Lives outside the loop so that the viewport table is emptied once, at the first VPORT record.
  // A drawing without such records leaves the table as it was.
  bool vports_cleared = false;
  for (const ParsedEntry& pe : parsed_entries) {
    // The lambda is compiled once for each entry type and keeps only the branch that matches its
    // body. A body type with no branch is passed over without any effect, so a new table needs a
    // new branch here.
    std::visit(
        [&](const auto& p) {
          using B = std::decay_t<decltype(p.body)>;
          // The entry is read through a const reference, so names, lists and previews are copied
          // and the parsed entries stay intact.
          const auto& s = p.body;
          if constexpr (std::is_same_v<B, LayerBody>) {
            tables::Layer layer;
            layer.name = s.name;
            layer.handle = p.handle;
            layer.color = s.color;
            layer.color_name = s.color_name;
            layer.color_book_name = s.book_name;
            layer.frozen = s.frozen;
            layer.off = s.flag_2;
            layer.frozen_in_new_viewports = s.frozen_in_new_viewports;
            layer.locked = s.locked;
            layer.plottable = s.plot;
            layer.xref_dependent = s.xref_dependent;
            layer.line_weight = LineWeight::from_dxf_value(s.line_weight);
            const auto lt = names.linetype_names.find(s.linetype_handle);
            // A line type handle that the name map does not know reads as "Continuous", while the
            // handle itself is still stored unchanged on the next line.
            layer.line_type = lt != names.linetype_names.end() ? lt->second.str() : std::string("Continuous");
            layer.line_type_handle = s.linetype_handle;
            // Handles that the record may lack become 0, the value used for "none" throughout this
            // pass.
            layer.material_handle = s.material_handle.value_or(0);
            layer.extra_handle = s.extra_layer_handle.value_or(0);
            layer.plot_style_handle = s.plot_style_handle.value_or(0);
            layer.xref_block_handle = s.xref_block_handle;
            // The starting value, which stays in force when the application is unknown, the chunk
            // is missing or its value has none of the forms tested below.
            layer.transparency = Transparency::value(0);
            if (transparency_app_handle) {
              const auto* chunk = chunk_for(doc, p.handle, *transparency_app_handle);
              // The chunk has to begin with an item of type 71, which is one type byte and four
              // value bytes. The size test comes first, so that indices 0 to 4 exist before they
              // are read.
              if (chunk != nullptr && chunk->size() > 4 && (*chunk)[0] == 71) {
                // The four bytes are joined with the lowest first. Bytes 7F 00 00 02 make
                // 0x0200007F, which falls into the range below and gives 255 - 127 = 128.
                const std::uint32_t v = std::uint32_t{(*chunk)[1]} | (std::uint32_t{(*chunk)[2]} << 8) |
                                        (std::uint32_t{(*chunk)[3]} << 16) | (std::uint32_t{(*chunk)[4]} << 24);
                // Zero is the plain value 0, a top byte of 2 or 3 carries the opacity in the
                // lowest byte, and a top byte of 1 means by block.
                if (v == 0) layer.transparency = Transparency::value(0);
                else if (v >= 0x02000000u && v <= 0x03FFFFFFu)
                  layer.transparency = Transparency::value(static_cast<std::uint8_t>(255 - (v & 0xFF)));
                else if ((v >> 24) == 1) layer.transparency = Transparency::by_block();
              }
            }
            if (layer_standard_app_handle) {
              const auto* chunk = chunk_for(doc, p.handle, *layer_standard_app_handle);
              if (chunk != nullptr) {
                auto strings = chunk_strings(*chunk, version);
                // The description is the second string, so a chunk with fewer than two, or one
                // that chunk_strings gave up on, leaves it unset.
                if (strings && strings->size() >= 2) layer.description = (*strings)[1];
              }
            }
            doc.layers.add_unique(std::move(layer));
          } else if constexpr (std::is_same_v<B, BlockHeaderBody>) {
            tables::BlockRecord br;
            br.name = s.name;
            br.handle = p.handle;
            // Packs four separate booleans into one flag word; an anonymous block with attributes
            // gets 1 + 2 = 3.
            br.flags = static_cast<std::int16_t>((s.anonymous ? 1 : 0) | (s.has_attributes ? 2 : 0) |
                                                 (s.is_xref ? 4 : 0) | (s.is_overlaid ? 8 : 0));
            br.base_point = s.base_point;
            br.xref_path = s.xref_path;
            br.description = s.description.value_or(std::string());
            br.preview_data = s.preview;
            br.insert_handles = s.insert_handles;
            br.insert_count_bytes = s.insert_count_bytes;
            br.loaded = s.loaded.value_or(false);
            br.block_entity_handle = s.block_entity_handle;
            br.block_end_handle = s.endblk_handle;
            // Fields that the record may lack take differing defaults: a block counts as
            // explodable, but not as loaded or uniformly scaled.
            br.explodable = s.explodable.value_or(true);
            br.insert_units = s.insert_units.value_or(0);
            br.scale_uniformly = s.block_scaling.value_or(0) != 0;
            br.layout_handle = s.layout_handle.value_or(0);
            // The name has to be exactly twelve characters long, so "*Paper_Space0", the block of
            // a further layout, does not take over the header's handle. Letter case is ignored.
            if (s.name.size() == 12 && eq_ignore_ascii_case(s.name, "*Model_Space"))
              doc.header.model_space_block_record_handle = p.handle;
            if (s.name.size() == 12 && eq_ignore_ascii_case(s.name, "*Paper_Space"))
              doc.header.paper_space_block_record_handle = p.handle;
            remove_then_add(doc.block_records, std::move(br));
          } else if constexpr (std::is_same_v<B, TextStyleBody>) {
            tables::TextStyle ts;
            ts.name = s.name;
            ts.handle = p.handle;
            ts.font_file = s.font_name;
            ts.big_font_file = s.big_font_name;
            ts.height = s.fixed_height;
            ts.width_factor = s.width_factor;
            ts.oblique_angle = s.oblique_angle;
            ts.last_height = s.last_height;
            ts.vertical = s.vertical;
            ts.shape_file = s.shape_file;
            // Two bits of one stored number hold the mirroring: 2 is backwards, 4 is upside down,
            // and 6 sets both.
            ts.backwards = (s.generation & 2) != 0;
            ts.upside_down = (s.generation & 4) != 0;
            ts.xref_block_handle = s.xref_block_handle;
            // The dependent flag counts only together with an external reference block; without
            // that handle it is dropped.
            ts.xref_dependent = s.xref_block_handle != 0 && s.xref_dependent;
            ts.font_flags = 34;
            // An empty name can't identify a style, so nameless records are not put in by
            // replacement. A named record replaces the one already held under its name.
            if (s.name.empty()) doc.text_styles.add_unique(std::move(ts));
            else doc.text_styles.insert_or_replace(std::move(ts));
          } else if constexpr (std::is_same_v<B, LinetypeBody>) {
            tables::LineType lt;
            lt.name = s.name;
            lt.handle = p.handle;
            lt.description = s.description;
            lt.pattern_length = s.pattern_length;
            lt.flags = static_cast<std::int16_t>(s.xref_dependent ? 16 : 0);
            lt.xref_block_handle = s.xref_block_handle;
            lt.alignment = 65;
            lt.elements.reserve(s.segments.size());
            for (std::size_t i = 0; i < s.segments.size(); ++i) {
              const auto& seg = s.segments[i];
              tables::LineTypeElement el;
              el.length = seg.length;
              // The handle list may be shorter than the segment list; a segment beyond its end has
              // no style.
              const Handle style = i < s.segment_handles.size() ? s.segment_handles[i] : 0;
              // Tells a plain dash from an element that carries a shape or text. Any one sign is
              // enough: a style, bit 2 or 4, or a shape code. A segment with none of these keeps
              // the default shape fields and only its length.
              if (style != 0 || (seg.shape_flag & 6) != 0 || seg.shape_code != 0) {
                el.shape_flags = static_cast<std::int16_t>(seg.shape_flag & 0xFF);
                el.shape_number = seg.shape_code;
                el.style_handle = style;
                el.offset = Vector2{seg.offset_x, seg.offset_y};
                el.scale = seg.scale;
                el.rotation = seg.rotation;
                // Text is copied only under bit 2, so a shape element does not pick up a stray
                // string.
                if (seg.shape_flag & 2) el.text = seg.text;
              }
              lt.elements.push_back(std::move(el));
            }
            remove_then_add(doc.line_types, std::move(lt));
          } else if constexpr (std::is_same_v<B, DimStyleBody>) {
            tables::DimStyle d;
// Copies the variables whose names are the same on both sides. Those that need a conversion, a
// default or a lookup are assigned by hand further down, and the macro is undefined right after
// its last use.
#define DREVANTO_COPY(f) d.f = s.f;
            DREVANTO_COPY(dimtol) DREVANTO_COPY(dimlim) DREVANTO_COPY(dimtih) DREVANTO_COPY(dimtoh)
            DREVANTO_COPY(dimse1) DREVANTO_COPY(dimse2) DREVANTO_COPY(dimalt) DREVANTO_COPY(dimtofl)
            DREVANTO_COPY(dimsah) DREVANTO_COPY(dimtix) DREVANTO_COPY(dimsoxd) DREVANTO_COPY(dimsd1)
            DREVANTO_COPY(dimsd2) DREVANTO_COPY(dimupt) DREVANTO_COPY(dimfxlon) DREVANTO_COPY(dimtxtdirection)
            DREVANTO_COPY(dimaltd) DREVANTO_COPY(dimzin) DREVANTO_COPY(dimtolj) DREVANTO_COPY(dimjust)
            DREVANTO_COPY(dimfit) DREVANTO_COPY(dimtzin) DREVANTO_COPY(dimaltz) DREVANTO_COPY(dimalttz)
            DREVANTO_COPY(dimtad) DREVANTO_COPY(dimunit) DREVANTO_COPY(dimaunit) DREVANTO_COPY(dimdec)
            DREVANTO_COPY(dimtdec) DREVANTO_COPY(dimaltu) DREVANTO_COPY(dimalttd) DREVANTO_COPY(dimazin)
            DREVANTO_COPY(dimadec) DREVANTO_COPY(dimfrac) DREVANTO_COPY(dimlunit) DREVANTO_COPY(dimdsep)
            DREVANTO_COPY(dimtmove) DREVANTO_COPY(dimatfit) DREVANTO_COPY(dimlwd) DREVANTO_COPY(dimlwe)
            DREVANTO_COPY(dimtfill) DREVANTO_COPY(dimarcsym) DREVANTO_COPY(dimscale) DREVANTO_COPY(dimasz)
            DREVANTO_COPY(dimexo) DREVANTO_COPY(dimdli) DREVANTO_COPY(dimexe) DREVANTO_COPY(dimrnd)
            DREVANTO_COPY(dimdle) DREVANTO_COPY(dimtp) DREVANTO_COPY(dimtm) DREVANTO_COPY(dimtxt)
            DREVANTO_COPY(dimcen) DREVANTO_COPY(dimtsz) DREVANTO_COPY(dimaltf) DREVANTO_COPY(dimlfac)
            DREVANTO_COPY(dimtvp) DREVANTO_COPY(dimtfac) DREVANTO_COPY(dimgap) DREVANTO_COPY(dimaltrnd)
            DREVANTO_COPY(dimfxl) DREVANTO_COPY(dimjogang) DREVANTO_COPY(dimpost) DREVANTO_COPY(dimapost)
            DREVANTO_COPY(dimblk) DREVANTO_COPY(dimblk1) DREVANTO_COPY(dimblk2)
#undef DREVANTO_COPY
            d.name = s.name;
            d.handle = p.handle;
            d.xref_dependent = s.flags.xref_dependent();
            // Each of the four colours is stored in two forms. Palette colour 3 gives the number 3
            // and an empty true colour; a true colour gives the nearest palette number and the
            // exact colour.
            d.dimclrd = color_number(s.dimclrd);
            d.dimclre = color_number(s.dimclre);
            d.dimclrt = color_number(s.dimclrt);
            d.dimtfillclr = color_number(s.dimtfillclr);
            d.dimclrd_true = true_part(s.dimclrd);
            d.dimclre_true = true_part(s.dimclre);
            d.dimclrt_true = true_part(s.dimclrt);
            d.dimtfillclr_true = true_part(s.dimtfillclr);
            d.dimtxsty = s.text_style_handle;
            const auto ts = names.text_style_names.find(s.text_style_handle);
            // Both the null handle and one missing from the names read as "Standard", while the
            // stored handle is kept in the field above.
            d.dimtxsty_name =
                s.text_style_handle != 0 && ts != names.text_style_names.end() ? ts->second : std::string("Standard");
            // From here on an absent handle becomes 0, so a style without its own arrow blocks or
            // line types can be told by a zero handle.
            d.dimldrblk = s.leader_block_handle.value_or(0);
            d.dimblk_handle = s.block_handle.value_or(0);
            d.dimblk1_handle = s.block1_handle.value_or(0);
            d.dimblk2_handle = s.block2_handle.value_or(0);
            d.dimltype = s.linetype_handle.value_or(0);
            d.dimltex1 = s.ext_line1_linetype_handle.value_or(0);
            d.dimltex2 = s.ext_line2_linetype_handle.value_or(0);
            remove_then_add(doc.dim_styles, std::move(d));
          } else if constexpr (std::is_same_v<B, ViewBody>) {
            tables::View v;
            v.name = s.view.name;
            v.handle = p.handle;
            v.height = s.view.view_height;
            v.width = s.view_width;
            v.center = s.view.view_center;
            v.direction = s.view.view_direction;
            v.target = s.view.view_target;
            v.lens_length = s.view.lens_length;
            v.front_clip = s.view.front_clip;
            v.back_clip = s.view.back_clip;
            v.twist_angle = s.view.twist_angle;
            v.view_mode = view_mode_word(s.view.view_mode, false);
            // Render modes up to 6 are kept; an absent mode or one of 7 and above becomes 0.
            // Viewports follow the same rule.
            v.render_mode = s.view.render_mode && *s.view.render_mode < 7 ? *s.view.render_mode : 0;
            v.ucs_associated = s.has_ucs;
            v.camera_plottable = s.camera_plottable;
            v.ucs_origin = s.ucs_origin;
            v.ucs_x_axis = s.ucs_x_direction;
            v.ucs_y_axis = s.ucs_y_direction;
            v.ucs_elevation = s.ucs_elevation;
            v.ucs_ortho_type = s.ucs_orthographic_type;
            v.background_handle = s.view.background_handle;
            v.live_section_handle = s.live_section_handle;
            v.visual_style_handle = s.view.visual_style_handle;
            v.named_ucs_handle = s.named_ucs_handle;
            v.base_ucs_handle = s.base_ucs_handle;
            v.sun_handle = s.view.sun_handle;
            v.default_lighting = s.view.use_default_lights;
            v.default_lighting_type = s.view.default_lighting_type;
            v.brightness = s.view.brightness;
            v.contrast = s.view.contrast;
            v.ambient_color = s.view.ambient_color;
            // Bit 1 marks a paper space view and 16 one that depends on an external reference, so
            // a view that is both has 17.
            v.flags = static_cast<std::int16_t>((s.paper_space ? 1 : 0) | (s.view.flags.xref_dependent() ? 16 : 0));
            remove_then_add(doc.views, std::move(v));
          } else if constexpr (std::is_same_v<B, UcsBody>) {
            tables::Ucs u;
            u.name = s.name;
            u.handle = p.handle;
            u.flags = static_cast<std::int16_t>(s.flags.xref_dependent() ? 16 : 0);
            u.origin = s.origin;
            u.x_axis = s.x_direction;
            u.y_axis = s.y_direction;
            // The elevation and both orthographic types may be absent from the record and then
            // read as 0.
            u.elevation = s.elevation.value_or(0.0);
            u.ortho_view_type = s.orthographic_view_type.value_or(0);
            u.ortho_type = s.orthographic_type.value_or(0);
            u.base_ucs_handle = s.base_ucs_handle;
            u.named_ucs_handle = s.named_ucs_handle;
            remove_then_add(doc.ucss, std::move(u));
          } else if constexpr (std::is_same_v<B, VPortBody>) {
            if (!vports_cleared) {
              // Entries that stood in the table before this pass give way to the drawing's own.
              // The flag set here keeps later VPORT records from wiping out the earlier ones.
              doc.vports.entries.clear();
              vports_cleared = true;
            }
            tables::VPort v;
            v.name = s.view.name;
            v.handle = p.handle;
            v.flags = static_cast<std::int16_t>(s.view.flags.xref_dependent() ? 16 : 0);
            v.lower_left = s.lower_left;
            v.upper_right = s.upper_right;
            v.view_center = s.view.view_center;
            v.snap_base = s.snap_base;
            v.snap_spacing = s.snap_spacing;
            v.grid_spacing = s.grid_spacing;
            v.view_direction = s.view.view_direction;
            v.view_target = s.view.view_target;
            v.view_height = s.view.view_height;
            // The stored value is divided by the view height to get the ratio: 20 with a height of
            // 10 gives 2. A height within 1e-10 of zero would make the quotient meaningless or
            // infinite, so the ratio is then 1.
            v.aspect_ratio = std::fabs(s.view.view_height) > 1e-10 ? s.aspect_ratio / s.view.view_height : 1.0;
            v.lens_length = s.view.lens_length;
            v.front_clip = s.view.front_clip;
            v.back_clip = s.view.back_clip;
            v.snap_rotation = s.snap_rotation;
            v.view_twist = s.view.twist_angle;
            v.brightness = s.view.brightness;
            v.contrast = s.view.contrast;
            v.ucs_origin = s.ucs_origin;
            v.ucs_x_axis = s.ucs_x_direction;
            v.ucs_y_axis = s.ucs_y_direction;
            v.elevation = s.ucs_elevation;
            v.background_handle = s.view.background_handle;
            v.visual_style_handle = s.view.visual_style_handle;
            v.sun_handle = s.view.sun_handle;
            v.named_ucs_handle = s.named_ucs_handle;
            v.base_ucs_handle = s.base_ucs_handle;
            v.circle_zoom = s.circle_zoom;
            v.default_lighting_type = s.view.default_lighting_type;
            v.ortho_type = s.ucs_orthographic_type;
            v.grid_major = s.grid_major;
            // Unlike a view, a viewport record stores UCS follow, so bit 8 can be set here.
            v.view_mode = view_mode_word(s.view.view_mode, s.ucs_follow);
            v.fast_zoom = s.fast_zoom;
            // Two stored bits become one number from 0 to 3, the first counting 1 and the second
            // 2.
            v.ucs_icon = static_cast<std::int16_t>((s.ucs_icon[0] ? 1 : 0) | (s.ucs_icon[1] ? 2 : 0));
            v.snap_on = s.snap_on;
            v.grid_on = s.grid_on;
            v.snap_style = s.snap_style ? 1 : 0;
            v.snap_isopair = s.snap_isopair;
            v.default_lighting = s.view.use_default_lights;
            v.ucs_per_viewport = s.ucs_per_viewport;
            v.render_mode = s.view.render_mode && *s.view.render_mode < 7 ? *s.view.render_mode : 0;
            v.grid_flags = s.grid_flags;
            v.ambient_color = s.view.ambient_color;
            // Not inserted through remove_then_add: the viewports of one tiled arrangement can
            // share a name, and replacing by name would leave only the last of them.
            doc.vports.add_unique(std::move(v));
          } else if constexpr (std::is_same_v<B, AppIdBody>) {
            tables::AppId a;
            a.name = s.name;
            a.handle = p.handle;
            remove_then_add(doc.app_ids, std::move(a));
          } else if constexpr (std::is_same_v<B, VxTableRecordBody>) {
            tables::VxTableRecord vx;
            vx.name = s.name;
            vx.handle = p.handle;
            vx.viewport_entity_handle = s.viewport_handle;
            vx.is_on = s.is_on;
            vx.prev_entry_handle = s.previous_vx_handle;
            // Bit 64 comes from its own stored flag and 16 marks a record that depends on an
            // external reference; both together give 80.
            vx.flags = static_cast<std::int16_t>((s.flag_64 ? 64 : 0) | (s.xref_dependent ? 16 : 0));
            doc.vx_table_records.add_unique(std::move(vx));
          }
        },
        pe);
  }
}

}  // namespace drevanto::io::dwg
