/*
 * Turns one framed region of a drawing into DXF records. read_entities checks the bounds and
 * sentinels, walks the records by their stored length, checks each CRC and decodes the fields
 * common to most kinds. read_entity_body then reads what belongs to the kind, and read_xdata turns
 * extended data into pairs that are appended last. All of them draw on one forward-only cursor per
 * run of bytes, so the order of the reads is the file layout: a field read out of turn shifts
 * everything after it. The first error ends the region and no records are returned.
 */
#include "io/dwg/r12/r12_entities.hpp"

#include "io/dwg/r12/r12_tables.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace drevanto::io::dwg::r12 {
namespace {

using K = R12EntityKind;
// Indexed by the stored type byte. A slot the list does not fill stays an empty name, and slot 0
// is refused by entity_type_name.
constexpr std::array<std::string_view, 25> kTypeNames = [] {
  std::array<std::string_view, 25> t{};
#define R12_ENTITY(num, id, name) t[num] = name;
#include "io/dwg/r12/r12_entity_kinds.def"
#undef R12_ENTITY
  return t;
}();

std::unexpected<DxfError> truncated() { return std::unexpected(format_error("Truncated R12 entity")); }

// to_chars writes lower-case digits, so a to f are shifted by 32 to upper case: 0x1af becomes
// "1AF". There is no prefix or padding, and zero gives "0".
std::string hex_upper(std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::transform(buf, r.ptr, buf, [](char ch) { return static_cast<char>(ch >= 'a' && ch <= 'f' ? ch - 32 : ch); });
  return std::string(buf, r.ptr);
}

// Pair writers over one record's cursor. Reads past the end leave the cursor failed; every step
// that could fail on a value read after such a read checks the cursor first, so a truncation is
// always reported as one.
struct Body {
  // References only: the cursor, the record and the tables must outlive the Body. Reading through
  // it moves the caller's cursor.
  ByteCursor& c;
  EntityRecord& rec;
  const R12TableNames& names;
  const TextEncoding& enc;
  double elevation;

  void real(std::int32_t code) { rec.push_stored_real(code, c.f64()); }
  // Angles are stored in radians and DXF wants degrees: a stored pi/2 is written as 90.
  void angle(std::int32_t code) { rec.push_stored_real(code, c.f64() * kDegreesPerRadian); }
  void u8(std::int32_t code) { rec.push_int(code, c.u8()); }
  void i16(std::int32_t code) { rec.push_int(code, c.i16()); }
  void point3(std::int32_t code) {
    real(code);
    real(code + 10);
    real(code + 20);
  }
  // Only x and y are stored; z is the elevation from the record's common fields. Code 11 gives the
  // pairs 11, 21 and 31.
  void point2e(std::int32_t code) {
    real(code);
    real(code + 10);
    rec.push_real(code + 20, elevation);
  }
  // Two coordinates and z 0 when the flags say the points are flat.
  void point_f(std::int32_t code, bool flat) {
    // The flag decides how many bytes are consumed, 16 or 24, as well as the z value, so a wrong
    // flag would misplace the fields that follow.
    real(code);
    real(code + 10);
    if (flat) {
      rec.push_real(code + 20, 0.0);
    } else {
      real(code + 20);
    }
  }
  void extrusion() { point3(210); }
  void text(std::int32_t code) {
    // A 16-bit length comes first. Only NULs at the end are dropped; one inside the text stays.
    const auto n = c.u16();
    auto bytes = c.bytes(n);
    while (!bytes.empty() && bytes.back() == 0) bytes = bytes.first(bytes.size() - 1);
    rec.push_text(code, decode_bytes(enc, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
  // The index is read while the arguments are evaluated, before this body runs. The check
  // therefore covers that read too, and a cut-off record is not reported as a bad index.
  Result<void> name(std::int32_t code, const std::vector<std::string>& list, std::int32_t index) {
    if (c.failed()) return truncated();
    auto v = resolve_table_index(list, index);
    if (!v) return std::unexpected(v.error());
    rec.push_text(code, std::move(*v));
    return {};
  }
  Result<void> block_index(std::int32_t code) { return name(code, names.blocks, c.i16()); }
  Result<void> style_byte(std::int32_t code) {
    // The byte is signed: 0xFF is index -1, not 255.
    return name(code, names.text_styles, static_cast<std::int8_t>(c.u8()));
  }
};

constexpr bool has(std::uint32_t options, int bit) { return ((options >> bit) & 1u) != 0; }

// The optional fields shared by the three text kinds. TEXT starts them at option bit 0, the
// attribute kinds one bit higher: option value 0x0004 means an oblique angle (51) for TEXT but a
// real under code 41 for an attribute.
Result<void> text_tail(Body& b, K kind, std::uint32_t options) {
  const unsigned shift = kind == K::Text ? 0 : 1;
  const std::uint32_t o = options >> shift;
  // Rotation and oblique angle are angles for every kind with a text tail.
  if (has(o, 0)) b.angle(50);
  if (has(o, 1)) b.real(41);
  if (has(o, 2)) b.angle(51);
  if (has(o, 3))
    if (auto ok = b.style_byte(7); !ok) return ok;
  if (has(o, 4)) b.u8(71);
  if (has(o, 5)) b.u8(72);
  if (has(o, 6)) b.point2e(11);
  if (has(o, 7)) b.extrusion();
  // The same stored byte goes out under a different code: 73 for TEXT, 74 for the attribute kinds.
  if (has(o, 8)) b.u8(kind == K::Text ? 73 : 74);
  return {};
}

}  // namespace

// Expects the type byte without the erased bit 0x80; with it set the value is past the table and
// gives none.
std::optional<std::string_view> entity_type_name(std::uint8_t type) {
  if (type == 0 || type >= kTypeNames.size()) return std::nullopt;
  return kTypeNames[type];
}

// The cursor must stand just after the common fields. Each kind reads its fixed fields first and
// then the optional ones its option bits announce, in stored order, which is not always the order
// of the DXF codes. Bytes left over at the end are not an error.
Result<void> read_entity_body(ByteCursor& c, EntityRecord& rec, R12EntityKind kind, const R12TableNames& names,
                              std::uint16_t options, std::uint8_t flags, double elevation,
                              const TextEncoding& encoding) {
  Body b{c, rec, names, encoding, elevation};
  // Flag 0x04 has two meanings. For the kinds read with point_f it says that z is not stored; for
  // the others it says that an elevation was stored among the common fields, and that arrives here
  // as a parameter.
  const bool flat = (flags & 0x04) != 0;
  const auto o = [&](int bit) { return has(options, bit); };
  Result<void> ok;
  switch (kind) {
    case K::Line:
    case K::Line3d:
      b.point_f(10, flat);
      b.point_f(11, flat);
      if (o(0)) b.extrusion();
      break;
    case K::Point:
      b.point_f(10, flat);
      if (o(0)) b.extrusion();
      if (o(1)) b.angle(50);
      break;
    case K::Circle:
    case K::Arc:
      b.point2e(10);
      b.real(40);
      if (kind == K::Arc) {
        b.angle(50);
        b.angle(51);
      }
      if (o(0)) b.extrusion();
      if (o(1)) b.real(38);
      break;
    case K::Solid:
    case K::Trace:
      b.point2e(10);
      b.point2e(11);
      b.point2e(12);
      b.point2e(13);
      if (o(0)) b.extrusion();
      if (o(1)) b.real(38);
      break;
    case K::Shape: {
      b.point2e(10);
      b.real(40);
      // One stored byte feeds two pairs, so it is read once into a variable; a second read would
      // take the next field's byte.
      const auto number = c.u8();
      rec.push_int(70, number);
      rec.push_int(2, number);
      if (o(0)) b.angle(50);
      if (o(1)) ok = b.style_byte(7);
      // A style that cannot be resolved ends the record here, before later reads go on with it.
      if (!ok) return ok;
      if (o(2)) b.real(41);
      if (o(3)) b.angle(51);
      break;
    }
    case K::Text:
    case K::AttDef:
    case K::Attrib:
      b.point2e(10);
      b.real(40);
      b.text(1);
      // The stored order is 1, then 3 for an ATTDEF alone, then 2 and the flags under 70.
      if (kind == K::AttDef) b.text(3);
      if (kind != K::Text) {
        b.text(2);
        b.u8(70);
      }
      ok = text_tail(b, kind, options);
      break;
    case K::Insert:
      // The block index precedes the insertion point, so a bad index fails before any coordinate
      // is read.
      ok = b.block_index(2);
      if (!ok) return ok;
      b.point2e(10);
      if (o(0)) b.real(41);
      if (o(1)) b.real(42);
      if (o(2)) b.angle(50);
      if (o(3)) b.real(43);
      if (o(4)) b.i16(70);
      if (o(5)) b.i16(71);
      if (o(6)) b.real(44);
      if (o(7)) b.real(45);
      if (o(8)) b.extrusion();
      break;
    case K::Block:
      b.point2e(10);
      if (o(1)) b.text(1);
      if (o(2)) b.text(2);
      break;
    case K::Load: b.text(1); break;
    case K::Repeat:
    case K::EndBlock: break;
    case K::EndRepeat:
      b.i16(70);
      b.i16(71);
      b.real(40);
      b.real(41);
      break;
    // The four bytes give no pair, but skipping them still lets a record that is too short fail
    // the check at the end.
    case K::SeqEnd: c.skip(4); break;
    case K::Polyline:
      // Nothing is read for x and y: a polyline header carries a dummy point whose z alone, the
      // elevation, has a meaning.
      rec.push_text(10, "0");
      rec.push_text(20, "0");
      rec.push_real(30, elevation);
      if (o(0)) b.u8(70);
      if (o(1)) b.real(40);
      if (o(2)) b.real(41);
      if (o(3)) b.extrusion();
      // Bits 4 to 8 map to codes 71 to 75 in turn: bit 6 gives code 73.
      for (int bit = 4; bit <= 8; ++bit)
        if (o(bit)) b.i16(71 + (bit - 4));
      break;
    case K::Vertex:
      // Bit 14 says that no location is stored. Zeros keep the point present in the output, and no
      // bytes are consumed for it.
      if (o(14)) {
        rec.push_text(10, "0");
        rec.push_text(20, "0");
        rec.push_text(30, "0");
      } else {
        b.point2e(10);
      }
      if (o(0)) b.real(40);
      if (o(1)) b.real(41);
      if (o(2)) b.real(42);
      if (o(3)) b.u8(70);
      if (o(4)) b.angle(50);
      // One bit further along than in a polyline: bits 5 to 8 map to codes 71 to 74.
      for (int bit = 5; bit <= 8; ++bit)
        if (o(bit)) b.i16(71 + (bit - 5));
      break;
    case K::Face3d:
      // Four corners under 10 to 13; each adds 10 and 20 for y and z, so the last uses 13, 23 and
      // 33.
      for (std::int32_t code = 10; code <= 13; ++code) b.point_f(code, flat);
      if (o(0)) b.i16(70);
      break;
    case K::Dimension:
      ok = b.block_index(2);
      if (!ok) return ok;
      b.point3(10);
      b.real(11);
      b.real(21);
      rec.push_real(31, elevation);
      if (o(0)) b.point2e(12);
      if (o(1)) b.u8(70);
      if (o(2)) b.text(1);
      if (o(3)) b.point3(13);
      if (o(4)) b.point3(14);
      if (o(5)) b.point3(15);
      if (o(6)) b.point2e(16);
      if (o(7)) b.real(40);
      if (o(8)) b.angle(50);
      if (o(9)) b.angle(52);
      if (o(10)) b.angle(53);
      if (o(14)) b.extrusion();
      // The dimension style index is 16 bits wide, unlike the one-byte text style index, and comes
      // last in the record.
      if (o(15)) ok = b.name(3, names.dim_styles, c.i16());
      break;
    case K::Viewport:
      b.point3(10);
      b.real(40);
      b.real(41);
      b.i16(69);
      // Not read from the record: a fixed 1 is written.
      rec.push_int(68, 1);
      break;
    case K::Jump: break;  // complete before its body
  }
  if (!ok) return ok;
  // Most reads above are not checked one by one. Pairs made after a failed read may already be in
  // the record, but the error makes read_entities drop it.
  if (c.failed()) return truncated();
  return {};
}

// Each item is a type byte followed by a payload whose size the type fixes or a length byte gives.
// The DXF code is 1000 plus the type, except for the points, which take three codes.
Result<void> read_xdata(std::span<const std::uint8_t> bytes, EntityRecord& rec, const R12TableNames& names,
                        const TextEncoding& encoding) {
  ByteCursor c(bytes);
  static constexpr char kHex[] = "0123456789ABCDEF";
  while (c.remaining() > 0) {
    const auto type = c.u8();
    const auto real = [&](std::int32_t code) { rec.push_stored_real(code, c.f64()); };
    const auto name = [&](std::int32_t code, const std::vector<std::string>& list) -> Result<void> {
      const auto index = c.i16();
      if (c.failed()) return truncated();
      auto v = resolve_table_index(list, index);
      if (!v) return std::unexpected(v.error());
      rec.push_text(code, std::move(*v));
      return {};
    };
    Result<void> ok;
    switch (type) {
      case 0: {
        // One length byte here, against the two bytes Body::text reads for entity texts.
        const auto n = c.u8();
        const auto s = c.bytes(n);
        rec.push_text(1000, decode_bytes(encoding, std::string_view(reinterpret_cast<const char*>(s.data()), s.size())));
        break;
      }
      case 1: ok = name(1001, names.applications); break;
      // Zero opens a group; any other value closes one.
      case 2: rec.push_text(1002, c.u8() == 0 ? "{" : "}"); break;
      case 3: ok = name(1003, names.layers); break;
      // Binary data becomes two hex digits a byte: 0A FF is written as "0AFF".
      case 4: {
        const auto n = c.u8();
        std::string hex;
        hex.reserve(std::size_t{n} * 2);
        for (const auto b : c.bytes(n)) {
          hex.push_back(kHex[b >> 4]);
          hex.push_back(kHex[b & 0xF]);
        }
        rec.push_text(1004, std::move(hex));
        break;
      }
      // Handles in extended data take a fixed eight bytes, high byte first, with no length byte as
      // the entity's own handle has.
      case 5: rec.push_text(1005, hex_upper(c.be(8))); break;
      case 10:
      case 11:
      case 12:
      case 13:
        // Type 11 gives the codes 1011, 1021 and 1031.
        real(1000 + type);
        real(1010 + type);
        real(1020 + type);
        break;
      case 40:
      case 41:
      case 42: real(1000 + type); break;
      case 70: rec.push_int(1070, c.i16()); break;
      case 71: rec.push_int(1071, c.i32()); break;
      // The size of an unknown item cannot be told, so there is no way to step over it to the next
      // one.
      default: return std::unexpected(format_error("Unknown R12 XDATA item " + std::to_string(type)));
    }
    if (!ok) return ok;
    if (c.failed()) return truncated();
  }
  return {};
}

Result<std::vector<RegionRecord>> read_entities(std::span<const std::uint8_t> file, const RegionFrame& f,
                                                const R12TableNames& names, const TextEncoding& encoding) {
  std::vector<RegionRecord> out;
  // An empty region is accepted before its start or sentinels are looked at.
  if (f.size == 0) return out;
  if (f.start < f.prelude) return std::unexpected(format_error("AC1009 section starts before file"));
  // start + size + 16 in 64 bits, in the remaining-room form.
  if (f.start > file.size() || std::uint64_t{f.size} + 16 > file.size() - f.start)
    return std::unexpected(format_error("AC1009 section exceeds file bounds"));
  // The opening sentinel lies in the 16 bytes before the start, so the frame's prelude has to be
  // at least 16 for this offset to stay in the file.
  const auto before = file.subspan(f.start - 16, 16);
  const auto after = file.subspan(std::size_t{f.start} + f.size, 16);
  bool sentinels_ok = std::equal(before.begin(), before.end(), f.start_sentinel.begin());
  // The closing sentinel is the opening one with every bit inverted: a first byte of 0x72 must be
  // answered by 0x8D.
  for (std::size_t i = 0; i < 16 && sentinels_ok; ++i)
    sentinels_ok = after[i] == static_cast<std::uint8_t>(f.start_sentinel[i] ^ 0xFF);
  if (!sentinels_ok) {
    const auto hex = [](std::uint64_t v) { return "0x" + [&] {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
      return std::string(buf, r.ptr);
    }(); };
    return std::unexpected(format_error("Invalid AC1009 section sentinels at field_start=" + hex(f.start) +
                                        ", content_size=" + hex(f.size) + ", prelude=" + std::to_string(f.prelude) +
                                        ", section_len=" + std::to_string(std::uint64_t{f.prelude} + f.size + 16)));
  }
  const auto region = file.subspan(f.start, f.size);
  const std::size_t size = region.size();
  std::size_t o = 0;
  while (o < size) {
    if (4 > size - o) return std::unexpected(format_error("Truncated R12 entity header"));
    const std::uint8_t type = region[o];
    const std::uint8_t flags = region[o + 1];
    // Little-endian, and it counts the whole record, the four header bytes and the CRC included.
    const std::size_t len = static_cast<std::size_t>(region[o + 2] | (region[o + 3] << 8));
    // Four header bytes and two of CRC are the least a record can have. The limit also keeps the
    // loop moving, since a length of 0 would never advance it.
    if (len < 6) return std::unexpected(format_error("Invalid R12 entity length"));
    if (len > size - o) return std::unexpected(format_error("R12 entity exceeds section bounds"));
    const auto bytes = region.subspan(o, len);
    const auto stored = static_cast<std::uint16_t>(bytes[len - 2] | (bytes[len - 1] << 8));
    // The CRC covers everything before its own two bytes. Erased records are checked as well,
    // because this comes before the erased test.
    if (crc16(bytes.first(len - 2)) != stored)
      return std::unexpected(format_error("R12 entity CRC mismatch at section offset " + std::to_string(o)));
    // The high bit marks an erased record: 0x81 is an erased record of type 1. It is stepped over
    // by its length without its fields being decoded.
    if ((type & 0x80) == 0) {
      const auto type_name = entity_type_name(type);
      if (!type_name) return std::unexpected(format_error("Unknown R12 entity type " + std::to_string(type)));
      const auto kind = static_cast<R12EntityKind>(type);
      RegionRecord rr{static_cast<std::uint32_t>(o), EntityRecord{std::string(*type_name), {}}};
      auto& rec = rr.record;
      // The cursor ends before the CRC, so a field running into it counts as truncated. It starts
      // at the length, which the skip passes.
      ByteCursor c(bytes.first(len - 2), 2);
      c.skip(2);
      // This kind has none of the common fields, not even a layer, so it must branch off before
      // they are read.
      if (kind == K::Jump) {
        rec.push_int(90, c.i32());
        if (c.failed()) return truncated();
      } else {
        Body b{c, rec, names, encoding, 0.0};
        if (auto ok = b.name(8, names.layers, c.i16()); !ok) return std::unexpected(ok.error());
        const auto options = c.u16();
        std::uint8_t extra = 0;
        // Kept apart because it is stored before the body but must follow it in the output.
        EntityRecord xdata_pairs;
        // Flag 0x40 adds a second flag byte. Its bit 0x01 gives the pair 67, 0x02 announces
        // extended data and 0x04 two more bytes after the handle.
        if (flags & 0x40) {
          extra = c.u8();
          if (extra & 0x01) rec.push_int(67, 1);
          if (extra & 0x02) {
            const auto n = c.u16();
            const auto xdata = c.bytes(n);
            if (c.failed()) return truncated();
            if (auto ok = read_xdata(xdata, xdata_pairs, names, encoding); !ok) return std::unexpected(ok.error());
          }
        }
        if (flags & 0x01) b.u8(62);
        if (flags & 0x02) {
          // Stored as 16 bits: 0x7FFE by block, 0x7FFF by layer, else an index (drawings write the
          // by-block value as the bytes FE 7F, so a one-byte read would shift every later field).
          const auto lt = c.i16();
          if (c.failed()) return truncated();
          auto name = resolve_linetype_index(names.linetypes, lt);
          if (!name) return std::unexpected(format_error("Invalid R12 table index " + std::to_string(lt)));
          rec.push_text(6, std::move(*name));
        }
        // These must be the kinds whose bodies call point_f. For them 0x04 stores no elevation,
        // and reading one would swallow the first coordinate.
        const bool flat_kind = kind == K::Line || kind == K::Point || kind == K::Line3d || kind == K::Face3d;
        double elevation = 0.0;
        if ((flags & 0x04) && !flat_kind) {
          elevation = c.f64();
          // Replaced and counted once here, since the body may write the elevation into several
          // points.
          if (!std::isfinite(elevation)) {
            elevation = 0.0;
            ++rec.non_finite_reals;
          }
        }
        if (flags & 0x08) b.real(39);
        if (flags & 0x20) {
          const auto n = c.u8();
          if (c.failed()) return truncated();
          // The handle is gathered into 64 bits, which hold no more than eight bytes.
          if (n > 8) return std::unexpected(format_error("R12 handle exceeds 8 bytes"));
          rec.push_text(5, hex_upper(c.be(n)));
        }
        if (extra & 0x04) c.skip(2);
        // Bit 0x80 of the flags byte matters for these two kinds alone; it is not the erased bit,
        // which sits in the type byte.
        if ((flags & 0x80) && (kind == K::Insert || kind == K::Polyline)) rec.push_int(66, 1);
        if (c.failed()) return truncated();
        if (auto ok = read_entity_body(c, rec, kind, names, options, flags, elevation, encoding); !ok)
          return std::unexpected(ok.error());
        // Extended data closes a DXF record: a reader takes every pair after 1001 as extended
        // data, so the stored order (right after the layer) would swallow the body.
        rec.pairs.insert(rec.pairs.end(), std::make_move_iterator(xdata_pairs.pairs.begin()),
                         std::make_move_iterator(xdata_pairs.pairs.end()));
        // Moving the pairs does not carry over the count of non-finite reals, so it is added by
        // hand.
        rec.non_finite_reals += xdata_pairs.non_finite_reals;
      }
      out.push_back(std::move(rr));
    }
    // The step uses the stored length, not the cursor, so unread bytes in one record cannot shift
    // the next.
    o += len;
  }
  return out;
}

}  // namespace drevanto::io::dwg::r12
