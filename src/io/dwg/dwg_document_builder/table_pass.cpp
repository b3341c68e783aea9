/*
 * Turns the table records of a DWG catalogue into parsed entries, settles the block names and
 * feeds the document's tables. Records are first decoded independently, one slot per record,
 * without writing to the document; one loop then takes the slots in catalogue order and writes
 * handles, side data and names to the shared build state. Block names are completed, numbered and
 * made unique, in that order, before conversion. Last, the owned-entity lists move into the
 * document and entity-to-block links are filled, on a worker when more than one thread is
 * available. A record that can't be decoded is counted and reported, and the pass goes on.
 */
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <unordered_set>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "notification/notification.hpp"
#include "tables/table_key.hpp"

namespace drevanto::io::dwg {

// Searches from the right, so a name with two suffixes loses just the last: "A @ 1 @ 2" gives "A @
// 1". No suffix, nothing before it, or anything but ASCII digits after it ("A @ ", "A @ 1b") gives
// nullopt, so a returned name is never empty.
std::optional<std::string> strip_instance_suffix(std::string_view name) {
  const auto pos = name.rfind(" @ ");
  if (pos == std::string_view::npos || pos == 0) return std::nullopt;
  const auto digits = name.substr(pos + 3);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  return std::string(name.substr(0, pos));
}

namespace {

// Both ends are included. Within this range the pass relies on parity: even codes are control
// objects, odd ones are records.
bool is_table_code(std::int16_t code) { return code >= 48 && code <= 71; }

document::RawXDataChunks to_raw_chunks(const std::vector<EedChunk>& chunks) {
  document::RawXDataChunks out;
  out.reserve(chunks.size());
  for (const auto& c : chunks) out.emplace_back(c.application_handle, c.data);
  return out;
}

// The first error of the record's streams, main first.
std::optional<std::string> stream_error(const DwgMergedReader& r) {
  // The result tests true when the streams are fine, so nullopt from this function means no error.
  auto e = r.check_error();
  if (e) return std::nullopt;
  return e.error().message();
}

bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && eq_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

// True for an empty string as well; a caller that needs at least one digit must check the length
// itself.
bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One table record as its streams give it, read on the pool; the pass takes the records in
// catalogue order afterwards, as if it had read each one then.
struct TableRecordRead {
  std::optional<std::string> frame_error;  // the record could not be framed
  // Null unless raw capture was asked for.
  std::shared_ptr<entities::RawRecord> raw;
  DwgObjectCommonData common;
  std::optional<std::string> common_error;  // its common data failed; nothing after it was read
  // At most one of this and the two control bodies below is set, depending on the type code.
  std::optional<ParsedEntry> parsed;
  std::optional<BlockControlBody> block_control;
  std::optional<VxControlBody> vx_control;
  // False when the type code has no body decoder; that is no failure, and the common data still
  // counts.
  bool has_reader = true;
  bool body_failed = false;
};

// Runs on pool threads, so it puts all it finds, errors included, in the returned value and leaves
// counting, reporting and document changes to the caller. The stages are framing, common data,
// body; a failure in one of the first two ends the read, since later fields follow on in the same
// streams.
TableRecordRead read_table_record(const DwgObjectReader& reader, const CatalogEntry& entry, bool raw_all,
                                  DxfVersion doc_version) {
  TableRecordRead out;
  const DwgVersion version = reader.dwg_version();
  auto framed = reader.read_record_at(entry.offset);
  if (!framed) {
    out.frame_error = framed.error().message();
    return out;
  }
  DwgMergedReader& r = framed->second;
  // Taken before any decoding, so the bytes are kept even if the common data or the body then
  // fails.
  if (raw_all) {
    out.raw = std::make_shared<entities::RawRecord>();
    out.raw->data = r.raw_merged_data();
    // A negative count is raised to 0 first; cast directly, -1 would become 18446744073709551615.
    out.raw->framing_value = static_cast<std::uint64_t>(std::max<std::int64_t>(r.declared_handle_bits(), 0));
    out.raw->version = doc_version;
  }
  bool faulted = false;
  try {
    out.common = reader.read_common_non_entity_data(r, static_cast<std::uint16_t>(entry.type_code));
  } catch (const std::exception&) {
    faulted = true;
  }
  // Damage can show up as an exception or as an error kept in the streams, so both are checked.
  // The stream's own message is preferred when there is one.
  if (auto error_text = stream_error(r); faulted || error_text) {
    out.common_error = error_text ? *error_text : std::string("record decoder panicked");
    return out;
  }
  const Handle own = out.common.common.handle;
  faulted = false;
  try {
    switch (entry.type_code) {
      case 48: out.block_control = read_block_control(r); break;
      case 49: out.parsed = Parsed<BlockHeaderBody>{own, read_block_header(r, version)}; break;
      case 51: out.parsed = Parsed<LayerBody>{own, read_layer(r, version, reader.dxf_version())}; break;
      case 53: out.parsed = Parsed<TextStyleBody>{own, read_text_style(r, version)}; break;
      case 57: out.parsed = Parsed<LinetypeBody>{own, read_linetype(r, version)}; break;
      case 61: out.parsed = Parsed<ViewBody>{own, read_view(r, version)}; break;
      case 63: out.parsed = Parsed<UcsBody>{own, read_ucs(r, version)}; break;
      case 65: out.parsed = Parsed<VPortBody>{own, read_vport(r, version)}; break;
      case 67: {
        AppIdBody app;
        // Each read advances the streams, so the order is fixed and the flags must be read even
        // though their value is dropped.
        app.name = r.read_variable_text();
        (void)read_table_entry_flags(r, version);
        app.flag_71 = r.main().read_byte();
        app.xref_block_handle = r.read_handle();
        out.parsed = Parsed<AppIdBody>{own, std::move(app)};
        break;
      }
      case 69: out.parsed = Parsed<DimStyleBody>{own, read_dimstyle(r, version)}; break;
      case 70: out.vx_control = read_vx_control(r); break;
      case 71: out.parsed = Parsed<VxTableRecordBody>{own, read_vx_table_record(r)}; break;
      // Reached by control objects other than 48 and 70, and by codes in the range without a
      // decoder, such as 54 or 55.
      default: out.has_reader = false; break;
    }
  } catch (const std::exception&) {
    faulted = true;
  }
  out.body_failed = out.has_reader && (faulted || stream_error(r).has_value());
  return out;
}

}  // namespace

void BuildRun::run_table_pass() {
  const auto start = std::chrono::steady_clock::now();
  const bool raw_all = std::getenv("DREVANTO_RAW_ALL") != nullptr;
  const DwgObjectReader& reader = builder.reader_;

  // The records are read on the pool (a block header may list tens of thousands of entities),
  // then taken in catalogue order.
  std::vector<const CatalogEntry*> table_entries;
  for (const CatalogEntry& entry : catalogue)
    if (is_table_code(entry.type_code)) table_entries.push_back(&entry);
  // Sized up front so that each worker assigns only the slots of its own index range; no lock is
  // needed and the vector never reallocates during the reads.
  std::vector<TableRecordRead> reads(table_entries.size());
  parallel(table_entries.size(), 8, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) reads[i] = read_table_record(reader, *table_entries[i], raw_all, doc.version);
  });

  std::unordered_set<Handle> decoded_records;
  for (std::size_t k = 0; k < table_entries.size(); ++k) {
    const CatalogEntry& entry = *table_entries[k];
    TableRecordRead& read = reads[k];
    if (read.frame_error) {
      skipped_table_records += 1;
      report_failure("record-read-failed",
                     "Could not read table record at handle " + hex_upper(entry.handle) + ": " + *read.frame_error,
                     entry.handle, entry.offset, entry.type_code);
      continue;
    }
    if (read.raw)
      doc.raw_records.insert_or_assign(entry.handle,
                                       document::RawRecordEntry{static_cast<std::uint16_t>(entry.type_code), read.raw});
    if (read.common_error) {
      skipped_table_records += 1;
      report_failure("record-decode-failed",
                     "Invalid table common data at handle " + hex_upper(entry.handle) + ": " + *read.common_error,
                     entry.handle, entry.offset, entry.type_code);
      continue;
    }
    const DwgObjectCommonData& common = read.common;
    // The handle stored in the record itself, which can differ from the catalogue's entry.handle.
    // Tables and names are keyed by this one; raw records and failure reports use the catalogue's.
    const Handle own = common.common.handle;
    // A damaged handle map can list one record under two handles; its second decoding would put a
    // second record on the same handle.
    const bool is_control = entry.type_code % 2 == 0;
    // The handle is claimed before the body is checked, so a record whose body failed still blocks
    // a later one with the same handle.
    if (!is_control && !decoded_records.insert(own).second) {
      skipped_table_records += 1;
      report_failure("record-decode-failed",
                     "Skipped table record at handle " + hex_upper(entry.handle) + ": its own handle " +
                         hex_upper(own) + " was decoded already",
                     entry.handle, entry.offset, entry.type_code);
      continue;
    }
    // Keeps the table and the header in agreement on the control handle. It runs before the body
    // check, so a control object with a damaged body still supplies its handle; if two controls of
    // one kind occur, the later one wins.
    auto set_control = [&](auto& table, Handle& header_field) {
      table.handle = own;
      header_field = own;
    };
    auto& hv = doc.header;
    switch (entry.type_code) {
      case 48: set_control(doc.block_records, hv.block_control_handle); break;
      case 50: set_control(doc.layers, hv.layer_control_handle); break;
      case 52: set_control(doc.text_styles, hv.style_control_handle); break;
      case 56: set_control(doc.line_types, hv.linetype_control_handle); break;
      case 60: set_control(doc.views, hv.view_control_handle); break;
      case 62: set_control(doc.ucss, hv.ucs_control_handle); break;
      case 64: set_control(doc.vports, hv.vport_control_handle); break;
      case 66: set_control(doc.app_ids, hv.appid_control_handle); break;
      case 68: set_control(doc.dim_styles, hv.dimstyle_control_handle); break;
      case 70: set_control(doc.vx_table_records, hv.vx_control_handle); break;
      default: break;
    }
    if (!common.common.extended_data.empty())
      doc.raw_xdata_chunks.insert_or_assign(own, to_raw_chunks(common.common.extended_data));
    if (common.xdictionary_handle) doc.table_record_xdictionaries.insert_or_assign(own, *common.xdictionary_handle);
    if (!common.reactors.empty()) doc.reactors.insert_or_assign(own, common.reactors);

    std::optional<ParsedEntry>& parsed = read.parsed;
    std::optional<BlockControlBody>& block_control = read.block_control;
    std::optional<VxControlBody>& vx_control = read.vx_control;
    // Placed after the extended data, dictionary and reactors are stored, so records without a
    // body decoder keep those too.
    if (!read.has_reader) continue;
    if (read.body_failed) {
      skipped_table_records += 1;
      report_failure("record-decode-failed",
                     "Skipped corrupt table record at handle " + hex_upper(entry.handle) +
                         ", type_code=" + decimal(entry.type_code),
                     entry.handle, entry.offset, entry.type_code);
      continue;
    }
    if (block_control) {
      block_control_entries = std::move(block_control->entries);
      // A zero handle means the control names no such block, and the header's present value stays.
      // The choice of keeper among duplicate names below depends on these two handles.
      if (block_control->model_space_handle != 0) hv.model_space_block_record_handle = block_control->model_space_handle;
      if (block_control->paper_space_handle != 0) hv.paper_space_block_record_handle = block_control->paper_space_handle;
      continue;
    }
    if (vx_control) {
      doc.vx_control_entries = std::move(vx_control->entries);
      continue;
    }
    // parsed holds a value here: codes without a decoder, failed bodies and both control bodies
    // have all left the loop. Names are copied out before the entry is moved into parsed_entries.
    std::visit(
        [&](auto& p) {
          using B = std::decay_t<decltype(p.body)>;
          if constexpr (std::is_same_v<B, LayerBody>) {
            // The full name: the LAYER record keeps it, and an entity must name that record.
            names.layer_names[own] = p.body.name;
          } else if constexpr (std::is_same_v<B, BlockHeaderBody>) {
            names.block_names[own] = p.body.name;
          } else if constexpr (std::is_same_v<B, TextStyleBody>) {
            names.text_style_names[own] = p.body.name;
          } else if constexpr (std::is_same_v<B, DimStyleBody>) {
            names.dimstyle_names[own] = p.body.name;
          } else if constexpr (std::is_same_v<B, ViewBody>) {
            names.view_names[own] = p.body.view.name;
          } else if constexpr (std::is_same_v<B, LinetypeBody>) {
            names.linetype_names[own] = p.body.name;
            // The two reserved names still go into linetype_names, but not into the custom list.
            if (!eq_ignore_ascii_case(p.body.name, "ByLayer") && !eq_ignore_ascii_case(p.body.name, "ByBlock"))
              names.custom_linetype_names.push_back(p.body.name);
          }
        },
        *parsed);
    parsed_entries.push_back(std::move(*parsed));
  }

  // Block names: digits from the BLOCK entity, numbers for bare anonymous names, unique names.
  for (ParsedEntry& pe : parsed_entries) {
    auto* block = std::get_if<Parsed<BlockHeaderBody>>(&pe);
    // Only names starting with '*' can be missing their digits.
    if (block == nullptr || block->body.name.empty() || block->body.name[0] != '*') continue;
    const auto it = builder.offsets().find(block->body.block_entity_handle);
    if (it == builder.offsets().end() || it->second < 0) continue;
    try {
      const auto offset = static_cast<std::uint64_t>(it->second);
      // The handle may lead to some other object, so the code is checked before the record is read
      // as a block entity.
      auto code = reader.type_code_at(offset);
      if (!code || *code != 4) continue;
      auto framed = reader.read_record_at(offset);
      if (!framed) continue;
      DwgMergedReader& r = framed->second;
      (void)reader.read_common_entity_data(r, 4);
      if (stream_error(r)) continue;
      const std::string entity_name = r.read_variable_text();
      if (stream_error(r)) continue;
      const std::string& name = block->body.name;
      // The entity's name wins only if it is the same name plus digits: "*U" with "*U12" becomes
      // "*U12", while "*U" with "*UX" stays. The strict size comparison ensures at least one
      // digit. On any failure the short name stays and is numbered in the next step.
      if (name.size() < entity_name.size() && starts_with_ascii_ci(entity_name, name) &&
          all_digits(std::string_view(entity_name).substr(name.size()))) {
        block->body.name = entity_name;
        names.block_names[block->handle] = entity_name;
      }
    } catch (const std::exception&) {
    }
  }
  {
    std::unordered_map<Handle, std::string> renamed;
    std::uint64_t n = 0;
    // n is the position among listed blocks that have a name, not a count of anonymous ones:
    // "Door", "*U", "*D" give "*U1" and "*D2". Handles whose record was skipped use up no number.
    for (Handle h : block_control_entries) {
      const auto it = names.block_names.find(h);
      if (it == names.block_names.end()) continue;
      if (it->second.size() == 2 && it->second[0] == '*') renamed[h] = it->second + decimal_u(n);
      n += 1;
    }
    for (const auto& [h, name] : renamed) names.block_names[h] = name;
    // The name map and the parsed body both carry the name, so each renaming has to update both.
    for (ParsedEntry& pe : parsed_entries)
      if (auto* block = std::get_if<Parsed<BlockHeaderBody>>(&pe)) {
        const auto it = renamed.find(block->handle);
        if (it != renamed.end()) block->body.name = it->second;
      }
  }
  {
    struct Member {
      // Points into parsed_entries, which must not grow or shrink while members is in use.
      Parsed<BlockHeaderBody>* block;
      std::string name;
    };
    std::vector<Member> members;
    for (ParsedEntry& pe : parsed_entries)
      if (auto* block = std::get_if<Parsed<BlockHeaderBody>>(&pe)) {
        const auto it = names.block_names.find(block->handle);
        members.push_back({block, it != names.block_names.end() ? it->second : block->body.name});
      }
    // Groups are handled in first-seen order, so the numbers given don't depend on hash map
    // iteration.
    std::vector<std::string> group_order;
    std::unordered_map<std::string, std::vector<std::size_t>> groups;
    std::unordered_set<std::string> used;
    for (std::size_t i = 0; i < members.size(); ++i) {
      std::string key = tables::ascii_upper(members[i].name);
      auto [it, inserted] = groups.try_emplace(key);
      if (inserted) group_order.push_back(key);
      it->second.push_back(i);
      used.insert(std::move(key));
    }
    for (const std::string& key : group_order) {
      const auto& list = groups[key];
      if (list.size() < 2) continue;
      // The first block of a group keeps its name, except for model and paper space, where the
      // block named by the header keeps it if it is in the group.
      std::size_t keeper = list[0];
      Handle wanted = 0;
      if (key == "*MODEL_SPACE") wanted = doc.header.model_space_block_record_handle;
      if (key == "*PAPER_SPACE") wanted = doc.header.paper_space_block_record_handle;
      if (wanted != 0)
        for (std::size_t i : list)
          if (members[i].block->handle == wanted) {
            keeper = i;
            break;
          }
      std::uint64_t n = 0;
      for (std::size_t i : list) {
        if (i == keeper) continue;
        std::string candidate;
        // Comparison ignores ASCII case and n carries on through the group: "A", "a", "A" become
        // "A", "a0", "A1". If "A0" already exists elsewhere, they become "A", "a1", "A2". Each new
        // name joins used, so later groups avoid it too.
        do {
          candidate = members[i].name + decimal_u(n);
          n += 1;
        } while (used.contains(tables::ascii_upper(candidate)));
        used.insert(tables::ascii_upper(candidate));
        members[i].block->body.name = candidate;
        names.block_names[members[i].block->handle] = candidate;
      }
    }
  }

  (void)doc.block_records.remove("*Model_Space");
  (void)doc.block_records.remove("*Paper_Space");
  // The first match in catalogue order is kept, and an id that is already set is left alone.
  for (const ParsedEntry& pe : parsed_entries)
    if (const auto* app = std::get_if<Parsed<AppIdBody>>(&pe)) {
      if (!transparency_app_handle && eq_ignore_ascii_case(app->body.name, "AcCmTransparency"))
        transparency_app_handle = app->handle;
      if (!layer_standard_app_handle && eq_ignore_ascii_case(app->body.name, "AcAecLayerStandard"))
        layer_standard_app_handle = app->handle;
    }
  // Layer "0" is removed only if at least one layer was parsed; otherwise the document would be
  // left without it.
  if (std::any_of(parsed_entries.begin(), parsed_entries.end(),
                  [](const ParsedEntry& pe) { return std::holds_alternative<Parsed<LayerBody>>(pe); }))
    (void)doc.layers.remove("0");
  // Runs after names and application handles are settled, and before the owned-handle lists are
  // moved out of the parsed entries.
  convert_tables();

  // The lists move into the document; the links from each listed entity to its block are only
  // read by the ownership phase, so on many threads they are filled on a worker while the
  // records are decoded.
  std::size_t listed = 0;
  std::vector<std::pair<Handle, const std::vector<Handle>*>> lists;
  for (ParsedEntry& pe : parsed_entries)
    if (auto* block = std::get_if<Parsed<BlockHeaderBody>>(&pe)) {
      // The count and the empty test must come before the move below, which takes the list's
      // contents. The pointer stays null until all lists are in the map.
      listed += block->body.owned_entity_handles.size();
      if (!block->body.owned_entity_handles.empty()) lists.emplace_back(block->handle, nullptr);
      doc.block_owned_handles.insert_or_assign(block->handle, std::move(block->body.owned_entity_handles));
    }
  // Found once every list is in: an insertion may move the map's entries. Nothing adds to the
  // map again before the ownership phase has waited for the links.
  for (auto& [block, list] : lists) list = doc.block_owned_handles.find(block);
  auto fill = [this, listed, lists = std::move(lists)](std::size_t) {
    // Sized once: a drawing's blocks list up to every entity it holds. The hash spreads a list's
    // handles over the whole table: each link's slot is fetched a few links ahead.
    owner_links.reserve(owner_links.size() + listed);
    constexpr std::size_t kFetchAhead = 16;
    for (const auto& [block, list] : lists) {
      const std::vector<Handle>& owned = *list;
      for (std::size_t i = 0; i < owned.size(); ++i) {
        if (i + kFetchAhead < owned.size()) owner_links.prefetch(owned[i + kFetchAhead]);
        // If two blocks list the same entity, the block later in parsed_entries wins.
        owner_links[owned[i]] = block;
      }
    }
  };
  if (listed != 0 && threads() > 1) {
    // The callable is kept in a member because the worker may still run it after this function has
    // returned.
    owner_links_fill = std::move(fill);
    owner_links_task = std::make_unique<parallel::AheadTasks>(1, owner_links_fill);
  } else if (listed != 0) {
    fill(0);
  }
  doc.objects.clear();
  perf_line([&] {
    return "[perf] dwg-build pass1=" + millis_text(std::chrono::steady_clock::now() - start) +
           "ms tables=" + decimal_u(parsed_entries.size()) + " blocks=" + decimal_u(doc.block_records.size()) +
           " listed=" + decimal_u(listed);
  });
}

}  // namespace drevanto::io::dwg
