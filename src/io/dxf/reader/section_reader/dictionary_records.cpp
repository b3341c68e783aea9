// The named-object tree: dictionaries (plain and with a default entry), dictionary variables and
// xrecords.
#include <optional>
#include <string>

#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/all.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// The value as read (not trimmed): optional "+", hexadecimal digits, within 64 bits.
std::optional<Handle> dictionary_strict_handle(const DxfCodePair& p) { return parse_hex_u64(p.value); }

// A pair read as bool counts as a number too. Any other value gives nothing, which lets a caller
// tell an unusable value from a zero.
std::optional<std::int16_t> dictionary_int16(const DxfCodePair& p) {
  if (!(p.is_integer() || p.is_bool())) return std::nullopt;
  return p.as_int16();
}

// Keeps the low byte only: 257 becomes 1 and -1 becomes 255.
std::uint8_t dictionary_merge_style(std::int16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The parts both dictionary kinds read alike: 3 names the pending entry, 281 the merge style.
struct PendingEntryName {
  // Set by a 3 and cleared by the next 350 or 360. An empty string is still a name; only an unset
  // optional means that no entry is pending.
  std::optional<std::string> name;
};

}  // namespace

// An entry is spread over two pairs, the name in a 3 and then the handle in a 350 or 360, so the
// name waits in `pending` between two calls of the lambda. A read or frame error returns no
// dictionary, while an unusable value only skips its own pair.
ObjectReadResult read_dictionary_object(SectionReader& sr, const ObjectReadInput&) {
  objects::Dictionary d = objects::Dictionary::make(0, 0);
  PendingEntryName pending;
  ObjectFrameReader frame(ObjectFrameReader::HandleText::Exact);
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, d);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      // A second 3 before a handle replaces the earlier name, which then yields no entry.
      case 3: pending.name = p.value; break;
      case 280:
        // Entries look at this flag as they are read, so it affects the ownership marks of entries
        // that follow it and not those already added.
        if (const auto v = dictionary_int16(p)) d.hard_owner = *v != 0;
        break;
      case 281:
        if (const auto v = dictionary_int16(p)) d.merge_style = dictionary_merge_style(*v);
        break;
      case 350:
      case 360: {
        // A handle with no name before it has nothing to attach to and is skipped.
        if (!pending.name) break;
        std::string name = std::move(*pending.name);
        // Cleared before the handle is checked, so a name with a bad handle is used up and the
        // next handle cannot be filed under it. Moving the string out does not unset the optional
        // by itself.
        pending.name.reset();
        const auto h = dictionary_strict_handle(p);
        if (!h) break;
        // Any one of three things marks the entry as hard owned: its own code 360, the flag of the
        // whole dictionary, or a key that is hard owned by convention. The mark has to be set here
        // because the next step moves the name away.
        if (p.code == 360 || d.hard_owner || objects::DictionaryFields::is_canonical_hard_owner_key(name))
          d.set_entry_hard_owner(name, true);
        d.add_entry(std::move(name), *h);
        break;
      }
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(d));
}

// Follows the same name and handle pairing as the plain dictionary and adds the default entry. It
// does not mark ownership per entry, so 350 and 360 are treated alike.
ObjectReadResult read_dictionary_with_default_object(SectionReader& sr, const ObjectReadInput&) {
  objects::DictionaryWithDefault d = objects::DictionaryWithDefault::make(0, 0);
  PendingEntryName pending;
  bool default_taken = false;
  ObjectFrameReader frame(ObjectFrameReader::HandleText::Exact);
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, d);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 3: pending.name = p.value; break;
      case 280: {
        const auto v = dictionary_int16(p);
        // A value that does not convert sets the flag to false here, whereas the plain dictionary
        // keeps what it had.
        d.hard_owner = v && *v != 0;
        break;
      }
      case 281:
        if (const auto v = dictionary_int16(p)) d.merge_style = dictionary_merge_style(*v);
        break;
      case 340:
        // A 340 between a name and its handle is not taken as the default and leaves the name
        // pending. Once a default has been accepted, later ones are ignored.
        if (pending.name || default_taken) break;
        // A handle that fails to parse leaves default_taken false, so a later 340 can still supply
        // the default.
        if (const auto h = dictionary_strict_handle(p)) {
          d.default_entry = *h;
          default_taken = true;
        }
        break;
      case 350:
      case 360: {
        if (!pending.name) break;
        std::string name = std::move(*pending.name);
        pending.name.reset();
        if (const auto h = dictionary_strict_handle(p)) d.add_entry(std::move(name), *h);
        break;
      }
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(d));
}

// Each field takes the last usable value in the record; a missing group leaves the member at its
// initial value.
ObjectReadResult read_dictionary_variable_object(SectionReader& sr, const ObjectReadInput&) {
  objects::DictionaryVariable v;
  ObjectFrameReader frame(ObjectFrameReader::HandleText::Exact);
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, v);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    switch (p.code) {
      case 1: v.value = p.value; break;
      case 280:
        if (const auto s = dictionary_int16(p)) v.schema = static_cast<std::uint8_t>(*s & 0xFF);
        break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(v));
}

namespace {

using objects::XRecordEntry;
using objects::XRecordValueKind;
using objects::XRecordValueType;

// The one caller passes codes 330 to 369, so the final return stands for 340 to 349.
objects::ReferenceKind xrecord_reference_kind(std::int32_t code) {
  if (code >= 350 && code <= 359) return objects::ReferenceKind::SoftOwner;
  if (code >= 360 && code <= 369) return objects::ReferenceKind::HardOwner;
  if (code >= 330 && code <= 339) return objects::ReferenceKind::SoftPointer;
  return objects::ReferenceKind::HardPointer;
}

// Both bounds are inclusive. A number outside them gives nothing instead of being clamped, so 300
// read as a byte is later kept as text.
std::optional<std::int64_t> xrecord_integer(std::string_view text, std::int64_t lo, std::int64_t hi) {
  std::string_view t = trim_unicode(text);
  const auto v = parse_decimal_i64(t);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

// Used for coordinates, where an unreadable number becomes 0.0 and the point survives; a plain
// double in that state is kept as text instead.
double xrecord_real_or_zero(const DxfCodePair& p) { return parse_real(trim_unicode(p.value)).value_or(0.0); }

// The typed entry of one pair, or none when its value does not convert (kept as text then).
std::optional<XRecordEntry> xrecord_typed_entry(const DxfCodePair& p, XRecordValueType type) {
  const std::int32_t c = p.code;
  switch (type) {
    case XRecordValueType::Double:
      if (const auto v = parse_real(trim_unicode(p.value))) return XRecordEntry::make_double(c, *v);
      return std::nullopt;
    case XRecordValueType::Byte: {
      const std::string_view t = trim_unicode(p.value);
      // Rejects the sign itself and not just negative numbers: "-0" would otherwise pass the range
      // check as 0 and lose its spelling.
      if (!t.empty() && t.front() == '-') return std::nullopt;
      if (const auto v = xrecord_integer(t, 0, 255)) return XRecordEntry::make_int(c, XRecordValueKind::Byte, *v);
      return std::nullopt;
    }
    case XRecordValueType::Int16:
      if (const auto v = xrecord_integer(p.value, INT16_MIN, INT16_MAX))
        return XRecordEntry::make_int(c, XRecordValueKind::Int16, *v);
      return std::nullopt;
    case XRecordValueType::Int32:
      if (const auto v = xrecord_integer(p.value, INT32_MIN, INT32_MAX))
        return XRecordEntry::make_int(c, XRecordValueKind::Int32, *v);
      return std::nullopt;
    case XRecordValueType::Int64:
      if (const auto v = xrecord_integer(p.value, INT64_MIN, INT64_MAX))
        return XRecordEntry::make_int(c, XRecordValueKind::Int64, *v);
      return std::nullopt;
    case XRecordValueType::Bool:
      // Any 32-bit integer is accepted and reduced to 0 or 1, so 5 is stored as 1.
      if (const auto v = xrecord_integer(p.value, INT32_MIN, INT32_MAX))
        return XRecordEntry::make_int(c, XRecordValueKind::Bool, *v != 0 ? 1 : 0);
      return std::nullopt;
    case XRecordValueType::Handle:
    case XRecordValueType::ObjectId:
    case XRecordValueType::SoftPointerId:
    case XRecordValueType::HardOwnerId: {
      // Trims surrounding space first, unlike the handles of dictionary entries.
      const auto h = parse_hex_u64(trim_unicode(p.value));
      if (!h) return std::nullopt;
      return XRecordEntry::make_handle(c, *h);
    }
    case XRecordValueType::Binary: {
      std::vector<std::uint8_t> bytes;
      append_hex_bytes(bytes, p.value);
      return XRecordEntry::make_binary(c, std::move(bytes));
    }
    default: return XRecordEntry::make_text(c, p.value);
  }
}

// The Y or Z of a point entry: the next pair when it has `code`, else it is given back.
Result<std::optional<double>> xrecord_coordinate(SectionReader& sr, std::int32_t code) {
  // Reads ahead in the stream from inside the handling of another pair. A missing coordinate and
  // the end of the stream both give an empty result, and only a read failure gives an error.
  auto next = sr.stream.read_pair();
  if (!next) return Unexpected(next.error());
  if (!*next) return std::optional<double>{};
  if ((*next)->code != code) {
    // The pair may be data of its own or the start of the next record, so the record loop must see
    // it again.
    sr.stream.push_back(std::move(**next));
    return std::optional<double>{};
  }
  return std::optional<double>{xrecord_real_or_zero(**next)};
}

}  // namespace

// Applies the same typing to pairs already in memory. Unlike the xrecord reader it leaves angles
// as written and collects no object references.
std::vector<objects::XRecordEntry> typed_groups(std::span<const DxfCodePair> pairs) {
  std::vector<XRecordEntry> out;
  // An upper bound, since a point folds up to three pairs into one entry.
  out.reserve(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const DxfCodePair& p = pairs[i];
    const XRecordValueType type = objects::xrecord_value_type_from_code(p.code);
    if (type == XRecordValueType::Point3D) {
      Vector3 point{xrecord_real_or_zero(p), 0.0, 0.0};
      // Codes 10, 20, 30 in a row give one entry with code 10. For 10 followed directly by 30, the
      // point keeps y and z at 0 and the 30 is handled as a pair of its own.
      if (i + 1 < pairs.size() && pairs[i + 1].code == p.code + 10) {
        point.y = xrecord_real_or_zero(pairs[++i]);
        if (i + 1 < pairs.size() && pairs[i + 1].code == p.code + 20) point.z = xrecord_real_or_zero(pairs[++i]);
      }
      out.push_back(XRecordEntry::make_point(p.code, point));
    } else if (auto e = xrecord_typed_entry(p, type)) {
      out.push_back(std::move(*e));
    } else {
      out.push_back(XRecordEntry::make_text(p.code, p.value));
    }
  }
  return out;
}

// Works in two phases split by the AcDbXrecord marker. Before it the frame sees each pair first
// and what it declines is stored as data; after it the frame is offered only a 5.
ObjectReadResult read_xrecord_object(SectionReader& sr, const ObjectReadInput&) {
  objects::XRecord x;
  // The frame comes before the subclass marker; after it every pair but a handle is data, a 102
  // or 330 included.
  ObjectFrameReader frame;
  bool in_body = false, first_280_seen = false;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    if (!in_body || p.code == 5) {
      auto framed = frame.take(sr, p, x);
      if (!framed) return Unexpected(framed.error());
      // A 5 stops here even if the frame did not claim it, so it does not become an entry.
      if (*framed || p.code == 5) return {};
    }
    switch (p.code) {
      case 100:
        // Other 100 pairs fall through and are stored as data like any other group.
        if (p.value == "AcDbXrecord") {
          in_body = true;
          return {};
        }
        break;
      case 280:
        // Only the first 280 carries the cloning flags; later ones belong to the data.
        if (first_280_seen) break;
        first_280_seen = true;
        // Values outside 0 to 5 become 0, so 7 is stored as 0. One that does not convert leaves
        // the flags unchanged, yet the pair is still used up.
        if (const auto v = dictionary_int16(p)) x.cloning_flags = *v >= 0 && *v <= 5 ? static_cast<std::uint8_t>(*v) : 0;
        return {};
      default: break;
    }
    const XRecordValueType type = objects::xrecord_value_type_from_code(p.code);
    if (type == XRecordValueType::Point3D) {
      Vector3 point{xrecord_real_or_zero(p), 0.0, 0.0};
      // The following pairs are fetched directly from the stream and bypass the frame. Z is looked
      // for only once Y was found, so a point may end after one or two pairs.
      auto y = xrecord_coordinate(sr, p.code + 10);
      if (!y) return Unexpected(y.error());
      if (*y) {
        point.y = **y;
        auto z = xrecord_coordinate(sr, p.code + 20);
        if (!z) return Unexpected(z.error());
        if (*z) point.z = **z;
      }
      x.entries.push_back(XRecordEntry::make_point(p.code, point));
      return {};
    }
    if (auto e = xrecord_typed_entry(p, type)) {
      // Angles are degrees in the file and radians in the model.
      if (e->kind == XRecordValueKind::Double && objects::is_xrecord_angle_code(e->code))
        e->real = radians_from_written_degrees(e->real);
      // Such a handle is recorded twice: here as a reference with its ownership kind, and below as
      // data at its place in the record. Handles with other codes stay data only.
      if (e->kind == XRecordValueKind::Handle && e->code >= 330 && e->code <= 369)
        x.object_references.push_back({e->handle, xrecord_reference_kind(e->code)});
      x.entries.push_back(std::move(*e));
    } else {
      // Keeps the raw text, so a value that does not fit its type is not lost.
      x.entries.push_back(XRecordEntry::make_text(p.code, std::move(p.value)));
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(x));
}

}  // namespace drevanto::io::dxf::reader
