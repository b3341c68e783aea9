#pragma once
#include <string>

#include "objects/object.hpp"
#include "types/color.hpp"

namespace drevanto::objects {

// A colour of a colour book (DBCOLOR), listed in the ACAD_COLOR dictionary.
struct BookColor final : ObjectKind<BookColor, ObjectType::BookColor> {
  std::string color_name;  // 430 (the part after "$")
  std::string book_name;   // 430 (the part before "$")
  Color color = Color::by_block();  // 62, 420
};

}  // namespace drevanto::objects
