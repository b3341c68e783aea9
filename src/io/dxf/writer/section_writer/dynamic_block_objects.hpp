#pragma once
// The OBJECTS layouts of the dynamic-block objects: parameters, grips, actions, the evaluation
// graph, the small objects and the visibility parameter.
#include <span>
#include <string_view>

#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::io::dxf::writer {

// The head (record name, handle, reactors, extension dictionary, owner) and the body by kind; a
// visibility-parameter kind is written whole by `write_block_visibility_parameter`. Writes nothing
// for a record name that `is_unrestorable_assoc_object` rejects; `written` says which.
[[nodiscard]] WriteResult write_dynamic_block_object(DxfSectionWriter& s, const objects::DynamicBlockData& o,
                                                     bool& written);

// The whole BLOCKVISIBILITYPARAMETER record, head included (no reactors, no extension dictionary).
[[nodiscard]] WriteResult write_block_visibility_parameter(DxfTextWriter& w, const objects::BlockVisibilityParameter& p);

// The angular constraint parameter from its constraint part on, its own groups under `marker`: the
// object and the ENTITIES record share this layout under markers of their own.
[[nodiscard]] WriteResult write_angular_constraint_layers(DxfTextWriter& w,
                                                          const objects::BlockAngularConstraintParameter& b,
                                                          std::string_view marker);

// The parts other layouts share.
[[nodiscard]] WriteResult write_eval_expr(DxfTextWriter& w, const objects::BlockEvalExpr& e);
[[nodiscard]] WriteResult write_block_element(DxfTextWriter& w, const objects::BlockElement& e);
// Values from `value_code` and names from `name_code`, one code up per connection; entries whose
// codes would leave the integer (90-99) or text (300-309) ranges are cut and counted in `s`.
[[nodiscard]] WriteResult write_action_connections(DxfSectionWriter& s, std::span<const objects::BlockConnection> list,
                                                   std::int32_t value_code, std::int32_t name_code);

}  // namespace drevanto::io::dxf::writer
