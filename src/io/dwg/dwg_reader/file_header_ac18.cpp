/*
 * Decodes the container of releases 2004, 2010, 2013 and 2018 as a chain in which one step finds
 * the next: the fixed header, the scrambled inner header at 0x80, the page map it points to, and
 * the section map, itself a page looked up by number in the page map. The page map must therefore
 * be filled first. Both maps go through the same page reader, and an error stops the chain with
 * the earlier results left in the header. The fixed-header reader also serves release 2007.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "io/dwg/decompressor_ac18/decompressor_ac18.hpp"
#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "io/dwg/dwg_reader/file_header.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dwg {
namespace {

constexpr std::size_t kInnerHeaderSize = 0x6C;
constexpr std::array<std::uint8_t, 12> kInnerId = {'A', 'c', 'F', 's', 's', 'F', 'c', 'A', 'J', 'M', 'B', 0};

DxfError invalid(std::string text, std::int64_t value) {
  append_decimal(text, value);
  return DxfError::invalid_format(std::move(text));
}

// A system page (page map or section map): 20-byte header, then the data, compressed when
// the compression type is 2.
Result<std::vector<std::uint8_t>> read_system_page(std::span<const std::uint8_t> file, std::uint64_t address,
                                                   const char* what) {
  ByteCursor c(file, address);
  std::uint32_t type = 0, decompressed = 0, compressed = 0, compression = 0, checksum = 0;
  if (!c.u32(type) || !c.u32(decompressed) || !c.u32(compressed) || !c.u32(compression) || !c.u32(checksum))
    return Unexpected(truncated_error());
  // Read as signed, so a size of 2^31 or more turns negative and fails the lower bound.
  const auto csize = static_cast<std::int32_t>(compressed);
  if (csize < 1 || csize > kMaxAc18CompressedPage)
    return Unexpected(invalid(std::string("Invalid AC18 ") + what + " compressed size: ", csize));
  const auto data = c.take(compressed);
  if (data.empty()) return Unexpected(truncated_error());
  // Other compression types count as stored: the data is returned as it lies and the decompressed
  // size is not consulted.
  if (compression != 2) return std::vector<std::uint8_t>(data.begin(), data.end());
  if (static_cast<std::int32_t>(decompressed) < 0)
    return Unexpected(invalid(std::string("Invalid AC18 ") + what + " decompressed size: ",
                              static_cast<std::int32_t>(decompressed)));
  return decompress_ac18(data, decompressed);
}

}  // namespace

Result<void> read_fixed_file_header(std::span<const std::uint8_t> file, DwgFileHeader& h) {
  // This one size check covers the reads below, which end at byte 40, so their results can be
  // dropped.
  if (file.size() < 0x80) return Unexpected(truncated_error());
  ByteCursor c(file, 6);
  std::int32_t preview = 0;
  (void)(c.skip(5) && c.u8(h.maintenance_version) && c.skip(1) && c.i32(preview) && c.u8(h.app_dwg_version) &&
         c.u8(h.app_maintenance_version) && c.u16(h.code_page) && c.skip(3) && c.u32(h.security_type) &&
         c.skip(4) && c.u32(h.summary_info_address) && c.u32(h.vba_project_address));
  h.preview_address = preview;
  return {};
}

void apply_magic_sequence(std::span<std::uint8_t> bytes, std::size_t count) {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    std::uint32_t state = 1;
    for (auto& b : t) {
      // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The first state is
      // 214013 + 2531011 = 2745024, and its bits from 16 up give the first byte, 41.
      state = state * 214013u + 2531011u;
      b = static_cast<std::uint8_t>(state >> 16);
    }
    return t;
  }();
  const std::size_t n = std::min(count, bytes.size());
  // XOR undoes itself: a second call over the same bytes restores them.
  for (std::size_t i = 0; i < n; ++i) bytes[i] ^= table[i % 256];
}

std::string section_name_from_field(std::span<const std::uint8_t> field) {
  // Without a NUL the search stops at the field's end and the whole field is the name.
  const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
  const std::string_view raw(reinterpret_cast<const char*>(field.data()), static_cast<std::size_t>(nul - field.begin()));
  std::string out;
  out.reserve(raw.size());
  for (std::size_t pos = 0; pos < raw.size();) utf8::append(out, utf8::next(raw, pos));
  return out;
}

Result<void> read_ac18_container(std::span<const std::uint8_t> file, DwgFileHeader& h, NotificationCollection& notes) {
  if (auto r = read_fixed_file_header(file, h); !r) return r;
  if (!range_fits(0x80, kInnerHeaderSize, file.size())) return Unexpected(truncated_error());
  std::array<std::uint8_t, kInnerHeaderSize> inner{};
  std::memcpy(inner.data(), file.data() + 0x80, kInnerHeaderSize);
  apply_magic_sequence(inner, kInnerHeaderSize);
  if (!std::equal(kInnerId.begin(), kInnerId.end(), inner.begin()))
    return Unexpected(DxfError::invalid_format("Invalid AC18 inner file header identifier"));
  // Section reads pick the release-2004 page layout by this flag.
  h.is_ac18 = true;
  const std::uint64_t stored_address = load_le64(inner.data() + 0x54);
  // Stored relative to 0x100. The sum stops at the maximum, since a wrapped one could land on a
  // low address inside the file.
  const std::uint64_t page_map_address = stored_address > UINT64_MAX - 0x100 ? UINT64_MAX : stored_address + 0x100;
  const std::uint32_t section_map_id = load_le32(inner.data() + 0x5C);
  {
    std::string msg = "AC18 inner header: page_map_address=";
    append_hex(msg, page_map_address, 0);
    msg += ", section_map_id=";
    append_decimal(msg, static_cast<std::uint64_t>(section_map_id));
    notes.push(NotificationKind::Info, std::move(msg));
  }

  // Page map: pages lie back to back from 0x100; records of size 0 or less take no room.
  auto page_map = read_system_page(file, page_map_address, "page map");
  if (!page_map) return Unexpected(page_map.error());
  {
    ByteCursor c(*page_map);
    std::uint64_t address = 0x100;
    std::int32_t number = 0, size = 0;
    while (c.remaining() >= 8 && c.i32(number) && c.i32(size)) {
      if (size <= 0) continue;
      // A record with a number of 0 or less is a gap: it moves the address on but gets no entry.
      // Records (1, 0x120), (-3, 0x80), (2, 0x400) put page 1 at 0x100 and page 2 at 0x2A0.
      if (number > 0) h.page_map[number] = PageLocation{address, static_cast<std::uint64_t>(size)};
      address += static_cast<std::uint64_t>(size);
    }
  }
  {
    std::string msg = "AC18: Read ";
    append_decimal(msg, static_cast<std::uint64_t>(h.page_map.size()));
    msg += " page records from page map";
    notes.push(NotificationKind::Info, std::move(msg));
  }

  // Ids from 2^31 up turn negative here and find nothing, as the map holds positive numbers only.
  const auto found = h.page_map.find(static_cast<std::int32_t>(section_map_id));
  if (found == h.page_map.end()) {
    std::string msg = "AC18 section map page ";
    append_decimal(msg, static_cast<std::uint64_t>(section_map_id));
    msg += " not found in page records";
    return Unexpected(DxfError::invalid_format(std::move(msg)));
  }
  auto map = read_system_page(file, found->second.address, "section map");
  if (!map) return Unexpected(map.error());
  if (map->size() < 20) return Unexpected(truncated_error());

  ByteCursor c(*map);
  std::int32_t count = 0;
  (void)c.i32(count);
  c.set_position(20);
  // A count of 0 or less reads no descriptor; one larger than the map holds ends in the truncation
  // error.
  for (std::int32_t d = 0; d < count; ++d) {
    const auto desc = c.take(96);
    if (desc.empty()) return Unexpected(truncated_error());
    DwgSectionInfo info;
    info.data_size = load_le64(desc.data());
    const auto page_count = static_cast<std::int32_t>(load_le32(desc.data() + 8));
    info.max_page_size = static_cast<std::int32_t>(load_le32(desc.data() + 12));
    info.encoding = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(load_le32(desc.data() + 20))));
    info.encryption = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(load_le32(desc.data() + 28))));
    // Kept unsigned, while the loop below uses the signed reading: a stored -1 reads no page entry
    // but is recorded here as 4294967295.
    info.page_count = load_le32(desc.data() + 8);
    info.name = section_name_from_field(desc.subspan(32, 64));
    if (page_count > 0) {
      // Each entry takes 16 bytes: reserve no more than the map can hold.
      info.pages.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(page_count), c.remaining() / 16)));
      for (std::int32_t p = 0; p < page_count; ++p) {
        const auto e = c.take(16);
        if (e.empty()) return Unexpected(truncated_error());
        DwgPageCrcInfo page;
        page.page_id = static_cast<std::int32_t>(load_le32(e.data()));
        page.compressed_size = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(load_le32(e.data() + 4))));
        page.offset = load_le64(e.data() + 8);
        // An entry carries no unpacked size of its own, so the section's page size is used.
        page.uncompressed_size = static_cast<std::uint64_t>(info.max_page_size);
        info.pages.push_back(page);
      }
    }
    // An unnamed descriptor is dropped here, after its page entries were taken, so that the cursor
    // stands at the next descriptor.
    if (!info.name.empty()) h.sections.push_back(std::move(info));
  }
  std::string msg = "AC18: Read ";
  append_decimal(msg, static_cast<std::uint64_t>(h.sections.size()));
  msg += " section descriptors from section map";
  notes.push(NotificationKind::Info, std::move(msg));
  return {};
}

}  // namespace drevanto::io::dwg
