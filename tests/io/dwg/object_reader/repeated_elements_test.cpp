// Well-formed records of every kind with a repeated element, as large as a few megabytes make them
// with every element at its shortest encoding: decoding one costs at most 64 times the record's
// bytes plus 16 MiB of heap, and time linear in the elements (four times the elements, well under
// sixteen times the time). A decoded form that costs hundreds of times its bytes, or a pass over
// the elements for each element, shows here and not on small inputs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/extended_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/raster_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/solid_history.hpp"
#include "objects/all.hpp"
#include "record_builder.hpp"
#include "support/peak_heap.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::history_node_base;

constexpr DxfVersion kV = DxfVersion::AC1018;
constexpr std::int64_t kHeapPerByte = 64;
constexpr std::int64_t kHeapAllowance = std::int64_t{16} << 20;


// What a loft node holds after its lists: the path (none), four reals, eight flags, a number.
void loft_tail(FieldWriter& m) {
  m.bl(0);
  for (int i = 0; i < 4; ++i) m.bd(0.0);
  for (int i = 0; i < 8; ++i) m.b(false);
  m.bl(0);
}

// A data table of one column of `rows` cells of one type, each written by `cell`.
void data_table(FieldWriter& m, FieldWriter& h, std::int32_t type, std::int64_t rows,
                const std::function<void(FieldWriter&, FieldWriter&)>& cell) {
  m.bs(0);
  m.bl(1);
  m.bl(static_cast<std::int32_t>(rows));
  m.t("T");
  m.bl(type);
  m.t("C");
  for (std::int64_t i = 0; i < rows; ++i) cell(m, h);
}

struct Kind {
  const char* name;
  // Elements of a record of about 2 MB: the test reads a quarter of them, then all.
  std::int64_t elements;
  std::function<void(FieldWriter& main, FieldWriter& handles, std::int64_t n)> write;
  // Decodes the record; the number of elements the decoded form holds.
  std::function<std::size_t(DwgMergedReader&)> read;
};

std::size_t loft_cross_sections(DwgMergedReader& r) {
  const auto payload = read_solid_history_data(r, "ACSH_LOFT_CLASS", DwgVersion::AC18, kV);
  const auto* node = payload ? payload->as<objects::SolidHistoryNode>() : nullptr;
  const auto* loft = node ? std::get_if<objects::ShLoft>(&node->data) : nullptr;
  return loft ? loft->entities_92.size() + loft->entities_95.size() : 0;
}

std::size_t fillet_numbers(DwgMergedReader& r) {
  const auto payload = read_solid_history_data(r, "ACSH_FILLET_CLASS", DwgVersion::AC18, kV);
  const auto* node = payload ? payload->as<objects::SolidHistoryNode>() : nullptr;
  const auto* fillet = node ? std::get_if<objects::ShFillet>(&node->data) : nullptr;
  return fillet ? fillet->numbers_94.size() + fillet->values_41.size() : 0;
}

std::size_t table_cells(DwgMergedReader& r) {
  const auto table = read_data_table(r);
  return table && !table->columns.empty() ? table->columns[0].size() : 0;
}

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {"solid-history loft: modeler bodies without a payload", 1'400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         history_node_base(m, h);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(15);
           m.b(true);  // no payload
         }
         m.bl(0);  // no guides
         loft_tail(m);
       },
       loft_cross_sections},
      {"solid-history loft: entities of one bit", 700'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         history_node_base(m, h);
         m.bl(0);
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.bl(19);
           m.bl(1);
           m.b(true);
         }
         loft_tail(m);
       },
       loft_cross_sections},
      {"solid-history fillet: numbers and reals of two bits", 4'400'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         history_node_base(m, h);
         m.bl(1);
         m.bl(2);
         m.bl(3);
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i) m.bl(0);
         m.bl(static_cast<std::int32_t>(n / 2));
         for (std::int64_t i = 0; i < n / 2; ++i) m.bd(0.0);
         m.bl(0);
         m.bl(0);
       },
       fillet_numbers},
      {"data table: integers of two bits", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         data_table(m, h, 1, n, [](FieldWriter& mm, FieldWriter&) { mm.bl(0); });
       },
       table_cells},
      {"data table: reals of two bits", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         data_table(m, h, 2, n, [](FieldWriter& mm, FieldWriter&) { mm.bd(0.0); });
       },
       table_cells},
      {"data table: empty texts", 8'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         data_table(m, h, 3, n, [](FieldWriter& mm, FieldWriter&) { mm.t(""); });
       },
       table_cells},
      {"data table: points of six bits", 2'600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         data_table(m, h, 4, n, [](FieldWriter& mm, FieldWriter&) { mm.bd3({0, 0, 0}); });
       },
       table_cells},
      {"data table: handles of one byte", 2'000'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         data_table(m, h, 5, n, [](FieldWriter&, FieldWriter& hh) { hh.h(0, 5); });
       },
       table_cells},
      {"dictionary: unnamed entries", 1'600'000,
       [](FieldWriter& m, FieldWriter& h, std::int64_t n) {
         m.bl(static_cast<std::int32_t>(n));
         m.bs(1);
         m.rc(0);
         for (std::int64_t i = 0; i < n; ++i) {
           m.t("");
           h.h(0, 5);
         }
       },
       [](DwgMergedReader& r) { return read_dictionary(r, DwgVersion::AC18).entries.size(); }},
      {"xrecord: one-byte integers", 700'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bl(static_cast<std::int32_t>(3 * n));
         for (std::int64_t i = 0; i < n; ++i) {
           m.rc(0x18);  // group 280, one byte
           m.rc(0x01);
           m.rc(0);
         }
         m.bs(1);
       },
       [](DwgMergedReader& r) { return read_xrecord(r).entries.size(); }},
      {"spline: knots and control points of zeros", 2'600'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         const auto each = static_cast<std::int32_t>(n / 2);
         m.bl(1);  // by control points
         m.bl(3);
         m.b(false);
         m.b(false);
         m.b(false);
         m.bd(0.0);
         m.bd(0.0);
         m.bl(each);
         m.bl(each);
         m.b(false);  // no weights
         for (std::int32_t i = 0; i < each; ++i) m.bd(0.0);
         for (std::int32_t i = 0; i < each; ++i) m.bd3({0, 0, 0});
       },
       [](DwgMergedReader& r) {
         const SplineBody spline = read_spline(r, kV);
         return spline.knots.size() + spline.control_points.size();
       }},
      {"spline: fit points of zeros", 2'600'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bl(2);  // by fit points
         m.bl(3);
         m.bd(0.0);
         m.bd3({0, 0, 0});
         m.bd3({0, 0, 0});
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.bd3({0, 0, 0});
       },
       [](DwgMergedReader& r) { return read_spline(r, kV).fit_points.size(); }},
      {"mesh: vertices, edges and creases of zeros", 4'200'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         const auto each = static_cast<std::int32_t>(n / 3);
         m.bs(2);
         m.b(false);
         m.bl(0);
         m.bl(each);
         for (std::int32_t i = 0; i < each; ++i) m.bd3({0, 0, 0});
         m.bl(0);  // no faces
         m.bl(each);
         for (std::int32_t i = 0; i < each; ++i) {
           m.bl(0);
           m.bl(0);
         }
         m.bl(each);
         for (std::int32_t i = 0; i < each; ++i) m.bd(0.0);
         m.bl(0);
       },
       [](DwgMergedReader& r) {
         const MeshBody mesh = read_mesh(r);
         return mesh.vertices.size() + mesh.edges.size() + mesh.creases.size();
       }},
      {"point cloud: unnamed source files", 8'000'000,
       [](FieldWriter& m, FieldWriter&, std::int64_t n) {
         m.bs(1);
         m.bd3({0, 0, 0});
         m.t("cloud");
         m.bl(static_cast<std::int32_t>(n));
         for (std::int64_t i = 0; i < n; ++i) m.t("");
       },
       [](DwgMergedReader& r) { return read_point_cloud(r, DwgVersion::AC18, kV).source_files.size(); }},
  };
  return table;
}

struct Measured {
  std::int64_t record_bytes = 0;
  std::int64_t peak = 0;
  double seconds = 0;
  std::size_t elements = 0;
  std::string error;
};

Measured measure(const Kind& kind, std::int64_t n) {
  FieldWriter m(kV), h(kV);
  kind.write(m, h, n);
  Measured out;
  out.record_bytes = static_cast<std::int64_t>(m.bytes().size() + h.bytes().size());
  out.seconds = 1e9;
  for (int run = 0; run < 2; ++run) {
    DwgMergedReader r = test::streams_reader(m, nullptr, h, kV);
    const drevanto::test::PeakHeap peak;
    const auto start = std::chrono::steady_clock::now();
    out.elements = kind.read(r);
    out.seconds = std::min(out.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    out.peak = std::max(out.peak, peak.bytes());
    out.error = test::error_of(r);
  }
  return out;
}

TEST(RepeatedElements, ARecordCostsABoundedMultipleOfItsBytesInLinearTime) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const Measured quarter = measure(kind, kind.elements / 4);
    const Measured whole = measure(kind, kind.elements);
    EXPECT_EQ(whole.error, "");
    EXPECT_EQ(whole.elements, static_cast<std::size_t>(kind.elements)) << "every element decoded";
    EXPECT_GT(whole.record_bytes, 1 << 20) << "a record of megabytes";
    if (drevanto::test::peak_heap_available()) {
      EXPECT_LE(whole.peak, kHeapPerByte * whole.record_bytes + kHeapAllowance)
          << whole.peak / std::max<std::int64_t>(1, whole.record_bytes) << " bytes of heap a byte of the record";
    }
    // Four times the elements: a pass per element would take sixteen times as long.
    EXPECT_LT(whole.seconds, 8 * quarter.seconds + 0.05) << quarter.seconds << " s, then " << whole.seconds << " s";
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
