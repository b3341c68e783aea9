#pragma once
// The program's own xrecords that carry loft and surface-history data DXF has no groups for:
// their keys, entry lists and the checks a record must pass to be taken back on reading.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "entities/embedded_entity.hpp"
#include "objects/solid_history.hpp"
#include "objects/xrecord.hpp"
#include "types/handle.hpp"

namespace drevanto::io::loft_parameters {

inline constexpr std::string_view kLoftOptionsKey = "TALVERIN_LOFT_OPTIONS_V1";
inline constexpr std::string_view kLoftCurvesKey = "TALVERIN_LOFT_CURVES_V1";
inline constexpr std::string_view kLoftReferencesKey = "TALVERIN_LOFT_REFERENCES_V1";
inline constexpr std::string_view kSurfaceHistoryKey = "TALVERIN_SURFACE_HISTORY_V1";

// The program's own xrecords, known by their name: the only xrecords copied when a shared
// extension dictionary is made private.
bool is_private_xrecord(const objects::XRecord& x);

struct LoftCurves {
  std::vector<entities::EmbeddedEntity> cross_sections;
  std::vector<entities::EmbeddedEntity> guides;
  std::optional<entities::EmbeddedEntity> path;
};

struct LoftReferences {
  std::vector<Handle> cross_sections;
  std::vector<Handle> guides;
  std::optional<Handle> path;
};

// New xrecords named by their key, handle and owner 0 for the caller to set.
objects::XRecord loft_options_xrecord_entries(const objects::LoftOptions& options);
objects::XRecord loft_curves_xrecord_entries(const LoftCurves& curves);
objects::XRecord loft_references_xrecord_entries(const LoftReferences& references);
objects::XRecord surface_history_xrecord_entries(Handle history);

// 0 and 1 of an integer (16-bit, 32-bit or byte) or a boolean entry; none for anything else.
std::optional<bool> xrecord_entry_as_bool(const objects::XRecordEntry& entry);

// None when the list breaks any rule of the format.
std::optional<LoftCurves> decode_loft_curves_xrecord(std::span<const objects::XRecordEntry> entries);
std::optional<objects::LoftOptions> decode_loft_options_xrecord(std::span<const objects::XRecordEntry> entries);
std::optional<LoftReferences> decode_loft_references_xrecord(std::span<const objects::XRecordEntry> entries);
// The history handle (not 0); whether it names the surface's own history is the caller's check.
std::optional<Handle> decode_surface_history_xrecord(std::span<const objects::XRecordEntry> entries);

}  // namespace drevanto::io::loft_parameters
