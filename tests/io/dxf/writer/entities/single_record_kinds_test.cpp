/*
 * Builds entities in memory, has them written as DXF records and compares the resulting code and
 * value pairs with literal lists. Most checks go through record_of and then from_marker, which
 * drops the common head, so they see only the groups of the kind itself. The golden test fixes the
 * order and values of whole records, while the tests after it vary one condition at a time:
 * default values, vertex count, photometric data, payload size or target release. The two builder
 * functions at the top supply the multiline and the section symbol to both the golden test and the
 * release test, so a change to either one reaches both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "entities/all_entities.hpp"
#include "geometry_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::from_marker;
using testing::groups;
using testing::Pairs;
using testing::record_of;

// Builds a multiline whose two vertices differ in one respect: the first has parameters for both
// style elements, the second has none. This covers both forms of the per-vertex groups in one
// record.
entities::MLine two_vertex_mline() {
  entities::MLine m;
  m.style_name = "DOUBLE";
  m.style_handle = 0x2A;
  m.scale = 2.0;
  m.justification = 0;
  // Only bit 4 is set here, but the golden record expects 71=5, because bit 1 is added when the
  // vertex list is not empty.
  m.flags = 4;
  m.style_element_count = 2;
  m.start_point = {1, 2, 0};
  entities::MLineVertex a;
  a.position = {1, 2, 0};
  a.direction = {1, 0, 0};
  a.miter = {0, 1, 0};
  // One entry per style element, each with two lists written as count and values. The first gives
  // 74=2 41=0.0 41=1.5 75=0, the second 74=1 41=-0.5 75=1 42=0.25, so an empty list still writes
  // its count.
  a.segments = {{{0.0, 1.5}, {}}, {{-0.5}, {0.25}}};
  entities::MLineVertex b = a;
  b.position = {5, 2, 0};
  // With no entries the vertex ends after its miter on 13, 23 and 33. No zero counts on 74 or 75
  // stand in for the two elements that 73 announces.
  b.segments = {};
  m.vertices = {a, b};
  return m;
}

// Nearly all the small numbers differ, so that two swapped fields show up in the golden record
// even where they share a group code, as 4, 5 and 2 do on 90.
entities::SectionSymbol two_point_section() {
  entities::SectionSymbol s;
  s.view_symbol_value_1 = 1;
  s.style_handle = 0x33;
  s.scale = 0.5;
  s.owner_view_handle = 0x34;
  s.view_symbol_value_2 = 2;
  s.section_symbol_value = 3;
  s.value_1 = 4;
  s.value_2 = 5;
  // This count is a field of its own, written as the third 90, and has to be kept equal to the
  // size of the list below.
  s.point_count = 2;
  s.points = {{"A", {1, 2, 0}, 0.5, {0, 1, 0}, 1}, {"B", {3, 4, 0}, 0.0, {0, -1, 0}, 0}};
  return s;
}

// One record of each kind, field by field from its first subclass marker on.
TEST(SingleRecordKinds, RecordsGolden) {
  entities::Tolerance tol;
  tol.dimension_style_name = "ISO";
  tol.insertion_point = {1, 2, 3};
  tol.direction = {0, 1, 0};
  tol.text = "{\\Fgdt;j}0.1";

  entities::Shape shape;
  shape.name = "BOX";
  shape.insertion_point = {1, 2, 0};
  shape.size = 2.5;
  shape.rotation = std::numbers::pi / 2;
  shape.relative_x_scale = 0.5;
  shape.oblique_angle = -std::numbers::pi / 4;
  // A normal other than +Z is needed to see 210, 220 and 230 in the record, since the default
  // normal is left out.
  shape.normal = {0, 0, -1};
  shape.thickness = 0.25;

  entities::Light light;
  light.name = "Lamp";
  light.version = 3;
  light.light_type = 3;
  light.status = false;
  light.plot_glyph = true;
  // The colour goes out twice: as palette index 1 on 63 and as 0xFF0000 = 16711680 on 421.
  light.color = Color::true_color(255, 0, 0);
  light.intensity = 2.0;
  light.position = {1, 2, 3};
  light.target = {4, 5, 6};
  light.attenuation_type = 1;
  light.use_attenuation_limits = true;
  light.attenuation_start = 0.5;
  light.attenuation_end = 9.5;
  light.hotspot_angle = std::numbers::pi / 4;  // radians, written in degrees
  light.falloff_angle = std::numbers::pi / 2;
  light.cast_shadows = true;
  light.shadow_type = 1;
  // All 16 bits are set, so read as signed the value is -1, which is what group 91 must show
  // instead of 65535.
  light.shadow_map_size = 0xFFFF;  // a signed 16-bit value in the source
  light.shadow_softness = 3;

  entities::ViewBorder border;
  border.flags = 2;
  border.first_corner = {1, 2};
  border.second_corner = {3, 4};
  // The point does not get a 10 and 20 pair like the corners. Its coordinates are the last two of
  // four groups 40, after first_value and second_value: 7, 8, 5, 6.
  border.point = {5, 6};
  border.first_value = 7;
  border.second_value = 8;
  border.view_rep_handle = 0x35;
  border.viewport_handle = 0x36;

  // No payload is set, so the expected record has neither the byte count on 90 nor any 310, and
  // goes straight from 73 to the closing 1=OLE.
  entities::Ole2Frame frame;
  frame.description = "Paint";
  frame.version = 2;
  frame.upper_left = {1, 4, 0};
  frame.lower_right = {3, 2, 0};
  frame.object_type = 3;
  frame.tile_mode = 1;
  frame.trailing_byte = 9;

  // The cases only point at the entities, which therefore have to be locals that outlive the
  // array. The name is a label for failure messages and is not compared, which is why it can carry
  // words such as "default".
  struct Case {
    const char* name;
    const entities::Entity* entity;
    const char* marker;
    Pairs body;
  };
  const entities::MLine mline = two_vertex_mline();
  const entities::SectionSymbol section = two_point_section();
  const entities::ViewBorder default_border;
  const Case cases[] = {
      {"TOLERANCE", &tol, "AcDbFcf",
       groups("100=AcDbFcf 3=ISO 10=1.0 20=2.0 30=3.0 210=0.0 220=0.0 230=1.0 11=0.0 21=1.0 31=0.0 "
              "1={\\Fgdt;j}0.1")},
      {"SHAPE", &shape, "AcDbShape",
       groups("100=AcDbShape 39=0.25 10=1.0 20=2.0 30=0.0 40=2.5 2=BOX 50=90.0 41=0.5 51=-45.0 "
              "210=0.0 220=0.0 230=-1.0")},
      {"LIGHT", &light, "AcDbLight",
       groups("100=AcDbLight 90=3 1=Lamp 70=3 290=0 63=1 421=16711680 291=1 40=2.0 10=1.0 20=2.0 30=3.0 "
              "11=4.0 21=5.0 31=6.0 72=1 292=1 41=0.5 42=9.5 50=45.0 51=90.0 293=1 73=1 91=-1 280=3")},
      {"DRAWINGVIEW", &border, "AcDbViewBorder",
       groups("100=AcDbViewBorder 70=2 10=1.0 20=2.0 10=3.0 20=4.0 330=35 40=7.0 40=8.0 40=5.0 40=6.0 340=36")},
      {"DRAWINGVIEW default", &default_border, "AcDbViewBorder",
       groups("100=AcDbViewBorder 70=0 10=0.0 20=0.0 10=0.0 20=0.0 330=0 40=1.0 40=0.0 40=0.0 40=0.0 340=0")},
      {"SECTIONLINE", &section, "AcDbViewSymbol",
       groups("100=AcDbViewSymbol 70=1 340=33 40=0.5 330=34 70=2 100=AcDbSectionSymbol 70=3 90=4 90=5 90=2 "
              "10=1.0 20=2.0 30=0.0 40=0.5 1=A 11=0.0 21=1.0 31=0.0 280=1 "
              "10=3.0 20=4.0 30=0.0 40=0.0 1=B 11=0.0 21=-1.0 31=0.0 280=0")},
      {"MLINE", &mline, "AcDbMline",
       groups("100=AcDbMline 2=DOUBLE 340=2A 40=2.0 70=0 71=5 72=2 73=2 10=1.0 20=2.0 30=0.0 "
              "210=0.0 220=0.0 230=1.0 "
              "11=1.0 21=2.0 31=0.0 12=1.0 22=0.0 32=0.0 13=0.0 23=1.0 33=0.0 "
              "74=2 41=0.0 41=1.5 75=0 74=1 41=-0.5 75=1 42=0.25 "
              "11=5.0 21=2.0 31=0.0 12=1.0 22=0.0 32=0.0 13=0.0 23=1.0 33=0.0")},
      {"OLE2FRAME without payload", &frame, "AcDbOle2Frame",
       groups("100=AcDbOle2Frame 70=2 3=Paint 10=1.0 20=4.0 30=0.0 11=3.0 21=2.0 31=0.0 71=3 72=1 73=9 1=OLE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const entities::Entity& e = *c.entity;
    const Pairs p = record_of(e);
    // front() on an empty list is undefined, so the test has to stop here if nothing was written.
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().second, e.type_name());
    EXPECT_EQ(from_marker(p, c.marker), c.body);
  }
}

// Before true colours the light's colour is one raw value on 90, after the version.
TEST(SingleRecordKinds, LightColourBeforeRelease2004IsItsRawValue) {
  struct Case {
    Color color;
    const char* raw;
  };
  // The expected numbers are 32-bit values read as signed, with the kind of colour in the top
  // byte: index 7 is 0xC3000007, by layer is 0xC0000000, and the true colour is 0xC2123456.
  for (const Case& c : {Case{Color::index(7), "-1023410169"}, Case{Color::by_layer(), "-1073741824"},
                        Case{Color::true_color(0x12, 0x34, 0x56), "-1038994346"}}) {
    SCOPED_TRACE(c.raw);
    entities::Light light;
    light.version = 2;
    light.color = c.color;
    const Pairs body = from_marker(record_of(light, DxfVersion::AC1015), "AcDbLight");
    // Guards the access to body[5] below.
    ASSERT_GE(body.size(), 6u);
    EXPECT_EQ(body[1], (std::pair<std::string, std::string>{"90", "2"}));
    // Code 90 occurs twice, for the version and for the colour, so the pairs are checked by
    // position. The order is marker, version, name, type, status, colour.
    EXPECT_EQ(body[5], (std::pair<std::string, std::string>{"90", c.raw}));
    for (const auto& [code, value] : body) {
      EXPECT_NE(code, "63");
      EXPECT_NE(code, "421");
    }
  }
}

TEST(SingleRecordKinds, SeqendEntityIsItsHeadAlone) {
  entities::Seqend e;
  e.common.handle = 0x44;
  e.common.layer = "S";
  // The whole record is compared here, since the end marker has no subclass marker of its own to
  // start from. The handles are hexadecimal: 0x44 gives 5=44.
  EXPECT_EQ(record_of(e), groups("0=SEQEND 5=44 330=1F 100=AcDbEntity 8=S"));
}

TEST(SingleRecordKinds, ShapeLeavesOutGroupsAtTheirDefaults) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double thickness, rotation, scale, oblique;
    Vector3 normal;
    const char* present;  // of 39 50 41 51 210, the codes written
  };
  // The offsets of 1e-11 and 1e-9 lie on either side of the tolerance. Scale is measured from 1
  // and the normal from (0, 0, 1), the others from 0. A deviation counts in both directions, so -2
  // is written, and one tilted component is enough for the normal. NaN values count as default and
  // must not reach the output.
  const Case cases[] = {
      {"defaults", 0, 0, 1, 0, {0, 0, 1}, ""},
      {"within tolerance", 1e-11, -1e-11, 1 + 1e-11, 1e-11, {1e-11, -1e-11, 1 - 1e-11}, ""},
      {"just beyond", 1e-9, 1e-9, 1 - 1e-9, -1e-9, {0, 0, 1 + 1e-9}, "39 50 41 51 210"},
      {"NaN values", nan, nan, nan, nan, {0, 0, 1}, ""},
      {"tilted normal only", 0, 0, 1, 0, {0, 1e-9, 1}, "210"},
      {"negative thickness", -2, 0, 1, 0, {0, 0, 1}, "39"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities::Shape s;
    s.thickness = c.thickness;
    s.rotation = c.rotation;
    s.relative_x_scale = c.scale;
    s.oblique_angle = c.oblique;
    s.normal = c.normal;
    const Pairs body = from_marker(record_of(s), "AcDbShape");
    std::string present;
    // The codes are probed in this fixed order, so the string tells which groups exist but not
    // where they stand; the golden test covers the order. Code 210 stands for the normal as a
    // whole.
    for (const char* code : {"39", "50", "41", "51", "210"})
      if (testing::count_code(body, code) != 0) present += (present.empty() ? "" : " ") + std::string(code);
    EXPECT_EQ(present, c.present);
    // The fixed groups are always there.
    EXPECT_EQ(testing::count_code(body, "40"), 1u);
    EXPECT_EQ(testing::count_code(body, "2"), 1u);
  }
}

TEST(SingleRecordKinds, MlineFlagsFollowTheVertexList) {
  struct Case {
    std::uint16_t flags;
    std::size_t vertices;
    const char* written;
  };
  // Bit 1 of the output depends only on whether there are vertices: a stored 1 is dropped when
  // there are none, and a missing one is added when there are some. Bits 2, 4 and 8 pass through,
  // while 16 is masked off, so 16 | 4 with one vertex becomes 4 + 1 = 5.
  const Case cases[] = {{2, 0, "2"}, {2, 1, "3"}, {1, 0, "0"}, {16, 0, "0"}, {16 | 4, 1, "5"}, {1 | 8, 3, "9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " with " + std::to_string(c.vertices) + " vertices");
    entities::MLine m;
    m.flags = c.flags;
    m.vertices.resize(c.vertices);
    const Pairs body = from_marker(record_of(m), "AcDbMline");
    EXPECT_EQ(testing::value_of(body, "71"), c.written);
    EXPECT_EQ(testing::value_of(body, "72"), std::to_string(c.vertices));
    EXPECT_EQ(testing::value_of(body, "340"), "0");  // no style handle still writes 340 0
  }
}

TEST(SingleRecordKinds, LightEndsByItsPhotometricState) {
  // The reals run from 1 to 15 and the integers from 20 to 27 without a repeat, so each number in
  // the expected tail points back to exactly one field.
  entities::PhotometricLight web;
  web.flag = true;
  web.web_file = "w.ies";
  web.reals = {1, 2, 3};
  web.web_rotation = {4, 5, 6};
  web.web_flux = {7, 8, 9};
  web.more_reals = {10, 11, 12, 13, 14, 15};
  web.ints = {20, 21, 22, 23, 24, 25, 26, 27};
  struct Case {
    const char* name;
    // This switch alone decides whether anything follows 280. When it is off, data that is present
    // is still not written; when it is on without data, a single 295=0 goes out.
    bool section;
    std::optional<entities::PhotometricLight> data;
    Pairs tail;  // after 280
  };
  const Case cases[] = {
      {"no extension", false, std::nullopt, {}},
      {"no extension, data ignored", false, web, {}},
      {"extension without data", true, std::nullopt, groups("295=0")},
      // The web rotation is three reals: its z never goes on 63, an integer group.
      {"extension with data", true, web,
       groups("295=1 290=1 300=w.ies 70=20 40=1.0 41=2.0 71=21 42=3.0 72=22 43=4.0 53=5.0 44=6.0 73=23 "
              "46=7.0 47=8.0 48=9.0 74=24 75=25 76=26 49=10.0 50=11.0 51=12.0 52=13.0 53=14.0 54=15.0 77=27")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities::Light l;
    l.photometric_section = c.section;
    l.photometric = c.data;
    const Pairs p = record_of(l);
    std::size_t at = 0;
    while (at < p.size() && p[at].first != "280") ++at;
    // Without a 280 the index would equal the size, and the iterator one past it, used below,
    // would be out of range.
    ASSERT_LT(at, p.size());
    // The tail is compared as a whole because code 53 occurs in it twice, once for the rotation
    // and once among the later reals; a lookup by code could not tell them apart.
    EXPECT_EQ(Pairs(p.begin() + static_cast<std::ptrdiff_t>(at) + 1, p.end()), c.tail);
  }
  // The exact value line of a clear flag: five spaces and 0.
  testing::WriterHarness h;
  entities::Light l;
  l.photometric_section = true;
  // This goes to the writer directly and looks at the raw text, where the padding and the line
  // ends can be seen. Matching the end also shows that nothing follows the flag.
  ASSERT_TRUE(write_entity_body(h.s, l, 0x1F));
  EXPECT_TRUE(h.out.ends_with("295\r\n     0\r\n"));
  // A palette colour writes 63 without 421.
  l.color = Color::index(30);
  const Pairs p = record_of(l);
  EXPECT_EQ(testing::value_of(p, "63"), "30");
  EXPECT_EQ(testing::count_code(p, "421"), 0u);
}

// As the CAD program writes a frame: the payload in pieces of 32 bytes, and "OLE" for the source
// application a drawing's frame does not hold.
TEST(SingleRecordKinds, OlePayloadGoesOutInPiecesOf32Bytes) {
  for (const std::size_t size : {std::size_t{97}, std::size_t{300}}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> bytes(size);
    // The cast keeps the low byte. As 7 is odd, the pattern runs through all 256 byte values
    // before it repeats, so the 300-byte case exercises every hex digit in both positions.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    entities::Ole2Frame f;
    f.set_payload(bytes);
    const std::vector<std::uint8_t> payload = f.encoded_payload();
    // An empty payload would make the piece and hex comparisons below pass without testing
    // anything.
    ASSERT_FALSE(payload.empty());
    const Pairs body = from_marker(record_of(f), "AcDbOle2Frame");
    // Group 90 counts bytes of the encoded payload, not hex digits and not the bytes handed to
    // set_payload.
    EXPECT_EQ(testing::value_of(body, "90"), std::to_string(payload.size()));
    std::string joined;
    std::vector<std::size_t> pieces;
    for (const auto& [code, value] : body)
      if (code == "310") {
        // Two hex digits make one byte, so a full piece is a value of 64 characters.
        pieces.push_back(value.size() / 2);
        joined += value;
      }
    std::vector<std::size_t> expected_pieces;
    // Subtracting the smaller of the two brings the unsigned counter exactly to 0 instead of
    // wrapping round. A payload of 100 bytes, for example, gives 32, 32, 32 and 4.
    for (std::size_t left = payload.size(); left > 0; left -= std::min<std::size_t>(left, 32))
      expected_pieces.push_back(std::min<std::size_t>(left, 32));
    EXPECT_EQ(pieces, expected_pieces);
    std::string hex;
    for (const std::uint8_t b : payload) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
    // The pieces joined in record order must give back the payload in upper-case hex, so a lost,
    // doubled or reordered piece fails even when the sizes are right.
    EXPECT_EQ(joined, hex);
    EXPECT_EQ(body.back(), (std::pair<std::string, std::string>{"1", "OLE"}));
    EXPECT_EQ(testing::value_of(body, "3"), "OLE");
  }
}

// The kinds' own groups do not depend on the target release; the head's colour groups do.
TEST(SingleRecordKinds, OnlyTheHeadDependsOnTheRelease) {
  std::vector<std::unique_ptr<entities::Entity>> kinds;
  kinds.push_back(std::make_unique<entities::MLine>(two_vertex_mline()));
  kinds.push_back(std::make_unique<entities::Tolerance>());
  kinds.push_back(std::make_unique<entities::Shape>());
  kinds.push_back(std::make_unique<entities::Seqend>());
  kinds.push_back(std::make_unique<entities::Ole2Frame>());
  kinds.push_back(std::make_unique<entities::Light>());
  kinds.push_back(std::make_unique<entities::SectionSymbol>(two_point_section()));
  kinds.push_back(std::make_unique<entities::ViewBorder>());
  kinds.push_back(std::make_unique<entities::Polyline>());
  auto polyface = std::make_unique<entities::PolyfaceMesh>();
  // The meshes get a few default vertices and a face, so that their lists are not empty when the
  // releases are compared.
  polyface->vertices.resize(2);
  polyface->faces.resize(1);
  kinds.push_back(std::move(polyface));
  auto polygon = std::make_unique<entities::PolygonMesh>();
  polygon->vertices.resize(2);
  kinds.push_back(std::move(polygon));
  for (auto& e : kinds) {
    SCOPED_TRACE(std::string(entities::entity_type_label(e->kind())));
    // This is the common colour of the head. A light also has a colour of its own, which stays at
    // its default here and belongs to the body.
    e->common_mut().color = Color::true_color(10, 20, 30);
    e->common_mut().transparency = Transparency::value(40);
    // A light's colour takes its raw form before release 2004: its bodies agree within each era.
    std::optional<Pairs> first_body, first_light_body_before_2004;
    for (const DxfVersion v : {DxfVersion::AC1012, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                               DxfVersion::AC1024, DxfVersion::AC1032}) {
      SCOPED_TRACE(as_str(v));
      const Pairs p = record_of(*e, v);
      const bool from_2004 = v >= DxfVersion::AC1018;
      // The main record's head: up to its first subclass marker after AcDbEntity.
      std::size_t end = 0;
      while (end < p.size() && !(p[end].first == "100" && p[end].second != "AcDbEntity")) ++end;
      // A kind without a second subclass marker, such as the end marker, runs the search to the
      // end of the list: its head is then the whole record and its body is empty for all releases.
      const Pairs head(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(end));
      // The true colour on 420 and the transparency on 440 appear from AC1018 on. The palette
      // colour on 62 is expected in all releases, exactly once.
      EXPECT_EQ(testing::count_code(head, "420"), from_2004 ? 1u : 0u);
      EXPECT_EQ(testing::count_code(head, "440"), from_2004 ? 1u : 0u);
      EXPECT_EQ(testing::count_code(head, "62"), 1u);
      const Pairs body(p.begin() + static_cast<std::ptrdiff_t>(end), p.end());
      // A reference, so that the assignment below fills the chosen slot. For a light, AC1012 to
      // AC1015 share one slot and the later releases the other; all other kinds use a single slot.
      std::optional<Pairs>& first =
          e->kind() == entities::EntityType::Light && !from_2004 ? first_light_body_before_2004 : first_body;
      // The first release that reaches a slot sets the reference body, and the following ones have
      // to equal it.
      if (!first) first = body;
      EXPECT_EQ(body, *first);
    }
  }
}

// From release 2013 the record holds the model's revision GUID and flag as the drawing stores
// them, and a solid its history.
TEST(SingleRecordKinds, ModelerRecordsCarryTheStoredRevisionGuid) {
  entities::AcisRevision rev;
  rev.has_guid = true;
  // The top bit is set, so the stored number is negative; the text must still show it as eight
  // plain hex digits.
  rev.major = static_cast<std::int32_t>(0x8E2F4A01u);
  // The small value checks that leading zeros are kept, as 00B7 in the text.
  rev.minor1 = 0x00B7;
  rev.minor2 = 0x4C5D;
  // The first two bytes form the fourth group, 9A01, and the other six the last one.
  rev.bytes = {0x9A, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD};
  EXPECT_EQ(rev.guid_text(), "{8E2F4A01-00B7-4C5D-9A01-23456789ABCD}");
  entities::AcisRevision back;
  ASSERT_TRUE(back.set_guid_text("{8e2f4a01-00b7-4c5d-9a01-23456789abcd}"));
  // The comparison covers the flag too, so it is set by hand; the result then rests on the parsed
  // numbers. Lower-case digits have to be accepted on reading.
  back.has_guid = true;
  EXPECT_EQ(back, rev);
  // Two texts that must be refused: the first is one digit short, the second has the right length
  // but a plus sign in place of the last hyphen.
  EXPECT_FALSE(back.set_guid_text("{8E2F4A01-00B7-4C5D-9A01-23456789ABC}"));
  EXPECT_FALSE(back.set_guid_text("{8E2F4A01-00B7-4C5D-9A01+23456789ABCD}"));

  entities::Solid3D solid;
  solid.common.handle = 0x50;
  solid.acis.revision = rev;
  solid.history_handle = 0x51;
  EXPECT_EQ(from_marker(record_of(solid, DxfVersion::AC1027), "AcDbModelerGeometry"),
            groups("100=AcDbModelerGeometry 290=1 2={8E2F4A01-00B7-4C5D-9A01-23456789ABCD} 100=AcDb3dSolid 350=51"));
  entities::Region region;
  region.common.handle = 0x52;
  region.acis.revision = rev;
  // With the flag cleared, 290 turns to 0 but the GUID still goes out on 2. A region also ends
  // there, without the AcDb3dSolid part and its history handle on 350.
  region.acis.revision.has_guid = false;
  EXPECT_EQ(from_marker(record_of(region, DxfVersion::AC1032), "AcDbModelerGeometry"),
            groups("100=AcDbModelerGeometry 290=0 2={8E2F4A01-00B7-4C5D-9A01-23456789ABCD}"));
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
