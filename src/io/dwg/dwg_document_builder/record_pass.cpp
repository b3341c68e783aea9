#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/dgn_line_style_maps.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_reader.hpp"
#include "parallel/pool.hpp"
#include "objects/block_visibility.hpp"
#include "objects/field.hpp"

namespace drevanto::io::dwg {

namespace {

// A chunk is decoded on one thread: at most this many records, and no more bytes of them than
// this, so that a run of heavy records (tables of thousands of cells) is shared out rather than
// left to the last thread of a batch.
constexpr std::size_t kChunkRecords = 512;
constexpr std::uint64_t kChunkBytes = 32 * 1024;
constexpr std::size_t kBatchPerThread = 2048;
// Chunks decoded ahead of the next to commit, per thread, when the two run as a pipeline.
constexpr std::size_t kChunksAheadPerThread = 8;
// A record this large takes longer to decode than its batch's share of the rest: it is begun
// ahead, on a worker as soon as one is free, and its batch's commit waits for it.
constexpr std::uint64_t kAheadBytes = 128 * 1024;

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The value with Unicode white space trimmed at both ends is exactly "2".
bool is_two(std::string_view s) {
  auto decode_at = [&](std::size_t i, std::size_t& len) -> char32_t {
    const auto b = static_cast<unsigned char>(s[i]);
    len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + len > s.size()) {
      len = 1;
      return 0xFFFD;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
  };
  std::size_t first = s.size(), last = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    const char32_t c = decode_at(i, len);
    if (!is_unicode_space(c)) {
      first = std::min(first, i);
      last = i + len;
    }
    i += len;
  }
  return first < last && s.substr(first, last - first) == "2";
}

Handle own_handle(const PendingVertex& v) {
  return std::visit([](const auto& item) { return item.handle; }, v);
}

// Removes every pending item a failed record added: its polyline, the vertices and attributes
// with its handle, and the SEQEND link naming it.
void drop_pending_items(DecodedChunk& chunk, Handle h) {
  EntityState& es = chunk.entity_state;
  std::erase_if(es.pending_polylines, [h](const auto& p) { return p.first == h; });
  for (auto it = es.pending_vertices.begin(); it != es.pending_vertices.end();) {
    std::erase_if(it->second, [h](const PendingVertex& v) { return own_handle(v) == h; });
    it = it->second.empty() ? es.pending_vertices.erase(it) : std::next(it);
  }
  std::erase_if(es.seqend_handles, [h](const auto& link) { return link.second == h; });
  auto& attributes = chunk.attribute_state.pending_attributes;
  for (auto it = attributes.begin(); it != attributes.end();) {
    std::erase_if(it->second, [h](const entities::AttributeEntity& a) { return a.common.handle == h; });
    it = it->second.empty() ? attributes.erase(it) : std::next(it);
  }
}

template <typename Map>
std::vector<Handle> sorted_keys(const Map& map) {
  std::vector<Handle> keys;
  keys.reserve(map.size());
  for (const auto& [k, v] : map) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// One diagnostic for a cleanly read record that has no arm yet: its handle, its stored type code
// and, for a class-based record, the class's DXF name.
void report_not_built(const std::vector<CatalogEntry>& catalogue, const ClassMaps& classes,
                      std::vector<read_result::ReadDiagnostic>& diagnostics, Handle handle, std::int16_t type_code) {
  // The catalogue is in handle order; its entry gives the stored code, a class number for
  // class-based kinds, and with it the class's DXF name.
  const auto it = std::lower_bound(catalogue.begin(), catalogue.end(), handle,
                                   [](const CatalogEntry& e, Handle h) { return e.handle < h; });
  const bool found = it != catalogue.end() && it->handle == handle;
  const std::int16_t stored = found ? it->raw_type : type_code;
  std::string message = "DWG record not built at handle " + hex_upper(handle) + ": type_code=" + decimal(stored);
  if (const auto name = classes.class_dxf_names.find(stored); name != classes.class_dxf_names.end() &&
                                                              !name->second.empty())
    message += " (" + name->second.str() + ")";
  auto diag = read_result::ReadDiagnostic::make("kind-not-built", read_result::ReadStage::ObjectRecords,
                                                std::move(message));
  diag.handle = handle;
  if (found) {
    diag.offset = it->offset;
    diag.offset_unit = "object-section-byte";
  }
  diag.section = "AcDb:AcDbObjects";
  diag.context = decimal(type_code);
  read_result::push_read_diagnostic(diagnostics, std::move(diag));
}

}  // namespace

DecodedChunk::Mark DecodedChunk::mark() const {
  return {entities.size(), not_yet_built.size(), section_definition_owners.size(), failures.size(),
          section_view_style};
}

void DecodedChunk::roll_back(const Mark& m, Handle h) {
  // Every field by name: a field added to the chunk stops this from compiling until it is
  // rolled back here too (or said to need nothing).
  auto& [entities_, entity_handles_, entity_state_, attribute_state_, next_entity_links_, objects_, object_order_,
         object_extended_data_, object_xdictionaries_, object_reactors_, objects_with_binary_data_,
         context_data_links_, block_representations_, object_handle_lists_, section_definition_owners_,
         section_view_style_, model_space_block_, paper_space_block_, dxf_version_, not_yet_built_, failures_,
         raw_copies_, names_] = *this;
  entities_.resize(m.entities);
  not_yet_built_.resize(m.not_yet_built);
  // The owner list holds owners, not records: the record's own entries are those after the mark.
  section_definition_owners_.resize(m.section_definition_owners);
  section_view_style_ = m.section_view_style;
  // Notes the record left ("kept raw", "cut at its cap") no longer hold once it is dropped.
  failures_.resize(m.failures);
  next_entity_links_.erase(h);
  if (objects_.erase(h) > 0) std::erase(object_order_, h);
  object_extended_data_.erase(h);
  object_xdictionaries_.erase(h);
  object_reactors_.erase(h);
  objects_with_binary_data_.erase(h);
  context_data_links_.erase(h);
  block_representations_.erase(h);
  object_handle_lists_.erase(h);
  drop_pending_items(*this, h);  // entity_state_ and attribute_state_
  std::erase_if(raw_copies_, [h](const RawCopy& c) { return c.handle == h; });
  // Noted only once the chunk is decoded; set once per chunk; a cache of names.
  (void)entity_handles_;
  (void)model_space_block_;
  (void)paper_space_block_;
  (void)dxf_version_;
  (void)names_;
  (void)entity_state_;
  (void)attribute_state_;
}

void record_dgn_line_style(document::CadDocument& doc, Handle h, const objects::DgnLineStyle& ls) {
  if (const auto* d = std::get_if<objects::DgnLsDefinition>(&ls.data)) {
    doc.dgn_linestyle_definitions.insert_or_assign(h, document::DgnLsDefinition{d->name, h, d->root_component});
  } else if (const auto* c = std::get_if<objects::DgnLsComponent>(&ls.data)) {
    doc.dgn_linestyle_components.insert_or_assign(
        h, document::DgnLsComponent{c->data.references(), c->name, h, c->real, c->byte});
  }
}

// The variables are few and read first; only when one of them holds "2" are the dictionaries
// read, on the pool: a drawing holds thousands (most records' extension dictionaries), and this
// runs before the records' own pass can start.
bool BuildRun::scan_lighting_units(const std::vector<const CatalogEntry*>& records) const {
  const DwgObjectReader& reader = builder.reader_;
  const auto read_each = [&](const std::vector<const CatalogEntry*>& list, const auto& body) {
    parallel(list.size(), 64, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        const CatalogEntry& e = *list[i];
        try {
          auto framed = reader.read_record_at(e.offset);
          if (!framed) continue;
          DwgMergedReader& r = framed->second;
          const auto common = reader.read_common_non_entity_data(r, static_cast<std::uint16_t>(e.type_code));
          body(i, common.common.handle, r);
        } catch (const std::exception&) {
        }
      }
    });
  };
  std::vector<const CatalogEntry*> variable_records;
  std::vector<const CatalogEntry*> dictionary_records;
  for (const CatalogEntry* e : records) {
    if (e->type_code == 121) variable_records.push_back(e);
    if (e->type_code == 42) dictionary_records.push_back(e);
  }
  // Per variable record: its own handle, and whether its value is "2".
  struct Variable {
    Handle handle = kNoHandle;
    bool read = false;
    bool two = false;
  };
  std::vector<Variable> variables(variable_records.size());
  read_each(variable_records, [&](std::size_t i, Handle own, DwgMergedReader& r) {
    variables[i] = {own, true, is_two(read_dictionary_variable(r).value)};
  });
  // A handle read twice (a damaged map) keeps the value of its later record.
  std::unordered_map<Handle, bool> two_by_handle;
  bool any_two = false;
  for (const Variable& v : variables)
    if (v.read) {
      two_by_handle[v.handle] = v.two;
      any_two = any_two || v.two;
    }
  if (any_two) {
    std::mutex named_lock;
    std::vector<Handle> named;  // what the entries called LIGHTINGUNITS point to
    read_each(dictionary_records, [&](std::size_t, Handle, DwgMergedReader& r) {
      for (const auto& entry : read_dictionary(r, reader.dwg_version()).entries)
        if (entry.name.size() == 13 && eq_ignore_ascii_case(entry.name, "LIGHTINGUNITS")) {
          const std::lock_guard held(named_lock);
          named.push_back(entry.handle);
        }
    });
    for (const Handle h : named)
      if (const auto it = two_by_handle.find(h); it != two_by_handle.end() && it->second) return true;
  }
  return false;
}

void BuildRun::run_record_pass() {
  const DwgObjectReader& reader = builder.reader_;
  std::vector<const CatalogEntry*> records;
  for (const CatalogEntry& e : catalogue)
    if (e.type_code < 48 || e.type_code > 71) records.push_back(&e);
  const std::size_t n = records.size();

  const bool lighting_units = scan_lighting_units(records);

  // Each list at its own kind's count: a drawing of thousands of objects and few entities gave
  // both entity lists room for all its records, and the objects' list grew by doubling.
  std::size_t entity_records = 0;
  for (const CatalogEntry* e : records) entity_records += is_entity_type_code(e->type_code, classes) ? 1 : 0;
  doc.entities.reserve(doc.entities.size() + entity_records);
  doc.entity_index.reserve(doc.entity_index.size() + entity_records);
  doc.objects.reserve(doc.objects.size() + (n - entity_records));
  DecodeContext ctx;
  ctx.reader = &reader;
  ctx.names = &names;
  ctx.classes = &classes;
  ctx.model_space_block = doc.header.model_space_block_record_handle;
  ctx.paper_space_block = doc.header.paper_space_block_record_handle;
  ctx.dxf_version = doc.version;
  ctx.maintenance_version = doc.maintenance_version;
  ctx.international_lighting_units = lighting_units;
  ctx.keep_entity_records = builder.keep_entity_records_;
  const std::size_t thread_count = threads();
  const std::size_t batch_size = thread_count * kBatchPerThread;
  const auto start = std::chrono::steady_clock::now();
  ctx.raw_all = std::getenv("DREVANTO_RAW_ALL") != nullptr;
  std::chrono::steady_clock::duration decode_total{}, commit_total{};
  std::uint64_t done = 0;
  const std::uint64_t n_for_progress = std::max<std::uint64_t>(n, 1);

  auto decode_chunk = [&](std::size_t first, std::size_t last) {
    DecodedChunk chunk;
    chunk.entities.reserve(last - first);
    chunk.model_space_block = ctx.model_space_block;
    chunk.paper_space_block = ctx.paper_space_block;
    chunk.dxf_version = ctx.dxf_version;
    std::optional<DwgMergedReader> streams;
    for (std::size_t i = first; i < last; ++i) {
      const CatalogEntry& e = *records[i];
      const auto framed = reader.frame_record(e.offset, streams);
      if (!framed) {
        chunk.failures.push_back({"Could not read record at handle " + hex_upper(e.handle) +
                                      ", type_code=" + decimal(e.type_code) + ": " + framed.error().message(),
                                  "record-read-failed", e.handle, e.offset, e.type_code});
        continue;
      }
      DwgMergedReader& stream = *streams;
      bool copied = false;
      if (!ctx.raw_all) {
        const auto it = classes.class_dxf_names.find(e.raw_type);
        copied = it != classes.class_dxf_names.end() &&
                 (it->second == "DIMASSOC" || it->second == "ACSH_EXTRUSION_CLASS");
      }
      if (ctx.raw_all || copied)
        chunk.raw_copies.push_back({stream.raw_merged_data(), e.handle, e.raw_type,
                                    static_cast<std::uint64_t>(std::max<std::int64_t>(stream.declared_handle_bits(), 0))});
      const DecodedChunk::Mark mark = chunk.mark();
      bool panicked = false;
      try {
        decode_record(ctx, e.handle, static_cast<std::uint16_t>(e.raw_type), e.type_code, stream, chunk);
      } catch (...) {
        panicked = true;
      }
      const auto read_cleanly = stream.check_error();
      if (read_cleanly && !panicked) continue;
      chunk.roll_back(mark, e.handle);
      chunk.failures.push_back({"Invalid record at handle " + hex_upper(e.handle) + ", type_code=" +
                                    decimal(e.type_code) + ": " +
                                    (!read_cleanly ? read_cleanly.error().message()
                                                   : std::string("Record decoder panicked")),
                                "record-decode-failed", e.handle, e.offset, e.type_code});
    }
    // The handle of every entity that the chunk alone holds, read here while its record is in
    // this thread's cache; none for the others, which the commit adds the general way.
    chunk.entity_handles.reserve(chunk.entities.size());
    for (const document::EntityPtr& e : chunk.entities)
      chunk.entity_handles.push_back(e && e.use_count() == 1 ? e->handle() : kNoHandle);
    return chunk;
  };

  // The records begun ahead, by index, ascending; each is a chunk of its own. No more than the
  // workers, the largest first: the batches keep a thread, and sizes a damaged catalogue repeats
  // over overlapping records cannot turn every record into a task.
  std::vector<std::size_t> ahead_records;
  if (thread_count > 1) {
    for (std::size_t i = 0; i < n; ++i)
      if (records[i]->size >= kAheadBytes) ahead_records.push_back(i);
    const std::size_t most = thread_count - 1;
    if (ahead_records.size() > most) {
      const auto larger = [&](std::size_t a, std::size_t b) {
        return records[a]->size != records[b]->size ? records[a]->size > records[b]->size : a < b;
      };
      std::nth_element(ahead_records.begin(), ahead_records.begin() + static_cast<std::ptrdiff_t>(most),
                       ahead_records.end(), larger);
      ahead_records.resize(most);
      std::sort(ahead_records.begin(), ahead_records.end());
    }
  }
  std::vector<DecodedChunk> ahead_chunks(ahead_records.size());
  const auto decode_ahead = [&](std::size_t k) {
    ahead_chunks[k] = decode_chunk(ahead_records[k], ahead_records[k] + 1);
  };
  parallel::AheadTasks ahead(ahead_records.size(), decode_ahead);
  std::size_t next_ahead = 0;
  constexpr std::size_t kNotAhead = SIZE_MAX;

  // Without a visitor, chunks are committed while others decode (on many threads, below; on one,
  // a batch's commit is the first piece of the next batch's loop). Decoding reads only the
  // reader and the maps of the earlier passes, none of which a commit touches; the commits keep
  // their order. A visitor sees every entity on the calling thread, so with one each batch is
  // committed after it is decoded.
  std::vector<DecodedChunk> decoded;
  std::vector<std::size_t> decoded_ahead;  // per chunk, which record begun ahead it is
  const auto commit_decoded = [&] {
    const auto commit_start = std::chrono::steady_clock::now();
    for (std::size_t c = 0; c < decoded.size(); ++c) {
      if (const std::size_t k = decoded_ahead[c]; k != kNotAhead) {
        ahead.wait(k);
        commit_chunk(std::move(ahead_chunks[k]), ctx.raw_all);
      } else {
        commit_chunk(std::move(decoded[c]), ctx.raw_all);
      }
    }
    decoded.clear();
    decoded_ahead.clear();
    commit_total += std::chrono::steady_clock::now() - commit_start;
  };
  const bool overlap = !visitor;
  std::vector<std::size_t> bounds;
  std::vector<std::size_t> bound_ahead;
  // Cuts the records [begin, begin + len) into chunks, appended to `bounds` (which holds the
  // first chunk's start): each record begun ahead is a chunk of its own.
  const auto cut_chunks = [&](std::size_t begin, std::size_t len) {
    std::uint64_t bytes = 0;
    for (std::size_t i = begin; i < begin + len; ++i) {
      if (next_ahead < ahead_records.size() && ahead_records[next_ahead] == i) {
        if (bounds.back() < i) {
          bounds.push_back(i);
          bound_ahead.push_back(kNotAhead);
        }
        bounds.push_back(i + 1);
        bound_ahead.push_back(next_ahead++);
        bytes = 0;
        continue;
      }
      bytes += records[i]->size;
      if (i + 1 - bounds.back() >= kChunkRecords || bytes >= kChunkBytes || i + 1 == begin + len) {
        bounds.push_back(i + 1);
        bound_ahead.push_back(kNotAhead);
        bytes = 0;
      }
    }
  };
  if (overlap && thread_count > 1) {
    // Decoding and committing as a pipeline: each chunk is decoded as soon as a thread is free,
    // and the chunks are committed in order by whichever thread finds the next one decoded, one
    // thread at a time, so that no thread waits for the slowest chunk of a batch. At most
    // `window` chunks are decoded ahead of the next to commit.
    bounds.assign(1, 0);
    cut_chunks(0, n);
    const std::size_t chunk_count = bounds.size() - 1;
    const std::size_t window = thread_count * kChunksAheadPerThread;
    std::vector<DecodedChunk> chunks(chunk_count);
    std::unique_ptr<bool[]> decoded_yet(new bool[chunk_count]());
    std::mutex lock;
    std::condition_variable committed_some;
    // Under `lock`: the next chunk to commit, whether a thread is committing, the first failure.
    std::size_t next_commit = 0;
    bool committing = false;
    std::exception_ptr failure;
    // The committing thread's own: records committed, and when progress was last reported.
    std::uint64_t committed = 0;
    std::uint64_t reported = 0;
    // With `lock` held and the commit to do: commits the decoded chunks from the next one on, and
    // gives the commit up when the next is not decoded yet.
    const auto commit_decoded_in_order = [&](std::unique_lock<std::mutex>& held) {
      while (!failure && next_commit < chunk_count && decoded_yet[next_commit]) {
        const std::size_t c = next_commit;
        held.unlock();
        try {
          const auto commit_start = std::chrono::steady_clock::now();
          if (const std::size_t k = bound_ahead[c]; k != kNotAhead) {
            ahead.wait(k);
            commit_chunk(std::move(ahead_chunks[k]), ctx.raw_all);
          } else {
            commit_chunk(std::move(chunks[c]), ctx.raw_all);
          }
          commit_total += std::chrono::steady_clock::now() - commit_start;
          committed += bounds[c + 1] - bounds[c];
          if (committed - reported >= batch_size || committed == n) {
            reported = committed;
            progress(static_cast<std::uint16_t>(std::min<std::uint64_t>(110 + committed * 760 / n_for_progress, 870)));
          }
        } catch (...) {
          held.lock();
          failure = std::current_exception();
          break;
        }
        held.lock();
        ++next_commit;
        committed_some.notify_all();
      }
      committing = false;
      committed_some.notify_all();
    };
    const auto decode_start = std::chrono::steady_clock::now();
    parallel(chunk_count, 1, [&](std::size_t first, std::size_t last) {
      for (std::size_t c = first; c < last; ++c) {
        {
          std::unique_lock held(lock);
          committed_some.wait(held, [&] { return failure || c < next_commit + window; });
          if (failure) return;
        }
        try {
          if (bound_ahead[c] == kNotAhead) chunks[c] = decode_chunk(bounds[c], bounds[c + 1]);
        } catch (...) {
          const std::lock_guard held(lock);
          if (!failure) failure = std::current_exception();
          committed_some.notify_all();
          return;
        }
        std::unique_lock held(lock);
        decoded_yet[c] = true;
        if (committing) continue;
        committing = true;
        commit_decoded_in_order(held);
      }
    });
    decode_total += std::chrono::steady_clock::now() - decode_start;
    if (failure) std::rethrow_exception(failure);
  } else {
    for (std::size_t begin = 0; begin < n;) {
      const std::size_t len = std::min(batch_size, n - begin);
      const auto decode_start = std::chrono::steady_clock::now();
      bounds.assign(1, begin);
      bound_ahead.clear();
      cut_chunks(begin, len);
      const std::size_t chunk_count = bounds.size() - 1;
      const std::size_t lead = overlap && !decoded.empty() ? 1 : 0;
      std::vector<DecodedChunk> chunks(chunk_count);
      parallel(lead + chunk_count, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t piece = first; piece < last; ++piece) {
          if (piece < lead) {
            commit_decoded();
            continue;
          }
          const std::size_t c = piece - lead;
          if (bound_ahead[c] == kNotAhead) chunks[c] = decode_chunk(bounds[c], bounds[c + 1]);
        }
      });
      decode_total += std::chrono::steady_clock::now() - decode_start;
      decoded = std::move(chunks);
      decoded_ahead = bound_ahead;
      if (!overlap) commit_decoded();
      begin += len;
      done = sat_add(done, len);
      progress(static_cast<std::uint16_t>(std::min<std::uint64_t>(110 + done * 760 / n_for_progress, 870)));
    }
    commit_decoded();
  }
  perf_line([&] {
    return "[perf] dwg-build pass2=" + millis_text(std::chrono::steady_clock::now() - start) +
           "ms decode=" + millis_text(decode_total) + "ms commit=" + millis_text(commit_total) +
           "ms records=" + decimal_u(n) + " ahead=" + decimal_u(ahead_records.size()) +
           " threads=" + decimal_u(thread_count);
  });
}

void BuildRun::commit_chunk(DecodedChunk chunk, bool raw_all) {
  EntityState& pending = chunk.entity_state;
  auto& attributes = chunk.attribute_state.pending_attributes;
  if (raw_all) {
    // Sub-entity owners, in ascending owner order so the side map's order never depends on hashing.
    for (Handle owner : sorted_keys(pending.pending_vertices))
      for (const PendingVertex& v : pending.pending_vertices.at(owner))
        doc.builder_handle_links.insert_or_assign(own_handle(v), owner);
    for (Handle owner : sorted_keys(pending.seqend_handles))
      doc.builder_handle_links.insert_or_assign(pending.seqend_handles.at(owner), owner);
    for (Handle owner : sorted_keys(attributes))
      for (const entities::AttributeEntity& a : attributes.at(owner))
        doc.builder_handle_links.insert_or_assign(a.common.handle, owner);
  }
  for (RawCopy& copy : chunk.raw_copies) {
    auto record = std::make_shared<entities::RawRecord>();
    record->data = std::move(copy.bytes);
    record->framing_value = copy.handle_stream_bits;
    record->version = builder.reader_.dxf_version();
    doc.raw_records.insert_or_assign(copy.handle,
                                     document::RawRecordEntry{static_cast<std::uint16_t>(copy.raw_type), record});
  }
  committed_records = sat_add(committed_records, chunk.entities.size());
  committed_records = sat_add(committed_records, chunk.objects.size());
  // Side maps of every cleanly read record, whether or not it produced an object, in handle
  // order so the document never depends on hashing.
  for (Handle h : sorted_keys(chunk.object_extended_data))
    doc.raw_xdata_chunks.insert_or_assign(h, std::move(chunk.object_extended_data.at(h)));
  // Objects built from their body alone still keep the reactors of their record.
  for (Handle h : chunk.object_order) {
    objects::ObjectBox& box = chunk.objects.at(h);
    if (!box || !box->reactors.empty()) continue;
    if (const auto it = chunk.object_reactors.find(h); it != chunk.object_reactors.end()) box->reactors = it->second;
  }
  for (Handle h : sorted_keys(chunk.object_reactors))
    doc.reactors.insert_or_assign(h, std::move(chunk.object_reactors.at(h)));
  for (Handle h : sorted_keys(chunk.object_xdictionaries))
    doc.object_xdictionaries.insert_or_assign(h, chunk.object_xdictionaries.at(h));
  for (Handle h : sorted_keys(chunk.context_data_links))
    doc.context_data_scales.insert_or_assign(h, chunk.context_data_links.at(h));
  for (Handle h : sorted_keys(chunk.block_representations))
    doc.block_representations.insert_or_assign(h, chunk.block_representations.at(h));
  for (Handle h : sorted_keys(chunk.object_handle_lists))
    doc.object_handle_lists.insert_or_assign(h, std::move(chunk.object_handle_lists.at(h)));
  for (Handle owner : chunk.section_definition_owners)
    if (section_definition_owners_seen.insert(owner).second) doc.section_definition_owners.push_back(owner);
  // The first chunk that has a section view style gives the document's.
  if (chunk.section_view_style && !doc.section_view_style) doc.section_view_style = chunk.section_view_style;
  {
    std::vector<Handle> binary(chunk.objects_with_binary_data.begin(), chunk.objects_with_binary_data.end());
    std::sort(binary.begin(), binary.end());
    for (Handle h : binary) doc.binary_data_handles.insert_or_assign(h, true);
  }
  for (Handle h : chunk.object_order) {
    objects::ObjectBox& box = chunk.objects.at(h);
    // Objects built from their body alone still keep the extension dictionary of their record.
    if (box && !box->xdictionary_handle)
      if (auto it = chunk.object_xdictionaries.find(h); it != chunk.object_xdictionaries.end())
        box->xdictionary_handle = it->second;
    // The visibility parameters are also looked up by handle on their own.
    if (const auto* p = box.as<objects::BlockVisibilityParameter>()) doc.block_visibility_parameters.insert_or_assign(h, *p);
    if (const auto* f = box.as<objects::Field>())
      doc.field_defs.insert_or_assign(h, objects::FieldDef{f->evaluator_id, f->field_code, f->object_handles, h, f->owner});
    if (const auto* ls = box.as<objects::DgnLineStyle>()) record_dgn_line_style(doc, h, *ls);
    doc.objects.insert_or_assign(h, std::move(box));
  }
  for (const auto& [h, next] : chunk.next_entity_links) next_entity_links[h] = next;
  // The records were decoded on other threads and the index is larger than the caches: what
  // the commit of an entity a few ahead touches is fetched while this one is committed. An
  // entity whose handle the decoding noted is not touched at all.
  const bool handles_noted = chunk.entity_handles.size() == chunk.entities.size();
  for (std::size_t i = 0; i < chunk.entities.size(); ++i) {
    if (const std::size_t next = i + entities::kEntityFetchAhead; handles_noted && next < chunk.entities.size()) {
      doc.entity_index.prefetch(chunk.entity_handles[next]);
      if (visitor || chunk.entity_handles[next] == kNoHandle) entities::prefetch_entity(chunk.entities[next].get());
    }
    document::EntityPtr& e = chunk.entities[i];
    if (visitor) {
      document::EntityPtr owned = e.use_count() == 1 ? std::move(e) : e->clone();
      e.reset();
      document::EntityPtr kept = visitor(doc, std::move(owned));
      if (kept) doc.add_entity_unlinked(std::move(kept));
    } else if (const Handle noted = handles_noted ? chunk.entity_handles[i] : kNoHandle; noted != kNoHandle) {
      doc.add_sole_entity_unlinked(noted, std::move(e));
    } else {
      doc.add_entity_unlinked(std::move(e));
    }
  }
  for (auto& [owner, list] : pending.pending_vertices) {
    auto& into = entity_state.pending_vertices[owner];
    if (into.empty()) {
      into = std::move(list);
    } else {
      into.insert(into.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
  }
  for (const auto& [owner, seqend] : pending.seqend_handles) entity_state.seqend_handles.insert_or_assign(owner, seqend);
  entity_state.pending_polylines.insert(entity_state.pending_polylines.end(),
                                        std::make_move_iterator(pending.pending_polylines.begin()),
                                        std::make_move_iterator(pending.pending_polylines.end()));
  for (auto& [owner, list] : attributes) {
    auto& into = attribute_state.pending_attributes[owner];
    if (into.empty()) {
      into = std::move(list);
    } else {
      into.insert(into.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
  }
  for (const auto& [h, code] : chunk.not_yet_built) {
    not_yet_built = sat_add(not_yet_built, 1);
    not_yet_built_by_type[code] += 1;
    skipped_entity_records += 1;
    report_not_built(catalogue, classes, diagnostics, h, code);
  }
  for (RecordFailure& f : chunk.failures) {
    if (f.skipped) skipped_entity_records += 1;
    report_failure(f.code, std::move(f.message), f.handle, f.offset, f.type_code);
  }
}

}  // namespace drevanto::io::dwg
