// Records the output does not hold, seen from a whole document: what refers to them is left out
// rather than written as a pointer to nothing.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "objects/all.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

std::string hex_text(Handle h) { return hex_upper(h).substr(2); }

// Writes the document as the program does: references noted, mended once the file is complete,
// and the same again with references mended as they are written, which must give the same text.
std::string write_mended(const document::CadDocument& doc, DocumentWriteReport& report) {
  std::string texts[2];
  for (const bool ahead : {false, true}) {
    std::string& out = texts[ahead ? 1 : 0];
    DocumentWriteReport written;
    DxfTextWriter w(out);
    w.track_references();
    if (ahead) w.allow_mending_ahead();
    const WriteResult r = write_dxf_document(w, doc, DxfVersion::AC1032, &written);
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    w.clear_dangling_references();
    EXPECT_FALSE(w.mended_ahead_wrongly());
    written.left_out_records = w.left_out_records();
    if (ahead) {
      EXPECT_EQ(written.left_out_records.size(), report.left_out_records.size());
    } else {
      report = std::move(written);
    }
  }
  EXPECT_EQ(texts[1], texts[0]);
  return texts[0];
}

// The pairs of the record whose handle is `h` (its 0 line to the next one), or empty.
std::string record_text(const std::string& out, std::string_view type, Handle h) {
  const std::string head = "  0\r\n" + std::string(type) + "\r\n  5\r\n" + hex_text(h) + "\r\n";
  const auto at = out.find(head);
  if (at == std::string::npos) return {};
  const auto next = out.find("\r\n  0\r\n", at + head.size());
  return out.substr(at, next == std::string::npos ? std::string::npos : next + 2 - at);
}

void insert_xrecord(document::CadDocument& doc, Handle handle, Handle owner) {
  objects::XRecord x;
  x.handle = handle;
  x.owner = owner;
  doc.insert_object(x);
}

TEST(DanglingReferences, DrawOrderTableThatIsNotWrittenLeavesNoEntryAndTheFileDraws) {
  // The model space's extension dictionary names a draw-order table: one the document holds
  // (written, its entry kept), also one read from DXF and written back from its kept pairs, or a
  // handle with no record behind it (its entry left out).
  struct Case {
    const char* name;
    bool table_held;
    bool kept_pairs;
  } cases[] = {{"table-held", true, false}, {"table-from-kept-pairs", true, true}, {"table-missing", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    document::CadDocument doc;
    const Handle model = doc.block_records.get("*Model_Space")->handle;
    const Handle xdict = doc.allocate_handle();
    const Handle sort = doc.allocate_handle();
    const Handle note = doc.allocate_handle();
    doc.table_record_xdictionaries.insert(model, xdict);
    auto d = objects::Dictionary::make(xdict, model);
    d.hard_owner = true;
    d.add_entry("ACAD_SORTENTS", sort);
    d.add_entry("NOTE", note);
    doc.insert_object(d);
    if (c.table_held) {
      objects::SortEntitiesTable table;
      table.handle = sort;
      table.owner = xdict;
      table.block_owner_handle = model;
      if (c.kept_pairs) {
        table.preserved_pairs = {{{5, hex_text(sort)}, {102, "{ACAD_REACTORS"}, {330, hex_text(xdict)}, {102, "}"},
                                  {330, hex_text(xdict)}, {100, "AcDbSortentsTable"}, {330, hex_text(model)}}};
        table.preserved_pairs_release = static_cast<std::uint8_t>(DxfVersion::AC1032);
      }
      doc.insert_object(table);
    }
    insert_xrecord(doc, note, xdict);

    DocumentWriteReport report;
    const std::string out = write_mended(doc, report);
    const std::string dict = record_text(out, "DICTIONARY", xdict);
    ASSERT_FALSE(dict.empty());
    const bool table_written = !record_text(out, "SORTENTSTABLE", sort).empty();
    EXPECT_EQ(table_written, c.table_held);
    const std::string entry = "  3\r\nACAD_SORTENTS\r\n360\r\n" + hex_text(sort) + "\r\n";
    EXPECT_EQ(dict.find(entry) != std::string::npos, table_written) << dict;
    if (!table_written) {
      EXPECT_EQ(dict.find("ACAD_SORTENTS"), std::string::npos) << dict;
    }
    EXPECT_NE(dict.find("  3\r\nNOTE\r\n360\r\n" + hex_text(note) + "\r\n"), std::string::npos) << dict;
    EXPECT_EQ(dict.find("360\r\n0\r\n"), std::string::npos) << dict;
    EXPECT_TRUE(report.left_out_records.empty());

    if (!drevanto::testing::dxf_checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not available";
    const auto dir = std::filesystem::temp_directory_path() /
                     ("drevanto-sortents-" + std::string(c.name) + "-" + std::to_string(::getpid()));
    const auto [status, text] = drevanto::testing::check_dxf_text(out, dir, "sortents", true);
    EXPECT_EQ(status, 0) << text;
    std::filesystem::remove_all(dir);
  }
}

TEST(DanglingReferences, ObjectsWhoseOwnerIsNotWrittenAreReownedOrLeftOut) {
  // Handles next to the drawing's own, and handles far past every other one.
  for (const Handle far : {Handle{0}, Handle{0x7FFF'0000}, Handle{0xFFFF'FFFF'FFFF'0000}}) {
    SCOPED_TRACE(far);
    document::CadDocument doc;
    const Handle root = doc.header.named_objects_dictionary_handle;
    const auto next = [&] { return far == 0 ? doc.allocate_handle() : far + doc.allocate_handle(); };
    // An owner the file will not hold: a draw-order table, whose kind has no layout yet, or a
    // handle the drawing does not have at all.
    const Handle lost = next();
    const Handle dict = next();
    const Handle kept = next();
    const Handle orphan = next();
    const Handle child = next();
    doc.insert_object(objects::Dictionary::make(dict, lost));
    insert_xrecord(doc, kept, dict);
    insert_xrecord(doc, orphan, lost);
    insert_xrecord(doc, child, orphan);

    DocumentWriteReport report;
    const std::string out = write_mended(doc, report);
    const std::string d = record_text(out, "DICTIONARY", dict);
    ASSERT_FALSE(d.empty());
    EXPECT_NE(d.find("330\r\n" + hex_text(root) + "\r\n"), std::string::npos) << d;
    EXPECT_FALSE(record_text(out, "XRECORD", kept).empty());
    EXPECT_TRUE(record_text(out, "XRECORD", orphan).empty());
    EXPECT_TRUE(record_text(out, "XRECORD", child).empty());
    ASSERT_EQ(report.left_out_records.size(), 2u);
    EXPECT_EQ(report.left_out_records[0].handle, orphan);
    EXPECT_EQ(report.left_out_records[0].name, "XRECORD");
    EXPECT_EQ(report.left_out_records[0].owner, lost);
    EXPECT_EQ(report.left_out_records[1].handle, child);
  }
}

// A record left out for its owner that an entry elsewhere names: the handles held ahead leave it
// out already, so the entry is mended as it is written, into the text the mend alone gives.
TEST(DanglingReferences, EntryNamingARecordLeftOutForItsOwnerIsMendedAhead) {
  document::CadDocument doc;
  const Handle root = doc.header.named_objects_dictionary_handle;
  const Handle lost = doc.allocate_handle();
  const Handle orphan = doc.allocate_handle();
  const Handle names = doc.allocate_handle();
  const Handle kept = doc.allocate_handle();
  insert_xrecord(doc, orphan, lost);
  insert_xrecord(doc, kept, names);
  objects::Dictionary d = objects::Dictionary::make(names, root);
  d.add_entry("GONE", orphan);
  d.add_entry("STAYS", kept);
  doc.insert_object(d);
  DocumentWriteReport report;
  const std::string out = write_mended(doc, report);
  const std::string text = record_text(out, "DICTIONARY", names);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find("GONE"), std::string::npos) << text;
  EXPECT_NE(text.find("STAYS\r\n350\r\n" + hex_text(kept) + "\r\n"), std::string::npos) << text;
  EXPECT_TRUE(record_text(out, "XRECORD", orphan).empty());
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
