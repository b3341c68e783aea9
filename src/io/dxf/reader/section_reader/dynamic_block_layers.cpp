/*
 * Builds the nested parts of a dynamic-block object from group values already sorted by subclass
 * marker and code. Each layer function fills its inner layer through the function below it, down
 * to the evaluation expression, and then adds the values under its own marker. Because the pairs
 * are looked up and not consumed, the layers can be read in whatever order suits the code, and the
 * same code may mean different things under different markers. Where a code repeats, a reader
 * takes the first, the last or the whole list, and that choice is part of the layout. Unreadable
 * numbers are replaced or skipped, not reported.
 */
#include "io/dxf/reader/section_reader/dynamic_block_layers.hpp"

#include <algorithm>
#include <string>

#include "io/dxf/reader/section_reader.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;
using LayerValueKind = obj::EvalExpressionValue::Kind;

std::vector<std::int32_t> readable_i32_values(const SubclassPairLists& pairs, std::string_view marker,
                                              std::int32_t code) {
  std::vector<std::int32_t> out;
  // Unreadable text is skipped, so the result can be shorter than the stored list and its
  // positions need not match those of another list.
  for (const std::string_view v : pairs.values(marker, code))
    if (const auto n = pair_text_i32(v)) out.push_back(*n);
  return out;
}

std::vector<Handle> handle_values(const SubclassPairLists& pairs, std::string_view marker, std::int32_t code) {
  std::vector<Handle> out;
  // Each stored value gives one entry, so positions are kept here, unlike in readable_i32_values.
  for (const std::string_view v : pairs.values(marker, code)) out.push_back(parse_handle(v));
  return out;
}

std::int16_t last_low16(const SubclassPairLists& pairs, std::string_view marker, std::int32_t code) {
  // Going through unsigned types keeps the bit pattern: 65535 becomes -1 and 65537 becomes 1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(pairs.last_i32(marker, code))));
}

// The value code decides both the kind and the group that holds the value. A code not listed here
// returns the value as it was constructed.
obj::EvalExpressionValue read_eval_value(const SubclassPairLists& pairs, std::string_view marker,
                                         std::int16_t value_code, bool real_prefers_140) {
  obj::EvalExpressionValue v;
  switch (value_code) {
    case 1:
      v.kind = LayerValueKind::Text;
      v.text = pairs.last_string(marker, 1);
      break;
    case 10:
    case 11: {
      // Some writers put either point on 10/20; the code's own pair wins when it is there.
      const std::int32_t c = pairs.has(marker, value_code) ? value_code : 10;
      v.kind = LayerValueKind::Point;
      // The y code is always the x code plus 10, so 11 is paired with 21 and the fallback 10 with
      // 20.
      v.point = {pairs.last_f64(marker, c), pairs.last_f64(marker, c + 10)};
      break;
    }
    case 40:
      v.kind = LayerValueKind::Real;
      v.real = pairs.last_f64(marker, real_prefers_140 && pairs.has(marker, 140) ? 140 : 40);
      break;
    case 70: {
      // The first 70 is the code itself; the value is the one after it.
      v.kind = LayerValueKind::Int16;
      const auto list = pairs.values(marker, 70);
      // For 70 groups holding 70 and then 5, the value is 5. With a single 70 there is no value
      // and int16 keeps its default.
      if (list.size() > 1) v.int16 = pair_text_i16(list[1]).value_or(0);
      break;
    }
    case 90:
      v.kind = LayerValueKind::Int32;
      v.int32 = pairs.last_i32(marker, 90);
      break;
    case 91:
      v.kind = LayerValueKind::Handle;
      v.handle = pairs.last_handle(marker, 91);
      break;
    default: break;
  }
  return v;
}

obj::BlockEvalExpr read_eval_expr_layer(const SubclassPairLists& pairs) {
  constexpr std::string_view kMarker = "AcDbEvalExpr";
  obj::BlockEvalExpr e;
  // No group read here supplies first_id, so it stays -1.
  e.first_id = -1;
  // The first 70 is used, not the last, because an Int16 value follows under the same code. If it
  // is absent or unreadable, value_code and value keep their defaults.
  const auto codes = pairs.values(kMarker, 70);
  if (!codes.empty())
    if (const auto code = pair_text_i16(codes.front())) {
      e.value_code = *code;
      e.value = read_eval_value(pairs, kMarker, *code, true);
    }
  e.number_98 = pairs.last_i32(kMarker, 98);
  e.number_99 = pairs.last_i32(kMarker, 99);
  const auto ids = pairs.values(kMarker, 90);
  // The id is the first 90, while read_eval_value takes an Int32 value from the last one. With
  // value code 90 and 90 groups of 12 and 7, the id is 12 and the value is 7.
  e.expr_id = ids.empty() ? 0 : pair_text_i32(ids.front()).value_or(0);
  return e;
}

obj::BlockElement read_block_element_layer(const SubclassPairLists& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockElement";
  obj::BlockElement e;
  e.expr = read_eval_expr_layer(pairs);
  e.name = pairs.last_string(kMarker, 300);
  // 98 and 99 also occur in the expression layer; the marker keeps the two sets apart.
  e.number_98 = pairs.last_i32(kMarker, 98);
  e.number_99 = pairs.last_i32(kMarker, 99);
  e.number_1071 = pairs.last_i32(kMarker, 1071);
  return e;
}

obj::BlockGrip read_block_grip_layer(const SubclassPairLists& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockGrip";
  obj::BlockGrip g;
  g.element = read_block_element_layer(pairs);
  g.number_91 = pairs.last_i32(kMarker, 91);
  g.number_92 = pairs.last_i32(kMarker, 92);
  g.location = pairs.last_point3(kMarker, 1010);
  g.flag_280 = last_flag(pairs, kMarker, 280);
  g.number_93 = pairs.last_i32(kMarker, 93);
  return g;
}

obj::BlockAction read_block_action_layer(const SubclassPairLists& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockAction";
  obj::BlockAction a;
  a.element = read_block_element_layer(pairs);
  a.location = pairs.last_point3(kMarker, 1010);
  a.handles = handle_values(pairs, kMarker, 330);
  a.ids = readable_i32_values(pairs, kMarker, 91);
  return a;
}

obj::BlockActionWithBasePt read_block_action_with_base_pt_layer(const SubclassPairLists& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockActionWithBasePt";
  obj::BlockActionWithBasePt a;
  a.action = read_block_action_layer(pairs);
  a.base_point = pairs.last_point3(kMarker, 1011);
  // The size must be set before the call, since read_fixed_connections reads as many entries as
  // the span holds: here 92 with 301 and 93 with 302.
  a.connections.resize(2);
  read_fixed_connections(pairs, kMarker, 92, 301, a.connections);
  a.flag_280 = last_flag(pairs, kMarker, 280);
  a.point_1012 = pairs.last_point3(kMarker, 1012);
  return a;
}

namespace {

// Shared by the one-point and two-point parameters, which differ only in what they add on top of
// it.
obj::BlockParameter read_block_parameter_part(const SubclassPairLists& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockParameter";
  obj::BlockParameter p;
  p.element = read_block_element_layer(pairs);
  p.flag_280 = last_flag(pairs, kMarker, 280);
  p.flag_281 = last_flag(pairs, kMarker, 281);
  return p;
}

}  // namespace

obj::Block1PtParameter read_one_point_parameter_layer(const SubclassPairLists& pairs) {
  constexpr std::string_view kMarker = "AcDbBlock1PtParameter";
  obj::Block1PtParameter p;
  p.parameter = read_block_parameter_part(pairs);
  p.point = pairs.last_point3(kMarker, 1010);
  p.connections_170 = read_paired_connections(pairs, kMarker, 91, 301);
  p.connections_171 = read_paired_connections(pairs, kMarker, 92, 302);
  p.number_93 = pairs.last_i32(kMarker, 93);
  return p;
}

obj::Block2PtParameter read_two_point_parameter_layer(const SubclassPairLists& pairs) {
  constexpr std::string_view kMarker = "AcDbBlock2PtParameter";
  obj::Block2PtParameter p;
  const auto ids = pairs.values(kMarker, 91);
  // Both bounds matter: ids beyond the fixed array are ignored, and slots without an id keep their
  // defaults. An unreadable id puts 0 in its own slot, so later ones do not shift.
  for (std::size_t i = 0; i < p.numbers_91.size() && i < ids.size(); ++i)
    p.numbers_91[i] = pair_text_i32(ids[i]).value_or(0);
  p.parameter = read_block_parameter_part(pairs);
  p.base_point = pairs.last_point3(kMarker, 1010);
  p.end_point = pairs.last_point3(kMarker, 1011);
  p.connections_171 = read_paired_connections(pairs, kMarker, 92, 301);
  p.connections_172 = read_paired_connections(pairs, kMarker, 93, 302);
  p.connections_173 = read_paired_connections(pairs, kMarker, 94, 303);
  p.connections_174 = read_paired_connections(pairs, kMarker, 95, 304);
  p.flags_177 = last_low16(pairs, kMarker, 177);
  return p;
}

obj::BlockConstraintParameter read_constraint_parameter_layer(const SubclassPairLists& pairs) {
  obj::BlockConstraintParameter p;
  p.two_point = read_two_point_parameter_layer(pairs);
  p.dependency = pairs.last_handle("AcDbBlockConstraintParameter", 330);
  return p;
}

// Writes only the tail fields, so the two-point part and the dependency already in p are left
// alone.
void read_constraint_tail(const SubclassPairLists& pairs, std::string_view marker, obj::BlockConstraintParameter& p) {
  p.name_305 = pairs.last_string(marker, 305);
  p.name_306 = pairs.last_string(marker, 306);
  p.value = pairs.last_f64(marker, 140);
  // With 128 as the base, the minimum, maximum and increment are 128, 129 and 130, and the listed
  // values are the 131 groups.
  p.value_set = read_value_set(pairs, marker, 96, 128, 307);
}

obj::BlockParamValueSetData read_value_set(const SubclassPairLists& pairs, std::string_view marker,
                                           std::int32_t flags_code, std::int32_t real_code, std::int32_t name_code) {
  obj::BlockParamValueSetData s;
  s.name = pairs.last_string(marker, name_code);
  s.flags = pairs.last_i32(marker, flags_code);
  s.minimum = pairs.last_f64(marker, real_code);
  s.maximum = pairs.last_f64(marker, real_code + 1);
  s.increment = pairs.last_f64(marker, real_code + 2);
  // The listed values may repeat, so all of them are gathered in order; text that does not read as
  // a real is left out.
  for (const std::string_view v : pairs.values(marker, real_code + 3))
    if (const auto d = pair_text_f64(v)) s.values.push_back(*d);
  return s;
}

std::vector<obj::BlockConnection> read_paired_connections(const SubclassPairLists& pairs, std::string_view marker,
                                                         std::int32_t id_code, std::int32_t name_code) {
  const auto ids = pairs.values(marker, id_code);
  const auto names = pairs.values(marker, name_code);
  // Pairing is by position alone. Ids 4, 5, 6 with names A and B give three entries, the last
  // without a name; a group left out in mid-list would move the later ones up to the wrong
  // partner.
  std::vector<obj::BlockConnection> out(std::max(ids.size(), names.size()));
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k < ids.size()) out[k].id = pair_text_i32(ids[k]).value_or(0);
    if (k < names.size()) out[k].name = std::string(names[k]);
  }
  return out;
}

void read_fixed_connections(const SubclassPairLists& pairs, std::string_view marker, std::int32_t id_code,
                            std::int32_t name_code, std::span<obj::BlockConnection> out) {
  // The caller's span sets the count, and each entry has codes of its own, so a missing entry does
  // not shift the others as it would in read_paired_connections.
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto step = static_cast<std::int32_t>(k);
    out[k].id = pairs.last_i32(marker, id_code + step);
    out[k].name = pairs.last_string(marker, name_code + step);
  }
}

}  // namespace drevanto::io::dxf::reader
