// DXF records of the class-based entities kept as ExtendedEntity, and the shared writers of kept
// groups, handle references and value sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entities/extended_entity.hpp"
#include "entity_test_support.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"
#include "io/dxf/writer/section_writer/entities/extended_entities.hpp"
#include "io/dxf/writer/section_writer/entities/kept_groups.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using entities::ExtendedEntity;
using entities::ExtendedEntityKind;
using testing::Pairs;
using testing::WriterHarness;

Pairs trimmed(Pairs p) {
  // Numeric values are padded on the left in the raw text, for example "   498", so expected lists
  // can stay free of spaces.
  for (auto& [c, v] : p) v.erase(0, v.find_first_not_of(' '));
  return p;
}

// The record's groups after the layer line of the head.
Pairs body_after_head(const Pairs& p) {
  // Copying starts one pair after the first group 8. A record that is nothing but a head gives an
  // empty list, which the REPEAT case relies on.
  Pairs out;
  bool after = false;
  for (const auto& [c, v] : p) {
    if (after) out.emplace_back(c, v);
    if (c == "8") after = true;
  }
  return out;
}

Pairs record(const ExtendedEntity& e) {
  // The error text is read only when the write failed, because a successful result holds no error
  // to ask for.
  WriterHarness h;
  const auto r = write_entity_body(h.s, e, 0x1F);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return trimmed(h.pairs());
}

Pairs body(const ExtendedEntity& e) { return body_after_head(record(e)); }

std::vector<std::string> codes_of(const Pairs& p) {
  // Repeated codes are kept and the order is unchanged, so a comparison also catches a group
  // written twice or in the wrong place.
  std::vector<std::string> out;
  for (const auto& [c, v] : p) out.push_back(c);
  return out;
}

ExtendedEntity of_kind(ExtendedEntityKind kind) {
  ExtendedEntity e;
  e.extended_kind = kind;
  // A fixed handle makes the head predictable: 0x2A must come out as "2A" in group 5.
  e.common.handle = 0x2A;
  return e;
}

using Codes = std::vector<std::string>;

TEST(ExtendedRecords, EachKindWritesItsNameAndGroupsInOrder) {
  // Here name is the expected value of group 0, and codes lists what follows the layer line.
  // Values are left to the tests further down.
  struct Case {
    const char* trace;
    ExtendedEntity entity;
    const char* name;
    Codes codes;
  };
  auto with = [](ExtendedEntityKind k, auto&& fill) {
    ExtendedEntity e = of_kind(k);
    fill(e);
    return e;
  };
  const Codes point = {"10", "20", "30"};
  auto cat = [](std::initializer_list<Codes> parts) {
    Codes out;
    for (const Codes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // The coordinates of a point lie ten codes apart, so p3(210) stands for 210, 220, 230.
  auto p3 = [](int code) { return Codes{std::to_string(code), std::to_string(code + 10), std::to_string(code + 20)}; };
  // Several kinds are given an empty fill function and still expect their full group list. The
  // writer must therefore fall back to default values when the data object is not set, instead of
  // failing or writing a bare head.
  const std::vector<Case> cases = {
      {"camera", with(ExtendedEntityKind::Camera, [](ExtendedEntity& e) { e.camera = entities::CameraData{0x55}; }),
       "CAMERA", {"100", "340"}},
      {"section object",
       with(ExtendedEntityKind::SectionObject,
            [](ExtendedEntity& e) {
              // The two vertex lists have different lengths so that they can't be confused: two
              // points under 11 follow group 92, and one point under 12 follows 93.
              entities::SectionObjectData d;
              d.section_vertices = {{0, 0, 0}, {1, 0, 0}};
              d.back_line_vertices = {{2, 2, 0}};
              e.section_object = d;
            }),
       "SECTIONOBJECT",
       cat({{"100", "90", "91", "1"}, p3(10), {"40", "41", "70", "62", "92"}, p3(11), p3(11), {"93"}, p3(12),
            {"360"}})},
      {"arc-aligned text", with(ExtendedEntityKind::ArcAlignedText, [](ExtendedEntity&) {}), "ARCALIGNEDTEXT",
       cat({{"100", "1", "2", "3", "7"}, p3(10),
            {"40", "41", "42", "43", "44", "45", "46", "50", "51", "70", "71", "72", "73", "74", "75", "76", "77",
             "78", "79", "90"},
            p3(210), {"280", "330"}})},
      {"rtext", with(ExtendedEntityKind::RText, [](ExtendedEntity&) {}), "RTEXT",
       cat({{"100"}, p3(10), p3(210), {"50", "40", "7", "70", "1"}})},
      {"coordination model", with(ExtendedEntityKind::CoordinationModel, [](ExtendedEntity&) {}), "COORDINATION_MODEL",
       cat({{"100", "70", "340"}, Codes(17, "40")})},
      {"point cloud",
       with(ExtendedEntityKind::PointCloud,
            [](ExtendedEntity& e) {
              // Two file names are needed to show that group 2 repeats for each of them after the
              // 90.
              entities::PointCloudData d;
              d.source_files = {"a", "b"};
              e.point_cloud = d;
            }),
       "ACDBPOINTCLOUD",
       cat({{"100", "70"}, p3(10), {"1", "90", "2", "2"}, p3(11), p3(12), {"92", "3"}, p3(13), p3(210), p3(211),
            p3(212), {"330", "360", "290", "71", "40", "41", "42", "43"}})},
      {"point cloud ex",
       with(ExtendedEntityKind::PointCloudEx,
            [](ExtendedEntity& e) {
              // One clipping with one point gives the second run of 13, 23, 33. The tail 93, 1,
              // 93, 93, 93 comes from one extra text and two extra values; the values use code 93
              // too, so just their position separates them from the counts.
              entities::PointCloudExData d;
              d.croppings.resize(1);
              d.croppings[0].points = {{1, 1, 1}};
              d.extra_texts = {"t"};
              d.extra_values = {4, 5};
              e.point_cloud_ex = d;
            }),
       "ACDBPOINTCLOUDEX",
       cat({{"100", "70"}, p3(10), p3(11), p3(12), p3(210), p3(211), p3(212),
            {"290", "340", "360", "1", "291", "71", "1", "1", "1", "40", "41", "90", "91", "71", "72", "292", "293",
             "294", "295", "92", "280", "290", "290"},
            p3(13), p3(213), p3(213), {"93"}, p3(13), {"93", "1", "93", "93", "93"}})},
      {"OLE frame", with(ExtendedEntityKind::OleFrame, [](ExtendedEntity& e) { e.ole_frame.emplace(); }), "OLEFRAME",
       {"100", "70", "71", "90"}},
      {"layout print configuration", with(ExtendedEntityKind::LayoutPrintConfig, [](ExtendedEntity&) {}),
       "LAYOUTPRINTCONFIG", {"100", "93"}},
      {"format without groups", with(ExtendedEntityKind::Format, [](ExtendedEntity&) {}), "Format", {"100"}},
      {"REPEAT", with(ExtendedEntityKind::LegacyRecord, [](ExtendedEntity& e) { e.sub_kind = 0; }), "REPEAT", {}},
      {"ENDREP", with(ExtendedEntityKind::LegacyRecord, [](ExtendedEntity& e) { e.sub_kind = 1; }), "ENDREP",
       {"70", "71", "40", "41"}},
      {"LOAD", with(ExtendedEntityKind::LegacyRecord, [](ExtendedEntity& e) { e.sub_kind = 2; }), "LOAD", {"1"}},
      {"JUMP", with(ExtendedEntityKind::LegacyRecord, [](ExtendedEntity& e) { e.sub_kind = 3; }), "JUMP", {"90"}},
      {"grip entity", with(ExtendedEntityKind::DynamicBlockEntity, [](ExtendedEntity& e) { e.sub_kind = 14; }),
       "XYGRIPENTITY", {"100"}},
      {"dynamic-block entity of another kind",
       with(ExtendedEntityKind::DynamicBlockEntity, [](ExtendedEntity& e) { e.sub_kind = 30; }),
       "DYNAMICBLOCKENTITY", {}},
      {"class entity with groups",
       with(ExtendedEntityKind::Named,
            [](ExtendedEntity& e) {
              // Both groups name the same subclass, so a single 100 is expected before 40 and 1.
              // The hard owner reference becomes 360, and 94 closes the reference list.
              e.stored_class_name = "PTWALL";
              entities::ClassEntityData d;
              d.kept_groups = {{"AcDbWall", 40, 2.5}, {"AcDbWall", 1, std::string("W1")}};
              d.references = {{0x71, objects::ReferenceKind::HardOwner}};
              e.class_entity = d;
            }),
       "PTWALL", {"100", "40", "1", "360", "94"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const Pairs all = record(c.entity);
    // The next checks index into the list, so an empty record has to end the test here.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), (std::pair<std::string, std::string>{"0", c.name}));
    EXPECT_EQ(all[1], (std::pair<std::string, std::string>{"5", "2A"}));
    EXPECT_EQ(codes_of(body_after_head(all)), c.codes);
  }
}

TEST(ExtendedRecords, ArcAlignedTextValuesGoUnderTheirGroups) {
  ExtendedEntity e = of_kind(ExtendedEntityKind::ArcAlignedText);
  // The numbers are chosen to differ where possible, so that a value written under a neighbouring
  // code shows up as a mismatch.
  entities::ArcAlignedTextData d;
  d.text = "ARC";
  // The angles are radians in memory and degrees in the file: pi gives 180 and pi / 2 gives 90. A
  // start beyond the end is written as it stands, without being swapped or normalised.
  d.start_angle = 3.141592653589793;
  d.end_angle = 1.5707963267948966;
  // The five options do not get consecutive codes: 11, 12 and 13 go to 71 to 73, then 14 and 15 to
  // 77 and 78. The flags fill the codes around them: 70, 74, 75, 76, 79 and 280.
  d.options = {11, 12, 13, 14, 15};
  d.option_flags = {true, false, true, false, true, true};
  d.color_value = -3;
  d.arc_handle = 0x3C;
  e.arc_aligned_text = d;
  const Pairs b = body(e);
  // Returns the first value under a code. The word "missing" makes an absent group readable in a
  // failed comparison; in the angle checks it makes std::stod throw, which fails the test as well.
  auto value = [&](const std::string& code) {
    for (const auto& [c, v] : b)
      if (c == code) return v;
    return std::string("missing");
  };
  EXPECT_EQ(value("1"), "ARC");
  EXPECT_EQ(std::stod(value("50")), 180.0);
  EXPECT_EQ(std::stod(value("51")), 90.0);
  const std::vector<std::pair<std::string, std::string>> words = {
      {"70", "1"},  {"71", "11"}, {"72", "12"}, {"73", "13"}, {"74", "0"},   {"75", "1"},
      {"76", "0"},  {"77", "14"}, {"78", "15"}, {"79", "1"},  {"90", "-3"}, {"280", "1"},
      {"330", "3C"}};
  for (const auto& [code, v] : words) {
    SCOPED_TRACE(code);
    EXPECT_EQ(value(code), v);
  }
}

TEST(ExtendedRecords, CoordinationModelTransformInStoredOrder) {
  ExtendedEntity e = of_kind(ExtendedEntityKind::CoordinationModel);
  entities::CoordinationModelData d;
  // Each element holds its own index, so a transposed matrix would be noticed at once: the second
  // value would be 4 instead of 1.
  for (int i = 0; i < 16; ++i) d.transform[i] = i;
  // The unit factor shares code 40 with the matrix and can be told apart just by coming last, as
  // the 17th value.
  d.unit_factor = 0.5;
  e.coordination_model = d;
  const Pairs b = body(e);
  std::vector<double> fortys;
  for (const auto& [c, v] : b)
    if (c == "40") fortys.push_back(std::stod(v));
  ASSERT_EQ(fortys.size(), 17u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(fortys[i], i) << i;
  EXPECT_EQ(fortys[16], 0.5);
}

TEST(ExtendedRecords, PositionMarkerWritesItsTextBlockOnlyWhenItHasOne) {
  ExtendedEntity e = of_kind(ExtendedEntityKind::PositionMarker);
  entities::GeoPositionMarkerData d;
  d.text = "note";
  e.position_marker = d;
  // Without embedded text the record ends after these 11 groups. The same list is then the prefix
  // of the longer record, so adding the text must not alter what comes before it.
  Codes head = {"100", "90", "10", "20", "30", "40", "1", "40", "290", "280", "290"};
  EXPECT_EQ(codes_of(body(e)), head);

  entities::MText m;
  m.value = "Label";
  m.style = "Notes";
  m.height = 1.25;
  m.rectangle_width = 12;
  d.embedded_mtext = m;
  d.second_flag = true;
  e.position_marker = d;
  const Pairs b = body(e);
  Codes with_text = head;
  for (const char* c : {"100", "10", "20", "30", "210", "220", "230", "40", "41", "1", "7"}) with_text.push_back(c);
  EXPECT_EQ(codes_of(b), with_text);
  // The fixed part takes indices 0 to 10, so 11 is the marker of the embedded text. Two points and
  // two sizes fill 12 to 19, which puts the value at 20 and the style at 21.
  EXPECT_EQ(b[11].second, "AcDbMTextObjectEmbedded");
  EXPECT_EQ(b[20].second, "Label");
  EXPECT_EQ(b[21].second, "Notes");
}

TEST(ExtendedRecords, OleFramePayloadInPiecesOf127Bytes) {
  // The sizes cover an empty payload, one that matches the piece length and one that needs several
  // pieces.
  for (const std::size_t size : {std::size_t{0}, std::size_t{127}, std::size_t{300}}) {
    SCOPED_TRACE(size);
    ExtendedEntity e = of_kind(ExtendedEntityKind::OleFrame);
    entities::OleFrameContent content;
    content.payload = entities::StructuredStoragePayload::decode(std::vector<std::uint8_t>(size, 0x5A));
    // The expected numbers are based on the encoded bytes, not on the input size, since it is the
    // encoded form that is written and encoding need not return the same length.
    const auto bytes = content.payload.encode();
    e.ole_frame = content;
    const Pairs b = body(e);
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[3], (std::pair<std::string, std::string>{"90", std::to_string(bytes.size())}));
    std::size_t pieces = 0;
    std::size_t hex = 0;
    for (const auto& [c, v] : b)
      if (c == "310") {
        ++pieces;
        hex += v.size();
        // One piece holds at most 127 bytes, and each byte takes two hex digits, hence 254.
        EXPECT_LE(v.size(), 254u);
      }
    // This rounds up: 300 bytes give 426 / 127 = 3 pieces, 127 bytes give 253 / 127 = 1, and 0
    // bytes give none.
    EXPECT_EQ(pieces, (bytes.size() + 126) / 127);
    EXPECT_EQ(hex, bytes.size() * 2);
  }
}

TEST(ExtendedRecords, FormatWithKeptGroupsWritesThemInsteadOfAHead) {
  ExtendedEntity e = of_kind(ExtendedEntityKind::Format);
  // The kept groups bring their own head, with handle 3F instead of the 2A set by of_kind. Writing
  // the usual head as well would put 5, 330 and 8 into the record twice, so just the group 0 line
  // is added.
  e.dxf_pairs = {{5, "3F"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "mcsDbObjectFormat"}, {90, "7"}};
  const Pairs p = record(e);
  const Pairs expected = {{"0", "Format"}, {"5", "3F"}, {"330", "1F"}, {"100", "AcDbEntity"}, {"8", "0"},
                          {"100", "mcsDbObjectFormat"}, {"90", "7"}};
  EXPECT_EQ(p, expected);
}

// A proxy kind without its proxy data and the angular constraint parameter entity have no
// record form yet; the section writer leaves them out and reports them.
TEST(ExtendedRecords, KindsWithoutTheirDataAreNotWritten) {
  std::vector<std::pair<const char*, ExtendedEntity>> cases;
  cases.emplace_back("proxy entity without proxy data", of_kind(ExtendedEntityKind::ProxyEntity));
  ExtendedEntity angular = of_kind(ExtendedEntityKind::DynamicBlockEntity);
  // Refusal depends on the sub kind, not on the kind alone: 14 and 30 of the same kind are written
  // in the table test above, while 8 is turned down.
  angular.sub_kind = 8;
  cases.emplace_back("angular constraint parameter entity", angular);
  for (const auto& [trace, e] : cases) {
    SCOPED_TRACE(trace);
    WriterHarness h;
    const auto r = write_entity_body(h.s, e, 0x1F);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), DxfError::Kind::NotImplemented);
    // The error has to be raised before the first group goes out. Otherwise a caller that skips
    // the entity would leave half a record in the file.
    EXPECT_TRUE(h.out.empty());
  }
}

// A class entity that keeps its record bits goes out as a proxy entity carrying them, so a later
// read can restore the class entity.
TEST(ExtendedRecords, ClassEntityWithRecordBitsIsWrittenAsAProxy) {
  ExtendedEntity with_bits = of_kind(ExtendedEntityKind::Named);
  with_bits.stored_class_name = "PTWALL";
  // The class_entity object has to be created before its fields are set, because it starts out
  // empty.
  with_bits.class_entity.emplace();
  with_bits.class_entity->defining_class_name = "PtDbWall";
  const std::vector<std::uint8_t> bits = {0xA5, 0x80};
  with_bits.class_entity->payload = objects::ProxyPayload::from_bytes(bits, 9, true);
  WriterHarness h;
  ASSERT_TRUE(write_entity_body(h.s, with_bits, 0x1F));
  // This test reads the raw buffer, so the padding counts: the code takes three columns and the
  // value 498 in the next check takes six.
  EXPECT_TRUE(h.out.starts_with("  0\r\nACAD_PROXY_ENTITY\r\n")) << h.out.substr(0, 80);
  EXPECT_NE(h.out.find(" 90\r\n   498\r\n"), std::string::npos) << h.out;
}

TEST(ExtendedRecords, BlockParameterEntityMarkers) {
  EXPECT_EQ(block_parameter_entity_marker(0), "AcDbBlockAlignmentParameterEntity");
  // Sub kind 8 has a marker here although its entity is refused by the writer, so having a marker
  // does not mean that the record can be written.
  EXPECT_EQ(block_parameter_entity_marker(8), "AcDbBlockAngularConstraintParameterEntity");
  EXPECT_EQ(block_parameter_entity_marker(14), "AcDbBlockXYGripEntity");
  // An unknown sub kind gives nullopt, not an empty string, so callers can tell that there is no
  // marker to write.
  EXPECT_EQ(block_parameter_entity_marker(15), std::nullopt);
}

TEST(KeptGroups, MarkersAreWrittenWhenTheyChange) {
  // The groups use a different value type each and also exercise the marker rule. An empty
  // subclass name writes no marker but still counts as a change: after the 90 group, "A" has to be
  // announced again. The uint8 200 must appear as a number and not as a character, and 1 << 40
  // needs the full 64-bit path.
  const std::vector<entities::KeptGroup> groups = {{"A", 1, std::string("x")},
                                                   {"A", 70, std::int16_t{3}},
                                                   {"", 90, std::int32_t{-4}},
                                                   {"A", 40, 0.5},
                                                   {"A", 290, true},
                                                   {"A", 280, std::uint8_t{200}},
                                                   {"A", 160, std::int64_t{1} << 40},
                                                   {"A", 340, Handle{0x1A}},
                                                   {"A", 310, std::vector<std::uint8_t>{0xDE, 0xAD}}};
  WriterHarness h;
  ASSERT_TRUE(write_extra_groups(h.text, groups));
  const Pairs expected = {{"100", "A"},   {"1", "x"},          {"70", "3"},     {"90", "-4"},
                          {"100", "A"},   {"40", "0.5"},       {"290", "1"},    {"280", "200"},
                          {"160", "1099511627776"}, {"340", "1A"}, {"310", "DEAD"}};
  EXPECT_EQ(trimmed(h.pairs()), expected);

  // An empty list is valid input: it succeeds and leaves the buffer untouched, without a lone
  // marker.
  WriterHarness empty;
  ASSERT_TRUE(write_extra_groups(empty.text, {}));
  EXPECT_TRUE(empty.out.empty());
}

TEST(KeptGroups, HandleReferencesByKind) {
  // One reference of each kind shows the code it gets. Undefined and soft pointer both map to 330,
  // so the difference between them can't be read back from the code. The final 94 with value 0
  // closes the list.
  const std::vector<objects::ObjectReference> refs = {{0x10, objects::ReferenceKind::Undefined},
                                                      {0x11, objects::ReferenceKind::SoftOwner},
                                                      {0x12, objects::ReferenceKind::HardOwner},
                                                      {0x13, objects::ReferenceKind::SoftPointer},
                                                      {0x14, objects::ReferenceKind::HardPointer}};
  WriterHarness h;
  ASSERT_TRUE(write_handle_ref_list(h.text, refs));
  const Pairs expected = {{"330", "10"}, {"350", "11"}, {"360", "12"}, {"330", "13"}, {"340", "14"}, {"94", "0"}};
  EXPECT_EQ(trimmed(h.pairs()), expected);

  // With no references the closing 94 is left out too, so nothing at all is written.
  WriterHarness empty;
  ASSERT_TRUE(write_handle_ref_list(empty.text, {}));
  EXPECT_TRUE(empty.out.empty());
}

TEST(KeptGroups, ValueSetWithAndWithoutValues) {
  BlockParamValueSet set;
  set.name = "angle";
  set.flags = 2;
  set.minimum = 0.0;
  set.maximum = 90.0;
  set.increment = 15.0;
  {
    WriterHarness h;
    // The four numbers are group codes picked by the caller. The name goes out first under 307,
    // and 128 is the base of a run: 128, 129 and 130 for the three limits, then 131 for the listed
    // values.
    ASSERT_TRUE(write_block_param_value_set(h.text, set, 96, 128, 175, 307));
    EXPECT_EQ(codes_of(h.pairs()), (Codes{"307", "96", "128", "129", "130", "175"}));
    // Group 175 is written even when there are no values, and then holds 0.
    EXPECT_EQ(trimmed(h.pairs()).back().second, "0");
  }
  // Two values repeat code 131 twice after the 175; the groups before it stay the same as in the
  // empty case.
  set.values = {15.0, 30.0};
  WriterHarness h;
  ASSERT_TRUE(write_block_param_value_set(h.text, set, 96, 128, 175, 307));
  EXPECT_EQ(codes_of(h.pairs()), (Codes{"307", "96", "128", "129", "130", "175", "131", "131"}));
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
