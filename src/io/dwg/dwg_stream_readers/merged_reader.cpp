/*
 * Reads one record or section through up to three bit readers that share bytes but keep their own
 * position and error slot. Bits come from the main reader, texts and handles from their own stream
 * where there is one, else from main. Errors are not returned by the reads: any stream in error
 * makes the count guards give 0 and stops handle lists, and the caller asks `check_error` at the
 * end. The boundary methods set the end bits that the count guards later measure against, so they
 * must run before counts are validated.
 */
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include "types/numbers.hpp"

namespace drevanto::io::dwg {

namespace {

}  // namespace

std::string merged_messages::invalid_array_count(std::int64_t count, std::int64_t budget) {
  std::string m = "Invalid DWG array count ";
  append_decimal(m, count);
  m += ": ";
  append_decimal(m, budget);
  m += " record bits remain";
  return m;
}

std::string merged_messages::invalid_item_count(std::int64_t count, std::int64_t bits_per_item,
                                                std::int64_t remaining) {
  std::string m = "Invalid DWG count ";
  append_decimal(m, count);
  m += ": needs ";
  append_decimal(m, bits_per_item);
  m += " main bits per item, ";
  append_decimal(m, remaining);
  m += " remain";
  return m;
}

// The encoding is taken from `main_`, not from the parameter, which has already been moved from.
DwgMergedReader::DwgMergedReader(DwgBitReader main, std::optional<DwgBitReader> text,
                                 std::optional<DwgBitReader> handle, DxfVersion dxf_version)
    : main_(std::move(main)),
      text_(std::move(text)),
      handle_(std::move(handle)),
      text_encoding_(main_.encoding()),
      dxf_version_(dxf_version) {}

DwgMergedReader::DwgMergedReader(const RecordStreams& record)
    : main_(DwgBitReader::Borrowed{record.bytes}, record.family, record.dxf_version),
      handle_(std::in_place, DwgBitReader::Borrowed{record.bytes}, record.family, record.dxf_version),
      dxf_version_(record.dxf_version) {
  if (record.with_text) text_.emplace(DwgBitReader::Borrowed{record.bytes}, record.family, record.dxf_version);
  // Runs after the text stream is built, so that stream gets the encoding too.
  set_text_encoding(record.encoding);
}

DwgMergedReader DwgMergedReader::for_section(DwgBitReader main) {
  const DxfVersion release = main.dxf_version();
  DwgMergedReader r(std::move(main), std::nullopt, std::nullopt, release);
  r.is_section_ = true;
  return r;
}

void DwgMergedReader::set_text_encoding(TextEncoding encoding) {
  main_.set_encoding(encoding);
  if (text_) text_->set_encoding(encoding);
  if (handle_) handle_->set_encoding(encoding);
  // Moved last, because the streams above each need their own copy.
  text_encoding_ = std::move(encoding);
}

// An upper bound rather than an exact size: with 1000 main bits left, texts from bit 200 to 300
// and 500 bits after the handle position it gives 1600. Negative text positions mean no string
// stream was located, and the additions saturate instead of wrapping.
std::int64_t DwgMergedReader::stream_budget() const {
  std::int64_t budget = main_bits_left();  // asked only once no stream is in error
  if (text_ && text_->text_position_bits() >= 0 && text_->text_end_bits() >= 0)
    budget = saturating_add_i64(budget, std::max<std::int64_t>(0, text_->text_end_bits() - text_->text_position_bits()));
  budget = saturating_add_i64(budget, handle_ ? handle_->bits_to_data_end() : main_.bits_to_data_end());
  return budget;
}

std::int64_t DwgMergedReader::validate_array_count(std::int64_t count) {
  if (any_error()) return 0;
  const std::int64_t budget = stream_budget();
  // Assumes that an item takes at least one bit in some stream.
  if (count < 0 || count > budget) {
    main_.record_error(merged_messages::invalid_array_count(count, budget));
    return 0;
  }
  return count;
}

std::int64_t DwgMergedReader::validate_item_count(std::int64_t count, std::int64_t bits_per_item) {
  if (any_error()) return 0;
  const std::int64_t remaining = main_remaining_bits();
  // Dividing avoids the overflow that count times bits could cause, and the test for a positive
  // size must precede it. With 100 bits left and 30 per item, 3 passes and 4 fails.
  if (count >= 0 && bits_per_item > 0 && count <= remaining / bits_per_item) return count;
  main_.record_error(merged_messages::invalid_item_count(count, bits_per_item, remaining));
  return 0;
}

void DwgMergedReader::read_handles_into(std::vector<Handle>& out, std::int64_t n) {
  std::int64_t done = 0;
  while (done < n && !any_error()) {
    // A list of tens of thousands (a model space's entities) is read unchecked while it fits.
    done += static_cast<std::int64_t>(
        handle_source().append_handles_while_sound(out, static_cast<std::size_t>(n - done), record_handle_));
    // The batch stops before a handle it cannot prove to fit. One checked read then either takes
    // it, so batching resumes, or records the error that ends the loop; either way each round
    // advances.
    if (done < n && !any_error()) {
      out.push_back(read_handle());
      ++done;
    }
  }
}

HandleReference DwgMergedReader::read_handle_reference(Handle base) {
  HandleReference r = handle_source().read_handle_reference(base);
  // Relative codes are already resolved into the handle, so only the code is cleared: code 8
  // against base 0x20 gives handle 0x1F with code 0.
  if (r.code == 1 || r.code > 5) r.code = 0;
  return r;
}

Color DwgMergedReader::read_cm_true_color() {
  (void)main_.read_bit_short();
  const auto rgb = static_cast<std::uint32_t>(main_.read_bit_long());
  const std::uint8_t flags = main_.read_byte();
  // Dropped names must still be read, or the next text read would return them.
  if (flags & 1) (void)read_variable_text();
  if (flags & 2) (void)read_variable_text();
  return Color::from_raw_value(rgb);
}

CmColorWithNames DwgMergedReader::read_cm_color_with_names() {
  CmColorWithNames out;
  if (dxf_version_ < DxfVersion::AC1018) {
    out.color = Color::from_index(main_.read_bit_short());
    return out;
  }
  (void)main_.read_bit_short();
  const auto rgb = static_cast<std::uint32_t>(main_.read_bit_long());
  const std::uint8_t flags = main_.read_byte();
  if (flags & 1) out.color_name = read_variable_text();
  if (flags & 2) out.book_name = read_variable_text();
  out.color = Color::from_raw_value(rgb);
  return out;
}

void DwgMergedReader::set_main_data_end(std::int64_t end_bit) {
  main_data_end_bit_ = end_bit;
  // Zero means no known end, so `main_bits_left` falls back to the handle start.
  if (end_bit == 0) return;
  main_.set_limit_bits(end_bit);  // records the boundary error for a negative or too large bit
}

void DwgMergedReader::reposition_handle_reader(std::int64_t bit) {
  if (handle_) handle_->set_position_in_bits(bit);
  handle_start_bit_ = bit;
  if (!text_) {
    main_data_end_bit_ = bit;
    main_.set_limit_bits(bit);
  }
}

void DwgMergedReader::setup_text_and_handle(std::int64_t end_bit) {
  if (!is_section_) return;
  // The new streams share the section's bytes; only positions, limits and error slots are theirs.
  DwgBitReader text = main_.fresh_view();
  text.set_encoding(text_encoding_);
  // A negative end bit has no flag before it; the seek inside records the error.
  const std::int64_t flag_bit = end_bit > std::numeric_limits<std::int64_t>::min() ? end_bit - 1 : end_bit;
  // Only the count guards see this end; the main limit stays where it was.
  main_data_end_bit_ = text.set_position_by_flag(flag_bit);
  text_ = std::move(text);
  handle_start_bit_ = end_bit;
  DwgBitReader handle = main_.fresh_view();
  handle.set_encoding(text_encoding_);
  handle.set_position_in_bits(end_bit);
  handle_ = std::move(handle);
}

std::vector<std::uint8_t> DwgMergedReader::raw_merged_data() const {
  const auto d = main_.data();
  return {d.begin(), d.end()};
}

Result<void> DwgMergedReader::check_error() const {
  // Main wins even when another stream failed earlier.
  if (main_.has_error()) return main_.check_error();
  if (text_ && text_->has_error()) return text_->check_error();
  if (handle_ && handle_->has_error()) return handle_->check_error();
  return {};
}

}  // namespace drevanto::io::dwg
