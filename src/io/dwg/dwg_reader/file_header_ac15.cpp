/*
 * Reads the fixed fields of a release 13 to 2000 header and up to six locator records in one
 * forward pass, filing the records by section name. The object data has no record, so its range is
 * worked out from its neighbours once the loop is done. A read past the end returns an error and
 * leaves the fields read so far in the header.
 */
#include <string>

#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "io/dwg/dwg_reader/file_header.hpp"

namespace drevanto::io::dwg {
namespace {

// Numbers above 5 share the one key "Unknown", so a later such record replaces an earlier one.
const char* locator_name(std::uint8_t number) {
  switch (number) {
    case 0: return "AcDb:Header";
    case 1: return "AcDb:Classes";
    case 2: return "AcDb:Handles";
    case 3: return "AcDb:ObjFreeSpace";
    case 4: return "AcDb:Template";
    case 5: return "AcDb:AuxHeader";
    default: return "Unknown";
  }
}

// Saturating, so corrupt locators cannot overflow the arithmetic that places the objects.
std::int64_t add_clamped_i64(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  // A sum can overflow only when both terms have the same sign, so the sign of b tells which limit
  // was passed.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

}  // namespace

Result<void> read_ac15_file_header(std::span<const std::uint8_t> file, DwgFileHeader& header,
                                   NotificationCollection& notes) {
  ByteCursor c(file, 6);
  std::int32_t count = 0;
  std::int32_t preview = 0;
  if (!c.skip(5) || !c.u8(header.maintenance_version) || !c.skip(1) || !c.i32(preview) || !c.skip(2) ||
      !c.u16(header.code_page) || !c.i32(count))
    return Unexpected(truncated_error());
  header.preview_address = preview;

  std::int64_t classes_end = 0;
  std::int64_t handles_offset = 0;
  std::int64_t aux_end = 0;
  const int records = count <= 0 ? 0 : (count > 6 ? 6 : count);
  for (int i = 0; i < records; ++i) {
    std::uint8_t number = 0;
    std::int32_t offset = 0;
    std::int32_t size = 0;
    if (!c.u8(number) || !c.i32(offset) || !c.i32(size)) return Unexpected(truncated_error());
    header.locators[locator_name(number)] = SectionLocator{offset, size};
    // Widened before the sum: two 32-bit values can add up to more than 32 bits hold.
    const std::int64_t end = static_cast<std::int64_t>(offset) + size;
    if (number == 1) classes_end = end;
    if (number == 2) handles_offset = offset;
    if (number == 5) aux_end = end;
  }

  // The object data is not listed: it lies between the classes and the handles.
  std::int64_t start = 0;
  // With classes ending at 5000 and handles at 90000, the objects start at 5000 and take 85000
  // bytes.
  if (classes_end >= 1 && classes_end < handles_offset) {
    start = classes_end;
  } else if (aux_end != 0) {
    start = aux_end;
  } else {
    // Six records of 9 bytes from byte 25 end at 79; 2 bytes of CRC and a 16-byte sentinel give
    // 97.
    start = 97;  // a header with six records, its CRC and sentinel
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:ObjFreeSpace", "AcDb:Template", "AcDb:AuxHeader"}) {
      if (auto it = header.locators.find(name); it != header.locators.end()) start = add_clamped_i64(start, it->second.size);
    }
  }
  const std::int64_t size = add_clamped_i64(handles_offset, start == INT64_MIN ? INT64_MAX : -start);
  if (size >= 1) {
    header.locators["AcDb:AcDbObjects"] = SectionLocator{start, size};
    header.objects_start = start;
  }

  std::string msg = "AC15 file header: ";
  append_decimal(msg, static_cast<std::int64_t>(count));
  msg += " locator records, objects at offset ";
  append_decimal(msg, start);
  msg += ", size ";
  append_decimal(msg, size);
  notes.push(NotificationKind::Info, std::move(msg));
  return {};
}

}  // namespace drevanto::io::dwg
