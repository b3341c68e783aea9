// Handle repairs, the root dictionary, unloaded underlays, and the annotative and TrueType font
// properties that table records keep in their extended data.
#include <algorithm>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/eed_decoding.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "notification/notification.hpp"
#include "objects/dictionary.hpp"
#include "objects/small_objects.hpp"
#include "objects/styles.hpp"
#include "parallel/pool.hpp"
#include "types/handle_table.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dwg {

namespace {

using objects::ObjectType;

// The handles taken by objects, by entities other than block brackets, and by the tables and
// their records, with those settled here added as they are given. Objects and entities answer
// from the document's own indexes: only the entities their index does not lead to (a handle two
// entities hold, one changed after it was indexed) are gathered, with the tables, into a set.
class HandlesInUse {
 public:
  // Must be built before handles are given out. An entity goes into the set when the index has no
  // entry for its handle or leads to another position: if entities 5 and 9 both hold 0x2A and the
  // index says 9, entity 5 adds 0x2A. The document is held by reference and has to outlive this
  // object.
  explicit HandlesInUse(const document::CadDocument& doc) : doc_(doc) {
    const auto& list = doc.entities;
    // Pieces of a fraction of a millisecond; a smaller drawing is walked on this thread.
    constexpr std::size_t kPiece = 8192;
    const std::vector<Handle> unindexed =
        parallel::gather_in_pieces<Handle>(list.size(), kPiece, [&](std::size_t first, std::size_t last, auto& out) {
          // Each entity costs two misses, its record and its slot of the index: the record is
          // asked for two steps ahead, the slot (whose key the record holds) one step ahead.
          constexpr std::size_t kAhead = entities::kEntityFetchAhead;
          for (std::size_t i = first; i < last; ++i) {
            if (i + 2 * kAhead < last) entities::prefetch_entity(list[i + 2 * kAhead].get());
            if (i + kAhead < last)
              if (const entities::Entity* ahead = list[i + kAhead].get()) doc.entity_index.prefetch(ahead->handle());
            // Bracket entities are left out because their handles are the ones give_block_handles
            // settles; counting them would make a block record's handle look taken by its own
            // bracket.
            if (!list[i] || is_bracket(*list[i])) continue;
            const Handle h = list[i]->handle();
            const auto at = doc.entity_index.find(h);
            if (at == doc.entity_index.end() || at->second != i) out.push_back(h);
          }
        });
    // The set is written only here, after the pieces have been gathered, so the callback above
    // never touches it.
    for (const Handle h : unindexed) taken_.insert(h);
    doc.visit_tables([&](const auto& table) {
      taken_.insert(table.handle);
      for (const auto& [key, record] : table) taken_.insert(record.handle);
    });
  }

  bool contains(Handle h) const { return taken_.contains(h) || doc_.objects.contains(h) || indexed_entity_holds(h); }
  // Takes the handle; false when it was taken already.
  bool insert(Handle h) { return !contains(h) && taken_.insert(h); }

 private:
  static bool is_bracket(const entities::Entity& e) {
    const auto kind = e.kind();
    return kind == entities::EntityType::Block || kind == entities::EntityType::BlockEnd;
  }
  bool indexed_entity_holds(Handle h) const {
    const auto at = doc_.entity_index.find(h);
    // The index may lag behind the list, so the position is checked against the list's size and
    // the handle is compared again before the answer counts.
    if (at == doc_.entity_index.end() || at->second >= doc_.entities.size()) return false;
    const auto& e = doc_.entities[at->second];
    return e && e->handle() == h && !is_bracket(*e);
  }

  const document::CadDocument& doc_;
  HandleSet taken_;
};

// Keeps a block record's bracket handle when it is nonzero and free, and otherwise gives it the
// next free one from the seed up. With seed 0x50 and two records both holding 0x20, the first
// keeps 0x20, and the second gets 0x50 if nothing holds that.
void give_block_handles(document::CadDocument& doc) {
  HandlesInUse used(doc);
  // Starting at 1 or above keeps 0, which stands for no handle, from being given out.
  Handle t = std::max<Handle>(doc.header.handseed, 1);
  auto settle = [&](Handle& field) {
    // The insert both tests and claims the handle, so of two equal fields the one settled first
    // keeps it.
    if (field != 0 && used.insert(field)) return;
    while (used.contains(t)) ++t;
    field = t;
    used.insert(t);
    ++t;
  };
  for (auto& [key, record] : doc.block_records) {
    settle(record.block_entity_handle);
    settle(record.block_end_handle);
  }
  // After a handle has been given out, t is one past it; the maximum makes sure the seed is never
  // lowered.
  doc.header.handseed = std::max(doc.header.handseed, t);
}

bool is_dictionary(const document::CadDocument& doc, Handle h) {
  return doc.get_object_as<objects::Dictionary>(h) != nullptr;
}

// Accepts both dictionary kinds, since the standard dictionaries named by the header and the
// records that vote for the old root may be either.
bool is_any_dictionary(const document::CadDocument& doc, Handle h) {
  const auto* o = doc.get_object(h);
  return o != nullptr && (o->kind() == ObjectType::Dictionary || o->kind() == ObjectType::DictionaryWithDefault);
}

// Reactors are kept both in the document's table and in the object itself; both lists are changed
// so that they go on agreeing.
void replace_reactor(document::CadDocument& doc, Handle record, Handle from, Handle to) {
  if (auto* list = doc.reactors.find(record)) std::replace(list->begin(), list->end(), from, to);
  if (auto* o = doc.get_object_mut(record)) std::replace(o->reactors.begin(), o->reactors.end(), from, to);
}

// The name a recovered child dictionary gets from the kinds of the objects it lists.
std::string recovered_entry_name(const document::CadDocument& doc, const objects::Dictionary& d) {
  constexpr std::pair<ObjectType, const char*> kRules[] = {
      {ObjectType::Layout, "ACAD_LAYOUT"},           {ObjectType::MLineStyle, "ACAD_MLINESTYLE"},
      {ObjectType::PlotSettings, "ACAD_PLOTSETTINGS"}, {ObjectType::MLeaderStyle, "ACAD_MLEADERSTYLE"},
      {ObjectType::TableStyle, "ACAD_TABLESTYLE"},   {ObjectType::Scale, "ACAD_SCALELIST"},
      {ObjectType::VisualStyle, "ACAD_VISUALSTYLE"}, {ObjectType::Material, "ACAD_MATERIAL"},
      {ObjectType::BookColor, "ACAD_COLOR"},         {ObjectType::Group, "ACAD_GROUP"},
  };
  // The order of the rules decides, not the order of the entries: a dictionary listing a group
  // first and a layout second is named ACAD_LAYOUT. One matching entry is enough.
  for (const auto& [kind, name] : kRules)
    for (const auto& entry : d.entries)
      if (const auto* o = doc.get_object(entry.handle); o != nullptr && o->kind() == kind) return name;
  // Reached when no listed object has a kind from the rules; the entry names are tried next, and
  // the handle gives the last resort.
  if (d.get("AcDsRecords") || d.get("AcDsSchemas")) return "ACAD_ACDSRECORDS";
  if (d.get("CANNOSCALE")) return "AcDbVariableDictionary";
  return "RECOVERED_" + hex_digits(d.handle);
}

// The handle most dictionaries name as a reactor without it being a dictionary: the lost root.
Handle old_root_handle(const document::CadDocument& doc) {
  // Counts how often dictionaries name a reactor that is no dictionary. If three of them name 0xC
  // and one names 0x1F, and neither resolves to a dictionary, 0xC wins by 3 to 1.
  std::unordered_map<Handle, std::uint64_t> counts;
  for (const auto& [record, list] : doc.reactors) {
    if (!is_any_dictionary(doc, record)) continue;
    for (const Handle r : list)
      if (!is_dictionary(doc, r)) ++counts[r];
  }
  Handle best = 0;
  std::uint64_t best_count = 0;
  // A tie goes to the smallest nonzero handle, which keeps the result independent of the map's
  // unspecified order.
  for (const auto& [h, n] : counts)
    if (n > best_count || (n == best_count && (best == 0 || (h != 0 && h < best)))) best = h, best_count = n;
  // best is 0 when nothing was counted or when 0 itself was named most; the header's root handle
  // is then used.
  return best == 0 ? doc.header.named_objects_dictionary_handle : best;
}

void rebuild_root_dictionary(document::CadDocument& doc) {
  // Found before any reactor is rewritten, because the search relies on the lists still naming the
  // lost root.
  const Handle old_root = old_root_handle(doc);
  // Lies at or above both counters, and both are then moved past it so that neither hands the
  // root's handle out again.
  const Handle root = std::max(doc.header.handseed, doc.next_handle);
  doc.header.handseed = root + 1;
  doc.next_handle = root + 1;

  std::vector<objects::DictionaryEntry> entries;
  const std::pair<const char*, Handle> standard[] = {
      {"ACAD_GROUP", doc.header.group_dictionary_handle},
      {"ACAD_MLINESTYLE", doc.header.mlinestyle_dictionary_handle},
      {"ACAD_LAYOUT", doc.header.layout_dictionary_handle},
      {"ACAD_PLOTSETTINGS", doc.header.plotsettings_dictionary_handle},
      {"ACAD_PLOTSTYLENAME", doc.header.plotstylename_dictionary_handle},
      {"ACAD_MATERIAL", doc.header.material_dictionary_handle},
      {"ACAD_COLOR", doc.header.color_dictionary_handle},
      {"ACAD_VISUALSTYLE", doc.header.visualstyle_dictionary_handle},
  };
  // The dictionaries known from the header go in first, so they hold the standard names before
  // recovered children compete for them.
  for (const auto& [name, h] : standard) {
    if (!is_any_dictionary(doc, h)) continue;
    entries.push_back({name, h});
    doc.get_object_mut(h)->owner = root;
    // Besides repairing the link, this takes the old root out of the dictionary's list in the
    // document, so the search for children below does not add it a second time.
    replace_reactor(doc, h, old_root, root);
  }

  // Gathered in full before the next loop, which rewrites the same reactor lists.
  std::vector<Handle> children;
  for (const auto& [record, list] : doc.reactors)
    if (std::find(list.begin(), list.end(), old_root) != list.end()) children.push_back(record);
  for (const Handle h : children) {
    auto* d = doc.get_object_as_mut<objects::Dictionary>(h);
    // Other records may name the old root too; they are passed over and keep their reactors.
    if (d == nullptr) continue;
    std::string name = recovered_entry_name(doc, *d);
    const bool taken = std::any_of(entries.begin(), entries.end(),
                                   [&](const objects::DictionaryEntry& e) { return eq_ignore_ascii_case(e.name, name); });
    // Names are compared without regard to case, and the earlier entry keeps its name. A second
    // child recognised as ACAD_GROUP is listed under its own handle instead.
    if (taken) name = "RECOVERED_" + hex_digits(h);
    entries.push_back({std::move(name), h});
    // A child that names some other owner keeps it, although the new root lists it as well.
    if (d->owner == 0 || d->owner == old_root) d->owner = root;
    replace_reactor(doc, h, old_root, root);
  }

  objects::Dictionary dict;
  dict.handle = root;
  dict.owner = 0;
  dict.entries = std::move(entries);
  dict.merge_style = 1;
  dict.hard_owner = false;
  doc.objects.insert_or_assign(root, objects::ObjectBox(std::move(dict)));
  doc.header.named_objects_dictionary_handle = root;
}

// Keeps the header's root when it resolves to a dictionary, else picks the ownerless dictionary
// with the most entries, else builds a new one. Between two with 12 entries at 0xC and 0x2A, the
// higher handle, 0x2A, is chosen.
void settle_root_dictionary(document::CadDocument& doc) {
  // A document without objects passes this test, finds no candidate below and so still gets a
  // root.
  if (!doc.objects.empty() && is_dictionary(doc, doc.header.named_objects_dictionary_handle)) return;
  Handle best = 0;
  std::size_t best_count = 0;
  bool found = false;
  for (const auto& [h, box] : doc.objects) {
    const auto* d = box.as<objects::Dictionary>();
    if (d == nullptr || d->owner != 0) continue;
    if (!found || d->entries.size() > best_count || (d->entries.size() == best_count && h > best)) {
      best = h;
      best_count = d->entries.size();
      found = true;
    }
  }
  if (found) {
    doc.header.named_objects_dictionary_handle = best;
    return;
  }
  rebuild_root_dictionary(doc);
}

// The first chunk of `app` in the record's raw extended data, or null.
const std::vector<std::uint8_t>* first_chunk(const document::RawXDataChunks* chunks, Handle app) {
  if (chunks == nullptr) return nullptr;
  for (const auto& [h, bytes] : *chunks)
    if (h == app) return &bytes;
  return nullptr;
}

// The last 1070 value of an "AcadAnnotative" chunk; none unless the items fill the chunk exactly
// and one of them is a 1070.
std::optional<bool> annotative_flag(std::span<const std::uint8_t> b, bool r2007) {
  std::optional<bool> flag;
  std::size_t pos = 0;
  while (pos < b.size()) {
    const auto size = eed_item_size(b, pos, r2007);
    // Has to come before the value bytes are read, and keeps pos from passing the end of the
    // chunk.
    if (!size || *size > b.size() - pos) return std::nullopt;
    // Type byte 70 marks a 1070 item with a two-byte value; either byte being nonzero means true.
    // The bytes 70, 1, 0 give true, and a later item overrides an earlier one.
    if (b[pos] == 70) flag = (b[pos + 1] | b[pos + 2]) != 0;
    pos += *size;
  }
  return flag;
}

struct FontData {
  std::string family;
  // Keeps this value when the chunk has no item of type 71.
  std::uint32_t flags = 34;
};

// A text of a release before 2007: kept as it is when it is UTF-8, else read in its code page.
std::string legacy_font_name(std::span<const std::uint8_t> bytes, std::uint8_t cp_first, std::uint8_t cp_second) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (utf8::is_valid(raw)) return std::string(raw);
  // The two code page bytes are tried in both orders. Bytes 30, 0 read 30 low byte first and 7680
  // high byte first; as 7680 is above 44 and 30 below 45, 30 is taken. Otherwise the
  // high-byte-first reading stands.
  const auto le = static_cast<std::uint16_t>(cp_first | (cp_second << 8));
  const auto be = static_cast<std::uint16_t>((cp_first << 8) | cp_second);
  return decode_code_page(TextEncoding{(be > 44 && le < 45) ? le : be}, bytes);
}

// The TrueType family and flags of a text style's "ACAD" chunk; none when the chunk holds no
// family name or cannot be read to its end.
std::optional<FontData> font_data(std::span<const std::uint8_t> b, bool r2007) {
  FontData out;
  bool named = false;
  std::size_t pos = 0;
  // size counts the type byte, so adding it to pos leads to the next item.
  while (pos < b.size()) {
    const std::size_t left = b.size() - pos;
    const std::uint8_t type = b[pos];
    std::size_t size = 0;
    switch (type) {
      case 0: {
        if (!r2007) {
          // The item is a type byte, a length, two code page bytes and the text: length 5 makes 9
          // bytes. The first test must precede the second, which reads the length byte.
          if (left < 4 || left < 4 + std::size_t{b[pos + 1]}) return std::nullopt;
          size = 4 + std::size_t{b[pos + 1]};
          // Only the first string is taken as the family; later ones are stepped over.
          if (!named) out.family = legacy_font_name(b.subspan(pos + 4, size - 4), b[pos + 2], b[pos + 3]);
        } else {
          if (left < 3) return std::nullopt;
          // The count is in 16-bit units, so 5 characters make 3 + 10 = 13 bytes.
          size = 3 + 2 * static_cast<std::size_t>(b[pos + 1] | (b[pos + 2] << 8));
          if (left < size) return std::nullopt;
          if (!named) out.family = utf16le_to_utf8(b.subspan(pos + 3, size - 3));
        }
        named = true;
        break;
      }
      case 71:
        if (left < 5) return std::nullopt;
        // Stored low byte first; if several such items occur, the last one wins.
        out.flags = static_cast<std::uint32_t>(b[pos + 1]) | (static_cast<std::uint32_t>(b[pos + 2]) << 8) |
                    (static_cast<std::uint32_t>(b[pos + 3]) << 16) | (static_cast<std::uint32_t>(b[pos + 4]) << 24);
        size = 5;
        break;
      case 2: size = 2; break;
      case 3:
      case 5:
      case 40:
      case 41:
      case 42: size = 9; break;
      case 4:
        if (left < 2) return std::nullopt;
        size = 2 + std::size_t{b[pos + 1]};
        break;
      case 10:
      case 11:
      case 12:
      case 13: size = 25; break;
      case 70: size = 3; break;
      // The length of an unknown type cannot be told, so the items after it cannot be found and
      // the whole chunk is given up.
      default: return std::nullopt;
    }
    // A skipped item that runs past the end ends the scan.
    if (size >= left) break;
    pos += size;
  }
  // The break above ends here too, so a family read before an overrunning item is still returned.
  if (!named) return std::nullopt;
  return out;
}

}  // namespace

// The seed is first raised above the largest object handle (seed 0x50 and largest 0x7F give 0x80),
// with the maximum value excluded because adding 1 would wrap to 0. Block handles are settled
// next, so a rebuilt root takes its handle from the seed they leave behind.
void repair_handles_and_root_dictionary(document::CadDocument& doc, Handle largest_object_handle) {
  if (largest_object_handle != UINT64_MAX && doc.header.handseed < largest_object_handle + 1)
    doc.header.handseed = largest_object_handle + 1;
  give_block_handles(doc);
  settle_root_dictionary(doc);
}

void mark_noload_underlays(document::CadDocument& doc, bool r2007) {
  const auto* acad = doc.app_ids.get("ACAD");
  // Chunks are keyed by the application's handle, so without an ACAD record there is nothing to
  // match.
  if (acad == nullptr) return;
  const Handle app = acad->handle;
  auto is_noload_chunk = [&](const std::pair<Handle, std::vector<std::uint8_t>>& c) {
    if (c.first != app) return false;
    const auto values = decode_eed_chunk(c.second, r2007);
    return values && is_noload_value_list(*values);
  };
  for (auto& [h, box] : doc.objects) {
    auto* def = box.as<objects::UnderlayDefinition>();
    if (def == nullptr) continue;
    auto* chunks = doc.raw_xdata_chunks.find(h);
    if (chunks == nullptr || std::none_of(chunks->begin(), chunks->end(), is_noload_chunk)) continue;
    // Removes only the chunks that decode as the no-load marker; other ACAD chunks of the
    // definition stay, and the flag below carries the state from here on.
    std::erase_if(*chunks, is_noload_chunk);
    def->unloaded = true;
  }
}

void apply_annotative_data(document::CadDocument& doc, bool r2007) {
  if (const auto* annotative = doc.app_ids.get("AcadAnnotative")) {
    const Handle app = annotative->handle;
    // Flags are gathered by handle first and then matched to the styles; a style without a
    // readable flag keeps the value it has. The raw chunks stay in place.
    std::unordered_map<Handle, bool> flags;
    for (const auto& [h, chunks] : doc.raw_xdata_chunks)
      if (const auto* bytes = first_chunk(&chunks, app))
        if (const auto flag = annotative_flag(*bytes, r2007)) flags[h] = *flag;
    if (!flags.empty()) {
      for (auto& [key, style] : doc.text_styles)
        if (const auto it = flags.find(style.handle); it != flags.end()) style.annotative = it->second;
      for (auto& [key, style] : doc.dim_styles)
        if (const auto it = flags.find(style.handle); it != flags.end()) style.annotative = it->second;
      // A table style writes its marker itself, from the flag.
      for (auto& [h, box] : doc.objects)
        if (auto* table_style = box.as<objects::TableStyle>())
          if (const auto it = flags.find(h); it != flags.end()) table_style->annotative = it->second;
    }
  }

  const auto* acad = doc.app_ids.get("ACAD");
  if (acad == nullptr || doc.text_styles.empty()) return;
  const Handle app = acad->handle;
  // The handles are copied so that the loop below holds no iterator into the table while it asks
  // for a record to change.
  std::vector<Handle> style_handles;
  for (const auto& [key, style] : doc.text_styles) style_handles.push_back(style.handle);
  for (const Handle h : style_handles) {
    auto* chunks = doc.raw_xdata_chunks.find(h);
    if (chunks == nullptr) continue;
    const auto it = std::find_if(chunks->begin(), chunks->end(), [&](const auto& c) { return c.first == app; });
    // Only the first ACAD chunk is tried, and it stays as raw data when it is empty or cannot be
    // decoded.
    if (it == chunks->end() || it->second.empty()) continue;
    auto font = font_data(it->second, r2007);
    if (!font) continue;
    // Erased only once decoding has succeeded. font owns its text, so it stays valid after the
    // bytes are gone.
    chunks->erase(it);
    if (auto* style = doc.text_styles.find_by_handle_mut(h)) {
      style->true_type_family = std::move(font->family);
      style->font_flags = font->flags;
    }
  }
}

void BuildRun::run_handle_repairs() {
  // The last handle stands for the largest, which requires handles to be in ascending order. With
  // no handles, 0 is passed and only a seed of 0 is raised, to 1.
  repair_handles_and_root_dictionary(doc, handles.empty() ? 0 : handles.back());
}

void BuildRun::run_annotative_pass() {
  // Releases after AC18 store these strings as UTF-16 and earlier ones in a code page, which
  // changes the item layout both passes read.
  const bool r2007 = builder.reader_.dwg_version() > DwgVersion::AC18;
  mark_noload_underlays(doc, r2007);
  // The clock starts after the underlays are marked, so the figure covers the style properties
  // alone.
  const auto start = std::chrono::steady_clock::now();
  apply_annotative_data(doc, r2007);
  perf_line([&] {
    return "[perf] dwg-build annotative=" + millis_text(std::chrono::steady_clock::now() - start) + "ms";
  });
}

}  // namespace drevanto::io::dwg
