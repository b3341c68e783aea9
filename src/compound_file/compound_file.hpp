#pragma once
// OLE2 compound files (structured storage): the storage tree with its decoded streams, and the
// payloads of drawing records that embed one.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "compound_file/binary_record.hpp"
#include "compound_file/property_set.hpp"
#include "error/error.hpp"
#include "vba/vba_streams.hpp"

namespace drevanto::compound_file {

using Timestamps = std::array<std::uint8_t, 16>;  // creation and modification FILETIME as stored

// A stream's content, decoded where its kind is recognised: PropertySet, VbaDirectory,
// VbaModule or Raw (the bytes in chunks of 4096).
struct CompoundStreamContent {
  std::variant<CompoundPropertySetStream, vba::VbaDirectoryStream, vba::VbaModuleStream, std::vector<BinaryRecord>>
      value;

  // Chosen by name and content; never fails (falls back to Raw).
  static CompoundStreamContent decode(std::string_view name, std::span<const std::uint8_t> data);
  static CompoundStreamContent raw(std::span<const std::uint8_t> data) { return {split_records(data)}; }
  std::vector<std::uint8_t> encode() const;

  friend bool operator==(const CompoundStreamContent&, const CompoundStreamContent&) = default;
};

struct CompoundStream {
  std::string name;
  CompoundStreamContent content;
  Clsid clsid{};
  Timestamps timestamps{};
  std::uint32_t state_bits = 0;
  friend bool operator==(const CompoundStream&, const CompoundStream&) = default;
};

struct CompoundEntry;

struct CompoundStorage {
  std::string name;
  std::vector<CompoundEntry> children;  // in the sorted order of the directory tree
  Clsid clsid{};
  Timestamps timestamps{};
  std::uint32_t state_bits = 0;
  friend bool operator==(const CompoundStorage&, const CompoundStorage&);
};

struct CompoundEntry {
  std::variant<CompoundStorage, CompoundStream> value;
  friend bool operator==(const CompoundEntry&, const CompoundEntry&) = default;
};

inline bool operator==(const CompoundStorage& a, const CompoundStorage& b) {
  return a.name == b.name && a.clsid == b.clsid && a.timestamps == b.timestamps && a.state_bits == b.state_bits &&
         a.children == b.children;
}

inline CompoundStorage named_root() {
  CompoundStorage s;
  s.name = "Root Entry";
  return s;
}

struct CompoundFile {
  CompoundStorage root = named_root();
  std::uint32_t transaction_signature = 0;
  std::uint16_t minor_version = 0x3E;
  std::uint16_t major_version = 3;  // decides the width of stream sizes when reading; written as 3

  // A fresh version-3 file with 512-byte sectors.
  std::vector<std::uint8_t> encode() const;

  friend bool operator==(const CompoundFile&, const CompoundFile&) = default;
};

// Storages nested deeper than this are refused: no real file comes close, and the tree is
// walked recursively when copied, compared and written.
inline constexpr std::size_t kMaxStorageDepth = 64;

// A compound file found in a byte buffer, with its place in the buffer.
struct LocatedCompoundFile {
  CompoundFile file;
  std::size_t offset = 0;  // of the signature
  std::size_t length = 0;  // bytes the file occupies from the signature
};

// The first compound file of `bytes`, or why none could be read.
std::expected<LocatedCompoundFile, DxfError> read_compound_file(std::span<const std::uint8_t> bytes);

// Binary data that may embed a compound file: the bytes before it, the file, the bytes after it.
// Without a readable compound file the whole input is kept in `leading_records`. The file is kept
// as the bytes it was read from, its one form: it is written back exactly as held (sector order
// and all) and decoded on demand; a storage that is set anew is laid out by `CompoundFile::encode`.
struct StructuredStoragePayload {
  std::vector<BinaryRecord> leading_records;
  std::vector<BinaryRecord> trailing_records;

  // Never fails: an unreadable compound file leaves the input whole in `leading_records`.
  static StructuredStoragePayload decode(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> encode() const;
  // Appends what `encode` returns to `out`.
  void encode_into(std::vector<std::uint8_t>& out) const;

  bool has_file() const { return !file_bytes_.empty(); }
  // The compound file decoded from the held bytes; none without one.
  std::optional<CompoundFile> file() const;
  void set_file(const CompoundFile& f) { file_bytes_ = f.encode(); }
  void clear_file() { file_bytes_.clear(); }
  std::span<const std::uint8_t> file_bytes() const { return file_bytes_; }

  friend bool operator==(const StructuredStoragePayload&, const StructuredStoragePayload&) = default;

 private:
  std::vector<std::uint8_t> file_bytes_;  // a whole compound file as read, or empty
};

}  // namespace drevanto::compound_file
