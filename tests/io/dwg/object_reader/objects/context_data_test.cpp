// Object-context-data bodies by class.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/objects/context_data.hpp"
#include "../multileader_test_bytes.hpp"
#include "../record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::Streams;

// The common start that every body here shares. The values come back as class_version 3,
// is_default true and scale_handle 0xB7. The handle goes to its own stream, so this must run
// before any body that writes handles: the scale handle has to be the first one read.
void write_head(Streams& s) {
  s.main.bs(3);
  s.main.b(true);
  s.handles.h(0xB7);
}

// Writes an MTEXT body from the attachment value 5 to the last column height. It is used both as a
// whole body after write_head and as the embedded part of the MTEXT-attribute body, so a change of
// layout here affects both tests.
void write_mtext(Streams& s, std::int32_t column_type, bool auto_height, std::int32_t count) {
  s.main.bl(5);
  s.main.bd3({1, 2, 0});
  s.main.bd3({1, 0, 0});
  // Writes 0.5, 1.0, 1.5 and 2.0; the last is what the test finds in sizes[3].
  for (int i = 0; i < 4; ++i) s.main.bd(0.5 * (i + 1));
  s.main.bl(column_type);
  // Type 0 means no columns, and then nothing follows the type, not even a count.
  if (column_type == 0) return;
  s.main.bl(count);
  s.main.bd(10.0);
  s.main.bd(1.0);
  s.main.b(auto_height);
  s.main.b(false);
  // Heights are present only for type 2 without automatic height. With count 2 they are 3.0 and
  // 4.0. With a negative count the loop body never runs, so the record ends right after the two
  // flags.
  if (column_type == 2 && !auto_height)
    for (std::int32_t i = 0; i < count; ++i) s.main.bd(3.0 + i);
}

// Covers each way the column part can end: absent, type 1 with a count but no heights, type 2 with
// heights, type 2 with automatic height, and a count of -3. The last must give a columns value
// with an empty height list, not a reader error.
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
    const auto o = read_object_context_data(r, "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", s.family(), s.v);
    ASSERT_TRUE(o.has_value());
    ASSERT_EQ(test::error_of(r), "");
    // Zero bits left shows that the reader took the same branch as write_mtext. A height list
    // wrongly read or skipped would leave bits over or run past the end.
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(o->class_version, 3);
    EXPECT_TRUE(o->is_default);
    EXPECT_EQ(o->scale_handle, 0xB7u);
    const auto& m = std::get<objects::MTextContextData>(o->data);
    EXPECT_EQ(m.attachment, 5);
    EXPECT_DOUBLE_EQ(m.sizes[3], 2.0);
    EXPECT_EQ(m.columns.has_value(), c.columns);
    // Type 0 has no columns value to look into; the line above has already compared its presence
    // with the case.
    if (m.columns) {
      EXPECT_EQ(m.columns->heights.size(), c.heights);
    }
  }
}

// The multileader body takes its handles from the same stream as the head, so the scale handle
// must be consumed before the context is decoded. Otherwise 0xB7 would turn up as the text style
// handle in place of 0x11.
TEST(ContextDataReader, MultileaderAndAnnotationScale) {
  Streams s(DxfVersion::AC1024);
  write_head(s);
  test::MLeaderSample sample;
  test::write_context(s.main, s.texts(), s.handles, sample);
  DwgMergedReader r = s.reader();
  const auto o = read_object_context_data(r, "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", s.family(), s.v);
  ASSERT_TRUE(o.has_value());
  ASSERT_EQ(test::error_of(r), "");
  EXPECT_EQ(o->scale_handle, 0xB7u);
  const auto& c = std::get<entities::MultiLeaderContext>(o->data);
  EXPECT_EQ(c.leader_roots.size(), 1u);
  EXPECT_EQ(c.text, "LEADER");
  EXPECT_EQ(c.text_style_handle, std::optional<Handle>(0x11));  // after the scale handle

  // The annotation scale kind adds no data of its own: the head alone is a complete body, and
  // reading it leaves no bits.
  Streams a(DxfVersion::AC1018);
  write_head(a);
  DwgMergedReader ra = a.reader();
  const auto scale = read_object_context_data(ra, "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", a.family(), a.v);
  ASSERT_TRUE(scale.has_value());
  EXPECT_EQ(scale->context_kind, objects::ContextDataKind::AnnotationScale);
  EXPECT_EQ(ra.main_remaining_bits(), 0);

  // A second reader starts again at the beginning of the same streams. An unknown class name must
  // give an empty result even though the data in front of it is a well-formed head.
  DwgMergedReader rb = a.reader();
  EXPECT_FALSE(read_object_context_data(rb, "ACDB_UNKNOWNOBJECTCONTEXTDATA_CLASS", a.family(), a.v).has_value());
}

// The MTEXT-attribute kind: its text placement, and with its flag set the embedded MTEXT context
// and the attribute handles. AC1027 has one more flag than AC1024 before the embedded part; read
// with the other release's layout the body would not end where it does.
TEST(ContextDataReader, MTextAttribute) {
  // With skip_extra set, the attribute handle list is one shorter, 4 in place of 5.
  struct Case {
    DxfVersion v;
    bool enabled;
    bool skip_extra;
    std::size_t handles;
  };
  for (const Case c : {Case{DxfVersion::AC1024, false, false, 0}, Case{DxfVersion::AC1024, true, false, 5},
                       Case{DxfVersion::AC1027, true, false, 5}, Case{DxfVersion::AC1032, true, true, 4}}) {
    SCOPED_TRACE(::testing::Message() << as_str(c.v) << " " << c.enabled << " " << c.skip_extra);
    Streams s(c.v);
    write_head(s);
    s.main.bs(1);
    s.main.bd(0.5);
    s.main.rd2({1, 2});
    s.main.rd2({3, 4});
    s.main.b(c.enabled);
    if (c.enabled) {
      s.main.bl(2);
      s.main.b(c.skip_extra);
      // This flag exists from AC1027 on, so the AC1024 case must not write it.
      if (c.v >= DxfVersion::AC1027) s.main.b(true);
      // The embedded context has its own version, 4, and below its own scale handle, 0xB8. Both
      // differ from the outer 3 and 0xB7, so a mix-up of the two levels shows.
      s.main.bs(4);
      s.main.b(false);
      write_mtext(s, 0, false, 0);
      s.handles.h(0xB8);
      // Five handles run from 0x200 to 0x204, four from 0x200 to 0x203. The check on back()
      // therefore proves that the list ends at the right handle, not just that it has the right
      // length.
      for (std::uint64_t h = 0x200; h < 0x200 + c.handles; ++h) s.handles.h(h);
    }
    DwgMergedReader r = s.reader();
    const auto o = read_object_context_data(r, "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", s.family(), c.v);
    ASSERT_TRUE(o.has_value());
    ASSERT_EQ(test::error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(o->context_kind, objects::ContextDataKind::MTextAttribute);
    EXPECT_EQ(o->scale_handle, 0xB7u);
    const auto& a = std::get<objects::MTextAttributeContextData>(o->data);
    EXPECT_EQ(a.horizontal_mode, 1);
    EXPECT_EQ(a.alignment_point, (Vector2{3, 4}));
    EXPECT_EQ(a.enabled, c.enabled);
    ASSERT_EQ(a.embedded.has_value(), c.enabled);
    // Without the flag there is no embedded part, and the checks below would dereference an empty
    // optional.
    if (!c.enabled) continue;
    EXPECT_EQ(a.embedded->class_version, 4);
    EXPECT_EQ(a.embedded->scale_handle, 0xB8u);
    EXPECT_EQ(a.embedded->mtext.attachment, 5);
    ASSERT_EQ(a.embedded->attribute_handles.size(), c.handles);
    EXPECT_EQ(a.embedded->attribute_handles.back(), 0x200u + c.handles - 1);
  }
}

// The small kinds and the hatch and dimension kinds: every body read to its last bit.
TEST(ContextDataReader, SmallHatchAndDimensionKinds) {
  // One row per class: body writes what follows the head, and check looks at the decoded result.
  // Both are plain function pointers, so the lambdas cannot capture anything.
  struct Case {
    const char* name;
    void (*body)(Streams&);
    void (*check)(const objects::ObjectContextData&);
  };
  const Case cases[] = {
      {"ACDB_LEADEROBJECTCONTEXTDATA_CLASS",
       [](Streams& s) {
         // The vertex count; exactly two points must follow before the next vector and the flag.
         s.main.bl(2);
         s.main.bd3({1, 1, 0});
         s.main.bd3({2, 2, 0});
         s.main.bd3({1, 0, 0});
         s.main.b(true);
         s.main.bd3({5, 5, 5});
         s.main.bd3({6, 6, 6});
       },
       [](const objects::ObjectContextData& o) {
         const auto& l = std::get<objects::LeaderContextData>(o.data);
         EXPECT_EQ(l.vertices.size(), 2u);
         EXPECT_TRUE(l.flag290);
         EXPECT_EQ(l.end_offset, (Vector3{6, 6, 6}));
       }},
      {"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
       [](Streams& s) {
         s.main.bd(0.5);
         s.main.bd3({1, 2, 3});
         s.main.bd3({2, 2, 2});
       },
       [](const objects::ObjectContextData& o) {
         EXPECT_EQ(std::get<objects::BlockReferenceContextData>(o.data).scale, (Vector3{2, 2, 2}));
       }},
      {"ACDB_TEXTOBJECTCONTEXTDATA_CLASS",
       [](Streams& s) {
         s.main.bs(2);
         s.main.bd(0.25);
         s.main.rd2({1, 2});
         s.main.rd2({3, 4});
       },
       [](const objects::ObjectContextData& o) {
         EXPECT_EQ(std::get<objects::TextContextData>(o.data).alignment_point, (Vector2{3, 4}));
       }},
      {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS",
       [](Streams& s) {
         s.main.rd2({4, 5});
         s.main.b(true);
         s.main.bd(2.5);
         // Only the fourth of the six flags is set. Three more flags follow the byte 44, so
         // byte280 comes back right only if exactly six are read before it.
         for (int i = 0; i < 6; ++i) s.main.b(i == 3);
         s.main.rc(44);
         for (int i = 0; i < 3; ++i) s.main.b(false);
         s.main.bd3({1, 2, 3});
         s.main.bd3({4, 5, 6});
         s.handles.h(0x1A3);
       },
       [](const objects::ObjectContextData& o) {
         const auto& d = std::get<objects::DimensionContextData>(o.data);
         EXPECT_EQ(d.sub_kind, objects::DimensionContextKind::RadialLarge);
         EXPECT_EQ(d.text_location, (Vector2{4, 5}));
         EXPECT_EQ(d.byte280, 44);
         EXPECT_EQ(d.value140, 2.5);
         EXPECT_EQ(d.second_point, (Vector3{4, 5, 6}));
         EXPECT_EQ(d.block_handle, 0x1A3u);
       }},
      {"ACDB_HATCHVIEWCONTEXTDATA_CLASS",
       [](Streams& s) {
         // One pattern line with five doubles, then its own dash count of 2 and two dash lengths.
         s.main.bs(1);
         for (double v : {0.5, 1.0, 2.0, 3.0, 4.0}) s.main.bd(v);
         s.main.bs(2);
         s.main.bd(0.25);
         s.main.bd(-0.25);
         // The first value is read back as the scale, 2.0, and the last as z of the elevation
         // point, 7.0.
         for (double v : {2.0, 0.0, 0.0, 7.0}) s.main.bd(v);
         s.main.bl(1);
         s.main.bl(1);
         s.main.b(true);  // no path
         s.main.bd3({1, 2, 3});
         s.main.bd(1.5);
         s.main.b(true);
         s.handles.h(0xC5);
       },
       [](const objects::ObjectContextData& o) {
         const auto& h = std::get<objects::HatchContextData>(o.data);
         // The size must be asserted before indexing. ASSERT here leaves only this lambda, and the
         // loop over the cases goes on.
         ASSERT_EQ(h.pattern_lines.size(), 1u);
         EXPECT_EQ(h.pattern_lines[0].dash_lengths.size(), 2u);
         EXPECT_EQ(h.scale, 2.0);
         EXPECT_EQ(h.elevation_point.z, 7.0);
         ASSERT_EQ(h.loops.size(), 1u);
         EXPECT_FALSE(h.loops[0].edges.has_value());
         EXPECT_EQ(h.view.view_point, (Vector3{1, 2, 3}));
         EXPECT_EQ(h.view.viewport_handle, 0xC5u);
         EXPECT_TRUE(h.view.flag);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Streams s(DxfVersion::AC1024);
    write_head(s);
    c.body(s);
    DwgMergedReader r = s.reader();
    const auto o = read_object_context_data(r, c.name, s.family(), s.v);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(test::error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(o->scale_handle, 0xB7u);
    c.check(*o);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
