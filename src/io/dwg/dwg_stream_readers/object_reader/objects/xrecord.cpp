#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"

namespace drevanto::io::dwg {

namespace {

using objects::XRecordEntry;
using objects::XRecordValueKind;

enum class BlockValue : std::uint8_t { String, Handle, Point, Double, Int16, Int32, Int64, Byte, Bool, Binary, Stop };

// Inlined into both passes of the walk: the Release program lays out its text by function, and
// a helper of its own would sit far from the decoder, on a page no other part of a run touches.
[[gnu::always_inline]] inline BlockValue classify(std::int32_t c) {
  if (c < 0) return BlockValue::Handle;
  if ((c >= 0 && c <= 4) || (c >= 6 && c <= 9) || (c >= 100 && c <= 102) || (c >= 300 && c <= 309) ||
      (c >= 410 && c <= 419) || (c >= 430 && c <= 439) || (c >= 470 && c <= 479) || c == 999 ||
      (c >= 1000 && c <= 1003))
    return BlockValue::String;
  if (c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005)
    return BlockValue::Handle;
  if ((c >= 10 && c <= 37) || (c >= 110 && c <= 139) || (c >= 210 && c <= 269) || (c >= 1010 && c <= 1039) ||
      (c >= 1043 && c <= 1069))
    return BlockValue::Point;
  if ((c >= 38 && c <= 59) || (c >= 140 && c <= 149) || (c >= 460 && c <= 469) || (c >= 1040 && c <= 1042))
    return BlockValue::Double;
  if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 279) || (c >= 370 && c <= 389) ||
      (c >= 400 && c <= 409) || c == 1070)
    return BlockValue::Int16;
  if ((c >= 80 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071) return BlockValue::Int32;
  if (c >= 150 && c <= 169) return BlockValue::Int64;
  if (c >= 280 && c <= 289) return BlockValue::Byte;
  if (c >= 290 && c <= 299) return BlockValue::Bool;
  if ((c >= 310 && c <= 319) || c == 1004) return BlockValue::Binary;
  return BlockValue::Stop;
}

std::uint64_t load_le(const std::uint8_t* p, unsigned n) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

double load_double(const std::uint8_t* p) { return std::bit_cast<double>(load_le(p, 8)); }

// The encoding each code-page byte of a string names, looked up by name once. Code page 43 is
// UTF-8: read as windows-1252 its texts would come out encoded twice.
const std::vector<TextEncoding>& encodings_by_code_page() {
  static const std::vector<TextEncoding> table = [] {
    std::vector<TextEncoding> t;
    t.reserve(256);
    for (std::uint16_t i = 0; i < 256; ++i) t.emplace_back(i);
    return t;
  }();
  return table;
}

// A legacy string carries its own code page: that byte decides, not the drawing's code page.
std::string decode_legacy_string(std::uint8_t code_page, std::span<const std::uint8_t> bytes) {
  const TextEncoding& encoding = encodings_by_code_page()[code_page];
  // Most strings are ASCII without an escape: neither the code page nor the escape passes
  // change them.
  if ((!encoding.legacy() || encoding.legacy()->keeps_ascii()) &&
      std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c < 0x80 && c != '\\'; }))
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return decode_text_escapes(decode_code_page(encoding, bytes));
}

std::string decode_utf16_string(std::span<const std::uint8_t> bytes) {
  std::string out;
  append_utf16le_as_utf8(bytes, out);
  return out;
}

// One well-formed pair of a data block: its code, value kind and value bytes. `count` is the
// string's length in units or the binary chunk's length, else 0.
struct BlockPair {
  std::int32_t code;
  BlockValue value;
  const std::uint8_t* v;
  std::size_t count;
};

// Walks the pairs of a block in order, handing each one that fits to `each`; stops at the first
// that does not. True when the walk ended exactly at the block's end.
template <class Each>
bool walk_block(std::span<const std::uint8_t> block, bool wide, Each&& each) {
  const std::uint8_t* d = block.data();
  const std::size_t size = block.size();
  std::size_t at = 0;
  while (size - at >= 2) {
    const auto code = static_cast<std::int32_t>(static_cast<std::int16_t>(load_le(d + at, 2)));
    const std::size_t left = size - at - 2;
    const std::uint8_t* v = d + at + 2;
    const BlockValue value = classify(code);
    std::size_t count = 0;
    std::size_t used = 0;
    switch (value) {
      case BlockValue::String:
        if (left < 2) return false;
        count = load_le(v, 2);
        used = wide ? 2 + 2 * count : 3 + count;  // UTF-16 units; or a code-page byte and bytes
        break;
      case BlockValue::Handle:
      case BlockValue::Double:
      case BlockValue::Int64: used = 8; break;
      case BlockValue::Point: used = 24; break;
      case BlockValue::Int16: used = 2; break;
      case BlockValue::Int32: used = 4; break;
      case BlockValue::Byte:
      case BlockValue::Bool: used = 1; break;
      case BlockValue::Binary:
        if (left < 1) return false;
        count = v[0];
        used = 1 + count;
        break;
      case BlockValue::Stop: return false;
    }
    if (used > left) return false;  // every value, its length and code-page byte included, must fit
    each(BlockPair{code, value, v, count});
    at += 2 + used;
  }
  return at == size;
}

XRecordEntry decode_pair(const BlockPair& p, bool wide) {
  const std::uint8_t* v = p.v;
  switch (p.value) {
    case BlockValue::String:
      if (wide) return XRecordEntry::make_text(p.code, decode_utf16_string({v + 2, 2 * p.count}));
      return XRecordEntry::make_text(p.code, decode_legacy_string(v[2], {v + 3, p.count}));
    case BlockValue::Handle: return XRecordEntry::make_handle(p.code, load_le(v, 8));
    case BlockValue::Point:
      return XRecordEntry::make_point(p.code, {load_double(v), load_double(v + 8), load_double(v + 16)});
    case BlockValue::Double: return XRecordEntry::make_double(p.code, load_double(v));
    case BlockValue::Int16:
      return XRecordEntry::make_int(p.code, XRecordValueKind::Int16, static_cast<std::int16_t>(load_le(v, 2)));
    case BlockValue::Int32:
      return XRecordEntry::make_int(p.code, XRecordValueKind::Int32, static_cast<std::int32_t>(load_le(v, 4)));
    case BlockValue::Int64:
      return XRecordEntry::make_int(p.code, XRecordValueKind::Int64, static_cast<std::int64_t>(load_le(v, 8)));
    case BlockValue::Byte: return XRecordEntry::make_int(p.code, XRecordValueKind::Byte, v[0]);
    case BlockValue::Bool: return XRecordEntry::make_int(p.code, XRecordValueKind::Bool, v[0] != 0 ? 1 : 0);
    case BlockValue::Binary:
      return XRecordEntry::make_binary(p.code, std::vector<std::uint8_t>(v + 1, v + 1 + p.count));
    case BlockValue::Stop: break;
  }
  return {};  // the walk never hands over a stop
}

}  // namespace

bool decode_xrecord_block(std::span<const std::uint8_t> block, DxfVersion release,
                          std::vector<objects::XRecordEntry>& out) {
  const bool wide = release >= DxfVersion::AC1021;
  // Entries are large and stay for the whole run: a counting pass first, so that the vector
  // holds exactly the pairs the block has (each takes at least three of its bytes).
  std::size_t pairs = 0;
  walk_block(block, wide, [&pairs](const BlockPair&) { ++pairs; });
  out.reserve(out.size() + pairs);
  return walk_block(block, wide, [&out, wide](const BlockPair& p) { out.push_back(decode_pair(p, wide)); });
}

XRecordData read_xrecord(DwgMergedReader& reader) {
  XRecordData out;
  DwgBitReader& main = reader.main();
  const std::int64_t n = reader.validate_item_count(main.read_bit_long(), 8);
  out.data_size = static_cast<std::uint32_t>(n);  // validated: 0 .. the record's bytes
  out.data_bit = static_cast<std::uint64_t>(main.position_in_bits());
  if (n > 0) out.raw_data = main.read_bytes(static_cast<std::uint64_t>(n));
  out.complete = decode_xrecord_block(out.raw_data, reader.dxf_version(), out.entries);
  if (reader.dxf_version() >= DxfVersion::AC1015) out.cloning_flag = static_cast<std::uint16_t>(main.read_bit_short());

  DwgBitReader& handles = reader.handle_source();
  while (!reader.any_error() && handles.remaining_bits() >= 8) {
    const HandleReference ref = reader.read_handle_reference(reader.record_handle());
    if (ref.handle == kNoHandle) break;
    out.references.push_back({ref.handle, reference_kind(ref.code)});
  }

  // Object-reference entries hold placeholders in the block; the handle stream has their values.
  std::size_t next = 0;
  for (auto& e : out.entries) {
    if (next == out.references.size()) break;
    if (e.code >= 330 && e.code <= 369) e = objects::XRecordEntry::make_handle(e.code, out.references[next++].handle);
  }
  return out;
}

std::vector<std::uint8_t> xrecord_data_block(const objects::XRecord& x) {
  if (!x.raw_record || x.data_size == 0) return {};
  const entities::RawRecord& record = *x.raw_record;
  // The record was read whole, so the block lies inside it; a record changed since is not cut.
  if (x.data_bit > std::uint64_t{record.data.size()} * 8) return {};
  DwgBitReader r = DwgBitReader::borrowing(record.data, family_or(record.version, DwgVersion::AC15), record.version);
  r.set_position_in_bits(static_cast<std::int64_t>(x.data_bit));
  return copy_bits(r, std::uint64_t{x.data_size} * 8);
}

}  // namespace drevanto::io::dwg
