#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "error/error.hpp"
#include "io/dxf/code_page/legacy_encoding.hpp"
#include "io/dxf/reader/code_pair.hpp"

namespace drevanto::io::dxf::reader {

// Where the pair being read stands; read diagnostics carry it.
struct DxfStreamContext {
  std::optional<std::uint64_t> byte_offset;  // first byte of the pair
  std::optional<std::uint64_t> line;         // 1-based code line (text only)
  std::optional<std::uint64_t> handle;       // group 5 or 105 of the current record
  std::optional<std::string> record_type;    // value of the last group-0 pair
  friend bool operator==(const DxfStreamContext&, const DxfStreamContext&) = default;
};

// The group-0, 5 and 105 rules: 0 names the record and clears its handle; 105, and 5 outside
// DIMSTYLE records (whose 5 means something else), give the handle.
void update_stream_context(DxfStreamContext& context, const DxfCodePair& pair);

// What `take_recorded_pairs` hands over.
struct RecordedPairs {
  std::optional<std::string> handle_text;
  std::vector<DxfCodePair> pairs;
};

// A source of group-code pairs. End of stream is not an error here: `read_pair` gives none.
// A pair read and given back with `push_back` is the next pair read; `peek_code` never consumes.
class DxfStreamReader {
 public:
  virtual ~DxfStreamReader() = default;
  [[nodiscard]] virtual Result<std::optional<DxfCodePair>> read_pair() = 0;
  [[nodiscard]] virtual Result<std::optional<std::int32_t>> peek_code() = 0;
  virtual void push_back(DxfCodePair pair) = 0;
  [[nodiscard]] virtual Result<void> reset() = 0;
  // None means UTF-8.
  virtual void set_encoding(std::optional<LegacyEncoding> encoding) = 0;
  virtual DxfStreamContext diagnostic_context() const = 0;
  virtual void record_xdata(bool /*on*/) {}
  virtual RecordedPairs take_recorded_pairs() { return {}; }
  // Bytes not yet consumed from the source: the bound for every count the stream declares.
  virtual std::uint64_t remaining_bytes() const = 0;
};

inline constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1A\0", 22};

// Text DXF: a code line and a value line per pair. The bytes must outlive the reader.
class DxfTextReader final : public DxfStreamReader {
 public:
  explicit DxfTextReader(std::span<const std::uint8_t> bytes);
  Result<std::optional<DxfCodePair>> read_pair() override;
  Result<std::optional<std::int32_t>> peek_code() override;
  void push_back(DxfCodePair pair) override { pushed_ = std::move(pair); }
  Result<void> reset() override;
  void set_encoding(std::optional<LegacyEncoding> e) override { encoding_ = e; }
  DxfStreamContext diagnostic_context() const override { return context_; }
  std::uint64_t remaining_bytes() const override { return bytes_.size() - pos_; }

 private:
  // The next line without its line end; none at end of input.
  std::optional<std::string_view> next_line();
  Result<std::optional<DxfCodePair>> read_next_pair();

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  DxfStreamContext context_;
  std::optional<DxfCodePair> pushed_;
  std::optional<LegacyEncoding> encoding_;
  std::uint64_t lines_read_ = 0;
};

// Binary DXF after the 22-byte sentinel. The bytes must outlive the reader.
class DxfBinaryReader final : public DxfStreamReader {
 public:
  // Checks the sentinel and picks the code layout.
  static Result<std::unique_ptr<DxfBinaryReader>> open(std::span<const std::uint8_t> bytes);
  Result<std::optional<DxfCodePair>> read_pair() override;
  Result<std::optional<std::int32_t>> peek_code() override;
  void push_back(DxfCodePair pair) override { pushed_ = std::move(pair); }
  Result<void> reset() override;
  void set_encoding(std::optional<LegacyEncoding> e) override { encoding_ = e; }
  DxfStreamContext diagnostic_context() const override { return context_; }
  std::uint64_t remaining_bytes() const override { return bytes_.size() - pos_; }
  bool one_byte_codes() const { return one_byte_codes_; }

 private:
  explicit DxfBinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  Result<void> check_start();
  Result<std::optional<DxfCodePair>> read_next_pair();
  std::string read_string_value();

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  DxfStreamContext context_;
  std::optional<DxfCodePair> pushed_;
  std::optional<LegacyEncoding> encoding_;
  bool one_byte_codes_ = false;
};

// The stream every section reader talks to: a stack of given-back pairs over the text or binary
// reader and, while recording, a copy of the current record's extended-data pairs and handle.
class XDataRecorder final : public DxfStreamReader {
 public:
  explicit XDataRecorder(std::unique_ptr<DxfStreamReader> inner) : inner_(std::move(inner)) {}
  Result<std::optional<DxfCodePair>> read_pair() override;
  Result<std::optional<std::int32_t>> peek_code() override;
  void push_back(DxfCodePair pair) override { pushed_.push_back(std::move(pair)); }
  Result<void> reset() override;
  void set_encoding(std::optional<LegacyEncoding> e) override { inner_->set_encoding(e); }
  DxfStreamContext diagnostic_context() const override { return inner_->diagnostic_context(); }
  void record_xdata(bool on) override;
  RecordedPairs take_recorded_pairs() override;
  std::uint64_t remaining_bytes() const override { return inner_->remaining_bytes(); }

 private:
  std::vector<DxfCodePair> pushed_;
  std::vector<DxfCodePair> recorded_;
  std::optional<std::string> handle_text_;
  std::unique_ptr<DxfStreamReader> inner_;
  bool recording_ = false;
  bool in_xdata_ = false;
};

// A binary reader when the bytes start with "AutoCAD Binary DXF", else a text reader; wrapped in
// a recorder. The bytes must outlive the stream.
Result<std::unique_ptr<DxfStreamReader>> open_dxf_stream(std::span<const std::uint8_t> bytes);

// Value bytes to text. Without an encoding valid UTF-8 is kept and other bytes are read as
// ISO 8859-1 (text DXF) or replaced by U+FFFD (binary DXF, `replace_invalid`). No byte-order
// mark is sniffed inside a value: its bytes decode like any others.
std::string decode_value_bytes(std::string_view bytes, const std::optional<LegacyEncoding>& encoding,
                               bool replace_invalid);

}  // namespace drevanto::io::dxf::reader
