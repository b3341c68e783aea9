#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/object_reader/record_builder.hpp"

namespace drevanto::io::dwg {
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

}  // namespace
}  // namespace drevanto::io::dwg
