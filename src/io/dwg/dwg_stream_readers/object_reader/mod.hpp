#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "error/error.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"
#include "types/transparency.hpp"

namespace drevanto::io::dwg {

// Every message of the record framing, in one place.
namespace framing_messages {
inline constexpr std::string_view kFramingTruncated = "Truncated DWG record framing";
inline constexpr std::string_view kFramingOverflow = "DWG record framing integer overflow";
inline constexpr std::string_view kHandleStreamBoundary = "Invalid DWG object handle-stream boundary";
inline constexpr std::string_view kTextOverlapsPrefix = "DWG text stream overlaps object prefix";
inline constexpr std::string_view kNegativeEedLength = "Negative DWG extended-data length";
// "Object offset {} out of range (data len {})"
std::string offset_out_of_range(std::uint64_t offset, std::uint64_t length);
// "Object record at {} has no type prefix"
std::string no_type_prefix(std::uint64_t offset);
// "Object record extends past data: offset={}, size={}, data_len={}"
std::string extends_past_data(std::uint64_t offset, std::uint64_t size, std::uint64_t length);
}  // namespace framing_messages

// A modular value of the framing prefixes and where it ended.
struct ModularValue {
  std::uint64_t value = 0;
  std::size_t end = 0;  // byte offset just past the last unit
};

// MS: 16-bit little-endian units, 15 value bits each, least significant unit first.
[[nodiscard]] Result<ModularValue> read_modular_short(std::span<const std::uint8_t> bytes, std::size_t offset);
// MC: bytes of 7 value bits each, least significant first (unsigned form).
[[nodiscard]] Result<ModularValue> read_modular_char(std::span<const std::uint8_t> bytes, std::size_t offset);

// Raw extended data of one application, decoded later by the document builder.
struct EedChunk {
  Handle application_handle = 0;
  std::vector<std::uint8_t> data;
  friend bool operator==(const EedChunk&, const EedChunk&) = default;
};

struct DwgCommonData {
  Handle handle = 0;
  std::vector<EedChunk> extended_data;
  std::uint16_t type_code = 0;
};

struct DwgEntityCommonData {
  DwgCommonData common;
  std::optional<std::vector<std::uint8_t>> graphics;
  std::uint8_t entity_mode = 0;
  Handle owner_handle = 0;
  std::vector<Handle> reactors;
  std::optional<Handle> xdictionary_handle;
  bool has_ds_data = false;
  Color color = Color::by_layer();
  Transparency transparency = Transparency::by_layer();
  std::optional<Handle> book_color_handle;
  double linetype_scale = 0.0;
  Handle layer_handle = 0;
  std::uint8_t linetype_flags = 0;
  Handle linetype_handle = 0;
  std::optional<Handle> previous_entity_handle;
  std::optional<Handle> next_entity_handle;
  std::uint8_t material_flags = 0;
  std::optional<Handle> material_handle;
  std::uint8_t shadow_flags = 0;
  std::uint8_t plot_style_flags = 0;
  std::optional<Handle> plot_style_handle;
  std::optional<Handle> full_visual_style_handle;
  std::optional<Handle> face_visual_style_handle;
  std::optional<Handle> edge_visual_style_handle;
  bool invisible = false;
  std::uint8_t line_weight = 0;
};

struct DwgObjectCommonData {
  DwgCommonData common;
  Handle owner_handle = 0;
  std::vector<Handle> reactors;
  std::optional<Handle> xdictionary_handle;
  bool has_ds_data = false;
};

// The entry to the records of the object stream. Built once per drawing and only read afterwards,
// so any number of workers may frame and decode records through one instance at the same time.
class DwgObjectReader {
 public:
  // `handle_map` pairs each handle with the byte offset of its record in `object_bytes`.
  DwgObjectReader(SharedBytes object_bytes, std::vector<std::pair<Handle, std::uint64_t>> handle_map,
                  DxfVersion dxf_version, TextEncoding encoding = TextEncoding::windows_1252());
  // The same over bytes it does not own, which must outlive it (a section lying whole in the file).
  DwgObjectReader(std::span<const std::uint8_t> borrowed, std::vector<std::pair<Handle, std::uint64_t>> handle_map,
                  DxfVersion dxf_version, TextEncoding encoding = TextEncoding::windows_1252());

  DwgVersion dwg_version() const { return dwg_version_; }
  DxfVersion dxf_version() const { return dxf_version_; }
  const TextEncoding& encoding() const { return encoding_; }
  std::span<const std::uint8_t> object_bytes() const;

  // Every handle of the map, in the map's own order.
  std::vector<Handle> handles() const;
  // The record offset of a handle, none when the map lacks it.
  std::optional<std::uint64_t> offset_of(Handle handle) const;

  // Peeks the type code of the record at `offset` without building a reader or copying bytes.
  [[nodiscard]] Result<std::uint16_t> type_code_at(std::uint64_t offset) const;
  // The same, with the record's size in bytes as its prefix gives it.
  struct RecordHead {
    std::uint16_t type_code = 0;
    std::uint64_t size = 0;
  };
  [[nodiscard]] Result<RecordHead> record_head_at(std::uint64_t offset) const;
  // Frames one record: its streams placed for decoding and its type code. The streams borrow
  // this reader's bytes: they must not outlive it.
  [[nodiscard]] Result<std::pair<std::uint16_t, DwgMergedReader>> read_record_at(std::uint64_t offset) const;
  // The same, with the streams built in `streams` (empty again on failure); for the loops over
  // every record, where moving a reader out costs more than the framing.
  [[nodiscard]] Result<std::uint16_t> frame_record(std::uint64_t offset, std::optional<DwgMergedReader>& streams) const;

  // The common parts never fail: problems stay in the reader's error slots.
  DwgCommonData read_common_data(DwgMergedReader& reader, std::uint16_t type_code) const;
  DwgEntityCommonData read_common_entity_data(DwgMergedReader& reader, std::uint16_t type_code) const;
  DwgObjectCommonData read_common_non_entity_data(DwgMergedReader& reader, std::uint16_t type_code) const;

 private:
  SharedBytes bytes_;  // none when the bytes are borrowed
  std::span<const std::uint8_t> view_;
  std::vector<std::pair<Handle, std::uint64_t>> handle_map_;
  // Indices of handle_map_ by ascending handle; empty when handle_map_ is in that order already.
  std::vector<std::size_t> sorted_index_;
  DwgVersion dwg_version_;
  DxfVersion dxf_version_;
  TextEncoding encoding_;
};

}  // namespace drevanto::io::dwg
