#pragma once
// The bodies of the dynamic-block records (parameters, grips, actions, the evaluation graph and
// the small objects), read by class name after the common object data. The layouts are the same
// for every release; only the stream texts come from follows the release, inside the reader.
#include <optional>
#include <string_view>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::io::dwg {

// The body for a dynamic-block class name (ASCII case ignored, no trimming); none, with nothing
// read, for any other name. Never fails by itself: stream faults and rejected counts stay in the
// reader's error slots, which the caller checks once the record is done.
std::optional<objects::DynamicBlockPayload> read_dynamic_block_data(DwgMergedReader& reader,
                                                                    std::string_view class_name);

// The shared parts, exposed for the visibility parameter and for tests.
objects::EvalExpressionValue read_block_eval_value(DwgMergedReader& reader, std::int16_t value_code);
objects::BlockEvalExpr read_block_eval_expr(DwgMergedReader& reader);
objects::BlockElement read_block_element(DwgMergedReader& reader);
objects::BlockParameter read_block_parameter(DwgMergedReader& reader);
objects::BlockConnection read_block_connection(DwgMergedReader& reader);
std::vector<objects::BlockConnection> read_block_connections(DwgMergedReader& reader);
objects::Block1PtParameter read_block_1pt_parameter(DwgMergedReader& reader);
objects::Block2PtParameter read_block_2pt_parameter(DwgMergedReader& reader);
objects::BlockParamValueSetData read_block_param_value_set(DwgMergedReader& reader);
objects::BlockGrip read_block_grip(DwgMergedReader& reader);
objects::BlockAction read_block_action(DwgMergedReader& reader);
objects::BlockActionWithBasePt read_block_action_with_base_pt(DwgMergedReader& reader);
objects::BlockConstraintParameter read_block_constraint_parameter(DwgMergedReader& reader);
objects::BlockActionDoubles read_block_action_doubles(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
