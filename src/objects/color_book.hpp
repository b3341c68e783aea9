#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace drevanto::objects {

// "BOOK$COLOR" when both are present (given and not empty), "BOOK$" for a book alone, the colour
// alone without a book, none when both are absent.
std::optional<std::string> join_color_book_name(std::optional<std::string_view> book,
                                                std::optional<std::string_view> color);

// Splits at the first "$" into (book, colour), each absent when empty; without a "$" the whole
// text is the colour.
std::pair<std::optional<std::string>, std::optional<std::string>> split_color_book_name(std::string_view name);

}  // namespace drevanto::objects
