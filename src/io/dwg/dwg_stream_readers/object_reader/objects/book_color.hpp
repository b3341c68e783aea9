#pragma once
#include <string>

#include "types/color.hpp"

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"

namespace drevanto::io::dwg {

// The body of a DBCOLOR record.
struct BookColorData {
  std::string color_name;  // empty when absent
  std::string book_name;   // empty when absent
  Color color = Color::by_block();
};

// The colour of a DBCOLOR colour value, by its top byte.
Color book_color_from_value(std::uint32_t value);

BookColorData read_book_color(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
