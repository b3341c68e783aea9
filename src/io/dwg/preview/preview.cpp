/*
 * Reads three small sections straight from their bytes; the parsers share no state. The preview
 * and template parsers check lengths before they read, and give nothing or an error when the bytes
 * do not fit. The summary parser has no failure result: it moves one cursor forward through the
 * section and returns what it has read when the bytes run out.
 */
#include "io/dwg/preview/preview.hpp"

#include <algorithm>
#include <string>

#include "io/dwg/dwg_reader/byte_cursor.hpp"

namespace drevanto::io::dwg {

std::optional<document::PreviewImage> parse_preview(std::span<const std::uint8_t> block, std::uint64_t block_offset) {
  if (block.size() <= 20 || !std::equal(std::begin(kPreviewSentinel), std::end(kPreviewSentinel), block.begin()))
    return std::nullopt;
  // The count byte at 20 is cut to the 9-byte entries that fit after it: in a block of 40 bytes
  // (40 - 21) / 9 allows at most 2, so e[0] to e[8] stay inside the block.
  const std::size_t count = std::min<std::size_t>(block[20], (block.size() - 21) / 9);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = block.data() + 21 + 9 * i;
    const std::uint8_t code = e[0];
    if (code != 2 && code != 3 && code != 6) continue;
    const std::uint64_t start = load_le32(e + 1);
    const std::uint64_t size = load_le32(e + 5);
    // A start before the block would wrap the unsigned subtraction below. It ends the search,
    // whereas an entry that is empty or runs past the block is only passed over.
    if (start < block_offset) return std::nullopt;
    const std::uint64_t at = start - block_offset;
    if (size == 0 || !range_fits(at, size, block.size())) continue;
    document::PreviewImage image;
    image.data.assign(block.begin() + static_cast<std::ptrdiff_t>(at),
                      block.begin() + static_cast<std::ptrdiff_t>(at + size));
    image.kind = code == 2 ? document::PreviewKind::Bmp
                           : (code == 3 ? document::PreviewKind::Wmf : document::PreviewKind::Png);
    return image;
  }
  return std::nullopt;
}

Result<std::uint16_t> parse_template(std::span<const std::uint8_t> section, DxfVersion version) {
  if (section.size() < 2) return Unexpected(DxfError::invalid_format("Truncated Template length"));
  const auto n = static_cast<std::int16_t>(load_le16(section.data()));
  if (n < 0) return Unexpected(DxfError::invalid_format("Negative Template description length"));
  const std::uint64_t desc = version >= DxfVersion::AC1021 ? 2u * static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  // The 4 is the length field before the description plus the value after it. With n = 5 from
  // AC1021 on, desc is 10, the value lies at byte 12 and the section needs 14 bytes.
  if (section.size() < desc + 4) return Unexpected(DxfError::invalid_format("Truncated Template payload"));
  const std::uint16_t m = load_le16(section.data() + 2 + desc);
  if (m > 1) {
    std::string msg = "Invalid MEASUREMENT value: ";
    append_decimal(msg, static_cast<std::int64_t>(static_cast<std::int16_t>(m)));
    return Unexpected(DxfError::invalid_format(std::move(msg)));
  }
  return m;
}

namespace {

// A 16-bit length, then that many code-page bytes or UTF-16 units, clamped to the bytes
// left; fewer than two bytes left give the empty text and use them up.
std::string read_summary_text(ByteCursor& c, bool utf16, const TextEncoding& encoding) {
  std::uint16_t len = 0;
  if (!c.u16(len)) {
    c.set_position(c.size());
    return {};
  }
  const std::uint64_t want = utf16 ? 2u * len : len;
  const auto bytes = c.take(std::min<std::uint64_t>(want, c.remaining()));
  std::string text;
  if (utf16) {
    text = utf16le_to_utf8(bytes);
    trim_trailing_nuls(text);
    return text;
  }
  text = decode_code_page(encoding, bytes);
  trim_trailing_nuls(text);
  return decode_text_escapes(std::move(text));
}

}  // namespace

document::SummaryInfo parse_summary_info(std::span<const std::uint8_t> section, bool utf16,
                                         const TextEncoding& encoding) {
  document::SummaryInfo info;
  ByteCursor c(section);
  for (std::string* field : {&info.title, &info.subject, &info.author, &info.keywords, &info.comments,
                             &info.last_saved_by, &info.revision_number, &info.hyperlink_base})
    *field = read_summary_text(c, utf16, encoding);
  if (c.remaining() > 23) c.skip(24);
  std::uint16_t count = 0;
  if (!c.u16(count)) return info;
  for (std::uint16_t i = 0; i < std::min<std::uint16_t>(count, 256); ++i) {
    std::string name = read_summary_text(c, utf16, encoding);
    std::string value = read_summary_text(c, utf16, encoding);
    // Once the section is used up both reads give empty text, so this stops a count larger than
    // the data from adding empty pairs. A stored pair of two empty texts ends the list as well.
    if (name.empty() && value.empty()) break;
    info.custom_properties.emplace_back(std::move(name), std::move(value));
  }
  return info;
}

}  // namespace drevanto::io::dwg
