// RTEXT, ARCALIGNEDTEXT, POSITIONMARKER, point-cloud, SECTIONOBJECT, coordination-model and
// LAYOUTPRINTCONFIG bodies on hand-built streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/entities/extended_bodies.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::error_of;
using test::FieldWriter;
using test::Streams;

// R2000 to R2018, on both sides of R2007, where texts move from the main stream to a string stream
// of their own.
const std::vector<DxfVersion> kReleases = {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1021,
                                           DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032};

// A number counts only if the whole text is a finite decimal: "-3.25e2" gives -325, while a space
// on either side, a decimal comma, a hex prefix or an overflow such as "1e999" gives 0. The
// failure is silent, since the result has no room for an error.
TEST(ExtendedBodies, NumberTextsParseWholeOrGiveZero) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"2.5", 2.5}, {"", 0.0},    {" 1", 0.0},   {"1 ", 0.0},        {"-3.25e2", -325.0},
               {"7", 7.0},   {"1e999", 0.0}, {"inf", 0.0}, {"nan", 0.0},    {"0x10", 0.0},
               {"1,5", 0.0}, {".5", 0.5}};
  for (const auto& c : cases) {
    // The quotes make the empty text and the stray spaces visible in a failure message.
    SCOPED_TRACE(std::string("'") + c.text + "'");
    // Exact comparison is fine because the expected values have exact binary forms. It would also
    // catch a NaN, which equals nothing.
    EXPECT_EQ(parse_number_text(c.text), c.value);
  }
}

TEST(ExtendedBodies, RemoteTextInEveryRelease) {
  for (const DxfVersion v : kReleases) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    s.main.bd3({1, 2, 3});
    // The normal points down so that it differs from the usual (0, 0, 1); a reader that skipped it
    // and filled in a default would fail.
    s.main.bd3({0, 0, -1});
    s.main.bd(0.5);
    s.main.bd(2.5);
    s.main.bs(3);
    // Before R2007 this lands in the main stream behind the flags, so the place of the call
    // matters there. Later releases depend only on the order among the texts themselves.
    s.texts().t("$(getvar,dwgname)");
    s.handles.h(0x11, 5);
    DwgMergedReader r = s.reader();
    // The reader takes no release argument because the field order is the same throughout; the
    // merged reader knows where the texts are.
    const RemoteTextBody d = read_remote_text(r);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.insertion_point, (Vector3{1, 2, 3}));
    EXPECT_EQ(d.normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(d.rotation, 0.5);
    EXPECT_EQ(d.height, 2.5);
    EXPECT_EQ(d.flags, 3);
    EXPECT_EQ(d.contents, "$(getvar,dwgname)");
    EXPECT_EQ(d.style_handle, 0x11u);
  }
}

// An ARCALIGNEDTEXT body with the eleven words 1 .. 11 except those given.
void write_arc_text(Streams& s, const std::vector<std::string>& numbers, const std::vector<std::int16_t>& words) {
  // Six number texts enclose the four plain ones, three before and three after, so numbers must
  // hold at least six entries.
  for (int i = 0; i < 3; ++i) s.texts().t(numbers[i]);
  for (const char* text : {"Standard", "txt.shx", "big.shx", "ARC TEXT"}) s.texts().t(text);
  for (int i = 3; i < 6; ++i) s.texts().t(numbers[i]);
  s.main.bd3({10, 20, 0});
  s.main.bd(5.0);
  s.main.bd(0.25);
  s.main.bd(1.5);
  s.main.bd3({0, 0, 1});
  s.main.bl(0x00FF00);
  // The words are written just as given, without a count. A caller that passes other than eleven
  // shifts what the reader finds after them.
  for (const std::int16_t w : words) s.main.bs(w);
  s.handles.h(0x2C, 4);
}

TEST(ExtendedBodies, ArcAlignedTextSplitsItsWordsIntoValuesAndFlags) {
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    // Positions 3 .. 6, 8, 9 are flags: 256 (a BS of its own code), 0, 1, 0, 9, 0.
    write_arc_text(s, {"2.5", "", " 1", "0.125", "1e1", "x"}, {11, 12, 256, 0, 1, 0, 17, 9, 0, 20, 21});
    DwgMergedReader r = s.reader();
    const ArcAlignedTextBody d = read_arc_aligned_text(r);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    // Texts that are not numbers give 0 without an error: the empty one, the one with a leading
    // space and "x". "1e1" is valid and gives 10.
    EXPECT_EQ(d.number_texts, (std::array<double, 6>{2.5, 0.0, 0.0, 0.125, 10.0, 0.0}));
    EXPECT_EQ(d.texts, (std::array<std::string, 4>{"Standard", "txt.shx", "big.shx", "ARC TEXT"}));
    EXPECT_EQ(d.center, (Vector3{10, 20, 0}));
    EXPECT_EQ(d.radius, 5.0);
    EXPECT_EQ(d.start_angle, 0.25);
    EXPECT_EQ(d.end_angle, 1.5);
    EXPECT_EQ(d.color_value, 0x00FF00);
    // The words outside the flag positions keep their order, so the seventh word, 17, becomes the
    // third value here.
    EXPECT_EQ(d.shorts, (std::array<std::int16_t, 5>{11, 12, 17, 20, 21}));
    // Any non-zero word is a set flag. The 9 shows that 1 is not the only true value, and 256
    // would be lost if the word were cut to its low byte.
    EXPECT_EQ(d.short_flags, (std::array<bool, 6>{true, false, true, false, true, false}));
    EXPECT_EQ(d.handle, 0x2Cu);
  }
}

TEST(ExtendedBodies, PositionMarkerWithoutTextEndsAfterItsFlag) {
  for (const DxfVersion v : kReleases) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    s.main.bl(2);
    s.main.bd3({100, 200, 5});
    s.main.bd(1.5);
    s.texts().t("marker");
    s.main.bd(0.75);
    s.main.b(true);
    s.main.rc(4);
    // This flag decides whether an embedded MTEXT follows. When it is false the record is
    // complete, with neither text fields nor handles behind it.
    s.main.b(false);
    DwgMergedReader r = s.reader();
    const GeoPositionMarkerBody d = read_geo_position_marker(r, v);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.type_value, 2);
    EXPECT_EQ(d.position, (Vector3{100, 200, 5}));
    EXPECT_EQ(d.first_value, 1.5);
    EXPECT_EQ(d.text, "marker");
    EXPECT_EQ(d.second_value, 0.75);
    EXPECT_TRUE(d.first_flag);
    EXPECT_EQ(d.byte_value, 4);
    EXPECT_FALSE(d.has_mtext);
    EXPECT_FALSE(d.embedded_mtext.has_value());
  }
}

// The point-cloud head up to the source-file list.
void write_cloud_head(Streams& s, const std::vector<std::string>& sources) {
  s.main.bs(1);
  s.main.bd3({1, 2, 3});
  s.texts().t("scan.rcp");
  // The count comes from the list itself, so it agrees with the names that follow. An empty list
  // writes 0, and that is the case in which extents and axes come next.
  s.main.bl(static_cast<std::int32_t>(sources.size()));
  for (const auto& name : sources) s.texts().t(name);
}

void write_cloud_extents_and_ucs(Streams& s) {
  s.main.bd3({-1, -2, -3});
  s.main.bd3({4, 5, 6});
  // The point count is larger than 32 bits can hold (4294967296 values), so a reader that narrowed
  // it would fail.
  s.main.write_bit_long_long(123456789012ULL);
  s.texts().t("World");
  s.main.bd3({7, 8, 9});
  // The axes are turned by 90 degrees about z, with x along (0, 1, 0) and y along (-1, 0, 0), to
  // keep them apart from the defaults of a new object.
  s.main.bd3({0, 1, 0});
  s.main.bd3({-1, 0, 0});
  s.main.bd3({0, 0, 1});
}

TEST(ExtendedBodies, PointCloudWithSourceFilesEndsAfterTheirNames) {
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    write_cloud_head(s, {"a.rcs", "b.rcs"});
    // A bare string stream has no recorded end, so only the other streams count towards the
    // budget of the name count: give the handle stream a few bits.
    s.handles.h(0x1, 5);
    DwgMergedReader r = s.reader();
    // With source files present, the body has no extents, point count or axes, and no R2013 part
    // even in the later releases.
    const entities::PointCloudData d = read_point_cloud(r, s.family(), v);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.class_version, 1);
    EXPECT_EQ(d.origin, (Vector3{1, 2, 3}));
    EXPECT_EQ(d.saved_file_name, "scan.rcp");
    EXPECT_EQ(d.source_files, (std::vector<std::string>{"a.rcs", "b.rcs"}));
    // These values are the defaults of the structure, since no axes were written.
    EXPECT_EQ(d.ucs_x_axis, (Vector3{1, 0, 0}));
    EXPECT_EQ(d.ucs_z_axis, (Vector3{0, 0, 1}));
    EXPECT_EQ(d.point_count, 0u);
    // The handle stream does hold a handle, 0x1, but this form of the body has none, so it must
    // not be picked up.
    EXPECT_EQ(d.definition_handle, 0u);
    EXPECT_TRUE(d.clippings.empty());
  }
}

TEST(ExtendedBodies, PointCloudBeforeR2013EndsAfterItsAxes) {
  Streams s(DxfVersion::AC1024);
  write_cloud_head(s, {});
  write_cloud_extents_and_ucs(s);
  DwgMergedReader r = s.reader();
  // AC1024 is the newest release without the handles, intensity settings and clips that R2013
  // appends, so the body has to end with the z axis.
  const entities::PointCloudData d = read_point_cloud(r, s.family(), DxfVersion::AC1024);
  ASSERT_EQ(error_of(r), "");
  EXPECT_EQ(r.main_remaining_bits(), 0);
  EXPECT_EQ(d.extents_min, (Vector3{-1, -2, -3}));
  EXPECT_EQ(d.extents_max, (Vector3{4, 5, 6}));
  EXPECT_EQ(d.point_count, 123456789012ULL);
  EXPECT_EQ(d.ucs_name, "World");
  EXPECT_EQ(d.ucs_origin, (Vector3{7, 8, 9}));
  EXPECT_EQ(d.ucs_x_axis, (Vector3{0, 1, 0}));
  EXPECT_EQ(d.ucs_y_axis, (Vector3{-1, 0, 0}));
}

TEST(ExtendedBodies, PointCloudClipsByType) {
  for (const DxfVersion v : {DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    write_cloud_head(s, {});
    write_cloud_extents_and_ucs(s);
    // The definition handle comes before the reactor handle. They are on their own stream, so
    // their place among the main writes has no effect, but their order does.
    s.handles.h(0x41, 5);
    s.handles.h(0x42, 4);
    s.main.b(true);
    s.main.bs(2);
    // Minimum and maximum intensity, then the low and high thresholds; the second and fourth are
    // checked below.
    for (const double x : {1.0, 255.0, 0.25, 0.75}) s.main.bd(x);
    s.main.b(true);
    // Each clip is an inversion bit, a type and a shape whose length depends on the type. Only
    // type 3 stores a vertex count, so a wrong length for one clip would shift the bits of the
    // next.
    s.main.bl(3);
    // Type 1: two corners and a z range.
    s.main.b(false);
    s.main.bs(1);
    s.main.rd2({0, 0});
    s.main.rd2({10, 10});
    s.main.bd(-1);
    s.main.bd(2);
    // Type 2: two corners only.
    s.main.b(true);
    s.main.bs(2);
    s.main.rd2({1, 1});
    s.main.rd2({2, 2});
    // Type 3: a counted polygon.
    s.main.b(false);
    s.main.bs(3);
    s.main.bl(3);
    s.main.rd2({0, 0});
    s.main.rd2({5, 0});
    s.main.rd2({0, 5});
    DwgMergedReader r = s.reader();
    const entities::PointCloudData d = read_point_cloud(r, s.family(), v);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.definition_handle, 0x41u);
    EXPECT_EQ(d.reactor_handle, 0x42u);
    EXPECT_TRUE(d.show_intensity);
    EXPECT_EQ(d.intensity_scheme, 2);
    EXPECT_EQ(d.max_intensity, 255.0);
    EXPECT_EQ(d.intensity_high_threshold, 0.75);
    EXPECT_TRUE(d.show_clipping);
    ASSERT_EQ(d.clippings.size(), 3u);
    EXPECT_EQ(d.clippings[0].vertices, (std::vector<Vector2>{{0, 0}, {10, 10}}));
    EXPECT_EQ(d.clippings[0].z_min, -1.0);
    EXPECT_EQ(d.clippings[0].z_max, 2.0);
    EXPECT_TRUE(d.clippings[1].inverted);
    EXPECT_EQ(d.clippings[1].vertices, (std::vector<Vector2>{{1, 1}, {2, 2}}));
    // A type 2 clip has no z range, so its limits stay 0 and must not carry over the 2 from the
    // clip before.
    EXPECT_EQ(d.clippings[1].z_max, 0.0);
    EXPECT_EQ(d.clippings[2].vertices, (std::vector<Vector2>{{0, 0}, {5, 0}, {0, 5}}));
  }
}

// A count is read before its items and can be any 32-bit value, so it has to be checked against
// what the record can still hold. On failure the list stays empty and the reader carries the
// error.
TEST(ExtendedBodies, CountsTheRecordCannotHoldGiveEmptyLists) {
  {
    SCOPED_TRACE("point cloud source files");
    Streams s(DxfVersion::AC1018);
    s.main.bs(1);
    s.main.bd3({0, 0, 0});
    s.texts().t("scan");
    // A count of 1073741824 names with nothing behind it.
    s.main.bl(1 << 30);
    DwgMergedReader r = s.reader();
    const entities::PointCloudData d = read_point_cloud(r, s.family(), DxfVersion::AC1018);
    EXPECT_TRUE(d.source_files.empty());
    EXPECT_NE(error_of(r), "");
  }
  {
    SCOPED_TRACE("section vertices");
    Streams s(DxfVersion::AC1018);
    s.main.bl(0);
    s.main.bl(0);
    s.texts().t("S");
    s.main.bd3({0, 0, 1});
    s.main.bd(1);
    s.main.bd(1);
    s.main.bs(0);
    s.main.cmc_index(1);
    // A vertex is three BD values of at least 2 bits each, so 100000 of them need 600000 bits or
    // more.
    s.main.bl(100000);  // far more vertices than bits
    s.main.bd3({1, 1, 1});
    DwgMergedReader r = s.reader();
    const entities::SectionObjectData d = read_section_object(r);
    EXPECT_TRUE(d.section_vertices.empty());
    EXPECT_NE(error_of(r).find("Invalid DWG count 100000"), std::string::npos) << error_of(r);
  }
  {
    SCOPED_TRACE("point cloud ex crops");
    Streams s(DxfVersion::AC1032);
    s.main.bs(1);
    for (int i = 0; i < 6; ++i) s.main.bd3({0, 0, 0});
    s.main.b(false);
    s.texts().t("n");
    s.main.b(false);
    s.main.b(true);
    // The crop count is the last thing in this record, so not even one crop could follow.
    s.main.bl(5000);
    DwgMergedReader r = s.reader();
    const entities::PointCloudExData d = read_point_cloud_ex(r);
    EXPECT_TRUE(d.croppings.empty());
    EXPECT_NE(error_of(r), "");
  }
}

TEST(ExtendedBodies, PointCloudExWithAnEmptyCrop) {
  for (const DxfVersion v : {DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    s.main.bs(2);
    // Extents minimum and maximum, then the origin and the three axes of the coordinate system.
    s.main.bd3({0, 0, 0});
    s.main.bd3({10, 10, 10});
    s.main.bd3({1, 1, 1});
    s.main.bd3({1, 0, 0});
    s.main.bd3({0, 1, 0});
    s.main.bd3({0, 0, 1});
    s.main.b(true);
    s.handles.h(0x51, 5);
    s.handles.h(0x52, 4);
    s.texts().t("cloud");
    s.main.b(true);
    // Cropping is switched off here, yet the crops are stored and must be read; this flag only
    // concerns display.
    s.main.b(false);
    s.main.bl(2);
    // A crop without points still holds its plane and two directions.
    s.main.rc(1);
    s.main.b(true);
    s.main.b(false);
    s.main.bd3({0, 0, 5});
    s.main.bd3({1, 0, 0});
    s.main.bd3({0, 1, 0});
    // With a count of 0 the next crop begins right away. Skipping the plane or the directions of
    // an empty crop would put its successor out of step.
    s.main.bl(0);
    s.main.rc(2);
    s.main.b(false);
    s.main.b(true);
    s.main.bd3({0, 0, 0});
    s.main.bd3({0, 1, 0});
    s.main.bd3({-1, 0, 0});
    s.main.bl(2);
    s.main.bd3({1, 2, 3});
    s.main.bd3({4, 5, 6});
    // Two counted lists follow the crops, first texts and then integers. The negative value shows
    // that the integers are signed.
    s.main.bl(1);
    s.texts().t("extra");
    s.main.bl(2);
    s.main.bl(7);
    s.main.bl(-8);
    s.main.bs(3);
    // Three colour scheme names in a row, of which the classification scheme is the last.
    s.texts().t("intensity");
    s.texts().t("current");
    s.texts().t("class");
    s.main.bd(-5);
    s.main.bd(50);
    // The intensity limits are integers, unlike the elevation limits just before them, which are
    // doubles.
    s.main.bl(1);
    s.main.bl(255);
    s.main.bs(1);
    // The second of these two words belongs to the elevation; different values make a swap
    // visible.
    s.main.bs(2);
    // The order is fixed range for the elevation, gradient for the intensity, gradient for the
    // elevation. The pattern true, false, true tells the middle one from its neighbours.
    s.main.b(true);
    s.main.b(false);
    s.main.b(true);
    DwgMergedReader r = s.reader();
    const entities::PointCloudExData d = read_point_cloud_ex(r);
    ASSERT_EQ(error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.class_version, 2);
    EXPECT_EQ(d.extents_max, (Vector3{10, 10, 10}));
    EXPECT_TRUE(d.locked);
    EXPECT_EQ(d.definition_handle, 0x51u);
    EXPECT_EQ(d.reactor_handle, 0x52u);
    EXPECT_EQ(d.name, "cloud");
    EXPECT_TRUE(d.show_intensity);
    EXPECT_FALSE(d.show_cropping);
    ASSERT_EQ(d.croppings.size(), 2u);
    EXPECT_EQ(d.croppings[0].crop_type, 1);
    EXPECT_TRUE(d.croppings[0].inside);
    EXPECT_EQ(d.croppings[0].crop_plane, (Vector3{0, 0, 5}));
    EXPECT_EQ(d.croppings[0].crop_y_direction, (Vector3{0, 1, 0}));
    EXPECT_TRUE(d.croppings[0].points.empty());
    EXPECT_TRUE(d.croppings[1].inverted);
    EXPECT_EQ(d.croppings[1].points, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(d.extra_texts, (std::vector<std::string>{"extra"}));
    EXPECT_EQ(d.extra_values, (std::vector<std::int32_t>{7, -8}));
    EXPECT_EQ(d.stylization_type, 3);
    EXPECT_EQ(d.classification_color_scheme, "class");
    EXPECT_EQ(d.elevation_max, 50.0);
    EXPECT_EQ(d.intensity_max, 255);
    EXPECT_EQ(d.elevation_out_of_range, 2);
    EXPECT_TRUE(d.elevation_apply_to_fixed_range);
    EXPECT_FALSE(d.intensity_as_gradient);
    EXPECT_TRUE(d.elevation_as_gradient);
  }
}

TEST(ExtendedBodies, SectionObjectWithAndWithoutVertices) {
  for (const bool with_vertices : {false, true}) {
    for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
      SCOPED_TRACE(std::string(as_str(v)) + (with_vertices ? " vertices" : " none"));
      Streams s(v);
      s.main.bl(1);
      s.main.bl(4);
      s.texts().t("Section A");
      s.main.bd3({0, 0, 1});
      s.main.bd(10);
      s.main.bd(-10);
      s.main.bs(70);
      s.main.cmc_index(5);
      // Both counts are written even when they are 0, so a section without vertices still has two
      // count fields before its end.
      s.main.bl(with_vertices ? 2 : 0);
      if (with_vertices) {
        s.main.bd3({0, 0, 0});
        s.main.bd3({10, 0, 0});
      }
      // The back line has a separate count; giving it one vertex against two above shows which
      // list each count belongs to.
      s.main.bl(with_vertices ? 1 : 0);
      if (with_vertices) s.main.bd3({5, 5, 0});
      s.handles.h(0x77, 3);
      DwgMergedReader r = s.reader();
      const entities::SectionObjectData d = read_section_object(r);
      ASSERT_EQ(error_of(r), "");
      EXPECT_EQ(r.main_remaining_bits(), 0);
      EXPECT_EQ(d.section_state, 1);
      EXPECT_EQ(d.section_flags, 4);
      EXPECT_EQ(d.name, "Section A");
      EXPECT_EQ(d.top_height, 10.0);
      EXPECT_EQ(d.bottom_height, -10.0);
      EXPECT_EQ(d.indicator_transparency, 70);
      EXPECT_EQ(d.indicator_color, Color::from_index(5));
      EXPECT_EQ(d.section_vertices.size(), with_vertices ? 2u : 0u);
      EXPECT_EQ(d.back_line_vertices.size(), with_vertices ? 1u : 0u);
      EXPECT_EQ(d.settings_handle, 0x77u);
    }
  }
}

TEST(ExtendedBodies, CoordinationModelKeepsItsTransformInStreamOrder) {
  Streams s(DxfVersion::AC1032);
  s.main.bs(9);
  s.handles.h(0x88, 5);
  // The sixteen values all differ, so any reordering shows: a transposed 4 by 4 matrix would have
  // 4.5 at index 1 instead of 1.5.
  for (int i = 0; i < 16; ++i) s.main.bd(i + 0.5);
  // The unit factor follows the matrix directly and would be taken for an element if the matrix
  // were read one value too long.
  s.main.bd(0.001);
  DwgMergedReader r = s.reader();
  const entities::CoordinationModelData d = read_coordination_model(r);
  ASSERT_EQ(error_of(r), "");
  EXPECT_EQ(r.main_remaining_bits(), 0);
  EXPECT_EQ(d.model_flags, 9);
  EXPECT_EQ(d.definition_handle, 0x88u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(d.transform[i], i + 0.5) << i;
  EXPECT_EQ(d.unit_factor, 0.001);
}

TEST(ExtendedBodies, LayoutPrintConfigReadsTwoWordsOnly) {
  Streams s(DxfVersion::AC1032);
  s.main.bs(3);
  s.main.bs(-2);
  // Extra data behind the two words shows that the reader stops by itself and does not run on to
  // the end of the record.
  s.main.bd(9.0);  // not part of the body
  DwgMergedReader r = s.reader();
  const entities::LayoutPrintConfigData d = read_layout_print_config(r);
  ASSERT_EQ(error_of(r), "");
  EXPECT_EQ(d.config_word1, 3);
  EXPECT_EQ(d.config_word2, -2);
  // 9.0 has no short BD code, so it takes 2 code bits plus 64 bits for the double.
  EXPECT_EQ(r.main_remaining_bits(), 66);
}

TEST(ExtendedBodies, EveryTruncationFailsSoft) {
  using Writer = std::function<void(Streams&)>;
  using Reader = std::function<void(DwgMergedReader&)>;
  // Texts inline, so that every cut of the main stream cuts them too; the point cloud still reads
  // its R2013 part.
  const DxfVersion v = DxfVersion::AC1018;
  // Each case pairs a writer of one complete body with the reader for it. The loop below relies
  // only on the bits written, so a new body type needs just another entry.
  const struct {
    const char* name;
    Writer write;
    Reader read;
  } cases[] = {
      {"rtext",
       [](Streams& s) {
         s.main.bd3({1, 2, 3});
         s.main.bd3({0, 0, 1});
         s.main.bd(1);
         s.main.bd(2);
         s.main.bs(3);
         s.texts().t("text");
       },
       [](DwgMergedReader& r) { (void)read_remote_text(r); }},
      {"arc-aligned text",
       [](Streams& s) { write_arc_text(s, {"1", "2", "3", "4", "5", "6"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}); },
       [](DwgMergedReader& r) { (void)read_arc_aligned_text(r); }},
      {"point cloud",
       [](Streams& s) {
         write_cloud_head(s, {});
         write_cloud_extents_and_ucs(s);
         s.main.b(true);
         s.main.bs(1);
         for (int i = 0; i < 4; ++i) s.main.bd(i);
         // One polygon clip of two points is included so that cuts also fall inside a nested list.
         s.main.b(true);
         s.main.bl(1);
         s.main.b(false);
         s.main.bs(3);
         s.main.bl(2);
         s.main.rd2({0, 0});
         s.main.rd2({1, 1});
       },
       [](DwgMergedReader& r) { (void)read_point_cloud(r, DwgVersion::AC18, DxfVersion::AC1027); }},
      {"section object",
       [](Streams& s) {
         s.main.bl(1);
         s.main.bl(1);
         s.texts().t("S");
         s.main.bd3({0, 0, 1});
         s.main.bd(1);
         s.main.bd(2);
         s.main.bs(3);
         s.main.cmc_index(4);
         s.main.bl(2);
         s.main.bd3({1, 1, 1});
         s.main.bd3({2, 2, 2});
         s.main.bl(0);
       },
       [](DwgMergedReader& r) { (void)read_section_object(r); }},
      {"coordination model",
       [](Streams& s) {
         s.main.bs(1);
         // Sixteen matrix elements and the unit factor.
         for (int i = 0; i < 17; ++i) s.main.bd(i);
       },
       [](DwgMergedReader& r) { (void)read_coordination_model(r); }},
  };
  for (const auto& c : cases) {
    Streams full(v);
    c.write(full);
    full.handles.h(0x20, 5);
    full.handles.h(0x21, 5);
    // The length is taken in bits because the last byte may be only partly filled; counting whole
    // bytes would let a cut fall in the padding.
    const auto bits = full.main.position_in_bits();
    // The cut stays below the full length, so at least one bit is always missing. As 5 and 8 share
    // no factor, eight steps in a row end at eight different bit positions within a byte.
    for (std::uint64_t cut = 0; cut < bits; cut += 5) {
      SCOPED_TRACE(std::string(c.name) + " cut at bit " + std::to_string(cut));
      Streams s(v);
      // Only the first cut bits are copied into a new record, so the reader meets a true end there
      // and not zeros.
      test::append_bits(s.main, full.main.bytes(), cut);
      DwgMergedReader r = s.reader();
      c.read(r);
      // The results are thrown away above; what counts is that the reader returns normally and
      // reports an error.
      EXPECT_NE(error_of(r), "");
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
