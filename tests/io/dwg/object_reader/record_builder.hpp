#pragma once
// Builds DWG records field by field with the bit writer, for the record-reader tests.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/dynamic_block_parts.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dwg::test {

// The bit writer plus the encodings it lacks, written as the readers expect them.
class FieldWriter : public DwgBitWriter {
 public:
  explicit FieldWriter(DxfVersion v = DxfVersion::AC1015) : v_(v), family_(family_or(v, DwgVersion::AC15)) {}
  DwgVersion family() const { return family_; }

  void rs(std::uint16_t x) { write_byte(x & 0xFF); write_byte(x >> 8); }
  void rl(std::uint32_t x) { for (int i = 0; i < 4; ++i) write_byte(static_cast<std::uint8_t>(x >> (8 * i))); }
  void rd(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) write_byte(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void rd2(Vector2 p) { rd(p.x); rd(p.y); }
  void bd(double d) { write_bit_double(d); }
  void bd2(Vector2 p) { bd(p.x); bd(p.y); }
  void bd3(Vector3 p) { write_3bit_double(p); }
  void bs(std::int16_t x) { write_bit_short(x); }
  void bl(std::int32_t x) { write_bit_long(x); }
  void b(bool x) { write_bit(x); }
  void bb(std::uint8_t x) { write_2bits(x); }
  void rc(std::uint8_t x) { write_byte(x); }
  // DD: the default when equal, else a full RD.
  void dd(double d, double def) {
    if (std::memcmp(&d, &def, 8) == 0) {
      bb(0);
    } else {
      bb(3);
      rd(d);
    }
  }
  void be(Vector3 n) {
    if (family_ >= DwgVersion::AC15) {
      const bool unit_z = n.x == 0.0 && n.y == 0.0 && n.z == 1.0;
      b(unit_z);
      if (unit_z) return;
    }
    bd3(n);
  }
  void bt(double t) {
    if (family_ >= DwgVersion::AC15) {
      b(t == 0.0);
      if (t == 0.0) return;
    }
    bd(t);
  }
  void ot(std::uint16_t code) {
    if (v_ >= DxfVersion::AC1024) {
      bb(2);
      rs(code);
    } else {
      bs(static_cast<std::int16_t>(code));
    }
  }
  // ASCII text: TV before R2007, TU from R2007.
  void t(const std::string& s) {
    bs(static_cast<std::int16_t>(s.size()));
    for (const char c : s) {
      rc(static_cast<std::uint8_t>(c));
      if (family_ >= DwgVersion::AC21) rc(0);
    }
  }
  // A palette colour as CMC.
  void cmc_index(std::uint8_t index) {
    if (v_ < DxfVersion::AC1018) {
      bs(index);
    } else {
      bs(0);
      bl(static_cast<std::int32_t>(0xC3000000u | index));
      rc(0);
    }
  }
  void enc_index(std::uint8_t index) { bs(index); }
  void h(Handle value, std::uint8_t code = 5) { write_handle(code, value); }

  std::vector<std::uint8_t> bytes() const { return to_bytes_snapshot(); }

 private:
  DxfVersion v_;
  DwgVersion family_;
};

inline SharedBytes shared(std::vector<std::uint8_t> b) { return make_shared_bytes(std::move(b)); }

// A merged reader over separately written streams: main, optional text (R2007+) and handles.
inline DwgMergedReader streams_reader(const FieldWriter& main, const FieldWriter* text, const FieldWriter& handles,
                                      DxfVersion v) {
  const DwgVersion family = family_or(v, DwgVersion::AC15);
  DwgBitReader m(shared(main.bytes()), family, v);
  std::optional<DwgBitReader> tx;
  if (text) tx.emplace(shared(text->bytes()), family, v);
  DwgBitReader hr(shared(handles.bytes()), family, v);
  DwgMergedReader r(std::move(m), std::move(tx), std::move(hr), v);
  r.set_main_data_end(static_cast<std::int64_t>(main.position_in_bits()));
  return r;
}

// The streams of one record body, written apart: texts go to the string stream from R2007 and
// inline into the main stream before.
struct Streams {
  explicit Streams(DxfVersion v) : v(v), main(v), text(v), handles(v) {}
  DxfVersion v;
  FieldWriter main, text, handles;
  bool has_text() const { return main.family() >= DwgVersion::AC21; }
  FieldWriter& texts() { return has_text() ? text : main; }
  DwgMergedReader reader() const { return streams_reader(main, has_text() ? &text : nullptr, handles, v); }
  DwgVersion family() const { return main.family(); }
};

// The reader's first error text, empty when it has none.
inline std::string error_of(const DwgMergedReader& r) {
  const auto e = r.check_error();
  return e ? std::string() : e.error().text();
}

// Appends the first `bits` bits of `src` to `dst`.
inline void append_bits(DwgBitWriter& dst, const std::vector<std::uint8_t>& src, std::uint64_t bits) {
  for (std::uint64_t i = 0; i < bits; ++i) dst.write_bit((src[i >> 3] >> (7 - (i & 7))) & 1);
}

// MS prefix of a record size.
inline std::vector<std::uint8_t> modular_short(std::uint64_t v) {
  std::vector<std::uint8_t> out;
  do {
    std::uint16_t unit = v & 0x7FFF;
    v >>= 15;
    if (v) unit |= 0x8000;
    out.push_back(static_cast<std::uint8_t>(unit));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  } while (v);
  return out;
}
inline std::vector<std::uint8_t> modular_char(std::uint64_t v) {
  std::vector<std::uint8_t> out;
  do {
    std::uint8_t unit = v & 0x7F;
    v >>= 7;
    if (v) unit |= 0x80;
    out.push_back(unit);
  } while (v);
  return out;
}

// The pieces of one record as its writer produces them. `main` receives the handle-stream start
// (needed by the RL fields before R2010) and writes everything after the type code and RL.
struct RecordSpec {
  DxfVersion version = DxfVersion::AC1015;
  std::uint16_t type_code = 0;
  std::function<void(FieldWriter& main, std::int64_t handle_start)> main;
  std::function<void(FieldWriter& text)> text;        // R2007+ string stream, may be empty
  std::function<void(FieldWriter& handles)> handles;
};

// Size prefixes and record data, framed as the object stream stores it.
inline std::vector<std::uint8_t> build_record(const RecordSpec& spec) {
  const DxfVersion v = spec.version;
  const DwgVersion family = family_or(v, DwgVersion::AC15);
  auto write_main = [&](std::int64_t s) {
    FieldWriter m(v);
    m.ot(spec.type_code);
    if (family == DwgVersion::AC15 || family == DwgVersion::AC18 || family == DwgVersion::AC21) {
      m.rl(static_cast<std::uint32_t>(s));
    }
    spec.main(m, s);
    return m;
  };
  FieldWriter text(v);
  if (spec.text) spec.text(text);
  FieldWriter handles(v);
  if (spec.handles) spec.handles(handles);

  const std::uint64_t main_bits = write_main(0).position_in_bits();
  const bool string_stream = family >= DwgVersion::AC21;
  const std::uint64_t text_bits = string_stream ? text.position_in_bits() : 0;
  const std::uint64_t text_tail = string_stream ? (text_bits > 0 ? 17 : 1) : 0;
  const std::int64_t s = static_cast<std::int64_t>(main_bits + text_bits + text_tail);

  const FieldWriter main = write_main(s);
  DwgBitWriter data;
  append_bits(data, main.bytes(), main.position_in_bits());
  if (string_stream) {
    if (text_bits > 0) {
      append_bits(data, text.bytes(), text_bits);
      const auto size = static_cast<std::uint16_t>(text_bits);
      for (int i = 15; i >= 0; --i) data.write_bit(false);  // placeholder, replaced below
      data.write_bit(true);
      // Rewrite the RS size just before the flag bit.
      std::vector<std::uint8_t> bytes = data.to_bytes_snapshot();
      const std::uint64_t start = main_bits + text_bits;
      const std::uint8_t le[2] = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8)};
      for (int k = 0; k < 16; ++k) {
        const bool bit = (le[k / 8] >> (7 - (k % 8))) & 1;
        const std::uint64_t pos = start + static_cast<std::uint64_t>(k);
        if (bit) bytes[pos >> 3] |= static_cast<std::uint8_t>(0x80 >> (pos & 7));
      }
      DwgBitWriter again;
      append_bits(again, bytes, data.position_in_bits());
      data = std::move(again);
    } else {
      data.write_bit(false);
    }
  }
  append_bits(data, handles.bytes(), handles.position_in_bits());
  data.flush();
  std::vector<std::uint8_t> record = data.to_bytes_snapshot();
  std::vector<std::uint8_t> out = modular_short(record.size());
  if (family >= DwgVersion::AC24) {
    const std::uint64_t hs_bits = record.size() * 8 - static_cast<std::uint64_t>(s);
    const auto mc = modular_char(hs_bits);
    out.insert(out.end(), mc.begin(), mc.end());
  }
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

// The node fields every solid-history node starts with.
inline void history_node_base(FieldWriter& m, FieldWriter& h) {
  m.bl(-1);
  m.bl(0);
  m.bl(0);
  m.bs(objects::kNoEvalValueCode);
  m.bl(7);
  m.bl(11);
  m.bl(12);
  for (int k = 0; k < 16; ++k) m.bd(k % 5 == 0 ? 1.0 : 0.0);
  m.cmc_index(3);
  m.bl(13);
  h.h(0x4A, 5);
}

// The common entity data of a plain model-space entity on `layer`, colour index 1, no links.
inline void write_common_entity(FieldWriter& m, std::int64_t handle_start, Handle own, DxfVersion v) {
  const DwgVersion f = m.family();
  m.h(own, 0);  // own handle
  m.bs(0);      // no extended data
  m.b(false);   // no graphics
  if (f <= DwgVersion::AC12) m.rl(static_cast<std::uint32_t>(handle_start));
  m.bb(2);   // model space
  m.bl(0);   // reactors
  if (f >= DwgVersion::AC18) m.b(true);   // no extension dictionary
  if (v >= DxfVersion::AC1027) m.b(false);  // no DS data
  if (f <= DwgVersion::AC12) m.b(true);   // linetype by layer
  if (f < DwgVersion::AC18) m.b(true);    // no links
  if (f <= DwgVersion::AC12) m.cmc_index(1); else m.enc_index(1);
  m.bd(1.0);  // linetype scale
  if (f <= DwgVersion::AC12) {
    m.bs(0);
    return;
  }
  m.bb(0);  // linetype by layer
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
  m.bs(0);  // visible
  m.rc(5);  // line weight code
}

// Common handles written by write_common_entity: the extension dictionary slot before R2004, then
// the layer.
inline void write_common_entity_handles(FieldWriter& h, Handle layer) {
  if (h.family() < DwgVersion::AC18) h.h(0, 3);
  h.h(layer, 5);
}

// Every release of the object-stream formats.
inline const std::vector<DxfVersion>& all_releases() {
  static const std::vector<DxfVersion> v = {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                                            DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027,
                                            DxfVersion::AC1032};
  return v;
}

}  // namespace drevanto::io::dwg::test
