/*
 * Reads the records of the ENTITIES section in a loop: each type name is matched to a reader, and
 * the entity that comes back is added to the document. The exact name is tried first, through an
 * index by name length built at compile time, then SEQEND is dropped, then the any-case rows are
 * tried. A name that still has no reader is reported and its record kept raw. The loop relies on a
 * reader stopping at the next group-0 pair and giving it back, since that pair starts the next
 * turn.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>

#include "entities/extended_entity.hpp"
#include "entities/unknown_entity.hpp"
#include "io/dxf/reader/reader_messages.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "tables/table_key.hpp"
#include "types/numbers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

constexpr EntityReaderRow kRows[] = {
#define DXF_ENTITY_READER(name, reader, scope) {name, reader, EntityRowScope::scope},
#include "io/dxf/reader/section_reader/entity_kinds.def"
#undef DXF_ENTITY_READER
};

// Sizes the index below and bounds the lookup, so a longer row in the table widens both by itself.
constexpr std::size_t kLongestEntityName = [] {
  std::size_t longest = 0;
  for (const EntityReaderRow& row : kRows) longest = std::max(longest, row.name.size());
  return longest;
}();

// The rows grouped by name length (table order kept inside a group), so that a record name is
// compared only with the few names of its own length.
struct EntityRowsByLength {
  std::array<std::uint16_t, std::size(kRows)> order{};
  std::array<std::uint16_t, kLongestEntityName + 2> start{};  // rows of length n: [start[n], start[n + 1])
};

// A counting sort done at compile time. With rows of lengths 4, 3, 4 the counts go one slot up
// (start[4] = 1, start[5] = 2), the running sum makes start[3] = 0, start[4] = 1, start[5] = 3,
// and order becomes {1, 0, 2}.
constexpr EntityRowsByLength kEntityRowsByLength = [] {
  EntityRowsByLength b;
  for (const EntityReaderRow& row : kRows) ++b.start[row.name.size() + 1];
  for (std::size_t n = 1; n < b.start.size(); ++n) b.start[n] = static_cast<std::uint16_t>(b.start[n] + b.start[n - 1]);
  // The fill advances a copy, because `start` must keep the group bounds for the lookup.
  std::array<std::uint16_t, kLongestEntityName + 2> next = b.start;
  for (std::size_t i = 0; i < std::size(kRows); ++i) b.order[next[kRows[i].name.size()]++] = static_cast<std::uint16_t>(i);
  return b;
}();

}  // namespace

std::span<const EntityReaderRow> entity_reader_rows() { return kRows; }

// Does not look at the scope, so rows of every scope can match here. If two rows share a name, the
// earlier one in the table wins.
const EntityReaderRow* find_entity_reader(std::string_view type_name) {
  // Without this test a longer name would index past the end of `start`.
  if (type_name.size() > kLongestEntityName) return nullptr;
  const auto& by = kEntityRowsByLength;
  for (std::size_t i = by.start[type_name.size()]; i < by.start[type_name.size() + 1]; ++i)
    if (kRows[by.order[i]].name == type_name) return &kRows[by.order[i]];
  return nullptr;
}

// The row name is compared as it stands with the folded text, so an any-case row must be written
// in upper case in the table.
const EntityReaderRow* find_any_case_entity_reader(std::string_view type_name) {
  // Application names are upper-cased with the Unicode mapping: a dotless i or a long s in a
  // name reaches its ASCII letter, as it does where the CAD program compares the names.
  const std::string upper = tables::table_key(type_name);
  for (const EntityReaderRow& row : kRows)
    if (row.scope == EntityRowScope::EntitiesAnyCase && row.name == upper) return &row;
  return nullptr;
}

Result<void> skip_to_next_entity(SectionReader& sr) {
  return for_each_record_pair(sr, [](DxfCodePair&) -> Result<void> { return {}; });
}

EntityReadResult read_unknown_entity(SectionReader& sr, const EntityReadInput& in) {
  entities::UnknownEntity u = entities::UnknownEntity::make(std::string(in.type_name));
  std::vector<std::pair<std::int32_t, std::string>> raw;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto taken = read_common_entity_pair(sr, p, u.common);
    if (!taken) return Unexpected(taken.error());
    // Only pairs the common groups refuse get here, in file order, so moving the text out is
    // harmless.
    if (!*taken) raw.emplace_back(p.code, std::move(p.value));
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  if (!raw.empty()) u.raw_pairs = std::move(raw);
  return document::EntityPtr(std::make_shared<entities::UnknownEntity>(std::move(u)));
}

EntityReadResult read_raw_entity_record(SectionReader& sr, const EntityReadInput& in) {
  entities::ExtendedEntity e;
  objects::RegisteredClassRecord record;
  record.dxf_name = std::string(in.type_name);
  record.class_name = std::string(subclass_marker_for_name(in.type_name));
  record.payload = objects::ProxyPayload::from_bytes({}, 0, true);
  std::string subclass;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // The marker is not stored as a property of its own; its text goes along with each later pair.
    if (p.code == 100) {
      subclass = p.value;
      return {};
    }
    // The layer, colour and line weight stand in any subclass; the rest of the common groups only
    // before the record's own.
    if (p.code == 8 || p.code == 62 || p.code == 370 || subclass.empty() || subclass == "AcDbEntity") {
      auto taken = read_common_entity_pair(sr, p, e.common);
      if (!taken) return Unexpected(taken.error());
      if (*taken) return {};
    }
    // Also reached by pairs the common routine declined, so they are kept too.
    record.properties.push_back(typed_value_from_pair(subclass, p));
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  e.extended_kind = entities::ExtendedEntityKind::Named;
  // Must come before the record is moved on the next line, which may leave its name empty.
  e.stored_class_name = record.dxf_name;
  e.registered_class = std::move(record);
  return document::EntityPtr(std::make_shared<entities::ExtendedEntity>(std::move(e)));
}

Result<void> read_entities_section(SectionReader& sr, document::CadDocument& doc) {
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    // The end of the stream without ENDSEC also ends the section, without an error.
    if (!*next) return {};
    DxfCodePair& p = **next;
    if (p.code != 0) continue;
    if (p.value == "ENDSEC") return {};
    // Owns the text for the whole turn: `in` holds only a view of it while the reader goes on
    // through the stream.
    const std::string type_name = std::move(p.value);
    const EntityReadInput in{type_name, doc};
    const std::size_t before = doc.entities.size();

    EntityReadResult read;
    if (const EntityReaderRow* row = find_entity_reader(type_name)) {
      read = row->read(sr, in);
    } else if (type_name == "SEQEND") {
      // A stray sequence end closes nothing here.
      if (auto r = skip_to_next_entity(sr); !r) return Unexpected(r.error());
      continue;
    } else if (const EntityReaderRow* any_case = find_any_case_entity_reader(type_name)) {
      read = any_case->read(sr, in);
    } else {
      doc.notifications.push(NotificationKind::NotSupported, msg::entity_not_supported(type_name));
      read = read_unknown_entity(sr, in);
    }
    if (!read) return Unexpected(read.error());
    // A null entity is a success with nothing to add.
    if (*read) doc.add_entity(std::move(*read));
    // Counts by the growth of the entity list, so a record that added nothing counts 0.
    sr.records_read = saturating_add(sr.records_read, doc.entities.size() - before);
  }
}

}  // namespace drevanto::io::dxf::reader
