// The reader over real DXF files: the reference files beside the fixture drawings and what our
// own converter writes. Both are skipped cleanly when the fixtures are absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../../../cli/conversion_support.hpp"
#include "../../../cli/run_program.hpp"
#include "../../../support/dxf_scan.hpp"
#include "../../../support/fixtures.hpp"
#include "dxf_builders.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "entities/all_entities.hpp"
#include "tables/table_key.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::read_dxf;

std::vector<std::filesystem::path> reference_files() {
  std::vector<std::filesystem::path> out;
  for (const auto& dwg : fixture_drawings())
    if (auto ref = reference_dxf(dwg); !ref.empty()) out.push_back(ref);
  return out;
}

template <typename Table>
std::set<std::string> keys_of(const Table& t) {
  std::set<std::string> out;
  for (const auto& [key, rec] : t) out.insert(tables::table_key(rec.name));
  return out;
}

// Every name of the file's table is in the document, and every record of the document is from
// the file or one of the defaults a new document holds.
template <typename Table>
void expect_names(const std::string& table, const DxfScan& scan, const Table& read, const Table& defaults) {
  SCOPED_TRACE(table);
  std::set<std::string> in_file;
  if (const auto it = scan.table_names.find(table); it != scan.table_names.end())
    for (const auto& n : it->second) in_file.insert(tables::table_key(n));
  const auto read_keys = keys_of(read);
  const auto default_keys = keys_of(defaults);
  for (const auto& n : in_file) EXPECT_TRUE(read_keys.contains(n)) << "missing " << n;
  for (const auto& n : read_keys) EXPECT_TRUE(in_file.contains(n) || default_keys.contains(n)) << "extra " << n;
}

// The record name the entity is read from and written as, where the model's kind name differs.
std::string record_name(const entities::Entity& e) {
  using entities::EntityType;
  switch (e.kind()) {
    case EntityType::Solid: return static_cast<const entities::Solid&>(e).is_trace ? "TRACE" : "SOLID";
    case EntityType::Surface:
      return std::string(entities::surface_dxf_name(static_cast<const entities::Surface&>(e).surface_kind));
    case EntityType::ExtendedEntity: return std::string(static_cast<const entities::ExtendedEntity&>(e).class_name());
    default: break;
  }
  const std::string_view name = e.type_name();
  return name.starts_with("DIMENSION_") ? "DIMENSION" : std::string(name);
}

// The DXF records one entity of the model stands for: its own and the sub-records it holds.
void add_records_of(const entities::Entity& e, DxfKindCounts& out) {
  using entities::EntityType;
  ++out[record_name(e)];
  const auto sequence = [&](std::size_t vertices) {
    if (vertices != 0) out["VERTEX"] += vertices;
    ++out["SEQEND"];
  };
  switch (e.kind()) {
    case EntityType::Insert: {
      const auto& i = static_cast<const entities::Insert&>(e);
      if (!i.attributes.empty()) {
        out["ATTRIB"] += i.attributes.size();
        ++out["SEQEND"];
      }
      break;
    }
    case EntityType::Polyline: sequence(static_cast<const entities::Polyline&>(e).vertices.size()); break;
    case EntityType::Polyline2D: sequence(static_cast<const entities::Polyline2D&>(e).vertices.size()); break;
    case EntityType::Polyline3D: sequence(static_cast<const entities::Polyline3D&>(e).vertices.size()); break;
    case EntityType::PolygonMesh: sequence(static_cast<const entities::PolygonMesh&>(e).vertices.size()); break;
    case EntityType::PolyfaceMesh: {
      const auto& m = static_cast<const entities::PolyfaceMesh&>(e);
      sequence(m.vertices.size() + m.faces.size());
      break;
    }
    default: break;
  }
}

std::string counts_text(const DxfKindCounts& counts) {
  std::string out;
  for (const auto& [kind, n] : counts) out += " " + kind + "=" + std::to_string(n);
  return out;
}

// Reads the file and checks the document against the file's own records; gives the number of
// entity records (sub-records included) of the ENTITIES and BLOCKS sections.
std::size_t expect_reads_like_file(const std::string& text) {
  const DxfScan scan = scan_dxf(text);
  EXPECT_TRUE(scan.ok()) << scan.error;
  auto outcome = read_dxf(as_bytes(text));
  EXPECT_TRUE(outcome.has_value()) << outcome.error().message();
  if (!scan.ok() || !outcome) return 0;
  const document::CadDocument fresh;
  const auto& doc = outcome->document;
  expect_names("LAYER", scan, doc.layers, fresh.layers);
  expect_names("LTYPE", scan, doc.line_types, fresh.line_types);
  // A block of the BLOCKS section has a record even where the file has no BLOCK_RECORD table
  // (release 12).
  DxfScan with_blocks = scan;
  auto& block_records = with_blocks.table_names["BLOCK_RECORD"];
  block_records.insert(block_records.end(), scan.block_names.begin(), scan.block_names.end());
  expect_names("BLOCK_RECORD", with_blocks, doc.block_records, fresh.block_records);
  // Shape-file styles have no name and are kept under keys of their own.
  std::set<std::string> styles;
  for (const auto& [k, s] : doc.text_styles)
    if (!s.name.empty()) styles.insert(tables::table_key(s.name));
  if (const auto it = scan.table_names.find("STYLE"); it != scan.table_names.end()) {
    for (const auto& n : it->second) {
      if (!n.empty()) {
        EXPECT_TRUE(styles.contains(tables::table_key(n))) << "missing style " << n;
      }
    }
  }
  // Every table record of the file was read and counted.
  std::size_t file_records = 0;
  for (const auto& [t, names] : scan.table_names) file_records += names.size();
  EXPECT_GT(file_records, 0u);
  EXPECT_GE(outcome->stats.records_built, file_records);
  // Every entity record is read into one entity: vertices, sequence ends and the attributes of
  // block references live inside the entity they follow.
  std::size_t file_entities = 0, entity_records = 0;
  DxfKindCounts in_file, read;
  for (const auto& [container, counts] : scan.entities)
    for (const auto& [kind, n] : counts) {
      in_file[kind] += n;
      entity_records += n;
      if (kind != "VERTEX" && kind != "SEQEND" && kind != "ATTRIB") file_entities += n;
    }
  // An entity a dictionary holds is a record of the OBJECTS section (a layout's print configuration).
  std::size_t among_objects = 0;
  for (const auto& e : doc.entities) {
    if (doc.get_object(e->common().owner) != nullptr) {
      ++among_objects;
      continue;
    }
    add_records_of(*e, read);
  }
  EXPECT_EQ(doc.entities.size() - among_objects, file_entities);
  EXPECT_EQ(read, in_file) << "read:" << counts_text(read) << "\nfile:" << counts_text(in_file);
  std::size_t unknown = 0;
  for (const auto& e : doc.entities) unknown += e->kind() == entities::EntityType::UnknownEntity;
  EXPECT_LE(unknown, file_entities);
  if (!scan.acadver.empty()) {
    EXPECT_EQ(as_str(doc.version), scan.acadver);
  }
  return entity_records;
}

// The entity records of each reference file as the shared dxf-types tool counts them (the
// ENTITIES and BLOCKS sections without BLOCK and ENDBLK), so that the scan the per-kind counts
// are checked against cannot drift from it unnoticed.
constexpr std::pair<std::string_view, std::size_t> kReferenceRecords[] = {
    {"r12/entities-2d", 29},      {"r12/entities-3d", 30},         {"r13/example_r13", 5263},
    {"r14/Leader", 13},           {"r14/example_r14", 239},        {"r2000/Constraints", 2},
    {"r2000/Leader", 13},         {"r2000/PolyLine2D", 19},        {"r2000/PolyLine3D", 8},
    {"r2000/TS1", 111},           {"r2000/entities-2d", 25},       {"r2000/entities-3d", 26},
    {"r2000/sample_2000", 6},     {"r2004/Constraints", 2},        {"r2004/Leader", 13},
    {"r2004/Surface", 18},        {"r2004/Underlay", 3},           {"r2004/material", 5},
    {"r2007/Arc", 1},             {"r2007/Constraints", 2},        {"r2007/ConstructionLine", 1},
    {"r2007/Donut", 1},           {"r2007/Ellipse", 1},            {"r2007/Helix", 1},
    {"r2007/Leader", 13},         {"r2007/Line", 1},               {"r2007/Polygon", 1},
    {"r2007/Polyline", 1},        {"r2007/RAY", 1},                {"r2007/Text", 1},
    {"r2007/circle", 1},          {"r2010/Constraints", 2},        {"r2010/Leader", 15},
    {"r2013/Constraints", 2},     {"r2013/Leader", 13},            {"r2018/Constraints", 2},
    {"r2018/Leader", 13},         {"r2018/LiveSection1", 15},      {"r2018/sample_2018", 6},
};

std::optional<std::size_t> tool_record_count(const std::filesystem::path& reference) {
  const std::string id = reference.parent_path().filename().string() + "/" +
                         reference.filename().string().substr(0, reference.filename().string().find('.'));
  for (const auto& [name, n] : kReferenceRecords)
    if (name == id) return n;
  return std::nullopt;
}

TEST(DxfReaderReference, ReadsHeaderAndTablesOfEveryReferenceFile) {
  const auto files = reference_files();
  if (files.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  std::size_t anchored = 0;
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    const std::size_t records = expect_reads_like_file(read_text_file(f));
    if (const auto expected = tool_record_count(f)) {
      EXPECT_EQ(records, *expected);
      ++anchored;
    }
  }
  EXPECT_GT(anchored, 0u);
}

// The binary form of a reference file reads to the same tables and header as its text.
TEST(DxfReaderReference, BinaryFormReadsToTheSameDocument) {
  const auto files = reference_files();
  if (files.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  for (const auto& f : {files.front(), files.back()}) {
    SCOPED_TRACE(f.string());
    const std::string text = read_text_file(f);
    const std::string binary = dxf_binary(split_text_pairs(text));
    auto a = read_dxf(as_bytes(text));
    auto b = read_dxf(as_bytes(binary));
    ASSERT_TRUE(a.has_value()) << a.error().message();
    ASSERT_TRUE(b.has_value()) << b.error().message();
    const auto& x = a->document;
    const auto& y = b->document;
    EXPECT_EQ(x.version, y.version);
    EXPECT_EQ(x.header.handseed, y.header.handseed);
    EXPECT_EQ(x.header.extmin, y.header.extmin);
    EXPECT_EQ(x.header.ltscale, y.header.ltscale);
    EXPECT_EQ(keys_of(x.layers), keys_of(y.layers));
    EXPECT_EQ(keys_of(x.line_types), keys_of(y.line_types));
    EXPECT_EQ(keys_of(x.block_records), keys_of(y.block_records));
    EXPECT_EQ(x.text_styles.size(), y.text_styles.size());
    EXPECT_EQ(x.vports.size(), y.vports.size());
    for (const auto& [k, layer] : x.layers) {
      const auto* other = y.layers.get(layer.name);
      ASSERT_NE(other, nullptr) << layer.name;
      EXPECT_EQ(layer.color, other->color) << layer.name;
      EXPECT_EQ(layer.handle, other->handle) << layer.name;
    }
    EXPECT_EQ(a->stats.records_built, b->stats.records_built);
  }
}

// What our own writer produces reads back with the names it wrote.
TEST(DxfReaderReference, ReadsWhatTheConverterWrites) {
  std::vector<std::filesystem::path> picks;
  for (const std::string folder : {"r14", "r2000", "r2004", "r2013", "r2018"}) {
    const auto dwgs = fixture_drawings(folder);
    if (!dwgs.empty()) picks.push_back(dwgs.front());
  }
  if (picks.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  ScratchDir scratch("dxf-reader");
  for (const auto& dwg : picks) {
    SCOPED_TRACE(drawing_id(dwg));
    const std::string out = scratch.file(dwg.stem().string() + ".dxf");
    const ProgramRun run = convert(dwg, out, scratch.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    expect_reads_like_file(read_text_file(out));
  }
}

}  // namespace
}  // namespace drevanto::testing
