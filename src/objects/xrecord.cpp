/*
 * Maps DXF group codes to value types, builds and compares typed xrecord entries, and derives an
 * xrecord's references from them. Each factory sets the code, the kind and the one value that
 * belongs to that kind, and equality relies on this pairing to pick the member it reads.
 * get_references only collects, while synchronize_object_references replaces the stored list, so
 * it has to be called again after entries change.
 */
#include "objects/xrecord.hpp"

#include <algorithm>

namespace drevanto::objects {

// The ranges don't overlap, so the order of the tests doesn't affect the result; a new range has
// to keep it that way. Codes in the gaps, such as 103 or 200, give Unknown.
XRecordValueType xrecord_value_type_from_code(std::int32_t c) {
  using T = XRecordValueType;
  auto in = [c](std::int32_t lo, std::int32_t hi) { return c >= lo && c <= hi; };
  if (c < 0) return T::Handle;
  if (c == 5 || c == 105 || c == 1005) return T::Handle;
  if (c == 1004) return T::Binary;
  if (c == 1070) return T::Int16;
  if (c == 1071) return T::Int32;
  if (c == 999) return T::String;
  if (in(480, 481) || in(320, 329)) return T::Handle;
  if (in(330, 369)) return T::ObjectId;
  if (in(390, 399)) return T::Handle;
  if (in(0, 4) || in(6, 9)) return T::String;
  if (in(100, 102) || in(300, 309) || in(410, 419) || in(430, 439) || in(470, 479) || in(1000, 1003))
    return T::String;
  // Whole bands count as points, so 20 and 30 give Point3D just as 10 does.
  if (in(10, 37) || in(110, 139) || in(210, 269) || in(1010, 1039) || in(1043, 1069)) return T::Point3D;
  if (in(38, 59) || in(140, 149) || in(460, 469) || in(1040, 1042)) return T::Double;
  if (in(280, 289)) return T::Byte;
  if (in(60, 79) || in(170, 179) || in(270, 279) || in(370, 389) || in(400, 409)) return T::Int16;
  if (in(80, 99) || in(420, 429) || in(440, 459)) return T::Int32;
  if (in(150, 169)) return T::Int64;
  if (in(290, 299)) return T::Bool;
  if (in(310, 319)) return T::Binary;
  return T::Unknown;
}

XRecordEntry XRecordEntry::make_text(std::int32_t code, std::string t) {
  XRecordEntry e;
  e.code = code;
  e.kind = XRecordValueKind::Text;
  e.text = std::move(t);
  return e;
}

XRecordEntry XRecordEntry::make_double(std::int32_t code, double v) {
  XRecordEntry e;
  e.code = code;
  e.kind = XRecordValueKind::Double;
  e.real = v;
  return e;
}

// The kind is not checked: it has to be one of the integer kinds or Bool, since equality picks the
// union member by it. The value stays 64 bits wide whatever the kind.
XRecordEntry XRecordEntry::make_int(std::int32_t code, XRecordValueKind kind, std::int64_t v) {
  XRecordEntry e;
  e.code = code;
  e.kind = kind;
  e.integer = v;
  return e;
}

XRecordEntry XRecordEntry::make_handle(std::int32_t code, Handle h) {
  XRecordEntry e;
  e.code = code;
  e.kind = XRecordValueKind::Handle;
  e.handle = h;
  return e;
}

XRecordEntry XRecordEntry::make_point(std::int32_t code, const Vector3& p) {
  XRecordEntry e;
  e.code = code;
  e.kind = XRecordValueKind::Point;
  e.point = p;
  return e;
}

bool operator==(const XRecordEntry& a, const XRecordEntry& b) {
  if (a.code != b.code || a.kind != b.kind || a.text != b.text || a.binary_ != b.binary_) return false;
  // Both kinds are equal by now, so a.kind tells which union member to read on either side.
  switch (a.kind) {
    case XRecordValueKind::Double: return a.real == b.real;
    case XRecordValueKind::Int16:
    case XRecordValueKind::Int32:
    case XRecordValueKind::Int64:
    case XRecordValueKind::Byte:
    case XRecordValueKind::Bool: return a.integer == b.integer;
    case XRecordValueKind::Handle: return a.handle == b.handle;
    case XRecordValueKind::Point: return a.point == b.point;
    case XRecordValueKind::Text:
    // Text and bytes were already compared above.
    case XRecordValueKind::Binary: return true;
  }
  return true;
}

XRecordEntry XRecordEntry::make_binary(std::int32_t code, std::vector<std::uint8_t> b) {
  XRecordEntry e;
  e.code = code;
  e.kind = XRecordValueKind::Binary;
  if (!b.empty()) e.binary_ = std::move(b);
  return e;
}

std::vector<Handle> XRecord::get_references() const {
  std::vector<Handle> out;
  for (const auto& e : entries)
    if (e.kind == XRecordValueKind::Handle) out.push_back(e.handle);
  for (const auto& r : object_references) out.push_back(r.handle);
  // Sorting comes first because unique drops only neighbouring repeats: 7, 3, 7 becomes 3, 7, 7
  // and then 3, 7.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void XRecord::synchronize_object_references() {
  std::vector<ObjectReference> rebuilt;
  for (const auto& e : entries) {
    // Skipped entries don't advance the position used below, which counts only the entries kept.
    if (e.code < 330 || e.code > 369 || e.kind != XRecordValueKind::Handle) continue;
    const std::size_t d = rebuilt.size();
    ReferenceKind kind;
    // An existing kind is matched by position, not by handle, and wins over the code. With one old
    // reference and entries of codes 340 and 350, the first keeps the old kind and the second
    // becomes SoftOwner.
    if (d < object_references.size()) {
      kind = object_references[d].kind;
    } else if (e.code <= 339) {
      kind = ReferenceKind::SoftPointer;
    } else if (e.code <= 349) {
      kind = ReferenceKind::HardPointer;
    } else if (e.code <= 359) {
      kind = ReferenceKind::SoftOwner;
    } else {
      kind = ReferenceKind::HardOwner;
    }
    rebuilt.push_back({e.handle, kind});
  }
  // Replaced only after the loop, which still reads the old kinds. Old references beyond the last
  // matching entry are dropped.
  object_references = std::move(rebuilt);
  references_synced = 0;
}

}  // namespace drevanto::objects
