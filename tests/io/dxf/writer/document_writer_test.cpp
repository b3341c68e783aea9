/*
 * Checks the writing of whole drawings as DXF text, and the bookkeeping that is settled before the
 * text is written. One group of tests goes through write_dxf_document and looks at the finished
 * string: its section order, line ends, version tag and the report of what was left out. The other
 * stops at build_section_writer and reads the handles it worked out: the first free one, the seed,
 * the root dictionary and the set of handles the file will define. Those tests mostly start from a
 * bare document with hand-picked handles, so the expected numbers can be added up by hand. One
 * test also passes the files to an external checker and is skipped where that cannot run.
 */
#include "io/dxf/writer/section_writer/document_writer.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <fstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "objects/all.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

// Pairs the release asked of the writer with the $ACADVER text expected in the header. The two
// need not agree: a request for AC1009 is expected to give a file marked AC1012.
struct Release {
  DxfVersion version;
  const char* acadver;
};

constexpr Release kReleases[] = {
    {DxfVersion::AC1009, "AC1012"}, {DxfVersion::AC1014, "AC1014"}, {DxfVersion::AC1015, "AC1015"},
    {DxfVersion::AC1018, "AC1018"}, {DxfVersion::AC1021, "AC1021"}, {DxfVersion::AC1024, "AC1024"},
    {DxfVersion::AC1027, "AC1027"}, {DxfVersion::AC1032, "AC1032"},
};

// Gives back the text even when the write fails. The failure is recorded by EXPECT_TRUE, which
// does not stop the test, so a caller may go on to examine a partial string.
std::string write_document(const document::CadDocument& doc, DxfVersion v) {
  std::string out;
  DxfTextWriter w(out, output_encoding(doc.header.dwgcodepage, v));
  const WriteResult r = write_dxf_document(w, doc, v);
  // The error is read only on the failing branch, since a successful result has none to give.
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return out;
}

std::string write_new_document(DxfVersion v) { return write_document(document::CadDocument{}, v); }

// True when /usr/bin/python3 can import ezdxf, which the checker needs.
bool checker_available() {
  // The static is set on the first call only, so the Python process starts at most once per run.
  // If the tool's file does not exist, && stops before starting it at all.
  static const bool available =
      std::filesystem::exists(drevanto::testing::dxf_check_tool()) &&
      std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return available;
}

TEST(DxfDocumentWriter, NewDocumentFrameInEveryRelease) {
  for (const auto& r : kReleases) {
    SCOPED_TRACE(r.acadver);
    const std::string out = write_new_document(r.version);
    // A group pair is two lines: the code right-aligned in three columns, then the value. Matching
    // the 9 and the 1 pair together ties the version text to its header variable, so the same text
    // elsewhere in the file cannot satisfy the check.
    EXPECT_NE(out.find("  9\r\n$ACADVER\r\n  1\r\n" + std::string(r.acadver) + "\r\n"), std::string::npos);
    std::size_t last = 0;
    bool first = true;
    for (const char* section : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}) {
      const std::size_t at = out.find("  0\r\nSECTION\r\n  2\r\n" + std::string(section) + "\r\n");
      // This has to stop the test: npos is the largest size_t, so a missing section would
      // otherwise pass the "greater than last" check below.
      ASSERT_NE(at, std::string::npos) << section;
      if (first) {
        // The file opens directly with the HEADER section, with nothing before it.
        EXPECT_EQ(at, 0u);
      } else {
        EXPECT_GT(at, last) << section;
      }
      first = false;
      last = at;
    }
    EXPECT_EQ(out.find("ACDSDATA"), std::string::npos);
    // Guards the subtraction below, which would wrap around on a shorter text. The ending is 10
    // bytes: five for the 0 code line and five for EOF with its CR LF.
    ASSERT_GE(out.size(), 10u);
    EXPECT_EQ(out.substr(out.size() - 10), "  0\r\nEOF\r\n");
    // Every line ends in CR LF: no bare LF anywhere.
    for (std::size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1))
      ASSERT_EQ(out[i - 1], '\r') << "at byte " << i;
  }
}

// A null result means no legacy code page, so the text stays UTF-8. That comes from the release
// (AC1021 here, whatever the code page says) or from a UTF-8 code page in an older release such as
// AC1015.
TEST(DxfDocumentWriter, OutputEncodingByRelease) {
  EXPECT_EQ(output_encoding("ANSI_1252", DxfVersion::AC1009), LegacyEncoding::windows_1252());
  EXPECT_EQ(output_encoding("ANSI_1252", DxfVersion::AC1018), LegacyEncoding::windows_1252());
  EXPECT_EQ(output_encoding("ANSI_1252", DxfVersion::AC1021), std::nullopt);
  EXPECT_EQ(output_encoding("UTF-8", DxfVersion::AC1015), std::nullopt);
}

TEST(DxfDocumentWriter, HandleSeedCoversTheNewDocument) {
  const document::CadDocument doc;
  std::string out;
  DxfTextWriter w(out);
  const DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  // Despite its name, compute_max_handle gives the first free handle, not the highest one in use:
  // a drawing whose highest handle is 0x900000 gives 0x900001 in a later test.
  EXPECT_EQ(compute_max_handle(doc), 0x31u);
  EXPECT_EQ(s.next_invented_handle, 0x31u);
  // The seed lies one past the first free handle here. The seeds expected in the later tests carry
  // the same extra 1 on top of their invented handles.
  EXPECT_EQ(s.handle_seed, 0x32u);
  EXPECT_EQ(s.root_dictionary, 0xCu);
  EXPECT_EQ(s.model_space_record, 0x15u);
  EXPECT_EQ(s.bylayer_linetype, 0x12u);
  EXPECT_EQ(s.byblock_linetype, 0x13u);
  EXPECT_EQ(s.default_plot_style, 0x30u);
  EXPECT_TRUE(s.written_handles.contains(0x2F));
  EXPECT_TRUE(s.written_handles.contains(0x1));
}

TEST(DxfDocumentWriter, NewDocumentPassesTheChecker) {
  if (!checker_available()) GTEST_SKIP() << "dxf-check or python3-ezdxf not available";
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("drevanto-writer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& r : kReleases) {
    SCOPED_TRACE(r.acadver);
    const auto path = dir / (std::string(r.acadver) + "-" + std::to_string(static_cast<int>(r.version)) + ".dxf");
    {
      // Binary mode matters where text streams translate line ends: the text already holds CR LF.
      // The enclosing block closes the file, and so flushes it, before the checker opens it.
      std::ofstream f(path, std::ios::binary);
      const std::string out = write_new_document(r.version);
      f.write(out.data(), static_cast<std::streamsize>(out.size()));
    }
    // The checker's standard output goes to a file beside the drawing, and its text becomes the
    // failure message below. Only the exit status decides the result.
    const std::string cmd = drevanto::testing::dxf_check_tool().string() + " " + path.string() + " > " + path.string() + ".json";
    const int status = std::system(cmd.c_str());
    std::ifstream report(path.string() + ".json");
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
  }
  // Setting the variable, even to an empty value, keeps the drawings and reports for inspection.
  if (std::getenv("DREVANTO_KEEP_DXF") == nullptr) std::filesystem::remove_all(dir);
}

// A default record of the kind; the dimension kind is one family of sub-kinds, and the linear
// one stands for it.
template <class T>
void add_default_entity(document::CadDocument& doc, Handle owner) {
  // An abstract type cannot be declared as a local, so the branch must be chosen at compile time:
  // the one not taken is never instantiated. The recursion ends after one step because
  // DimensionLinear is concrete.
  if constexpr (std::is_abstract_v<T>) {
    add_default_entity<entities::DimensionLinear>(doc, owner);
  } else {
    T e;
    e.common_mut().owner = owner;
    doc.add_entity(std::move(e));
  }
}

// Every entity kind has a record layout: a kind added to the model without one would be left out
// of every drawing that holds it.
TEST(DxfDocumentWriter, EveryEntityKindHasALayout) {
  document::CadDocument doc;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  std::vector<entities::EntityType> kinds;
// The included list expands this macro once per kind, adding a default entity to model space and
// noting the kind. A new entry in the list is therefore tested without a change to this macro.
#define DREVANTO_ENTITY_KIND(tag, Kind, Struct) \
  add_default_entity<entities::Struct>(doc, model); \
  kinds.push_back(entities::EntityType::Kind);
#include "entities/entity_kinds.def"
#undef DREVANTO_ENTITY_KIND
  // Pins the size of the list, so adding or removing a kind fails here until the number is updated
  // along with it.
  ASSERT_EQ(kinds.size(), 48u);

  std::string out;
  DxfTextWriter w(out);
  DocumentWriteReport report;
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1032, &report));
  // The write itself succeeds even when entities are left out, so the report is the only place
  // where a missing layout shows.
  for (const auto& [kind, n] : report.unwritten_entities)
    // An unknown entity is written from the pairs it was read with; a default one has none.
    if (kind != entities::EntityType::UnknownEntity) ADD_FAILURE() << entities::entity_type_label(kind) << " has no record layout (" << n << " left out)";
}

// Objects the OBJECTS section leaves out are not among the handles the file defines, so owners,
// reactors and extension dictionaries that name them are filtered too.
TEST(DxfSectionWriterSetup, ObjectsLeftOutOfTheFileAreNotWrittenHandles) {
  document::CadDocument doc = document::CadDocument::bare();
  objects::AssociativeObject purge;
  purge.handle = 0x50;
  purge.dxf_name = "AcDbDynamicBlockPurgePreventer";
  // Copied from the purge preventer so that the two differ only in handle and name: the name alone
  // must decide that 0x50 is left out and 0x51 is written.
  objects::AssociativeObject kept_assoc = purge;
  kept_assoc.handle = 0x51;
  kept_assoc.dxf_name = "ACDBASSOCNETWORK";
  objects::DynamicBlockData purge_block = objects::DynamicBlockData::make("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", "");
  purge_block.handle = 0x52;
  objects::StoredRecordObject raw_only;
  raw_only.handle = 0x53;
  raw_only.dxf_name = "FUTUREOBJECT";
  // Differs from 0x53 only in its handle and in having DXF pairs. Those pairs are what makes it
  // writable.
  objects::StoredRecordObject with_pairs = raw_only;
  with_pairs.handle = 0x54;
  with_pairs.pairs = std::vector<std::pair<std::int32_t, std::string>>{{90, "1"}};
  // The elements of a braced list are const, so each box is taken by value; the copy can then be
  // moved into the document.
  for (objects::ObjectBox box : {objects::ObjectBox(purge), objects::ObjectBox(kept_assoc),
                                 objects::ObjectBox(purge_block), objects::ObjectBox(raw_only),
                                 objects::ObjectBox(with_pairs)})
    doc.insert_object(std::move(box));

  std::string out;
  DxfTextWriter w(out);
  const DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  struct Case {
    Handle handle;
    bool written;
  } cases[] = {{0x50, false}, {0x51, true}, {0x52, false}, {0x53, false}, {0x54, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    EXPECT_EQ(s.written_handles.contains(c.handle), c.written);
  }
}

// Every object the OBJECTS section writes nothing of is reported with why, whichever form the
// reader gave it: a purge preventer decoded, kept raw with a proxy body or kept as its DXF pairs,
// and a record kept only as DWG bits.
TEST(DxfDocumentWriter, EveryObjectLeftOutIsReported) {
  document::CadDocument doc = document::CadDocument::bare();
  objects::AssociativeObject purge;
  purge.handle = 0x50;
  purge.dxf_name = "AcDbDynamicBlockPurgePreventer";
  objects::AssociativeObject kept_assoc = purge;
  kept_assoc.handle = 0x51;
  kept_assoc.dxf_name = "ACDBASSOCNETWORK";
  objects::DynamicBlockData purge_block = objects::DynamicBlockData::make("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", "");
  purge_block.handle = 0x52;
  objects::StoredRecordObject raw_only;
  raw_only.handle = 0x53;
  raw_only.dxf_name = "FUTUREOBJECT";
  // Has pairs, as 0x54 has in the test above, but is still left out: the purge preventer's name
  // outweighs having something to write.
  objects::StoredRecordObject purge_pairs;
  purge_pairs.handle = 0x55;
  purge_pairs.dxf_name = "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION";
  purge_pairs.pairs = std::vector<std::pair<std::int32_t, std::string>>{{90, "1"}};
  for (objects::ObjectBox box : {objects::ObjectBox(purge), objects::ObjectBox(kept_assoc),
                                 objects::ObjectBox(purge_block), objects::ObjectBox(raw_only),
                                 objects::ObjectBox(purge_pairs)})
    doc.insert_object(std::move(box));

  std::string out;
  DxfTextWriter w(out);
  DocumentWriteReport report;
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1032, &report));
  const std::string purged = "a dynamic-block purge preventer, which the CAD program rebuilds";
  // Compared as whole vectors, so the order counts as well as the contents. 0x51 must not appear,
  // as it is written.
  const std::vector<std::tuple<Handle, std::string, std::string>> expected = {
      {0x50, "AcDbDynamicBlockPurgePreventer", purged},
      {0x52, "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", purged},
      {0x53, "FUTUREOBJECT", "kept only as raw DWG data"},
      {0x55, "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", purged}};
  std::vector<std::tuple<Handle, std::string, std::string>> reported;
  for (const auto& o : report.left_out_objects) reported.emplace_back(o.handle, o.name, o.reason);
  EXPECT_EQ(reported, expected);
  EXPECT_NE(out.find("ACDBASSOCNETWORK"), std::string::npos);
}

TEST(DxfSectionWriterSetup, HandleSeedAndRootDictionary) {
  document::CadDocument doc = document::CadDocument::bare();
  // Set below the line's handle 0x2A0 on purpose: the first free handle must come from the
  // entities found, giving 0x2A1, and not from this counter.
  doc.next_handle = 0x100;
  entities::Line line;
  line.common.handle = 0x2A0;
  doc.add_entity_unlinked(document::EntityPtr(std::make_shared<entities::Line>(line)));
  entities::Polyline2D pline;
  pline.common.handle = 0x20;
  pline.flags = 4;  // a curve-fit flag: written as POLYLINE with VERTEX and SEQEND
  pline.vertices.resize(4);
  doc.add_entity_unlinked(document::EntityPtr(std::make_shared<entities::Polyline2D>(pline)));
  // Two ownerless dictionaries of equal size: the larger handle is the root.
  for (const Handle h : {Handle{0x30}, Handle{0x40}}) {
    auto d = objects::Dictionary::make(h, kNoHandle);
    for (int i = 0; i < 5; ++i) d.add_entry("E" + std::to_string(i), 0x60 + static_cast<Handle>(i));
    doc.insert_object(d);
  }

  std::string out;
  DxfTextWriter w(out);
  const DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  EXPECT_EQ(s.next_invented_handle, 0x2A1u);
  // From 0x2A1, four VERTEX handles and one SEQEND make five, and the constant extra 1 gives
  // 0x2A7.
  EXPECT_EQ(s.handle_seed, 0x2A7u);
  EXPECT_EQ(s.root_dictionary, 0x40u);
}

// An entity's material flags "by block" and "global" store no handle: the writer names the
// drawing's materials of those names.
TEST(DxfSectionWriterSetup, ByBlockAndGlobalMaterialsAreFoundByName) {
  document::CadDocument doc = document::CadDocument::bare();
  struct Named {
    Handle handle;
    const char* name;
  };
  // The names differ in letter case, and "Steel" is there as a material that must be taken for
  // neither.
  for (const Named m : {Named{0x70, "Global"}, Named{0x71, "BYBLOCK"}, Named{0x72, "Steel"}}) {
    objects::Material mat;
    mat.handle = m.handle;
    mat.name = m.name;
    doc.insert_object(mat);
  }
  std::string out;
  DxfTextWriter w(out);
  const DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  EXPECT_EQ(s.byblock_material, 0x71u);
  EXPECT_EQ(s.global_material, 0x70u);
}

// A list long enough to be walked in pieces: what each piece finds counts as if walked at once.
TEST(DxfSectionWriterSetup, LongEntityListCountsEveryPiece) {
  document::CadDocument doc = document::CadDocument::bare();
  doc.next_handle = 0x100;
  constexpr std::size_t kCount = 20000;
  for (std::size_t i = 0; i < kCount; ++i) {
    const Handle h = 0x1000 + i;
    // The two polylines stand near opposite ends of the list, so their invented handles add up
    // only if separate pieces are summed.
    if (i == 5 || i == 19000) {
      entities::Polyline2D pline;
      pline.common.handle = h;
      pline.flags = 4;  // curve-fit: four invented VERTEX handles and an invented SEQEND
      pline.vertices.resize(4);
      doc.add_entity_unlinked(document::EntityPtr(std::make_shared<entities::Polyline2D>(pline)));
    } else if (i == 17000) {
      entities::Insert insert;
      insert.common.handle = h;
      insert.attributes.resize(3);
      insert.attributes[0].common.handle = 0x800002;
      insert.attributes[1].common.handle = 0x800003;  // the third has none: one invented handle
      // The INSERT's SEQEND already has a handle, so none is invented for it; only the third
      // attribute needs one.
      insert.seqend_handle = 0x800004;
      doc.add_entity_unlinked(document::EntityPtr(std::make_shared<entities::Insert>(insert)));
    } else {
      entities::Line line;
      // The highest handle sits in the middle of the list, above the attribute handles near
      // 0x800000, so looking at the last entity or piece alone would miss it.
      line.common.handle = i == 10000 ? Handle{0x900000} : h;
      doc.add_entity_unlinked(document::EntityPtr(std::make_shared<entities::Line>(line)));
    }
  }

  std::string out;
  DxfTextWriter w(out);
  const DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
  EXPECT_EQ(compute_max_handle(doc), 0x900001u);
  EXPECT_EQ(s.next_invented_handle, 0x900001u);
  // Five for each polyline, one for the attribute without a handle and the constant extra 1: 12 in
  // all, giving 0x90000D.
  EXPECT_EQ(s.handle_seed, 0x900001u + 5 + 5 + 1 + 1);
  // Handles nested inside an INSERT, its attributes and its SEQEND, must count as written along
  // with those of the entities themselves.
  for (const Handle h : {Handle{0x800002}, Handle{0x800003}, Handle{0x800004}, Handle{0x1005}, Handle{0x900000}}) {
    SCOPED_TRACE(h);
    EXPECT_TRUE(s.written_handles.contains(h));
  }
}

// The top handle has no successor: the first free handle stays there instead of wrapping to 0.
TEST(DxfSectionWriterSetup, TopHandleDoesNotWrapTheFirstFreeHandle) {
  document::CadDocument doc = document::CadDocument::bare();
  entities::Line line;
  line.common.handle = std::numeric_limits<Handle>::max();
  doc.add_entity_unlinked(document::EntityPtr(std::make_shared<entities::Line>(line)));
  // In the tests above the result is one past the highest handle; here it is a handle already in
  // use, so a caller cannot take it as free in this one case.
  EXPECT_EQ(compute_max_handle(doc), std::numeric_limits<Handle>::max());
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
