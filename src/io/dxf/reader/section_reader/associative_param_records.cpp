// The action parameters of the associative framework: the plain, compound, point-reference, path,
// object, edge, face, vertex and view parameters and the view-representation hatch manager.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "entities/acis/dxf_text.hpp"
#include "entities/acis_data.hpp"
#include "io/dxf/reader/section_reader/associative_records.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;

namespace {

// Changes the type and not the bits: a negative value wraps modulo 2^32, so -1 in the file is
// stored as 4294967295.
std::uint32_t param_u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

constexpr std::string_view kParamSingleDep = "AcDbAssocSingleDependencyActionParam";
constexpr std::string_view kParamObject = "AcDbAssocObjectActionParam";

obj::AssocActionParamData read_param_head(const AssocRecord& rec) {
  obj::AssocActionParamData h;
  PairCursor c = rec.subclass_cursor("AcDbAssocActionParam");
  h.version = static_cast<std::uint16_t>(c.next_i32(90));
  // The second 90 is optional and is taken only when it is the very next entry. An unconditional
  // next_i32 would search past the name for a 90 and, on a miss, leave the cursor at the end, so
  // the name would come back empty.
  if (c.at_code(90)) h.param_long = param_u32(c.next_i32(90));
  h.param_name = c.next_string();
  return h;
}

// Walks the subclass in file order, since codes 90 and 330 come back with different meanings and
// only their position tells them apart. The head has its own subclass and cursor, so reading it
// last does not disturb the walk.
obj::AssocCompoundParamData read_param_compound(const AssocRecord& rec) {
  obj::AssocCompoundParamData d;
  PairCursor c = rec.subclass_cursor("AcDbAssocCompoundActionParam");
  d.compound_short_1 = static_cast<std::int16_t>(c.next_i32(90));
  d.compound_short_2 = static_cast<std::int16_t>(c.next_i32(90));
  // The stated count is cut to the entries left: with 1000 stated and 6 left, n is 6. A negative
  // count gives no handles.
  const std::size_t n = c.bounded_count(c.next_i32(90));
  d.compound_handles.reserve(n);
  for (std::size_t i = 0; i < n; ++i) d.compound_handles.push_back(c.next_handle(360));
  // The tail is optional. Its presence is judged only by entries being left after the handles, so
  // tail_present tells a stored tail of zeros from no tail at all.
  if (!c.at_end()) {
    d.tail_present = true;
    d.tail_short = static_cast<std::int16_t>(c.next_i32(90));
    d.tail_count = param_u32(c.next_i32(90));
    d.tail_handle = c.next_handle(330);
    if (d.tail_count != 0) {
      d.tail_handle_2 = c.next_handle(330);
      d.tail_long = param_u32(c.next_i32(90));
      d.tail_handle_3 = c.next_handle(330);
    }
  }
  d.head = read_param_head(rec);
  return d;
}

// The base part, the single dependency and the value of the kind's own subclass.
obj::AssocSingleDependencyParamData read_param_single(const AssocRecord& rec, std::string_view own) {
  obj::AssocSingleDependencyParamData d;
  d.head = read_param_head(rec);
  d.param_index = param_u32(rec.i32_at(kParamSingleDep, 90, 0));
  d.param_dependency_handle = rec.handle_at(kParamSingleDep, 330, 0);
  // This takes the first 90 of `own`. Callers whose further 90 values lie in the same subclass
  // must therefore begin at index 1.
  d.param_tail_long = param_u32(rec.i32_at(own, 90, 0));
  return d;
}

// The edge geometry: every value after the second 90 of the edge subclass.
std::vector<obj::AssocCurveValue> read_param_edge_curve(const AssocEntryList& list) {
  std::vector<obj::AssocCurveValue> out;
  std::size_t at = 0, seen = 0;
  // The increment runs before the test on `seen`, so `at` ends one past the second 90. For the
  // codes 90, 330, 90, 290, 40 it stops at 3, and the output then holds one Real from the 40.
  for (; at < list.size() && seen < 2; ++at)
    if (list[at].code == 90) ++seen;
  if (seen < 2) return out;
  using Tag = obj::AssocCurveValue::Tag;
  for (std::size_t i = at; i < list.size(); ++i) {
    obj::AssocCurveValue v;
    switch (list[i].code) {
      case 70:
        v.tag = Tag::Bool;
        v.flag = assoc_parse_f64(list[i].text).value_or(0.0) != 0.0;
        break;
      case 90:
        v.tag = Tag::Integer;
        v.integer = assoc_parse_i32(list[i].text).value_or(0);
        break;
      case 40:
        v.tag = Tag::Real;
        v.real = assoc_parse_f64(list[i].text).value_or(0.0);
        break;
      case 10:
        v.tag = Tag::Point;
        v.point.x = assoc_parse_f64(list[i].text).value_or(0.0);
        // The coordinates must follow one another directly: 20 right after 10, and 30 right after
        // that 20. The ++i consumes each one taken, so the outer loop does not meet it again.
        if (i + 1 < list.size() && list[i + 1].code == 20) {
          v.point.y = assoc_parse_f64(list[++i].text).value_or(0.0);
          if (i + 1 < list.size() && list[i + 1].code == 30) v.point.z = assoc_parse_f64(list[++i].text).value_or(0.0);
        }
        break;
      default: continue;
    }
    out.push_back(v);
  }
  return out;
}

// The SAT text of a parameter's solid body: every 1 then every 3 of "AcDbModelerGeometry", a line
// each, decoded when its 70 says the DXF character transform was applied.
std::string read_param_modeler_text(const AssocRecord& rec) {
  constexpr std::string_view kModeler = "AcDbModelerGeometry";
  std::string sat;
  // Lines are grouped by code and not by file order: lines stored as 1, 3, 1 are joined as both 1s
  // and then the 3.
  for (const std::int32_t code : {1, 3})
    for (const std::string_view line : rec.values(kModeler, code)) {
      if (!sat.empty()) sat += '\n';
      sat += line;
    }
  // Decoding runs once over the joined text, so it has to come after the loop. The terminator is
  // stripped last, for decoded and plain text alike.
  if (static_cast<std::int16_t>(rec.i32_at(kModeler, 70, 0)) == 1 && !sat.empty())
    sat = entities::acis::decode_dxf_acis_text(sat);
  return entities::AcisData::strip_sat_terminator(sat);
}

// Maps a canonical record name to the kind stored in the model and the subclass its own values
// come from. `own` is empty for kinds that read nothing from such a subclass.
struct ParamRow {
  std::string_view canonical;
  obj::AssocParamData::Kind kind;
  std::string_view own;  // the kind's own subclass
  std::uint8_t view_kind;
};

// The row with the empty name must stay last, because read_assoc_param_kind takes back() as its
// fallback. The array size counts it too.
constexpr std::array<ParamRow, 17> kParamRows = {{
    {"ASSOCACTIONPARAM", obj::AssocParamData::Kind::ActionParam, "", 0},
    {"ASSOCCOMPOUNDACTIONPARAM", obj::AssocParamData::Kind::Compound, "", 0},
    {"ASSOCPOINTREFACTIONPARAM", obj::AssocParamData::Kind::PointRef, "", 0},
    {"ASSOCOSNAPPOINTREFACTIONPARAM", obj::AssocParamData::Kind::OsnapPointRef, "ACDBASSOCOSNAPPOINTREFACTIONPARAM", 0},
    {"ASSOCPATHACTIONPARAM", obj::AssocParamData::Kind::Path, "AcDbAssocPathActionParam", 0},
    {"ASSOCOBJECTACTIONPARAM", obj::AssocParamData::Kind::Object, "AcDbAssocObjectActionParam", 0},
    {"ASSOCEDGEACTIONPARAM", obj::AssocParamData::Kind::Edge, "AcDbAssocEdgeActionParam", 0},
    {"ASSOCFACEACTIONPARAM", obj::AssocParamData::Kind::Face, "AcDbAssocFaceActionParam", 0},
    {"ASSOCVERTEXACTIONPARAM", obj::AssocParamData::Kind::Vertex, "AcDbAssocVertexActionParam", 0},
    {"ASSOCASMBODYACTIONPARAM", obj::AssocParamData::Kind::AsmBody, "AcDbAssocAsmbodyActionParam", 0},
    {"ASSOCVIEWBORDERACTIONPARAM", obj::AssocParamData::Kind::View, "AcDbAssocViewBorderActionParam", 0},
    {"ASSOCVIEWREPACTIONPARAM", obj::AssocParamData::Kind::View, "AcDbAssocViewRepActionParam", 1},
    {"ASSOCVIEWSYMBOLACTIONPARAM", obj::AssocParamData::Kind::View, "AcDbAssocViewSymbolActionParam", 2},
    {"ASSOCVIEWSTYLEACTIONPARAM", obj::AssocParamData::Kind::View, "AcDbAssocViewStyleActionParam", 3},
    {"ASSOCVIEWLABELACTIONPARAM", obj::AssocParamData::Kind::ViewLabel, "AcDbAssocViewLabelActionParam", 0},
    {"ASSOCVIEWREPHATCHACTIONPARAM", obj::AssocParamData::Kind::ViewRepHatch, "AcDbAssocViewRepHatchActionParam", 0},
    {"", obj::AssocParamData::Kind::ActionParam, "", 0},
}};

}  // namespace

// Finds the table row for the canonical name, then lets the row's kind decide which parts of the
// record are read. Only the fields of that kind are filled; the rest of the result keeps its
// defaults.
obj::AssocObjectData read_assoc_param_kind(const AssocKindInput& in) {
  using K = obj::AssocParamData::Kind;
  // A name that matches no row is read as a plain ActionParam, so just the head is taken.
  const ParamRow* row = &kParamRows.back();
  for (const ParamRow& r : kParamRows)
    if (r.canonical == in.canonical) {
      row = &r;
      break;
    }
  const AssocRecord& rec = in.rec;
  obj::AssocParamData p;
  p.kind = row->kind;
  switch (row->kind) {
    case K::ActionParam: p.head = read_param_head(rec); break;
    case K::Compound:
    case K::PointRef: p.compound = read_param_compound(rec); break;
    case K::OsnapPointRef:
      p.compound = read_param_compound(rec);
      p.osnap_short = static_cast<std::int16_t>(rec.i32_at(row->own, 90, 0));
      p.osnap_byte = static_cast<std::uint8_t>(rec.i32_at(row->own, 90, 1));
      p.osnap_param = rec.f64_at(row->own, 40, 0);
      break;
    case K::Path:
      p.compound = read_param_compound(rec);
      p.path_long = param_u32(rec.i32_at(row->own, 90, 0));
      break;
    case K::Object: p.single = read_param_single(rec, row->own); break;
    case K::Edge:
      p.single = read_param_single(rec, row->own);
      // Index 1, because read_param_single has already taken the first 90 as param_tail_long. With
      // 90 values of 0 and 17, the tail is 0 and the curve type 17. The curve values start after
      // this second 90.
      p.curve_type = rec.i32_at(row->own, 90, 1);
      p.curve_kind = obj::curve_kind_of(p.curve_type);
      p.edge_handle = rec.handle_at(row->own, 330, 0);
      p.edge_flag = rec.i32_at(row->own, 290, 0) != 0;
      p.curve_values = read_param_edge_curve(rec.list(row->own));
      break;
    case K::Face:
      p.single = read_param_single(rec, row->own);
      p.face_long = param_u32(rec.i32_at(row->own, 90, 1));
      break;
    case K::Vertex:
      p.single = read_param_single(rec, row->own);
      p.vertex_point = rec.first_point3(row->own, 10);
      break;
    case K::AsmBody:
      p.single = read_param_single(rec, row->own);
      p.asm_body.sat_text = read_param_modeler_text(rec);
      break;
    case K::View:
      p.single = read_param_single(rec, kParamObject);
      p.view_param_kind = row->view_kind;
      p.view_param_short = static_cast<std::int16_t>(rec.i32_at(row->own, 70, 0));
      break;
    case K::ViewLabel:
      p.single = read_param_single(rec, kParamObject);
      p.label_short_1 = static_cast<std::int16_t>(rec.i32_at(row->own, 70, 0));
      p.label_short_2 = static_cast<std::int16_t>(rec.i32_at(row->own, 70, 1));
      p.label_point = Vector2{rec.f64_at(row->own, 210, 0), rec.f64_at(row->own, 220, 0)};
      p.label_byte = static_cast<std::uint8_t>(rec.i32_at(row->own, 280, 0));
      break;
    case K::ViewRepHatch:
      p.single = read_param_single(rec, kParamObject);
      p.hatch_param_short = static_cast<std::int16_t>(rec.i32_at(row->own, 70, 0));
      p.hatch_param_point = rec.first_point3(row->own, 210);
      // Both 90s count from index 0 here, since the single part took its tail from the object
      // subclass and not from `own`.
      p.hatch_param_long_1 = param_u32(rec.i32_at(row->own, 90, 0));
      p.hatch_param_long_2 = param_u32(rec.i32_at(row->own, 90, 1));
      break;
  }
  return p;
}

// Pulls the items in file order with one cursor. Each item is two 160s, a 90 and a 330; the two
// ids share a code, so the order of the calls decides which is which.
obj::AssocObjectData read_assoc_view_rep_hatch_manager_kind(const AssocKindInput& in) {
  obj::ViewRepHatchManagerData d;
  PairCursor c = in.rec.subclass_cursor("AcDbAssocViewRepHatchManager");
  d.hatch_manager_short = static_cast<std::int16_t>(c.next_i32(70));
  const std::size_t n = c.bounded_count(c.next_i32(90));
  d.hatch_items.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    obj::AssocViewRepHatchManagerItem item;
    item.hatch_item_id_1 = static_cast<std::uint64_t>(c.next_int64());
    item.hatch_item_id_2 = static_cast<std::uint64_t>(c.next_int64());
    item.hatch_item_long = param_u32(c.next_i32(90));
    item.hatch_item_handle = c.next_handle(330);
    d.hatch_items.push_back(item);
  }
  d.compound = read_param_compound(in.rec);
  return d;
}

}  // namespace drevanto::io::dxf::reader
