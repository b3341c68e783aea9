#pragma once
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/error.hpp"
#include "io/dwg/dwg_stream_readers/set_once_error.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/transparency.hpp"

namespace drevanto::io::dwg {

// The bytes of one section or record, shared read-only by every reader over them.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

SharedBytes make_shared_bytes(std::vector<std::uint8_t> bytes);

// Every message the bit-level readers record, in one place.
namespace bit_messages {
inline constexpr std::string_view kReadPastEnd = "Read past the end of DWG data";
inline constexpr std::string_view kByteLengthOverflow = "DWG byte length overflows stream bounds";
inline constexpr std::string_view kHandleTooWide = "DWG handle exceeds 64 bits";
inline constexpr std::string_view kInvalidTextStreamSize = "Invalid DWG text-stream size";
inline constexpr std::string_view kSeekOutOfRange = "DWG bit seek exceeds input data";
inline constexpr std::string_view kBoundaryOutOfRange = "DWG stream boundary exceeds record data";
// "Truncated DWG stream at bit {}: requested {} bits, {} remain"
std::string truncated(std::int64_t position, std::uint64_t requested, std::int64_t remaining);
}  // namespace bit_messages

// One handle reference as stored: the resolved handle and the reference code of its first byte.
struct HandleReference {
  Handle handle = 0;
  std::uint8_t code = 0;
  friend bool operator==(const HandleReference&, const HandleReference&) = default;
};

// An ENC colour: the colour, its transparency and whether a colour object's handle follows in the
// handle stream.
struct EnColor {
  Color color = Color::by_block();
  Transparency transparency = Transparency::by_layer();
  bool is_book_color = false;
  friend bool operator==(const EnColor&, const EnColor&) = default;
};

// Fail-soft reader of the bit-packed DWG encodings (releases 13 to 2018) over shared bytes.
//
// A read that would pass the read limit consumes nothing and yields its zero value; the first
// problem is kept in the error slot and every later read fails at once, so a decoder reads a whole
// record and asks `check_error` once. A reader is a cheap value: copying one copies a pointer and
// a few positions, never the bytes, so any worker can decode any record.
//
// Two tiers: every `read_*` checks its own budget; a hot loop may check a batch once with
// `require_bits(n)` and then use the `*_unchecked` reads for exactly those n bits.
class DwgBitReader {
 public:
  // A reader over all of `bytes` (not copied), at bit 0, limit 8 x length, Windows-1252 texts.
  DwgBitReader(SharedBytes bytes, DwgVersion dwg_version, DxfVersion dxf_version);
  // A reader over `length` bytes of `bytes` from `offset` (clamped to the buffer), not copied.
  DwgBitReader(SharedBytes bytes, std::size_t offset, std::size_t length, DwgVersion dwg_version,
               DxfVersion dxf_version);
  // Takes the vector over as the shared buffer.
  static DwgBitReader from_bytes(std::vector<std::uint8_t> bytes, DwgVersion dwg_version, DxfVersion dxf_version);
  // A reader over bytes it does not own, which must outlive it and its copies. Record readers
  // borrow their section this way: no copy of the record, and no count shared by every worker.
  static DwgBitReader borrowing(std::span<const std::uint8_t> bytes, DwgVersion dwg_version, DxfVersion dxf_version);
  // The same, built where it is to live (a record's streams inside its merged reader).
  struct Borrowed {
    std::span<const std::uint8_t> bytes;
  };
  DwgBitReader(Borrowed borrowed, DwgVersion dwg_version, DxfVersion dxf_version)
      : DwgBitReader(borrowed.bytes, dwg_version, dxf_version) {}

  // A new reader over the same bytes, versions and encoding: at bit 0, limit 8 x length, no error,
  // no string stream. The other streams of a record are made this way.
  DwgBitReader fresh_view() const;

  // --- State --------------------------------------------------------------------------------
  DwgVersion dwg_version() const { return dwg_version_; }
  DxfVersion dxf_version() const { return dxf_version_; }
  const TextEncoding& encoding() const { return encoding_; }
  void set_encoding(TextEncoding encoding) { encoding_ = std::move(encoding); }

  std::span<const std::uint8_t> data() const { return {data_, static_cast<std::size_t>(length_)}; }
  std::uint64_t length() const { return length_; }
  // The shared buffer the data lie in (possibly larger than `data()` for a sliced reader); none
  // for a borrowing reader.
  const SharedBytes& shared_bytes() const { return bytes_; }

  std::int64_t position_in_bits() const { return static_cast<std::int64_t>(pos_); }
  // While set, the position of every text met before R2007 (its length) is appended; copies of
  // the reader append to the same list. For records whose texts are filed anew.
  void set_text_log(std::vector<std::uint64_t>* log) { text_log_ = log; }
  // Bits before the read limit; 0 once the reader is in error.
  std::int64_t remaining_bits() const {
    if (error_.is_set() || pos_ >= limit_) return 0;
    return static_cast<std::int64_t>(limit_ - pos_);
  }
  // Bits before the end of the data, whatever the limit and the error slot say.
  std::int64_t bits_to_data_end() const {
    return pos_ >= bit_length_ ? 0 : static_cast<std::int64_t>(bit_length_ - pos_);
  }
  std::int64_t limit_bits() const { return static_cast<std::int64_t>(limit_); }
  // 8 x length (the largest signed 64-bit value should that overflow).
  std::int64_t data_bits() const { return static_cast<std::int64_t>(bit_length_); }
  // Moves the read limit to `bits` when 0 <= bits <= 8 x length; otherwise records
  // "DWG stream boundary exceeds record data" and keeps the limit. Returns whether it moved.
  bool set_limit_bits(std::int64_t bits);

  std::int64_t text_position_bits() const { return text_pos_; }
  std::int64_t text_end_bits() const { return text_end_; }

  // --- Errors -------------------------------------------------------------------------------
  bool has_error() const { return error_.is_set(); }
  std::string_view error_message() const { return error_.message(); }
  // Keeps `message` unless an error is already kept.
  void record_error(std::string_view message);
  // Success while no error is kept, else a Parse error with a copy of the first message.
  [[nodiscard]] Result<void> check_error() const;

  // --- Budget -------------------------------------------------------------------------------
  // Whether n more bits may be read; records the truncation message the first time it says no.
  bool require_bits(std::uint64_t n) {
    return has_bits(n) || require_bits_slow(n);
  }

  // Whether n more bits may be read, recording nothing when they may not.
  bool has_bits(std::uint64_t n) const { return live_limit_ != 0 && pos_ <= live_limit_ && n <= live_limit_ - pos_; }
  // The next 57 bits or more from the position, the first in the top bit; beyond the data, zeros.
  std::uint64_t window() const { return load_be64(static_cast<std::size_t>(pos_ >> 3)) << (pos_ & 7); }

  // --- Unchecked tier: only after require_bits covered these bits ------------------------------
  // n from 1 to 57, first bit read the most significant.
  std::uint64_t read_bits_unchecked(unsigned n) {
    assert(n >= 1 && n <= 57 && pos_ + n <= bit_length_);
    const std::uint64_t w = load_be64(static_cast<std::size_t>(pos_ >> 3)) << (pos_ & 7);
    pos_ += n;
    return w >> (64 - n);
  }
  bool read_bit_unchecked() {
    assert(pos_ < bit_length_);
    const bool b = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u;
    ++pos_;
    return b;
  }
  std::uint8_t read_byte_unchecked() { return static_cast<std::uint8_t>(read_bits_unchecked(8)); }
  std::uint16_t read_raw_short_unchecked() {
    const auto v = static_cast<std::uint16_t>(read_bits_unchecked(16));
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
  }
  std::uint32_t read_raw_ulong_unchecked() {
    return std::byteswap(static_cast<std::uint32_t>(read_bits_unchecked(32)));
  }
  std::uint64_t read_raw_u64_unchecked() {
    const std::uint64_t hi = read_bits_unchecked(32);
    const std::uint64_t lo = read_bits_unchecked(32);
    return std::byteswap((hi << 32) | lo);
  }
  double read_raw_double_unchecked() { return std::bit_cast<double>(read_raw_u64_unchecked()); }

  // --- Checked reads (zero value on failure) -------------------------------------------------
  bool read_bit() { return require_bits(1) ? read_bit_unchecked() : false; }                           // B
  std::uint8_t read_2bits() { return require_bits(2) ? static_cast<std::uint8_t>(read_bits_unchecked(2)) : 0; }  // BB
  std::uint8_t read_byte() { return require_bits(8) ? read_byte_unchecked() : 0; }                      // RC
  // n from 1 to 57 bits, first read most significant; 0 on failure.
  std::uint64_t read_bits(unsigned n) { return require_bits(n) ? read_bits_unchecked(n) : 0; }
  std::uint16_t read_raw_short() { return require_bits(16) ? read_raw_short_unchecked() : 0; }  // RS
  std::int32_t read_raw_long() {                                                                  // RL
    return require_bits(32) ? static_cast<std::int32_t>(read_raw_ulong_unchecked()) : 0;
  }
  double read_raw_double() { return require_bits(64) ? read_raw_double_unchecked() : 0.0; }  // RD
  Vector2 read_2raw_double() {                                                                // 2RD
    const double x = read_raw_double();
    return {x, read_raw_double()};
  }

  std::int16_t read_bit_short() {  // BS
    // The code and the widest value in one window when both fit: one check and one load, not two.
    if (has_bits(18)) [[likely]] {
      const std::uint64_t w = window();
      switch (w >> 62) {
        case 0: {
          pos_ += 18;
          const auto v = static_cast<std::uint16_t>(w >> 46);
          return static_cast<std::int16_t>((v >> 8) | (v << 8));
        }
        case 1: pos_ += 10; return static_cast<std::int16_t>(static_cast<std::uint8_t>(w >> 54));
        case 2: pos_ += 2; return 0;
        default: pos_ += 2; return 256;
      }
    }
    if (!require_bits(2)) return 0;
    switch (read_bits_unchecked(2)) {
      case 0: return require_bits(16) ? static_cast<std::int16_t>(read_raw_short_unchecked()) : 0;
      case 1: return require_bits(8) ? static_cast<std::int16_t>(read_byte_unchecked()) : 0;
      case 2: return 0;
      default: return 256;
    }
  }
  std::int32_t read_bit_long() {  // BL
    if (has_bits(34)) [[likely]] {
      const std::uint64_t w = window();
      switch (w >> 62) {
        case 0: pos_ += 34; return static_cast<std::int32_t>(std::byteswap(static_cast<std::uint32_t>(w >> 30)));
        case 1: pos_ += 10; return static_cast<std::int32_t>(static_cast<std::uint8_t>(w >> 54));
        default: pos_ += 2; return 0;
      }
    }
    if (!require_bits(2)) return 0;
    switch (read_bits_unchecked(2)) {
      case 0: return require_bits(32) ? static_cast<std::int32_t>(read_raw_ulong_unchecked()) : 0;
      case 1: return require_bits(8) ? static_cast<std::int32_t>(read_byte_unchecked()) : 0;
      default: return 0;
    }
  }
  std::uint64_t read_bit_long_long();  // BLL
  double read_bit_double() {           // BD
    if (has_bits(2 + 64)) [[likely]] {
      const std::uint64_t code = window() >> 62;
      pos_ += 2;
      if (code == 0) return read_raw_double_unchecked();
      return code == 1 ? 1.0 : 0.0;
    }
    if (!require_bits(2)) return 0.0;
    switch (read_bits_unchecked(2)) {
      case 0: return require_bits(64) ? read_raw_double_unchecked() : 0.0;
      case 1: return 1.0;
      default: return 0.0;
    }
  }
  double read_bit_double_with_default(double default_value);  // DD
  Vector2 read_2bit_double() {                                // 2BD
    const double x = read_bit_double();
    return {x, read_bit_double()};
  }
  Vector3 read_3bit_double() {  // 3BD
    const double x = read_bit_double();
    const double y = read_bit_double();
    return {x, y, read_bit_double()};
  }
  Vector3 read_bit_extrusion();  // BE
  double read_bit_thickness();   // BT
  std::uint16_t read_object_type();  // OT
  Color read_cm_color();             // CMC
  EnColor read_en_color();           // ENC
  std::string read_variable_text();  // TV / TU
  // The same into `out`, whose room a loop over many texts reuses.
  void read_variable_text_into(std::string& out);
  // The stored bytes of a TV (before R2007) or TU (R2007 on) undecoded: the length prefix and then
  // the code-page bytes or the UTF-16LE units; honours the string stream like read_variable_text.
  std::vector<std::uint8_t> read_variable_text_bytes();
  // The same into `out`, whose room a loop over many texts reuses.
  void read_variable_text_bytes_into(std::vector<std::uint8_t>& out);
  // Stored bytes as read_variable_text_bytes gives them, decoded into `out` as read_variable_text
  // would have: a reader of many texts that repeat decodes each distinct one once.
  void decode_text_into(std::span<const std::uint8_t> stored, std::string& out) const;
  // The first of `candidates` the next text is stored as exactly (the bytes
  // read_variable_text_bytes would give), the reader moved past it; none when it is none of them,
  // and then nothing is read and no error recorded. A reader of names that repeat compares them
  // where they stand instead of copying each out.
  std::optional<std::size_t> skip_text_stored_as(std::span<const std::span<const std::uint8_t>> candidates);
  // Byte text decoded with the reader's encoding and its escapes (NULs kept).
  std::string decode_legacy_text(std::span<const std::uint8_t> bytes) const;

  // n raw bytes from the current bit position; empty on failure.
  std::vector<std::uint8_t> read_bytes(std::uint64_t n);
  // Fills `out` with raw bytes from the current bit position; all zero on failure.
  void read_bytes_into(std::span<std::uint8_t> out);
  // The n value bytes of a handle reference, first byte most significant; n above 8 records
  // "DWG handle exceeds 64 bits" and consumes nothing.
  std::uint64_t read_handle_value(std::uint64_t n);
  // One handle reference (code nibble, counter nibble, value bytes), relative codes resolved
  // against `base`: 0-5 absolute, 6 base+1, 8 base-1, 10 base+value, 12 base-value (wrapping),
  // 7, 9, 11, 13-15 give 0; codes without value bytes read none whatever the counter says.
  HandleReference read_handle_reference(Handle base);
  // Up to `n` more references read as read_handle_reference would, their handles appended to
  // `out`, while the widest one provably fits in the budget; stops before one that does not, or
  // whose value would pass 64 bits (left to the checked read). Returns how many it read.
  std::size_t append_handles_while_sound(std::vector<Handle>& out, std::size_t n, Handle base);

  // --- Seeks and the string stream -----------------------------------------------------------
  // Moves to an absolute bit in 0 .. 8 x length; anything else records
  // "DWG bit seek exceeds input data" and stays. Ignores the limit and the error slot.
  void set_position_in_bits(std::int64_t bits);
  // Locates the R2007+ string stream from its flag bit (the last data bit of the record);
  // returns the stream's start bit, the flag bit itself when there is none, or 0 when its size is invalid.
  std::int64_t set_position_by_flag(std::int64_t flag_bit);
  // One bit of the string stream, the reader then back at its main position; false without one.
  bool read_text_stream_bit();

 private:
  DwgBitReader(std::span<const std::uint8_t> borrowed, DwgVersion dwg_version, DxfVersion dxf_version);

  std::uint64_t load_be64(std::size_t byte) const {
    if (byte + 8 <= length_) {
      std::uint64_t v;
      std::memcpy(&v, data_ + byte, 8);
      if constexpr (std::endian::native == std::endian::little) v = std::byteswap(v);
      return v;
    }
    return load_be64_tail(byte);
  }
  std::uint64_t load_be64_tail(std::size_t byte) const;
  bool require_bits_slow(std::uint64_t n);
  void fail(std::string_view message);
  void read_text_in_place(std::string& out);
  void read_text_bytes_in_place(std::vector<std::uint8_t>& out);
  std::optional<std::size_t> text_here_stored_as(std::span<const std::span<const std::uint8_t>> candidates);
  // The bytes a text of `length` characters (its BS) takes as stored: one a character before
  // R2007, two from it; none for a length of 0 or less.
  std::uint64_t stored_text_size(std::int16_t length) const {
    return length <= 0 ? 0 : static_cast<std::uint64_t>(length) * (dxf_version_ < DxfVersion::AC1021 ? 1 : 2);
  }
  // Runs `read` where the next text stands: from R2007 in the string stream when there is one
  // (its cursor moved on after, the reader's position kept), else at the reader's position.
  template <typename Read>
  void at_text_position(Read&& read) {
    if (dxf_version_ < DxfVersion::AC1021 || text_pos_ < 0) {
      if (text_log_ != nullptr && dxf_version_ < DxfVersion::AC1021) text_log_->push_back(pos_);
      read();
      return;
    }
    const std::int64_t saved = position_in_bits();
    set_position_in_bits(text_pos_);
    read();
    text_pos_ = position_in_bits();
    set_position_in_bits(saved);
  }

  SharedBytes bytes_;
  const std::uint8_t* data_ = nullptr;
  std::uint64_t length_ = 0;
  std::uint64_t bit_length_ = 0;
  std::uint64_t pos_ = 0;
  std::uint64_t limit_ = 0;       // never above bit_length_
  std::uint64_t live_limit_ = 0;  // limit_ while sound, 0 once in error (the fast budget test)
  std::int64_t text_pos_ = -1;
  std::int64_t text_end_ = -1;
  std::vector<std::uint64_t>* text_log_ = nullptr;
  SetOnceError error_;
  TextEncoding encoding_;
  DwgVersion dwg_version_ = DwgVersion::AC15;
  DxfVersion dxf_version_ = DxfVersion::AC1015;
};

// The eight bits from `bit_cursor` on, most significant first, bits past the slice read as 0;
// advances the cursor by 8. Never fails.
std::uint8_t read_unaligned_byte(std::span<const std::uint8_t> bytes, std::uint64_t& bit_cursor);

}  // namespace drevanto::io::dwg
