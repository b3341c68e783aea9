#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "io/dwg/dwg_reader/file_header.hpp"
#include "notification/notification.hpp"

namespace drevanto::io::dwg {

// What section extraction needs of the reader: the whole file, where to report, and
// whether damaged release-2007 pages may be skipped.
struct SectionSource {
  std::span<const std::uint8_t> file;
  NotificationCollection& notes;
  bool failsafe = false;
};

// The bytes of one named section: a slice of the file for releases 13 to 2000 (locator
// map), otherwise its pages assembled and decoded in batches on the worker pool.
//
// Sizes from the maps are never trusted alone: the output never exceeds what the pages
// found in the file can expand to, and a skipped page is zero-filled only within that.
[[nodiscard]] Result<std::vector<std::uint8_t>> get_section_buffer(const SectionSource& source, std::string_view name,
                                                                   const DwgFileHeader& header);

// The same without the copy of a section that lies whole in the file: the view then points into
// `source.file` and lives as long as it does.
struct SectionBytes {
  std::vector<std::uint8_t> assembled;
  std::span<const std::uint8_t> in_file;
  bool from_file = false;

  std::span<const std::uint8_t> view() const { return from_file ? in_file : std::span<const std::uint8_t>(assembled); }
};
[[nodiscard]] Result<SectionBytes> get_section_bytes(const SectionSource& source, std::string_view name,
                                                     const DwgFileHeader& header);

}  // namespace drevanto::io::dwg
