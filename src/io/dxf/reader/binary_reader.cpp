/*
 * Reads binary DXF as a stream of code and value pairs, and wraps either kind of DXF reader in a
 * recorder that keeps extended data. open_dxf_stream chooses the reader by the leading bytes. The
 * binary reader takes a group code, lets the code decide the value's size and form, and moves pos_
 * past both. One pair of lookahead is held in pushed_, which read_pair must empty before it reads
 * on. The recorder copies pairs as they pass through its read_pair, so callers have to read
 * through it for anything to be collected.
 */
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "io/dxf/code_page/text_escapes.hpp"
#include "io/dxf/reader/reader_messages.hpp"
#include "io/dxf/reader/stream_reader.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// An unexpected end inside a value is an I/O failure of the source, as a short read would be.
DxfError truncated(std::uint64_t /*offset*/) { return DxfError::io(std::make_error_code(std::errc::io_error)); }

// memcpy lets p have any alignment, which matters because values follow each other without
// padding. byteswap takes integers only, so a double is loaded as uint64_t and then bit-cast.
template <typename T>
T load_le(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
  return v;
}

std::string double_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[40];
  // Without a precision to_chars gives the shortest text that reads back as the same double, which
  // fits easily in the buffer.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // A whole number gets a fraction so that it still looks like a real: 1 becomes "1.0", while
  // "1e+20" is left alone.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string hex_text(const std::uint8_t* p, std::size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(kDigits[p[i] >> 4]);
    s.push_back(kDigits[p[i] & 0x0F]);
  }
  return s;
}

}  // namespace

Result<std::unique_ptr<DxfBinaryReader>> DxfBinaryReader::open(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<DxfBinaryReader> r(new DxfBinaryReader(bytes));
  // This must come before the two bytes below are read: it guarantees that they exist.
  if (auto ok = r->check_start(); !ok) return Unexpected(ok.error());
  const std::uint8_t b0 = bytes[kBinarySentinel.size()];
  const std::uint8_t b1 = bytes[kBinarySentinel.size() + 1];
  // Tells the two code widths apart by the first pair, usually code 0 with a text such as
  // "SECTION". With one-byte codes 0x00 is followed by a printable letter, 'S' being 0x53; with
  // two-byte codes the second byte of code 0 is 0x00 again.
  r->one_byte_codes_ = b0 == 0x00 && b1 >= 0x20 && b1 <= 0x7E;
  return r;
}

Result<void> DxfBinaryReader::check_start() {
  if (bytes_.size() < kBinarySentinel.size())
    return Unexpected(DxfError::io(std::make_error_code(std::errc::io_error)));
  if (std::memcmp(bytes_.data(), kBinarySentinel.data(), kBinarySentinel.size()) != 0)
    return Unexpected(DxfError::parse(std::string(msg::kInvalidSentinel)));
  if (bytes_.size() < kBinarySentinel.size() + 2)
    return Unexpected(DxfError::io(std::make_error_code(std::errc::io_error)));
  pos_ = kBinarySentinel.size();
  return {};
}

// Goes back to the first pair and drops the lookahead. The code width found by open and the
// encoding stay in force.
Result<void> DxfBinaryReader::reset() {
  pushed_.reset();
  context_ = {};
  pos_ = 0;
  return check_start();
}

std::string DxfBinaryReader::read_string_value() {
  const char* base = reinterpret_cast<const char*>(bytes_.data());
  const std::size_t left = bytes_.size() - pos_;
  const void* nul = std::memchr(base + pos_, 0, left);
  // A text without its terminating zero runs to the end of the data and is not an error. With one,
  // pos_ also steps over the zero, so an empty text takes one byte.
  const std::size_t len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - (base + pos_)) : left;
  const std::string_view raw(base + pos_, len);
  pos_ += nul ? len + 1 : len;
  std::string text = decode_value_bytes(raw, encoding_, true);
  if (text.find("\\M+") != std::string::npos) text = decode_mif_escapes(text);
  if (text.find("\\U+") != std::string::npos) text = decode_cif_escapes(text);
  return text;
}

Result<std::optional<DxfCodePair>> DxfBinaryReader::read_next_pair() {
  const std::uint64_t offset = pos_;
  const std::uint8_t* p = bytes_.data();
  const std::size_t size = bytes_.size();
  // Running out of data exactly between two pairs is the normal end, given as an empty optional;
  // running out inside a code or a fixed-size value is an error.
  if (pos_ >= size) return std::optional<DxfCodePair>{};
  std::int32_t code;
  if (one_byte_codes_) {
    const std::uint8_t b = p[pos_++];
    // 0xFF announces a two-byte code for values that one byte cannot hold: FF E9 03 is 1001.
    if (b == 0xFF) {
      if (size - pos_ < 2) return Unexpected(truncated(offset));
      code = load_le<std::int16_t>(p + pos_);
      pos_ += 2;
    } else {
      code = b;
    }
  } else {
    if (size - pos_ < 2) return Unexpected(truncated(offset));
    code = load_le<std::int16_t>(p + pos_);
    pos_ += 2;
  }

  // Every fixed-size value is checked against what is left before it is read.
  auto need = [&](std::size_t n) { return size - pos_ >= n; };
  std::optional<DxfCodePair> pair;
  switch (value_type_of_code(code)) {
    case GroupCodeValueType::Bool:
      if (!need(1)) return Unexpected(truncated(offset));
      pair = DxfCodePair::with_bool(code, p[pos_] != 0);
      pos_ += 1;
      break;
    case GroupCodeValueType::Byte:
    // A Byte value takes two bytes here, just like Int16; reading one would shift every pair after
    // it.
    case GroupCodeValueType::Int16: {
      if (!need(2)) return Unexpected(truncated(offset));
      const std::int64_t v = load_le<std::int16_t>(p + pos_);
      pos_ += 2;
      pair = DxfCodePair::with_integer(code, std::to_string(v), v);
      break;
    }
    case GroupCodeValueType::Int32: {
      if (!need(4)) return Unexpected(truncated(offset));
      const std::int64_t v = load_le<std::int32_t>(p + pos_);
      pos_ += 4;
      pair = DxfCodePair::with_integer(code, std::to_string(v), v);
      break;
    }
    case GroupCodeValueType::Int64: {
      if (!need(8)) return Unexpected(truncated(offset));
      const std::int64_t v = load_le<std::int64_t>(p + pos_);
      pos_ += 8;
      pair = DxfCodePair::with_integer(code, std::to_string(v), v);
      break;
    }
    case GroupCodeValueType::Double: {
      if (!need(8)) return Unexpected(truncated(offset));
      const double v = std::bit_cast<double>(load_le<std::uint64_t>(p + pos_));
      pos_ += 8;
      pair = DxfCodePair::with_double(code, double_text(v), v);
      break;
    }
    case GroupCodeValueType::BinaryChunk: {
      if (!need(1)) return Unexpected(truncated(offset));
      // One length byte comes first, so a chunk holds at most 255 bytes; a length of 0 gives an
      // empty text.
      const std::size_t n = p[pos_];
      pos_ += 1;
      if (!need(n)) return Unexpected(truncated(offset));
      pair = DxfCodePair::make(code, hex_text(p + pos_, n));
      pos_ += n;
      break;
    }
    default:
      pair = DxfCodePair::make(code, read_string_value());
      break;
  }
  // The context is set only once a pair is complete, so after an error it still describes the pair
  // before. The offset is that of the pair's code, not its value.
  context_.byte_offset = offset;
  context_.line.reset();
  update_stream_context(context_, *pair);
  return pair;
}

Result<std::optional<DxfCodePair>> DxfBinaryReader::read_pair() {
  if (pushed_) {
    std::optional<DxfCodePair> p = std::move(pushed_);
    // A moved-from optional still counts as filled, so without the reset the next call would hand
    // out an emptied pair.
    pushed_.reset();
    return p;
  }
  return read_next_pair();
}

// Looking ahead reads the whole pair, so context_ already describes the peeked pair before
// read_pair returns it.
Result<std::optional<std::int32_t>> DxfBinaryReader::peek_code() {
  if (pushed_) return std::optional<std::int32_t>(pushed_->code);
  auto next = read_next_pair();
  if (!next) return Unexpected(next.error());
  if (!*next) return std::optional<std::int32_t>{};
  const std::int32_t code = (*next)->code;
  pushed_ = std::move(**next);
  return std::optional<std::int32_t>(code);
}

// --- recorder --------------------------------------------------------------------------------

Result<std::optional<DxfCodePair>> XDataRecorder::read_pair() {
  // Pushed-back pairs come out last in, first out, and bypass the recording below.
  if (!pushed_.empty()) {
    std::optional<DxfCodePair> p(std::move(pushed_.back()));
    pushed_.pop_back();
    return p;
  }
  auto next = inner_->read_pair();
  if (!next || !*next || !recording_) return next;
  const DxfCodePair& pair = **next;
  // Code 1001 opens a run of extended data; later codes 1000 to 1071 join it until a code outside
  // that range ends it. Such codes without a 1001 before them are not recorded.
  if (pair.code == 1001) {
    in_xdata_ = true;
    recorded_.push_back(pair);
  } else if (pair.code < 1000 || pair.code > 1071) {
    in_xdata_ = false;
    // Only the first handle counts, and one is looked for only among codes outside the extended
    // data range.
    if ((pair.code == 5 || pair.code == 105) && !handle_text_) handle_text_ = std::string(trim_unicode(pair.value));
  } else if (in_xdata_) {
    recorded_.push_back(pair);
  }
  return next;
}

Result<std::optional<std::int32_t>> XDataRecorder::peek_code() {
  if (!pushed_.empty()) return std::optional<std::int32_t>(pushed_.back().code);
  return inner_->peek_code();
}

Result<void> XDataRecorder::reset() {
  pushed_.clear();
  return inner_->reset();
}

// Switching either way discards what was collected, so take_recorded_pairs has to be called before
// recording is turned off.
void XDataRecorder::record_xdata(bool on) {
  recording_ = on;
  in_xdata_ = false;
  handle_text_.reset();
  recorded_.clear();
}

RecordedPairs XDataRecorder::take_recorded_pairs() {
  RecordedPairs out{std::move(handle_text_), std::move(recorded_)};
  // Needed because the moved-from optional stays filled, and read_pair would then ignore the next
  // handle. Recording itself stays on.
  handle_text_.reset();
  recorded_.clear();
  return out;
}

Result<std::unique_ptr<DxfStreamReader>> open_dxf_stream(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kTag = 18;  // "AutoCAD Binary DXF"
  std::unique_ptr<DxfStreamReader> inner;
  // Only the tag is compared here. Data that has it but differs later in the sentinel goes to open
  // and fails there, instead of being read as text.
  if (bytes.size() >= kTag && std::memcmp(bytes.data(), kBinarySentinel.data(), kTag) == 0) {
    auto bin = DxfBinaryReader::open(bytes);
    if (!bin) return Unexpected(bin.error());
    inner = std::move(*bin);
  } else {
    inner = std::make_unique<DxfTextReader>(bytes);
  }
  return std::unique_ptr<DxfStreamReader>(std::make_unique<XDataRecorder>(std::move(inner)));
}

}  // namespace drevanto::io::dxf::reader
