/*
 * Reads DGN line style records by first gathering a whole record as a flat list of subclass, code
 * and value, then pulling the known groups out of that list into typed objects. Each take removes
 * what it returns, so whatever the list still holds at the end becomes the kept groups of the
 * result. Stroke and point lists arrive as one column of values per group code, and the i-th
 * values of the columns are joined into the i-th entry. The kept groups must therefore be moved
 * out last, after the takes and after surplus values have been put back.
 */
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/class_object_records.hpp"
#include "io/dxf/reader/section_reader/object_frame.hpp"

namespace drevanto::io::dxf::reader {
namespace {

namespace o = objects;
using Props = std::vector<o::SemanticProperty>;

// Counts of the point and stroke lists carry no bound in the record: at most this many entries,
// and at most this many beyond the longest list of values the record holds.
constexpr std::int64_t kDgnListCap = 100000;
constexpr std::size_t kDgnPadEntries = 10000;

// The group code alone picks the variant alternative, so the getters below can rely on it. A
// numeric pair whose value did not convert is stored as 0, 0.0 or false of the expected type, not
// dropped, which keeps its place in a column.
o::SemanticPropertyValue dgn_typed_value(const DxfCodePair& p) {
  switch (value_type_of_code(p.code)) {
    case GroupCodeValueType::Bool: return p.is_bool() && p.boolean;
    case GroupCodeValueType::Byte: return static_cast<std::uint8_t>(p.is_integer() ? p.integer : 0);
    case GroupCodeValueType::Int16: return static_cast<std::int16_t>(p.is_integer() ? p.integer : 0);
    case GroupCodeValueType::Int32: return static_cast<std::int32_t>(p.is_integer() ? p.integer : 0);
    case GroupCodeValueType::Int64: return static_cast<std::int64_t>(p.is_integer() ? p.integer : 0);
    case GroupCodeValueType::Double: return p.is_real() ? p.real : 0.0;
    case GroupCodeValueType::Handle: return static_cast<Handle>(parse_handle(p.value));
    case GroupCodeValueType::BinaryChunk: {
      std::vector<std::uint8_t> bytes;
      append_hex_bytes(bytes, p.value);
      return bytes;
    }
    default: return p.value;
  }
}

// The frame goes to `obj`; the other pairs come back by subclass.
Result<Props> collect_dgn_record(SectionReader& sr, o::Object& obj) {
  Props values;
  std::string subclass;
  ObjectFrameReader frame;
  // Ends at the end of the stream or at the 0 pair of the next record, and both return what was
  // gathered so far; only a read or frame error discards it.
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return std::unexpected(next.error());
    if (!*next) return values;
    DxfCodePair& p = **next;
    // This pair opens the next record, so it goes back to the stream for whoever reads on from
    // here.
    if (p.code == 0) {
      sr.stream.push_back(std::move(p));
      return values;
    }
    auto framed = frame.take(sr, p, obj);
    if (!framed) return std::unexpected(framed.error());
    // Pairs with 5 and 102 stay out of the list even when the frame does not claim them, so they
    // cannot turn up among the kept groups.
    if (*framed || p.code == 5 || p.code == 102) continue;
    // The marker is not stored as a value. It labels the pairs after it until the next 100, and
    // pairs before the first marker carry an empty subclass.
    if (p.code == 100) {
      subclass = p.value;
      continue;
    }
    // Repeated codes are appended in file order; the columns read later are matched by position
    // and depend on that.
    values.push_back({subclass, p.code, dgn_typed_value(p)});
  }
}

// Removes and returns the first property of (marker, code).
std::optional<o::SemanticPropertyValue> take_dgn_value(Props& values, std::string_view m, std::int32_t code) {
  // Code and marker must both match, since the same code can mean something else under another
  // subclass. With two 290 values under one marker, a first call returns the earlier one and a
  // second call the later one.
  const auto it = std::find_if(values.begin(), values.end(),
                               [&](const o::SemanticProperty& p) { return p.code == code && p.subclass == m; });
  if (it == values.end()) return std::nullopt;
  // The value has to leave the element before erase destroys it.
  o::SemanticPropertyValue v = std::move(it->value);
  values.erase(it);
  return v;
}

// Drains the whole column of one code under one marker, so index i of the result is the i-th
// occurrence in the record. The result is empty when the code does not occur.
std::vector<o::SemanticPropertyValue> take_property_values(Props& values, std::string_view m, std::int32_t code) {
  std::vector<o::SemanticPropertyValue> out;
  std::erase_if(values, [&](o::SemanticProperty& p) {
    if (p.code != code || p.subclass != m) return false;
    out.push_back(std::move(p.value));
    return true;
  });
  return out;
}

// Accepts the three narrower integer widths, so a caller need not know which one the code maps to.
// An absent value, or one of another type such as a 64-bit integer, reads as 0.
std::int32_t dgn_as_i32(const std::optional<o::SemanticPropertyValue>& v) {
  if (!v) return 0;
  if (const auto* b = std::get_if<std::uint8_t>(&*v)) return *b;
  if (const auto* s = std::get_if<std::int16_t>(&*v)) return *s;
  if (const auto* i = std::get_if<std::int32_t>(&*v)) return *i;
  return 0;
}
// An integer also serves as a flag, with non-zero as true; absent is false.
bool dgn_as_bool(const std::optional<o::SemanticPropertyValue>& v) {
  if (!v) return false;
  if (const auto* b = std::get_if<bool>(&*v)) return *b;
  return dgn_as_i32(v) != 0;
}
// The fallback covers a missing group or one of another type. A real that failed to convert was
// already stored as 0.0, so it returns 0.0 and not the fallback.
double dgn_as_f64(const std::optional<o::SemanticPropertyValue>& v, double absent) {
  if (v)
    if (const auto* d = std::get_if<double>(&*v)) return *d;
  return absent;
}
Handle dgn_as_handle(const std::optional<o::SemanticPropertyValue>& v) {
  if (v)
    if (const auto* h = std::get_if<Handle>(&*v)) return *h;
  return 0;
}
// Taken by value so that the string can be moved out instead of copied.
std::string dgn_as_text(std::optional<o::SemanticPropertyValue> v) {
  if (v)
    if (auto* s = std::get_if<std::string>(&*v)) return std::move(*s);
  return {};
}
// Copies no more bytes than the identifier holds: a shorter chunk leaves the tail zero and a
// longer one is cut.
o::DgnLsIdentifier dgn_as_identifier(const std::optional<o::SemanticPropertyValue>& v) {
  o::DgnLsIdentifier id{};
  if (v)
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&*v))
      std::copy_n(b->begin(), std::min(b->size(), id.size()), id.begin());
  return id;
}

// The i-th value of a list, or nothing when the list is shorter.
std::optional<o::SemanticPropertyValue> dgn_nth(const std::vector<o::SemanticPropertyValue>& list, std::size_t i) {
  // Hands out a copy, so the column itself stays intact until keep_surplus has looked at it.
  if (i < list.size()) return list[i];
  return std::nullopt;
}

// How many entries a count builds: 0 below 1, at most the cap, and at most a fixed pad past the
// longest list of values; never reserved from the count.
template <typename Lists>
std::size_t dgn_entry_count(std::int32_t count, const Lists& lists) {
  // Must come before the conversion to an unsigned size, where -1 would become a huge number.
  if (count < 1) return 0;
  std::size_t longest = 0;
  for (const auto* l : lists) longest = std::max(longest, l->size());
  // With a count of 50000 and a longest column of 3 this gives min(50000, 10003) = 10003. With a
  // count of 200000 and a column of 150000 it gives min(100000, 160000) = 100000, and the other
  // 50000 values are surplus.
  return std::min({static_cast<std::size_t>(std::min<std::int64_t>(count, kDgnListCap)), longest + kDgnPadEntries});
}

// Values past the count build no entry: they stay among the record's kept groups, in their
// order, so that the record written back holds every value it was read with.
void keep_surplus(Props& values, std::string_view m, std::int32_t code, std::vector<o::SemanticPropertyValue>& list,
                  std::size_t used) {
  // With 2 entries used and 5 values in the column, the values at 2, 3 and 4 go back under their
  // old marker and code. A column no longer than the used count adds nothing.
  for (std::size_t i = used; i < list.size(); ++i) values.push_back({std::string(m), code, std::move(list[i])});
}

}  // namespace

// Serves both the stroke pattern and the internal component, which differ in the marker they pass.
// It consumes the pattern's groups from the caller's list and returns surplus column values to it,
// so the caller may move the list away only after this call.
o::DgnLsStrokePattern read_dgn_stroke_pattern(Props& values, std::string_view m) {
  o::DgnLsStrokePattern p;
  p.first_flag = dgn_as_bool(take_dgn_value(values, m, 290));
  p.second_flag = dgn_as_bool(take_dgn_value(values, m, 291));
  // The cast keeps the bit pattern: a stored -1 becomes 4294967295.
  p.value = static_cast<std::uint32_t>(dgn_as_i32(take_dgn_value(values, m, 92)));
  p.first_real = dgn_as_f64(take_dgn_value(values, m, 41), 0.0);
  p.second_real = dgn_as_f64(take_dgn_value(values, m, 42), 0.0);
  // Only the two lowest bits are kept, so 6 is stored as 2.
  p.stroke_flags = static_cast<std::uint8_t>(dgn_as_i32(take_dgn_value(values, m, 281)) & 3);
  const std::int32_t count = dgn_as_i32(take_dgn_value(values, m, 93));
  std::vector<std::vector<o::SemanticPropertyValue>> flags;
  // Position k holds the column of code 292 + k; the surplus loop below relies on the same mapping
  // to restore the code.
  for (std::int32_t c = 292; c <= 296; ++c) flags.push_back(take_property_values(values, m, c));
  std::vector<std::vector<o::SemanticPropertyValue>> reals;
  for (std::int32_t c = 43; c <= 45; ++c) reals.push_back(take_property_values(values, m, c));
  auto v94 = take_property_values(values, m, 94);
  auto v95 = take_property_values(values, m, 95);
  // The pointers are taken only now because growing the outer vectors earlier would have moved the
  // columns they point to.
  const std::size_t n = dgn_entry_count(count, std::initializer_list<const std::vector<o::SemanticPropertyValue>*>{
                                                   &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &reals[0],
                                                   &reals[1], &reals[2], &v94, &v95});
  // Reserves by values that are really present, so a large count in the record does not allocate
  // memory up front.
  p.strokes.reserve(std::min<std::size_t>(n, std::max(v94.size(), reals[0].size())));
  for (std::size_t i = 0; i < n; ++i) {
    o::DgnLsStroke s;
    // A column shorter than the count leaves defaults in the later strokes: with a count of 3 and
    // two values of code 43, the third stroke gets 0.0 there.
    for (std::size_t k = 0; k < 5; ++k) s.flags[k] = dgn_as_bool(dgn_nth(flags[k], i));
    for (std::size_t k = 0; k < 3; ++k) s.reals[k] = dgn_as_f64(dgn_nth(reals[k], i), 0.0);
    s.values[0] = static_cast<std::uint32_t>(dgn_as_i32(dgn_nth(v94, i)));
    s.values[1] = static_cast<std::uint32_t>(dgn_as_i32(dgn_nth(v95, i)));
    p.strokes.push_back(s);
  }
  // Runs after the loop because the entries are built from the same columns, which this step moves
  // values out of.
  for (std::size_t k = 0; k < 5; ++k) keep_surplus(values, m, 292 + static_cast<std::int32_t>(k), flags[k], n);
  for (std::size_t k = 0; k < 3; ++k) keep_surplus(values, m, 43 + static_cast<std::int32_t>(k), reals[k], n);
  keep_surplus(values, m, 94, v94, n);
  keep_surplus(values, m, 95, v95, n);
  return p;
}

// The record name selects the object kind, and the kind selects the one subclass marker whose
// groups are understood. Groups under another marker are not touched by the takes and end up in
// the kept groups. A name that matches nothing still yields a stored record, so an unknown kind is
// not an error.
Result<o::DgnLineStyle> read_dgn_linestyle_object(SectionReader& sr, std::string_view record_name) {
  o::DgnLineStyle obj;
  auto raw = collect_dgn_record(sr, obj);
  if (!raw) return std::unexpected(raw.error());
  Props& values = *raw;

  // Matching ignores ASCII case on a copy, so the spelling given by the caller is still available
  // for a stored record.
  std::string upper(record_name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  if (upper == "LSDEFINITION") {
    constexpr std::string_view m = "AcDbLSDefinition";
    o::DgnLsDefinition d;
    d.name = dgn_as_text(take_dgn_value(values, m, 1));
    d.first_value = static_cast<std::uint32_t>(dgn_as_i32(take_dgn_value(values, m, 90)));
    d.second_value = static_cast<std::uint32_t>(dgn_as_i32(take_dgn_value(values, m, 91)));
    d.identifier = dgn_as_identifier(take_dgn_value(values, m, 310));
    d.flag = dgn_as_bool(take_dgn_value(values, m, 290));
    d.first_real = dgn_as_f64(take_dgn_value(values, m, 40), 0.0);
    d.second_real = dgn_as_f64(take_dgn_value(values, m, 41), 0.0);
    d.third_value = static_cast<std::uint32_t>(dgn_as_i32(take_dgn_value(values, m, 92)));
    for (std::size_t k = 0; k < 4; ++k)
      d.flags[k] = dgn_as_bool(take_dgn_value(values, m, 291 + static_cast<std::int32_t>(k)));
    d.root_component = dgn_as_handle(take_dgn_value(values, m, 340));
    // Comes after the last take; moving the list earlier would leave those takes nothing to find.
    d.kept_groups = std::move(values);
    obj.data = std::move(d);
    return obj;
  }

  constexpr std::string_view kNames[] = {"LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT", "LSSTROKEPATTERNCOMPONENT",
                                         "LSPOINTCOMPONENT", "LSINTERNALCOMPONENT"};
  constexpr std::string_view kMarkers[] = {"AcDbLSSymbolComponent", "AcDbLSCompoundComponent",
                                           "AcDbLSStrokePatternComponent", "AcDbLSPointComponent",
                                           "AcDbLSInternalComponent"};
  // The position found here also indexes kMarkers and selects the case in the switch, so the two
  // arrays and the case numbers must keep one common order.
  const auto* found = std::find(std::begin(kNames), std::end(kNames), upper);
  if (found == std::end(kNames)) {
    // Nothing has been taken from the list at this point, so the record keeps all its gathered
    // groups together with its name as written.
    o::DgnLsStoredRecord kept;
    kept.dxf_name = std::string(record_name);
    kept.kept_groups = std::move(values);
    obj.data = std::move(kept);
    return obj;
  }
  const auto kind = static_cast<std::size_t>(found - std::begin(kNames));
  const std::string_view m = kMarkers[kind];
  o::DgnLsComponent c;
  c.name = dgn_as_text(take_dgn_value(values, m, 1));
  c.value = static_cast<std::uint32_t>(dgn_as_i32(take_dgn_value(values, m, 90)));
  (void)take_dgn_value(values, m, 91);  // the stored component type, implied by the kind
  c.identifier = dgn_as_identifier(take_dgn_value(values, m, 310));
  // The default is 1.0 here, while most other reals fall back to 0.0.
  c.real = dgn_as_f64(take_dgn_value(values, m, 40), 1.0);
  c.byte = static_cast<std::uint8_t>(dgn_as_i32(take_dgn_value(values, m, 280)));
  switch (kind) {
    case 0: {
      o::DgnLsSymbolComponent s;
      s.first_real = dgn_as_f64(take_dgn_value(values, m, 41), 1.0);
      s.second_real = dgn_as_f64(take_dgn_value(values, m, 42), 1.0);
      s.first_flag = dgn_as_bool(take_dgn_value(values, m, 290));
      s.second_flag = dgn_as_bool(take_dgn_value(values, m, 291));
      s.symbol = dgn_as_handle(take_dgn_value(values, m, 340));
      c.data.shape = s;
      break;
    }
    case 1: {
      // No count is read for this kind: the longer column decides. Three handles and two reals
      // give three entries, the last with 0.0, and since no value can lie past the end there is no
      // surplus to put back.
      const auto reals = take_property_values(values, m, 41);
      const auto handles = take_property_values(values, m, 340);
      o::DgnLsCompoundComponent cc;
      const std::size_t n = std::max(reals.size(), handles.size());
      cc.entries.reserve(n);
      for (std::size_t i = 0; i < n; ++i)
        cc.entries.push_back({dgn_as_handle(dgn_nth(handles, i)), dgn_as_f64(dgn_nth(reals, i), 0.0)});
      c.data.shape = std::move(cc);
      break;
    }
    case 2: c.data.shape = o::DgnLsStrokePatternComponent{read_dgn_stroke_pattern(values, m)}; break;
    case 3: {
      o::DgnLsPointComponent pc;
      // The single 340 belongs to the component, while the columns from 341 on describe one symbol
      // reference per index.
      const std::int32_t count = dgn_as_i32(take_dgn_value(values, m, 93));
      pc.stroke_pattern = dgn_as_handle(take_dgn_value(values, m, 340));
      auto h341 = take_property_values(values, m, 341);
      std::vector<std::vector<o::SemanticPropertyValue>> flags;
      for (std::int32_t code = 290; code <= 295; ++code) flags.push_back(take_property_values(values, m, code));
      auto v92 = take_property_values(values, m, 92);
      auto v94 = take_property_values(values, m, 94);
      auto v95 = take_property_values(values, m, 95);
      std::vector<std::vector<o::SemanticPropertyValue>> reals;
      for (std::int32_t code = 41; code <= 43; ++code) reals.push_back(take_property_values(values, m, code));
      auto v96 = take_property_values(values, m, 96);
      // Every column takes part in the limit, so one long column is enough to allow more entries
      // than there are 341 handles; those entries get a handle of 0.
      const std::size_t n = dgn_entry_count(
          count, std::initializer_list<const std::vector<o::SemanticPropertyValue>*>{
                     &h341, &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5], &v92, &v94, &v95,
                     &reals[0], &reals[1], &reals[2], &v96});
      pc.symbols.reserve(std::min(n, h341.size()));
      for (std::size_t i = 0; i < n; ++i) {
        o::DgnLsSymbolReference s;
        s.symbol = dgn_as_handle(dgn_nth(h341, i));
        for (std::size_t k = 0; k < 6; ++k) s.flags[k] = dgn_as_bool(dgn_nth(flags[k], i));
        s.values[0] = static_cast<std::uint32_t>(dgn_as_i32(dgn_nth(v92, i)));
        s.values[1] = static_cast<std::uint32_t>(dgn_as_i32(dgn_nth(v94, i)));
        s.values[2] = static_cast<std::uint32_t>(dgn_as_i32(dgn_nth(v95, i)));
        for (std::size_t k = 0; k < 3; ++k) s.reals[k] = dgn_as_f64(dgn_nth(reals[k], i), 0.0);
        s.last_value = static_cast<std::uint32_t>(dgn_as_i32(dgn_nth(v96, i)));
        pc.symbols.push_back(s);
      }
      // Each column goes back under the code it was taken with; the base codes 290 and 41 must
      // match the loops that filled flags and reals.
      keep_surplus(values, m, 341, h341, n);
      for (std::size_t k = 0; k < 6; ++k) keep_surplus(values, m, 290 + static_cast<std::int32_t>(k), flags[k], n);
      keep_surplus(values, m, 92, v92, n);
      keep_surplus(values, m, 94, v94, n);
      keep_surplus(values, m, 95, v95, n);
      for (std::size_t k = 0; k < 3; ++k) keep_surplus(values, m, 41 + static_cast<std::int32_t>(k), reals[k], n);
      keep_surplus(values, m, 96, v96, n);
      c.data.shape = std::move(pc);
      break;
    }
    // Reached only by the last name of the table, because the index comes from a successful
    // search.
    default: {
      o::DgnLsInternalComponent ic;
      // The surplus this may return uses codes 43 to 45, 94, 95 and 292 to 296, none of which the
      // takes below ask for.
      ic.pattern = read_dgn_stroke_pattern(values, m);
      ic.first_value = static_cast<std::uint32_t>(dgn_as_i32(take_dgn_value(values, m, 96)));
      ic.second_value = static_cast<std::uint32_t>(dgn_as_i32(take_dgn_value(values, m, 97)));
      ic.flag = dgn_as_bool(take_dgn_value(values, m, 297));
      ic.third_value = static_cast<std::uint32_t>(dgn_as_i32(take_dgn_value(values, m, 98)));
      c.data.shape = std::move(ic);
      break;
    }
  }
  // Has to follow the switch, whose cases both take from this list and append surplus to it.
  c.kept_groups = std::move(values);
  obj.data = std::move(c);
  return obj;
}

}  // namespace drevanto::io::dxf::reader
