/*
 * Guards list sizes that go out as 16-bit groups: a size up to 32767 is narrowed and written,
 * while a larger one becomes an error before the writer is touched.
 */
#include "io/dxf/writer/section_writer/entities/count_groups.hpp"

#include <charconv>

namespace drevanto::io::dxf::writer {

namespace {

void append_decimal(std::string& out, std::uint64_t v) {
  // The largest 64-bit value has 20 decimal digits, so 24 bytes are enough and the conversion's
  // error code needs no check.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

std::string count16_overflow_message(std::int32_t code, std::size_t n, std::string_view items) {
  std::string m = "group ";
  append_decimal(m, static_cast<std::uint64_t>(code));
  m += " cannot count ";
  append_decimal(m, n);
  m += ' ';
  m += items;
  m += " (at most ";
  append_decimal(m, kMaxCount16);
  m += ')';
  return m;
}

WriteResult write_count16(DxfTextWriter& w, std::int32_t code, std::size_t n, std::string_view items) {
  if (n > kMaxCount16) return Unexpected(DxfError::invalid_format(count16_overflow_message(code, n, items)));
  return w.write_i16(code, static_cast<std::int16_t>(n));
}

}  // namespace drevanto::io::dxf::writer
