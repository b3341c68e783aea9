// The reader over real DXF files: the reference files beside the fixture drawings and what our
// own converter writes. Both are skipped cleanly when the fixtures are absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../../../cli/conversion_support.hpp"
#include "../../../cli/run_program.hpp"
#include "../../../support/dxf_scan.hpp"
#include "../../../support/fixtures.hpp"
#include "dxf_builders.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "entities/entity.hpp"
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

void expect_reads_like_file(const std::string& text) {
  const DxfScan scan = scan_dxf(text);
  ASSERT_TRUE(scan.ok()) << scan.error;
  auto outcome = read_dxf(as_bytes(text));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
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
  std::size_t file_entities = 0;
  for (const auto& [container, counts] : scan.entities)
    for (const auto& [kind, n] : counts)
      if (kind != "VERTEX" && kind != "SEQEND" && kind != "ATTRIB") file_entities += n;
  EXPECT_EQ(doc.entities.size(), file_entities);
  std::size_t unknown = 0;
  for (const auto& e : doc.entities) unknown += e->kind() == entities::EntityType::UnknownEntity;
  EXPECT_LE(unknown, file_entities);
  if (!scan.acadver.empty()) {
    EXPECT_EQ(as_str(doc.version), scan.acadver);
  }
}

TEST(DxfReaderReference, ReadsHeaderAndTablesOfEveryReferenceFile) {
  const auto files = reference_files();
  if (files.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    expect_reads_like_file(read_text_file(f));
  }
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
