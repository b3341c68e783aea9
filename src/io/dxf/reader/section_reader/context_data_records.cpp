#include "io/dxf/reader/section_reader/context_data_records.hpp"

#include "io/dxf/reader/section_reader/mleader_context_reader.hpp"
#include "io/dxf/reader/section_reader/object_frame.hpp"

#include <array>
#include <string>
#include <utility>

namespace drevanto::io::dxf::reader {

namespace {

using objects::ContextDataKind;
using objects::DimensionContextKind;

constexpr std::string_view kCtxObjectMarker = "AcDbObjectContextData";
constexpr std::string_view kCtxScaleMarker = "AcDbAnnotScaleObjectContextData";
constexpr std::uint64_t kCtxLeaderVertexCap = 100000;
constexpr std::uint64_t kCtxColumnHeightCap = 100000;

std::string ctx_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

ContextDataKind ctx_kind_of(std::string_view upper) {
  struct Row {
    std::string_view name;
    ContextDataKind kind;
  };
  static constexpr std::array<Row, 16> kRows{{
      {"ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", ContextDataKind::AnnotationScale},
      {"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS", ContextDataKind::BlockReference},
      {"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", ContextDataKind::Text},
      {"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", ContextDataKind::MText},
      {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", ContextDataKind::Dimension},
      {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", ContextDataKind::Dimension},
      {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", ContextDataKind::Dimension},
      {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", ContextDataKind::Dimension},
      {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", ContextDataKind::Dimension},
      {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", ContextDataKind::Dimension},
      {"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", ContextDataKind::MultiLeader},
      {"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", ContextDataKind::MTextAttribute},
      {"ACDB_LEADEROBJECTCONTEXTDATA_CLASS", ContextDataKind::Leader},
      {"ACDB_FCFOBJECTCONTEXTDATA_CLASS", ContextDataKind::FeatureControlFrame},
      {"ACDB_HATCHSCALECONTEXTDATA_CLASS", ContextDataKind::HatchScale},
      {"ACDB_HATCHVIEWCONTEXTDATA_CLASS", ContextDataKind::HatchView},
  }};
  for (const Row& r : kRows)
    if (r.name == upper) return r.kind;
  return ContextDataKind::Generic;
}

objects::BlockReferenceContextData ctx_read_block_reference(SubclassValueQueues& q) {
  constexpr std::string_view m = "AcDbBlkRefObjectContextData";
  objects::BlockReferenceContextData b;
  b.rotation = q.take_f64(m, 50);
  b.insertion_point.x = q.take_f64(m, 10);
  b.insertion_point.y = q.take_f64(m, 20);
  b.insertion_point.z = q.take_f64(m, 30);
  b.scale.x = q.take_f64(m, 41);
  b.scale.y = q.take_f64(m, 42);
  b.scale.z = q.take_f64(m, 43);
  return b;
}

objects::TextContextData ctx_read_text(SubclassValueQueues& q) {
  constexpr std::string_view m = "AcDbTextObjectContextData";
  objects::TextContextData t;
  t.horizontal_mode = q.take_i16(m, 70);
  t.rotation = q.take_f64(m, 50);
  t.insertion_point.x = q.take_f64(m, 10);
  t.insertion_point.y = q.take_f64(m, 20);
  t.alignment_point.x = q.take_f64(m, 11);
  t.alignment_point.y = q.take_f64(m, 21);
  return t;
}

objects::FeatureControlFrameContextData ctx_read_fcf(SubclassValueQueues& q) {
  constexpr std::string_view m = "AcDbFcfObjectContextData";
  objects::FeatureControlFrameContextData f;
  f.location = q.take_point3(m, 10);
  f.x_direction = q.take_point3(m, 11);
  return f;
}

objects::LeaderContextData ctx_read_leader(SubclassValueQueues& q, ContextItemBudget& budget) {
  constexpr std::string_view own = "AcDbLeaderObjectContextData";
  const std::string_view m = q.has_value(own, 70) ? own : kCtxScaleMarker;
  objects::LeaderContextData l;
  const std::uint64_t n = budget.items(q.take_i32(m, 70), kCtxLeaderVertexCap);
  for (std::uint64_t i = 0; i < n && budget.spend(); ++i) l.vertices.push_back(q.take_point3(m, 10));
  l.x_direction = q.take_point3(m, 11);
  l.flag290 = q.take_i32(m, 290) != 0;
  l.in_plane_offset = q.take_point3(m, 12);
  l.end_offset = q.take_point3(m, 13);
  return l;
}

// The frame's working state while the record's pairs are collected.
struct CtxCollection {
  SubclassValueQueues queues;
  std::string marker;
  ObjectFrameReader frame;
};

}  // namespace

objects::DimensionContextData read_dimension_context_data(SubclassValueQueues& q, std::string_view upper_name) {
  constexpr std::string_view m = "AcDbDimensionObjectContextData";
  objects::DimensionContextData d;
  d.block_handle = parse_handle(q.take_value(m, 2));
  d.flag293 = q.take_i32(m, 293) != 0;
  d.text_location.x = q.take_f64(m, 10);
  d.text_location.y = q.take_f64(m, 20);
  d.flag294 = q.take_i32(m, 294) != 0;
  d.value140 = q.take_f64(m, 140);
  d.flag298 = q.take_i32(m, 298) != 0;
  d.flag291 = q.take_i32(m, 291) != 0;
  d.flag70 = q.take_i32(m, 70) != 0;
  d.flag292 = q.take_i32(m, 292) != 0;
  d.flag71 = q.take_i32(m, 71) != 0;
  d.byte280 = static_cast<std::uint8_t>(q.take_i16(m, 280) & 0xFF);
  d.flag295 = q.take_i32(m, 295) != 0;
  d.flag296 = q.take_i32(m, 296) != 0;
  d.flag297 = q.take_i32(m, 297) != 0;

  if (upper_name == "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::RadialLarge;
    constexpr std::string_view own = "AcDbRadialDimensionLargeObjectContextData";
    d.first_point = q.take_point3(own, 12);
    d.second_point = q.take_point3(own, 13);
  } else if (upper_name == "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::Angular;
    d.first_point = q.take_point3("AcDbAngularDimensionObjectContextData", 11);
  } else if (upper_name == "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::Aligned;
    d.first_point = q.take_point3("AcDbAlignedDimensionObjectContextData", 11);
  } else if (upper_name == "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::Diametric;
    constexpr std::string_view own = "AcDbDiametricDimensionObjectContextData";
    d.first_point = q.take_point3(own, 11);
    d.second_point = q.take_point3(own, 12);
  } else if (upper_name == "ACDB_RADIMOBJECTCONTEXTDATA_CLASS") {
    d.sub_kind = DimensionContextKind::Radial;
    d.first_point = q.take_point3("AcDbRadialDimensionObjectContextData", 11);
  } else {
    d.sub_kind = DimensionContextKind::Ordinate;
    constexpr std::string_view own = "AcDbOrdinateDimensionObjectContextData";
    d.first_point.x = q.take_f64(own, 11);
    d.first_point.y = q.take_f64(own, 21);
    d.first_point.z = q.take_f64(own, 31);
    d.second_point.x = q.take_f64(own, 12);
    d.second_point.y = q.take_f64(own, 22);
    d.second_point.z = q.take_f64(own, 32);
  }
  return d;
}

objects::MTextContextData read_mtext_context_values(SubclassValueQueues& q, ContextItemBudget& budget,
                                                    std::string_view m) {
  objects::MTextContextData t;
  t.attachment = q.take_i32(m, 70);
  t.insertion_point = q.take_point3(m, 10);
  t.x_direction = q.take_point3(m, 11);
  for (std::size_t k = 0; k < 4; ++k) t.sizes[k] = q.take_f64(m, 40 + static_cast<std::int32_t>(k));
  t.column_type = q.take_i32(m, 71);
  if (t.column_type == 0) return t;
  objects::MTextColumnData c;
  c.count = q.take_i32(m, 72);
  c.width = q.take_f64(m, 44);
  c.gutter = q.take_f64(m, 45);
  const std::int32_t auto_height = q.take_i32(m, 73);
  const std::int32_t reversed = q.take_i32(m, 74);
  c.auto_height = auto_height != 0;
  c.flow_reversed = reversed != 0;
  if (auto_height == 0 && t.column_type == 2) {
    const std::uint64_t n = budget.items(c.count, kCtxColumnHeightCap);
    for (std::uint64_t i = 0; i < n && budget.spend(); ++i) c.heights.push_back(q.take_f64(m, 46));
  }
  t.columns = std::move(c);
  return t;
}

objects::MTextAttributeContextData read_mtext_attribute_context_data(SubclassValueQueues& q, ContextItemBudget& budget) {
  objects::MTextAttributeContextData a;
  constexpr std::string_view text_marker = "AcDbTextObjectContextData";
  const std::string_view t = q.has_value(text_marker, 70) ? text_marker : kCtxScaleMarker;
  a.horizontal_mode = q.take_i16(t, 70);
  a.rotation = q.take_f64(t, 50) * kDegreesToRadians;
  a.insertion_point.x = q.take_f64(t, 10);
  a.insertion_point.y = q.take_f64(t, 20);
  a.alignment_point.x = q.take_f64(t, 11);
  a.alignment_point.y = q.take_f64(t, 21);
  constexpr std::string_view attribute_marker = "AcDbMTextAttributeObjectContextData";
  const std::string_view am = q.has_value(attribute_marker, 290) ? attribute_marker : kCtxScaleMarker;
  a.enabled = q.take_i32(am, 290) != 0;
  if (!a.enabled || !q.has_value(kCtxObjectMarker, 70)) return a;
  objects::EmbeddedMTextContext e;
  e.class_version = q.take_i16(kCtxObjectMarker, 70);
  e.is_default = q.take_i32(kCtxObjectMarker, 290) != 0;
  e.scale_handle = q.take_handle(kCtxScaleMarker, 340);
  e.mtext = read_mtext_context_values(q, budget, kCtxScaleMarker);
  a.embedded = std::move(e);
  return a;
}

Result<objects::ObjectBox> read_object_context_data(SectionReader& sr, document::CadDocument& doc,
                                                    std::string_view record_name) {
  objects::ObjectContextData o;
  CtxCollection c;
  const std::string upper = ctx_upper(record_name);
  o.context_kind = ctx_kind_of(upper);
  entities::MultiLeaderContext mleader{};

  for (bool ended = false; !ended;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    if (p.code != 0) {
      auto framed = c.frame.take(sr, p, o);
      if (!framed) return Unexpected(framed.error());
      if (*framed) continue;
    }
    switch (p.code) {
      case 0:
        sr.stream.push_back(std::move(p));
        ended = true;
        continue;
      case 100: c.marker = std::move(p.value); continue;
      case 102: continue;  // another application's group marker
      case 300:
        if (o.context_kind == ContextDataKind::MultiLeader && std::string_view(p.value).starts_with("CONTEXT_DATA")) {
          if (auto r = read_mleader_context(sr, mleader); !r) return Unexpected(r.error());
          continue;
        }
        break;
      default: break;
    }
    c.queues.push(c.marker, p.code, std::move(p.value));
  }
  SubclassValueQueues& q = c.queues;
  ContextItemBudget budget(q.values_filed());
  o.class_version = q.take_i16(kCtxObjectMarker, 70);
  o.is_default = q.take_i32(kCtxObjectMarker, 290) != 0;
  o.scale_handle = parse_handle(q.take_value(kCtxScaleMarker, 340));

  switch (o.context_kind) {
    case ContextDataKind::AnnotationScale:
    case ContextDataKind::Generic: break;
    case ContextDataKind::BlockReference: o.data = ctx_read_block_reference(q); break;
    case ContextDataKind::Text: o.data = ctx_read_text(q); break;
    case ContextDataKind::FeatureControlFrame: o.data = ctx_read_fcf(q); break;
    case ContextDataKind::Leader: o.data = ctx_read_leader(q, budget); break;
    case ContextDataKind::MultiLeader: o.data = std::move(mleader); break;
    case ContextDataKind::MText: {
      constexpr std::string_view own = "AcDbMTextObjectContextData";
      o.data = read_mtext_context_values(q, budget, q.has_value(own, 70) ? own : kCtxScaleMarker);
      break;
    }
    case ContextDataKind::MTextAttribute: o.data = read_mtext_attribute_context_data(q, budget); break;
    case ContextDataKind::Dimension: o.data = read_dimension_context_data(q, upper); break;
    case ContextDataKind::HatchScale:
    case ContextDataKind::HatchView: {
      objects::HatchContextData h = read_hatch_context_data(q, budget);
      if (o.context_kind == ContextDataKind::HatchView) h.view = read_hatch_view_part(q);
      o.data = std::move(h);
      break;
    }
  }
  if (o.scale_handle != kNoHandle) doc.context_data_scales.insert_or_assign(o.handle, o.scale_handle);
  return objects::ObjectBox(std::move(o));
}

ObjectReadResult read_object_context_data_object(SectionReader& sr, const ObjectReadInput& in) {
  return read_object_context_data(sr, in.doc, in.record_name);
}

}  // namespace drevanto::io::dxf::reader
