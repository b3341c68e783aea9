// Blobs of the data-storage section on hand-built segments: a record table names the blob of
// each handle; segments that name the same bytes again add nothing.
#include "io/dwg/acds/acds_data.hpp"

#include <gtest/gtest.h>

#include <memory>

#include <string_view>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using AcdsBytes = std::vector<std::uint8_t>;

void acds_put_le(AcdsBytes& b, std::size_t at, std::uint64_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void acds_append(AcdsBytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// A SAB blob: header text, some record bytes, the ASM terminator.
AcdsBytes acds_blob(char fill) {
  AcdsBytes b;
  b.reserve(64);  // g++ 12 takes the inserts into an empty vector for overflows
  acds_append(b, "ASM BinaryFile4");
  b.insert(b.end(), 12, static_cast<std::uint8_t>(fill));
  const std::uint8_t end[] = {0x0E, 3, 'E', 'n', 'd', 0x0E, 2, 'o', 'f', 0x0E, 3, 'A', 'S', 'M', 0x0D, 4, 'd', 'a', 't', 'a'};
  b.insert(b.end(), std::begin(end), std::end(end));
  return b;
}

// A data segment: signature, size, data start in 16-byte units, the (handle, offset) table, data.
AcdsBytes acds_segment(const std::vector<std::pair<Handle, std::uint32_t>>& table, const AcdsBytes& data) {
  const std::size_t units = (48 + 20 * table.size() + 15) / 16 + 1;
  AcdsBytes s(16 * units);
  const std::uint8_t sig[] = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
  std::copy(std::begin(sig), std::end(sig), s.begin());
  acds_put_le(s, 16, s.size() + data.size(), 8);
  acds_put_le(s, 36, units, 4);
  for (std::size_t i = 0; i < table.size(); ++i) {
    acds_put_le(s, 48 + 20 * i, 20, 4);
    acds_put_le(s, 48 + 20 * i + 8, table[i].first, 4);
    acds_put_le(s, 48 + 20 * i + 16, table[i].second, 4);
  }
  s.insert(s.end(), data.begin(), data.end());
  return s;
}

TEST(AcdsRecordBlobs, TableNamesEachHandlesBlob) {
  const AcdsBytes a = acds_blob('a'), b = acds_blob('b');
  AcdsBytes data = a;
  data.insert(data.end(), b.begin(), b.end());
  const auto blobs = extract_acds_record_blobs(acds_segment({{0x10, 0}, {0x11, static_cast<std::uint32_t>(a.size())}}, data), {});
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[0], (AcdsRecordBlob{0x10, a}));
  EXPECT_EQ(blobs[1], (AcdsRecordBlob{0x11, b}));

  // A header cut by the end of its record's range belongs to no record.
  const auto cut = extract_acds_record_blobs(acds_segment({{0x10, 0}, {0x11, 4}}, data), {});
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].first, 0x11u);
}

// Segments whose tables all name the same bytes once copied the blob for each of them: a
// damaged section of n bytes could cost n * n (a fuzzing find, with the hang it caused).
TEST(AcdsRecordBlobs, OverlappingSegmentsTakeEachBlobOnce) {
  const AcdsBytes a = acds_blob('a');
  AcdsBytes section;
  for (int i = 0; i < 2000; ++i) {
    AcdsBytes s = acds_segment({{0x10, 0}, {0x11, 0}}, {});
    acds_put_le(s, 16, 0xFFFFFFFF, 8);  // each runs to the end of the section
    section.insert(section.end(), s.begin(), s.end());
  }
  section.insert(section.end(), a.begin(), a.end());
  const auto blobs = extract_acds_record_blobs(section, {0x10, 0x11});
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(blobs[0].second, a);
}

// A header whose terminator lies past the next header would take that blob in with its own; with
// many such headers the copies grew as n * n (a fuzzing find). A blob ends before the next header.
TEST(AcdsRecordBlobs, BlobsNeverNest) {
  AcdsBytes data;
  acds_append(data, "ASM BinaryFile4 damaged");
  const auto damaged = static_cast<std::uint32_t>(data.size());
  const AcdsBytes b = acds_blob('b');
  data.insert(data.end(), b.begin(), b.end());
  // The damaged header's range runs to the end: it gets nothing rather than both.
  EXPECT_TRUE(extract_acds_record_blobs(acds_segment({{0x11, 0}, {0x10, 0}}, data), {}).empty());
  const auto blobs = extract_acds_record_blobs(acds_segment({{0x10, 0}, {0x11, damaged}}, data), {});
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(blobs[0], (AcdsRecordBlob{0x11, b}));
}

// Blobs found by pattern go to the flagged modeler entities in ascending handle order, whatever
// the drawing order; entities without the flag or of other kinds are not listed.
TEST(AcdsOrder, FlaggedModelerEntitiesByHandle) {
  document::CadDocument doc;
  const auto add = [&](document::EntityPtr e, Handle h, bool flagged) {
    e->set_handle(h);
    e->common_mut().has_ds_data = flagged;
    doc.add_entity(std::move(e));
  };
  add(std::make_shared<entities::Solid3D>(), 0x2A5, true);
  add(std::make_shared<entities::Solid3D>(), 0x1F0, true);
  add(std::make_shared<entities::Solid3D>(), 0x300, false);
  add(std::make_shared<entities::Line>(), 0x100, true);
  add(std::make_shared<entities::Region>(), 0x2A0, true);
  doc.acds_pending_handles = acis_entity_order(doc);
  EXPECT_EQ(doc.acds_pending_handles, (std::vector<Handle>{0x1F0, 0x2A0, 0x2A5}));
  EXPECT_EQ(attach_acds_sab_blobs(doc, {acds_blob('a'), acds_blob('b')}), 2u);
  EXPECT_TRUE(doc.acds_pending_handles.empty());
  const auto sab_of = [&](Handle h) { return static_cast<const entities::Solid3D&>(*doc.get_entity(h)).acis.sab_data; };
  EXPECT_EQ(sab_of(0x1F0), acds_blob('a'));
  EXPECT_EQ(static_cast<const entities::Region&>(*doc.get_entity(0x2A0)).acis.sab_data, acds_blob('b'));
  EXPECT_TRUE(sab_of(0x2A5).empty());
}

// Data the file holds is never replaced: on either route only the entities that wait for
// data-storage data take a blob; a solid with its own modeler text keeps it.
TEST(AcdsOrder, OnlyWaitingEntitiesTakeBlobs) {
  const auto build = [](document::CadDocument& doc) {
    const auto add = [&](Handle h, bool flagged) {
      auto e = std::make_shared<entities::Solid3D>();
      e->set_handle(h);
      e->common_mut().has_ds_data = flagged;
      if (!flagged) e->acis.sat_text = "own modeler text";
      doc.add_entity(std::move(e));
    };
    add(0x40, false);
    add(0x41, true);
    add(0x42, false);
  };
  const auto solid = [](const document::CadDocument& doc, Handle h) {
    return static_cast<const entities::Solid3D&>(*doc.get_entity(h)).acis;
  };
  const auto expect_own_kept = [&](const document::CadDocument& doc) {
    for (const Handle h : {Handle{0x40}, Handle{0x42}}) {
      SCOPED_TRACE(h);
      EXPECT_EQ(solid(doc, h).sat_text, "own modeler text");
      EXPECT_TRUE(solid(doc, h).sab_data.empty());
    }
  };
  {
    SCOPED_TRACE("order route, waiting list not yet made");
    document::CadDocument doc;
    build(doc);
    EXPECT_EQ(attach_acds_sab_blobs(doc, {acds_blob('a'), acds_blob('b'), acds_blob('c')}), 1u);
    EXPECT_EQ(solid(doc, 0x41).sab_data, acds_blob('a'));
    expect_own_kept(doc);
  }
  {
    SCOPED_TRACE("record route, blobs keyed by every handle");
    document::CadDocument doc;
    build(doc);
    EXPECT_EQ(attach_acds_record_blobs(doc, {{0x40, acds_blob('a')}, {0x41, acds_blob('b')}, {0x42, acds_blob('c')}}),
              1u);
    EXPECT_EQ(solid(doc, 0x41).sab_data, acds_blob('b'));
    expect_own_kept(doc);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
