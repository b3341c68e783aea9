/*
 * Builds proxy-entity records bit by bit, runs them through the record decoder and checks the
 * entities that come out. proxy_record lays out the main, text and handle streams of one release;
 * decode frames those bytes, calls decode_record and hands back the chunk with an error text that
 * is empty on success. The tests cover a proxy with graphics, one without, one whose data is a
 * registered-class envelope and one whose envelope is damaged. The remaining test calls
 * decode_proxy_entity_arm directly with codes it must refuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/extended_entity.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/object_reader/record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
// This handle is written into the record, mapped to offset 0 in the reader and passed to
// decode_record, so the three must agree.
constexpr Handle kOwn = 0x732;
constexpr Handle kLayer = 0x10;

// Common entity data with stored graphics, as write_common_entity writes it otherwise.
void write_common_with_graphics(FieldWriter& m, std::int64_t s, DxfVersion v, const std::vector<std::uint8_t>& g) {
  const DwgVersion f = m.family();
  m.h(kOwn, 0);
  m.bs(0);
  m.b(!g.empty());
  if (!g.empty()) {
    // The size field changes width at AC24; the wrong width would shift the bits that follow it.
    if (f >= DwgVersion::AC24) m.write_bit_long_long(g.size()); else m.rl(static_cast<std::uint32_t>(g.size()));
    for (const std::uint8_t b : g) m.rc(b);
  }
  if (f <= DwgVersion::AC12) m.rl(static_cast<std::uint32_t>(s));
  // Entity mode 2 means model space with no owner handle stored, so the owner comes from
  // model_space_block; that is why 0x1F is expected later.
  m.bb(2);
  m.bl(0);
  if (f >= DwgVersion::AC18) m.b(true);
  if (v >= DxfVersion::AC1027) m.b(false);
  if (f <= DwgVersion::AC12) m.b(true);
  if (f < DwgVersion::AC18) m.b(true);
  if (f <= DwgVersion::AC12) m.cmc_index(1); else m.enc_index(1);
  m.bd(1.0);
  // The old layout ends with the invisibility short. The style flags and lineweight below belong
  // to AC15 and later.
  if (f <= DwgVersion::AC12) {
    m.bs(0);
    return;
  }
  // Zero flags here and below mean by layer, so no linetype, material or plot style handle has to
  // be written to the handle stream.
  m.bb(0);
  if (f >= DwgVersion::AC21) {
    m.bb(0);
    m.rc(0);
  }
  m.bb(0);
  if (f >= DwgVersion::AC24) {
    m.b(false);
    m.b(false);
    m.b(false);
  }
  m.bs(0);
  m.rc(5);
}

// `data`, when given, replaces the 11 entity data bits by those bytes.
std::vector<std::uint8_t> proxy_record(DxfVersion v, const std::vector<std::uint8_t>& graphics,
                                       const std::vector<std::uint8_t>* data = nullptr) {
  // From AC21 text lives in its own stream. AC1018 writes it inline after the class id, and
  // earlier releases store none, hence the empty proxy_text expected for them.
  const bool string_stream = family_or(v, DwgVersion::AC15) >= DwgVersion::AC21;
  test::RecordSpec spec;
  spec.version = v;
  spec.type_code = 498;
  spec.main = [&](FieldWriter& m, std::int64_t s) {
    write_common_with_graphics(m, s, v, graphics);
    m.bl(520);
    if (v >= DxfVersion::AC1018 && !string_stream) m.t("X");
    m.bl(0x15);
    if (v >= DxfVersion::AC1032) m.bl(0);
    if (m.family() >= DwgVersion::AC15) m.b(false);
    // No length precedes the entity data, so it has to be written last: its extent follows from
    // where the main data ends.
    if (data != nullptr) {
      for (const std::uint8_t b : *data) m.rc(b);
    } else {
      // Eleven bits do not fill two bytes, so a bit_count of 11 shows that the payload is measured
      // in bits and not rounded up to 16.
      for (int i = 0; i < 11; ++i) m.b(i % 3 == 0);
    }
  };
  if (string_stream) spec.text = [](FieldWriter& t) { t.t("X"); };
  spec.handles = [](FieldWriter& h) {
    test::write_common_entity_handles(h, kLayer);
    // The proxy's own reference follows the common handles; written earlier, it would be taken for
    // one of them.
    h.h(0xD8, 5);
  };
  return test::build_record(spec);
}

// Holds the name and class tables the context points to, along with the decoded chunk. An empty
// error means that framing and decoding both succeeded.
struct ArmRun {
  TableNames names;
  ClassMaps classes;
  DecodedChunk chunk;
  std::string error;
};

ArmRun decode(const std::vector<std::uint8_t>& bytes, DxfVersion v) {
  ArmRun run;
  run.names.layer_names[kLayer] = "Walls";
  DwgObjectReader reader(test::shared(bytes), {{kOwn, 0}}, v);
  auto framed = reader.read_record_at(0);
  // A framing failure leaves no streams to decode, so it returns early with a prefix that tells it
  // from a decode error.
  if (!framed) {
    run.error = "framing: " + framed.error().message();
    return run;
  }
  run.chunk.model_space_block = 0x1F;
  run.chunk.dxf_version = v;
  DecodeContext ctx;
  ctx.reader = &reader;
  ctx.names = &run.names;
  ctx.classes = &run.classes;
  ctx.model_space_block = 0x1F;
  ctx.dxf_version = v;
  // The framed type serves as both stored type and dispatch code, since 498 is a fixed DWG type
  // and needs no class-list lookup.
  decode_record(ctx, kOwn, framed->first, static_cast<std::int16_t>(framed->first), framed->second, run.chunk);
  // Read faults stay in the streams instead of being returned, so they have to be asked for after
  // decoding.
  if (auto e = framed->second.check_error(); !e) run.error = e.error().message();
  return run;
}

TEST(ProxyEntityArm, RecordBecomesProxyExtendedEntityWithItsGraphics) {
  const std::vector<std::uint8_t> graphics = {0x58, 0x02, 0x00, 0x00, 0x17, 0x00};
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    const ArmRun run = decode(proxy_record(v, graphics), v);
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(run.chunk.not_yet_built.empty());
    ASSERT_EQ(run.chunk.entities.size(), 1u);
    const auto* e = dynamic_cast<const entities::ExtendedEntity*>(run.chunk.entities[0].get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->extended_kind, entities::ExtendedEntityKind::ProxyEntity);
    EXPECT_EQ(e->class_name(), "ACAD_PROXY_ENTITY");
    EXPECT_EQ(e->common.handle, kOwn);
    EXPECT_EQ(e->common.layer, "Walls");
    EXPECT_EQ(e->common.owner, 0x1Fu);
    ASSERT_TRUE(e->proxy.has_value());
    EXPECT_EQ(e->proxy->class_id, 520);
    EXPECT_EQ(e->proxy->proxy_text, v >= DxfVersion::AC1018 ? "X" : "");
    EXPECT_EQ(e->proxy->graphics_payload.data(), graphics);
    EXPECT_EQ(e->proxy->data_payload.bit_count, 11u);
    ASSERT_EQ(e->proxy->object_references.size(), 1u);
    EXPECT_EQ(e->proxy->object_references[0].handle, 0xD8u);
  }
}

TEST(ProxyEntityArm, RecordWithoutGraphicsHasEmptyGraphicsPayload) {
  const ArmRun run = decode(proxy_record(DxfVersion::AC1014, {}), DxfVersion::AC1014);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.chunk.entities.size(), 1u);
  const auto& e = static_cast<const entities::ExtendedEntity&>(*run.chunk.entities[0]);
  ASSERT_TRUE(e.proxy.has_value());
  EXPECT_TRUE(e.proxy->graphics_payload.bytes.empty());
  EXPECT_EQ(e.proxy->graphics_payload.bit_count, 0u);
}

TEST(ProxyEntityArm, OtherCodesAreLeftToTheirArms) {
  const DwgObjectReader reader(make_shared_bytes({}), {}, DxfVersion::AC1015);
  DecodeContext ctx;
  ctx.reader = &reader;
  DecodedChunk chunk;
  const DwgEntityCommonData data;
  FieldWriter m, h;
  DwgMergedReader r = test::streams_reader(m, nullptr, h, DxfVersion::AC1015);
  // The codes are a fixed type, the direct neighbour of 498 and a negative value, which becomes
  // 0xFFFE in the unsigned argument. A refusal must also leave the chunk empty.
  for (const std::int16_t code : {std::int16_t{19}, std::int16_t{499}, std::int16_t{-2}}) {
    EntityArmInput in{ctx, r, data, {}, kOwn, code, static_cast<std::uint16_t>(code), chunk};
    EXPECT_FALSE(decode_proxy_entity_arm(in)) << code;
  }
  EXPECT_TRUE(chunk.entities.empty());
}

// A proxy this library wrote for one of its class entities comes back as that class entity, under
// its own name, with the proxy's references.
TEST(ProxyEntityArm, EnvelopeRecordBecomesTheRegisteredClassEntity) {
  // Index 4 selects the 32-bit integer alternative of the property value, matching group code 90.
  const std::vector<objects::SemanticProperty> props = {
      {"AcDbMyThing", 90, objects::SemanticPropertyValue(std::in_place_index<4>, std::int32_t{7})}};
  const std::vector<std::uint8_t> envelope =
      objects::encode_registered_class_envelope("MYTHING", "AcDbMyThing", props,
                                                objects::ProxyPayload::from_whole_bytes(std::vector<std::uint8_t>{1, 2}))
          .data();
  // These releases cover no proxy text, inline text, text in its own stream, and the extra BL of
  // AC1032.
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1024, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    const ArmRun run = decode(proxy_record(v, {}, &envelope), v);
    ASSERT_EQ(run.error, "");
    ASSERT_EQ(run.chunk.entities.size(), 1u);
    const auto& e = static_cast<const entities::ExtendedEntity&>(*run.chunk.entities[0]);
    EXPECT_EQ(e.extended_kind, entities::ExtendedEntityKind::Named);
    EXPECT_EQ(e.class_name(), "MYTHING");
    EXPECT_FALSE(e.proxy.has_value());
    ASSERT_TRUE(e.registered_class.has_value());
    EXPECT_EQ(e.registered_class->class_name, "AcDbMyThing");
    EXPECT_EQ(e.registered_class->properties, props);
    EXPECT_EQ(e.registered_class->payload.data(), (std::vector<std::uint8_t>{1, 2}));
    ASSERT_EQ(e.registered_class->references.size(), 1u);
    EXPECT_EQ(e.registered_class->references[0].handle, 0xD8u);
    EXPECT_EQ(e.common.handle, kOwn);
    EXPECT_EQ(e.common.layer, "Walls");
  }
}

TEST(ProxyEntityArm, DamagedEnvelopeStaysAProxy) {
  std::vector<std::uint8_t> envelope =
      objects::encode_registered_class_envelope("MYTHING", "AcDbMyThing", {}, objects::ProxyPayload{}).data();
  // One surplus byte is enough to reject the envelope. The record still decodes, and the proxy
  // keeps the whole payload, that byte included.
  envelope.push_back(0);
  const ArmRun run = decode(proxy_record(DxfVersion::AC1018, {}, &envelope), DxfVersion::AC1018);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.chunk.entities.size(), 1u);
  const auto& e = static_cast<const entities::ExtendedEntity&>(*run.chunk.entities[0]);
  EXPECT_EQ(e.extended_kind, entities::ExtendedEntityKind::ProxyEntity);
  EXPECT_FALSE(e.registered_class.has_value());
  ASSERT_TRUE(e.proxy.has_value());
  EXPECT_EQ(e.proxy->data_payload.data(), envelope);
}

}  // namespace
}  // namespace drevanto::io::dwg
