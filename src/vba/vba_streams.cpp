/*
 * Reads and writes the compressed streams of a VBA project: the directory, a run of records of id,
 * size and data, and the modules, whose source text follows a cache. Decoding unpacks the
 * container, turns the bytes into values and keeps beside them both the bytes read and a copy of
 * the decoded values. Encoding compares the current values with that copy to choose between the
 * kept bytes and a fresh container. The directory comes first in use, as its module descriptors
 * supply the text offset and code page that decoding a module needs.
 */
#include "vba/vba_streams.hpp"

#include <algorithm>
#include <bit>

#include "compound_file/text_codec.hpp"

namespace drevanto::vba {

namespace {

// The most bytes one chunk unpacks to; copy offsets never reach back past the start of their
// chunk.
constexpr std::size_t kChunk = 4096;

// Little-endian; the caller makes sure that both bytes exist.
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }

enum class ValueKind { Empty, U16, U32, Version, Text, UnicodeText, Bytes };

// A known id whose data has an unexpected size falls back to Bytes, so the record is kept as read
// instead of failing the whole stream.
ValueKind kind_of(std::uint16_t id, std::size_t data_size) {
  switch (id) {
    case 0x10: case 0x21: case 0x22: case 0x25: case 0x28: case 0x2B:
      return data_size == 0 ? ValueKind::Empty : ValueKind::Bytes;
    case 0x03: case 0x0F: case 0x13: case 0x2C:
      return data_size == 2 ? ValueKind::U16 : ValueKind::Bytes;
    case 0x01: case 0x02: case 0x07: case 0x08: case 0x14: case 0x1E: case 0x31:
      return data_size == 4 ? ValueKind::U32 : ValueKind::Bytes;
    case 0x09:
      // Four bytes of major and two of minor; the decoder has already added the uncounted two to
      // the size.
      return data_size >= 6 ? ValueKind::Version : ValueKind::Bytes;
    case 0x04: case 0x05: case 0x06: case 0x0C: case 0x16: case 0x19: case 0x1A: case 0x1C: case 0x3D:
      return ValueKind::Text;
    case 0x32: case 0x3C: case 0x3E: case 0x40: case 0x47: case 0x48:
      return ValueKind::UnicodeText;
    default:
      return ValueKind::Bytes;
  }
}

// Points into `v`, so the result lasts only as long as the record is neither changed nor moved.
const std::string* text_of(const RawDirectoryValue& v) {
  if (const auto* t = std::get_if<DirectoryText>(&v)) return &t->text;
  if (const auto* u = std::get_if<DirectoryUnicodeText>(&v)) return &u->text;
  return nullptr;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress_vba(std::span<const std::uint8_t> b, std::size_t limit) {
  if (b.empty() || b[0] != 0x01) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::size_t pos = 1;
  while (pos < b.size()) {
    if (b.size() - pos < 2) return std::nullopt;
    const std::uint16_t h = u16_at(b, pos);
    // The low 12 bits hold the whole chunk's size, header included, less 3: header 0xB005 spans 8
    // bytes. Bits 12 to 14 must be 3, and the top bit marks a compressed chunk.
    const std::size_t end = pos + (h & 0xFFFu) + 3;
    if (((h >> 12) & 7u) != 3u || end > b.size()) return std::nullopt;
    const std::size_t start = out.size();
    if ((h & 0x8000u) == 0) {
      append(out, b.subspan(pos + 2, end - pos - 2));
    } else {
      std::size_t i = pos + 2;
      while (i < end && out.size() - start < kChunk) {
        // Each flag byte governs up to eight items, lowest bit first: 0 for a literal byte, 1 for
        // a two-byte copy token.
        const std::uint8_t flags = b[i++];
        for (int bit = 0; bit < 8 && i < end && out.size() - start < kChunk; ++bit) {
          if ((flags & (1u << bit)) == 0) {
            out.push_back(b[i++]);
            continue;
          }
          if (end - i < 2) return std::nullopt;
          const std::uint16_t token = u16_at(b, i);
          i += 2;
          const std::size_t n = out.size() - start;
          // The split between offset and length bits moves as the chunk fills. With n = 20 the
          // offset takes 5 bits, so token 0x2001 means offset 4 + 1 = 5 and length 1 + 3 = 4. The
          // case n == 0 is kept apart because n - 1 would wrap; any token there is then refused,
          // as its offset is at least 1.
          const unsigned bits = n == 0 ? 4u : std::max(4u, static_cast<unsigned>(std::bit_width(n - 1)));
          const std::size_t offset = (static_cast<std::size_t>(token) >> (16 - bits)) + 1;
          const std::size_t length = (token & (0xFFFFu >> bits)) + 3;
          if (offset > n) return std::nullopt;
          // Copied byte by byte because the source may overlap the output: offset 1 with length 5
          // repeats the last byte five times.
          for (std::size_t k = 0; k < length && out.size() - start < kChunk; ++k) out.push_back(out[out.size() - offset]);
        }
      }
    }
    // Checked after each chunk, so the buffer passes the limit by one chunk at most before
    // decoding gives up.
    if (out.size() > limit) return std::nullopt;
    pos = end;
  }
  return out;
}

std::vector<std::uint8_t> compress_vba(std::span<const std::uint8_t> b) {
  std::vector<std::uint8_t> out;
  out.reserve(1 + b.size() + 2 * (b.size() / kChunk + 1));
  out.push_back(0x01);
  for (std::size_t pos = 0; pos < b.size(); pos += kChunk) {
    const std::size_t n = std::min(kChunk, b.size() - pos);
    // The size field is n + 2 - 3 = n - 1, with the top bit clear for raw data: 5000 bytes give
    // headers 0x3FFF and 0x3387. Empty input yields the signature byte alone.
    put_u16(out, static_cast<std::uint16_t>(0x3000u | (n - 1)));
    append(out, b.subspan(pos, n));
  }
  return out;
}

std::string decode_vba_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page) {
  return compound_file::decode_code_page_text(bytes, code_page, false);
}

std::vector<std::uint8_t> encode_vba_text(std::string_view text, std::uint16_t code_page) {
  return compound_file::encode_code_page_text(text, code_page, false);
}

std::optional<VbaDirectoryStream> VbaDirectoryStream::decode(std::span<const std::uint8_t> bytes, std::size_t limit) {
  auto plain = decompress_vba(bytes, limit);
  if (!plain) return std::nullopt;
  const std::span<const std::uint8_t> d(*plain);
  // Trailing zero padding after the last record is ignored.
  std::size_t used = d.size();
  while (used > 0 && d[used - 1] == 0) --used;

  struct Span {
    std::uint16_t id;
    std::size_t at;
    std::size_t size;
  };
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < used) {
    // Bounds are taken from the full data, not from `used`, because the trimmed zeros may belong
    // to the last record, as in the value 01 00 00 00.
    if (d.size() - pos < 6) return std::nullopt;
    const std::uint16_t id = u16_at(d, pos);
    // Held in 64 bits so that adding 2 to a size near the 32-bit maximum cannot wrap.
    std::uint64_t size = u32_at(d, pos + 2);
    if (id == 0x09) size += 2;  // the minor version is not counted by the size field
    if (size > d.size() - pos - 6) return std::nullopt;
    spans.push_back({id, pos + 6, static_cast<std::size_t>(size)});
    pos += 6 + static_cast<std::size_t>(size);
  }

  VbaDirectoryStream out;
  // The code page is settled before any text is decoded, whatever the order of the records. The
  // first 0x03 record decides; without one, or with one under two bytes, the default stays.
  for (const auto& s : spans) {
    if (s.id != 0x03) continue;
    if (s.size >= 2) out.code_page = u16_at(d, s.at);
    break;
  }
  out.decoded_code_page = out.code_page;
  out.records.reserve(spans.size());
  for (const auto& s : spans) {
    const auto data = d.subspan(s.at, s.size);
    RawDirectoryRecord r{s.id, {}};
    switch (kind_of(s.id, s.size)) {
      case ValueKind::Empty: break;
      case ValueKind::U16: r.value = u16_at(data, 0); break;
      case ValueKind::U32: r.value = u32_at(data, 0); break;
      case ValueKind::Version: r.value = DirectoryVersion{u32_at(data, 0), u16_at(data, 4)}; break;
      case ValueKind::Text: {
        auto body = data;
        // Only one closing zero is dropped from the text; raw_records still holds it for an
        // unchanged write.
        if (!body.empty() && body.back() == 0) body = body.first(body.size() - 1);
        DirectoryText t;
        t.text = decode_vba_text(body, out.code_page);
        t.decoded_text = t.text;
        t.raw_records = compound_file::split_records(data);
        t.code_page = out.code_page;
        r.value = std::move(t);
        break;
      }
      case ValueKind::UnicodeText: {
        DirectoryUnicodeText t;
        t.text = compound_file::decode_utf16le(data);
        t.decoded_text = t.text;
        t.raw_records = compound_file::split_records(data);
        r.value = std::move(t);
        break;
      }
      case ValueKind::Bytes: r.value = DirectoryBytes{compound_file::split_records(data)}; break;
    }
    out.records.push_back(std::move(r));
  }
  // The snapshot that encode compares with; it must be taken after the last record is added, or an
  // untouched stream would count as modified.
  out.read_records = out.records;
  out.raw_records = compound_file::split_records(bytes);
  return out;
}

std::vector<std::uint8_t> VbaDirectoryStream::encode() const {
  // One difference anywhere rebuilds the whole stream, though records that did not change still
  // contribute their own data as read.
  if (code_page == decoded_code_page && records == read_records) return BinaryRecord::join(raw_records);
  std::vector<std::uint8_t> buf;
  const auto sized = [&](std::span<const std::uint8_t> data) {
    put_u32(buf, static_cast<std::uint32_t>(data.size()));
    append(buf, data);
  };
  for (const auto& r : records) {
    put_u16(buf, r.id);
    if (const auto* v = std::get_if<DirectoryVersion>(&r.value)) {
      // The size says 4 although six bytes follow, matching the 2 that decode adds for this id.
      put_u32(buf, 4);
      put_u32(buf, v->major);
      put_u16(buf, v->minor);
    } else if (std::holds_alternative<std::monostate>(r.value)) {
      put_u32(buf, 0);
    } else if (const auto* a = std::get_if<std::uint16_t>(&r.value)) {
      put_u32(buf, 2);
      put_u16(buf, *a);
    } else if (const auto* b = std::get_if<std::uint32_t>(&r.value)) {
      put_u32(buf, 4);
      put_u32(buf, *b);
    } else if (const auto* t = std::get_if<DirectoryText>(&r.value)) {
      // A new code page forces even unchanged text to be encoded again, since the kept bytes are
      // in the old one.
      if (t->text != t->decoded_text || code_page != t->code_page) {
        auto data = encode_vba_text(t->text, code_page);
        data.push_back(0);
        sized(data);
      } else {
        sized(BinaryRecord::join(t->raw_records));
      }
    } else if (const auto* u = std::get_if<DirectoryUnicodeText>(&r.value)) {
      // UTF-16 does not depend on the code page, so only the text is compared.
      sized(u->text != u->decoded_text ? compound_file::encode_utf16le(u->text) : BinaryRecord::join(u->raw_records));
    } else if (const auto* x = std::get_if<DirectoryBytes>(&r.value)) {
      sized(BinaryRecord::join(x->raw_records));
    }
  }
  return compress_vba(buf);
}

// Gathers fields in `cur` until a 0x2B record closes the module. Where two records set the same
// field, the later one wins.
std::vector<VbaModuleDescriptor> VbaDirectoryStream::module_descriptors() const {
  std::vector<VbaModuleDescriptor> out;
  VbaModuleDescriptor cur;
  for (const auto& r : records) {
    const std::string* text = text_of(r.value);
    if ((r.id == 0x19 || r.id == 0x47) && text != nullptr) {
      cur.name = *text;
    } else if ((r.id == 0x1A || r.id == 0x32) && text != nullptr) {
      cur.stream_name = *text;
    } else if (r.id == 0x31 && std::holds_alternative<std::uint32_t>(r.value)) {
      cur.text_offset = std::get<std::uint32_t>(r.value);
    } else if (r.id == 0x2B) {
      // A module without a stream name cannot be located and is left out; `cur` is reset either
      // way, so its fields do not leak into the next module.
      if (!cur.stream_name.empty()) {
        cur.code_page = code_page;
        out.push_back(cur);
      }
      cur = {};
    }
  }
  return out;
}

std::optional<VbaModuleStream> VbaModuleStream::decode(std::span<const std::uint8_t> bytes, std::uint32_t text_offset,
                                                       std::uint16_t code_page, std::size_t limit) {
  // An offset equal to the size passes here but leaves an empty source, which decompress_vba
  // refuses.
  if (text_offset > bytes.size()) return std::nullopt;
  const auto source = bytes.subspan(text_offset);
  auto plain = decompress_vba(source, limit);
  if (!plain) return std::nullopt;
  VbaModuleStream out;
  out.text = decode_vba_text(*plain, code_page);
  out.decoded_text = out.text;
  // Everything before the offset is kept as opaque bytes; the compressed source runs from there to
  // the end.
  out.performance_cache = compound_file::split_records(bytes.first(text_offset));
  out.compressed_records = compound_file::split_records(source);
  out.text_offset = out.decoded_text_offset = text_offset;
  out.code_page = out.decoded_code_page = code_page;
  return out;
}

std::vector<std::uint8_t> VbaModuleStream::encode() const {
  auto out = BinaryRecord::join(performance_cache);
  // Pads with zeros or cuts the cache so that the source starts exactly at text_offset, where
  // decode will look for it.
  out.resize(text_offset, 0);
  if (text != decoded_text || code_page != decoded_code_page || text_offset != decoded_text_offset) {
    append(out, compress_vba(encode_vba_text(text, code_page)));
  } else {
    append(out, BinaryRecord::join(compressed_records));
  }
  return out;
}

}  // namespace drevanto::vba
