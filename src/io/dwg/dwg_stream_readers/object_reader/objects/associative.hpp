#pragma once
// The bodies of the associative framework's records, read after the common object data.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/associative.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

// The body of one associative record by its (upper-cased) class name; none, with nothing read,
// when the name is not one the framework knows. Stream faults stay in the reader's error slots.
std::optional<objects::AssocObjectData> read_associative_data(DwgMergedReader& reader, std::string_view class_name,
                                                              DwgVersion dwg_version, DxfVersion dxf_version);

// The shared parts, exposed for their callers elsewhere and for tests.
objects::AssocActionData read_assoc_action(DwgMergedReader& reader);
objects::AssocValue read_assoc_value(DwgMergedReader& reader);
objects::AssocParamBasedBodyData read_param_based_body(DwgMergedReader& reader, DxfVersion dxf_version);
objects::AssocCompoundParamData read_compound_action_param(DwgMergedReader& reader, DxfVersion dxf_version,
                                                           bool with_tail);
// Appends the values of one edge geometry; composites nest at most eight deep.
void read_edge_geometry(DwgMergedReader& reader, std::int32_t curve_type, std::vector<objects::AssocCurveValue>& values,
                        unsigned depth);
// A constraint node's head and its payload, each filling one of default values in place, their
// lists appended to the group's pools. The payload's layout follows `kind`, the kind of
// `class_name` (`objects::constraint_node_kind`); the release decides the layouts that changed at
// AC1027 (a circle's real count).
void read_constraint_node_into(DwgMergedReader& reader, DxfVersion dxf_version, objects::AssocConstraintGroupData& group,
                               objects::AssocConstraintNode& node);
void read_constraint_node_data_into(DwgMergedReader& reader, std::string_view class_name,
                                    objects::ConstraintNodeKind kind, DxfVersion dxf_version,
                                    objects::AssocConstraintGroupData& group, objects::ConstraintNodeData& data);
objects::DimAssocData read_dim_assoc(DwgMergedReader& reader);
objects::PersSubentManagerData read_pers_subent_manager(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
