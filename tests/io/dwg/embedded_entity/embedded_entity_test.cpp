/*
 * Checks the codec that packs a single entity into a type code, a bit count and bytes, and unpacks
 * it again. Two helpers tie each encoding and decoding to the family of one release, and most
 * tests go through them. Entities are compared after a full round trip, while small layouts are
 * checked by their exact number of bits. Data that can't be decoded has to come back as raw bits
 * or be refused, depending on what is wrong with it. The last test reads an entity out of the
 * middle of a larger bit stream.
 */
#include "io/dwg/embedded_entity/embedded_entity.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {


// Takes the family from the release, so a test can't encode with a pair that doesn't belong
// together; the decoding helper does the same.
EncodedEmbeddedEntity encode_embedded_as(const entities::EmbeddedEntity& e, DxfVersion v) {
  return encode_embedded_entity(e, embedded_family_for(v), v);
}

// Falls back to a default entity when nothing was decoded, since a function with a return value
// can't use ASSERT. The failure is already recorded by then.
entities::EmbeddedEntity decode_embedded_as(const EncodedEmbeddedEntity& enc, DxfVersion v) {
  auto e = decode_embedded_entity(enc.type_code, enc.bit_count, enc.bytes, embedded_family_for(v), v);
  EXPECT_TRUE(e.has_value());
  return e ? *e : entities::EmbeddedEntity{};
}

TEST(EmbeddedEntityCodec, ZeroLineIsNineShortDoubles) {
  const EncodedEmbeddedEntity enc = encode_embedded_as(entities::EmbeddedEntity(entities::Line{}), DxfVersion::AC1018);
  // Line{} has the normal (0, 0, 1): eight BD 0.0 (code 10) and one BD 1.0 (code 01).
  EXPECT_EQ(enc.type_code, 19);
  // Nine doubles of two bits each: a BD of 0.0 or 1.0 is its code alone, so the normal's 1.0 costs
  // no more than a zero.
  EXPECT_EQ(enc.bit_count, 18u);
  entities::Line zero;
  zero.normal = {0, 0, 0};
  const EncodedEmbeddedEntity z = encode_embedded_as(entities::EmbeddedEntity(zero), DxfVersion::AC1018);
  EXPECT_EQ(z.bit_count, 18u);
  // Nine times the code 10 gives 10101010, 10101010 and 10, and the last byte is padded to 0x80.
  EXPECT_EQ(z.bytes, (std::vector<std::uint8_t>{0xAA, 0xAA, 0x80}));
  const entities::EmbeddedEntity back = decode_embedded_as(z, DxfVersion::AC1018);
  const auto* l = back.get<entities::Line>();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->normal, (Vector3{0, 0, 0}));
  // The 18 bits are used up by the nine doubles, so no layer is stored and the decoded line has
  // the default one.
  EXPECT_EQ(l->common.layer, "0");
}

// Every kind through encode, decode and encode again, in every layout family it differs in:
// the second encoding repeats the first bit for bit and the decoded fields are the ones given.
TEST(EmbeddedEntityCodec, EveryKindRoundTripsInEveryFamily) {
  entities::Arc arc;
  arc.center = {3, -4, 5};
  arc.radius = 2.5;
  // A normal other than (0, 0, 1) gives the arc a coordinate system of its own. By the arbitrary
  // axis rule the world centre (3, -4, 5) is (-3, -4, -5) there, so a decoder that skipped the way
  // back would show wrong signs in x and z.
  arc.normal = {0, 0, -1};
  arc.start_angle = 0.25;
  arc.end_angle = 4.0;
  entities::Circle circle;
  circle.center = {1, 2, 3};
  circle.radius = 7;
  circle.normal = Vector3{1, 0, 0};
  entities::Point point;
  point.location = {1, 2, 3};
  point.thickness = 0.5;
  point.x_axis_angle = 1.25;
  entities::Ellipse ellipse;
  ellipse.center = {9, 8, 7};
  ellipse.major_axis = {2, 0, 0};
  ellipse.ratio = 0.25;
  entities::Ray ray;
  ray.base_point = {1, 1, 1};
  ray.direction = {0, 1, 0};
  entities::XLine xline;
  xline.base_point = {-1, 0, 0};
  xline.direction = {0.6, 0.8, 0};
  entities::Spline control;
  control.degree = 2;
  control.control_points = {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 4, 1}};
  control.weights = {1.0, 0.5};  // the rest count as 1.0
  // Seven knots, as the four control points and degree 2 ask for: 4 + 2 + 1.
  control.knots = {0, 0, 0, 0.5, 1, 1, 1};
  entities::Spline fit;
  fit.fit_points = {{0, 0, 0}, {2, 1, 0}, {5, 5, 5}};
  fit.start_tangent = {1, 0, 0};
  fit.fit_tolerance = 1e-6;
  entities::LwPolyline poly;
  // Each vertex is the location, the bulge, the start and end width and the id. Every value that
  // is checked later is set on just one vertex or differs between them, so a shifted list shows.
  poly.vertices = {{{0, 0}, 0.5, 0, 0, 3}, {{4, 0}, 0, 1, 2, 4}, {{4, 3}, 0, 0, 0, 5}};
  poly.closed = true;
  poly.elevation = 2;
  poly.normal = {0, 0, -1};

  struct Case {
    const char* name;
    entities::EmbeddedEntity entity;
    // The expected type code. Both splines share 36, because the two forms are told apart inside
    // the data.
    std::int32_t code;
    std::function<void(const entities::EmbeddedEntity&)> check;
  };
  const Case cases[] = {
      {"arc with a downward normal keeps its world centre", arc, 17,
       [](const entities::EmbeddedEntity& e) {
         const auto* a = e.get<entities::Arc>();
         ASSERT_NE(a, nullptr);
         EXPECT_NEAR(a->center.x, 3, 1e-12);
         EXPECT_NEAR(a->center.y, -4, 1e-12);
         EXPECT_NEAR(a->center.z, 5, 1e-12);
         EXPECT_EQ(a->end_angle, 4.0);
       }},
      {"circle on a normal along x", circle, 18,
       [](const entities::EmbeddedEntity& e) {
         const auto* c = e.get<entities::Circle>();
         ASSERT_NE(c, nullptr);
         EXPECT_NEAR(c->center.z, 3, 1e-12);
         EXPECT_EQ(c->radius, 7);
       }},
      {"point", point, 27, [](const entities::EmbeddedEntity& e) { EXPECT_EQ(e.get<entities::Point>()->x_axis_angle, 1.25); }},
      {"ellipse", ellipse, 35, [](const entities::EmbeddedEntity& e) { EXPECT_EQ(e.get<entities::Ellipse>()->ratio, 0.25); }},
      {"ray", ray, 40, [](const entities::EmbeddedEntity& e) { EXPECT_EQ(e.get<entities::Ray>()->direction, (Vector3{0, 1, 0})); }},
      {"xline", xline, 41, [](const entities::EmbeddedEntity& e) { EXPECT_EQ(e.get<entities::XLine>()->base_point.x, -1); }},
      {"control-point spline, short weight list", control, 36,
       [](const entities::EmbeddedEntity& e) {
         const auto* s = e.get<entities::Spline>();
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->control_points.size(), 4u);
         EXPECT_EQ(s->weights, (std::vector<double>{1.0, 0.5, 1.0, 1.0}));
         EXPECT_EQ(s->knots.size(), 7u);
       }},
      {"fit-point spline", fit, 36,
       [](const entities::EmbeddedEntity& e) {
         const auto* s = e.get<entities::Spline>();
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->fit_points.size(), 3u);
         EXPECT_EQ(s->start_tangent, (Vector3{1, 0, 0}));
       }},
      {"polyline with bulges, widths and ids", poly, 77,
       [](const entities::EmbeddedEntity& e) {
         const auto* p = e.get<entities::LwPolyline>();
         ASSERT_NE(p, nullptr);
         ASSERT_EQ(p->vertices.size(), 3u);
         EXPECT_TRUE(p->closed);
         EXPECT_EQ(p->elevation, 2);
         EXPECT_EQ(p->vertices[0].bulge, 0.5);
         EXPECT_EQ(p->vertices[1].end_width, 2);
         EXPECT_EQ(p->vertices[2].location.y, 3);
       }},
  };
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1024, DxfVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(v)));
      const EncodedEmbeddedEntity first = encode_embedded_as(c.entity, v);
      EXPECT_EQ(first.type_code, c.code);
      // The bit count is rounded up to whole bytes, with no spare byte at the end.
      EXPECT_EQ(first.bytes.size(), (first.bit_count + 7) / 8);
      const entities::EmbeddedEntity back = decode_embedded_as(first, v);
      // Data kept as unknown bits would also repeat bit for bit, so the comparison below proves
      // nothing unless the entity was really decoded.
      EXPECT_EQ(back.unknown_bits(), nullptr) << "decoded as unknown bits";
      c.check(back);
      const EncodedEmbeddedEntity again = encode_embedded_as(back, v);
      // The first encoding is the measure, not the entity given: decoding fills the short weight
      // list from two to four entries, which has to encode to the same bits.
      EXPECT_EQ(again.bit_count, first.bit_count);
      EXPECT_EQ(again.bytes, first.bytes);
    }
  }
  // Vertex ids exist from release 2010 on only.
  const entities::EmbeddedEntity old_form = decode_embedded_as(encode_embedded_as(poly, DxfVersion::AC1018), DxfVersion::AC1018);
  const entities::EmbeddedEntity new_form = decode_embedded_as(encode_embedded_as(poly, DxfVersion::AC1024), DxfVersion::AC1024);
  const auto* old_poly = old_form.get<entities::LwPolyline>();
  const auto* new_poly = new_form.get<entities::LwPolyline>();
  // Both pointers are needed below, and ASSERT ends the test before a null one is used.
  ASSERT_TRUE(old_poly && new_poly);
  EXPECT_EQ(old_poly->vertices[1].id, 0);
  EXPECT_EQ(new_poly->vertices[1].id, 4);
}

TEST(EmbeddedEntityCodec, LayoutRules) {
  SCOPED_TRACE("three plain vertices write one count");
  entities::LwPolyline plain;
  plain.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
  // BS 0 (2 bits), BL 3 (2 + 8 bits), three points of two raw doubles.
  EXPECT_EQ(encode_embedded_as(plain, DxfVersion::AC1032).bit_count, 2u + 10u + 3u * 128u);

  SCOPED_TRACE("a 2013 fit-point spline with knot parameterization 15 goes as control points");
  entities::Spline s;
  s.fit_points = {{0, 0, 0}, {1, 1, 0}};
  s.control_points = {{0, 0, 0}, {1, 1, 0}};
  s.degree = 1;
  s.knot_parameterization = 15;
  const entities::EmbeddedEntity back = decode_embedded_as(encode_embedded_as(s, DxfVersion::AC1027), DxfVersion::AC1027);
  ASSERT_NE(back.get<entities::Spline>(), nullptr);
  EXPECT_TRUE(back.get<entities::Spline>()->fit_points.empty());
  // No knots given: a clamped vector for the degree and count.
  EXPECT_EQ(back.get<entities::Spline>()->knots, entities::Spline::clamped_knots_with_degree(1, 2).second);
  // The points are the same as before and only the parameterization changes, so it alone decided
  // for control points above.
  s.knot_parameterization = 0;
  const entities::EmbeddedEntity fit = decode_embedded_as(encode_embedded_as(s, DxfVersion::AC1027), DxfVersion::AC1027);
  EXPECT_EQ(fit.get<entities::Spline>()->fit_points.size(), 2u);
}

TEST(EmbeddedEntityCodec, StoredFormsThatDoNotDecode) {
  SCOPED_TRACE("an unknown type code keeps its bits both ways");
  const std::vector<std::uint8_t> bytes = {0xDE, 0xAD, 0xBE};
  // The 20 bits end in the middle of the third byte. Its low half is also expected back unchanged,
  // so the bytes are kept as they came, and a different release for encoding makes no difference.
  auto e = decode_embedded_entity(42, 20, bytes, DwgVersion::AC18, DxfVersion::AC1018);
  ASSERT_TRUE(e && e->unknown_bits());
  const EncodedEmbeddedEntity enc = encode_embedded_as(*e, DxfVersion::AC1032);
  EXPECT_EQ(enc.type_code, 42);
  EXPECT_EQ(enc.bit_count, 20u);
  EXPECT_EQ(enc.bytes, bytes);

  // Traces stay active to the end of the test, so a failure further down lists the earlier ones as
  // well; the one for the failing part is the latest.
  SCOPED_TRACE("absent entities");
  // Nothing is returned for type code 0, for a length of zero bits, or for 17 bits when only two
  // bytes, 16 bits, are given.
  EXPECT_FALSE(decode_embedded_entity(0, 8, {1}, DwgVersion::AC18, DxfVersion::AC1018));
  EXPECT_FALSE(decode_embedded_entity(19, 0, {1}, DwgVersion::AC18, DxfVersion::AC1018));
  EXPECT_FALSE(decode_embedded_entity(19, 17, {1, 2}, DwgVersion::AC18, DxfVersion::AC1018));

  SCOPED_TRACE("nine bits take two of three bytes");
  e = decode_embedded_entity(42, 9, {1, 2, 3}, DwgVersion::AC18, DxfVersion::AC1018);
  ASSERT_TRUE(e && e->unknown_bits());
  EXPECT_EQ(e->unknown_bits()->data, (std::vector<std::uint8_t>{1, 2}));

  SCOPED_TRACE("a line cut short is kept as its bits, not read past them");
  entities::Line l;
  l.start = {1.5, 2.5, 3.5};
  const EncodedEmbeddedEntity full = encode_embedded_as(l, DxfVersion::AC1018);
  // The full line has 210 bits: three doubles of 66 bits for the start and six codes of two bits.
  // The cuts fall on the very last bit, inside the first double and inside the second code.
  for (std::uint64_t cut : {full.bit_count - 1, std::uint64_t{40}, std::uint64_t{3}}) {
    SCOPED_TRACE(cut);
    auto bits = decode_embedded_entity(19, cut, full.bytes, DwgVersion::AC18, DxfVersion::AC1018);
    ASSERT_TRUE(bits && bits->unknown_bits());
    EXPECT_EQ(bits->unknown_bits()->bit_count, cut);
    EXPECT_EQ(bits->unknown_bits()->data.size(), (cut + 7) / 8);
  }

  SCOPED_TRACE("region bits that hold no modeler data stay as bits");
  e = decode_embedded_entity(37, 16, {0xFF, 0x00}, DwgVersion::AC18, DxfVersion::AC1018);
  ASSERT_TRUE(e && e->unknown_bits());
}

// Compares a fresh encoding with stored bits that may be longer. Extra bits are accepted only if
// they are zero, fewer than eight and end on a byte boundary: 11 bits match a stored 16 but
// neither 13 nor 24.
TEST(EmbeddedEntityCodec, StoredBitsMatch) {
  // The 11 bits are 10110100 and 101. The low five bits of 0xA0 are padding, so 0xA1 differs only
  // there, while 0xE0 changes a bit that counts.
  const EncodedEmbeddedEntity enc{{0xB4, 0xA0}, 11, 77};
  struct Case {
    const char* name;
    std::int32_t type;
    std::uint64_t bits;
    std::vector<std::uint8_t> bytes;
    bool want;
  };
  const Case cases[] = {
      {"same bits", 77, 11, {0xB4, 0xA0}, true},
      {"zero padding to the byte", 77, 16, {0xB4, 0xA0}, true},
      {"a set bit in the padding", 77, 16, {0xB4, 0xA1}, false},
      {"padding not to a byte boundary", 77, 13, {0xB4, 0xA0}, false},
      {"another type", 19, 11, {0xB4, 0xA0}, false},
      {"a bit differs", 77, 11, {0xB4, 0xE0}, false},
      {"stored shorter", 77, 10, {0xB4, 0xA0}, false},
      {"more than seven bits of padding", 77, 24, {0xB4, 0xA0, 0x00}, false},
      {"stored bytes too few", 77, 16, {0xB4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encoding_matches_stored_bits(enc, c.type, c.bits, c.bytes), c.want);
  }
  std::uint64_t cursor = 3;
  // The only set bit is number 11, the fourth bit of the second byte. The cursor is left one past
  // it, at 12, so the next call goes on from there and finds nothing before 16.
  const std::vector<std::uint8_t> b = {0x00, 0x10};
  EXPECT_TRUE(next_set_bit_in_range(cursor, 16, b));
  EXPECT_EQ(cursor, 12u);
  EXPECT_FALSE(next_set_bit_in_range(cursor, 16, b));
}

TEST(EmbeddedEntityCodec, ReadTakesBitsFromTheRecord) {
  entities::Circle c;
  c.center = {1, 2, 3};
  const EncodedEmbeddedEntity enc = encode_embedded_as(c, DxfVersion::AC1018);
  DwgBitWriter w;
  w.write_bit(true);  // something before the entity, so it starts off a byte boundary
  // Copied bit by bit, because the entity's own bytes start on a byte boundary and the stream at
  // this point doesn't.
  for (std::uint64_t i = 0; i < enc.bit_count; ++i) w.write_bit((enc.bytes[i / 8] >> (7 - i % 8)) & 1);
  w.write_bit(true);
  w.flush();
  // One bit before the entity and one after it. The padding added by the flush isn't counted.
  const std::uint64_t total = enc.bit_count + 2;
  // Each attempt gets a new reader that stands right at the entity, since a read moves the
  // position and a failed one leaves the error set.
  auto reader = [&] {
    DwgMergedReader r(DwgBitReader::from_bytes(w.completed_bytes(), DwgVersion::AC18, DxfVersion::AC1018),
                      std::nullopt, std::nullopt, DxfVersion::AC1018);
    r.set_main_data_end(static_cast<std::int64_t>(total));
    (void)r.read_bit();
    return r;
  };
  DwgMergedReader ok = reader();
  auto e = read_embedded_entity(ok, 18, enc.bit_count, DwgVersion::AC18, DxfVersion::AC1018);
  ASSERT_TRUE(e && e->get<entities::Circle>());
  EXPECT_EQ(e->get<entities::Circle>()->center, (Vector3{1, 2, 3}));
  EXPECT_TRUE(ok.read_bit());  // the bit after the entity is next
  EXPECT_FALSE(ok.any_error());

  DwgMergedReader too_long = reader();
  // The reader already stands at bit 1, so asking for `total` bits goes one past the end of the
  // data. The read gives nothing and also sets the reader's error.
  EXPECT_FALSE(read_embedded_entity(too_long, 18, total, DwgVersion::AC18, DxfVersion::AC1018));
  EXPECT_TRUE(too_long.any_error());
  DwgMergedReader huge = reader();
  // Position 1 plus this count wraps round to 0 in 64 bits, so a bounds check on the plain sum
  // would let it through.
  EXPECT_FALSE(read_embedded_entity(huge, 18, ~std::uint64_t{0}, DwgVersion::AC18, DxfVersion::AC1018));
  EXPECT_TRUE(huge.any_error());
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
