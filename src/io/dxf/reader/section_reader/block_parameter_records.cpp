// The parameter payloads of the dynamic-block records: the point, linear, polar, XY, rotation,
// alignment, base-point, flip, lookup and user parameters, the visibility parameter and the
// constraint parameters.
#include <string>

#include "io/dxf/reader/section_reader/dynamic_block_layers.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"
#include "io/dxf/reader/section_reader/subclass_pair_lists.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;
using obj::DynamicBlockKind;

namespace {

// Each reader below hands its finished shape over here. The shape comes by value and is moved on,
// so callers give theirs up with std::move.
template <typename Shape>
void set_parameter_payload(obj::DynamicBlockData& out, DynamicBlockKind kind, Shape shape) {
  out.data = obj::DynamicBlockPayload::of(kind, std::move(shape));
}

// The low 16 bits of a 32-bit text (0 when it does not read).
std::int16_t parameter_low16(std::string_view text) {
  // The casts go through unsigned types to cut the number instead of clamping it: 65535 becomes -1
  // and 70000 becomes 4464.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(pair_text_i32(text).value_or(0))));
}

}  // namespace

// The pattern of the readers below: the shared layer is read by its own function, then the values
// under the record's own marker. The pair lists come in as const and are looked up by marker and
// code, so the order of these lookups carries no meaning.
void read_point_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockPointParameter";
  const SubclassPairLists& s = in.pairs;
  obj::BlockPointParameter p;
  p.one_point = read_one_point_parameter_layer(s);
  p.name_303 = s.last_string(kMarker, 303);
  p.name_304 = s.last_string(kMarker, 304);
  p.point_1011 = s.last_point3(kMarker, 1011);
  set_parameter_payload(out, DynamicBlockKind::PointParameter, std::move(p));
}

void read_linear_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockLinearParameter";
  const SubclassPairLists& s = in.pairs;
  obj::BlockLinearParameter p;
  p.two_point = read_two_point_parameter_layer(s);
  p.name_305 = s.last_string(kMarker, 305);
  p.name_306 = s.last_string(kMarker, 306);
  p.value_140 = s.last_f64(kMarker, 140);
  // The codes of a value set differ from parameter to parameter, so they are passed in: 96, 141
  // and 307 here, but 96, 141 and 309 for the first set of the polar parameter.
  p.value_set = read_value_set(s, kMarker, 96, 141, 307);
  set_parameter_payload(out, DynamicBlockKind::LinearParameter, std::move(p));
}

void read_polar_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockPolarParameter";
  const SubclassPairLists& s = in.pairs;
  obj::BlockPolarParameter p;
  p.two_point = read_two_point_parameter_layer(s);
  p.name_305 = s.last_string(kMarker, 305);
  p.name_306 = s.last_string(kMarker, 306);
  p.name_307 = s.last_string(kMarker, 307);
  p.name_308 = s.last_string(kMarker, 308);
  p.value_140 = s.last_f64(kMarker, 140);
  // Two sets share one marker and are told apart by their codes alone, so the two calls must not
  // have a code in common.
  p.value_set_1 = read_value_set(s, kMarker, 96, 141, 309);
  p.value_set_2 = read_value_set(s, kMarker, 97, 145, 410);
  set_parameter_payload(out, DynamicBlockKind::PolarParameter, std::move(p));
}

void read_xy_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockXYParameter";
  const SubclassPairLists& s = in.pairs;
  obj::BlockXyParameter p;
  p.two_point = read_two_point_parameter_layer(s);
  p.name_305 = s.last_string(kMarker, 305);
  p.name_306 = s.last_string(kMarker, 306);
  p.name_307 = s.last_string(kMarker, 307);
  p.name_308 = s.last_string(kMarker, 308);
  // Code 141 is a plain value here, not the start of a value set as in the linear parameter. The
  // set read under 96 therefore starts its values at 142.
  p.value_141 = s.last_f64(kMarker, 141);
  p.value_140 = s.last_f64(kMarker, 140);
  // The model's first set is the vertical one (97, 146.., 309), as the DWG record orders them.
  p.value_set_2 = read_value_set(s, kMarker, 96, 142, 410);
  // Set 1 goes with 97 here, while in the polar parameter set 1 goes with 96; the mapping cannot
  // be copied from one reader to the other.
  p.value_set_1 = read_value_set(s, kMarker, 97, 146, 309);
  set_parameter_payload(out, DynamicBlockKind::XyParameter, std::move(p));
}

void read_rotation_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockRotationParameter";
  const SubclassPairLists& s = in.pairs;
  obj::BlockRotationParameter p;
  p.two_point = read_two_point_parameter_layer(s);
  p.point_1011 = s.last_point3(kMarker, 1011);
  p.name_305 = s.last_string(kMarker, 305);
  p.name_306 = s.last_string(kMarker, 306);
  p.value_140 = s.last_f64(kMarker, 140);
  // Takes the same three codes as the linear parameter's set, which is why 307 is not read as a
  // name here, unlike in the polar, XY and flip parameters.
  p.value_set = read_value_set(s, kMarker, 96, 141, 307);
  set_parameter_payload(out, DynamicBlockKind::RotationParameter, std::move(p));
}

// Beyond the two-point layer this record adds a single flag.
void read_alignment_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  obj::BlockAlignmentParameter p;
  p.two_point = read_two_point_parameter_layer(in.pairs);
  p.flag_280 = last_flag(in.pairs, "AcDbBlockAlignmentParameter", 280);
  set_parameter_payload(out, DynamicBlockKind::AlignmentParameter, std::move(p));
}

void read_basepoint_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockBasepointParameter";
  obj::BlockBasepointParameter p;
  p.one_point = read_one_point_parameter_layer(in.pairs);
  p.point_1011 = in.pairs.last_point3(kMarker, 1011);
  p.point_1012 = in.pairs.last_point3(kMarker, 1012);
  set_parameter_payload(out, DynamicBlockKind::BasepointParameter, std::move(p));
}

void read_flip_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockFlipParameter";
  const SubclassPairLists& s = in.pairs;
  obj::BlockFlipParameter p;
  p.two_point = read_two_point_parameter_layer(s);
  p.name_305 = s.last_string(kMarker, 305);
  p.name_306 = s.last_string(kMarker, 306);
  p.name_307 = s.last_string(kMarker, 307);
  p.name_308 = s.last_string(kMarker, 308);
  p.point_1012 = s.last_point3(kMarker, 1012);
  p.number_96 = s.last_i32(kMarker, 96);
  // 309 is a plain name in this record, whereas the polar and XY parameters pass it to
  // read_value_set.
  p.name_309 = s.last_string(kMarker, 309);
  set_parameter_payload(out, DynamicBlockKind::FlipParameter, std::move(p));
}

void read_lookup_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockLookupParameter";
  obj::BlockLookupParameter p;
  p.one_point = read_one_point_parameter_layer(in.pairs);
  p.number_94 = in.pairs.last_i32(kMarker, 94);
  p.name_303 = in.pairs.last_string(kMarker, 303);
  p.name_304 = in.pairs.last_string(kMarker, 304);
  set_parameter_payload(out, DynamicBlockKind::LookupParameter, std::move(p));
}

// The value code read first decides how the value is read. The codes 70 and 90 can then occur
// twice, once with a fixed meaning and once as the value, so these two are picked by their place
// in the list and not by taking the last one.
void read_user_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockUserParameter";
  const SubclassPairLists& s = in.pairs;
  obj::BlockUserParameter p;
  // The code stands first among the 70s and the number first among the 90s: a 70 or 90 value
  // follows them.
  const auto codes = s.values(kMarker, 70);
  // Without a 70 pair the code is 0, which matches no case below and leaves the value at its
  // default.
  p.value_code = codes.empty() ? 0 : parameter_low16(codes.front());
  switch (p.value_code) {
    case 1:
    case 10:
    case 11:
    case 40:
    case 90:
    case 91: p.value = read_eval_value(s, kMarker, p.value_code, false); break;
    case 70:
      p.value.kind = obj::EvalExpressionValue::Kind::Int16;
      // The list cannot be empty here: a value code of 70 can only have come from codes.front().
      p.value.int16 = parameter_low16(codes.back());
      break;
    default: break;
  }
  p.one_point = read_one_point_parameter_layer(s);
  const auto numbers = s.values(kMarker, 90);
  // Takes the first 90, because with a value code of 90 the last one is the value itself. Given
  // 90s of 5 and 12, the number is 5.
  p.number_90 = numbers.empty() ? 0 : parameter_low16(numbers.front());
  p.handle_330 = s.last_handle(kMarker, 330);
  p.name_301 = s.last_string(kMarker, 301);
  p.number_170 = last_low16(s, kMarker, 170);
  set_parameter_payload(out, DynamicBlockKind::UserParameter, std::move(p));
}

// The states come as parallel lists. The names set how many states there are, the counts under 94
// and 95 say how many handles belong to each, and the handles of the states stand one after the
// other under 332 and 333. With counts 2 and 1 and handles A, B, C, the first state gets A and B
// and the second gets C.
void read_visibility_parameter_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockVisibilityParameter";
  const SubclassPairLists& s = in.pairs;
  obj::BlockVisibilityParameter p;
  p.one_point = read_one_point_parameter_layer(s);
  p.entity_handles = handle_values(s, kMarker, 331);
  const auto names = s.values(kMarker, 303);
  const auto counts_332 = s.values(kMarker, 94);
  const auto handles_332 = s.values(kMarker, 332);
  const auto counts_333 = s.values(kMarker, 95);
  const auto handles_333 = s.values(kMarker, 333);
  // One running offset per handle list; an overshooting count moves it past what is there.
  std::uint64_t at_332 = 0, at_333 = 0;
  // Cuts the next count handles off the list and moves the offset behind them. It has to be called
  // once per state and in state order, since each run starts where the previous one ended.
  const auto take_run = [](const std::vector<std::string_view>& list, std::uint64_t& at, std::uint64_t count) {
    std::vector<Handle> run;
    // The test is k - at < count and not k < at + count, because that sum could wrap for a very
    // large count. The size test ends the run early when the list is shorter than the count says.
    for (std::uint64_t k = at; k < list.size() && k - at < count; ++k) run.push_back(parse_handle(list[k]));
    // The offset moves by the full count even if fewer handles were there, and stops at UINT64_MAX
    // instead of wrapping back to the start. Later states then get empty runs rather than handles
    // that belong to others.
    at = count > UINT64_MAX - at ? UINT64_MAX : at + count;
    return run;
  };
  p.states.reserve(names.size());
  for (std::size_t j = 0; j < names.size(); ++j) {
    obj::BlockVisibilityState state;
    state.name = std::string(names[j]);
    // A count that is missing or does not read is 0: the state gets an empty list and the offset
    // stays, so the next state starts at the same handle.
    const std::uint64_t c1 = j < counts_332.size() ? pair_text_count(counts_332[j]).value_or(0) : 0;
    const std::uint64_t c2 = j < counts_333.size() ? pair_text_count(counts_333[j]).value_or(0) : 0;
    std::vector<Handle> entities = take_run(handles_332, at_332, c1);
    state.set_lists(std::move(entities), take_run(handles_333, at_333, c2));
    p.states.push_back(std::move(state));
  }
  p.visibility_name = s.last_string(kMarker, 301);
  p.visibility_description = s.last_string(kMarker, 302);
  p.initialized = last_flag(s, kMarker, 281);
  p.flag_91 = last_flag(s, kMarker, 91);
  set_parameter_payload(out, DynamicBlockKind::VisibilityParameter, std::move(p));
}

// The linear, horizontal, vertical and aligned constraints keep their values under the linear
// constraint's marker; the kind follows the record name.
void read_linear_constraint_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  // The layer reader creates the parameter and the tail reader fills in the rest of the same
  // object, so the tail has to come second.
  obj::BlockConstraintParameter p = read_constraint_parameter_layer(in.pairs);
  read_constraint_tail(in.pairs, "AcDbBlockLinearConstraintParameter", p);
  // The linear kind is the fallback: any record name that is not one of the three compared below
  // is stored as a linear constraint.
  DynamicBlockKind kind = DynamicBlockKind::LinearConstraintParameter;
  if (in.record_name == "BLOCKHORIZONTALCONSTRAINTPARAMETER") kind = DynamicBlockKind::HorizontalConstraintParameter;
  else if (in.record_name == "BLOCKVERTICALCONSTRAINTPARAMETER") kind = DynamicBlockKind::VerticalConstraintParameter;
  else if (in.record_name == "BLOCKALIGNEDCONSTRAINTPARAMETER") kind = DynamicBlockKind::AlignedConstraintParameter;
  set_parameter_payload(out, kind, std::move(p));
}

void read_radial_constraint_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  // Unlike in the linear family, the marker changes along with the record name, so the flag picks
  // both. Any name but the diametric one is read as radial.
  const bool diametric = in.record_name == "BLOCKDIAMETRICCONSTRAINTPARAMETER";
  obj::BlockConstraintParameter p = read_constraint_parameter_layer(in.pairs);
  read_constraint_tail(in.pairs,
                       diametric ? "AcDbBlockDiametricConstraintParameter" : "AcDbBlockRadialConstraintParameter", p);
  set_parameter_payload(out,
                        diametric ? DynamicBlockKind::DiametricConstraintParameter
                                  : DynamicBlockKind::RadialConstraintParameter,
                        std::move(p));
}

// Stands outside the unnamed namespace and takes the marker as a parameter, so the reading is not
// tied to one record. The constraint layer is read into a temporary of the general shape, and only
// its two-point part and its dependency are carried over into the angular shape; the remaining
// values come from the given marker.
obj::BlockAngularConstraintParameter read_angular_constraint_layers(const SubclassPairLists& s, std::string_view marker) {
  obj::BlockConstraintParameter layer = read_constraint_parameter_layer(s);
  obj::BlockAngularConstraintParameter p;
  p.two_point = std::move(layer.two_point);
  p.dependency = layer.dependency;
  p.point_1011 = s.last_point3(marker, 1011);
  p.point_1012 = s.last_point3(marker, 1012);
  p.name_305 = s.last_string(marker, 305);
  p.name_306 = s.last_string(marker, 306);
  p.value = s.last_f64(marker, 140);
  p.flag_280 = last_flag(s, marker, 280);
  p.value_set = read_value_set(s, marker, 96, 128, 307);
  return p;
}

void read_angular_constraint_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  set_parameter_payload(out, DynamicBlockKind::AngularConstraintParameter,
                        read_angular_constraint_layers(in.pairs, "AcDbBlockAngularConstraintParameter"));
}

}  // namespace drevanto::io::dxf::reader
