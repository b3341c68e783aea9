/*
 * Finds a compound file in a byte buffer and rebuilds its storage tree. The reader takes the
 * header first, then the sector tables, the directory and the mini stream, and only then walks the
 * directory from the root and fetches the data of the streams. Links in the input can loop or be
 * shared, so chain and sibling walks mark what they visit and spend budgets tied to the input
 * size; an exhausted budget fails the whole read. The payload functions at the end use this to cut
 * a buffer into the file and the bytes around it.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "compound_file/compound_file.hpp"
#include "compound_file/text_codec.hpp"
#include "compound_file/little_endian.hpp"

namespace drevanto::compound_file {

namespace {

constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::array<std::uint8_t, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};


bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One 128-byte directory slot. The links are indexes into `entries_`, and siblings form a binary
// tree under their storage's `child`. The object types acted on are 1 (storage), 2 (stream) and 5
// (root).
struct DirectoryEntry {
  std::string name;
  std::uint8_t object_type = 0;
  std::uint32_t left_sibling = kNoEntry;
  std::uint32_t right_sibling = kNoEntry;
  std::uint32_t child = kNoEntry;
  Clsid clsid{};
  std::uint32_t state_bits = 0;
  Timestamps timestamps{};
  std::uint32_t start_sector = kEndOfChain;
  std::uint64_t stream_size = 0;
};

// Marks with an epoch per walk, so that a fresh "visited" set costs nothing.
class VisitMarks {
 public:
  // Marks and epoch both begin at 0, so next_walk must run before the first mark, or every index
  // would count as visited. Callers keep the index below `n`.
  explicit VisitMarks(std::size_t n) : marks_(n, 0) {}
  void next_walk() { ++epoch_; }
  // False when already marked in this walk.
  bool mark(std::size_t i) {
    if (marks_[i] == epoch_) return false;
    marks_[i] = epoch_;
    return true;
  }

 private:
  std::vector<std::uint64_t> marks_;
  std::uint64_t epoch_ = 0;
};

// Reads one file, once: `read` fills the fields step by step, and the helpers rely on those filled
// before them. A broken chain only shortens the data it yields, whereas `failure_` holds the first
// error that must end the read.
class Reader {
 public:
  explicit Reader(Bytes file) : file_(file) {}

  std::expected<CompoundFile, DxfError> read(std::size_t& length);

 private:
  Bytes file_;  // from the signature to the end of the input
  std::uint64_t sector_size_ = 512;
  std::uint64_t mini_sector_size_ = 64;
  std::uint32_t cutoff_ = 4096;
  std::uint16_t major_ = 3;
  std::vector<std::uint32_t> fat_;
  std::uint64_t fat_length_ = 0;  // the FAT as declared; `fat_` keeps only entries a sector within the file can use
  std::vector<std::uint32_t> mini_fat_;
  std::vector<std::uint8_t> mini_stream_;
  std::vector<DirectoryEntry> entries_;
  std::optional<VisitMarks> sector_marks_;
  std::optional<VisitMarks> mini_marks_;
  std::optional<VisitMarks> entry_marks_;
  std::vector<bool> storages_seen_;
  // Shared sectors or siblings could make the walk copy the same data again and again; a file
  // whose walk goes far past its own size is damaged.
  std::uint64_t copy_budget_ = 0;
  std::uint64_t sibling_budget_ = 0;
  std::uint64_t decompress_budget_ = 0;
  std::optional<DxfError> failure_;
  mutable std::uint64_t furthest_ = 0;  // position, from 1, of the furthest sector read

  // The header takes up one sector itself, so sector `id` ends at (id + 2) * size: with 512-byte
  // sectors, sector 0 needs 1024 bytes. A sector cut off by the end of the input counts as
  // outside.
  bool sector_in_file(std::uint64_t id) const { return (id + 2) * sector_size_ <= file_.size(); }
  // Callers check sector_in_file first. Noting the position here lets `read` stretch the file's
  // length over the sectors used.
  Bytes sector(std::uint64_t id) const {
    furthest_ = std::max(furthest_, id + 1);
    return file_.subspan(static_cast<std::size_t>((id + 1) * sector_size_), static_cast<std::size_t>(sector_size_));
  }
  // Leaves a budget that is too small as it is and records the failure, unless an earlier one is
  // held. Callers just stop; decode_storage and `read` turn the failure into the result.
  bool spend(std::uint64_t& budget, std::uint64_t n, const char* what) {
    if (n <= budget) {
      budget -= n;
      return true;
    }
    if (!failure_) failure_ = DxfError::invalid_format(std::string("Compound file ") + what + " exceeds its own size");
    return false;
  }

  std::vector<std::uint8_t> read_sector_chain(std::uint32_t start, std::uint64_t want = UINT64_MAX);
  std::vector<std::uint8_t> read_mini_chain(std::uint32_t start, std::uint64_t want);
  std::vector<std::uint8_t> read_stream_data(const DirectoryEntry& e);
  std::vector<std::uint32_t> collect_children_in_order(std::uint32_t child);
  std::optional<CompoundStorage> decode_storage(std::uint32_t index, bool root, std::size_t depth);
  CompoundStreamContent stream_content(const DirectoryEntry& e, Bytes data,
                                       const std::optional<vba::VbaDirectoryStream>& dir,
                                       const std::vector<vba::VbaModuleDescriptor>& modules);
};

// Copies whole sectors until `want` is reached, so callers trim the surplus. A broken or looping
// chain gives fewer bytes without an error.
std::vector<std::uint8_t> Reader::read_sector_chain(std::uint32_t start, std::uint64_t want) {
  std::vector<std::uint8_t> out;
  if (start >= kDifatSector) return out;
  sector_marks_->next_walk();
  std::uint64_t visited = 0;
  std::uint32_t id = start;
  while (out.size() < want) {
    if (!sector_in_file(id)) break;  // ids past the file are never marked: the walk ends on them
    if (!sector_marks_->mark(id)) break;
    ++visited;
    if (!spend(copy_budget_, sector_size_, "data")) break;
    const Bytes s = sector(id);
    out.insert(out.end(), s.begin(), s.end());
    // A sector with no kept FAT entry ends the chain after its own data has been taken.
    const std::uint32_t next = id < fat_.size() ? fat_[id] : kEndOfChain;
    if (next >= kDifatSector || visited >= fat_length_ + 1) break;
    id = next;
  }
  return out;
}

// The same walk inside the mini stream, which has no header: mini sector `id` starts at id * size.
// `mini_stream_` and `mini_marks_` must be loaded first.
std::vector<std::uint8_t> Reader::read_mini_chain(std::uint32_t start, std::uint64_t want) {
  std::vector<std::uint8_t> out;
  if (start >= kDifatSector) return out;
  mini_marks_->next_walk();
  std::uint64_t visited = 0;
  std::uint32_t id = start;
  while (out.size() < want) {
    if ((std::uint64_t{id} + 1) * mini_sector_size_ > mini_stream_.size()) break;
    if (!mini_marks_->mark(id)) break;
    ++visited;
    if (!spend(copy_budget_, mini_sector_size_, "data")) break;
    const auto at = mini_stream_.begin() + static_cast<std::ptrdiff_t>(id * mini_sector_size_);
    out.insert(out.end(), at, at + static_cast<std::ptrdiff_t>(mini_sector_size_));
    const std::uint32_t next = id < mini_fat_.size() ? mini_fat_[id] : kEndOfChain;
    if (next >= kDifatSector || visited >= mini_fat_.size() + 1) break;
    id = next;
  }
  return out;
}

std::vector<std::uint8_t> Reader::read_stream_data(const DirectoryEntry& e) {
  if (e.stream_size == 0) return {};
  // Streams below the cutoff live in the mini stream: with a cutoff of 4096, a size of 4095 goes
  // there and 4096 to ordinary sectors. The start sector counts in different units in the two
  // cases.
  auto out = e.stream_size < cutoff_ ? read_mini_chain(e.start_sector, e.stream_size)
                                     : read_sector_chain(e.start_sector, e.stream_size);
  if (out.size() > e.stream_size) out.resize(static_cast<std::size_t>(e.stream_size));
  return out;
}

// Walks the sibling tree in order with an explicit stack, so a long chain of siblings cannot
// exhaust the call stack. If B is the child, with A to its left and C to its right, the result is
// A, B, C.
std::vector<std::uint32_t> Reader::collect_children_in_order(std::uint32_t child) {
  std::vector<std::uint32_t> out;
  std::vector<std::uint32_t> stack;
  entry_marks_->next_walk();
  // The order of the tests matters: the range check protects `mark`, and the budget is spent even
  // on an entry already seen, which then ends that branch.
  const auto usable = [&](std::uint32_t id) {
    return id != kNoEntry && id < entries_.size() && spend(sibling_budget_, 1, "directory tree") &&
           entry_marks_->mark(id);
  };
  std::uint32_t cur = child;
  for (;;) {
    while (usable(cur)) {
      stack.push_back(cur);
      cur = entries_[cur].left_sibling;
    }
    if (stack.empty() || failure_) break;
    const std::uint32_t node = stack.back();
    stack.pop_back();
    out.push_back(node);
    cur = entries_[node].right_sibling;
  }
  return out;
}

// `dir` and `modules` are filled only inside a storage named VBA. A module needs the text offset
// and code page from its descriptor; if it does not decode with them, the stream goes through the
// general decode.
CompoundStreamContent Reader::stream_content(const DirectoryEntry& e, Bytes data,
                                             const std::optional<vba::VbaDirectoryStream>& dir,
                                             const std::vector<vba::VbaModuleDescriptor>& modules) {
  if (ascii_iequal(e.name, "dir")) {
    if (dir) return {*dir};
    return CompoundStreamContent::decode(e.name, data);
  }
  for (const auto& m : modules) {
    if (!ascii_iequal(m.stream_name, e.name)) continue;
    if (auto s = vba::VbaModuleStream::decode(data, m.text_offset, m.code_page, decompress_budget_)) {
      decompress_budget_ -= std::min<std::uint64_t>(decompress_budget_, s->text.size());
      return {std::move(*s)};
    }
    break;
  }
  return CompoundStreamContent::decode(e.name, data);
}

// Without `failure_` set, an empty result only makes the parent leave this storage out; with it,
// the whole read ends. `storages_seen_` lasts for the entire read, so a storage linked twice
// appears once and a link back to an ancestor cannot recurse.
std::optional<CompoundStorage> Reader::decode_storage(std::uint32_t index, bool root, std::size_t depth) {
  if (index >= entries_.size() || storages_seen_[index]) return std::nullopt;
  storages_seen_[index] = true;
  if (depth > kMaxStorageDepth) {
    if (!failure_) failure_ = DxfError::invalid_format("Compound file storages nest too deeply");
    return std::nullopt;
  }
  const DirectoryEntry& self = entries_[index];
  // The complete list is collected before any recursion, since a nested call starts a new walk on
  // the same `entry_marks_`.
  const std::vector<std::uint32_t> children = collect_children_in_order(self.child);

  std::optional<vba::VbaDirectoryStream> dir;
  std::vector<vba::VbaModuleDescriptor> modules;
  // The dir stream is decoded ahead of the main loop, because modules can precede it in tree order
  // and need its descriptors.
  if (ascii_iequal(self.name, "VBA") && !children.empty()) {
    for (const std::uint32_t c : children) {
      const DirectoryEntry& e = entries_[c];
      if (e.object_type != 2 || !ascii_iequal(e.name, "dir")) continue;
      const auto data = read_stream_data(e);
      dir = vba::VbaDirectoryStream::decode(data, decompress_budget_);
      if (dir) modules = dir->module_descriptors();
      break;
    }
  }

  CompoundStorage out;
  out.name = self.name.empty() && root ? "Root Entry" : self.name;
  out.clsid = self.clsid;
  out.timestamps = self.timestamps;
  out.state_bits = self.state_bits;
  out.children.reserve(children.size());
  for (const std::uint32_t c : children) {
    // A budget may have run out while the previous child was read, leaving its data partial.
    if (failure_) return std::nullopt;
    const DirectoryEntry& e = entries_[c];
    if (e.object_type == 1) {
      if (auto s = decode_storage(c, false, depth + 1)) out.children.push_back({std::move(*s)});
    } else if (e.object_type == 2) {
      const auto data = read_stream_data(e);
      CompoundStream s;
      s.name = e.name;
      s.content = stream_content(e, data, dir, modules);
      s.clsid = e.clsid;
      s.timestamps = e.timestamps;
      s.state_bits = e.state_bits;
      out.children.push_back({std::move(s)});
    }
  }
  if (failure_) return std::nullopt;
  return out;
}

// `length` is set only on success. The first check makes the header offsets below valid: the 109
// DIFAT values end at 76 + 436 = 512.
std::expected<CompoundFile, DxfError> Reader::read(std::size_t& length) {
  const Bytes h = file_;
  const std::uint64_t r = h.size();
  if (r < 512) return std::unexpected(DxfError::invalid_header("Compound file shorter than its header"));
  const std::uint16_t shift = u16_at(h, 30);
  const std::uint16_t mini_shift = u16_at(h, 32);
  // Allows sectors of 512 to 4096 bytes; the next check keeps mini sectors at 64 bytes or more and
  // smaller than a sector.
  if (shift < 9 || shift > 12) return std::unexpected(DxfError::invalid_header("Compound file sector shift out of range"));
  if (mini_shift < 6 || mini_shift >= shift)
    return std::unexpected(DxfError::invalid_header("Compound file mini sector shift out of range"));
  sector_size_ = std::uint64_t{1} << shift;
  mini_sector_size_ = std::uint64_t{1} << mini_shift;
  if (r < sector_size_) return std::unexpected(DxfError::invalid_header("Compound file shorter than one sector"));
  major_ = u16_at(h, 26);
  cutoff_ = u32_at(h, 56);
  const std::uint64_t per_sector = sector_size_ / 4;
  const std::uint64_t sectors_in_file = r / sector_size_;

  // DIFAT: the header's 109 values, then the DIFAT sector chain.
  std::vector<std::uint32_t> difat;
  for (std::size_t i = 0; i < 109; ++i)
    if (const std::uint32_t v = u32_at(h, 76 + 4 * i); v < kDifatSector) difat.push_back(v);
  {
    std::uint32_t next = u32_at(h, 68);
    // Also bounded by the number of sectors present, so a loop of DIFAT sectors ends although no
    // marks exist yet.
    const std::uint64_t most = std::min<std::uint64_t>(sectors_in_file, u32_at(h, 72));
    for (std::uint64_t k = 0; k < most && next <= 0xFFFFFFFB; ++k) {
      if (!sector_in_file(next)) return std::unexpected(DxfError::invalid_format("Compound file DIFAT sector outside the file"));
      const Bytes s = sector(next);
      // The last slot is the link to the next DIFAT sector: 512 bytes give 127 values and one
      // link.
      for (std::uint64_t i = 0; i + 1 < per_sector; ++i)
        if (const std::uint32_t v = u32_at(s, static_cast<std::size_t>(4 * i)); v != kFreeSector) difat.push_back(v);
      next = u32_at(s, static_cast<std::size_t>(4 * (per_sector - 1)));
    }
  }

  // FAT. Only the entries of sectors that lie within the file are kept; a used entry beyond them
  // still makes the file reach the end of the input.
  const std::uint64_t fat_sectors = std::min<std::uint64_t>(u32_at(h, 44), difat.size());
  // An entry describes the sector of the same index, so later ones are of no use to a chain, and a
  // large declared table cannot make `fat_` outgrow the input.
  const std::uint64_t keep = sectors_in_file;
  std::uint64_t last_used = 0;  // position, from 1, of the last FAT value that is not free
  bool used_beyond = false;
  std::vector<std::int8_t> sector_has_used;  // memo for FAT sectors past the kept entries
  for (std::uint64_t j = 0; j < fat_sectors; ++j) {
    const std::uint32_t id = difat[static_cast<std::size_t>(j)];
    if (!sector_in_file(id)) return std::unexpected(DxfError::invalid_format("Compound file FAT sector outside the file"));
    const Bytes s = sector(id);
    if (fat_.size() < keep) {
      for (std::uint64_t i = 0; i < per_sector; ++i) {
        const std::uint32_t v = u32_at(s, static_cast<std::size_t>(4 * i));
        if (fat_.size() < keep) {
          fat_.push_back(v);
          if (v != kFreeSector) last_used = fat_.size();
        } else if (v != kFreeSector) {
          used_beyond = true;
        }
      }
    } else if (!used_beyond) {
      // The DIFAT may list one sector many times. The memo is -1 while unscanned, then 0 for all
      // free or 1 for some used, so no sector is scanned twice.
      if (sector_has_used.empty()) sector_has_used.assign(static_cast<std::size_t>(sectors_in_file), -1);
      std::int8_t& memo = sector_has_used[id];
      if (memo < 0) {
        memo = 0;
        for (std::uint64_t i = 0; i < per_sector && memo == 0; ++i)
          if (u32_at(s, static_cast<std::size_t>(4 * i)) != kFreeSector) memo = 1;
      }
      if (memo == 1) used_beyond = true;
    }
  }
  fat_length_ = fat_sectors * per_sector;
  if (fat_length_ == 0) return std::unexpected(DxfError::invalid_format("Compound file without a FAT"));

  // Budgets and marks must be set before the first read_sector_chain call below, which depends on
  // them. An input of 1 MiB may copy up to 5 MiB.
  copy_budget_ = 4 * r + (1u << 20);
  decompress_budget_ = 16 * r + (1u << 20);
  sector_marks_.emplace(static_cast<std::size_t>(sectors_in_file));

  // Directory.
  {
    const auto dir = read_sector_chain(u32_at(h, 48));
    const std::size_t n = dir.size() / 128;
    entries_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Bytes e = Bytes(dir).subspan(128 * i, 128);
      DirectoryEntry d;
      // The length is in bytes and includes the terminator: 22 for "Root Entry" leaves 20 bytes,
      // or 10 units. An odd length is rounded down, and one outside 2 to 64 leaves the name empty.
      const std::uint16_t name_length = u16_at(e, 64);
      if (name_length >= 2 && name_length <= 64) d.name = decode_utf16le_all(e.first((name_length & ~1u) - 2));
      d.object_type = e[66];
      d.left_sibling = u32_at(e, 68);
      d.right_sibling = u32_at(e, 72);
      d.child = u32_at(e, 76);
      std::copy_n(e.begin() + 80, 16, d.clsid.begin());
      d.state_bits = u32_at(e, 96);
      std::copy_n(e.begin() + 100, 16, d.timestamps.begin());
      d.start_sector = u32_at(e, 116);
      // Up to version 3 the upper half of the size field is ignored; later versions use all 64
      // bits.
      d.stream_size = major_ <= 3 ? u32_at(e, 120) : (u32_at(e, 120) | (std::uint64_t{u32_at(e, 124)} << 32));
      // Unused slots are stored too, because the links are indexes and depend on the position.
      entries_.push_back(std::move(d));
    }
  }

  // Mini FAT.
  {
    const auto bytes = read_sector_chain(u32_at(h, 60));
    const std::uint64_t declared = u32_at(h, 64);
    const std::uint64_t most = declared > UINT64_MAX / per_sector ? UINT64_MAX : declared * per_sector;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() / 4, most));
    mini_fat_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) mini_fat_.push_back(u32_at(bytes, 4 * i));
  }

  const auto root = std::find_if(entries_.begin(), entries_.end(), [](const auto& e) { return e.object_type == 5; });
  if (root == entries_.end()) return std::unexpected(DxfError::invalid_format("Compound file without a root entry"));
  // The root's data is the mini stream and lies in ordinary sectors whatever its size, so
  // read_stream_data with its cutoff would look in the wrong place.
  mini_stream_ = read_sector_chain(root->start_sector, root->stream_size);
  if (mini_stream_.size() > root->stream_size) mini_stream_.resize(static_cast<std::size_t>(root->stream_size));
  mini_marks_.emplace(static_cast<std::size_t>(mini_stream_.size() / mini_sector_size_));
  entry_marks_.emplace(entries_.size());
  storages_seen_.assign(entries_.size(), false);
  sibling_budget_ = 4 * std::uint64_t{entries_.size()} + 1024;

  auto tree = decode_storage(static_cast<std::uint32_t>(root - entries_.begin()), true, 0);
  if (failure_) return std::unexpected(*failure_);
  if (!tree) return std::unexpected(DxfError::invalid_format("Compound file root storage unreadable"));

  // The file reaches past its last used FAT entry to every sector read (a damaged FAT may leave
  // its own sectors or the directory's free), so that its bytes alone read the same again.
  const std::uint64_t n = used_beyond ? UINT64_MAX / sector_size_ : std::max(last_used, furthest_) + 1;
  // The 1 added to `n` stands for the header: a last used entry at position 5 gives 6 * 512 = 3072
  // bytes. With `used_beyond` the product is close to 2^64, and the input size wins.
  length = static_cast<std::size_t>(std::min<std::uint64_t>(r, n * sector_size_));
  CompoundFile f;
  f.root = std::move(*tree);
  f.transaction_signature = u32_at(h, 52);
  f.minor_version = u16_at(h, 24);
  f.major_version = major_;
  return f;
}

}  // namespace

// Only the first signature counts: if the file there cannot be read, its error is returned and no
// later signature is tried.
std::expected<LocatedCompoundFile, DxfError> read_compound_file(std::span<const std::uint8_t> bytes) {
  const auto it = std::search(bytes.begin(), bytes.end(), kSignature.begin(), kSignature.end());
  if (it == bytes.end()) return std::unexpected(DxfError::invalid_sentinel("No compound file signature"));
  const auto offset = static_cast<std::size_t>(it - bytes.begin());
  LocatedCompoundFile out;
  out.offset = offset;
  Reader reader(bytes.subspan(offset));
  auto file = reader.read(out.length);
  if (!file) return std::unexpected(std::move(file.error()));
  out.file = std::move(*file);
  return out;
}

CompoundStreamContent CompoundStreamContent::decode(std::string_view name, std::span<const std::uint8_t> data) {
  // A recogniser that refuses lets the data fall through to the next, down to raw bytes. A VBA
  // module is not tried here, since its offset and code page come from the dir stream.
  if (ascii_iequal(name, "dir"))
    if (auto d = vba::VbaDirectoryStream::decode(data, 16 * data.size() + (1u << 20))) return {std::move(*d)};
  if ((!name.empty() && name[0] == '\x05') || (data.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF))
    if (auto p = CompoundPropertySetStream::decode(data)) return {std::move(*p)};
  return raw(data);
}

StructuredStoragePayload StructuredStoragePayload::decode(std::span<const std::uint8_t> bytes) {
  StructuredStoragePayload p;
  // The decoded tree only proves the file readable and gives its extent; the bytes are kept.
  const auto located = read_compound_file(bytes);
  if (!located || located->length == 0) {
    p.leading_records = split_records(bytes);
    return p;
  }
  // The three parts cover the input without gaps: with 3000 bytes, a signature at 100 and a length
  // of 2560, 100 bytes lead, 2560 are held and 340 trail.
  p.leading_records = split_records(bytes.first(located->offset));
  const auto held = bytes.subspan(located->offset, located->length);
  p.file_bytes_.assign(held.begin(), held.end());
  p.trailing_records = split_records(bytes.subspan(located->offset + located->length));
  return p;
}

// Parses the held bytes anew on each call and returns a separate tree, so edits to it take effect
// only through set_file.
std::optional<CompoundFile> StructuredStoragePayload::file() const {
  if (file_bytes_.empty()) return std::nullopt;
  auto located = read_compound_file(file_bytes_);
  if (!located) return std::nullopt;
  return std::move(located->file);
}

void StructuredStoragePayload::encode_into(std::vector<std::uint8_t>& out) const {
  const auto append = [&out](const std::vector<BinaryRecord>& records) {
    const auto bytes = BinaryRecord::join(records);
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  append(leading_records);
  out.insert(out.end(), file_bytes_.begin(), file_bytes_.end());
  append(trailing_records);
}

std::vector<std::uint8_t> StructuredStoragePayload::encode() const {
  std::vector<std::uint8_t> out;
  encode_into(out);
  return out;
}

}  // namespace drevanto::compound_file
