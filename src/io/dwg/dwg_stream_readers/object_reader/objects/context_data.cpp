#include "io/dwg/dwg_stream_readers/object_reader/objects/context_data.hpp"

#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/entities/multileader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;

objects::MTextContextData read_mtext_context(DwgMergedReader& r) {
  objects::MTextContextData m;
  m.attachment = bl(r);
  m.insertion_point = bd3(r);
  m.x_direction = bd3(r);
  for (double& v : m.sizes) v = bd(r);
  m.column_type = bl(r);
  if (m.column_type == 0) return m;
  objects::MTextColumnData c;
  c.count = bl(r);
  c.width = bd(r);
  c.gutter = bd(r);
  c.auto_height = b(r);
  c.flow_reversed = b(r);
  if (m.column_type == 2 && !c.auto_height) {
    const std::int64_t n = list_count(r, std::max(c.count, 0), {.main = least::kBD});
    c.heights.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n && !r.any_error(); ++i) c.heights.push_back(bd(r));
  }
  m.columns = std::move(c);
  return m;
}

}  // namespace

std::optional<objects::ObjectContextData> read_object_context_data(DwgMergedReader& r, std::string_view upper_name,
                                                                   DwgVersion version) {
  using objects::ContextDataKind;
  ContextDataKind kind;
  if (upper_name == "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::AnnotationScale;
  } else if (upper_name == "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::MText;
  } else if (upper_name == "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS") {
    kind = ContextDataKind::MultiLeader;
  } else {
    return std::nullopt;
  }
  objects::ObjectContextData o;
  o.context_kind = kind;
  o.class_version = bs(r);
  o.is_default = b(r);
  o.scale_handle = h(r);
  switch (kind) {
    case ContextDataKind::AnnotationScale: break;
    case ContextDataKind::MText: o.data = read_mtext_context(r); break;
    case ContextDataKind::MultiLeader: o.data = read_multileader_context(r, version, true); break;
    default: break;
  }
  return o;
}

}  // namespace drevanto::io::dwg
