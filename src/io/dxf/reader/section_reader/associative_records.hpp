#pragma once
// The associative framework's records as collected pairs: every pair of the record grouped by the
// subclass marker before it, and a forward cursor the kind readers pull values from by group code.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/associative.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dxf::reader {

// One stored pair: the raw group code and the value text as the stream gave it, untrimmed.
struct AssocEntry {
  std::int32_t code = 0;
  std::string text;
};
using AssocEntryList = std::vector<AssocEntry>;

// A read position over one subclass's entries. It only moves forward (a kind reader may save and
// restore `position()`); a wanted code that is missing moves it to the end, so every later read
// gives its default: records that stop early leave their later fields at zero.
class PairCursor {
 public:
  explicit PairCursor(const AssocEntryList& list) : list_(&list), end_(list.size()) {}
  // A cursor at this one's position that sees no entry from `end` on.
  PairCursor window_until(std::size_t end) const {
    PairCursor w = *this;
    w.end_ = end < end_ ? end : end_;
    if (w.index_ > w.end_) w.index_ = w.end_;
    return w;
  }

  std::int32_t next_i32(std::int32_t code);
  double next_f64(std::int32_t code);
  Handle next_handle(std::int32_t code);
  std::string next_string();  // the next code-1 text, untrimmed
  std::int64_t next_int64();  // the next code-160 value
  Vector3 next_point3(std::int32_t code);
  // The next entry with either code; none (the cursor at the end) when there is none.
  const AssocEntry* next_of(std::int32_t a, std::int32_t b);
  std::vector<std::string> take_string_run(std::int32_t code);
  std::vector<Handle> take_handle_run(std::int32_t code);

  // The entry at the cursor and the one after it; null past the end.
  const AssocEntry* peek(std::size_t ahead = 0) const {
    return index_ + ahead < end_ ? &(*list_)[index_ + ahead] : nullptr;
  }
  bool at_code(std::int32_t code) const {
    const AssocEntry* e = peek();
    return e != nullptr && e->code == code;
  }
  bool at_end() const { return index_ >= end_; }
  std::size_t remaining() const { return at_end() ? 0 : end_ - index_; }
  std::size_t position() const { return index_; }
  std::size_t end() const { return end_; }
  void seek(std::size_t at) { index_ = at < end_ ? at : end_; }
  void skip() { seek(index_ + 1); }
  const AssocEntryList& entries() const { return *list_; }

  // A count read from the file, bounded so that a list never holds more items than the entries
  // left could hold (each item takes at least one) and never more than `cap`; negative gives 0.
  std::size_t bounded_count(std::int64_t count, std::size_t cap = 100'000) const;

 private:
  const AssocEntry* scan(std::int32_t code);

  const AssocEntryList* list_;
  std::size_t end_;
  std::size_t index_ = 0;
};

// Marker lookups by string_view without building a key.
struct AssocMarkerHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// One associative record's pairs by subclass marker (exact text, "" before the first marker),
// with the common frame taken out.
struct AssocRecord {
  std::optional<Handle> xdictionary;
  std::vector<Handle> reactors;
  std::unordered_map<std::string, AssocEntryList, AssocMarkerHash, std::equal_to<>> subclasses;
  Handle handle = kNoHandle;
  Handle owner = kNoHandle;

  const AssocEntryList& list(std::string_view subclass) const;
  bool has(std::string_view subclass) const { return subclasses.find(subclass) != subclasses.end(); }
  // The texts of every entry with `code`, trimmed unless the code holds text.
  std::vector<std::string_view> values(std::string_view subclass, std::int32_t code) const;
  std::int32_t i32_at(std::string_view subclass, std::int32_t code, std::size_t index) const;
  double f64_at(std::string_view subclass, std::int32_t code, std::size_t index) const;
  Handle handle_at(std::string_view subclass, std::int32_t code, std::size_t index) const;
  Vector3 first_point3(std::string_view subclass, std::int32_t code) const;
  std::string dim_body_text() const;
  PairCursor subclass_cursor(std::string_view subclass) const { return PairCursor(list(subclass)); }
};

// The number parses of the associative readers: an optional sign and decimal digits only.
std::optional<std::int32_t> assoc_parse_i32(std::string_view text);
std::optional<std::int64_t> assoc_parse_i64(std::string_view text);
std::optional<double> assoc_parse_f64(std::string_view text);

// Collects one record (up to the next code-0 pair, given back) into `rec`.
[[nodiscard]] Result<void> collect_assoc_record(SectionReader& sr, AssocRecord& rec);

// What a kind reader is told: the collected record, the canonical name and the release.
struct AssocKindInput {
  const AssocRecord& rec;
  std::string_view canonical;
  std::uint8_t dxf_version;
  document::CadDocument& doc;
  Handle handle;
};
using AssocKindReaderFn = objects::AssocObjectData (*)(const AssocKindInput&);

// Kept raw when the name has no kind of its own in the model (the associative dispatch table).
[[nodiscard]] ObjectReadResult read_associative_object(SectionReader& sr, const ObjectReadInput& in);

// --- shared parts (associative_action_records.cpp) ---------------------------------------------
objects::AssocActionData read_assoc_action(const AssocRecord& rec);
void skip_assoc_action(PairCursor& c);
objects::AssocValueParam read_assoc_value_param(PairCursor& c);
objects::AssocValue read_assoc_typed_value(PairCursor& c, bool handle_aware, std::size_t& spare_handles);
// The dependency list of an action or network: a count, then 330 or 360 handles in file order.
std::vector<objects::AssocActionDependency> read_assoc_flagged_handles(PairCursor& c);
// The parameter-based body part (associative_body_records.cpp).
objects::AssocParamBasedBodyData read_assoc_param_based_body(const AssocRecord& rec);

// --- kind readers (the second column of associative_kinds.def) ---------------------------------
objects::AssocObjectData read_assoc_action_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_network_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_variable_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_dependency_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_value_dependency_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_geom_dependency_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_dim_dependency_body_kind(const AssocKindInput& in);
objects::AssocObjectData read_dim_assoc_kind(const AssocKindInput& in);
objects::AssocObjectData read_pers_subent_manager_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_pers_subent_manager_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_param_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_view_rep_hatch_manager_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_surface_body_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_annotation_body_kind(const AssocKindInput& in);
objects::AssocObjectData read_smart_center_body_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_view_rep_body_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_array_params_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_array_body_kind(const AssocKindInput& in);
objects::AssocObjectData read_assoc_constraint_group_kind(const AssocKindInput& in);

}  // namespace drevanto::io::dxf::reader
