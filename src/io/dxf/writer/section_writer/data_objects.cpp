/*
 * Turns data objects, DGN line-style objects and records kept under a stored name into DXF group
 * pairs, one record per call. Each public writer puts out the record's head first and then its
 * body, and the body is picked by the alternative that the object's variant holds. Group order is
 * part of the layout, since the same code recurs with different meanings and is told apart only by
 * the markers, counts and brackets before it. List sizes are written just ahead of their items
 * where the layout has a count, and groups kept from reading come after the known ones. Apart from
 * the output itself, the writers keep no state between calls.
 */
#include "io/dxf/writer/section_writer/data_objects.hpp"

#include <algorithm>
#include <type_traits>

#include "io/dxf/writer/section_writer/entities/kept_groups.hpp"
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "io/dxf/writer/section_writer/release_proxies.hpp"

namespace drevanto::io::dxf::writer {

namespace {

namespace data = objects::data;

// Colour number, then 420 when the colour is a true colour.
WriteResult write_style_color(DxfTextWriter& w, const Color& c) {
  DXF_TRY(w.write_aci_color(62, c));
  if (c.is_true_color()) DXF_TRY(w.write_i32(420, wrapping_i32(c.true_color_value())));
  return {};
}

// Upper limit on the borders written for one cell style. A style that holds 8 borders is written
// with a count of 6 followed by its first six; one that holds 4 is written with all 4.
constexpr std::size_t kMaxGridFormats = 6;

// Writes one cell style as two bracketed blocks, TABLEFORMAT and then CELLSTYLE, with the content
// format, margins and borders nested inside the first. Codes 90 to 94, 300 and 340 are reused from
// block to block, so a group moved across a BEGIN or END string changes its meaning. The id and
// the name come last, in the CELLSTYLE block.
WriteResult write_cell_style(DxfTextWriter& w, const objects::NamedTableCellStyle& c) {
  DXF_TRY(w.write_string(300, "CELLSTYLE"));
  DXF_TRY(w.write_string(1, "TABLEFORMAT_BEGIN"));
  DXF_TRY(w.write_i32(90, wrapping_i32(c.cell_style_type)));
  DXF_TRY(w.write_i16(170, c.data_flags));
  // With data_flags at zero the table format holds just its type (90) and the zero itself (170),
  // and the closing string follows at once. The flag is written before the test, so the output
  // shows whether the long part is present.
  if (c.data_flags != 0) {
    DXF_TRY(w.write_i32(91, wrapping_i32(c.property_overrides)));
    DXF_TRY(w.write_i32(92, wrapping_i32(c.merge_flags)));
    DXF_TRY(write_style_color(w, c.background_color));
    DXF_TRY(w.write_i32(93, wrapping_i32(c.content_layout)));
    DXF_TRY(w.write_string(300, "CONTENTFORMAT"));
    DXF_TRY(w.write_string(1, "CONTENTFORMAT_BEGIN"));
    DXF_TRY(w.write_i32(90, wrapping_i32(c.format_overrides)));
    DXF_TRY(w.write_i32(91, wrapping_i32(c.format_flags)));
    DXF_TRY(w.write_i32(92, wrapping_i32(c.value_data_type)));
    DXF_TRY(w.write_i32(93, wrapping_i32(c.value_unit_type)));
    DXF_TRY(w.write_string(300, c.value_format));
    DXF_TRY(w.write_double(40, c.rotation));
    DXF_TRY(w.write_double(140, c.block_scale));
    DXF_TRY(w.write_i32(94, wrapping_i32(c.alignment)));
    DXF_TRY(write_style_color(w, c.content_color));
    DXF_TRY(w.write_handle(340, c.text_style_handle));
    DXF_TRY(w.write_double(144, c.text_height));
    DXF_TRY(w.write_string(309, "CONTENTFORMAT_END"));
    DXF_TRY(w.write_i16(171, c.margin_overrides));
    // The 171 value is written even when it is zero and announces whether a margin block follows.
    // Inside the block every margin uses code 40, so only their order in c.margins tells them
    // apart.
    if (c.margin_overrides != 0) {
      DXF_TRY(w.write_string(301, "MARGIN"));
      DXF_TRY(w.write_string(1, "CELLMARGIN_BEGIN"));
      for (const double m : c.margins) DXF_TRY(w.write_double(40, m));
      DXF_TRY(w.write_string(309, "CELLMARGIN_END"));
    }
    // The same limited number serves as the written count and as the loop bound, so the 94 group
    // cannot promise more borders than the loop visits.
    const std::size_t grids = std::min(c.borders.size(), kMaxGridFormats);
    DXF_TRY(w.write_i32(94, clamped_i32(grids)));
    for (std::size_t i = 0; i < grids; ++i) {
      const objects::CellStyleBorder& b = c.borders[i];
      if (b.edge_flags != 0) {
        DXF_TRY(w.write_i32(95, wrapping_i32(b.edge_flags)));
        DXF_TRY(w.write_string(302, "GRIDFORMAT"));
        DXF_TRY(w.write_string(1, "GRIDFORMAT_BEGIN"));
        // The override word, then the line type; 93 says invisibility, as the record stores it.
        DXF_TRY(w.write_i32(90, wrapping_i32(b.overrides)));
        DXF_TRY(w.write_i32(91, b.border_type));
        DXF_TRY(write_style_color(w, b.color));
        DXF_TRY(w.write_i32(92, b.line_weight.dxf_value()));
        DXF_TRY(w.write_handle(340, b.linetype_handle));
        DXF_TRY(w.write_i32(93, b.visible ? 0 : 1));
        DXF_TRY(w.write_double(40, b.double_line_spacing));
      }
      DXF_TRY(w.write_string(309, "GRIDFORMAT_END"));
    }
  }
  DXF_TRY(w.write_string(309, "TABLEFORMAT_END"));
  DXF_TRY(w.write_string(1, "CELLSTYLE_BEGIN"));
  DXF_TRY(w.write_i32(90, wrapping_i32(c.id)));
  DXF_TRY(w.write_i32(91, wrapping_i32(c.style_kind)));
  DXF_TRY(w.write_string(300, c.name));
  return w.write_string(309, "CELLSTYLE_END");
}

// Joins a day number and the milliseconds within that day into one real number, the day fraction
// being milliseconds / 86400000. Day 2451545 with 21600000 ms gives 2451545.25. Both parts are
// converted to double before the division, because an integer division would drop the fraction.
double julian_date(std::int32_t day, std::int32_t milliseconds) {
  return static_cast<double>(day) + static_cast<double>(milliseconds) / 86400000.0;
}

// Writes the groups that follow the subclass marker, which write_data_object has already put out
// through write_object_head. The branch is chosen at compile time for each alternative of the
// variant. An alternative without a branch of its own lands in the last one, writes nothing and
// still reports success, so a new kind that has a body needs a branch here.
WriteResult write_data_body(DxfTextWriter& w, const objects::DataObjectData& body) {
  return std::visit(
      [&w](const auto& d) -> WriteResult {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, data::BreakData>) {
          DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(d.short_value)));
          DXF_TRY(w.write_handle(330, d.first_handle));
          DXF_TRY(w.write_i32(90, clamped_i32(d.references.size())));
          for (const auto& r : d.references) {
            DXF_TRY(w.write_string(100, "AcDbBreakPointRef"));
            DXF_TRY(w.write_i32(71, wrapping_i32(r.first_long)));
            DXF_TRY(w.write_i16(72, static_cast<std::int16_t>(r.second_short)));
            DXF_TRY(w.write_i32(91, wrapping_i32(r.second_long)));
            DXF_TRY(w.write_point3(10, r.first_point));
            DXF_TRY(w.write_point3(11, r.second_point));
          }
          return {};
        } else if constexpr (std::is_same_v<T, data::CellStyleMap>) {
          DXF_TRY(w.write_i32(90, clamped_i32(d.entries.size())));
          for (const auto& c : d.entries) DXF_TRY(write_cell_style(w, c));
          return {};
        } else if constexpr (std::is_same_v<T, data::IdBuffer>) {
          // No count is written for these handles: each is a 330 group of its own, and an empty
          // buffer adds nothing after the marker.
          for (const Handle h : d.handles) DXF_TRY(w.write_handle(330, h));
          return {};
        } else if constexpr (std::is_same_v<T, data::Index>) {
          return w.write_double(40, julian_date(d.julian_day, d.milliseconds));
        } else if constexpr (std::is_same_v<T, data::LayerIndex>) {
          DXF_TRY(w.write_double(40, julian_date(d.julian_day, d.milliseconds)));
          // The head writes at most one marker, so the second one of a layer index is written
          // here, after the date and before the entries.
          DXF_TRY(w.write_string(100, "AcDbLayerIndex"));
          DXF_TRY(w.write_i32(90, 0));
          for (const auto& e : d.entries) {
            DXF_TRY(w.write_string(8, e.name));
            DXF_TRY(w.write_handle(360, e.handle));
            DXF_TRY(w.write_i32(90, e.index));
          }
          return {};
        } else if constexpr (std::is_same_v<T, data::TableGeometry>) {
          // These two counts go out as stored, while the 92 count comes from the cell list and
          // therefore matches the loop below.
          DXF_TRY(w.write_i32(90, wrapping_i32(d.first_count)));
          DXF_TRY(w.write_i32(91, wrapping_i32(d.second_count)));
          DXF_TRY(w.write_i32(92, clamped_i32(d.cells.size())));
          for (const auto& c : d.cells) {
            DXF_TRY(w.write_i32(93, wrapping_i32(c.flags)));
            DXF_TRY(w.write_double(40, c.width));
            DXF_TRY(w.write_double(41, c.height));
            DXF_TRY(w.write_handle(330, c.handle));
            DXF_TRY(w.write_i32(94, clamped_i32(c.contents.size())));
            for (const auto& g : c.contents) {
              DXF_TRY(w.write_point3(10, g.first_point));
              DXF_TRY(w.write_point3(11, g.second_point));
              // The four extents take codes 43 to 46 in order, so extents[2] goes out under 45.
              for (int k = 0; k < 4; ++k) DXF_TRY(w.write_double(43 + k, g.extents[static_cast<std::size_t>(k)]));
              DXF_TRY(w.write_i32(95, wrapping_i32(g.flags)));
            }
          }
          return {};
        } else {
          return {};  // the kinds without a body
        }
      },
      body);
}

// This table, the markers and the type numbers below are parallel: component_kind() indexes all
// three, so their order must agree with it and a new kind needs an entry in each. Index 4, for
// example, gives LSINTERNALCOMPONENT, AcDbLSInternalComponent and type 6.
constexpr std::string_view kComponentNames[] = {"LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT",
                                                "LSSTROKEPATTERNCOMPONENT", "LSPOINTCOMPONENT",
                                                "LSINTERNALCOMPONENT"};
constexpr std::string_view kComponentMarkers[] = {"AcDbLSSymbolComponent", "AcDbLSCompoundComponent",
                                                  "AcDbLSStrokePatternComponent", "AcDbLSPointComponent",
                                                  "AcDbLSInternalComponent"};
// The stored component types; 5 is not used.
constexpr std::int32_t kComponentTypes[] = {1, 2, 3, 4, 6};

WriteResult write_dgn_definition(DxfTextWriter& w, const objects::DgnLsDefinition& d) {
  DXF_TRY(w.write_string(100, "AcDbLSDefinition"));
  DXF_TRY(w.write_string(1, d.name));
  DXF_TRY(w.write_i32(90, wrapping_i32(d.first_value)));
  DXF_TRY(w.write_i32(91, wrapping_i32(d.second_value)));
  DXF_TRY(w.write_binary(310, d.identifier));
  DXF_TRY(w.write_bool(290, d.flag));
  DXF_TRY(w.write_double(40, d.first_real));
  DXF_TRY(w.write_double(41, d.second_real));
  DXF_TRY(w.write_i32(92, wrapping_i32(d.third_value)));
  // Codes 291 to 294 carry the four array flags; 290 was used for the single flag above.
  for (int k = 0; k < 4; ++k) DXF_TRY(w.write_bool(291 + k, d.flags[static_cast<std::size_t>(k)]));
  DXF_TRY(w.write_handle(340, d.root_component));
  return write_extra_groups(w, d.kept_groups);
}

// Writes the part of a component that depends on its shape, between the common groups and the kept
// groups of write_dgn_component. The final branch takes whatever is not named before it and reads
// the fields of the internal component, so another shape needs its own branch ahead of it.
WriteResult write_dgn_component_data(DxfTextWriter& w, const objects::DgnLsComponentData& data) {
  return std::visit(
      [&w](const auto& d) -> WriteResult {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, objects::DgnLsSymbolComponent>) {
          DXF_TRY(w.write_double(41, d.first_real));
          DXF_TRY(w.write_double(42, d.second_real));
          DXF_TRY(w.write_bool(290, d.first_flag));
          DXF_TRY(w.write_bool(291, d.second_flag));
          return w.write_handle(340, d.symbol);
        } else if constexpr (std::is_same_v<T, objects::DgnLsCompoundComponent>) {
          // The entries have no count in front; each one is a 41 and 340 pair, and the pair must
          // stay together in that order.
          for (const auto& e : d.entries) {
            DXF_TRY(w.write_double(41, e.offset));
            DXF_TRY(w.write_handle(340, e.component));
          }
          return {};
        } else if constexpr (std::is_same_v<T, objects::DgnLsStrokePatternComponent>) {
          return write_dgn_stroke_pattern(w, d.pattern);
        } else if constexpr (std::is_same_v<T, objects::DgnLsPointComponent>) {
          // The symbol count precedes the stroke pattern handle, which is written once for the
          // whole component; only then do the symbols follow.
          DXF_TRY(w.write_i32(93, clamped_i32(d.symbols.size())));
          DXF_TRY(w.write_handle(340, d.stroke_pattern));
          for (const auto& s : d.symbols) {
            DXF_TRY(w.write_handle(341, s.symbol));
            for (int k = 0; k < 6; ++k) DXF_TRY(w.write_bool(290 + k, s.flags[static_cast<std::size_t>(k)]));
            // The three values take 92, 94 and 95. Code 93, which lies between them, holds the
            // symbol count above.
            DXF_TRY(w.write_i32(92, wrapping_i32(s.values[0])));
            DXF_TRY(w.write_i32(94, wrapping_i32(s.values[1])));
            DXF_TRY(w.write_i32(95, wrapping_i32(s.values[2])));
            for (int k = 0; k < 3; ++k) DXF_TRY(w.write_double(41 + k, s.reals[static_cast<std::size_t>(k)]));
            DXF_TRY(w.write_i32(96, wrapping_i32(s.last_value)));
          }
          return {};
        } else {
          // The shared stroke pattern comes first and uses flag codes 290 to 296, so this
          // component's own flag follows under 297.
          DXF_TRY(write_dgn_stroke_pattern(w, d.pattern));
          DXF_TRY(w.write_i32(96, wrapping_i32(d.first_value)));
          DXF_TRY(w.write_i32(97, wrapping_i32(d.second_value)));
          DXF_TRY(w.write_bool(297, d.flag));
          return w.write_i32(98, wrapping_i32(d.third_value));
        }
      },
      data.shape);
}

WriteResult write_dgn_component(DxfTextWriter& w, const objects::DgnLsComponent& c) {
  // One index selects the marker here and the type number below, and write_dgn_line_style uses the
  // same index for the record name. It must lie within 0 to 4, the range of the tables.
  const std::size_t kind = c.component_kind();
  DXF_TRY(w.write_string(100, kComponentMarkers[kind]));
  DXF_TRY(w.write_string(1, c.name));
  DXF_TRY(w.write_i32(90, wrapping_i32(c.value)));
  DXF_TRY(w.write_i32(91, kComponentTypes[kind]));
  DXF_TRY(w.write_binary(310, c.identifier));
  DXF_TRY(w.write_double(40, c.real));
  DXF_TRY(w.write_byte(280, c.byte));
  DXF_TRY(write_dgn_component_data(w, c.data));
  return write_extra_groups(w, c.kept_groups);
}

}  // namespace

// An empty marker means that the kind has no subclass line: the head is then written alone,
// without an empty 100 group.
WriteResult write_object_head(DxfTextWriter& w, const objects::DataObject& o, std::string_view marker) {
  DXF_TRY(write_own_object_head(w, o.dxf_name(), o));
  if (!marker.empty()) DXF_TRY(w.write_string(100, marker));
  return {};
}

WriteResult write_data_object(DxfSectionWriter& s, const objects::DataObject& o) {
  DXF_TRY(write_object_head(s.w, o, objects::DataObject::subclass_of(o.data_kind())));
  return write_data_body(s.w, o.data);
}

// Shared by the stroke pattern component and the internal component, which adds its own groups
// afterwards. The 93 count covers the strokes; each stroke is a fixed run of five flags (292 to
// 296), three reals (43 to 45) and two integers (94 and 95).
WriteResult write_dgn_stroke_pattern(DxfTextWriter& w, const objects::DgnLsStrokePattern& p) {
  DXF_TRY(w.write_bool(290, p.first_flag));
  DXF_TRY(w.write_bool(291, p.second_flag));
  DXF_TRY(w.write_i32(92, wrapping_i32(p.value)));
  DXF_TRY(w.write_double(41, p.first_real));
  DXF_TRY(w.write_double(42, p.second_real));
  DXF_TRY(w.write_byte(281, p.stroke_flags));
  DXF_TRY(w.write_i32(93, clamped_i32(p.strokes.size())));
  for (const auto& st : p.strokes) {
    for (int k = 0; k < 5; ++k) DXF_TRY(w.write_bool(292 + k, st.flags[static_cast<std::size_t>(k)]));
    for (int k = 0; k < 3; ++k) DXF_TRY(w.write_double(43 + k, st.reals[static_cast<std::size_t>(k)]));
    DXF_TRY(w.write_i32(94, wrapping_i32(st.values[0])));
    DXF_TRY(w.write_i32(95, wrapping_i32(st.values[1])));
  }
  return {};
}

WriteResult write_dgn_line_style(DxfSectionWriter& s, const objects::DgnLineStyle& o) {
  DxfTextWriter& w = s.w;
  if (const auto* d = std::get_if<objects::DgnLsDefinition>(&o.data)) {
    DXF_TRY(write_own_object_head(w, "LSDEFINITION", o));
    return write_dgn_definition(w, *d);
  }
  if (const auto* c = std::get_if<objects::DgnLsComponent>(&o.data)) {
    DXF_TRY(write_own_object_head(w, kComponentNames[c->component_kind()], o));
    return write_dgn_component(w, *c);
  }
  // Neither a definition nor a component, so the variant must hold a stored record. std::get
  // throws for anything else, which means a further alternative has to be handled above this line.
  const auto& kept = std::get<objects::DgnLsStoredRecord>(o.data);
  DXF_TRY(write_own_object_head(w, kept.dxf_name, o));
  DXF_TRY(write_extra_groups(w, kept.kept_groups));
  return write_handle_ref_list(w, kept.references);
}

bool stored_record_is_writable(const objects::StoredRecordObject& o) {
  return (o.pairs.has_value() || o.proxy.has_value()) && !is_unrestorable_assoc_object(o.dxf_name);
}

// Pairs win when a record has both forms: the proxy is used only if there are no pairs.
bool stored_record_is_proxy(const objects::StoredRecordObject& o) { return !o.pairs && o.proxy; }

WriteResult write_stored_record(DxfSectionWriter& s, const objects::StoredRecordObject& o, bool& written) {
  written = false;
  if (!stored_record_is_writable(o)) return {};
  // Set before the first group goes out, so it says that the record has a writable form, not that
  // the writing succeeded; the returned result tells that.
  written = true;
  // A record kept as DWG bits goes out as the proxy the CAD program itself makes of a record whose
  // class it cannot load.
  if (stored_record_is_proxy(o)) {
    DXF_TRY(write_own_object_head(s.w, "ACAD_PROXY_OBJECT", o));
    DXF_TRY(s.w.write_string(100, proxy_object_marker(s.version)));
    return write_proxy_payload(s.w, s.version, proxy_body_groups(*o.proxy, kProxyObjectClassId));
  }
  // From here on the pairs are present: a writable record has pairs or a proxy, and one with only
  // a proxy has returned above. The name and handle are written directly instead of through the
  // common head, so that the kept 102 groups can go between the handle and the owner.
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, o.dxf_name));
  DXF_TRY(w.write_handle(5, o.handle));
  // A record read from DXF keeps its leading 102 groups among its pairs: they precede the owner.
  const auto& pairs = *o.pairs;
  // Counts the pairs at the front that form complete 102 groups. With the pairs 102
  // "{ACAD_REACTORS", 330, 102 "}", 100 the search closes at index 2 and lead becomes 3, so the
  // owner is written just before the 100. Several groups in a row are all taken; a record that
  // starts with another code leaves lead at 0.
  std::size_t lead = 0;
  while (lead < pairs.size() && pairs[lead].first == 102 && pairs[lead].second.starts_with('{')) {
    std::size_t close = lead + 1;
    while (close < pairs.size() && !(pairs[close].first == 102 && pairs[close].second == "}")) ++close;
    // A group that is never closed does not count as leading: lead stays at its start, and its
    // pairs go out after the owner.
    if (close == pairs.size()) break;
    lead = close + 1;
  }
  for (std::size_t i = 0; i < lead; ++i) DXF_TRY(w.write_string(pairs[i].first, pairs[i].second));
  DXF_TRY(w.write_handle(330, o.owner));
  // Continues where the first loop stopped, so each kept pair is written exactly once and in its
  // stored order.
  for (std::size_t i = lead; i < pairs.size(); ++i) DXF_TRY(w.write_string(pairs[i].first, pairs[i].second));
  return {};
}

}  // namespace drevanto::io::dxf::writer
