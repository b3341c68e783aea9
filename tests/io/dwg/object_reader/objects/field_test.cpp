// FIELD and FIELDLIST bodies built bit by bit: the release-dependent format text, the handle
// lists read last, and counts the record cannot hold.
#include <gtest/gtest.h>

#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/objects/field.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;

// A typed value of data type 1 (a BL number), in the layout of the release.
void integer_value(BodyBuilder& b, bool r2007, std::int32_t n) {
  // From 2007 on the value is wrapped: one number in front of the type and, after the value, a
  // number and two texts. Leaving out any of them would shift the fields that follow in the
  // record.
  if (r2007) b.bl(0);
  b.bl(1).bl(n);
  if (r2007) b.bl(0).text("").text("");
}

TEST(FieldReader, FormatTextOnlyBefore2007AndHandlesLast) {
  for (const DxfVersion release : {DxfVersion::AC1018, DxfVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(release));
    const bool r2007 = release >= DxfVersion::AC1021;
    BodyBuilder b(release);
    // The counts, 2 child fields and 1 object handle, stand near the front, but the handles come
    // last.
    b.text("AcVar").text("%<\\AcVar Date>%").bl(2).bl(1);
    // Written for the older release only. For AC1021 the reader must not look for it, or it would
    // take a later text as the format.
    if (!r2007) b.text("fmt");
    b.bl(1).bl(2).bl(3).bl(4).bl(5).text("err");
    integer_value(b, r2007, 42);
    b.text("42").bl(2).bl(1).text("key");
    integer_value(b, r2007, 7);
    // One run of handles, divided by the two counts: the first two are the child fields, the third
    // is the object handle.
    b.h(0x61).h(0x62).h(0x71);
    auto reader = b.reader();
    const objects::Field f = read_field_object(reader, family_or(release, DwgVersion::AC18));
    ASSERT_TRUE(reader.check_error().has_value());
    EXPECT_EQ(f.evaluator_id, "AcVar");
    EXPECT_EQ(f.format, r2007 ? "" : "fmt");
    EXPECT_EQ(f.evaluation_option_flags, 1);
    EXPECT_EQ(f.evaluation_error_code, 5);
    EXPECT_EQ(f.evaluation_error_message, "err");
    // The integer 42 is delivered as a double in number.
    EXPECT_DOUBLE_EQ(f.value.number, 42.0);
    EXPECT_EQ(f.value_string, "42");
    EXPECT_EQ(f.value_string_length, 2);
    ASSERT_EQ(f.data_set.size(), 1u);
    EXPECT_EQ(f.data_set[0].key, "key");
    EXPECT_DOUBLE_EQ(f.data_set[0].value.number, 7.0);
    EXPECT_EQ(f.child_fields, (std::vector<Handle>{0x61, 0x62}));
    EXPECT_EQ(f.object_handles, (std::vector<Handle>{0x71}));
  }
}

TEST(FieldReader, ListsAndCountsBeyondTheRecord) {
  {
    BodyBuilder b(DxfVersion::AC1018);
    b.bl(0).bit(true);
    auto reader = b.reader();
    const objects::FieldList l = read_field_list(reader);
    ASSERT_TRUE(reader.check_error().has_value());
    EXPECT_TRUE(l.flag);  // still read with no handles
    EXPECT_TRUE(l.fields.empty());
  }
  {
    BodyBuilder b(DxfVersion::AC1018);
    // The count says 5000 but one handle is present. The list stays empty instead of keeping the
    // one that could be read.
    b.bl(5000).bit(false).h(0x31);
    auto reader = b.reader();
    const objects::FieldList l = read_field_list(reader);
    EXPECT_FALSE(reader.check_error().has_value());
    EXPECT_TRUE(l.fields.empty());
  }
  {
    BodyBuilder b(DxfVersion::AC1018);
    // Both counts are impossible, one negative and one far too large. Each must leave its list
    // empty, and the record ends right after them.
    b.text("E").text("C").bl(-1).bl(0x7FFFFFFF);
    auto reader = b.reader();
    const objects::Field f = read_field_object(reader, DwgVersion::AC18);
    EXPECT_FALSE(reader.check_error().has_value());
    EXPECT_TRUE(f.child_fields.empty());
    EXPECT_TRUE(f.object_handles.empty());
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
