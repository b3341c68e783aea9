/*
 * Checks the DXF groups written for solid history nodes and for the history record that points at
 * their graph. A node with an identity transform goes through the writer into a test harness, and
 * the output comes back as (code, value) text pairs with leading blanks cut. The tests then pick
 * values by group code, or first cut the list at a subclass marker, because one code can occur in
 * several parts of a record. Where the result depends on which handles the output holds,
 * written_handles is set on the harness before the write.
 */
#include "io/dxf/writer/section_writer/solid_history_objects.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entities/entity_test_support.hpp"
#include "io/dxf/writer/section_writer/dynamic_block_objects.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::Pairs;
using testing::WriterHarness;
namespace obj = objects;
using Kind = obj::SolidHistoryNodeKind;

// For an empty or all-blank value find_first_not_of returns npos, and erase(0, npos) leaves an
// empty string.
Pairs trimmed(Pairs p) {
  for (auto& [c, v] : p) v.erase(0, v.find_first_not_of(' '));
  return p;
}

std::vector<std::string> values_of(const Pairs& p, const std::string& code) {
  std::vector<std::string> out;
  for (const auto& [c, v] : p)
    if (c == code) out.push_back(v);
  return out;
}

// The groups after a subclass marker.
Pairs after(const Pairs& p, const std::string& marker) {
  // The result runs to the end of the record, so groups of later subclasses stay in it. A missing
  // marker gives an empty list, which makes the checks on it fail instead of reading groups from
  // another subclass.
  const auto at = std::find(p.begin(), p.end(), std::pair<std::string, std::string>{"100", marker});
  return at == p.end() ? Pairs{} : Pairs(at + 1, p.end());
}

obj::SolidHistoryNode node(Kind kind, auto data) {
  obj::SolidHistoryNode n;
  n.kind = kind;
  n.base.transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  n.data = std::move(data);
  return n;
}

// The caller passes the harness so that it can fill written_handles first. A failed write is
// reported without ending the test, and the pairs written so far are still returned.
Pairs write(const obj::SolidHistoryNode& n, WriterHarness& h) {
  const WriteResult r = write_solid_history_node(h.s, n);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return trimmed(h.pairs());
}

Pairs write(const obj::SolidHistoryNode& n) {
  WriterHarness h(DxfVersion::AC1018);
  return write(n, h);
}

TEST(SolidHistoryWriter, NodeBaseTransformColourAndMaterial) {
  WriterHarness h(DxfVersion::AC1018);
  // The output holds 0x30 alone, so material 0x99 has no target and its group 347 must read 0
  // instead of naming an absent handle.
  h.s.written_handles = HandleSet{0x30};
  obj::SolidHistoryNode n = node(Kind::Sphere, obj::ShPrimitive{});
  n.base.color = Color::true_color(10, 20, 30);
  n.base.material = 0x99;  // not in the output
  const Pairs p = write(n, h);
  // 40 = t0, 45 = t5, 50 = t10 and 55 = t15, the last six in degrees.
  EXPECT_EQ(values_of(p, "40").front(), "1.0");
  EXPECT_EQ(values_of(p, "45").front(), "1.0");
  // t10 is 1 in the identity matrix and is written as an angle here: 1 radian gives
  // 57.29577951308232. front() reads the transform's own group even if a later part repeats the
  // code.
  EXPECT_EQ(values_of(p, "50").front(), "57.29577951308232");
  EXPECT_EQ(values_of(p, "55").front(), "57.29577951308232");
  EXPECT_EQ(values_of(p, "41").front(), "0.0");
  // The colour is packed as 10 * 65536 + 20 * 256 + 30 = 660510, and a palette index still goes
  // out once on 62 beside it.
  EXPECT_EQ(values_of(p, "420"), (std::vector<std::string>{"660510"}));
  EXPECT_EQ(values_of(p, "62").size(), 1u);
  EXPECT_EQ(values_of(p, "347"), (std::vector<std::string>{"0"}));

  obj::SolidHistoryNode palette = node(Kind::Sphere, obj::ShPrimitive{});
  palette.base.color = Color::index(5);
  const Pairs q = write(palette);
  EXPECT_EQ(values_of(q, "62"), (std::vector<std::string>{"5"}));
  EXPECT_TRUE(values_of(q, "420").empty());
}

TEST(SolidHistoryWriter, MarkersByKind) {
  struct Case {
    obj::SolidHistoryNode n;
    std::vector<std::string> markers;
  };
  const std::vector<Case> cases = {
      {node(Kind::Box, obj::ShPrimitive{}), {"AcDbEvalExpr", "AcDbShHistoryNode", "AcDbShPrimitive", "AcDbShBox"}},
      {node(Kind::Cone, obj::ShPrimitive{}),
       {"AcDbEvalExpr", "AcDbShHistoryNode", "AcDbShPrimitive", "AcDbShCylinder", "AcDbShCone"}},
      {node(Kind::Boolean, obj::ShBoolean{}), {"AcDbEvalExpr", "AcDbShHistoryNode", "AcDbShBoolean"}},
      {node(Kind::Fillet, obj::ShFillet{}), {"AcDbEvalExpr", "AcDbShHistoryNode", "AcDbShFillet"}},
      {node(Kind::Extrusion, obj::ShSweepBase{}),
       {"AcDbEvalExpr", "AcDbShHistoryNode", "AcDbShPrimitive", "AcDbShSweepBase", "AcDbShExtrusion"}},
      {node(Kind::None, std::monostate{}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markers.empty() ? std::string("kind 0") : c.markers.back());
    const Pairs p = write(c.n);
    // The comparison covers order too: base markers precede derived ones, so a cone passes through
    // AcDbShCylinder before AcDbShCone.
    EXPECT_EQ(values_of(p, "100"), c.markers);
    if (c.markers.empty()) {
      EXPECT_TRUE(p.empty());
    }
  }
}

TEST(SolidHistoryWriter, CurveSlots) {
  const entities::EmbeddedEntity ten = entities::EmbeddedEntity::unknown(std::vector<std::uint8_t>(10, 0xAB), 77, 19);
  {
    SCOPED_TRACE("ten bytes: type, 80, one chunk");
    WriterHarness h(DxfVersion::AC1018);
    // The caller chooses the codes for type and size. The size is the ten bytes counted in bits,
    // 80, not the 77 handed to unknown(); the type is that call's last argument, 19.
    ASSERT_TRUE(write_history_embedded_entity(h.s, 93, 94, ten));
    EXPECT_EQ(trimmed(h.pairs()),
              (Pairs{{"93", "19"}, {"94", "80"}, {"310", "ABABABABABABABABABAB"}}));
  }
  {
    SCOPED_TRACE("sweep without curves writes 92 0 and 93 0 with nothing between");
    const Pairs p = after(write(node(Kind::Sweep, obj::ShSweepBase{})), "AcDbShSweepBase");
    const auto at = std::find(p.begin(), p.end(), std::pair<std::string, std::string>{"92", "0"});
    ASSERT_NE(at, p.end());
    ASSERT_NE(at + 1, p.end());
    EXPECT_EQ(*(at + 1), (std::pair<std::string, std::string>{"93", "0"}));
  }
  {
    SCOPED_TRACE("loft without curves goes on with its path; options give the reals and the path");
    obj::ShLoft l;
    // Without options, value_41 and entity_98 supply groups 41 and 98. Once loft_options is set,
    // its start_draft_angle and path take their place, so the path type changes from 19 to 77 and
    // 98 still occurs just once.
    l.value_41 = 9;
    l.entity_98 = ten;
    const Pairs plain = after(write(node(Kind::Loft, l)), "AcDbShLoft");
    EXPECT_EQ(values_of(plain, "92"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(values_of(plain, "95"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(values_of(plain, "98"), (std::vector<std::string>{"19"}));
    EXPECT_EQ(values_of(plain, "41").back(), "9.0");
    obj::LoftOptions o;
    o.start_draft_angle = 2;
    o.path = entities::EmbeddedEntity::unknown(std::vector<std::uint8_t>(10, 0xAB), 77, 77);
    l.loft_options = o;
    const Pairs with = after(write(node(Kind::Loft, l)), "AcDbShLoft");
    EXPECT_EQ(values_of(with, "98"), (std::vector<std::string>{"77"}));
    EXPECT_EQ(values_of(with, "41").back(), "2.0");
  }
}

TEST(SolidHistoryWriter, HistoryRecordHandleResolvesOrIsZero) {
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present ? "graph written" : "graph absent");
    WriterHarness h(DxfVersion::AC1018);
    // 0x2D keeps the set filled in the absent case, so the 0 on 360 comes from the missing 0x2C
    // and not from an empty set.
    h.s.written_handles = HandleSet{present ? Handle{0x2C} : Handle{0x2D}};
    obj::SolidHistoryRecord r;
    r.handle_360 = 0x2C;
    r.number_92 = 4;
    ASSERT_TRUE(write_solid_history_record(h.s, r));
    const Pairs p = trimmed(h.pairs());
    EXPECT_EQ(values_of(p, "100"), (std::vector<std::string>{"AcDbShHistory"}));
    EXPECT_EQ(values_of(p, "360"), (std::vector<std::string>{present ? "2C" : "0"}));
    EXPECT_EQ(values_of(p, "92"), (std::vector<std::string>{"4"}));
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
