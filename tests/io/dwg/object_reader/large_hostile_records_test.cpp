// Large records whose counts claim more items than the record can hold at the items' shortest
// encoding (though no more than it has bits): reading one must cost less than twice the record
// in heap and end with the count error, the error the record routes keep the record raw for.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/entities/extended_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/list_count.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/solid_history.hpp"
#include "objects/all.hpp"
#include "record_builder.hpp"
#include "support/peak_heap.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::history_node_base;

constexpr DxfVersion kV = DxfVersion::AC1018;
constexpr int kPadBytes = 2 << 20;
// A count no 2 MiB record holds at two bits an item, yet fewer items than it has bits.
constexpr std::int32_t kCount = 12'000'000;

void pad(FieldWriter& w) {
  for (int i = 0; i < kPadBytes; ++i) w.rc(0);
}


struct LargeCase {
  const char* name;
  std::function<void(FieldWriter& main, FieldWriter& handles)> write;
  std::function<void(DwgMergedReader&)> read;
};

TEST(LargeHostileRecords, ReadingCostsLessThanTwiceTheRecord) {
  if (!drevanto::test::peak_heap_available()) GTEST_SKIP() << "heap peaks are measured only under the address sanitizer";
  const std::vector<LargeCase> cases = {
      {"solid-history loft, entity list",
       [](FieldWriter& m, FieldWriter& h) {
         history_node_base(m, h);
         m.bl(kCount);
       },
       [](DwgMergedReader& r) { (void)read_solid_history_data(r, "ACSH_LOFT_CLASS", DwgVersion::AC18, kV); }},
      {"solid-history fillet, long list",
       [](FieldWriter& m, FieldWriter& h) {
         history_node_base(m, h);
         m.bl(1);
         m.bl(2);
         m.bl(3);
         m.bl(kCount);
       },
       [](DwgMergedReader& r) { (void)read_solid_history_data(r, "ACSH_FILLET_CLASS", DwgVersion::AC18, kV); }},
      {"data table, rows of points",
       [](FieldWriter& m, FieldWriter&) {
         m.bs(0);
         m.bl(1);               // one column
         m.bl(kCount / 2);      // rows: within the bits, not at six bits a point
         m.t("T");
         m.bl(4);               // points
         m.t("C");
       },
       [](DwgMergedReader& r) { (void)read_data_table(r); }},
      {"point cloud, source file names",
       [](FieldWriter& m, FieldWriter&) {
         m.bs(1);
         m.bd3({0, 0, 0});
         m.t("cloud");
         m.bl(kCount);
       },
       [](DwgMergedReader& r) { (void)read_point_cloud(r, DwgVersion::AC18, kV); }},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.name);
    FieldWriter m(kV), h(kV);
    c.write(m, h);
    pad(m);
    const std::int64_t record_bytes = static_cast<std::int64_t>(m.bytes().size() + h.bytes().size());
    DwgMergedReader r = test::streams_reader(m, nullptr, h, kV);
    const drevanto::test::PeakHeap peak;
    c.read(r);
    EXPECT_LT(peak.bytes(), 2 * record_bytes);
    const std::string error = test::error_of(r);
    EXPECT_EQ(error.rfind("Invalid DWG count ", 0), 0u) << error;
  }
}

// A count that fits at the items' shortest encoding reserves no more than the record holds: the
// list grows past that only with items really read.
TEST(LargeHostileRecords, CountsThatFitReserveWithinTheRecord) {
  struct Case {
    const char* name;
    std::int64_t count;
    std::size_t item_bytes;
    std::size_t expected;
  };
  FieldWriter m(kV), h(kV);
  for (int i = 0; i < 1000; ++i) m.rc(0);  // 8000 bits, 1000 bytes
  const std::vector<Case> cases = {
      {"few large items", 3, 400, 2},
      {"texts at two bits each", 4000, 32, 1000 / 32},
      {"small items that fit", 100, 8, 100},
      {"no items", 0, 8, 0},
      {"negative count", -5, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DwgMergedReader r = test::streams_reader(m, nullptr, h, kV);
    EXPECT_EQ(reservable_items(r, c.count, c.item_bytes), c.expected);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
