#pragma once
// Record parts that several entity and object layouts share: groups a record kept from its
// source without a modelled field, typed handle-reference lists and dynamic-block value sets.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "entities/extended_entity.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/dynamic_block_parts.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::io::dxf::writer {

// Group codes of the reference kinds undefined, soft owner, hard owner, soft pointer, hard pointer.
inline constexpr std::array<std::int32_t, 5> kReferenceCodes = {330, 350, 360, 330, 340};

// The value set of a dynamic-block parameter.
using BlockParamValueSet = objects::BlockParamValueSetData;

// Each group under its code with the primitive of its type; a 100 marker before the first group
// of every run of a new, non-empty marker.
[[nodiscard]] WriteResult write_extra_groups(DxfTextWriter& w, std::span<const entities::KeptGroup> groups);

// Each handle under the code of its reference kind (330, 350, 360, 330, 340), then 94 0 when the
// list was not empty.
[[nodiscard]] WriteResult write_handle_ref_list(DxfTextWriter& w, std::span<const objects::ObjectReference> refs);

// name_code the name, flags_code the flags, real_code .. real_code + 2 the minimum, maximum and
// increment, count_code the number of values (i16), real_code + 3 each value.
[[nodiscard]] WriteResult write_block_param_value_set(DxfTextWriter& w, const BlockParamValueSet& set,
                                                      std::int32_t flags_code, std::int32_t real_code,
                                                      std::int32_t count_code, std::int32_t name_code);

}  // namespace drevanto::io::dxf::writer
