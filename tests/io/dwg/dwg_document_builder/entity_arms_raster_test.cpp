// The underlay, WIPEOUT, MESH and IMAGE arms of the program's own codes, through the record decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "entities/mesh.hpp"
#include "entities/raster_image.hpp"
#include "entities/underlay.hpp"
#include "entities/wipeout.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::ArmHarness;
using test::EntityRecord;
using test::FieldWriter;

// Stored as the record's type, while the arm under test is picked by the separate dispatch code.
constexpr std::uint16_t kClassNumber = 500;

// Runs the record as the class number it stores, dispatched under the own code `code` (the
// harness's own decode cannot take the codes above 0x7FFF).
std::string decode_as(ArmHarness& arm, const EntityRecord& rec, std::uint16_t code) {
  arm.last_bytes = test::entity_record_bytes(rec);
  DwgObjectReader reader(test::shared(arm.last_bytes), {{rec.handle, 0}}, rec.version);
  auto framed = reader.read_record_at(0);
  // Framing problems get their own prefix, so a failed assertion shows which stage went wrong.
  if (!framed) return "framing: " + framed.error().message();
  arm.chunk.model_space_block = arm.model_space;
  arm.chunk.paper_space_block = arm.paper_space;
  arm.chunk.dxf_version = rec.version;
  DecodeContext ctx;
  ctx.reader = &reader;
  ctx.names = &arm.names;
  ctx.classes = &arm.classes;
  ctx.model_space_block = arm.model_space;
  ctx.paper_space_block = arm.paper_space;
  ctx.dxf_version = rec.version;
  // The cast wraps codes above 0x7FFF to negative numbers: 0xFFF4 arrives as -12. The stored type
  // stays the class number.
  decode_record(ctx, rec.handle, rec.stored_type, static_cast<std::int16_t>(code), framed->second, arm.chunk);
  // The result is true when there was no fault, so success maps to the empty string the tests
  // compare with.
  const auto err = framed->second.check_error();
  return err ? std::string() : err.error().message();
}

EntityRecord record(DxfVersion v) {
  EntityRecord rec;
  rec.version = v;
  rec.stored_type = kClassNumber;
  rec.common.layer = 0x10;
  return rec;
}

TEST(RasterArms, UnderlayKindsFlagsAndDefinition) {
  // flag_byte is what the record stores and flags what the entity keeps, namely the low five bits:
  // 0xEA becomes 0x0A and 0x13 stays 0x13. Bit 0x10 marks an inverted clip, so of the three rows
  // only 0x13 sets it.
  struct Case {
    std::uint16_t code;
    std::uint8_t kind;
    std::uint8_t flag_byte;
    Handle definition;
    std::uint8_t flags;
    bool inverted;
  };
  const std::vector<Case> cases = {
      {0xFFF4, entities::kUnderlayPdf, 0x13, 0x2C, 0x13, true},
      {0xFFF3, entities::kUnderlayDwf, 0x03, 0x2D, 0x03, false},
      {0xFFF2, entities::kUnderlayDgn, 0xEA, 0, 0x0A, false},
  };
  for (const DxfVersion v : {DxfVersion::AC1021, DxfVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(as_str(v)) + " code " + std::to_string(c.code));
      ArmHarness arm;
      EntityRecord rec = record(v);
      rec.body = [&](FieldWriter& m, FieldWriter&) {
        // The order is normal, insertion point, rotation, three scale factors, flags, contrast,
        // fade, then the counted clip points. Rotation comes before scale, so the 0.5 must not end
        // up in scale.
        m.bd3({0, 0, 1});
        m.bd3({10, 20, 0});
        m.bd(0.5);
        m.bd(2);
        m.bd(2);
        m.bd(1);
        m.rc(c.flag_byte);
        m.rc(80);
        m.rc(25);
        m.bl(2);
        m.rd2({0, 0});
        m.rd2({4, 3});
      };
      // The DGN case writes a null handle, which an underlay keeps as 0 and not as an absent
      // value.
      rec.handles = [&](FieldWriter& h) { h.h(c.definition, 5); };
      ASSERT_EQ(decode_as(arm, rec, c.code), "");
      ASSERT_TRUE(arm.chunk.not_yet_built.empty());
      const auto& u = arm.only_entity<entities::Underlay>();
      EXPECT_EQ(u.common.handle, rec.handle);
      EXPECT_EQ(u.underlay_kind, c.kind);
      EXPECT_EQ(u.flags, c.flags);
      EXPECT_EQ(u.clip_inverted, c.inverted);
      EXPECT_EQ(u.contrast, 80);
      EXPECT_EQ(u.fade, 25);
      EXPECT_EQ(u.definition_handle, c.definition);
      EXPECT_EQ(u.insertion_point, (Vector3{10, 20, 0}));
      EXPECT_EQ(u.scale, (Vector3{2, 2, 1}));
      EXPECT_EQ(u.rotation, 0.5);
      EXPECT_EQ(u.clip_boundary, (std::vector<Vector2>{{0, 0}, {4, 3}}));
    }
  }
}

// IMAGE and WIPEOUT share the reader: flags masked, clip type folded to 1 or 2, zero handles absent.
TEST(RasterArms, ImageAndWipeoutFromOneReader) {
  // clip_type is the stored value and stored_type the one the entity reports; 7 is folded to 2.
  // The rows also make each of the two handles zero once.
  struct Case {
    std::int16_t clip_type;
    std::uint16_t stored_type;
    Handle def, reactor;
  };
  const std::vector<Case> cases = {{1, 1, 0x40, 0x41}, {2, 2, 0, 0x41}, {7, 2, 0x40, 0}};
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1024}) {
    for (const std::uint16_t code : {std::uint16_t{0xFFFF}, std::uint16_t{0xFFFC}}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(as_str(v)) + (code == 0xFFFF ? " IMAGE" : " WIPEOUT") + " clip " +
                     std::to_string(c.clip_type));
        ArmHarness arm;
        EntityRecord rec = record(v);
        rec.body = [&](FieldWriter& m, FieldWriter&) {
          m.bl(1);
          m.bd3({5, 6, 0});
          m.bd3({0.1, 0, 0});
          m.bd3({0, 0.1, 0});
          m.rd2({320, 200});
          // Six bits are set here, but the entity keeps the low four: 0x3F becomes 0xF.
          m.bs(0x3F);
          m.b(true);
          m.rc(55);
          m.rc(45);
          m.rc(5);
          // The clip mode bit exists from AC1024 on. For AC1018 nothing is written and the entity
          // must report 0.
          if (v >= DxfVersion::AC1024) m.b(true);
          m.bs(c.clip_type);
          // Type 1 is a rectangle given by two opposite corners with no count. Other types store a
          // count first, here 3, so the reader has to know the type before it reads points.
          if (c.clip_type != 1) m.bl(3);
          m.rd2({0, 0});
          m.rd2({100, 0});
          if (c.clip_type != 1) m.rd2({100, 100});
        };
        rec.handles = [&](FieldWriter& h) {
          h.h(c.def, 5);
          h.h(c.reactor, 3);
        };
        ASSERT_EQ(decode_as(arm, rec, code), "");
        // A zero handle in the record must come out as no value, so the expectation is converted
        // the same way.
        const std::optional<Handle> def = c.def ? std::optional<Handle>(c.def) : std::nullopt;
        const std::optional<Handle> reactor = c.reactor ? std::optional<Handle>(c.reactor) : std::nullopt;
        const std::size_t corners = c.clip_type == 1 ? 2 : 3;
        // The lambda is generic because RasterImage and Wipeout are separate types that share
        // these field names.
        auto check = [&](const auto& e) {
          EXPECT_EQ(e.common.handle, rec.handle);
          EXPECT_EQ(e.class_version, 1);
          EXPECT_EQ(e.insertion_point, (Vector3{5, 6, 0}));
          EXPECT_EQ(e.size, (Vector2{320, 200}));
          EXPECT_EQ(e.display_flags, 0xF);
          EXPECT_EQ(e.clipping_state, 1);
          EXPECT_EQ(e.brightness, 55);
          EXPECT_EQ(e.contrast, 45);
          EXPECT_EQ(e.fade, 5);
          EXPECT_EQ(e.clip_mode, v >= DxfVersion::AC1024 ? 1 : 0);
          EXPECT_EQ(e.clip_boundary_type, c.stored_type);
          EXPECT_EQ(e.clip_boundary.size(), corners);
          EXPECT_EQ(e.image_def_handle, def);
          EXPECT_EQ(e.reactor_handle, reactor);
        };
        if (code == 0xFFFF) {
          const auto& image = arm.only_entity<entities::RasterImage>();
          check(image);
          // The record carries just a handle to the image definition, so the path is still empty
          // after this arm has run.
          EXPECT_EQ(image.file_path, "");
        } else {
          check(arm.only_entity<entities::Wipeout>());
        }
      }
    }
  }
}

TEST(RasterArms, MeshEdgesTakeTheCreaseOfTheirPosition) {
  ArmHarness arm;
  EntityRecord rec = record(DxfVersion::AC1027);
  rec.body = [&](FieldWriter& m, FieldWriter&) {
    m.bs(2);
    m.b(false);
    m.bl(1);
    m.bl(3);
    // The vertices lie at (0,0), (1,1) and (2,4), so a wrong index or a swapped axis would show in
    // the last one.
    for (int i = 0; i < 3; ++i) m.bd3({double(i), double(i * i), 0});
    // This counts the integers of the face list, not the faces: the four values 3, 0, 1, 2 make
    // one face with three corners.
    m.bl(4);
    m.bl(3);
    m.bl(0);
    m.bl(1);
    m.bl(2);
    m.bl(3);  // three edges, the last with a negative index kept as stored
    // The pairs that follow are the edges (0,1), (1,2) and (2,-1).
    m.bl(0);
    m.bl(1);
    m.bl(1);
    m.bl(2);
    m.bl(2);
    m.bl(-1);
    // Creases are matched to edges by position. Edge 0 gets 0.5, edge 1 has a stored 0.0 that
    // counts as no crease, and edge 2 lies past the end of the list, so it has none either.
    m.bl(2);  // two creases for three edges
    m.bd(0.5);
    m.bd(0.0);
    m.bl(9);
  };
  ASSERT_EQ(decode_as(arm, rec, 0xFFFE), "");
  const auto& mesh = arm.only_entity<entities::Mesh>();
  EXPECT_EQ(mesh.common.handle, rec.handle);
  EXPECT_EQ(mesh.version, 2);
  EXPECT_FALSE(mesh.blend_crease);
  EXPECT_EQ(mesh.subdivision_level, 1);
  EXPECT_EQ(mesh.trailing_count, 9);
  ASSERT_EQ(mesh.vertices.size(), 3u);
  EXPECT_EQ(mesh.vertices[2], (Vector3{2, 4, 0}));
  ASSERT_EQ(mesh.faces.size(), 1u);
  EXPECT_EQ(mesh.faces[0].vertex_indices, (std::vector<std::uint64_t>{0, 1, 2}));
  ASSERT_EQ(mesh.edges.size(), 3u);
  EXPECT_EQ(mesh.edges[0].crease, std::optional<double>(0.5));
  EXPECT_EQ(mesh.edges[1].crease, std::nullopt);
  EXPECT_EQ(mesh.edges[2].crease, std::nullopt);
  EXPECT_EQ(mesh.edges[1].start, 1u);
  // The stored -1 is widened to an unsigned 64-bit index, which gives the largest value instead of
  // an error.
  EXPECT_EQ(mesh.edges[2].end, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace drevanto::io::dwg
