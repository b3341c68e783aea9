/*
 * Writes the groups that entity records share: handle, owner, layer, style and the links to other
 * objects, plus small helpers for colours, binary data and optional groups. Two things in the
 * section writer steer the result: the target version, which gates newer groups, and the set of
 * written handles, which filters links so that they don't point at records left out of the output.
 * An empty set means that no such filter applies to owner and reactors.
 */
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace drevanto::io::dxf::writer {
WriteResult write_binary_pieces(DxfTextWriter& w, std::int32_t code, std::span<const std::uint8_t> bytes,
                                std::size_t piece) {
  // A piece size of 0 would keep the loop from advancing, so it is raised to 1. With the default
  // of 127, 300 bytes go out as 127, 127 and 46; empty data writes no group.
  piece = std::max<std::size_t>(piece, 1);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    DXF_TRY(w.write_binary(code, bytes.subspan(at, std::min(piece, bytes.size() - at))));
  }
  return {};
}

WriteResult open_entity_record(DxfSectionWriter& s, std::string_view name, const entities::EntityCommon& c, Handle owner,
                               std::string_view subclass) {
  DXF_TRY(s.w.write_string(0, name));
  DXF_TRY(write_entity_head(s, c, owner));
  return s.w.write_string(100, subclass);
}

// The top byte tells the kind and the low bytes hold the value: palette index 5 gives 0xC3000005,
// and the colour (255, 128, 0) gives 0xC2FF8000.
std::uint32_t color_raw_value(const Color& color) {
  switch (color.kind()) {
    case Color::Kind::ByLayer: return 0xC0000000u;
    case Color::Kind::NoColor: return 0xC8000000u;
    case Color::Kind::ByBlock: return 0xC1000000u;
    case Color::Kind::Index: return 0xC3000000u | color.palette_index();
    case Color::Kind::TrueColor: {
      const Rgb c = color.rgb();
      return 0xC2000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
  }
  return 0xC0000000u;
}

WriteResult write_color_raw_i32(DxfTextWriter& w, std::int32_t code, const Color& color) {
  // The top bit is set in each of these values, so the group comes out negative: ByLayer,
  // 0xC0000000, is written as -1073741824.
  return w.write_i32(code, static_cast<std::int32_t>(color_raw_value(color)));
}

WriteResult write_extrusion(DxfTextWriter& w, const Vector3& v) {
  if (v.x == 0.0 && v.y == 0.0 && v.z == 1.0) return {};
  return w.write_point3(210, v);
}

WriteResult write_thickness(DxfTextWriter& w, double thickness) {
  if (thickness == 0.0) return {};
  return w.write_double(39, thickness);
}

WriteResult write_entity_reactors(DxfSectionWriter& s, std::span<const Handle> reactors) {
  const bool filtered = !s.written_handles.empty();
  // Looked up before the opening group is written, so that a list whose reactors are all filtered
  // out leaves no empty pair of brackets.
  const bool any_reactor = std::ranges::any_of(reactors, [&](Handle h) { return !filtered || s.admits(h); });
  if (!any_reactor) return {};
  DXF_TRY(s.w.write_string(102, "{ACAD_REACTORS"));
  for (const Handle h : reactors) {
    if (filtered && !s.admits(h)) continue;
    DXF_TRY(s.w.write_handle(330, h));
  }
  return s.w.write_string(102, "}");
}

WriteResult write_owner_style(DxfSectionWriter& s, const entities::EntityCommon& c) {
  DxfTextWriter& w = s.w;
  // The name is compared with exact case, so "BYLAYER" would be written as an ordinary linetype
  // name.
  if (!c.linetype.empty() && c.linetype != "ByLayer") DXF_TRY(w.write_string(6, c.linetype));
  if (c.color.kind() != Color::Kind::ByLayer) DXF_TRY(w.write_aci_color(62, c.color));
  if (c.line_weight.kind() != LineWeight::Kind::ByLayer) DXF_TRY(w.write_i16(370, c.line_weight.dxf_value()));
  return {};
}

namespace {

// The material an entity names for itself: its own handle, or the drawing's ByBlock or Global
// material for the two flags that store none; 0 when it follows its layer.
Handle entity_material(const DxfSectionWriter& s, const entities::EntityCommon& c) {
  switch (c.material_flags) {
    case 1: return s.byblock_material;
    case 2: return s.global_material;
    case 3: return c.style_refs().material_handle.value_or(0);
    default: return 0;
  }
}

// 380 the plot-style type (1 by block, 2 the dictionary's default, 3 a named style) and, for a
// named style, 390 its handle; an entity that follows its layer writes neither.
WriteResult write_entity_plot_style(DxfSectionWriter& s, const entities::EntityCommon& c) {
  // Values above 3 are treated like 0 and write nothing.
  if (!s.at_least(DxfVersion::AC1015) || c.plot_style_flags == 0 || c.plot_style_flags > 3) return {};
  DXF_TRY(s.w.write_i16(380, c.plot_style_flags));
  if (c.plot_style_flags != 3) return {};
  const Handle h = c.style_refs().plot_style_handle.value_or(0);
  // A named style whose handle is missing or not admitted still keeps its 380 group; only the 390
  // is dropped.
  if (h != 0 && s.admits(h)) DXF_TRY(s.w.write_handle(390, h));
  return {};
}

}  // namespace

WriteResult write_entity_head(DxfSectionWriter& s, const entities::EntityCommon& c, Handle owner) {
  DxfTextWriter& w = s.w;
  const bool filtered = !s.written_handles.empty();
  // An owner that is not in the output is replaced by the model-space record, but only if that
  // record is known. An owner of 0 stays 0.
  if (filtered && owner != 0 && !s.written_handles.contains(owner) && s.model_space_record != 0) {
    owner = s.model_space_record;
  }
  DXF_TRY(w.write_handle(5, c.handle));
  DXF_TRY(w.write_handle(330, owner));

  if (const auto x = c.xdictionary_handle(); x && *x != 0 && s.admits(*x)) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *x));
    DXF_TRY(w.write_string(102, "}"));
  }

  DXF_TRY(write_entity_reactors(s, c.reactors()));

  if (!s.entity_among_objects) DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (s.paper_space != 0) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, c.layer));

  if (c.proxy_graphics()) {
    const auto& bytes = *c.proxy_graphics();
    // The byte count precedes the data, under 160 as 64 bits from AC1024 on and under 92 as 32
    // bits before it.
    if (s.at_least(DxfVersion::AC1024)) {
      DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(bytes.size())));
    } else {
      DXF_TRY(w.write_i32(92, static_cast<std::int32_t>(bytes.size())));
    }
    DXF_TRY(write_binary_pieces(w, 310, bytes));
  }

  if (!c.linetype.empty() && c.linetype != "ByLayer") DXF_TRY(w.write_string(6, c.linetype));
  if (s.at_least(DxfVersion::AC1021)) {
    if (const Handle m = entity_material(s, c); m != 0 && s.admits(m)) DXF_TRY(w.write_handle(347, m));
  }
  if (c.color.kind() != Color::Kind::ByLayer) DXF_TRY(w.write_aci_color(62, c.color));

  const bool from_2004 = s.at_least(DxfVersion::AC1018);
  if (from_2004) {
    if (c.color.is_true_color()) {
      const Rgb rgb = c.color.rgb();
      // The three parts are packed into one number: (255, 128, 0) gives 255 * 65536 + 128 * 256 +
      // 0 = 16744448. This adds to the 62 group above and does not replace it.
      DXF_TRY(w.write_i32(420, static_cast<std::int32_t>(rgb.r) * 65536 + rgb.g * 256 + rgb.b));
    }
    if (c.color_name()) DXF_TRY(w.write_string(430, *c.color_name()));
  }

  // Written this way round, the test lets a NaN scale through to the output; only scales within
  // 1e-12 of 1 are left out.
  if (!(std::fabs(c.linetype_scale - 1.0) <= 1e-12)) DXF_TRY(w.write_double(48, c.linetype_scale));
  if (c.line_weight.kind() != LineWeight::Kind::ByLayer) DXF_TRY(w.write_i16(370, c.line_weight.dxf_value()));
  if (c.invisible) DXF_TRY(w.write_i16(60, 1));

  if (from_2004) {
    if (c.transparency.kind() != Transparency::Kind::ByLayer) {
      DXF_TRY(w.write_i32(440, static_cast<std::int32_t>(c.transparency.raw_value())));
    }
  }
  DXF_TRY(write_entity_plot_style(s, c));
  if (s.at_least(DxfVersion::AC1024)) {
    const entities::EntityStyleRefs& refs = c.style_refs();
    // The three handles share code 348 and go out in the order full, face, edge. An absent one
    // leaves no placeholder.
    for (const auto& h : {refs.full_visual_style_handle, refs.face_visual_style_handle, refs.edge_visual_style_handle}) {
      if (h && *h != 0 && s.admits(*h)) DXF_TRY(w.write_handle(348, *h));
    }
  }
  return {};
}

}  // namespace drevanto::io::dxf::writer
