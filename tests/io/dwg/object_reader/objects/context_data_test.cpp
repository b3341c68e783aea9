// Object-context-data bodies of the annotation-scale, MTEXT and multileader classes.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/objects/context_data.hpp"
#include "../multileader_test_bytes.hpp"
#include "../record_builder.hpp"

namespace drevanto::io::dwg {
namespace {

using test::Streams;

void write_head(Streams& s) {
  s.main.bs(3);
  s.main.b(true);
  s.handles.h(0xB7);
}

void write_mtext(Streams& s, std::int32_t column_type, bool auto_height, std::int32_t count) {
  s.main.bl(5);
  s.main.bd3({1, 2, 0});
  s.main.bd3({1, 0, 0});
  for (int i = 0; i < 4; ++i) s.main.bd(0.5 * (i + 1));
  s.main.bl(column_type);
  if (column_type == 0) return;
  s.main.bl(count);
  s.main.bd(10.0);
  s.main.bd(1.0);
  s.main.b(auto_height);
  s.main.b(false);
  if (column_type == 2 && !auto_height)
    for (std::int32_t i = 0; i < count; ++i) s.main.bd(3.0 + i);
}

TEST(ContextDataReader, MTextColumns) {
  struct Case {
    std::int32_t type;
    bool auto_height;
    std::int32_t count;
    std::size_t heights;
    bool columns;
  };
  for (const Case c : {Case{0, false, 0, 0, false}, Case{1, false, 2, 0, true}, Case{2, false, 2, 2, true},
                       Case{2, true, 2, 0, true}, Case{2, false, -3, 0, true}}) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.auto_height << " " << c.count);
    Streams s(DxfVersion::AC1024);
    write_head(s);
    write_mtext(s, c.type, c.auto_height, c.count);
    DwgMergedReader r = s.reader();
    const auto o = read_object_context_data(r, "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", s.family());
    ASSERT_TRUE(o.has_value());
    ASSERT_EQ(test::error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(o->class_version, 3);
    EXPECT_TRUE(o->is_default);
    EXPECT_EQ(o->scale_handle, 0xB7u);
    const auto& m = std::get<objects::MTextContextData>(o->data);
    EXPECT_EQ(m.attachment, 5);
    EXPECT_DOUBLE_EQ(m.sizes[3], 2.0);
    EXPECT_EQ(m.columns.has_value(), c.columns);
    if (m.columns) {
      EXPECT_EQ(m.columns->heights.size(), c.heights);
    }
  }
}

TEST(ContextDataReader, MultileaderAndAnnotationScale) {
  Streams s(DxfVersion::AC1024);
  write_head(s);
  test::MLeaderSample sample;
  test::write_context(s.main, s.texts(), s.handles, sample);
  DwgMergedReader r = s.reader();
  const auto o = read_object_context_data(r, "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", s.family());
  ASSERT_TRUE(o.has_value());
  ASSERT_EQ(test::error_of(r), "");
  EXPECT_EQ(o->scale_handle, 0xB7u);
  const auto& c = std::get<entities::MultiLeaderContext>(o->data);
  EXPECT_EQ(c.leader_roots.size(), 1u);
  EXPECT_EQ(c.text, "LEADER");
  EXPECT_EQ(c.text_style_handle, std::optional<Handle>(0x11));  // after the scale handle

  Streams a(DxfVersion::AC1018);
  write_head(a);
  DwgMergedReader ra = a.reader();
  const auto scale = read_object_context_data(ra, "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", a.family());
  ASSERT_TRUE(scale.has_value());
  EXPECT_EQ(scale->context_kind, objects::ContextDataKind::AnnotationScale);
  EXPECT_EQ(ra.main_remaining_bits(), 0);

  DwgMergedReader rb = a.reader();
  EXPECT_FALSE(read_object_context_data(rb, "ACDB_FCFOBJECTCONTEXTDATA_CLASS", a.family()).has_value());
}

}  // namespace
}  // namespace drevanto::io::dwg
