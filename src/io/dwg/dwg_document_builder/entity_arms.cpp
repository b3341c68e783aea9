/*
 * Resolves handles to names for the entity arms and appends finished entities to a chunk's list.
 * The name lookups share one helper, which returns the fallback both when the table is absent and
 * when it lacks the handle, so callers get a usable string either way.
 */
#include "io/dwg/dwg_document_builder/entity_arms.hpp"

#include <utility>

namespace drevanto::io::dwg {

namespace {
std::string lookup_or(const std::unordered_map<Handle, std::string>* map, Handle h, std::string fallback) {
  if (map != nullptr)
    if (auto it = map->find(h); it != map->end()) return it->second;
  return fallback;
}
}  // namespace

std::string block_name_or_anonymous(const TableNames* names, Handle h) {
  // A handle of 66 with no entry yields "*U66"; the handle is written in decimal, not hex.
  return lookup_or(names ? &names->block_names : nullptr, h, "*U" + std::to_string(h));
}

std::string text_style_name_or_standard(const TableNames* names, Handle h) {
  return lookup_or(names ? &names->text_style_names : nullptr, h, "Standard");
}

std::string dim_style_name_or_standard(const TableNames* names, Handle h) {
  return lookup_or(names ? &names->dimstyle_names : nullptr, h, "Standard");
}

void push_shared_entity(std::vector<document::EntityPtr>& entities, document::EntityPtr entity) {
  entities.push_back(std::move(entity));
}

}  // namespace drevanto::io::dwg
