// The action part every associative action shares, with its value parameters and typed values,
// and the three records built on it alone: ASSOCACTION, ASSOCNETWORK and ASSOCVARIABLE.
#include <cstdint>
#include <utility>

#include "io/dxf/reader/section_reader/associative_records.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;

namespace {

// Same bit pattern, other type: a parsed -1 is stored as 4294967295.
std::uint32_t action_u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Both bounds belong to the range.
bool action_code_in(std::int32_t c, std::int32_t lo, std::int32_t hi) { return c >= lo && c <= hi; }

// The value kind a group code stands for.
obj::AssocValue::Kind typed_value_kind_of(std::int32_t c) {
  using K = obj::AssocValue::Kind;
  // This test has to come before the text ranges, because 5 also lies in 0 to 9 and would
  // otherwise be stored as text. Negative codes count as handles too.
  if (c < 0 || c == 5 || c == 105 || action_code_in(c, 320, 369) || action_code_in(c, 390, 399)) return K::Handle;
  if (action_code_in(c, 0, 9) || action_code_in(c, 100, 102) || action_code_in(c, 300, 309) ||
      action_code_in(c, 410, 419) || action_code_in(c, 430, 439) || action_code_in(c, 470, 479) ||
      action_code_in(c, 999, 1009))
    return K::Text;
  if (action_code_in(c, 38, 59) || action_code_in(c, 140, 149) || action_code_in(c, 460, 469) ||
      action_code_in(c, 1040, 1042))
    return K::Real;
  if (action_code_in(c, 60, 79) || action_code_in(c, 170, 179) || action_code_in(c, 270, 279) ||
      action_code_in(c, 370, 389) || action_code_in(c, 400, 409) || c == 1070)
    return K::Short;
  if (action_code_in(c, 80, 99) || action_code_in(c, 420, 429) || action_code_in(c, 440, 459) || c == 1071)
    return K::Long;
  if (action_code_in(c, 280, 289)) return K::Byte;
  // Reached by codes that no range above takes, such as 10 to 37, 290 to 299 or 1010. The caller
  // then leaves the entry with that code unread.
  return K::None;
}

}  // namespace

// Reads a count and then that many handles, where the group code itself carries the ownership: 360
// marks an owned object, 330 a mere reference. Actions use it for their dependencies and networks
// for their entries.
std::vector<obj::AssocActionDependency> read_assoc_flagged_handles(PairCursor& c) {
  const std::size_t n = c.bounded_count(c.next_i32(90));
  std::vector<obj::AssocActionDependency> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    obj::AssocActionDependency d;
    // When neither code is found, the default element is still appended, so the result has exactly
    // n elements and keeps its positions.
    if (const AssocEntry* e = c.next_of(330, 360)) {
      d.dependency_handle = parse_handle(e->text);
      d.owned = e->code == 360;
    }
    out.push_back(d);
  }
  return out;
}

// Peeks at the next entry to settle the code, derives the kind from it, and only then consumes the
// value with the matching read. Value parameters pass handle_aware as true, because a 330 there
// may belong to the field after the value. spare_handles is only read here; the caller counts it
// down.
obj::AssocValue read_assoc_typed_value(PairCursor& c, bool handle_aware, std::size_t& spare_handles) {
  using K = obj::AssocValue::Kind;
  obj::AssocValue v;
  const AssocEntry* at = c.peek();
  if (at == nullptr) return v;
  std::int32_t code = at->code;
  if (code == 70) {
    // A 70 that names the code of the entry after it announces that entry's type.
    const auto announced = assoc_parse_i32(at->text);
    const AssocEntry* after = c.peek(1);
    // Both conditions matter. With 70/40 followed by 40/2.5 the 70 is skipped and the value is the
    // real 2.5; with 70/3 followed by a 90, the 70 is itself the value, a short 3. The range check
    // keeps the code within the 16 bits that v.code can hold.
    if (announced && *announced >= INT16_MIN && *announced <= INT16_MAX && after != nullptr && after->code == *announced) {
      c.skip();
      code = *announced;
    }
  }
  if (handle_aware && code == 330) {
    // A 330 is the value itself only if a handle is to spare and another 330 follows to serve as
    // the variable's handle. Otherwise it stays unread, so that read_assoc_value_param takes it as
    // variable_handle.
    const AssocEntry* after = c.peek(1);
    if (after == nullptr || spare_handles == 0 || after->code != 330) return v;
  }
  v.code = static_cast<std::int16_t>(code);
  v.kind = typed_value_kind_of(code);
  switch (v.kind) {
    case K::None: break;
    case K::Handle: v.handle = c.next_handle(code); break;
    case K::Text:
      if (const AssocEntry* e = c.next_of(code, code)) v.text = e->text;
      break;
    case K::Real: v.real = c.next_f64(code); break;
    case K::Short: v.short_value = static_cast<std::int16_t>(c.next_i32(code)); break;
    case K::Long: v.long_value = c.next_i32(code); break;
    case K::Byte: v.byte_value = static_cast<std::uint8_t>(c.next_i32(code)); break;
  }
  return v;
}

obj::AssocValueParam read_assoc_value_param(PairCursor& c) {
  obj::AssocValueParam p;
  p.param_head = action_u32(c.next_i32(90));
  p.param_name = c.next_string();
  p.param_kind = action_u32(c.next_i32(90));
  const std::size_t n = c.bounded_count(c.next_i32(90));
  // Handles in the window beyond one per value and the trailing one are values of their own.
  std::size_t handles = 0;
  // The scan stops where a 90 followed by a 1 opens the next parameter with its head and name. It
  // must start after this parameter's own head and name are consumed, since that pair would end it
  // at once.
  const AssocEntryList& list = c.entries();
  for (std::size_t i = c.position(); i < c.end(); ++i) {
    if (list[i].code == 90 && i + 1 < c.end() && list[i + 1].code == 1) break;
    if (list[i].code >= 330 && list[i].code <= 369) ++handles;
  }
  // Example: two variables written as 330 A, 330 B, 40 1.5, 330 C, 330 D give four handles, so
  // spare is 4 - 2 - 1 = 1. The first variable gets A as value and B as handle, the second 1.5 and
  // C, and D is left for param_handle. The comparison keeps the unsigned subtraction from
  // wrapping.
  std::size_t spare = handles > n + 1 ? handles - n - 1 : 0;
  p.variables.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    obj::AssocValueParamVariable var;
    var.value = read_assoc_typed_value(c, true, spare);
    var.variable_handle = c.next_handle(330);
    // Handle kinds outside 330 to 369, such as 5 or 390, were not counted in the scan and so must
    // not use up a spare. The test for zero is needed because a value with code 340, for example,
    // is accepted without asking for one.
    if (var.value.kind == obj::AssocValue::Kind::Handle && var.value.code >= 330 && var.value.code <= 369 && spare > 0)
      --spare;
    p.variables.push_back(std::move(var));
  }
  p.param_handle = c.next_handle(330);
  return p;
}

// Opens its own cursor on the subclass, so callers may call it before or after reading their own
// part. The reads follow the file order and cannot be swapped.
obj::AssocActionData read_assoc_action(const AssocRecord& rec) {
  obj::AssocActionData a;
  PairCursor c = rec.subclass_cursor("AcDbAssocAction");
  a.version = static_cast<std::uint16_t>(c.next_i32(90));
  a.status = action_u32(c.next_i32(90));
  a.soft_handle = c.next_handle(330);
  a.body_handle = c.next_handle(360);
  a.action_index = action_u32(c.next_i32(90));
  a.second_index = action_u32(c.next_i32(90));
  a.dependencies = read_assoc_flagged_handles(c);
  // Compared as signed 16 bits: a stored 65535 counts as -1 and also ends the record here, leaving
  // both parameter lists empty.
  if (static_cast<std::int16_t>(a.version) <= 1) return a;
  (void)c.next_i32(90);
  // The 90 dropped just before each of the two counts keeps the cursor in step; without that read
  // its value would be taken for the count.
  const std::size_t m = c.bounded_count(c.next_i32(90));
  a.owned_params.reserve(m);
  for (std::size_t i = 0; i < m; ++i) a.owned_params.push_back(c.next_handle(360));
  (void)c.next_i32(90);
  const std::size_t k = c.bounded_count(c.next_i32(90));
  a.value_params.reserve(k);
  for (std::size_t i = 0; i < k; ++i) a.value_params.push_back(read_assoc_value_param(c));
  return a;
}

// Walks the same layout as read_assoc_action on the caller's cursor, leaving it behind the action
// part. A change to the order of reads in one has to be made in the other.
void skip_assoc_action(PairCursor& c) {
  const auto version = static_cast<std::int16_t>(c.next_i32(90));
  // The five fields are status, soft handle (330), body handle (360) and the two indexes; all but
  // the handles are 90s.
  for (int i = 0; i < 5; ++i) {
    if (i == 1) (void)c.next_handle(330);
    else if (i == 2) (void)c.next_handle(360);
    else (void)c.next_i32(90);
  }
  const std::size_t n = c.bounded_count(c.next_i32(90));
  for (std::size_t i = 0; i < n; ++i) (void)c.next_handle(c.at_code(360) ? 360 : 330);
  if (version <= 1) return;
  (void)c.next_i32(90);
  const std::size_t m = c.bounded_count(c.next_i32(90));
  for (std::size_t i = 0; i < m; ++i) (void)c.next_handle(360);
  (void)c.next_i32(90);
  const std::size_t k = c.bounded_count(c.next_i32(90));
  // A parameter's length depends on its values, so it can only be passed over by parsing it in
  // full.
  for (std::size_t i = 0; i < k; ++i) (void)read_assoc_value_param(c);
}

obj::AssocObjectData read_assoc_action_kind(const AssocKindInput& in) { return read_assoc_action(in.rec); }

obj::AssocObjectData read_assoc_network_kind(const AssocKindInput& in) {
  obj::AssocNetworkData d;
  PairCursor c = in.rec.subclass_cursor("AcDbAssocNetwork");
  d.network_short = static_cast<std::int16_t>(c.next_i32(90));
  d.network_long = action_u32(c.next_i32(90));
  d.network_entries = read_assoc_flagged_handles(c);
  const std::size_t m = c.bounded_count(c.next_i32(90));
  d.network_owned.reserve(m);
  for (std::size_t i = 0; i < m; ++i) d.network_owned.push_back(c.next_handle(330));
  d.action = read_assoc_action(in.rec);
  return d;
}

obj::AssocObjectData read_assoc_variable_kind(const AssocKindInput& in) {
  obj::AssocVariableData d;
  d.action = read_assoc_action(in.rec);
  PairCursor c = in.rec.subclass_cursor("AcDbAssocVariable");
  d.variable_index = action_u32(c.next_i32(90));
  // No count is stored for these texts; the size of variable_texts fixes how many are read.
  for (std::string& t : d.variable_texts) t = c.next_string();
  std::size_t no_spare = 0;
  // Without handle_aware a 330 is simply the value, and no_spare is never consulted.
  d.variable_value = read_assoc_typed_value(c, false, no_spare);
  d.has_evaluator = c.next_i32(290) != 0;
  // The text belongs to the record only when the flag before it is nonzero.
  if (d.has_evaluator) d.evaluator_text = c.next_string();
  d.variable_flag = c.next_i32(290) != 0;
  d.variable_tail = action_u32(c.next_i32(90));
  return d;
}

}  // namespace drevanto::io::dxf::reader
