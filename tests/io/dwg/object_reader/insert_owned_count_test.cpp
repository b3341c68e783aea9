// From R2004 an INSERT or MINSERT with attributes counts its owned records right after the
// attribute bit; a MINSERT grid follows that count.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;

// Each combination is written field by field and read back, so the count must be consumed at
// exactly its own position for the later values to match.
TEST(InsertOwnedObjectCount, ReadAheadOfTheMInsertGridFrom2004) {
  struct Case {
    DxfVersion v;
    bool attributes;
  };
  // AC1015 with attributes and AC1018 without them each meet only one of the two conditions, so
  // neither may read a count.
  for (const Case c : {Case{DxfVersion::AC1015, true}, Case{DxfVersion::AC1018, true}, Case{DxfVersion::AC1018, false},
                       Case{DxfVersion::AC1032, true}}) {
    for (const bool minsert : {false, true}) {
      SCOPED_TRACE(std::string(as_str(c.v)) + (c.attributes ? " attributes" : " none") + (minsert ? " minsert" : ""));
      FieldWriter m(c.v), h(c.v);
      const bool counted = c.attributes && c.v >= DxfVersion::AC1018;
      m.bd3({1, 2, 0});
      m.bb(3);  // unit scale
      m.bd(0.5);
      m.bd3({0, 0, 1});
      m.b(c.attributes);
      if (counted) m.bl(3);  // two attributes and the SEQEND
      if (minsert) {
        // Columns come before rows; the unequal values 4 and 2 expose a swap, and a count left
        // unread would shift all four grid fields.
        m.bs(4);
        m.bs(2);
        m.bd(10);
        m.bd(20);
      }
      h.h(0x33, 5);
      DwgMergedReader r = test::streams_reader(m, nullptr, h, c.v);
      const DwgVersion f = family_or(c.v, DwgVersion::AC15);
      InsertBody ins;
      if (minsert) {
        const MInsertBody body = read_minsert(r, f);
        EXPECT_EQ(body.column_count, 4);
        EXPECT_EQ(body.row_count, 2);
        EXPECT_DOUBLE_EQ(body.column_spacing, 10);
        EXPECT_DOUBLE_EQ(body.row_spacing, 20);
        ins = body.insert;
      } else {
        ins = read_insert(r, f);
      }
      ASSERT_TRUE(r.check_error().has_value()) << r.check_error().error().text();
      // In a plain INSERT nothing follows the count in the main stream, so leftover bits reveal a
      // reader that skipped it.
      EXPECT_EQ(r.main_remaining_bits(), 0);
      // Uncounted records must report 0, even AC1015 with its attribute bit set.
      EXPECT_EQ(ins.owned_object_count, counted ? 3 : 0);
      EXPECT_EQ(ins.block_handle, 0x33u);
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
