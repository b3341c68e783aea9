/*
 * Builds ACAD_PROXY_ENTITY records bit by bit and checks what the proxy reader makes of them, from
 * well-formed ones in every listed release to cut and bit-flipped ones. A ProxySpec goes through
 * write_header and proxy_record into framed bytes, which decode or decode_record_of read back:
 * first the frame, then the common entity data, then the proxy body. Tests of cut fields skip the
 * frame and hand bare main and handle streams to the reader. The last two tests cover entity data
 * that holds a registered-class envelope, and data that fails to be one and so stays a proxy.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/mod.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using objects::ReferenceKind;
using test::FieldWriter;

// Doubles as the key of the reader's handle map and as the base for relative references, so a
// reference stored as own handle + 3 must come back as 0x735.
constexpr Handle kOwn = 0x732;
constexpr Handle kLayer = 0x10;

// The proxy fields a test record carries.
struct ProxySpec {
  std::int32_t class_id = 520;
  std::string text = "AcDbZombie";
  // Low half 0x0015 is the drawing version 21; high half 0xFFFE, taken as a signed 16-bit number,
  // is -2. A reader that widens the high half without its sign would give 65534.
  std::uint32_t word = 0xFFFE0015;  // before R2018: drawing 0x15, maintenance -2
  std::int32_t drawing = 1;         // R2018
  std::int32_t maintenance = 2;     // R2018
  bool from_dxf = true;
  std::vector<bool> data;        // main-stream bits after the header
  std::vector<bool> string_bits;  // string-stream bits after the text (R2007+)
};

// Repeats 0,1,0,0,1. A period of five does not line up with bytes, so a payload taken a bit early
// or late packs to other bytes. Thirteen bits pack to 0x4A, 0x50.
std::vector<bool> pattern(std::size_t n) {
  std::vector<bool> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back((i * 7 + 3) % 5 < 2);
  return out;
}

// Packs with the first bit in the top bit of the first byte and zeros after the last bit, the
// layout expected of a payload's data(). The size rounds up: 13 bits take (13 + 7) / 8 = 2 bytes.
std::vector<std::uint8_t> packed(const std::vector<bool>& bits) {
  std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  return out;
}

// Writes the header in field order, with the text going to its own writer. If m and t are the same
// writer, the text lands between the class id and the version, where releases without a string
// stream keep it.
void write_header(FieldWriter& m, FieldWriter& t, DxfVersion v, const ProxySpec& p) {
  m.bl(p.class_id);
  if (v >= DxfVersion::AC1018) t.t(p.text);
  if (v >= DxfVersion::AC1032) {
    m.bl(p.drawing);
    m.bl(p.maintenance);
  } else {
    // The cast keeps the 32 bits as they are; 0xFFFE0015 goes out as a negative BL and is compared
    // as unsigned again after reading.
    m.bl(static_cast<std::int32_t>(p.word));
  }
  // Releases before AC15 have no such bit. Writing it there would add one bit to the front of the
  // entity data.
  if (m.family() >= DwgVersion::AC15) m.b(p.from_dxf);
}

// A framed ACAD_PROXY_ENTITY record: plain common data, the proxy header, its data bits, the
// string-stream bits and the given references after the common handles.
std::vector<std::uint8_t> proxy_record(DxfVersion v, const ProxySpec& p,
                                       const std::function<void(FieldWriter&)>& references) {
  // From family AC21 on, the text lies in a separate stream. AC1018 has the text too, but within
  // the main stream.
  const bool string_stream = family_or(v, DwgVersion::AC15) >= DwgVersion::AC21;
  test::RecordSpec spec;
  spec.version = v;
  spec.type_code = 498;
  spec.main = [&](FieldWriter& m, std::int64_t s) {
    test::write_common_entity(m, s, kOwn, v);
    // With a string stream, the scratch writer swallows the text here, and in the text callback
    // below it swallows the main fields. One write_header thus serves both streams and keeps them
    // in step.
    FieldWriter scratch(v);
    write_header(m, string_stream ? scratch : m, v, p);
    for (const bool b : p.data) m.b(b);
  };
  if (string_stream)
    spec.text = [&](FieldWriter& t) {
      FieldWriter scratch(v);
      write_header(scratch, t, v, p);
      for (const bool b : p.string_bits) t.b(b);
    };
  // The common handles must come first, since the reader takes them with the common entity data
  // and treats what remains as the proxy's references. A null callback adds none.
  spec.handles = [&](FieldWriter& h) {
    test::write_common_entity_handles(h, kLayer);
    if (references) references(h);
  };
  return test::build_record(spec);
}

// Holds the data even when there is an error, so tests on damaged records can still check its
// sizes.
struct Decoded {
  entities::ProxyEntityData data;
  std::string error;  // empty when the record decoded cleanly
};

// The order matters: framing sets up the streams, the common data moves them to the proxy header,
// and then the body is read. Errors collect in the merged reader and are asked for once at the
// end. The graphics are taken by value, so the caller's vector stays usable for comparison.
Decoded decode(const std::vector<std::uint8_t>& bytes, DxfVersion v, std::vector<std::uint8_t> graphics = {}) {
  DwgObjectReader reader(test::shared(bytes), {{kOwn, 0}}, v);
  auto framed = reader.read_record_at(0);
  if (!framed) return {{}, "framing: " + framed.error().message()};
  DwgMergedReader& r = framed->second;
  (void)reader.read_common_entity_data(r, 498);
  Decoded out;
  out.data = read_proxy_entity(r, reader.dwg_version(), v, std::move(graphics), r.record_handle());
  if (auto e = r.check_error(); !e) out.error = e.error().message();
  return out;
}

TEST(ProxyEntityReader, HeaderPayloadsAndReferencesInEveryRelease) {
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    ProxySpec p;
    p.data = pattern(13);
    p.string_bits = pattern(10);
    // Codes 2 to 5 give the four reference kinds. The null handle sits in the middle on purpose:
    // it must be kept as an entry and not end the list. Code 10 adds its value to the record's own
    // handle.
    const auto bytes = proxy_record(v, p, [](FieldWriter& h) {
      h.h(0x11, 2);
      h.h(0xD8, 3);
      h.h(0x14, 4);
      h.h(0x1F, 5);
      h.h(0, 0);
      h.h(3, 10);  // relative: own handle + 3
    });
    const Decoded d = decode(bytes, v);
    ASSERT_EQ(d.error, "");
    const entities::ProxyEntityData& e = d.data;
    EXPECT_EQ(e.class_id, 520);
    // The record's type code, distinct from the class id 520 stored in the body.
    EXPECT_EQ(e.proxy_class_id, 498);
    EXPECT_EQ(e.proxy_text, v >= DxfVersion::AC1018 ? "AcDbZombie" : "");
    if (v >= DxfVersion::AC1032) {
      EXPECT_EQ(e.drawing_version, 1);
      EXPECT_EQ(e.maintenance_version, 2);
      // R2018 stores two numbers, and the reader joins them in the older layout: maintenance 2
      // shifted up 16 bits, plus drawing 1.
      EXPECT_EQ(e.format_version, 0x00020001u);
    } else {
      EXPECT_EQ(e.format_version, 0xFFFE0015u);
      EXPECT_EQ(e.drawing_version, 0x15);
      EXPECT_EQ(e.maintenance_version, -2);
    }
    // The spec sets this flag for every release, but AC1014 has no bit for it, so false is
    // expected there.
    EXPECT_EQ(e.source_data_format, v >= DxfVersion::AC1015);

    // The count must be exact to the bit, not rounded up to 16: whoever writes the payload back
    // needs to know where it stops.
    EXPECT_EQ(e.data_payload.bit_count, 13u);
    EXPECT_TRUE(e.data_payload.bit_count_given);
    EXPECT_EQ(e.data_payload.data(), packed(p.data));
    if (v >= DxfVersion::AC1021) {
      EXPECT_EQ(e.string_payload.bit_count, 10u);
      EXPECT_TRUE(e.string_payload.bit_count_given);
      EXPECT_EQ(e.string_payload.data(), packed(p.string_bits));
    } else {
      EXPECT_TRUE(e.string_payload.bytes.empty());
      EXPECT_EQ(e.string_payload.bit_count, 0u);
    }
    EXPECT_TRUE(e.graphics_payload.bytes.empty());

    const std::vector<objects::ObjectReference> refs = {{0x11, ReferenceKind::SoftOwner},
                                                        {0xD8, ReferenceKind::HardOwner},
                                                        {0x14, ReferenceKind::SoftPointer},
                                                        {0x1F, ReferenceKind::HardPointer},
                                                        {0, ReferenceKind::Undefined},
                                                        {kOwn + 3, ReferenceKind::Undefined}};
    EXPECT_EQ(e.object_references, refs);
  }
}

TEST(ProxyEntityReader, DataEndingAfterTheHeaderGivesAnEmptyPayload) {
  // One release without text, one with the text inline and one with a string stream, so the header
  // ends in three different layouts.
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    const Decoded d = decode(proxy_record(v, ProxySpec{}, nullptr), v);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.data.data_payload.bit_count, 0u);
    EXPECT_TRUE(d.data.data_payload.bytes.empty());
    EXPECT_TRUE(d.data.object_references.empty());
  }
}

TEST(ProxyEntityReader, GraphicsBecomeAWholeBytePayload) {
  std::vector<std::uint8_t> graphics(300);
  for (std::size_t i = 0; i < graphics.size(); ++i) graphics[i] = static_cast<std::uint8_t>(i);
  const DxfVersion v = DxfVersion::AC1015;
  const Decoded d = decode(proxy_record(v, ProxySpec{}, nullptr), v, graphics);
  ASSERT_EQ(d.error, "");
  const objects::ProxyPayload& g = d.data.graphics_payload;
  // 300 bytes times 8. The graphics arrive as whole bytes with no bit count of their own, hence
  // bit_count_given is false.
  EXPECT_EQ(g.bit_count, 2400u);
  EXPECT_FALSE(g.bit_count_given);
  EXPECT_EQ(g.bytes, graphics);
  EXPECT_EQ(g.data(), graphics);
}

// A record cut inside the header: the first error stays, no payload bits and no references are
// taken from what is left.
TEST(ProxyEntityReader, TruncatedHeaderLeavesPayloadsEmpty) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1024}) {
    SCOPED_TRACE(as_str(v));
    // For AC1018 the field after the class id is the text's BS length, not the version. The same
    // two code bits announce a full value there as well, so the cut hits all three releases.
    FieldWriter m(v), h(v);
    m.bl(520);
    m.bb(0);  // a BL cut after its code: four bytes follow, none are there
    // Both handles are readable, so an empty reference list shows that the reader stopped because
    // of the main-stream error.
    h.h(0x11, 2);
    h.h(0x12, 2);
    DwgMergedReader r = test::streams_reader(m, nullptr, h, v);
    const auto e = read_proxy_entity(r, m.family(), v, {}, kOwn);
    EXPECT_FALSE(r.check_error().has_value());
    EXPECT_EQ(e.class_id, 520);
    EXPECT_EQ(e.data_payload.bit_count, 0u);
    EXPECT_TRUE(e.data_payload.bytes.empty());
    EXPECT_TRUE(e.object_references.empty());
  }
}

// A proxy text whose stored length far exceeds the record: refused by the bit budget, nothing is
// allocated for it and nothing after it is read.
TEST(ProxyEntityReader, OversizedTextLengthFailsWithoutReading) {
  // Here the text is inline, so its claim of 30000 characters is held against a main stream with
  // eight bytes left.
  const DxfVersion v = DxfVersion::AC1018;
  FieldWriter m(v), h(v);
  m.bl(520);
  m.bs(30000);
  for (int i = 0; i < 8; ++i) m.rc('A');
  h.h(0x11, 2);
  DwgMergedReader r = test::streams_reader(m, nullptr, h, v);
  const auto e = read_proxy_entity(r, m.family(), v, {}, kOwn);
  const auto err = r.check_error();
  ASSERT_FALSE(err.has_value());
  EXPECT_NE(err.error().message().find("Truncated DWG stream"), std::string::npos) << err.error().message();
  EXPECT_EQ(e.proxy_text, "");
  EXPECT_TRUE(e.data_payload.bytes.empty());
  EXPECT_TRUE(e.object_references.empty());
}

// A trailing handle whose value bytes run off the record fails the record; the cut reference is
// not kept.
TEST(ProxyEntityReader, CutTrailingReferenceFailsTheRecord) {
  const DxfVersion v = DxfVersion::AC1015;
  FieldWriter m(v), h(v);
  m.bl(520);
  m.bl(0x15);
  m.b(false);
  h.h(0x11, 2);
  // The high four bits are the code, 5, and the low four the number of value bytes, 2.
  h.rc(0x52);  // hard pointer with two value bytes, only one present
  h.rc(0x01);
  DwgMergedReader r = test::streams_reader(m, nullptr, h, v);
  const auto e = read_proxy_entity(r, m.family(), v, {}, kOwn);
  EXPECT_FALSE(r.check_error().has_value());
  ASSERT_EQ(e.object_references.size(), 1u);
  EXPECT_EQ(e.object_references[0].handle, 0x11u);
}

// Damaged records: any bit of the body flipped. The reader stays within the record and its lists
// within what the record can hold.
TEST(ProxyEntityReader, FlippedBitsStayWithinTheRecord) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    ProxySpec p;
    p.data = pattern(40);
    p.string_bits = pattern(12);
    const auto clean = proxy_record(v, p, [](FieldWriter& h) {
      h.h(0x11, 2);
      h.h(0xD8, 5);
    });
    // Skips the size fields ahead of the body: two bytes, and from AC1024 a third for the size of
    // the handle stream. A flip there would change the framing instead of the contents.
    const std::size_t prefix = v >= DxfVersion::AC1024 ? 3 : 2;
    for (std::size_t bit = prefix * 8; bit < clean.size() * 8; ++bit) {
      auto bytes = clean;
      bytes[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
      // The error is ignored on purpose, because a flipped bit may fail the record or merely alter
      // a value. The bounds must hold in both cases.
      const Decoded d = decode(bytes, v);
      const std::uint64_t record_bits = 8 * bytes.size();
      EXPECT_LE(d.data.data_payload.bit_count, record_bits);
      EXPECT_LE(d.data.string_payload.bit_count, record_bits);
      // A handle takes at least one byte, its code and length, so a list cannot have more entries
      // than the record has bytes.
      EXPECT_LE(d.data.object_references.size(), bytes.size());
    }
  }
}

// Undoes packed for whole bytes, top bit first.
std::vector<bool> bits_of(const std::vector<std::uint8_t>& bytes) {
  std::vector<bool> out;
  for (const std::uint8_t b : bytes)
    for (int i = 7; i >= 0; --i) out.push_back(((b >> i) & 1) != 0);
  return out;
}

// The alternatives are picked by index, so neither the literal nor the number depends on which
// conversion the variant would choose.
std::vector<objects::SemanticProperty> class_properties() {
  return {{"AcDbMyThing", 1, objects::SemanticPropertyValue(std::in_place_index<0>, "label")},
          {"AcDbMyThing", 40, objects::SemanticPropertyValue(std::in_place_index<6>, 2.5)}};
}

// The entity data bits of a proxy record holding the envelope of a class entity.
std::vector<std::uint8_t> envelope_bytes() {
  // Eleven bits: all of 0xDE and the top three of 0xA0; the other five are zero padding.
  const objects::ProxyPayload raw = objects::ProxyPayload::from_bytes(std::vector<std::uint8_t>{0xDE, 0xA0}, 11, true);
  return objects::encode_registered_class_envelope("MYTHING", "AcDbMyThing", class_properties(), raw).data();
}

// On success error is left untouched, so callers must pass in an empty string.
ProxyEntityRecord decode_record_of(const std::vector<std::uint8_t>& bytes, DxfVersion v, std::string& error) {
  DwgObjectReader reader(test::shared(bytes), {{kOwn, 0}}, v);
  auto framed = reader.read_record_at(0);
  if (!framed) {
    error = "framing: " + framed.error().message();
    return {};
  }
  DwgMergedReader& r = framed->second;
  (void)reader.read_common_entity_data(r, 498);
  ProxyEntityRecord out = read_proxy_entity_record(r, reader.dwg_version(), v, {}, r.record_handle());
  if (auto e = r.check_error(); !e) error = e.error().message();
  return out;
}

TEST(ProxyEntityReader, EnvelopeInTheEntityDataGivesTheRegisteredClass) {
  for (const DxfVersion v : test::all_releases()) {
    SCOPED_TRACE(as_str(v));
    ProxySpec p;
    p.class_id = 499;
    p.data = bits_of(envelope_bytes());
    p.string_bits = pattern(10);
    const auto bytes = proxy_record(v, p, [](FieldWriter& h) {
      h.h(0x11, 2);
      h.h(0x1F, 5);
    });
    std::string error;
    const ProxyEntityRecord r = decode_record_of(bytes, v, error);
    ASSERT_EQ(error, "");
    const auto* rc = std::get_if<objects::RegisteredClassRecord>(&r);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->dxf_name, "MYTHING");
    EXPECT_EQ(rc->class_name, "AcDbMyThing");
    EXPECT_EQ(rc->properties, class_properties());
    // The envelope fills whole bytes of the entity data, yet the payload inside it keeps its own
    // count of 11 bits.
    EXPECT_EQ(rc->payload.bit_count, 11u);
    EXPECT_TRUE(rc->payload.bit_count_given);
    EXPECT_EQ(rc->payload.data(), (std::vector<std::uint8_t>{0xDE, 0xA0}));
    const std::vector<objects::ObjectReference> refs = {{0x11, ReferenceKind::SoftOwner},
                                                        {0x1F, ReferenceKind::HardPointer}};
    EXPECT_EQ(rc->references, refs);
  }
}

// Data that only looks like an envelope (cut, grown by a byte, a bad marker or version)
// stays a proxy with its bits exactly as read.
TEST(ProxyEntityReader, InvalidEnvelopeStaysPlainProxyData) {
  const std::vector<std::uint8_t> good = envelope_bytes();
  struct Case {
    const char* name;
    std::vector<bool> bits;
  };
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  std::vector<std::uint8_t> version = good;
  // The version starts at byte 26, right after the NUL that ends the marker at byte 25.
  version[26] = 2;
  std::vector<std::uint8_t> marker = good;
  marker[25] = 1;  // the marker's NUL
  const Case cases[] = {
      {"cut in the properties", bits_of(std::vector<std::uint8_t>(good.begin(), good.end() - 3))},
      {"trailing byte", bits_of(longer)},
      {"marker NUL", bits_of(marker)},
      {"version 2", bits_of(version)},
  };
  const DxfVersion v = DxfVersion::AC1027;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProxySpec p;
    p.data = c.bits;
    std::string error;
    const ProxyEntityRecord r = decode_record_of(proxy_record(v, p, [](FieldWriter& h) { h.h(0x11, 2); }), v, error);
    ASSERT_EQ(error, "");
    const auto* proxy = std::get_if<entities::ProxyEntityData>(&r);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->class_id, 520);
    // Nothing may be stripped when the envelope is refused: count, bytes and references are those
    // of an ordinary proxy.
    EXPECT_EQ(proxy->data_payload.bit_count, c.bits.size());
    EXPECT_EQ(proxy->data_payload.data(), packed(c.bits));
    ASSERT_EQ(proxy->object_references.size(), 1u);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
