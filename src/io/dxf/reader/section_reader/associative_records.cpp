/*
 * Turns one associative record of the pair stream into a model object. The name picks a kind
 * reader first, then the pairs are grouped by subclass marker, and the chosen reader draws its
 * fields from that collected record. Values are fetched either by subclass, code and occurrence,
 * or in file order through a cursor. Missing values and unreadable numbers become zero, so a
 * record that stops early still gives an object, while a stream error ends the read. Cursors and
 * the text views returned by `values` point into the record, which must outlive them.
 */
#include "io/dxf/reader/section_reader/associative_records.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "io/dxf/reader/reader_messages.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Lets `list` return a reference for a marker the record does not have. It lives as long as the
// program, so a cursor over it stays valid.
const AssocEntryList kNoAssocEntries;

// Text codes keep their value as read; every other code is trimmed first.
std::string_view assoc_value_text(const AssocEntry& e) {
  switch (value_type_of_code(e.code)) {
    case GroupCodeValueType::String:
    case GroupCodeValueType::Unknown: return e.text;
    default: return trim_unicode(e.text);
  }
}

// `index` counts occurrences of `code`, from 0, and not positions in the list. The decrement runs
// only on a matching code: for the codes 90, 70, 90 and index 1, the third entry is returned.
const AssocEntry* assoc_entry_at(const AssocEntryList& list, std::int32_t code, std::size_t index) {
  for (const AssocEntry& e : list)
    if (e.code == code && index-- == 0) return &e;
  return nullptr;
}

struct AssocKindRow {
  std::string_view canonical;
  AssocKindReaderFn read;
};

// The rows come from the .def file, which expands the macro once per kind. The lookup below is
// linear and takes the first row with an equal name.
constexpr AssocKindRow kAssocKindRows[] = {
#define ASSOC_KIND_READER(name, reader) {name, reader},
#include "io/dxf/reader/section_reader/associative_kinds.def"
#undef ASSOC_KIND_READER
};

AssocKindReaderFn find_assoc_kind_reader(std::string_view canonical) {
  for (const AssocKindRow& row : kAssocKindRows)
    if (row.canonical == canonical) return row.read;
  return nullptr;
}

}  // namespace

// Accepts the whole trimmed text or nothing: " 42 " gives 42, while "4.0", "12a" and a lone "-"
// give no value.
std::optional<std::int64_t> assoc_parse_i64(std::string_view text) {
  const std::string_view t = trim_unicode(text);
  if (t.empty()) return std::nullopt;
  std::size_t at = (t.front() == '+' || t.front() == '-') ? 1 : 0;
  if (at == t.size()) return std::nullopt;
  for (std::size_t i = at; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  return parse_decimal_i64(t);
}

std::optional<std::int32_t> assoc_parse_i32(std::string_view text) {
  const auto v = assoc_parse_i64(text);
  // Out-of-range values are refused and not wrapped: "2147483648" gives no value, which the
  // readers here then turn into 0.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<double> assoc_parse_f64(std::string_view text) { return parse_real(trim_unicode(text)); }

// --- PairCursor -----------------------------------------------------------------------------------

const AssocEntry* PairCursor::scan(std::int32_t code) {
  while (index_ < end_) {
    const AssocEntry& e = (*list_)[index_++];
    if (e.code == code) return &e;
  }
  return nullptr;
}

std::int32_t PairCursor::next_i32(std::int32_t code) {
  const AssocEntry* e = scan(code);
  return e ? assoc_parse_i32(e->text).value_or(0) : 0;
}

double PairCursor::next_f64(std::int32_t code) {
  const AssocEntry* e = scan(code);
  return e ? assoc_parse_f64(e->text).value_or(0.0) : 0.0;
}

Handle PairCursor::next_handle(std::int32_t code) {
  const AssocEntry* e = scan(code);
  return e ? parse_handle(e->text) : kNoHandle;
}

std::string PairCursor::next_string() {
  const AssocEntry* e = scan(1);
  return e ? e->text : std::string();
}

std::int64_t PairCursor::next_int64() {
  const AssocEntry* e = scan(160);
  return e ? assoc_parse_i64(e->text).value_or(0) : 0;
}

Vector3 PairCursor::next_point3(std::int32_t code) {
  Vector3 p;
  // The three reads must stay in this order, since each search starts after the previous hit. If
  // no 20 follows the x value, the search for it uses up the cursor and z becomes 0 as well.
  p.x = next_f64(code);
  p.y = next_f64(code + 10);
  p.z = next_f64(code + 20);
  return p;
}

const AssocEntry* PairCursor::next_of(std::int32_t a, std::int32_t b) {
  while (index_ < end_) {
    const AssocEntry& e = (*list_)[index_++];
    if (e.code == a || e.code == b) return &e;
  }
  return nullptr;
}

// Takes only entries directly at the cursor and stops before the first other code without
// consuming it. With no match the result is empty and the cursor stays put.
std::vector<std::string> PairCursor::take_string_run(std::int32_t code) {
  std::vector<std::string> out;
  while (at_code(code)) out.push_back((*list_)[index_++].text);
  return out;
}

std::vector<Handle> PairCursor::take_handle_run(std::int32_t code) {
  std::vector<Handle> out;
  while (at_code(code)) out.push_back(parse_handle((*list_)[index_++].text));
  return out;
}

std::size_t PairCursor::bounded_count(std::int64_t count, std::size_t cap) const {
  // Tested before the conversion to unsigned, which would turn -1 into a huge count.
  if (count <= 0) return 0;
  const auto n = static_cast<std::uint64_t>(count);
  return static_cast<std::size_t>(std::min<std::uint64_t>({n, cap, remaining()}));
}

// --- AssocRecord ----------------------------------------------------------------------------------

const AssocEntryList& AssocRecord::list(std::string_view subclass) const {
  const auto it = subclasses.find(subclass);
  return it == subclasses.end() ? kNoAssocEntries : it->second;
}

std::vector<std::string_view> AssocRecord::values(std::string_view subclass, std::int32_t code) const {
  std::vector<std::string_view> out;
  for (const AssocEntry& e : list(subclass))
    if (e.code == code) out.push_back(assoc_value_text(e));
  return out;
}

std::int32_t AssocRecord::i32_at(std::string_view subclass, std::int32_t code, std::size_t index) const {
  const AssocEntry* e = assoc_entry_at(list(subclass), code, index);
  return e ? assoc_parse_i32(e->text).value_or(0) : 0;
}

double AssocRecord::f64_at(std::string_view subclass, std::int32_t code, std::size_t index) const {
  const AssocEntry* e = assoc_entry_at(list(subclass), code, index);
  return e ? assoc_parse_f64(e->text).value_or(0.0) : 0.0;
}

Handle AssocRecord::handle_at(std::string_view subclass, std::int32_t code, std::size_t index) const {
  const AssocEntry* e = assoc_entry_at(list(subclass), code, index);
  return e ? parse_handle(e->text) : kNoHandle;
}

Vector3 AssocRecord::first_point3(std::string_view subclass, std::int32_t code) const {
  return Vector3{f64_at(subclass, code, 0), f64_at(subclass, code + 10, 0), f64_at(subclass, code + 20, 0)};
}

std::string AssocRecord::dim_body_text() const {
  const AssocEntry* e = assoc_entry_at(list("AcDbImpAssocDimDependencyBodyBase"), 1, 0);
  return e ? e->text : std::string();
}

// --- collection ------------------------------------------------------------------------------------

Result<void> collect_assoc_record(SectionReader& sr, AssocRecord& rec) {
  std::string subclass;
  // The frame is read pair by pair here, not by the frame reader: the pairs of another
  // application's group are this record's values, kept, where the frame reader passes over them.
  std::string group;
  bool owner_taken = false;
  AssocEntryList* current = nullptr;  // the list of `subclass`, made when first stored into
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) return {};
    DxfCodePair& p = **next;
    bool store = false;
    switch (p.code) {
      // The code-0 pair opens the next record, so it goes back to the stream for whoever reads
      // that one.
      case 0: sr.stream.push_back(std::move(p)); return {};
      case 5: rec.handle = parse_handle(p.value); break;
      case 100:
        // Only the name changes here. A marker that appears twice adds to the same list, and one
        // without stored pairs makes no list, so `has` is false for it.
        subclass = p.value;
        current = nullptr;
        break;
      case 102: group = p.value; break;
      case 330:
        // A 330 has three roles: a reactor inside the reactors group, the owner when it is the
        // first one before any marker and outside a group, and otherwise plain data of the current
        // subclass.
        if (group == "{ACAD_REACTORS") {
          rec.reactors.push_back(parse_handle(p.value));
        } else if (!owner_taken && group.empty() && subclass.empty()) {
          rec.owner = parse_handle(p.value);
          owner_taken = true;
        } else {
          store = true;
        }
        break;
      case 360:
        if (group == "{ACAD_XDICTIONARY") rec.xdictionary = parse_handle(p.value);
        else store = true;
        break;
      default: store = true; break;
    }
    if (store) {
      // References into an unordered_map survive a rehash, so the pointer stays good until the
      // next marker resets it.
      if (current == nullptr) current = &rec.subclasses[subclass];
      current->push_back(AssocEntry{p.code, std::move(p.value)});
    }
    // A one-byte "}..." closes the group; a longer text that begins with "}" does not.
    if (group.size() == 1 && group.front() == '}') group.clear();
  }
}

// --- the reader ------------------------------------------------------------------------------------

ObjectReadResult read_associative_object(SectionReader& sr, const ObjectReadInput& in) {
  const std::string canonical = objects::associative_canonical_name(in.record_name);
  // Names outside 8 to 33 bytes skip the table search, so a longer name added to the table would
  // not be found unless this bound grows too.
  const AssocKindReaderFn read = canonical.size() < 8 || canonical.size() > 33 ? nullptr : find_assoc_kind_reader(canonical);
  // A name the model has no kind for is kept with its pairs, said so, rather than half-read.
  if (read == nullptr) return read_unsupported_object(sr, in);
  // No pair has been read up to here, which leaves the whole record in the stream for the
  // unsupported path above.
  AssocRecord rec;
  if (auto r = collect_assoc_record(sr, rec); !r) return Unexpected(r.error());
  objects::AssociativeObject o;
  o.handle = rec.handle;
  o.owner = rec.owner;
  o.reactors = rec.reactors;
  o.xdictionary_handle = rec.xdictionary;
  o.dxf_name = std::string(in.record_name);
  const auto cpp = objects::associative_cpp_class_name(in.record_name);
  o.class_name = cpp ? std::string(*cpp) : std::string("AcDbObject");
  o.dxf_version = static_cast<DxfVersion>(in.dxf_version);
  // The input refers to the local record and name, so a kind reader must copy what it keeps.
  o.data = read(AssocKindInput{rec, canonical, in.dxf_version, in.doc, rec.handle});
  return boxed_object(std::move(o));
}

}  // namespace drevanto::io::dxf::reader
