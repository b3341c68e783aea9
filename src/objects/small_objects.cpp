/*
 * Builds small named records and inserts into the draw-order table, keeping its list of pairs in
 * step with a map from entity to list position.
 */
#include "objects/small_objects.hpp"

#include <cmath>

namespace drevanto::objects {

DictionaryVariable DictionaryVariable::make(std::string name, std::string value) {
  DictionaryVariable v;
  v.name = std::move(name);
  v.value = std::move(value);
  return v;
}

Scale Scale::make(std::string name, double paper_units, double drawing_units) {
  Scale s;
  s.name = std::move(name);
  s.paper_units = paper_units;
  s.drawing_units = drawing_units;
  s.is_unit_scale = std::fabs(paper_units - drawing_units) < 1e-10;
  return s;
}

std::optional<Handle> SortEntitiesTable::add_entry(Handle entity, Handle sort) {
  if (auto it = index_.find(entity); it != index_.end()) {
    const Handle previous = entries_[it->second].sort;
    entries_[it->second].sort = sort;
    return previous;
  }
  // Must come before the push: with two entries listed, size() is 2, exactly the position the new
  // pair then takes.
  index_.emplace(entity, entries_.size());
  entries_.push_back({entity, sort});
  return std::nullopt;
}

}  // namespace drevanto::objects
