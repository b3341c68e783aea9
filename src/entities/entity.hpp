#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/heap_optional.hpp"
#include "types/shared_name.hpp"
#include "types/line_weight.hpp"
#include "types/transparency.hpp"
#include "xdata/extended_data.hpp"

namespace drevanto::objects {
struct ProxyBody;
}

namespace drevanto::entities {

// The closed set of entity kinds; the tag values are fixed.
enum class EntityType : std::uint8_t {
#define DREVANTO_ENTITY_KIND(tag, Kind, Struct) Kind = tag,
#include "entities/entity_kinds.def"
#undef DREVANTO_ENTITY_KIND
};

inline constexpr std::size_t kEntityTypeCount = 48;

// The kind's name as the enumeration spells it ("Point", "Polyline2D"); not a DXF name.
std::string_view entity_type_label(EntityType type);
// The kind of a tag 0..47; none for any other value.
std::optional<EntityType> entity_type_from_tag(std::uint8_t tag);
constexpr std::uint8_t tag_of(EntityType type) { return static_cast<std::uint8_t>(type); }

// The raw bytes of one decoded DWG record, shared by the entity and the document's side map.
struct RawRecord {
  std::vector<std::uint8_t> data;
  std::uint64_t framing_value = 0;
  DxfVersion version = DxfVersion::Unknown;
};

// Where an entity lives, when `space_given` is 1.
inline constexpr std::uint8_t kSpaceBlock = 0;
inline constexpr std::uint8_t kSpacePaper = 1;
inline constexpr std::uint8_t kSpaceModel = 2;

// References of an entity to styles that most entities leave unset.
struct EntityStyleRefs {
  std::optional<Handle> color_book_handle;
  // The three group-348 handles fill in this order.
  std::optional<Handle> full_visual_style_handle;
  std::optional<Handle> face_visual_style_handle;
  std::optional<Handle> edge_visual_style_handle;
  std::optional<Handle> material_handle;
  std::optional<Handle> plot_style_handle;

  bool empty() const {
    return !color_book_handle && !full_visual_style_handle && !face_visual_style_handle &&
           !edge_visual_style_handle && !material_handle && !plot_style_handle;
  }
};

// References of an entity to records that few entities have.
struct EntityLinks {
  std::vector<Handle> reactors;
  std::optional<Handle> xdictionary_handle;
};

// The members few entities have, together: a record with none of them pays one pointer for all.
struct EntityRare {
  HeapOptional<EntityLinks> links;
  HeapOptional<EntityStyleRefs> style_references;
  HeapOptional<xdata::ExtendedData> extended_data;
  HeapOptional<std::string> color_name;
  HeapOptional<std::vector<std::uint8_t>> proxy_graphics;
};

// The layer "0", which every record starts on; its copies are not counted.
const SharedName& layer_zero();

// The data every entity carries, in the order the readers fill it.
struct EntityCommon {
  // The layer and linetype records by handle, when the source gives them: read through
  // `layer_handle()` and `linetype_handle()`, set through their setters.
  Handle layer_handle_value = 0;
  Handle linetype_handle_value = 0;
  // The links, style references, extended data, colour name and proxy graphics, on the heap
  // and only once one of them is set: read and set them through their accessors below.
  HeapOptional<EntityRare> rare;
  // Shared with every record that took it from the same table name.
  SharedName layer = layer_zero();
  // Empty means none given (by layer).
  SharedName linetype;
  Handle handle = 0;
  double linetype_scale = 1.0;
  Handle owner = 0;
  // Set only by the DWG document builder; dropped whenever the entity is made writable.
  std::shared_ptr<const RawRecord> raw_record;
  // The record's own bits after its common data, kept for a class entity of a release-13/14
  // drawing: a file of those releases carries a kind they do not know as a proxy of them.
  // Dropped when the entity is changed.
  std::shared_ptr<const objects::ProxyBody> filed_bits;
  LineWeight line_weight = LineWeight::by_layer();
  Color color = Color::by_layer();
  std::uint8_t space_given = 0;
  std::uint8_t space = 0;
  Transparency transparency = Transparency::by_layer();
  bool invisible = false;
  bool has_ds_data = false;
  std::uint8_t material_flags = 0;
  std::uint8_t shadow_flags = 0;
  std::uint8_t plot_style_flags = 0;
  // Which of the two handles above are given: kLayerHandleGiven, kLinetypeHandleGiven.
  std::uint8_t handles_given = 0;
  static constexpr std::uint8_t kLayerHandleGiven = 1;
  static constexpr std::uint8_t kLinetypeHandleGiven = 2;

  std::optional<Handle> layer_handle() const { return given_handle(kLayerHandleGiven, layer_handle_value); }
  void set_layer_handle(std::optional<Handle> h) { set_given_handle(kLayerHandleGiven, layer_handle_value, h); }
  std::optional<Handle> linetype_handle() const {
    return given_handle(kLinetypeHandleGiven, linetype_handle_value);
  }
  void set_linetype_handle(std::optional<Handle> h) {
    set_given_handle(kLinetypeHandleGiven, linetype_handle_value, h);
  }

  // The rare members as given; each `_mut` accessor makes the shared block on first use, so a
  // writer that may store nothing checks first.
  const HeapOptional<xdata::ExtendedData>& extended_data() const { return rare.value_or_empty().extended_data; }
  HeapOptional<xdata::ExtendedData>& extended_data_mut() { return rare.value_or_emplace().extended_data; }
  const HeapOptional<std::string>& color_name() const { return rare.value_or_empty().color_name; }
  HeapOptional<std::string>& color_name_mut() { return rare.value_or_emplace().color_name; }
  const HeapOptional<std::vector<std::uint8_t>>& proxy_graphics() const {
    return rare.value_or_empty().proxy_graphics;
  }
  HeapOptional<std::vector<std::uint8_t>>& proxy_graphics_mut() { return rare.value_or_emplace().proxy_graphics; }
  const HeapOptional<EntityStyleRefs>& style_references() const { return rare.value_or_empty().style_references; }
  HeapOptional<EntityStyleRefs>& style_references_mut() { return rare.value_or_emplace().style_references; }

  // The extended data, empty when none was given.
  const xdata::ExtendedData& xdata() const { return extended_data().value_or_empty(); }
  // The same to be changed; made on first use.
  xdata::ExtendedData& xdata_mut() { return extended_data_mut().value_or_emplace(); }

  // The reactors, empty when none was given.
  const std::vector<Handle>& reactors() const { return links().reactors; }
  // The same to be changed; made on first use.
  std::vector<Handle>& reactors_mut() { return links_mut().reactors; }
  // An empty list takes no room when there is none.
  void set_reactors(std::vector<Handle> handles);
  std::optional<Handle> xdictionary_handle() const { return links().xdictionary_handle; }
  // None takes no room when there is none.
  void set_xdictionary_handle(std::optional<Handle> handle);
  const EntityLinks& links() const { return rare.value_or_empty().links.value_or_empty(); }
  EntityLinks& links_mut() { return rare.value_or_emplace().links.value_or_emplace(); }

  // The style references, all unset when none was given.
  const EntityStyleRefs& style_refs() const { return style_references().value_or_empty(); }
  // The same to be changed; made on first use.
  EntityStyleRefs& style_refs_mut() { return style_references_mut().value_or_emplace(); }

  // Stores a group-348 handle in the first empty visual-style slot; a fourth one is dropped.
  // Returns false when it was dropped.
  bool push_visual_style_handle(Handle h);
  // DXF group 67: the value 1 marks paper space; any other value leaves the space unchanged.
  void apply_paper_space_group(std::int16_t value);

 private:
  std::optional<Handle> given_handle(std::uint8_t bit, Handle value) const {
    return (handles_given & bit) != 0 ? std::optional<Handle>(value) : std::nullopt;
  }
  void set_given_handle(std::uint8_t bit, Handle& value, std::optional<Handle> h) {
    value = h.value_or(0);
    handles_given = static_cast<std::uint8_t>(h ? handles_given | bit : handles_given & ~bit);
  }
};

// The interface of every entity kind. Each kind is a final struct with plain public members;
// dispatch on `kind()` and static_cast to reach them.
class Entity {
 public:
  virtual ~Entity() = default;

  virtual EntityType kind() const = 0;
  // A deep copy: owned sub-records are value members, so the copy shares nothing.
  virtual std::shared_ptr<Entity> clone() const = 0;

  // The common data (for dimensions, that of the held kind's base).
  virtual const EntityCommon& common() const = 0;
  EntityCommon& common_mut() { return const_cast<EntityCommon&>(std::as_const(*this).common()); }

  Handle handle() const { return common().handle; }
  void set_handle(Handle h) { common_mut().handle = h; }
  std::string_view layer() const { return common().layer; }
  void set_layer(SharedName name) { common_mut().layer = std::move(name); }
  Color color() const { return common().color; }
  void set_color(Color c) { common_mut().color = c; }
  LineWeight line_weight() const { return common().line_weight; }
  void set_line_weight(LineWeight w) { common_mut().line_weight = w; }
  Transparency transparency() const { return common().transparency; }
  void set_transparency(Transparency t) { common_mut().transparency = t; }
  // Attributes also count their own hidden flag.
  virtual bool is_invisible() const { return common().invisible; }
  void set_invisible(bool v) { common_mut().invisible = v; }

  // World-space box from the record alone (no block, font or document is consulted).
  BoundingBox3D bounding_box() const;
  // Moves the points by a world offset; directions, sizes and angles stay.
  void translate(const Vector3& offset);

  // The kind's name, fixed for the whole run (mostly the DXF record name).
  virtual std::string_view type_name() const = 0;

  // Maps the record's geometry through `m` in place; never fails, never writes NaN of its own.
  void apply_transform(const Matrix4& m);
  // Rotation about an axis through the origin (counter-clockwise seen from the axis tip).
  void rotate(const Vector3& axis, double angle);
  void scale(double factor);
  void scale_xyz(const Vector3& factors);
  void scale_xyz_about(const Vector3& factors, const Vector3& base);
  // `apply_transform` plus the kind's own mirror step (text oblique, face winding, ...).
  void apply_mirror(const Matrix4& m);
  void mirror_x();
  void mirror_y();
  void mirror_z();
  // Reflection in the vertical plane through the line (taken in the XY plane).
  void mirror_about_line(const Vector3& first, const Vector3& second);
  void mirror_about_plane(const Vector3& point, const Vector3& normal);

 protected:
  Entity() = default;
  Entity(const Entity&) = default;
  Entity& operator=(const Entity&) = default;
  Entity(Entity&&) = default;
  Entity& operator=(Entity&&) = default;
};

// The kind plumbing shared by every kind whose first member is its own `common`.
template <class Derived, EntityType K>
class EntityKind : public Entity {
 public:
  static constexpr EntityType kKind = K;

  EntityType kind() const final { return K; }
  std::shared_ptr<Entity> clone() const final {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
  const EntityCommon& common() const final { return static_cast<const Derived&>(*this).common; }
};

// A walk over a drawing's entities waits on memory for every record, which is larger than the
// caches: it asks for the record this many steps ahead, so that it has arrived by its turn.
inline constexpr std::size_t kEntityFetchAhead = 8;
// A hint that the record is soon read: the kind, the handle and the rest of the common data lie
// in its first two cache lines. Null is ignored.
inline void prefetch_entity(const Entity* e) {
  if (e == nullptr) return;
  __builtin_prefetch(e);
  __builtin_prefetch(reinterpret_cast<const char*>(e) + 64);
}

// The record held by a shared slot, made writable: a slot that shares its record with another
// holder first gets its own deep copy (the other holders keep the old record); a sole holder is
// changed in place. The slot must not be empty.
Entity& make_writable(std::shared_ptr<Entity>& slot);

}  // namespace drevanto::entities
