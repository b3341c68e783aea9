#include "document/closing_passes.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "entities/insert.hpp"
#include "objects/all.hpp"

namespace drevanto::document {

void resolve_xrecord_names(CadDocument& doc) {
  // An xrecord several entries name takes the name that sorts last. The names stay in their
  // dictionaries (a drawing lists thousands of entries), and each handle is looked up once.
  std::vector<std::pair<Handle, const std::string*>> pairs;
  for (const auto& [h, box] : doc.objects)
    if (const auto* d = box.as<objects::Dictionary>())
      for (const auto& entry : d->entries) pairs.emplace_back(entry.handle, &entry.name);
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i + 1 < pairs.size() && pairs[i + 1].first == pairs[i].first) continue;
    if (auto* x = doc.get_object_as_mut<objects::XRecord>(pairs[i].first)) x->name = *pairs[i].second;
  }
}

void resolve_book_colors(CadDocument& doc) {
  std::vector<ColorBookEntry> books;
  for (const auto& [h, box] : doc.objects)
    if (const auto* b = box.as<objects::BookColor>()) books.push_back({b->book_name, h, b->color, b->color_name});
  if (books.empty()) return;
  for (EntityPtr& slot : doc.entities_mut()) {
    if (!slot) continue;
    entities::Entity& e = entities::make_writable(slot);
    (void)apply_color_book_match(books, e.common_mut());
    if (e.kind() == entities::EntityType::Insert)
      for (auto& attribute : static_cast<entities::Insert&>(e).attributes)
        (void)apply_color_book_match(books, attribute.common);
  }
}

}  // namespace drevanto::document
