#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/release_proxies.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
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

}  // namespace

WriteResult write_entity_range(DxfSectionWriter& s, std::span<const Handle> handles, Handle owner,
                               const document::CadDocument& doc, std::span<const entities::Entity* const> resolved) {
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const entities::Entity* e = resolved.empty() ? doc.get_entity(handles[i]) : resolved[i];
    if (e == nullptr) continue;
    const DxfTextWriter::Mark mark = s.w.mark();
    const std::size_t models_mark = s.models_left_empty.size();
    WriteResult r = write_entity_record(s, *e, owner, doc);
    // A record taken back takes back what it noted.
    if (!r) s.models_left_empty.resize(models_mark);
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

namespace {

// Long lists are formatted in parts of this many entities, each into a text writer of its own on
// the pool, and the parts joined in list order; shorter lists are written in place.
constexpr std::size_t kPartEntities = 256;
// A shorter list is written in place: formatting it takes less than waking the pool.
constexpr std::size_t kParallelFloor = 16 * kPartEntities;

WriteResult write_entity_list(DxfSectionWriter& s, const tables::BlockRecord& b, const document::CadDocument& doc) {
  const std::span<const Handle> handles(b.entity_handles);
  if (!worth_writing_in_parts(s, handles.size(), kParallelFloor))
    return write_entity_range(s, handles, b.handle, doc);
  // Every part's count is taken before any part is formatted: the records it looks up are kept
  // for the formatting, which would look each up again (a look-up in a drawing of tens of
  // thousands of entities mostly misses the caches).
  std::vector<const entities::Entity*> resolved(handles.size());
  const auto invented = [&](std::size_t first, std::size_t last) {
    std::size_t n = 0;
    for (std::size_t k = first; k < last; ++k) {
      resolved[k] = doc.get_entity(handles[k]);
      if (resolved[k] != nullptr) n += entity_extra_handles(*resolved[k], s.version);
    }
    return n;
  };
  const auto write_range = [&](DxfSectionWriter& part, std::size_t first, std::size_t last) {
    return write_entity_range(part, handles.subspan(first, last - first), b.handle, doc,
                              std::span(resolved).subspan(first, last - first));
  };
  return write_in_parts(s, {handles.size(), kPartEntities, kPartEntities * 256, invented, write_range});
}

constexpr std::string_view kLoftReferencesApp = "TALVERIN_LOFT_REFERENCES";
constexpr std::int16_t kLastViewportId = 32767;

const entities::Viewport* viewport_at(const document::CadDocument& doc, Handle h) {
  const entities::Entity* e = doc.get_entity(h);
  if (e == nullptr || e->kind() != entities::EntityType::Viewport) return nullptr;
  return static_cast<const entities::Viewport*>(e);
}

}  // namespace

namespace {

// Parts formatted ahead of the next one to join: bounds the text held twice. A part held up by
// a slow one before it (a large table) leaves the others room to go on; at least two per thread.
// Four per thread held 4 MB more on fifteen threads and were no faster there; two per thread on
// eight were 2 ms slower.
constexpr std::size_t kPartsAhead = 32;
constexpr std::size_t kLeastPartsPerThread = 2;
// A writer that bounds the text held ahead takes as many parts as their reserves fit, at least
// these: on a small drawing the file, not the formatting, sets the pace, and parts formatted
// further ahead only wait for it in fresh pages (civil3dtools 18.0 → 16.1 MB, lwpolylines 13.4
// → 11.6 at 8 parts ahead on fifteen threads, in the same time; at 6 the heap's front of
// lwpolylines 5.7-5.9 MiB, not 5.8-6.2, again in the same time).
constexpr std::size_t kLeastPartsAhead = 6;
// A part kept apart is written in pieces of one size, cut when the next pair does not fit (or at
// a record begun within the last few hundred bytes). The pieces the file holds are freed and
// serve the parts that follow, whatever their sizes: texts of each part's own size, cut to size,
// left blocks and runs of every size that later parts did not fit, and the heap grew by them.
constexpr std::size_t kPartPieceRoom = 16384 - 1;  // the string's terminator takes the last byte
constexpr std::size_t kPartPieceBytes = kPartPieceRoom - 512;

struct WritePart {
  std::string text;
  std::optional<DxfTextWriter> w;
  std::optional<DxfSectionWriter> s;
  WriteResult result;
};

// The lists and counts of the state that the parts fill: each copy of the state starts them
// empty, and they are joined in part order.
struct PartLists {
  std::unordered_map<std::uint16_t, std::uint64_t> unwritten_entities;
  std::vector<SectionState::LeftOutEntity> left_out_entities;
  std::vector<std::pair<Handle, std::vector<std::uint8_t>>> acds_records;
  std::vector<SectionState::LeftOutObject> left_out_objects;
  std::uint64_t cut_connection_lists = 0;
  std::vector<SectionState::ModelLeftEmpty> models_left_empty;

  static PartLists take(SectionState& s) {
    PartLists lists{std::move(s.unwritten_entities), std::move(s.left_out_entities), std::move(s.acds_records),
                    std::move(s.left_out_objects), s.cut_connection_lists, std::move(s.models_left_empty)};
    s.unwritten_entities.clear();
    s.left_out_entities.clear();
    s.acds_records.clear();
    s.left_out_objects.clear();
    s.cut_connection_lists = 0;
    s.models_left_empty.clear();
    return lists;
  }
  void add(SectionState& part) {
    for (const auto& [kind, n] : part.unwritten_entities) unwritten_entities[kind] += n;
    for (auto& left : part.left_out_entities) left_out_entities.push_back(std::move(left));
    for (auto& record : part.acds_records) acds_records.push_back(std::move(record));
    for (auto& left : part.left_out_objects) left_out_objects.push_back(std::move(left));
    cut_connection_lists += part.cut_connection_lists;
    for (auto& model : part.models_left_empty) models_left_empty.push_back(std::move(model));
  }
  // Back into the state, after what the state itself took since `take`.
  void restore(SectionState& s) {
    add(s);
    s.unwritten_entities = std::move(unwritten_entities);
    s.left_out_entities = std::move(left_out_entities);
    s.acds_records = std::move(acds_records);
    s.left_out_objects = std::move(left_out_objects);
    s.cut_connection_lists = cut_connection_lists;
    s.models_left_empty = std::move(models_left_empty);
  }
};

}  // namespace

// The parts give the same bytes as writing in place: each part starts from the invented handle
// the parts before it are expected to leave, and a part that fails, takes another number of
// handles than expected or would pass the size limit is written again in place, with the rest
// of the items, so that the output and the error are those of the sequential writer.
bool worth_writing_in_parts(const DxfSectionWriter& s, std::size_t size, std::size_t floor) {
  return s.parallel_lists && size >= floor && parallel::thread_count() >= 2;
}

WriteResult write_in_parts(DxfSectionWriter& s, const PartedWrite& job) {
  if (job.count == 0) return {};
  const std::size_t part_items = std::max<std::size_t>(job.part_items, 1);
  const bool bounded = job.bounds.size() >= 2;
  const std::size_t part_count = bounded ? job.bounds.size() - 1 : (job.count + part_items - 1) / part_items;
  const std::size_t most_ahead = std::max(kPartsAhead, std::max<std::size_t>(parallel::thread_count(), 1) * kLeastPartsPerThread);
  const std::size_t window =
      std::clamp(s.w.parts_ahead_bytes() / std::max<std::size_t>(job.part_reserve, 1), kLeastPartsAhead, most_ahead);
  const auto first_of = [&](std::size_t part) { return bounded ? job.bounds[part] : part * part_items; };
  const auto last_of = [&](std::size_t part) {
    return bounded ? job.bounds[part + 1] : std::min(job.count, (part + 1) * part_items);
  };
  // The handles each part invents, counted on the pool: a count looks up every item's record,
  // which on the calling thread alone took as long as formatting the parts.
  std::vector<std::size_t> invented(part_count);
  if (!job.invents_none) {
    parallel::parallel_for(0, part_count, 1, [&](std::size_t first, std::size_t last) {
      for (std::size_t part = first; part < last; ++part) invented[part] = job.invented_handles(first_of(part), last_of(part));
    });
  }
  // The handle each part starts from.
  std::vector<Handle> first_invented(part_count);
  Handle expected = s.next_invented_handle;
  for (std::size_t i = 0; i < part_count; ++i) {
    first_invented[i] = expected;
    expected += invented[i];
  }
  PartLists joined = PartLists::take(s);
  // What every part starts from. The state itself changes as parts join, which they do while
  // later ones are formatted.
  const SectionState base = s;
  const bool tracking = s.w.tracking();
  const std::size_t size_limit = s.w.size_limit();
  const bool keep_apart = s.w.keeps_parts_apart();

  // Each part is flagged once formatted; whichever thread finds the next one to join formatted
  // joins it and those formatted after it, one thread at a time (`joining`). A lock around the
  // flags and a condition every part's end woke cost the eight threads of tika's blocks a fifth
  // of their time in waiting on each other.
  std::unique_ptr<std::atomic<bool>[]> formatted(new std::atomic<bool>[part_count]());
  // Part i is formatted in slot i % window, which the part `window` before it has left by then.
  std::unique_ptr<WritePart[]> slots(new WritePart[std::min(window, part_count)]);
  const auto slot = [&](std::size_t part) -> WritePart& { return slots[part % window]; };
  std::atomic<bool> joining{false};
  // The joining thread's own: the next part to join, and the part from which the rest is written
  // in place, once one does not join as it is.
  std::size_t next_join = 0;
  std::optional<std::size_t> in_place_from;
  // Published by the joining thread: the parts below `joined_upto` are joined and their slots
  // free, and the room a part reserves. Once the rest is to be written in place it is
  // `part_count`, which no part still to be formatted sees otherwise.
  std::atomic<std::size_t> joined_upto{0};
  // A part joined by copying has for room what the parts joined so far took on average, and an
  // eighth more (the parts hold about as many records each): one that outgrows it is copied as
  // it doubles. A part kept apart takes pieces instead.
  std::size_t joined_bytes = 0;
  // A few huge records do not make every later part reserve as much: past four times the fixed
  // reserve, a part grows as it needs.
  const auto room = [&] {
    if (next_join == 0) return job.part_reserve;
    const std::size_t average = joined_bytes / next_join;
    return std::min(average + average / 8 + 256, 4 * job.part_reserve);
  };
  std::atomic<std::size_t> part_room{job.part_reserve};
  // Joins the formatted parts from the next one on, in order, as far as they join as they are:
  // each began from the handle the ones before it leave, and the text stays within the size limit.
  const auto join_formatted = [&] {
    for (; !in_place_from && next_join < part_count && formatted[next_join].load(std::memory_order_acquire);
         ++next_join) {
      WritePart& p = slot(next_join);
      if (!p.result.has_value() || first_invented[next_join] != s.next_invented_handle ||
          p.w->size() > s.w.size_limit() - std::min(s.w.size_limit(), s.w.size())) {
        in_place_from = next_join;
        break;
      }
      joined_bytes += p.w->size();
      s.w.join_part(*p.w);
      s.next_invented_handle = p.s->next_invented_handle;
      joined.add(*p.s);
      p.s.reset();
      p.w.reset();
      std::string().swap(p.text);
    }
  };
  // Called after flagging a part: joins what it can, unless another thread is joining. That one
  // looks at the next part again once it has let go, so a part flagged meanwhile is not left.
  const auto join_what_is_formatted = [&] {
    while (!joining.exchange(true)) {
      const std::size_t before = next_join;
      join_formatted();
      const std::size_t next = next_join;
      const bool stop = in_place_from.has_value();
      if (next != before || stop) {
        part_room.store(room(), std::memory_order_relaxed);
        joined_upto.store(stop ? part_count : next, std::memory_order_release);
        joined_upto.notify_all();
      }
      joining.store(false);
      if (stop || next == part_count || !formatted[next].load()) return;
    }
  };

  // Parts are claimed in order, and a part is joined as soon as those before it are: at most
  // `window` parts are formatted ahead of the next one to join, which bounds the text held twice
  // without a thread waiting for a whole wave's slowest part.
  parallel::parallel_for(0, part_count, 1, [&](std::size_t first, std::size_t last) {
    for (std::size_t part = first; part < last; ++part) {
      for (std::size_t upto = joined_upto.load(std::memory_order_acquire); part >= upto + window;
           upto = joined_upto.load(std::memory_order_acquire))
        joined_upto.wait(upto, std::memory_order_acquire);
      if (joined_upto.load(std::memory_order_acquire) == part_count) continue;  // written in place, from a part before this one
      WritePart& p = slot(part);
      p.text.reserve(keep_apart ? kPartPieceRoom : part_room.load(std::memory_order_relaxed));
      p.w.emplace(p.text, s.w.encoding());
      if (keep_apart) p.w->keep_parts_apart(kPartPieceBytes, kPartPieceRoom);
      if (tracking) p.w->track_references();
      if (s.w.mends_ahead()) p.w->mend_ahead_as(s.w);
      p.w->set_size_limit(size_limit);
      p.s.emplace(*p.w, base);
      p.s->next_invented_handle = first_invented[part];
      p.result = job.write_range(*p.s, first_of(part), last_of(part));
      formatted[part].store(true);
      join_what_is_formatted();
    }
  });
  if (in_place_from) {
    const WriteResult r = job.write_range(s, first_of(*in_place_from), job.count);
    joined.restore(s);
    return r;
  }
  joined.restore(s);
  return {};
}

xdata::ExtendedDataRecord loft_references_app_record() {
  return xdata::ExtendedDataRecord{std::string(kLoftReferencesApp), {}};
}

std::vector<xdata::ExtendedDataRecord> surface_output_xdata(const entities::Surface& surface) {
  std::vector<xdata::ExtendedDataRecord> records = surface.common.xdata().records;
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
                                const document::CadDocument& doc) {
  if (const auto class_number = release_proxy_entity_class(s, doc, e)) {
    DXF_TRY(write_release_proxy_entity(s, e, owner, *class_number));
    return write_xdata(s.w, e.common().xdata().records);
  }
  DXF_TRY(write_entity_body(s, e, owner));
  if (writes_own_xdata(e.kind())) return {};
  if (e.kind() == entities::EntityType::Surface) {
    const auto& surface = static_cast<const entities::Surface&>(e);
    if (surface.surface_kind == entities::SurfaceKind::Lofted) return write_xdata(s.w, surface_output_xdata(surface));
  }
  return write_xdata(s.w, e.common().xdata().records);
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

namespace {

bool block_lists_entities(const tables::BlockRecord& b) { return !b.is_model_space() && !is_first_paper_space(b); }

WriteResult write_block_definition(DxfSectionWriter& s, const tables::BlockRecord& b, const document::CadDocument& doc) {
  const bool paper = b.is_paper_space();
  if (paper) assign_viewport_ids(s, b.entity_handles, doc);
  DXF_TRY(write_block_begin(s, b, paper));
  if (block_lists_entities(b)) {
    const std::uint8_t saved = s.paper_space;
    if (paper) s.paper_space = 1;
    const WriteResult r = write_entity_list(s, b, doc);
    s.paper_space = saved;
    DXF_TRY(r);
  }
  return write_block_end(s, b, paper);
}

// A block's part of a run: the entities [first, last) of its list, with its BLOCK record when
// `first` is 0 and its ENDBLK when `last` ends the list.
struct BlockSlice {
  const tables::BlockRecord* block = nullptr;
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t resolved_at = 0;  // where its records stand among those the run looked up
};

std::size_t listed_entities(const tables::BlockRecord& b) { return block_lists_entities(b) ? b.entity_handles.size() : 0; }

// A run of model-space blocks: formatted in parts of about as many entities on the pool, a long
// list cut over several parts. Whole blocks to a part left a part of one block of thousands of
// entities for one thread while the others had finished.
WriteResult write_block_run(DxfSectionWriter& s, std::span<const tables::BlockRecord* const> run,
                            const document::CadDocument& doc) {
  std::vector<BlockSlice> slices;
  std::size_t entities = 0;
  for (const tables::BlockRecord* b : run) {
    const std::size_t n = listed_entities(*b);
    entities += n;
    std::size_t first = 0;
    do {
      const std::size_t last = std::min(n, first + kPartEntities);
      slices.push_back({b, first, last, entities - n + first});
      first = last;
    } while (first < n);
  }
  // In parts, the records the counts below look up, kept for the formatting (as for one list).
  std::vector<const entities::Entity*> resolved;
  bool looked_up = false;
  const auto write_range = [&](DxfSectionWriter& part, std::size_t first, std::size_t last) -> WriteResult {
    for (std::size_t i = first; i < last; ++i) {
      const BlockSlice& slice = slices[i];
      const tables::BlockRecord& b = *slice.block;
      if (slice.first == 0) DXF_TRY(write_block_begin(part, b, false));
      if (slice.last > slice.first) {
        const std::span<const Handle> handles(b.entity_handles);
        const std::size_t count = slice.last - slice.first;
        DXF_TRY(write_entity_range(part, handles.subspan(slice.first, count), b.handle, doc,
                                   looked_up ? std::span(resolved).subspan(slice.resolved_at, count)
                                             : std::span<const entities::Entity* const>()));
      }
      if (slice.last == listed_entities(b)) DXF_TRY(write_block_end(part, b, false));
    }
    return {};
  };
  if (!worth_writing_in_parts(s, entities, kParallelFloor)) return write_range(s, 0, slices.size());

  std::vector<std::size_t> bounds{0};
  std::size_t filled = 0;
  for (std::size_t i = 0; i < slices.size(); ++i) {
    filled += slices[i].last - slices[i].first + 1;
    if (filled >= kPartEntities || i + 1 == slices.size()) {
      bounds.push_back(i + 1);
      filled = 0;
    }
  }
  const auto invented = [&](std::size_t first, std::size_t last) {
    std::size_t n = 0;
    for (std::size_t i = first; i < last; ++i) {
      const BlockSlice& slice = slices[i];
      for (std::size_t k = slice.first; k < slice.last; ++k) {
        const entities::Entity* e = doc.get_entity(slice.block->entity_handles[k]);
        resolved[slice.resolved_at + k - slice.first] = e;
        if (e != nullptr) n += entity_extra_handles(*e, s.version);
      }
    }
    return n;
  };
  resolved.resize(entities);
  looked_up = true;
  return write_in_parts(s, {slices.size(), 1, kPartEntities * 256, invented, write_range, bounds});
}

}  // namespace

WriteResult write_blocks_section(DxfSectionWriter& s, const document::CadDocument& doc) {
  DXF_TRY(s.w.write_string(0, "SECTION"));
  DXF_TRY(s.w.write_string(2, "BLOCKS"));
  // Paper-space blocks number their viewports as they are reached: each is written in turn, the
  // runs of other blocks between them in parts.
  std::vector<const tables::BlockRecord*> run;
  for (const auto& [key, b] : doc.block_records) {
    if (!b.is_paper_space()) {
      run.push_back(&b);
      continue;
    }
    DXF_TRY(write_block_run(s, run, doc));
    run.clear();
    DXF_TRY(write_block_definition(s, b, doc));
  }
  DXF_TRY(write_block_run(s, run, doc));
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
