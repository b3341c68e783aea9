/*
 * Packs an opaque class record into one flat little-endian block of bytes and unpacks it again.
 * The order is marker, version, two counted names, bit-count flag, bit count, counted payload,
 * property count, then for each property a counted subclass, a 32-bit code, a type byte and the
 * value. Writer and reader share no layout table, so a change to one must be repeated in the
 * other. Decoding moves a single position forward through the cursor and returns nothing at the
 * first mismatch, so a caller never gets a half-filled envelope.
 */
#include "objects/registered_class_envelope.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "types/utf8.hpp"

namespace drevanto::objects {

namespace {

constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();
// Subclass length, code, type byte and a one-byte value.
constexpr std::uint64_t kSmallestPropertyBytes = 4 + 4 + 1 + 1;

// Clamps where a plain cast would wrap: 4294967296 becomes 4294967295 and not 0.
std::uint32_t saturated_u32(std::uint64_t n) { return static_cast<std::uint32_t>(std::min(n, kMaxU32)); }

// Little-endian writes into the growing envelope.
class EnvelopeWriter {
 public:
  explicit EnvelopeWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void u8(std::uint8_t v) { out_.push_back(v); }
  // Appends the low `bytes` bytes, lowest first, whatever the host's byte order: le(0x1234, 2)
  // appends 34 and then 12 (hex). `bytes` must not exceed 8, as a wider shift of a 64-bit value is
  // undefined.
  void le(std::uint64_t v, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // A 32-bit length (saturated) and at most that many of the bytes.
  void counted(std::span<const std::uint8_t> bytes) {
    const std::uint32_t n = saturated_u32(bytes.size());
    le(n, 4);
    out_.insert(out_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  }
  void counted(std::string_view text) {
    counted(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

 private:
  // Borrowed, so the vector must outlive the writer. The encoder also appends the marker to the
  // same vector directly.
  std::vector<std::uint8_t>& out_;
};

void write_value(EnvelopeWriter& w, const SemanticPropertyValue& value) {
  // The type byte is the variant index, so reordering the alternatives of SemanticPropertyValue
  // changes the stored format and breaks the match with the cases of read_value.
  w.u8(static_cast<std::uint8_t>(value.index()));
  std::visit(
      [&w]<typename T>(const T& v) {
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<std::uint8_t>>) {
          w.counted(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
        } else if constexpr (std::is_same_v<T, bool>) {
          w.u8(v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, double>) {
          w.le(std::bit_cast<std::uint64_t>(v), 8);
        } else {
          // Integers and handles. A negative value is sign-extended and then cut to its own width,
          // so an int16 of -2 is written as FE FF. read_value takes eight bytes for a handle, so
          // the size of Handle must stay eight.
          w.le(static_cast<std::uint64_t>(v), sizeof(T));
        }
      },
      value);
}

// Reads over the untrusted envelope: each read checks what is left in the `n > size - pos` form
// and leaves the position unchanged when the bytes are not there.
class EnvelopeCursor {
 public:
  EnvelopeCursor(std::span<const std::uint8_t> bytes, std::size_t& pos) : bytes_(bytes), pos_(pos) {}

  // Comparing n with the bytes left, and not pos_ + n with the size, keeps a huge n from wrapping
  // round. The first test guards the subtraction when the position already lies past the end.
  bool has(std::uint64_t n) const { return pos_ <= bytes_.size() && n <= bytes_.size() - pos_; }
  bool at_end() const { return pos_ == bytes_.size(); }
  std::uint64_t remaining() const { return pos_ >= bytes_.size() ? 0 : bytes_.size() - pos_; }

  std::optional<std::uint64_t> le(unsigned n) {
    if (!has(n)) return std::nullopt;
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= std::uint64_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += n;
    return v;
  }
  std::optional<std::span<const std::uint8_t>> take(std::uint64_t n) {
    if (!has(n)) return std::nullopt;
    // A view into the envelope's bytes and not a copy, so it must not outlive them.
    const auto s = bytes_.subspan(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return s;
  }
  // A 32-bit length and that many bytes; unmoved when either is not all there.
  std::optional<std::span<const std::uint8_t>> counted() {
    const std::size_t start = pos_;
    const auto n = le(4);
    if (!n) return std::nullopt;
    auto s = take(*n);
    // le(4) has already moved past the length, so a short body has to step back over those four
    // bytes too.
    if (!s) pos_ = start;
    return s;
  }
  std::optional<std::string> text() { return read_u32_string(bytes_, pos_); }

 private:
  std::span<const std::uint8_t> bytes_;
  // The caller's own variable: each advance is visible there, which read_u32_string relies on to
  // learn where the text ended.
  std::size_t& pos_;
};

std::optional<SemanticPropertyValue> read_value(EnvelopeCursor& c, std::uint8_t type) {
  // The cast brings the zero-extended bits back to the signed type: FE FF is read as 65534 and
  // becomes an int16 of -2.
  const auto fixed = [&c]<typename T>(unsigned n) -> std::optional<SemanticPropertyValue> {
    const auto v = c.le(n);
    if (!v) return std::nullopt;
    return SemanticPropertyValue(std::in_place_type<T>, static_cast<T>(*v));
  };
  switch (type) {
    case 0: {
      // Text has to be valid UTF-8, unlike the bytes of case 8, which are taken as they are.
      auto t = c.text();
      if (!t) return std::nullopt;
      return SemanticPropertyValue(std::in_place_index<0>, std::move(*t));
    }
    case 1: {
      const auto v = c.le(1);
      if (!v) return std::nullopt;
      return SemanticPropertyValue(std::in_place_index<1>, *v != 0);
    }
    case 2: return fixed.operator()<std::uint8_t>(1);
    case 3: return fixed.operator()<std::int16_t>(2);
    case 4: return fixed.operator()<std::int32_t>(4);
    case 5: return fixed.operator()<std::int64_t>(8);
    case 6: {
      const auto v = c.le(8);
      if (!v) return std::nullopt;
      return SemanticPropertyValue(std::in_place_index<6>, std::bit_cast<double>(*v));
    }
    case 7: {
      const auto v = c.le(8);
      if (!v) return std::nullopt;
      return SemanticPropertyValue(std::in_place_index<7>, Handle{*v});
    }
    case 8: {
      const auto s = c.counted();
      if (!s) return std::nullopt;
      return SemanticPropertyValue(std::in_place_index<8>, std::vector<std::uint8_t>(s->begin(), s->end()));
    }
    // The length of an unknown type's value is not known, so the entry cannot be skipped and the
    // whole decode fails.
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> read_u32_string(std::span<const std::uint8_t> bytes, std::size_t& pos) {
  // Reads through a copy of the position. counted() restores it only when bytes are missing, so
  // the copy is what leaves `pos` alone when the UTF-8 check fails.
  std::size_t at = pos;
  EnvelopeCursor c(bytes, at);
  const auto s = c.counted();
  if (!s) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(s->data()), s->size());
  if (!utf8::is_valid(text)) return std::nullopt;
  pos = at;
  return text;
}

ProxyPayload encode_registered_class_envelope(std::string_view dxf_name, std::string_view class_name,
                                              std::span<const SemanticProperty> properties,
                                              const ProxyPayload& payload) {
  std::vector<std::uint8_t> out;
  out.reserve(kRegisteredClassMarker.size());
  EnvelopeWriter w(out);
  out.insert(out.end(), kRegisteredClassMarker.begin(), kRegisteredClassMarker.end());
  w.u8(kRegisteredClassVersion);
  w.counted(dxf_name);
  w.counted(class_name);
  w.u8(payload.bit_count_given ? 1 : 0);
  w.le(payload.bit_count, 4);
  // data() trims to the bits that count and clears the rest: 12 bits over two held bytes are
  // written as two bytes, the second with its low four bits zero.
  w.counted(payload.data());
  const std::uint32_t count = saturated_u32(properties.size());
  w.le(count, 4);
  // Limited to the count just written, so that the entries and the stored number agree even when
  // it saturated.
  for (const SemanticProperty& p : properties.first(count)) {
    w.counted(p.subclass);
    w.le(static_cast<std::uint32_t>(p.code), 4);
    write_value(w, p.value);
  }
  return ProxyPayload::from_bytes(out, saturated_u32(std::uint64_t{out.size()} * 8), false);
}

std::optional<RegisteredClassEnvelope> decode_registered_class_envelope(const ProxyPayload& payload) {
  // Owns the bytes that the cursor's spans point into, so it must stay alive and unchanged until
  // decoding ends.
  const std::vector<std::uint8_t> bytes = payload.data();
  std::size_t pos = 0;
  EnvelopeCursor c(bytes, pos);

  const auto marker = c.take(kRegisteredClassMarker.size());
  if (!marker || !std::equal(marker->begin(), marker->end(), kRegisteredClassMarker.begin(),
                             [](std::uint8_t b, char m) { return b == static_cast<std::uint8_t>(m); }))
    return std::nullopt;
  // A missing byte yields an empty optional, which also compares unequal, so truncation and
  // another version are refused alike.
  if (c.le(1) != std::optional<std::uint64_t>{kRegisteredClassVersion}) return std::nullopt;

  RegisteredClassEnvelope out;
  auto dxf_name = c.text();
  if (!dxf_name) return std::nullopt;
  auto class_name = c.text();
  if (!class_name) return std::nullopt;
  out.dxf_name = std::move(*dxf_name);
  out.class_name = std::move(*class_name);

  // Nine is the flag (1), the bit count (4) and the payload length (4). With them known to be
  // present, the two dereferences below cannot meet an empty optional.
  if (!c.has(9)) return std::nullopt;
  const auto flag = *c.le(1);
  const auto bits = *c.le(4);
  const auto data = c.counted();
  if (!data) return std::nullopt;
  const std::uint64_t held_bits = std::uint64_t{data->size()} * 8;
  if (bits > held_bits) return std::nullopt;
  // Without the flag the count must be exactly eight bits per byte. For two bytes, flag 0 accepts
  // only 16, while flag 1 also accepts a count such as 12.
  if (flag > 1 || (flag == 0 && bits != held_bits)) return std::nullopt;
  out.payload = ProxyPayload::from_bytes(*data, static_cast<std::uint32_t>(bits), flag == 1);

  const auto count = c.le(4);
  if (!count || *count > kMaxRegisteredClassProperties) return std::nullopt;
  // A count the bytes left cannot hold at the smallest entry would fail on its entries anyway;
  // refusing it here keeps the reservation within the data.
  if (*count > c.remaining() / kSmallestPropertyBytes) return std::nullopt;
  // With 95 bytes left and ten as the smallest entry, at most 9 entries get this far.
  out.properties.reserve(static_cast<std::size_t>(*count));
  for (std::uint64_t i = 0; i < *count; ++i) {
    SemanticProperty p;
    auto subclass = c.text();
    // Five is the code (4) and the type byte (1), both dereferenced unchecked below.
    if (!subclass || !c.has(5)) return std::nullopt;
    p.subclass = std::move(*subclass);
    p.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(*c.le(4)));
    auto value = read_value(c, static_cast<std::uint8_t>(*c.le(1)));
    if (!value) return std::nullopt;
    p.value = std::move(*value);
    out.properties.push_back(std::move(p));
  }
  if (!c.at_end()) return std::nullopt;
  return out;
}

}  // namespace drevanto::objects
