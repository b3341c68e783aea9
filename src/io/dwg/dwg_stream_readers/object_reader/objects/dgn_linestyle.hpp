#pragma once
// The bodies of the DGN line-style definition and component records, after the common object
// data. The layout is the same in every release.
#include <optional>
#include <string_view>
#include <variant>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/dgn_linestyle.hpp"

namespace drevanto::io::dwg {

using DgnLineStyleRecord = std::variant<objects::DgnLsDefinition, objects::DgnLsComponent>;

// LSDEFINITION (any letter case) reads the definition; any other name a component, chosen by its
// stored component type; none for a type without a layout (the head stays consumed).
std::optional<DgnLineStyleRecord> read_dgn_line_style_data(DwgMergedReader& reader, std::string_view class_name);

objects::DgnLsStrokePattern read_dgn_ls_stroke_pattern(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
