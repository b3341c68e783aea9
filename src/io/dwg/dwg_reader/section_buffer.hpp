#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>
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

// An allocator whose vectors leave the bytes they grow by as they are, where a vector of bytes
// clears them first: for buffers that are written whole before they are read.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
  UnclearedAllocator() = default;
  template <typename U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using UnclearedBytes = std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>>;

// The same without the copy of a section that lies whole in the file: the view then points into
// `source.file` and lives as long as it does. An assembled section is not cleared before its
// pages are decoded into it (tika_testDWG2017's objects, 10 MB, were cleared on the calling
// thread before the pool decoded into them); what no page writes is cleared alone.
struct SectionBytes {
  UnclearedBytes assembled;
  std::span<const std::uint8_t> in_file;
  bool from_file = false;

  std::span<const std::uint8_t> view() const { return from_file ? in_file : std::span<const std::uint8_t>(assembled); }
};
[[nodiscard]] Result<SectionBytes> get_section_bytes(const SectionSource& source, std::string_view name,
                                                     const DwgFileHeader& header);

}  // namespace drevanto::io::dwg
