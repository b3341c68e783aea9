// The solid-history records (ACSH_*_CLASS) read from hand-written pairs: the node base, one case
// per node kind, the embedded entities of sweeps, lofts and revolves, and every kind written by
// our writer reading back to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../dxf_builders.hpp"
#include "entities/acis/dxf_text.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "io/dxf/writer/entities/entity_test_support.hpp"
#include "io/dxf/writer/section_writer/dynamic_block_objects.hpp"
#include "objects/all.hpp"
#include "support/embedded.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

namespace obj = objects;
using obj::SolidHistoryNodeKind;

// The one record of the text read as the whole OBJECTS section.
obj::DynamicBlockData read_sh_text(const std::string& text) {
  // A bare document brings no objects of its own, which is what lets the check below ask for
  // exactly one.
  document::CadDocument doc = document::CadDocument::bare();
  auto stream = io::dxf::reader::open_dxf_stream(as_bytes(text));
  EXPECT_TRUE(stream);
  // The fatal ASSERT macros return void and cannot be used in a function with a result, so each
  // failure is recorded first and an empty object is returned.
  if (!stream) return {};
  io::dxf::reader::SectionReader sr(**stream);
  const auto r = io::dxf::reader::read_objects_section(sr, doc);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  // The size is tested first, so entry 0 is looked at only when it exists. Two records, or one of
  // another type, both end here.
  if (doc.objects.size() != 1 || doc.objects.entry_at(0).second.as<obj::DynamicBlockData>() == nullptr) {
    ADD_FAILURE() << "not a single dynamic-block object";
    return {};
  }
  // Returned as a copy, because the document that holds the object ends with this function.
  return *doc.objects.entry_at(0).second.as<obj::DynamicBlockData>();
}

// Puts the common frame round the pairs of a case: handle 2A, owner C and the closing ENDSEC. The
// pairs start after the owner, so a case begins with its first subclass marker.
obj::DynamicBlockData read_sh_record(const std::string& name, const TextPairs& pairs) {
  TextPairs body = {{0, name}, {5, "2A"}, {330, "C"}};
  body.insert(body.end(), pairs.begin(), pairs.end());
  body.push_back({0, "ENDSEC"});
  return read_sh_text(dxf_text(body));
}

// Goes one step further than read_sh_record and takes the node out of the payload. A payload of
// another kind fails here and gives a default node, so the caller can go on with its own checks.
obj::SolidHistoryNode sh_node_of(const std::string& name, const TextPairs& pairs) {
  const auto o = read_sh_record(name, pairs);
  EXPECT_EQ(o.data.kind, obj::DynamicBlockKind::SolidHistoryNode);
  const auto* n = o.data.as<obj::SolidHistoryNode>();
  return n != nullptr ? *n : obj::SolidHistoryNode{};
}

// The head is taken by value and extended, so a case table can be joined with a common marker
// inside one expression and stays unchanged.
TextPairs sh_with(TextPairs head, const TextPairs& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(SolidHistoryRecords, NodeBaseTransformColourAndExpression) {
  // Codes 40 to 55 written column by column, the last six in degrees.
  TextPairs written = {{100, "AcDbEvalExpr"}, {90, "4"}, {98, "33"}, {99, "29"}, {100, "AcDbShHistoryNode"},
                       {90, "7"},          {91, "8"}};
  // Code 40 + k belongs to row k % 4 and column k / 4, and its value is k itself, so a misplaced
  // element shows its origin. Only k = 10 differs: it is 90, a right angle.
  for (int k = 0; k < 16; ++k) written.push_back({40 + k, k == 10 ? "90" : std::to_string(k)});
  written.insert(written.end(), {{62, "-3"}, {92, "5"}, {347, "1F"}});
  const auto n = sh_node_of("ACSH_BOX_CLASS", written);
  EXPECT_EQ(n.kind, SolidHistoryNodeKind::Box);
  EXPECT_EQ(n.base.expr.expr_id, 4);
  EXPECT_EQ(n.base.expr.number_98, 33);
  // The record has no group for a value code, so the field holds its "none" constant.
  EXPECT_EQ(n.base.expr.value_code, obj::kNoEvalValueCode);
  EXPECT_EQ(n.base.number_90, 7);
  EXPECT_EQ(n.base.number_91, 8);
  EXPECT_EQ(n.base.number_92, 5);
  EXPECT_EQ(n.base.material, 0x1Fu);
  // The index was written as -3; its sign is dropped.
  EXPECT_EQ(n.base.color, Color::index(3));
  EXPECT_EQ(n.base.transform[4], 1.0);                 // code 41: row 1, column 0
  // The transform is stored by rows, so row 2, column 2 is index 10. Codes 50 to 55 are converted
  // to radians: 90 becomes half of pi, and the 15 of code 55 is compared below with a small
  // tolerance, as it is a product of two rounded numbers.
  EXPECT_EQ(n.base.transform[2 * 4 + 2], 1.5707963267948966);  // code 50 in degrees
  EXPECT_DOUBLE_EQ(n.base.transform[3 * 4 + 3], 15 * 0.017453292519943295);

  struct ListCase {
    const char* what;
    TextPairs pairs;
    std::array<double, 16> want;
  };
  // The other way to write the matrix repeats code 40 sixteen times. It fills the columns in turn,
  // and the 90 stays 90, since only codes from 50 on are angles. An unreadable value still takes
  // its place as 0: "x" is row 0 and the 2 after it lands in row 1, index 4.
  const std::vector<ListCase> lists = {
      {"sixteen 40 values fill the columns; no angle conversion",
       {{40, "1"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"},
        {40, "90"}, {40, "0"}, {40, "5"}, {40, "6"}, {40, "7"}, {40, "1"}},
       {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 90, 7, 0, 0, 0, 1}},  // last column (5, 6, 7, 1)
      {"neither 40 nor 41: all zero", {}, {}},
      {"a 40 that is no number is 0", {{40, "x"}, {40, "2"}}, {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sh_node_of("ACSH_BOX_CLASS", sh_with({{100, "AcDbShHistoryNode"}}, c.pairs)).base.transform, c.want);
  }

  struct ColourCase {
    const char* what;
    TextPairs pairs;
    Color want;
  };
  // A 420 decides even when it cannot be read, and then gives black and not the index in 62.
  // 16711935 is FF00FF, so red and blue are 255. Index 300 is out of range and becomes 7, 256
  // means by layer, and a node without either group is by block.
  const std::vector<ColourCase> colours = {
      {"420 wins", {{62, "5"}, {420, "16711935"}}, Color::true_color(255, 0, 255)},
      {"420 no number", {{62, "5"}, {420, "red"}}, Color::true_color(0, 0, 0)},
      {"62 = 300", {{62, "300"}}, Color::index(7)},
      {"62 = 256", {{62, "256"}}, Color::by_layer()},
      {"no colour", {}, Color::by_block()},
  };
  for (const ColourCase& c : colours) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sh_node_of("ACSH_BOX_CLASS", sh_with({{100, "AcDbShHistoryNode"}}, c.pairs)).base.color, c.want);
  }
}

TEST(SolidHistoryRecords, HistoryAndPlainNodesByKind) {
  // The history record has a payload type of its own and not a node, so it is read with
  // read_sh_record and taken out here.
  const auto h = read_sh_record("ACSH_HISTORY_CLASS", {{100, "AcDbShHistory"}, {90, "33"}, {91, "29"},
                                                       {360, "20D"}, {92, "4"}, {280, "0"}, {281, "1"}});
  EXPECT_EQ(h.class_name, "AcDbShHistory");
  ASSERT_NE(h.data.as<obj::SolidHistoryRecord>(), nullptr);
  const auto& r = *h.data.as<obj::SolidHistoryRecord>();
  EXPECT_EQ(r.number_90, 33);
  EXPECT_EQ(r.handle_360, 0x20Du);
  EXPECT_EQ(r.number_92, 4);
  EXPECT_FALSE(r.flag_280);
  EXPECT_TRUE(r.flag_281);

  // The expected numbers are those under the kind's own marker; the node base has separate fields
  // for its own 90 and 92.
  struct PrimitiveCase {
    const char* name;
    TextPairs pairs;
    SolidHistoryNodeKind kind;
    std::array<double, 4> values;
    std::int32_t number_90, number_92;
  };
  // The four slots take codes 40 to 43, but a kind fills only those it has: the box ignores 43,
  // the sphere 41 and the torus 42, and the unused slots stay 0. A repeated 90 takes the last
  // value. The cone is read under the cylinder's marker and then its own, so in the second cone
  // case 40 = 9 replaces 15.
  const std::vector<PrimitiveCase> primitives = {
      {"ACSH_BOX_CLASS", {{100, "AcDbShBox"}, {90, "1"}, {90, "2"}, {40, "1"}, {41, "2"}, {42, "3"}, {43, "4"}},
       SolidHistoryNodeKind::Box, {1, 2, 3, 0}, 2, 0},
      {"ACSH_WEDGE_CLASS", {{100, "AcDbShWedge"}, {40, "1"}, {41, "2"}, {42, "3"}}, SolidHistoryNodeKind::Wedge,
       {1, 2, 3, 0}, 0, 0},
      {"ACSH_SPHERE_CLASS", {{100, "AcDbShSphere"}, {40, "5"}, {41, "6"}}, SolidHistoryNodeKind::Sphere,
       {5, 0, 0, 0}, 0, 0},
      {"ACSH_CYLINDER_CLASS", {{100, "AcDbShCylinder"}, {40, "1"}, {41, "2"}, {42, "3"}, {43, "4"}},
       SolidHistoryNodeKind::Cylinder, {1, 2, 3, 4}, 0, 0},
      {"ACSH_CONE_CLASS",
       {{100, "AcDbShCylinder"}, {90, "3"}, {40, "15"}, {41, "5"}, {42, "5"}, {43, "0"}, {100, "AcDbShCone"}},
       SolidHistoryNodeKind::Cone, {15, 5, 5, 0}, 3, 0},
      {"ACSH_CONE_CLASS",
       {{100, "AcDbShCylinder"}, {40, "15"}, {100, "AcDbShCone"}, {90, "6"}, {40, "9"}}, SolidHistoryNodeKind::Cone,
       {9, 0, 0, 0}, 6, 0},
      {"ACSH_PYRAMID_CLASS", {{100, "AcDbShPyramid"}, {40, "1"}, {92, "6"}, {41, "2"}, {42, "3"}},
       SolidHistoryNodeKind::Pyramid, {1, 2, 3, 0}, 0, 6},
      {"ACSH_TORUS_CLASS", {{100, "AcDbShTorus"}, {40, "8"}, {41, "2"}, {42, "3"}}, SolidHistoryNodeKind::Torus,
       {8, 2, 0, 0}, 0, 0},
  };
  for (const PrimitiveCase& c : primitives) {
    SCOPED_TRACE(c.name);
    const auto n = sh_node_of(c.name, c.pairs);
    EXPECT_EQ(n.kind, c.kind);
    // Asked for by pointer, so a node with another payload fails in its own case and the loop
    // stops before a null is used.
    const auto* p = std::get_if<obj::ShPrimitive>(&n.data);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->values, c.values);
    EXPECT_EQ(p->number_90, c.number_90);
    EXPECT_EQ(p->number_92, c.number_92);
  }

  // The value is first cut to 16 bits and then limited to 0..255. 65537 wraps to 1, while 300 fits
  // 16 bits and stops at 255; limiting first would turn 65537 into 255 as well.
  for (const auto& [value, want] : std::vector<std::pair<const char*, int>>{{"300", 255}, {"-5", 0}, {"65537", 1}}) {
    SCOPED_TRACE(value);
    const auto n = sh_node_of("ACSH_BOOLEAN_CLASS", {{100, "AcDbShBoolean"}, {280, value}, {93, "4"}});
    EXPECT_EQ(std::get<obj::ShBoolean>(n.data).byte_280, want);
    EXPECT_EQ(std::get<obj::ShBoolean>(n.data).number_93, 4);
  }

  // Unreadable list values are left out without a gap, unlike in the transform: 94 with "x"
  // between 1 and 3 gives two numbers, although the 93 before them says 3. The "abc" of code 41
  // goes the same way.
  const auto f = sh_node_of("ACSH_FILLET_CLASS", {{100, "AcDbShFillet"}, {93, "3"}, {94, "1"}, {94, "x"}, {94, "3"},
                                                  {95, "2"}, {41, "0.5"}, {41, "abc"}, {96, "0"}, {97, "1"}, {43, "7"}});
  const auto& fillet = std::get<obj::ShFillet>(f.data);
  EXPECT_EQ(fillet.numbers_94, (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(fillet.values_41, std::vector<double>{0.5});
  EXPECT_TRUE(fillet.values_42.empty());
  EXPECT_EQ(fillet.values_43, std::vector<double>{7});

  // Codes 41 and 42 are single values here, where the fillet collects them in lists; only 94 is a
  // list.
  const auto c = sh_node_of("ACSH_CHAMFER_CLASS", {{100, "AcDbShChamfer"}, {92, "2"}, {41, "0.25"}, {42, "0.5"},
                                                   {93, "2"}, {94, "8"}, {94, "9"}, {95, "5"}});
  const auto& chamfer = std::get<obj::ShChamfer>(c.data);
  EXPECT_EQ(chamfer.number_92, 2);
  EXPECT_EQ(chamfer.value_42, 0.5);
  EXPECT_EQ(chamfer.numbers_94, (std::vector<std::int32_t>{8, 9}));
  EXPECT_EQ(chamfer.number_95, 5);
}

TEST(SolidHistoryRecords, BrepTextFromEitherMarker) {
  // Encoded with the writer's own function, so the decoding case does not depend on a text typed
  // in by hand.
  const std::string encoded = entities::acis::encode_dxf_acis_text("ab", false);
  struct Case {
    const char* what;
    TextPairs pairs;
    std::string want;
  };
  // Each code 1 starts a line and a code 3 continues the one before it, so a, b, c become "ab" and
  // "c". With 70 = 1 the text is decoded, with 0 it is taken as it stands. When both markers carry
  // text, the one under the modeler marker is used, and the closing End-of-ACIS-data line is not
  // kept.
  const std::vector<Case> cases = {
      {"1, 3 and 1 under the node's marker, not encoded",
       {{100, "AcDbShBrep"}, {90, "2"}, {70, "0"}, {1, "a"}, {3, "b"}, {1, "c"}}, "ab\nc\n"},
      {"70 = 1 decodes", {{100, "AcDbShBrep"}, {70, "1"}, {1, encoded}}, "ab\n"},
      {"the modeler marker wins and the terminator goes",
       {{100, "AcDbModelerGeometry"}, {70, "0"}, {1, "x"}, {1, "End-of-ACIS-data"}, {100, "AcDbShBrep"}, {1, "y"}},
       "x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto n = sh_node_of("ACSH_BREP_CLASS", c.pairs);
    EXPECT_EQ(std::get<obj::ShBrep>(n.data).modeler.sat_text, c.want);
  }
}

TEST(SolidHistoryRecords, SweepEntitiesAndOptions) {
  // The trailing blank shows that pieces are joined without trimming: the 1 and the 3 below give
  // "curve 1 curve 1 " as one line.
  const std::string sat = entities::acis::encode_dxf_acis_text("curve 1 ", false);
  const auto n = sh_node_of(
      "ACSH_SWEEP_CLASS",
      {{100, "AcDbShSweepBase"}, {90, "7"}, {70, "9"}, {92, "19"}, {90, "64"}, {310, "0102030405060708"},
       {93, "15"}, {70, "1"}, {1, sat}, {3, sat}, {46, "1"}, {46, "2"}, {290, "0"}, {70, "300"}, {71, "65548"},
       {11, "1"}, {21, "2"}, {31, "3"}});
  const auto& s = std::get<obj::ShSweepBase>(n.data);
  // The 90 before the 92 is the node's number. The 90 after it is the size of the embedded entity
  // in bits, so 64 must not replace 7.
  EXPECT_EQ(s.number_90, 7);
  ASSERT_TRUE(s.entity_92.has_value());
  EXPECT_EQ(::drevanto::testing::embedded_code(*s.entity_92), 19);
  EXPECT_EQ(::drevanto::testing::embedded_bits(*s.entity_92), 64u);
  // 64 bits are exactly the eight bytes of the 310.
  EXPECT_EQ(::drevanto::testing::embedded_bytes(*s.entity_92), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(s.entity_93.has_value());
  ASSERT_TRUE(s.entity_93->acis() != nullptr);
  EXPECT_EQ(s.entity_93->acis()->acis.sat_text, "curve 1 curve 1 \n");  // decoded without a 70 of its own
  EXPECT_EQ(s.byte_70, 255);  // the 70s before the 290 do not count
  // Cut to 16 bits before the limit, as with the boolean's 280: 65548 - 65536 = 12.
  EXPECT_EQ(s.byte_71, 12);
  // Repeated 46 values fill the matrix column by column. The second is row 1 of column 0, which is
  // index 4 in row order, and elements that are not given stay 0.
  EXPECT_EQ(s.matrix_46[0], 1.0);
  EXPECT_EQ(s.matrix_46[4], 2.0);
  EXPECT_EQ(s.matrix_46[15], 0.0);
  EXPECT_EQ(s.vector_2, (Vector3{1, 2, 3}));

  struct EntityCase {
    const char* what;
    TextPairs pairs;
    bool entity;
  };
  // An entity is kept only when it is complete. A modeler curve needs its text, other types need a
  // bit count and enough bytes for it: 72 bits need nine bytes and only eight are there. Type 0
  // stands for no entity at all.
  const std::vector<EntityCase> entities = {
      {"a modeler curve without text", {{100, "AcDbShSweepBase"}, {92, "15"}}, false},
      {"bytes shorter than the bits", {{100, "AcDbShSweepBase"}, {92, "19"}, {90, "72"}, {310, "0102030405060708"}},
       false},
      {"no bits", {{100, "AcDbShSweepBase"}, {92, "19"}, {310, "01"}}, false},
      {"type 0", {{100, "AcDbShSweepBase"}, {92, "0"}}, false},
  };
  for (const EntityCase& c : entities) {
    SCOPED_TRACE(c.what);
    // An extrusion uses the sweep's marker and payload, so only the record name tells the two
    // kinds apart.
    const auto e = sh_node_of("ACSH_EXTRUSION_CLASS", c.pairs);
    EXPECT_EQ(e.kind, SolidHistoryNodeKind::Extrusion);
    EXPECT_EQ(std::get<obj::ShSweepBase>(e.data).entity_92.has_value(), c.entity);
  }
  // The low end of the same limits: negative values become 0 and do not wrap to a large byte.
  const auto low = sh_node_of("ACSH_SWEEP_CLASS", {{100, "AcDbShSweepBase"}, {290, "1"}, {70, "-4"}, {71, "-1"}});
  EXPECT_EQ(std::get<obj::ShSweepBase>(low.data).byte_70, 0);
  EXPECT_EQ(std::get<obj::ShSweepBase>(low.data).byte_71, 0);
}

TEST(SolidHistoryRecords, LoftAndRevolveEntities) {
  // A 310 belongs to the entity opened last, so the eight bytes go to the 92 list and FF to the 98
  // path. The 93 and 96 give the types of their lists' entities, 94 and 99 bit counts.
  const auto l = sh_node_of("ACSH_LOFT_CLASS", {{100, "AcDbShLoft"}, {92, "1"}, {93, "19"}, {94, "64"},
                                                {310, "0102030405060708"}, {95, "1"}, {96, "0"}, {98, "19"},
                                                {99, "8"}, {310, "FF"}, {70, "3"}, {290, "1"}});
  const auto& loft = std::get<obj::ShLoft>(l.data);
  EXPECT_EQ(loft.entities_92.size(), 1u);
  EXPECT_TRUE(loft.entities_95.empty());  // type 0 is no entity
  ASSERT_TRUE(loft.entity_98.has_value());
  EXPECT_EQ(::drevanto::testing::embedded_bytes(*loft.entity_98), std::vector<std::uint8_t>{0xFF});
  // Without a 41 the options are a new loft's, whatever else the record holds.
  EXPECT_EQ(loft.closing_number, 0);
  EXPECT_EQ(loft.value_41, 1.5707963267948966);
  // The 290 and the 70 of the record are ignored here: these are the defaults of a new loft.
  EXPECT_EQ(loft.flags_290, (std::array<bool, 8>{false, true, true, true, false, true, false, true}));

  // The second 98 announces 64 bits and brings no bytes. It still replaces the first, complete
  // path, so none is left. This record has a 41, so its options count, and flags that are not
  // written are false and not a new loft's defaults.
  const auto l2 = sh_node_of("ACSH_LOFT_CLASS", {{100, "AcDbShLoft"}, {98, "19"}, {99, "8"}, {310, "FF"},
                                                 {98, "19"}, {99, "64"}, {41, "0.5"}, {70, "2"}});
  const auto& loft2 = std::get<obj::ShLoft>(l2.data);
  EXPECT_FALSE(loft2.entity_98.has_value());  // the last path decides
  EXPECT_EQ(loft2.closing_number, 2);
  EXPECT_EQ(loft2.value_41, 0.5);
  EXPECT_EQ(loft2.flags_290, (std::array<bool, 8>{}));

  // The only 90 stands before the 92 and is the node's number. The entity then has no bit count
  // and is dropped, even though a byte is there.
  const auto one = sh_node_of("ACSH_REVOLVE_CLASS", {{100, "AcDbShRevolve"}, {90, "5"}, {92, "19"}, {310, "0A"}});
  EXPECT_EQ(std::get<obj::ShRevolve>(one.data).number_90, 5);
  EXPECT_FALSE(std::get<obj::ShRevolve>(one.data).entity_92.has_value());
  // The second 90 is the entity's size. "ZZ" is skipped as a bad digit pair, so 0A and 1B from two
  // groups make up the 16 bits.
  const auto two = sh_node_of("ACSH_REVOLVE_CLASS", {{100, "AcDbShRevolve"}, {90, "5"}, {92, "19"}, {90, "16"},
                                                     {310, "0A"}, {310, "ZZ1B"}, {46, "2.5"}, {291, "1"}});
  const auto& rev = std::get<obj::ShRevolve>(two.data);
  ASSERT_TRUE(rev.entity_92.has_value());
  EXPECT_EQ(::drevanto::testing::embedded_bytes(*rev.entity_92), (std::vector<std::uint8_t>{0x0A, 0x1B}));
  const auto cut = sh_node_of("ACSH_REVOLVE_CLASS", {{100, "AcDbShRevolve"}, {90, "5"}, {92, "19"}, {90, "9"},
                                                     {310, "0A1B2C"}});
  // Nine bits take two bytes; the third is past the entity.
  EXPECT_EQ(::drevanto::testing::embedded_bytes(*std::get<obj::ShRevolve>(cut.data).entity_92), (std::vector<std::uint8_t>{0x0A, 0x1B}));
  EXPECT_EQ(rev.value_46, 2.5);
  EXPECT_TRUE(rev.flag_291);
}

// Writes one record with the real writer and returns its text, without a section around it. The
// call's success and the flag are checked separately, because the flag alone says whether the
// object was one this function writes.
std::string sh_written(const obj::DynamicBlockData& o) {
  io::dxf::writer::testing::WriterHarness h;
  bool written = false;
  EXPECT_TRUE(io::dxf::writer::write_dynamic_block_object(h.s, o, written));
  EXPECT_TRUE(written);
  return h.out;
}

// Every kind as the drawing reader would build it: written, read and written again, the same bytes.
TEST(SolidHistoryRecords, EveryKindWrittenReadsBackToTheSameBytes) {
  // Eight bytes and 64 bits, so the size is consistent and the reader keeps the entity.
  const entities::EmbeddedEntity line = entities::EmbeddedEntity::unknown({1, 2, 3, 4, 5, 6, 7, 8}, 64, 19);
  entities::AcisData model;
  model.sat_text = "400 0 1 0\nbody $-1 $1 #\n";
  const entities::EmbeddedEntity curve = entities::EmbeddedEntity::of_acis(model, 15);

  obj::SolidHistoryNodeBase base;
  base.expr.expr_id = 3;
  base.expr.number_98 = 33;
  base.number_90 = 33;
  base.number_91 = 29;
  // Stored by rows, with the shift (10, 7.5, 2) in the last column. If the reader mixed up rows
  // and columns, the second writing would put these numbers elsewhere.
  base.transform = {1, 0, 0, 10, 0, 1, 0, 7.5, 0, 0, 1, 2, 0, 0, 0, 1};
  base.color = Color::true_color(1, 2, 3);
  base.number_92 = 4;
  base.material = 0x96;

  obj::ShSweepBase sweep;
  sweep.number_90 = 33;
  sweep.entity_92 = line;
  sweep.entity_93 = curve;
  // A single value off the diagonal: exchanged rows and columns would move it from index 3 to
  // index 12 and change the second text.
  sweep.matrix_46[3] = 5;
  sweep.flag_290 = true;
  sweep.byte_70 = 2;
  sweep.byte_71 = 2;
  sweep.vector_2 = {1, 1, 1};
  obj::ShLoft loft;
  // Two equal entities in the list, so the reader must start a new one at the second type and not
  // append its bytes to the first.
  loft.entities_92 = {line, line};
  loft.entity_98 = line;
  // The 41 has to reach the file, because without it the reader takes a new loft's options and the
  // flag set below would be lost.
  loft.value_41 = 0.5;
  loft.flags_290[7] = true;
  obj::ShRevolve revolve;
  revolve.number_90 = 9;
  revolve.entity_92 = line;
  revolve.value_46 = 6.25;
  obj::ShBrep brep;
  brep.modeler.sat_text = "400 0 1 0\nbody $-1 $1 #\n";

  struct Case {
    SolidHistoryNodeKind kind;
    // The node's own payload type, so that primitives, lists and sweeps fit into one table.
    decltype(obj::SolidHistoryNode::data) data;
  };
  // The fillet has one empty list between two filled ones, which checks that an empty list is not
  // mixed up with its neighbours. Sweep and extrusion share one payload and differ only by kind.
  const std::vector<Case> cases = {
      {SolidHistoryNodeKind::Box, obj::ShPrimitive{1, 2, {3, 4, 5, 0}, 0}},
      {SolidHistoryNodeKind::Wedge, obj::ShPrimitive{1, 2, {3, 4, 5, 0}, 0}},
      {SolidHistoryNodeKind::Sphere, obj::ShPrimitive{1, 2, {3, 0, 0, 0}, 0}},
      {SolidHistoryNodeKind::Cylinder, obj::ShPrimitive{1, 2, {3, 4, 5, 6}, 0}},
      {SolidHistoryNodeKind::Cone, obj::ShPrimitive{1, 2, {15, 5, 5, 0}, 0}},
      {SolidHistoryNodeKind::Pyramid, obj::ShPrimitive{1, 2, {3, 4, 5, 0}, 6}},
      {SolidHistoryNodeKind::Torus, obj::ShPrimitive{1, 2, {3, 4, 0, 0}, 0}},
      {SolidHistoryNodeKind::Boolean, obj::ShBoolean{1, 2, 3, 4, 5}},
      {SolidHistoryNodeKind::Brep, brep},
      {SolidHistoryNodeKind::Fillet, obj::ShFillet{1, 2, 3, {4, 5}, {0.5}, {}, {1.5, 2.5}}},
      {SolidHistoryNodeKind::Chamfer, obj::ShChamfer{1, 2, 3, 0.25, 0.5, {7}, 8}},
      {SolidHistoryNodeKind::Sweep, sweep},
      {SolidHistoryNodeKind::Extrusion, sweep},
      {SolidHistoryNodeKind::Loft, loft},
      {SolidHistoryNodeKind::Revolve, revolve},
  };
  std::vector<obj::DynamicBlockData> records;
  for (const Case& c : cases) {
    // The record name is derived from the kind, so the two cannot disagree when the reader finds
    // the kind by name again.
    const std::string name(obj::solid_history_node_name(c.kind));
    auto o = obj::DynamicBlockData::make(name, "");
    obj::SolidHistoryNode n;
    n.kind = c.kind;
    n.base = base;
    n.data = c.data;
    o.data = obj::DynamicBlockPayload::of(obj::DynamicBlockKind::SolidHistoryNode, n);
    records.push_back(std::move(o));
  }
  // The history record is not a node and has no node base, so it is added apart from the table.
  auto history = obj::DynamicBlockData::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
  history.data = obj::DynamicBlockPayload::of(obj::DynamicBlockKind::SolidHistory,
                                              obj::SolidHistoryRecord{33, 29, 0x20D, 1, true, false});
  records.push_back(std::move(history));
  for (auto& o : records) {
    SCOPED_TRACE(o.dxf_name);
    // Set on each object, since handle and owner are part of the written record and the reader
    // stores by handle.
    o.handle = 0x2A;
    o.owner = 0x0C;
    const std::string first = sh_written(o);
    // The writer gives only the record, so the end of the section is added for the reader. Its
    // code is padded with blanks and still reads as 0.
    const auto back = read_sh_text(first + "  0\nENDSEC\n");
    EXPECT_NE(back.data.kind, obj::DynamicBlockKind::Empty);
    // Comparing the two texts covers each written field at once, with no need for an equality test
    // on every payload type.
    EXPECT_EQ(sh_written(back), first);
  }
}

}  // namespace
}  // namespace drevanto::testing
