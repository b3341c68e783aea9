#pragma once
// Builds one entity record with the bit writers and runs it through the record decoder.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/object_reader/record_builder.hpp"

namespace drevanto::io::dwg::test {

// The common entity data a test record carries.
struct CommonSpec {
  std::uint8_t mode = 2;  // 0 owner given, 1 paper space, 2 model space
  Handle owner = 0;
  Handle layer = 0x10;
  std::uint8_t linetype_flags = 0;
  Handle linetype = 0;
  std::uint8_t line_weight = 5;
  std::uint8_t color = 1;
  std::vector<std::pair<Handle, std::vector<std::uint8_t>>> extended_data;
  std::vector<std::uint8_t> graphics;  // the stored proxy graphics; none when empty
};

inline void write_entity_common(FieldWriter& m, std::int64_t handle_start, Handle own, DxfVersion v,
                                const CommonSpec& c) {
  const DwgVersion f = m.family();
  m.h(own, 0);
  for (const auto& [app, bytes] : c.extended_data) {
    m.bs(static_cast<std::int16_t>(bytes.size()));
    m.h(app, 5);
    for (const std::uint8_t b : bytes) m.rc(b);
  }
  m.bs(0);  // end of extended data
  m.b(!c.graphics.empty());
  if (!c.graphics.empty()) {
    if (f >= DwgVersion::AC24) m.write_bit_long_long(c.graphics.size()); else m.rl(static_cast<std::uint32_t>(c.graphics.size()));
    for (const std::uint8_t b : c.graphics) m.rc(b);
  }
  if (f <= DwgVersion::AC12) m.rl(static_cast<std::uint32_t>(handle_start));
  m.bb(c.mode);
  m.bl(0);  // reactors
  if (f >= DwgVersion::AC18) m.b(true);     // no extension dictionary
  if (v >= DxfVersion::AC1027) m.b(false);  // no DS data
  if (f <= DwgVersion::AC12) m.b(c.linetype_flags == 0);
  if (f < DwgVersion::AC18) m.b(true);  // no links
  if (f <= DwgVersion::AC12) m.cmc_index(c.color); else m.enc_index(c.color);
  m.bd(1.0);
  if (f <= DwgVersion::AC12) {
    m.bs(0);
    return;
  }
  m.bb(c.linetype_flags);
  if (f >= DwgVersion::AC21) {
    m.bb(0);
    m.rc(0);
  }
  m.bb(0);  // plot style by layer
  if (f >= DwgVersion::AC24) {
    m.b(false);
    m.b(false);
    m.b(false);
  }
  m.bs(0);
  m.rc(c.line_weight);
}

inline void write_entity_common_handles(FieldWriter& h, const CommonSpec& c) {
  if (c.mode == 0) h.h(c.owner, 4);
  if (h.family() < DwgVersion::AC18) h.h(0, 3);  // extension dictionary slot
  h.h(c.layer, 5);
  if (c.linetype_flags == 3 || (h.family() <= DwgVersion::AC12 && c.linetype_flags != 0)) h.h(c.linetype, 5);
}

// Body writers: `main` gets the main-stream fields, `text` the texts (the main stream itself
// before R2007), `handles` the handles after the common ones.
using BodyWriter = std::function<void(FieldWriter& main, FieldWriter& text)>;
using HandleWriter = std::function<void(FieldWriter& handles)>;

struct EntityRecord {
  DxfVersion version = DxfVersion::AC1015;
  std::uint16_t stored_type = 0;  // the type the record stores (a class number for class records)
  Handle handle = 0x100;
  CommonSpec common;
  BodyWriter body;
  HandleWriter handles;
};

inline std::vector<std::uint8_t> entity_record_bytes(const EntityRecord& rec) {
  RecordSpec spec;
  spec.version = rec.version;
  spec.type_code = rec.stored_type;
  const bool string_stream = family_or(rec.version, DwgVersion::AC15) >= DwgVersion::AC21;
  spec.main = [&](FieldWriter& m, std::int64_t s) {
    write_entity_common(m, s, rec.handle, rec.version, rec.common);
    FieldWriter scratch(rec.version);
    if (rec.body) rec.body(m, string_stream ? scratch : m);
  };
  if (string_stream)
    spec.text = [&](FieldWriter& t) {
      FieldWriter scratch(rec.version);
      if (rec.body) rec.body(scratch, t);
    };
  spec.handles = [&](FieldWriter& h) {
    write_entity_common_handles(h, rec.common);
    if (rec.handles) rec.handles(h);
  };
  return build_record(spec);
}

// An object record: common object data (no extended data, no extension dictionary, the given
// reactors), then the body and the handles after the owner and the reactors.
struct ObjectRecord {
  DxfVersion version = DxfVersion::AC1018;
  std::uint16_t stored_type = 500;
  Handle handle = 0x200;
  Handle owner = 0x1C;
  std::vector<Handle> reactors;
  BodyWriter body;
  HandleWriter handles;
};

inline std::vector<std::uint8_t> object_record_bytes(const ObjectRecord& rec) {
  RecordSpec spec;
  spec.version = rec.version;
  spec.type_code = rec.stored_type;
  const bool string_stream = family_or(rec.version, DwgVersion::AC15) >= DwgVersion::AC21;
  spec.main = [&](FieldWriter& m, std::int64_t handle_start) {
    m.h(rec.handle, 0);
    m.bs(0);  // no extended data
    if (m.family() <= DwgVersion::AC12) m.rl(static_cast<std::uint32_t>(handle_start));
    m.bl(static_cast<std::uint32_t>(rec.reactors.size()));
    if (m.family() >= DwgVersion::AC18) m.b(true);  // no extension dictionary
    if (rec.version >= DxfVersion::AC1027) m.b(false);
    FieldWriter scratch(rec.version);
    if (rec.body) rec.body(m, string_stream ? scratch : m);
  };
  if (string_stream)
    spec.text = [&](FieldWriter& t) {
      FieldWriter scratch(rec.version);
      if (rec.body) rec.body(scratch, t);
    };
  spec.handles = [&](FieldWriter& h) {
    h.h(rec.owner, 4);
    for (const Handle r : rec.reactors) h.h(r, 4);
    if (h.family() < DwgVersion::AC18) h.h(0, 3);
    if (rec.handles) rec.handles(h);
  };
  return build_record(spec);
}

// Decodes records into one chunk, as a job of the record pass would (without its rollback).
struct ArmHarness {
  TableNames names;
  ClassMaps classes;
  Handle model_space = 0x1F;
  Handle paper_space = 0x1E;
  DecodedChunk chunk;
  std::vector<std::uint8_t> last_bytes;
  bool lighting_units = false;  // the drawing's LIGHTINGUNITS is "2"
  std::uint8_t maintenance_version = 0;  // the file header's

  // The first stream error of the record, empty when it decoded cleanly.
  // `type_code` is the dispatch code (an own code is negative), the stored type when not given.
  std::string decode(const EntityRecord& rec, std::optional<std::int16_t> type_code = std::nullopt) {
    last_bytes = entity_record_bytes(rec);
    DwgObjectReader reader(shared(last_bytes), {{rec.handle, 0}}, rec.version);
    auto framed = reader.read_record_at(0);
    if (!framed) return "framing: " + framed.error().message();
    chunk.model_space_block = model_space;
    chunk.paper_space_block = paper_space;
    chunk.dxf_version = rec.version;
    DecodeContext ctx;
    ctx.reader = &reader;
    ctx.names = &names;
    ctx.classes = &classes;
    ctx.model_space_block = model_space;
    ctx.paper_space_block = paper_space;
    ctx.dxf_version = rec.version;
    ctx.maintenance_version = maintenance_version;
    ctx.international_lighting_units = lighting_units;
    const std::int16_t code = type_code.value_or(static_cast<std::int16_t>(rec.stored_type));
    decode_record(ctx, rec.handle, rec.stored_type, code, framed->second, chunk);
    const auto err = framed->second.check_error();
    return err ? std::string() : err.error().message();
  }

  template <typename T>
  const T& only_entity() const {
    EXPECT_EQ(chunk.entities.size(), 1u);
    EXPECT_FALSE(chunk.entities.empty());
    const auto* e = dynamic_cast<const T*>(chunk.entities.back().get());
    EXPECT_NE(e, nullptr);
    return *e;
  }
};

}  // namespace drevanto::io::dwg::test
