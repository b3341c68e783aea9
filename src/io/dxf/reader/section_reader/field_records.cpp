// FIELD and FIELDLIST. A field's meaning depends on where its pairs stand, so its record is first
// collected and then walked with a cursor in a fixed order of group codes.
#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <utility>

#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "io/dxf/reader/section_reader/table_records.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Upper limit for every count a record declares: child fields, object handles, data set entries
// and the fields of a list. A declared 4000000000 is treated as 20000.
constexpr std::uint64_t kFieldHandleCap = 20000;

// Optional sign and decimal digits only, within 32 bits; anything else 0.
std::int32_t listed_i32(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return 0;
  std::int64_t v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    // Checked at each digit so that v cannot overflow however long the text is. The bound admits
    // 2147483648, which is valid only with a minus sign; the range test after the loop refuses the
    // positive one.
    if (v > std::int64_t{1} << 31) return 0;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(v);
}

// Optional plus and decimal digits only, within 32 bits; anything else 0.
std::uint32_t listed_u32(std::string_view t) {
  // A minus sign is not a digit, so -1 gives 0 here instead of wrapping.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return 0;
  std::uint64_t v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > std::numeric_limits<std::uint32_t>::max()) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

double listed_real(std::string_view t) { return parse_real(t).value_or(0.0); }

std::uint32_t listed_single_bit(std::uint32_t v, std::uint32_t limit) {
  // Accepts a lone bit up to the limit: 512 with limit 512 stays 512, while 3, 1024 and 0 give 0.
  // Callers keep the raw number beside it.
  return std::has_single_bit(v) && v <= limit ? v : 0;
}

// at refers to the caller's index, so each move is seen by whoever shares it. at_code suits
// optional pairs, as it leaves the cursor alone, while scan gives up everything it passes.
struct FieldCursor {
  std::span<const ListedPair> pairs;
  std::size_t& at;

  bool at_code(std::int32_t code) const { return at < pairs.size() && pairs[at].code == code; }
  // Moves to the first pair with the code at or after the cursor; false (cursor at the end) when none.
  bool scan(std::int32_t code) {
    while (at < pairs.size() && pairs[at].code != code) ++at;
    return at < pairs.size();
  }
  // Does not check the end: call it only after at_code or scan has returned true.
  const std::string& take() { return pairs[at++].text; }
  // From release 2007 every value block ends with 304 ACVALUE_END: passed over so that the
  // pairs after the value are found where they stand.
  void skip_value_end() {
    if (at_code(304)) ++at;
  }
};

// Handles of `code` directly at the cursor, at most `count` of them.
void take_listed_handles(FieldCursor& c, std::int32_t code, std::uint64_t count, std::vector<Handle>& out) {
  while (out.size() < count && c.at_code(code)) out.push_back(parse_handle(c.take()));
}

// Text in these codes keeps its outer spaces when the pairs are collected; other values are
// trimmed so that the strict number readers accept them.
bool is_text_code(std::int32_t code) { return (code >= 1 && code <= 9) || (code >= 300 && code <= 309); }

}  // namespace

// Reads one value from the cursor on and leaves the cursor behind the last pair it used, so the
// caller can continue from there.
entities::FieldValue read_cell_value_from_pairs(std::span<const ListedPair> pairs, std::size_t& cursor,
                                                std::uint8_t dxf_version) {
  entities::FieldValue v;
  FieldCursor c{pairs, cursor};
  const bool new_layout = dxf_version >= 6;
  // Read as signed and then cast, so flags written as a negative number keep their bits: -1 gives
  // all 32 set.
  if (new_layout && c.at_code(93)) v.format_flags = static_cast<std::uint32_t>(listed_i32(c.take()));
  if (!c.scan(90)) return v;
  v.raw_data_type = listed_u32(c.take());
  v.value_type = listed_single_bit(v.raw_data_type, 512);
  // In the new layout a set lowest flag bit means that the data pairs are not looked for; scanning
  // for them could run into pairs of what follows.
  if (!new_layout || (v.format_flags & 1) == 0) {
    switch (v.raw_data_type) {
      case 0:
      case 1:
        if (c.scan(91)) v.number = static_cast<double>(listed_i32(c.take()));
        break;
      case 2:
        if (c.scan(140)) v.number = listed_real(c.take());
        break;
      case 4:
      case 512:
        if (c.scan(1)) v.text = c.take();
        break;
      case 8:
        // The size is stored as declared, but the bytes come from however many 310 pairs follow
        // directly.
        if (c.scan(92)) {
          v.rare_mut().data_size = listed_i32(c.take());
          while (c.at_code(310)) append_hex_bytes(v.rare_mut().data, c.take());
        }
        break;
      case 16:
      case 32:
        // The point's pairs are tested in place instead of scanned for, so a missing one does not
        // cost the position. Z is read for type 32 only.
        if (c.at_code(92)) v.rare_mut().data_size = listed_i32(trim_unicode(c.take()));
        if (c.at_code(11)) v.rare_mut().point.x = listed_real(c.take());
        if (c.at_code(21)) v.rare_mut().point.y = listed_real(c.take());
        if (v.raw_data_type == 32 && c.at_code(31)) v.rare_mut().point.z = listed_real(c.take());
        break;
      case 64:
        if (c.scan(330)) v.rare_mut().handle = parse_handle(c.take());
        break;
      default: break;
    }
  }
  // Units, format string and value string are read in the new layout only.
  if (!new_layout) return v;
  if (c.at_code(94)) {
    v.raw_unit_type = static_cast<std::uint32_t>(listed_i32(c.take()));
    v.unit_type = listed_single_bit(v.raw_unit_type, 32);
  }
  if (c.at_code(300)) v.rare_mut().format_string = c.take();
  if (v.raw_unit_type != 12 && c.at_code(302)) v.value_string = c.take();
  return v;
}

Result<objects::Field> read_field_record(SectionReader& sr, document::CadDocument& doc, std::uint8_t dxf_version) {
  DxfStreamReader& s = sr.stream;
  objects::Field f;
  std::vector<ListedPair> pairs;
  // The body's 330s and 360s are values of the field, read by place below.
  ObjectFrameReader frame;
  for (;;) {
    auto next = s.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    if (p.code == 0) {
      // Code 0 begins the next record, so it goes back to the stream for the next reader.
      s.push_back(std::move(p));
      break;
    }
    auto framed = frame.take(sr, p, f);
    if (!framed) return Unexpected(framed.error());
    if (*framed || p.code == 5 || p.code == 100) {
      continue;
    } else if (p.code == 1001) {
      // The 1001 goes back first because read_xdata starts from it. The pair that ended the
      // extended data is returned as well and is handled by this loop.
      s.push_back(std::move(p));
      auto x = sr.read_xdata();
      if (!x) return Unexpected(x.error());
      f.xdata = std::move(x->data);
      if (x->ending) s.push_back(std::move(*x->ending));
    } else {
      pairs.push_back({p.code, is_text_code(p.code) ? std::move(p.value) : std::string(trim_unicode(p.value))});
    }
  }

  // One index shared by the cursor and read_cell_value_from_pairs, so each continues where the
  // other stopped.
  std::size_t at = 0;
  FieldCursor c{pairs, at};
  const bool old_release = dxf_version < 6;
  if (c.scan(1)) {
    f.evaluator_id = c.take();
    while (c.at_code(2) || c.at_code(3)) f.field_code += c.take();
    // The format may stand here or after the object handles; both places are tried without moving
    // when it is absent.
    if (old_release && c.at_code(4)) f.format = c.take();
    if (c.scan(90)) {
      const std::uint64_t n = std::min<std::uint64_t>(listed_u32(c.take()), kFieldHandleCap);
      take_listed_handles(c, 360, n, f.child_fields);
    }
    if (c.scan(97)) {
      const std::uint64_t n = std::min<std::uint64_t>(listed_u32(c.take()), kFieldHandleCap);
      take_listed_handles(c, 331, n, f.object_handles);
    }
    if (old_release && c.at_code(4)) f.format = c.take();
    // Members and codes are matched by position. The scans run in this order, so a missing code
    // sends the cursor to the end and the values after it keep their defaults.
    std::int32_t* numbers[] = {&f.evaluation_option_flags, &f.filing_option_flags, &f.field_state_flags,
                               &f.evaluation_status_flags, &f.evaluation_error_code};
    const std::int32_t codes[] = {91, 92, 94, 95, 96};
    for (std::size_t i = 0; i < 5; ++i)
      if (c.scan(codes[i])) *numbers[i] = listed_i32(c.take());
    if (c.scan(300)) f.evaluation_error_message = c.take();
    bool value_read = false;
    // In the new layout 93 is either the value's format flags or the count of the data set. A 90
    // directly behind it marks the value.
    const bool value_here = old_release ? c.at_code(90)
                                        : c.at_code(93) && at + 1 < pairs.size() && pairs[at + 1].code == 90;
    if (value_here) {
      f.value = read_cell_value_from_pairs(pairs, at, dxf_version);
      c.skip_value_end();
      value_read = true;
    }
    if (c.at_code(93)) {
      const std::uint64_t n = std::min<std::uint64_t>(listed_u32(c.take()), kFieldHandleCap);
      // Each entry needs at least its key pair: the list stops when the pairs run out.
      for (std::uint64_t i = 0; i < n && at < pairs.size(); ++i) {
        objects::FieldChildValue child;
        if (c.scan(6)) child.key = c.take();
        child.value = read_cell_value_from_pairs(pairs, at, dxf_version);
        c.skip_value_end();
        f.data_set.push_back(std::move(child));
      }
    }
    // When no value stood before the data set, it may follow it behind a 7, which is stepped over.
    if (!value_read && c.at_code(7)) {
      ++at;
      f.value = read_cell_value_from_pairs(pairs, at, dxf_version);
      c.skip_value_end();
    }
    if (c.at_code(301)) f.value_string = c.take();
    if (c.at_code(98)) f.value_string_length = listed_i32(c.take());
  }
  // Registered even when the record had no evaluator. A repeated handle replaces the earlier
  // definition, and the members are copied because f is still returned.
  doc.field_defs.insert_or_assign(f.handle, objects::FieldDef{f.evaluator_id, f.field_code, f.object_handles,
                                                              f.handle, f.owner});
  return f;
}

Result<objects::FieldList> read_field_list_record(SectionReader& sr) {
  DxfStreamReader& s = sr.stream;
  objects::FieldList l;
  // Stays 0 until the 90 arrives, so fields listed before the count are dropped, as are those
  // beyond it.
  std::uint64_t limit = 0;
  // Past the owner, each 330 is a field of the list.
  ObjectFrameReader frame;
  for (;;) {
    auto next = s.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) return l;
    DxfCodePair& p = **next;
    if (p.code == 0) {
      s.push_back(std::move(p));
      return l;
    }
    auto framed = frame.take(sr, p, l);
    if (!framed) return Unexpected(framed.error());
    if (*framed) continue;
    switch (p.code) {
      case 90: limit = std::min<std::uint64_t>(listed_u32(trim_unicode(p.value)), kFieldHandleCap); break;
      case 290: l.flag = listed_i32(trim_unicode(p.value)) != 0; break;
      case 330:
        if (l.fields.size() < limit) l.fields.push_back(parse_handle(p.value));
        break;
      default: break;
    }
  }
}

}  // namespace drevanto::io::dxf::reader
