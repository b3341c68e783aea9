// The action payloads of the dynamic-block records: move, flip, rotate, scale, array, lookup,
// stretch and polar stretch.
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "io/dxf/reader/reader_messages.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_layers.hpp"
#include "io/dxf/reader/section_reader/dynamic_block_records.hpp"
#include "io/dxf/reader/section_reader/subclass_pair_lists.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;
using obj::DynamicBlockKind;

namespace {

// Keeps the low eight bits and does not clamp: 257 becomes 1 and -1 becomes 255.
std::uint8_t action_low8(const SubclassPairLists& s, std::string_view marker, std::int32_t code) {
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(s.last_i32(marker, code)) & 0xFFu);
}

obj::BlockActionDoubles read_action_doubles(const SubclassPairLists& s, std::string_view marker) {
  return {s.last_f64(marker, 140), s.last_f64(marker, 141), action_low8(s, marker, 280)};
}

// Pairs the k-th 1011 with the k-th 1021 and drops what has no partner: four x values and three y
// values give three points. An unreadable coordinate becomes 0, so the points after it keep their
// places.
std::vector<Vector2> read_frame_points(const SubclassPairLists& s, std::string_view marker) {
  const auto xs = s.values(marker, 1011);
  const auto ys = s.values(marker, 1021);
  std::vector<Vector2> out(std::min(xs.size(), ys.size()));
  for (std::size_t k = 0; k < out.size(); ++k)
    out[k] = {pair_text_f64(xs[k]).value_or(0.0), pair_text_f64(ys[k]).value_or(0.0)};
  return out;
}

// The index runs of the handles and then the codes, cut from one flat list by one offset: a run
// that would pass the end is empty, and the offset moves by the full count all the same.
struct StretchRuns {
  std::vector<std::int32_t> flat;
  // Position in `flat` where the next run starts. It may go beyond the end of `flat` once the
  // counts ask for more than there is.
  std::uint64_t at = 0;

  std::vector<std::int32_t> next(std::uint64_t count) {
    std::vector<std::int32_t> run;
    // The first test keeps the subtraction from wrapping below zero, and comparing with the rest
    // avoids the sum at + count, which could overflow. With five values and counts 2, 4, 1, the
    // first run gets two values, the second is empty and moves the offset to 6, and the third is
    // empty as well.
    if (at <= flat.size() && count <= flat.size() - at)
      run.assign(flat.begin() + static_cast<std::ptrdiff_t>(at), flat.begin() + static_cast<std::ptrdiff_t>(at + count));
    // Stops at the largest value where the sum would wrap, since a wrapped offset would hand out
    // values from the start again.
    at = count > UINT64_MAX - at ? UINT64_MAX : at + count;
    return run;
  }
};

// A missing or unreadable count is 0, which gives an empty run and leaves the offset where it was.
std::uint64_t stretch_count(const std::vector<std::string_view>& counts, std::size_t k) {
  return k < counts.size() ? pair_text_count(counts[k]).value_or(0) : 0;
}

// Handles paired with counts; `all_keys` keeps every handle (a missing count is 0), else the
// list is as long as the shorter of the two.
std::vector<obj::BlockStretchHandle> read_stretch_handles(const SubclassPairLists& s, std::string_view marker,
                                                          std::int32_t handle_code, std::int32_t count_code,
                                                          bool all_keys, StretchRuns& runs) {
  const auto keys = s.values(marker, handle_code);
  const auto counts = s.values(marker, count_code);
  // With three handles and two counts, all_keys gives three items, the last with an empty run;
  // without it there are two.
  const std::size_t n = all_keys ? keys.size() : std::min(keys.size(), counts.size());
  std::vector<obj::BlockStretchHandle> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    out[k].handle = parse_handle(keys[k]);
    // `runs` is shared with the codes read afterwards, so this loop must take one run per handle,
    // in file order, to leave the offset at the first index of the codes.
    out[k].indexes = runs.next(stretch_count(counts, k));
  }
  return out;
}

// Works like read_stretch_handles with integer keys, and goes on from the offset that call left in
// `runs`.
std::vector<obj::BlockStretchCode> read_stretch_codes(const SubclassPairLists& s, std::string_view marker,
                                                      std::int32_t key_code, std::int32_t count_code, bool all_keys,
                                                      StretchRuns& runs) {
  const auto keys = s.values(marker, key_code);
  const auto counts = s.values(marker, count_code);
  const std::size_t n = all_keys ? keys.size() : std::min(keys.size(), counts.size());
  std::vector<obj::BlockStretchCode> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    // An unreadable key becomes 0 but still takes its run, so later keys stay matched to their own
    // indexes.
    out[k].code = pair_text_i32(keys[k]).value_or(0);
    out[k].indexes = runs.next(stretch_count(counts, k));
  }
  return out;
}

// Multiplies in 64 bits, where two 32-bit factors cannot overflow, and then limits the result. 3
// by 4 gives 12, 50000 by 50000 gives 2147483647, and a zero or negative product gives 0.
std::int32_t saturating_cell_count(std::int32_t rows, std::int32_t columns) {
  const std::int64_t product = static_cast<std::int64_t>(rows) * static_cast<std::int64_t>(columns);
  if (product <= 0) return 0;
  return product > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                            : static_cast<std::int32_t>(product);
}

}  // namespace

void read_move_action_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockMoveAction";
  obj::BlockMoveAction a;
  read_fixed_connections(in.pairs, kMarker, 92, 301, a.connections);
  a.action = read_block_action_layer(in.pairs);
  a.doubles = read_action_doubles(in.pairs, kMarker);
  // The action is moved into the payload, so every field has to be set before this line. The other
  // payload readers end the same way.
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::MoveAction, std::move(a));
}

void read_flip_action_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  obj::BlockFlipAction a;
  read_fixed_connections(in.pairs, "AcDbBlockFlipAction", 92, 301, a.connections);
  a.action = read_block_action_layer(in.pairs);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::FlipAction, std::move(a));
}

void read_array_action_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockArrayAction";
  obj::BlockArrayAction a;
  read_fixed_connections(in.pairs, kMarker, 92, 301, a.connections);
  a.action = read_block_action_layer(in.pairs);
  a.value_141 = in.pairs.last_f64(kMarker, 141);
  a.value_140 = in.pairs.last_f64(kMarker, 140);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::ArrayAction, std::move(a));
}

// Rotate: one connection under its own marker; scale: three (94/303 to 96/305).
void read_base_point_action_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  // Any record name other than this one is handled as a scale action, in the connection count, the
  // marker and the stored kind.
  const bool rotate = in.record_name == "BLOCKROTATEACTION";
  obj::BlockBasePtAction a;
  a.action = read_block_action_with_base_pt_layer(in.pairs);
  // The call below is given no count, so the vector must have its size before it is filled.
  a.connections.resize(rotate ? 1 : 3);
  read_fixed_connections(in.pairs, rotate ? "AcDbBlockRotationAction" : "AcDbBlockScaleAction", 94, 303, a.connections);
  out.data = obj::DynamicBlockPayload::of(rotate ? DynamicBlockKind::RotateAction : DynamicBlockKind::ScaleAction,
                                          std::move(a));
}

void read_lookup_action_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockLookupAction";
  const SubclassPairLists& s = in.pairs;
  obj::BlockLookupAction a;
  a.row_count = s.last_i32(kMarker, 92);
  a.column_count = s.last_i32(kMarker, 93);
  const std::int32_t cell_count = saturating_cell_count(a.row_count, a.column_count);
  // These lists run in parallel: the k-th value of each code belongs to column k. A list that is
  // too short gives 0 or an empty text through the two helpers below.
  const auto v94 = s.values(kMarker, 94), v95 = s.values(kMarker, 95), v96 = s.values(kMarker, 96);
  const auto v304 = s.values(kMarker, 304), v305 = s.values(kMarker, 305);
  const auto v282 = s.values(kMarker, 282), v281 = s.values(kMarker, 281);
  const auto number_at = [](const std::vector<std::string_view>& list, std::size_t k) {
    return k < list.size() ? pair_text_i32(list[k]).value_or(0) : 0;
  };
  const auto text_at = [](const std::vector<std::string_view>& list, std::size_t k) {
    return k < list.size() ? std::string(list[k]) : std::string();
  };
  // No more columns than the record holds values for: a huge count costs no more than its data.
  const std::size_t most = std::max({v94.size(), v95.size(), v96.size(), v304.size(), v305.size(), v282.size(),
                                     v281.size()});
  // A negative column count becomes 0 before the cast, which would otherwise make it huge. A
  // stated count of 1000000 with four values in the longest list gives four columns.
  const std::size_t columns = std::min(a.column_count > 0 ? static_cast<std::size_t>(a.column_count) : 0, most);
  a.columns.reserve(columns);
  for (std::size_t k = 0; k < columns; ++k) {
    obj::BlockLookupColumn c;
    c.name_304 = text_at(v304, k);
    c.name_305 = text_at(v305, k);
    c.number_94 = number_at(v94, k);
    c.number_95 = number_at(v95, k);
    c.number_96 = number_at(v96, k);
    c.flag_282 = number_at(v282, k) != 0;
    c.flag_281 = number_at(v281, k) != 0;
    a.columns.push_back(std::move(c));
  }
  a.action = read_block_action_layer(s);
  const auto cells = s.values(kMarker, 302);
  // Limited by the texts present and by the stated size: 3 rows by 2 columns allow 6 cells, so
  // eight texts keep the first 6 and four texts give 4. The cell count is never negative, so the
  // cast keeps its value.
  const std::size_t n = std::min(cells.size(), static_cast<std::size_t>(cell_count));
  a.cells.reserve(n);
  for (std::size_t k = 0; k < n; ++k) a.cells.emplace_back(cells[k]);
  a.flag_280 = last_flag(s, kMarker, 280);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::LookupAction, std::move(a));
}

void read_stretch_action_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockStretchAction";
  const SubclassPairLists& s = in.pairs;
  obj::BlockStretchAction a;
  read_fixed_connections(s, kMarker, 92, 301, a.connections);
  // One flat list of 94 values serves both calls below, handles first. With 74 counts of 2 and 1,
  // a 76 count of 3 and six values, the handles get the first two and the third, and the code gets
  // the last three. Swapping the calls would give the indexes to the wrong keys.
  StretchRuns runs{readable_i32_values(s, kMarker, 94)};
  a.stretch_handles = read_stretch_handles(s, kMarker, 331, 74, true, runs);
  a.stretch_codes = read_stretch_codes(s, kMarker, 95, 76, true, runs);
  a.action = read_block_action_layer(s);
  a.frame_points = read_frame_points(s, kMarker);
  a.doubles = read_action_doubles(s, kMarker);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::StretchAction, std::move(a));
}

void read_polar_stretch_action_payload(const DynamicBlockPayloadInput& in, obj::DynamicBlockData& out) {
  constexpr std::string_view kMarker = "AcDbBlockPolarStretchAction";
  const SubclassPairLists& s = in.pairs;
  obj::BlockPolarStretchAction a;
  // The record ends with a counted list: 77 gives the count, the values follow it. Values the
  // record does not hold are said, never made up.
  const std::vector<SubclassPairLists::Entry>& entries = s.entries(kMarker);
  const auto count_at = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.code == 77; });
  if (count_at != entries.end()) {
    const std::int64_t stated = pair_text_i32(s.text(*count_at)).value_or(0);
    // Takes the entries after the 77 whatever their code, up to the stated count or the first text
    // that is not an integer. std::cmp_less compares by value across signedness, so a count of -1
    // takes nothing; a plain comparison would treat it as huge.
    for (auto it = count_at + 1; it != entries.end() && std::cmp_less(a.numbers_77.size(), stated); ++it) {
      const auto v = pair_text_i32(s.text(*it));
      if (!v) break;
      a.numbers_77.push_back(*v);
    }
    // True when the entries ran out and also when an unreadable one ended the loop. A stated 3
    // with two values read reports 3 and 2, and the two values are kept.
    if (std::cmp_less(a.numbers_77.size(), stated))
      in.doc.notifications.push(NotificationKind::Info,
                                msg::polar_stretch_list_short(stated, a.numbers_77.size()));
  }
  read_fixed_connections(s, kMarker, 92, 301, a.connections);
  // The codes differ from the plain stretch action: here 76 holds the flat indexes, where there it
  // holds the counts of the codes. Keys without a count are dropped here, as all_keys is false.
  StretchRuns runs{readable_i32_values(s, kMarker, 76)};
  a.stretch_handles = read_stretch_handles(s, kMarker, 332, 75, false, runs);
  a.stretch_codes = read_stretch_codes(s, kMarker, 98, 79, false, runs);
  a.action = read_block_action_layer(s);
  a.frame_points = read_frame_points(s, kMarker);
  // In this record 331 is a plain handle list without index runs; the handles with runs use 332.
  a.handles = handle_values(s, kMarker, 331);
  a.value_141 = s.last_f64(kMarker, 141);
  a.value_140 = s.last_f64(kMarker, 140);
  out.data = obj::DynamicBlockPayload::of(DynamicBlockKind::PolarStretchAction, std::move(a));
}

}  // namespace drevanto::io::dxf::reader
