// VBA_PROJECT and CSACDOCUMENTOPTIONS bodies on hand-built streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/vba_project.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::Streams;
using test::error_of;

// A payload must encode back to the bytes it came from, whether or not they form a compound file.
// The release gate is separate: R14 gives no project at all, while an empty body in a later
// release gives a project with an empty payload.
TEST(VbaProjectBody, PayloadByRelease) {
  compound_file::CompoundFile file;
  file.root.children.push_back({compound_file::CompoundStream{"PROJECT", compound_file::CompoundStreamContent::raw(
                                                                             std::vector<std::uint8_t>(300, 0x41))}});
  // Real container bytes are needed, since has_file is expected to be true for this case alone.
  const auto compound = file.encode();
  const std::vector<std::uint8_t> plain = {1, 2, 3, 4, 5};
  struct Case {
    const char* what;
    DxfVersion release;
    std::vector<std::uint8_t> data;
    bool read;
  };
  const std::vector<Case> cases = {
      {"R14 reads nothing", DxfVersion::AC1014, plain, false},
      {"empty body", DxfVersion::AC1015, {}, true},
      {"bytes without a compound file", DxfVersion::AC1018, plain, true},
      {"compound file", DxfVersion::AC1032, compound, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Streams s(c.release);
    s.main.bl(static_cast<std::int32_t>(c.data.size()));
    for (const auto b : c.data) s.main.rc(b);
    DwgMergedReader r = s.reader();
    const auto project = read_vba_project(r, s.family());
    ASSERT_EQ(project.has_value(), c.read);
    if (!c.read) continue;
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(project->payload.encode(), c.data);
    EXPECT_EQ(project->payload.has_file(), c.data == compound);
  }
}

// The count claims 1073741824 bytes but one follows. Unlike the R14 case, the project is still
// returned, with an empty payload, and the failure is reported through the reader.
TEST(VbaProjectBody, OversizedCountGivesAnEmptyPayload) {
  Streams s(DxfVersion::AC1015);
  s.main.bl(1 << 30);
  s.main.rc(7);
  DwgMergedReader r = s.reader();
  const auto project = read_vba_project(r, s.family());
  ASSERT_TRUE(project.has_value());
  EXPECT_TRUE(project->payload.leading_records.empty());
  EXPECT_FALSE(project->payload.has_file());
  EXPECT_NE(error_of(r).find("Invalid DWG array count"), std::string::npos) << error_of(r);
}

TEST(DocumentOptionsBody, FirstValueAndWholeRecord) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    s.main.bs(321);
    // This byte lies beyond the one decoded value. It reaches the caller only through raw_record,
    // which must equal the reader's whole merged data rather than just the part already parsed.
    s.main.rc(9);
    DwgMergedReader r = s.reader();
    const auto o = read_document_options(r, v);
    EXPECT_EQ(o.value, 321);
    EXPECT_EQ(o.raw_record, r.raw_merged_data());
    EXPECT_FALSE(o.raw_record.empty());
    EXPECT_EQ(o.dxf_version, v);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
