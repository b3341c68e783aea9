/*
 * Saves the undecoded rest of a record as packed bits and can rewrite such bits without text
 * terminators. `read_record_rest` copies the main data first, then the string region, then the
 * handle references. Bit counts are kept beside the bytes because the last byte may be only partly
 * used. `BitCursor` and `BitSink` work on byte vectors, most significant bit first, while
 * `copy_bits` takes its bits from a live reader.
 */
#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"

#include <algorithm>
#include <limits>

namespace drevanto::io::dwg {

namespace {

// Bit counts are stored in 32 bits; this cap keeps the narrowing casts from losing any.
constexpr std::int64_t kMaxPayloadBits = std::numeric_limits<std::uint32_t>::max();

// The string-stream region, when the record has a sound string stream. The copy never reaches past
// the stream's own limit, so a damaged end cannot fault it.
void read_string_region(DwgMergedReader& reader, RecordRest& out) {
  DwgBitReader* text = reader.text_reader();
  if (text == nullptr || text->has_error()) return;
  const std::int64_t start = text->text_position_bits();
  const std::int64_t end = text->text_end_bits();
  if (start < 0 || end < 0) return;
  const std::int64_t n = std::min({std::max<std::int64_t>(end - start, 0), kMaxPayloadBits,
                                   std::max<std::int64_t>(text->limit_bits() - start, 0)});
  if (n == 0) return;
  // The copy moves the text reader, so its position is put back for whoever reads text next.
  const std::int64_t saved = text->position_in_bits();
  text->set_position_in_bits(start);
  out.strings = copy_bits(*text, static_cast<std::uint64_t>(n));
  text->set_position_in_bits(saved);
  if (!out.strings.empty()) out.string_bits = static_cast<std::uint32_t>(n);
}

// Bits read and appended most significant first.
struct BitCursor {
  // Held by reference: the vector must outlive the cursor and stay unchanged while it reads.
  const std::vector<std::uint8_t>& bytes;
  std::uint64_t end = 0;
  std::uint64_t at = 0;
  // Takes `n` bits or none: when too few remain, neither the position nor `out` changes. `at` must
  // not exceed `end`, since the subtraction is unsigned.
  bool take(unsigned n, std::uint32_t& out) {
    if (end - at < n) return false;
    out = 0;
    for (unsigned i = 0; i < n; ++i, ++at) out = (out << 1) | ((bytes[at / 8] >> (7 - at % 8)) & 1u);
    return true;
  }
};

struct BitSink {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bits = 0;
  void put(std::uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0; ++bits) {
      // A new zero byte starts at every eighth bit, so unused low bits of the last byte stay 0.
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1u) bytes.back() |= static_cast<std::uint8_t>(0x80u >> (bits % 8));
    }
  }
};

// A BS: two bits of code, then 16 bits (low byte first), 8 bits, or nothing (0 and 256).
bool take_bit_short(BitCursor& in, std::uint32_t& value) {
  std::uint32_t code = 0;
  if (!in.take(2, code)) return false;
  if (code == 2 || code == 3) {
    value = code == 2 ? 0 : 256;
    return true;
  }
  if (code == 1) return in.take(8, value);
  std::uint32_t low = 0, high = 0;
  if (!in.take(8, low) || !in.take(8, high)) return false;
  value = low | (high << 8);
  return true;
}

// Writes the shortest form: 0 and 256 take 2 bits, 1 to 255 take 10, and larger values 18.
void put_bit_short(BitSink& out, std::uint32_t value) {
  if (value == 0 || value == 256) {
    out.put(value == 0 ? 2 : 3, 2);
  } else if (value < 256) {
    out.put(1, 2);
    out.put(value, 8);
  } else {
    out.put(0, 2);
    out.put(value & 0xFF, 8);
    out.put(value >> 8, 8);
  }
}

}  // namespace

// Rewrites the bits with one trailing zero byte removed from each listed text; `texts` holds the
// bit positions of their BS lengths. On false, `bytes` and `bits` are unchanged, because the
// result is built apart and moved in at the end.
bool drop_text_terminators(std::vector<std::uint8_t>& bytes, std::uint32_t& bits, std::vector<std::uint64_t> texts) {
  // Sorted and without duplicates, the positions can be served in one forward pass.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  BitCursor in{bytes, std::min<std::uint64_t>(bits, 8ull * bytes.size())};
  BitSink out;
  out.bytes.reserve(bytes.size());
  std::uint32_t v = 0;
  for (const std::uint64_t text : texts) {
    // A start inside the text before it, or at or past the end, makes the list unusable.
    if (text < in.at || text >= in.end) return false;
    while (in.at < text) {
      if (!in.take(1, v)) return false;
      out.put(v, 1);
    }
    std::uint32_t length = 0;
    if (!take_bit_short(in, length) || length >= 0x8000 || in.end - in.at < 8ull * length) return false;
    const std::uint64_t first = in.at;
    in.at += 8ull * length;
    std::uint32_t last = 0;
    if (length > 0) {
      BitCursor peek{bytes, in.end, in.at - 8};
      (void)peek.take(8, last);
    }
    // A length of 3 with bytes 41 42 00 becomes 2 with 41 42, 8 bits shorter. From 256 to 255 the
    // total stays equal: the length grows from 2 to 10 bits as one byte goes. Later positions may
    // therefore shift, which is why everything is copied bit by bit.
    const std::uint32_t kept = length > 0 && last == 0 ? length - 1 : length;
    put_bit_short(out, kept);
    for (BitCursor text_bytes{bytes, first + 8ull * kept, first}; text_bytes.at < text_bytes.end;) {
      (void)text_bytes.take(8, v);
      out.put(v, 8);
    }
  }
  while (in.take(1, v)) out.put(v, 1);
  bytes = std::move(out.bytes);
  bits = static_cast<std::uint32_t>(out.bits);
  return true;
}

// Copies `bits` bits and advances the reader; returns empty when none are asked for or the reader
// cannot supply them all.
std::vector<std::uint8_t> copy_bits(DwgBitReader& r, std::uint64_t bits) {
  std::vector<std::uint8_t> out;
  if (bits == 0 || !r.require_bits(bits)) return out;
  out.resize(static_cast<std::size_t>((bits + 7) / 8));
  std::size_t i = 0;
  for (; bits >= 8; bits -= 8) out[i++] = r.read_byte_unchecked();
  // The leftover bits move to the top of the last byte: for 12 bits, a final 1011 is stored as
  // 0xB0.
  if (bits > 0) out[i] = static_cast<std::uint8_t>(r.read_bits_unchecked(static_cast<unsigned>(bits)) << (8 - bits));
  return out;
}

// Codes outside 2 to 5, 0 included, give Undefined.
objects::ReferenceKind reference_kind(std::uint8_t code) {
  switch (code) {
    case 2: return objects::ReferenceKind::SoftOwner;
    case 3: return objects::ReferenceKind::HardOwner;
    case 4: return objects::ReferenceKind::SoftPointer;
    case 5: return objects::ReferenceKind::HardPointer;
    default: return objects::ReferenceKind::Undefined;
  }
}

RecordRest read_record_rest(DwgMergedReader& reader, Handle base) {
  RecordRest out;
  if (reader.any_error()) return out;
  const std::int64_t data_bits = std::min(reader.main_remaining_bits(), kMaxPayloadBits);
  out.data = copy_bits(reader.main(), static_cast<std::uint64_t>(data_bits));
  // The count is set only if the copy succeeded, so it never claims bits that `data` lacks.
  if (!out.data.empty()) out.data_bits = static_cast<std::uint32_t>(data_bits);
  read_string_region(reader, out);
  // Each reference takes at least one byte, so the list is bounded by the handle stream's size.
  DwgBitReader& handles = reader.handle_source();
  while (!reader.any_error() && handles.remaining_bits() >= 8) {
    const HandleReference ref = reader.read_handle_reference(base);
    // Checked again after the read, so a reference that failed midway is not stored.
    if (reader.any_error()) break;
    out.references.push_back({ref.handle, reference_kind(ref.code)});
  }
  // Kept with the record for the whole run (thousands of proxies in a drawing): at its size, not
  // at the room its growth left.
  out.references.shrink_to_fit();
  return out;
}

}  // namespace drevanto::io::dwg
