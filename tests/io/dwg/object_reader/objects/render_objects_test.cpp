// The bodies of visual styles, materials, geodata and spatial filters, built field by field.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/objects/geodata.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/material.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/spatial_filter.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/visual_style.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;
using objects::VisualStyleProperty;

constexpr std::int16_t kSentinel = 0x5A5;  // read after the body: proves the body ended in step

// Each clip flag is followed by a distance only when it is not zero. A reader that took the
// distance regardless, or skipped it, would lose its place and miss the sentinel.
TEST(SpatialFilterReader, ClipFlagsGateTheirDistancesAndTransformsAreTwelveValues) {
  struct Case {
    const char* name;
    std::vector<Vector2> points;
    std::int16_t front, back;
  };
  // The front flag 2 shows that any nonzero value switches the clip on, not just 1. The empty
  // point list checks that a count of 0 goes straight on to the next field.
  const Case cases[] = {{"back only", {{0, 0}, {4, 0}, {4, 3}}, 0, 1},
                        {"front 2 enables", {{1, 1}}, 2, 0},
                        {"no points", {}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyBuilder b(DxfVersion::AC1018);
    b.bs(static_cast<std::int16_t>(c.points.size()));
    for (const auto& p : c.points) b.rd(p.x).rd(p.y);
    b.bd3({0, 0, 1}).bd3({5, 6, 7}).bs(1).bs(c.front);
    if (c.front != 0) b.bd(-2.5);
    b.bs(c.back);
    if (c.back != 0) b.bd(9.0);
    // The 24 values run from 1 to 24 across two transforms of twelve, so element 11 of the first
    // is 12 and element 0 of the second is 13. A transform read as sixteen values would break both
    // checks.
    for (int i = 0; i < 24; ++i) b.bd(i + 1.0);
    b.bs(kSentinel);
    auto r = b.reader();
    const SpatialFilterData f = read_spatial_filter(r);
    // Reading the sentinel before check_error lets the error check cover this read as well.
    EXPECT_EQ(r.read_bit_short(), kSentinel);
    ASSERT_TRUE(r.check_error().has_value());
    EXPECT_EQ(f.boundary, c.points);
    EXPECT_EQ(f.origin, (Vector3{5, 6, 7}));
    EXPECT_TRUE(f.display_boundary);
    EXPECT_EQ(f.front_clip, c.front != 0 ? std::optional<double>(-2.5) : std::nullopt);
    EXPECT_EQ(f.back_clip, c.back != 0 ? std::optional<double>(9.0) : std::nullopt);
    EXPECT_EQ(f.inverse_block_transform[11], 12.0);
    EXPECT_EQ(f.clip_bound_transform[0], 13.0);
  }
}

// A complete version 1 body without the sentinel, which the caller appends. Only the north angle
// varies.
BodyBuilder geodata_v1(double north_angle) {
  BodyBuilder b(DxfVersion::AC1021);
  b.bl(1).h(0x1F).bs(2);
  // Version 1 stores one unit code, 6, and the reader is expected to give it to both
  // horizontal_units and vertical_units; the single unit scale 0.5 on the next line is shared in
  // the same way.
  b.bd3({1, 2, 3}).bl(6).bd3({4, 5, 6}).bd3({7, 8, 9}).bd3({0, 0, 1}).bd(north_angle).bd3({2, 2, 2});
  b.text("CS").text("rss").bd(0.5).text("a").text("b");
  b.text("from").text("to").text("cov");
  // One mesh point: the count, then the source (1, 2) and the destination (3, 4). The line below
  // holds one face with the indices 0, 1 and 2.
  b.bl(1).rd(1).rd(2).rd(3).rd(4);
  b.bl(1).bl(0).bl(1).bl(2);
  // Single bits stand between the raw doubles here, so a missed flag shifts everything behind it.
  // The longs 7 and 8 are the civil integers and the closing bit is civil_flag_4.
  b.bit(true).bit(true).rd(1).rd(1).rd(2).rd(2).bl(7).bl(8).bit(false).rd(3).rd(3).rd(4).rd(4).bit(true);
  b.bd(1.5).bd(2.5).bl(3).bd(4.0).bit(true).bd(5.0).bd(6.0);
  return b;
}

TEST(GeoDataReader, VersionOneLayoutAndNorthAngle) {
  // The angle is measured from the Y axis towards X, so the direction is (sin, cos): 0 gives (0,
  // 1) and pi/2 gives (1, 0).
  const std::pair<double, Vector2> cases[] = {{0.0, {0, 1}}, {std::numbers::pi / 2, {1, 0}}};
  for (const auto& [angle, north] : cases) {
    SCOPED_TRACE(angle);
    BodyBuilder b = geodata_v1(angle);
    b.bs(kSentinel);
    auto r = b.reader();
    const GeoLocationData g = read_geodata(r);
    EXPECT_EQ(r.read_bit_short(), kSentinel);
    ASSERT_TRUE(r.check_error().has_value());
    // Compared with a tolerance because the cosine of the rounded pi/2 is a tiny number rather
    // than exactly 0.
    EXPECT_NEAR(g.north_direction.x, north.x, 1e-12);
    EXPECT_NEAR(g.north_direction.y, north.y, 1e-12);
    EXPECT_EQ(g.host_block, 0x1Fu);
    EXPECT_EQ(g.horizontal_units, 6);
    EXPECT_EQ(g.vertical_units, 6);
    EXPECT_EQ(g.horizontal_unit_scale, 0.5);
    EXPECT_EQ(g.vertical_unit_scale, 0.5);
    EXPECT_EQ(g.legacy_text_b, "b");
    EXPECT_EQ(g.observation_coverage_tag, "cov");
    ASSERT_EQ(g.mesh_points.size(), 1u);
    EXPECT_EQ(g.mesh_points[0].destination, (Vector2{3, 4}));
    ASSERT_EQ(g.mesh_faces.size(), 1u);
    EXPECT_EQ(g.mesh_faces[0].index_3, 2);
    EXPECT_EQ(g.civil_int_2, 8);
    EXPECT_TRUE(g.civil_flag_4);
    EXPECT_EQ(g.coordinate_projection_radius, 6.0);
    EXPECT_TRUE(g.sea_level_correction);
  }
}

TEST(GeoDataReader, OtherVersionsReadTheSecondLayoutAndKeepLegacyDefaults) {
  // Only version 1 has a layout of its own; 0, 2 and 3 must all be read by the other one.
  for (const std::int32_t version : {0, 2, 3}) {
    SCOPED_TRACE(version);
    BodyBuilder b(DxfVersion::AC1027);
    b.bl(version).h(0x1F).bs(1);
    // Here each axis has its own scale and unit code (vertical_units is 5), the reference point is
    // the second triple, and north is stored as a raw direction instead of an angle.
    b.bd3({1, 2, 3}).bd3({4, 5, 6}).bd(2.0).bl(3).bd(4.0).bl(5).bd3({0, 0, 1}).rd(0.6).rd(0.8);
    b.bl(2).bd(1.25).bit(true).bd(7.0).bd(8.0).text("CS").text("rss");
    b.text("").text("").text("").bl(0).bl(0).bs(kSentinel);
    auto r = b.reader();
    const GeoLocationData g = read_geodata(r);
    EXPECT_EQ(r.read_bit_short(), kSentinel);
    ASSERT_TRUE(r.check_error().has_value());
    EXPECT_EQ(g.reference_point, (Vector3{4, 5, 6}));
    EXPECT_EQ(g.vertical_units, 5);
    EXPECT_EQ(g.north_direction, (Vector2{0.6, 0.8}));
    EXPECT_EQ(g.user_scale_factor, 1.25);
    // This layout holds no legacy fields, so they keep their defaults; the scale must stay at 1
    // rather than 0.
    EXPECT_EQ(g.legacy_scale, (Vector3{1, 1, 1}));
    EXPECT_EQ(g.legacy_point, (Vector3{}));
    EXPECT_EQ(g.civil_int_1, 0);
    EXPECT_FALSE(g.mesh_capped);
  }
}

TEST(GeoDataReader, MeshBeyondTheCapStopsTheRecordThere) {
  BodyBuilder b(DxfVersion::AC1027);
  b.bl(2).h(0x1F).bs(0);
  b.bd3({}).bd3({}).bd(1).bl(0).bd(1).bl(0).bd3({}).rd(0).rd(1).bl(0).bd(1).bit(false).bd(0).bd(0);
  b.text("").text("").text("").text("").text("");
  // Seven points more than the reader keeps. It stops after the cap, so its next bits belong to
  // point number kGeoDataMeshCap and not to the face count.
  const std::int32_t stored = static_cast<std::int32_t>(kGeoDataMeshCap) + 7;
  b.bl(stored);
  // The source x equals the point's index, which lets the last kept point prove that exactly the
  // first kGeoDataMeshCap were taken.
  for (std::int32_t i = 0; i < stored; ++i) b.rd(i).rd(0).rd(0).rd(0);
  b.bs(kSentinel);  // would be misread as the face count
  auto r = b.reader();
  const GeoLocationData g = read_geodata(r);
  // Reaching the cap is not an error: the record stays valid and mesh_capped tells that points are
  // missing. The sentinel is not read back because the reader stopped in the middle of the list.
  ASSERT_TRUE(r.check_error().has_value());
  EXPECT_TRUE(g.mesh_capped);
  EXPECT_EQ(g.mesh_points.size(), static_cast<std::size_t>(kGeoDataMeshCap));
  EXPECT_EQ(g.mesh_points.back().source.x, static_cast<double>(kGeoDataMeshCap - 1));
  EXPECT_TRUE(g.mesh_faces.empty());
}

// A map of source 0 (nothing after the source byte).
void plain_map(BodyBuilder& b) {
  b.bd(1.0).rc(2).rc(1).rc(1);
  // An identity 4x4 transform: i % 5 == 0 holds for 0, 5, 10 and 15, the diagonal.
  for (int i = 0; i < 16; ++i) b.bd(i % 5 == 0 ? 1.0 : 0.0);
  b.rc(0);
}

// A material alternates colours, maps and plain numbers without any tags, so one field too many or
// too few in any map would move all that follow and the sentinel with them.
TEST(MaterialReader, ColoursMapsAndReleaseGate) {
  for (const DxfVersion release : {DxfVersion::AC1018, DxfVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(release));
    BodyBuilder b(release);
    b.text("Brick").text("red brick");
    // The leading byte decides the length: 1 means a colour value follows the factor, while with 0
    // or 2 the factor stands alone.
    b.rc(1).bd(0.5).bl(0x00FF0000);  // ambient: explicit colour
    b.rc(2).bd(0.7);                 // diffuse: no value
    // diffuse map: a file
    b.bd(0.9).rc(1).rc(2).rc(0);
    // Each element holds its own index, so transform[15] must be 15.
    for (int i = 0; i < 16; ++i) b.bd(i);
    // Source 1 is followed by a file name, which for AC1021 goes to the string stream instead of
    // the main one.
    b.rc(1).text("brick.png");
    b.rc(0).bd(1.0);  // specular
    // specular map: procedural two colours
    b.bd(1.0).rc(2).rc(1).rc(1);
    for (int i = 0; i < 16; ++i) b.bd(0);
    // Source 2 is followed by a texture type and, for this type, two colours: the first has the
    // explicit value 42, the second only the factor 0.25.
    b.rc(2).bs(0).rc(1).bd(1.0).bl(42).rc(0).bd(0.25);
    b.bd(0.4);  // gloss
    plain_map(b);
    b.bd(0.8);
    plain_map(b);
    plain_map(b);
    b.bd(1.3);
    plain_map(b);
    // Only the newer release stores this tail; its last two longs are channel_flags 63 and mode 2.
    // For AC1018 the reader must stop before it and leave the defaults, 127 for channel_flags and
    // 0.0 for translucence.
    if (release >= DxfVersion::AC1021) b.bd(0.1).bd(0.2).bd(0.3).bl(1).bl(63).bl(2);
    b.bs(kSentinel);
    auto r = b.reader();
    const objects::Material m = read_material(r, b.family());
    EXPECT_EQ(r.read_bit_short(), kSentinel);
    ASSERT_TRUE(r.check_error().has_value());
    EXPECT_EQ(m.name, "Brick");
    EXPECT_EQ(m.ambient.value, std::optional<std::uint32_t>(0x00FF0000));
    EXPECT_FALSE(m.diffuse.value.has_value());
    EXPECT_EQ(m.diffuse_map.file_name, "brick.png");
    EXPECT_EQ(m.diffuse_map.transform[15], 15.0);
    ASSERT_TRUE(m.specular_map.texture.has_value());
    EXPECT_EQ(m.specular_map.texture->more().color_1.value, std::optional<std::uint32_t>(42));
    EXPECT_EQ(m.specular_map.texture->more().color_2.factor, 0.25);
    EXPECT_FALSE(m.reflection_map.texture.has_value());
    EXPECT_EQ(m.refraction_index, 1.3);
    if (release >= DxfVersion::AC1021) {
      EXPECT_EQ(m.channel_flags, 63);
      EXPECT_EQ(m.mode, 2);
    } else {
      EXPECT_EQ(m.channel_flags, 127);
      EXPECT_EQ(m.translucence, 0.0);
    }
  }
}

TEST(MaterialReader, ListNestingIsBounded) {
  // Eight nested lists of one entry each are read whole; a ninth (depth 8) cannot be stepped
  // over, so the record is damaged instead of read on from the list's own bits.
  for (const bool ninth : {false, true}) {
    SCOPED_TRACE(ninth ? "nine lists" : "eight lists");
    BodyBuilder b(DxfVersion::AC1018);
    // Each level opens a list with one named entry, and that entry's value is the next level. The
    // stored kind 6 comes back as value_kind 5.
    for (int depth = 0; depth < 8; ++depth) b.bs(2).bs(6).bs(1).text("e" + std::to_string(depth));
    if (ninth) b.bs(2).bs(6).bs(1).text("e8");
    b.bs(3);  // a leaf of no value
    if (ninth) b.bit(false);
    // A list's flag comes after its entries, so all flags collect behind the innermost leaf and
    // close the lists from the inside out.
    for (int depth = 0; depth < 8; ++depth) b.bit(false);  // the flags of the eight lists
    b.bs(kSentinel);
    auto r = b.reader();
    const objects::MaterialTexture t = read_material_texture(r, 0);
    if (ninth) {
      ASSERT_FALSE(r.check_error().has_value());
      EXPECT_NE(r.check_error().error().message().find("nested deeper than 8"), std::string::npos);
      // After the failure the stream position means nothing, so neither the sentinel nor the tree
      // is checked.
      continue;
    }
    ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().message();
    EXPECT_EQ(r.read_bit_short(), kSentinel);
    // Goes down one entry per level; after eight steps it stands on the leaf, whose texture type
    // is 3.
    const objects::MaterialTexture* at = &t;
    for (int depth = 0; depth < 8; ++depth) {
      ASSERT_EQ(at->value_kind, 5) << depth;
      ASSERT_EQ(at->more().entries.size(), 1u);
      at = &at->more().entries[0].second;
    }
    EXPECT_EQ(at->texture_type, 3);
  }
}

TEST(MaterialReader, EmptyListReadsItsFlag) {
  BodyBuilder b(DxfVersion::AC1018);
  // Even a list with no entries ends with its flag. Leaving that bit unread would shift the
  // sentinel by one.
  b.bs(2).bs(6).bs(0).bit(true).bs(kSentinel);
  auto r = b.reader();
  const objects::MaterialTexture t = read_material_texture(r, 0);
  EXPECT_EQ(r.read_bit_short(), kSentinel);
  EXPECT_EQ(t.value_kind, 5);
  EXPECT_TRUE(t.list_flag);
}

TEST(VisualStyleReader, OlderLayoutFillsFixedFieldsAnd23Properties) {
  // Release 2007 stores one number more before the internal-use flag that ends the record.
  for (const DxfVersion release : {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(release));
    BodyBuilder b(release);
    // From AC1018 on, 256 becomes the by-layer value 0xC0000000 and any other index is put below
    // the top byte 0xC3, so 7 gives 0xC3000007.
    const auto cmc = [&](std::int16_t index) {
      if (release < DxfVersion::AC1018) b.cmc_index(index);  // colours are a bare index here
      else b.cmc_raw(index == 256 ? 0xC0000000u : 0xC3000000u | static_cast<std::uint32_t>(index));
    };
    b.text("Realistic").bl(2);
    b.bl(1).bl(2).bl(3).bd(-0.6).bd(30.0);
    cmc(7);
    b.bl(4).bl(5).bl(6);
    cmc(256);
    cmc(0);
    b.bl(1).bd(1.0).bl(0);
    cmc(256);
    b.bd(1.0).bs(1).bs(6).bl(2);
    cmc(256);
    b.bs(5).rc(200).bs(0).bit(true).bs(1).bs(0).bl(13).bl(50).bl(0);
    if (release >= DxfVersion::AC1021) b.bs(0);
    b.bit(true);
    b.bs(kSentinel);
    auto r = b.reader();
    const objects::VisualStyle v = read_visual_style(r, b.family(), b.release());
    EXPECT_EQ(r.read_bit_short(), kSentinel);
    ASSERT_TRUE(r.check_error().has_value());
    EXPECT_EQ(v.description, "Realistic");
    EXPECT_EQ(v.face_lighting_model, 1);
    EXPECT_EQ(v.face_color_mode, 3);
    EXPECT_EQ(v.face_modifier, 4u);
    EXPECT_EQ(v.edge_style, 6u);
    EXPECT_TRUE(v.internal_only);
    // The count is 23 for all three releases, so the additional 2007 number must not turn into a
    // property.
    ASSERT_EQ(v.properties.size(), 23u);
    // The older layout stores no flag per property; the reader fills in 1 for each.
    for (const auto& p : v.properties) EXPECT_EQ(p.flag, 1);
    // The sign of the opacity is the drawing's: the older DXF layout writes it as stored.
    EXPECT_EQ(v.properties[0], VisualStyleProperty::real(-0.6));
    // Taken as a signed byte, 200 would come out as -56.
    EXPECT_EQ(v.properties[15], VisualStyleProperty::int32(200));  // the halo gap byte, unsigned
    EXPECT_EQ(v.properties[17], VisualStyleProperty::boolean(true));
    EXPECT_EQ(v.properties[20], VisualStyleProperty::int32(13));
    EXPECT_EQ(v.properties[21], VisualStyleProperty::int32(50));
  }
}

// Writes property i as its value followed by its flags. Where the type can hold it, the value is
// the index itself, so a misplaced property can be recognised by its number.
void record(BodyBuilder& b, std::size_t i, std::int16_t flags) {
  // One letter per property, naming the type that the switch writes. The order must match the
  // order in which the reader expects the types, and the string must cover the largest count used
  // below, 58.
  static constexpr char kinds[] = "LLLLDDCLLCCLLDLCDLLLCLLLBLDLBBBBBBBBBLDDLCLLCBLLLBLCDLTBDD";
  switch (kinds[i]) {
    case 'L': b.bl(static_cast<std::int32_t>(i)); break;
    case 'D': b.bd(static_cast<double>(i)); break;
    case 'C': b.cmc_raw(0xC3000000u | static_cast<std::uint32_t>(i)); break;
    case 'B': b.bit(true); break;
    case 'T': b.text("t"); break;
    default: break;
  }
  b.bs(flags);
}

TEST(VisualStyleReader, PropertyRecordsPerRelease) {
  const std::pair<DxfVersion, std::size_t> cases[] = {{DxfVersion::AC1024, 28}, {DxfVersion::AC1027, 58}};
  for (const auto& [release, count] : cases) {
    SCOPED_TRACE(count);
    BodyBuilder b(release);
    b.text("Shaded").bl(1).bs(3).bit(true);
    // The flag 256 on property 5 does not fit in a byte, so it shows that the whole short is kept;
    // the others carry 2.
    for (std::size_t i = 0; i < count; ++i) record(b, i, i == 5 ? 256 : 2);
    b.bs(kSentinel);
    auto r = b.reader();
    const objects::VisualStyle v = read_visual_style(r, b.family(), release);
    EXPECT_EQ(r.read_bit_short(), kSentinel);
    ASSERT_TRUE(r.check_error().has_value());
    ASSERT_EQ(v.properties.size(), count);
    EXPECT_EQ(v.ext_lighting_model, 3);
    EXPECT_TRUE(v.internal_only);
    // The named fields are filled from the property list too: face_modifier from property 3 and
    // edge_style from property 8, each holding its index.
    EXPECT_EQ(v.face_modifier, 3u);
    EXPECT_EQ(v.edge_style, 8u);
    EXPECT_EQ(v.properties[5].flag, 256);
    EXPECT_EQ(v.properties[4], VisualStyleProperty::real(4.0, 2));
    // The only text property, at index 54, lies beyond the 28 properties of AC1024.
    if (count == 58) {
      EXPECT_EQ(v.properties[54], VisualStyleProperty::text("t", 2));
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
