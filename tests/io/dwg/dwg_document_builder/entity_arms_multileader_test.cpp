// The MULTILEADER arm: the body's raw codes mapped into the entity's value domains, and a damaged
// body reported as the record's fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "classes/dxf_class.hpp"
#include "entities/multileader.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"
#include "io/dwg/dwg_document_builder/standard_objects.hpp"
#include "objects/styles.hpp"
#include "../object_reader/multileader_test_bytes.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::ArmHarness;
using test::EntityRecord;
using test::FieldWriter;
using test::MLeaderSample;

// Multileader records are built from a sample by the shared body writer, decoded, and checked for
// how raw codes end up in the entity. The arm is reached in two ways: directly with this code,
// which is -3 as a signed number, and through class maps built from a class list. Another test
// gives a negative count and expects the fault as the stream's error. The last test goes round the
// record harness: it writes a multileader style field by field and hands the streams to the
// standard object decoder.
constexpr auto kMultiLeaderCode = static_cast<std::int16_t>(0xFFFD);

EntityRecord multileader_record(DxfVersion v, const MLeaderSample& sample) {
  EntityRecord rec;
  rec.version = v;
  rec.stored_type = 500;
  // The body writer fills main, text and handle streams in one pass, but the harness asks for body
  // and handles separately. Each callback therefore runs the whole writer and drops the part it
  // wasn't asked for. Version and sample are captured by value because the callbacks outlive this
  // function.
  rec.body = [v, sample](FieldWriter& m, FieldWriter& t) {
    FieldWriter h(v);
    test::write_multileader_body(m, t, h, sample, v);
  };
  rec.handles = [v, sample](FieldWriter& h) {
    FieldWriter m(v), t(v);
    test::write_multileader_body(m, t, h, sample, v);
  };
  return rec;
}

TEST(MultiLeaderArm, MapsRawCodesIntoTheEntity) {
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    ArmHarness arm;
    MLeaderSample sample;
    sample.content_type = 4;
    // The sample asks for two overrides in every version, but they are expected back only before
    // R2010.
    sample.override_count = 2;
    ASSERT_EQ(arm.decode(multileader_record(v, sample), kMultiLeaderCode), "");
    const auto& m = arm.only_entity<entities::MultiLeader>();
    EXPECT_EQ(m.common.handle, 0x100u);
    EXPECT_EQ(m.version, 2);
    EXPECT_EQ(m.style_handle, std::optional<Handle>(0xD8));
    EXPECT_EQ(m.arrowhead_handle, std::optional<Handle>(0x14));
    EXPECT_EQ(m.line_type, 2);
    EXPECT_EQ(m.line_weight, LineWeight::by_block());
    EXPECT_EQ(m.content_type, 0);           // 4 is out of range
    EXPECT_EQ(m.text_left_attachment, 2);   // 11 is out of range
    EXPECT_EQ(m.text_angle_type, 1);        // 7 is out of range
    EXPECT_EQ(m.text_alignment, 2);
    EXPECT_EQ(m.block_connection, 1);
    EXPECT_EQ(m.text_attachment_point, 3);
    // Records before R2010 (AC1024) don't carry this field or the attachment direction, so the
    // entity shows its defaults, 9 and 0.
    EXPECT_EQ(m.text_bottom_attachment, v >= DxfVersion::AC1024 ? 2 : 9);
    EXPECT_EQ(m.text_attachment_direction, v >= DxfVersion::AC1024 ? 1 : 0);
    EXPECT_EQ(m.extend_leader_to_text, v >= DxfVersion::AC1027);
    ASSERT_EQ(m.context.leader_roots.size(), 1u);
    EXPECT_EQ(m.context.leader_roots[0].lines.at(0).points.size(), 2u);
    EXPECT_EQ(m.context.text, "LEADER");
    // Overrides exist before R2010 only; each keeps its index, handle and fallback flag.
    if (v < DxfVersion::AC1024) {
      ASSERT_EQ(m.arrowhead_overrides.size(), 2u);
      EXPECT_TRUE(m.arrowhead_overrides[0].is_default);
      EXPECT_FALSE(m.arrowhead_overrides[1].is_default);
      EXPECT_EQ(m.arrowhead_overrides[1].index, 1);
      EXPECT_EQ(m.arrowhead_overrides[1].arrowhead_handle, std::optional<Handle>(0x31));
    } else {
      EXPECT_TRUE(m.arrowhead_overrides.empty());
    }
  }
}

// A MULTILEADER is a class instance: the class list's record name (in any case) gives the class
// number the multileader code, and a record of that number reaches the arm.
TEST(MultiLeaderArm, ReachedThroughTheClassList) {
  for (const char* name : {"MULTILEADER", "MultiLeader"}) {
    SCOPED_TRACE(name);
    classes::DxfClassCollection list;
    auto c = classes::DxfClass::make(name, "AcDbMLeader");
    // The class number must equal the stored type that multileader_record writes, 500, for the
    // class map to lead from the record to the arm.
    c.class_number = 500;
    c.is_an_entity = true;
    list.push_preserving(std::move(c));
    ArmHarness arm;
    arm.classes = build_class_maps(list);
    ASSERT_TRUE(arm.classes.class_type_codes.contains(500));
    const std::int16_t code = arm.classes.class_type_codes.at(500);
    EXPECT_EQ(code, kMultiLeaderCode);
    ASSERT_EQ(arm.decode(multileader_record(DxfVersion::AC1018, MLeaderSample{}), code), "");
    EXPECT_EQ(arm.only_entity<entities::MultiLeader>().context.text, "LEADER");
  }
}

// The record pass drops a record whose stream failed and reports it; the arm leaves the fault in
// the stream for it.
TEST(MultiLeaderArm, DamagedBodyFailsTheRecord) {
  MLeaderSample hostile;
  // A negative label count can't be a size, so the body reader has to reject it with an error.
  hostile.label_count = -1;
  ArmHarness arm;
  const std::string error = arm.decode(multileader_record(DxfVersion::AC1018, hostile), kMultiLeaderCode);
  EXPECT_NE(error.find("Invalid DWG"), std::string::npos) << error;
}

TEST(MLeaderStyleArm, TypeCode123BuildsTheStyle) {
  // The streams are written without a record frame around them, so handle, owner and version are
  // supplied through the context further down.
  test::Streams s(DxfVersion::AC1018);
  auto& m = s.main;
  for (int i = 0; i < 3; ++i) m.bs(0);
  m.bl(2);
  m.bd(0.0);
  m.bd(0.0);
  m.bs(1);
  m.cmc_index(1);
  s.handles.h(0x16);
  m.bl(25);
  m.b(true);
  m.bd(0.09);
  m.b(true);
  m.bd(0.36);
  // In AC1018 texts share the main stream, so this call must stay between the doubles around it.
  // Handles have their own stream, where only their order among themselves counts.
  s.texts().t("Mine");
  s.handles.h(0);
  m.bd(0.18);
  s.texts().t("");
  s.handles.h(0x11);
  for (int i = 0; i < 4; ++i) m.bs(1);
  m.cmc_index(2);
  m.bd(0.18);
  m.b(false);
  m.b(false);
  m.bd(4.0);
  s.handles.h(0);
  m.cmc_index(3);
  for (int i = 0; i < 3; ++i) m.bd(1.0);
  m.b(false);
  m.bd(0.0);
  m.b(false);
  m.bs(0);
  m.bd(1.0);
  m.b(false);
  m.b(false);
  m.bd(0.125);
  DwgMergedReader r = s.reader();
  StandardObjectContext ctx;
  ctx.handle = 0xD8;
  ctx.owner = 0xD7;
  ctx.family = DwgVersion::AC18;
  ctx.release = DxfVersion::AC1018;
  ASSERT_TRUE(is_standard_object_code(standard_object_codes::kMLeaderStyle));
  auto result = decode_standard_object(standard_object_codes::kMLeaderStyle, r, ctx);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(test::error_of(r), "");
  // The cast is unchecked and relies on the code passed above having built this type; the asserts
  // before it make sure that an object came back without a stream error.
  const auto& style = static_cast<const objects::MLeaderStyle&>(*result->object);
  EXPECT_EQ(style.handle, 0xD8u);
  EXPECT_EQ(style.owner, 0xD7u);
  EXPECT_EQ(style.description, "Mine");
  // The text Mine is the description. The body gave no name, so name stays empty after decoding.
  EXPECT_TRUE(style.name.empty());
  EXPECT_EQ(style.leader_line_type_handle, 0x16u);
  EXPECT_EQ(style.leader_line_weight, LineWeight::value(25));
  EXPECT_EQ(style.text_style_handle, 0x11u);
}

}  // namespace
}  // namespace drevanto::io::dwg
