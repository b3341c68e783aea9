// Records the builder has no arm for are never dropped silently: each one is counted among the
// skipped records with a diagnostic naming its handle and kind, and one notification sums them up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/dxf_class.hpp"
#include "entities/unknown_entity.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::EntityRecord;

classes::DxfClass entity_class(std::int16_t number, const char* dxf_name, const char* cpp_name) {
  classes::DxfClass c = classes::DxfClass::make(dxf_name, cpp_name);
  c.class_number = number;
  c.is_an_entity = true;
  return c;
}

TEST(DwgDocumentBuilderNotBuilt, EachRecordIsCountedAndNamed) {
  // 0x100: a PLANESURFACE without a body (its arm fails the record); 0x101: a MULTILEADER whose empty body its arm
  // cannot read (a failed record, not an unbuilt one); 0x102: a class the route does not know,
  // kept raw and therefore not skipped.
  const std::vector<std::pair<Handle, std::int16_t>> records = {{0x100, 500}, {0x101, 501}, {0x102, 502}};
  std::vector<std::uint8_t> bytes;
  HandleMap offsets;
  for (const auto& [h, cls] : records) {
    EntityRecord rec;
    rec.version = DxfVersion::AC1018;
    rec.stored_type = static_cast<std::uint16_t>(cls);
    rec.handle = h;
    offsets[h] = static_cast<std::int64_t>(bytes.size());
    const auto one = test::entity_record_bytes(rec);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  std::vector<std::pair<Handle, std::uint64_t>> map;
  for (const auto& [h, o] : offsets) map.emplace_back(h, static_cast<std::uint64_t>(o));
  document::CadDocument doc;
  doc.classes = classes::DxfClassCollection{};  // a new document's default classes hold these numbers
  doc.classes.push_preserving(entity_class(500, "PLANESURFACE", "AcDbPlaneSurface"));
  doc.classes.push_preserving(entity_class(501, "MULTILEADER", "AcDbMLeader"));
  doc.classes.push_preserving(entity_class(502, "VENDORTHING", "VendorDbThing"));
  DwgDocumentBuilder builder(DwgObjectReader(make_shared_bytes(std::move(bytes)), map, DxfVersion::AC1018), offsets);
  const DwgBuildReport report = DwgDocumentBuilder::build_with_optional_visitor(std::move(builder), doc);

  // Every own entity code has an arm now: the plane surface without a body fails as a record.
  EXPECT_EQ(report.records_skipped, 2u);
  EXPECT_EQ(report.records_not_yet_built, 0u);
  std::vector<std::string> messages;
  for (const auto& d : report.diagnostics) {
    if (d.code != "kind-not-built") continue;
    messages.push_back(d.message);
    EXPECT_EQ(d.section, "AcDb:AcDbObjects");
    EXPECT_TRUE(d.offset.has_value());
  }
  EXPECT_TRUE(messages.empty());
  // Two failed records and the current multiline style the header names, which the table pass dropped.
  ASSERT_EQ(report.diagnostics.size(), 3u);
  EXPECT_EQ(report.diagnostics.back().code, "current-record-missing");
  bool failed_multileader = false;
  for (const auto& d : report.diagnostics)
    if (d.handle == std::optional<std::uint64_t>(0x101u)) {
      failed_multileader = d.code != "kind-not-built";
      EXPECT_EQ(d.offset, static_cast<std::uint64_t>(offsets.at(0x101)));
    }
  EXPECT_TRUE(failed_multileader);

  // The summary names the own codes still without an arm; no error notification per record.
  bool summary = false;
  for (const auto& n : report.notifications.notifications()) {
    if (n.message.find("0x101") == std::string::npos && n.message.find("0x100") == std::string::npos) {
      EXPECT_NE(n.kind, 3) << n.message;
    }
    if (n.message.rfind("DWG records not yet built: 1 ", 0) == 0) {
      summary = true;
      EXPECT_EQ(n.message, "DWG records not yet built: 1 (type_code=count: -6=1)");
    }
  }
  EXPECT_FALSE(summary);

  // The unknown class survives as raw data.
  std::size_t unknown = 0;
  for (const auto& e : doc.entities)
    if (e->kind() == entities::EntityType::UnknownEntity) {
      ++unknown;
      EXPECT_EQ(static_cast<const entities::UnknownEntity&>(*e).dxf_name, "VENDORTHING");
    }
  EXPECT_EQ(unknown, 1u);
}

}  // namespace
}  // namespace drevanto::io::dwg
