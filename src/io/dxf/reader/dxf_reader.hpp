#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error/error.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/stream_reader.hpp"
#include "read_result/read_outcome.hpp"

namespace drevanto::io::dxf::reader {

// A section reader: reads the section body after its name, up to and including 0/ENDSEC.
using SectionReadFn = Result<void> (*)(SectionReader&, document::CadDocument&);

// One entry of the section dispatch. A null `read` marks a section the reader knows but cannot
// read yet: it is skipped and reported. Entity, block and object readers plug in here.
struct SectionEntry {
  std::string_view name;
  SectionReadFn read;
  bool counts_records;  // the records its reader adds go to the total
  bool counts_as_section;  // handed over, it counts among the sections read
};

// The dispatch table of the section loop, in the order sections appear in a file.
std::span<const SectionEntry> section_table();

// Reads a DXF stream (text or binary) into a new document.
class DxfReader {
 public:
  explicit DxfReader(std::unique_ptr<DxfStreamReader> stream, std::uint64_t input_size = 0)
      : stream_(std::move(stream)), capacity_hint_(std::max<std::uint64_t>(16, input_size / 300)) {}
  // When set and it names a legacy code page, the stream decodes with it from the first pair.
  std::optional<std::string> code_page_name;
  // Stream and section failures become diagnostics once a record has been read.
  bool lenient = false;
  // Moved into the document's `handed_over_text` when the read ends.
  std::optional<std::string> handed_over_text;

  // Runs once; the stream is consumed.
  [[nodiscard]] Result<read_result::ReadOutcome> read_with_stats() &&;

  // Drops pairs up to and including 0/ENDSEC, or to the end of the stream.
  [[nodiscard]] static Result<void> skip_section(DxfStreamReader& stream);

 private:
  std::unique_ptr<DxfStreamReader> stream_;
  std::uint64_t capacity_hint_;
};

// Opens the bytes with `open_dxf_stream` and reads them.
[[nodiscard]] Result<read_result::ReadOutcome> read_dxf(std::span<const std::uint8_t> bytes, bool lenient = false);

// The CLASSES section body into the document's class list.
[[nodiscard]] Result<void> read_classes_section(SectionReader& sr, document::CadDocument& doc);

}  // namespace drevanto::io::dxf::reader
