#include "io/dwg/dwg_document_builder/document_resolve.hpp"

#include <algorithm>

#include "entities/insert.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dwg {

void resolve_xrecord_names(document::CadDocument& doc) {
  std::vector<std::pair<Handle, std::string>> pairs;
  for (const auto& [h, box] : doc.objects)
    if (const auto* d = box.as<objects::Dictionary>())
      for (const auto& entry : d->entries) pairs.emplace_back(entry.handle, entry.name);
  std::stable_sort(pairs.begin(), pairs.end());
  for (auto& [h, name] : pairs)
    if (auto* x = doc.get_object_as_mut<objects::XRecord>(h)) x->name = std::move(name);
}

void resolve_book_colors(document::CadDocument& doc) {
  std::vector<document::ColorBookEntry> books;
  for (const auto& [h, box] : doc.objects)
    if (const auto* b = box.as<objects::BookColor>()) books.push_back({b->book_name, h, b->color, b->color_name});
  if (books.empty()) return;
  for (document::EntityPtr& slot : doc.entities_mut()) {
    if (!slot) continue;
    entities::Entity& e = entities::make_writable(slot);
    (void)document::apply_color_book_match(books, e.common_mut());
    if (e.kind() == entities::EntityType::Insert)
      for (auto& attribute : static_cast<entities::Insert&>(e).attributes)
        (void)document::apply_color_book_match(books, attribute.common);
  }
}

}  // namespace drevanto::io::dwg
