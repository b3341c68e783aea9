/*
 * Writes single REGION, 3DSOLID and BODY records bit by bit, decodes them and checks the resulting
 * entities. The first test goes through ArmHarness with empty bodies over several releases. The
 * second builds its records with ds_record, because the shared common-data writer stores the
 * DS-data flag as false, and drives the reader and decode_record itself. Fields have no markers in
 * the stream, so the order of the writer calls is the record format.
 */
#include <gtest/gtest.h>

#include "entities/body.hpp"
#include "entities/region.hpp"
#include "entities/solid_3d.hpp"
#include "entity_arm_harness.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// An empty modeler body with a wireframe point, as each release stores it.
void write_empty_modeler_body(test::FieldWriter& m, DxfVersion v) {
  // The shared common-data writer clears the DS-data flag from AC1027 on, which is how the body
  // counts as empty there without a bit of its own.
  const bool r2013 = v >= DxfVersion::AC1027;
  if (!r2013) m.b(true);  // empty; from R2013 it follows from the DS-data flag
  m.b(true);              // wireframe
  m.b(true);
  // The test looks for this point in the entity, so it also shows that the fields before it were
  // read at the right width.
  m.bd3({5, 6, 7});
  m.bl(0);
  m.b(false);
  m.bl(0);
  m.b(false);  // trailing flag
  // Present from the AC21 family on; written for an older release it would shift whatever follows.
  if (family_or(v, DwgVersion::AC15) >= DwgVersion::AC21) m.bl(0);
  if (r2013) {
    m.b(false);
    m.bl(0);
    m.bs(0);
    m.bs(0);
    for (int i = 0; i < 8; ++i) m.rc(0);
    m.bl(0);
  }
}

TEST(AcisArms, HistoryHandleAndReferencePointByKindAndRelease) {
  // The releases lie on both sides of the two format changes: AC1014 and AC1015 come before the
  // history handle, AC1021 has it, and AC1027 also has the longer body. With three codes that
  // makes twelve records.
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1027}) {
    for (const std::uint16_t code : {37, 38, 39}) {
      SCOPED_TRACE(std::string(as_str(v)) + " code " + std::to_string(code));
      const bool r2007 = family_or(v, DwgVersion::AC15) >= DwgVersion::AC21;
      // Code 37, the region, has no history handle in any release; 38 and 39 have one from the
      // AC21 family on. AC1015 with 38 expects none, AC1021 with 38 expects 0x77.
      const bool history = r2007 && code != 37;
      test::EntityRecord rec;
      rec.version = v;
      rec.stored_type = code;
      rec.body = [v](test::FieldWriter& m, test::FieldWriter&) { write_empty_modeler_body(m, v); };
      // Runs after the common handles are written, so 0x77 is the last handle in the record.
      if (history) rec.handles = [](test::FieldWriter& h) { h.h(0x77, 5); };
      test::ArmHarness arm;
      // decode returns an empty string on success; otherwise the comparison prints the framing or
      // stream error.
      ASSERT_EQ(arm.decode(rec), "");
      ASSERT_EQ(arm.chunk.entities.size(), 1u);
      const entities::Entity& e = *arm.chunk.entities[0];
      EXPECT_EQ(e.handle(), rec.handle);
      // Generic because the three entity classes are checked through the same member names.
      const auto check = [&](const auto& s) {
        EXPECT_EQ(s.point, (Vector3{5, 6, 7}));
        EXPECT_EQ(s.acis.version, 1);
        EXPECT_FALSE(s.acis.is_sab);
        EXPECT_EQ(s.history_handle, history ? std::optional<Handle>(0x77) : std::nullopt);
      };
      switch (code) {
        case 37: check(arm.only_entity<entities::Region>()); break;
        case 38: check(arm.only_entity<entities::Solid3D>()); break;
        default: check(arm.only_entity<entities::Body>()); break;
      }
    }
  }
}

// An R2013+ entity record whose common data sets the DS-data flag: model space, no extended data,
// no reactors, colour 1, line weight code 5.
std::vector<std::uint8_t> ds_record(DxfVersion v, std::uint16_t code, Handle own, Handle layer,
                                    const std::function<void(test::FieldWriter&)>& body,
                                    const std::function<void(test::FieldWriter&)>& handles) {
  test::RecordSpec spec;
  spec.version = v;
  spec.type_code = code;
  // Follows the order of write_entity_common for these releases and must change along with it; the
  // difference is the DS-data bit.
  spec.main = [&](test::FieldWriter& m, std::int64_t) {
    m.h(own, 0);
    m.bs(0);
    m.b(false);
    // With mode 2 no owner handle is stored, so the layer is the first handle in the handle
    // stream.
    m.bb(2);
    m.bl(0);
    m.b(true);  // no extension dictionary
    m.b(true);  // DS data
    m.enc_index(1);
    m.bd(1.0);
    m.bb(0);
    m.bb(0);
    m.rc(0);
    m.bb(0);
    m.b(false);
    m.b(false);
    m.b(false);
    m.bs(0);
    m.rc(5);
    body(m);
  };
  spec.handles = [&](test::FieldWriter& h) {
    h.h(layer, 5);
    // An empty function means the record ends with the layer handle; calling it unchecked would
    // throw.
    if (handles) handles(h);
  };
  return test::build_record(spec);
}

TEST(AcisArms, DataStorePayloadFromR2013) {
  const DxfVersion v = DxfVersion::AC1027;
  const Handle own = 0x100;
  // Both codes share one body and differ in the handles: 38 stores none after the layer, 39 stores
  // 0x66.
  for (const std::uint16_t code : {38, 39}) {
    SCOPED_TRACE(code);
    const auto bytes = ds_record(
        v, code, own, 0x10,
        [](test::FieldWriter& m) {
          m.b(false);  // no wireframe; no trailing flag from R2013
          m.bl(0);     // dropped
          m.b(false);
          m.bl(0);
          m.bs(0);
          m.bs(0);
          for (int i = 0; i < 8; ++i) m.rc(0);
          m.bl(0);
        },
        // 3DSOLID reads no history handle when its data lies in the data store; BODY reads one.
        code == 39 ? std::function<void(test::FieldWriter&)>([](test::FieldWriter& h) { h.h(0x66, 5); }) : nullptr);
    // The object map places the one record at offset 0, where read_record_at looks for it.
    DwgObjectReader reader(test::shared(bytes), {{own, 0}}, v);
    auto framed = reader.read_record_at(0);
    ASSERT_TRUE(framed.has_value()) << framed.error().message();
    TableNames names;
    ClassMaps classes;
    DecodedChunk chunk;
    chunk.dxf_version = v;
    DecodeContext ctx;
    ctx.reader = &reader;
    ctx.names = &names;
    ctx.classes = &classes;
    ctx.dxf_version = v;
    decode_record(ctx, own, code, static_cast<std::int16_t>(code), framed->second, chunk);
    // Stream errors are kept by the record's reader, so they have to be asked for after decoding.
    const auto err = framed->second.check_error();
    ASSERT_TRUE(err.has_value()) << err.error().message();
    ASSERT_EQ(chunk.entities.size(), 1u);
    const entities::Entity& e = *chunk.entities[0];
    EXPECT_TRUE(e.common().has_ds_data);
    const auto check = [&](const auto& s) {
      // The set flag alone marks the payload as binary, version 2. The bytes stay empty because
      // only the record is decoded here, with no data store to take them from.
      EXPECT_TRUE(s.acis.is_sab);
      EXPECT_EQ(s.acis.version, 2);
      EXPECT_TRUE(s.acis.sab_data.empty());
      EXPECT_EQ(s.history_handle, code == 39 ? std::optional<Handle>(0x66) : std::nullopt);
    };
    if (code == 38) check(static_cast<const entities::Solid3D&>(e));
    else check(static_cast<const entities::Body&>(e));
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
