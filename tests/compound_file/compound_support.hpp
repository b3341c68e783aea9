/*
 * Builds repeatable compound files in memory and walks them back for comparison. bytes_of supplies
 * payloads, stream and storage wrap them as entries, and dir_record and dir_records lay out the
 * little-endian records that sample_file compresses into a macro storage. visit_streams is the
 * shared walk that turns the tree into paths; listing builds on it, so two files can be compared
 * as maps from path to encoded bytes. No state is kept between calls.
 */
#pragma once
// Builders for compound-file tests: streams, storages, a sample file with every decoded kind of
// stream, and a listing of every stream path with its bytes.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "vba/vba_streams.hpp"

namespace drevanto::compound_file::test {

// Each byte is the top eight bits of a 32-bit state stepped with wrapping unsigned arithmetic, so
// the same n and seed give the same bytes on every run.
inline std::vector<std::uint8_t> bytes_of(std::size_t n, int seed) {
  std::vector<std::uint8_t> out(n);
  std::uint32_t x = 2166136261u ^ static_cast<std::uint32_t>(seed);
  for (auto& b : out) {
    x = x * 16777619u + 12345u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return out;
}

inline CompoundStream stream(std::string name, const std::vector<std::uint8_t>& data) {
  CompoundStream s;
  s.name = std::move(name);
  s.content = CompoundStreamContent::raw(data);
  return s;
}

// The class id and state bits are non-zero, so a comparison of whole storages also covers these
// two fields.
inline CompoundStorage storage(std::string name, std::vector<CompoundEntry> children) {
  CompoundStorage s;
  s.name = std::move(name);
  s.children = std::move(children);
  s.clsid[0] = 0x42;
  s.state_bits = 7;
  return s;
}

// Low byte first: 0x04E4 becomes E4 04.
inline void put_u16(std::vector<std::uint8_t>& o, std::uint16_t v) {
  o.push_back(static_cast<std::uint8_t>(v));
  o.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One directory record: id, size, data.
inline void dir_record(std::vector<std::uint8_t>& o, std::uint16_t id, const std::vector<std::uint8_t>& data) {
  put_u16(o, id);
  put_u32(o, static_cast<std::uint32_t>(data.size()));
  o.insert(o.end(), data.begin(), data.end());
}
inline std::vector<std::uint8_t> text_bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A decompressed "dir" stream naming one module whose source starts at `offset`.
inline std::vector<std::uint8_t> dir_records(const std::string& module, std::uint32_t offset) {
  std::vector<std::uint8_t> o;
  dir_record(o, 0x03, {0xE4, 0x04});  // code page 1252
  dir_record(o, 0x04, text_bytes("VBAProject"));
  dir_record(o, 0x19, text_bytes(module));
  dir_record(o, 0x1A, text_bytes(module));
  // The offset is itself the data of a record, so it is first written out as four bytes: 12
  // becomes 0C 00 00 00.
  std::vector<std::uint8_t> off;
  put_u32(off, offset);
  dir_record(o, 0x31, off);
  // A record without data still takes six bytes, its id and a zero size.
  dir_record(o, 0x2B, {});
  return o;
}

inline CompoundStream raw_stream(std::string name, const std::vector<std::uint8_t>& data) { return stream(std::move(name), data); }

inline CompoundFile sample_file() {
  CompoundFile f;
  f.root.name = "Root Entry";
  // 6000 bytes is above the 4096-byte cutoff of the format, so this stream lives in ordinary
  // sectors and not in the mini stream.
  f.root.children.push_back({stream("Contents", bytes_of(6000, 1))});
  {
    CompoundPropertySetStream ps;
    CompoundPropertySet set;
    set.fmtid[0] = 0xE0;
    set.properties.push_back({1, {std::int16_t{1252}}});
    CodePageString title;
    title.text = "Drawing";
    set.properties.push_back({2, {std::move(title)}});
    set.properties.push_back({3, {std::uint32_t{77}}});
    ps.property_sets.push_back(std::move(set));
    CompoundStream s;
    // The leading 0x05 character is how the format marks property-set streams by name. The escape
    // ends at the S, which is no hex digit.
    s.name = "\x05SummaryInformation";
    s.content.value = std::move(ps);
    f.root.children.push_back({std::move(s)});
  }
  {
    // The dir stream states this offset and the module stream starts with as many filler bytes, so
    // both must use the one constant or the source is looked for in the wrong place.
    const std::uint32_t offset = 12;
    const auto dir = vba::compress_vba(dir_records("Module1", offset));
    auto module = bytes_of(offset, 3);
    const auto source = vba::compress_vba(text_bytes("Attribute VB_Name = \"Module1\"\r\nSub Main()\r\nEnd Sub\r\n"));
    module.insert(module.end(), source.begin(), source.end());
    CompoundStorage vba = storage("VBA", {{raw_stream("dir", dir)}, {raw_stream("Module1", module)}});
    CompoundStorage macros = storage("Macros", {{std::move(vba)}, {raw_stream("PROJECT", text_bytes("ID=\"{1}\"\r\n"))}});
    f.root.children.push_back({std::move(macros)});
  }
  f.root.children.push_back({stream("Empty", {})});
  return f;
}

// Goes depth first in child order. The root's own name is left out and each name gets a slash
// before it, as in "/Macros/VBA/dir", so a caller wanting no leading slash drops the first
// character.
inline void visit_streams(const CompoundStorage& s, const std::string& path,
                          const std::function<void(const std::string&, const CompoundStream&)>& fn) {
  for (const auto& c : s.children) {
    if (const auto* st = std::get_if<CompoundStorage>(&c.value)) {
      visit_streams(*st, path + "/" + st->name, fn);
    } else {
      const auto& stream = std::get<CompoundStream>(c.value);
      fn(path + "/" + stream.name, stream);
    }
  }
}

// Counts the given storage as well as everything below it. For sample_file that is 9: the root,
// three streams beside Macros, and five for Macros with VBA, dir, Module1 and PROJECT.
inline std::size_t count_entries(const CompoundStorage& s) {
  std::size_t n = 1;
  for (const auto& c : s.children)
    n += std::holds_alternative<CompoundStorage>(c.value) ? count_entries(std::get<CompoundStorage>(c.value)) : 1;
  return n;
}

// Every stream path with its encoded bytes.
inline std::map<std::string, std::vector<std::uint8_t>> listing(const CompoundStorage& root) {
  // The map sorts by path, so comparing two listings says nothing about the order of entries, and
  // of two streams with the same path the last one stays.
  std::map<std::string, std::vector<std::uint8_t>> out;
  visit_streams(root, "", [&](const std::string& p, const CompoundStream& s) { out[p] = s.content.encode(); });
  return out;
}

}  // namespace drevanto::compound_file::test
