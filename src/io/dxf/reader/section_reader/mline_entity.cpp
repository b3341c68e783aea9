// MLINE records: a table for the line's own groups, and the vertex list with its segments, which
// the 11 and 74 markers drive (the declared counts 72, 73, 74 and 75 are not used as counts).
#include "entities/mline.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using entities::MLine;

// None of these codes is claimed by MLineVertices::take or by the switch in read_mline_entity, so
// a pair has one destination.
constexpr std::array<FieldRow<MLine>, 5> kMLineFields{{
    {2, FieldKind::Text, &MLine::style_name},
    {10, FieldKind::Point, &MLine::start_point},
    {210, FieldKind::Point, &MLine::normal},
    {40, FieldKind::Real, &MLine::scale},
    {340, FieldKind::Handle, &MLine::style_handle},
}};

struct MLineVertices {
  // Refers to the entity's own vector, so the last vertex has to be finished before the entity is
  // moved away.
  std::vector<entities::MLineVertex>& out;
  bool open = false;
  PointAccumulator position, direction, miter;
  std::vector<entities::MLineSegment> segments;
  std::vector<double> parameters, fills;
  // A 74 raises segment_open, accept and pending together. The first makes the next 74 store the
  // segment, the second admits 41 values, the third makes finish_vertex store the last segment.
  // After a 75, area_fill sends 41 values to the fills.
  bool segment_open = false, accept = false, area_fill = false, pending = false;

  void finish_vertex() {
    if (!open) return;
    if (pending) segments.push_back({std::move(parameters), std::move(fills)});
    entities::MLineVertex v;
    v.segments = std::move(segments);
    v.position = position.complete() ? position.value() : Vector3{};
    // Incomplete vectors fall back to the X axis for direction and the Y axis for miter.
    v.direction = direction.complete() ? direction.value() : Vector3{1.0, 0.0, 0.0};
    v.miter = miter.complete() ? miter.value() : Vector3{0.0, 1.0, 0.0};
    out.push_back(std::move(v));
    segments.clear();
    // A moved-from vector has unspecified contents, so clearing is needed before reuse.
    parameters.clear();
    fills.clear();
    pending = false;
    open = false;
  }

  bool take(const DxfCodePair& p) {
    switch (p.code) {
      case 11:
        finish_vertex();
        position = direction = miter = {};
        segment_open = accept = area_fill = pending = false;
        open = true;
        position.take(p);
        return true;
      case 21: case 31:
        if (open) position.take(p);
        return true;
      case 12: case 22: case 32:
        if (open) direction.take(p);
        return true;
      case 13: case 23: case 33:
        if (open) miter.take(p);
        return true;
      case 74:
        // With 74=2, 41=0, 41=1.5, 74=1, 41=-2, the second 74 stores parameters 0 and 1.5, and
        // finish_vertex later stores -2. A 74 without values still yields an empty segment, which
        // keeps the segment positions aligned.
        if (segment_open) segments.push_back({std::move(parameters), std::move(fills)});
        parameters.clear();
        fills.clear();
        pending = segment_open = accept = true;
        area_fill = false;
        return true;
      case 75: area_fill = true; return true;
      case 41:
        if (!p.is_real()) return true;
        if (area_fill) fills.push_back(p.real);
        else if (accept) parameters.push_back(p.real);
        return true;
      case 42:
        if (p.is_real()) fills.push_back(p.real);
        return true;
      default: return false;
    }
  }
};

}  // namespace

EntityReadResult read_mline_entity(SectionReader& sr, const EntityReadInput&) {
  MLine e;
  e.style_element_count = 0;
  MLineVertices vertices{e.vertices};
  auto ok = read_entity_fields(sr, e, kMLineFields, [&](const DxfCodePair& p) -> Result<PairTaken> {
    if (vertices.take(p)) return PairTaken::Yes;
    const auto v = p.as_int16();
    switch (p.code) {
      case 70:
        if (v) e.justification = *v == 0 ? 0 : *v == 2 ? 2 : 1;
        return PairTaken::Yes;
      case 71:
        // Keeps the low four bits: 19 becomes 3.
        if (v) e.flags = static_cast<std::uint16_t>(*v & 0x0F);
        return PairTaken::Yes;
      case 73:
        if (v) e.style_element_count = static_cast<std::uint16_t>(*v);
        return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // No 11 follows the last vertex, so it is stored here.
  vertices.finish_vertex();
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
