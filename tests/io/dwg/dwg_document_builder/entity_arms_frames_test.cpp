// The TOLERANCE, OLE2FRAME and OLEFRAME arms, through the record decoder.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "entities/extended_entity.hpp"
#include "entities/ole2_frame.hpp"
#include "entities/tolerance.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::ArmHarness;
using test::EntityRecord;
using test::FieldWriter;

// Records with the fixed type codes 46, 74 and 43 are encoded, run through the record decoder and
// compared with the entities that come out, including fields that exist only in some versions. The
// last test feeds cut-off records and expects an error in the stream. This helper builds the OLE2
// payload for the frame test: two lead bytes, four corners going round from the upper left, each
// as three little-endian doubles, and one tail byte, 2 + 96 + 1 = 99 bytes in all. Shifting out
// the low byte first keeps that order on any host.
std::vector<std::uint8_t> rectangle_payload(Vector3 ul, Vector3 lr) {
  std::vector<std::uint8_t> out = {0x80, 0x55};
  for (const Vector3& p : {ul, Vector3{lr.x, ul.y, ul.z}, lr, Vector3{ul.x, lr.y, lr.z}})
    for (const double d : {p.x, p.y, p.z}) {
      auto u = std::bit_cast<std::uint64_t>(d);
      for (int i = 0; i < 8; ++i, u >>= 8) out.push_back(static_cast<std::uint8_t>(u));
    }
  out.push_back(0xAB);
  return out;
}

TEST(FrameArms, ToleranceKeepsItsFieldsAndLeavesTheStyleNameToThePostPass) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1032}) {
    for (const Handle style : {Handle{0}, Handle{0x2A}}) {
      SCOPED_TRACE(std::string(as_str(v)) + " style " + std::to_string(style));
      // Records of the older family carry a short and two doubles ahead of the insertion point.
      // Writing them for a newer version, or leaving them out here, would shift the fields after
      // them.
      const bool legacy = family_or(v, DwgVersion::AC15) <= DwgVersion::AC12;
      ArmHarness arm;
      // The name is available in the map, yet the entity's style name is expected to be empty: the
      // arm stores the handle only.
      arm.names.dimstyle_names[0x2A] = "ISO-25";
      EntityRecord rec;
      rec.version = v;
      rec.stored_type = 46;
      rec.common.layer = 0x10;
      rec.body = [&](FieldWriter& m, FieldWriter& t) {
        if (legacy) {
          m.bs(4);
          m.bd(3.5);
          m.bd(1.25);
        }
        m.bd3({9682.6, 2086.1, 0});
        m.bd3({0, 1, 0});
        m.bd3({0, 0, 1});
        t.t("{\\Fgdt;r}%%v1");
      };
      rec.handles = [&](FieldWriter& h) { h.h(style, 5); };
      ASSERT_EQ(arm.decode(rec), "");
      ASSERT_TRUE(arm.chunk.not_yet_built.empty());
      const auto& e = arm.only_entity<entities::Tolerance>();
      EXPECT_EQ(e.common.handle, rec.handle);
      EXPECT_EQ(e.insertion_point, (Vector3{9682.6, 2086.1, 0}));
      EXPECT_EQ(e.direction, (Vector3{0, 1, 0}));
      EXPECT_EQ(e.normal, (Vector3{0, 0, 1}));
      EXPECT_EQ(e.text, "{\\Fgdt;r}%%v1");
      // A zero handle is kept as an optional that holds 0, not as an empty one.
      EXPECT_EQ(e.dimension_style_handle, std::optional<Handle>(style));
      EXPECT_EQ(e.dimension_style_name, "");
      // Newer records have no height or gap, so the entity shows its defaults, 0.18 and 0.09.
      EXPECT_DOUBLE_EQ(e.text_height, legacy ? 3.5 : 0.18);
      EXPECT_DOUBLE_EQ(e.dimension_gap, legacy ? 1.25 : 0.09);
      EXPECT_EQ(e.legacy_value, legacy ? 4 : 0);
    }
  }
}

TEST(FrameArms, Ole2FrameObjectTypeAndTileMode) {
  struct Case {
    std::int16_t flags, mode;
    std::uint16_t object_type;
    std::uint8_t tile_mode;
  };
  // Flags 1, 2 and 3 pass through as the object type; 0 and 7 fall outside and become 2. Tile mode
  // is 1 only for mode 1, so modes 2 and -1 give 0 while mode itself is kept as read.
  const std::vector<Case> cases = {{1, 1, 1, 1}, {3, 0, 3, 0}, {2, 2, 2, 0}, {0, -1, 2, 0}, {7, 1, 2, 1}};
  const auto payload = rectangle_payload({30.1, -18.9, 0}, {35.2, -22.3, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + "/" + std::to_string(c.mode));
    ArmHarness arm;
    EntityRecord rec;
    rec.version = DxfVersion::AC1015;
    rec.stored_type = 74;
    rec.body = [&](FieldWriter& m, FieldWriter&) {
      m.bs(c.flags);
      m.bs(c.mode);
      // The length must equal the number of bytes written after it, as the trailing byte is read
      // directly behind the payload.
      m.bl(static_cast<std::int32_t>(payload.size()));
      for (const std::uint8_t b : payload) m.rc(b);
      m.rc(1);
    };
    ASSERT_EQ(arm.decode(rec), "");
    const auto& e = arm.only_entity<entities::Ole2Frame>();
    EXPECT_EQ(e.object_type, c.object_type);
    EXPECT_EQ(e.mode, c.mode);
    EXPECT_EQ(e.tile_mode, c.tile_mode);
    EXPECT_EQ(e.trailing_byte, 1);
    EXPECT_EQ(e.upper_left, (Vector3{30.1, -18.9, 0}));
    EXPECT_EQ(e.lower_right, (Vector3{35.2, -22.3, 0}));
    ASSERT_TRUE(std::holds_alternative<entities::Ole2FrameHeaderData>(e.data));
    // Encoding the parsed header must give back all 99 bytes, including the tail byte that belongs
    // to no corner.
    EXPECT_EQ(e.encoded_payload(), payload);
  }
}

TEST(FrameArms, OleFrameBecomesAnExtendedEntity) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018}) {
    SCOPED_TRACE(as_str(v));
    const bool r2000 = v >= DxfVersion::AC1015;
    ArmHarness arm;
    EntityRecord rec;
    rec.version = v;
    rec.stored_type = 43;
    rec.body = [&](FieldWriter& m, FieldWriter&) {
      m.bs(2);
      // The mode short exists from R2000 on. For AC1014 it is left out and the entity reports mode
      // 0.
      if (r2000) m.bs(1);
      m.bl(3);
      m.rc(7);
      m.rc(8);
      m.rc(9);
    };
    ASSERT_EQ(arm.decode(rec), "");
    const auto& e = arm.only_entity<entities::ExtendedEntity>();
    EXPECT_EQ(e.extended_kind, entities::ExtendedEntityKind::OleFrame);
    EXPECT_EQ(e.class_name(), "OLEFRAME");
    EXPECT_EQ(e.common.handle, rec.handle);
    ASSERT_TRUE(e.ole_frame.has_value());
    EXPECT_EQ(e.ole_frame->flags, 2);
    EXPECT_EQ(e.ole_frame->mode, r2000 ? 1 : 0);
    EXPECT_EQ(e.ole_frame->payload.encode(), (std::vector<std::uint8_t>{7, 8, 9}));
  }
}

TEST(FrameArms, DamagedRecordsLeaveTheirErrorForThePass) {
  struct Case {
    std::uint16_t code;
    std::int32_t size;
  };
  // Three rows declare more payload than the record holds: 0x7FFFFFFF is the largest positive
  // length, and 200 looks plausible but only one byte follows. The fourth ends in the middle of a
  // point.
  for (const Case c : {Case{74, 0x7FFFFFFF}, Case{43, 0x7FFFFFFF}, Case{43, 200}, Case{46, 0}}) {
    SCOPED_TRACE(c.code);
    ArmHarness arm;
    EntityRecord rec;
    rec.version = DxfVersion::AC1015;
    rec.stored_type = c.code;
    rec.body = [&](FieldWriter& m, FieldWriter&) {
      if (c.code == 46) {
        m.bd(1.0);  // the insertion point stops after x
        return;
      }
      m.bs(2);
      m.bs(0);
      m.bl(c.size);
      m.rc(1);
    };
    EXPECT_NE(arm.decode(rec), "");
    // The leftover list stays empty, so a damaged record is not taken for one that has no arm; its
    // only trace is the stream error.
    EXPECT_TRUE(arm.chunk.not_yet_built.empty());
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
