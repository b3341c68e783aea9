#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "objects/dictionary.hpp"
#include "objects/layout.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

struct Built {
  DwgBuildReport report;
  std::vector<std::uint16_t> progress;
  document::CadDocument doc;
};

Built build(std::vector<std::uint8_t> object_bytes, const HandleMap& offsets) {
  std::vector<std::pair<Handle, std::uint64_t>> map;
  for (const auto& [h, o] : offsets)
    if (o >= 0) map.emplace_back(h, static_cast<std::uint64_t>(o));
  DwgObjectReader reader(make_shared_bytes(std::move(object_bytes)), map, DxfVersion::AC1018);
  DwgDocumentBuilder builder(std::move(reader), offsets);
  Built out;
  auto progress = std::make_shared<DwgProgressCallback>([&out](std::uint16_t v) { out.progress.push_back(v); });
  builder.set_progress_callback(progress);
  out.report = DwgDocumentBuilder::build_with_optional_visitor(std::move(builder), out.doc);
  return out;
}

TEST(DwgDocumentBuilder, EmptyObjectMapBuildsNothingAndSkipsNothing) {
  auto b = build({}, {});
  EXPECT_EQ(b.progress, (std::vector<std::uint16_t>{55, 75, 110, 875, 925}));
  EXPECT_EQ(b.report.records_processed, 0u);
  EXPECT_EQ(b.report.records_skipped, 0u);
  // The header of a new document names its standard multiline style, an object the table pass
  // drops with the others: the name stays the default and the repair says so.
  ASSERT_EQ(b.report.diagnostics.size(), 1u);
  EXPECT_EQ(b.report.diagnostics[0].code, "current-record-missing");
  EXPECT_NE(b.report.diagnostics[0].message.find("$CMLSTYLE"), std::string::npos);
  EXPECT_TRUE(b.report.notifications.empty());
  // Tables of a new document stay. The table pass drops the two default block records and the
  // objects; the root dictionary is rebuilt empty, and the repair recreates the space records the
  // header names and a "Model" layout listed in a new ACAD_LAYOUT dictionary.
  const document::CadDocument fresh;
  const auto* model = b.doc.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->handle, fresh.header.model_space_block_record_handle);
  ASSERT_NE(b.doc.block_records.get("*Paper_Space"), nullptr);
  EXPECT_NE(b.doc.layers.get("0"), nullptr);
  ASSERT_EQ(b.doc.objects.size(), 3u);
  const auto* root = b.doc.get_object_as<objects::Dictionary>(b.doc.header.named_objects_dictionary_handle);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->entries.size(), 1u);
  EXPECT_EQ(root->entries[0].name, "ACAD_LAYOUT");
  const auto* layout = b.doc.get_object_as<objects::Layout>(model->layout_handle);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->name, "Model");
}

TEST(DwgDocumentBuilder, UncataloguedHandlesAreReportedInHandleOrder) {
  // 0x30: negative offset; 0x10: offset beyond the data; 0x20: offset into too few bytes.
  auto b = build(std::vector<std::uint8_t>{0x00}, HandleMap{{0x30, -5}, {0x10, 4096}, {0x20, 0}});
  EXPECT_EQ(b.report.records_skipped, 3u);
  EXPECT_EQ(b.report.records_processed, 0u);
  // The three failures, then the current multiline style the header names and the table pass dropped.
  ASSERT_EQ(b.report.diagnostics.size(), 4u);
  EXPECT_EQ(b.report.diagnostics[3].code, "current-record-missing");
  const auto& d0 = b.report.diagnostics[0];
  EXPECT_EQ(d0.code, "record-catalog-failed");
  EXPECT_EQ(d0.message, "Could not read record type at handle 0x10");
  EXPECT_EQ(d0.offset, 4096u);
  EXPECT_EQ(d0.handle, 0x10u);
  EXPECT_EQ(d0.kind, 5);
  EXPECT_EQ(d0.section, "AcDb:AcDbObjects");
  EXPECT_EQ(d0.offset_unit, "object-section-byte");
  EXPECT_FALSE(d0.context.has_value());
  EXPECT_EQ(b.report.diagnostics[1].message, "Could not read record type at handle 0x20");
  const auto& d2 = b.report.diagnostics[2];
  EXPECT_EQ(d2.message, "Negative source offset -5 for handle 0x30");
  EXPECT_FALSE(d2.offset.has_value());

  // One error notification per failure, in the same order, then the summary.
  const auto& n = b.report.notifications.notifications();
  ASSERT_EQ(n.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(n[i].kind, 3);
    EXPECT_EQ(n[i].message, b.report.diagnostics[i].message);
  }
  EXPECT_EQ(n[3].kind, 2);
  EXPECT_EQ(n[3].message, "DWG build summary: 0 of 3 handles processed, 3 records skipped (0 table, 0 entity/object)");
  EXPECT_EQ(b.progress, (std::vector<std::uint16_t>{55, 75, 110, 875, 925}));
}

TEST(DwgDocumentBuilder, InstanceSuffixIsStrippedOnlyBeforeDigits) {
  struct Case {
    const char* name;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"Wall @ 3", "Wall"}, {"Wall @ 12", "Wall"}, {"Wall @ 3a", std::nullopt}, {"Wall @ ", std::nullopt},
      {" @ 3", std::nullopt}, {"Wall", std::nullopt},  {"A @ B @ 7", "A @ B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(strip_instance_suffix(c.name), c.want);
  }
}

TEST(DwgDocumentBuilder, ClassMapsFollowTheClassList) {
  classes::DxfClassCollection list;
  auto add = [&](const char* dxf, const char* cpp, std::int16_t number, bool entity) {
    auto c = classes::DxfClass::make(dxf, cpp);
    c.class_number = number;
    c.is_an_entity = entity;
    list.push_preserving(std::move(c));
  };
  add("DICTIONARYVAR", "AcDbDictionaryVar", 500, false);
  add("NOT_A_KNOWN_CLASS", "AcDbOdd", 501, true);
  add("LOW", "AcDbLow", 499, true);
  add("XRECORD", "AcDbXrecord", 502, false);
  add("LATER", "AcDbLater", 502, true);
  const auto maps = build_class_maps(list);
  EXPECT_EQ(maps.class_type_codes.at(500), 121);
  EXPECT_FALSE(maps.class_type_codes.contains(501));
  EXPECT_FALSE(maps.class_type_codes.contains(499));
  EXPECT_TRUE(maps.entity_class_numbers.contains(501));
  EXPECT_FALSE(maps.entity_class_numbers.contains(499));
  EXPECT_TRUE(maps.entity_class_numbers.contains(502));  // either class of the number counts
  EXPECT_EQ(maps.class_dxf_names.at(499), "LOW");
  EXPECT_EQ(maps.class_dxf_names.at(502), "LATER");
  EXPECT_EQ(maps.class_defining_names.at(502), "AcDbLater");
}

TEST(DwgDocumentBuilder, EntityTestByTypeCode) {
  ClassMaps maps;
  EXPECT_TRUE(is_entity_type_code(1, maps));
  EXPECT_TRUE(is_entity_type_code(41, maps));
  EXPECT_FALSE(is_entity_type_code(42, maps));
  EXPECT_FALSE(is_entity_type_code(0, maps));
  EXPECT_TRUE(is_entity_type_code(77, maps));
  EXPECT_TRUE(is_entity_type_code(498, maps));
  EXPECT_TRUE(is_entity_type_code(static_cast<std::int16_t>(0xFFFE), maps));
  EXPECT_FALSE(is_entity_type_code(600, maps));  // no entity classes at all
  maps.entity_class_numbers.insert(600);
  EXPECT_TRUE(is_entity_type_code(600, maps));
  EXPECT_FALSE(is_entity_type_code(601, maps));
}

}  // namespace
}  // namespace drevanto::io::dwg
