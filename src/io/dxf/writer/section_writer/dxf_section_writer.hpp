#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "entities/embedded_entity.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"
#include "types/handle_table.hpp"

namespace drevanto::document {
class CadDocument;
}

namespace drevanto::io::dxf::writer {

// Radians to degrees for the angle groups that DXF holds in degrees.
inline constexpr double kRadToDeg = 57.29577951308232;

// A list length as a 32-bit count group: `wrapping_i32` keeps the low bits, as the DWG value did;
// `clamped_i32` saturates at the largest count.
inline std::int32_t wrapping_i32(std::uint64_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n)); }
inline std::int32_t clamped_i32(std::uint64_t n) {
  return n > 0x7FFFFFFFu ? std::int32_t{0x7FFFFFFF} : static_cast<std::int32_t>(n);
}
inline std::int16_t flag_i16(bool b) { return b ? 1 : 0; }
// A UTF-8 byte that continues a character (texts are cut only at character starts).
inline bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A lookup table of the write state that the copies of the state share: the copies format
// entity lists in parallel and only read it; the sequential phases build it. Reads and writes
// as the container itself does.
template <typename T>
class SharedTable {
 public:
  SharedTable() : table_(std::make_shared<T>()) {}
  SharedTable& operator=(T value) {
    *table_ = std::move(value);
    return *this;
  }
  operator const T&() const { return *table_; }
  const T& get() const { return *table_; }
  // The table itself, for a reader that outlives this state.
  std::shared_ptr<const T> share() const { return table_; }
  // For what the calls below do not cover; only the sequential phases write.
  T& get_mut() { return *table_; }

  bool empty() const { return table_->empty(); }
  std::size_t size() const { return table_->size(); }
  template <typename K> bool contains(const K& k) const { return table_->contains(k); }
  template <typename K> std::size_t count(const K& k) const { return table_->count(k); }
  template <typename K> auto find(const K& k) const { return std::as_const(*table_).find(k); }
  template <typename K> decltype(auto) at(const K& k) const { return std::as_const(*table_).at(k); }
  auto begin() const { return std::as_const(*table_).begin(); }
  auto end() const { return std::as_const(*table_).end(); }
  template <typename... A> decltype(auto) insert(A&&... a) { return table_->insert(std::forward<A>(a)...); }
  template <typename... A> decltype(auto) insert_or_assign(A&&... a) {
    return table_->insert_or_assign(std::forward<A>(a)...);
  }
  template <typename... A> decltype(auto) emplace(A&&... a) { return table_->emplace(std::forward<A>(a)...); }
  template <typename... A> decltype(auto) try_emplace(A&&... a) { return table_->try_emplace(std::forward<A>(a)...); }
  template <typename K> decltype(auto) operator[](K&& k) { return (*table_)[std::forward<K>(k)]; }
  template <typename K> std::size_t erase(const K& k) { return table_->erase(k); }
  void clear() { table_->clear(); }
  void reserve(std::size_t n) { table_->reserve(n); }

 private:
  std::shared_ptr<T> table_;
};

// Everything of the write state but the text writer, so that a copy of it can write an entity
// list into a writer of its own. Every field of the state belongs here.
struct SectionState {
  // A release-12 target is held as AC1012; Unknown fails every gate.
  DxfVersion version = DxfVersion::Unknown;

  // Next handle given to a sub-record that has none; grows by one per use.
  Handle next_invented_handle = 0;
  // Written as $HANDSEED; covers every invented handle.
  Handle handle_seed = 0;
  // The handle reserved for the APPID record "TALVERIN_LOFT_REFERENCES" the document lacks.
  std::optional<Handle> loft_references_request;
  // The curves lofted surfaces refer to by handle, taken from the drawing's entities.
  SharedTable<std::unordered_map<Handle, entities::EmbeddedEntity>> loft_curves;

  // Handles the output defines; an empty set admits every handle.
  SharedTable<HandleSet> written_handles;
  SharedTable<std::unordered_map<Handle, std::int16_t>> viewport_ids;
  SharedTable<std::unordered_map<Handle, std::string>> text_style_names;
  SharedTable<std::unordered_map<Handle, std::string>> block_record_names;
  // Owner -> the dictionary it owns, for extension-dictionary look-ups by ownership; a state
  // built without it walks the objects per look-up.
  SharedTable<std::unordered_map<Handle, Handle>> owned_dictionaries;
  bool has_owned_dictionaries = false;
  const std::unordered_map<Handle, Handle>* owned_dictionary_index() const {
    return has_owned_dictionaries ? &owned_dictionaries.get() : nullptr;
  }
  // Dictionary -> the entities it holds as entries and owns (a layout's print configuration),
  // which the OBJECTS section writes after it, in entry order.
  SharedTable<std::unordered_map<Handle, std::vector<Handle>>> entities_among_objects;
  // (entity handle, SAB bytes) in the order the ACIS-carrying entities were written.
  std::vector<std::pair<Handle, std::vector<std::uint8_t>>> acds_records;

  Handle bylayer_linetype = 0;
  Handle byblock_linetype = 0;
  Handle model_space_record = 0;
  Handle root_dictionary = 0;
  Handle default_plot_style = 0;
  // The materials an entity's material flags 1 (by block) and 2 (global) name: they store no
  // handle of their own.
  Handle byblock_material = 0;
  Handle global_material = 0;
  // Entities left out because their kind has no DXF record layout here yet, by kind number.
  std::unordered_map<std::uint16_t, std::uint64_t> unwritten_entities;
  // Entities left out because a value of theirs does not fit its group (a list too long for its
  // 16-bit count): handle, kind number and why, in writing order.
  struct LeftOutEntity {
    Handle handle = 0;
    std::uint16_t kind = 0;
    std::string reason;
  };
  std::vector<LeftOutEntity> left_out_entities;
  // Objects left out because they have no form the file can hold (kinds without a layout, records
  // kept only as raw DWG data): handle, kind tag, record name and why, in writing order.
  struct LeftOutObject {
    Handle handle = 0;
    std::uint8_t kind = 0;
    std::string name;
    std::string reason;
  };
  std::vector<LeftOutObject> left_out_objects;
  // Dynamic-block connection lists cut where their codes would run into structural groups.
  std::uint64_t cut_connection_lists = 0;
  // Modeler entities, and objects holding models (solid-history nodes, action parameters), written
  // with an empty model because their binary model does not read: handle and record name, in
  // writing order; an object once, however many of its models do not read.
  struct ModelLeftEmpty {
    Handle handle = 0;
    std::string record;
    bool object = false;
  };
  std::vector<ModelLeftEmpty> models_left_empty;
  // The object whose record is being written (set by the object dispatch), which the notes the
  // writers of its parts make name.
  struct ObjectInWriting {
    Handle handle = 0;
    std::string_view record;
  };
  ObjectInWriting object_in_writing;
  // 1 while a paper-space entity list is written.
  std::uint8_t paper_space = 0;
  // Long entity lists are formatted on the pool in parts (the same bytes); off: one record
  // after another.
  bool parallel_lists = true;
  // While set, an entity is written among the objects: without the AcDbEntity marker, which makes
  // readers take the record for a misplaced entity and remove it.
  bool entity_among_objects = false;
  // While set, a constraint group's record is written without its nodes, which the objects
  // section writes in slices of their own (`write_constraint_node_slice`).
  bool constraint_nodes_apart = false;
};

// The state of one DXF write, shared by every section and record writer. Built once before the
// HEADER section; afterwards only the invented-handle counter, the viewport ids, the ACDS records
// and the paper-space flag change. The maps and the set are never iterated for output.
struct DxfSectionWriter : SectionState {
  DxfSectionWriter(DxfTextWriter& text_writer, DxfVersion target) : w(text_writer) { version = target; }
  // A copy of the state that writes into another text writer; the lookup tables are shared.
  DxfSectionWriter(DxfTextWriter& text_writer, const SectionState& state) : SectionState(state), w(text_writer) {}

  DxfTextWriter& w;

  bool at_least(DxfVersion v) const { return version != DxfVersion::Unknown && version >= v; }
  // True when the output holds the handle (or no set was built).
  bool admits(Handle h) const { return written_handles.empty() || written_handles.contains(h); }
  Handle take_invented_handle() { return next_invented_handle++; }
};

}  // namespace drevanto::io::dxf::writer
