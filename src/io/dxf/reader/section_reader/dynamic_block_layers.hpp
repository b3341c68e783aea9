#pragma once
// The layers every dynamic-block parameter, grip and action is built from, each read from the
// pair store under its own subclass marker after the layer below it. None can fail.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "io/dxf/reader/section_reader/subclass_pair_lists.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::io::dxf::reader {

objects::BlockEvalExpr read_eval_expr_layer(const SubclassPairLists& pairs);
objects::BlockElement read_block_element_layer(const SubclassPairLists& pairs);
objects::BlockGrip read_block_grip_layer(const SubclassPairLists& pairs);
objects::BlockAction read_block_action_layer(const SubclassPairLists& pairs);
objects::BlockActionWithBasePt read_block_action_with_base_pt_layer(const SubclassPairLists& pairs);
objects::Block1PtParameter read_one_point_parameter_layer(const SubclassPairLists& pairs);
objects::Block2PtParameter read_two_point_parameter_layer(const SubclassPairLists& pairs);
// The two-point layer and the constraint's dependency (the last 330 of its subclass).
objects::BlockConstraintParameter read_constraint_parameter_layer(const SubclassPairLists& pairs);
// 305, 306, 140 and the value set (96, 128, 307) under `marker`, after the constraint layer.
void read_constraint_tail(const SubclassPairLists& pairs, std::string_view marker, objects::BlockConstraintParameter& p);
// The constraint layer, then under `marker` the angular constraint's points (1011, 1012), texts
// (305, 306), value (140), flag (280) and value set (96, 128, 307): the object and the entity
// share this layout under markers of their own.
objects::BlockAngularConstraintParameter read_angular_constraint_layers(const SubclassPairLists& pairs,
                                                                        std::string_view marker);

// Name from `name_code`, flags from `flags_code`, minimum, maximum and increment from
// `real_code` .. + 2, the values from every readable `real_code` + 3.
objects::BlockParamValueSetData read_value_set(const SubclassPairLists& pairs, std::string_view marker,
                                               std::int32_t flags_code, std::int32_t real_code, std::int32_t name_code);
// As many entries as the longer of the two lists; a missing id is 0, a missing name empty.
std::vector<objects::BlockConnection> read_paired_connections(const SubclassPairLists& pairs, std::string_view marker,
                                                             std::int32_t id_code, std::int32_t name_code);
// Entry k from (id_code + k, name_code + k), the last value of each.
void read_fixed_connections(const SubclassPairLists& pairs, std::string_view marker, std::int32_t id_code,
                            std::int32_t name_code, std::span<objects::BlockConnection> out);

// The value of an evaluation expression for `value_code` under `marker`: an Int16 is the second 70
// (the first being the code itself); a real comes from 140 when `real_prefers_140` and one is there.
objects::EvalExpressionValue read_eval_value(const SubclassPairLists& pairs, std::string_view marker,
                                             std::int16_t value_code, bool real_prefers_140);

// Every value of (marker, code) that reads as a signed 32-bit integer, in file order.
std::vector<std::int32_t> readable_i32_values(const SubclassPairLists& pairs, std::string_view marker,
                                              std::int32_t code);
// Every value of (marker, code) as a handle, an unreadable one giving 0.
std::vector<Handle> handle_values(const SubclassPairLists& pairs, std::string_view marker, std::int32_t code);
// The low 16 bits of the last 32-bit value.
std::int16_t last_low16(const SubclassPairLists& pairs, std::string_view marker, std::int32_t code);
inline bool last_flag(const SubclassPairLists& pairs, std::string_view marker, std::int32_t code) {
  return pairs.last_i32(marker, code) != 0;
}

}  // namespace drevanto::io::dxf::reader
