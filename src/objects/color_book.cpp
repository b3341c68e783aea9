#include "objects/color_book.hpp"

namespace drevanto::objects {

std::optional<std::string> join_color_book_name(std::optional<std::string_view> book,
                                                std::optional<std::string_view> color) {
  const bool has_book = book && !book->empty();
  const bool has_color = color && !color->empty();
  if (has_book) {
    std::string out(*book);
    out.push_back('$');
    if (has_color) out.append(*color);
    return out;
  }
  if (has_color) return std::string(*color);
  return std::nullopt;
}

std::pair<std::optional<std::string>, std::optional<std::string>> split_color_book_name(std::string_view name) {
  if (name.empty()) return {std::nullopt, std::nullopt};
  const auto dollar = name.find('$');
  if (dollar == std::string_view::npos) return {std::nullopt, std::string(name)};
  auto part = [](std::string_view s) -> std::optional<std::string> {
    if (s.empty()) return std::nullopt;
    return std::string(s);
  };
  return {part(name.substr(0, dollar)), part(name.substr(dollar + 1))};
}

}  // namespace drevanto::objects
