#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

namespace merged_messages {
// "Invalid DWG array count {}: {} record bits remain"
std::string invalid_array_count(std::int64_t count, std::int64_t budget);
// "Invalid DWG count {}: needs {} main bits per item, {} remain"
std::string invalid_item_count(std::int64_t count, std::int64_t bits_per_item, std::int64_t remaining);
}  // namespace merged_messages

// A CMC colour with the names of its R2004+ form (absent when their flag bit is clear).
struct CmColorWithNames {
  Color color = Color::by_block();
  std::optional<std::string> color_name;
  std::optional<std::string> book_name;
  friend bool operator==(const CmColorWithNames&, const CmColorWithNames&) = default;
};

// One DWG record (or the R2007+ header-variables section) read through its three streams over
// the same shared bytes: the main data, the R2007+ string stream and the handle stream. Each stream
// keeps its own position, limit and first error; `check_error` reports main, then text, then handle.
//
// Bit reads of the main stream other than the ones here go to `main()` directly. Texts go to the
// text stream when there is one (`text_source()`), handles to the handle stream when there is one.
// Every decoder bounds a count with `validate_array_count` / `validate_item_count` before it
// reserves memory for a list.
class DwgMergedReader {
 public:
  // A record reader as the record framing builds it: the streams placed, the record handle unset.
  DwgMergedReader(DwgBitReader main, std::optional<DwgBitReader> text, std::optional<DwgBitReader> handle,
                  DxfVersion dxf_version);
  // A record's streams built in place over its bytes (borrowed: they must outlive the reader),
  // each at bit 0 with the encoding; a text stream only when asked for. The caller places them.
  struct RecordStreams {
    std::span<const std::uint8_t> bytes;
    DwgVersion family;
    DxfVersion dxf_version;
    TextEncoding encoding;
    bool with_text;
  };
  explicit DwgMergedReader(const RecordStreams& record);
  // A whole section (R2007+ header variables): only the main stream until `setup_text_and_handle`.
  static DwgMergedReader for_section(DwgBitReader main);

  // --- Streams and framing state --------------------------------------------------------------
  DwgBitReader& main() { return main_; }
  const DwgBitReader& main() const { return main_; }
  bool has_text_reader() const { return text_.has_value(); }
  bool has_handle_reader() const { return handle_.has_value(); }
  DwgBitReader* text_reader() { return text_ ? &*text_ : nullptr; }
  DwgBitReader* handle_reader() { return handle_ ? &*handle_ : nullptr; }
  const DwgBitReader* text_reader() const { return text_ ? &*text_ : nullptr; }
  const DwgBitReader* handle_reader() const { return handle_ ? &*handle_ : nullptr; }
  // The reader texts are read from: the text stream when there is one, else the main stream.
  DwgBitReader& text_source() { return text_ ? *text_ : main_; }
  // The reader handles are read from: the handle stream when there is one, else the main stream.
  DwgBitReader& handle_source() { return handle_ ? *handle_ : main_; }

  DxfVersion dxf_version() const { return dxf_version_; }
  Handle record_handle() const { return record_handle_; }
  void set_record_handle(Handle h) { record_handle_ = h; }
  std::int64_t declared_handle_bits() const { return declared_handle_bits_; }
  void set_declared_handle_bits(std::int64_t bits) { declared_handle_bits_ = bits; }
  std::int64_t handle_start_bit() const { return handle_start_bit_; }
  void set_handle_start_bit(std::int64_t bit) { handle_start_bit_ = bit; }
  std::int64_t main_data_end_bit() const { return main_data_end_bit_; }
  bool uses_text_stream() const { return uses_text_stream_; }
  void set_uses_text_stream(bool v) { uses_text_stream_ = v; }
  const TextEncoding& text_encoding() const { return text_encoding_; }
  // The code page of every stream, also the ones `setup_text_and_handle` creates later.
  void set_text_encoding(TextEncoding encoding);

  // --- Main-stream reads ------------------------------------------------------------------------
  bool read_bit() { return main_.read_bit(); }
  std::int16_t read_bit_short() { return main_.read_bit_short(); }
  double read_bit_double() { return main_.read_bit_double(); }
  Vector2 read_2raw_double() { return main_.read_2raw_double(); }
  // A BL taken as signed and passed through `validate_array_count`.
  std::int64_t read_array_count() { return validate_array_count(main_.read_bit_long()); }
  std::string read_variable_text() { return text_source().read_variable_text(); }
  void read_variable_text_bytes_into(std::vector<std::uint8_t>& out) { text_source().read_variable_text_bytes_into(out); }
  void decode_text_into(std::span<const std::uint8_t> stored, std::string& out) { text_source().decode_text_into(stored, out); }
  std::optional<std::size_t> skip_text_stored_as(std::span<const std::span<const std::uint8_t>> candidates) {
    return text_source().skip_text_stored_as(candidates);
  }

  // --- Count guards --------------------------------------------------------------------------------
  // The count when 0 <= count <= the bits left in all streams, else 0 and
  // "Invalid DWG array count {}: {} record bits remain". 0 silently once any stream failed.
  std::int64_t validate_array_count(std::int64_t count);
  // The count when count >= 0, bits_per_item > 0 and count <= main bits left / bits_per_item,
  // else 0 and "Invalid DWG count {}: needs {} main bits per item, {} remain".
  std::int64_t validate_item_count(std::int64_t count, std::int64_t bits_per_item);
  // Main bits left up to the main data end (or the handle-stream start), within the main limit;
  // 0 once any stream failed.
  std::int64_t main_remaining_bits() const { return any_error() ? 0 : main_bits_left(); }
  bool any_error() const {
    return main_.has_error() || (text_ && text_->has_error()) || (handle_ && handle_->has_error());
  }
  // `main_remaining_bits` for a caller that has just found no stream in error.
  std::int64_t main_bits_left() const {
    const std::int64_t remaining = main_.remaining_bits();
    const std::int64_t end = main_data_end_bit_ > 0 ? main_data_end_bit_ : handle_start_bit_;
    if (end <= 0) return remaining;
    return std::min(remaining, std::max<std::int64_t>(0, end - main_.position_in_bits()));
  }

  // --- Handles ---------------------------------------------------------------------------------------
  // From the handle stream (main when there is none), relative codes against the record handle.
  Handle read_handle() { return handle_source().read_handle_reference(record_handle_).handle; }
  // `n` handles as read_handle gives them, appended to `out`, up to and with the first the
  // streams cannot hold: none once a stream is in error.
  void read_handles_into(std::vector<Handle>& out, std::int64_t n);
  // Inline in the main stream, relative codes against the record handle.
  Handle read_main_handle() { return main_.read_handle_reference(record_handle_).handle; }
  // Against `base`; the code is kept for 0 and 2 to 5 and given as 0 for every other code.
  HandleReference read_handle_reference(Handle base);

  // --- Colours ---------------------------------------------------------------------------------------
  // The R2004+ CMC form whatever the release, names read from the text source and dropped.
  Color read_cm_true_color();
  // CMC in the form of the release; from R2004 on with its names.
  CmColorWithNames read_cm_color_with_names();

  // --- Boundaries --------------------------------------------------------------------------------------
  // Records the end of the main data and, for 1 .. 8 x length, limits the main stream to it;
  // 0 changes nothing else; anything else records "DWG stream boundary exceeds record data".
  void set_main_data_end(std::int64_t end_bit);
  void set_position_in_bits(std::int64_t bit) { main_.set_position_in_bits(bit); }
  // R13/R14: places the handle stream once the common data gave the record's size in bits; without
  // a text stream the same bit ends the main data.
  void reposition_handle_reader(std::int64_t bit);
  // Section readers only: creates the text stream from the flag just before `end_bit` and the handle
  // stream at `end_bit`. Does nothing on a record reader.
  void setup_text_and_handle(std::int64_t end_bit);

  // A copy of all bytes of the record, whatever the positions.
  std::vector<std::uint8_t> raw_merged_data() const;
  // The first error of main, text, handle (in that order) as a Parse error.
  [[nodiscard]] Result<void> check_error() const;
  // Bits left in all streams together (the bound of `validate_array_count`); ask only once no
  // stream is in error.
  std::int64_t stream_budget() const;

 private:

  DwgBitReader main_;
  std::optional<DwgBitReader> text_;
  std::optional<DwgBitReader> handle_;
  TextEncoding text_encoding_;
  std::int64_t declared_handle_bits_ = 0;
  Handle record_handle_ = 0;
  std::int64_t handle_start_bit_ = 0;
  std::int64_t main_data_end_bit_ = 0;
  bool uses_text_stream_ = false;
  bool is_section_ = false;
  DxfVersion dxf_version_ = DxfVersion::AC1015;
};

}  // namespace drevanto::io::dwg
