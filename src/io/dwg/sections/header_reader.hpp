#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "document/header_variables.hpp"
#include "error/error.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_stream_readers/text_decoding.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg::header_reader {

// Reader of the header-variables data: one plain bit stream before release 2007; from
// 2007 on the section is split like an object record into main, string and handle
// streams.
class SectionReader {
 public:
  [[nodiscard]] static Result<SectionReader> with_encoding(std::vector<std::uint8_t> data, DxfVersion version,
                                                           const TextEncoding& encoding);

  DwgBitReader& main() { return merged_ ? merged_->main() : *plain_; }
  bool read_bit() { return main().read_bit(); }
  std::int16_t read_bit_short() { return main().read_bit_short(); }
  double read_bit_double() { return main().read_bit_double(); }
  // Handles resolve against 0; from release 2007 they come from the handle stream.
  Handle read_handle() { return merged_ ? merged_->read_handle() : plain_->read_handle_reference(0).handle; }
  std::string read_text() { return merged_ ? merged_->read_variable_text() : plain_->read_variable_text(); }
  // The first error of any stream.
  [[nodiscard]] Result<void> check_error() const { return merged_ ? merged_->check_error() : plain_->check_error(); }

 private:
  std::optional<DwgBitReader> plain_;
  std::optional<DwgMergedReader> merged_;
};

// Reads the fields of the release's layout into `vars`. Errors stay in the readers for
// the caller's check_error.
void read_header_fields(SectionReader& reader, DxfVersion version, document::HeaderVariables& vars);

}  // namespace drevanto::io::dwg::header_reader

namespace drevanto::io::dwg {

inline constexpr std::uint8_t kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                     0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

// Checks the section's sentinel and size and decodes the header variables from defaults;
// any stream error fails the whole section.
[[nodiscard]] Result<document::HeaderVariables> read_header_section(std::span<const std::uint8_t> section,
                                                                    DxfVersion version,
                                                                    std::uint8_t maintenance_version,
                                                                    const TextEncoding& encoding);

}  // namespace drevanto::io::dwg
