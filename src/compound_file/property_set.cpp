/*
 * Turns the bytes of a property-set stream into typed values and back. Decoding goes from the
 * header's table of sections to the property table of each section, slices out the values and
 * converts them by type code. A second pass over the section then decodes its text again, since
 * the code page is itself one of the properties. A section whose tables do not fit refuses the
 * whole stream, while a number cut short is kept as raw bytes under its type. Encoding reserves
 * the tables as zeros and patches in sizes and offsets once they are known.
 */
#include "compound_file/property_set.hpp"

#include <algorithm>
#include <bit>

#include "compound_file/text_codec.hpp"
#include "compound_file/little_endian.hpp"

namespace drevanto::compound_file {

namespace {

// Too many sets or properties refuse the stream, while kMaxElements cuts a vector or dictionary to
// that length.
constexpr std::uint32_t kMaxSets = 64;
constexpr std::uint32_t kMaxProperties = 1'000'000;
constexpr std::uint32_t kMaxElements = 1'000'000;
constexpr std::uint32_t kVectorFlag = 0x1000;

void put_u16(std::vector<std::uint8_t>& o, std::uint16_t v) {
  o.push_back(static_cast<std::uint8_t>(v));
  o.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u64(std::vector<std::uint8_t>& o, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append(std::vector<std::uint8_t>& o, Bytes b) { o.insert(o.end(), b.begin(), b.end()); }
// Pads to a multiple of 4 counted from `base`: size 13 with base 8 is 5 bytes in, so 3 zeros
// follow.
void pad4(std::vector<std::uint8_t>& o, std::size_t base = 0) {
  while ((o.size() - base) % 4 != 0) o.push_back(0);
}
Clsid clsid_at(Bytes b, std::size_t at) {
  Clsid c{};
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), 16, c.begin());
  return c;
}
// Works in 64 bits so that a position plus a declared 32-bit length cannot wrap. 13 becomes 16,
// and 16 stays 16.
constexpr std::uint64_t round4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

struct Scalar {
  CompoundPropertyValue value;
  std::uint64_t consumed = 0;
};

// Takes all the bytes that are left, so inside a vector the elements after an unknown one find
// nothing to read.
Scalar unknown(std::uint32_t type, Bytes b) {
  return {{PropertyUnknown{type, split_records(b)}}, b.size()};
}

// Decodes one value whose type has been read already; `b` starts at its data and may run on past
// it. `consumed` is the size the value claims, which can exceed the bytes present.
Scalar decode_scalar_value(std::uint32_t type, Bytes b) {
  const auto need = [&](std::size_t n) { return b.size() >= n; };
  switch (type) {
    case 0: return {{std::monostate{}}, 0};
    case 1: return {{PropertyNull{}}, 0};
    case 2: if (need(2)) return {{static_cast<std::int16_t>(u16_at(b, 0))}, 2}; break;
    case 18: if (need(2)) return {{u16_at(b, 0)}, 2}; break;
    case 11: if (need(2)) return {{u16_at(b, 0) != 0}, 2}; break;
    // Type 10 arrives here only as a vector element, as does type 7 below.
    case 3:
    case 10: if (need(4)) return {{static_cast<std::int32_t>(u32_at(b, 0))}, 4}; break;
    case 19: if (need(4)) return {{u32_at(b, 0)}, 4}; break;
    case 4:
      if (need(4)) {
        PropertyF32 f;
        std::copy_n(b.begin(), 4, f.bytes.begin());
        return {{f}, 4};
      }
      break;
    case 20: if (need(8)) return {{static_cast<std::int64_t>(u64_at(b, 0))}, 8}; break;
    case 21: if (need(8)) return {{u64_at(b, 0)}, 8}; break;
    case 5:
    case 7: if (need(8)) return {{std::bit_cast<double>(u64_at(b, 0))}, 8}; break;
    case 64: if (need(8)) return {{FileTime{u64_at(b, 0)}}, 8}; break;
    case 72: if (need(16)) return {{PropertyClsid{clsid_at(b, 0)}}, 16}; break;
    case 30:
      if (need(4)) {
        // The length counts bytes, including the terminating NUL, of which one is dropped from the
        // text: 41 42 00 with length 3 gives "AB" and consumes 7. The 1252 is provisional, as
        // apply_code_page decodes the raw bytes again once the section's code page is known.
        const std::uint32_t n = u32_at(b, 0);
        const auto text = b.subspan(4, std::min<std::uint64_t>(b.size() - 4, n));
        CodePageString s;
        s.raw_records = split_records(text);
        s.text = decode_code_page_text(text.empty() || text.back() != 0 ? text : text.first(text.size() - 1), 1252, true);
        s.decoded_text = s.text;
        return {{std::move(s)}, std::uint64_t{n} + 4};
      }
      break;
    case 31:
      if (need(4)) {
        // The count is in UTF-16 units: 3 units take 6 bytes and consume 10 with the count itself.
        // Doubling in 64 bits keeps a large count from wrapping.
        const std::uint32_t c = u32_at(b, 0);
        const auto units = b.subspan(4, std::min<std::uint64_t>(b.size() - 4, 2 * std::uint64_t{c}));
        return {{UnicodeString{decode_utf16le(units)}}, 2 * std::uint64_t{c} + 4};
      }
      break;
    case 65: {
      if (!need(4)) return {{Blob{}}, 4};
      const std::uint32_t n = u32_at(b, 0);
      return {{Blob{split_records(b.subspan(4, std::min<std::uint64_t>(b.size() - 4, n)))}}, std::uint64_t{n} + 4};
    }
    case 71: {
      // The size covers the 4-byte format as well as the data: size 10 means a format and 6 data
      // bytes, and 14 bytes are consumed. `avail` above 3 proves that at least 8 bytes are
      // present, so the slice below is in range.
      const std::uint32_t n = need(4) ? u32_at(b, 0) : 0;
      ClipboardData c;
      c.format = need(8) ? static_cast<std::int32_t>(u32_at(b, 4)) : 0;
      const std::uint64_t avail = b.size() >= 4 ? std::min<std::uint64_t>(b.size() - 4, n) : 0;
      if (avail > 3) c.records = split_records(b.subspan(8, static_cast<std::size_t>(avail - 4)));
      return {{std::move(c)}, std::uint64_t{n} + 4};
    }
    default: break;
  }
  return unknown(type, b);
}

// Nothing when a vector claims more elements than its bytes can hold.
std::optional<CompoundPropertyValue> decode_property_value(Bytes b) {
  if (b.size() < 4) return CompoundPropertyValue{PropertyUnknown{0, {}}};
  const std::uint32_t type = u32_at(b, 0);
  // An error code (10) and a date (7) share the I32 and F64 kinds with types 3 and 5, which
  // hold no type: kept as their bytes under their own type, they are written back as they came.
  // A vector keeps its element type and needs nothing of this.
  if (type == 7 || type == 10) return CompoundPropertyValue{PropertyUnknown{type, split_records(b.subspan(4))}};
  // Without the vector flag the whole code is the type, so 0x2003 matches no case and is kept as
  // unknown bytes. With it, 0x101E is a vector of type 30 strings.
  if ((type & kVectorFlag) == 0) return std::move(decode_scalar_value(type, b.subspan(4)).value);
  const std::uint32_t element = type & 0xFFF;
  const std::uint64_t count = b.size() >= 8 ? u32_at(b, 4) : 0;
  const std::uint64_t left = b.size() >= 8 ? b.size() - 8 : 0;
  // Every element takes a 4-byte slot at least: a longer count is damage, not data.
  if (count > left / 4) return std::nullopt;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kMaxElements));
  PropertyVector v;
  v.element_type = static_cast<std::uint16_t>(element);
  v.values.reserve(n);
  // Elements start after the type and the count. As 8 is a multiple of 4, rounding here lands on
  // the same slots as the encoder's padding: a string that consumes 7 bytes at 8 ends at 15, and
  // the next begins at 16.
  std::uint64_t at = 8;
  for (std::size_t i = 0; i < n; ++i) {
    // Once a claimed size has run past the end, the remaining elements decode from an empty span
    // and still get an entry.
    const Bytes rest = at < b.size() ? b.subspan(static_cast<std::size_t>(at)) : Bytes{};
    auto s = decode_scalar_value(element, rest);
    v.values.push_back(std::move(s.value));
    at = round4(at + s.consumed);
  }
  return CompoundPropertyValue{std::move(v)};
}

// An entry is an id, a byte length and a name padded to 4 bytes. The first one that does not fit
// ends the loop, and those before it are kept. An entry at 4 with length 5 ends at 17, so the next
// is read at 20.
NameDictionary decode_dictionary(Bytes b) {
  NameDictionary d;
  if (b.size() < 4) return d;
  const std::uint32_t count = std::min(u32_at(b, 0), kMaxElements);
  std::uint64_t at = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at > b.size() || b.size() - at < 8) break;
    const auto p = static_cast<std::size_t>(at);
    const std::uint32_t id = u32_at(b, p);
    const std::uint32_t len = u32_at(b, p + 4);
    if (b.size() - p - 8 < len) break;
    std::string name = decode_utf8(b.subspan(p + 8, len));
    while (!name.empty() && name.back() == '\0') name.pop_back();
    d.entries.push_back({id, std::move(name)});
    at = round4(at + 8 + len);
  }
  return d;
}

// Property 1 holds the section's code page. The first one found decides, and 1252 is used when
// there is none or it holds no usable number.
std::uint16_t code_page_of(const CompoundPropertySet& set) {
  for (const auto& p : set.properties) {
    if (p.id != 1) continue;
    const auto& v = p.value.value;
    if (const auto* a = std::get_if<std::int16_t>(&v); a && *a >= 0) return static_cast<std::uint16_t>(*a);
    if (const auto* b = std::get_if<std::uint16_t>(&v)) return *b;
    if (const auto* c = std::get_if<std::int32_t>(&v); c && *c >= 0 && *c < 65536) return static_cast<std::uint16_t>(*c);
    if (const auto* d = std::get_if<std::uint32_t>(&v); d && *d < 65536) return static_cast<std::uint16_t>(*d);
    return 1252;
  }
  return 1252;
}

// Starts from the raw bytes, not from the text already decoded as 1252. Text and code page are
// stored together with their decoded copies, so that the encoder sees the string as unchanged.
void apply_code_page(CompoundPropertyValue& value, std::uint16_t code_page) {
  if (auto* s = std::get_if<CodePageString>(&value.value)) {
    auto raw = BinaryRecord::join(s->raw_records);
    if (!raw.empty() && raw.back() == 0) raw.pop_back();
    s->text = decode_code_page_text(raw, code_page, true);
    s->decoded_text = s->text;
    s->code_page = s->decoded_code_page = code_page;
  } else if (auto* v = std::get_if<PropertyVector>(&value.value)) {
    for (auto& e : v->values) apply_code_page(e, code_page);
  }
}

// One section; nothing when its tables do not fit.
std::optional<std::vector<CompoundProperty>> decode_section(Bytes b, std::uint64_t offset) {
  if (offset > b.size() || b.size() - offset < 4) return std::nullopt;
  const auto start = static_cast<std::size_t>(offset);
  const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(b.size(), offset + u32_at(b, start)));
  if (end - start <= 7) return std::nullopt;
  const std::uint32_t count = u32_at(b, start + 4);
  // The table of 8-byte pairs must lie inside the section before memory is reserved for it: 3
  // properties need 8 + 24 = 32 bytes.
  if (count > kMaxProperties || 8 + 8 * std::uint64_t{count} > end - start) return std::nullopt;
  struct Pair {
    std::uint32_t id;
    std::uint32_t offset;
  };
  std::vector<Pair> pairs(count);
  for (std::uint32_t i = 0; i < count; ++i)
    pairs[i] = {u32_at(b, start + 8 + 8 * i), u32_at(b, start + 12 + 8 * i)};
  // The table gives offsets but no lengths, so a value runs to the next higher offset. With
  // offsets 48 and 32 in a section of 64 bytes, the second property takes 32 to 48 and the first
  // 48 to 64. When two share an offset, the earlier gets no bytes.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.offset < y.offset; });
  const std::size_t length = end - start;
  std::vector<CompoundProperty> props;
  props.reserve(count);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Together with the sort this keeps `to` from falling below the offset, where the unsigned
    // length would wrap.
    if (pairs[i].offset > length) return std::nullopt;
    const std::size_t to = i + 1 < pairs.size() ? std::min<std::size_t>(pairs[i + 1].offset, length) : length;
    const Bytes value = b.subspan(start + pairs[i].offset, to - pairs[i].offset);
    // Property 0 is the dictionary, which carries no type code, so it must not go through
    // decode_property_value.
    if (pairs[i].id == 0) {
      props.push_back({0, {decode_dictionary(value)}});
    } else {
      auto v = decode_property_value(value);
      if (!v) return std::nullopt;
      props.push_back({pairs[i].id, std::move(*v)});
    }
  }
  std::stable_sort(props.begin(), props.end(), [](const auto& x, const auto& y) { return x.id < y.id; });
  return props;
}

// The value's type and bytes (the type is not written for elements of a vector).
std::uint32_t encode_property_value(const CompoundPropertyValue& value, std::vector<std::uint8_t>& o);

// The written length counts the NUL that the decoder strips, so "Name" is stored as 5 bytes and
// padded with 3 zeros.
std::vector<std::uint8_t> encode_dictionary(const NameDictionary& d) {
  std::vector<std::uint8_t> o;
  put_u32(o, static_cast<std::uint32_t>(d.entries.size()));
  for (const auto& e : d.entries) {
    put_u32(o, e.id);
    put_u32(o, static_cast<std::uint32_t>(e.name.size() + 1));
    o.insert(o.end(), e.name.begin(), e.name.end());
    o.push_back(0);
    pad4(o);
  }
  return o;
}

// Appends only the value's data and returns its type code, which the caller writes in front or,
// for vector elements, drops.
std::uint32_t encode_property_value(const CompoundPropertyValue& value, std::vector<std::uint8_t>& o) {
  struct Visitor {
    std::vector<std::uint8_t>& o;
    std::uint32_t operator()(std::monostate) const { return 0; }
    std::uint32_t operator()(PropertyNull) const { return 1; }
    std::uint32_t operator()(std::int16_t v) const { return put_u16(o, static_cast<std::uint16_t>(v)), 2; }
    std::uint32_t operator()(std::uint16_t v) const { return put_u16(o, v), 18; }
    std::uint32_t operator()(std::int32_t v) const { return put_u32(o, static_cast<std::uint32_t>(v)), 3; }
    std::uint32_t operator()(std::uint32_t v) const { return put_u32(o, v), 19; }
    std::uint32_t operator()(const PropertyF32& v) const { return append(o, v.bytes), 4; }
    std::uint32_t operator()(std::int64_t v) const { return put_u64(o, static_cast<std::uint64_t>(v)), 20; }
    std::uint32_t operator()(std::uint64_t v) const { return put_u64(o, v), 21; }
    std::uint32_t operator()(double v) const { return put_u64(o, std::bit_cast<std::uint64_t>(v)), 5; }
    std::uint32_t operator()(const FileTime& v) const { return put_u64(o, v.value), 64; }
    std::uint32_t operator()(const PropertyClsid& v) const { return append(o, v.value), 72; }
    std::uint32_t operator()(bool v) const { return put_u16(o, v ? 0xFFFF : 0), 11; }
    std::uint32_t operator()(const CodePageString& s) const {
      std::vector<std::uint8_t> bytes;
      // A changed text or code page makes the string be encoded again. Otherwise the bytes it was
      // read from are written, with a NUL added if they lack one.
      if (s.text != s.decoded_text || s.code_page != s.decoded_code_page) {
        bytes = encode_code_page_text(s.text, s.code_page, true);
        bytes.push_back(0);
      } else {
        bytes = BinaryRecord::join(s.raw_records);
        if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
      }
      put_u32(o, static_cast<std::uint32_t>(bytes.size()));
      append(o, bytes);
      return 30;
    }
    std::uint32_t operator()(const UnicodeString& s) const {
      const auto units = encode_utf16le(s.text);
      put_u32(o, static_cast<std::uint32_t>(units.size() / 2 + 1));
      append(o, units);
      put_u16(o, 0);
      return 31;
    }
    std::uint32_t operator()(const Blob& b) const {
      const auto bytes = BinaryRecord::join(b.records);
      put_u32(o, static_cast<std::uint32_t>(bytes.size()));
      append(o, bytes);
      return 65;
    }
    std::uint32_t operator()(const ClipboardData& c) const {
      const auto bytes = BinaryRecord::join(c.records);
      put_u32(o, static_cast<std::uint32_t>(bytes.size() + 4));
      put_u32(o, static_cast<std::uint32_t>(c.format));
      append(o, bytes);
      return 71;
    }
    std::uint32_t operator()(const NameDictionary& d) const { return append(o, encode_dictionary(d)), 0; }
    std::uint32_t operator()(const PropertyVector& v) const {
      put_u32(o, static_cast<std::uint32_t>(v.values.size()));
      const std::size_t base = o.size();
      for (const auto& e : v.values) {
        // The element's own type code is dropped and element_type stands for all, so code that
        // changes the values must keep the two in step.
        encode_property_value(e, o);
        pad4(o, base);
      }
      return kVectorFlag | v.element_type;
    }
    std::uint32_t operator()(const PropertyUnknown& u) const { return append(o, BinaryRecord::join(u.records)), u.type; }
  };
  return std::visit(Visitor{o}, value.value);
}

}  // namespace

std::optional<CompoundPropertySetStream> CompoundPropertySetStream::decode(std::span<const std::uint8_t> b) {
  // The fixed header is 28 bytes, followed by a row of 20 bytes per section: a 16-byte id and a
  // 4-byte offset.
  if (b.size() < 28 || u16_at(b, 0) != 0xFFFE) return std::nullopt;
  CompoundPropertySetStream out;
  out.version = u16_at(b, 2);
  out.system_identifier = u32_at(b, 4);
  out.clsid = clsid_at(b, 8);
  const std::uint32_t n = u32_at(b, 24);
  if (n > kMaxSets || 28 + 20 * std::uint64_t{n} > b.size()) return std::nullopt;
  for (std::uint32_t i = 0; i < n; ++i) {
    CompoundPropertySet set;
    set.fmtid = clsid_at(b, 28 + 20 * i);
    auto props = decode_section(b, u32_at(b, 28 + 20 * i + 16));
    if (!props) return std::nullopt;
    set.properties = std::move(*props);
    const std::uint16_t cp = code_page_of(set);
    for (auto& p : set.properties) apply_code_page(p.value, cp);
    out.property_sets.push_back(std::move(set));
  }
  return out;
}

std::vector<std::uint8_t> CompoundPropertySetStream::encode() const {
  std::vector<std::uint8_t> o;
  put_u16(o, 0xFFFE);
  put_u16(o, version);
  put_u32(o, system_identifier);
  append(o, clsid);
  put_u32(o, static_cast<std::uint32_t>(property_sets.size()));
  const std::size_t pairs_at = o.size();
  for (const auto& s : property_sets) {
    append(o, s.fmtid);
    put_u32(o, 0);
  }
  for (std::size_t i = 0; i < property_sets.size(); ++i) {
    const auto& set = property_sets[i];
    const std::size_t start = o.size();
    const auto offset = static_cast<std::uint32_t>(start);
    set_u32(o, pairs_at + 20 * i + 16, offset);
    put_u32(o, 0);
    put_u32(o, static_cast<std::uint32_t>(set.properties.size()));
    const std::size_t table = o.size();
    // Reserves the id and offset pairs ahead of the values. With two properties the first value
    // lands 8 + 16 = 24 bytes into the section; a 32-bit integer takes 8 bytes with its type, so
    // the second lands at 32.
    o.resize(o.size() + 8 * set.properties.size(), 0);
    for (std::size_t k = 0; k < set.properties.size(); ++k) {
      const auto& p = set.properties[k];
      pad4(o, start);
      const auto at = static_cast<std::uint32_t>(o.size() - start);
      // Encoding into a separate buffer lets the type code, known only afterwards, be written
      // first.
      std::vector<std::uint8_t> body;
      const bool dictionary = p.id == 0 && std::holds_alternative<NameDictionary>(p.value.value);
      const std::uint32_t type = encode_property_value(p.value, body);
      if (!dictionary) put_u32(o, type);
      append(o, body);
      set_u32(o, table + 8 * k, p.id);
      set_u32(o, table + 8 * k + 4, at);
    }
    pad4(o, start);
    // Taken after the last padding, so the size includes it.
    const auto size = static_cast<std::uint32_t>(o.size() - start);
    set_u32(o, start, size);
  }
  return o;
}

}  // namespace drevanto::compound_file
