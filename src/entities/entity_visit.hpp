#pragma once
#include <utility>

#include "entities/all_entities.hpp"

namespace drevanto::entities {

// Calls `f` with the entity as its own kind (a `Dimension&` for dimensions; dispatch on
// `dimension_kind()` from there).
template <class F>
decltype(auto) visit_entity(const Entity& e, F&& f) {
  switch (e.kind()) {
#define DREVANTO_ENTITY_KIND(tag, Kind, Struct) \
  case EntityType::Kind:                        \
    return std::forward<F>(f)(static_cast<const Struct&>(e));
#include "entities/entity_kinds.def"
#undef DREVANTO_ENTITY_KIND
  }
  __builtin_unreachable();
}

template <class F>
decltype(auto) visit_entity_mut(Entity& e, F&& f) {
  switch (e.kind()) {
#define DREVANTO_ENTITY_KIND(tag, Kind, Struct) \
  case EntityType::Kind:                        \
    return std::forward<F>(f)(static_cast<Struct&>(e));
#include "entities/entity_kinds.def"
#undef DREVANTO_ENTITY_KIND
  }
  __builtin_unreachable();
}

}  // namespace drevanto::entities
