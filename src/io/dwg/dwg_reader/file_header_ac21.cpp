/*
 * Decodes the release 2007 container: the Reed-Solomon block at 0x80 yields the metadata, the
 * metadata says where the page map lies and how both maps are coded, and the page map gives the
 * section map's address by its id. The page map must therefore be complete before the section map
 * is read. Page addresses are kept relative to 0x480, and the page reader adds that base. The CRC
 * and seed values are written to the notes; no comparison is made here. The metadata goes into the
 * header last, once both maps are read.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "io/dwg/decompressor_ac21/decompressor_ac21.hpp"
#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "io/dwg/dwg_reader/file_header.hpp"
#include "io/dwg/reed_solomon/reed_solomon.hpp"

namespace drevanto::io::dwg {
namespace {

void hex16(std::string& s, std::uint64_t v) { append_hex(s, v, 16); }

// The bytes of [offset, offset + length) that the file holds (possibly none).
std::span<const std::uint8_t> present(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t length) {
  // Checked first, so that the subtraction below cannot wrap.
  if (offset >= file.size()) return {};
  return file.subspan(static_cast<std::size_t>(offset),
                      static_cast<std::size_t>(std::min<std::uint64_t>(length, file.size() - offset)));
}

// A system page: Reed-Solomon coded with k = 239, read from 0x480 + offset; a page the file
// cuts short yields the bytes it holds, zeros for the rest (none when it lies past the end).
Result<std::vector<std::uint8_t>> read_system_page(std::span<const std::uint8_t> file, std::uint64_t offset,
                                                   std::uint64_t compressed, std::uint64_t uncompressed,
                                                   std::uint64_t factor) {
  const auto layout = ac21_page_layout(compressed, factor, kRsDataBytesSystem);
  if (!layout) return Unexpected(layout.error());
  // A wrapped sum could point back into the file; the maximum lies past the end, so the page has
  // no bytes.
  const std::uint64_t at = offset > UINT64_MAX - kAc21PagesBase ? UINT64_MAX : offset + kAc21PagesBase;
  return decode_ac21_page(present(file, at, layout->stored_size), layout->total_size, layout->block_count,
                          kRsDataBytesSystem, compressed, uncompressed);
}

}  // namespace

Result<void> read_ac21_container(std::span<const std::uint8_t> file, DwgFileHeader& h, NotificationCollection& notes) {
  if (auto r = read_fixed_file_header(file, h); !r) return r;
  if (!range_fits(0x80, 0x400, file.size())) return Unexpected(truncated_error());
  // The 0x400 bytes hold three interleaved blocks of 239 data bytes, 717 in all: 32 bytes of
  // fields, then the metadata.
  const auto block = rs_deinterleave(file.subspan(0x80, 0x400), 3 * kRsDataBytesSystem, 3, kRsDataBytesSystem);
  const std::uint64_t crc = load_le64(block.data());
  const std::uint64_t key = load_le64(block.data() + 8);
  const std::uint64_t data_crc = load_le64(block.data() + 16);
  const auto compr_len = static_cast<std::int32_t>(load_le32(block.data() + 24));
  {
    std::string msg = "AC1021 header: CRC=";
    hex16(msg, crc);
    msg += ", UnknownKey=";
    hex16(msg, key);
    msg += ", CompressedDataCRC=";
    hex16(msg, data_crc);
    msg += ", ComprLen=";
    append_decimal(msg, static_cast<std::int64_t>(compr_len));
    notes.push(NotificationKind::Info, std::move(msg));
  }

  // Starts as zeros, so a short copy leaves zeros behind it.
  std::array<std::uint8_t, Dwg21CompressedMetadata::kSize> meta_bytes{};
  // The sign tells the form: 0 or more is a compressed length, a negative value the length of
  // plain bytes. With -50, 50 bytes are copied from offset 32.
  if (compr_len >= 0) {
    decompress_ac21(block, 32, static_cast<std::uint64_t>(compr_len), meta_bytes);
  } else {
    // Widened before the negation, as -INT32_MIN does not fit in 32 bits. The minimum keeps the
    // copy within the metadata array.
    const std::uint64_t n = std::min<std::uint64_t>(-static_cast<std::int64_t>(compr_len), meta_bytes.size());
    std::memcpy(meta_bytes.data(), block.data() + 32, static_cast<std::size_t>(n));
  }
  auto meta = Dwg21CompressedMetadata::from_bytes(meta_bytes);
  if (!meta) return Unexpected(meta.error());
  const Dwg21CompressedMetadata& m = *meta;
  {
    std::string msg = "AC1021 Header CRC-64 extracted: ";
    hex16(msg, m.header_crc64());
    notes.push(NotificationKind::Info, std::move(msg));
    msg = "AC1021 CRC Seeds: CrcSeed=";
    hex16(msg, m.crc_seed());
    msg += ", CrcSeedEncoded=";
    hex16(msg, m.crc_seed_encoded());
    msg += ", RandomSeed=";
    hex16(msg, m.random_seed());
    notes.push(NotificationKind::Info, std::move(msg));
    msg = "AC1021 Pages Map CRC: compressed=";
    hex16(msg, m.pages_map_crc_compressed());
    msg += ", uncompressed=";
    hex16(msg, m.pages_map_crc_uncompressed());
    msg += ", seed=";
    hex16(msg, m.pages_map_crc_seed());
    notes.push(NotificationKind::Info, std::move(msg));
    msg = "AC1021 Sections Map CRC: compressed=";
    hex16(msg, m.sections_map_crc_compressed());
    msg += ", uncompressed=";
    hex16(msg, m.sections_map_crc_uncompressed());
    msg += ", seed=";
    hex16(msg, m.sections_map_crc_seed());
    notes.push(NotificationKind::Info, std::move(msg));
  }

  // Page map: records of (size, id); pages lie back to back from 0x480.
  auto pages = read_system_page(file, m.pages_map_offset(), m.pages_map_size_compressed(),
                                m.pages_map_size_uncompressed(), m.pages_map_correction_factor());
  if (!pages) return Unexpected(pages.error());
  {
    ByteCursor c(*pages);
    std::uint64_t address = 0;
    while (c.remaining() > 0) {
      std::uint64_t size = 0;
      std::int64_t id = 0;
      // Records take 16 bytes, and a shorter remainder is an error, unless an all-zero record
      // ended the map before it.
      if (!c.u64(size) || !c.i64(id)) return Unexpected(truncated_error());
      if (size == 0 && id == 0) break;
      // A negative id is keyed by its magnitude: -7 becomes 7. The unsigned subtraction also works
      // for INT64_MIN, whose plain negation would overflow.
      const std::uint64_t magnitude = id < 0 ? 0 - static_cast<std::uint64_t>(id) : static_cast<std::uint64_t>(id);
      // The whole 64-bit number keys the page: cut to 32 bits, two pages could alias.
      h.page_map[static_cast<std::int64_t>(magnitude)] = PageLocation{address, size};
      // Sizes 0x400, 0x800 and 0x400 give addresses 0, 0x400 and 0xC00, so the third page lies at
      // 0x480 + 0xC00 = 0x1080 in the file.
      address = size > UINT64_MAX - address ? UINT64_MAX : address + size;
    }
  }
  {
    std::string msg = "AC1021: Read ";
    append_decimal(msg, static_cast<std::uint64_t>(h.page_map.size()));
    msg += " page records from page map";
    notes.push(NotificationKind::Info, std::move(msg));
  }

  const auto map_id = static_cast<std::int64_t>(m.sections_map_id());
  const auto found = h.page_map.find(map_id);
  if (found == h.page_map.end()) {
    std::string msg = "Section map page ID ";
    append_decimal(msg, static_cast<std::int64_t>(map_id));
    msg += " not found in page records";
    return Unexpected(DxfError::invalid_format(std::move(msg)));
  }
  auto map = read_system_page(file, found->second.address, m.sections_map_size_compressed(),
                              m.sections_map_size_uncompressed(), m.sections_map_correction_factor());
  if (!map) return Unexpected(map.error());

  ByteCursor c(*map);
  // A remainder shorter than a 64-byte head ends the walk without an error.
  while (c.remaining() >= 64) {
    const auto head = c.take(64);
    DwgSectionInfo info;
    info.data_size = load_le64(head.data());
    info.max_page_size = static_cast<std::int64_t>(load_le64(head.data() + 8));
    info.encryption = load_le64(head.data() + 16);
    info.hash_code = load_le64(head.data() + 24);
    // Counted in bytes, not UTF-16 units: the cursor takes exactly this many.
    const auto name_length = static_cast<std::int64_t>(load_le64(head.data() + 32));
    info.encoding = load_le64(head.data() + 48);
    info.page_count = load_le64(head.data() + 56);
    if (name_length > 0) {
      const auto name = c.take(static_cast<std::uint64_t>(name_length));
      // The section being read is dropped with it; those pushed before stay.
      if (name.empty()) break;  // a name past the end of the map ends the walk
      info.name = utf16le_to_utf8(name);
      trim_trailing_nuls(info.name);
    }
    info.pages.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.page_count, c.remaining() / 56)));
    // Each page's note names the section: only the part of a name a note can hold is copied, and
    // no note is built once the list is full, so a huge name does not cost its size per page.
    const std::string_view note_name = NotificationCollection::message_prefix(info.name);
    // The count comes from the file and may exceed the entries present: the walk then stops early
    // and the section keeps the pages found, with page_count as stored.
    for (std::uint64_t p = 0; p < info.page_count && c.remaining() >= 56; ++p) {
      const auto e = c.take(56);
      DwgPageCrcInfo page;
      page.offset = load_le64(e.data());
      page.size = load_le64(e.data() + 8);
      page.page_id = static_cast<std::int64_t>(load_le64(e.data() + 16));
      page.uncompressed_size = load_le64(e.data() + 24);
      page.compressed_size = load_le64(e.data() + 32);
      page.checksum = load_le64(e.data() + 40);
      page.crc = load_le64(e.data() + 48);
      info.pages.push_back(page);
      if (notes.full()) {
        // The empty note still goes to the full list, so a page is pushed once whether or not its
        // text is built.
        notes.push(NotificationKind::Info, std::string());
        continue;
      }
      std::string msg;
      msg.reserve(note_name.size() + 128);  // grown once: the name may be thousands of bytes
      msg += "  Section '";
      msg += note_name;
      msg += "' page ";
      append_decimal(msg, page.page_id);
      msg += ": CRC=";
      hex16(msg, page.crc);
      msg += ", Checksum=";
      hex16(msg, page.checksum);
      msg += ", CompSize=";
      append_decimal(msg, page.compressed_size);
      msg += ", DecompSize=";
      append_decimal(msg, page.uncompressed_size);
      notes.push(NotificationKind::Info, std::move(msg));
    }
    // A section without a name is dropped after its page entries were taken, which leaves the
    // cursor at the next head.
    if (name_length > 0) h.sections.push_back(std::move(info));
  }
  {
    std::string msg = "AC1021: Read ";
    append_decimal(msg, static_cast<std::uint64_t>(h.sections.size()));
    msg += " section descriptors from section map";
    notes.push(NotificationKind::Info, std::move(msg));
  }
  // This reader leaves is_ac18 as it was; while that is false, section reads use the release-2007
  // layout.
  h.metadata = m;
  return {};
}

}  // namespace drevanto::io::dwg
