#pragma once
// Builds the streams of one object body field by field, the way a record's framing hands them
// to a body reader: main data, the R2007+ string stream and the handle stream.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_test_encoder.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg::testing {

class BodyBuilder {
 public:
  explicit BodyBuilder(DxfVersion release) : release_(release) {}

  DxfVersion release() const { return release_; }
  DwgVersion family() const { return family_or(release_, DwgVersion::AC15); }
  DwgBitWriter& main() { return main_; }
  DwgBitWriter& handles() { return handles_; }

  BodyBuilder& bit(bool v) { main_.write_bit(v); return *this; }
  BodyBuilder& bs(std::int16_t v) { main_.write_bit_short(v); return *this; }
  BodyBuilder& bl(std::int32_t v) { main_.write_bit_long(v); return *this; }
  BodyBuilder& bd(double v) { main_.write_bit_double(v); return *this; }
  BodyBuilder& rc(std::uint8_t v) { main_.write_byte(v); return *this; }
  BodyBuilder& rd(double v) { write_raw_double(main_, v); return *this; }
  BodyBuilder& bd2(double x, double y) { return bd(x).bd(y); }
  BodyBuilder& bd3(const Vector3& v) { main_.write_3bit_double(v); return *this; }
  // T: the string stream from R2007 on, else the main stream.
  BodyBuilder& text(const std::string& t) {
    write_text(release_ >= DxfVersion::AC1021 ? text_ : main_, t, release_);
    has_text_ = has_text_ || release_ >= DxfVersion::AC1021;
    return *this;
  }
  // H: the handle stream (or the main stream with `inline_handles`).
  BodyBuilder& h(Handle v, std::uint8_t code = 5) {
    (inline_handles_ ? main_ : handles_).write_handle(code, v);
    return *this;
  }
  BodyBuilder& inline_handles() { inline_handles_ = true; return *this; }
  // CMC: the index alone before R2004, else index, colour value, flags and names.
  BodyBuilder& cmc_index(std::int16_t index) { main_.write_bit_short(index); return *this; }
  BodyBuilder& cmc_raw(std::uint32_t raw) {
    main_.write_bit_short(0);
    main_.write_bit_long(static_cast<std::int32_t>(raw));
    main_.write_byte(0);
    return *this;
  }

  std::vector<std::uint8_t> main_bytes() const { return main_.to_bytes_snapshot(); }

  // The merged reader over the streams written so far, its record handle set.
  DwgMergedReader reader(Handle record_handle = 0x40) const { return reader_over(main_bytes(), record_handle); }
  // The same over given main bytes (truncated or mutated), the other streams as written.
  DwgMergedReader reader_over(std::vector<std::uint8_t> main_bytes, Handle record_handle = 0x40) const {
    const DwgVersion fam = family();
    DwgBitReader main = DwgBitReader::from_bytes(std::move(main_bytes), fam, release_);
    std::optional<DwgBitReader> text;
    if (has_text_) text = DwgBitReader::from_bytes(text_.to_bytes_snapshot(), fam, release_);
    std::optional<DwgBitReader> handle;
    if (!inline_handles_) handle = DwgBitReader::from_bytes(handles_.to_bytes_snapshot(), fam, release_);
    DwgMergedReader r(std::move(main), std::move(text), std::move(handle), release_);
    r.set_record_handle(record_handle);
    return r;
  }
  // A reader whose every stream holds `n` copies of the given byte values.
  DwgMergedReader reader_over_all(std::vector<std::uint8_t> main_bytes, std::vector<std::uint8_t> text_bytes,
                                  std::vector<std::uint8_t> handle_bytes) const {
    const DwgVersion fam = family();
    DwgBitReader main = DwgBitReader::from_bytes(std::move(main_bytes), fam, release_);
    std::optional<DwgBitReader> text;
    if (release_ >= DxfVersion::AC1021) text = DwgBitReader::from_bytes(std::move(text_bytes), fam, release_);
    DwgMergedReader r(std::move(main), std::move(text),
                      DwgBitReader::from_bytes(std::move(handle_bytes), fam, release_), release_);
    r.set_record_handle(0x40);
    return r;
  }

 private:
  DxfVersion release_;
  DwgBitWriter main_;
  DwgBitWriter text_;
  DwgBitWriter handles_;
  bool has_text_ = false;
  bool inline_handles_ = false;
};

}  // namespace drevanto::io::dwg::testing
