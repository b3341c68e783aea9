// The runs of blocks, the OBJECTS section and the nodes of large constraint groups are
// formatted in parts on the pool and joined: the text, the invented handles, the report and the
// errors must be those of writing one record after another.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/entities/extra_handles.hpp"
#include "io/dxf/writer/section_writer/objects_section.hpp"
#include "io/dxf/writer/section_writer/tables_section.hpp"
#include "objects/all.hpp"
#include "parallel/pool.hpp"
#include "xdata/extended_data.hpp"
#include "support/dxf_scan.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

struct SectionsWritten {
  std::string text;
  std::string error;
  Handle next_invented = 0;
  std::string left_out;  // "handle:reason;" per object left out
};

SectionsWritten write_sections(const document::CadDocument& doc, bool parallel, std::size_t limit,
                               DxfVersion version = DxfVersion::AC1032, std::size_t parts_ahead = SIZE_MAX) {
  SectionsWritten out;
  DxfTextWriter w(out.text);
  w.track_references();
  w.set_size_limit(limit);
  w.set_parts_ahead_bytes(parts_ahead);
  DxfSectionWriter s = build_section_writer(w, doc, version);
  s.parallel_lists = parallel;
  WriteResult r = write_blocks_section(s, doc);
  if (r) r = write_entities_section(s, doc);
  if (r) r = write_objects_section(s, doc);
  if (!r) out.error = r.error().message();
  if (r) w.clear_dangling_references();
  out.next_invented = s.next_invented_handle;
  for (const auto& o : s.left_out_objects) out.left_out += std::to_string(o.handle) + ":" + o.reason + ";";
  return out;
}

// A polyline whose VERTEX and SEQEND records take invented handles.
entities::Polyline2D polyline_in(Handle owner, std::size_t vertices) {
  entities::Polyline2D p;
  p.common.owner = owner;
  for (std::size_t i = 0; i < vertices; ++i) {
    entities::Vertex2D v;
    v.location = {static_cast<double>(i), 2.0, 0.0};
    p.vertices.push_back(v);
  }
  return p;
}

entities::Line line_in(Handle owner, double x) {
  entities::Line e;
  e.common.owner = owner;
  e.start = {x, 0, 0};
  e.end = {x, 1, 0};
  return e;
}

Handle add_block(document::CadDocument& doc, std::string name) {
  tables::BlockRecord b;
  b.name = std::move(name);
  b.handle = doc.allocate_handle();
  b.block_entity_handle = doc.allocate_handle();
  b.block_end_handle = doc.allocate_handle();
  const Handle h = b.handle;
  doc.block_records.insert_or_replace(std::move(b));
  return h;
}

// Blocks of a few entities each, a few with lists long enough to be cut over several parts, a
// paper-space layout among them, and objects: xrecords, draw-order tables that keep their sort
// handles or are renumbered from the invented ones, raw records left out, and a few objects that
// fill a part on their own.
document::CadDocument drawing(std::size_t blocks, std::size_t xrecords) {
  document::CadDocument doc;
  for (std::size_t i = 0; i < blocks; ++i) {
    const Handle b = add_block(doc, (i == blocks / 2 ? "*Paper_Space7" : "B") + std::to_string(i));
    const std::size_t listed = i == 3 ? 1000 : i == blocks / 3 ? 5000 : i == blocks / 3 + 1 ? 257 : 12;
    for (std::size_t k = 0; k < listed; ++k) {
      if (k % 4 == 0) doc.add_entity(polyline_in(b, 1 + (i + k) % 3));
      else doc.add_entity(line_in(b, static_cast<double>(k)));
    }
    // The long lists also name records the drawing does not hold, which are skipped.
    if (listed >= 1000) {
      std::vector<Handle>& list = doc.block_records.get_mut((i == blocks / 2 ? "*Paper_Space7" : "B") + std::to_string(i))->entity_handles;
      for (std::size_t k = 0; k < 5; ++k)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(k * list.size() / 5), 0xF00000 + i * 8 + k);
    }
  }
  objects::Dictionary root;
  root.handle = doc.allocate_handle();
  doc.header.named_objects_dictionary_handle = root.handle;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  const Handle first_line = doc.add_entity(line_in(model, -1));
  for (std::size_t i = 0; i < xrecords; ++i) {
    const Handle h = doc.allocate_handle();
    if (i % 500 == 7) {
      objects::SortEntitiesTable t;
      t.handle = h;
      t.owner = root.handle;
      t.block_owner_handle = model;
      // Every other table keeps its sort handles (free ones below the seed); the rest name 0
      // and are renumbered from the invented handles.
      const bool keep = i % 1000 != 7;
      (void)t.add_entry(first_line, keep ? doc.allocate_handle() : 0);
      (void)t.add_entry(first_line + 1, keep ? doc.allocate_handle() : 0);
      doc.objects.insert_or_assign(h, objects::ObjectBox(t));
    } else if (i % 1000 == 500) {
      // Heavier than a part of ordinary objects: a table's content and a long xrecord.
      objects::TableContent t;
      t.handle = h;
      t.owner = root.handle;
      t.data.rows.resize(3);
      for (auto& row : t.data.rows) row.cells.resize(40);
      doc.objects.insert_or_assign(h, objects::ObjectBox(t));
      objects::XRecord x;
      x.handle = doc.allocate_handle();
      x.owner = root.handle;
      for (int k = 0; k < 3000; ++k) x.entries.push_back(objects::XRecordEntry::make_double(40, k));
      root.entries.push_back({"L" + std::to_string(i), x.handle});
      doc.objects.insert_or_assign(x.handle, objects::ObjectBox(x));
    } else if (i % 700 == 3) {
      objects::StoredRecordObject raw;
      raw.handle = h;
      raw.owner = root.handle;
      raw.dxf_name = "DWG_OBJ_500";
      raw.raw_record = std::make_shared<entities::RawRecord>();
      doc.objects.insert_or_assign(h, objects::ObjectBox(raw));
    } else {
      objects::XRecord x;
      x.handle = h;
      x.owner = root.handle;
      x.entries.push_back(objects::XRecordEntry::make_double(40, static_cast<double>(i) / 7.0));
      root.entries.push_back({"X" + std::to_string(i), h});
      doc.objects.insert_or_assign(h, objects::ObjectBox(x));
    }
  }
  doc.objects.insert_or_assign(root.handle, objects::ObjectBox(root));
  return doc;
}

TEST(ParallelSections, BlockRunsAndObjectsInPartsGiveTheSequentialBytes) {
  if (parallel::thread_count() < 2) GTEST_SKIP() << "one thread: everything is written in place";
  // Above the floors of both (4,096 entities in a run of blocks, 1,024 objects).
  const document::CadDocument doc = drawing(600, 5000);
  const SectionsWritten whole = write_sections(doc, false, SIZE_MAX);
  ASSERT_TRUE(whole.error.empty()) << whole.error;
  const std::size_t entities_at = whole.text.find("\r\nENTITIES\r\n");
  const std::size_t objects_at = whole.text.find("\r\nOBJECTS\r\n");
  ASSERT_NE(objects_at, std::string::npos);
  struct Case {
    const char* name;
    std::size_t limit;
    std::size_t parts_ahead = SIZE_MAX;  // bytes of text the parts may hold ahead
  };
  const Case cases[] = {
      {"blocks and objects", SIZE_MAX},
      {"the size limit passed among the blocks", entities_at / 2},
      {"the size limit passed among the objects", (objects_at + whole.text.size()) / 2},
      {"blocks and objects, the fewest parts ahead", SIZE_MAX, 1},
      {"the size limit passed among the objects, the fewest parts ahead", (objects_at + whole.text.size()) / 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SectionsWritten one = write_sections(doc, false, c.limit);
    const SectionsWritten parts = write_sections(doc, true, c.limit, DxfVersion::AC1032, c.parts_ahead);
    EXPECT_EQ(parts.error, one.error);
    EXPECT_EQ(parts.text.size(), one.text.size());
    EXPECT_TRUE(parts.text == one.text);
    EXPECT_EQ(parts.next_invented, one.next_invented);
    EXPECT_EQ(parts.left_out, one.left_out);
    EXPECT_EQ(one.error.empty(), c.limit == SIZE_MAX);
  }
  // Both ways cut the long lists over several parts: every block is written once, in its order,
  // with its own entities inside it.
  const ::drevanto::testing::DxfScan scan = ::drevanto::testing::scan_dxf(whole.text);
  ASSERT_TRUE(scan.ok()) << scan.error;
  std::map<std::string, std::size_t> ends;
  for (const ::drevanto::testing::DxfRecord& r : scan.records)
    if (r.type == "ENDBLK") ++ends[r.block];
  std::vector<std::string> names;
  for (const auto& [key, b] : doc.block_records) {
    names.push_back(b.name);
    EXPECT_EQ(ends[b.name], 1u) << b.name;
    if (b.is_model_space() || b.name == "*Paper_Space") continue;
    std::size_t held = 0;
    if (const auto it = scan.entities.find(::drevanto::testing::block_container(b.name)); it != scan.entities.end())
      for (const auto& [kind, n] : it->second) held += kind == "VERTEX" || kind == "SEQEND" ? 0 : n;
    const auto in_drawing = [&](Handle h) { return doc.get_entity(h) != nullptr; };
    EXPECT_EQ(held, static_cast<std::size_t>(std::ranges::count_if(b.entity_handles, in_drawing))) << b.name;
  }
  EXPECT_EQ(scan.block_names, names);
  // What the parts must keep: draw-order handles renumbered past the sub-records' ones, and raw
  // records left out.
  EXPECT_GT(whole.next_invented, compute_max_handle(doc) + count_entity_extra_handles(doc, DxfVersion::AC1032));
  EXPECT_FALSE(whole.left_out.empty());
}

// A table of block records whose previews pass the floor is formatted in parts: the same text, and
// the same error where the size limit is passed among its records, as one record after another.
TEST(ParallelSections, BlockRecordsWithLargePreviewsInPartsGiveTheSequentialBytes) {
  if (parallel::thread_count() < 2) GTEST_SKIP() << "one thread: everything is written in place";
  document::CadDocument doc;
  std::vector<Handle> inserts;
  for (std::size_t i = 0; i < 300; ++i) {
    const Handle b = add_block(doc, "P" + std::to_string(i));
    tables::BlockRecord& record = *doc.block_records.get_mut("P" + std::to_string(i));
    // Previews of every length around the 127 bytes of a 310 pair, none for a few.
    record.preview_data.resize(i % 10 == 0 ? 0 : 900 + (i * 37) % 300);
    for (std::size_t k = 0; k < record.preview_data.size(); ++k)
      record.preview_data[k] = static_cast<std::uint8_t>(k * 7 + i);
    // References to inserts the drawing holds, and to one it does not (left out).
    if (i % 3 == 0) {
      entities::Insert insert;
      insert.common.owner = doc.block_records.get("*Model_Space")->handle;
      insert.block_name = record.name;
      inserts.push_back(doc.add_entity(insert));
      record.insert_handles = {inserts.back(), 0xE00000 + i};
    }
    (void)b;
  }
  const auto tables_text = [&](bool parallel, std::size_t limit) {
    std::string text;
    DxfTextWriter w(text);
    w.track_references();
    w.set_size_limit(limit);
    DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
    s.parallel_lists = parallel;
    const WriteResult r = write_tables_section(s, doc);
    if (r) w.clear_dangling_references();
    return std::pair{text, r ? std::string() : r.error().message()};
  };
  const auto [whole, whole_error] = tables_text(false, SIZE_MAX);
  ASSERT_TRUE(whole_error.empty()) << whole_error;
  ASSERT_GT(whole.size(), 512u * 1024);
  for (const std::size_t limit : {SIZE_MAX, whole.size() / 2, whole.size() - 100}) {
    SCOPED_TRACE(limit);
    const auto [one, one_error] = tables_text(false, limit);
    const auto [parts, parts_error] = tables_text(true, limit);
    EXPECT_EQ(parts_error, one_error);
    EXPECT_EQ(parts.size(), one.size());
    EXPECT_TRUE(parts == one);
    EXPECT_EQ(one_error.empty(), limit == SIZE_MAX);
  }
  const ::drevanto::testing::DxfScan scan = ::drevanto::testing::scan_dxf(whole + "0\r\nEOF\r\n");
  std::size_t records = 0;
  for (const ::drevanto::testing::DxfRecord& r : scan.records) records += r.type == "BLOCK_RECORD" ? 1 : 0;
  EXPECT_EQ(records, doc.block_records.size());
}

// Constraint groups of the given node counts, of several kinds of node, some naming geometry the
// drawing does not hold (mended to 0 afterwards), each with extended data, and `neighbours`
// xrecords before each group and after the last.
document::CadDocument constrained_drawing(std::vector<std::size_t> groups, std::size_t neighbours = 0) {
  document::CadDocument doc;
  objects::Dictionary root;
  root.handle = doc.allocate_handle();
  doc.header.named_objects_dictionary_handle = root.handle;
  const auto add_xrecords = [&] {
    for (std::size_t i = 0; i < neighbours; ++i) {
      objects::XRecord x;
      x.handle = doc.allocate_handle();
      x.owner = root.handle;
      x.entries.push_back(objects::XRecordEntry::make_double(40, static_cast<double>(i) / 7.0));
      root.entries.push_back({"X" + std::to_string(x.handle), x.handle});
      doc.objects.insert_or_assign(x.handle, objects::ObjectBox(x));
    }
  };
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  const Handle line = doc.add_entity(line_in(model, 0));
  for (const std::size_t nodes : groups) {
    add_xrecords();
    objects::AssocConstraintGroupData g;
    g.nodes.emplace_back();  // the first node, without a class name
    for (std::size_t i = 0; i < nodes; ++i) {
      objects::AssocConstraintNode& n = g.nodes.emplace_back();
      n.node_id = static_cast<std::uint32_t>(i + 1);
      g.add_connection(n, static_cast<std::uint32_t>(i));
      g.add_connection(n, static_cast<std::uint32_t>(i + 2));
      if (i % 3 == 0) {
        n.class_name = "AcGeomConstraint";
        n.payload.kind = objects::ConstraintNodeKind::GeometricConstraint;
        n.payload.base_value = static_cast<std::uint32_t>(i);
      } else {
        n.class_name = "AcConstrainedLine";
        n.payload.kind = objects::ConstraintNodeKind::ConstrainedLine;
        n.payload.geometry_handle = i % 7 == 1 ? line + 0x100000 + i : line;
        g.add_point(n.payload, {static_cast<double>(i) / 3.0, 1.0, 0.0});
        g.add_point(n.payload, {2.0, static_cast<double>(i), 0.0});
      }
    }
    objects::AssociativeObject o;
    o.handle = doc.allocate_handle();
    o.owner = root.handle;
    o.dxf_name = "ACDBASSOC2DCONSTRAINTGROUP";
    o.class_name = "AcDbAssoc2dConstraintGroup";
    o.data = std::move(g);
    root.entries.push_back({"G" + std::to_string(o.handle), o.handle});
    // Written after the record's last node.
    xdata::ExtendedData x;
    x.add_record({"ACAD", {xdata::XDataValue::string("nodes " + std::to_string(nodes))}});
    doc.extended_data.insert_or_assign(o.handle, std::move(x));
    doc.objects.insert_or_assign(o.handle, objects::ObjectBox(std::move(o)));
  }
  add_xrecords();
  doc.objects.insert_or_assign(root.handle, objects::ObjectBox(root));
  return doc;
}

TEST(ParallelSections, ALargeConstraintGroupInPartsGivesTheSequentialBytes) {
  if (parallel::thread_count() < 2) GTEST_SKIP() << "one thread: everything is written in place";
  const document::CadDocument doc = constrained_drawing({5000});
  // Both node layouts: the older leads each node with its class name and the group's handle.
  for (const DxfVersion version : {DxfVersion::AC1032, DxfVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(version));
    const SectionsWritten whole = write_sections(doc, false, SIZE_MAX, version);
    ASSERT_TRUE(whole.error.empty()) << whole.error;
    const std::size_t nodes_at = whole.text.find("AcConstrainedLine");
    ASSERT_NE(nodes_at, std::string::npos);
    for (const std::size_t limit : {SIZE_MAX, (nodes_at + whole.text.size()) / 2}) {
      const SectionsWritten one = write_sections(doc, false, limit, version);
      const SectionsWritten parts = write_sections(doc, true, limit, version);
      EXPECT_EQ(parts.error, one.error);
      EXPECT_EQ(one.error.empty(), limit == SIZE_MAX);
      EXPECT_TRUE(parts.text == one.text);
    }
  }
}

// Objects enough for parts around the groups: a large group is written in slices of nodes, each
// filling a part of its own between the parts of the objects around it, and the bytes stay those
// of one record after another, whichever part a size limit falls in. The groups are one too small
// to be written in slices, one just large enough, some that leave a short last slice and one of
// many; several groups place their pieces among the objects' in one list.
TEST(ParallelSections, ObjectsAroundLargeConstraintGroupsGiveTheSequentialBytes) {
  if (parallel::thread_count() < 2) GTEST_SKIP() << "one thread: everything is written in place";
  struct Case {
    std::vector<std::size_t> groups;
    std::size_t neighbours;
  };
  const Case cases[] = {
      {{5000}, 1500},
      {{2047, 2048, 2500, 9000}, 400},
      {{3000, 100}, 1100},
  };
  for (const Case& c : cases) {
    const document::CadDocument doc = constrained_drawing(c.groups, c.neighbours);
    for (const DxfVersion version : {DxfVersion::AC1032, DxfVersion::AC1024}) {
      SCOPED_TRACE(static_cast<int>(version));
      const SectionsWritten whole = write_sections(doc, false, SIZE_MAX, version);
      ASSERT_TRUE(whole.error.empty()) << whole.error;
      const std::size_t group_at = whole.text.find("AcDbAssoc2dConstraintGroup");
      const std::size_t nodes_end = whole.text.rfind("AcConstrainedLine");
      ASSERT_NE(group_at, std::string::npos);
      ASSERT_LT(group_at, nodes_end);
      ASSERT_NE(whole.text.find("nodes " + std::to_string(c.groups.back())), std::string::npos);
      const std::size_t limits[] = {SIZE_MAX, group_at / 2, (group_at + nodes_end) / 2,
                                    (nodes_end + whole.text.size()) / 2};
      for (const std::size_t limit : limits) {
        SCOPED_TRACE(limit);
        const SectionsWritten one = write_sections(doc, false, limit, version);
        const SectionsWritten parts = write_sections(doc, true, limit, version);
        EXPECT_EQ(parts.error, one.error);
        EXPECT_EQ(one.error.empty(), limit == SIZE_MAX);
        EXPECT_TRUE(parts.text == one.text);
        EXPECT_EQ(parts.next_invented, one.next_invented);
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
