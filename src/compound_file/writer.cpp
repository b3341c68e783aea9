/*
 * Serialises a CompoundFile tree into the bytes of a compound file with 512-byte sectors.
 * CompoundEncoder flattens the storages and streams into a list whose positions are the directory
 * ids, and links the children of each storage as a binary tree. SectorWriter then hands out sector
 * ids in order: large streams, mini stream, mini FAT, directory. The allocation tables come last
 * because their size depends on the number of sectors before them. A sector id is a position in
 * the output, so the order of allocation and the order of the final appends must agree.
 */
#include <algorithm>

#include <unicode/ustring.h>

#include "compound_file/compound_file.hpp"
#include "compound_file/text_codec.hpp"
#include "compound_file/little_endian.hpp"

namespace drevanto::compound_file {

namespace {

// Serves two purposes: no sibling or child in the directory, and an unused slot in the FAT, mini
// FAT and DIFAT.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::size_t kSector = 512;
constexpr std::size_t kMiniSector = 64;
// Streams of this size or more get sectors of their own; shorter ones share the mini stream. The
// header carries the same value, so a reader makes the same choice.
constexpr std::size_t kCutoff = 4096;
constexpr std::size_t kPerSector = kSector / 4;


struct FlatEntry {
  std::string name;
  std::vector<std::uint8_t> data;
  Clsid clsid{};
  Timestamps timestamps{};
  // Set in CompoundFile::encode before data is emptied, since the directory is written after that.
  std::uint64_t size = 0;
  std::uint32_t state_bits = 0;
  std::uint32_t left_sibling = kNone;
  std::uint32_t right_sibling = kNone;
  std::uint32_t child = kNone;
  std::uint32_t start_sector = kEndOfChain;
  std::uint8_t object_type = 1;
  // 0 is red and 1 is black in the directory's red-black tree.
  std::uint8_t color = 1;
};

// The sibling order of a directory tree: shorter names (in UTF-16 units) first, equal lengths by
// the UTF-8 bytes of their Unicode upper-case forms.
struct NameKey {
  // Counted on the name as given, not on its upper-case form, which can be longer: ß is one unit,
  // its upper case SS two.
  std::size_t units = 0;
  std::string upper;
};

NameKey name_key(const std::string& name) {
  const std::u16string units = utf16_units(name);
  NameKey key{units.size(), {}};
  // Full upper-casing can turn one unit into as many as three.
  std::u16string upper(units.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t n = u_strToUpper(reinterpret_cast<UChar*>(upper.data()), static_cast<std::int32_t>(upper.size()),
                                      reinterpret_cast<const UChar*>(units.data()),
                                      static_cast<std::int32_t>(units.size()), "", &status);
  if (U_FAILURE(status) || n < 0) {
    key.upper = name;
    return key;
  }
  upper.resize(static_cast<std::size_t>(n));
  std::vector<std::uint8_t> le;
  le.reserve(upper.size() * 2);
  for (const char16_t u : upper) {
    le.push_back(static_cast<std::uint8_t>(u));
    le.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  // decode_utf16le would cut the key at a NUL unit. UTF-8 bytes sort by code point, unlike UTF-16
  // units: U+FF5E comes before U+10000 here, though the unit FF5E is above D800.
  key.upper = decode_utf16le_all(le);
  return key;
}

bool compare_entry_names(const NameKey& a, const NameKey& b) {
  // Length decides before spelling, so "ZZ" sorts before "AAA".
  if (a.units != b.units) return a.units < b.units;
  return a.upper < b.upper;  // bytewise; a prefix sorts first
}

class CompoundEncoder {
 public:
  std::vector<FlatEntry> entries;

  std::uint32_t add_storage(const CompoundStorage& s, bool root) {
    // The id is taken and the entry pushed before any child, so the root gets id 0. Adding
    // children can make the vector reallocate, so this entry is reached again by id and not
    // through a reference.
    const auto id = static_cast<std::uint32_t>(entries.size());
    FlatEntry e;
    e.name = s.name;
    e.clsid = s.clsid;
    e.timestamps = s.timestamps;
    e.state_bits = s.state_bits;
    e.object_type = root ? 5 : 1;
    entries.push_back(std::move(e));
    std::vector<std::uint32_t> children;
    children.reserve(s.children.size());
    for (const auto& c : s.children) {
      if (const auto* storage = std::get_if<CompoundStorage>(&c.value)) {
        children.push_back(add_storage(*storage, false));
      } else {
        const auto& stream = std::get<CompoundStream>(c.value);
        FlatEntry f;
        f.name = stream.name;
        f.clsid = stream.clsid;
        f.timestamps = stream.timestamps;
        f.state_bits = stream.state_bits;
        f.object_type = 2;
        f.data = stream.content.encode();
        children.push_back(static_cast<std::uint32_t>(entries.size()));
        entries.push_back(std::move(f));
      }
    }
    std::vector<NameKey> keys;
    keys.reserve(children.size());
    for (const auto c : children) keys.push_back(name_key(entries[c].name));
    std::vector<std::size_t> order(children.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare_entry_names(keys[a], keys[b]); });
    std::vector<std::uint32_t> sorted;
    sorted.reserve(children.size());
    for (const auto i : order) sorted.push_back(children[i]);
    children = std::move(sorted);
    int deepest = -1;
    const std::uint32_t top = build_directory_tree(children, 0, children.size(), 0, deepest);
    color_directory_tree(top, 0, deepest);
    entries[id].child = top;
    return id;
  }

 private:
  std::uint32_t build_directory_tree(const std::vector<std::uint32_t>& ids, std::size_t from, std::size_t to, int depth,
                                     int& deepest) {
    if (from >= to) return kNone;
    // Taking the middle of the sorted range keeps the tree ordered and shallow. Four children put
    // entry 2 on top, 1 and 3 under it, and 0 under 1, so deepest is 2.
    const std::size_t mid = from + (to - from) / 2;
    const std::uint32_t node = ids[mid];
    deepest = std::max(deepest, depth);
    entries[node].left_sibling = build_directory_tree(ids, from, mid, depth + 1, deepest);
    entries[node].right_sibling = build_directory_tree(ids, mid + 1, to, depth + 1, deepest);
    return node;
  }

  void color_directory_tree(std::uint32_t node, int depth, int deepest) {
    if (node == kNone) return;
    // Halving fills every level but the last, so painting only the last one red leaves the same
    // number of black entries on every path and no red under red. A lone child, with deepest 0,
    // stays black.
    entries[node].color = depth == deepest && deepest > 0 ? 0 : 1;
    color_directory_tree(entries[node].left_sibling, depth + 1, deepest);
    color_directory_tree(entries[node].right_sibling, depth + 1, deepest);
  }
};

struct SectorWriter {
  std::vector<std::uint8_t> body;  // the sectors in id order
  // One link per sector of body, so the next free id is its size. CompoundFile::encode later adds
  // the marks of the table sectors, which are not in body.
  std::vector<std::uint32_t> fat;

  std::uint32_t count() const { return static_cast<std::uint32_t>(fat.size()); }

  std::uint32_t allocate_sectors(std::span<const std::uint8_t> bytes) {
    // An empty mini stream thus gives the root kEndOfChain as its start.
    if (bytes.empty()) return kEndOfChain;
    const std::uint32_t first = count();
    const std::size_t n = (bytes.size() + kSector - 1) / kSector;
    body.insert(body.end(), bytes.begin(), bytes.end());
    body.resize(body.size() + (n * kSector - bytes.size()), 0);
    // 1000 bytes starting at id 7 take two sectors with 24 bytes of padding; slot 7 holds 8 and
    // slot 8 holds kEndOfChain.
    for (std::size_t i = 0; i < n; ++i) fat.push_back(i + 1 < n ? first + static_cast<std::uint32_t>(i) + 1 : kEndOfChain);
    return first;
  }
};

std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

}  // namespace

std::vector<std::uint8_t> CompoundStreamContent::encode() const {
  // std::visit needs an overload for each alternative, so a new kind of stream content has to be
  // handled here before the code compiles.
  struct Visitor {
    std::vector<std::uint8_t> operator()(const CompoundPropertySetStream& p) const { return p.encode(); }
    std::vector<std::uint8_t> operator()(const vba::VbaDirectoryStream& d) const { return d.encode(); }
    std::vector<std::uint8_t> operator()(const vba::VbaModuleStream& m) const { return m.encode(); }
    std::vector<std::uint8_t> operator()(const std::vector<BinaryRecord>& r) const { return BinaryRecord::join(r); }
  };
  return std::visit(Visitor{}, value);
}

std::vector<std::uint8_t> CompoundFile::encode() const {
  CompoundEncoder enc;
  enc.add_storage(root, true);
  auto& entries = enc.entries;
  SectorWriter sw;

  std::vector<std::uint8_t> mini;
  std::vector<std::uint32_t> mini_fat;
  for (auto& e : entries) {
    // Empty streams keep their defaults, size 0 and kEndOfChain, and take no space.
    if (e.object_type != 2 || e.data.empty()) continue;
    e.size = e.data.size();
    if (e.data.size() >= kCutoff) {
      e.start_sector = sw.allocate_sectors(e.data);
    } else {
      // mini is padded to whole pieces after each stream, so the division is exact. A 100-byte
      // stream takes two pieces with 28 bytes of padding.
      e.start_sector = static_cast<std::uint32_t>(mini.size() / kMiniSector);
      const std::size_t pieces = ceil_div(e.data.size(), kMiniSector);
      mini.insert(mini.end(), e.data.begin(), e.data.end());
      mini.resize(mini.size() + (pieces * kMiniSector - e.data.size()), 0);
      for (std::size_t j = 0; j < pieces; ++j)
        mini_fat.push_back(j + 1 < pieces ? e.start_sector + static_cast<std::uint32_t>(j) + 1 : kEndOfChain);
    }
    e.data.clear();
    e.data.shrink_to_fit();
  }
  const std::uint32_t mini_start = sw.allocate_sectors(mini);

  std::uint32_t mini_fat_start = kEndOfChain;
  std::uint32_t mini_fat_sectors = 0;
  if (!mini_fat.empty()) {
    // Filled up here with kNone, because the padding in allocate_sectors is zero, which would read
    // as a link to mini sector 0.
    mini_fat.resize(ceil_div(mini_fat.size(), kPerSector) * kPerSector, kNone);
    std::vector<std::uint8_t> bytes(mini_fat.size() * 4);
    for (std::size_t i = 0; i < mini_fat.size(); ++i) set_u32(bytes, 4 * i, mini_fat[i]);
    mini_fat_start = sw.allocate_sectors(bytes);
    mini_fat_sectors = static_cast<std::uint32_t>(bytes.size() / kSector);
  }

  std::vector<std::uint8_t> dir(ceil_div(std::max<std::size_t>(1, entries.size()) * 128, kSector) * kSector, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FlatEntry& e = entries[i];
    const std::size_t at = i * 128;
    std::u16string units = utf16_units(e.name);
    // 31 units and the closing NUL fill the 64-byte name field; more would run into the length at
    // offset 64. That length is in bytes and counts the NUL: four units give 10.
    if (units.size() > 31) units.resize(31);
    for (std::size_t k = 0; k < units.size(); ++k) set_u16(dir, at + 2 * k, units[k]);
    set_u16(dir, at + 64, static_cast<std::uint16_t>(2 * (units.size() + 1)));
    dir[at + 66] = e.object_type;
    dir[at + 67] = e.color;
    set_u32(dir, at + 68, e.left_sibling);
    set_u32(dir, at + 72, e.right_sibling);
    set_u32(dir, at + 76, e.child);
    std::copy(e.clsid.begin(), e.clsid.end(), dir.begin() + static_cast<std::ptrdiff_t>(at + 80));
    set_u32(dir, at + 96, e.state_bits);
    std::copy(e.timestamps.begin(), e.timestamps.end(), dir.begin() + static_cast<std::ptrdiff_t>(at + 100));
    const bool is_root = e.object_type == 5;
    // The root has no data of its own, so its start and size fields describe the mini stream.
    set_u32(dir, at + 116, is_root ? mini_start : e.start_sector);
    set_u64(dir, at + 120, is_root ? mini.size() : e.size);
  }
  const std::uint32_t dir_start = sw.allocate_sectors(dir);

  const std::size_t j = sw.count();
  // The header lists 109 FAT sectors and each DIFAT sector 127 more: 109 need none, 110 need one,
  // 237 need two.
  const auto difat_for = [](std::size_t f) { return f > 109 ? ceil_div(f - 109, 127) : 0; };
  std::size_t fat_count = std::max<std::size_t>(1, ceil_div(j, kPerSector));
  std::size_t difat_count = difat_for(fat_count);
  // The FAT must also cover the table sectors themselves, so the counts are worked out again until
  // they hold still. With j = 128 the first guess is 1; 129 ids then need 2, and 130 ids still fit
  // in 2.
  for (;;) {
    const std::size_t f = std::max<std::size_t>(1, ceil_div(j + difat_count + fat_count, kPerSector));
    const std::size_t d = difat_for(f);
    if (f == fat_count && d == difat_count) break;
    fat_count = f;
    difat_count = d;
  }
  for (std::size_t k = 0; k < difat_count; ++k) sw.fat.push_back(kDifatSector);
  for (std::size_t k = 0; k < fat_count; ++k) sw.fat.push_back(kFatSector);
  const auto fat_id = [&](std::size_t k) { return static_cast<std::uint32_t>(j + difat_count + k); };

  // The 0xFF bytes make each unused slot kNone. The last of the 128 slots links to the next DIFAT
  // sector.
  std::vector<std::uint8_t> difat(difat_count * kSector, 0xFF);
  for (std::size_t k = 0; k < difat_count; ++k) {
    for (std::size_t i = 0; i < 127; ++i) {
      const std::size_t n = 109 + 127 * k + i;
      if (n < fat_count) set_u32(difat, k * kSector + 4 * i, fat_id(n));
    }
    set_u32(difat, k * kSector + 4 * 127, k + 1 < difat_count ? static_cast<std::uint32_t>(j + k + 1) : kEndOfChain);
  }
  sw.fat.resize(fat_count * kPerSector, kNone);
  std::vector<std::uint8_t> fat(fat_count * kSector);
  for (std::size_t i = 0; i < sw.fat.size(); ++i) set_u32(fat, 4 * i, sw.fat[i]);

  std::vector<std::uint8_t> out(kSector, 0);
  static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(kSignature), std::end(kSignature), out.begin());
  set_u16(out, 24, minor_version);
  set_u16(out, 26, 3);
  set_u16(out, 28, 0xFFFE);
  // Powers of two: 9 gives kSector and 6 gives kMiniSector, so they must change along with those
  // constants.
  set_u16(out, 30, 9);
  set_u16(out, 32, 6);
  set_u32(out, 44, static_cast<std::uint32_t>(fat_count));
  set_u32(out, 48, dir_start);
  set_u32(out, 52, transaction_signature);
  set_u32(out, 56, kCutoff);
  set_u32(out, 60, mini_fat_start);
  set_u32(out, 64, mini_fat_sectors);
  set_u32(out, 68, difat_count > 0 ? static_cast<std::uint32_t>(j) : kEndOfChain);
  set_u32(out, 72, static_cast<std::uint32_t>(difat_count));
  // 109 ids of four bytes from offset 76 fill the header exactly to byte 512.
  for (std::size_t i = 0; i < 109; ++i) set_u32(out, 76 + 4 * i, i < fat_count ? fat_id(i) : kNone);
  out.reserve(out.size() + sw.body.size() + difat.size() + fat.size());
  // The header takes the first 512 bytes, so sector n starts at (n + 1) * kSector.
  out.insert(out.end(), sw.body.begin(), sw.body.end());
  out.insert(out.end(), difat.begin(), difat.end());
  out.insert(out.end(), fat.begin(), fat.end());
  return out;
}

}  // namespace drevanto::compound_file
