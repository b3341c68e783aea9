/*
 * Builds multileader bodies, context blocks and styles as bit streams, decodes them and checks the
 * values, the recorded error and often that no main bits are left. Bodies and most context blocks
 * come from shared writers driven by a sample whose fields a test overrides, so many expected
 * numbers are constants of those writers. Reading goes on after a fault and returns what it has,
 * which is why a test looks at the error text before it trusts the values. Main data, texts and
 * handles are written separately, and within each the order of writes has to match the order of
 * reads.
 */
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader/entities/multileader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/mleader_style.hpp"
#include "multileader_test_bytes.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::MLeaderSample;
using test::Streams;

// Returns the data even when the read failed, so tests of damaged bodies can inspect the partial
// result. The error is an empty string when nothing went wrong. The reader ends with this call, so
// a test that needs the leftover bits has to make its own.
MultiLeaderData read_body(Streams& s, DxfVersion v, std::string* error = nullptr) {
  DwgMergedReader r = s.reader();
  MultiLeaderData d = read_multileader(r, s.family(), v);
  if (error != nullptr) *error = test::error_of(r);
  return d;
}

// The version is passed twice, to the streams and to the body writer, because the writer gates
// most fields on the stream family but the last bit on the exact release.
Streams body_streams(DxfVersion v, const MLeaderSample& sample) {
  Streams s(v);
  test::write_multileader_body(s.main, s.texts(), s.handles, sample, v);
  return s;
}

TEST(MultiLeaderReader, ReleaseGatesAndLineProperties) {
  // A line with break records keeps its values apart; one without takes them from a block its
  // entity's lines share: the values are the same either way.
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027})
  for (const std::int32_t infos : {2, 0}) {
    SCOPED_TRACE(as_str(v));
    SCOPED_TRACE(infos);
    Streams s = body_streams(v, {.info_count = infos});
    DwgMergedReader r = s.reader();
    const MultiLeaderData d = read_multileader(r, s.family(), v);
    ASSERT_EQ(test::error_of(r), "");
    // Zero leftover bits show that the reader took the fields of this release and no others; a
    // missed gate would leave bits behind or run past the end.
    EXPECT_EQ(r.main_remaining_bits(), 0);
    const bool r2010 = v >= DxfVersion::AC1024;
    EXPECT_EQ(d.class_version, 2);
    EXPECT_EQ(d.style_handle, std::optional<Handle>(0xD8));
    EXPECT_EQ(d.text_style_handle, std::optional<Handle>(0x11));
    // The body stores a zero handle here, which reads as no handle at all.
    EXPECT_FALSE(d.block_content_handle.has_value());
    EXPECT_EQ(d.text_attachment_direction, r2010 ? 1 : 0);
    // From AC1024 the body stores 12 and then 9, bottom before top. Earlier releases store
    // neither, so both 9s are the reader's defaults.
    EXPECT_EQ(d.text_bottom_attachment, r2010 ? 12 : 9);
    EXPECT_EQ(d.text_top_attachment, 9);
    EXPECT_EQ(d.extend_leader_to_text, v >= DxfVersion::AC1027);
    ASSERT_EQ(d.arrowhead_overrides.size(), r2010 ? 0u : 1u);
    if (!r2010) {
      EXPECT_TRUE(d.arrowhead_overrides[0].is_default);
      EXPECT_EQ(d.arrowhead_overrides[0].arrowhead_handle, std::optional<Handle>(0x30));
      EXPECT_EQ(d.arrowhead_overrides[0].index, 0);
    }
    ASSERT_EQ(d.block_attributes.size(), 1u);
    EXPECT_EQ(d.block_attributes[0].text, "A");
    EXPECT_FALSE(d.block_attributes[0].attribute_definition.has_value());
    EXPECT_EQ(d.block_attributes[0].index, 4);
    EXPECT_DOUBLE_EQ(d.block_attributes[0].width, 2.5);

    ASSERT_EQ(d.context.leader_roots.size(), 1u);
    const auto& root = d.context.leader_roots[0];
    EXPECT_EQ(root.attachment_direction, r2010 ? 1 : 0);
    ASSERT_EQ(root.breaks.size(), 1u);
    ASSERT_EQ(root.lines.size(), 1u);
    const auto& line = root.lines[0];
    const entities::LeaderLineExtras& x = line.extras.value_or_empty();
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.points[1], (Vector3{21.0, 12.0, 0.0}));
    EXPECT_EQ(line.index, 3);
    EXPECT_EQ(x.breaks.size(), static_cast<std::size_t>(infos));
    // From AC1024 the line stores its own values: type 5 reads as 1, colour 3 stands instead of
    // the entity's 5, and the zero arrowhead handle reads as none.
    if (r2010) {
      // The line's own properties.
      EXPECT_EQ(line.line_type, 1);
      EXPECT_EQ(line.color, Color::index(3));
      EXPECT_EQ(x.line_type_handle, std::optional<Handle>(0x15));
      EXPECT_EQ(line.line_weight, LineWeight::value(50));
      EXPECT_DOUBLE_EQ(x.arrowhead_size, 0.25);
      EXPECT_FALSE(x.arrowhead_handle.has_value());
      EXPECT_EQ(x.override_flags, 4);
    } else {
      // Copied from the entity: spline type, its colour, line type, weight by block and arrowhead.
      EXPECT_EQ(line.line_type, 2);
      EXPECT_EQ(line.color, Color::index(5));
      EXPECT_EQ(x.line_type_handle, std::optional<Handle>(0x16));
      // The sample's entity weight is -2, which stands for by block.
      EXPECT_EQ(line.line_weight, LineWeight::by_block());
      EXPECT_EQ(x.arrowhead_handle, std::optional<Handle>(0x14));
      EXPECT_DOUBLE_EQ(x.arrowhead_size, 0.18);
      EXPECT_EQ(x.override_flags, 0);
    }
  }
}

TEST(MultiLeaderReader, PreR2010LineTypeAndWeightMapping) {
  struct Case {
    std::int16_t type;
    std::int32_t weight;
    std::int16_t line_type;
    LineWeight line_weight;
  };
  // Type 5 is neither 0 nor 2 and becomes 1, while 0 and 2 pass unchanged. Weight 25 is a real
  // weight, -1 means by layer and -3 the default weight.
  for (const Case c : {Case{5, 25, 1, LineWeight::value(25)}, Case{0, -1, 0, LineWeight::by_layer()},
                       Case{2, -3, 2, LineWeight::default_weight()}}) {
    SCOPED_TRACE(c.type);
    MLeaderSample sample;
    sample.leader_line_type = c.type;
    sample.leader_line_weight = c.weight;
    Streams s = body_streams(DxfVersion::AC1018, sample);
    std::string error;
    const MultiLeaderData d = read_body(s, DxfVersion::AC1018, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(d.leader_line_type, c.type);  // the entity keeps the raw code
    const auto& line = d.context.leader_roots.at(0).lines.at(0);
    EXPECT_EQ(line.line_type, c.line_type);
    EXPECT_EQ(line.line_weight, c.line_weight);
  }
}

TEST(MultiLeaderReader, ContextMappingsAndBreaks) {
  Streams s = body_streams(DxfVersion::AC1024, {});
  std::string error;
  const MultiLeaderData d = read_body(s, DxfVersion::AC1024, &error);
  ASSERT_EQ(error, "");
  const auto& c = d.context;
  EXPECT_TRUE(c.has_text);
  EXPECT_FALSE(c.has_block);  // the set bit after the text content is not a block flag
  // No block content is read, so the transform stays at the identity.
  EXPECT_EQ(c.block_transform, entities::kIdentityMatrix16);
  EXPECT_EQ(c.text, "LEADER");
  EXPECT_EQ(c.text_style_handle, std::optional<Handle>(0x11));
  EXPECT_EQ(c.text_left_attachment, 1);
  EXPECT_EQ(c.text_right_attachment, 2);  // 12 is out of range
  // The names cross over here: text_alignment comes from the align type stored ahead of the text,
  // while text_attachment below comes from the alignment code inside the text content.
  EXPECT_EQ(c.text_alignment, 0);
  EXPECT_EQ(c.block_connection, 1);
  EXPECT_EQ(c.text_attachment, 1);
  EXPECT_EQ(c.flow_direction, 5);
  EXPECT_EQ(c.line_spacing_style, 2);
  EXPECT_EQ(c.column_sizes, (std::vector<double>{3.0, 4.0}));
  EXPECT_TRUE(c.word_break);
  // The context stores top before bottom, the reverse of the order at entity level.
  EXPECT_EQ(c.text_top_attachment, 9);
  EXPECT_EQ(c.text_bottom_attachment, 10);  // the last value in range
  const auto& line = c.leader_roots.at(0).lines.at(0);
  const entities::LeaderLineExtras& x = line.extras.value_or_empty();
  ASSERT_EQ(x.breaks.size(), 2u);
  EXPECT_EQ(x.break_count, 2);
  // The line's own index and point pairs repeat its first break record: the writer numbers the
  // records 7 and 8, and the pair checked below ends at (0, 1, 0), as record 0 was written.
  EXPECT_EQ(x.point_pairs_index, 7);
  ASSERT_EQ(x.point_pairs.size(), 1u);
  EXPECT_EQ(x.point_pairs[0].end, (Vector3{0, 1, 0}));
  EXPECT_EQ(x.breaks[1].index, 8);
}

TEST(MultiLeaderReader, CodeMappingsOfTheTextContent) {
  struct Case {
    std::int16_t left, alignment, flow, spacing;
    std::int16_t want_left, want_alignment, want_flow, want_spacing;
  };
  // The first case holds codes that get replaced: left 256 becomes 2, alignment 0 becomes 2, flow
  // 4 becomes 1 and spacing 0 becomes 1. The second passes through unchanged. The third keeps left
  // 10, the top of the range, and flow 5, but spacing 7 falls back to 1.
  for (const Case c : {Case{256, 0, 4, 0, 2, 2, 1, 1}, Case{0, 3, 3, 2, 0, 3, 3, 2}, Case{10, 1, 5, 7, 10, 1, 5, 1}}) {
    SCOPED_TRACE(c.left);
    MLeaderSample sample;
    sample.left_attachment = c.left;
    sample.text_alignment = c.alignment;
    sample.flow_direction = c.flow;
    sample.spacing_style = c.spacing;
    Streams s = body_streams(DxfVersion::AC1018, sample);
    std::string error;
    const auto d = read_body(s, DxfVersion::AC1018, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(d.context.text_left_attachment, c.want_left);
    // The stored alignment code ends up in text_attachment, so that is the field to compare.
    EXPECT_EQ(d.context.text_attachment, c.want_alignment);
    EXPECT_EQ(d.context.flow_direction, c.want_flow);
    EXPECT_EQ(d.context.line_spacing_style, c.want_spacing);
  }
}

TEST(MultiLeaderReader, ContextWithoutContentKeepsDefaults) {
  MLeaderSample sample;
  sample.text = false;
  sample.root_count = 0;
  Streams s(DxfVersion::AC1018);
  test::write_context(s.main, s.texts(), s.handles, sample);
  DwgMergedReader r = s.reader();
  const auto c = read_multileader_context(r, s.family(), false);
  ASSERT_EQ(test::error_of(r), "");
  EXPECT_EQ(r.main_remaining_bits(), 0);  // probing off: no flag bits after a count of 0
  EXPECT_FALSE(c.has_text);
  EXPECT_FALSE(c.has_block);
  // From here on the values are defaults, since neither text nor block content is stored. The text
  // attachment of 2 is also what a stored alignment code of 0 gives.
  EXPECT_EQ(c.text_direction, (Vector3{1, 0, 0}));
  EXPECT_DOUBLE_EQ(c.line_spacing_factor, 1.0);
  EXPECT_DOUBLE_EQ(c.background_scale_factor, 1.5);
  EXPECT_EQ(c.text_attachment, 2);
  EXPECT_EQ(c.block_scale, (Vector3{1, 1, 1}));
  EXPECT_EQ(c.block_normal, (Vector3{0, 0, 1}));
  EXPECT_EQ(c.block_color, Color::by_block());
}

TEST(MultiLeaderReader, ProbingFlagsGiveTheRootCount) {
  struct Case {
    std::vector<bool> bits;  // five flag bits, then a and b
    std::uint8_t flags;
    std::size_t roots;
  };
  // The first flag bit is the lowest: 1,0,1,0,0 gives 1 + 4 = 5 and 0,0,0,0,1 gives 16. The last
  // two bits give the roots: 0,1 is one, 1,1 is two and 0,0 is none.
  for (const Case& c : {Case{{1, 0, 1, 0, 0, 0, 1}, 5, 1}, Case{{0, 0, 0, 0, 1, 1, 1}, 16, 2},
                        Case{{0, 0, 0, 0, 0, 0, 0}, 0, 0}}) {
    SCOPED_TRACE(c.flags);
    MLeaderSample sample;
    sample.text = false;
    Streams s(DxfVersion::AC1024);
    // A stored root count of 0 is what makes a probing reader look for flag bits.
    s.main.bl(0);
    for (const bool bit : c.bits) s.main.b(bit);
    MLeaderSample rest = sample;
    rest.root_count = static_cast<std::int32_t>(c.roots);
    // The roots the flags announce, then the rest of the block.
    for (std::size_t i = 0; i < c.roots; ++i) test::write_leader_root(s.main, s.handles, rest);
    // Written by hand because write_context would put its own root count first and leave no place
    // for the flag bits. It has to follow the layout of a context without text or block content,
    // including the two attachments stored from AC1024.
    s.main.bd(1.0);
    s.main.bd3({0, 0, 0});
    for (int i = 0; i < 3; ++i) s.main.bd(0.1);
    for (int i = 0; i < 4; ++i) s.main.bs(0);
    s.main.b(false);
    s.main.b(false);
    for (int i = 0; i < 3; ++i) s.main.bd3({0, 0, 0});
    s.main.b(false);
    s.main.bs(1);
    s.main.bs(1);
    DwgMergedReader r = s.reader();
    MultiLeaderContextFlags flags;
    const auto ctx = read_multileader_context(r, s.family(), true, &flags);
    ASSERT_EQ(test::error_of(r), "");
    // A wrong root count would show here, since the reader would take root data for the rest of
    // the block or the other way round.
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_TRUE(flags.has_leading_flags);
    EXPECT_EQ(flags.leading_flags, c.flags);
    EXPECT_EQ(ctx.leader_roots.size(), c.roots);
  }
}

TEST(MultiLeaderReader, ProbingWithRootsReadsNoFlags) {
  MLeaderSample sample;
  sample.root_count = 1;
  Streams s(DxfVersion::AC1024);
  test::write_context(s.main, s.texts(), s.handles, sample);
  DwgMergedReader r = s.reader();
  MultiLeaderContextFlags flags;
  // Probing is on, but the stored count is 1, so the next bits belong to the root itself; reading
  // them as flags would shift everything after them.
  const auto ctx = read_multileader_context(r, s.family(), true, &flags);
  ASSERT_EQ(test::error_of(r), "");
  EXPECT_FALSE(flags.has_leading_flags);
  EXPECT_EQ(ctx.leader_roots.size(), 1u);
}

// A hostile count is refused, records the count message, and yields an empty list.
TEST(MultiLeaderReader, HostileCountsAreRefused) {
  struct Case {
    const char* name;
    MLeaderSample sample;
  };
  MLeaderSample roots, infos, overrides, labels;
  roots.root_count = -1;  // 0xFFFFFFFF
  infos.info_count = -1;
  overrides.override_count = -1;
  labels.label_count = 0x7FFFFFFF;
  for (const Case& c : {Case{"roots", roots}, Case{"break infos", infos}, Case{"overrides", overrides},
                        Case{"labels", labels}}) {
    SCOPED_TRACE(c.name);
    // AC1018 is needed for the overrides case, because the body stores an override count only
    // before AC1024.
    Streams s = body_streams(DxfVersion::AC1018, c.sample);
    std::string error;
    const auto d = read_body(s, DxfVersion::AC1018, &error);
    EXPECT_NE(error.find("Invalid DWG"), std::string::npos) << error;
    // The sample stores one override and one label, so one item is the most an intact list can
    // hold.
    EXPECT_TRUE(d.arrowhead_overrides.size() <= 1 && d.block_attributes.size() <= 1);
  }
}

TEST(MultiLeaderReader, TruncatedBodyRecordsTheFault) {
  Streams full = body_streams(DxfVersion::AC1018, {});
  const auto bytes = full.main.bytes();
  // The cuts keep nothing, the first 40 bits, half the body, and all but the last three bits, so
  // that a fault right at the end is noticed too.
  for (const std::uint64_t keep : {std::uint64_t{0}, std::uint64_t{40}, full.main.position_in_bits() / 2,
                                   full.main.position_in_bits() - 3}) {
    SCOPED_TRACE(keep);
    Streams cut(DxfVersion::AC1018);
    test::append_bits(cut.main, bytes, keep);
    // The handles stay whole, so the fault has to come from the shortened main data.
    cut.handles = full.handles;
    std::string error;
    (void)read_body(cut, DxfVersion::AC1018, &error);
    EXPECT_FALSE(error.empty());
  }
}

TEST(MLeaderStyleReader, ReleaseGates) {
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1024, DxfVersion::AC1027}) {
    SCOPED_TRACE(as_str(v));
    Streams s(v);
    auto& m = s.main;
    if (v >= DxfVersion::AC1024) m.bs(2);  // style version, skipped
    m.bs(7);                                // content type, out of range
    m.bs(1);
    m.bs(0);
    m.bl(2);
    m.bd(0.0);
    m.bd(0.0);
    m.bs(2);
    m.cmc_index(1);
    // Handles have a stream of their own, so only their order among themselves matters: this zero
    // is the first, and the arrowhead's 0x14 has to be the second.
    s.handles.h(0);
    m.bl(-3);
    m.b(true);
    m.bd(0.09);
    m.b(true);
    m.bd(0.36);
    s.texts().t("Standard");
    s.handles.h(0x14);
    m.bd(0.18);
    s.texts().t("");
    s.handles.h(0x11);
    // Left attachment, right attachment, angle type and alignment follow. The 12 and the 5 are
    // replaced by 1 in the finished style, while 3 and 2 are kept.
    m.bs(12);
    m.bs(3);
    m.bs(5);
    m.bs(2);
    m.cmc_index(2);
    m.bd(0.18);
    m.b(false);
    m.b(false);
    m.bd(4.0);
    s.handles.h(0);
    m.cmc_index(3);
    // Three different factors, so that swapped axes would show in the block scale.
    m.bd(1);
    m.bd(2);
    m.bd(3);
    m.b(false);
    m.bd(0.0);
    m.b(false);
    m.bs(1);
    m.bd(1.0);
    m.b(true);   // annotative
    m.b(false);  // property changed
    m.bd(0.125);
    if (v >= DxfVersion::AC1024) {
      m.bs(1);
      m.bs(9);
      m.bs(11);
    }
    if (v >= DxfVersion::AC1027) m.b(true);
    DwgMergedReader r = s.reader();
    const MLeaderStyleData d = read_multileader_style(r, s.family(), v);
    ASSERT_EQ(test::error_of(r), "");
    EXPECT_EQ(r.main_remaining_bits(), 0);
    EXPECT_EQ(d.description, "Standard");
    EXPECT_EQ(d.extended_flag, v >= DxfVersion::AC1027);
    // Reading and mapping are separate steps: the stream is decoded into plain data first, and the
    // style made from it is where the replaced codes are checked.
    const objects::MLeaderStyle m2 = mleader_style_from_data(d);
    EXPECT_EQ(m2.description, "Standard");
    // The stored description is not taken over as the style's name.
    EXPECT_TRUE(m2.name.empty());
    EXPECT_TRUE(m2.annotative);
    EXPECT_FALSE(m2.property_overridden);
    // The stored content type was 7, which becomes 2.
    EXPECT_EQ(m2.content_type, 2);
    EXPECT_EQ(m2.draw_mleader_order, 1);
    EXPECT_EQ(m2.leader_line_weight, LineWeight::default_weight());
    EXPECT_EQ(m2.arrowhead_handle, 0x14u);
    EXPECT_EQ(m2.text_left_attachment, 1);
    EXPECT_EQ(m2.text_right_attachment, 3);
    EXPECT_EQ(m2.text_angle_type, 1);
    EXPECT_EQ(m2.text_alignment, 2);
    EXPECT_EQ(m2.block_scale, (Vector3{1, 2, 3}));
    EXPECT_EQ(m2.block_connection_type, 1);
    EXPECT_EQ(m2.text_attachment_direction, v >= DxfVersion::AC1024 ? 1 : 0);
    // After the direction only 9 and 11 are stored, so the 1 expected from AC1024 on is a
    // replacement value; earlier releases store nothing here and give 0.
    EXPECT_EQ(m2.text_top_attachment, v >= DxfVersion::AC1024 ? 1 : 0);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
