/*
 * Decodes a release-12 file into tables, entities, blocks and notes, and writes such a drawing out
 * as DXF pairs or text. Decoding runs in a fixed order: header, table names, full table records,
 * then the entity regions, which are read with the names from the tables. BLOCK records are
 * completed from the block table while their offsets are still known. On the way out one walk over
 * the drawing feeds both the pair list and the text, so the two hold the same pairs in the same
 * order.
 */
#include "io/dwg/r12/r12_decoder.hpp"

#include <charconv>
#include <optional>
#include <unordered_map>

namespace drevanto::io::dwg::r12 {
namespace {

bool needs_escape(std::string_view s) {
  for (const char ch : s) {
    // The cast matters: where char is signed, bytes from 0x80 up would be negative and count as
    // control characters.
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '^' || u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

// A raw line feed would end the value line early and shift the code and value lines after it.
// Flipping bit 6 makes it printable: 0x0A becomes ^J and 0x7F becomes ^?. A caret itself is given
// a space after it, so it does not read as the start of another escape.
void append_escaped(std::string& out, std::string_view s) {
  for (const char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '^') {
      out.append("^ ");
    } else if (u < 0x20 || u == 0x7F) {
      out.push_back('^');
      out.push_back(static_cast<char>(u ^ 0x40));
    } else {
      out.push_back(ch);
    }
  }
}

std::vector<EntityRecord> records_of(std::vector<RegionRecord>&& region) {
  std::vector<EntityRecord> out;
  out.reserve(region.size());
  for (auto& r : region) out.push_back(std::move(r.record));
  return out;
}

// A BLOCK entity takes the name and flags of its table record (the record's 90 holds the block's
// offset in the block region, with bit 30 set), so anonymous blocks get their unique names and
// the has-attributes and external-reference flags are not lost.
void attach_block_records(std::vector<RegionRecord>& blocks, const std::vector<EntityRecord>& block_table) {
  std::unordered_map<std::uint32_t, const EntityRecord*> by_offset;
  std::unordered_map<std::string, const EntityRecord*> by_name;
  for (const auto& r : block_table) {
    if (const auto* v = r.find(90)) {
      std::uint32_t off = 0;
      // The mask clears the two top bits: 1073742112 is 0x40000120 and gives offset 0x120. A value
      // that from_chars rejects leaves the record to be found by name. On a duplicate offset
      // emplace keeps the first record.
      if (std::from_chars(v->data(), v->data() + v->size(), off).ec == std::errc{})
        by_offset.emplace(off & 0x3FFFFFFFu, &r);
    }
    if (const auto* n = r.find(2)) by_name.emplace(*n, &r);
  }
  for (auto& b : blocks) {
    if (b.record.type != "BLOCK") continue;
    const EntityRecord* table = nullptr;
    // The name is only a fallback: table records can share one, and by_name keeps just the first
    // of them.
    if (auto it = by_offset.find(b.offset); it != by_offset.end()) {
      table = it->second;
    } else if (const auto* n = b.record.find(2)) {
      if (auto jt = by_name.find(*n); jt != by_name.end()) table = jt->second;
    }
    if (!table) continue;
    auto& pairs = b.record.pairs;
    // The old pairs go first, so that a lookup finds only the table's name and flags; the new ones
    // stand after the record's other pairs.
    std::erase_if(pairs, [](const R12Pair& p) { return p.code == 2 || p.code == 70; });
    pairs.push_back({2, *table->find(2)});
    pairs.push_back({70, *table->find(70)});
  }
}

// Every BLOCK gets its ENDBLK: one that a later BLOCK or the end of the region finds open is
// closed there (on the BLOCK's layer), so the block and all after it are kept. One note per
// closed block.
void close_open_blocks(std::vector<EntityRecord>& blocks, std::vector<std::string>& notes) {
  std::vector<EntityRecord> out;
  out.reserve(blocks.size() + 1);
  std::optional<std::size_t> open;  // index in `out` of the BLOCK not yet closed
  const auto close = [&](std::string_view where) {
    const EntityRecord& block = out[*open];
    EntityRecord end{"ENDBLK", {}};
    if (const auto* layer = block.find(8)) end.push_text(8, *layer);
    const auto* name = block.find(2);
    notes.push_back("Release-12 block \"" + (name ? *name : std::string()) + "\" has no ENDBLK; closed " +
                    std::string(where));
    // This push comes last because it can move the records that block and name point into. For the
    // same reason open holds an index and not a pointer.
    out.push_back(std::move(end));
    open.reset();
  };
  for (auto& r : blocks) {
    // Closing first puts the ENDBLK ahead of the new BLOCK: BLOCK A, LINE, BLOCK B, ENDBLK becomes
    // BLOCK A, LINE, ENDBLK, BLOCK B, ENDBLK. An ENDBLK with no block open is kept as it is.
    if (r.type == "BLOCK" && open) close("at the next block");
    if (r.type == "ENDBLK") open.reset();
    if (r.type == "BLOCK") open = out.size();
    out.push_back(std::move(r));
  }
  if (open) close("at the end of the block region");
  blocks = std::move(out);
}

// One note for the reals of a region that were NaN or infinite.
void note_non_finite(std::span<const RegionRecord> records, std::string_view region, std::vector<std::string>& notes) {
  std::uint64_t n = 0;
  for (const auto& r : records) n += r.record.non_finite_reals;
  if (n == 0) return;
  notes.push_back("Release-12 " + std::string(region) + ": " + std::to_string(n) +
                  " NaN or infinite reals taken as 0");
}

}  // namespace

Result<R12Drawing> decode_drawing(std::span<const std::uint8_t> file) {
  auto header = read_header(file);
  if (!header) return std::unexpected(header.error());
  R12Drawing d;
  d.header = std::move(*header);
  const auto encoding = encoding_for_code_page(d.header.variables.dwgcodepage);

  // Names pass: layer records name their linetype by index and LAYER precedes LTYPE.
  TableRecords names_pass;
  for (std::size_t i = 0; i < kTableCount; ++i) {
    const auto& desc = d.header.tables[i];
    auto data = check_table_bounds(file, desc);
    if (!data) return std::unexpected(data.error());
    // Tested in the first pass, before records of the table are read; a table with no records
    // passes whatever its record size.
    if (desc.count != 0 && desc.record_size <= 36)
      return std::unexpected(format_error("Invalid AC1009 " + std::string(kTableNames[i]) + " record size"));
    names_pass[i] = read_table_names(static_cast<TableId>(i), *data, desc, encoding);
  }
  const auto first_names = collect_table_names(names_pass);
  for (std::size_t i = 0; i < kTableCount; ++i) {
    const auto& desc = d.header.tables[i];
    auto data = check_table_bounds(file, desc);
    if (!data) return std::unexpected(data.error());
    auto records = read_table_records(static_cast<TableId>(i), *data, desc, first_names.linetypes, encoding);
    if (!records) return std::unexpected(records.error());
    d.tables[i] = std::move(*records);
  }
  const auto names = ensure_default_records(collect_table_names(d.tables));

  const auto& h = d.header;
  // An end before the start gives size 0, where the plain subtraction would wrap to a huge
  // unsigned size.
  const std::uint32_t entity_size = h.entity_end >= h.entity_start ? h.entity_end - h.entity_start : 0;
  auto entities = read_entities(file, {h.entity_start, entity_size, 18, kEntitySentinel}, names, encoding);
  if (!entities) return std::unexpected(entities.error());
  if (h.block_size != 0) {
    auto blocks = read_entities(file, {h.block_start, h.block_size, 16, kBlockSentinel}, names, encoding);
    if (!blocks) return std::unexpected(blocks.error());
    // The order matters: this step needs the offsets that records_of drops, and close_open_blocks
    // puts the names attached here into its notes.
    attach_block_records(*blocks, d.tables[static_cast<std::size_t>(TableId::Block)]);
    note_non_finite(*blocks, "blocks", d.notes);
    d.blocks = records_of(std::move(*blocks));
    close_open_blocks(d.blocks, d.notes);
  }
  note_non_finite(*entities, "entities", d.notes);
  d.entities = records_of(std::move(*entities));
  if (h.extra_size != 0) {
    auto extra = read_entities(file, {h.extra_start, h.extra_size, 16, kExtraSentinel}, names, encoding);
    if (!extra) return std::unexpected(extra.error());
    note_non_finite(*extra, "extra entities", d.notes);
    // Extra entities join the end of the entity list, so they come out in the ENTITIES section
    // after the others.
    for (auto& r : *extra) d.entities.push_back(std::move(r.record));
  }
  return d;
}

namespace {

// Walks the drawing's pairs in text order; both the pair list and the text come from here.
template <class Sink>
void for_each_pair(const R12Drawing& d, Sink&& sink) {
  // The sink gets each value as a view that may point at a temporary, such as the record count
  // below, so a sink that keeps values must copy them, as synthesize_pairs does.
  const auto records = [&](std::span<const EntityRecord> list) {
    for (const auto& r : list) {
      sink(0, r.type);
      for (const auto& p : r.pairs) sink(p.code, p.value);
    }
  };
  const auto section = [&](std::string_view name, std::span<const EntityRecord> list) {
    sink(0, "SECTION");
    sink(2, name);
    records(list);
    sink(0, "ENDSEC");
  };
  for (const R12Pair& p : std::initializer_list<R12Pair>{
           {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}})
    sink(p.code, p.value);
  for (std::size_t i = 0; i < kTableCount; ++i) {
    const auto& t = d.tables[i];
    // The BLOCK and VX tables have no DXF table of release 12: DXF readers skip them (or fail on
    // them), and what the BLOCK records hold reaches the BLOCK entities instead.
    if (t.empty() || i == static_cast<std::size_t>(TableId::Block) || i == static_cast<std::size_t>(TableId::Vx))
      continue;
    sink(0, "TABLE");
    sink(2, kTableNames[i]);
    sink(70, std::to_string(t.size()));
    records(t);
    sink(0, "ENDTAB");
  }
  sink(0, "ENDSEC");
  section("ENTITIES", d.entities);
  if (!d.blocks.empty()) section("BLOCKS", d.blocks);
  sink(0, "EOF");
}

// The buffer holds the longest 32-bit code, -2147483648 with its 11 characters, so the conversion
// cannot run out of room.
void append_pair_text(std::string& out, std::int32_t code, std::string_view value) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, code);
  out.append(buf, r.ptr);
  out.push_back('\n');
  if (needs_escape(value)) {
    append_escaped(out, value);
  } else {
    out.append(value);
  }
  out.push_back('\n');
}

}  // namespace

void append_section(std::vector<R12Pair>& out, std::string_view name, std::span<const EntityRecord> records) {
  out.push_back({0, "SECTION"});
  out.push_back({2, std::string(name)});
  for (const auto& r : records) {
    out.push_back({0, r.type});
    out.insert(out.end(), r.pairs.begin(), r.pairs.end());
  }
  out.push_back({0, "ENDSEC"});
}

// The first walk only counts, so the vector is allocated once at its final size.
std::vector<R12Pair> synthesize_pairs(const R12Drawing& d) {
  std::size_t n = 0;
  for_each_pair(d, [&n](std::int32_t, std::string_view) { ++n; });
  std::vector<R12Pair> out;
  out.reserve(n);
  for_each_pair(d, [&out](std::int32_t code, std::string_view v) { out.push_back({code, std::string(v)}); });
  return out;
}

// Eight per pair allow for a code of up to six characters and two line feeds. Escapes can make the
// text longer than this estimate; the string then grows.
std::string render_dxf_text(std::span<const R12Pair> pairs) {
  std::size_t n = 0;
  for (const auto& p : pairs) n += p.value.size() + 8;
  std::string out;
  out.reserve(n);
  for (const auto& p : pairs) append_pair_text(out, p.code, p.value);
  return out;
}

// Gives the same text as render_dxf_text on the result of synthesize_pairs, without building the
// list of pairs in between.
std::string synthesize_dxf(const R12Drawing& d) {
  std::size_t n = 0;
  for_each_pair(d, [&n](std::int32_t, std::string_view v) { n += v.size() + 8; });
  std::string out;
  out.reserve(n);
  for_each_pair(d, [&out](std::int32_t code, std::string_view v) { append_pair_text(out, code, v); });
  return out;
}

}  // namespace drevanto::io::dwg::r12
