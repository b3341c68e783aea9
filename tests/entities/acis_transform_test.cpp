// A solid's model moves with its entity: the placement record of the SAT or SAB payload is
// rewritten so that every model point lands where the entity's transform sends it.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/solid_3d.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

// Record 0 is the body and names record 1, the transform, through $1. That transform holds an
// identity matrix, the translation (10, 20, 30) and scale 1, so the model point (1, 2, 3) starts
// at (11, 22, 33) in the world.
constexpr const char* kModel =
    "700 0 1 0\n8 drevanto 8 ACIS 7.0 24 Thu Jan 01 00:00:00 2023\n10 1e-006 1e-010\n"
    "body $-1 -1 $-1 $-1 $-1 $1 #\n"
    "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 20 30 1 no_rotate no_reflect no_shear #\n"
    "point $-1 -1 $-1 1 2 3 #\n"
    "point $-1 -1 $-1 -1 0 5 #\n";

// The entity's own point is set to the model's translation, so both start at the same place and
// can later be checked against one expected value. The SAB form is made by parsing the same text
// and writing it back as binary, so the two encodings describe one model.
Solid3D solid(bool sab) {
  Solid3D s;
  s.point = {10, 20, 30};
  if (!sab) {
    s.acis.sat_text = kModel;
    return s;
  }
  auto doc = acis::SatParser::parse(kModel);
  EXPECT_TRUE(doc.has_value());
  auto bytes = acis::SabWriter::write(*doc);
  EXPECT_TRUE(bytes.has_value());
  s.acis.is_sab = true;
  // EXPECT_TRUE does not stop the function, so a failed write must not be dereferenced; an empty
  // payload is stored in its place.
  s.acis.sab_data = bytes ? *bytes : std::vector<std::uint8_t>{};
  return s;
}

// Decodes the payload afresh with the reader that matches is_sab, so the tests see what was really
// written. After a failed decode a default placement is returned and the failure is already
// recorded.
acis::SatPlacement placement_of(const AcisData& a) {
  if (a.is_sab) {
    auto r = acis::SabReader::read_with_consumed(a.sab_data);
    EXPECT_TRUE(r.has_value());
    return r ? r->document.placement() : acis::SatPlacement{};
  }
  auto d = acis::SatParser::parse(a.sat_text);
  EXPECT_TRUE(d.has_value());
  return d ? d->placement() : acis::SatPlacement{};
}

// Where the model point `p` lies in the world under the body's placement.
Vector3 world(const acis::SatPlacement& pl, const Vector3& p) {
  // The matrix multiplies a row vector: m[0], m[3] and m[6] together make x. Scale acts on the
  // turned point but not on the translation.
  const auto& m = pl.matrix;
  return Vector3{pl.translation[0] + (m[0] * p.x + m[3] * p.y + m[6] * p.z) * pl.scale,
                 pl.translation[1] + (m[1] * p.x + m[4] * p.y + m[7] * p.z) * pl.scale,
                 pl.translation[2] + (m[2] * p.x + m[5] * p.y + m[8] * p.z) * pl.scale};
}

void expect_near(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(AcisTransform, ModelPointsFollowTheEntityTransform) {
  struct Case {
    const char* name;
    std::function<void(Entity&)> apply;
    std::function<Vector3(const Vector3&)> expected;
  };
  // The expected positions are written out by hand, independent of the library's matrices. The
  // mirror plane z = 5 sends z to 10 - z, so 33 becomes -23.
  const Case cases[] = {
      {"translate", [](Entity& e) { e.translate({1, -2, 3}); },
       [](const Vector3& p) { return Vector3{p.x + 1, p.y - 2, p.z + 3}; }},
      {"rotate", [](Entity& e) { e.rotate(Vector3::unit_z(), std::numbers::pi / 2); },
       [](const Vector3& p) { return Vector3{-p.y, p.x, p.z}; }},
      {"scale", [](Entity& e) { e.scale(2.0); }, [](const Vector3& p) { return Vector3{2 * p.x, 2 * p.y, 2 * p.z}; }},
      {"scale about", [](Entity& e) { e.scale_xyz_about({2, 3, 4}, {1, 1, 1}); },
       [](const Vector3& p) { return Vector3{1 + (p.x - 1) * 2, 1 + (p.y - 1) * 3, 1 + (p.z - 1) * 4}; }},
      {"mirror", [](Entity& e) { e.mirror_about_plane({0, 0, 5}, Vector3::unit_z()); },
       [](const Vector3& p) { return Vector3{p.x, p.y, 10 - p.z}; }},
  };
  // The origin shows the translation alone; the other two are the points stored in kModel.
  const Vector3 model_points[] = {{0, 0, 0}, {1, 2, 3}, {-1, 0, 5}};
  for (const bool sab : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sab ? " (SAB)" : " (SAT)"));
      Solid3D s = solid(sab);
      const acis::SatPlacement before = placement_of(s.acis);
      c.apply(s);
      // A transform must keep the payload in the encoding it came in.
      EXPECT_EQ(s.acis.is_sab, sab);
      const acis::SatPlacement after = placement_of(s.acis);
      for (const Vector3& p : model_points) expect_near(world(after, p), c.expected(world(before, p)));
      const auto origin = s.acis.placement_origin();
      ASSERT_TRUE(origin.has_value());
      expect_near(*origin, c.expected({10, 20, 30}));
      expect_near(s.point, c.expected({10, 20, 30}));
      // The centre of the two model points' box, seen through the new placement.
      const auto centre = s.acis.geometry_centre();
      ASSERT_TRUE(centre.has_value());
      // The corners are taken after the mapping because a transform can swap their order: the
      // mirror sends z 33 and 35 to -23 and -25, with the centre at -24.
      const Vector3 a = c.expected(world(before, {1, 2, 3})), b = c.expected(world(before, {-1, 0, 5}));
      expect_near(*centre, {(std::min(a.x, b.x) + std::max(a.x, b.x)) / 2, (std::min(a.y, b.y) + std::max(a.y, b.y)) / 2,
                            (std::min(a.z, b.z) + std::max(a.z, b.z)) / 2});
    }
  }
}

}  // namespace
}  // namespace drevanto::entities
