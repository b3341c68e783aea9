/*
 * Converts the bit strings of geometry embedded in DWG records to entities and back.
 * read_embedded_entity lifts the bits out of a record into a byte-aligned buffer, and
 * decode_embedded_entity picks the body reader by type code; encode_embedded_entity goes the other
 * way. Geometry that cannot be decoded is kept as an unknown entity with its bits, bit count and
 * type code, so it can be written back unchanged. Regions go through the modeler reader and writer
 * instead, and are accepted only if encoding them again reproduces the stored bits.
 */
#include "io/dwg/embedded_entity/embedded_entity.hpp"

#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_writers/acis_writer.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/dwg_stream_writers/object_writer.hpp"

namespace drevanto::io::dwg {

namespace {


// Decoding selects by these values and the encoder returns them, so both directions change
// together.
constexpr std::int32_t kEmbeddedArc = 17;
constexpr std::int32_t kEmbeddedCircle = 18;
constexpr std::int32_t kEmbeddedLine = 19;
constexpr std::int32_t kEmbeddedPoint = 27;
constexpr std::int32_t kEmbeddedEllipse = 35;
constexpr std::int32_t kEmbeddedSpline = 36;
constexpr std::int32_t kEmbeddedRegion = 37;
constexpr std::int32_t kEmbeddedRay = 40;
constexpr std::int32_t kEmbeddedXLine = 41;
constexpr std::int32_t kEmbeddedLwPolyline = 77;

constexpr std::size_t kEmbeddedWriterBytes = 4096;

// Adding the remainder's byte after the division cannot overflow, as bits + 7 could near the top
// of the range; 13 bits give 2 bytes.
std::uint64_t embedded_whole_bytes(std::uint64_t bits) { return bits / 8 + (bits % 8 != 0 ? 1 : 0); }

// Bit 0 is the highest bit of the first byte, and bit 10 is byte 1 shifted right by 5. The caller
// keeps bit below eight times the size.
bool embedded_bit_at(std::span<const std::uint8_t> bytes, std::uint64_t bit) {
  return (bytes[bit / 8] >> (7 - bit % 8)) & 1;
}

// A zero vector has no direction and comes back unchanged, and so does one with a NaN component,
// since the comparison is then false.
Vector3 embedded_unit(Vector3 v) {
  const double sq = v.x * v.x + v.y * v.y + v.z * v.z;
  return sq > 0.0 ? v.normalize() : v;
}

// Reads the fields in the order EmbeddedBodyEncoder writes them. Read errors collect in r, so the
// result counts only once the caller has checked any_error.
std::optional<entities::EmbeddedEntity> decode_embedded_body(DwgMergedReader& r, std::int32_t code, DwgVersion family,
                                                        DxfVersion release) {
  using namespace fields;
  switch (code) {
    case kEmbeddedArc: {
      entities::Arc a;
      // The centre is stored in the coordinate system of the normal, which comes later in the
      // record, so it is held until the normal is known. A normal of (0, 0, -1) mirrors x: a
      // stored (5, 2, 0) becomes (-5, 2, 0).
      const Vector3 stored = bd3(r);
      a.radius = bd(r);
      a.normal = bd3(r);
      a.start_angle = bd(r);
      a.end_angle = bd(r);
      a.center = Matrix3::arbitrary_axis(a.normal).ocs_to_wcs(stored);
      return entities::EmbeddedEntity(std::move(a));
    }
    case kEmbeddedCircle: {
      entities::Circle c;
      const Vector3 stored = bd3(r);
      c.radius = bd(r);
      c.normal = bd3(r);
      c.center = Matrix3::arbitrary_axis(c.normal).ocs_to_wcs(stored);
      return entities::EmbeddedEntity(std::move(c));
    }
    case kEmbeddedLine: {
      entities::Line l;
      l.start = bd3(r);
      l.end = bd3(r);
      l.normal = bd3(r);
      return entities::EmbeddedEntity(std::move(l));
    }
    case kEmbeddedPoint: {
      entities::Point p;
      p.location = bd3(r);
      p.thickness = bd(r);
      p.normal = bd3(r);
      p.x_axis_angle = bd(r);
      return entities::EmbeddedEntity(std::move(p));
    }
    case kEmbeddedEllipse: {
      entities::Ellipse e;
      e.center = bd3(r);
      e.normal = bd3(r);
      e.major_axis = bd3(r);
      e.ratio = bd(r);
      e.start_parameter = bd(r);
      e.end_parameter = bd(r);
      return entities::EmbeddedEntity(std::move(e));
    }
    case kEmbeddedRay:
    case kEmbeddedXLine: {
      const Vector3 base = bd3(r);
      // A direction stored with another length is scaled to unit length here, while the encoder
      // writes the direction as it stands.
      const Vector3 direction = embedded_unit(bd3(r));
      if (code == kEmbeddedRay) {
        entities::Ray ray;
        ray.base_point = base;
        ray.direction = direction;
        return entities::EmbeddedEntity(std::move(ray));
      }
      entities::XLine x;
      x.base_point = base;
      x.direction = direction;
      return entities::EmbeddedEntity(std::move(x));
    }
    case kEmbeddedSpline: return entities::EmbeddedEntity(spline_from_body(read_spline(r, release)));
    case kEmbeddedLwPolyline: return entities::EmbeddedEntity(lwpolyline_from_body(read_lwpolyline_body(r, family, true)));
    // No value makes the caller keep the bits as unknown. The region code does not get this far,
    // because decode_embedded_entity takes it out first.
    default: return std::nullopt;
  }
}

// Eight bytes, lowest first, with no prefix: 0.0 takes 64 bits here against two in
// write_bit_double.
void write_raw_double(DwgBitWriter& w, double v) {
  std::uint8_t b[8];
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  w.write_bytes(b);
}

// Writes one of two forms: scenario 2 holds the fit points with tolerance and tangents, scenario 1
// the knots and control points. The scenario number goes first, and from AC1027 on the flags and
// knot parameterization follow it.
void encode_embedded_spline(DwgBitWriter& w, const entities::Spline& s, DxfVersion release) {
  const bool fit = !s.fit_points.empty();
  std::int32_t scenario = 0;
  if (release >= DxfVersion::AC1027) {
    // Here a knot parameterization of 15 selects the control-point form even when there are fit
    // points; for earlier releases the fit points alone decide.
    scenario = (!fit || s.knot_parameterization == 15) ? 1 : 2;
    // Bit 0x2 is cleared and then restored, so of these two only 0x4 changes: it follows closed,
    // not the stored flags. Bit 0x8 follows the scenario, and scenario 2 also sets 0x1. Stored
    // flags 0x5 on an open spline in scenario 2 become 0x9.
    std::uint32_t flags = s.spline_flags & ~std::uint32_t{0x6};
    flags |= s.spline_flags & 0x2;
    if (s.closed) flags |= 0x4;
    if (scenario == 2) flags |= 0x9;
    else flags &= ~std::uint32_t{0x8};
    w.write_bit_long(scenario);
    w.write_bit_long(static_cast<std::int32_t>(flags));
    w.write_bit_long(s.knot_parameterization);
  } else {
    scenario = fit ? 2 : 1;
    w.write_bit_long(scenario);
  }
  w.write_bit_long(s.degree);
  if (scenario == 2) {
    w.write_bit_double(s.fit_tolerance);
    w.write_3bit_double(s.start_tangent);
    w.write_3bit_double(s.end_tangent);
    w.write_bit_long(static_cast<std::int32_t>(s.fit_points.size()));
    for (const Vector3& p : s.fit_points) w.write_3bit_double(p);
    // Knots, control points and weights are left out of the fit form, even if the spline has them.
    return;
  }
  // Holds generated knots for a spline that has control points but none of its own. It is declared
  // outside the block below because knots may point to it until the end.
  std::vector<double> clamped;
  const std::vector<double>* knots = &s.knots;
  if (s.knots.empty() && !s.control_points.empty()) {
    clamped = entities::Spline::clamped_knots_with_degree(s.degree, s.control_points.size()).second;
    knots = &clamped;
  }
  const bool weighted = !s.weights.empty();
  w.write_bit(s.rational);
  w.write_bit(s.closed);
  w.write_bit(s.periodic);
  w.write_bit_double(s.knot_tolerance);
  w.write_bit_double(s.control_point_tolerance);
  // Both counts and the weighted bit precede the arrays, since a reader needs them to tell where
  // the knots end and whether a weight follows each point. The knot count is that of the generated
  // knots when those are used.
  w.write_bit_long(static_cast<std::int32_t>(knots->size()));
  w.write_bit_long(static_cast<std::int32_t>(s.control_points.size()));
  w.write_bit(weighted);
  for (double k : *knots) w.write_bit_double(k);
  for (std::size_t i = 0; i < s.control_points.size(); ++i) {
    w.write_3bit_double(s.control_points[i]);
    // A weight list shorter than the control points is filled up with 1.0: four points with
    // weights 1 and 2 are written with 1, 2, 1, 1.
    if (weighted) w.write_bit_double(i < s.weights.size() ? s.weights[i] : 1.0);
  }
}

// A first pass over the vertices finds which optional arrays are needed, the flags announce them,
// and only announced values are written. The flags must therefore be final before the first write.
void encode_embedded_lwpolyline(DwgBitWriter& w, const entities::LwPolyline& p, DwgVersion family) {
  bool bulges = false, widths = false, ids = false;
  for (const entities::LwVertex& v : p.vertices) {
    bulges = bulges || v.bulge != 0.0;
    widths = widths || v.start_width != 0.0 || v.end_width != 0.0;
    ids = ids || v.id != 0;
  }
  // Below AC24 the ids are dropped altogether: no flag, no count and no array.
  ids = ids && family >= DwgVersion::AC24;
  // The default normal (0, 0, 1) is left out; the comparison is exact, so a normal that differs by
  // rounding is written.
  const bool has_normal = !(p.normal.x == 0.0 && p.normal.y == 0.0 && p.normal.z == 1.0);
  // A closed polyline of constant width 0.5 with one bulge gets 512 + 4 + 16 = 532.
  std::uint16_t flags = 0;
  if (p.constant_width != 0.0) flags |= 4;
  if (p.elevation != 0.0) flags |= 8;
  if (p.thickness != 0.0) flags |= 2;
  if (has_normal) flags |= 1;
  if (bulges) flags |= 16;
  if (widths) flags |= 32;
  if (ids) flags |= 1024;
  if (p.closed) flags |= 512;
  if (p.linetype_generation) flags |= 256;
  w.write_bit_short(static_cast<std::int16_t>(flags));
  // The values follow in the order 4, 8, 2, 1, not in the numeric order of their flags.
  if (flags & 4) w.write_bit_double(p.constant_width);
  if (flags & 8) w.write_bit_double(p.elevation);
  if (flags & 2) w.write_bit_double(p.thickness);
  if (flags & 1) w.write_3bit_double(p.normal);
  const auto n = static_cast<std::int32_t>(p.vertices.size());
  w.write_bit_long(n);
  // An announced array covers all vertices, so its count is n even if a single vertex has a value;
  // the others store zeros. The counts come in the order bulges, ids, widths, and the arrays below
  // keep it.
  if (bulges) w.write_bit_long(n);
  if (ids) w.write_bit_long(n);
  if (widths) w.write_bit_long(n);
  for (const entities::LwVertex& v : p.vertices) {
    write_raw_double(w, v.location.x);
    write_raw_double(w, v.location.y);
  }
  if (bulges)
    for (const entities::LwVertex& v : p.vertices) w.write_bit_double(v.bulge);
  if (ids)
    for (const entities::LwVertex& v : p.vertices) w.write_bit_long(v.id);
  if (widths)
    for (const entities::LwVertex& v : p.vertices) {
      w.write_bit_double(v.start_width);
      w.write_bit_double(v.end_width);
    }
}

// Visitor that writes the body of one entity into w and returns its type code. Only the polyline
// depends on family and only the spline on release.
struct EmbeddedBodyEncoder {
  DwgBitWriter& w;
  DwgVersion family;
  DxfVersion release;

  std::int32_t operator()(const entities::Point& p) const {
    w.write_3bit_double(p.location);
    w.write_bit_double(p.thickness);
    w.write_3bit_double(p.normal);
    w.write_bit_double(p.x_axis_angle);
    return kEmbeddedPoint;
  }
  std::int32_t operator()(const entities::Line& l) const {
    w.write_3bit_double(l.start);
    w.write_3bit_double(l.end);
    w.write_3bit_double(l.normal);
    return kEmbeddedLine;
  }
  std::int32_t operator()(const entities::Arc& a) const {
    // Inverse of the conversion in decode_embedded_body. It uses the same normal that is written
    // below, so a reader can rebuild the world centre from the record.
    w.write_3bit_double(Matrix3::arbitrary_axis(a.normal).wcs_to_ocs(a.center));
    w.write_bit_double(a.radius);
    w.write_3bit_double(a.normal);
    w.write_bit_double(a.start_angle);
    w.write_bit_double(a.end_angle);
    return kEmbeddedArc;
  }
  std::int32_t operator()(const entities::Circle& c) const {
    w.write_3bit_double(Matrix3::arbitrary_axis(c.normal).wcs_to_ocs(c.center));
    w.write_bit_double(c.radius);
    w.write_3bit_double(c.normal);
    return kEmbeddedCircle;
  }
  std::int32_t operator()(const entities::Ellipse& e) const {
    w.write_3bit_double(e.center);
    w.write_3bit_double(e.normal);
    w.write_3bit_double(e.major_axis);
    w.write_bit_double(e.ratio);
    w.write_bit_double(e.start_parameter);
    w.write_bit_double(e.end_parameter);
    return kEmbeddedEllipse;
  }
  std::int32_t operator()(const entities::Spline& s) const {
    encode_embedded_spline(w, s, release);
    return kEmbeddedSpline;
  }
  std::int32_t operator()(const entities::LwPolyline& p) const {
    encode_embedded_lwpolyline(w, p, family);
    return kEmbeddedLwPolyline;
  }
  // Regions are written apart (encode_embedded_region): their bits are the modeler writer's.
  std::int32_t operator()(const entities::Region&) const { return kEmbeddedRegion; }
  std::int32_t operator()(const entities::Ray& r) const {
    w.write_3bit_double(r.base_point);
    w.write_3bit_double(r.direction);
    return kEmbeddedRay;
  }
  std::int32_t operator()(const entities::XLine& x) const {
    w.write_3bit_double(x.base_point);
    w.write_3bit_double(x.direction);
    return kEmbeddedXLine;
  }
  // std::visit needs an overload for each alternative, but encode_embedded_entity returns before
  // the visit for this type and the next, so writing no bits here loses nothing.
  std::int32_t operator()(const entities::EmbeddedAcis& a) const { return a.type_code; }
  std::int32_t operator()(const entities::EmbeddedUnknown& u) const { return u.type_code; }
};

// The modeler data of a region, written for the drawing release. Callers pass a known release;
// an unknown one gives an empty encoding, which matches no stored bits.
EncodedEmbeddedEntity encode_embedded_region(const entities::Region& region, DxfVersion release) {
  // The document exists to carry the release to the writer, which keeps a pointer to it, so it is
  // declared first and outlives the writer.
  document::CadDocument doc = document::CadDocument::bare();
  doc.version = release;
  auto writer = DwgObjectWriter::create(doc);
  if (!writer) return {{}, 0, kEmbeddedRegion};
  write_acis_data(*writer, region.acis.dwg_point, region.acis, region.acis.wires, region.acis.silhouettes);
  DwgBitWriter& m = writer->streams().main;
  // The length is taken before the flush: 13 bits remain 13 although they fill two bytes.
  const std::uint64_t bits = m.position_in_bits();
  m.flush();
  return {m.completed_bytes(), bits, kEmbeddedRegion};
}

// Modeler data kept in exactly `bit_count` bits. A region only when its encoding gives the stored
// bits back, so that writing it again cannot change the record; else the stored bits themselves.
entities::EmbeddedEntity decode_embedded_region(std::vector<std::uint8_t> bytes, std::uint64_t bit_count,
                                                std::int32_t type_code, DwgVersion family, DxfVersion release) {
  // The encoder derives the family from the release alone. If the given family differs, the bits
  // would be read in one layout and compared in another, so they are kept as they are.
  const auto own_family = from_dxf_version(release);
  if (!own_family || *own_family != family) return unknown_embedded_entity(std::move(bytes), bit_count, type_code);
  std::optional<ModelerData> m;
  {
    DwgMergedReader r(DwgBitReader::from_bytes(bytes, family, release), std::nullopt, std::nullopt, release);
    r.set_main_data_end(static_cast<std::int64_t>(bit_count));
    m = read_modeler_data_window(r, family, release, static_cast<std::int64_t>(bit_count));
    // A partial read is dropped even if it produced data.
    if (r.any_error()) m.reset();
  }
  if (!m) return unknown_embedded_entity(std::move(bytes), bit_count, type_code);
  entities::Region region;
  // The point is read before the next statement moves the modeler data away.
  region.point = m->point;
  region.acis = acis_from_modeler_data(std::move(*m));
  const EncodedEmbeddedEntity again = encode_embedded_region(region, release);
  // The full type code is compared, so 0x10025, whose low 16 bits are 37, comes here but stays
  // unknown and keeps its upper bits.
  if (!encoding_matches_stored_bits(again, type_code, bit_count, bytes))
    return unknown_embedded_entity(std::move(bytes), bit_count, type_code);
  return entities::EmbeddedEntity(std::move(region));
}

}  // namespace

// An unknown release is given the newest family here, where from_dxf_version reports an error.
DwgVersion embedded_family_for(DxfVersion release) {
  const auto family = from_dxf_version(release);
  return family ? *family : DwgVersion::AC24;
}

entities::EmbeddedEntity unknown_embedded_entity(std::vector<std::uint8_t> bytes, std::uint64_t bit_count,
                                            std::int32_t type_code) {
  return entities::EmbeddedEntity::unknown(std::move(bytes), bit_count, type_code);
}

std::optional<entities::EmbeddedEntity> decode_embedded_entity(std::int32_t type_code, std::uint64_t bit_count,
                                                          std::vector<std::uint8_t> bytes, DwgVersion family,
                                                          DxfVersion release) {
  // No value means there is nothing to keep, or fewer bytes than the count calls for; geometry
  // that merely cannot be decoded gives an unknown entity instead.
  if (type_code == 0 || bit_count == 0) return std::nullopt;
  const std::uint64_t need = embedded_whole_bytes(bit_count);
  if (bytes.size() < need) return std::nullopt;
  // Surplus bytes are cut off, so an unknown entity holds just what its bit count needs: 13 bits
  // given in four bytes keep two.
  bytes.resize(static_cast<std::size_t>(need));
  const std::int32_t code = type_code & 0xFFFF;
  // The reader is given its end as a signed 64-bit number, so a larger count is not decoded.
  if (bit_count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return unknown_embedded_entity(std::move(bytes), bit_count, type_code);
  if (code == kEmbeddedRegion) return decode_embedded_region(std::move(bytes), bit_count, type_code, family, release);

  DwgMergedReader r(DwgBitReader::from_bytes(bytes, family, release), std::nullopt, std::nullopt, release);
  r.set_main_data_end(static_cast<std::int64_t>(bit_count));
  std::optional<entities::EmbeddedEntity> decoded = decode_embedded_body(r, code, family, release);
  if (!decoded || r.any_error()) return unknown_embedded_entity(std::move(bytes), bit_count, type_code);
  return decoded;
}

EncodedEmbeddedEntity encode_embedded_entity(const entities::EmbeddedEntity& entity, DwgVersion family,
                                             DxfVersion release) {
  // Stored bits go back out as they came, whatever family and release are asked for.
  if (const entities::EmbeddedUnknown* u = entity.unknown_bits()) return {u->data, u->bit_count, u->type_code};
  // An encoding of zero bits matches no stored record that has bits, so a comparison cannot take
  // it for a faithful copy.
  if (const entities::EmbeddedAcis* a = entity.acis()) return {{}, 0, a->type_code};
  if (const entities::Region* region = entity.get<entities::Region>()) return encode_embedded_region(*region, release);
  DwgBitWriter w(kEmbeddedWriterBytes);
  // The visit both fills w and yields the type code, so the length is measured only afterwards.
  const std::int32_t code =
      std::visit([&](const auto& v) { return EmbeddedBodyEncoder{w, family, release}(unboxed(v)); }, entity.value);
  const std::uint64_t bits = w.position_in_bits();
  w.flush();
  return {w.completed_bytes(), bits, code};
}

std::optional<entities::EmbeddedEntity> read_embedded_entity(DwgMergedReader& r, std::int32_t type_code,
                                                        std::uint64_t bit_count, DwgVersion family,
                                                        DxfVersion release) {
  // Capping keeps the cast from turning a huge count negative. A count the reader does not confirm
  // is rejected before the buffer is allocated.
  const auto capped = static_cast<std::int64_t>(
      std::min<std::uint64_t>(bit_count, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  if (r.validate_item_count(capped, 1) != capped) return std::nullopt;
  DwgBitReader& m = r.main();
  std::vector<std::uint8_t> buffer = m.read_bytes(bit_count / 8);
  // Forces the length to the whole-byte count, with zeros for bytes not delivered, so the partial
  // byte lands at its proper index.
  buffer.resize(static_cast<std::size_t>(bit_count / 8), 0);
  // For 13 bits, one whole byte is read and then five bits, which move left by 3 so that they
  // start at the top of the last byte, with zeros below.
  if (const auto tail = static_cast<unsigned>(bit_count % 8); tail != 0)
    buffer.push_back(static_cast<std::uint8_t>(m.read_bits(tail) << (8 - tail)));
  return decode_embedded_entity(type_code, bit_count, std::move(buffer), family, release);
}

// Advances cursor past the bit it finds, so repeated calls list the set bits. For the byte 0x24
// and end 8, calls from 0 leave cursor at 3, then at 6, then return false with cursor at 8.
bool next_set_bit_in_range(std::uint64_t& cursor, std::uint64_t end, std::span<const std::uint8_t> bytes) {
  // Bits past the end of bytes count as clear.
  const std::uint64_t limit = std::min<std::uint64_t>(end, static_cast<std::uint64_t>(bytes.size()) * 8);
  for (; cursor < limit; ++cursor) {
    if (embedded_bit_at(bytes, cursor)) {
      ++cursor;
      return true;
    }
  }
  cursor = std::max(cursor, end);
  return false;
}

// True if the stored bits are the encoded ones followed by nothing but zero padding up to a whole
// byte. An encoding of 13 bits can match a stored count of 13 or 16, but not 14 or 21.
bool encoding_matches_stored_bits(const EncodedEmbeddedEntity& encoded, std::int32_t stored_type_code,
                                  std::uint64_t stored_bit_count, std::span<const std::uint8_t> stored_bytes) {
  const std::uint64_t c = encoded.bit_count;
  const std::uint64_t b = stored_bit_count;
  if (encoded.type_code != stored_type_code) return false;
  // Testing c > b first keeps the unsigned subtraction from wrapping.
  if (c > b || b - c > 7) return false;
  if (b != c && b % 8 != 0) return false;
  // Both buffers must cover their counts before the loop below indexes them.
  if (static_cast<std::uint64_t>(stored_bytes.size()) * 8 < b) return false;
  if (static_cast<std::uint64_t>(encoded.bytes.size()) * 8 < c) return false;
  for (std::uint64_t i = 0; i < c; ++i)
    if (embedded_bit_at(stored_bytes, i) != embedded_bit_at(encoded.bytes, i)) return false;
  // The bits from c to b are the padding, and a single set bit there means the record holds
  // something the encoding would lose.
  std::uint64_t cursor = c;
  return !next_set_bit_in_range(cursor, b, stored_bytes);
}

}  // namespace drevanto::io::dwg
