/*
 * Builds bit streams by hand, field by field, and checks what `read_solid_history_data` makes of
 * them. A test body writes to a main and a handle stream, `read` runs the reader over both, and
 * the result carries the payload, the error text and the count of unread main bits. An empty error
 * together with zero bits left shows that the reader took exactly the fields written, so the write
 * order in each body spells out the expected layout. Bodies for node classes call `node_base`
 * first, because the class data follows the shared part.
 */
#include "io/dwg/dwg_stream_readers/object_reader/solid_history.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "record_builder.hpp"
#include "support/embedded.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
namespace obj = objects;
using Kind = obj::SolidHistoryNodeKind;

constexpr DxfVersion kV = DxfVersion::AC1018;

// Evaluation expression without a value, two ids, the transform, a colour, the id and material.
void node_base(FieldWriter& m, FieldWriter& h, std::int32_t node_id = 7) {
  m.bl(-1);
  m.bl(0);
  m.bl(0);
  m.bs(obj::kNoEvalValueCode);
  m.bl(node_id);
  m.bl(11);
  m.bl(12);
  for (int k = 0; k < 16; ++k) m.bd(k == 0 || k == 5 || k == 10 || k == 15 ? 1.0 : 0.0);
  m.cmc_index(3);
  m.bl(13);
  h.h(0x4A, 5);
}

struct Read {
  std::optional<obj::DynamicBlockPayload> payload;
  std::string error;
  std::int64_t left = 0;
};

// Both writers must use the version given to the reader, since it decides the encoding. `left` is
// taken after the payload is read and covers the main stream alone; handles left unread would not
// show in it.
Read read(std::string_view name, const std::function<void(FieldWriter&, FieldWriter&)>& body) {
  FieldWriter m(kV), h(kV);
  body(m, h);
  DwgMergedReader r = test::streams_reader(m, nullptr, h, kV);
  Read out;
  out.payload = read_solid_history_data(r, name, m.family(), kV);
  out.error = test::error_of(r);
  out.left = r.main_remaining_bits();
  return out;
}

// Gives null when the reader returned no payload, so callers assert on the pointer before they
// look at the node.
const obj::SolidHistoryNode* node_of(const Read& r) {
  return r.payload ? r.payload->as<obj::SolidHistoryNode>() : nullptr;
}

// Writes a present slot: type, bit count, then the bits, with every third one set (9 bits give
// 100100100). An absent slot is a lone zero type with no count after it, so it cannot be written
// with this helper.
void bit_slot(FieldWriter& m, std::int32_t type, int bits) {
  m.bl(type);
  m.bl(bits);
  for (int i = 0; i < bits; ++i) m.b(i % 3 == 0);
}

TEST(SolidHistoryReader, HistoryRecordReadsSixFieldsAndNoExpression) {
  const Read r = read("ACSH_HISTORY_CLASS", [](FieldWriter& m, FieldWriter& h) {
    m.bl(3);
    m.bl(4);
    h.h(0x2C, 5);
    m.bl(5);
    m.b(true);
    m.b(false);
  });
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.left, 0);
  ASSERT_TRUE(r.payload);
  EXPECT_EQ(r.payload->kind, obj::DynamicBlockKind::SolidHistory);
  const auto* h = r.payload->as<obj::SolidHistoryRecord>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->number_90, 3);
  EXPECT_EQ(h->number_91, 4);
  EXPECT_EQ(h->handle_360, 0x2Cu);
  EXPECT_EQ(h->number_92, 5);
  EXPECT_TRUE(h->flag_280);
  EXPECT_FALSE(h->flag_281);
}

TEST(SolidHistoryReader, OtherNamesReadNothing) {
  // Near misses of a known class name: the suffix missing, the wrong case, one character too many,
  // and nothing at all. The single number in the stream must still be there afterwards.
  for (const std::string_view name : {"ACSH_BOX", "acsh_box_class", "ACSH_BOX_CLASS2", ""}) {
    SCOPED_TRACE(std::string(name));
    const Read r = read(name, [](FieldWriter& m, FieldWriter&) { m.bl(1); });
    EXPECT_FALSE(r.payload.has_value());
    EXPECT_GT(r.left, 0);
  }
}

TEST(SolidHistoryReader, SharedLayoutsDifferOnlyInTheirKind) {
  struct Case {
    std::string_view name;
    Kind kind;
    int doubles;
  };
  const Case cases[] = {{"ACSH_BOX_CLASS", Kind::Box, 3},           {"ACSH_WEDGE_CLASS", Kind::Wedge, 3},
                        {"ACSH_SPHERE_CLASS", Kind::Sphere, 1},     {"ACSH_CYLINDER_CLASS", Kind::Cylinder, 4},
                        {"ACSH_CONE_CLASS", Kind::Cone, 4},         {"ACSH_TORUS_CLASS", Kind::Torus, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const Read r = read(c.name, [&](FieldWriter& m, FieldWriter& h) {
      node_base(m, h);
      m.bl(21);
      m.bl(22);
      for (int i = 0; i < c.doubles; ++i) m.bd(1.5 + i);
    });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.left, 0);
    const auto* n = node_of(r);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(r.payload->kind, obj::DynamicBlockKind::SolidHistoryNode);
    EXPECT_EQ(n->kind, c.kind);
    EXPECT_EQ(n->base.expr.expr_id, 7);
    EXPECT_EQ(n->base.number_92, 13);
    EXPECT_EQ(n->base.material, 0x4Au);
    EXPECT_EQ(n->base.color, Color::index(3));
    const auto* p = std::get_if<obj::ShPrimitive>(&n->data);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->number_91, 22);
    // The last value written is 1.5 + (doubles - 1), which is 0.5 + doubles: 4.5 for the
    // cylinder's four. With no bits left over, this pins the number of doubles per class.
    EXPECT_EQ(p->values[static_cast<std::size_t>(c.doubles - 1)], 0.5 + c.doubles);
  }
}

TEST(SolidHistoryReader, LoftSlotsOfTypeZeroAddNothing) {
  const Read r = read("ACSH_LOFT_CLASS", [](FieldWriter& m, FieldWriter& h) {
    node_base(m, h);
    // The count covers slots, not entities: three slots with the middle one absent leave two
    // entities, and the one of type 19 moves up to index 1.
    m.bl(3);
    bit_slot(m, 77, 9);
    m.bl(0);  // absent slot
    bit_slot(m, 19, 4);
    m.bl(1);
    m.bl(15);  // a modeler body flagged empty
    m.b(true);
    m.bl(0);  // no path
    for (int i = 0; i < 4; ++i) m.bd(0.25 * i);
    for (int i = 0; i < 8; ++i) m.b(i == 2);
    m.bl(9);
  });
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.left, 0);
  const auto* n = node_of(r);
  ASSERT_NE(n, nullptr);
  const auto* l = std::get_if<obj::ShLoft>(&n->data);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->entities_92.size(), 2u);
  EXPECT_EQ(::drevanto::testing::embedded_code(l->entities_92[1]), 19);
  ASSERT_EQ(l->entities_95.size(), 1u);
  ASSERT_TRUE(l->entities_95[0].acis() != nullptr);
  EXPECT_TRUE(l->entities_95[0].acis()->acis.sat_text.empty());
  EXPECT_FALSE(l->entity_98.has_value());
  EXPECT_EQ(l->value_44, 0.75);
  EXPECT_TRUE(l->flags_290[2]);
  EXPECT_EQ(l->closing_number, 9);
}

TEST(SolidHistoryReader, SweepBaseBytesAreClamped) {
  for (const std::string_view name : {"ACSH_SWEEP_CLASS", "ACSH_EXTRUSION_CLASS"}) {
    SCOPED_TRACE(std::string(name));
    const Read r = read(name, [](FieldWriter& m, FieldWriter& h) {
      node_base(m, h);
      m.bl(1);
      m.bl(2);
      m.bd3({0, 0, 5});
      for (int i = 0; i < 6; ++i) m.bd(i);
      m.b(true);
      // Written as 16-bit numbers but kept as bytes: 256 is held at 255 and -4 at 0, where plain
      // truncation would give 0 and 252.
      m.bs(256);
      m.bs(-4);
      for (int i = 0; i < 4; ++i) m.b(i == 3);
      m.b(true);
      m.bd3({2.5, 0, 0});
      // Two matrices in one run: 0 to 15 fill the first and 16 to 31 the second, so the last
      // element of `matrix_47` is 31.
      for (int i = 0; i < 32; ++i) m.bd(i);
      m.bl(0);
      bit_slot(m, 19, 3);
    });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.left, 0);
    const auto* n = node_of(r);
    ASSERT_NE(n, nullptr);
    const auto* s = std::get_if<obj::ShSweepBase>(&n->data);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->byte_70, 255);
    EXPECT_EQ(s->byte_71, 0);
    EXPECT_TRUE(s->flag_295);
    EXPECT_TRUE(s->flag_296);
    EXPECT_EQ(s->vector_2, (Vector3{2.5, 0, 0}));
    EXPECT_EQ(s->matrix_47[15], 31);
    EXPECT_FALSE(s->entity_92.has_value());
    ASSERT_TRUE(s->entity_93.has_value());
    EXPECT_EQ(::drevanto::testing::embedded_bits(*s->entity_93), 3u);
  }
}

// The sweep base holds its last flag before its second vector: a zero vector with the flag clear
// reads as zeros, not as (1, 1, 1) with the flag taken from the vector's last bit.
TEST(SolidHistoryReader, SweepBaseFlagPrecedesItsSecondVector) {
  const Read r = read("ACSH_SWEEP_CLASS", [](FieldWriter& m, FieldWriter& h) {
    node_base(m, h);
    m.bl(1);
    m.bl(2);
    m.bd3({0, 0, 1});
    for (int i = 0; i < 6; ++i) m.bd(0);
    m.b(false);
    m.bs(0);
    m.bs(0);
    for (int i = 0; i < 4; ++i) m.b(false);
    // A zero double takes the two bits 10, so flag and vector are 0 10 10 10. Read vector first,
    // the same seven bits are 01 01 01 0, three ones and a clear flag. Both orders use the same
    // number of bits, so the error and the leftover count cannot tell them apart; the value checks
    // must.
    m.b(false);
    m.bd3({0, 0, 0});
    for (int i = 0; i < 32; ++i) m.bd(i == 0 || i == 16 ? 1.0 : 0.0);
    m.bl(0);
    m.bl(0);
  });
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.left, 0);
  const auto* n = node_of(r);
  ASSERT_NE(n, nullptr);
  const auto* s = std::get_if<obj::ShSweepBase>(&n->data);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->vector_2, (Vector3{0, 0, 0}));
  EXPECT_FALSE(s->flag_296);
  EXPECT_EQ(s->matrix_46[0], 1.0);
  EXPECT_EQ(s->matrix_47[0], 1.0);
}

TEST(SolidHistoryReader, ListsAndHostileCounts) {
  {
    SCOPED_TRACE("fillet with four empty lists reads its three numbers only");
    const Read r = read("ACSH_FILLET_CLASS", [](FieldWriter& m, FieldWriter& h) {
      node_base(m, h);
      m.bl(1);
      m.bl(2);
      m.bl(3);
      for (int i = 0; i < 4; ++i) m.bl(0);
    });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.left, 0);
    ASSERT_NE(node_of(r), nullptr);
    EXPECT_EQ(std::get<obj::ShFillet>(node_of(r)->data).number_92, 3);
  }
  {
    SCOPED_TRACE("chamfer count larger than the record");
    const Read r = read("ACSH_CHAMFER_CLASS", [](FieldWriter& m, FieldWriter& h) {
      node_base(m, h);
      m.bl(1);
      m.bl(2);
      m.bl(3);
      m.bd(0.5);
      m.bd(0.25);
      // Claims 268435456 entries with nothing behind the count. The reader has to report an error,
      // yet the node read so far is still returned, with its list empty.
      m.bl(1 << 28);
    });
    EXPECT_NE(r.error, "");
    ASSERT_NE(node_of(r), nullptr);
    EXPECT_TRUE(std::get<obj::ShChamfer>(node_of(r)->data).numbers_94.empty());
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
