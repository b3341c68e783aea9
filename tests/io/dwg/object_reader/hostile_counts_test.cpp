// Counts read from a record are untrusted: a list is accepted only when every stream its items sit
// in can hold that many items at their shortest encoding, so a lying count never reserves more
// than the record could carry, and the reader stops with the count error.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/group.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/sort_entities_table.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::Streams;

// Zero bytes that give a stream spare bits, so a count passes the whole-record budget while the
// stream its items live in stays short.
void pad(test::FieldWriter& w, int bytes) {
  for (int i = 0; i < bytes; ++i) w.rc(0);
}

// What a case's reader left: the capacity of the list the count sized and how many items it holds.
struct ListOutcome {
  std::size_t capacity = 0;
  std::size_t size = 0;
};

struct HostileCase {
  const char* name;
  DxfVersion version;
  std::function<void(Streams&)> write;
  std::function<ListOutcome(DwgMergedReader&, DwgVersion)> read;
  std::string error_prefix;
};

void write_spline_head(Streams& s) {
  s.main.bl(1);  // control-point form
  s.main.bl(3);  // degree
  s.main.b(false);
  s.main.b(false);
  s.main.b(false);
  s.main.bd(0.0);
  s.main.bd(0.0);
}

void write_leader_head(Streams& s) {
  s.main.b(false);
  s.main.bs(3);
  s.main.bs(0);
}

void write_dictionary_head(Streams& s, std::int32_t count) {
  s.main.bl(count);
  s.main.bs(0);  // cloning
  s.main.rc(1);  // hard owner
}

// An R2018 MTEXT up to its column count, with dynamic columns of stored heights.
void write_mtext_up_to_columns(Streams& s, std::int32_t columns) {
  for (int i = 0; i < 3; ++i) s.main.bd3({0, 0, 1});
  for (int i = 0; i < 3; ++i) s.main.bd(1.0);
  s.main.bs(1);
  s.main.bs(1);
  s.main.bd(1.0);
  s.main.bd(1.0);
  s.texts().t("x");
  s.handles.h(0x11);
  s.main.bs(1);
  s.main.bd(1.0);
  s.main.b(false);
  s.main.bl(0);     // no background
  s.main.b(true);   // column block present
  s.main.bs(0);
  s.main.b(false);
  s.handles.h(0);
  s.main.bl(0);
  s.main.bd3({0, 0, 0});
  s.main.bd3({0, 0, 0});
  for (int i = 0; i < 4; ++i) s.main.bd(0.0);
  s.main.bs(2);  // dynamic columns
  s.main.bl(columns);
  s.main.bd(1.0);
  s.main.bd(0.5);
  s.main.b(false);  // heights stored
  s.main.b(false);
}

template <typename T>
ListOutcome outcome_of(const std::vector<T>& v) {
  return {v.capacity(), v.size()};
}

const std::vector<HostileCase>& hostile_cases() {
  static const std::vector<HostileCase> cases = {
      {"spline knots, count beyond the record", DxfVersion::AC1015,
       [](Streams& s) {
         write_spline_head(s);
         s.main.bl(0x7FFFFFFF);
         s.main.bl(0);
         s.main.b(false);
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_spline(r, DxfVersion::AC1015).knots); },
       "Invalid DWG array count 2147483647: "},
      {"spline knots that fit only at one bit each", DxfVersion::AC1015,
       [](Streams& s) {
         write_spline_head(s);
         s.main.bl(600);
         s.main.bl(0);
         s.main.b(false);
         pad(s.handles, 100);
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_spline(r, DxfVersion::AC1015).knots); },
       "Invalid DWG count 600: needs 2 main bits per item, "},
      {"spline weighted control points after real knots", DxfVersion::AC1015,
       [](Streams& s) {
         write_spline_head(s);
         s.main.bl(2);
         s.main.bl(300);
         s.main.b(true);
         s.main.bd(0.0);
         s.main.bd(1.0);
         pad(s.main, 100);  // 800 bits: room for 300 points at one bit, not at eight
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_spline(r, DxfVersion::AC1015).control_points); },
       "Invalid DWG count 300: needs 8 main bits per item, "},
      {"spline fit points", DxfVersion::AC1015,
       [](Streams& s) {
         s.main.bl(2);  // fit-point form
         s.main.bl(3);
         s.main.bd(0.0);
         s.main.bd3({0, 0, 0});
         s.main.bd3({0, 0, 0});
         s.main.bl(200);
         pad(s.main, 100);
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_spline(r, DxfVersion::AC1015).fit_points); },
       "Invalid DWG count 200: needs 6 main bits per item, "},
      {"leader points", DxfVersion::AC1015,
       [](Streams& s) {
         write_leader_head(s);
         s.main.bl(500);
         pad(s.handles, 100);
       },
       [](DwgMergedReader& r, DwgVersion f) { return outcome_of(read_leader(r, f, DxfVersion::AC1015).points); },
       "Invalid DWG count 500: needs 6 main bits per item, "},
      {"mtext column heights", DxfVersion::AC1032,
       [](Streams& s) {
         write_mtext_up_to_columns(s, 400);
         pad(s.handles, 100);
       },
       [](DwgMergedReader& r, DwgVersion f) {
         return outcome_of(read_mtext(r, f, DxfVersion::AC1032).column_heights);
       },
       "Invalid DWG count 400: needs 2 main bits per item, "},
      {"mline vertices with a full style", DxfVersion::AC1015,
       [](Streams& s) {
         s.main.bd(1.0);
         s.main.rc(0);
         s.main.bd3({0, 0, 0});
         s.main.bd3({0, 0, 1});
         s.main.bs(0);
         s.main.rc(255);  // lines in the style: each vertex holds 255 pairs of counts
         s.main.bs(40);
         pad(s.main, 1000);  // 40 vertices at one bit, not at 3 x 6 + 255 x 4 bits
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_mline(r).vertices); },
       "Invalid DWG count 40: needs 1038 main bits per item, "},
      {"block control entries", DxfVersion::AC1015,
       [](Streams& s) {
         s.main.bl(300);
         pad(s.main, 100);
         s.handles.h(0x1F);
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_block_control(r).entries); },
       "Invalid DWG count 300: needs 8 handle bits per item, "},
      {"block control entries, count beyond the record", DxfVersion::AC1015,
       [](Streams& s) { s.main.bl(0x7FFFFFFF); },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_block_control(r).entries); },
       "Invalid DWG array count 2147483647: "},
      {"block record owned handles", DxfVersion::AC1018,
       [](Streams& s) {
         s.main.t("B");
         s.main.b(false);  // table-entry flags: not from an xref
         s.main.bs(0);
         s.main.b(false);
         for (int i = 0; i < 4; ++i) s.main.b(false);
         s.main.b(true);  // loaded
         s.main.bl(300);
         s.main.bd3({0, 0, 0});
         s.main.t("");
         s.main.rc(0);
         s.main.t("");
         s.main.bl(0);
         pad(s.main, 100);
         for (int i = 0; i < 4; ++i) s.handles.h(0x20 + i);
       },
       [](DwgMergedReader& r, DwgVersion f) { return outcome_of(read_block_header(r, f).owned_entity_handles); },
       "Invalid DWG count 300: needs 8 handle bits per item, "},
      {"dictionary entries, names in the main stream", DxfVersion::AC1015,
       [](Streams& s) {
         write_dictionary_head(s, 300);
         pad(s.handles, 400);
       },
       [](DwgMergedReader& r, DwgVersion f) { return outcome_of(read_dictionary(r, f).entries); },
       "Invalid DWG count 300: needs 2 main bits per item, "},
      {"dictionary entries, handles short", DxfVersion::AC1015,
       [](Streams& s) {
         write_dictionary_head(s, 300);
         pad(s.main, 100);
       },
       [](DwgMergedReader& r, DwgVersion f) { return outcome_of(read_dictionary(r, f).entries); },
       "Invalid DWG count 300: needs 8 handle bits per item, 0 remain"},
      {"dictionary entries, names in the string stream", DxfVersion::AC1021,
       [](Streams& s) {
         write_dictionary_head(s, 300);
         s.text.t("A");
         pad(s.main, 100);
         pad(s.handles, 1);
       },
       [](DwgMergedReader& r, DwgVersion f) { return outcome_of(read_dictionary(r, f).entries); },
       "Invalid DWG count 300: needs 2 text bits per item, "},
      {"dictionary entries, count beyond the record", DxfVersion::AC1015,
       [](Streams& s) { write_dictionary_head(s, 0x7FFFFFFF); },
       [](DwgMergedReader& r, DwgVersion f) { return outcome_of(read_dictionary(r, f).entries); },
       "Invalid DWG array count 2147483647: "},
      {"group entities", DxfVersion::AC1015,
       [](Streams& s) {
         s.main.t("");
         s.main.bs(1);
         s.main.bs(1);
         s.main.bl(300);
         pad(s.main, 100);
         s.handles.h(0x30);
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_group(r).entity_handles); },
       "Invalid DWG count 300: needs 8 handle bits per item, "},
      {"sort table sort handles", DxfVersion::AC1015,
       [](Streams& s) {
         s.main.bl(300);
         s.main.h(0x40);
         pad(s.handles, 100);
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_sort_entities_table(r).entries); },
       "Invalid DWG count 300: needs 8 main bits per item, "},
      {"sort table entity handles", DxfVersion::AC1015,
       [](Streams& s) {
         s.main.bl(300);
         pad(s.main, 400);
         s.handles.h(0x1F);
       },
       [](DwgMergedReader& r, DwgVersion) { return outcome_of(read_sort_entities_table(r).entries); },
       "Invalid DWG count 300: needs 8 handle bits per item, "},
  };
  return cases;
}

TEST(HostileCounts, ListsAreRefusedBeforeAnyReservation) {
  for (const HostileCase& c : hostile_cases()) {
    SCOPED_TRACE(c.name);
    Streams s(c.version);
    c.write(s);
    DwgMergedReader r = s.reader();
    const auto start = std::chrono::steady_clock::now();
    const ListOutcome list = c.read(r, s.family());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(list.capacity, 0u);
    EXPECT_EQ(list.size, 0u);
    const std::string error = test::error_of(r);
    EXPECT_EQ(error.rfind(c.error_prefix, 0), 0u) << error;
  }
}

// The same shapes with honest counts read every item, so the guards refuse only what cannot fit.
TEST(HostileCounts, HonestCountsAtTheEdgeStillRead) {
  {
    SCOPED_TRACE("block control entries filling the handle stream");
    Streams s(DxfVersion::AC1015);
    s.main.bl(3);
    for (Handle h : {0x21, 0x22, 0x23, 0x1F, 0x20}) s.handles.h(h);
    DwgMergedReader r = s.reader();
    const BlockControlBody c = read_block_control(r);
    EXPECT_EQ(test::error_of(r), "");
    EXPECT_EQ(c.entries, (std::vector<Handle>{0x21, 0x22, 0x23}));
    EXPECT_EQ(c.paper_space_handle, 0x20u);
  }
  {
    SCOPED_TRACE("knots at their shortest encoding");
    Streams s(DxfVersion::AC1015);
    write_spline_head(s);
    s.main.bl(4);
    s.main.bl(1);
    s.main.b(false);
    for (int i = 0; i < 4; ++i) s.main.bd(0.0);  // two bits each
    s.main.bd3({0, 0, 0});
    DwgMergedReader r = s.reader();
    const SplineBody sp = read_spline(r, DxfVersion::AC1015);
    EXPECT_EQ(test::error_of(r), "");
    EXPECT_EQ(sp.knots.size(), 4u);
    EXPECT_EQ(sp.control_points.size(), 1u);
  }
  {
    SCOPED_TRACE("mtext column count of a layout that stores no heights");
    Streams s(DxfVersion::AC1032);
    // Type 1 columns carry only the count: a count far above what the record holds is kept.
    for (int i = 0; i < 3; ++i) s.main.bd3({0, 0, 1});
    for (int i = 0; i < 3; ++i) s.main.bd(1.0);
    s.main.bs(1);
    s.main.bs(1);
    s.main.bd(1.0);
    s.main.bd(1.0);
    s.text.t("x");
    s.handles.h(0x11);
    s.main.bs(1);
    s.main.bd(1.0);
    s.main.b(false);
    s.main.bl(0);
    s.main.b(true);
    s.main.bs(0);
    s.main.b(false);
    s.handles.h(0);
    s.main.bl(0);
    s.main.bd3({0, 0, 0});
    s.main.bd3({0, 0, 0});
    for (int i = 0; i < 4; ++i) s.main.bd(0.0);
    s.main.bs(1);
    s.main.bl(20);
    s.main.bd(1.0);
    s.main.bd(0.5);
    s.main.b(true);
    s.main.b(false);
    DwgMergedReader r = s.reader();
    const MTextBody m = read_mtext(r, s.family(), DxfVersion::AC1032);
    EXPECT_EQ(test::error_of(r), "");
    EXPECT_EQ(m.column_count, 20);
    EXPECT_TRUE(m.column_heights.empty());
  }
}

// A large record whose count claims far more items than it holds: the count guard of the whole
// record alone would let the list reserve tens of bytes per input bit.
TEST(HostileCounts, ReservationStaysWithinTheRecordSize) {
  Streams s(DxfVersion::AC1015);
  write_spline_head(s);
  s.main.bl(0);
  s.main.bl(400'000);
  s.main.b(false);
  pad(s.main, 64 * 1024);  // 524,288 bits, all zero: BD code 00 would need 66 bits per value
  DwgMergedReader r = s.reader();
  const SplineBody sp = read_spline(r, DxfVersion::AC1015);
  EXPECT_TRUE(sp.control_points.empty());
  EXPECT_LE(sp.control_points.capacity() * sizeof(Vector3), 64u * 1024u * 8u);
  EXPECT_EQ(test::error_of(r).rfind("Invalid DWG count 400000: needs 6 main bits per item, ", 0), 0u);
}

// The reactor lists of the common data, in whole framed records: an entity (LINE) and an object
// (DICTIONARY) whose reactor count fits the record at one bit but not at a handle per reactor.
TEST(HostileCounts, CommonDataReactorLists) {
  constexpr Handle kOwn = 0x2F;
  for (const bool entity : {true, false}) {
    SCOPED_TRACE(entity ? "entity" : "object");
    test::RecordSpec spec;
    spec.version = DxfVersion::AC1015;
    spec.type_code = entity ? 19 : 42;
    spec.main = [entity](test::FieldWriter& m, std::int64_t) {
      m.h(kOwn, 0);
      m.bs(0);  // no extended data
      if (entity) {
        m.b(false);  // no graphics
        m.bb(2);     // model space
      }
      m.bl(300);
      pad(m, 100);
    };
    spec.handles = [](test::FieldWriter& h) { h.h(0x10, 4); };
    const SharedBytes bytes = test::shared(test::build_record(spec));
    const DwgObjectReader objects(bytes, {{kOwn, 0}}, DxfVersion::AC1015);
    auto framed = objects.read_record_at(0);
    ASSERT_TRUE(framed.has_value()) << framed.error().text();
    auto& [type, reader] = *framed;
    const std::vector<Handle> reactors = entity ? objects.read_common_entity_data(reader, type).reactors
                                                : objects.read_common_non_entity_data(reader, type).reactors;
    EXPECT_TRUE(reactors.empty());
    EXPECT_EQ(reactors.capacity(), 0u);
    const std::string error = test::error_of(reader);
    EXPECT_EQ(error.rfind("Invalid DWG count 300: needs 8 handle bits per item, ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
