/*
 * Builds typed extended-data values, reads them back and merges records of them by application
 * name. Each factory sets the kind together with the matching variant alternative, and the readers
 * test one or the other, falling back to an empty or zero value. A merge takes the stored record
 * out of the list, patches its values either as one brace group or kind by kind, and appends the
 * result, so record order changes while unmatched values stay.
 */
#include "xdata/extended_data.hpp"

#include <algorithm>

namespace drevanto::xdata {

std::int32_t group_code(XDataKind kind) {
  switch (kind) {
    case XDataKind::String: return 1000;
    case XDataKind::ControlString: return 1002;
    case XDataKind::LayerName: return 1003;
    case XDataKind::BinaryChunk: return 1004;
    case XDataKind::Handle: return 1005;
    case XDataKind::Point: return 1010;
    case XDataKind::WorldPosition: return 1011;
    case XDataKind::WorldDisplacement: return 1012;
    case XDataKind::WorldDirection: return 1013;
    case XDataKind::Real: return 1040;
    case XDataKind::Distance: return 1041;
    case XDataKind::ScaleFactor: return 1042;
    case XDataKind::Int16: return 1070;
    case XDataKind::Int32: return 1071;
  }
  // Reached only for a number outside the enumerators, which is then coded like a string.
  return 1000;
}

XDataValue XDataValue::binary(std::vector<std::uint8_t> bytes) {
  XDataValue v(XDataKind::BinaryChunk);
  v.payload_ = std::move(bytes);
  return v;
}

XDataValue XDataValue::handle(drevanto::Handle h) {
  XDataValue v(XDataKind::Handle);
  v.payload_ = std::uint64_t{h};
  return v;
}

XDataValue XDataValue::int16(std::int16_t i) {
  XDataValue v(XDataKind::Int16);
  // -2 is stored as 0xFFFFFFFFFFFFFFFE, and int16_value() narrows that back to -2.
  v.payload_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(i));
  return v;
}

XDataValue XDataValue::int32(std::int32_t i) {
  XDataValue v(XDataKind::Int32);
  v.payload_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(i));
  return v;
}

XDataValue XDataValue::point(const Vector3& p, XDataKind kind) {
  // The kind has to agree with the payload, or the value would carry a group code that does not
  // fit its vector.
  switch (kind) {
    case XDataKind::Point:
    case XDataKind::WorldPosition:
    case XDataKind::WorldDisplacement:
    case XDataKind::WorldDirection:
      break;
    default:
      kind = XDataKind::Point;
  }
  XDataValue v(kind);
  v.payload_ = p;
  return v;
}

XDataValue XDataValue::real(double d, XDataKind kind) {
  switch (kind) {
    case XDataKind::Real:
    case XDataKind::Distance:
    case XDataKind::ScaleFactor:
      break;
    default:
      kind = XDataKind::Real;
  }
  XDataValue v(kind);
  v.payload_ = d;
  return v;
}

std::string_view XDataValue::text() const {
  const auto* text = std::get_if<std::string>(&payload_);
  // The view points into this value's own string, so it must not outlive the value or a change to
  // it.
  return text != nullptr ? std::string_view(*text) : std::string_view();
}
const std::vector<std::uint8_t>& XDataValue::bytes() const {
  // A static empty vector gives the returned reference something that outlives the call.
  static const std::vector<std::uint8_t> kNone;
  const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&payload_);
  return bytes != nullptr ? *bytes : kNone;
}
std::uint64_t XDataValue::number() const {
  const auto* n = std::get_if<std::uint64_t>(&payload_);
  return n != nullptr ? *n : 0;
}
// Integers share the uint64 alternative with handles; without the kind test an Int16 of 5 would
// read as handle 5.
drevanto::Handle XDataValue::handle_value() const { return kind_ == XDataKind::Handle ? number() : 0; }
Vector3 XDataValue::point_value() const {
  const auto* p = std::get_if<Vector3>(&payload_);
  return p != nullptr ? *p : Vector3{};
}
double XDataValue::real_value() const {
  const auto* d = std::get_if<double>(&payload_);
  return d != nullptr ? *d : 0.0;
}
std::int16_t XDataValue::int16_value() const {
  return kind_ == XDataKind::Int16 ? static_cast<std::int16_t>(static_cast<std::int64_t>(number())) : 0;
}
std::int32_t XDataValue::int32_value() const {
  return kind_ == XDataKind::Int32 ? static_cast<std::int32_t>(static_cast<std::int64_t>(number())) : 0;
}

bool XDataValue::is_control(char brace) const {
  if (kind_ != XDataKind::ControlString) return false;
  const std::string_view t = text();
  return t.size() == 1 && t[0] == brace;
}

const ExtendedDataRecord* ExtendedData::get_record(std::string_view application) const {
  for (const auto& r : records)
    if (r.application_name == application) return &r;
  return nullptr;
}

// The pointer leads into the records vector, so adding or removing a record can invalidate it.
ExtendedDataRecord* ExtendedData::get_record_mut(std::string_view application) {
  for (auto& r : records)
    if (r.application_name == application) return &r;
  return nullptr;
}

std::optional<ExtendedDataRecord> ExtendedData::remove_record(std::string_view application) {
  auto it = std::find_if(records.begin(), records.end(),
                         [&](const ExtendedDataRecord& r) { return r.application_name == application; });
  if (it == records.end()) return std::nullopt;
  std::optional<ExtendedDataRecord> out(std::move(*it));
  records.erase(it);
  return out;
}

namespace {

// Replaces the stored brace group under the modelled key; false when there is no closed group.
bool merge_brace_group(std::vector<XDataValue>& stored, const std::vector<XDataValue>& modeled) {
  // The key must match in kind and text; a layer name with the same text is not taken for it.
  auto key = std::find(stored.begin(), stored.end(), modeled[0]);
  if (key == stored.end()) return false;
  // Nested groups are counted: for key { 1 { } 5 } the depth runs 1, 2, 1, 0, and the outer brace
  // ends the range.
  int depth = 0;
  for (auto it = key + 1; it != stored.end(); ++it) {
    if (it->is_control('{')) {
      ++depth;
    } else if (it->is_control('}')) {
      --depth;
      if (depth == 0) {
        // The erase invalidates both iterators, so the insertion relies on the position it
        // returns.
        const auto at = stored.erase(key, it + 1);
        stored.insert(at, modeled.begin(), modeled.end());
        return true;
      }
    }
  }
  return false;
}

void merge_by_kind(std::vector<XDataValue>& stored, const std::vector<XDataValue>& modeled) {
  // The cursor only moves forward, so two modelled Int16 values overwrite two different stored
  // ones: [a, 1, 2] merged with 7 and 8 gives [a, 7, 8].
  std::size_t cursor = 0;
  for (const auto& m : modeled) {
    std::size_t i = cursor;
    while (i < stored.size() && stored[i].kind() != m.kind()) ++i;
    if (i < stored.size()) {
      stored[i] = m;
      cursor = i + 1;
    } else {
      stored.push_back(m);
      // After one append the search starts at the end, so the remaining modelled values are
      // appended too and keep their order.
      cursor = stored.size();
    }
  }
}

}  // namespace

void ExtendedData::merge_modeled_record(ExtendedDataRecord modeled) {
  ExtendedDataRecord merged;
  if (auto stored = remove_record(modeled.application_name)) {
    merged = std::move(*stored);
  } else {
    merged.application_name = modeled.application_name;
  }
  auto& s = merged.values;
  const auto& m = modeled.values;
  if (!m.empty()) {
    // The size test guards m[1]; a single value is merged by kind.
    if (m.size() >= 2 && m[1].is_control('{')) {
      if (!merge_brace_group(s, m)) s.insert(s.end(), m.begin(), m.end());
    } else {
      merge_by_kind(s, m);
    }
  }
  records.push_back(std::move(merged));
}

std::vector<XDataValue> design_center_units_values(std::int16_t units) {
  return {XDataValue::string("DesignCenter Data"), XDataValue::control("{"), XDataValue::int16(1),
          XDataValue::int16(units), XDataValue::control("}")};
}

}  // namespace drevanto::xdata
