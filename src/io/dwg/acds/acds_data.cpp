#include "io/dwg/acds/acds_data.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "parallel/pool.hpp"

namespace drevanto::io::dwg {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kDataSignature[] = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
constexpr std::uint8_t kBlobSignature[] = {0xAC, 0xD5, 'b', 'l', 'o', 'b', '0', '1'};
constexpr std::string_view kAcisHeader = "ACIS BinaryFile";
constexpr std::string_view kAsmHeader = "ASM BinaryFile";
constexpr std::uint8_t kAsmEnd[] = {0x0E, 3, 'E', 'n', 'd', 0x0E, 2, 'o', 'f', 0x0E, 3, 'A', 'S', 'M', 0x0D, 4, 'd', 'a', 't', 'a'};
constexpr std::uint8_t kAcisEnd[] = {0x0E, 3, 'E', 'n', 'd', 0x0E, 2, 'o', 'f', 0x0E, 4, 'A', 'C', 'I', 'S', 0x0D, 4, 'd', 'a', 't', 'a'};
constexpr std::string_view kTextEnd = "End-of-ACIS-data";
constexpr std::size_t kEntrySize = 20;
constexpr std::size_t kTableStart = 48;
constexpr std::size_t kBlobHeaderSize = 80;
// A terminator may run this far past its record's range.
constexpr std::size_t kTerminatorSlack = 21;

// The scans try every position of the section against each pattern: the first byte rules out
// almost all of them without a call.
bool at(Bytes b, std::size_t pos, std::span<const std::uint8_t> pat) {
  return pos <= b.size() && pat.size() <= b.size() - pos && (pat.empty() || b[pos] == pat[0]) &&
         std::memcmp(b.data() + pos, pat.data(), pat.size()) == 0;
}
bool at(Bytes b, std::size_t pos, std::string_view pat) {
  return at(b, pos, std::span(reinterpret_cast<const std::uint8_t*>(pat.data()), pat.size()));
}

std::optional<std::uint64_t> le(Bytes b, std::size_t pos, std::size_t n) {
  if (pos > b.size() || n > b.size() - pos) return std::nullopt;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b[pos + i]) << (8 * i);
  return v;
}

bool sab_header_at(Bytes b, std::size_t i) { return at(b, i, kAcisHeader) || at(b, i, kAsmHeader); }

// The earliest terminator lying wholly in [first, end): its start and length.
std::optional<std::pair<std::size_t, std::size_t>> find_terminator(Bytes b, std::size_t first, std::size_t end) {
  end = std::min(end, b.size());
  if (first >= end) return std::nullopt;
  const Bytes w = b.subspan(0, end);
  for (std::size_t p = first; p < end; ++p) {
    if (at(w, p, kAsmEnd)) return std::pair{p, sizeof kAsmEnd};
    if (at(w, p, kTextEnd)) return std::pair{p, kTextEnd.size()};
    if (at(w, p, kAcisEnd)) return std::pair{p, sizeof kAcisEnd};
  }
  return std::nullopt;
}

// Where each SAB header and each terminator starts, in ascending order: the record tables of many
// segments may name overlapping ranges, and looking positions up keeps the walk linear.
struct AcdsPatternIndex {
  std::vector<std::size_t> asm_headers;
  std::vector<std::size_t> acis_headers;
  std::vector<std::pair<std::size_t, std::size_t>> terminators;  // start, length

  explicit AcdsPatternIndex(Bytes b) {
    for (std::size_t p = 0; p < b.size(); ++p) {
      if (at(b, p, kAsmHeader)) asm_headers.push_back(p);
      if (at(b, p, kAcisHeader)) acis_headers.push_back(p);
      if (at(b, p, kAsmEnd)) terminators.emplace_back(p, sizeof kAsmEnd);
      else if (at(b, p, kTextEnd)) terminators.emplace_back(p, kTextEnd.size());
      else if (at(b, p, kAcisEnd)) terminators.emplace_back(p, sizeof kAcisEnd);
    }
  }

  // The first ASM header lying wholly in [from, to), else the first ACIS one.
  std::optional<std::size_t> header_in(std::size_t from, std::size_t to) const {
    for (const auto& [list, length] : {std::pair{&asm_headers, kAsmHeader.size()}, std::pair{&acis_headers, kAcisHeader.size()}}) {
      // Later headers end later still: only the first one can fit.
      const auto it = std::lower_bound(list->begin(), list->end(), from);
      if (it != list->end() && *it < to && length <= to - *it) return *it;
    }
    return std::nullopt;
  }

  // Where the next header after `p` starts, or `limit`.
  std::size_t next_header_after(std::size_t p, std::size_t limit) const {
    for (const auto* list : {&asm_headers, &acis_headers}) {
      const auto it = std::upper_bound(list->begin(), list->end(), p);
      if (it != list->end()) limit = std::min(limit, *it);
    }
    return limit;
  }

  // As find_terminator: the earliest terminator lying wholly in [first, end).
  std::optional<std::pair<std::size_t, std::size_t>> terminator_in(std::size_t first, std::size_t end) const {
    auto it = std::lower_bound(terminators.begin(), terminators.end(), std::pair<std::size_t, std::size_t>{first, 0});
    // Only a terminator within one pattern's length of `end` can start before it yet not fit.
    for (; it != terminators.end() && it->first < end; ++it)
      if (it->second <= end - it->first) return *it;
    return std::nullopt;
  }
};

std::optional<std::size_t> next_header(Bytes b, std::size_t from) {
  for (std::size_t i = from; i < b.size(); ++i)
    if (sab_header_at(b, i)) return i;
  return std::nullopt;
}

// (start, end) of every blob in file order; each step moves forward, so the walk ends.
std::vector<std::pair<std::size_t, std::size_t>> scan_blobs(Bytes b) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t pos = 0;
  while (pos < b.size()) {
    const auto i = next_header(b, pos);
    if (!i) break;
    const std::size_t limit = next_header(b, *i + 1).value_or(b.size());
    const auto t = find_terminator(b, *i, limit);
    if (!t) break;
    out.emplace_back(*i, t->first + t->second);
    pos = t->first + t->second;
  }
  return out;
}

bool blob_header_at(const std::vector<std::uint8_t>& v, std::size_t i) {
  const Bytes b(v);
  if (i > b.size() || kBlobHeaderSize > b.size() - i) return false;
  return at(b, i, kBlobSignature) && le(b, i + 12, 4) == 1u && le(b, i + 16, 8) == 48u &&
         le(b, i + 40, 8) == 0x5555555555555555ull;
}

std::vector<std::uint8_t> without_segment_headers(std::vector<std::uint8_t> v) {
  std::vector<std::uint8_t> out;
  bool any = false;
  std::size_t i = 0, piece = 0;
  while (i < v.size()) {
    if (blob_header_at(v, i)) {
      if (!any) out.reserve(v.size());
      any = true;
      out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(piece), v.begin() + static_cast<std::ptrdiff_t>(i));
      i += kBlobHeaderSize;
      piece = i;
    } else {
      ++i;
    }
  }
  if (!any) return v;
  out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(piece), v.end());
  return out;
}

void set_sab(entities::AcisData& a, std::vector<std::uint8_t> bytes) {
  a.sab_data = std::move(bytes);
  a.sat_text.clear();
  a.version = 2;
  a.is_sab = true;
}

template <typename T>
bool attach_modeler(T& e, std::vector<std::uint8_t> bytes) {
  set_sab(e.acis, std::move(bytes));
  if (e.point == Vector3{}) {
    if (auto c = e.acis.geometry_centre()) e.point = *c;
    else if (auto o = e.acis.placement_origin()) e.point = *o;
  }
  return true;
}

bool attach(entities::Entity& e, std::vector<std::uint8_t> bytes) {
  bytes = without_segment_headers(std::move(bytes));
  switch (e.kind()) {
    case entities::EntityType::Solid3D: return attach_modeler(static_cast<entities::Solid3D&>(e), std::move(bytes));
    case entities::EntityType::Region: return attach_modeler(static_cast<entities::Region&>(e), std::move(bytes));
    case entities::EntityType::Body: return attach_modeler(static_cast<entities::Body&>(e), std::move(bytes));
    case entities::EntityType::Surface: set_sab(static_cast<entities::Surface&>(e).acis, std::move(bytes)); return true;
    default: return false;
  }
}

bool is_modeler_kind(entities::EntityType k) {
  return k == entities::EntityType::Solid3D || k == entities::EntityType::Region || k == entities::EntityType::Body ||
         k == entities::EntityType::Surface;
}

// Only an entity whose record says its modeler data lies in the data-storage section takes a
// blob: one that holds its own data keeps it.
bool waits_for_ds_data(const entities::Entity& e) { return is_modeler_kind(e.kind()) && e.common().has_ds_data; }

}  // namespace

std::vector<AcdsRecordBlob> extract_acds_record_blobs(Bytes b, const std::unordered_set<Handle>& waiting) {
  std::vector<AcdsRecordBlob> out;
  std::set<std::size_t> taken;
  std::vector<Handle> pending;
  std::unordered_set<Handle> pending_seen;
  const AcdsPatternIndex index(b);
  for (std::size_t k = 0; k < b.size(); ++k) {
    if (!at(b, k, kDataSignature)) continue;
    if (le(b, k + kTableStart, 4) != kEntrySize) continue;
    struct Entry {
      Handle handle;
      std::uint64_t offset;
    };
    std::vector<Entry> entries;
    for (std::size_t e = k + kTableStart; le(b, e, 4) == kEntrySize && e + kEntrySize <= b.size(); e += kEntrySize)
      entries.push_back({static_cast<Handle>(*le(b, e + 8, 4)), *le(b, e + 16, 4)});
    if (entries.size() < 2) continue;
    const auto size = le(b, k + 16, 8);
    const std::uint64_t seg_end = size ? (*size > UINT64_MAX - k ? UINT64_MAX : k + *size) : k;
    const std::uint64_t q = std::min<std::uint64_t>(b.size(), seg_end);
    const std::uint64_t table_end = k + kTableStart + kEntrySize * entries.size();
    std::uint64_t data_start = table_end;
    if (const auto units = le(b, k + 36, 4)) {
      const std::uint64_t cand = k + 16 * *units;
      if (cand < q && cand >= k && cand >= table_end) data_start = cand;
    }
    for (std::size_t j = 0; j < entries.size(); ++j) {
      const std::uint64_t from = std::min(q, data_start + entries[j].offset);
      const std::uint64_t to = j + 1 < entries.size() ? std::min(q, data_start + entries[j + 1].offset) : q;
      const Handle h = entries[j].handle;
      std::optional<std::size_t> hdr;
      if (from < to) hdr = index.header_in(from, to);
      if (!hdr) {
        if (waiting.contains(h) && pending_seen.insert(h).second) pending.push_back(h);
        continue;
      }
      // Each blob goes to one record: segments that name the same bytes again cost nothing more.
      if (taken.contains(*hdr)) continue;
      // A blob ends before the next header, as in the pattern scan: blobs never nest, so
      // however many segments name them, the copies are no larger than the section.
      const std::uint64_t end = index.next_header_after(*hdr, static_cast<std::size_t>(std::min<std::uint64_t>(q, to + kTerminatorSlack)));
      if (const auto t = index.terminator_in(*hdr, end)) {
        taken.insert(*hdr);
        const std::size_t stop = t->first + t->second;
        out.emplace_back(h, std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(*hdr),
                                                      b.begin() + static_cast<std::ptrdiff_t>(stop)));
      }
    }
  }
  if (!pending.empty()) {
    std::vector<std::pair<std::size_t, std::size_t>> free;
    for (const auto& r : scan_blobs(b))
      if (!taken.contains(r.first)) free.push_back(r);
    if (free.size() == pending.size())
      for (std::size_t i = 0; i < free.size(); ++i)
        out.emplace_back(pending[i], std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(free[i].first),
                                                               b.begin() + static_cast<std::ptrdiff_t>(free[i].second)));
  }
  return out;
}

std::size_t attach_acds_record_blobs(document::CadDocument& doc, std::vector<AcdsRecordBlob> blobs) {
  doc.acds_pending_handles.clear();
  std::size_t n = 0;
  for (auto& [h, bytes] : blobs) {
    const entities::Entity* seen = doc.get_entity(h);
    if (seen == nullptr || !waits_for_ds_data(*seen)) continue;
    entities::Entity* e = doc.get_entity_mut(h);
    if (e != nullptr && attach(*e, std::move(bytes))) ++n;
  }
  return n;
}

std::vector<std::vector<std::uint8_t>> extract_acds_sab_blobs(Bytes b) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& [from, to] : scan_blobs(b))
    out.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to));
  return out;
}

std::size_t attach_acds_sab_blobs(document::CadDocument& doc, std::vector<std::vector<std::uint8_t>> blobs) {
  std::vector<Handle> waiting = std::move(doc.acds_pending_handles);
  doc.acds_pending_handles.clear();
  // A document built without the order phase lists its waiting entities here: blobs never go to
  // entities that do not wait for them.
  if (waiting.empty()) waiting = acis_entity_order(doc);
  std::size_t n = 0;
  for (std::size_t i = 0; i < waiting.size() && i < blobs.size(); ++i) {
    const entities::Entity* seen = doc.get_entity(waiting[i]);
    if (seen == nullptr || !waits_for_ds_data(*seen)) continue;
    entities::Entity* e = doc.get_entity_mut(waiting[i]);
    if (e != nullptr && attach(*e, std::move(blobs[i]))) ++n;
  }
  return n;
}

std::vector<Handle> modeler_entities_with_ds_data(const document::CadDocument& doc) {
  // A walk over every entity's record: in pieces on the pool for a large drawing.
  constexpr std::size_t kPiece = 8192;
  const auto& list = doc.entities;
  return parallel::gather_in_pieces<Handle>(list.size(), kPiece, [&](std::size_t first, std::size_t last, auto& out) {
    for (std::size_t i = first; i < last; ++i)
      if (const auto& e = list[i]; e && is_modeler_kind(e->kind()) && e->common().has_ds_data) out.push_back(e->handle());
  });
}

std::vector<Handle> acis_entity_order(const document::CadDocument& doc) {
  std::vector<Handle> out = modeler_entities_with_ds_data(doc);
  std::stable_sort(out.begin(), out.end());
  return out;
}

}  // namespace drevanto::io::dwg
