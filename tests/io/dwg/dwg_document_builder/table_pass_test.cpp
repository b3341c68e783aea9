#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/object_reader/record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;

// An APPID record of release 2000 with its own handle `own`, owned by the table control 0x9.
std::vector<std::uint8_t> app_id_record(Handle own, const std::string& name) {
  test::RecordSpec spec;
  spec.version = DxfVersion::AC1015;
  spec.type_code = 67;
  spec.main = [&](FieldWriter& m, std::int64_t) {
    m.h(own, 0);
    m.bs(0);  // no extended data
    m.bl(0);  // no reactors
    m.t(name);
    m.b(false);  // entry flags: not referenced, no xref index, not dependent
    m.bs(0);
    m.b(false);
    m.rc(0);  // group 71
  };
  spec.handles = [](FieldWriter& h) {
    h.h(0x9, 4);  // owner
    h.h(0, 3);    // no extension dictionary
    h.h(0, 5);    // no external-reference block
  };
  return test::build_record(spec);
}

// A damaged handle map can list one record under two handles: the second decoding of it must not
// give the document a second record on the same handle.
TEST(DwgTablePass, ARecordListedUnderTwoHandlesIsTakenOnce) {
  const std::vector<std::uint8_t> first = app_id_record(0x30, "ROADS");
  std::vector<std::uint8_t> data = first;
  const std::vector<std::uint8_t> second = app_id_record(0x40, "RIVERS");
  data.insert(data.end(), second.begin(), second.end());
  const auto second_at = static_cast<std::int64_t>(first.size());
  const HandleMap offsets{{0x30, 0}, {0x31, 0}, {0x40, second_at}};
  const std::vector<std::pair<Handle, std::uint64_t>> map{
      {0x30, 0}, {0x31, 0}, {0x40, static_cast<std::uint64_t>(second_at)}};

  document::CadDocument doc = document::CadDocument::bare();
  DwgBuildVisitor visitor;
  DwgDocumentBuilder builder(DwgObjectReader(test::shared(data), map, DxfVersion::AC1015), offsets);
  BuildRun run{builder, doc, visitor};
  run.handles = {0x30, 0x31, 0x40};
  run.run_catalogue();
  run.run_table_pass();

  ASSERT_NE(doc.app_ids.get("ROADS"), nullptr);
  EXPECT_EQ(doc.app_ids.get("ROADS")->handle, 0x30u);
  ASSERT_NE(doc.app_ids.get("RIVERS"), nullptr);
  std::vector<Handle> handles;
  for (const auto& [key, app] : doc.app_ids) handles.push_back(app.handle);
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
  EXPECT_EQ(run.skipped_table_records, 1u);
  ASSERT_FALSE(run.diagnostics.empty());
  EXPECT_EQ(run.diagnostics.back().code, "record-decode-failed");
}

// An APPID record cut short: in its common data (`common` false: nothing after its own handle),
// or in its body (no name).
std::vector<std::uint8_t> cut_app_id_record(Handle own, bool common) {
  test::RecordSpec spec;
  spec.version = DxfVersion::AC1015;
  spec.type_code = 67;
  spec.main = [&](FieldWriter& m, std::int64_t) {
    m.h(own, 0);
    if (!common) return;
    m.bs(0);
    m.bl(0);
  };
  spec.handles = [&](FieldWriter& h) {
    if (!common) return;
    h.h(0x9, 4);  // owner
    h.h(0, 3);    // no extension dictionary
  };
  return test::build_record(spec);
}

// Many records are read at once; what each one costs and reports is what reading them one after
// another in catalogue order gives.
TEST(DwgTablePass, DamagedRecordsAmongManyAreReportedInCatalogueOrder) {
  std::vector<std::uint8_t> data;
  std::vector<std::pair<Handle, std::uint64_t>> map;
  for (Handle h = 0x30; h < 0x50; ++h) {
    const std::vector<std::uint8_t> record = h == 0x33   ? cut_app_id_record(h, false)
                                             : h == 0x47 ? cut_app_id_record(h, true)
                                                         : app_id_record(h, "APP" + std::to_string(h));
    map.emplace_back(h, data.size());
    data.insert(data.end(), record.begin(), record.end());
  }
  map.emplace_back(0x50, 0);  // the record of 0x30 again
  std::vector<HandleMap::value_type> entries;
  for (const auto& [h, at] : map) entries.emplace_back(h, static_cast<std::int64_t>(at));
  const HandleMap offsets = HandleMap::from_entries(entries);

  document::CadDocument doc = document::CadDocument::bare();
  DwgBuildVisitor visitor;
  DwgDocumentBuilder builder(DwgObjectReader(test::shared(data), map, DxfVersion::AC1015), offsets);
  BuildRun run{builder, doc, visitor};
  for (const auto& [h, at] : map) run.handles.push_back(h);
  run.run_catalogue();
  run.run_table_pass();

  EXPECT_EQ(run.skipped_table_records, 3u);
  ASSERT_EQ(run.diagnostics.size(), 3u);
  EXPECT_EQ(run.diagnostics[0].handle, 0x33u);
  EXPECT_EQ(run.diagnostics[0].message.rfind("Invalid table common data at handle 0x33: ", 0), 0u) << run.diagnostics[0].message;
  EXPECT_EQ(run.diagnostics[1].handle, 0x47u);
  EXPECT_EQ(run.diagnostics[1].message, "Skipped corrupt table record at handle 0x47, type_code=67");
  EXPECT_EQ(run.diagnostics[2].handle, 0x50u);
  EXPECT_EQ(run.diagnostics[2].message, "Skipped table record at handle 0x50: its own handle 0x30 was decoded already");
  for (Handle h = 0x30; h < 0x50; ++h) {
    SCOPED_TRACE(h);
    const auto* app = doc.app_ids.get("APP" + std::to_string(h));
    EXPECT_EQ(app != nullptr, h != 0x33 && h != 0x47);
    if (app != nullptr) {
      EXPECT_EQ(app->handle, h);
    }
  }
}

// A LAYER record of release 2000 named `name`, colour 7, with its own handle `own`.
std::vector<std::uint8_t> layer_record(Handle own, const std::string& name) {
  test::RecordSpec spec;
  spec.version = DxfVersion::AC1015;
  spec.type_code = 51;
  spec.main = [&](FieldWriter& m, std::int64_t) {
    m.h(own, 0);
    m.bs(0);  // no extended data
    m.bl(0);  // no reactors
    m.t(name);
    m.b(false);  // entry flags
    m.bs(0);
    m.b(false);
    m.bs(0x10);  // plotted
    m.cmc_index(7);
  };
  spec.handles = [](FieldWriter& h) {
    h.h(0x2, 4);  // owner
    h.h(0, 3);    // no extension dictionary
    h.h(0, 5);    // no external-reference block
    h.h(0, 5);    // plot style
    h.h(0, 5);    // line type
  };
  return test::build_record(spec);
}

// Entities find their layer's name by the layer's handle: that name must be the one the LAYER
// record keeps, whatever it ends in, or the entity names a layer the drawing lacks (or another).
TEST(DwgTablePass, EntitiesNameTheirLayerAsTheRecordDoes) {
  std::vector<std::uint8_t> data;
  std::vector<std::pair<Handle, std::uint64_t>> map;
  const std::pair<Handle, const char*> layers[] = {{0x30, "Wall"}, {0x31, "Wall @ 3"}, {0x32, "0 @ 1"}};
  for (const auto& [h, name] : layers) {
    map.emplace_back(h, data.size());
    const std::vector<std::uint8_t> record = layer_record(h, name);
    data.insert(data.end(), record.begin(), record.end());
  }
  std::vector<HandleMap::value_type> entries;
  for (const auto& [h, at] : map) entries.emplace_back(h, static_cast<std::int64_t>(at));
  document::CadDocument doc = document::CadDocument::bare();
  DwgBuildVisitor visitor;
  DwgDocumentBuilder builder(DwgObjectReader(test::shared(data), map, DxfVersion::AC1015),
                             HandleMap::from_entries(entries));
  BuildRun run{builder, doc, visitor};
  for (const auto& [h, at] : map) run.handles.push_back(h);
  run.run_catalogue();
  run.run_table_pass();
  ASSERT_TRUE(run.diagnostics.empty()) << run.diagnostics[0].message;
  for (const auto& [h, name] : layers) {
    SCOPED_TRACE(name);
    ASSERT_NE(doc.layers.get(name), nullptr);
    EXPECT_EQ(doc.layers.get(name)->handle, h);
    EXPECT_EQ(run.names.layer_names.at(h).view(), std::string_view(name));
  }
}

// What the records read beyond their DXF groups reaches the document: the block record's loaded
// flag and insert-count bytes, and the external-reference block of layers, line types and styles.
TEST(DwgTablePass, RecordsKeepWhatOnlyTheDwgFileHolds) {
  document::CadDocument doc = document::CadDocument::bare();
  DwgBuildVisitor visitor;
  DwgDocumentBuilder builder(DwgObjectReader(test::shared({}), {}, DxfVersion::AC1015), HandleMap{});
  BuildRun run{builder, doc, visitor};

  Parsed<BlockHeaderBody> loaded_xref{0x40, {}};
  loaded_xref.body.name = "SITE";
  loaded_xref.body.is_xref = true;
  loaded_xref.body.loaded = true;
  loaded_xref.body.insert_count_bytes = {1, 1, 0};
  Parsed<BlockHeaderBody> older{0x41, {}};  // a release that stores no loaded flag
  older.body.name = "DOOR";
  Parsed<LayerBody> layer{0x50, {}};
  layer.body.name = "SITE|WALLS";
  layer.body.xref_block_handle = 0x40;
  Parsed<LinetypeBody> line_type{0x51, {}};
  line_type.body.name = "SITE|DASHED";
  line_type.body.xref_block_handle = 0x40;
  Parsed<TextStyleBody> style{0x52, {}};
  style.body.name = "SITE|NOTES";
  style.body.xref_block_handle = 0x40;
  style.body.xref_dependent = true;
  run.parsed_entries = {loaded_xref, older, layer, line_type, style};
  run.convert_tables();

  ASSERT_NE(doc.block_records.get("SITE"), nullptr);
  EXPECT_TRUE(doc.block_records.get("SITE")->loaded);
  EXPECT_EQ(doc.block_records.get("SITE")->insert_count_bytes, (std::vector<std::uint8_t>{1, 1, 0}));
  ASSERT_NE(doc.block_records.get("DOOR"), nullptr);
  EXPECT_FALSE(doc.block_records.get("DOOR")->loaded);
  EXPECT_TRUE(doc.block_records.get("DOOR")->insert_count_bytes.empty());
  ASSERT_NE(doc.layers.get("SITE|WALLS"), nullptr);
  EXPECT_EQ(doc.layers.get("SITE|WALLS")->xref_block_handle, 0x40u);
  ASSERT_NE(doc.line_types.get("SITE|DASHED"), nullptr);
  EXPECT_EQ(doc.line_types.get("SITE|DASHED")->xref_block_handle, 0x40u);
  ASSERT_NE(doc.text_styles.get("SITE|NOTES"), nullptr);
  EXPECT_EQ(doc.text_styles.get("SITE|NOTES")->xref_block_handle, 0x40u);
  EXPECT_TRUE(doc.text_styles.get("SITE|NOTES")->xref_dependent);
}

}  // namespace
}  // namespace drevanto::io::dwg
