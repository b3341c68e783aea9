#include "io/dwg/dwg_stream_readers/bit_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include "types/numbers.hpp"

namespace drevanto::io::dwg {

namespace {

constexpr std::uint64_t kMaxInt64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
// Largest byte count whose bit count still fits a signed 64-bit value.
constexpr std::uint64_t kMaxByteCount = (std::uint64_t{1} << 61) - 1;

std::uint64_t bits_of(std::uint64_t bytes) { return bytes > kMaxInt64 / 8 ? kMaxInt64 : bytes * 8; }

bool has_escape(const std::string& s) {
  return s.find("\\U+") != std::string::npos || s.find("\\M+") != std::string::npos;
}

void remove_nuls(std::string& s) { s.erase(std::remove(s.begin(), s.end(), '\0'), s.end()); }

// Bytes 1 to 127 only, tested eight at a time: a byte of zero or from 0x80 sets its high bit.
bool plain_ascii(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (((w | ((w - kOnes) & ~w)) & kHigh) != 0) return false;
  }
  for (; n > 0; ++p, --n)
    if (*p == 0 || *p >= 0x80) return false;
  return true;
}

// ENC colour numbers in the low 12 bits: 0 by block, 256 by layer, 257 none, 1..255 an index, else 7.
Color color_from_enc_number(std::uint32_t i) { return Color::from_index(static_cast<std::int16_t>(i & 0x0FFF)); }

// Whether a handle reference of this code carries value bytes: the others take none, whatever
// their counter says.
constexpr bool carries_value(unsigned code) { return code <= 5 || code == 10 || code == 12; }

// The handle a reference of `code` with `value` names: 0-5 absolute, 6 base+1, 8 base-1, 10
// base+value, 12 base-value (wrapping), the other codes none.
constexpr Handle resolved_handle(unsigned code, std::uint64_t value, Handle base) {
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: return value;
    case 6: return base + 1;
    case 8: return base - 1;
    case 10: return base + value;
    case 12: return base - value;
    default: return 0;
  }
}

}  // namespace

std::string bit_messages::truncated(std::int64_t position, std::uint64_t requested, std::int64_t remaining) {
  std::string m = "Truncated DWG stream at bit ";
  append_decimal(m, position);
  m += ": requested ";
  append_decimal(m, requested);
  m += " bits, ";
  append_decimal(m, remaining);
  m += " remain";
  return m;
}

SharedBytes make_shared_bytes(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

DwgBitReader::DwgBitReader(SharedBytes bytes, DwgVersion dwg_version, DxfVersion dxf_version)
    : DwgBitReader(bytes, 0, bytes ? bytes->size() : 0, dwg_version, dxf_version) {}

DwgBitReader::DwgBitReader(SharedBytes bytes, std::size_t offset, std::size_t length, DwgVersion dwg_version,
                           DxfVersion dxf_version)
    : bytes_(std::move(bytes)), dwg_version_(dwg_version), dxf_version_(dxf_version) {
  if (!bytes_) bytes_ = make_shared_bytes({});
  const std::size_t size = bytes_->size();
  const std::size_t start = std::min(offset, size);
  length_ = std::min<std::size_t>(length, size - start);
  data_ = bytes_->data() + start;
  bit_length_ = bits_of(length_);
  limit_ = live_limit_ = bit_length_;
}

DwgBitReader::DwgBitReader(std::span<const std::uint8_t> borrowed, DwgVersion dwg_version, DxfVersion dxf_version)
    : data_(borrowed.data()), length_(borrowed.size()), dwg_version_(dwg_version), dxf_version_(dxf_version) {
  bit_length_ = bits_of(length_);
  limit_ = live_limit_ = bit_length_;
}

DwgBitReader DwgBitReader::borrowing(std::span<const std::uint8_t> bytes, DwgVersion dwg_version,
                                     DxfVersion dxf_version) {
  return DwgBitReader(bytes, dwg_version, dxf_version);
}

DwgBitReader DwgBitReader::from_bytes(std::vector<std::uint8_t> bytes, DwgVersion dwg_version,
                                      DxfVersion dxf_version) {
  return DwgBitReader(make_shared_bytes(std::move(bytes)), dwg_version, dxf_version);
}

DwgBitReader DwgBitReader::fresh_view() const {
  DwgBitReader r = *this;
  r.pos_ = 0;
  r.limit_ = r.live_limit_ = bit_length_;
  r.text_pos_ = r.text_end_ = -1;
  r.error_ = SetOnceError{};
  return r;
}

bool DwgBitReader::set_limit_bits(std::int64_t bits) {
  if (bits < 0 || static_cast<std::uint64_t>(bits) > bit_length_) {
    record_error(bit_messages::kBoundaryOutOfRange);
    return false;
  }
  limit_ = static_cast<std::uint64_t>(bits);
  if (!error_.is_set()) live_limit_ = limit_;
  return true;
}

void DwgBitReader::fail(std::string_view message) {
  error_.set(message);
  live_limit_ = 0;
}

void DwgBitReader::record_error(std::string_view message) { fail(message); }

Result<void> DwgBitReader::check_error() const {
  if (!error_.is_set()) return {};
  return Unexpected(DxfError::parse(std::string(error_.message())));
}

bool DwgBitReader::require_bits_slow(std::uint64_t n) {
  if (error_.is_set()) return false;
  const std::uint64_t remaining = pos_ >= limit_ ? 0 : limit_ - pos_;
  if (n <= remaining) return true;  // a zero limit, or a request of 0 bits
  fail(bit_messages::truncated(position_in_bits(), n, static_cast<std::int64_t>(remaining)));
  return false;
}

std::uint64_t DwgBitReader::load_be64_tail(std::size_t byte) const {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    v <<= 8;
    if (byte + i < length_) v |= data_[byte + i];
  }
  return v;
}

std::uint64_t DwgBitReader::read_bit_long_long() {
  if (!require_bits(3)) return 0;
  const auto n = static_cast<unsigned>(read_bits_unchecked(3));
  if (n == 0 || !require_bits(8u * n)) return 0;
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v |= std::uint64_t{read_byte_unchecked()} << (8 * i);
  return v;
}

double DwgBitReader::read_bit_double_with_default(double default_value) {
  std::uint64_t image = std::bit_cast<std::uint64_t>(default_value);
  // The code and up to six patched bytes in one window, where the data holds them.
  if (has_bits(2 + 48)) [[likely]] {
    const std::uint64_t w = window();
    switch (w >> 62) {
      case 0: pos_ += 2; return default_value;
      case 1:
        pos_ += 34;
        image = (image & 0xFFFFFFFF00000000ull) | std::byteswap(static_cast<std::uint32_t>(w >> 30));
        return std::bit_cast<double>(image);
      case 2: {
        pos_ += 50;
        const std::uint64_t b4 = (w >> 54) & 0xFF;
        const std::uint64_t b5 = (w >> 46) & 0xFF;
        const std::uint64_t low = std::byteswap(static_cast<std::uint32_t>(w >> 14));
        image = (image & 0xFFFF000000000000ull) | (b5 << 40) | (b4 << 32) | low;
        return std::bit_cast<double>(image);
      }
      default: break;  // a whole double: read as below
    }
  }
  if (!require_bits(2)) return default_value;
  switch (read_bits_unchecked(2)) {
    case 0: return default_value;
    case 1: {
      if (!require_bits(32)) return default_value;
      image = (image & 0xFFFFFFFF00000000ull) | read_raw_ulong_unchecked();
      return std::bit_cast<double>(image);
    }
    case 2: {
      if (!require_bits(48)) return default_value;
      const std::uint64_t b4 = read_byte_unchecked();
      const std::uint64_t b5 = read_byte_unchecked();
      const std::uint64_t low = read_raw_ulong_unchecked();
      image = (image & 0xFFFF000000000000ull) | (b5 << 40) | (b4 << 32) | low;
      return std::bit_cast<double>(image);
    }
    default: return require_bits(64) ? read_raw_double_unchecked() : default_value;
  }
}

Vector3 DwgBitReader::read_bit_extrusion() {
  if (dxf_version_ >= DxfVersion::AC1015 && read_bit()) return Vector3::unit_z();
  return read_3bit_double();
}

double DwgBitReader::read_bit_thickness() {
  if (dxf_version_ >= DxfVersion::AC1015 && read_bit()) return 0.0;
  return read_bit_double();
}

std::uint16_t DwgBitReader::read_object_type() {
  if (dxf_version_ < DxfVersion::AC1024) return static_cast<std::uint16_t>(read_bit_short());
  if (!require_bits(2)) return 0;
  const auto code = read_bits_unchecked(2);
  const std::uint16_t b = read_byte();
  switch (code) {
    case 0: return b;
    case 1: return static_cast<std::uint16_t>(b + 0x1F0);
    default: return static_cast<std::uint16_t>(b + 256u * read_byte());
  }
}

Color DwgBitReader::read_cm_color() {
  if (dxf_version_ < DxfVersion::AC1018) return Color::from_index(read_bit_short());
  (void)read_bit_short();  // the colour index, superseded by the colour value
  const auto rgb = static_cast<std::uint32_t>(read_bit_long());
  const std::uint8_t flags = read_byte();
  if (flags & 1) (void)read_variable_text();  // colour name
  if (flags & 2) (void)read_variable_text();  // book name
  return Color::from_raw_value(rgb);
}

EnColor DwgBitReader::read_en_color() {
  EnColor out;
  if (dxf_version_ < DxfVersion::AC1018) {
    out.color = Color::from_index(read_bit_short());
    return out;
  }
  const auto v = static_cast<std::uint16_t>(read_bit_short());
  if (v == 0) return out;
  if (v & 0x4000) {
    out.color = color_from_enc_number(v);
    out.is_book_color = true;
  } else if (v & 0x8000) {
    const auto rgb = static_cast<std::uint32_t>(read_bit_long());
    if (rgb == 0xC0000000u)
      out.color = Color::by_layer();
    else if (rgb & 0x01000000u)
      out.color = Color::from_index(static_cast<std::int16_t>(rgb & 0xFF));
    else
      out.color = Color::from_true_color_value(rgb);
  } else {
    out.color = color_from_enc_number(v);
  }
  if (v & 0x2000) out.transparency = Transparency::from_raw_value(static_cast<std::uint32_t>(read_bit_long()));
  return out;
}

void DwgBitReader::read_text_in_place(std::string& out) {
  const auto n = static_cast<std::size_t>(stored_text_size(read_bit_short()));
  if (n == 0 || !require_bits(8 * n)) return;
  // Names and short values are most texts: read on the stack.
  std::array<std::uint8_t, 256> small;
  std::vector<std::uint8_t> large;
  std::span<std::uint8_t> bytes;
  if (n <= small.size()) {
    bytes = {small.data(), n};
  } else {
    large.resize(n);
    bytes = large;
  }
  read_bytes_into(bytes);
  decode_text_into(bytes, out);
}

void DwgBitReader::decode_text_into(std::span<const std::uint8_t> stored, std::string& out) const {
  out.clear();
  if (dxf_version_ < DxfVersion::AC1021) {
    // Many texts count their terminating NUL: the NULs are dropped either way. ASCII without NUL,
    // in a code page that keeps ASCII, is already the UTF-8 text.
    std::size_t kept = stored.size();
    while (kept > 0 && stored[kept - 1] == 0) --kept;
    const std::span<const std::uint8_t> text = stored.first(kept);
    if (plain_ascii(text) && (!encoding_.legacy() || encoding_.legacy()->keeps_ascii())) {
      out.assign(reinterpret_cast<const char*>(text.data()), kept);
    } else {
      out = decode_code_page(encoding_, stored);
      remove_nuls(out);
    }
    if (out.find('\\') != std::string::npos) out = decode_text_escapes(std::move(out));
    return;
  }
  append_utf16le_as_utf8(stored, out);
  if (has_escape(out)) out = decode_text_escapes(std::move(out));
}

void DwgBitReader::read_text_bytes_in_place(std::vector<std::uint8_t>& out) {
  const std::uint64_t n = stored_text_size(read_bit_short());
  if (n == 0 || !require_bits(8 * n)) return;
  out.resize(static_cast<std::size_t>(n));
  read_bytes_into(out);
}

std::string DwgBitReader::read_variable_text() {
  std::string out;
  read_variable_text_into(out);
  return out;
}

void DwgBitReader::read_variable_text_into(std::string& out) {
  out.clear();
  at_text_position([&] { read_text_in_place(out); });
}

std::vector<std::uint8_t> DwgBitReader::read_variable_text_bytes() {
  std::vector<std::uint8_t> out;
  read_variable_text_bytes_into(out);
  return out;
}

void DwgBitReader::read_variable_text_bytes_into(std::vector<std::uint8_t>& out) {
  out.clear();
  at_text_position([&] { read_text_bytes_in_place(out); });
}

std::optional<std::size_t> DwgBitReader::skip_text_stored_as(std::span<const std::span<const std::uint8_t>> candidates) {
  // A text that is none of them leaves the position where it was, so the cursor stays too.
  std::optional<std::size_t> found;
  at_text_position([&] { found = text_here_stored_as(candidates); });
  return found;
}

std::optional<std::size_t> DwgBitReader::text_here_stored_as(std::span<const std::span<const std::uint8_t>> candidates) {
  // The length and every byte of a candidate compared must be there: a text that may run short
  // is left to the read that records why.
  if (candidates.empty() || !has_bits(2)) return std::nullopt;
  if (const std::uint64_t code = window() >> 62; !has_bits(code == 0 ? 18 : code == 1 ? 10 : 2)) return std::nullopt;
  const std::uint64_t start = pos_;
  const std::uint64_t n = stored_text_size(read_bit_short());
  if (!has_bits(8 * n)) {
    pos_ = start;
    return std::nullopt;
  }
  const unsigned k = static_cast<unsigned>(pos_ & 7);
  const std::size_t first = static_cast<std::size_t>(pos_ >> 3);
  // Eight bytes of the text from byte `i` on, as the stream holds them.
  const auto here_at = [&](std::size_t i) {
    std::uint64_t here = load_be64(first + i) << k;
    if (k != 0 && first + i + 8 < length_) here |= std::uint64_t{data_[first + i + 8]} >> (8 - k);
    return here;
  };
  const auto stored_at = [](std::span<const std::uint8_t> stored, std::size_t i) {
    std::uint64_t want;
    std::memcpy(&want, stored.data() + i, 8);
    if constexpr (std::endian::native == std::endian::little) want = std::byteswap(want);
    return want;
  };
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const std::span<const std::uint8_t> stored = candidates[c];
    if (stored.size() != n) continue;
    bool same = true;
    if (n >= 8) {
      // Whole words, the last one ending with the text (it may overlap the one before).
      for (std::size_t i = 0; i + 8 < n && same; i += 8) same = here_at(i) == stored_at(stored, i);
      same = same && here_at(n - 8) == stored_at(stored, n - 8);
    } else if (n > 0) {
      std::uint64_t want = 0;
      for (std::size_t j = 0; j < n; ++j) want |= std::uint64_t{stored[j]} << (56 - 8 * j);
      same = (here_at(0) & ~(~std::uint64_t{0} >> (8 * n))) == want;
    }
    if (same) {
      pos_ += 8 * n;
      return c;
    }
  }
  pos_ = start;
  return std::nullopt;
}

std::string DwgBitReader::decode_legacy_text(std::span<const std::uint8_t> bytes) const {
  return decode_text_escapes(decode_code_page(encoding_, bytes));
}

std::vector<std::uint8_t> DwgBitReader::read_bytes(std::uint64_t n) {
  if (n > kMaxByteCount) {
    record_error(bit_messages::kByteLengthOverflow);
    return {};
  }
  if (!require_bits(8 * n)) return {};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
  read_bytes_into(out);
  return out;
}

void DwgBitReader::read_bytes_into(std::span<std::uint8_t> out) {
  const std::uint64_t n = out.size();
  if (n > kMaxByteCount) {
    record_error(bit_messages::kByteLengthOverflow);
    std::fill(out.begin(), out.end(), 0);
    return;
  }
  if (n == 0) return;
  if (!require_bits(8 * n)) {
    std::fill(out.begin(), out.end(), 0);
    return;
  }
  // The limit never passes the data, so every byte under the budget exists.
  const std::size_t first = static_cast<std::size_t>(pos_ >> 3);
  const unsigned k = static_cast<unsigned>(pos_ & 7);
  const std::uint8_t* src = data_ + first;
  if (k == 0) {
    std::memcpy(out.data(), src, out.size());
  } else {
    // n bytes at bit offset k touch n + 1 source bytes, all within the data.
    std::size_t i = 0;
    for (; i + 8 <= out.size(); i += 8) {
      const std::uint64_t w = (load_be64(first + i) << k) | (std::uint64_t{src[i + 8]} >> (8 - k));
      std::uint64_t be = w;
      if constexpr (std::endian::native == std::endian::little) be = std::byteswap(w);
      std::memcpy(out.data() + i, &be, 8);
    }
    if (i < out.size()) {
      // Fewer than eight bytes left: one window holds their bits (57 of them at least).
      std::uint64_t be = load_be64(first + i) << k;
      if constexpr (std::endian::native == std::endian::little) be = std::byteswap(be);
      std::memcpy(out.data() + i, &be, out.size() - i);
    }
  }
  pos_ += 8 * n;
}

std::uint64_t DwgBitReader::read_handle_value(std::uint64_t n) {
  if (n > 8) {
    record_error(bit_messages::kHandleTooWide);
    return 0;
  }
  if (n == 0 || !require_bits(8 * n)) return 0;
  // The bytes stand most significant first, as the stream's bits do: one read of them all.
  if (n < 8) return read_bits_unchecked(static_cast<unsigned>(8 * n));
  const std::uint64_t high = read_bits_unchecked(32);
  return (high << 32) | read_bits_unchecked(32);
}

HandleReference DwgBitReader::read_handle_reference(Handle base) {
  // The usual reference, a head byte and at most six value bytes, in one window: one load, and
  // a check of the bits the reference takes (the last ones of a record's handles lie at the
  // end of its data).
  if (has_bits(8)) [[likely]] {
    const std::uint64_t w = window();
    const auto code = static_cast<std::uint8_t>(w >> 60);
    const auto counter = static_cast<unsigned>((w >> 56) & 0x0F);
    const bool valued = carries_value(code);
    if (!valued || (counter <= 6 && has_bits(8 + 8 * counter))) {
      pos_ += 8;
      std::uint64_t value = 0;
      if (valued && counter != 0) {
        value = (w << 8) >> (64 - 8 * counter);
        pos_ += 8 * counter;
      }
      return {resolved_handle(code, value, base), code};
    }
  }
  const std::uint8_t head = read_byte();
  const std::uint8_t code = head >> 4;
  const std::uint8_t counter = head & 0x0F;
  const std::uint64_t value = carries_value(code) ? read_handle_value(counter) : 0;
  return {resolved_handle(code, value, base), code};
}

std::size_t DwgBitReader::append_handles_while_sound(std::vector<Handle>& out, std::size_t n, Handle base) {
  // A head byte and eight value bytes.
  constexpr std::uint64_t kWidest = 72;
  std::size_t i = 0;
  for (; i < n; ++i) {
    if (!has_bits(kWidest)) break;
    // The head and up to six value bytes come from one window, as nearly every reference has.
    const std::uint64_t w = window();
    const auto head = static_cast<std::uint8_t>(w >> 56);
    const unsigned code = head >> 4;
    const unsigned counter = head & 0x0Fu;
    const bool valued = carries_value(code);
    if (valued && counter > 8) break;
    pos_ += 8;
    std::uint64_t value = 0;
    if (valued && counter != 0) {
      if (counter <= 6) {
        value = (w << 8) >> (64 - 8 * counter);
        pos_ += 8 * counter;
      } else {
        value = counter < 8 ? read_bits_unchecked(8 * counter) : (read_bits_unchecked(32) << 32) | read_bits_unchecked(32);
      }
    }
    out.push_back(resolved_handle(code, value, base));
  }
  return i;
}

void DwgBitReader::set_position_in_bits(std::int64_t bits) {
  if (bits < 0 || static_cast<std::uint64_t>(bits) > bit_length_) {
    record_error(bit_messages::kSeekOutOfRange);
    return;
  }
  pos_ = static_cast<std::uint64_t>(bits);
}

std::int64_t DwgBitReader::set_position_by_flag(std::int64_t flag_bit) {
  set_position_in_bits(flag_bit);
  if (!read_bit()) {
    text_pos_ = -1;
    text_end_ = flag_bit;
    pos_ = bit_length_;
    return flag_bit;
  }
  // A flag bit that was read lies inside the data, so the offsets below cannot overflow.
  set_position_in_bits(flag_bit - 16);
  std::int64_t size = read_raw_short();
  std::int64_t field_start = flag_bit - 16;
  if (size & 0x8000) {
    set_position_in_bits(flag_bit - 32);
    const std::int64_t high = read_raw_short();
    size = (size & 0x7FFF) | (high << 15);
    field_start = flag_bit - 32;
  }
  const std::int64_t start = field_start - size;
  if (static_cast<std::uint64_t>(flag_bit) >= limit_ || start < 0 || field_start > flag_bit) {
    record_error(bit_messages::kInvalidTextStreamSize);
    return 0;
  }
  text_pos_ = start;
  text_end_ = field_start;
  set_position_in_bits(start);
  set_limit_bits(field_start);
  return start;
}

bool DwgBitReader::read_text_stream_bit() {
  if (text_pos_ < 0) return false;
  const std::int64_t saved = position_in_bits();
  set_position_in_bits(text_pos_);
  const bool b = read_bit();
  text_pos_ = position_in_bits();
  set_position_in_bits(saved);
  return b;
}

std::uint8_t read_unaligned_byte(std::span<const std::uint8_t> bytes, std::uint64_t& bit_cursor) {
  const std::uint64_t byte = bit_cursor >> 3;
  const unsigned k = static_cast<unsigned>(bit_cursor & 7);
  const unsigned hi = byte < bytes.size() ? bytes[static_cast<std::size_t>(byte)] : 0u;
  const unsigned lo = byte + 1 < bytes.size() ? bytes[static_cast<std::size_t>(byte + 1)] : 0u;
  bit_cursor += 8;
  return static_cast<std::uint8_t>(((hi << 8 | lo) << k) >> 8);
}

}  // namespace drevanto::io::dwg
