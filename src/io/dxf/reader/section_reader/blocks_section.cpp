/*
 * Reads the blocks of a DXF file into the document's block records. The section loop looks for
 * BLOCK pairs and hands each block over; the block's header values and entities are then gathered
 * up to ENDBLK before the record is touched. Handles are settled in a fixed order, members first,
 * then those of BLOCK and ENDBLK, and only then does a new record draw a free one. The document's
 * handle counter, header seed and block record table are the state shared by these steps.
 */
#include <algorithm>
#include <limits>

#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "tables/records.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Holds the header values until ENDBLK is reached. A handle of 0 means that none was read.
struct BlockHeader {
  std::string name, second_name, xref_path, description;
  Handle handle = 0;
  PointAccumulator base;
  std::int16_t flags = 0;
};

// The release-12 space block names stand for the two space records.
std::string block_name(const BlockHeader& h, const document::CadDocument& doc) {
  // The name under code 2 wins; the one under code 3 serves only when the first is empty.
  std::string name = h.name.empty() ? h.second_name : h.name;
  std::string_view space;
  if (ascii_iequals(name, "$MODEL_SPACE")) space = "*Model_Space";
  else if (ascii_iequals(name, "$PAPER_SPACE")) space = "*Paper_Space";
  if (space.empty()) return name;
  // Prefers the block's own spelling of the space name if a record answers to it. If neither
  // spelling finds a record, the release-12 name is kept as it stands.
  if (ascii_iequals(h.second_name, space) && doc.block_records.get(h.second_name) != nullptr)
    return h.second_name;
  if (doc.block_records.get(space) != nullptr) return std::string(space);
  return name;
}

// A handle read from the file moves the counter and the seed past it, so no later record
// repeats it; a missing one takes the next free handle.
Handle settle_handle(document::CadDocument& doc, Handle h) {
  if (h == 0) return doc.allocate_handle();
  // With the counter at 0x50, a read handle 0x60 moves it to 0x61, while 0x20 changes nothing.
  if (h >= doc.next_handle) {
    // Adding 1 to the largest handle would wrap to 0, so the counter stays at that handle and the
    // exhausted flag is raised instead.
    const Handle next = h == std::numeric_limits<Handle>::max() ? h : h + 1;
    if (h == std::numeric_limits<Handle>::max()) doc.handles_exhausted = true;
    doc.next_handle = next;
    doc.header.handseed = std::max(doc.header.handseed, next);
  }
  return h;
}

// Gives 0 when ENDBLK has no readable handle; with several, the last one counts.
Result<Handle> read_block_end(SectionReader& sr) {
  Handle handle = 0;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    if (p.code == 5)
      if (const auto h = common_handle_text(p.value)) handle = *h;
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return handle;
}

}  // namespace

// True means the block was read to its ENDBLK, false that the file ended before it; read errors
// are passed up.
Result<bool> read_block(SectionReader& sr, document::CadDocument& doc) {
  BlockHeader h;
  auto header = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    switch (p.code) {
      case 1: h.xref_path = std::move(p.value); break;
      case 2: h.name = std::move(p.value); break;
      case 3: h.second_name = std::move(p.value); break;
      case 4: h.description = std::move(p.value); break;
      case 5:
        if (const auto v = common_handle_text(p.value)) h.handle = *v;
        break;
      case 10: case 20: case 30: h.base.take(p); break;
      case 70:
        if (const auto v = p.as_int16()) h.flags = *v;
        break;
      default: break;
    }
    return {};
  });
  if (!header) return Unexpected(header.error());

  std::vector<document::EntityPtr> members;
  Handle end_handle = 0;
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) return false;  // cut off: the block is dropped whole
    DxfCodePair& p = **next;
    // Pairs left over between entities are stepped over until the next code 0.
    if (p.code != 0) continue;
    if (p.value == "ENDBLK") {
      auto end = read_block_end(sr);
      if (!end) return Unexpected(end.error());
      end_handle = *end;
      break;
    }
    const std::string type_name = std::move(p.value);
    const EntityReadInput in{type_name, doc};
    EntityReadResult read;
    const EntityReaderRow* row = find_entity_reader(type_name);
    // A type that has a reader but is not allowed everywhere is treated like an unknown entity
    // here.
    if (row != nullptr && row->scope == EntityRowScope::Everywhere) {
      read = row->read(sr, in);
    } else if (type_name == "SEQEND") {
      if (auto r = skip_to_next_entity(sr); !r) return Unexpected(r.error());
      continue;
    } else {
      read = read_unknown_entity(sr, in);
    }
    if (!read) return Unexpected(read.error());
    // A reader can succeed without giving an entity; nothing is added then.
    if (*read) members.push_back(std::move(*read));
  }

  std::vector<Handle> handles;
  handles.reserve(members.size());
  for (document::EntityPtr& e : members) {
    entities::Entity& w = entities::make_writable(e);
    // The handle has to be settled and listed before the entity is moved into the document on the
    // last line of the loop.
    const Handle hd = settle_handle(doc, w.handle());
    w.set_handle(hd);
    handles.push_back(hd);
    doc.add_entity_unlinked(std::move(e));
  }

  // The BLOCK and ENDBLK handles are the record's; they move the counter like any read handle,
  // before a new record takes one.
  const Handle begin_handle = h.handle == 0 ? 0 : settle_handle(doc, h.handle);
  // A missing handle stays 0 here; unlike a member, BLOCK and ENDBLK are not given a new one.
  if (end_handle != 0) end_handle = settle_handle(doc, end_handle);

  const std::string name = block_name(h, doc);
  if (doc.block_records.get(name) == nullptr) {
    tables::BlockRecord rec = tables::BlockRecord::named(name);
    rec.handle = doc.allocate_handle();
    doc.block_records.insert_or_replace(std::move(rec));
  }
  tables::BlockRecord* rec = doc.block_records.get_mut(name);
  if (rec == nullptr) return true;
  if (rec->is_model_space() || rec->is_paper_space()) {
    // A space block adds to what the ENTITIES section listed there, never empties it.
    for (const Handle hd : handles)
      if (std::find(rec->entity_handles.begin(), rec->entity_handles.end(), hd) == rec->entity_handles.end())
        rec->entity_handles.push_back(hd);
  } else {
    // An ordinary block replaces the list, so when a name occurs twice the later block's members
    // stand.
    rec->entity_handles = std::move(handles);
  }
  rec->xref_path = std::move(h.xref_path);
  rec->description = std::move(h.description);
  // A base point with missing coordinates counts as the origin.
  rec->base_point = h.base.complete() ? h.base.value() : Vector3{};
  // The four block-kind bits come from the BLOCK; the record's other bits stay.
  rec->flags = static_cast<std::int16_t>((rec->flags & ~0x0F) | (h.flags & 0x0F));
  rec->block_entity_handle = begin_handle;
  rec->block_end_handle = end_handle;
  return true;
}

Result<void> read_blocks_section(SectionReader& sr, document::CadDocument& doc) {
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) return {};
    const DxfCodePair& p = **next;
    if (p.is(0, "ENDSEC")) return {};
    if (!p.is(0, "BLOCK")) continue;
    auto r = read_block(sr, doc);
    if (!r) return Unexpected(r.error());
    // Blocks that were cut off are not counted.
    if (*r) sr.count_record();
  }
}

}  // namespace drevanto::io::dxf::reader
