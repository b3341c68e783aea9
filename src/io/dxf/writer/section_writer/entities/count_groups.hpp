#pragma once
// List sizes written as 16-bit count groups (70-79 and the other i16 ranges).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"

namespace drevanto::io::dxf::writer {

// The largest list size a 16-bit count group can hold.
inline constexpr std::size_t kMaxCount16 = 0x7FFF;

// "group {} cannot count {} {} (at most 32767)": the code, the size and what the list holds.
std::string count16_overflow_message(std::int32_t code, std::size_t n, std::string_view items);

// Writes `n` as the i16 group `code`. A size the group cannot hold is an InvalidFormat error, so the
// record is left out whole rather than written with a wrapped count that misreads every group after it.
[[nodiscard]] WriteResult write_count16(DxfTextWriter& w, std::int32_t code, std::size_t n, std::string_view items);

}  // namespace drevanto::io::dxf::writer
