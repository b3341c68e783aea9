/*
 * Holds the parts of the entity interface that need one definition: the label table, checked
 * against the kind list at compile time, the setters that avoid needless heap blocks, and the copy
 * made before a shared record is changed.
 */
#include "entities/entity.hpp"

namespace drevanto::entities {

namespace {

constexpr std::array<std::string_view, kEntityTypeCount> kLabels = {
#define DREVANTO_ENTITY_KIND(tag, Kind, Struct) #Kind,
#include "entities/entity_kinds.def"
#undef DREVANTO_ENTITY_KIND
};

// The table and the enumeration must agree: every tag 0..47 once, in order.
constexpr bool tags_dense() {
  std::size_t n = 0;
#define DREVANTO_ENTITY_KIND(tag, Kind, Struct) \
  if (tag != n++) return false;
#include "entities/entity_kinds.def"
#undef DREVANTO_ENTITY_KIND
  // Catches missing entries at the end; the test in the loop catches gaps, repeats and wrong
  // order.
  return n == kEntityTypeCount;
}
static_assert(tags_dense());

}  // namespace

std::string_view entity_type_label(EntityType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kLabels.size() ? kLabels[i] : std::string_view{};
}

std::optional<EntityType> entity_type_from_tag(std::uint8_t tag) {
  if (tag >= kEntityTypeCount) return std::nullopt;
  return static_cast<EntityType>(tag);
}

const SharedName& layer_zero() {
  static const SharedName kZero = SharedName::lasting("0");
  return kZero;
}

void EntityCommon::set_reactors(std::vector<Handle> handles) {
  // An empty list is skipped only while no links block exists. Once there is one, the empty list
  // must be stored, or the old reactors would remain.
  if (handles.empty() && !(rare && rare->links)) return;
  links_mut().reactors = std::move(handles);
}

void EntityCommon::set_xdictionary_handle(std::optional<Handle> handle) {
  if (!handle && !(rare && rare->links)) return;
  links_mut().xdictionary_handle = handle;
}

bool EntityCommon::push_visual_style_handle(Handle h) {
  EntityStyleRefs& r = style_refs_mut();
  for (auto* slot : {&r.full_visual_style_handle, &r.face_visual_style_handle, &r.edge_visual_style_handle}) {
    if (!slot->has_value()) {
      *slot = h;
      return true;
    }
  }
  return false;
}

void EntityCommon::apply_paper_space_group(std::int16_t value) {
  if (value == 1) {
    space_given = 1;
    space = kSpacePaper;
  }
}

Entity& make_writable(std::shared_ptr<Entity>& slot) {
  // With two holders the slot gets the clone and the other keeps the old record.
  if (slot.use_count() > 1) slot = slot->clone();
  return *slot;
}

}  // namespace drevanto::entities
