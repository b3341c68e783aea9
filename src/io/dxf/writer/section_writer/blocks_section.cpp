#include "io/dxf/writer/section_writer/blocks_section.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include "document/cad_document.hpp"
#include "entities/entity.hpp"
#include "entities/surface.hpp"
#include "entities/viewport.hpp"
#include "parallel/pool.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"
#include "io/dxf/writer/section_writer/entities/extra_handles.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// "*Paper_Space" itself (any case): its entities, like model space's, go to ENTITIES.
bool is_first_paper_space(const tables::BlockRecord& b) { return equals_ascii_ci(b.name, "*paper_space"); }

WriteResult write_block_begin(DxfSectionWriter& s, const tables::BlockRecord& b, bool paper) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "BLOCK"));
  DXF_TRY(w.write_handle(5, b.block_entity_handle));
  DXF_TRY(w.write_handle(330, b.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (paper) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, "0"));
  DXF_TRY(w.write_string(100, "AcDbBlockBegin"));
  DXF_TRY(w.write_string(2, b.name));
  auto flags = static_cast<std::int16_t>(b.flags & (1 | 2 | 4 | 8 | 16));
  // A name beginning with "*" marks an anonymous block, except the two space names.
  if (!b.name.empty() && b.name.front() == '*' && !b.is_model_space() && !paper) flags |= 1;
  DXF_TRY(w.write_i16(70, flags));
  DXF_TRY(w.write_point3(10, b.base_point));
  DXF_TRY(w.write_string(3, b.name));
  DXF_TRY(w.write_string(1, b.xref_path));
  if (!b.description.empty()) DXF_TRY(w.write_string(4, b.description));
  return {};
}

WriteResult write_block_end(DxfSectionWriter& s, const tables::BlockRecord& b, bool paper) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "ENDBLK"));
  DXF_TRY(w.write_handle(5, b.block_end_handle));
  DXF_TRY(w.write_handle(330, b.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (paper) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, "0"));
  return w.write_string(100, "AcDbBlockEnd");
}

WriteResult write_entity_range(DxfSectionWriter& s, std::span<const Handle> handles, Handle owner,
                               const document::CadDocument& doc) {
  for (const Handle h : handles) {
    const entities::Entity* e = doc.get_entity(h);
    if (e == nullptr) continue;
    const DxfTextWriter::Mark mark = s.w.mark();
    WriteResult r = write_entity_record(s, *e, owner, doc);
    if (!r && r.error().kind() == DxfError::Kind::NotImplemented) {
      // One kind without a record layout must not cost the rest of the drawing.
      s.w.rewind(mark);
      ++s.unwritten_entities[static_cast<std::uint16_t>(e->kind())];
      continue;
    }
    if (!r && r.error().kind() == DxfError::Kind::InvalidFormat) {
      // A value this record cannot carry costs only the record, never a corrupt file.
      s.w.rewind(mark);
      s.left_out_entities.push_back({e->handle(), static_cast<std::uint16_t>(e->kind()), r.error().text()});
      continue;
    }
    DXF_TRY(r);
  }
  return {};
}

// Long lists are formatted in parts of this many entities, each into a text writer of its own on
// the pool, and the parts joined in list order; shorter lists are written in place.
constexpr std::size_t kPartEntities = 256;
// A shorter list is written in place: formatting it takes less than waking the pool.
constexpr std::size_t kParallelFloor = 16 * kPartEntities;
// Parts formatted before they are joined, per thread: bounds the text held twice.
constexpr std::size_t kPartsPerThread = 4;

struct ListPart {
  std::string text;
  std::optional<DxfTextWriter> w;
  std::optional<DxfSectionWriter> s;
  WriteResult result;
  Handle first_invented = 0;
};

// The parts give the same bytes as writing in place: each part starts from the invented handle
// the parts before it are expected to leave, and a part that fails, takes another number of
// handles than expected or would pass the size limit is written again in place, with the rest
// of the list, so that the output and the error are those of the sequential writer.
WriteResult write_entity_list(DxfSectionWriter& s, const tables::BlockRecord& b, const document::CadDocument& doc) {
  const std::span<const Handle> handles(b.entity_handles);
  const std::size_t threads = parallel::thread_count();
  if (!s.parallel_lists || handles.size() < kParallelFloor || threads < 2) return write_entity_range(s, handles, b.handle, doc);

  const std::size_t part_count = (handles.size() + kPartEntities - 1) / kPartEntities;
  const std::size_t wave = threads * kPartsPerThread;
  const auto part_handles = [&](std::size_t part) {
    const std::size_t first = part * kPartEntities;
    return handles.subspan(first, std::min(kPartEntities, handles.size() - first));
  };
  // The lists the parts fill start empty in each copy of the state; they are joined into these.
  auto unwritten = std::move(s.unwritten_entities);
  auto left_out = std::move(s.left_out_entities);
  auto acds = std::move(s.acds_records);
  s.unwritten_entities.clear();
  s.left_out_entities.clear();
  s.acds_records.clear();
  const auto restore = [&] {
    for (const auto& [kind, n] : s.unwritten_entities) unwritten[kind] += n;
    for (auto& left : s.left_out_entities) left_out.push_back(std::move(left));
    for (auto& record : s.acds_records) acds.push_back(std::move(record));
    s.unwritten_entities = std::move(unwritten);
    s.left_out_entities = std::move(left_out);
    s.acds_records = std::move(acds);
  };

  for (std::size_t done = 0; done < part_count;) {
    const std::size_t count = std::min(wave, part_count - done);
    const std::unique_ptr<ListPart[]> parts(new ListPart[count]);
    Handle expected = s.next_invented_handle;
    for (std::size_t i = 0; i < count; ++i) {
      parts[i].first_invented = expected;
      for (const Handle h : part_handles(done + i))
        if (const entities::Entity* e = doc.get_entity(h)) expected += entity_extra_handles(*e, s.version);
    }
    parallel::parallel_for(0, count, 1, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        ListPart& p = parts[i];
        p.text.reserve(kPartEntities * 256);
        p.w.emplace(p.text, s.w.encoding());
        if (s.w.tracking()) p.w->track_references();
        p.w->set_size_limit(s.w.size_limit());
        p.s.emplace(*p.w, static_cast<const SectionState&>(s));
        p.s->next_invented_handle = p.first_invented;
        p.result = write_entity_range(*p.s, part_handles(done + i), b.handle, doc);
      }
    });
    for (std::size_t i = 0; i < count; ++i) {
      ListPart& p = parts[i];
      const bool clean = p.result.has_value() && p.first_invented == s.next_invented_handle &&
                         p.text.size() <= s.w.size_limit() - std::min(s.w.size_limit(), s.w.buffer().size());
      if (!clean) {
        const std::size_t first = (done + i) * kPartEntities;
        const WriteResult r = write_entity_range(s, handles.subspan(first), b.handle, doc);
        restore();
        return r;
      }
      s.w.append_part(*p.w);
      s.next_invented_handle = p.s->next_invented_handle;
      for (const auto& [kind, n] : p.s->unwritten_entities) unwritten[kind] += n;
      for (auto& left : p.s->left_out_entities) left_out.push_back(std::move(left));
      for (auto& record : p.s->acds_records) acds.push_back(std::move(record));
      p.s.reset();
      p.w.reset();
      std::string().swap(p.text);
    }
    done += count;
  }
  restore();
  return {};
}

constexpr std::string_view kLoftReferencesApp = "TALVERIN_LOFT_REFERENCES";
constexpr std::int16_t kLastViewportId = 32767;

const entities::Viewport* viewport_at(const document::CadDocument& doc, Handle h) {
  const entities::Entity* e = doc.get_entity(h);
  if (e == nullptr || e->kind() != entities::EntityType::Viewport) return nullptr;
  return static_cast<const entities::Viewport*>(e);
}

}  // namespace

xdata::ExtendedDataRecord loft_references_app_record() {
  return xdata::ExtendedDataRecord{std::string(kLoftReferencesApp), {}};
}

std::vector<xdata::ExtendedDataRecord> surface_output_xdata(const entities::Surface& surface) {
  std::vector<xdata::ExtendedDataRecord> records = surface.common.extended_data.records;
  const auto* loft = std::get_if<entities::LoftedSurfaceParameters>(&surface.parameters);
  if (surface.surface_kind != entities::SurfaceKind::Lofted || loft == nullptr) return records;

  // Only the first record of the name is the one the references live in.
  const auto stale = std::ranges::find(records, kLoftReferencesApp, &xdata::ExtendedDataRecord::application_name);
  if (stale != records.end()) records.erase(stale);

  const auto& sections = loft->cross_section_handles;
  const auto& guides = loft->guide_handles;
  if (sections.empty() && guides.empty() && !loft->path_handle) return records;
  using xdata::XDataValue;
  xdata::ExtendedDataRecord refs = loft_references_app_record();
  refs.values.reserve(4 + sections.size() + guides.size() + 1);
  refs.values.push_back(XDataValue::int16(1));
  refs.values.push_back(XDataValue::int32(static_cast<std::int32_t>(sections.size())));
  refs.values.push_back(XDataValue::int32(static_cast<std::int32_t>(guides.size())));
  refs.values.push_back(XDataValue::int32(loft->path_handle ? 1 : 0));
  for (const Handle h : sections) refs.values.push_back(XDataValue::handle(h));
  for (const Handle h : guides) refs.values.push_back(XDataValue::handle(h));
  if (loft->path_handle) refs.values.push_back(XDataValue::handle(*loft->path_handle));
  records.push_back(std::move(refs));
  return records;
}

WriteResult write_entity_record(DxfSectionWriter& s, const entities::Entity& e, Handle owner,
                                const document::CadDocument&) {
  DXF_TRY(write_entity_body(s, e, owner));
  if (writes_own_xdata(e.kind())) return {};
  if (e.kind() == entities::EntityType::Surface) {
    const auto& surface = static_cast<const entities::Surface&>(e);
    if (surface.surface_kind == entities::SurfaceKind::Lofted) return write_xdata(s.w, surface_output_xdata(surface));
  }
  return write_xdata(s.w, e.common().extended_data.records);
}

void assign_viewport_ids(DxfSectionWriter& s, std::span<const Handle> entity_handles,
                         const document::CadDocument& doc) {
  std::vector<bool> used(static_cast<std::size_t>(kLastViewportId) + 1, false);
  for (const Handle h : entity_handles) {
    const auto* v = viewport_at(doc, h);
    if (v == nullptr) continue;
    const auto stored = static_cast<std::int16_t>(v->id);
    if (stored > 0) used[static_cast<std::size_t>(stored)] = true;
  }
  std::int32_t candidate = 1;
  bool exhausted = false;
  for (const Handle h : entity_handles) {
    const auto* v = viewport_at(doc, h);
    if (v == nullptr || v->id != 0) continue;
    std::int16_t given = 0;
    if (!exhausted) {
      while (candidate < kLastViewportId && used[static_cast<std::size_t>(candidate)]) ++candidate;
      if (candidate == kLastViewportId) {
        // The last candidate is given only when free; either way the ids are used up.
        if (!used[static_cast<std::size_t>(kLastViewportId)]) given = kLastViewportId;
        exhausted = true;
      } else {
        given = static_cast<std::int16_t>(candidate++);
      }
    }
    s.viewport_ids.insert_or_assign(h, given);
  }
}

WriteResult write_blocks_section(DxfSectionWriter& s, const document::CadDocument& doc) {
  DXF_TRY(s.w.write_string(0, "SECTION"));
  DXF_TRY(s.w.write_string(2, "BLOCKS"));
  for (const auto& [key, b] : doc.block_records) {
    const bool paper = b.is_paper_space();
    if (paper) assign_viewport_ids(s, b.entity_handles, doc);
    DXF_TRY(write_block_begin(s, b, paper));
    if (!b.is_model_space() && !is_first_paper_space(b)) {
      const std::uint8_t saved = s.paper_space;
      if (paper) s.paper_space = 1;
      const WriteResult r = write_entity_list(s, b, doc);
      s.paper_space = saved;
      DXF_TRY(r);
    }
    DXF_TRY(write_block_end(s, b, paper));
  }
  return s.w.write_string(0, "ENDSEC");
}

WriteResult write_entities_section(DxfSectionWriter& s, const document::CadDocument& doc) {
  DXF_TRY(s.w.write_string(0, "SECTION"));
  DXF_TRY(s.w.write_string(2, "ENTITIES"));
  s.paper_space = 0;
  if (const auto* model = doc.block_records.get("*Model_Space")) DXF_TRY(write_entity_list(s, *model, doc));
  s.paper_space = 1;
  if (const auto* paper = doc.block_records.get("*Paper_Space")) {
    assign_viewport_ids(s, paper->entity_handles, doc);
    const WriteResult r = write_entity_list(s, *paper, doc);
    s.paper_space = 0;
    DXF_TRY(r);
  }
  s.paper_space = 0;
  return s.w.write_string(0, "ENDSEC");
}

}  // namespace drevanto::io::dxf::writer
