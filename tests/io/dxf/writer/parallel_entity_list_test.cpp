// Long entity lists are formatted in parts on the pool and joined: the text, the report and the
// errors must be those of writing one record after another, whatever happens inside a part.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "parallel/pool.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

struct Written {
  std::string text;
  bool ok = false;
  std::string error;
  DocumentWriteReport report;
  std::vector<std::string> pieces;  // kept apart: the text in the pieces it was kept in
};

// With `apart`, the parts are kept apart as the program keeps them, and `text` is their join.
// Without `mend`, the text is as formatted, before the references are mended.
Written write(const document::CadDocument& doc, bool parallel, std::size_t limit, bool apart = false, bool mend = true) {
  Written out;
  DxfTextWriter w(out.text);
  w.track_references();
  w.set_size_limit(limit);
  if (apart) w.keep_parts_apart();
  DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  s.parallel_lists = parallel;
  WriteResult r = write_blocks_section(s, doc);
  if (r) r = write_entities_section(s, doc);
  out.ok = r.has_value();
  if (!r) out.error = r.error().message();
  if (r && mend) w.clear_dangling_references();
  for (const auto& [kind, n] : s.unwritten_entities) out.report.unwritten_entities.emplace_back(static_cast<entities::EntityType>(kind), n);
  std::sort(out.report.unwritten_entities.begin(), out.report.unwritten_entities.end());
  for (const auto& left : s.left_out_entities) out.report.left_out_entities.push_back({left.handle, static_cast<entities::EntityType>(left.kind), left.reason});
  if (apart) {
    out.pieces = w.take_text();
    for (const std::string& piece : out.pieces) out.text += piece;
  }
  return out;
}

entities::Line line_at(Handle model, double x) {
  entities::Line e;
  e.common.owner = model;
  e.start = {x, 0, 0};
  e.end = {x, 1, 0};
  return e;
}

// A 2D polyline written as POLYLINE with VERTEX and SEQEND records whose handles are invented.
entities::Polyline2D heavy_polyline(Handle model, std::size_t vertices) {
  entities::Polyline2D p;
  p.common.owner = model;
  for (std::size_t i = 0; i < vertices; ++i) {
    entities::Vertex2D v;
    v.location = {static_cast<double>(i), 1.0, 0.0};
    v.flags = 1;
    p.vertices.push_back(v);
  }
  return p;
}

// Too many vertices for its 16-bit count: left out after its head was written.
entities::PolyfaceMesh overlong_polyface(Handle model) {
  entities::PolyfaceMesh m;
  m.common.owner = model;
  m.vertices.resize(40000);
  return m;
}

struct ListCase {
  const char* name;
  std::function<void(document::CadDocument&, Handle model)> fill;
  std::size_t limit = SIZE_MAX;
};

TEST(ParallelEntityList, PartsGiveTheBytesOfTheSequentialWriter) {
  if (parallel::thread_count() < 2) GTEST_SKIP() << "one thread: lists are written in place";
  // Every list is longer than the shortest one the writer formats in parts (4096 entities).
  const std::vector<ListCase> cases = {
      {"plain records", [](document::CadDocument& doc, Handle model) {
         for (int i = 0; i < 5000; ++i) doc.add_entity(line_at(model, i));
       }},
      {"sub-records with invented handles", [](document::CadDocument& doc, Handle model) {
         for (int i = 0; i < 4500; ++i) {
           if (i % 3 == 0) doc.add_entity(heavy_polyline(model, 1 + i % 5));
           else doc.add_entity(line_at(model, i));
         }
       }},
      {"kinds without a layout and a record failing after it took handles", [](document::CadDocument& doc, Handle model) {
         for (int i = 0; i < 5000; ++i) {
           if (i % 97 == 0) {
             entities::Region r;
             r.common.owner = model;
             doc.add_entity(r);
           } else if (i == 700) {
             doc.add_entity(overlong_polyface(model));
           } else if (i % 5 == 0) {
             doc.add_entity(heavy_polyline(model, 3));
           } else {
             doc.add_entity(line_at(model, i));
           }
         }
       }},
      {"the size limit passed in the middle of the list", [](document::CadDocument& doc, Handle model) {
         for (int i = 0; i < 5000; ++i) doc.add_entity(line_at(model, i));
       }, 200'000},
      // Far past the parts formatted ahead of the next one to join: later parts join while
      // others are formatted, and those after a part that cannot join are thrown away.
      {"a record taking other handles than counted, many parts in", [](document::CadDocument& doc, Handle model) {
         for (int i = 0; i < 20000; ++i) {
           if (i == 15000) {
             doc.add_entity(overlong_polyface(model));
           } else if (i % 7 == 0) {
             doc.add_entity(heavy_polyline(model, 2));
           } else {
             doc.add_entity(line_at(model, i));
           }
         }
       }},
      {"the size limit passed many parts in", [](document::CadDocument& doc, Handle model) {
         for (int i = 0; i < 20000; ++i) doc.add_entity(line_at(model, i));
       }, 1'500'000},
      {"handles the drawing holds no record of, skipped", [](document::CadDocument& doc, Handle model) {
         for (int i = 0; i < 5000; ++i) {
           if (i % 3 == 0) doc.add_entity(heavy_polyline(model, 2));
           else doc.add_entity(line_at(model, i));
         }
         std::vector<Handle>& list = doc.block_records.get_mut("*Model_Space")->entity_handles;
         for (std::size_t k = 0; k < 40; ++k)
           list.insert(list.begin() + static_cast<std::ptrdiff_t>(k * list.size() / 40), 0xF00000 + k);
       }},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    document::CadDocument doc;
    const Handle model = doc.block_records.get("*Model_Space")->handle;
    c.fill(doc, model);
    const Written one = write(doc, false, c.limit);
    const Written parts = write(doc, true, c.limit);
    EXPECT_EQ(parts.ok, one.ok);
    EXPECT_EQ(parts.error, one.error);
    EXPECT_EQ(parts.text.size(), one.text.size());
    EXPECT_TRUE(parts.text == one.text);
    EXPECT_EQ(parts.report.unwritten_entities, one.report.unwritten_entities);
    ASSERT_EQ(parts.report.left_out_entities.size(), one.report.left_out_entities.size());
    for (std::size_t i = 0; i < one.report.left_out_entities.size(); ++i) {
      EXPECT_EQ(parts.report.left_out_entities[i].handle, one.report.left_out_entities[i].handle);
      EXPECT_EQ(parts.report.left_out_entities[i].reason, one.report.left_out_entities[i].reason);
    }
    EXPECT_EQ(one.ok, c.limit == SIZE_MAX);
  }
}

// Parts kept apart stay the strings they were formatted into, for the rest of the run: one that
// outgrew its room (and doubled), or left much of it empty, is cut to size first.
TEST(ParallelEntityList, PartsKeptApartHoldLittleUnusedRoom) {
  if (parallel::thread_count() < 2) GTEST_SKIP() << "one thread: lists are written in place";
  document::CadDocument doc;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  // Parts of plain lines, then parts of polylines several times as long, so that parts outgrow
  // the room the earlier ones suggest.
  for (int i = 0; i < 12000; ++i) doc.add_entity(line_at(model, i));
  for (int i = 0; i < 4000; ++i) doc.add_entity(heavy_polyline(model, 6));
  // As formatted: the mending later edits pieces in place, and may shorten one by a few bytes.
  const Written one = write(doc, false, SIZE_MAX, false, false);
  ASSERT_TRUE(one.ok) << one.error;

  const Written apart = write(doc, true, SIZE_MAX, true, false);
  ASSERT_TRUE(apart.ok) << apart.error;
  ASSERT_GT(apart.pieces.size(), 4u);
  // The last piece is the writer's own buffer, sized for the whole text.
  for (std::size_t i = 0; i + 1 < apart.pieces.size(); ++i) {
    const std::string& piece = apart.pieces[i];
    EXPECT_LE(piece.capacity() - piece.size(), std::max<std::size_t>(piece.size() / 8, 16 * 1024))
        << "piece " << i << " of " << piece.size() << " bytes, room " << piece.capacity();
  }
  EXPECT_TRUE(apart.text == one.text);
}

// A part that takes long holds up the joins, not the formatting of the whole list: the parts
// formatted ahead of it stay few (32, or two per thread on more than sixteen), and the text is
// still that of one writer.
TEST(ParallelEntityList, PartsFormattedAheadOfASlowOneStayFew) {
  if (parallel::thread_count() < 2) GTEST_SKIP() << "one thread: lists are written in place";
  const std::size_t threads = parallel::thread_count();
  const std::size_t part_count = 32 * std::max<std::size_t>(threads, 4);
  document::CadDocument doc;
  const auto write_items = [](DxfSectionWriter& s, std::size_t first, std::size_t last) -> WriteResult {
    for (std::size_t i = first; i < last; ++i) {
      DXF_TRY(s.w.write_string(0, "LINE"));
      DXF_TRY(s.w.write_handle(5, 0x100 + static_cast<Handle>(i)));
    }
    return {};
  };
  std::atomic<std::size_t> started{0};
  std::atomic<std::size_t> started_while_held{0};
  const auto write_range = [&](DxfSectionWriter& s, std::size_t first, std::size_t last) -> WriteResult {
    started.fetch_add(1);
    if (first == 0) {
      // Long enough for every other thread to format all it is allowed to.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      started_while_held.store(started.load());
    }
    return write_items(s, first, last);
  };
  const auto none = [](std::size_t, std::size_t) { return std::size_t{0}; };

  std::string parted_text;
  DxfTextWriter parted(parted_text);
  parted.keep_parts_apart();
  DxfSectionWriter s = build_section_writer(parted, doc, DxfVersion::AC1032);
  ASSERT_TRUE(write_in_parts(s, {part_count * 4, 4, 256, none, write_range}));
  EXPECT_EQ(started.load(), part_count);
  EXPECT_LE(started_while_held.load(), std::max<std::size_t>(32, 2 * threads));

  std::string one_text;
  DxfTextWriter one(one_text);
  DxfSectionWriter s1 = build_section_writer(one, doc, DxfVersion::AC1032);
  ASSERT_TRUE(write_items(s1, 0, part_count * 4));
  std::string joined;
  for (const std::string& piece : parted.take_text()) joined += piece;
  EXPECT_TRUE(joined == one_text);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
