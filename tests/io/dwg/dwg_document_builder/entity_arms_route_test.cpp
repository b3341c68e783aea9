/*
 * Runs hand-written entity records through the arm harness and checks which entity type a dispatch
 * code or class name leads to, and how its fields are read. The main test is a table: a row of
 * cases() gives a class-list entry, a dispatch code, a release, stream writers and a check, and
 * one loop registers the class, decodes the record and runs the check. The class must be
 * registered before decoding, because plain class numbers are told apart by the names in that
 * list. The other tests cover missing bodies, impossible point counts, the class-name predicates
 * and own codes stored as a record's type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entities/dimension.hpp"
#include "entities/extended_entity.hpp"
#include "entities/hatch.hpp"
#include "entities/helix.hpp"
#include "entities/light.hpp"
#include "entities/section_symbol.hpp"
#include "entities/unknown_entity.hpp"
#include "entities/view_border.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::ArmHarness;
using test::EntityRecord;
using test::FieldWriter;

// Serves as the stored type of the records and, where a kind has no own code, as the dispatch code
// too.
constexpr std::int16_t kClassNumber = 500;

// A class of the drawing's class list, as the catalogue keeps it.
struct ClassSpec {
  // An unset name and an empty one are different inputs: unset leaves the map without an entry,
  // empty stores "". The table has a row for both.
  std::int16_t number = kClassNumber;
  std::optional<std::string> defining_name;
  std::optional<std::string> dxf_name;
};

void add_class(ArmHarness& h, const ClassSpec& c) {
  // The number is registered as an entity class even when the class has no names, so a nameless
  // class still counts as known.
  h.classes.entity_class_numbers.insert(c.number);
  if (c.defining_name) h.classes.class_defining_names[c.number] = *c.defining_name;
  if (c.dxf_name) h.classes.class_dxf_names[c.number] = *c.dxf_name;
}

// R2000 dimension common data: style 0x31, block 0x32 in the handle stream.
void write_dimension_common(FieldWriter& m, FieldWriter& t) {
  // This is the AC1015 layout, which both dimension rows use. Fields are positional, so a row for
  // a later release would need its own version of this writer.
  m.bd3({0, 0, 1});
  // The text middle point is stored in two parts: x and y here and z as the elevation next, which
  // gives (5, 6, 0.5) in the check.
  m.rd2({5, 6});
  m.bd(0.5);  // elevation
  m.rc(0);
  // "<>" is the usual dimension text that stands for the measured value.
  t.t("<>");
  m.bd(0);
  m.bd(0);
  m.bd3({1, 1, 1});
  m.bd(0);
  m.bs(12);  // attachment point out of range: 5
  // Line spacing style and factor come between the attachment point and the measurement; they have
  // to be present for 7.5 to land in the right field.
  m.bs(1);
  m.bd(1.0);
  m.bd(7.5);  // actual measurement
  m.rd2({8, 9});
}

void write_spline_body(FieldWriter& m) {
  m.bl(1);  // control-point form
  m.bl(1);  // degree
  m.b(false);
  m.b(false);
  m.b(false);
  m.bd(0);
  m.bd(0);
  // Both counts precede the data. Four knots fit two control points of degree 1, since a spline
  // has points + degree + 1 knots.
  m.bl(4);  // knots
  m.bl(2);  // control points
  // No weights are stored, so a control point is three doubles with nothing after it.
  m.b(false);
  for (const double k : {0.0, 0.0, 1.0, 1.0}) m.bd(k);
  m.bd3({0, 0, 0});
  m.bd3({1, 0, 0});
}

void write_helix_body(FieldWriter& m, std::uint8_t constraint) {
  // A helix record starts with a complete spline, and its own fields begin right after the last
  // control point. A mistake in the spline reader therefore shows up in the helix values as well.
  write_spline_body(m);
  m.bl(29);
  m.bl(1);
  m.bd3({1, 2, 3});    // axis base
  m.bd3({4, 2, 3});    // start
  m.bd3({0, 0, 1});    // axis
  // The radius agrees with the points above: the start (4,2,3) lies 3 units from the axis base
  // (1,2,3).
  m.bd(3.0);           // radius
  m.bd(4.0);           // turns
  m.bd(0.5);           // turn height
  m.b(false);          // left-handed
  // The byte is a parameter because the rows test one value that is kept and one that is replaced.
  m.rc(constraint);
}

void write_section_symbol_body(FieldWriter& m, FieldWriter& t, std::int32_t count,
                               const std::vector<std::string>& labels) {
  // The three shorts, the scale and the two longs before the count carry different values, so that
  // fields read in the wrong order fail the check.
  m.bs(3);    // first view-symbol value
  m.bd(2.5);  // scale
  m.bs(4);
  m.bs(5);
  m.bl(6);
  m.bl(7);
  // The count is written as given and does not depend on the labels, so a caller can announce more
  // points than the record holds.
  m.bl(count);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double k = static_cast<double>(i + 1);
    // Point values are derived from the position: for the second point k is 2, giving position
    // (2,20,0), value 0.5, end point (0,-2,0) and flag 1.
    m.bd3({k, 10 * k, 0});
    m.bd(0.25 * k);
    // Text goes through t and the other fields through m, so one writer serves releases with and
    // without a separate text stream.
    t.t(labels[i]);
    m.bd3({0, -k, 0});
    m.rc(static_cast<std::uint8_t>(i));
  }
}

// One row of the table. A null body or handles writer means that the record has nothing beyond its
// common data in that stream.
struct Case {
  const char* name;
  ClassSpec cls;
  std::uint16_t dispatch_code;  // the code the catalogue hands the decoder
  DxfVersion version = DxfVersion::AC1015;
  test::BodyWriter body;
  test::HandleWriter handles;
  std::function<void(const ArmHarness&)> check;
  // Stands for a drawing-wide setting and not for anything in the record. It decides whether the
  // LIGHT arm expects a photometric bit, so body and flag must be changed together.
  bool lighting_units = false;
};

template <typename T>
const T& only(const ArmHarness& h) {
  return h.only_entity<T>();
}

const std::vector<Case>& cases() {
  // Built once on the first call and shared afterwards, so rows must not depend on state left
  // behind by an earlier row.
  static const std::vector<Case> table = {
      {"a lower-case view-border class is no view border: raw, by its DXF name",
       {kClassNumber, "acdbviewborder", "DRAWINGVIEW"},
       kClassNumber,
       DxfVersion::AC1015,
       [](FieldWriter& m, FieldWriter&) { m.rd(1.0); },
       nullptr,
       [](const ArmHarness& h) {
         const auto& u = only<entities::UnknownEntity>(h);
         // Class names are compared with case: "acdbviewborder" does not match AcDbViewBorder, so
         // the record is kept raw and takes its name from the DXF name.
         EXPECT_EQ(u.dxf_name, "DRAWINGVIEW");
         EXPECT_EQ(u.dwg_type_code, kClassNumber);
         EXPECT_EQ(u.dwg_version, static_cast<std::uint8_t>(DxfVersion::AC1015));
         // AC1015 has no separate handle-stream size to keep, so this is 0; the AC1024 row below
         // expects a positive value.
         EXPECT_EQ(u.raw_bit_position, 0u);
         ASSERT_TRUE(u.raw_data.has_value());
         // The whole merged record, as the common data's raw copy holds it.
         ASSERT_NE(u.common.raw_record, nullptr);
         EXPECT_EQ(*u.raw_data, u.common.raw_record->data);
         // The row sets no handle, so 0x100 is the one an EntityRecord starts with.
         EXPECT_EQ(u.common.handle, 0x100u);
       }},
      {"no DXF name and code 517: DWG_TYPE_517",
       {517, std::nullopt, std::nullopt},
       517,
       DxfVersion::AC1015,
       nullptr,
       nullptr,
       [](const ArmHarness& h) {
         const auto& u = only<entities::UnknownEntity>(h);
         // Without a DXF name the entity still needs one, and it is built from the dispatch code.
         EXPECT_EQ(u.dxf_name, "DWG_TYPE_517");
         EXPECT_EQ(u.dwg_type_code, 517);
       }},
      {"an empty DXF name counts as none; R2010 keeps the handle-stream size",
       {kClassNumber, "SomeVendorEntity", ""},
       kClassNumber,
       DxfVersion::AC1024,
       nullptr,
       nullptr,
       [](const ArmHarness& h) {
         const auto& u = only<entities::UnknownEntity>(h);
         // The defining name "SomeVendorEntity" is not used as a substitute for the empty DXF
         // name; the number is.
         EXPECT_EQ(u.dxf_name, "DWG_TYPE_500");
         EXPECT_GT(u.raw_bit_position, 0u);
         EXPECT_EQ(u.raw_bit_position, u.common.raw_record->framing_value);
       }},
      {"code 9 takes the class-name route",
       {kClassNumber, std::nullopt, std::nullopt},
       9,
       DxfVersion::AC1015,
       nullptr,
       nullptr,
       [](const ArmHarness& h) { EXPECT_EQ(only<entities::UnknownEntity>(h).dxf_name, "DWG_TYPE_9"); }},
      {"view border: two handles, a BS, eight raw doubles",
       {kClassNumber, "AcDbViewBorder", "DRAWINGVIEW"},
       kClassNumber,
       DxfVersion::AC1018,
       [](FieldWriter& m, FieldWriter&) {
         m.bs(9);
         // In order these are the two corners as x and y, the two single values and the point. Raw
         // doubles have no short form, so 1.0 takes 64 bits here, unlike in a BD.
         for (const double v : {1.0, 2.0, 11.0, 12.0, 0.5, 0.25, 6.0, 7.0}) m.rd(v);
       },
       [](FieldWriter& h) {
         // The two handles are told apart by order alone, the view representation first and the
         // viewport second.
         h.h(0x41, 5);
         h.h(0x42, 5);
       },
       [](const ArmHarness& h) {
         const auto& v = only<entities::ViewBorder>(h);
         EXPECT_EQ(v.view_rep_handle, 0x41u);
         EXPECT_EQ(v.viewport_handle, 0x42u);
         EXPECT_EQ(v.flags, 9);
         EXPECT_EQ(v.first_corner, (Vector2{1, 2}));
         EXPECT_EQ(v.second_corner, (Vector2{11, 12}));
         EXPECT_DOUBLE_EQ(v.first_value, 0.5);
         EXPECT_DOUBLE_EQ(v.second_value, 0.25);
         EXPECT_EQ(v.point, (Vector2{6, 7}));
       }},
      {"section symbol with two points; the label is the first non-empty one",
       {kClassNumber, "AcDbSectionSymbol", "SECTIONLINE"},
       kClassNumber,
       DxfVersion::AC1021,
       [](FieldWriter& m, FieldWriter& t) { write_section_symbol_body(m, t, 2, {"", "A"}); },
       [](FieldWriter& h) {
         // The style handle comes first and the owner view second, although the entity fields they
         // fill are checked apart from each other.
         h.h(0x51, 5);
         h.h(0x52, 4);
       },
       [](const ArmHarness& h) {
         const auto& s = only<entities::SectionSymbol>(h);
         EXPECT_EQ(s.view_symbol_value_1, 3);
         EXPECT_EQ(s.style_handle, 0x51u);
         EXPECT_DOUBLE_EQ(s.scale, 2.5);
         EXPECT_EQ(s.owner_view_handle, 0x52u);
         EXPECT_EQ(s.view_symbol_value_2, 4);
         EXPECT_EQ(s.section_symbol_value, 5);
         EXPECT_EQ(s.value_1, 6);
         EXPECT_EQ(s.value_2, 7);
         EXPECT_EQ(s.point_count, 2);
         ASSERT_EQ(s.points.size(), 2u);
         EXPECT_EQ(s.points[1].position, (Vector3{2, 20, 0}));
         EXPECT_DOUBLE_EQ(s.points[1].value, 0.5);
         EXPECT_EQ(s.points[1].label, "A");
         EXPECT_EQ(s.points[1].end_point, (Vector3{0, -2, 0}));
         EXPECT_EQ(s.points[1].flag, 1);
         // The first point's label is empty, so the symbol's label is taken from the second.
         EXPECT_EQ(s.label, "A");
         // The symbol also summarises its points: the first and last positions without z, and as
         // offsets the y of their end points, here -1 and -2.
         EXPECT_EQ(s.first_position, (Vector2{1, 10}));
         EXPECT_EQ(s.last_position, (Vector2{2, 20}));
         EXPECT_DOUBLE_EQ(s.first_offset_y, -1.0);
         EXPECT_DOUBLE_EQ(s.last_offset_y, -2.0);
       }},
      {"section symbol with 1,000,001 points: the default symbol, no failure",
       {kClassNumber, "AcDbSectionSymbol", "SECTIONLINE"},
       kClassNumber,
       DxfVersion::AC1015,
       [](FieldWriter& m, FieldWriter& t) { write_section_symbol_body(m, t, 1'000'001, {}); },
       [](FieldWriter& h) {
         h.h(0x51, 5);
         h.h(0x52, 4);
       },
       [](const ArmHarness& h) {
         const auto& s = only<entities::SectionSymbol>(h);
         // Nothing read before the count survives: the record stores style 0x51 and scale 2.5, yet
         // the result has 0 and 1.0. A partly filled symbol is not kept.
         EXPECT_EQ(s.style_handle, 0u);
         EXPECT_DOUBLE_EQ(s.scale, 1.0);
         EXPECT_EQ(s.point_count, 0);
         EXPECT_TRUE(s.points.empty());
         // The common data is decoded before the body, so the defaulted symbol still has its
         // handle.
         EXPECT_EQ(s.common.handle, 0x100u);
       }},
      {"MPOLYGON: a hatch read in the MPOLYGON layout",
       {kClassNumber, "AcDbMPolygon", "MPOLYGON"},
       own_entity_codes::kMPolygon,
       DxfVersion::AC1015,
       [](FieldWriter& m, FieldWriter& t) {
         m.bs(1);  // the MPOLYGON prefix
         m.bd(2.0);
         m.bd3({0, 0, 1});
         t.t("SOLID");
         m.b(true);  // solid fill, and no associative bit follows
         m.bl(0);    // loops
         m.bs(1);    // pattern type; no style before it
         // The fill colour and the offset follow the pattern fields directly, because a solid fill
         // stores no angle, scale or pattern lines.
         m.cmc_index(3);
         m.rd2({4, 5});
         m.bl(0);  // degenerate loops
       },
       nullptr,
       [](const ArmHarness& h) {
         const auto& hatch = only<entities::Hatch>(h);
         EXPECT_TRUE(hatch.is_mpolygon);
         EXPECT_DOUBLE_EQ(hatch.elevation, 2.0);
         EXPECT_EQ(hatch.pattern_name, "SOLID");
         EXPECT_EQ(hatch.pattern_type, 1);
         EXPECT_EQ(hatch.fill_color, Color::from_index(3));
         EXPECT_EQ(hatch.mpolygon_offset, (Vector2{4, 5}));
       }},
      {"CAMERA reads one handle and nothing else",
       {kClassNumber, "AcDbCamera", "CAMERA"},
       own_entity_codes::kCamera,
       DxfVersion::AC1021,
       nullptr,
       [](FieldWriter& h) { h.h(0x66, 5); },
       [](const ArmHarness& h) {
         const auto& c = only<entities::ExtendedEntity>(h);
         EXPECT_EQ(c.extended_kind, entities::ExtendedEntityKind::Camera);
         ASSERT_TRUE(c.camera);
         // With no body written, a camera arm that read anything from the main data would run past
         // the end and fail the row.
         EXPECT_EQ(c.camera->view_handle, 0x66u);
         EXPECT_EQ(c.class_name(), "CAMERA");
       }},
      {"HELIX with constraint byte 7: 0",
       {kClassNumber, "AcDbHelix", "HELIX"},
       own_entity_codes::kHelix,
       DxfVersion::AC1015,
       [](FieldWriter& m, FieldWriter&) { write_helix_body(m, 7); },
       nullptr,
       [](const ArmHarness& h) {
         const auto& x = only<entities::Helix>(h);
         // The byte 7 is outside the accepted range and turns into 0 without failing the record.
         // The next row shows that 2 is kept.
         EXPECT_EQ(x.constraint, 0);
         EXPECT_EQ(x.spline.degree, 1);
         EXPECT_EQ(x.spline.control_points.size(), 2u);
         EXPECT_EQ(x.spline.knots.size(), 4u);
         EXPECT_EQ(x.major_release, 29);
         EXPECT_EQ(x.maintenance_release, 1);
         EXPECT_EQ(x.axis_base_point, (Vector3{1, 2, 3}));
         EXPECT_EQ(x.start_point, (Vector3{4, 2, 3}));
         EXPECT_EQ(x.axis_vector, (Vector3{0, 0, 1}));
         EXPECT_DOUBLE_EQ(x.radius, 3.0);
         EXPECT_DOUBLE_EQ(x.turns, 4.0);
         EXPECT_DOUBLE_EQ(x.turn_height, 0.5);
         // The handedness bit was written as false, which the entity reports as the number 0.
         EXPECT_EQ(x.handedness, 0);
         EXPECT_EQ(x.common.handle, 0x100u);
       }},
      {"HELIX with constraint byte 2: 2",
       {kClassNumber, "AcDbHelix", "HELIX"},
       own_entity_codes::kHelix,
       DxfVersion::AC1018,
       [](FieldWriter& m, FieldWriter&) { write_helix_body(m, 2); },
       nullptr,
       [](const ArmHarness& h) { EXPECT_EQ(only<entities::Helix>(h).constraint, 2); }},
      {"LIGHT without international units reads no photometric bit",
       {kClassNumber, "AcDbLight", "LIGHT"},
       own_entity_codes::kLight,
       DxfVersion::AC1021,
       [](FieldWriter& m, FieldWriter& t) {
         m.bl(1);
         t.t("Spot1");
         m.bl(3);
         m.b(true);
         m.cmc_index(5);
         m.b(true);
         m.bd(2.0);
         m.bd3({1, 2, 3});
         m.bd3({1, 2, 0});
         m.bl(2);
         m.b(true);
         m.bd(1.5);
         m.bd(9.0);
         m.bd(0.5);
         m.bd(0.75);
         m.b(true);
         m.bl(1);
         m.bs(256);
         // The main data ends with this byte. With lighting units off, no photometric bit may be
         // read after it, and trying to would run past the record.
         m.rc(4);
       },
       nullptr,
       [](const ArmHarness& h) {
         const auto& l = only<entities::Light>(h);
         EXPECT_EQ(l.version, 1);
         EXPECT_EQ(l.name, "Spot1");
         EXPECT_EQ(l.light_type, 3);
         EXPECT_TRUE(l.status);
         EXPECT_EQ(l.color, Color::from_index(5));
         EXPECT_TRUE(l.plot_glyph);
         EXPECT_DOUBLE_EQ(l.intensity, 2.0);
         EXPECT_EQ(l.position, (Vector3{1, 2, 3}));
         EXPECT_EQ(l.target, (Vector3{1, 2, 0}));
         EXPECT_EQ(l.attenuation_type, 2);
         EXPECT_TRUE(l.use_attenuation_limits);
         EXPECT_DOUBLE_EQ(l.attenuation_start, 1.5);
         EXPECT_DOUBLE_EQ(l.attenuation_end, 9.0);
         EXPECT_DOUBLE_EQ(l.hotspot_angle, 0.5);
         EXPECT_DOUBLE_EQ(l.falloff_angle, 0.75);
         EXPECT_TRUE(l.cast_shadows);
         EXPECT_EQ(l.shadow_type, 1);
         EXPECT_EQ(l.shadow_map_size, 256);
         EXPECT_EQ(l.shadow_softness, 4);
         // The two members say different things: whether the section bit was set, and whether a
         // photometric block was read. Here both are negative.
         EXPECT_FALSE(l.photometric_section);
         EXPECT_FALSE(l.photometric.has_value());
       }},
      {"LIGHT with international units reads the photometric block",
       {kClassNumber, "AcDbLight", "LIGHT"},
       own_entity_codes::kLight,
       DxfVersion::AC1021,
       [](FieldWriter& m, FieldWriter& t) {
         // This body starts like the one above but with neutral values, since the fields of
         // interest come after the shadow softness. The row turns lighting units on so that the
         // bit there is read.
         m.bl(1);
         t.t("Web");
         m.bl(2);
         m.b(false);
         m.cmc_index(1);
         m.b(false);
         m.bd(1.0);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         m.bl(0);
         m.b(false);
         m.bd(0);
         m.bd(0);
         m.bd(0);
         m.bd(0);
         m.b(false);
         m.bl(0);
         m.bs(0);
         m.rc(0);
         m.b(true);  // photometric
         m.b(true);  // its flag
         t.t("lamp.ies");
         // 70, 40, 41, 71, 42, 72, 43/53/63, 73, 46-48, 74-76, 49-54, 77
         m.bs(70);
         // The numbers written equal the DXF group codes of their fields, so a value in the wrong
         // place names the field it came from.
         m.bd(40);
         m.bd(41);
         m.bs(71);
         m.bd(42);
         m.bs(72);
         // One vector in the record gathers the groups 43, 53 and 63, which are its x, y and z.
         m.bd3({43, 53, 63});
         m.bs(73);
         m.bd(46);
         m.bd(47);
         m.bd(48);
         m.bs(74);
         m.bs(75);
         m.bs(76);
         for (const double v : {49.0, 50.0, 51.0, 52.0, 53.0, 54.0}) m.bd(v);
         m.bs(77);
       },
       nullptr,
       [](const ArmHarness& h) {
         const auto& l = only<entities::Light>(h);
         EXPECT_TRUE(l.photometric_section);
         ASSERT_TRUE(l.photometric.has_value());
         const auto& p = *l.photometric;
         EXPECT_TRUE(p.flag);
         EXPECT_EQ(p.web_file, "lamp.ies");
         // The entity groups values by type and not by stored order: 40, 41 and 42 go together
         // here although 71 lies between 41 and 42 in the record.
         EXPECT_EQ(p.reals, (std::array<double, 3>{40, 41, 42}));
         EXPECT_EQ(p.web_rotation, (Vector3{43, 53, 63}));
         EXPECT_EQ(p.web_flux, (Vector3{46, 47, 48}));
         EXPECT_EQ(p.more_reals, (std::array<double, 6>{49, 50, 51, 52, 53, 54}));
         // The eight shorts are likewise collected from between the doubles, in the order they
         // were met.
         EXPECT_EQ(p.ints, (std::array<std::int16_t, 8>{70, 71, 72, 73, 74, 75, 76, 77}));
       },
       true},
      {"ARC_DIMENSION: an arc-length dimension with the common dimension data",
       {kClassNumber, "AcDbArcDimension", "ARC_DIMENSION"},
       own_entity_codes::kArcDimension,
       DxfVersion::AC1015,
       [](FieldWriter& m, FieldWriter& t) {
         write_dimension_common(m, t);
         // After the common data come the definition point, two extension points and the arc
         // centre, then the partial flag with its two angles and the leader flag with its two
         // points.
         m.bd3({1, 0, 0});
         m.bd3({2, 0, 0});
         m.bd3({3, 0, 0});
         m.bd3({4, 0, 0});
         m.b(true);
         m.bd(0.25);
         m.bd(1.25);
         m.b(true);
         m.bd3({5, 0, 0});
         m.bd3({6, 0, 0});
       },
       [](FieldWriter& h) {
         // The dimension style comes before the block; swapping them would look up the wrong table
         // for both.
         h.h(0x31, 5);
         h.h(0x32, 5);
       },
       [](const ArmHarness& h) {
         const auto& d = only<entities::DimensionArcLength>(h);
         EXPECT_EQ(d.base.dimension_type, entities::kDimTypeArcLength);
         EXPECT_EQ(d.definition_point, (Vector3{1, 0, 0}));
         // The definition point is kept twice, in the arc dimension and in its base, and the two
         // copies must agree.
         EXPECT_EQ(d.base.definition_point, (Vector3{1, 0, 0}));
         EXPECT_EQ(d.first_point, (Vector3{2, 0, 0}));
         EXPECT_EQ(d.second_point, (Vector3{3, 0, 0}));
         EXPECT_EQ(d.arc_center, (Vector3{4, 0, 0}));
         EXPECT_TRUE(d.is_partial);
         EXPECT_DOUBLE_EQ(d.start_angle, 0.25);
         EXPECT_DOUBLE_EQ(d.end_angle, 1.25);
         EXPECT_TRUE(d.has_leader);
         EXPECT_EQ(d.first_leader_point, (Vector3{5, 0, 0}));
         EXPECT_EQ(d.second_leader_point, (Vector3{6, 0, 0}));
         EXPECT_EQ(d.base.attachment_point, 5);
         EXPECT_DOUBLE_EQ(d.base.measurement, 7.5);
         EXPECT_EQ(d.base.text_middle_point, (Vector3{5, 6, 0.5}));
         // Block handle 0x32 is 50 in decimal, the number at the end of the expected name.
         EXPECT_EQ(d.base.block_name, "*U50");
         EXPECT_EQ(d.base.common.handle, 0x100u);
       }},
      {"LARGE_RADIAL_DIMENSION: definition point, then a point, a number and two points",
       {kClassNumber, "AcDbRadialDimensionLarge", "LARGE_RADIAL_DIMENSION"},
       own_entity_codes::kLargeRadialDimension,
       DxfVersion::AC1015,
       [](FieldWriter& m, FieldWriter& t) {
         write_dimension_common(m, t);
         m.bd3({1, 1, 0});
         m.bd3({2, 2, 0});
         // The jog angle sits between the chord point and the jog point, so a reader that took the
         // points in one run would misplace everything after it.
         m.bd(0.75);
         m.bd3({3, 3, 0});
         m.bd3({4, 4, 0});
       },
       [](FieldWriter& h) {
         h.h(0x31, 5);
         h.h(0x32, 5);
       },
       [](const ArmHarness& h) {
         const auto& d = only<entities::DimensionLargeRadial>(h);
         EXPECT_EQ(d.base.dimension_type, entities::kDimTypeLargeRadial);
         EXPECT_EQ(d.definition_point, (Vector3{1, 1, 0}));
         EXPECT_EQ(d.base.definition_point, (Vector3{1, 1, 0}));
         EXPECT_EQ(d.chord_point, (Vector3{2, 2, 0}));
         EXPECT_DOUBLE_EQ(d.jog_angle, 0.75);
         EXPECT_EQ(d.jog_point, (Vector3{3, 3, 0}));
         EXPECT_EQ(d.override_center, (Vector3{4, 4, 0}));
       }},
      {"a surface's own code takes the surface arm, never the class-name route",
       {kClassNumber, "AcDbViewBorder", "PLANESURFACE"},
       0xFFFA,
       DxfVersion::AC1018,
       [](test::FieldWriter& m, test::FieldWriter&) {
         // The class is registered as AcDbViewBorder, whose name would lead to the view-border
         // arm. Since the result must be a surface, the dispatch code has to decide before the
         // name is looked at.
         m.b(true);   // empty modeler body
         m.b(false);  // no wireframe
         m.b(true);   // no trailing payload
         m.bs(6);
         m.bs(6);
       },
       nullptr,
       [](const ArmHarness& h) {
         EXPECT_TRUE(h.chunk.not_yet_built.empty());
         // The size is asserted before the entity is used, because the next line would otherwise
         // index an empty vector.
         ASSERT_EQ(h.chunk.entities.size(), 1u);
         EXPECT_EQ(h.chunk.entities[0]->kind(), entities::EntityType::Surface);
       }},
  };
  return table;
}

TEST(DwgEntityRoute, OwnCodesAndClassNames) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ArmHarness h;
    // Has to come before the decode: without the class entry, the name-based rows would find
    // nothing to match.
    add_class(h, c.cls);
    EntityRecord rec;
    rec.version = c.version;
    // The record stores the class number, while the dispatch code goes to decode separately, as it
    // would after a class-list lookup.
    rec.stored_type = static_cast<std::uint16_t>(c.cls.number);
    rec.body = c.body;
    rec.handles = c.handles;
    h.lighting_units = c.lighting_units;
    // Codes above 0x7FFF wrap to negative numbers in this cast. A failed assertion here ends the
    // whole test, so the rows after it are not run.
    ASSERT_EQ(h.decode(rec, static_cast<std::int16_t>(c.dispatch_code)), "");
    c.check(h);
  }
}

// A body that runs past the record fails it like any reader fault; the pass then takes the
// entity back.
TEST(DwgEntityRoute, TruncatedBodiesLeaveTheirErrorInTheStreams) {
  struct Truncated {
    const char* name;
    std::uint16_t code;
    const char* defining;
  };
  const std::vector<Truncated> cases = {
      {"HELIX", own_entity_codes::kHelix, "AcDbHelix"},
      {"LIGHT", own_entity_codes::kLight, "AcDbLight"},
      {"ARC_DIMENSION", own_entity_codes::kArcDimension, "AcDbArcDimension"},
      {"view border", kClassNumber, "AcDbViewBorder"},
      {"section symbol", kClassNumber, "AcDbSectionSymbol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArmHarness h;
    // The DXF name is left out because the defining name is enough to choose the view-border and
    // section-symbol arms.
    add_class(h, {kClassNumber, c.defining, std::nullopt});
    EntityRecord rec;
    // No body is set, so the record ends after its common data and the first reads of the arm run
    // out of bits.
    rec.stored_type = kClassNumber;
    EXPECT_NE(h.decode(rec, static_cast<std::int16_t>(c.code)), "");
  }
}

TEST(DwgEntityRoute, SectionSymbolCountsThatTheRecordCannotHold) {
  // points is compared only for records that decode; in a failing row it is a filler.
  struct CountCase {
    std::int32_t count;
    bool fails;
    std::size_t points;
  };
  // Negative and over-limit counts give the default symbol, with a note naming the record; a
  // count within the limit that the record cannot hold fails the record instead of reading empty
  // points.
  const std::vector<CountCase> cases = {{-1, false, 0}, {1'000'001, false, 0}, {1'000'000, true, 0}, {0, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ArmHarness h;
    add_class(h, {kClassNumber, "AcDbSectionSymbol", "SECTIONLINE"});
    EntityRecord rec;
    rec.stored_type = kClassNumber;
    // No labels are passed, so whatever the count says, the record contains no point data.
    rec.body = [&](FieldWriter& m, FieldWriter& t) { write_section_symbol_body(m, t, c.count, {}); };
    rec.handles = [](FieldWriter& hw) {
      hw.h(0x51, 5);
      hw.h(0x52, 4);
    };
    const std::string err = h.decode(rec);
    EXPECT_EQ(!err.empty(), c.fails) << err;
    // A failed record has no symbol to inspect, so the checks below would not apply.
    if (c.fails) continue;
    EXPECT_EQ(h.only_entity<entities::SectionSymbol>().points.size(), c.points);
    // Repeats the decoder's limits as the rows show them: 1,000,000 is still accepted, and fails
    // only because the points are missing, while 1,000,001 and -1 give the default symbol.
    const bool defaulted = c.count < 0 || c.count > 1'000'000;
    // A count of 0 is an ordinary symbol without points, so it must leave no note.
    ASSERT_EQ(h.chunk.failures.size(), defaulted ? 1u : 0u);
    if (!defaulted) continue;
    EXPECT_STREQ(h.chunk.failures[0].code, "section-symbol-defaulted");
    // The note reports a replacement, not a loss: the entity is still in the chunk, so the record
    // does not count as skipped.
    EXPECT_FALSE(h.chunk.failures[0].skipped);
    EXPECT_EQ(h.chunk.failures[0].handle, rec.handle);
  }
}

TEST(DwgEntityRoute, ClassNameTests) {
  // Expected answers of the two predicates for one name. The near misses differ in case, by a
  // trailing blank or by one extra letter, so a prefix test or a comparison that ignores case
  // would fail.
  struct NameCase {
    std::optional<std::string_view> name;
    bool block_reference;
    bool context_data;
  };
  const std::vector<NameCase> cases = {
      {"ACIDBLOCKREFERENCE", true, false},
      {"AcDbViewRepBlockReference", true, false},
      {"ACDBVIEWREPBLOCKREFERENCE ", false, false},
      {std::nullopt, false, false},
      {"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", false, true},
      {"ACDB_HATCHSCALECONTEXTDATA_CLASS", false, true},
      {"ACDB_HATCHVIEWCONTEXTDATA_CLASS", false, true},
      {"acdb_hatchviewcontextdata_class", false, false},
      {"ACDB_HATCHVIEWCONTEXTDATA_CLASSX", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.value_or("<none>")));
    const auto kept = is_block_reference_class(c.name);
    // A missing name is valid input here and gives no value, like a name that does not match.
    EXPECT_EQ(kept.has_value(), c.block_reference);
    if (kept) {
      // On a match the predicate returns the name itself, so the caller gets the spelling that was
      // passed in.
      EXPECT_EQ(*kept, *c.name);
    }
    // The context-data predicate takes a plain name, so the row without one cannot be put to it.
    if (c.name) {
      EXPECT_EQ(is_object_context_data_class(*c.name), c.context_data);
    }
  }
}


// Own codes are where the class list sends class numbers; a record storing one names no kind, so
// it fails instead of being read by the arm of whatever kind the code stands for here.
TEST(DwgEntityRoute, StoredOwnCodesFailTheRecord) {
  for (const std::uint16_t code : {own_entity_codes::kMPolygon, own_entity_codes::kHelix, std::uint16_t{0xFFFF}}) {
    SCOPED_TRACE(code);
    ArmHarness h;
    EntityRecord rec;
    rec.stored_type = code;
    // No separate dispatch code is passed and no class is registered, so the stored type is all
    // the decoder has to go by. The message is matched in part, which leaves the rest of its
    // wording free.
    EXPECT_NE(h.decode(rec).find("no DWG type code"), std::string::npos);
    EXPECT_TRUE(h.chunk.entities.empty());
    // The record must not be set aside as a kind still to be built either, since that would hide
    // the failure.
    EXPECT_TRUE(h.chunk.not_yet_built.empty());
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
