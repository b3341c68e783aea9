// The class-based entity readers (ExtendedEntity kinds and ACAD_PROXY_ENTITY) over small
// hand-written records: what each keeps, and that our writer gives the kind's own groups back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "../../writer/entities/entity_test_support.hpp"
#include "../dxf_builders.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/writer/section_writer/entities/extended_entities.hpp"
#include "io/dxf/writer/section_writer/entities/text_entities.hpp"
#include "objects/registered_class_envelope.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using entities::ExtendedEntity;
using entities::ExtendedEntityKind;
using io::dxf::reader::read_dxf;

// The single entity of an ENTITIES section holding `body`, or none.
std::optional<ExtendedEntity> read_extended(const TextPairs& body) {
  // Only the ENTITIES section and the end of file are written, with no header, tables or blocks. A
  // case therefore sees what the reader makes of the record alone, including the values it falls
  // back to when groups are absent.
  TextPairs file = {{0, "SECTION"}, {2, "ENTITIES"}};
  file.insert(file.end(), body.begin(), body.end());
  file.insert(file.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  const std::string text = dxf_text(file);
  auto r = read_dxf(as_bytes(text));
  if (!r) {
    // ADD_FAILURE is used because the ASSERT macros can only leave a function that returns void.
    // The caller gets an empty optional and needs no message of its own, since the failure is
    // already recorded here.
    ADD_FAILURE() << r.error().message();
    return std::nullopt;
  }
  const auto& handles = r->document.model_space()->entity_handles;
  // Exactly one entity must reach model space. A dropped record gives 0, and a record split in two
  // gives 2. The check also makes handles[0] valid below.
  if (handles.size() != 1) {
    ADD_FAILURE() << "expected one entity, got " << handles.size();
    return std::nullopt;
  }
  // The cast gives null both when the handle finds no entity and when the record was read as
  // another type, such as an unknown record. One test covers both.
  const auto* x = dynamic_cast<const ExtendedEntity*>(r->document.get_entity(handles[0]));
  if (x == nullptr) {
    ADD_FAILURE() << "not an extended entity";
    return std::nullopt;
  }
  // Returns a copy, because the document that owns the entity is destroyed with r when this
  // function ends.
  return *x;
}

// Two upper-case digits a byte, so 0x0A gives "0A" and the length is twice the byte count. The
// buffer holds the two digits and the terminating zero that snprintf adds.
std::string hex_of(std::span<const std::uint8_t> bytes) {
  std::string out;
  char buf[3];
  for (const std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out;
}

// Text for one 310 group of n equal bytes: repeated_hex(1, 40) is "01" forty times, 80 digits.
// Giving each run its own byte value shows where a payload was cut.
std::string repeated_hex(std::uint8_t byte, std::size_t n) { return hex_of(std::vector<std::uint8_t>(n, byte)); }

// Two group values alike: the same text, or numbers of equal value.
bool same_value(const std::string& a, const std::string& b) {
  // Names, handles and hex data are settled by equal text. Only texts that differ go on to be
  // compared as numbers.
  if (a == b) return true;
  char* ea = nullptr;
  char* eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea);
  const double y = std::strtod(b.c_str(), &eb);
  // Both strings must be numbers to their last character: "1.000000" equals "1", but "2A" does not
  // equal "2", because parsing stops at the A. An empty string parses nothing and leaves the end
  // pointer at its start, so it equals only another empty string. Leading blanks are skipped by
  // strtod, which lets padded integers match. The numbers are compared without tolerance.
  return ea != a.c_str() && eb != b.c_str() && *ea == '\0' && *eb == '\0' && x == y;
}

// EXPECT rather than ASSERT, so one wrong coordinate does not hide the other two.
void expect_coordinates(const Vector3& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
  EXPECT_DOUBLE_EQ(v.z, z);
}

// DXF spreads a point over three codes ten apart: 10 gives 10, 20, 30, and 210 gives 210, 220,
// 230. std::to_string writes six decimals, "1.000000" for 1, so these values have to be compared
// with same_value and not as text.
TextPairs point(int code, double x, double y, double z) {
  return {{code, std::to_string(x)}, {code + 10, std::to_string(y)}, {code + 20, std::to_string(z)}};
}

// Joins the parts in the order given. That order matters twice: the readers tell repeated codes
// apart by position, and the write-back tests compare pair by pair.
TextPairs concat_pairs(std::initializer_list<TextPairs> parts) {
  TextPairs out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One record with what must be true after reading it. The table is shared by reading and writing:
// check looks at the entity, and own_groups says how much of the body's tail the writer must
// reproduce.
struct ExtendedKindCase {
  std::string name;
  TextPairs body;  // the whole record, 0 pair first
  // The record's last `own_groups` pairs are its kind's groups in our writer's order; 0 when the
  // writer does not write them back as read.
  std::size_t own_groups;
  // An ASSERT inside a check leaves only the check itself, so the test still goes on to the
  // write-back of that case.
  std::function<void(const ExtendedEntity&)> check;
};

// Builds the whole table by value. The checks outlive this function, so anything local they need
// is copied into the lambda.
std::vector<ExtendedKindCase> extended_kind_cases() {
  constexpr double kPi = std::numbers::pi;
  std::vector<ExtendedKindCase> out;
  // The common part of a record: handle 2A, owner 10, layer L1. The 330 here is a trap for kinds
  // that have a 330 of their own, which must not pick up the owner.
  const TextPairs head = {{5, "2A"}, {330, "10"}, {100, "AcDbEntity"}, {8, "L1"}};
  // Puts the own groups last, after the 0 pair and the head. That is what allows own.size() to
  // serve as own_groups: the kind's groups are exactly the tail of the record.
  auto record = [&](std::string name, TextPairs own) {
    TextPairs r = {{0, std::move(name)}};
    r.insert(r.end(), head.begin(), head.end());
    r.insert(r.end(), own.begin(), own.end());
    return r;
  };

  {
    // Group 50 holds 0.5 and is expected back as 0.5. RTEXT's angle is not converted from degrees,
    // unlike the angles of ARCALIGNEDTEXT below.
    const TextPairs own = concat_pairs({{{100, "RText"}}, point(10, 1, 2, 3), point(210, 0, 0, 1),
                                  {{50, "0.5"}, {40, "2.5"}, {7, "Std"}, {70, "3"}, {1, "hello"}}});
    out.push_back({"RTEXT keeps its rotation as written", record("RTEXT", own), own.size(), [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.rtext);
                     expect_coordinates(e.rtext->insertion_point, 1, 2, 3);
                     EXPECT_DOUBLE_EQ(e.rtext->rotation, 0.5);
                     EXPECT_DOUBLE_EQ(e.rtext->height, 2.5);
                     EXPECT_EQ(e.rtext->style_name, "Std");
                     EXPECT_EQ(e.rtext->flags, 3);
                     EXPECT_EQ(e.rtext->contents, "hello");
                     EXPECT_EQ(e.common.layer, "L1");
                   }});
    // The record has 10 and 30 but no 20, so the X of 1 and the Z of 3 are both left out and the
    // point stays at the origin. The lone 220 likewise does not touch the normal, which keeps its
    // default of 0, 0, 1.
    out.push_back({"RTEXT without Y has no insertion point; a missing Z is 0",
                   {{0, "RTEXT"}, {10, "1"}, {30, "3"}, {11, "0"}, {220, "1"}}, 0, [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.rtext);
                     expect_coordinates(e.rtext->insertion_point, 0, 0, 0);
                     expect_coordinates(e.rtext->normal, 0, 0, 1);
                   }});
  }
  {
    // Nearly every numeric group has a value that shows where it went. The two angles are in
    // degrees, and the record closes with a 330 that belongs to the kind and not to the common
    // part.
    const TextPairs own = concat_pairs(
        {{{100, "AcDbArcAlignedText"}, {1, "T"}, {2, "F"}, {3, "B"}, {7, "S"}}, point(10, 4, 5, 0),
         {{40, "5"}, {41, "0.8"}, {42, "1.5"}, {43, "2"}, {44, "3"}, {45, "4"}, {46, "6"}, {50, "180"}, {51, "90"},
          {70, "1"}, {71, "2"}, {72, "3"}, {73, "4"}, {74, "0"}, {75, "1"}, {76, "0"}, {77, "5"}, {78, "6"}, {79, "1"},
          {90, "256"}},
         point(210, 0, 0, 1), {{280, "1"}, {330, "2B"}}});
    out.push_back({"ARCALIGNEDTEXT", record("ARCALIGNEDTEXT", own), own.size(), [=](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.arc_aligned_text);
                     const auto& d = *e.arc_aligned_text;
                     // Group 50 is 180 degrees and is kept as pi radians; 51 is 90 and becomes
                     // pi/2. Since the groups are also compared after writing, the writer has to
                     // turn them back into degrees.
                     EXPECT_DOUBLE_EQ(d.start_angle, kPi);
                     EXPECT_DOUBLE_EQ(d.end_angle, kPi / 2);
                     EXPECT_DOUBLE_EQ(d.width_factor, 0.8);
                     // The small integers are split by meaning and not by code order: 71, 72, 73,
                     // 77 and 78 give 2, 3, 4, 5, 6.
                     EXPECT_EQ(d.options, (std::array<std::int16_t, 5>{2, 3, 4, 5, 6}));
                     // The flags match the remaining groups 70, 74, 75, 76, 79 and 280, whose
                     // values are 1, 0, 1, 0, 1, 1. Swapping two array slots in the reader would
                     // show up here.
                     EXPECT_EQ(d.option_flags, (std::array<bool, 6>{true, false, true, false, true, true}));
                     EXPECT_EQ(d.color_value, 256);
                     // The head's 330 is the owner; only the record's own 330 is the arc.
                     EXPECT_EQ(d.arc_handle, 0x2Bu);
                   }});
    // A width factor that is absent has to read as 1, since a 0 would collapse the text.
    out.push_back({"ARCALIGNEDTEXT without 41 has width 1", {{0, "ARCALIGNEDTEXT"}, {40, "2"}}, 0,
                   [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.arc_aligned_text);
                     EXPECT_DOUBLE_EQ(e.arc_aligned_text->width_factor, 1.0);
                   }});
  }
  {
    // Codes 10, 40 and 1 occur both before and after the embedded text's marker. Before it they
    // belong to the marker entity, after it to the text: the position stays 1, 2, 0 and the second
    // 40 stays 4, although 7, 8, 0 and 0.5 follow.
    const TextPairs own = concat_pairs({{{100, "AcDbGeoPositionMarker"}, {90, "1"}}, point(10, 1, 2, 0),
                                  {{40, "3"}, {1, "lbl"}, {40, "4"}, {290, "1"}, {280, "2"}, {290, "1"},
                                   {100, "AcDbMTextObjectEmbedded"}},
                                  point(10, 7, 8, 0), point(210, 0, 0, 1),
                                  {{40, "0.5"}, {41, "7"}, {1, "mt"}, {7, "Standard"}}});
    out.push_back({"POSITIONMARKER with its text", record("POSITIONMARKER", own), own.size(),
                   [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.position_marker);
                     const auto& d = *e.position_marker;
                     expect_coordinates(d.position, 1, 2, 0);
                     EXPECT_DOUBLE_EQ(d.first_value, 3);
                     EXPECT_DOUBLE_EQ(d.second_value, 4);
                     EXPECT_EQ(d.byte_value, 2);
                     EXPECT_TRUE(d.first_flag && d.second_flag);
                     ASSERT_TRUE(d.embedded_mtext);
                     expect_coordinates(d.embedded_mtext->insertion_point, 7, 8, 0);
                     EXPECT_EQ(d.embedded_mtext->value, "mt");
                     EXPECT_DOUBLE_EQ(d.embedded_mtext->rectangle_width, 7);
                   }});
    // With three 40 groups the first value is fixed by the first one, and the later ones overwrite
    // each other in the second value: 1, 2, 3 gives 1 and 3. The text group after a foreign marker
    // must not create an embedded text.
    out.push_back({"GEOPOSITIONMARKER: first and last 40; text groups without their marker are no text",
                   {{0, "GEOPOSITIONMARKER"}, {100, "AcDbGeoPositionMarker"}, {40, "1"}, {40, "2"}, {40, "3"},
                    {100, "AcDbOther"}, {1, "x"}},
                   0, [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.position_marker);
                     EXPECT_DOUBLE_EQ(e.position_marker->first_value, 1);
                     EXPECT_DOUBLE_EQ(e.position_marker->second_value, 3);
                     EXPECT_FALSE(e.position_marker->embedded_mtext);
                     // The record was named GEOPOSITIONMARKER, yet the entity reports the one name
                     // used for both spellings.
                     EXPECT_EQ(e.class_name(), "POSITIONMARKER");
                   }});
  }
  {
    // The 40 groups are told apart by count alone. The first sixteen, 1 to 16, fill the transform
    // in order, so index 5 holds 6. The seventeenth, 2.5, is the unit factor.
    TextPairs own = {{100, "AcDbNavisworksModel"}, {70, "1"}, {340, "2C"}};
    for (int i = 0; i < 16; ++i) own.push_back({40, std::to_string(i + 1)});
    own.push_back({40, "2.5"});
    out.push_back({"COORDINATION_MODEL", record("COORDINATION_MODEL", own), own.size(), [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.coordination_model);
                     EXPECT_DOUBLE_EQ(e.coordination_model->transform[5], 6);
                     EXPECT_DOUBLE_EQ(e.coordination_model->unit_factor, 2.5);
                     EXPECT_EQ(e.coordination_model->definition_handle, 0x2Cu);
                   }});
    // Twenty values, 1 to 20: index 15 holds 16, the unit factor takes the seventeenth, and 18 to
    // 20 must neither overwrite it nor run past the transform's sixteen places.
    TextPairs twenty = {{0, "NAVISWORKSMODEL"}};
    for (int i = 0; i < 20; ++i) twenty.push_back({40, std::to_string(i + 1)});
    out.push_back({"NAVISWORKSMODEL with twenty 40 groups", twenty, 0, [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.coordination_model);
                     EXPECT_DOUBLE_EQ(e.coordination_model->transform[15], 16);
                     EXPECT_DOUBLE_EQ(e.coordination_model->unit_factor, 17);
                   }});
    // A short run fills what it can. Five values reach index 4, the rest of the transform stays 0,
    // and the unit factor keeps its default of 1.
    out.push_back({"COORDINATION_MODEL with five 40 groups",
                   {{0, "COORDINATION_MODEL"}, {40, "1"}, {40, "2"}, {40, "3"}, {40, "4"}, {40, "5"}}, 0,
                   [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.coordination_model);
                     EXPECT_DOUBLE_EQ(e.coordination_model->transform[4], 5);
                     EXPECT_DOUBLE_EQ(e.coordination_model->transform[5], 0);
                     EXPECT_DOUBLE_EQ(e.coordination_model->unit_factor, 1);
                   }});
  }
  {
    // The two 2 groups are the source files, and the 1 group before them must not join that list.
    // The 330 stands after the kind's marker, so it is the reactor 2D, while the head's 330 is the
    // owner.
    const TextPairs own = concat_pairs({{{100, "AcDbPointCloud"}, {70, "1"}}, point(10, 1, 1, 1),
                                  {{1, "file"}, {90, "2"}, {2, "a"}, {2, "b"}}, point(11, 0, 0, 0), point(12, 9, 9, 9),
                                  {{92, "123456"}, {3, "ucs"}}, point(13, 1, 2, 3), point(210, 1, 0, 0),
                                  point(211, 0, 1, 0), point(212, 0, 0, 1),
                                  {{330, "2D"}, {360, "2E"}, {290, "1"}, {71, "2"}, {40, "0.1"}, {41, "0.2"},
                                   {42, "0.3"}, {43, "0.4"}}});
    out.push_back({"ACDBPOINTCLOUD", record("ACDBPOINTCLOUD", own), own.size(), [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.point_cloud);
                     const auto& d = *e.point_cloud;
                     EXPECT_EQ(d.source_files, (std::vector<std::string>{"a", "b"}));
                     EXPECT_EQ(d.point_count, 123456u);
                     expect_coordinates(d.ucs_origin, 1, 2, 3);
                     EXPECT_EQ(d.reactor_handle, 0x2Du);
                     EXPECT_EQ(d.definition_handle, 0x2Eu);
                     EXPECT_TRUE(d.show_intensity);
                   }});
  }
  {
    // Codes repeat with a different meaning at each place, so the reader has to follow the order.
    // The first 1 is the name and the next three are colour schemes; the first 71 is the
    // stylization type and the second is the intensity setting. 13 is the crop's plane until a 93
    // gives the number of points, and a crop point after that.
    const TextPairs own = concat_pairs(
        {{{100, "AcDbPointCloudEx"}, {70, "1"}}, point(10, 0, 0, 0), point(11, 5, 5, 5), point(12, 1, 1, 0),
         point(210, 1, 0, 0), point(211, 0, 1, 0), point(212, 0, 0, 1),
         {{290, "1"}, {340, "2F"}, {360, "30"}, {1, "cloud"}, {291, "1"}, {71, "2"}, {1, "s1"}, {1, "s2"}, {1, "s3"},
          {40, "0.5"}, {41, "9.5"}, {90, "5"}, {91, "6"}, {71, "7"}, {72, "8"}, {292, "1"}, {293, "0"}, {294, "1"},
          {295, "0"}, {92, "1"}, {280, "3"}, {290, "1"}, {290, "0"}},
         point(13, 0, 0, 2), point(213, 1, 0, 0), point(213, 0, 1, 0), {{93, "2"}}, point(13, 1, 1, 0),
         point(13, 2, 2, 0), {{93, "2"}, {1, "t1"}, {1, "t2"}, {93, "1"}, {93, "42"}}});
    out.push_back({"ACDBPOINTCLOUDEX with one crop", record("ACDBPOINTCLOUDEX", own), own.size(),
                   [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.point_cloud_ex);
                     const auto& d = *e.point_cloud_ex;
                     EXPECT_EQ(d.name, "cloud");
                     // The schemes arrive as s1, s2, s3 after the name, and the current scheme is
                     // the second of them.
                     EXPECT_EQ(d.current_color_scheme, "s2");
                     EXPECT_EQ(d.stylization_type, 2);
                     EXPECT_EQ(d.intensity_out_of_range, 7);
                     EXPECT_TRUE(d.locked);
                     EXPECT_EQ(d.definition_handle, 0x2Fu);
                     ASSERT_EQ(d.croppings.size(), 1u);
                     const auto& c = d.croppings[0];
                     EXPECT_EQ(c.crop_type, 3);
                     EXPECT_TRUE(c.inside);
                     EXPECT_FALSE(c.inverted);
                     // The 13 that comes before the crop's 93 is the plane. The two that come
                     // after it are the points, so points[1] is 2, 2, 0. Of the two 213 groups,
                     // the second is the Y direction.
                     expect_coordinates(c.crop_plane, 0, 0, 2);
                     expect_coordinates(c.crop_y_direction, 0, 1, 0);
                     ASSERT_EQ(c.points.size(), 2u);
                     expect_coordinates(c.points[1], 2, 2, 0);
                     // After the crop, 93 is used in three ways: 2 announces the names t1 and t2,
                     // 1 announces one value, and the last 93 is that value, 42.
                     EXPECT_EQ(d.extra_texts, (std::vector<std::string>{"t1", "t2"}));
                     EXPECT_EQ(d.extra_values, (std::vector<std::int32_t>{42}));
                   }});
    // The empty first text still counts as the name, so s1 becomes the first scheme. A 93 of 0
    // ends the crop at once, so the following 13 and 23 are no crop point. The next 93 promises
    // three names, but only n1 follows before group 8 breaks the run, and the text after it fills
    // the next free scheme.
    out.push_back({"POINTCLOUDEX: an empty name does not take the schemes' place; a crop of no points closes",
                   {{0, "POINTCLOUDEX"}, {1, ""}, {1, "s1"}, {280, "1"}, {93, "0"}, {13, "5"}, {23, "5"},
                    {93, "3"}, {1, "n1"}, {8, "L"}, {1, "later"}},
                   0, [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.point_cloud_ex);
                     const auto& d = *e.point_cloud_ex;
                     EXPECT_EQ(d.name, "");
                     EXPECT_EQ(d.intensity_color_scheme, "s1");
                     ASSERT_EQ(d.croppings.size(), 1u);
                     EXPECT_TRUE(d.croppings[0].points.empty());
                     // The run of names stops at the first other group.
                     EXPECT_EQ(d.extra_texts, (std::vector<std::string>{"n1"}));
                     EXPECT_EQ(d.current_color_scheme, "later");
                   }});
  }
  {
    // The 90 group gives 4 and the 310 group carries four bytes. Both are compared after writing,
    // so count and data must still agree then.
    const TextPairs own = {{100, "AcDbOleFrame"}, {70, "1"}, {71, "2"}, {90, "4"}, {310, "0A0B0C0D"}};
    out.push_back({"OLEFRAME", record("OLEFRAME", own), own.size(), [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.ole_frame);
                     EXPECT_EQ(e.ole_frame->flags, 1);
                     EXPECT_EQ(e.ole_frame->mode, 2);
                     EXPECT_EQ(e.ole_frame->payload.encode(), (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
                   }});
    // The digits are taken in pairs: 0A, 1g, 2B and a single 3. The second pair is skipped without
    // shifting the ones after it, and the last digit has no partner, which leaves 0A and 2B.
    out.push_back({"OLEFRAME skips a pair that is not hex and an odd last digit", {{0, "OLEFRAME"}, {310, "0A1g2B3"}}, 0,
                   [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.ole_frame);
                     EXPECT_EQ(e.ole_frame->payload.encode(), (std::vector<std::uint8_t>{0x0A, 0x2B}));
                   }});
  }
  {
    // The only value group, 93, belongs to the second word. The first has no group here and must
    // stay 0.
    const TextPairs own = {{100, "CAcLayoutPrintConfig"}, {93, "7"}};
    out.push_back({"LAYOUTPRINTCONFIG", record("LAYOUTPRINTCONFIG", own), own.size(), [](const ExtendedEntity& e) {
                     ASSERT_TRUE(e.layout_print_config);
                     EXPECT_EQ(e.layout_print_config->config_word1, 0);
                     EXPECT_EQ(e.layout_print_config->config_word2, 7);
                     // A record read from DXF carries no DWG data to frame again.
                     EXPECT_TRUE(e.data.empty());
                     EXPECT_EQ(e.data_bit_size, 0u);
                     EXPECT_EQ(e.data_version, DxfVersion::Unknown);
                   }});
  }
  // This kind keeps its pairs raw, so everything after the 0 pair counts as its own groups, even
  // the handle, the reactor list and the owner. Both spellings of the name must lead to the same
  // kind.
  for (const std::string name : {"Format", "FORMAT"}) {
    const TextPairs own = {{5, "31"},  {102, "{ACAD_REACTORS"}, {330, "44"}, {102, "}"},
                           {330, "10"}, {100, "mcsDbObjectFormat"}, {8, "L2"}};
    TextPairs body = {{0, name}};
    body.insert(body.end(), own.begin(), own.end());
    // The lambda holds a copy of own, because the vector ends with this pass of the loop and the
    // check runs much later.
    out.push_back({name + " keeps every group", body, own.size(), [own](const ExtendedEntity& e) {
                     EXPECT_EQ(e.extended_kind, ExtendedEntityKind::Format);
                     ASSERT_EQ(e.dxf_pairs.size(), own.size());
                     // This 330 stands between the reactor braces. It is kept in its place as a
                     // plain pair, while handle and layer are also read into the common fields,
                     // the layer even though it follows a foreign marker.
                     EXPECT_EQ(e.dxf_pairs[2], (std::pair<std::int32_t, std::string>{330, "44"}));
                     EXPECT_EQ(e.common.layer, "L2");
                     EXPECT_EQ(e.common.handle, 0x31u);
                     EXPECT_TRUE(e.data.empty());
                     EXPECT_EQ(e.format_word, 0u);
                     EXPECT_EQ(e.data_version, DxfVersion::Unknown);
                   }});
  }
  out.push_back({"ENDREP keeps its own values and no count",
                 record("ENDREP", {{70, "1"}, {71, "-1"}, {40, "2.5"}, {41, "3.5"}}), 4, [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.sequence);
                   EXPECT_EQ(e.class_name(), "ENDREP");
                   // A group 71 of -1 is kept as its 16-bit pattern, 0xFFFF or 65535. The case
                   // compares all four groups after writing, so the writer has to give -1 again.
                   EXPECT_EQ(e.sequence->value_71, 0xFFFFu);
                   EXPECT_DOUBLE_EQ(e.sequence->value_41, 3.5);
                 }});
  // Group 90 is a count for other sequence kinds but not for this one, so the 5 must not be kept.
  out.push_back({"ENDREP drops a count", {{0, "ENDREP"}, {90, "5"}}, 0, [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.sequence);
                   EXPECT_EQ(e.sequence->count, 0u);
                 }});
  // A target of -5 becomes 0 and does not wrap to a huge unsigned number. Group 1 is text for LOAD
  // but not for JUMP, so the "x" is left out.
  out.push_back({"JUMP with a negative target keeps 0", {{0, "JUMP"}, {90, "-5"}, {1, "x"}}, 0,
                 [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.sequence);
                   EXPECT_EQ(e.sequence->count, 0u);
                   EXPECT_EQ(e.sequence->text, "");
                 }});
  out.push_back({"REPEAT", record("REPEAT", {}), 0, [](const ExtendedEntity& e) {
                   EXPECT_EQ(e.class_name(), "REPEAT");
                 }});
  out.push_back({"LOAD", record("LOAD", {{1, "file.lsp"}}), 1, [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.sequence);
                   EXPECT_EQ(e.sequence->text, "file.lsp");
                 }});
  // The name alone decides the kind; the record has no groups beyond its marker, and that marker
  // is the one pair compared on writing.
  out.push_back({"XYGRIPENTITY", record("XYGRIPENTITY", {{100, "AcDbBlockXYGripEntity"}}), 1,
                 [](const ExtendedEntity& e) {
                   EXPECT_EQ(e.extended_kind, ExtendedEntityKind::DynamicBlockEntity);
                   EXPECT_EQ(e.class_name(), "XYGRIPENTITY");
                   EXPECT_EQ(e.common.layer, "L1");
                 }});
  {
    // The angular constraint parameter entity in our writer's order, every layer under its marker;
    // the 330 of the constraint layer is its dependency, the head's 330 stays the owner's.
    const TextPairs own = concat_pairs(
        {{{100, "AcDbEvalExpr"}, {90, "12"}, {98, "29"}, {99, "4"}},
         {{100, "AcDbBlockElement"}, {300, "Angle1"}, {98, "29"}, {99, "4"}, {1071, "0"}},
         {{100, "AcDbBlockParameter"}, {280, "1"}, {281, "0"}},
         {{100, "AcDbBlock2PtParameter"}},
         point(1010, 1, 2, 0), point(1011, 3, 4, 0),
         {{170, "4"}, {91, "5"}, {91, "6"}, {91, "7"}, {91, "8"}, {171, "1"}, {92, "3"}, {301, "first"},
          {172, "0"}, {173, "0"}, {174, "0"}, {177, "2"}},
         {{100, "AcDbBlockConstraintParameter"}, {330, "3D"}},
         {{100, "AcDbBlockAngularConstraintParameterEntity"}},
         point(1011, 5, 6, 0), point(1012, 7, 8, 0),
         {{305, "d1"}, {306, "d1=30"}, {140, "0.5"}, {280, "1"}, {307, "set"}, {96, "2"}, {128, "0.1"},
          {129, "3"}, {130, "0.25"}, {175, "2"}, {131, "0.5"}, {131, "1"}}});
    out.push_back({"BLOCKANGULARCONSTRAINTPARAMETERENTITY reads every layer",
                   record("BLOCKANGULARCONSTRAINTPARAMETERENTITY", own), own.size(), [](const ExtendedEntity& e) {
                     EXPECT_EQ(e.extended_kind, ExtendedEntityKind::DynamicBlockEntity);
                     EXPECT_EQ(e.class_name(), "BLOCKANGULARCONSTRAINTPARAMETERENTITY");
                     EXPECT_EQ(e.common.layer, "L1");
                     ASSERT_TRUE(e.dynamic_block);
                     EXPECT_EQ(e.dynamic_block->kind, objects::DynamicBlockKind::AngularConstraintParameterEntity);
                     // A null pointer would mean that the record was read into another parameter
                     // type than its kind promises. ASSERT stops the check before the pointer is
                     // used.
                     const auto* p = e.dynamic_block->as<objects::BlockAngularConstraintParameter>();
                     ASSERT_NE(p, nullptr);
                     EXPECT_EQ(p->dependency, 0x3Du);
                     EXPECT_EQ(p->two_point.parameter.element.name, "Angle1");
                     EXPECT_EQ(p->two_point.parameter.element.expr.expr_id, 12);
                     expect_coordinates(p->two_point.end_point, 3, 4, 0);
                     // In the record 171 is 1, and one pair of 92 and 301 follows it, which makes
                     // one connection named "first".
                     ASSERT_EQ(p->two_point.connections_171.size(), 1u);
                     EXPECT_EQ(p->two_point.connections_171[0].name, "first");
                     expect_coordinates(p->point_1011, 5, 6, 0);
                     expect_coordinates(p->point_1012, 7, 8, 0);
                     EXPECT_EQ(p->name_306, "d1=30");
                     EXPECT_DOUBLE_EQ(p->value, 0.5);
                     EXPECT_TRUE(p->flag_280);
                     EXPECT_EQ(p->value_set.name, "set");
                     // The 175 group announces two values, and the two 131 groups supply them in
                     // order. The 128, 129 and 130 groups before it are not part of this list.
                     EXPECT_EQ(p->value_set.values, (std::vector<double>{0.5, 1.0}));
                   }});
  }
  out.push_back({"VISIBILITYPARAMETERENTITY", record("VISIBILITYPARAMETERENTITY", {{100, "AcDbBlockVisibilityParameterEntity"}}),
                 1, [](const ExtendedEntity& e) { EXPECT_EQ(e.class_name(), "VISIBILITYPARAMETERENTITY"); }});
  return out;
}

// Reads each case, checks what it keeps and, where our writer writes the kind, writes it back:
// the kind's own groups come out as they went in.
TEST(ExtendedEntityReaders, EachKindKeepsItsGroupsAndWritesThemBack) {
  for (const ExtendedKindCase& c : extended_kind_cases()) {
    SCOPED_TRACE(c.name);
    const auto e = read_extended(c.body);
    // read_extended has already recorded the failure, so the loop moves on and the remaining cases
    // still run.
    if (!e) continue;
    c.check(*e);
    if (c.own_groups == 0) continue;
    io::dxf::writer::testing::WriterHarness h;
    // An ASSERT here is in the test body, so a writer error ends the whole test and not just this
    // case. 0x10 is the same handle as the 330 group in the records, a pair the Format cases
    // compare too.
    ASSERT_TRUE(io::dxf::writer::write_extended_entity(h.s, *e, 0x10).has_value());
    const auto written = h.pairs();
    // Without this check the unsigned subtraction below would wrap on a short output and the loop
    // would read far outside the vector.
    ASSERT_GE(written.size(), c.own_groups);
    // Both lists are lined up at their ends, so the common groups in front may differ in number.
    // For RTEXT the body has 17 pairs, 12 of them its own, and the comparison starts at index 5.
    const std::size_t from_in = c.body.size() - c.own_groups, from_out = written.size() - c.own_groups;
    for (std::size_t i = 0; i < c.own_groups; ++i) {
      const auto& [code, value] = c.body[from_in + i];
      const auto& [out_code, out_value] = written[from_out + i];
      EXPECT_EQ(std::to_string(code), out_code) << "group " << i;
      EXPECT_TRUE(same_value(value, out_value)) << "group " << i << ": " << value << " vs " << out_value;
    }
  }
}

// Like ExtendedKindCase but for reading only; writing a proxy back has a test of its own.
struct ProxyCase {
  std::string name;
  TextPairs body;
  std::function<void(const ExtendedEntity&)> check;
};

std::vector<ProxyCase> proxy_cases() {
  std::vector<ProxyCase> out;
  // The head already ends with the proxy marker, so the pairs given to record are proxy groups. A
  // case that needs groups under AcDbEntity has to spell out its whole record.
  const TextPairs head = {{0, "ACAD_PROXY_ENTITY"}, {5, "40"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                          {100, "AcDbProxyEntity"}};
  auto record = [&](TextPairs own) {
    TextPairs r = head;
    r.insert(r.end(), own.begin(), own.end());
    return r;
  };
  // The 93 group announces 8 bits, which the single byte AA fills. From then on 330, 340, 350 and
  // 360 are references, each code with its own kind, up to the closing 94. The head's 1F must not
  // be in the list.
  out.push_back({"330 is the owner before the data section and a reference in it",
                 record({{93, "8"}, {310, "AA"}, {330, "21"}, {340, "22"}, {350, "23"}, {360, "24"}, {94, "0"}}),
                 [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.proxy);
                   using K = objects::ReferenceKind;
                   const std::vector<objects::ObjectReference> want = {
                       {0x21, K::SoftPointer}, {0x22, K::HardPointer}, {0x23, K::SoftOwner}, {0x24, K::HardOwner}};
                   EXPECT_EQ(e.proxy->object_references, want);
                   EXPECT_EQ(e.proxy->data_payload.data(), (std::vector<std::uint8_t>{0xAA}));
                   // No 90 group is in the record, so this is the default class id.
                   EXPECT_EQ(e.proxy->proxy_class_id, 498);
                 }});
  // 60 bytes are declared and the runs carry 40 each. The graphics take the whole first run and
  // the first 20 bytes of the second, so the cut falls inside a group and not between two.
  out.push_back({"graphics stop at their declared size; later bytes are entity data",
                 record({{92, "60"}, {310, repeated_hex(1, 40)}, {310, repeated_hex(2, 40)}, {310, repeated_hex(3, 40)},
                         {310, repeated_hex(4, 40)}}),
                 [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.proxy);
                   std::vector<std::uint8_t> graphics(60, 1);
                   std::fill(graphics.begin() + 40, graphics.end(), std::uint8_t{2});
                   EXPECT_EQ(e.proxy->graphics_payload.data(), graphics);
                   // These graphics came after the proxy marker. They belong to the proxy, and the
                   // entity's common graphics must stay empty.
                   EXPECT_FALSE(e.common.proxy_graphics());
                 }});
  // Without a 92 group nothing says where the graphics end, so neither bytes nor a bit count may
  // be kept.
  out.push_back({"graphics without a declared size are dropped", record({{310, "0102"}, {310, "0304"}}),
                 [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.proxy);
                   EXPECT_TRUE(e.proxy->graphics_payload.bytes.empty());
                   EXPECT_EQ(e.proxy->graphics_payload.bit_count, 0u);
                 }});
  // The 64 data bits are the first 8 of the 10 bytes. The 12 trailing bits take the last two, 88
  // and 99, and the 4 unused low bits are cleared, so 99 is expected as 90.
  out.push_back({"the trailing data is the last bytes of the data", record({{96, "12"}, {93, "64"}, {310, "00112233445566778899"}}),
                 [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.proxy);
                   EXPECT_EQ(e.proxy->data_payload.data(),
                             (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
                   EXPECT_EQ(e.proxy->string_payload.bit_count, 12u);
                   EXPECT_EQ(e.proxy->string_payload.data(), (std::vector<std::uint8_t>{0x88, 0x90}));
                 }});
  // Here the string bits have their own length group, 162, and their own data code, 311. They come
  // before the entity data, so the two payloads must not be mixed although both are hex runs.
  out.push_back({"the string bits in their own run, the data in the next",
                 record({{162, "12"}, {311, "8890"}, {161, "64"}, {310, "0011223344556677"}, {330, "21"}, {94, "0"}}),
                 [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.proxy);
                   EXPECT_EQ(e.proxy->data_payload.bit_count, 64u);
                   EXPECT_EQ(e.proxy->data_payload.data(),
                             (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
                   EXPECT_EQ(e.proxy->string_payload.bit_count, 12u);
                   EXPECT_EQ(e.proxy->string_payload.data(), (std::vector<std::uint8_t>{0x88, 0x90}));
                   ASSERT_EQ(e.proxy->object_references.size(), 1u);
                 }});
  // 131073 is 0x20001: the low 16 bits give drawing version 1 and the high 16 bits maintenance
  // version 2. The zeros in 71 and 97 must not win over the combined word.
  out.push_back({"the drawing format word splits into its parts", record({{71, "0"}, {97, "0"}, {95, "131073"}}),
                 [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.proxy);
                   EXPECT_EQ(e.proxy->format_version, 0x20001u);
                   EXPECT_EQ(e.proxy->drawing_version, 1);
                   EXPECT_EQ(e.proxy->maintenance_version, 2);
                 }});
  // The reverse direction: 27 in the low half and 3 in the high half make 196635.
  out.push_back({"the format parts make the word", record({{71, "27"}, {97, "3"}}), [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.proxy);
                   EXPECT_EQ(e.proxy->format_version, (3u << 16) | 27u);
                 }});
  // These graphics stand under AcDbEntity, so they go to the entity's common part. Ten bytes are
  // declared but three are present, and those three are kept with no padding.
  out.push_back({"entity graphics shorter than declared are kept as they are",
                 {{0, "ACAD_PROXY_ENTITY"}, {100, "AcDbEntity"}, {92, "10"}, {310, "010203"}, {100, "AcDbProxyEntity"},
                  {91, "7"}, {70, "1"}},
                 [](const ExtendedEntity& e) {
                   ASSERT_TRUE(e.proxy);
                   EXPECT_EQ(e.common.proxy_graphics(), (std::vector<std::uint8_t>{1, 2, 3}));
                   EXPECT_EQ(e.proxy->class_id, 7);
                   EXPECT_TRUE(e.proxy->source_data_format);
                 }});
  {
    const std::vector<objects::SemanticProperty> none;
    const std::vector<std::uint8_t> raw = {0xDE, 0xAD, 0xBE, 0xEF};
    // The test makes its input with the project's own encoder, so reader and encoder are checked
    // against each other and no envelope bytes are written out by hand.
    const objects::ProxyPayload envelope = objects::encode_registered_class_envelope(
        "MYTHING", "AcDbMyThing", none, objects::ProxyPayload::from_bytes(raw, 32, true));
    // The bit count of the envelope goes into 93 and its bytes into 310, as for ordinary proxy
    // data. The reader has to recognise the envelope and give back the inner class, with the 360
    // group as its reference.
    out.push_back({"our registered-class envelope comes back as its class",
                   record({{92, "2"}, {310, "0102"}, {93, std::to_string(envelope.bit_count)},
                           {310, hex_of(envelope.data())}, {360, "55"}}),
                   [raw](const ExtendedEntity& e) {
                     EXPECT_EQ(e.extended_kind, ExtendedEntityKind::Named);
                     EXPECT_EQ(e.class_name(), "MYTHING");
                     ASSERT_TRUE(e.registered_class);
                     EXPECT_EQ(e.registered_class->class_name, "AcDbMyThing");
                     EXPECT_EQ(e.registered_class->payload.data(), raw);
                     ASSERT_EQ(e.registered_class->references.size(), 1u);
                     EXPECT_EQ(e.registered_class->references[0].handle, 0x55u);
                     // Once the proxy has become a registered class, its graphics are found in the
                     // entity's common part, unlike those of a proxy that stays a proxy.
                     EXPECT_EQ(e.common.proxy_graphics(), (std::vector<std::uint8_t>{1, 2}));
                   }});
  }
  return out;
}

TEST(ExtendedEntityReaders, ProxyEntityDataByItsSections) {
  for (const ProxyCase& c : proxy_cases()) {
    SCOPED_TRACE(c.name);
    // An empty result has already been reported by read_extended, so the case is passed over and
    // the next one runs.
    if (const auto e = read_extended(c.body)) c.check(*e);
  }
}

// A proxy in the form our writer gives it reads back to the same groups: graphics, the string
// bits in their own run, entity data, references and the format parts.
TEST(ExtendedEntityReaders, ProxyEntityWritesBackItsGroups) {
  // The groups stand in the writer's order, because they are compared by position. The bit counts
  // end inside a byte: 12 bits are DD and the high half of E0, 20 bits are AA, BB and the high
  // half of C0. The unused low bits are zero, so the hex text can come back unchanged.
  const TextPairs own = {{100, "AcDbProxyEntity"}, {90, "498"}, {91, "500"},  {71, "27"},  {97, "3"},
                         {70, "0"},               {160, "3"},  {310, "010203"}, {162, "12"}, {311, "DDE0"},
                         {161, "20"},             {310, "AABBC0"}, {330, "21"}, {340, "22"},  {350, "23"},
                         {360, "24"},             {94, "0"}};
  TextPairs body = {{0, "ACAD_PROXY_ENTITY"}, {5, "40"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}};
  body.insert(body.end(), own.begin(), own.end());
  const auto e = read_extended(body);
  ASSERT_TRUE(e && e->proxy);
  EXPECT_EQ(e->proxy->data_payload.bit_count, 20u);
  EXPECT_EQ(e->proxy->string_payload.data(), (std::vector<std::uint8_t>{0xDD, 0xE0}));
  // The version is set because the expected groups depend on it: the sizes are looked for in 160,
  // 161 and 162, and the string bits in 311.
  io::dxf::writer::testing::WriterHarness h(DxfVersion::AC1032);
  ASSERT_TRUE(io::dxf::writer::write_extended_entity(h.s, *e, 0x1F).has_value());
  const auto written = h.pairs();
  ASSERT_GE(written.size(), own.size());
  // Only the tail is compared, starting at the AcDbProxyEntity marker. The ASSERT above keeps this
  // subtraction from wrapping.
  const std::size_t from = written.size() - own.size();
  for (std::size_t i = 0; i < own.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(written[from + i].first, std::to_string(own[i].first));
    EXPECT_TRUE(same_value(written[from + i].second, own[i].second)) << written[from + i].second << " vs " << own[i].second;
  }
}

// An attribute's embedded multi-line text: its 10, 11, 40 and 71 groups are its own, never the
// attribute's; its text replaces the value; the groups after the block are read again; and our
// writer gives the block back as read.
TEST(ExtendedEntityReaders, AttributeEmbeddedTextKeepsToItself) {
  // The block's values differ from those of the attribute wherever a code is shared, so a leak
  // either way is visible: 10 is 7, 8 here and 1, 2 there, 11 is 0, 1 here and 4, 5 there, and 71
  // is 3 here and 2 there.
  const TextPairs block = concat_pairs({{{101, "Embedded Object"}}, point(10, 7, 8, 0),
                                  {{40, "0.25"}, {41, "3"}, {46, "0"}, {71, "3"}, {72, "5"}, {1, "A\\PB"}, {7, "Arial"}},
                                  point(11, 0, 1, 0),
                                  {{42, "1.5"}, {43, "0.5"}, {50, "90"}, {73, "1"}, {44, "1"}}});
  // The extended data after the block is there to show that the block ends at 1001 and does not
  // swallow the rest of the record.
  const TextPairs body = concat_pairs({{{0, "ATTRIB"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}},
                                 point(10, 1, 2, 0),
                                 {{40, "0.25"}, {1, "A"}, {7, "Arial"}, {72, "2"}}, point(11, 4, 5, 0),
                                 {{100, "AcDbAttribute"}, {2, "TAG"}, {70, "0"}, {71, "2"}, {72, "0"}},
                                 point(11, 4, 5, 0), block, {{1001, "APP"}, {1000, "x"}}});
  // An attribute is read as part of its INSERT: 66 says that attributes follow, and SEQEND closes
  // them. Model space therefore holds one entity, the insert.
  const std::string text = dxf_text(concat_pairs({{{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "B"}, {66, "1"}},
                                            body,
                                            {{0, "SEQEND"}, {0, "ENDSEC"}, {0, "EOF"}}}));
  auto r = read_dxf(as_bytes(text));
  ASSERT_TRUE(r.has_value());
  const auto& handles = r->document.model_space()->entity_handles;
  ASSERT_EQ(handles.size(), 1u);
  const auto* ins = dynamic_cast<const entities::Insert*>(r->document.get_entity(handles[0]));
  ASSERT_TRUE(ins != nullptr && ins->attributes.size() == 1);
  // Points into the document owned by r, so r has to stay alive until the end of the test.
  const entities::AttributeEntity* a = &ins->attributes[0];
  expect_coordinates(a->insertion_point, 1, 2, 0);
  expect_coordinates(a->alignment_point, 4, 5, 0);
  // Group 72 occurs three times: 2 under the text marker, 0 under the attribute marker and 5 in
  // the block. The alignment is the first of them.
  EXPECT_EQ(a->horizontal_alignment, 2);
  // The attribute's own group 1 is just "A"; the value has to come from the block.
  EXPECT_EQ(a->value, "A\\PB");
  EXPECT_EQ(a->line_count, 2);
  EXPECT_EQ(a->multiline, 1);
  EXPECT_FALSE(a->common.xdata().empty());
  ASSERT_TRUE(a->multiline_text);
  const entities::MText& m = *a->multiline_text;
  expect_coordinates(m.insertion_point, 7, 8, 0);
  EXPECT_DOUBLE_EQ(m.rectangle_width, 3);
  // The 46 group is present with the value 0, which means no height and must not be kept as a
  // height of 0.
  EXPECT_FALSE(m.rectangle_height);
  EXPECT_EQ(m.attachment_point, 3);
  EXPECT_EQ(m.drawing_direction, 5);
  EXPECT_DOUBLE_EQ(m.rotation, std::numbers::pi / 2);

  io::dxf::writer::testing::WriterHarness h(DxfVersion::AC1032);
  ASSERT_TRUE(io::dxf::writer::write_attrib(h.s, *a, 0x10).has_value());
  const auto written = h.pairs();
  // The block is found by its 101 group, since other groups stand before it and the extended data
  // may follow it.
  std::size_t at = 0;
  while (at < written.size() && written[at].first != "101") ++at;
  // If no 101 was written, at equals the size and this fails before the loop reads anything.
  ASSERT_LE(at + block.size(), written.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(written[at + i].first, std::to_string(block[i].first));
    EXPECT_TRUE(same_value(written[at + i].second, block[i].second)) << written[at + i].second;
  }
}


// WALL and the five other application entities: kept as registered-class entities under the name
// as read, every pair past the common ones a typed value under the marker it follows, in any
// letter case in ENTITIES; written back under that name with the same groups.
TEST(ExtendedEntityReaders, ApplicationEntitiesKeepTheirPairsAsTypedValues) {
  // name is the record name and marker the class name expected for it. The marker is not put into
  // the record.
  struct Case {
    const char* name;
    const char* marker;
  };
  // WALL is tried in both letter cases, since the name as read has to be kept while the lookup
  // must ignore case.
  for (const Case& c : {Case{"WALL", "PtDbWall"}, Case{"wall", "PtDbWall"}, Case{"McsDbObject", "mcsDbObject"},
                        Case{"NOTEPOSITION", "mcsDbObjectNotePosition"}, Case{"SPDSLEVELMARK", "mcsDbObjectLevelMark"},
                        Case{"SPDSRELATIONMARK", "mcsDbObjectRelationMark"},
                        Case{"ACAD_PROXY_ENTITY_WRAPPER", "AcDbProxyEntityWrapper"}}) {
    SCOPED_TRACE(c.name);
    // Every record uses the subclass PtDbWall, whatever its name. This separates two sources: the
    // class name follows from the record name, while each value keeps the marker actually found in
    // the file.
    const auto e = read_extended({{0, c.name},
                                  {5, "2A"},
                                  {100, "AcDbEntity"},
                                  {8, "WALLS"},
                                  {100, "PtDbWall"},
                                  {62, "3"},
                                  {40, "2.5"},
                                  {90, "7"},
                                  {1, "brick"},
                                  {340, "1F"}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->extended_kind, ExtendedEntityKind::Named);
    EXPECT_EQ(e->class_name(), c.name);
    EXPECT_EQ(e->common.layer.view(), "WALLS");
    EXPECT_EQ(e->common.color, Color::from_index(3)) << "the colour stands in any subclass";
    ASSERT_TRUE(e->registered_class);
    const auto& rc = *e->registered_class;
    EXPECT_EQ(rc.dxf_name, c.name);
    EXPECT_EQ(rc.class_name, c.marker);
    // No binary payload is made up for a record that came as plain pairs. The 340 group is kept as
    // a typed value below, so the reference list stays empty too.
    EXPECT_EQ(rc.payload.bit_count, 0u);
    EXPECT_TRUE(rc.references.empty());
    // The code decides the type: 40 is a double, 90 a 32-bit integer, 1 a string and 340 a handle.
    // The 62 group is missing here because it was taken as the entity's colour.
    const std::vector<objects::SemanticProperty> values = {{"PtDbWall", 40, 2.5},
                                                           {"PtDbWall", 90, std::int32_t{7}},
                                                           {"PtDbWall", 1, std::string("brick")},
                                                           {"PtDbWall", 340, Handle{0x1F}}};
    EXPECT_EQ(rc.properties, values);
    io::dxf::writer::testing::WriterHarness h;
    ASSERT_TRUE(io::dxf::writer::write_extended_entity(h.s, *e, 0x1F));
    const auto all = h.pairs();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), (std::pair<std::string, std::string>{"0", c.name}));
    // Guards the iterator arithmetic in the next line, which needs at least five pairs.
    ASSERT_GE(all.size(), 5u);
    // The last five pairs are the marker and the four typed values. The colour must not show up
    // between them, as it is written with the common groups.
    std::vector<std::pair<std::string, std::string>> tail(all.end() - 5, all.end());
    // DXF integers may be padded with blanks on the left, so these are removed before the texts
    // are compared. A value of blanks only becomes empty, because erase accepts npos as its
    // length.
    for (auto& [code, value] : tail) value.erase(0, value.find_first_not_of(' '));
    const std::vector<std::pair<std::string, std::string>> want = {
        {"100", "PtDbWall"}, {"40", "2.5"}, {"90", "7"}, {"1", "brick"}, {"340", "1F"}};
    EXPECT_EQ(tail, want);
  }
}

// Inside a block the application names have no reader: they are unknown records there.
TEST(ExtendedEntityReaders, ApplicationEntitiesInBlocksStayUnknown) {
  const std::string text = dxf_text({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {70, "0"},
                                     {10, "0"}, {20, "0"}, {30, "0"}, {0, "WALL"}, {8, "0"}, {0, "ENDBLK"},
                                     {0, "ENDSEC"}, {0, "EOF"}});
  auto r = io::dxf::reader::read_dxf(as_bytes(text));
  ASSERT_TRUE(r) << r.error().message();
  std::size_t unknown = 0, extended = 0;
  // Goes through all entities of the document, because the record belongs to block B and would not
  // be found among the handles of model space.
  for (const auto& e : r->document.entities) {
    unknown += e->kind() == entities::EntityType::UnknownEntity ? 1 : 0;
    extended += e->kind() == entities::EntityType::ExtendedEntity ? 1 : 0;
  }
  EXPECT_EQ(unknown, 1u);
  // Together with the count above this shows that the record is kept as an unknown one, neither
  // dropped nor read as an application entity.
  EXPECT_EQ(extended, 0u);
}

// The marker under which a raw record keeps its pairs, for every name of the table, whatever its
// letter case.
TEST(ExtendedEntityReaders, SubclassMarkerForEveryRawRecordName) {
  // Some names are written in a letter case of their own on purpose, such as "mcsdbobject" and
  // "LsStrokePatternComponent". Two names share the marker ExAcXREFPanelObject, and LINE stands
  // for any name outside the table, which falls back to AcDbObject.
  const std::pair<const char*, const char*> rows[] = {
      {"WALL", "PtDbWall"},
      {"mcsdbobject", "mcsDbObject"},
      {"NOTEPOSITION", "mcsDbObjectNotePosition"},
      {"SPDSLEVELMARK", "mcsDbObjectLevelMark"},
      {"SPDSRELATIONMARK", "mcsDbObjectRelationMark"},
      {"LSDEFINITION", "AcDbLSDefinition"},
      {"LSPOINTCOMPONENT", "AcDbLSPointComponent"},
      {"LSSYMBOLCOMPONENT", "AcDbLSSymbolComponent"},
      {"LSINTERNALCOMPONENT", "AcDbLSInternalComponent"},
      {"LSCOMPOUNDCOMPONENT", "AcDbLSCompoundComponent"},
      {"LsStrokePatternComponent", "AcDbLSStrokePatternComponent"},
      {"NPOCOLLECTION", "AcDbImpNonPersistentObjectsCollection"},
      {"MCDBCONTAINER2", "McDbContainer2"},
      {"XREFPANELOBJECT", "ExAcXREFPanelObject"},
      {"EXACXREFPANELOBJECT", "ExAcXREFPanelObject"},
      {"ACAD_PROXY_ENTITY_WRAPPER", "AcDbProxyEntityWrapper"},
      {"ACAD_PROXY_OBJECT_WRAPPER", "AcDbProxyObjectWrapper"},
      {"AEC_REFEDIT_STATUS_TRACKER", "AecDbRefEditStatusTracker"},
      {"LINE", "AcDbObject"},
  };
  // The name is added to the message because a wrong marker alone would not tell which row failed.
  for (const auto& [name, marker] : rows) EXPECT_EQ(io::dxf::reader::subclass_marker_for_name(name), marker) << name;
}

}  // namespace
}  // namespace drevanto::testing::DREVANTO_TEST_FILE_ID
