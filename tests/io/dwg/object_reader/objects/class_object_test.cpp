// Class-object bodies decoded by class name: the name table, the view styles, sun and sun study,
// and the render family, from streams written field by field.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;
namespace obj = objects;

// Unwraps a decoded body as the kind the test expects. The checks are EXPECTs, so a missing or
// wrong kind is recorded as a failure and a default-built T comes back; the caller's field checks
// then run on defaults instead of dereferencing null. T must therefore be default constructible
// and be one of the alternatives of the variant.
template <typename T>
T as(const std::optional<obj::ClassObjectData>& d) {
  EXPECT_TRUE(d.has_value());
  if (!d) return T{};
  const T* p = std::get_if<T>(&d->value);
  // The message names the kind that was really decoded, which a failed get_if alone would not
  // tell.
  EXPECT_NE(p, nullptr) << "kind " << d->dxf_name();
  return p ? *p : T{};
}

// Decodes what has been written to the builder so far. The reader is a local one; it is copied to
// out after decoding, so out carries the position and error state the body left behind. Whatever
// reader the caller passed in is overwritten, which is why the tests can build one first just to
// have something to assign to.
std::optional<obj::ClassObjectData> read(BodyBuilder& b, std::string_view name, DwgMergedReader* out = nullptr) {
  DwgMergedReader r = b.reader();
  // The end must be set before decoding: it is the number of main bits written so far, so a body
  // that asks for more than the test wrote runs into the end. A marker written after the body
  // still counts as main data and stays readable through out.
  r.set_main_data_end(b.main().position_in_bits());
  auto d = read_class_object_data(r, name, b.family(), b.release());
  if (out) *out = r;
  return d;
}

// A CMC in the form of the builder's release: 256 by layer, else a palette index.
BodyBuilder& cmc(BodyBuilder& b, std::int16_t index) {
  // Before AC1018 the colour is a bare index. From AC1018 on it is a raw 32-bit value whose top
  // byte gives the method: index 3 becomes 0xC3000003, and 256 becomes 0xC0000000 with no index in
  // it. The index must not be negative, since widening to 32 bits would fill the top byte with
  // ones.
  if (b.release() < DxfVersion::AC1018) return b.cmc_index(index);
  return b.cmc_raw(index == 256 ? 0xC0000000u : 0xC3000000u | static_cast<std::uint32_t>(index));
}

// A full sun body in stored order, starting with the class version 1. SunFieldsInOrder checks its
// values, and the name table test reuses it as filler, so a change here has to keep the
// expectations of the former in step.
void write_sun(BodyBuilder& b) {
  b.bl(1).bit(true); cmc(b, 3); b.bd(0.8).bit(true).bl(2459000).bl(43200000).bit(false).bl(2).bs(256).rc(5);
}

// Looks up names over the same sun bytes. For the other kinds those bytes are not a matching body,
// so the found branch checks the kind and says nothing of fields or errors. Unknown names must
// leave the reader untouched, so that the caller can still treat the record in another way.
TEST(ClassObjectReader, NameTableSelectsByUpperCasedName) {
  struct Case {
    const char* name;
    // The canonical name that dxf_name() reports, which may differ from the name looked up.
    std::string_view kind;  // empty: nothing
  };
  // "SUN " and "SU" show that the whole name has to match, with no trimming and no prefix match.
  // The view styles are found with and without the ACDB prefix, and IBL_BACKGROUND is a second
  // name for the render environment. In the long s entry the hex escape ends at the u, which is no
  // hex digit; a name going on with a to f there would need a split literal.
  const std::vector<Case> cases = {
      {"SUN", "SUN"},
      {"sun", "SUN"},
      {"Sun", "SUN"},
      {"\xC5\xBFun", "SUN"},  // long s upper-cases to S
      {"SUN ", ""},
      {"SU", ""},
      {"SPATIAL_INDEX", ""},
      {"RENDERENTRYX", ""},
      {"ACDBDETAILVIEWSTYLE", "ACDBDETAILVIEWSTYLE"},
      {"DetailViewStyle", "ACDBDETAILVIEWSTYLE"},
      {"SECTIONVIEWSTYLE", "ACDBSECTIONVIEWSTYLE"},
      {"IBL_BACKGROUND", "RAPIDRTRENDERENVIRONMENT"},
      {"RAPIDRTRENDERENVIRONMENT", "RAPIDRTRENDERENVIRONMENT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyBuilder b(DxfVersion::AC1027);
    write_sun(b);
    DwgMergedReader r = b.reader();
    const auto d = read_class_object_data(r, c.name, b.family(), b.release());
    if (c.kind.empty()) {
      EXPECT_FALSE(d.has_value());
      EXPECT_EQ(r.main().position_in_bits(), 0) << "an unknown name reads nothing";
      EXPECT_FALSE(r.any_error());
    } else {
      ASSERT_TRUE(d.has_value());
      EXPECT_EQ(d->dxf_name(), c.kind);
    }
  }
}

// Nearly every number in the body is different, so two fields read in swapped order show up as
// wrong values rather than passing by chance.
TEST(ClassObjectReader, SunFieldsInOrder) {
  BodyBuilder b(DxfVersion::AC1024);
  write_sun(b);
  DwgMergedReader r = b.reader();
  // read() replaces r with the reader it used, so the error check below is about this decode.
  const auto s = as<obj::Sun>(read(b, "SUN", &r));
  EXPECT_FALSE(r.any_error());
  EXPECT_TRUE(s.is_on);
  EXPECT_EQ(s.color, Color::index(3));
  EXPECT_DOUBLE_EQ(s.intensity, 0.8);
  EXPECT_EQ(s.julian_day, 2459000);
  EXPECT_EQ(s.time, 43200000);
  EXPECT_EQ(s.shadow_type, 2u);
  EXPECT_EQ(s.shadow_map_size, 256);
  EXPECT_EQ(s.shadow_softness, 5);
}

// A truncated body still yields a Sun: fields read before the cut keep their values, later ones
// keep their defaults, and the failure is reported through the reader alone. Callers thus have to
// ask the reader for errors, not just test the optional.
TEST(ClassObjectReader, ShortBodyKeepsKindAndFirstError) {
  BodyBuilder b(DxfVersion::AC1024);
  b.bl(1).bit(true);  // cut after is_on
  DwgMergedReader r = b.reader();
  const auto s = as<obj::Sun>(read(b, "SUN", &r));
  EXPECT_TRUE(s.is_on);
  EXPECT_EQ(s.julian_day, 0);
  EXPECT_TRUE(r.any_error());
}

// The head shared by both view styles. The flag must agree with the release of the builder: the
// reader decides by release whether the display name and flags are there, and a mismatch would
// shift each field after the head.
void write_model_doc_head(BodyBuilder& b, bool r2018) {
  b.bs(0).text("Imperial24").bit(false);
  if (r2018) b.text("Display").bl(9);
}

// Writes one detail view style for AC1027 and AC1032. Since the head grows in the later release
// while the rest stays the same, the checks on the later fields also prove that the head was
// consumed at its right length.
TEST(ClassObjectReader, ViewStyleHeadFollowsTheRelease) {
  for (const DxfVersion v : {DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    const bool r2018 = v == DxfVersion::AC1032;
    BodyBuilder b(v);
    write_model_doc_head(b, r2018);
    // The body follows in four groups, one per line: the identifier, the arrow with the boundary
    // line, the view label, and last the connection and border lines with the model edge byte. The
    // colour goes through cmc() because its encoding depends on the release.
    b.bs(0).bl(3).h(0x11); cmc(b, 256); b.bd(0.24).text("I, O").bd(0.36).rc(3);
    b.h(0x12); cmc(b, 1); b.bd(0.5).h(0x16).bl(25); cmc(b, 2);
    b.h(0x13); cmc(b, 4); b.bd(0.2).bl(1).bd(0.75).bl(1).text("%<pattern>%");
    b.h(0x16).bl(30); cmc(b, 5); b.h(0x17).bl(35); cmc(b, 6); b.rc(1);
    DwgMergedReader r = b.reader();
    const auto s = as<obj::DetailViewStyle>(read(b, "ACDBDETAILVIEWSTYLE", &r));
    // The error text is fetched only when check_error() holds an error; on success there is none
    // to ask for.
    EXPECT_FALSE(r.any_error()) << (r.check_error() ? "" : r.check_error().error().message());
    EXPECT_EQ(s.head.description, "Imperial24");
    EXPECT_EQ(s.head.display_name, r2018 ? "Display" : "");
    // Before AC1032 the flags are not stored, so the field keeps its default of 0 and the name
    // above stays empty.
    EXPECT_EQ(s.head.view_style_flags, r2018 ? 9u : 0u);
    EXPECT_EQ(s.flags, 3u);
    EXPECT_EQ(s.identifier_text_style, 0x11u);
    EXPECT_EQ(s.identifier_exclude_characters, "I, O");
    EXPECT_EQ(s.identifier_placement, 3);
    EXPECT_EQ(s.arrow_symbol, 0x12u);
    EXPECT_EQ(s.boundary_line_weight, 25);
    EXPECT_EQ(s.view_label_text_style, 0x13u);
    EXPECT_EQ(s.view_label_pattern, "%<pattern>%");
    EXPECT_EQ(s.connection_linetype, 0x16u);
    EXPECT_EQ(s.border_linetype, 0x17u);
    EXPECT_EQ(s.border_line_weight, 35);
    EXPECT_EQ(s.border_line_color, Color::index(6));
    EXPECT_EQ(s.model_edge, 1);
  }
}

// The count and the number of angles really written are separate arguments, so that a test can
// store a count that the data does not back up. The angles are the last field; with three written
// they are 0.0, 0.25 and 0.5. The head is written without the later fields, so this suits releases
// before AC1032.
void write_section_style(BodyBuilder& b, std::int32_t angle_count, int angles_written) {
  write_model_doc_head(b, false);
  b.bs(0).bl(78).h(0x11); cmc(b, 256); b.bd(0.24).h(0x21).h(0x22); cmc(b, 256); b.bd(0.24).text("I, O").bd(0.48);
  b.h(0x16).bl(25); cmc(b, 256); b.h(0x17).bl(50); cmc(b, 256); b.bd(0.24).bd(0.0);
  b.h(0x11); cmc(b, 256); b.bd(0.24).bl(1).bd(0.75).bl(1).text("label");
  cmc(b, 256); cmc(b, 7); b.text("ANSI31").bd(1.0).bl(0).bit(false).bit(true).bl(3).bd(0.18).bl(1).bd(0.24);
  b.bl(angle_count);
  for (int i = 0; i < angles_written; ++i) b.bd(0.25 * i);
}

TEST(ClassObjectReader, SectionViewStyleHatchAngles) {
  {
    BodyBuilder b(DxfVersion::AC1027);
    write_section_style(b, 3, 3);
    // A marker behind the body. If the reader took one angle too many or too few, the read at the
    // end of this block would start at the wrong bit and not give 0x5A5A.
    b.bl(0x5A5A);
    DwgMergedReader r = b.reader();
    const auto s = as<obj::SectionViewStyle>(read(b, "ACDBSECTIONVIEWSTYLE", &r));
    EXPECT_FALSE(r.any_error());
    EXPECT_EQ(s.arrow_end_symbol, 0x22u);
    EXPECT_EQ(s.bend_line_weight, 50);
    EXPECT_EQ(s.hatch_pattern, "ANSI31");
    EXPECT_TRUE(s.second_flag);
    EXPECT_EQ(s.first_extra_long, 3u);
    EXPECT_DOUBLE_EQ(s.first_extra_real, 0.18);
    EXPECT_DOUBLE_EQ(s.second_extra_real, 0.24);
    EXPECT_EQ(s.hatch_angles, (std::vector<double>{0.0, 0.25, 0.5}));
    EXPECT_EQ(r.main().read_bit_long(), 0x5A5A) << "the list ends where its count says";
  }
  {
    // A count the record cannot hold: an empty list and the count error, never a huge reserve.
    BodyBuilder b(DxfVersion::AC1027);
    // The count claims 2,147,483,647 angles while none follow, so the main data ends right behind
    // it. The fields before the list are still well formed; only the list can raise the error.
    write_section_style(b, 0x7FFFFFFF, 0);
    DwgMergedReader r = b.reader();
    const auto s = as<obj::SectionViewStyle>(read(b, "SECTIONVIEWSTYLE", &r));
    EXPECT_TRUE(s.hatch_angles.empty());
    EXPECT_TRUE(r.any_error());
  }
}

// Output type 0 adds a subset bit and two strings, the sheet set name first. Other types go
// straight to the closing bit, which is the calendar flag, so the type has to be read before the
// layout behind it is known.
void write_sun_study_head(BodyBuilder& b, std::int32_t output_type) {
  b.bl(1).text("setup").text("desc").bl(output_type);
  if (output_type == 0) b.bit(true).text("set").text("subset");
  b.bit(true);
}

// The fixed part after both lists. Its second long is views_per_page (4), and the four handles run
// from the page setup wizard (0x31) to the text style (0x34). As it comes last, correct values
// here show that the lists and branches before it were consumed exactly.
void write_sun_study_tail(BodyBuilder& b) {
  b.bl(2).bl(4).bl(2).bl(2).bd(0.1).bit(true).bit(false).h(0x31).h(0x32).h(0x33).h(0x34);
}

// Crosses the two optional parts, the sheet set fields and the time range, to cover the four
// layouts they make.
TEST(ClassObjectReader, SunStudyBranchesAndLists) {
  for (const std::int32_t output_type : {0, 1}) {
    for (const bool range : {false, true}) {
      SCOPED_TRACE(std::to_string(output_type) + (range ? " range" : " no range"));
      BodyBuilder b(DxfVersion::AC1024);
      write_sun_study_head(b, output_type);
      // Two dates, each a day followed by its milliseconds: the second is day 2459001 with 2000.
      b.bl(2).bl(2459000).bl(1000).bl(2459001).bl(2000);
      b.bit(range);
      // The three range values follow only a set bit; the second is the end time. Without them
      // end_time stays 0.
      if (range) b.bl(100).bl(200).bl(15);
      // The hours are a count and then one bit per entry, not one long each.
      b.bl(3).bit(true).bit(false).bit(true);
      write_sun_study_tail(b);
      DwgMergedReader r = b.reader();
      const auto s = as<obj::SunStudy>(read(b, "SUNSTUDY", &r));
      EXPECT_FALSE(r.any_error());
      EXPECT_EQ(s.sheet_set_name, output_type == 0 ? "set" : "");
      EXPECT_EQ(s.use_subset, output_type == 0);
      EXPECT_TRUE(s.select_dates_from_calendar);
      ASSERT_EQ(s.dates.size(), 2u);
      EXPECT_EQ(s.dates[1].milliseconds, 2000);
      EXPECT_EQ(s.end_time, range ? 200 : 0);
      EXPECT_EQ(s.hours, (std::vector<bool>{true, false, true}));
      EXPECT_EQ(s.views_per_page, 4u);
      EXPECT_EQ(s.page_setup_wizard, 0x31u);
      EXPECT_EQ(s.text_style, 0x34u);
    }
  }
}

TEST(ClassObjectReader, SunStudyStopsAtAListOverTheCap) {
  // 12,000 dates that the record holds: reading only 10,000 would take the rest of them for the
  // fields after the list, so the reader stops with an error instead.
  BodyBuilder b(DxfVersion::AC1024);
  write_sun_study_head(b, 1);
  b.bl(12000);
  // The 12,000 pairs are really written, so the count agrees with the size of the record and the
  // cap of 10,000 is what stops the reader.
  for (int i = 0; i < 12000; ++i) b.bl(i).bl(0);
  b.bit(false).bl(0);
  write_sun_study_tail(b);
  DwgMergedReader r = b.reader();
  const auto s = as<obj::SunStudy>(read(b, "SUNSTUDY", &r));
  EXPECT_TRUE(s.dates.empty());
  // The tail stores 0x31 here, so a zero shows that nothing after the rejected list was taken
  // over.
  EXPECT_EQ(s.page_setup_wizard, 0u);
  // This has to be an ASSERT: the next line asks for the error, which exists only if the check
  // failed.
  ASSERT_FALSE(r.check_error().has_value());
  EXPECT_NE(r.check_error().error().message().find("exceeds 10000"), std::string::npos);
}

// The count is 1,073,741,824 with no dates behind it. Unlike the list over the cap, this one
// cannot fit in the record, and the message differs accordingly: "Invalid DWG" rather than
// "exceeds 10000". Both ways the list stays empty.
TEST(ClassObjectReader, SunStudyRejectedCountGivesAnEmptyList) {
  BodyBuilder b(DxfVersion::AC1024);
  write_sun_study_head(b, 1);
  b.bl(0x40000000);
  b.bit(false).bl(0);
  write_sun_study_tail(b);
  DwgMergedReader r = b.reader();
  const auto s = as<obj::SunStudy>(read(b, "SUNSTUDY", &r));
  EXPECT_TRUE(s.dates.empty());
  ASSERT_FALSE(r.check_error().has_value());
  EXPECT_NE(r.check_error().error().message().find("Invalid DWG"), std::string::npos);
}

// The fields common to the render settings kinds, from the version to the display index (4). The
// predefined bit comes last and exists only for some names and releases, so a caller that sets the
// flag wrongly shifts whatever is written next by one bit.
void write_render_common(BodyBuilder& b, std::int32_t version, bool predefined) {
  b.bl(version).text("Draft").bit(true).bit(false).bit(true).bit(false).text("env.png").text("d").bl(4);
  if (predefined) b.bit(true);
}

// The version in the stream is 2 in each case, but the decoded one depends on name and release:
// RENDERSETTINGS turns it into 1 from AC1027 on, RAPIDRTRENDERSETTINGS into 3 at AC1027 and leaves
// it at 2 at AC1032. The predefined bit is tied to the plain RENDERSETTINGS cases from AC1027 on.
TEST(ClassObjectReader, RenderSettingsVersionAndPredefinedFollowTheRelease) {
  struct Case {
    const char* name;
    DxfVersion release;
    bool has_predefined_bit;
    std::int32_t expected_version;  // stored 2
  };
  const std::vector<Case> cases = {
      {"RENDERSETTINGS", DxfVersion::AC1024, false, 2},
      {"RENDERSETTINGS", DxfVersion::AC1027, true, 1},
      {"RENDERSETTINGS", DxfVersion::AC1032, true, 1},
      {"RAPIDRTRENDERSETTINGS", DxfVersion::AC1027, false, 3},
      {"RAPIDRTRENDERSETTINGS", DxfVersion::AC1032, false, 2},
      {"MENTALRAYRENDERSETTINGS", DxfVersion::AC1032, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.release)));
    BodyBuilder b(c.release);
    write_render_common(b, 2, c.has_predefined_bit);
    // This long has two roles. For the two derived kinds it is their own class version, stored
    // right after the common fields; for plain RENDERSETTINGS it is a marker behind the body.
    // Either way it reads back as 0x5A5A only if the common part ended at the right bit.
    b.bl(0x5A5A);
    DwgMergedReader r = b.reader();
    const auto d = read(b, c.name, &r);
    ASSERT_TRUE(d.has_value());
    // Points into the variant held by d, so it is good only while d lives, that is, for this pass
    // of the loop. It stays null if d holds none of the three kinds.
    const obj::RenderSettingsCommon* common = nullptr;
    if (const auto* p = std::get_if<obj::RenderSettings>(&d->value)) common = &p->common;
    if (const auto* p = std::get_if<obj::RapidRtRenderSettings>(&d->value)) {
      common = &p->common;
      EXPECT_EQ(p->rapidrt_class_version, 0x5A5A);
    }
    if (const auto* p = std::get_if<obj::MentalRayRenderSettings>(&d->value)) {
      common = &p->common;
      EXPECT_EQ(p->mr_class_version, 0x5A5A);
    }
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->class_version, c.expected_version);
    EXPECT_EQ(common->environment_image_file, "env.png");
    EXPECT_EQ(common->display_index, 4u);
    EXPECT_EQ(common->has_predefined, c.has_predefined_bit);
    // The string_view makes this a comparison of text; comparing the two char pointers would
    // compare addresses.
    if (std::string_view(c.name) == "RENDERSETTINGS") {
      EXPECT_EQ(r.main().read_bit_long(), 0x5A5A);
    }
  }
}

// Each case pairs a writer with a check of a few telling fields, mostly late ones, which come out
// right only if those before them did. The checks use std::get, which throws on a wrong kind and
// so fails the test.
TEST(ClassObjectReader, RenderFamilyLayouts) {
  struct Case {
    const char* name;
    std::function<void(BodyBuilder&)> write;
    std::function<void(const obj::ClassObjectData&)> check;
  };
  const std::vector<Case> cases = {
      {"IBL_BACKGROUND", [](BodyBuilder& b) { b.bl(1).bit(true).text("sky.hdr").bd(1.5).bit(true).h(0x44); },
       [](const obj::ClassObjectData& d) {
         const auto& e = std::get<obj::RapidRtRenderEnvironment>(d.value);
         EXPECT_EQ(e.image_file_name, "sky.hdr");
         EXPECT_EQ(e.secondary_background, 0x44u);
       }},
      {"RENDERENTRY",
       [](BodyBuilder& b) {
         b.bl(1).text("a.png").text("Draft").text("Top").bl(640).bl(480);
         // The shorts 0 to 13 fill two stamps of seven: the start stamp takes 0 to 6 and the end
         // stamp 7 to 13. The checks on start_stamp[6] and end_stamp[0] sit on the two sides of
         // that border.
         for (int i = 0; i < 14; ++i) b.bs(static_cast<std::int16_t>(i));
         // The render time is followed by five longs; the display index is the last, hence 14.
         b.bd(2.5).bl(10).bl(11).bl(12).bl(13).bl(14);
       },
       [](const obj::ClassObjectData& d) {
         const auto& e = std::get<obj::RenderEntry>(d.value);
         EXPECT_EQ(e.view_name, "Top");
         EXPECT_EQ(e.start_stamp[6], 6);
         EXPECT_EQ(e.end_stamp[0], 7);
         EXPECT_DOUBLE_EQ(e.render_time, 2.5);
         EXPECT_EQ(e.display_index, 14);
       }},
      {"RENDERENVIRONMENT",
       [](BodyBuilder& b) {
         // The colour is three plain bytes in the order red, green, blue, not a CMC. Of the four
         // reals after it, the last is the far distance.
         b.bl(1).bit(true).bit(false).rc(10).rc(20).rc(30).bd(1).bd(2).bd(3).bd(4).bit(true).text("e.jpg");
       },
       [](const obj::ClassObjectData& d) {
         const auto& e = std::get<obj::RenderEnvironment>(d.value);
         EXPECT_EQ(e.fog_color_blue, 30);
         EXPECT_DOUBLE_EQ(e.fog_distance_far, 4.0);
         EXPECT_EQ(e.environment_image_file, "e.jpg");
       }},
      {"RENDERGLOBAL", [](BodyBuilder& b) { b.bl(1).bl(2).bl(3).bit(true).text("out.png").bl(800).bl(600).bit(true).bit(false); },
       [](const obj::ClassObjectData& d) {
         const auto& g = std::get<obj::RenderGlobal>(d.value);
         EXPECT_EQ(g.save_file_name, "out.png");
         EXPECT_EQ(g.image_height, 600);
         EXPECT_TRUE(g.predefined_presets_first);
       }},
      {"GRADIENT_BACKGROUND", [](BodyBuilder& b) { b.bl(1).bl(-1).bl(0x00FF00).bl(3).bd(0.5).bd(0.3).bd(0.1); },
       [](const obj::ClassObjectData& d) {
         const auto& g = std::get<obj::GradientBackground>(d.value);
         EXPECT_EQ(g.color_top, -1);
         EXPECT_DOUBLE_EQ(g.rotation, 0.1);
       }},
      {"GROUND_PLANE_BACKGROUND", [](BodyBuilder& b) { b.bl(1).bl(2).bl(3).bl(4).bl(5).bl(6).bl(7); },
       [](const obj::ClassObjectData& d) { EXPECT_EQ(std::get<obj::GroundPlaneBackground>(d.value).color_far, 7); }},
      {"IMAGE_BACKGROUND", [](BodyBuilder& b) { b.bl(1).text("i.png").bit(true).bit(false).bit(true).bd2(1, 2).bd2(3, 4); },
       [](const obj::ClassObjectData& d) {
         const auto& i = std::get<obj::ImageBackground>(d.value);
         EXPECT_TRUE(i.use_tiling);
         EXPECT_EQ(i.scale, (Vector2{3, 4}));
       }},
      {"SKYLIGHT_BACKGROUND", [](BodyBuilder& b) { b.bl(1).h(0x99); },
       [](const obj::ClassObjectData& d) { EXPECT_EQ(std::get<obj::SkylightBackground>(d.value).sun, 0x99u); }},
      {"SOLID_BACKGROUND", [](BodyBuilder& b) { b.bl(1).bl(0x123456); },
       [](const obj::ClassObjectData& d) { EXPECT_EQ(std::get<obj::SolidBackground>(d.value).color, 0x123456); }},
  };
  // The same bytes are expected for both releases. They differ in where text lives: DWG keeps
  // strings among the main data at AC1018 and in a string stream of their own at AC1032, so each
  // layout is tried both ways.
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(v)));
      BodyBuilder b(v);
      c.write(b);
      b.bl(0x5A5A);
      DwgMergedReader r = b.reader();
      const auto d = read(b, c.name, &r);
      ASSERT_TRUE(d.has_value());
      EXPECT_FALSE(r.any_error());
      c.check(*d);
      EXPECT_EQ(r.main().read_bit_long(), 0x5A5A) << "the body ends at its last field";
    }
  }
}


// With 6 stored entries the reader keeps the first 4 and reports no error, so a larger count is
// cut here rather than rejected as it is for the sun study dates. A count of 0 gives an empty
// list.
TEST(ClassObjectReader, SectionSettingsReadsAtMostFourTypeSettings) {
  for (const std::int32_t stored : {0, 2, 6}) {
    SCOPED_TRACE(stored);
    BodyBuilder b(DxfVersion::AC1024);
    b.bl(1).bl(stored);
    for (int i = 0; i < stored; ++i) {
      // Each entry has one source handle (0x50 + i), a destination handle and file name, and one
      // geometry setting, which the next three lines write.
      b.bl(i).bl(7).bl(1).h(0x50 + i).h(0x60).text("dest.dwg").bl(1);
      b.bl(1).bl(2).bl(3);
      cmc(b, 5);
      b.text("L").text("CONT").bd(1.0).text("ps").bl(25).bs(10).bs(20).bs(1).text("ANSI31").bd(0.5).bd(2.0).bd(3.0);
    }
    DwgMergedReader r = b.reader();
    const auto s = as<obj::SectionSettings>(read(b, "SECTION_SETTINGS", &r));
    EXPECT_FALSE(r.any_error());
    ASSERT_EQ(s.type_settings.size(), static_cast<std::size_t>(std::min(stored, 4)));
    // back() on an empty vector is undefined, so the case with no entries stops at the size check.
    if (stored > 0) {
      const auto& t = s.type_settings.back();
      EXPECT_EQ(t.generation_options, 7u);
      ASSERT_EQ(t.geometry_settings.size(), 1u);
      EXPECT_EQ(t.geometry_settings[0].line_weight, 25);
      EXPECT_EQ(t.geometry_settings[0].hatch_pattern_name, "ANSI31");
      EXPECT_DOUBLE_EQ(t.geometry_settings[0].hatch_spacing, 3.0);
    }
  }
}

// Runs one column of two rows through the cell types. An unknown type gives no object at all,
// since the width of its cells cannot be known and nothing after them could be found.
TEST(ClassObjectReader, DataTableDimensionsAndTypes) {
  struct Case {
    const char* what;
    std::int32_t value_type;
    bool expect_table;
  };
  // Type 6 columns (the objects a table owns, as the real drawings store them) hold handles like type 5.
  for (const Case& c : {Case{"integers", 1, true}, Case{"points", 4, true}, Case{"handles", 5, true},
                        Case{"owned objects", 6, true}, Case{"unknown type", 7, false}}) {
    SCOPED_TRACE(c.what);
    BodyBuilder b(DxfVersion::AC1015);
    // One column comes before two rows in the stream; then the table name, and for the column its
    // type and name ahead of its cells.
    b.bs(1).bl(1).bl(2).text("T").bl(c.value_type).text("col");
    for (int i = 0; i < 2; ++i) {
      // The second argument of h() is the handle reference code: 3 is a hard owner, for the
      // objects a table owns, and 5 a hard pointer. The unknown type 7 also gets handles as
      // filler.
      if (c.value_type == 4) b.bd3({1.0 * i, 2, 3});
      else if (c.value_type >= 5) b.h(0x300 + i, c.value_type == 6 ? 3 : 5);
      else b.bl(10 + i);
    }
    DwgMergedReader r = b.reader();
    const auto d = read(b, "DATATABLE", &r);
    ASSERT_EQ(d.has_value(), c.expect_table);
    if (!d) continue;
    EXPECT_FALSE(r.any_error());
    const auto& t = std::get<obj::DataTable>(d->value);
    EXPECT_EQ(t.row_count, 2);
    ASSERT_EQ(t.columns.size(), 1u);
    ASSERT_EQ(t.columns[0].size(), 2u);
    const auto cell = t.columns[0].cell(1);
    if (c.value_type == 1) {
      EXPECT_EQ(cell.integer, 11);
    } else if (c.value_type == 4) {
      EXPECT_EQ(cell.point, (Vector3{1, 2, 3}));
    } else {
      EXPECT_EQ(cell.handle, 0x301u);
      // A handle cell must not leak its value into the integer member.
      EXPECT_EQ(cell.integer, 0);
    }
    EXPECT_TRUE(t.validate().has_value());
  }
  {
    // Counts that pass one by one but whose product cannot fit: the read ends with the count
    // error (the record is then kept raw), and no huge reserve.
    BodyBuilder b(DxfVersion::AC1024);
    // 20 columns by 20 rows make 400 cells, while the two raw doubles behind the name hold just
    // 128 bits. Each count alone is small enough to pass, so the product has to be checked as
    // well.
    b.bs(1).bl(20).bl(20).text("T").rd(0).rd(0);
    DwgMergedReader r = b.reader();
    const auto t = read(b, "DATATABLE", &r);
    EXPECT_TRUE(r.any_error());
    // Both outcomes are accepted, no object or a table without columns; what matters is that the
    // error is set.
    if (t) {
      EXPECT_TRUE(as<objects::DataTable>(t).columns.empty());
    }
  }
}

// The flag bit is stored only when the count is above zero. With a count of 0, reading it anyway
// would eat the first bit of the marker, and the last check would fail.
TEST(ClassObjectReader, PartialViewingIndexFlagOnlyWithEntries) {
  for (const int n : {0, 1}) {
    SCOPED_TRACE(n);
    BodyBuilder b(DxfVersion::AC1024);
    b.bl(n);
    if (n > 0) b.bit(true).bd3({1, 2, 3}).bd3({4, 5, 6}).h(0x71);
    b.bl(0x5A5A);
    DwgMergedReader r = b.reader();
    const auto p = as<obj::PartialViewingIndex>(read(b, "PARTIAL_VIEWING_INDEX", &r));
    EXPECT_EQ(p.first_flag, n > 0);
    EXPECT_EQ(p.entries.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(r.main().read_bit_long(), 0x5A5A);
  }
}

// Checks the kind, the error state and the end position for bodies too small to deserve a test of
// their own, but not their field values. A new kind can be added as one more row.
TEST(ClassObjectReader, SmallKindsOfEveryFamily) {
  struct Case {
    const char* name;
    std::function<void(BodyBuilder&)> write;
    std::string_view kind;
  };
  // Several names map to a longer canonical kind, such as MOTIONPATH to ACDBMOTIONPATH, and both
  // spellings of the point cloud definition give the same one. ACDBVIEWREPORIENTATIONDEF writes
  // nothing: its body is empty, and the reader must return the kind without moving.
  const std::vector<Case> cases = {
      {"LAYERFILTER", [](BodyBuilder& b) { b.bl(2).text("0").text("WALLS"); }, "LAYERFILTER"},
      {"SECTION_MANAGER", [](BodyBuilder& b) { b.bit(true).bs(2).h(0x61).h(0x62); }, "SECTION_MANAGER"},
      {"LIGHTLIST", [](BodyBuilder& b) { b.bl(1).bl(1).h(0x63).text("Light1"); }, "LIGHTLIST"},
      {"MOTIONPATH", [](BodyBuilder& b) { b.bl(1).h(1).h(2).h(3).bs(30).bs(24).bit(true); }, "ACDBMOTIONPATH"},
      {"CURVEPATH", [](BodyBuilder& b) { b.bl(1).h(0x64); }, "ACDBCURVEPATH"},
      {"POINTPATH", [](BodyBuilder& b) { b.bs(1).bd3({1, 2, 3}); }, "ACDBPOINTPATH"},
      {"POINTCLOUDDEFEX", [](BodyBuilder& b) {
         b.bl(1).text("a.rcs").bit(true);
         for (int i = 0; i < 8; ++i) b.rc(static_cast<std::uint8_t>(i));
         b.bd3({0, 0, 0}).bd3({1, 1, 1});
       }, "ACDBPOINTCLOUDDEF_EX"},
      {"ACDBPOINTCLOUDDEFEX", [](BodyBuilder& b) {
         b.bl(1).text("a.rcs").bit(true);
         for (int i = 0; i < 8; ++i) b.rc(0);
         b.bd3({0, 0, 0}).bd3({1, 1, 1});
       }, "ACDBPOINTCLOUDDEF_EX"},
      {"POINTCLOUDDEF_REACTOR", [](BodyBuilder& b) { b.bl(1); }, "ACDBPOINTCLOUDDEF_REACTOR"},
      {"POINTCLOUDCOLORMAP", [](BodyBuilder& b) {
         b.bs(1).text("i").text("e").text("c").bl(1).text("ramp").bs(1).bl(1).bl(0xFF).bit(true).text("t").bl(0);
       }, "ACDBPOINTCLOUDCOLORMAP"},
      {"COORDINATION_MODEL_DEFINITION", [](BodyBuilder& b) {
         b.bs(1).text("m.nwd").bit(true).bd3({0, 0, 0}).bd3({1, 1, 1}).bit(false);
       }, "NAVISWORKSMODELDEF"},
      {"CONTEXTDATAMANAGER", [](BodyBuilder& b) { b.h(0x65).bl(1).h(0x66).bl(1).h(0x67).text("1:1"); },
       "CONTEXTDATAMANAGER"},
      {"DATALINK", [](BodyBuilder& b) {
         b.text("Excel").text("d").text("tip").text("c.xlsx").bl(1).bl(2).bl(3);
         for (int i = 0; i < 8; ++i) b.bs(static_cast<std::int16_t>(2020 + i));
         b.bl(0).text("ok").bl(1).h(0x68).text("x").h(0x69);
       }, "DATALINK"},
      {"PERSUBENTMGR", [](BodyBuilder& b) { b.bl(1).bl(2).bl(3).bl(4).bl(5).bl(1).bl(9).bl(0); },
       "ACDBPERSSUBENTMANAGER"},
      {"GEOMAPIMAGE", [](BodyBuilder& b) { b.bl(1).rd(1).rd(2).rd(3).rd(4).rd(5).bs(2).bit(true).rc(50).rc(60).rc(10); },
       "GEOMAPIMAGE"},
      {"ACMESCOPE", [](BodyBuilder& b) { b.bs(1); }, "ACMESCOPE"},
      {"ACDBVIEWREPSOURCEMGR", [](BodyBuilder& b) { b.bit(true).h(0x6A).bl(3); }, "ACDBVIEWREPSOURCEMGR"},
      {"ACDBVIEWREPORIENTATIONDEF", [](BodyBuilder&) {}, "ACDBVIEWREPORIENTATIONDEF"},
      {"ACDBVIEWREPSECTIONDEFINITION", [](BodyBuilder& b) { b.bl(1).bd(2.5).bl(3).bl(4); },
       "ACDBVIEWREPSECTIONDEFINITION"},
      {"ACDBSYMODELSPACEVIEWSELSET", [](BodyBuilder& b) { b.bl(1).bl(2).h(0x6B).h(0x6C); },
       "ACDBSYMODELSPACEVIEWSELSET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyBuilder b(DxfVersion::AC1024);
    c.write(b);
    b.bl(0x5A5A);
    DwgMergedReader r = b.reader();
    const auto d = read(b, c.name, &r);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->dxf_name(), c.kind);
    EXPECT_FALSE(r.any_error());
    EXPECT_EQ(r.main().read_bit_long(), 0x5A5A) << "the body ends at its last field";
  }
}

// One body with every optional part present, since the layout is long and a slip anywhere moves
// all that follows. The checks are spread over its length, so the first one to fail tells roughly
// where the reader went wrong.
TEST(ClassObjectReader, ViewRepObjectPathsHoldOneHandleMoreThanTheirCount) {
  BodyBuilder b(DxfVersion::AC1024);
  for (int i = 0; i < 5; ++i) b.bl(i);
  b.text("rep").bl(5).bl(6).text("second");
  // The 64-bit values are written through the main stream directly, which breaks up the chains;
  // the order of these statements is the order of the fields.
  b.main().write_bit_long_long(7);
  b.bit(true).bl(8);
  b.main().write_bit_long_long(9);
  b.bl(1).bs(2).bs(3);
  // These bytes end a GUID that began with the long 1 and the shorts 2 and 3, so data4 holds 0 to
  // 7 and data4[7] is 7.
  for (int i = 0; i < 8; ++i) b.rc(static_cast<std::uint8_t>(i));
  b.rc(4);
  for (int i = 0; i < 16; ++i) b.bd(i);
  b.bl(10);
  b.main().write_bit_long_long(11);
  b.bl(12).bl(13);
  b.bl(1);  // one sketch: two points
  // The last bit is the sketch's trailing flag, placed right after its points. Taking the wrong
  // number of points would misplace this flag and the seven handles after it.
  b.bl(1).bl(2).bl(1).h(0x80).bit(true).bl(3).bit(false).bl(19).bd3({1, 2, 3}).bd3({4, 5, 6}).bit(true);
  for (int i = 0; i < 7; ++i) b.h(0x90 + i);
  b.rd(1.5).rd(2.5).bd(3.5).h(0xA0).bit(true).bs(14).h(0xA1).h(0xA2);
  // Two paths, each with a name, a short count and its handles. The count is one less than the
  // handles: p0 stores 0 and has one (0xB0), p1 stores 2 and has three (0xB1 to 0xB3). Reading
  // just the stored number would leave a handle over for the next field.
  b.bl(2).text("p0").bs(0).h(0xB0).text("p1").bs(2).h(0xB1).h(0xB2).h(0xB3);
  b.bl(1).h(0xC0).bit(false).h(0xC1);
  b.bl(15).bl(16);
  b.main().write_bit_long_long(17);
  b.bl(18).bl(19);
  b.main().write_bit_long_long(20);
  // The block path ends in a list of one entry, made of two bytes and a handle; the handle on the
  // next line is no longer part of it but the last field of the body.
  b.bit(true).text("blk").bl(21).bl(1).rc(1).rc(2).h(0xD0);
  b.h(0xE0);
  b.bl(0x5A5A);
  DwgMergedReader r = b.reader();
  const auto v = as<obj::ViewRep>(read(b, "ACDBVIEWREP", &r));
  EXPECT_FALSE(r.any_error());
  EXPECT_EQ(v.second_name, "second");
  EXPECT_EQ(v.guid.data4[7], 7);
  ASSERT_EQ(v.sketches.size(), 1u);
  EXPECT_EQ(v.sketches[0].points.size(), 2u);
  EXPECT_TRUE(v.sketches[0].trailing_flag);
  EXPECT_EQ(v.handles[6], 0x96u);
  ASSERT_EQ(v.object_paths.size(), 2u);
  // The braces make a list of one handle, 0xB0; with parentheses this would be a vector of 176
  // zero handles.
  EXPECT_EQ(v.object_paths[0].handles, std::vector<Handle>{0xB0});
  EXPECT_EQ(v.object_paths[1].handles, (std::vector<Handle>{0xB1, 0xB2, 0xB3}));
  EXPECT_EQ(v.optional_handle, Handle{0xC0});
  ASSERT_TRUE(v.block_path.has_value());
  EXPECT_EQ(v.block_path->entries.size(), 1u);
  EXPECT_EQ(v.tail_second_id, 20u);
  EXPECT_EQ(v.last_handle, 0xE0u);
  EXPECT_EQ(r.main().read_bit_long(), 0x5A5A);
}

}  // namespace
}  // namespace drevanto::io::dwg
