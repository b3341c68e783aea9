/*
 * Runs a builder's catalogue and record pass over hand-made records and checks what gets
 * committed. Small factories make the records, and most of them can cut a body short so that its
 * decode fails. PassRun lays the records end to end as object data, runs both passes and keeps the
 * document and the run for the checks. Good lines must reach the document, sub-entities and
 * polylines must wait in the pending lists, and failed records must leave nothing but a skip count
 * and diagnostics, whatever the number of threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "entities/line.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::EntityRecord;
using test::FieldWriter;

// Runs the catalogue and the record pass of a builder over the given records, one after the other
// in the object data.
struct PassRun {
  document::CadDocument doc = document::CadDocument::bare();
  DwgBuildVisitor visitor;
  // Both are optional because they can be built only once the records are laid out, and the run
  // needs the builder to exist first.
  std::optional<DwgDocumentBuilder> builder;
  std::optional<BuildRun> run;

  void build(const std::vector<EntityRecord>& records, std::size_t threads) {
    std::vector<std::uint8_t> data;
    HandleMap offsets;
    std::vector<std::pair<Handle, std::uint64_t>> map;
    for (const EntityRecord& rec : records) {
      // The offset is taken before the bytes are appended, so it points at the start of the
      // record. The same pairs are kept in two forms, one for the reader and one for the builder.
      offsets[rec.handle] = static_cast<std::int64_t>(data.size());
      map.emplace_back(rec.handle, data.size());
      const auto bytes = test::entity_record_bytes(rec);
      data.insert(data.end(), bytes.begin(), bytes.end());
    }
    doc.header.model_space_block_record_handle = 0x1F;
    doc.header.paper_space_block_record_handle = 0x1E;
    // The factories below set no version, so the default of EntityRecord has to agree with the
    // release named here.
    builder.emplace(DwgObjectReader(test::shared(data), map, DxfVersion::AC1015), offsets);
    builder->set_thread_hint(threads);
    run.emplace(BuildRun{*builder, doc, visitor});
    for (const EntityRecord& rec : records) run->handles.push_back(rec.handle);
    // The passes get the handles in ascending order, which need not be the order of the data.
    std::sort(run->handles.begin(), run->handles.end());
    run->run_catalogue();
    run->run_record_pass();
  }
};

// Makes a 3D vertex whose x equals its own handle, so that a test can tell whether a point ended
// up with the right record. The truncated form has no point.
EntityRecord vertex(Handle own, Handle owner, bool truncated = false) {
  EntityRecord rec;
  rec.stored_type = 11;
  rec.handle = own;
  rec.common.mode = 0;
  rec.common.owner = owner;
  rec.body = [own, truncated](FieldWriter& m, FieldWriter&) {
    m.rc(0);
    if (!truncated) m.bd3({static_cast<double>(own), 0, 0});
  };
  return rec;
}

EntityRecord attribute(Handle own, Handle owner, bool truncated = false) {
  EntityRecord rec;
  rec.stored_type = 2;
  rec.handle = own;
  rec.common.mode = 0;
  rec.common.owner = owner;
  rec.body = [truncated](FieldWriter& m, FieldWriter& t) {
    // With every bit set the optional text fields are left out, and just the insertion point,
    // extrusion, thickness, height and value follow.
    m.rc(0xFF);
    m.rd2({0, 0});
    m.be({0, 0, 1});
    m.bt(0);
    m.rd(1.0);
    t.t("v");
    // The cut comes after the text data, so the decode fails with part of the attribute already
    // read.
    if (truncated) return;
    t.t("TAG");
    m.bs(0);
    m.rc(0);
  };
  rec.handles = [](FieldWriter& h) { h.h(0, 5); };
  return rec;
}

EntityRecord polyline(Handle own, bool truncated = false) {
  EntityRecord rec;
  rec.stored_type = 16;
  rec.handle = own;
  rec.body = [truncated](FieldWriter& m, FieldWriter&) {
    m.rc(0);
    if (!truncated) m.rc(1);
  };
  return rec;
}

EntityRecord seqend(Handle own, Handle owner) {
  EntityRecord rec;
  rec.stored_type = 6;
  rec.handle = own;
  rec.common.mode = 0;
  rec.common.owner = owner;
  return rec;
}

EntityRecord line(Handle own, bool truncated = false) {
  EntityRecord rec;
  rec.stored_type = 19;
  rec.handle = own;
  // Extended data for application 0x12, which must reach the document as raw bytes.
  rec.common.extended_data = {{0x12, {1, 2, 3}}};
  rec.body = [truncated](FieldWriter& m, FieldWriter&) {
    m.b(true);
    m.rd(1);
    m.dd(2, 1);
    // The cut leaves the x values readable and the y values missing.
    if (truncated) return;
    m.rd(3);
    m.dd(4, 3);
    m.bt(0);
    m.be({0, 0, 1});
  };
  return rec;
}

// Records of one polyline with its vertices spread over two chunks, a SEQEND, attributes of an
// insert, lines, and one failing record of each pending kind.
std::vector<EntityRecord> mixed_records() {
  std::vector<EntityRecord> out;
  out.push_back(polyline(0x100));
  out.push_back(polyline(0x101, true));
  // Handles 0x1000 to 0x1257, of which two fail, so 598 vertices remain.
  for (Handle h = 0x1000; h < 0x1000 + 600; ++h) out.push_back(vertex(h, 0x100, h == 0x1005 || h == 0x1200));
  out.push_back(seqend(0x2000, 0x100));
  // No record has handle 0x300; attributes are filed under their owner whether or not it is in the
  // data.
  out.push_back(attribute(0x2001, 0x300));
  out.push_back(attribute(0x2002, 0x300, true));
  out.push_back(attribute(0x2003, 0x300));
  out.push_back(line(0x2004));
  out.push_back(line(0x2005, true));
  out.push_back(line(0x2006));
  return out;
}

TEST(DwgRecordCommit, FailedRecordsLeaveNoPendingItemsAndOrderIsKept) {
  PassRun p;
  p.build(mixed_records(), 1);
  const BuildRun& run = *p.run;
  EXPECT_EQ(run.skipped_entity_records, 5u);

  // Polylines: the failed one is gone.
  ASSERT_EQ(run.entity_state.pending_polylines.size(), 1u);
  EXPECT_EQ(run.entity_state.pending_polylines[0].first, 0x100u);

  // Vertices of both chunks under their owner, in record order, without the failed ones.
  const auto& vertices = run.entity_state.pending_vertices.at(0x100);
  ASSERT_EQ(vertices.size(), 598u);
  Handle previous = 0;
  for (const PendingVertex& v : vertices) {
    const auto& v3 = std::get<PendingVertex3D>(v);
    // Strictly rising handles prove the order and rule out duplicates at once.
    EXPECT_GT(v3.handle, previous);
    EXPECT_NE(v3.handle, 0x1005u);
    EXPECT_NE(v3.handle, 0x1200u);
    EXPECT_EQ(v3.vertex.point.x, static_cast<double>(v3.handle));
    previous = v3.handle;
  }
  EXPECT_EQ(run.entity_state.seqend_handles.at(0x100), 0x2000u);

  const auto& attributes = run.attribute_state.pending_attributes.at(0x300);
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0].common.handle, 0x2001u);
  EXPECT_EQ(attributes[1].common.handle, 0x2003u);

  // Only the two good lines reach the document, with their raw extended data.
  ASSERT_EQ(p.doc.entities.size(), 2u);
  EXPECT_EQ(p.doc.entities[0]->handle(), 0x2004u);
  EXPECT_EQ(p.doc.entities[1]->handle(), 0x2006u);
  // The index gives the position in entities. The failed 0x2005 takes up no place, so 0x2006 is at
  // 1.
  EXPECT_EQ(p.doc.entity_index.at(0x2006), 1u);
  // Pending items do not count as committed, just the two lines.
  EXPECT_EQ(run.committed_records, 2u);
  const auto& chunks = p.doc.entities[0]->common().xdata().raw_chunks;
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].application, 0x12u);
  EXPECT_EQ(chunks[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  // Sub-entity owners are recorded only with the raw-records switch.
  EXPECT_TRUE(p.doc.builder_handle_links.empty());
}

TEST(DwgRecordCommit, ThreadCountDoesNotChangeThePendingLists) {
  PassRun one, eight;
  one.build(mixed_records(), 1);
  eight.build(mixed_records(), 8);
  // Flattens vertices, then attributes, into one list, so that a difference in order fails the
  // comparison as well as a missing item.
  auto handles = [](const BuildRun& run) {
    std::vector<Handle> out;
    for (const PendingVertex& v : run.entity_state.pending_vertices.at(0x100))
      out.push_back(std::get<PendingVertex3D>(v).handle);
    for (const auto& a : run.attribute_state.pending_attributes.at(0x300)) out.push_back(a.common.handle);
    return out;
  };
  EXPECT_EQ(handles(*one.run), handles(*eight.run));
}

// The switch is read from the environment, so it is set before the build and cleared right after
// it, keeping it from other tests in this process.
TEST(DwgRecordCommit, RawRecordsSwitchRecordsSubEntityOwners) {
  ::setenv("DREVANTO_RAW_ALL", "1", 1);
  PassRun p;
  p.build(mixed_records(), 1);
  ::unsetenv("DREVANTO_RAW_ALL");
  const auto& links = p.doc.builder_handle_links;
  ASSERT_NE(links.find(0x1000), nullptr);
  EXPECT_EQ(*links.find(0x1000), 0x100u);
  EXPECT_EQ(*links.find(0x2000), 0x100u);
  EXPECT_EQ(*links.find(0x2003), 0x300u);
  // Failed records must leave no link either.
  EXPECT_EQ(links.find(0x1005), nullptr);
  EXPECT_EQ(links.find(0x2002), nullptr);
  // Vertices, the SEQEND and the two good attributes; the polylines and lines add no link.
  EXPECT_EQ(links.size(), 598u + 1u + 2u);
}

// Records large enough to be decoded ahead of their batches, a failing one among them, land where
// their handles put them: the same entities, pending lists and diagnostics, in the same order,
// on one thread, two (one record ahead, the others in their batches) or eight, over several
// batches.
TEST(DwgRecordCommit, RecordsDecodedAheadKeepTheirPlace) {
  // Swaps the small extended data of a line for five blocks of 30000 bytes, which makes the record
  // about 150 kB. The old entry must be cleared first, or six chunks would come out.
  const auto heavy = [](Handle own, bool truncated) {
    EntityRecord rec = line(own, truncated);
    rec.common.extended_data.clear();
    for (std::uint8_t k = 0; k < 5; ++k)
      rec.common.extended_data.push_back({Handle{0x12} + k, std::vector<std::uint8_t>(30000, k)});
    return rec;
  };
  std::vector<EntityRecord> records;
  records.push_back(heavy(0x0F0, false));
  records.push_back(polyline(0x100));
  for (Handle h = 0x1000; h < 0x1000 + 20000; ++h) {
    records.push_back(vertex(h, 0x100, h == 0x1005));
    // This failing record lies in the middle of the data, but its handle sorts it after the last
    // vertex, 0x5E1F.
    if (h == 0x3000) records.push_back(heavy(0x100000, true));  // handles need not follow the data
  }
  records.push_back(heavy(0x100001, false));
  records.push_back(line(0x100002));
  records.push_back(heavy(0x100003, false));

  PassRun one, two, eight;
  one.build(records, 1);
  two.build(records, 2);
  eight.build(records, 8);
  // Joins entities with their chunk counts, vertex handles and diagnostic messages in order, so a
  // record that lands in the wrong place changes the result.
  const auto summary = [](const PassRun& p) {
    std::vector<std::string> out;
    for (const auto& e : p.doc.entities)
      out.push_back(std::to_string(e->handle()) + ":" + std::to_string(e->common().xdata().raw_chunks.size()));
    for (const PendingVertex& v : p.run->entity_state.pending_vertices.at(0x100))
      out.push_back(std::to_string(std::get<PendingVertex3D>(v).handle));
    for (const auto& d : p.run->diagnostics) out.push_back(d.message);
    return out;
  };
  // The run on one thread is the reference for the other two.
  const auto expected = summary(one);
  EXPECT_EQ(summary(two), expected);
  EXPECT_EQ(summary(eight), expected);
  ASSERT_EQ(one.doc.entities.size(), 4u);
  EXPECT_EQ(one.doc.entities[0]->handle(), 0x0F0u);
  EXPECT_EQ(one.doc.entities[3]->handle(), 0x100003u);
  EXPECT_EQ(one.doc.entities[3]->common().xdata().raw_chunks.size(), 5u);
  EXPECT_EQ(eight.run->skipped_entity_records, 2u);
}

}  // namespace
}  // namespace drevanto::io::dwg
