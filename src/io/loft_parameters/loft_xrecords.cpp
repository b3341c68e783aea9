/*
 * Converts loft options, loft curves, loft references and surface histories to xrecord entries and
 * back. Each record starts with a 90 entry of value 1 as its format number, and the decoders
 * refuse any other value. Curves travel as an encoded bit stream: a type code, a length in bits
 * and the bytes split over 310 entries. A decoder gives none at the first entry that breaks its
 * rules, never a partial result. The curves record is read strictly in sequence, while the others
 * are searched by group code, so a change to a writer has to be matched in its decoder.
 */
#include "io/loft_parameters/loft_xrecords.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "io/dwg/embedded_entity/embedded_entity.hpp"
#include "notification/notification.hpp"

namespace drevanto::io::loft_parameters {

namespace {

using objects::XRecord;
using objects::XRecordEntry;
using objects::XRecordValueKind;

// Curves in these records are always in the newest layout, whatever release the DXF has.
constexpr io::dwg::DwgVersion kLoftCurveFamily = io::dwg::DwgVersion::AC24;
constexpr DxfVersion kLoftCurveRelease = DxfVersion::AC1032;
// The most bytes one 310 entry takes; 300 bytes are written as 127, 127 and 46.
constexpr std::size_t kLoftChunkBytes = 127;
// Limits the length a record may claim, 67108864 bits or 8 MiB, and is tested before any bytes are
// collected.
constexpr std::uint64_t kLoftMaxCurveBits = 0x4000000;
// The limit for the value of one index; the next constant limits how many there may be.
constexpr std::uint64_t kLoftMaxIndex = 100000;
constexpr std::size_t kLoftMaxIndexes = 100000;

XRecord loft_xrecord_named(std::string_view key) {
  XRecord x;
  x.name = std::string(key);
  return x;
}

// Accepts 64 bits so that sizes and counts can be passed directly, then keeps the low 32; the
// value has to fit.
XRecordEntry loft_i32(std::int32_t code, std::int64_t v) {
  return XRecordEntry::make_int(code, XRecordValueKind::Int32, static_cast<std::int32_t>(v));
}
// Narrows in the same way to 16 bits, where 70000 would come out as 4464.
XRecordEntry loft_i16(std::int32_t code, std::int64_t v) {
  return XRecordEntry::make_int(code, XRecordValueKind::Int16, static_cast<std::int16_t>(v));
}
XRecordEntry loft_bool(std::int32_t code, bool v) { return XRecordEntry::make_int(code, XRecordValueKind::Bool, v); }

// The entries carry no chunk number, so their order is the byte order. An empty vector adds no
// entry.
void append_loft_chunks(std::vector<XRecordEntry>& out, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kLoftChunkBytes) {
    const std::size_t n = std::min(kLoftChunkBytes, bytes.size() - at);
    out.push_back(XRecordEntry::make_binary(310, std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + n)));
  }
}

// Encoding and decoding must use the same family and release, or the bits would be read in another
// layout than they were written in.
io::dwg::EncodedEmbeddedEntity encode_loft_curve(const entities::EmbeddedEntity& e) {
  return io::dwg::encode_embedded_entity(e, kLoftCurveFamily, kLoftCurveRelease);
}

std::optional<entities::EmbeddedEntity> decode_loft_curve(std::int32_t type, std::uint64_t bits,
                                                          std::vector<std::uint8_t> bytes) {
  return io::dwg::decode_embedded_entity(type, bits, std::move(bytes), kLoftCurveFamily, kLoftCurveRelease);
}

// A byte, 16-bit or 32-bit integer; none for any other kind.
std::optional<std::int64_t> loft_integer(const XRecordEntry& e) {
  switch (e.kind) {
    case XRecordValueKind::Byte:
    case XRecordValueKind::Int16:
    case XRecordValueKind::Int32: return e.integer;
    default: return std::nullopt;
  }
}

// When a code occurs more than once, the first entry counts and later ones are ignored.
const XRecordEntry* first_loft_entry(std::span<const XRecordEntry> entries, std::int32_t code) {
  for (const XRecordEntry& e : entries)
    if (e.code == code) return &e;
  return nullptr;
}

// Gives none both for a missing code and for an entry of another kind; a caller that must tell
// them apart asks first_loft_entry as well.
std::optional<std::int64_t> first_loft_integer(std::span<const XRecordEntry> entries, std::int32_t code) {
  const XRecordEntry* e = first_loft_entry(entries, code);
  return e ? loft_integer(*e) : std::nullopt;
}

// Looks for the 90 anywhere in the record, unlike decode_loft_curves_xrecord, which requires it to
// be the first entry.
bool loft_format_is_one(std::span<const XRecordEntry> entries) {
  const auto v = first_loft_integer(entries, 90);
  return v && *v == 1;
}

// Rounds up, so 16 bits need 2 bytes and 17 need 3. Testing the remainder avoids adding 7 first,
// which could wrap for very large counts.
std::uint64_t loft_whole_bytes(std::uint64_t bits) { return bits / 8 + (bits % 8 != 0 ? 1 : 0); }

}  // namespace

bool is_private_xrecord(const XRecord& x) {
  for (const std::string_view key : {kLoftOptionsKey, kLoftCurvesKey, kLoftReferencesKey, kSurfaceHistoryKey})
    if (x.name.size() == key.size() && eq_ignore_ascii_case(x.name, key)) return true;
  return false;
}

// Here 91 holds the indexes and 92 and 93 the path's type and bit count; in the curves record the
// type and bit count are 91 and 92.
XRecord loft_options_xrecord_entries(const objects::LoftOptions& o) {
  XRecord x = loft_xrecord_named(kLoftOptionsKey);
  auto& e = x.entries;
  e.push_back(loft_i32(90, 1));
  e.push_back(loft_i16(70, o.mode));
  e.push_back(XRecordEntry::make_double(40, o.start_draft_angle));
  e.push_back(XRecordEntry::make_double(41, o.end_draft_angle));
  e.push_back(XRecordEntry::make_double(42, o.start_draft_magnitude));
  e.push_back(XRecordEntry::make_double(43, o.end_draft_magnitude));
  e.push_back(loft_i16(71, o.option_71));
  e.push_back(loft_i16(72, o.option_72));
  e.push_back(XRecordEntry::make_double(44, o.factor_44));
  e.push_back(XRecordEntry::make_double(45, o.factor_45));
  // The flags are held as 290, 293, 291, 292.
  e.push_back(loft_bool(290, o.flags[0]));
  e.push_back(loft_bool(291, o.flags[2]));
  e.push_back(loft_bool(292, o.flags[3]));
  e.push_back(loft_bool(293, o.flags[1]));
  // One entry per index, in order; the decoder rebuilds the list from the repeated 91 codes.
  for (const std::uint64_t i : o.indexes) e.push_back(loft_i32(91, static_cast<std::int32_t>(i & 0xFFFFFFFFu)));
  // Without a path none of 92, 93 and 310 is written, and the decoder takes the missing 92 to mean
  // just that.
  if (o.path) {
    const auto enc = encode_loft_curve(*o.path);
    e.push_back(loft_i32(92, enc.type_code));
    e.push_back(loft_i32(93, static_cast<std::int64_t>(enc.bit_count)));
    append_loft_chunks(e, enc.bytes);
  }
  return x;
}

// Each curve is a group of 70, 91, 92 and its 310 chunks, with no count in front. The 70 gives the
// role: 0 for a cross section, 1 for a guide, 2 for the path. Two sections and a path therefore
// give the roles 0, 0, 2.
XRecord loft_curves_xrecord_entries(const LoftCurves& c) {
  XRecord x = loft_xrecord_named(kLoftCurvesKey);
  auto& e = x.entries;
  e.push_back(loft_i32(90, 1));
  auto add = [&](std::int16_t role, const entities::EmbeddedEntity& curve) {
    const auto enc = encode_loft_curve(curve);
    e.push_back(loft_i16(70, role));
    e.push_back(loft_i32(91, enc.type_code));
    e.push_back(loft_i32(92, static_cast<std::int64_t>(enc.bit_count)));
    append_loft_chunks(e, enc.bytes);
  };
  for (const auto& s : c.cross_sections) add(0, s);
  for (const auto& g : c.guides) add(1, g);
  if (c.path) add(2, *c.path);
  return x;
}

// All handles share code 330, so the three counts are the only thing that separates sections,
// guides and path. The order of the loops below is part of the format.
XRecord loft_references_xrecord_entries(const LoftReferences& r) {
  XRecord x = loft_xrecord_named(kLoftReferencesKey);
  auto& e = x.entries;
  e.push_back(loft_i32(90, 1));
  e.push_back(loft_i32(91, static_cast<std::int64_t>(r.cross_sections.size())));
  e.push_back(loft_i32(92, static_cast<std::int64_t>(r.guides.size())));
  e.push_back(loft_i32(93, r.path ? 1 : 0));
  for (const Handle h : r.cross_sections) e.push_back(XRecordEntry::make_handle(330, h));
  for (const Handle h : r.guides) e.push_back(XRecordEntry::make_handle(330, h));
  if (r.path) e.push_back(XRecordEntry::make_handle(330, *r.path));
  // Called last, when all handle entries are in place.
  x.synchronize_object_references();
  return x;
}

XRecord surface_history_xrecord_entries(Handle history) {
  XRecord x = loft_xrecord_named(kSurfaceHistoryKey);
  x.entries.push_back(loft_i32(90, 1));
  x.entries.push_back(XRecordEntry::make_handle(330, history));
  x.synchronize_object_references();
  return x;
}

// A Bool entry is true for any nonzero value, but an integer entry has to be exactly 0 or 1; a 2
// gives none and not true.
std::optional<bool> xrecord_entry_as_bool(const XRecordEntry& e) {
  switch (e.kind) {
    case XRecordValueKind::Bool: return e.integer != 0;
    case XRecordValueKind::Byte:
    case XRecordValueKind::Int16:
    case XRecordValueKind::Int32:
      if (e.integer == 0) return false;
      if (e.integer == 1) return true;
      return std::nullopt;
    default: return std::nullopt;
  }
}

// A record holding only the format number is valid and gives an empty set of curves.
std::optional<LoftCurves> decode_loft_curves_xrecord(std::span<const XRecordEntry> entries) {
  if (entries.empty() || entries[0].code != 90) return std::nullopt;
  if (const auto v = loft_integer(entries[0]); !v || *v != 1) return std::nullopt;
  LoftCurves out;
  std::size_t i = 1;
  while (i < entries.size()) {
    // The loop condition keeps i below the size, so the subtraction cannot wrap; a group cut off
    // before its third entry is refused.
    if (entries.size() - i < 3 || entries[i].code != 70 || entries[i + 1].code != 91 || entries[i + 2].code != 92)
      return std::nullopt;
    const auto role = loft_integer(entries[i]);
    const auto type = loft_integer(entries[i + 1]);
    const auto bits = loft_integer(entries[i + 2]);
    // The test for less than 1 comes before the cast, which would turn a negative length into a
    // huge one.
    if (!role || !type || !bits || *bits < 1 || static_cast<std::uint64_t>(*bits) > kLoftMaxCurveBits)
      return std::nullopt;
    i += 3;
    const std::uint64_t want = loft_whole_bytes(static_cast<std::uint64_t>(*bits));
    std::vector<std::uint8_t> bytes;
    // Takes chunks until another code appears, which must then start the next group.
    for (; i < entries.size() && entries[i].code == 310; ++i) {
      if (entries[i].kind != XRecordValueKind::Binary) return std::nullopt;
      const std::vector<std::uint8_t>& chunk = entries[i].bytes();
      // The collected size never exceeds want, so this unsigned difference cannot wrap, and a
      // surplus is refused before it is copied.
      if (chunk.size() > want - bytes.size()) return std::nullopt;
      bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    // Catches the opposite case, chunks that end too early. For 20 bits exactly 3 bytes must be
    // present.
    if (bytes.size() != want) return std::nullopt;
    auto curve = decode_loft_curve(static_cast<std::int32_t>(*type), static_cast<std::uint64_t>(*bits), std::move(bytes));
    if (!curve) return std::nullopt;
    switch (*role) {
      case 0: out.cross_sections.push_back(std::move(*curve)); break;
      case 1: out.guides.push_back(std::move(*curve)); break;
      case 2:
        // There is room for one path only, so a second makes the record invalid instead of
        // replacing the first.
        if (out.path) return std::nullopt;
        out.path = std::move(*curve);
        break;
      default: return std::nullopt;
    }
  }
  return out;
}

// Entries may come in any order, and codes not asked for are ignored. Missing values are either
// filled with a default or make the whole record invalid, depending on the code.
std::optional<objects::LoftOptions> decode_loft_options_xrecord(std::span<const XRecordEntry> entries) {
  if (!loft_format_is_one(entries)) return std::nullopt;
  objects::LoftOptions o;
  const auto mode = first_loft_integer(entries, 70);
  if (!mode || *mode < 0 || *mode > 6) return std::nullopt;
  o.mode = static_cast<std::int32_t>(*mode);
  // The fallback covers only a missing entry; one that is present but not a finite double gives
  // none even where a default exists. Passing none as the fallback makes the code mandatory.
  auto real = [&](std::int32_t code, std::optional<double> fallback) -> std::optional<double> {
    const XRecordEntry* e = first_loft_entry(entries, code);
    if (!e) return fallback;
    if (e->kind != XRecordValueKind::Double || !std::isfinite(e->real)) return std::nullopt;
    return e->real;
  };
  const auto a40 = real(40, std::nullopt), a41 = real(41, std::nullopt), a42 = real(42, std::nullopt),
             a43 = real(43, std::nullopt), a44 = real(44, 0.5), a45 = real(45, 0.5);
  if (!a40 || !a41 || !a42 || !a43 || !a44 || !a45) return std::nullopt;
  // Angles may be negative, magnitudes and factors may not. NaN was already refused above, so
  // these comparisons settle the matter.
  if (*a42 < 0 || *a43 < 0 || *a44 < 0 || *a45 < 0) return std::nullopt;
  o.start_draft_angle = *a40;
  o.end_draft_angle = *a41;
  o.start_draft_magnitude = *a42;
  o.end_draft_magnitude = *a43;
  o.factor_44 = *a44;
  o.factor_45 = *a45;
  // A missing option reads as 1; one that is present must be an integer 0 or 1.
  auto option = [&](std::int32_t code) -> std::optional<std::int32_t> {
    const XRecordEntry* e = first_loft_entry(entries, code);
    if (!e) return 1;
    const auto v = loft_integer(*e);
    if (!v || (*v != 0 && *v != 1)) return std::nullopt;
    return static_cast<std::int32_t>(*v);
  };
  const auto o71 = option(71), o72 = option(72);
  if (!o71 || !o72) return std::nullopt;
  o.option_71 = *o71;
  o.option_72 = *o72;
  auto flag = [&](std::int32_t code, std::optional<bool> fallback) -> std::optional<bool> {
    const XRecordEntry* e = first_loft_entry(entries, code);
    return e ? xrecord_entry_as_bool(*e) : fallback;
  };
  // 293 is the one optional flag; absent, it reads as set.
  const auto f290 = flag(290, std::nullopt), f291 = flag(291, std::nullopt), f292 = flag(292, std::nullopt),
             f293 = flag(293, true);
  if (!f290 || !f291 || !f292 || !f293) return std::nullopt;
  // Restores the order in which the flags are held: 290, 293, 291, 292. It has to mirror the
  // positions used in loft_options_xrecord_entries.
  o.flags = {*f290, *f293, *f291, *f292};
  for (const XRecordEntry& e : entries) {
    if (e.code != 91) continue;
    const auto v = loft_integer(e);
    // Indexes start at 1, so 0 is refused. The count is tested before the append, which keeps the
    // list at 100000 at most.
    if (!v || *v < 1 || static_cast<std::uint64_t>(*v) > kLoftMaxIndex || o.indexes.size() >= kLoftMaxIndexes)
      return std::nullopt;
    o.indexes.push_back(static_cast<std::uint64_t>(*v));
  }
  // A type code makes the bit count and the matching bytes mandatory; without it any 93 or 310
  // entries are not looked at.
  if (const auto type = first_loft_integer(entries, 92)) {
    const auto bits = first_loft_integer(entries, 93);
    if (!bits || *bits < 1 || static_cast<std::uint64_t>(*bits) > kLoftMaxCurveBits) return std::nullopt;
    const std::uint64_t want = loft_whole_bytes(static_cast<std::uint64_t>(*bits));
    std::vector<std::uint8_t> bytes;
    // The 310 entries are joined in record order wherever they stand, because this record holds at
    // most one curve.
    for (const XRecordEntry& e : entries) {
      if (e.code != 310) continue;
      if (e.kind != XRecordValueKind::Binary || e.bytes().size() > want - bytes.size()) return std::nullopt;
      bytes.insert(bytes.end(), e.bytes().begin(), e.bytes().end());
    }
    if (bytes.size() != want) return std::nullopt;
    o.path = decode_loft_curve(static_cast<std::int32_t>(*type), static_cast<std::uint64_t>(*bits), std::move(bytes));
    if (!o.path) return std::nullopt;
  } else if (first_loft_entry(entries, 92)) {
    return std::nullopt;  // a 92 of another kind
  }
  return o;
}

std::optional<LoftReferences> decode_loft_references_xrecord(std::span<const XRecordEntry> entries) {
  if (!loft_format_is_one(entries)) return std::nullopt;
  const auto a = first_loft_integer(entries, 91), b = first_loft_integer(entries, 92),
             p = first_loft_integer(entries, 93);
  // Negative counts are refused here, ahead of the unsigned casts below.
  if (!a || !b || !p || *a < 0 || *b < 0 || (*p != 0 && *p != 1)) return std::nullopt;
  std::vector<Handle> handles;
  for (const XRecordEntry& e : entries) {
    // A 330 entry that holds no handle is skipped here and then shows up as a wrong total.
    if (e.code == 330 && e.kind == XRecordValueKind::Handle) handles.push_back(e.handle);
  }
  // The exact match is what keeps the slices below inside the vector.
  if (static_cast<std::uint64_t>(handles.size()) != static_cast<std::uint64_t>(*a + *b + *p)) return std::nullopt;
  LoftReferences r;
  const auto na = static_cast<std::size_t>(*a), nb = static_cast<std::size_t>(*b);
  // With counts 2, 1 and 1, handles 0 and 1 become sections, handle 2 the guide and handle 3 the
  // path.
  r.cross_sections.assign(handles.begin(), handles.begin() + na);
  r.guides.assign(handles.begin() + na, handles.begin() + na + nb);
  if (*p == 1) r.path = handles[na + nb];
  return r;
}

std::optional<Handle> decode_surface_history_xrecord(std::span<const XRecordEntry> entries) {
  if (!loft_format_is_one(entries)) return std::nullopt;
  const XRecordEntry* h = first_loft_entry(entries, 330);
  // A null handle is refused, so a result always names some object; whether the document has it is
  // not tested here.
  if (!h || h->kind != XRecordValueKind::Handle || h->handle == kNoHandle) return std::nullopt;
  return h->handle;
}

}  // namespace drevanto::io::loft_parameters
