#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "objects/object.hpp"

namespace drevanto::objects {

struct DictionaryVariable final : ObjectKind<DictionaryVariable, ObjectType::DictionaryVariable> {
  std::string value;  // 1
  std::string name;
  std::uint8_t schema = 0;  // 280
  std::uint8_t extra_byte = 0;

  static DictionaryVariable make(std::string name, std::string value);
};

struct Scale final : ObjectKind<Scale, ObjectType::Scale> {
  std::string name;            // 300
  double paper_units = 1.0;    // 140
  double drawing_units = 1.0;  // 141
  bool is_unit_scale = false;  // 290
  bool extra_flag = false;

  // A unit scale when the two unit values differ by less than 1e-10.
  static Scale make(std::string name, double paper_units, double drawing_units);
};

struct Placeholder final : ObjectKind<Placeholder, ObjectType::Placeholder> {};

// PDF, DWF and DGN underlay definitions; the kind has no owner field.
struct UnderlayDefinition final : ObjectKind<UnderlayDefinition, ObjectType::UnderlayDefinition> {
  enum class Format : std::uint8_t { Pdf, Dwf, Dgn };
  Format format = Format::Pdf;
  std::string file_name;  // 1
  std::string name;       // 2, the page or sheet
  // Not loaded: written back as the "ACAD" extended data "NOLOAD".
  bool unloaded = false;
};

struct SortEntsEntry {
  Handle entity = kNoHandle;  // 331
  Handle sort = kNoHandle;    // 5

  friend bool operator==(const SortEntsEntry&, const SortEntsEntry&) = default;
};

// The draw-order table of one block.
struct SortEntitiesTable final : ObjectKind<SortEntitiesTable, ObjectType::SortEntitiesTable> {
  Handle block_owner_handle = kNoHandle;  // 330 (AcDbSortentsTable)
  // The record's pairs as a DXF stream gave them, with the release byte of that read (255 for
  // none): written back as they stand when the target release is the same.
  static constexpr std::uint8_t kNoPreservedRelease = 255;
  std::optional<std::vector<std::pair<std::int32_t, std::string>>> preserved_pairs;
  std::uint8_t preserved_pairs_release = kNoPreservedRelease;

  const std::vector<SortEntsEntry>& entries() const { return entries_; }
  // Replaces the sort handle of a listed entity in place and returns the previous one; otherwise
  // appends the pair.
  std::optional<Handle> add_entry(Handle entity, Handle sort);
  // Removes the entries whose entity handle `drop` accepts, order kept; returns how many went.
  template <typename Pred>
  std::size_t erase_entries_if(Pred drop) {
    const std::size_t before = entries_.size();
    std::erase_if(entries_, [&](const SortEntsEntry& e) { return drop(e.entity); });
    if (entries_.size() == before) return 0;
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].entity, i);
    return before - entries_.size();
  }

 private:
  std::vector<SortEntsEntry> entries_;
  std::unordered_map<Handle, std::size_t> index_;
};

}  // namespace drevanto::objects
