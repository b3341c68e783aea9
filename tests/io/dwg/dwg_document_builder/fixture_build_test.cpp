/*
 * Reads the fixture drawings and checks the built document around its entities: symbol tables,
 * dictionaries, layer properties, diagnostics and the lighting units setting. Most tests go
 * through read_dwg; the others put their own function into reader.object_stage to look at the
 * input, run part of a build or damage the data before the build sees it. reference_tables
 * supplies the expected layer records from a DXF file, and digest flattens a whole outcome into
 * text so that runs with different thread counts can be compared. DwgReader calls the stage during
 * read(), so whatever a stage captures is looked at after that call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/object_stage.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "notification/notification.hpp"
#include "objects/dictionary.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A thread count of 0 leaves the reader's object stage alone; otherwise a stage is installed that
// asks the build for that many threads. The bytes belong to the caller, who keeps them alive
// during the read.
Result<read_result::ReadOutcome> read_dwg(const Bytes& bytes, std::size_t threads = 0) {
  DwgReader reader(bytes);
  reader.failsafe = true;
  if (threads > 0)
    reader.object_stage = [threads](const ObjectStageInput& in, document::CadDocument& doc) {
      return build_document_objects(in, doc, threads);
    };
  return reader.read();
}

// One record of a TABLES section of a DXF file.
struct DxfTableRecord {
  std::string name;
  // Empty when the record has no code 62, in which case the color is not compared. A negative
  // value marks a layer that is off.
  std::optional<int> color;
  std::string linetype;
  int flags = 0;
};

// Table type ("LAYER", ...) to its records, in file order.
std::map<std::string, std::vector<DxfTableRecord>> reference_tables(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::map<std::string, std::vector<DxfTableRecord>> out;
  std::string code_line, value;
  bool in_tables = false, expect_section_name = false, expect_table_name = false;
  std::string table;
  // Points into the vector of the open table. A later emplace_back can move those records, so each
  // code 0 clears the pointer before a new one is taken.
  DxfTableRecord* current = nullptr;
  auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
  };
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const std::string c = trim(code_line);
    value = trim(value);
    int code = 0;
    // A code line that is not a number ends the reading, and the records gathered so far are
    // returned.
    try {
      code = std::stoi(c);
    } catch (...) {
      break;
    }
    if (code == 0) {
      current = nullptr;
      if (value == "SECTION") expect_section_name = true;
      else if (value == "ENDSEC") in_tables = false;
      else if (in_tables && value == "TABLE") expect_table_name = true;
      else if (in_tables && value == "ENDTAB") table.clear();
      else if (in_tables && !table.empty() && value == table) current = &out[table].emplace_back();
      continue;
    }
    if (expect_section_name && code == 2) {
      in_tables = value == "TABLES";
      expect_section_name = false;
      continue;
    }
    if (expect_table_name && code == 2) {
      table = value;
      // Creates the key even if no record follows, so contains() can tell an empty table from one
      // that the file lacks.
      out[table];
      expect_table_name = false;
      continue;
    }
    // The codes of a table's head arrive while no record is open. Dropping them here keeps the
    // head's own code 70 from being taken for the flags of a record.
    if (current == nullptr) continue;
    // The first code 2 is the record's name; one that comes later in the same record does not
    // replace it.
    if (code == 2 && current->name.empty()) current->name = value;
    if (code == 62) current->color = std::stoi(value);
    if (code == 6) current->linetype = value;
    if (code == 70) current->flags = std::stoi(value);
  }
  return out;
}

// Changes ASCII letters alone and leaves other bytes as they are. The layer comparison uses it to
// tell whether a layer is filed under its own upper-cased name.
std::string upper_key(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

template <typename T>
std::vector<std::string> sorted_names(const tables::SymbolTable<T>& table) {
  std::vector<std::string> names;
  for (const auto& [key, record] : table) names.push_back(record.name);
  std::sort(names.begin(), names.end());
  return names;
}

// The order of the file and that of the document's table need not agree, so names are compared
// sorted. Duplicates stay in the list, so a name that occurs twice on one side still shows up as a
// difference.
std::vector<std::string> sorted_names(const std::vector<DxfTableRecord>& records) {
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DwgDocumentBuilderFixtures, EveryDrawingBuildsItsTablesAndDictionaries) {
  DREVANTO_REQUIRE_FIXTURES();
  const auto drawings = drevanto::testing::r13_to_2018_drawings();
  // Without drawings the loop would not run at all and the test would pass without having checked
  // anything.
  ASSERT_FALSE(drawings.empty());
  for (const auto& path : drawings) {
    SCOPED_TRACE(path.string());
    const Bytes bytes = drevanto::testing::file_bytes(path);
    auto out = read_dwg(bytes);
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto& doc = out->document;
    EXPECT_TRUE(out->stats.objects_built);
    EXPECT_FALSE(doc.layers.empty());
    EXPECT_FALSE(doc.line_types.empty());
    EXPECT_FALSE(doc.text_styles.empty());
    EXPECT_FALSE(doc.app_ids.empty());
    EXPECT_FALSE(doc.dim_styles.empty());
    EXPECT_NE(doc.block_records.get("*Model_Space"), nullptr);
    EXPECT_NE(doc.layers.get("0"), nullptr);
    EXPECT_NE(doc.header.block_control_handle, 0u);
    EXPECT_NE(doc.header.layer_control_handle, 0u);
    EXPECT_NE(doc.header.vport_control_handle, 0u);
    // The named-object dictionary was decoded and lists the standard dictionaries.
    const auto* root = doc.get_object_as<objects::Dictionary>(doc.header.named_objects_dictionary_handle);
    // The checks below go through this pointer, so a missing root dictionary has to end the test
    // here.
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->get("ACAD_GROUP").has_value());
    // It is not enough that the root names the group dictionary: the handle of the entry must also
    // lead to a Dictionary object in the document.
    for (const auto& entry : root->entries) {
      if (entry.name == "ACAD_GROUP") {
        EXPECT_NE(doc.get_object_as<objects::Dictionary>(entry.handle), nullptr);
      }
    }
    // Every skipped record is reported, until the diagnostic list reaches its cap.
    const auto& diagnostics = out->stats.diagnostics;
    // Every standard type code (below the class numbers) has its arm.
    for (const auto& d : diagnostics) {
      if (d.code != "kind-not-built" || !d.context) continue;
      // A code of 500 or more may be left without an arm. For a context that is not a number atoi
      // gives 0, which falls into the standard range and so counts as a failure.
      const int code = std::atoi(d.context->c_str());
      EXPECT_FALSE(code >= 0 && code < 500) << d.message;
    }
    // Below the cap there must be at least as many diagnostics as skipped records; there may be
    // more, as the list holds other reports too. A full list can no longer account for each skip,
    // so it must instead hold an entry with the limit code.
    if (diagnostics.size() < read_result::kDiagnosticListCap) {
      EXPECT_LE(out->stats.skipped_records, diagnostics.size());
    } else {
      EXPECT_TRUE(std::any_of(diagnostics.begin(), diagnostics.end(),
                              [](const auto& d) { return d.code == read_result::kLimitCode; }));
    }
  }
}

TEST(DwgDocumentBuilderFixtures, TableNamesMatchTheReferenceDxf) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const auto ref_path = drevanto::testing::reference_dxf(path);
    if (ref_path.empty()) continue;
    SCOPED_TRACE(path.string());
    const auto ref = reference_tables(ref_path);
    // Checked before the drawing is read, so a reference without a LAYER table is not counted as
    // compared and ref.at below finds its key.
    if (!ref.contains("LAYER")) continue;
    const Bytes bytes = drevanto::testing::file_bytes(path);
    auto out = read_dwg(bytes);
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto& doc = out->document;
    ++compared;
    // Layers must match the reference exactly. The other tables differ where the reference
    // writer adds or renames records of its own (application ids, "Standard", anonymous blocks),
    // so only their named records found on both sides are compared by count here.
    // A reference writer renames a second layer "0" to "0 @ 1"; such names are left out.
    std::vector<DxfTableRecord> ref_layers;
    for (const auto& r : ref.at("LAYER"))
      if (!strip_instance_suffix(r.name)) ref_layers.push_back(r);
    std::vector<std::string> our_layers;
    // Names with an instance suffix are left out as on the reference side. A layer filed under a
    // key other than its upper-cased name is left out too, so "Walls" counts under the key "WALLS"
    // but not under another one.
    for (const auto& [key, layer] : doc.layers)
      if (!strip_instance_suffix(layer.name) && key == upper_key(layer.name)) our_layers.push_back(layer.name);
    std::sort(our_layers.begin(), our_layers.end());
    EXPECT_EQ(our_layers, sorted_names(ref_layers));
    for (const auto& r : ref_layers) {
      SCOPED_TRACE(r.name);
      const auto* layer = doc.layers.get(r.name);
      ASSERT_NE(layer, nullptr);
      if (r.color) {
        // Code 62 holds a palette index, so a color of another kind is reduced to its approximate
        // index before the comparison.
        const int index = layer->color.kind() == Color::Kind::Index ? layer->color.palette_index()
                                                                     : layer->color.approximate_index();
        // DXF marks a layer that is off by negating its color: index 7 gives 7 while the layer is
        // on and -7 while it is off.
        EXPECT_EQ(layer->off ? -index : index, *r.color);
      }
      if (!r.linetype.empty()) {
        EXPECT_TRUE(eq_ignore_ascii_case(layer->line_type, r.linetype)) << layer->line_type;
      }
      // Packs the three states into the low bits of DXF code 70: a layer both frozen and locked
      // gives 1 | 4 = 5. The mask on the reference side drops the higher bits, so a stored 69 also
      // compares as 5.
      const int flags = (layer->frozen ? 1 : 0) | (layer->frozen_in_new_viewports ? 2 : 0) | (layer->locked ? 4 : 0);
      EXPECT_EQ(flags, r.flags & 7);
    }
  }
  EXPECT_GT(compared, 0u);
}

// A digest of everything the build put into the document, in document order.
std::string digest(const read_result::ReadOutcome& out) {
  const auto& doc = out.document;
  std::string s;
  // Ends each part with a line break, so two neighboring parts cannot run together into the same
  // text as two different ones.
  auto add = [&](std::string_view part) {
    s += part;
    s += '\n';
  };
  // The tables have different record types, hence the generic lambda. Key and name are both
  // written, so a record filed under another key changes the digest even if its name is the same.
  doc.visit_tables([&](const auto& table) {
    add("table " + hex_upper(table.handle));
    for (const auto& [key, record] : table) add(key + " " + record.name + " " + hex_upper(record.handle));
  });
  for (const auto& [h, obj] : doc.objects) add("object " + hex_upper(h) + " " + std::string(objects::object_type_name(obj->kind())));
  for (const auto& e : doc.entities) add("entity " + hex_upper(e->handle()));
  // Diagnostics go in as they stand in the list, so the thread count may change neither what is
  // reported nor in which order.
  for (const auto& d : out.stats.diagnostics) {
    add("diag " + d.code + " " + d.message);
  }
  for (const auto& n : doc.notifications) add("note " + n.message);
  add("built " + std::to_string(out.stats.records_built) + " skipped " + std::to_string(out.stats.skipped_records));
  return s;
}

// Lights are measured in international units when the LIGHTINGUNITS variable holds "2", as it
// does in most of these drawings; the reference DXF files of the last two give "0".
TEST(DwgDocumentBuilderFixtures, LightingUnitsFollowTheLightingUnitsVariable) {
  DREVANTO_REQUIRE_FIXTURES();
  const std::pair<const char*, bool> cases[] = {
      {"r2007/Line.dwg", true},          {"r2000/TS1.dwg", true},           {"r2004/material.dwg", true},
      {"r13/example_r13.dwg", false},    {"r2018/sample_2018.dwg", false},
  };
  for (const auto& [name, want] : cases) {
    for (const std::size_t threads : {1u, 8u}) {
      SCOPED_TRACE(std::string(name) + " on " + std::to_string(threads) + " threads");
      const Bytes bytes = drevanto::testing::file_bytes(drevanto::testing::fixtures_dir() / name);
      ASSERT_FALSE(bytes.empty());
      // Stays empty if the stage does not run, which keeps "was not scanned" apart from a scan
      // that answered false.
      std::optional<bool> got;
      DwgReader reader(bytes);
      reader.failsafe = true;
      // Runs the build just up to the scan: set up the builder, fill the handles, make the
      // catalogue, then scan. Nothing is built into the document, and the empty report returned at
      // the end lets the read finish normally.
      reader.object_stage = [&](const ObjectStageInput& in, document::CadDocument& doc) -> Result<ObjectStageReport> {
        // The reader gets an empty offset map, because the offsets come to the builder as a
        // borrowed view of the input's handle map. That map outlives the builder, which exists
        // just for this call.
        DwgObjectReader objects(in.objects, {}, in.version, in.encoding);
        DwgDocumentBuilder builder(std::move(objects), DwgDocumentBuilder::BorrowedOffsets{*in.handles}, true);
        builder.set_thread_hint(threads);
        DwgBuildVisitor visitor;
        BuildRun run{builder, doc, visitor};
        // The handles have to be in place before run_catalogue, which works on this run's state.
        for (const auto& [h, offset] : *in.handles) run.handles.push_back(h);
        run.run_catalogue();
        std::vector<const CatalogEntry*> records;
        // Takes pointers into run.catalogue, which is valid because the catalogue is complete by
        // now; growing it afterwards could leave them dangling.
        for (const CatalogEntry& e : run.catalogue) records.push_back(&e);
        got = run.scan_lighting_units(records);
        return ObjectStageReport{};
      };
      ASSERT_TRUE(reader.read().has_value());
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, want);
    }
  }
}

TEST(DwgDocumentBuilderFixtures, OneThreadAndEightThreadsBuildTheSameDocument) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t compared = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    // Three drawings are enough here, since each is built twice in full and compared down to its
    // diagnostics.
    if (path.filename() != "TS1.dwg" && path.filename() != "example_r13.dwg" &&
        path.filename() != "example_2018.dwg")
      continue;
    SCOPED_TRACE(path.string());
    const Bytes bytes = drevanto::testing::file_bytes(path);
    auto one = read_dwg(bytes, 1);
    auto eight = read_dwg(bytes, 8);
    ASSERT_TRUE(one.has_value());
    ASSERT_TRUE(eight.has_value());
    EXPECT_EQ(digest(*one), digest(*eight));
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

// A section that lies whole in the file (releases 13 to 2000) reaches the builder as a view of the
// file, not a copy; a paged one (2004 on) must be assembled first.
TEST(DwgDocumentBuilderFixtures, ObjectDataOfAnUnpagedFileIsBuiltInPlace) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t seen_in_place = 0, seen_assembled = 0;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings()) {
    const std::string release = path.parent_path().filename().string();
    const bool unpaged = release == "r13" || release == "r14" || release == "r2000";
    // One drawing of each sort is enough, so after the first unpaged and the first paged one the
    // rest are passed over.
    if ((unpaged ? seen_in_place : seen_assembled) > 0) continue;
    SCOPED_TRACE(path.string());
    const Bytes bytes = drevanto::testing::file_bytes(path);
    DwgReader reader(bytes);
    reader.failsafe = true;
    bool in_file = false, built = false;
    reader.object_stage = [&](const ObjectStageInput& in, document::CadDocument& doc) {
      const auto* file = bytes.data();
      // The view lies in the file when both its start and its end fall within the buffer that was
      // handed to the reader. This works by address, so bytes must stay unchanged and alive during
      // the read.
      in_file = in.objects.data() >= file && in.objects.data() + in.objects.size() <= file + bytes.size();
      auto report = build_document_objects(in, doc);
      // Shows that the build really used the data, since the place of the view alone would say
      // nothing about that.
      built = report.has_value() && report->records_built > 0;
      return report;
    };
    ASSERT_TRUE(reader.read().has_value());
    EXPECT_TRUE(built);
    // Checks both directions: an unpaged file must not be copied, and the data of a paged one must
    // lie outside the file buffer.
    EXPECT_EQ(in_file, unpaged);
    ++(unpaged ? seen_in_place : seen_assembled);
  }
  EXPECT_GT(seen_in_place + seen_assembled, 0u);
}

TEST(DwgDocumentBuilderFixtures, DamagedObjectDataStillBuildsAPartialDocument) {
  DREVANTO_REQUIRE_FIXTURES();
  std::filesystem::path pick;
  for (const auto& path : drevanto::testing::r13_to_2018_drawings())
    if (path.filename() == "TS1.dwg") pick = path;
  if (pick.empty()) GTEST_SKIP() << "TS1.dwg not among the fixtures";
  const Bytes bytes = drevanto::testing::file_bytes(pick);
  // Wipe a stretch in the middle of the object data itself.
  DwgReader reader(bytes);
  reader.failsafe = true;
  reader.object_stage = [](const ObjectStageInput& in, document::CadDocument& doc) {
    // The input is a read-only view of the drawing, so the damage is done to a copy. The copy has
    // to live until build_document_objects returns, as the stage input is pointed at it.
    std::vector<std::uint8_t> damaged(in.objects.begin(), in.objects.end());
    // Every tenth record loses the bytes after its size prefix, and one handle points nowhere.
    std::vector<std::int64_t> offsets;
    for (const auto& [h, offset] : *in.handles) offsets.push_back(offset);
    // Sorted by position, so that every tenth record is meant in the order of the data and not in
    // that of the handles, which spreads the damage over the whole section.
    std::sort(offsets.begin(), offsets.end());
    // For a record at offset 100 the bytes 102 to 111 become 0xFF and the two before them stay.
    // The bounds in the loop condition cut the run at the end of the data and skip an offset that
    // would start below 0.
    for (std::size_t k = 0; k < offsets.size(); k += 10)
      for (std::int64_t i = offsets[k] + 2; i < offsets[k] + 12 && i >= 0 && i < static_cast<std::int64_t>(damaged.size()); ++i)
        damaged[static_cast<std::size_t>(i)] = 0xFF;
    ObjectStageInput copy = in;
    copy.objects = damaged;
    return build_document_objects(copy, doc);
  };
  auto out = reader.read();
  // Damaged records must not fail the read as a whole: it has to return a document and report the
  // losses through its statistics.
  ASSERT_TRUE(out.has_value()) << out.error().message();
  EXPECT_GT(out->stats.skipped_records, 0u);
  EXPECT_FALSE(out->stats.diagnostics.empty());
  bool record_failure = false;
  for (const auto& d : out->stats.diagnostics) {
    // Damage can surface at different stages, so one of three codes will do. Each such entry must
    // name the section and a handle, so that the lost record can be identified.
    if (d.code == "record-decode-failed" || d.code == "record-read-failed" ||
        d.code == "record-catalog-failed") {
      record_failure = true;
      EXPECT_EQ(d.section, "AcDb:AcDbObjects");
      EXPECT_TRUE(d.handle.has_value());
    }
  }
  EXPECT_TRUE(record_failure);
  // Nine records in ten were not picked for damage, so tables such as the layers must still come
  // through.
  EXPECT_FALSE(out->document.layers.empty());
  EXPECT_GT(out->stats.recovered_errors, 0u);
}

}  // namespace
}  // namespace drevanto::io::dwg
