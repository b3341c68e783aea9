#include "io/dxf/writer/section_writer/entities/kept_groups.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <variant>

#include "io/dxf/writer/section_writer/entities/count_groups.hpp"

namespace drevanto::io::dxf::writer {

namespace {

WriteResult write_group_value(DxfTextWriter& w, std::int32_t code, const entities::KeptGroup& g) {
  return std::visit(
      [&](const auto& v) -> WriteResult {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) return w.write_string(code, v);
        else if constexpr (std::is_same_v<V, bool>) return w.write_bool(code, v);
        else if constexpr (std::is_same_v<V, std::uint8_t>) return w.write_byte(code, v);
        else if constexpr (std::is_same_v<V, std::int16_t>) return w.write_i16(code, v);
        else if constexpr (std::is_same_v<V, std::int32_t>) return w.write_i32(code, v);
        else if constexpr (std::is_same_v<V, std::int64_t>) return w.write_i64(code, v);
        else if constexpr (std::is_same_v<V, double>) return w.write_double(code, v);
        else if constexpr (std::is_same_v<V, Handle>) return w.write_handle(code, v);
        else return w.write_binary(code, v);
      },
      g.value);
}

}  // namespace

WriteResult write_extra_groups(DxfTextWriter& w, std::span<const entities::KeptGroup> groups) {
  std::string_view previous;
  for (const entities::KeptGroup& g : groups) {
    if (g.subclass != previous) {
      if (!g.subclass.empty()) DXF_TRY(w.write_string(100, g.subclass));
      previous = g.subclass;
    }
    DXF_TRY(write_group_value(w, g.code, g));
  }
  return {};
}

WriteResult write_handle_ref_list(DxfTextWriter& w, std::span<const objects::ObjectReference> refs) {
  for (const objects::ObjectReference& r : refs) {
    const auto kind = static_cast<std::size_t>(r.kind);
    // Kinds past the table do not occur; they take the undefined kind's code.
    DXF_TRY(w.write_handle(kind < kReferenceCodes.size() ? kReferenceCodes[kind] : kReferenceCodes[0], r.handle));
  }
  if (!refs.empty()) DXF_TRY(w.write_i32(94, 0));
  return {};
}

WriteResult write_block_param_value_set(DxfTextWriter& w, const BlockParamValueSet& set, std::int32_t flags_code,
                                        std::int32_t real_code, std::int32_t count_code, std::int32_t name_code) {
  DXF_TRY(w.write_string(name_code, set.name));
  DXF_TRY(w.write_i32(flags_code, set.flags));
  DXF_TRY(w.write_double(real_code, set.minimum));
  DXF_TRY(w.write_double(real_code + 1, set.maximum));
  DXF_TRY(w.write_double(real_code + 2, set.increment));
  // The count is a 16-bit group: a longer list is an error for the record, never cut short.
  DXF_TRY(write_count16(w, count_code, set.values.size(), "values"));
  for (const double v : set.values) DXF_TRY(w.write_double(real_code + 3, v));
  return {};
}

}  // namespace drevanto::io::dxf::writer
