// The style and rendering object readers over small hand-written records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/objects/mleader_style.hpp"
#include "io/dxf/reader/section_reader/style_object_records.hpp"
#include "object_record_support.hpp"
#include "objects/render_objects.hpp"
#include "objects/styles.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::read_material_record;
using io::dxf::reader::read_mleader_style_record;
using io::dxf::reader::read_mline_style_record;
using io::dxf::reader::read_visual_style_record;
constexpr double kPi = std::numbers::pi;

// Uses EXPECT and ADD_FAILURE because the ASSERT macros return without a value and cannot stand in
// a function that returns T. On failure a default T goes back, so the caller's checks go on
// without a null pointer.
template <class T, class Read>
T read_object(const TextPairs& body, Read read) {
  ObjectRecordRun run(body);
  auto r = read(*run.sr);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  run.expect_next_record();
  if (!r || r->template as<T>() == nullptr) {
    ADD_FAILURE() << "no object of the kind";
    return T{};
  }
  // Returned by value, since the run and the box that own the object end with this call.
  return *r->template as<T>();
}

objects::MLineStyle mline(const TextPairs& body) { return read_object<objects::MLineStyle>(body, read_mline_style_record); }
objects::MLeaderStyle mleader(const TextPairs& body) {
  return read_object<objects::MLeaderStyle>(body, read_mleader_style_record);
}
objects::VisualStyle visual(const TextPairs& body) { return read_object<objects::VisualStyle>(body, read_visual_style_record); }
objects::Material material(const TextPairs& body) { return read_object<objects::Material>(body, read_material_record); }

TEST(DxfStyleObjectRecords, MultilineStyleElementsColoursAndAngles) {
  // The same codes mean different things by position. The 62 before any element is the fill
  // colour, and the 6 there belongs to nothing. A 49 opens an element only if it parses, so "abc"
  // adds none; the 62 and 6 after 0.5 then belong to that element. The element at -0.5 has neither
  // and keeps the by-layer defaults.
  const auto s = mline({{5, "2A"}, {330, "+1f"}, {2, "MYSTYLE"}, {62, "5"}, {6, "IGNORED"}, {49, "abc"}, {49, "0.5"},
                        {62, "1"}, {6, "DASHED"}, {49, "-0.5"}, {51, "45.0"}, {70, "1025"}});
  EXPECT_EQ(s.handle, 0x2Au);
  // Owner text "+1f" shows that a leading plus and lower-case hex digits are accepted.
  EXPECT_EQ(s.owner, 0x1Fu);
  EXPECT_EQ(s.name, "MYSTYLE");
  EXPECT_EQ(s.fill_color, Color::index(5));
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.elements[0].offset, 0.5);
  EXPECT_EQ(s.elements[0].color, Color::index(1));
  EXPECT_EQ(s.elements[0].line_type, "DASHED");
  EXPECT_EQ(s.elements[1].offset, -0.5);
  EXPECT_EQ(s.elements[1].color, Color::by_layer());
  EXPECT_EQ(s.elements[1].line_type, "BYLAYER");
  // Angles are degrees in the file and radians in the object: 45 becomes pi/4. The record has no
  // group 52, so the end angle stays at its default of pi/2.
  EXPECT_DOUBLE_EQ(s.start_angle, kPi / 4);
  EXPECT_EQ(s.end_angle, 1.5707963267948966);
  // The packed switches come back from group 70.
  EXPECT_TRUE(s.fill_on);
  EXPECT_TRUE(s.end_round_cap);
  EXPECT_FALSE(s.show_miters);
  // 1025 is 1024 + 1, the round end cap and the fill bit of group 70; flags_word builds the same
  // number again from the separate switches.
  EXPECT_EQ(s.flags_word(), 1025);

  struct Case {
    const char* text;
    Color want;
  };
  // The two sides of the range do not settle alike: -300 gives index 255, while 300 gives index 7.
  // 0 and 256 are the by-block and by-layer numbers, not palette entries.
  for (const Case& c : {Case{"0", Color::by_block()}, Case{"256", Color::by_layer()}, Case{"-300", Color::index(255)},
                        Case{"300", Color::index(7)}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mline({{62, c.text}}).fill_color, c.want);
  }
  // A handle with a blank is not a handle.
  EXPECT_EQ(mline({{5, " 2A"}}).handle, 0u);
}

TEST(DxfStyleObjectRecords, MultileaderStyleDefaultsAndConversions) {
  // With just a handle in the record, the values checked here are the ones a style has when its
  // groups are absent.
  const auto d = mleader({{5, "40"}});
  EXPECT_EQ(d.description, "Standard");
  EXPECT_TRUE(d.name.empty());
  EXPECT_EQ(d.text_height, 0.18);
  EXPECT_EQ(d.arrowhead_size, 0.18);
  EXPECT_EQ(d.dogleg_length, 0.36);
  EXPECT_EQ(d.landing_gap, 0.09);
  EXPECT_EQ(d.content_type, 2);
  EXPECT_EQ(d.leader_line_type, 1);
  EXPECT_TRUE(d.landing_enabled);
  EXPECT_TRUE(d.dogleg_enabled);
  EXPECT_EQ(d.leader_line_color, Color::by_block());

  // Out-of-range choices go to a fixed value instead of the nearest limit: 170 of 7 gives 2, 176
  // of 3 gives 0 and 178 of 12 gives 1, while 174 of 10 is in range and stays.
  const auto s = mleader({{170, "7"}, {176, "3"}, {178, "12"}, {174, "10"}, {173, "2"}, {92, "-2"}, {91, "65537"},
                          {290, "yes"}, {291, "0"}, {342, "1A"}, {93, "-1023410171"}, {94, "-1056964608"}});
  EXPECT_EQ(s.content_type, 2);
  EXPECT_EQ(s.text_alignment, 0);
  EXPECT_EQ(s.text_right_attachment, 1);
  EXPECT_EQ(s.text_left_attachment, 10);
  EXPECT_EQ(s.leader_line_type, 2);
  EXPECT_EQ(s.leader_line_weight, LineWeight::by_block());
  // 65537 is 0x00010001, with no 0xC0 to 0xC3 tag in its top byte; it settles on the colour number
  // in its low bits, 1.
  EXPECT_EQ(s.leader_line_color, Color::index(1));
  EXPECT_TRUE(s.landing_enabled);  // not a boolean: unchanged
  EXPECT_FALSE(s.dogleg_enabled);
  EXPECT_EQ(s.text_style_handle, 0x1Au);
  // The writer's raw colour words: 0xC3000005 palette 5, 0xC1000000 by block.
  EXPECT_EQ(s.text_color, Color::index(5));
  EXPECT_EQ(s.block_color, Color::by_block());
  EXPECT_EQ(mleader({{92, "35"}}).leader_line_weight, LineWeight::value(35));
  EXPECT_EQ(mleader({{304, "kept text"}}).group_304_text, "kept text");
  // Group 300 is no substitute for 304: its text does not reach this field.
  EXPECT_EQ(mleader({{300, "x"}}).group_304_text, "");
  // 0xC0000000 is by layer and 0xC2FF8000 a true colour, not a colour number of their low bits.
  EXPECT_EQ(mleader({{91, "-1073741824"}}).leader_line_color, Color::by_layer());
  // 0xC2FF8000 splits after its top byte into FF, 80 and 00, that is 255, 128 and 0.
  EXPECT_EQ(mleader({{91, "-1023442944"}}).leader_line_color, Color::true_color(255, 128, 0));
}

// The reactor and extension-dictionary groups of both styles: their handles are kept, and the
// 330s inside them never become the owner.
// Each coded choice follows one rule whichever reader fills it: the same out-of-range value
// read from DXF and from DWG gives the same field.
TEST(DxfStyleObjectRecords, MultileaderStyleChoicesSettleAsInDwg) {
  // The two member pointers name the same choice in the raw DWG data and in the finished style, so
  // one table row drives both readers. A new coded field needs a row with both.
  struct Case {
    int code;
    const char* text;
    std::int16_t io::dwg::MLeaderStyleData::*raw;
    std::int16_t objects::MLeaderStyle::*field;
    std::int16_t want;
  };
  using D = io::dwg::MLeaderStyleData;
  using S = objects::MLeaderStyle;
  // The paired rows mark the limits: 171 keeps 1 but turns 5 into 0, and 273 keeps 10 but turns 11
  // into 1. The fallback differs by field, so it is listed for each row.
  const Case cases[] = {
      {170, "9", &D::content_type, &S::content_type, 2},
      {171, "5", &D::multileader_draw_order, &S::draw_mleader_order, 0},
      {171, "1", &D::multileader_draw_order, &S::draw_mleader_order, 1},
      {172, "-1", &D::leader_draw_order, &S::draw_leader_order, 0},
      {173, "3", &D::leader_type, &S::leader_line_type, 1},
      {174, "11", &D::text_left_attachment, &S::text_left_attachment, 1},
      {175, "4", &D::text_angle_type, &S::text_angle_type, 1},
      {176, "3", &D::text_alignment, &S::text_alignment, 0},
      {177, "2", &D::block_connection, &S::block_connection_type, 0},
      {178, "-3", &D::text_right_attachment, &S::text_right_attachment, 1},
      {271, "7", &D::text_attachment_direction, &S::text_attachment_direction, 0},
      {272, "40", &D::bottom_attachment, &S::text_bottom_attachment, 1},
      {273, "11", &D::top_attachment, &S::text_top_attachment, 1},
      {273, "10", &D::top_attachment, &S::text_top_attachment, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SCOPED_TRACE(c.text);
    const S from_dxf = mleader({{c.code, c.text}});
    D data;
    // The row's text is put into the raw data as a number, unsettled; mleader_style_from_data has
    // to apply the rule itself.
    data.*c.raw = static_cast<std::int16_t>(std::stoi(c.text));
    const S from_dwg = io::dwg::mleader_style_from_data(data);
    // Each result is compared with the expected value, not with the other, so two readers that
    // agree on a wrong value still fail.
    EXPECT_EQ(from_dxf.*c.field, c.want);
    EXPECT_EQ(from_dwg.*c.field, c.want);
  }
}

TEST(DxfStyleObjectRecords, StyleFrameGroups) {
  // The reactor's 330 comes before the owner's here. A reader that took the first 330 it met,
  // without regard to the 102 braces, would make 77 the owner instead of 12D.
  const TextPairs body = {{5, "12E"}, {102, "{ACAD_REACTORS"}, {330, "77"}, {102, "}"}, {102, "{ACAD_XDICTIONARY"},
                          {360, "393"}, {102, "}"}, {330, "12D"}, {3, "Leaders"}};
  const auto l = mleader(body);
  const auto m = mline(body);
  for (const objects::Object* o : {static_cast<const objects::Object*>(&l), static_cast<const objects::Object*>(&m)}) {
    EXPECT_EQ(o->handle, 0x12Eu);
    EXPECT_EQ(o->owner, 0x12Du);
    EXPECT_EQ(o->reactors, std::vector<Handle>{0x77});
    EXPECT_EQ(o->xdictionary_handle, std::optional<Handle>(0x393));
  }
  EXPECT_EQ(l.description, "Leaders");
}

// The frame of every style and rendering object is read by one helper: the first 330 outside
// a group is the owner, and a group of another application is passed over whole, its 330 no
// owner.
TEST(DxfStyleObjectRecords, FrameReadAlikeByEveryKind) {
  // The order is turned round from the test above: the owner comes first and another application's
  // 330 last. A reader that let the latest 330 win would end with 99 or 77 as the owner, and one
  // that collected every grouped 330 would list 99 as a reactor.
  const TextPairs body = {{5, "12E"}, {330, "12D"}, {102, "{ACAD_REACTORS"}, {330, "77"}, {102, "}"},
                          {102, "{ACAD_XDICTIONARY"}, {360, "393"}, {102, "}"}, {102, "{OTHER_APP"}, {330, "99"},
                          {102, "}"}};
  const auto l = mleader(body);
  const auto m = mline(body);
  const auto v = visual(body);
  const auto t = material(body);
  for (const objects::Object* o : {static_cast<const objects::Object*>(&l), static_cast<const objects::Object*>(&m),
                                   static_cast<const objects::Object*>(&v), static_cast<const objects::Object*>(&t)}) {
    // The kind number in the trace tells which of the four objects failed, as they share the same
    // checks.
    SCOPED_TRACE(static_cast<int>(o->kind()));
    EXPECT_EQ(o->handle, 0x12Eu);
    EXPECT_EQ(o->owner, 0x12Du);
    EXPECT_EQ(o->reactors, std::vector<Handle>{0x77});
    EXPECT_EQ(o->xdictionary_handle, std::optional<Handle>(0x393));
  }
}

TEST(DxfStyleObjectRecords, VisualStyleLegacyLayout) {
  // Values have to be converted to the type of their entry. Group 44 is a real that goes into a
  // 32-bit integer, so -3.9 is cut toward zero to -3, not rounded down to -4. The 421 of 16711680
  // is 0xFF0000, red.
  const auto v = visual({{2, "Realistic"}, {40, "0.9"}, {70, "2"}, {71, "1"}, {40, "0.6"}, {62, "5"}, {63, "7"},
                         {421, "16711680"}, {44, "-3.9"}, {76, "2.7"}, {64, "abc"}, {65, "300"}});
  EXPECT_EQ(v.description, "Realistic");
  EXPECT_EQ(v.style_type, 2);
  EXPECT_EQ(v.face_lighting_model, 1);
  // The legacy layout gives the full list of 24 entries though the record names only a few. The
  // check is an ASSERT because entries up to 21 are indexed below.
  ASSERT_EQ(v.properties.size(), 24u);
  // This layout carries no 176 groups, so the operation, the second argument, is 1 in the entries
  // checked here.
  EXPECT_EQ(v.properties[0], objects::VisualStyleProperty::real(0.6, 1));
  EXPECT_EQ(v.properties[2], objects::VisualStyleProperty::colour(Color::true_color(255, 0, 0), 1));
  EXPECT_EQ(v.properties[21], objects::VisualStyleProperty::int32(-3, 1));
  EXPECT_EQ(v.properties[10], objects::VisualStyleProperty::int16(0, 1));
  EXPECT_EQ(v.properties[3], objects::VisualStyleProperty::colour(Color::by_layer(), 1));
  EXPECT_EQ(v.properties[4], objects::VisualStyleProperty::colour(Color::index(7), 1));
  // Untouched entries keep the defaults of a new style.
  EXPECT_EQ(v.properties[1], objects::VisualStyle{}.legacy_properties()[1]);

  // Doubles turned into 32-bit values saturate; NaN gives 0.
  struct Case {
    const char* text;
    std::int32_t want;
  };
  // Converting a double outside the target's range, or NaN, to an integer is undefined behaviour
  // in C++, so the reader has to settle these cases before it casts.
  for (const Case& c : {Case{"3.9", 3}, Case{"1e300", std::numeric_limits<std::int32_t>::max()},
                        Case{"-1e300", std::numeric_limits<std::int32_t>::min()}, Case{"nan", 0}}) {
    SCOPED_TRACE(c.text);
    const auto s = visual({{70, "0"}, {44, c.text}});
    EXPECT_EQ(s.properties[21], objects::VisualStyleProperty::int32(c.want, 1));
  }
}

TEST(DxfStyleObjectRecords, VisualStylePropertyRecordLayout) {
  // The second 70, after 177, is the property count, 2. A property is a value closed by its 176:
  // 90/176 gives the integer 4 and 40/176 the real 0.5 with operation 0. The doubled 176 has no
  // value before it and adds nothing, and the closing 90 of 9 lies past the count and is dropped.
  const auto v = visual({{70, "0"}, {177, "3"}, {291, "1"}, {70, "2"}, {90, "4"}, {176, "1"}, {176, "1"}, {40, "0.5"},
                         {176, "0"}, {90, "9"}, {176, "1"}});
  ASSERT_EQ(v.properties.size(), 2u);
  EXPECT_EQ(v.properties[0], objects::VisualStyleProperty::int32(4, 1));
  EXPECT_EQ(v.properties[1], objects::VisualStyleProperty::real(0.5, 0));
  // The first property also fills the plain field, so the 4 appears twice. The record has just two
  // properties, and face_modifier stays 0.
  EXPECT_EQ(v.face_lighting_model, 4);
  EXPECT_EQ(v.face_lighting_quality, 0);
  EXPECT_EQ(v.face_modifier, 0u);
  EXPECT_EQ(v.ext_lighting_model, 3);
  EXPECT_TRUE(v.internal_only);

  // Codes of their own before the count: a colour with its true colour, then the operation.
  const auto p = visual({{70, "0"}, {177, "2"}, {71, "2"}, {176, "1"}, {63, "5"}, {420, "255"}, {176, "0"}});
  ASSERT_EQ(p.properties.size(), 2u);
  EXPECT_EQ(p.properties[0], objects::VisualStyleProperty::int32(2, 1));
  EXPECT_EQ(p.properties[1], objects::VisualStyleProperty::colour(Color::true_color(0, 0, 255), 0));
  // A negative count reads as an empty list, even with a complete property after it.
  EXPECT_TRUE(visual({{70, "0"}, {177, "2"}, {70, "-3"}, {90, "1"}, {176, "1"}}).properties.empty());

  // The release-2010 form: the colour number, then its true colour as 421.
  const auto t = visual({{70, "0"}, {177, "2"}, {41, "30.0"}, {176, "1"}, {63, "7"}, {421, "16777215"}, {176, "1"},
                         {74, "1"}, {176, "1"}});
  ASSERT_EQ(t.properties.size(), 3u);
  EXPECT_EQ(t.properties[1], objects::VisualStyleProperty::colour(Color::true_color(255, 255, 255), 1));
  EXPECT_EQ(t.properties[2], objects::VisualStyleProperty::int32(1, 1));
}

TEST(DxfStyleObjectRecords, MaterialDefaultsChannelsAndStates) {
  const auto d = material({{5, "7A"}, {1, "Plain"}});
  EXPECT_EQ(d.handle, 0x7Au);
  EXPECT_EQ(d.name, "Plain");
  // Each channel is compared whole with a fresh MaterialMap, so a default changed in one field of
  // one channel shows up.
  for (const auto* map : {&d.diffuse_map, &d.specular_map, &d.reflection_map, &d.opacity_map, &d.bump_map,
                          &d.refraction_map, &d.normal_map})
    EXPECT_EQ(*map, objects::MaterialMap{});
  EXPECT_EQ(d.specular_gloss, 0.5);
  EXPECT_EQ(d.channel_flags, 127);
  EXPECT_FALSE(d.advanced_data);

  // Codes depend on what came before. After 70 of 1 the first 90 is the ambient colour and the
  // second the self-illumination. The 271 ahead of 460 is the bump tiling; 460 switches to the
  // advanced groups, after which 72 and 271 belong to the normal map, so the diffuse source stays
  // 0.
  const auto m = material({{70, "1"}, {90, "255"}, {90, "7"}, {91, "-1"}, {92, "4294967296"}, {271, "3"}, {460, "1.0"},
                           {72, "1"}, {271, "4"}, {465, "0.5"}});
  EXPECT_EQ(m.ambient.value, 255u);
  EXPECT_EQ(m.self_illumination, 7.0);
  // -1 is taken as an unsigned 32-bit word, 4294967295. The 92 of 4294967296 is 2 to the 32nd, one
  // more than fits, and leaves the specular colour without a value.
  EXPECT_EQ(m.diffuse.value, 4294967295u);
  EXPECT_FALSE(m.specular.value.has_value());
  EXPECT_EQ(m.bump_map.tiling, 3);
  EXPECT_TRUE(m.advanced_data);
  EXPECT_EQ(m.normal_map.source, 1);
  EXPECT_EQ(m.diffuse_map.source, 0);
  EXPECT_EQ(m.normal_map_method, 4);
  EXPECT_EQ(m.normal_map_strength, 0.5);
  // With 70 of 0 the ambient colour is not overridden, so a 90 after it is not its value.
  EXPECT_FALSE(material({{70, "0"}, {90, "7"}}).ambient.value.has_value());

  // Seventeen matrix elements: the last is ignored.
  TextPairs seventeen;
  // Element i is written as i + 1, so the sixteen places must hold 1 to 16. A seventeenth value
  // that wrapped round or replaced the last one would show as 17 at one of the two ends checked.
  for (int i = 0; i < 17; ++i) seventeen.push_back({43, std::to_string(i + 1)});
  const auto t = material(seventeen);
  EXPECT_EQ(t.diffuse_map.transform[0], 1.0);
  EXPECT_EQ(t.diffuse_map.transform[15], 16.0);
}

TEST(DxfStyleObjectRecords, MaterialTextureBlocks) {
  // A 72 of 2 says a texture block follows, opened by 277. The 278, 460 and 95 then fill the three
  // parts of the first colour: 1, 0.5 and 7. The second colour has no groups and keeps its
  // defaults.
  const auto a = material({{72, "2"}, {277, "0"}, {278, "1"}, {460, "0.5"}, {95, "7"}});
  ASSERT_TRUE(a.diffuse_map.texture.has_value());
  EXPECT_EQ(a.diffuse_map.texture->more().color_1, (objects::MaterialColor{1, 0.5, 7u}));
  EXPECT_EQ(a.diffuse_map.texture->more().color_2, (objects::MaterialColor{0, 1.0, std::nullopt}));
  // 460 inside the block is the texture's, so the record stays in the basic state.
  EXPECT_FALSE(a.advanced_data);

  // Each 300 names an entry and the 277 after it opens that entry's own block. The 300 "b" ends
  // the first inner block and returns to the outer list, and 292 sets the outer list's flag and
  // ends it. The 1 that follows is therefore the material's name again, not part of the texture.
  const auto b = material({{72, "2"}, {277, "2"}, {300, "a"}, {277, "2"}, {291, "1"}, {300, "b"}, {277, "2"},
                           {301, "x"}, {292, "1"}, {1, "after"}});
  ASSERT_TRUE(b.diffuse_map.texture.has_value());
  const auto& list = *b.diffuse_map.texture;
  EXPECT_EQ(list.value_kind, 5);
  ASSERT_EQ(list.more().entries.size(), 2u);
  EXPECT_EQ(list.more().entries[0].first, "a");
  EXPECT_TRUE(list.more().entries[0].second.bool_value);
  EXPECT_EQ(list.more().entries[1].second.more().text_value, "x");
  EXPECT_TRUE(list.list_flag);
  EXPECT_EQ(b.name, "after");

  // The 420 after a 62 replaces the colour number; without it, as in the next record, the number
  // stands.
  const auto c = material({{72, "2"}, {277, "2"}, {62, "1"}, {420, "16711680"}});
  EXPECT_EQ(c.diffuse_map.texture->more().color_value, Color::true_color(255, 0, 0));
  const auto i = material({{72, "2"}, {277, "2"}, {62, "5"}});
  EXPECT_EQ(i.diffuse_map.texture->more().color_value, Color::index(5));
  // A later source 2 without a block clears the map read before.
  EXPECT_FALSE(material({{72, "2"}, {277, "2"}, {469, "1"}, {72, "2"}}).diffuse_map.texture.has_value());

  // Nesting: 32 levels below the top block read, the 33rd not.
  for (const int levels : {32, 33}) {
    SCOPED_TRACE(levels);
    TextPairs body{{72, "2"}};
    // Each turn opens a block and names an entry in it, so the next block becomes its child. The
    // last 277 and the 271 of 9 after the loop form the innermost block, whose integer shows
    // whether it was reached.
    for (int k = 0; k < levels; ++k) {
      body.push_back({277, "2"});
      body.push_back({300, "n"});
    }
    body.push_back({277, "2"});
    body.push_back({271, "9"});
    const auto n = material(body);
    const objects::MaterialTexture* t = n.diffuse_map.texture ? &*n.diffuse_map.texture : nullptr;
    int depth = 0;
    // Follows the first entry of each block down; the pointer stays valid as long as n does.
    while (t != nullptr && !t->more().entries.empty()) {
      t = &t->more().entries.front().second;
      ++depth;
    }
    ASSERT_NE(t, nullptr);
    // The depth is 32 in both cases. With 33 levels the block at depth 32 keeps no entry for the
    // child that was not read, so the walk ends there and finds the default 0.
    EXPECT_EQ(depth, 32);
    // The unread block is left to the record loop, where 271 is the bump channel's tiling.
    EXPECT_EQ(t->int_value, levels == 32 ? 9 : 0);
    // A tiling of 1 is the default, left when the texture took the 271.
    EXPECT_EQ(n.bump_map.tiling, levels == 32 ? 1 : 9);
  }
}

TEST(DxfStyleObjectRecords, EndOfStreamEndsTheRecordAndErrorsAreNotRaised) {
  // The stream ends straight after the 49, with no group 0 to close the record. The element begun
  // by that 49 has to be kept, and the end of input has to count as a normal end. read_object is
  // not used, as it expects a following record.
  ObjectRecordRun run({{2, "X"}, {49, "1.0"}}, false);
  auto r = read_mline_style_record(*run.sr);
  ASSERT_TRUE(r.has_value());
  ASSERT_NE(r->as<objects::MLineStyle>(), nullptr);
  EXPECT_EQ(r->as<objects::MLineStyle>()->elements.size(), 1u);
}

}  // namespace
}  // namespace drevanto::testing
